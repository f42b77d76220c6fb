// The point lines are formed from tables, not by printf; they must be the
// bytes that the three formats print, for every value that a field takes.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dms.hpp"
#include "listing.hpp"

namespace navlog {
namespace {

// The line as printf forms it from to_dms, the statement of what is printed.
std::string by_printf(std::uint32_t number, const TrackPoint &p) {
    char text[128];
    DmsAngle lat = to_dms(p.latitude), lon = to_dms(p.longitude);
    int n = std::snprintf(text, sizeof text, NUMBER_TEXT, static_cast<long>(number));
    n += std::snprintf(text + n, sizeof text - n, LATITUDE_TEXT, long{lat.degrees},
                       long{lat.minutes}, long{lat.seconds}, long{lat.tenths});
    std::snprintf(text + n, sizeof text - n, LONGITUDE_TEXT, long{lon.degrees}, long{lon.minutes},
                  long{lon.seconds}, long{lon.tenths});
    return text;
}

std::string by_table(std::uint32_t number, const TrackPoint &p) {
    PointNumber n;
    for (std::uint32_t k = 1; k < number; ++k)
        n.advance();
    char text[POINT_LINE_ROOM];
    char *end = point_line(text, n, p);
    EXPECT_LE(static_cast<std::size_t>(end - text), POINT_LINE_ROOM);
    return std::string(text, end);
}

// Each field is looked up on its own: every count within a degree at a few
// degrees, every degree at a few counts within one, every point number.
TEST(PointLine, IsWhatTheFormatsPrint) {
    for (std::uint32_t degrees : {0u, 35u, 139u, 582u})
        for (std::uint32_t r = 0; r < UNITS_PER_DEGREE; ++r) {
            std::uint32_t count = std::min(degrees * UNITS_PER_DEGREE + r, 0xFFFFFFu);
            TrackPoint p{.longitude = count, .latitude = 0xFFFFFF - count};
            ASSERT_EQ(by_table(1, p), by_printf(1, p)) << count;
        }
    for (std::uint32_t degrees = 0; degrees <= 582; ++degrees)
        for (std::uint32_t r : {0u, 479u, 480u, 28799u}) {
            std::uint32_t count = std::min(degrees * UNITS_PER_DEGREE + r, 0xFFFFFFu);
            TrackPoint p{.longitude = count, .latitude = count};
            ASSERT_EQ(by_table(9999, p), by_printf(9999, p)) << count;
        }
    const TrackPoint sample{.longitude = 4025259, .latitude = 1027860};
    PointNumber counted;
    for (std::uint32_t number = 1; number <= 65535; ++number, counted.advance()) {
        char text[POINT_LINE_ROOM];
        ASSERT_EQ(std::string(text, point_line(text, counted, sample)), by_printf(number, sample))
            << number;
    }
}

}  // namespace
}  // namespace navlog
