// What a track came to, known once its last point is read.
#pragma once

#include <cstdint>

#include "geodesy/position.hpp"

namespace navlog::exporter {

struct TrackStats {
    std::uint32_t points = 0;    // exported
    std::uint32_t left_out = 0;  // records that are no position
    double distance_m = 0;       // geodesic, point to point, on WGS 84
    // The bounding box on WGS 84, when there are points.
    double south = 0, west = 0, north = 0, east = 0;

    void add(Position p);
    // Widens the box to hold another track's; a box without points is none.
    void add_box(const TrackStats &other);
};

}  // namespace navlog::exporter
