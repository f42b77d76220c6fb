// The output buffer writes all that its callers formed, in order, however
// it is split into writes.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "output_buffer.hpp"
#include "system.hpp"

namespace navlog {
namespace {

// What the buffer writes into a stream for the given calls.
template <typename Fill> std::string written(Fill fill) {
    std::FILE *f = exporter::scratch_file();
    fill(f);
    std::fflush(f);
    std::string text(static_cast<std::size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    std::size_t got = std::fread(text.data(), 1, text.size(), f);
    text.resize(got);
    std::fclose(f);
    return text;
}

// A buffer barely larger than one text writes out before it would overflow,
// and room reserved but not used is not written.
TEST(OutputBuffer, WritesEverythingAcrossManySmallBuffers) {
    std::string expected;
    char line[32];
    for (int n = 1; n <= 200; ++n) {
        std::snprintf(line, sizeof line, "[%4d]   ", n);
        expected += line;
    }
    std::string got = written([](std::FILE *f) {
        OutputBuffer<40> out(f);
        for (int n = 1; n <= 200; ++n) {
            char *to = out.reserve(32);
            to += std::snprintf(to, 32, "[%4d]   ", n);
            out.commit(to);
        }
        out.flush();
    });
    EXPECT_EQ(got, expected);
}

TEST(OutputBuffer, WritesNothingUntilFlushedOrFull) {
    std::string got = written([](std::FILE *f) {
        OutputBuffer<64> out(f);
        char *to = out.reserve(8);
        std::memcpy(to, "abc", 3);
        out.commit(to + 3);
        std::fflush(f);
        EXPECT_EQ(std::ftell(f), 0);
        out.flush();
    });
    EXPECT_EQ(got, "abc");
}

}  // namespace
}  // namespace navlog
