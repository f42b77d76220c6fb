// A spool gives back what it held as the document would have had it at
// once.

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

#include "files/scratch_file.hpp"
#include "formats/spool.hpp"
#include "support.hpp"

namespace navlog::exporter {
namespace {

void pair(PointText &text, Position p) {
    text.line().text("[").coordinate(p.longitude).text(",").coordinate(p.latitude).text("]\n");
}

// Points among a drive's small steps whose text only printf can form, or
// that no position has.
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
        std::FILE *held_document = exporter::scratch_file();
        std::FILE *direct_document = exporter::scratch_file();
        ASSERT_NE(held_document, nullptr);
        {
            Spool held(held_document, pair);
            Spool direct(direct_document, pair, nullptr);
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
        EXPECT_EQ(test::contents(held_document), test::contents(direct_document)) << points;
        std::fclose(held_document);
        std::fclose(direct_document);
    }
}

}  // namespace
}  // namespace navlog::exporter
