// The distance driven: the geodesics between each two points on WGS 84.
#pragma once

#include <optional>

#include "geodesy/position.hpp"

namespace navlog::exporter {

// The length of the geodesic between two positions on the WGS 84
// ellipsoid, in metres (Karney's algorithm, through GeographicLib).
double geodesic_distance(Position from, Position to);

// The same length. A drive's points lie a few metres to a few hundred
// apart, where the geodesic follows from the straight line between its
// ends and the curvature of the ellipsoid under it: within 1e-8 m of the
// general solution up to CHORD_LIMIT. Longer segments take the general one.
inline constexpr double CHORD_LIMIT = 10000;  // metres
double segment_length(Position from, Position to);

// Adds up the segments from point to point.
class Odometer {
  public:
    void add(Position p);
    double metres() const {
        return metres_;
    }

    // A position on the ellipsoid: the sines and cosines of its angles, and
    // its Earth-centred coordinates. Each point's is found once, for the
    // segments on both sides of it.
    struct Surface {
        Position at;
        double sin_phi, cos_phi, sin_lambda, cos_lambda;
        double x, y, z;
    };
    static Surface surface(Position p);
    static double segment(const Surface &from, const Surface &to);

  private:
    std::optional<Surface> last_;
    double metres_ = 0;
};

}  // namespace navlog::exporter
