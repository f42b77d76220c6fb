#include "map_page/levels.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace navlog::exporter {
namespace {

// Leaflet's Spherical Mercator stops at this latitude.
constexpr double MAX_LATITUDE = 85.0511287798;

// How far points lie from the segment from a to b, as a number that
// orders them as their distances do without a square root or a division
// for each: the squared distance times the segment's squared length.
struct Segment {
    WorldPixel a, b;
    double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;

    double key(WorldPixel p) const {
        const double px = p.x - a.x, py = p.y - a.y, along = px * dx + py * dy;
        if (length2 == 0 || along <= 0)
            return (px * px + py * py) * (length2 == 0 ? 1 : length2);
        if (along >= length2) {
            const double qx = p.x - b.x, qy = p.y - b.y;
            return (qx * qx + qy * qy) * length2;
        }
        const double across = px * dy - py * dx;
        return across * across;
    }
    double distance(double key) const {
        return std::sqrt(key / (length2 == 0 ? 1 : length2));
    }
};

// Each zoom's tolerance in pixels of zoom 0.
constexpr std::array<double, LAST_LEVEL> TOLERANCES = [] {
    std::array<double, LAST_LEVEL> tolerances{};
    double tolerance = LEVEL_TOLERANCE_PX;
    for (double &t : tolerances) {
        t = tolerance;
        tolerance /= 2;
    }
    return tolerances;
}();

// The coarsest zoom whose tolerance the distance exceeds.
std::uint8_t level_of(double distance) {
    for (int zoom = 0; zoom < LAST_LEVEL; ++zoom)
        if (distance > TOLERANCES[zoom])
            return static_cast<std::uint8_t>(zoom);
    return LAST_LEVEL;
}

}  // namespace

WorldPixel world_pixel(UnitPosition p) {
    using std::numbers::pi;
    double latitude =
        std::clamp(static_cast<double>(p.latitude) / 1e7, -MAX_LATITUDE, MAX_LATITUDE);
    double longitude = static_cast<double>(p.longitude) / 1e7;
    double y = std::log(std::tan(pi / 4 + latitude * pi / 360));
    return {256 * (longitude / 360 + 0.5), 256 * (0.5 - y / (2 * pi))};
}

std::vector<std::uint8_t> track_levels(std::span<const UnitPosition> points) {
    const std::size_t n = points.size();
    std::vector<std::uint8_t> levels(n, LAST_LEVEL);
    if (n == 0)
        return levels;
    std::vector<WorldPixel> pixels(n);
    std::transform(points.begin(), points.end(), pixels.begin(), world_pixel);
    levels.front() = levels.back() = 0;

    // Douglas-Peucker over the whole track once: each split point's rank is
    // its distance from the segment it splits, but never more than the
    // rank of the split that made that segment, so that the points of a
    // level include those of every coarser one.
    struct Span {
        std::size_t first, last;
        double rank;
    };
    std::vector<Span> spans{{0, n - 1, std::numeric_limits<double>::infinity()}};
    while (!spans.empty()) {
        Span s = spans.back();
        spans.pop_back();
        if (s.last - s.first < 2)
            continue;
        const Segment segment{pixels[s.first], pixels[s.last]};
        std::size_t farthest = s.first + 1;
        double most = -1;
        for (std::size_t i = s.first + 1; i < s.last; ++i) {
            const double key = segment.key(pixels[i]);
            if (key > most) {
                most = key;
                farthest = i;
            }
        }
        double rank = std::min(segment.distance(most), s.rank);
        levels[farthest] = level_of(rank);
        // Below the last level's tolerance every point is drawn anyway.
        if (levels[farthest] == LAST_LEVEL)
            continue;
        spans.push_back({s.first, farthest, rank});
        spans.push_back({farthest, s.last, rank});
    }
    return levels;
}

}  // namespace navlog::exporter
