#include <gtest/gtest.h>

#include "dms.hpp"

namespace navlog {
namespace {

struct DmsCase {
    std::uint32_t count;
    DmsAngle expected;
};

const DmsCase DMS_CASES[] = {
    {0, {0, 0, 0, 0}},
    // Each eighth of a second cut to its first decimal: never 4 or 9.
    {1, {0, 0, 0, 1}},
    {2, {0, 0, 0, 2}},
    {3, {0, 0, 0, 3}},
    {4, {0, 0, 0, 5}},
    {5, {0, 0, 0, 6}},
    {6, {0, 0, 0, 7}},
    {7, {0, 0, 0, 8}},
    {8, {0, 0, 1, 0}},
    // Minute and degree boundaries: nothing carries.
    {479, {0, 0, 59, 8}},
    {480, {0, 1, 0, 0}},
    {28799, {0, 59, 59, 8}},
    {28800, {1, 0, 0, 0}},
    {1027860, {35, 41, 22, 5}},
    {4025259, {139, 45, 57, 3}},
    {1193046, {41, 25, 30, 7}},
    {66051, {2, 17, 36, 3}},
    // No geographic limit applies.
    {2592000, {90, 0, 0, 0}},
    {5184000, {180, 0, 0, 0}},
    {5184001, {180, 0, 0, 1}},
    {16777215, {582, 32, 31, 8}},
};

TEST(ToDms, ConvertsEighthsOfArcSecondsCuttingEveryFraction) {
    for (const DmsCase &c : DMS_CASES) {
        DmsAngle got = to_dms(c.count);
        EXPECT_EQ(got.degrees, c.expected.degrees) << c.count;
        EXPECT_EQ(got.minutes, c.expected.minutes) << c.count;
        EXPECT_EQ(got.seconds, c.expected.seconds) << c.count;
        EXPECT_EQ(got.tenths, c.expected.tenths) << c.count;
    }
}

}  // namespace
}  // namespace navlog
