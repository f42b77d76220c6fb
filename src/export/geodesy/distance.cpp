#include "geodesy/distance.hpp"

#include <GeographicLib/Constants.hpp>
#include <GeographicLib/Geodesic.hpp>

#include <cmath>
#include <numbers>

namespace navlog::exporter {
namespace {

const double A = GeographicLib::Constants::WGS84_a();
const double E2 = GeographicLib::Constants::WGS84_f() * (2 - GeographicLib::Constants::WGS84_f());
constexpr double RADIANS = std::numbers::pi / 180;

}  // namespace

double geodesic_distance(Position from, Position to) {
    double metres = 0;
    GeographicLib::Geodesic::WGS84().Inverse(from.latitude, from.longitude, to.latitude,
                                             to.longitude, metres);
    return metres;
}

double segment_length(Position from, Position to) {
    return Odometer::segment(Odometer::surface(from), Odometer::surface(to));
}

Odometer::Surface Odometer::surface(Position p) {
    Surface s{};
    s.at = p;
    s.sin_phi = std::sin(p.latitude * RADIANS);
    s.cos_phi = std::cos(p.latitude * RADIANS);
    s.sin_lambda = std::sin(p.longitude * RADIANS);
    s.cos_lambda = std::cos(p.longitude * RADIANS);
    double n = A / std::sqrt(1 - E2 * s.sin_phi * s.sin_phi);  // the prime vertical's radius
    s.x = n * s.cos_phi * s.cos_lambda;
    s.y = n * s.cos_phi * s.sin_lambda;
    s.z = n * (1 - E2) * s.sin_phi;
    return s;
}

// An arc of curvature k is longer than its chord c by the series
//   s = c (1 + (ck)^2 / 24 + 3 (ck)^4 / 640 + ...),
// and a geodesic bends only as the ellipsoid does under it. Its curvature
// is that of the normal section in its direction (Euler's formula, from the
// meridian's radius M and the prime vertical's N), taken where the segment
// starts, with the latitude between both ends.
double Odometer::segment(const Surface &a, const Surface &b) {
    double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    double c2 = dx * dx + dy * dy + dz * dz;
    if (!(c2 < CHORD_LIMIT * CHORD_LIMIT))
        return geodesic_distance(a.at, b.at);
    double east = -a.sin_lambda * dx + a.cos_lambda * dy;
    double north = -a.sin_phi * (a.cos_lambda * dx + a.sin_lambda * dy) + a.cos_phi * dz;
    double h2 = north * north + east * east;
    if (h2 == 0)
        return std::sqrt(c2);
    double w2 = 1 - E2 * (a.sin_phi * a.sin_phi + b.sin_phi * b.sin_phi) / 2;
    // The curvatures of the meridian, 1 / M, and of the prime vertical, 1 / N.
    double w = std::sqrt(w2);
    double over_m = w2 * w / (A * (1 - E2)), over_n = w / A;
    double k = (north * north * over_m + east * east * over_n) / h2;
    double x = c2 * k * k;
    return std::sqrt(c2) * (1 + x * (1.0 / 24 + x * (3.0 / 640)));
}

void Odometer::add(Position p) {
    Surface here = surface(p);
    if (last_)
        metres_ += segment(*last_, here);
    last_ = here;
}

}  // namespace navlog::exporter
