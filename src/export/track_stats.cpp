/*
 * Gathers a point count and bounding box, with a count of zero marking the box as not yet set.
 */
#include "track_stats.hpp"

#include <algorithm>

namespace navlog::exporter {

void TrackStats::add(Position p) {
    // The first point replaces the initial zeros; compared with them, a track at latitude 35 would
    // keep south at 0.
    if (points == 0) {
        south = north = p.latitude;
        west = east = p.longitude;
    } else {
        south = std::min(south, p.latitude);
        north = std::max(north, p.latitude);
        west = std::min(west, p.longitude);
        east = std::max(east, p.longitude);
    }
    ++points;
}

void TrackStats::add_box(const TrackStats &other) {
    if (other.points == 0)
        return;
    if (points == 0) {
        *this = other;
        return;
    }
    south = std::min(south, other.south);
    north = std::max(north, other.north);
    west = std::min(west, other.west);
    east = std::max(east, other.east);
    points += other.points;
}

}  // namespace navlog::exporter
