// The shift from the Tokyo datum to WGS 84, against PROJ's figures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geodesy/datum.hpp"
#include "track.hpp"

namespace navlog::exporter {
namespace {

// Computed once with PROJ: counts of eighths of an arc-second on the Tokyo
// datum, divided by 28800 and printed with 12 decimals, through
// `cs2cs -f %.10f EPSG:4301 EPSG:4326`, which uses EPSG:15484 for all of
// these but Fukuoka. There cs2cs takes EPSG:1305, South Korea's shift, as
// the point lies in the box around Korea's area of use; Fukuoka's row is
// `cct -d 10 EPSG:15484`, the shift for Japan, which gives every other row
// too.
struct DatumCase {
    const char *place;
    std::uint32_t latitude;   // Tokyo datum, counts
    std::uint32_t longitude;  // Tokyo datum, counts
    double wgs84_latitude;
    double wgs84_longitude;
};

const DatumCase DATUM_CASES[] = {
    {"Tokyo", 1027475, 4025379, 35.6794548018, 139.7668701423},
    {"Sapporo", 1240249, 4070791, 43.0666231200, 141.3431683324},
    {"Wakkanai", 1307961, 4080185, 45.4174565146, 141.6691655600},
    {"Fukuoka", 967398, 3755569, 33.5934705624, 130.3993600650},
    {"Naha", 754917, 3677210, 26.2164235369, 127.6789590862},
    {"Kagoshima", 909982, 3760044, 31.6000879458, 130.5547795382},
    {"Niigata", 1091987, 4004248, 37.9191788727, 139.0331235754},
    {"Ishigaki", 701130, 3575727, 24.3489707056, 124.1555743601},
    {"Minamitorishima", 699457, 4434644, 24.2914356682, 153.9768361786},
    {"0 N 0 E", 0, 0, 0.0061551586, 0.0045581192},
    {"0 N 179.99 E", 0, 5183712, 0.0061548740, 179.9854423198},
    {"89.99 N", 2591712, 4003200, 89.9857979018, 128.5823713348},
};

TEST(TokyoToWgs84, AgreesWithProjWithinATenMillionthOfADegree) {
    for (const DatumCase &c : DATUM_CASES) {
        Position p =
            position_of({.longitude = c.longitude, .latitude = c.latitude}, ExportOptions{});
        EXPECT_NEAR(p.latitude, c.wgs84_latitude, 1e-7) << c.place;
        EXPECT_NEAR(p.longitude, c.wgs84_longitude, 1e-7) << c.place;
    }
}

TEST(TokyoToWgs84, TakesWgs84PositionsAsTheyAre) {
    Position p = position_of({.longitude = 4025379, .latitude = 1027475},
                             ExportOptions{.tokyo_datum = false});
    EXPECT_DOUBLE_EQ(p.latitude, 1027475 / 28800.0);
    EXPECT_DOUBLE_EQ(p.longitude, 4025379 / 28800.0);
}

// Just short of 180 degrees east, the shift carries a position past it; it
// comes back as a longitude west of Greenwich.
TEST(TokyoToWgs84, KeepsLongitudesBelow180) {
    Position p = position_of({.longitude = 180 * 28800 - 1, .latitude = 0}, ExportOptions{});
    EXPECT_LT(p.longitude, 180);
    EXPECT_GE(p.longitude, -180);
}

// The ellipsoids of both datums.
struct Ellipsoid {
    double a;  // semi-major axis, metres
    double inverse_flattening;
    double e2() const {
        double f = 1 / inverse_flattening;
        return f * (2 - f);
    }
};
const Ellipsoid BESSEL_1841{6377397.155, 299.1528128};
const Ellipsoid WGS_84{6378137.0, 298.257223563};

// Earth-centred coordinates of a position at a height on an ellipsoid, and
// the unit normal there.
struct Xyz {
    double x, y, z;
};
constexpr double TEST_RADIANS = 3.14159265358979323846 / 180;
Xyz earth_centred(Position p, double height, const Ellipsoid &e) {
    double sin_phi = std::sin(p.latitude * TEST_RADIANS);
    double cos_phi = std::cos(p.latitude * TEST_RADIANS);
    double n = e.a / std::sqrt(1 - e.e2() * sin_phi * sin_phi);
    return {(n + height) * cos_phi * std::cos(p.longitude * TEST_RADIANS),
            (n + height) * cos_phi * std::sin(p.longitude * TEST_RADIANS),
            (n * (1 - e.e2()) + height) * sin_phi};
}
Xyz normal(Position p) {
    double cos_phi = std::cos(p.latitude * TEST_RADIANS);
    return {cos_phi * std::cos(p.longitude * TEST_RADIANS),
            cos_phi * std::sin(p.longitude * TEST_RADIANS), std::sin(p.latitude * TEST_RADIANS)};
}

// The shift's definition, checked from its end: the Tokyo position on the
// Bessel ellipsoid, moved by the translation, lies on the normal of the
// WGS 84 position found, within a micrometre, anywhere from the equator to
// the pole. Where the height sets the point apart from the normal's foot,
// that is the height the shift drops.
TEST(ShiftToWgs84, FindsThePointOnTheNormalOfTheMovedPosition) {
    std::mt19937 random(4301);
    std::uniform_int_distribution<std::uint32_t> latitude(0, 90 * 28800);
    std::uniform_int_distribution<std::uint32_t> longitude(0, 180 * 28800 - 1);
    for (int i = 0; i < 20000; ++i) {
        Position tokyo{.longitude = longitude(random) / 28800.0,
                       .latitude = latitude(random) / 28800.0};
        Xyz moved = earth_centred(tokyo, 0, BESSEL_1841);
        moved = {moved.x - 146.414, moved.y + 507.337, moved.z + 680.507};
        Position wgs84 = tokyo_to_wgs84(tokyo);
        Xyz foot = earth_centred(wgs84, 0, WGS_84);
        Xyz up = normal(wgs84);
        double height =
            (moved.x - foot.x) * up.x + (moved.y - foot.y) * up.y + (moved.z - foot.z) * up.z;
        Xyz there = earth_centred(wgs84, height, WGS_84);
        double off = std::hypot(there.x - moved.x, there.y - moved.y, there.z - moved.z);
        ASSERT_LT(off, 1e-6) << tokyo.latitude << " " << tokyo.longitude;
    }
}

}  // namespace
}  // namespace navlog::exporter
