#include "datum.hpp"

#include <algorithm>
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
namespace {

// Bessel 1841 against WGS 84, for the first guess.
constexpr double FROM_B = BESSEL_1841.a * (1 - 1 / BESSEL_1841.inverse_flattening);
constexpr double DELTA_A = WGS_84.a - BESSEL_1841.a;
constexpr double DELTA_F = 1 / WGS_84.inverse_flattening - 1 / BESSEL_1841.inverse_flattening;

// A correction of the latitude below this leaves some 3e-17 radians at
// most to find, a third of an ulp of most latitudes: each round leaves
// about e2 / 2 times the square of the correction it made.
constexpr double SETTLED = 1e-7;  // radians

// One position on its way: the Earth-centred point it moves to (x, y, z),
// that point in the meridian plane of the old longitude (u along it, v
// across it, p its distance from the axis, turned from the old longitude
// by an angle whose tangent is t), and the latitude sought, with its sine
// and cosine. The steps below have no branches, so that a loop of them
// over many positions becomes vector arithmetic.
struct Shifting {
    double x, y, z, u, v, t, p, cos_turn;
    double latitude, sin_phi, cos_phi;
};

// Off the axis, and by a small angle: where the turns serve. Elsewhere the
// steps' values mean nothing, and the general form is used.
inline bool turns_serve(const Shifting &s) {
    return s.u >= NEAR_THE_AXIS && std::fabs(s.v) <= SMALL_ANGLE * s.u;
}

// Turns the latitude, its sine and its cosine by a small angle.
inline void turn_by(Shifting &s, double delta) {
    s.latitude += delta;
    double d2 = delta * delta;
    double sin_delta = delta * (1 - d2 * (1.0 / 6) * (1 - d2 * (1.0 / 20)));
    double cos_delta = 1 - d2 * 0.5 * (1 - d2 * (1.0 / 12));
    double sin_phi = s.sin_phi * cos_delta + s.cos_phi * sin_delta;
    s.cos_phi = s.cos_phi * cos_delta - s.sin_phi * sin_delta;
    s.sin_phi = sin_phi;
}

// The Tokyo position (its latitude in radians) moved by the translation,
// and its latitude turned by the Molodensky formula's change: the shift to
// first order, within 1e-7 radians of the answer (7e-9 over Japan), from
// nothing but the position.
inline Shifting start(double latitude, SinCos phi, SinCos lambda) {
    auto [sin_phi, cos_phi] = phi;
    auto [sin_lambda, cos_lambda] = lambda;
    const Ellipsoid &from = BESSEL_1841;
    const double e2 = from.e2();
    double w2 = 1 - e2 * sin_phi * sin_phi;
    double w = std::sqrt(w2);
    double n = from.a / w;  // the prime vertical's radius
    Shifting s;
    s.x = n * cos_phi * cos_lambda + SHIFT_X;
    s.y = n * cos_phi * sin_lambda + SHIFT_Y;
    s.z = n * (1 - e2) * sin_phi + SHIFT_Z;
    s.u = s.x * cos_lambda + s.y * sin_lambda;
    s.v = s.y * cos_lambda - s.x * sin_lambda;
    // The turn's tangent is small, so its cosine 1 / sqrt(1 + t^2) and the
    // distance u sqrt(1 + t^2) follow from series, where a root and two
    // quotients would cost more; the first terms left out are below 3e-21.
    s.t = s.v / s.u;
    double t2 = s.t * s.t;
    s.cos_turn = 1 - t2 * (1.0 / 2 - t2 * (3.0 / 8 - t2 * (5.0 / 16 - t2 * (35.0 / 128))));
    s.p = s.u * (1 + t2 * (1.0 / 2 - t2 * (1.0 / 8 - t2 * (1.0 / 16 - t2 * (5.0 / 128)))));
    s.latitude = latitude;
    s.sin_phi = sin_phi;
    s.cos_phi = cos_phi;
    double sc = sin_phi * cos_phi;
    double over_m = w2 * w * (1 / (from.a * (1 - e2)));  // the meridian's curvature
    double north = -SHIFT_X * sin_phi * cos_lambda - SHIFT_Y * sin_phi * sin_lambda +
                   SHIFT_Z * cos_phi + n * sc * (DELTA_A * e2 / from.a + DELTA_F * FROM_B / from.a);
    turn_by(s, north * over_m + DELTA_F * (from.a / FROM_B) * sc);
    return s;
}

// One round of Newton's method on the latitude: a point of the meridian
// plane lies on the normal of latitude phi when
//   f(phi) = p sin(phi) - z cos(phi) - e2 a sin(phi) cos(phi) / w = 0,
// with w = sqrt(1 - e2 sin^2(phi)). Returns the correction made.
inline double newton_round(Shifting &s) {
    const Ellipsoid &to = WGS_84;
    const double e2 = to.e2();
    double sin_phi = s.sin_phi, cos_phi = s.cos_phi;
    double w2 = 1 - e2 * sin_phi * sin_phi;
    double over_w = 1 / std::sqrt(w2);  // one quotient where there were three
    double sc = sin_phi * cos_phi;
    double f = s.p * sin_phi - s.z * cos_phi - e2 * to.a * sc * over_w;
    double slope = s.p * cos_phi + s.z * sin_phi -
                   e2 * to.a *
                       ((cos_phi * cos_phi - sin_phi * sin_phi) + e2 * sc * sc * over_w * over_w) *
                       over_w;
    double delta = -f / slope;
    turn_by(s, delta);
    return delta;
}

// The position found, from the old longitude (in radians) and its sine and
// cosine: the new longitude is the old one turned.
inline Located finish(const Shifting &s, double longitude, SinCos lambda) {
    auto [sin_lambda, cos_lambda] = lambda;
    double cos_turn = s.cos_turn, sin_turn = s.t * s.cos_turn;
    return {.position = {.longitude = (longitude + atan_small(s.t)) * DEGREES,
                         .latitude = s.latitude * DEGREES},
            .latitude = {s.sin_phi, s.cos_phi},
            .longitude = {sin_lambda * cos_turn + cos_lambda * sin_turn,
                          cos_lambda * cos_turn - sin_lambda * sin_turn}};
}

// Shiftings of many positions, one array to each field, which a loop over
// them reads and writes in order.
template <std::size_t N> struct ShiftingLanes {
    double x[N], y[N], z[N], u[N], v[N], t[N], p[N], cos_turn[N];
    double latitude[N], sin_phi[N], cos_phi[N];

    Shifting operator[](std::size_t i) const {
        return {x[i], y[i],        z[i],        u[i],       v[i],      t[i],
                p[i], cos_turn[i], latitude[i], sin_phi[i], cos_phi[i]};
    }
    void set(std::size_t i, const Shifting &s) {
        x[i] = s.x, y[i] = s.y, z[i] = s.z, u[i] = s.u, v[i] = s.v, t[i] = s.t, p[i] = s.p;
        cos_turn[i] = s.cos_turn, latitude[i] = s.latitude;
        sin_phi[i] = s.sin_phi, cos_phi[i] = s.cos_phi;
    }
};

}  // namespace

