#include "distance.hpp"

#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <cmath>

namespace navlog::exporter {
namespace {

constexpr double A = WGS_84.a;
constexpr double E2 = WGS_84.e2();

// An arc of curvature k is longer than its chord c by the series
//   s = c (1 + (ck)^2 / 24 + 3 (ck)^4 / 640 + ...),
// and a geodesic bends only as the ellipsoid does under it. Its curvature
// is that of the normal section in its direction (Euler's formula, from
// the meridian's radius M and the prime vertical's N), taken where the
// segment starts, with the latitude between both ends. The chord (dx, dy,
// dz), whose square is c2, runs from a point of the given angles to one of
// the latitude whose sine is sin_phi_to. No branches: a loop of it becomes
// vector arithmetic.
inline double short_segment(double dx, double dy, double dz, double c2, SinCos phi, SinCos lambda,
                            double sin_phi_to) {
    auto [sin_phi, cos_phi] = phi;
    auto [sin_lambda, cos_lambda] = lambda;
    double east = -sin_lambda * dx + cos_lambda * dy;
    double north = -sin_phi * (cos_lambda * dx + sin_lambda * dy) + cos_phi * dz;
    double w2 = 1 - E2 * (sin_phi * sin_phi + sin_phi_to * sin_phi_to) / 2;
    double w = std::sqrt(w2);
    // Products where quotients would cost more.
    double over_m = w2 * w * (1 / (A * (1 - E2)));
    double over_n = w * (1 / A);
    // A segment of no length takes the prime vertical's curvature. NO_LENGTH
    // changes nothing in any other: coordinates step by some 1e-9 m, so a
    // horizontal square that is not 0 is far above 1e-300 times 2^53.
    constexpr double NO_LENGTH = 1e-300;
    double h2 = north * north + east * east;
    double k =
        (north * north * over_m + east * east * over_n + NO_LENGTH * over_n) / (h2 + NO_LENGTH);
    double x = c2 * k * k;
    return std::sqrt(c2) * (1 + x * (1.0 / 24 + x * (3.0 / 640)));
}

// Earth-centred coordinates of a position of the given angles.
struct Xyz {
    double x, y, z;
};
inline Xyz earth_centred(SinCos phi, SinCos lambda) {
    double n = A / std::sqrt(1 - E2 * phi.sin * phi.sin);
    return {n * phi.cos * lambda.cos, n * phi.cos * lambda.sin, n * (1 - E2) * phi.sin};
}

// Adds the segments to the batch's n points (n at most BATCH), from the
// point before them, to metres, in order, so that the sum is the same
// however the points came. Lane 0 is the point before; lanes past the last
// point repeat it. Segment i runs from lane i to lane i + 1. The counts of
// lanes are even, and each step a loop over all of them.
constexpr std::size_t BATCH = 64;
[[gnu::always_inline]] inline void sum_batch(const Located &before, const Located *batch,
                                             std::size_t n, double &metres) {
    constexpr std::size_t LANES = BATCH + 2;
    auto point = [&](std::size_t lane) -> const Located & {
        return lane == 0 ? before : batch[std::min(lane, n) - 1];
    };
    double sin_phi[LANES], cos_phi[LANES], sin_lambda[LANES], cos_lambda[LANES];
    for (std::size_t i = 0; i < LANES; ++i) {
        const Located &l = point(i);
        sin_phi[i] = l.latitude.sin, cos_phi[i] = l.latitude.cos;
        sin_lambda[i] = l.longitude.sin, cos_lambda[i] = l.longitude.cos;
    }
    double x[LANES], y[LANES], z[LANES];
    for (std::size_t i = 0; i < LANES; ++i) {
        Xyz p = earth_centred({sin_phi[i], cos_phi[i]}, {sin_lambda[i], cos_lambda[i]});
        x[i] = p.x, y[i] = p.y, z[i] = p.z;
    }
    double segment[BATCH], chord2[BATCH];
    for (std::size_t i = 0; i < BATCH; ++i) {
        double dx = x[i + 1] - x[i], dy = y[i + 1] - y[i], dz = z[i + 1] - z[i];
        chord2[i] = dx * dx + dy * dy + dz * dz;
        segment[i] = short_segment(dx, dy, dz, chord2[i], {sin_phi[i], cos_phi[i]},
                                   {sin_lambda[i], cos_lambda[i]}, sin_phi[i + 1]);
    }
    // Summed in a local, which stays in a register: metres could be
    // changed by the call, so each sum would go through memory.
    double sum = metres;
    for (std::size_t i = 0; i < n; ++i) {
        if (!(chord2[i] < Odometer::CHORD_LIMIT * Odometer::CHORD_LIMIT))
            segment[i] = geodesic_distance(point(i).position, point(i + 1).position);
        sum += segment[i];
    }
    metres = sum;
}

// As with the shift, neither build goes inline into the caller.
[[gnu::noinline]] void sum_batch_plain(const Located &before, const Located *batch, std::size_t n,
                                       double &metres) {
    sum_batch(before, batch, n, metres);
}
#if NAVLOG_WIDE_VECTORS
[[gnu::noinline, gnu::target("avx2")]] void
sum_batch_wide(const Located &before, const Located *batch, std::size_t n, double &metres) {
    sum_batch(before, batch, n, metres);
}
#endif

// The batch's sum, by the build for this processor.
void add_batch(const Located &before, const Located *batch, std::size_t n, double &metres) {
#if NAVLOG_WIDE_VECTORS
    if (wide_vectors())
        return sum_batch_wide(before, batch, n, metres);
#endif
    sum_batch_plain(before, batch, n, metres);
}

}  // namespace

double geodesic_distance(Position from, Position to) {
    double metres = 0;
    GeographicLib::Geodesic::WGS84().Inverse(from.latitude, from.longitude, to.latitude,
                                             to.longitude, metres);
    return metres;
}

Odometer::Surface Odometer::surface(const Located &l) {
    auto [x, y, z] = earth_centred(l.latitude, l.longitude);
    return {.at = l, .x = x, .y = y, .z = z};
}

double Odometer::segment(const Surface &from, const Surface &to) {
    double dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    double c2 = dx * dx + dy * dy + dz * dz;
    if (!(c2 < CHORD_LIMIT * CHORD_LIMIT))
        return geodesic_distance(from.at.position, to.at.position);
    return short_segment(dx, dy, dz, c2, from.at.latitude, from.at.longitude, to.at.latitude.sin);
}

void Odometer::add(const Located &l) {
    add(std::span<const Located>(&l, 1));
}

void Odometer::add(std::span<const Located> points) {
    for (std::size_t from = 0; from < points.size(); from += BATCH) {
        std::size_t n = std::min(BATCH, points.size() - from);
        const Located *batch = points.data() + from;
        // Before any point, the batch's first again: a segment of no length.
        add_batch(last_ ? *last_ : batch[0], batch, n, metres_);
        last_ = batch[n - 1];
    }
}

}  // namespace navlog::exporter
