// KML 2.2: one Placemark for each track file, with its name, a description
// of its time, points and distance, its time, and the line's style.

#include <cstdio>
#include <string>

#include "formats/formats.hpp"
#include "formats/spool.hpp"
#include "text/number_text.hpp"
#include "text/text.hpp"

namespace navlog::exporter {
namespace {

class KmlWriter final : public DocumentWriter, GeometryChooser {
  public:
    KmlWriter(std::FILE *out, const WriterOptions &options) : out_(out), spool_(out, tuple) {
        std::fprintf(out_,
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
                     "  <Document>\n"
                     "    <name>%s</name>\n"
                     "    <description>positions: %s</description>\n"
                     "    <Style id=\"track\">\n"
                     "      <LineStyle><color>ff4b19e6</color><width>4</width></LineStyle>\n"
                     "    </Style>\n",
                     xml_escape(options.title).c_str(), xml_escape(options.transformation).c_str());
    }
    void begin_track(const TrackInfo &t) override {
        reset();
        track_ = t;
        // Without a spool the geometry cannot wait: the description, which
        // must come before it, is left out.
        if (!spool_.held())
            placemark_head(nullptr);
    }
    void point(std::uint32_t, Position p) override {
        if (hold(p)) {
            spool_.text("      <LineString>\n        <tessellate>1</tessellate>\n"
                        "        <coordinates>\n");
            spool_.point(first_);
        }
        if (points_ >= 2)
            spool_.point(p);
    }
    void end_track(const TrackStats &stats) override {
        // The description and the rest come before the geometry, which the
        // spool held back until the distance was known.
        if (spool_.held())
            placemark_head(&stats);
        spool_.release();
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
    int lost() const override {
        return spool_.lost();
    }
    std::string warning() const override {
        return spool_.unheld_warning("the tracks have no descriptions (time, points, distance)");
    }

  private:
    void placemark_head(const TrackStats *stats) {
        std::fprintf(out_, "    <Placemark>\n      <name>%s</name>\n",
                     xml_escape(track_.name).c_str());
        if (stats != nullptr)
            std::fprintf(out_, "      <description>%s%u point%s, %.3f km</description>\n",
                         track_.recorded ? xml_escape("recorded " + *track_.recorded + "; ").c_str()
                                         : "",
                         static_cast<unsigned>(stats->points), stats->points == 1 ? "" : "s",
                         stats->distance_m / 1000);
        if (track_.recorded)
            std::fprintf(out_, "      <TimeStamp><when>%s</when></TimeStamp>\n",
                         xml_escape(*track_.recorded).c_str());
        std::fputs("      <styleUrl>#track</styleUrl>\n", out_);
    }
    static void tuple(PointText &text, Position p) {
        text.line()
            .text("          ")
            .coordinate(p.longitude)
            .text(",")
            .coordinate(p.latitude)
            .text("\n");
    }
    std::FILE *out_;
    Spool spool_;
    TrackInfo track_;
};

}  // namespace

std::unique_ptr<DocumentWriter> make_kml_writer(std::FILE *out, const WriterOptions &options) {
    return std::make_unique<KmlWriter>(out, options);
}

}  // namespace navlog::exporter
