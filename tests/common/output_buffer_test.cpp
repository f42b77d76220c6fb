// The output buffer writes all that its callers formed, in order, however
// it is split into writes.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "output_buffer.hpp"
#include "files/scratch_file.hpp"
#include "support.hpp"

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

// Pieces of a buffer barely larger than one text split texts where they
// end, and room reserved but not used is not written.
TEST(OutputBuffer, WritesEverythingAcrossManySmallBuffers) {
    std::string expected;
    char line[32];
    for (int n = 1; n <= 200; ++n) {
        std::snprintf(line, sizeof line, "[%4d]   ", n);
        expected += line;
    }
    std::string got = written([](std::FILE *f) {
        OutputBuffer<40, 32> out(f);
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
        OutputBuffer<64, 8> out(f);
        char *to = out.reserve(8);
        std::memcpy(to, "abc", 3);
        out.commit(to + 3);
        std::fflush(f);
        EXPECT_EQ(std::ftell(f), 0);
        out.flush();
    });
    EXPECT_EQ(got, "abc");
}

// The pieces follow what the stream was given before them, whether they go
// out through it or beside it.
TEST(OutputBuffer, WritesAfterWhatTheStreamHolds) {
    std::string got = written([](std::FILE *f) {
        std::fputs("head\n", f);
        OutputBuffer<4, 4> out(f);
        for (char c : std::string("0123456789")) {
            char *to = out.reserve(1);
            *to = c;
            out.commit(to + 1);
        }
        out.flush();
        std::fputs("tail\n", f);
    });
    EXPECT_EQ(got, "head\n0123456789tail\n");
}

// The first piece after a head ends where the file holds a whole number of
// pieces: a few bytes on from the head, or just short of a piece, or
// after a head longer than one. The text around that cut, and across the
// later pieces, stays whole and in order.
TEST(OutputBuffer, CutsTheFirstPieceAtABoundaryAndLosesNothing) {
    for (std::size_t head : {std::size_t{5}, std::size_t{8190}, std::size_t{8192 + 8000}}) {
        std::string expected(head, 'h');
        std::string got = written([&expected](std::FILE *f) {
            std::fputs(expected.c_str(), f);
            OutputBuffer<8192, 48> out(f);
            char line[48];
            for (int n = 1; n <= 2000; ++n) {
                int length = std::snprintf(line, sizeof line, "[%4d] %.*s\n", n, n % 37,
                                           "abcdefghijklmnopqrstuvwxyz0123456789");
                expected.append(line, static_cast<std::size_t>(length));
                char *to = out.reserve(48);
                std::memcpy(to, line, static_cast<std::size_t>(length));
                out.commit(to + length);
            }
            out.flush();
        });
        EXPECT_EQ(got, expected) << head;
    }
}

// A write that fails is the stream's error, which the run reports at its end.
TEST(OutputBuffer, LeavesAFailedWriteAsTheStreamsError) {
    std::FILE *full = std::fopen("/dev/full", "wb");
    if (full == nullptr)
        GTEST_SKIP() << "no /dev/full on this system";
    {
        OutputBuffer<16, 8> out(full);
        for (int n = 0; n < 5; ++n) {
            char *to = out.reserve(8);
            std::memcpy(to, "12345678", 8);
            out.commit(to + 8);
        }
        out.flush();
    }
    EXPECT_TRUE(std::fflush(full) != 0 || std::ferror(full));
    std::fclose(full);
}

}  // namespace
}  // namespace navlog
