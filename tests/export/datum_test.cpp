// The shift from the Tokyo datum to WGS 84, against PROJ's figures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "datum.hpp"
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
        Position p = position_of({.longitude = c.longitude, .latitude = c.latitude}, true);
        EXPECT_NEAR(p.latitude, c.wgs84_latitude, 1e-7) << c.place;
        EXPECT_NEAR(p.longitude, c.wgs84_longitude, 1e-7) << c.place;
    }
}

TEST(TokyoToWgs84, TakesWgs84PositionsAsTheyAre) {
    Position p = position_of({.longitude = 4025379, .latitude = 1027475}, false);
    EXPECT_DOUBLE_EQ(p.latitude, 1027475 / 28800.0);
    EXPECT_DOUBLE_EQ(p.longitude, 4025379 / 28800.0);
}

// Just short of 180 degrees east, the shift carries a position past it; it
// comes back as a longitude west of Greenwich.
TEST(TokyoToWgs84, KeepsLongitudesBelow180) {
    Position p = position_of({.longitude = 180 * 28800 - 1, .latitude = 0}, true);
    EXPECT_LT(p.longitude, 180);
    EXPECT_GE(p.longitude, -180);
}

// The tables' angles against the C library's sine and cosine: every count
// within a degree at a few degrees, and random counts. The reference turns
// the angle into the first quadrant in whole counts first, so that its one
// rounding to radians stays below 1.2e-16, in any arithmetic.
SinCos reference(std::uint32_t count) {
    constexpr std::uint32_t QUARTER = 90 * 28800;
    std::uint32_t within_turn = count % (4 * QUARTER);
    double radians = within_turn % QUARTER * (3.14159265358979323846 / (180 * 28800));
    double sin = std::sin(radians), cos = std::cos(radians);
    const SinCos quarter_turns[] = {{sin, cos}, {cos, -sin}, {-sin, -cos}, {-cos, sin}};
    return quarter_turns[within_turn / QUARTER];
}

TEST(SinCosCounts, IsWithinAFewUlps) {
    auto check = [](std::uint32_t count) {
        SinCos got = sincos_counts(count), expected = reference(count);
        ASSERT_NEAR(got.sin, expected.sin, 6e-16) << count;
        ASSERT_NEAR(got.cos, expected.cos, 6e-16) << count;
    };
    for (std::uint32_t degrees : {0u, 35u, 89u, 139u, 359u, 582u})
        for (std::uint32_t r = 0; r < 28800 && degrees * 28800 + r <= 0xFFFFFF; ++r)
            check(degrees * 28800 + r);
    std::mt19937 random(28800);
    std::uniform_int_distribution<std::uint32_t> any(0, 0xFFFFFF);
    for (int i = 0; i < 100000; ++i)
        check(any(random));
}

// Many positions at once give what each gives alone, bit for bit, with the
// sines and cosines of where they are: drives with steps of a few metres
// and of hundreds of kilometres, on the mainland and near the pole, where
// some points take the general form. Where the processor has AVX2, the
// batch runs the wider build, and the single position never does.
TEST(ShiftToWgs84, GivesForManyWhatEachGivesAlone) {
    std::mt19937 random(15484);
    for (std::int32_t step : {40, 400, 4000, 400000}) {
        for (std::int32_t start_latitude : {1027475, 2591000}) {
            std::vector<Located> tokyo;
            std::int32_t latitude = start_latitude, longitude = 4025379;
            for (int i = 0; i < 5000; ++i) {
                std::uniform_int_distribution<std::int32_t> move(-step, step);
                latitude = std::clamp(latitude + move(random), 0, 90 * 28800);
                longitude = std::clamp(longitude + move(random), 0, 180 * 28800 - 1);
                tokyo.push_back(
                    located({.longitude = longitude / 28800.0, .latitude = latitude / 28800.0}));
            }
            std::vector<Located> many(tokyo.size());
            shift_to_wgs84(tokyo, many);
            for (std::size_t i = 0; i < tokyo.size(); ++i) {
                Located alone = shift_to_wgs84(tokyo[i]);
                ASSERT_EQ(many[i].position.latitude, alone.position.latitude) << step << " " << i;
                ASSERT_EQ(many[i].position.longitude, alone.position.longitude) << step << " " << i;
                ASSERT_EQ(many[i].latitude.sin, alone.latitude.sin) << step << " " << i;
                ASSERT_EQ(many[i].longitude.cos, alone.longitude.cos) << step << " " << i;
                SinCos lat = sincos_degrees(alone.position.latitude);
                SinCos lon = sincos_degrees(alone.position.longitude);
                ASSERT_NEAR(alone.latitude.sin, lat.sin, 1e-15) << step << " " << i;
                ASSERT_NEAR(alone.latitude.cos, lat.cos, 1e-15) << step << " " << i;
                ASSERT_NEAR(alone.longitude.sin, lon.sin, 1e-15) << step << " " << i;
                ASSERT_NEAR(alone.longitude.cos, lon.cos, 1e-15) << step << " " << i;
            }
        }
    }
}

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
