// A format's skeleton: the file to copy when adding a format. It is built
// with the tests, so that it stays a writer that compiles and runs, but it
// is in no FORMATS row and no program offers it.
//
// To add a format NAME:
//   1. Copy this file to formats/NAME.cpp. Say in its first lines what the
//      format holds of a track, and rename SkeletonWriter and
//      make_skeleton_writer.
//   2. Declare make_NAME_writer in formats.hpp and add the format's row to
//      FORMATS: the value of -f, a line for --help (at most 45 columns), the
//      ending of a saved document's name (".NAME"), its label on the
//      Japanese web page, the maker, whether it shows the distance, and
//      whether it draws on a base map (--tiles). The option parser, --help,
//      the unknown-format message, the web page's buttons and the tests'
//      lists of formats follow FORMATS.
//   3. Add formats/NAME.cpp to src/export/CMakeLists.txt.
//   4. Add a reader of the format to READERS in
//      tests/export/formats/formats_test.cpp, written from the format's own
//      rules: every FORMATS row runs through the cases there at once, and
//      fails until its reader reads back the names, files, counts and
//      positions, names that the format must escape (&, <, ", ', ",", ]]>)
//      and names that do not decode among them. Where a real reader exists
//      (xmllint with a schema), name it in the row too.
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
