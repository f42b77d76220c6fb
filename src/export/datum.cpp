#include "datum.hpp"

#include <cmath>

namespace navlog::exporter {
namespace {

struct Ellipsoid {
    double a;  // semi-major axis, metres
    double inverse_flattening;
    constexpr double e2() const {
        double f = 1 / inverse_flattening;
        return f * (2 - f);
    }
};

constexpr Ellipsoid BESSEL_1841{6377397.155, 299.1528128};
constexpr Ellipsoid WGS_84{6378137.0, 298.257223563};

// EPSG:15484, metres.
constexpr double SHIFT_X = -146.414;
constexpr double SHIFT_Y = 507.337;
constexpr double SHIFT_Z = 680.507;

constexpr double PI = 3.14159265358979323846;
constexpr double RADIANS = PI / 180;

struct Cartesian {
    double x, y, z;
};

Cartesian to_cartesian(Position p, const Ellipsoid &e) {
    double phi = p.latitude * RADIANS;
    double lambda = p.longitude * RADIANS;
    double sin_phi = std::sin(phi);
    double n = e.a / std::sqrt(1 - e.e2() * sin_phi * sin_phi);
    return {n * std::cos(phi) * std::cos(lambda), n * std::cos(phi) * std::sin(lambda),
            n * (1 - e.e2()) * sin_phi};
}

// Fixed-point iteration on the latitude; it settles to well below a
// micrometre within a few rounds anywhere near the surface.
Position to_geodetic(Cartesian c, const Ellipsoid &e) {
    double p = std::hypot(c.x, c.y);
    double phi = std::atan2(c.z, p * (1 - e.e2()));
    for (int i = 0; i < 10; ++i) {
        double sin_phi = std::sin(phi);
        double cos_phi = std::cos(phi);
        double n = e.a / std::sqrt(1 - e.e2() * sin_phi * sin_phi);
        // Whichever form does not divide by a value near zero.
        double h = std::fabs(cos_phi) > std::fabs(sin_phi) ? p / cos_phi - n
                                                           : c.z / sin_phi - n * (1 - e.e2());
        phi = std::atan2(c.z, p * (1 - e.e2() * n / (n + h)));
    }
    return {.longitude = std::atan2(c.y, c.x) / RADIANS, .latitude = phi / RADIANS};
}

}  // namespace

Position tokyo_to_wgs84(Position tokyo) {
    Cartesian c = to_cartesian(tokyo, BESSEL_1841);
    c.x += SHIFT_X;
    c.y += SHIFT_Y;
    c.z += SHIFT_Z;
    return to_geodetic(c, WGS_84);
}

}  // namespace navlog::exporter
