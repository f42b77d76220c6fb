// What every document format shares: the coordinates, formed without printf
// but exactly as "%.7f" prints them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "document.hpp"
#include "system.hpp"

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

// The seven decimals' digits are divided out in the lanes of one word, and
// a lane that overflowed into the next would show here: every 37th number
// below 1e7, and all of the first and last thousand.
TEST(Coordinate, FormsSevenDecimalsAsPrintfDoes) {
    auto check = [](std::uint32_t n) {
        char got[8], expected[16];
        put_seven_decimals(got, n);
        std::snprintf(expected, sizeof expected, ".%07u", n);
        ASSERT_EQ(std::string_view(got, 8), std::string_view(expected, 8)) << n;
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

// All that a scratch stream holds.
std::string contents(std::FILE *f) {
    std::fflush(f);
    std::string text(static_cast<std::size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    text.resize(std::fread(text.data(), 1, text.size(), f));
    return text;
}

// A number's digits, at each side of every power of ten that an unsigned
// 32-bit number reaches.
TEST(PointText, WritesNumbersAsPrintfDoes) {
    std::vector<std::uint32_t> numbers{0, 4294967295u};
    for (std::uint64_t power = 1; power <= 1000000000; power *= 10)
        for (std::uint64_t n : {power - 1, power, power + 1})
            numbers.push_back(static_cast<std::uint32_t>(n));
    std::string expected;
    std::FILE *f = scratch_file();
    {
        PointText text(f);
        for (std::uint32_t n : numbers) {
            text.line().number(n).text(" ");
            expected += std::to_string(n) + " ";
        }
        text.flush();
    }
    EXPECT_EQ(contents(f), expected);
    std::fclose(f);
}

template <class Coordinate> void pair(PointText &text, Coordinate longitude, Coordinate latitude) {
    text.line().text("[").coordinate(longitude).text(",").coordinate(latitude).text("]\n");
}
constexpr Spool::PointFormat PAIR = {pair<double>, pair<CoordinateUnits>};

// Points that a spool holds in each of its forms, among a drive's small
// steps: ones that only printf can form, or that lie beyond 2^31 units, as
// bits; the rest as units, up to 2^31 - 1 of them, and with signs that the
// text leaves out.
const Position AWKWARD[] = {
    {.longitude = 139.12345675, .latitude = 35.00000005},  // near a half
    {.longitude = -0.0, .latitude = -0.00000004},
    {.longitude = 0.0000001, .latitude = -0.0000001},
    {.longitude = -139.5, .latitude = -35.25},
    {.longitude = 214.7483647, .latitude = -214.7483647},
    {.longitude = 214.7483648, .latitude = 0},
    {.longitude = 500, .latitude = 1e300},
    {.longitude = std::numeric_limits<double>::quiet_NaN(),
     .latitude = -std::numeric_limits<double>::infinity()},
};

// What a spool releases is what it would have written at once: whether it
// held all in memory, or in its file across many blocks, and again after a
// release.
TEST(Spool, ReleasesWhatItWouldHaveWrittenAtOnce) {
    for (int points : {3, 70000}) {
        std::FILE *held_document = scratch_file();
        std::FILE *direct_document = scratch_file();
        ASSERT_NE(held_document, nullptr);
        {
            Spool held(held_document, PAIR);
            Spool direct(direct_document, PAIR, nullptr);
            ASSERT_TRUE(held.held());
            ASSERT_FALSE(direct.held());
            for (int round = 0; round < 2; ++round) {
                for (Spool *s : {&held, &direct}) {
                    s->text("head\n");
                    for (int i = 0; i < points; ++i) {
                        s->point({.longitude = 139 + i * 1e-6, .latitude = 35 - i * 1e-6});
                        if (i % 9999 == 0)
                            s->text(std::string(5000 + i % 7, 'a' + i % 26));
                        if (i % 997 == 0)
                            for (const Position &p : AWKWARD)
                                s->point(p);
                    }
                    s->text("tail\n");
                    s->release();
                }
                std::fputs("between\n", held_document);
                std::fputs("between\n", direct_document);
            }
            EXPECT_EQ(held.lost(), 0);
        }
        EXPECT_EQ(contents(held_document), contents(direct_document)) << points;
        std::fclose(held_document);
        std::fclose(direct_document);
    }
}

}  // namespace
}  // namespace navlog::exporter
