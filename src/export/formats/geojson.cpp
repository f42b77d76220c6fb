// GeoJSON (RFC 7946): one Feature for each track file.

#include <cstdio>

#include "formats/formats.hpp"
#include "text/number_text.hpp"
#include "text/point_text.hpp"
#include "text/text.hpp"

namespace navlog::exporter {
namespace {

class GeoJsonWriter final : public DocumentWriter, GeometryChooser {
  public:
    GeoJsonWriter(std::FILE *out, const WriterOptions &options) : out_(out), points_text_(out) {
        std::fprintf(out_,
                     "{\n  \"type\": \"FeatureCollection\",\n  \"transformation\": %s,\n"
                     "  \"features\": [",
                     json_string(options.transformation).c_str());
    }
    void begin_track(const TrackInfo &t) override {
        reset();
        track_ = t;
        std::fprintf(out_, "%s\n    {\n      \"type\": \"Feature\",\n      \"geometry\": ",
                     tracks_++ > 0 ? "," : "");
    }
    void point(std::uint32_t, Position p) override {
        if (hold(p)) {
            points_text_.text("{\n        \"type\": \"LineString\",\n        \"coordinates\": [\n");
            pair(points_text_.line().text("          "), first_);
        }
        if (points_ >= 2)
            pair(points_text_.line().text(",\n          "), p);
    }
    void end_track(const TrackStats &stats) override {
        if (points_ == 0) {
            std::fputs("null", out_);
        } else if (points_ == 1) {
            pair(points_text_.line().text(
                     "{\n        \"type\": \"Point\",\n        \"coordinates\": "),
                 first_)
                .text("\n      }");
            points_text_.flush();
        } else {
            points_text_.flush();
            std::fputs("\n        ]\n      }", out_);
        }
        std::fprintf(out_,
                     ",\n      \"properties\": {\n"
                     "        \"name\": %s,\n"
                     "        \"recorded\": %s,\n"
                     "        \"points\": %u,\n"
                     "        \"distance\": %.1f,\n"
                     "        \"source\": %s\n"
                     "      }",
                     json_string(track_.name).c_str(),
                     track_.recorded ? json_string(*track_.recorded).c_str() : "null",
                     static_cast<unsigned>(points_), stats.distance_m,
                     json_string(track_.source).c_str());
        // RFC 7946, section 5: west, south, east, north.
        if (stats.points > 0) {
            std::fprintf(out_, ",\n      \"bbox\": %s", bbox(stats).c_str());
            all_.add_box(stats);
        }
        std::fputs("\n    }", out_);
    }
    void end() override {
        std::fputs(tracks_ > 0 ? "\n  ]" : "]", out_);
        if (all_.points > 0)
            std::fprintf(out_, ",\n  \"bbox\": %s", bbox(all_).c_str());
        std::fputs("\n}\n", out_);
    }

  private:
    static std::string bbox(const TrackStats &s) {
        return "[" + coordinate(s.west) + ", " + coordinate(s.south) + ", " + coordinate(s.east) +
               ", " + coordinate(s.north) + "]";
    }
    static PointText::Line &pair(PointText::Line &line, Position p) {
        return line.text("[").coordinate(p.longitude).text(", ").coordinate(p.latitude).text("]");
    }
    std::FILE *out_;
    PointText points_text_;
    TrackInfo track_;  // for the properties, which follow the geometry
    int tracks_ = 0;
    TrackStats all_;  // the box around every track
};

}  // namespace

std::unique_ptr<DocumentWriter> make_geojson_writer(std::FILE *out, const WriterOptions &options) {
    return std::make_unique<GeoJsonWriter>(out, options);
}

}  // namespace navlog::exporter
