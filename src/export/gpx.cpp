// GPX 1.1: a metadata element with the time of the first recording and
// the bounds of every track, then one trk for each track file, with its
// name, its recording time in desc, its file in src and its number in the
// run. The metadata comes first but is known last: the tracks are held
// back in a spool until the end.

#include <cstdio>
#include <optional>
#include <string>

#include "document.hpp"
#include "text.hpp"

namespace navlog::exporter {
namespace {

class GpxWriter final : public DocumentWriter {
  public:
    GpxWriter(std::FILE *out, std::string_view creator)
        : out_(out), spool_(out), body_(spool_.stream()), points_(body_) {
        std::fprintf(out_,
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" "
                     "creator=\"%s\">\n",
                     xml_escape(creator).c_str());
    }
    void begin_track(const TrackInfo &t) override {
        if (!time_ && t.recorded)
            time_ = t.recorded;
        std::fprintf(body_, "  <trk>\n    <name>%s</name>\n", xml_escape(t.name).c_str());
        if (t.recorded)
            std::fprintf(body_, "    <desc>%s</desc>\n", xml_escape(*t.recorded).c_str());
        std::fprintf(body_, "    <src>%s</src>\n    <number>%u</number>\n    <trkseg>\n",
                     xml_escape(t.source).c_str(), ++tracks_);
    }
    void point(std::uint32_t, Position p) override {
        points_.text("      <trkpt lat=\"")
            .coordinate(p.latitude)
            .text("\" lon=\"")
            .coordinate(p.longitude)
            .text("\"/>\n");
    }
    void end_track(const TrackStats &stats) override {
        points_.flush();
        std::fputs("    </trkseg>\n  </trk>\n", body_);
        all_.add_box(stats);
    }
    void end() override {
        // Without a spool the tracks are written already, and the metadata
        // could only follow them, where GPX allows none.
        if (spool_.held() && (time_ || all_.points > 0)) {
            std::fputs("  <metadata>\n", out_);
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
        std::fputs("</gpx>\n", out_);
    }

  private:
    std::FILE *out_;
    Spool spool_;
    std::FILE *body_;
    PointText points_;
    unsigned tracks_ = 0;
    std::optional<std::string> time_;  // of the first track that has one
    TrackStats all_;                   // the bounds of every track
};

}  // namespace

std::unique_ptr<DocumentWriter> make_gpx_writer(std::FILE *out, const WriterOptions &options) {
    return std::make_unique<GpxWriter>(out, options.creator);
}

}  // namespace navlog::exporter
