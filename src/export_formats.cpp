/*
 * Writes tracks as GPX, KML, GeoJSON or CSV directly to a stream, through one writer class for
 * each format, chosen by make_writer. A constructor writes the document's opening; each track is
 * then begin_track, its points and end_track, and end closes the document. Calls out of that order
 * would break the nesting. Texts pass through the format's escape and positions through
 * coordinate. The writers do not close the stream, so it must stay open until end has returned.
 */
#include "export_formats.hpp"

#include <cmath>

#include "export_text.hpp"

namespace navlog::exporter {

std::string coordinate(double degrees) {
    char text[32];
    // Seven decimals are steps of about one centimetre on the ground.
    std::snprintf(text, sizeof text, "%.7f", degrees);
    // The rounded text is compared, not the number: -0.00000001 is not zero, yet prints as
    // "-0.0000000".
    if (std::string_view(text) == "-0.0000000")
        return "0.0000000";
    return text;
}

namespace {

class GpxWriter final : public DocumentWriter {
  public:
    // The creator stands in a quoted attribute, which holds because xml_escape turns quotes into
    // entities too.
    GpxWriter(std::FILE *out, std::string_view creator) : out_(out) {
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
    // Points are written at once, without waiting for a second: a trkseg may hold one point or
    // none.
    void point(std::uint32_t, Position p) override {
        std::fprintf(out_, "      <trkpt lat=\"%s\" lon=\"%s\"/>\n", coordinate(p.latitude).c_str(),
                     coordinate(p.longitude).c_str());
    }
    void end_track() override {
        std::fputs("    </trkseg>\n  </trk>\n", out_);
    }
    void end() override {
        std::fputs("</gpx>\n", out_);
    }

  private:
    std::FILE *out_;
};

// KML and GeoJSON give a track of two or more points a line, one of a single
// point a point, and one without points no geometry: the first point waits
// until the second shows which.
class GeometryChooser {
  protected:
    // Returns true for the point that opens a line, after which the caller
    // writes the waiting first point and then this one.
    bool hold(Position p) {
        // For points A, B, C: A is stored and gives false; B gives true, so the caller writes A
        // and then B; C gives false, and the caller writes it because points_ is already 2 or
        // more.
        ++points_;
        if (points_ == 1) {
            first_ = p;
            return false;
        }
        return points_ == 2;
    }
    // Needed at the start of each track; otherwise the next track's first point would be counted
    // as a later one and no line would be opened for it.
    void reset() {
        points_ = 0;
    }
    // Keeps counting past 2, since GeoJSON reports it as the track's number of points.
    std::uint32_t points_ = 0;
    Position first_{};
};

// GeometryChooser is a private base, so hold and reset are not reachable through a writer.
class KmlWriter final : public DocumentWriter, GeometryChooser {
  public:
    explicit KmlWriter(std::FILE *out) : out_(out) {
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
            std::fputs("      <LineString>\n        <tessellate>1</tessellate>\n"
                       "        <coordinates>\n",
                       out_);
            tuple(first_);
        }
        // Also runs for the second point, right after first_ was written above, which keeps the
        // points in order.
        if (points_ >= 2)
            tuple(p);
    }
    void end_track() override {
        // With no points neither branch runs, and the Placemark has only its name and any time.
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
        // KML puts longitude first and separates tuples by white space, so there is none after the
        // comma.
        std::fprintf(out_, "          %s,%s\n", coordinate(p.longitude).c_str(),
                     coordinate(p.latitude).c_str());
    }
    std::FILE *out_;
};

class GeoJsonWriter final : public DocumentWriter, GeometryChooser {
  public:
    explicit GeoJsonWriter(std::FILE *out) : out_(out) {
        std::fputs("{\n  \"type\": \"FeatureCollection\",\n  \"features\": [", out_);
    }
    void begin_track(const TrackInfo &t) override {
        reset();
        track_ = t;
        // The comma goes before every feature except the first, as JSON allows none after the
        // last; the old value of tracks_ is tested, then raised.
        std::fprintf(out_, "%s\n    {\n      \"type\": \"Feature\",\n      \"geometry\": ",
                     tracks_++ > 0 ? "," : "");
    }
    void point(std::uint32_t, Position p) override {
        if (hold(p)) {
            std::fputs("{\n        \"type\": \"LineString\",\n        \"coordinates\": [\n", out_);
            pair(first_, "          ");
        }
        if (points_ >= 2) {
            // The pair before was left without a line end, so its comma can be added once another
            // point is known to follow.
            std::fputs(",\n", out_);
            pair(p, "          ");
        }
    }
    void end_track() override {
        if (points_ == 0) {
            // GeoJSON allows a null geometry, so a track without points still appears with its
            // properties.
            std::fputs("null", out_);
        } else if (points_ == 1) {
            std::fputs("{\n        \"type\": \"Point\",\n        \"coordinates\": ", out_);
            pair(first_, "");
            std::fputs("\n      }", out_);
        } else {
            std::fputs("\n        ]\n      }", out_);
        }
        // json_string brings its own quotes, so the formats have none around %s, and a missing
        // time becomes a bare null.
        std::fprintf(out_,
                     ",\n      \"properties\": {\n"
                     "        \"name\": %s,\n"
                     "        \"recorded\": %s,\n"
                     "        \"points\": %u,\n"
                     "        \"source\": %s\n"
                     "      }\n    }",
                     json_string(track_.name).c_str(),
                     track_.recorded ? json_string(*track_.recorded).c_str() : "null",
                     static_cast<unsigned>(points_), json_string(track_.source).c_str());
    }
    void end() override {
        // The constructor leaves the array open on its line, so a document without tracks ends it
        // as "[]".
        std::fputs(tracks_ > 0 ? "\n  ]\n}\n" : "]\n}\n", out_);
    }

