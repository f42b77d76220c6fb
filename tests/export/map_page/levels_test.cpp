// The map page's levels: at every zoom, the points that it leaves out lie
// within the zoom's tolerance of the line it draws, in that zoom's pixels.

#include "map_page/levels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace navlog::exporter {
namespace {

double distance_to_segment(WorldPixel p, WorldPixel a, WorldPixel b) {
    double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    double t =
        length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// The farthest that a point left out at this zoom lies from the segment
// between the points kept on either side of it, in the zoom's pixels.
double worst_at(const std::vector<UnitPosition> &track, const std::vector<std::uint8_t> &levels,
                int zoom) {
    double worst = 0;
    std::size_t kept = 0;
    for (std::size_t i = 1; i < track.size(); ++i) {
        if (levels[i] > zoom)
            continue;
        for (std::size_t j = kept + 1; j < i; ++j)
            worst =
                std::max(worst, distance_to_segment(world_pixel(track[j]), world_pixel(track[kept]),
                                                    world_pixel(track[i])));
        kept = i;
    }
    return std::ldexp(worst, zoom);
}

// Tracks as the unit records them: drives with smooth turns, random
// walks that jump about, and points that stand still.
std::vector<UnitPosition> drive(std::mt19937 &random, std::size_t n, double jitter) {
    std::uniform_real_distribution<double> uniform(-0.5, 0.5);
    std::vector<UnitPosition> track;
    double lat = 35.6e7, lon = 139.7e7, heading = 0, speed = 3000;
    for (std::size_t i = 0; i < n; ++i) {
        heading += uniform(random) * 0.3;
        speed = std::clamp(speed + uniform(random) * 500, 0.0, 10000.0);
        lat += speed * std::sin(heading) + uniform(random) * jitter;
        lon += speed * std::cos(heading) + uniform(random) * jitter;
        track.push_back({std::llround(lat), std::llround(lon)});
    }
    return track;
}

TEST(MapPageLevels, EveryPointLeftOutLiesWithinHalfAPixelOfTheLineDrawn) {
    std::mt19937 random(20270104);
    for (double jitter : {0.0, 700.0, 40000.0}) {
        for (std::size_t n : {3u, 10u, 500u, 5000u}) {
            std::vector<UnitPosition> track = drive(random, n, jitter);
            std::vector<std::uint8_t> levels = track_levels(track);
            ASSERT_EQ(levels.size(), n);
            EXPECT_EQ(levels.front(), 0);
            EXPECT_EQ(levels.back(), 0);
            for (int zoom = 0; zoom < LAST_LEVEL; ++zoom)
                EXPECT_LE(worst_at(track, levels, zoom), LEVEL_TOLERANCE_PX * (1 + 1e-9))
                    << n << " points, jitter " << jitter << ", zoom " << zoom;
            EXPECT_TRUE(std::all_of(levels.begin(), levels.end(),
                                    [](std::uint8_t l) { return l <= LAST_LEVEL; }));
        }
    }
}

// Coarser zooms keep fewer points: the levels are a ranking, not noise.
TEST(MapPageLevels, CoarseZoomsKeepFewPointsOfADrive) {
    std::mt19937 random(7);
    std::vector<UnitPosition> track = drive(random, 20000, 700);
    std::vector<std::uint8_t> levels = track_levels(track);
    auto kept = [&](int zoom) {
        return std::count_if(levels.begin(), levels.end(),
                             [&](std::uint8_t l) { return l <= zoom; });
    };
    EXPECT_LT(kept(6), 200);
    EXPECT_LT(kept(10), kept(14));
    EXPECT_LT(kept(14), 20000);
}

TEST(MapPageLevels, ShortTracks) {
    EXPECT_TRUE(track_levels({}).empty());
    EXPECT_EQ(track_levels(std::vector<UnitPosition>{{356000000, 1397000000}}),
              std::vector<std::uint8_t>{0});
    EXPECT_EQ(
        track_levels(std::vector<UnitPosition>{{356000000, 1397000000}, {356000001, 1397000000}}),
        (std::vector<std::uint8_t>{0, 0}));
    // A point that stands still is needed at no zoom but the last.
    EXPECT_EQ(track_levels(std::vector<UnitPosition>{
                  {356000000, 1397000000}, {356000000, 1397000000}, {356001000, 1397000000}}),
              (std::vector<std::uint8_t>{0, LAST_LEVEL, 0}));
}

}  // namespace
}  // namespace navlog::exporter
