// The distance driven: the geodesic between each two points on WGS 84,
// against PROJ's `geod -I +ellps=WGS84` to a millimetre, and the short
// segments' shortcut against the general solution.

#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geodesy/distance.hpp"

namespace navlog::exporter {
namespace {

struct SegmentCase {
    const char *what;
    Position from, to;
    double geod_metres;
};

// From `geod -I +ellps=WGS84 -f %.6f`, given latitude and longitude of
// each end.
const SegmentCase SEGMENT_CASES[] = {
    {"ten metres in Tokyo",
     {.longitude = 139.7671131, .latitude = 35.6812602},
     {.longitude = 139.7672000, .latitude = 35.6813000},
     9.021},
    {"Tokyo to Osaka",
     {.longitude = 139.7671131, .latitude = 35.6812602},
     {.longitude = 135.4959506, .latitude = 34.7024854},
     403826.331},
    {"Sapporo to Naha",
     {.longitude = 141.3508333, .latitude = 43.0686111},
     {.longitude = 127.6791667, .latitude = 26.2125000},
     2244519.043},
    {"a point that did not move",
     {.longitude = 139.0, .latitude = 35.0},
     {.longitude = 139.0, .latitude = 35.0},
     0.0},
    {"Ishigaki to Wakkanai",
     {.longitude = 124.1572, .latitude = 24.3448},
     {.longitude = 141.6733, .latitude = 45.4156},
     2819688.485},
    {"nearly antipodal",
     {.longitude = 0.0, .latitude = 0.0},
     {.longitude = 179.5, .latitude = 0.5},
     19936288.579},
};

// Both ways of finding a segment: the general solution, and an odometer
// driven from one end to the other.
TEST(GeodesicDistance, AgreesWithGeodToAMillimetre) {
    for (const SegmentCase &c : SEGMENT_CASES) {
        EXPECT_NEAR(geodesic_distance(c.from, c.to), c.geod_metres, 0.001) << c.what;
        Odometer odometer;
        odometer.add(c.from);
        EXPECT_EQ(odometer.metres(), 0) << c.what;
        odometer.add(c.to);
        EXPECT_NEAR(odometer.metres(), c.geod_metres, 0.001) << c.what;
    }
}

// The segment of the given length and azimuth from a position, against the
// general solution.
double shortcut_error(double latitude, double longitude, double azimuth, double metres) {
    const auto &wgs84 = GeographicLib::Geodesic::WGS84();
    Position from{.longitude = longitude, .latitude = latitude}, to{};
    wgs84.Direct(latitude, longitude, azimuth, metres, to.latitude, to.longitude);
    double shortcut = segment_length(from, to);
    return std::fabs(shortcut - geodesic_distance(from, to));
}

struct ShortCase {
    const char *what;
    double latitude, longitude, azimuth, metres;
};

const ShortCase SHORT_CASES[] = {
    {"a metre north in Tokyo", 35.68, 139.77, 0, 1},
    {"a block east in Tokyo", 35.68, 139.77, 90, 150},
    {"a kilometre north-east", 35.68, 139.77, 45, 1000},
    {"along the equator", 0, 135, 90, 5000},
    {"across the equator", -0.01, 135, 10, 5000},
    {"across the date line", 10, 179.99, 80, 9000},
    {"up to the limit", 43, 141, 200, CHORD_LIMIT * 0.999},
    {"over the pole", 89.99, 0, 0, 3000},
    {"at the south pole", -90, 0, 30, 2000},
};

TEST(Odometer, ShortSegmentsAgreeWithTheGeneralSolution) {
    for (const ShortCase &c : SHORT_CASES)
        EXPECT_LT(shortcut_error(c.latitude, c.longitude, c.azimuth, c.metres), 1e-8) << c.what;
    std::mt19937_64 random(20261220);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 20000; ++i) {
        double latitude = std::asin(2 * unit(random) - 1) * 180 / 3.14159265358979323846;
        double longitude = 360 * unit(random) - 180;
        double azimuth = 360 * unit(random);
        double metres = CHORD_LIMIT * 0.999 * std::pow(unit(random), 3);
        ASSERT_LT(shortcut_error(latitude, longitude, azimuth, metres), 1e-8)
            << latitude << " " << longitude << " " << azimuth << " " << metres;
    }
}

// The odometer adds each segment once, in order: a drive with short steps,
// a few long jumps that take the general solution, and a point that does
// not move, against the general solution for each segment.
TEST(Odometer, AddsEverySegmentOfADrive) {
    std::mt19937_64 random(15);
    std::uniform_real_distribution<double> step(-0.002, 0.002);
    Odometer odometer;
    double expected = 0;
    Position p{.longitude = 139.77, .latitude = 35.68};
    for (int i = 0; i < 1000; ++i) {
        Position last = p;
        if (i % 97 == 50)
            p.latitude += 0.5;  // some 55 km
        else if (i != 300)
            p = {.longitude = p.longitude + step(random), .latitude = p.latitude + step(random)};
        if (i > 0)
            expected += geodesic_distance(last, p);
        odometer.add(p);
    }
    EXPECT_NEAR(odometer.metres(), expected, 1e-5);
    EXPECT_GT(expected, 10 * 55000.0);
}

}  // namespace
}  // namespace navlog::exporter
