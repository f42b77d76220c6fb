// The output buffer forms exactly what std::snprintf forms for the same
// format, and writes all of it, however it is split into writes.

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "output_buffer.hpp"

namespace navlog {
namespace {

// What the buffer writes into a stream for the given calls.
template <typename Fill> std::string written(Fill fill) {
    std::FILE *f = std::tmpfile();
    fill(f);
    std::fflush(f);
    std::string text(static_cast<std::size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    std::size_t got = std::fread(text.data(), 1, text.size(), f);
    text.resize(got);
    std::fclose(f);
    return text;
}

const long VALUES[] = {0,     1,       9,       10,       99,       100,         999, 1000,
                       9999,  10000,   65535,   582,      16777215, -1,          -42, -1000,
                       99999, INT_MAX, INT_MIN, LONG_MAX, LONG_MIN, LONG_MIN + 1};

template <FormatString F> void expect_like_snprintf(const char *format) {
    for (long v : VALUES) {
        char expected[64];
        std::snprintf(expected, sizeof expected, format, v);
        std::string got = written([v](std::FILE *f) {
            OutputBuffer<128> out(f);
            out.format<F>(v);
            out.flush();
        });
        EXPECT_EQ(got, expected) << "format \"" << format << "\", value " << v;
    }
}

TEST(OutputBuffer, FormatsEachConversionAsSnprintfDoes) {
    expect_like_snprintf<"%ld">("%ld");
    expect_like_snprintf<"%1ld">("%1ld");
    expect_like_snprintf<"%3ld">("%3ld");
    expect_like_snprintf<"%4ld">("%4ld");
    expect_like_snprintf<"%20ld">("%20ld");
    expect_like_snprintf<"%24ld">("%24ld");
    expect_like_snprintf<"%-6ld">("%-6ld");
    expect_like_snprintf<"%-ld">("%-ld");
    expect_like_snprintf<"[%4ld]   ">("[%4ld]   ");
    expect_like_snprintf<"%%%5ld%%">("%%%5ld%%");
}

TEST(OutputBuffer, FormatsSeveralConversionsInOrder) {
    std::string got = written([](std::FILE *f) {
        OutputBuffer<128> out(f);
        out.format<"N %3ld,%3ld,%3ld.%1ld">(35, 41, 22, 5);
        out.format<"     E %3ld,%3ld,%3ld.%1ld\n">(582, 32, 31, 8);
        out.format<"no conversion">();
        out.flush();
    });
    EXPECT_EQ(got, "N  35, 41, 22.5     E 582, 32, 31.8\nno conversion");
}

// A buffer barely larger than one text writes out before it would overflow.
TEST(OutputBuffer, WritesEverythingAcrossManySmallBuffers) {
    std::string expected;
    char line[32];
    for (long n = 1; n <= 200; ++n) {
        std::snprintf(line, sizeof line, "[%4ld]   ", n);
        expected += line;
    }
    std::string got = written([](std::FILE *f) {
        OutputBuffer<40> out(f);
        for (long n = 1; n <= 200; ++n)
            out.format<"[%4ld]   ">(n);
        out.flush();
    });
    EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace navlog
