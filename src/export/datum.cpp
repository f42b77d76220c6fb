#include "datum.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "trackfile.hpp"

namespace navlog::exporter {
namespace {

// EPSG:15484, metres.
constexpr double SHIFT_X = -146.414;
constexpr double SHIFT_Y = 507.337;
constexpr double SHIFT_Z = 680.507;

constexpr double PI = 3.14159265358979323846;
constexpr double RADIANS = PI / 180;
constexpr double DEGREES = 180 / PI;  // a product costs less than a quotient

struct Cartesian {
    double x, y, z;
};

// Fixed-point iteration on the latitude; it settles to well below a
// micrometre within a few rounds anywhere near the surface, and stops once
// a round no longer moves it.
Position to_geodetic(Cartesian c, const Ellipsoid &e) {
    double p = std::hypot(c.x, c.y);
    double phi = std::atan2(c.z, p * (1 - e.e2()));
    for (int i = 0; i < 10; ++i) {
        double previous = phi;
        double sin_phi = std::sin(phi);
        double cos_phi = std::cos(phi);
        double n = e.a / std::sqrt(1 - e.e2() * sin_phi * sin_phi);
        // Whichever form does not divide by a value near zero.
        double h = std::fabs(cos_phi) > std::fabs(sin_phi) ? p / cos_phi - n
                                                           : c.z / sin_phi - n * (1 - e.e2());
        phi = std::atan2(c.z, p * (1 - e.e2() * n / (n + h)));
        if (std::fabs(phi - previous) < 1e-15)
            break;
    }
    return {.longitude = std::atan2(c.y, c.x) / RADIANS, .latitude = phi / RADIANS};
}

// atan(t) for |t| below 1e-2, by its series: the first term left out is
// below 1e-24.
double atan_small(double t) {
    double t2 = t * t;
    return t * (1 - t2 * (1.0 / 3 - t2 * (1.0 / 5 - t2 * (1.0 / 7 - t2 * (1.0 / 9)))));
}

// A point further than this from the axis (outside a degree or so of a
// pole) moves by a small angle, which the series give without atan2.
constexpr double NEAR_THE_AXIS = 1e5;  // metres
constexpr double SMALL_ANGLE = 1e-2;   // radians

}  // namespace

SinCos sincos_degrees(double degrees) {
    return {std::sin(degrees * RADIANS), std::cos(degrees * RADIANS)};
}

Located located(Position p) {
    return {p, sincos_degrees(p.latitude), sincos_degrees(p.longitude)};
}

// An angle of whole degrees, whole minutes and eighths of a second, each
// from a table of its own, turned one by the other: two products of
// correctly rounded values, within a few ulps.
SinCos sincos_counts(std::uint32_t count) {
    constexpr std::uint32_t MOST_DEGREES = 0xFFFFFF / UNITS_PER_DEGREE;  // 582
    struct Tables {
        std::array<SinCos, MOST_DEGREES + 1> degrees;
        std::array<SinCos, 60> minutes;
        std::array<SinCos, UNITS_PER_MINUTE> units;
    };
    static const Tables TABLES = [] {
        Tables t{};
        auto exact = [](double radians) { return SinCos{std::sin(radians), std::cos(radians)}; };
        // Within a quarter turn, where the angle in radians stays below 1.6
        // and so is rounded by less than 1.2e-16; the rest by symmetry.
        for (std::uint32_t d = 0; d < t.degrees.size(); ++d) {
            auto [sin, cos] = exact(d % 90 * RADIANS);
            const SinCos quarter_turns[] = {{sin, cos}, {cos, -sin}, {-sin, -cos}, {-cos, sin}};
            t.degrees[d] = quarter_turns[d / 90 % 4];
        }
        for (std::uint32_t m = 0; m < t.minutes.size(); ++m)
            t.minutes[m] = exact(m * (RADIANS / 60));
        for (std::uint32_t u = 0; u < t.units.size(); ++u)
            t.units[u] = exact(u * (RADIANS / UNITS_PER_DEGREE));
        return t;
    }();
    auto turn = [](SinCos a, SinCos b) {
        return SinCos{a.sin * b.cos + a.cos * b.sin, a.cos * b.cos - a.sin * b.sin};
    };
    std::uint32_t within_degree = count % UNITS_PER_DEGREE;
    SinCos minutes_and_units = turn(TABLES.minutes[within_degree / UNITS_PER_MINUTE],
                                    TABLES.units[within_degree % UNITS_PER_MINUTE]);
    return turn(TABLES.degrees[count / UNITS_PER_DEGREE], minutes_and_units);
}

// The shift moves a position by a few seconds of arc. Rather than find the
// new longitude and latitude from nothing, each is found as a small turn
// from the old one: the same point on the ellipsoid, to well below a
// micrometre, for a fraction of the cost of atan2 in every round. Near a
// pole, where the turn need not be small, the general form is used.
Located TokyoShift::operator()(Position tokyo) {
    return (*this)(located(tokyo));
}

Located TokyoShift::operator()(const Located &tokyo_located) {
    Position tokyo = tokyo_located.position;
    double phi = tokyo.latitude * RADIANS;
    double lambda = tokyo.longitude * RADIANS;
    // Variables, not bindings, so that turn_by below can capture them.
    double sin_phi = tokyo_located.latitude.sin, cos_phi = tokyo_located.latitude.cos;
    auto [sin_lambda, cos_lambda] = tokyo_located.longitude;
    const Ellipsoid &from = BESSEL_1841;
    double n = from.a / std::sqrt(1 - from.e2() * sin_phi * sin_phi);
    Cartesian c{n * cos_phi * cos_lambda + SHIFT_X, n * cos_phi * sin_lambda + SHIFT_Y,
                n * (1 - from.e2()) * sin_phi + SHIFT_Z};

    // The general form, for what the turns do not serve.
    auto in_general = [&] {
        turn_ = 0;
        return located(to_geodetic(c, WGS_84));
    };

    // The shifted point in the meridian plane of the old longitude: u along
    // it, v across it.
    double u = c.x * cos_lambda + c.y * sin_lambda;
    double v = c.y * cos_lambda - c.x * sin_lambda;
    if (u < NEAR_THE_AXIS || std::fabs(v) > SMALL_ANGLE * u)
        return in_general();
    double p = std::sqrt(u * u + v * v);

    // Newton's method on the latitude: a point of the meridian plane lies
    // on the normal of latitude phi when
    //   f(phi) = p sin(phi) - z cos(phi) - e2 a sin(phi) cos(phi) / w = 0,
    // with w = sqrt(1 - e2 sin^2(phi)). Each round turns the sine and cosine
    // by the small correction, and about squares the error. It starts where
    // the last point's turn would take this one, which along a drive is
    // within 1e-8 of the answer: one round then takes it below 1e-16.
    const Ellipsoid &to = WGS_84;
    const double e2 = to.e2();
    double latitude = phi;
    // Turns the latitude, its sine and its cosine by a small angle.
    auto turn_by = [&](double delta) {
        latitude += delta;
        double d2 = delta * delta;
        double sin_delta = delta * (1 - d2 * (1.0 / 6) * (1 - d2 * (1.0 / 20)));
        double cos_delta = 1 - d2 * 0.5 * (1 - d2 * (1.0 / 12));
        double s = sin_phi * cos_delta + cos_phi * sin_delta;
        cos_phi = cos_phi * cos_delta - sin_phi * sin_delta;
        sin_phi = s;
    };
    turn_by(turn_);
    for (int i = 0; i < 6; ++i) {
        double w2 = 1 - e2 * sin_phi * sin_phi;
        double over_w = 1 / std::sqrt(w2);  // one quotient where there were three
        double sc = sin_phi * cos_phi;
        double f = p * sin_phi - c.z * cos_phi - e2 * to.a * sc * over_w;
        double slope =
            p * cos_phi + c.z * sin_phi -
            e2 * to.a * ((cos_phi * cos_phi - sin_phi * sin_phi) + e2 * sc * sc * over_w * over_w) *
                over_w;
        double delta = -f / slope;
        if (!(std::fabs(delta) < SMALL_ANGLE))
            return in_general();
        turn_by(delta);
        // The next correction would be about the square of this one.
        if (std::fabs(delta) < 1e-8)
            break;
    }
    turn_ = latitude - phi;
    // The new longitude is the old one turned by the angle of (u, v).
    double cos_turn = u / p, sin_turn = v / p;
    return {.position = {.longitude = (lambda + atan_small(v / u)) * DEGREES,
                         .latitude = latitude * DEGREES},
            .latitude = {sin_phi, cos_phi},
            .longitude = {sin_lambda * cos_turn + cos_lambda * sin_turn,
                          cos_lambda * cos_turn - sin_lambda * sin_turn}};
}

Position tokyo_to_wgs84(Position tokyo) {
    return TokyoShift{}(tokyo).position;
}

}  // namespace navlog::exporter