  private:
    void pair(Position p, const char *indent) {
        std::fprintf(out_, "%s[%s, %s]", indent, coordinate(p.longitude).c_str(),
                     coordinate(p.latitude).c_str());
    }
    std::FILE *out_;
    TrackInfo track_;  // for the properties, which follow the geometry
    int tracks_ = 0;
};

// RFC 4180 ends every record, the header's too, with CR LF.
class CsvWriter final : public DocumentWriter {
  public:
    explicit CsvWriter(std::FILE *out) : out_(out) {
        std::fputs("file,point,latitude,longitude\r\n", out_);
    }
    void begin_track(const TrackInfo &t) override {
        // Escaped once for each track and repeated in its rows; the track's name and time do not
        // appear in CSV.
        file_ = csv_field(t.source);
    }
    // The number is the caller's and is not counted here, so any gaps in it are kept.
    void point(std::uint32_t number, Position p) override {
        std::fprintf(out_, "%s,%u,%s,%s\r\n", file_.c_str(), static_cast<unsigned>(number),
                     coordinate(p.latitude).c_str(), coordinate(p.longitude).c_str());
    }
    // Rows need no closing, and a track without points leaves no trace.
    void end_track() override {}
    void end() override {}

  private:
    std::FILE *out_;
    std::string file_;
};

}  // namespace

// The chosen constructor writes to out at once, so out must be ready for the document before this
// call.
std::unique_ptr<DocumentWriter> make_writer(Format format, std::FILE *out,
                                            std::string_view creator) {
    switch (format) {
    case Format::Gpx:
        return std::make_unique<GpxWriter>(out, creator);
    case Format::Kml:
        return std::make_unique<KmlWriter>(out);
    case Format::GeoJson:
        return std::make_unique<GeoJsonWriter>(out);
    case Format::Csv:
        return std::make_unique<CsvWriter>(out);
    }
    // Reached only by a value other than the four above; the caller then gets no writer.
    return nullptr;
}

}  // namespace navlog::exporter
