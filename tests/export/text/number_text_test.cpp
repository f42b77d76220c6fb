// The numbers of every document: coordinates formed without printf but
// exactly as "%.7f" prints them, and whole numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "files/scratch_file.hpp"
#include "support.hpp"
#include "text/point_text.hpp"

namespace navlog::exporter {
namespace {

// "%.7f", but never "-0.0000000".
std::string by_printf(double degrees) {
    char text[512];
    std::snprintf(text, sizeof text, "%.7f", degrees);
    return std::string(text) == "-0.0000000" ? "0.0000000" : text;
}

TEST(Coordinate, HasSevenDecimalsAndNoNegativeZero) {
    EXPECT_EQ(coordinate(35.6794548018), "35.6794548");
    EXPECT_EQ(coordinate(-0.00000001), "0.0000000");
    EXPECT_EQ(coordinate(-12.5), "-12.5000000");
}

// The map page carries positions as whole units: the same digits as the
// text, whatever the sign.
TEST(Coordinate, InUnitsIsTheTextsDigits) {
    EXPECT_EQ(coordinate_in_units(35.6794548018), 356794548);
    EXPECT_EQ(coordinate_in_units(179.99999996), 1800000000);
    EXPECT_EQ(coordinate_in_units(-0.00000001), 0);
    EXPECT_EQ(coordinate_in_units(-12.5), -125000000);
    EXPECT_EQ(coordinate_in_units(0.00000005), 0) << "just below a half, as printf tells";
}

// Halves of the seventh decimal, whose binary values lie just above or just
// below them, and values that are no ordinary positions.
TEST(Coordinate, IsCorrectlyRoundedAsPrintfRoundsIt) {
    const double cases[] = {0.0,
                            -0.0,
                            0.00000005,
                            0.00000015,
                            0.00000025,
                            -0.00000005,
                            1.23456785,
                            35.67945485,
                            139.99999995,
                            179.99999999999997,
                            -179.99999995,
                            89.99999995,
                            1e-300,
                            9.99999995,
                            99.99999995,
                            399.99999996,
                            -400.00000004,
                            999.99999995,
                            -1234.56789012,
                            99999999.99999999,
                            123456789.123456789,
                            std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    for (double d : cases)
        EXPECT_EQ(coordinate(d), by_printf(d)) << d;
}

// Every 37th fraction below a degree in ten-millionths, and all of the
// first and last thousand, as each digit of the seven decimals comes from
// its own place.
TEST(Coordinate, FormsSevenDecimalsAsPrintfDoes) {
    auto check = [](std::uint32_t n) {
        double d = 35 + n / 1e7;
        ASSERT_EQ(coordinate(d), by_printf(d)) << n;
    };
    for (std::uint32_t n = 0; n < 10000000; n += 37)
        check(n);
    for (std::uint32_t n = 0; n < 1000; ++n) {
        check(n);
        check(9999999 - n);
    }
}

TEST(Coordinate, AgreesWithPrintfOnEveryCountAndRandomValues) {
    // Every count within a degree, as a position taken as it is.
    for (double degree : {0.0, 35.0, 139.0, 179.0})
        for (int count = 0; count < 28800; ++count) {
            double d = degree + count / 28800.0;
            ASSERT_EQ(coordinate(d), by_printf(d)) << count;
            ASSERT_EQ(coordinate(-d), by_printf(-d)) << count;
        }
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> anywhere(-180, 180);
    for (int i = 0; i < 200000; ++i) {
        double d = anywhere(rng);
        ASSERT_EQ(coordinate(d), by_printf(d)) << d;
        // Just beside a half of the last decimal.
        double half = (std::floor(d * 1e7) + 0.5) / 1e7;
        ASSERT_EQ(coordinate(half), by_printf(half)) << half;
    }
}

// A number's digits, at each side of every power of ten that an unsigned
// 32-bit number reaches.
TEST(PointText, WritesNumbersAsPrintfDoes) {
    std::vector<std::uint32_t> numbers{0, 4294967295u};
    for (std::uint64_t power = 1; power <= 1000000000; power *= 10)
        for (std::uint64_t n : {power - 1, power, power + 1})
            numbers.push_back(static_cast<std::uint32_t>(n));
    std::string expected;
    std::FILE *f = exporter::scratch_file();
    {
        PointText text(f);
        for (std::uint32_t n : numbers) {
            text.line().number(n).text(" ");
            expected += std::to_string(n) + " ";
        }
        text.flush();
    }
    EXPECT_EQ(test::contents(f), expected);
    std::fclose(f);
}

}  // namespace
}  // namespace navlog::exporter
