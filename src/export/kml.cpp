// KML 2.2: one Placemark for each track file.

#include <cstdio>

#include "document.hpp"
#include "text.hpp"

namespace navlog::exporter {
namespace {

class KmlWriter final : public DocumentWriter, GeometryChooser {
  public:
    explicit KmlWriter(std::FILE *out) : out_(out), points_text_(out) {
        std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
                   "  <Document>\n",
                   out_);
    }
    void begin_track(const TrackInfo &t) override {
        reset();
        std::fprintf(out_, "    <Placemark>\n      <name>%s</name>\n", xml_escape(t.name).c_str());
        if (t.recorded)
            std::fprintf(out_, "      <TimeStamp><when>%s</when></TimeStamp>\n",
                         xml_escape(*t.recorded).c_str());
    }
    void point(std::uint32_t, Position p) override {
        if (hold(p)) {
            points_text_.text("      <LineString>\n        <tessellate>1</tessellate>\n"
                              "        <coordinates>\n");
            tuple(first_);
        }
        if (points_ >= 2)
            tuple(p);
    }
    void end_track(const TrackStats &) override {
        points_text_.flush();
        if (points_ == 1) {
            std::fprintf(out_, "      <Point><coordinates>%s,%s</coordinates></Point>\n",
                         coordinate(first_.longitude).c_str(), coordinate(first_.latitude).c_str());
        } else if (points_ >= 2) {
            std::fputs("        </coordinates>\n      </LineString>\n", out_);
        }
        std::fputs("    </Placemark>\n", out_);
    }
    void end() override {
        std::fputs("  </Document>\n</kml>\n", out_);
    }

  private:
    void tuple(Position p) {
        points_text_.text("          ")
            .coordinate(p.longitude)
            .text(",")
            .coordinate(p.latitude)
            .text("\n");
    }
    std::FILE *out_;
    PointText points_text_;
};

}  // namespace

std::unique_ptr<DocumentWriter> make_kml_writer(std::FILE *out, const WriterOptions &options) {
    (void)options;
    return std::make_unique<KmlWriter>(out);
}

}  // namespace navlog::exporter
