// A format's skeleton: the file to copy when adding a format. It is built
// with the tests, so that it stays a writer that compiles and runs, but it
// is in no FORMATS row and no program offers it.
//
// To add a format NAME:
//   1. Copy this file to NAME.cpp. Say in its first lines what the format
//      holds of a track, and rename SkeletonWriter and make_skeleton_writer.
//   2. Declare make_NAME_writer in formats.hpp and add the format's row to
//      FORMATS: the value of -f, a line for --help (at most 45 columns),
//      the maker, whether it shows the distance, and whether it draws on a
//      base map (--tiles). The option parser, --help, the unknown-format
//      message and the tests' table of formats follow FORMATS.
//   3. Add NAME.cpp to src/export/CMakeLists.txt.
//   4. Where a real reader of the format exists, teach the tests to run it
//      (READERS in tests/export/formats_test.cpp); every FORMATS row is
//      already run through the cases there, and its names, counts and
//      positions are looked for in what it writes.
//   5. Describe the format in man/navlog-export.1.in, which a test checks
//      against FORMATS, and in the README.
//
// A document says which transformation placed its positions
// (WriterOptions::transformation) wherever the format has a place for a
// description.
//
// Points come as they are read. A format whose head must say what only the
// end knows (bounds, a distance) holds its points back in a Spool; one that
// needs nothing of the sort writes them through a PointText, as here. Flush
// the PointText before anything else goes to the stream.

#include <cstdio>

#include "formats/formats.hpp"
#include "text/number_text.hpp"
#include "text/point_text.hpp"
#include "text/text.hpp"

namespace navlog::exporter {
namespace {

class SkeletonWriter final : public DocumentWriter {
  public:
    explicit SkeletonWriter(std::FILE *out) : out_(out), points_(out) {
        std::fputs("skeleton\n", out_);
    }
    void begin_track(const TrackInfo &t) override {
        std::fprintf(out_, "track %s\n", json_string(t.name).c_str());
    }
    void point(std::uint32_t number, Position p) override {
        points_.line()
            .number(number)
            .text(" ")
            .coordinate(p.latitude)
            .text(" ")
            .coordinate(p.longitude)
            .text("\n");
    }
    void end_track(const TrackStats &stats) override {
        points_.flush();
        std::fprintf(out_, "points %u\n", static_cast<unsigned>(stats.points));
    }
    void end() override {
        std::fputs("end\n", out_);
    }

  private:
    std::FILE *out_;
    PointText points_;
};

}  // namespace

std::unique_ptr<DocumentWriter> make_skeleton_writer(std::FILE *out, const WriterOptions &options) {
    (void)options;
    return std::make_unique<SkeletonWriter>(out);
}

}  // namespace navlog::exporter
