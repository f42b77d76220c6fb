#include "geodesy/datum.hpp"

#include <cmath>
#include <numbers>

namespace navlog::exporter {
namespace {

struct Ellipsoid {
    double a;  // semi-major axis, metres
    double f;  // flattening
    constexpr double b() const {
        return a * (1 - f);
    }
    constexpr double e2() const {  // the first eccentricity, squared
        return f * (2 - f);
    }
};
constexpr Ellipsoid BESSEL_1841{6377397.155, 1 / 299.1528128};
constexpr Ellipsoid WGS_84{6378137.0, 1 / 298.257223563};

// EPSG:15484, metres.
constexpr double SHIFT_X = -146.414;
constexpr double SHIFT_Y = 507.337;
constexpr double SHIFT_Z = 680.507;

constexpr double RADIANS = std::numbers::pi / 180;

struct Cartesian {
    double x, y, z;
};

// A position on the ellipsoid's surface, as Earth-centred coordinates.
Cartesian to_cartesian(Position p, const Ellipsoid &e) {
    double sin_phi = std::sin(p.latitude * RADIANS), cos_phi = std::cos(p.latitude * RADIANS);
    double n = e.a / std::sqrt(1 - e.e2() * sin_phi * sin_phi);  // the prime vertical's radius
    return {n * cos_phi * std::cos(p.longitude * RADIANS),
            n * cos_phi * std::sin(p.longitude * RADIANS), n * (1 - e.e2()) * sin_phi};
}

// Bowring's formula (1976), in one step. Within a few kilometres of the
// surface it is off by less than 1e-12 degrees, far below the documents'
// 1e-7; the shift moves a point's height by less than one.
Position to_geodetic(Cartesian c, const Ellipsoid &e) {
    double p = std::sqrt(c.x * c.x + c.y * c.y);  // far from overflow at any height
    double e2 = e.e2(), second_e2 = e2 / (1 - e2);
    // The parametric latitude's tangent, sine and cosine.
    double t = c.z * e.a / (p * e.b());
    double cos_u = 1 / std::sqrt(1 + t * t), sin_u = t * cos_u;
    double phi = std::atan2(c.z + second_e2 * e.b() * sin_u * sin_u * sin_u,
                            p - e2 * e.a * cos_u * cos_u * cos_u);
    return {.longitude = std::atan2(c.y, c.x) / RADIANS, .latitude = phi / RADIANS};
}

}  // namespace

Position tokyo_to_wgs84(Position tokyo) {
    Cartesian c = to_cartesian(tokyo, BESSEL_1841);
    return to_geodetic({c.x + SHIFT_X, c.y + SHIFT_Y, c.z + SHIFT_Z}, WGS_84);
}

}  // namespace navlog::exporter
