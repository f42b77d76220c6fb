#include "distance.hpp"

#include <GeographicLib/Geodesic.hpp>

#include <cmath>

namespace navlog::exporter {
namespace {

constexpr double A = WGS_84.a;
constexpr double E2 = WGS_84.e2();

}  // namespace

double geodesic_distance(Position from, Position to) {
    double metres = 0;
    GeographicLib::Geodesic::WGS84().Inverse(from.latitude, from.longitude, to.latitude,
                                             to.longitude, metres);
    return metres;
}

Odometer::Surface Odometer::surface(const Located &l) {
    auto [sin_phi, cos_phi] = l.latitude;
    auto [sin_lambda, cos_lambda] = l.longitude;
    double n = A / std::sqrt(1 - E2 * sin_phi * sin_phi);
    return {.at = l,
            .x = n * cos_phi * cos_lambda,
            .y = n * cos_phi * sin_lambda,
            .z = n * (1 - E2) * sin_phi};
}

// An arc of curvature k is longer than its chord c by the series
//   s = c (1 + (ck)^2 / 24 + 3 (ck)^4 / 640 + ...),
// and a geodesic bends only as the ellipsoid does under it. Its curvature
// is that of the normal section in its direction (Euler's formula, from
// the meridian's radius M and the prime vertical's N), taken where the
// segment starts, with the latitude between both ends.
double Odometer::segment(const Surface &from, const Surface &to) {
    double dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    double c2 = dx * dx + dy * dy + dz * dz;
    if (!(c2 < CHORD_LIMIT * CHORD_LIMIT))
        return geodesic_distance(from.at.position, to.at.position);
    auto [sin_phi, cos_phi] = from.at.latitude;
    auto [sin_lambda, cos_lambda] = from.at.longitude;
    double east = -sin_lambda * dx + cos_lambda * dy;
    double north = -sin_phi * (cos_lambda * dx + sin_lambda * dy) + cos_phi * dz;
    double sin_phi_to = to.at.latitude.sin;
    double w2 = 1 - E2 * (sin_phi * sin_phi + sin_phi_to * sin_phi_to) / 2;
    double w = std::sqrt(w2);
    // Products where quotients would cost more.
    double over_m = w2 * w * (1 / (A * (1 - E2)));
    double over_n = w * (1 / A);
    double h2 = north * north + east * east;
    double k = h2 > 0 ? (north * north * over_m + east * east * over_n) / h2 : over_n;
    double x = c2 * k * k;
    return std::sqrt(c2) * (1 + x * (1.0 / 24 + x * (3.0 / 640)));
}

void Odometer::add(const Located &l) {
    Surface here = surface(l);
    if (last_)
        metres_ += segment(*last_, here);
    last_ = here;
}

}  // namespace navlog::exporter
