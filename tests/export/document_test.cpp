// What every document format shares: the coordinates.

#include <gtest/gtest.h>

#include "document.hpp"

namespace navlog::exporter {
namespace {

TEST(Coordinate, HasSevenDecimalsAndNoNegativeZero) {
    EXPECT_EQ(coordinate(35.6794548018), "35.6794548");
    EXPECT_EQ(coordinate(-0.00000001), "0.0000000");
    EXPECT_EQ(coordinate(-12.5), "-12.5000000");
}

}  // namespace
}  // namespace navlog::exporter
