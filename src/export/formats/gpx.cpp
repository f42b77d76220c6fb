// GPX 1.1: a metadata element with the transformation that placed the
// positions in desc, the time of the first recording and the bounds of
// every track, then one trk for each track file, with its
// name, its recording time in desc, its file in src and its number in the
// run. The metadata comes first but is known last: the tracks are held
// back in a spool until the end.

#include <cstdio>
#include <optional>
#include <string>

#include "formats/formats.hpp"
#include "formats/spool.hpp"
#include "text/number_text.hpp"
#include "text/text.hpp"

namespace navlog::exporter {
namespace {

class GpxWriter final : public DocumentWriter {
  public:
    GpxWriter(std::FILE *out, const WriterOptions &options)
        : out_(out), spool_(out, trkpt), transformation_(options.transformation) {
        std::fprintf(out_,
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" "
                     "creator=\"%s\">\n",
                     xml_escape(options.creator).c_str());
    }
    void begin_track(const TrackInfo &t) override {
        if (!time_ && t.recorded)
            time_ = t.recorded;
        std::string head = "  <trk>\n    <name>" + xml_escape(t.name) + "</name>\n";
        if (t.recorded)
            head += "    <desc>" + xml_escape(*t.recorded) + "</desc>\n";
        head += "    <src>" + xml_escape(t.source) + "</src>\n    <number>" +
                std::to_string(++tracks_) + "</number>\n    <trkseg>\n";
        spool_.text(head);
    }
    void point(std::uint32_t, Position p) override {
        spool_.point(p);
    }
    void end_track(const TrackStats &stats) override {
        spool_.text("    </trkseg>\n  </trk>\n");
        all_.add_box(stats);
    }
    void end() override {
        // Without a spool the tracks are written already, and the metadata
        // could only follow them, where GPX allows none.
        if (spool_.held()) {
            std::fprintf(out_, "  <metadata>\n    <desc>positions: %s</desc>\n",
                         xml_escape(transformation_).c_str());
            if (time_)
                std::fprintf(out_, "    <time>%s</time>\n", xml_escape(*time_).c_str());
            if (all_.points > 0)
                std::fprintf(
                    out_, "    <bounds minlat=\"%s\" minlon=\"%s\" maxlat=\"%s\" maxlon=\"%s\"/>\n",
                    coordinate(all_.south).c_str(), coordinate(all_.west).c_str(),
                    coordinate(all_.north).c_str(), coordinate(all_.east).c_str());
            std::fputs("  </metadata>\n", out_);
        }
        spool_.release();
        // The texts alternate, a track's head and its end: where the spool
        // lost the rest of the document, the track it stopped in is closed
        // all the same.
        if (spool_.texts_out() % 2 != 0)
            std::fputs("    </trkseg>\n  </trk>\n", out_);
        std::fputs("</gpx>\n", out_);
    }
    int lost() const override {
        return spool_.lost();
    }
    std::string warning() const override {
        return spool_.unheld_warning("the document has no metadata (transformation, time, bounds)");
    }

  private:
    static void trkpt(PointText &text, Position p) {
        text.line()
            .text("      <trkpt lat=\"")
            .coordinate(p.latitude)
            .text("\" lon=\"")
            .coordinate(p.longitude)
            .text("\"/>\n");
    }

    std::FILE *out_;
    Spool spool_;
    std::string transformation_;
    unsigned tracks_ = 0;
    std::optional<std::string> time_;  // of the first track that has one
    TrackStats all_;                   // the bounds of every track
};

}  // namespace

std::unique_ptr<DocumentWriter> make_gpx_writer(std::FILE *out, const WriterOptions &options) {
    return std::make_unique<GpxWriter>(out, options);
}

}  // namespace navlog::exporter
