// The distance driven: the geodesics between each two points on WGS 84.
#pragma once

#include <optional>
#include <span>

#include "datum.hpp"

namespace navlog::exporter {

// The length of the geodesic between two positions on the WGS 84
// ellipsoid, in metres (Karney's algorithm, through GeographicLib).
double geodesic_distance(Position from, Position to);

// Adds up the geodesics from point to point. A drive's points lie a few
// metres to a few hundred apart, where the geodesic follows from the
// straight line between its ends and the curvature of the ellipsoid
// under it, at a small part of the cost of the general solution: within
// 1e-8 m of it up to CHORD_LIMIT. Longer segments take the general one.
class Odometer {
  public:
    static constexpr double CHORD_LIMIT = 10000;  // metres

    void add(const Located &l);
    // The same for many, in batches whose steps each run over all of them;
    // the sum is the same, bit for bit, however the points came.
    void add(std::span<const Located> points);
    double metres() const {
        return metres_;
    }

    // A position on the ellipsoid with its Earth-centred coordinates.
    struct Surface {
        Located at;
        double x, y, z;
    };
    static Surface surface(const Located &l);
    // The length of the geodesic between two such points.
    static double segment(const Surface &from, const Surface &to);

  private:
    std::optional<Located> last_;
    double metres_ = 0;
};

}  // namespace navlog::exporter