Located shift_to_wgs84(const Located &tokyo) {
    Shifting s = start(tokyo.position.latitude * RADIANS, tokyo.latitude, tokyo.longitude);
    if (turns_serve(s)) {
        for (int i = 0; i < 6; ++i) {
            double moved = std::fabs(newton_round(s));
            if (!(moved < SMALL_ANGLE))
                break;
            if (moved < SETTLED || i == 5)
                return finish(s, tokyo.position.longitude * RADIANS, tokyo.longitude);
        }
    }
    return located(to_geodetic({s.x, s.y, s.z}, WGS_84));
}

namespace {

// Built once for each processor, below.
[[gnu::always_inline]] inline void shift_batches(std::span<const Located> tokyo,
                                                 std::span<Located> wgs84) {
    // Each step is one loop over a whole batch; every batch is full, its
    // lanes past the last position taken by the first again.
    constexpr std::size_t MOST = 64;
    for (std::size_t from = 0; from < tokyo.size(); from += MOST) {
        std::size_t n = std::min(MOST, tokyo.size() - from);
        const Located *in = tokyo.data() + from;
        Located *out = wgs84.data() + from;
        double phi[MOST], sin_phi[MOST], cos_phi[MOST];
        double lambda[MOST], sin_lambda[MOST], cos_lambda[MOST];
        for (std::size_t i = 0; i < MOST; ++i) {
            const Located &l = in[i < n ? i : 0];
            phi[i] = l.position.latitude * RADIANS;
            lambda[i] = l.position.longitude * RADIANS;
            sin_phi[i] = l.latitude.sin, cos_phi[i] = l.latitude.cos;
            sin_lambda[i] = l.longitude.sin, cos_lambda[i] = l.longitude.cos;
        }
        ShiftingLanes<MOST> lanes;
        for (std::size_t i = 0; i < MOST; ++i)
            lanes.set(i, start(phi[i], {sin_phi[i], cos_phi[i]}, {sin_lambda[i], cos_lambda[i]}));
        double moved[MOST];
        for (std::size_t i = 0; i < MOST; ++i) {
            Shifting s = lanes[i];
            moved[i] = std::fabs(newton_round(s));
            lanes.set(i, s);
        }
        double longitude[MOST], latitude[MOST], sin_turned[MOST], cos_turned[MOST];
        for (std::size_t i = 0; i < MOST; ++i) {
            Located l = finish(lanes[i], lambda[i], {sin_lambda[i], cos_lambda[i]});
            longitude[i] = l.position.longitude, latitude[i] = l.position.latitude;
            sin_turned[i] = l.longitude.sin, cos_turned[i] = l.longitude.cos;
        }
        for (std::size_t i = 0; i < n; ++i) {
            // What one round did not settle goes the way of a single position.
            if (!turns_serve(lanes[i]) || !(moved[i] < SETTLED)) {
                out[i] = shift_to_wgs84(in[i]);
                continue;
            }
            out[i] = {.position = {.longitude = longitude[i], .latitude = latitude[i]},
                      .latitude = {lanes.sin_phi[i], lanes.cos_phi[i]},
                      .longitude = {sin_turned[i], cos_turned[i]}};
        }
    }
}

// Neither build goes inline into the caller, which only chooses: the body
// in its loop would crowd out the loop's own registers.
[[gnu::noinline]] void shift_batches_plain(std::span<const Located> tokyo,
                                           std::span<Located> wgs84) {
    shift_batches(tokyo, wgs84);
}
#if NAVLOG_WIDE_VECTORS
[[gnu::noinline, gnu::target("avx2")]] void shift_batches_wide(std::span<const Located> tokyo,
                                                               std::span<Located> wgs84) {
    shift_batches(tokyo, wgs84);
}
#endif

}  // namespace

void shift_to_wgs84(std::span<const Located> tokyo, std::span<Located> wgs84) {
#if NAVLOG_WIDE_VECTORS
    if (wide_vectors())
        return shift_batches_wide(tokyo, wgs84);
#endif
    shift_batches_plain(tokyo, wgs84);
}

Position tokyo_to_wgs84(Position tokyo) {
    return shift_to_wgs84(located(tokyo)).position;
}

}  // namespace navlog::exporter
