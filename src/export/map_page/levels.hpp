// The map page draws a track at each zoom with only the points that keep
// its line within half a pixel of the whole track: a point's level is the
// coarsest zoom that needs it. Levels come from a Douglas-Peucker ranking
// in Web Mercator, the projection of the page's base map.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace navlog::exporter {

// Levels run from 0 (needed at every zoom) to LAST_LEVEL, the page's
// closest zoom, where every point is drawn.
constexpr int LAST_LEVEL = 18;
// The page holds the points up to this level apart, for views of a whole
// region: drawn from them, such a view reads points one after another,
// not one in a hundred across them all.
constexpr int OVERVIEW_LEVEL = 10;
// How far a point left out may lie from the line drawn, in pixels of the
// zoom that leaves it out.
constexpr double LEVEL_TOLERANCE_PX = 0.5;

// A position in units of 1e-7 degree, as the page carries it.
struct UnitPosition {
    std::int64_t latitude, longitude;
};

// Web Mercator at zoom 0, where the world is 256 pixels wide, as the
// page's map projects.
struct WorldPixel {
    double x, y;
};
WorldPixel world_pixel(UnitPosition p);

// Each point's level; the first and the last are 0.
std::vector<std::uint8_t> track_levels(std::span<const UnitPosition> points);

}  // namespace navlog::exporter
