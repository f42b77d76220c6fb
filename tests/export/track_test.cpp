// The distance driven: the geodesic between each two points on WGS 84,
// against PROJ's `geod -I +ellps=WGS84`, to a millimetre.

#include <gtest/gtest.h>

#include "track.hpp"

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

TEST(GeodesicDistance, AgreesWithGeodToAMillimetre) {
    for (const SegmentCase &c : SEGMENT_CASES)
        EXPECT_NEAR(geodesic_distance(c.from, c.to), c.geod_metres, 0.001) << c.what;
}

}  // namespace
}  // namespace navlog::exporter
