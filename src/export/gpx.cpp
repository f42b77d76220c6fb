// GPX 1.1: one trk for each track file, its recording time in desc.

#include <cstdio>

#include "document.hpp"
#include "text.hpp"

namespace navlog::exporter {
namespace {

class GpxWriter final : public DocumentWriter {
  public:
    GpxWriter(std::FILE *out, std::string_view creator) : out_(out), points_(out) {
        std::fprintf(out_,
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" "
                     "creator=\"%s\">\n",
                     xml_escape(creator).c_str());
    }
    void begin_track(const TrackInfo &t) override {
        std::fprintf(out_, "  <trk>\n    <name>%s</name>\n", xml_escape(t.name).c_str());
        if (t.recorded)
            std::fprintf(out_, "    <desc>%s</desc>\n", xml_escape(*t.recorded).c_str());
        std::fputs("    <trkseg>\n", out_);
    }
    void point(std::uint32_t, Position p) override {
        points_.text("      <trkpt lat=\"")
            .coordinate(p.latitude)
            .text("\" lon=\"")
            .coordinate(p.longitude)
            .text("\"/>\n");
    }
    void end_track(const TrackStats &) override {
        points_.flush();
        std::fputs("    </trkseg>\n  </trk>\n", out_);
    }
    void end() override {
        std::fputs("</gpx>\n", out_);
    }

  private:
    std::FILE *out_;
    PointText points_;
};

}  // namespace

std::unique_ptr<DocumentWriter> make_gpx_writer(std::FILE *out, const WriterOptions &options) {

    return std::make_unique<GpxWriter>(out, options.creator);
}

}  // namespace navlog::exporter
