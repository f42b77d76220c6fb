// The skeleton that a new format starts from is a writer that runs: a
// track through it gives its whole text.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "files/scratch_file.hpp"
#include "formats/formats.hpp"
#include "support.hpp"
#include "track.hpp"

namespace navlog::exporter {

std::unique_ptr<DocumentWriter> make_skeleton_writer(std::FILE *out, const WriterOptions &options);

namespace {

TEST(Skeleton, WritesEveryPartOfItsDocument) {
    test::TrackFixture t;
    t.data_name = "SKELETON";
    t.point_count = 2;
    t.records = {{4025520, 1027440}, {4025880, 1027800}};
    std::FILE *in = test::stream_over(t.bytes());
    std::FILE *out = exporter::scratch_file();
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    {
        auto writer = make_skeleton_writer(out, {});
        EXPECT_TRUE(export_track(in, "s.trk", {.tokyo_datum = false}, *writer, stderr));
        writer->end();
    }
    std::rewind(out);
    char text[256] = {};
    std::size_t n = std::fread(text, 1, sizeof text - 1, out);
    EXPECT_EQ(std::string(text, n), "skeleton\ntrack \"SKELETON\"\n1 35.6750000 139.7750000\n"
                                    "2 35.6875000 139.7875000\npoints 2\nend\n");
    std::fclose(in);
    std::fclose(out);
}

}  // namespace
}  // namespace navlog::exporter
