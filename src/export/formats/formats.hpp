// The documents navlog-export writes, one format to a file: GPX 1.1
// (gpx.cpp), KML 2.2 (kml.cpp), GeoJSON, RFC 7946 (geojson.cpp), CSV, RFC
// 4180 (csv.cpp), the summary (summary.cpp) and the map page (html.cpp).
// Each is written as the points arrive; what must wait for what comes
// after it waits in a spool (spool.hpp), never in memory.
//
// To add a format, copy skeleton.cpp, whose head holds the checklist, and
// add its row to FORMATS below. The option parser, --help, the messages
// and the tests follow the table.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geodesy/position.hpp"
#include "track_stats.hpp"

namespace navlog::exporter {

// What a document says of one track file besides its points.
struct TrackInfo {
    std::string name;                     // UTF-8, never empty
    std::optional<std::string> recorded;  // ISO 8601 with its offset
    std::string source;                   // the file's name as given, as UTF-8
};

class DocumentWriter {
  public:
    virtual ~DocumentWriter() = default;
    virtual void begin_track(const TrackInfo &track) = 0;
    // number: the record's place in its file, from 1.
    virtual void point(std::uint32_t number, Position wgs84) = 0;
    virtual void end_track(const TrackStats &stats) = 0;
    // Closes the document; nothing is written after it.
    virtual void end() = 0;
    // Why the document lacks text that it held back, as an errno value:
    // only a failed temporary file loses any. 0 when nothing was lost.
    virtual int lost() const {
        return 0;
    }
    // What the user should know of the finished document, or nothing.
    virtual std::string warning() const {
        return {};
    }
};

// A base map that the map page offers besides its first, by the name that
// the page's choice shows.
struct BaseMap {
    std::string name, tiles, attribution;
};

// What a writer is told besides its stream.
struct WriterOptions {
    std::string creator;  // the program and its version
    std::string title = "navlog-export";
    // Which transformation placed the positions, said in every document
    // that has a place for it.
    std::string transformation = "Tokyo datum to WGS 84 by EPSG:15484";
    // The same in Japanese, for the map page's legend.
    std::string transformation_ja = "日本測地系から世界測地系 (WGS 84) へ、EPSG:15484 で変換";
    // The map page's base map: the Geospatial Information Authority of
    // Japan's standard tiles, with the attribution its terms ask for.
    std::string tiles = "https://cyberjapandata.gsi.go.jp/xyz/std/{z}/{x}/{y}.png";
    std::string attribution = "地理院タイル";
    std::string attribution_link = "https://maps.gsi.go.jp/development/ichiran.html";
    // The GSI's pale map and photographs come from the same server under
    // the same terms, as other choices, each with the credit it asks for;
    // a base map of --tiles is the only one.
    std::string base_map_name = "標準地図";
    std::vector<BaseMap> more_base_maps = {
        {"淡色地図", "https://cyberjapandata.gsi.go.jp/xyz/pale/{z}/{x}/{y}.png", "地理院タイル"},
        {"写真", "https://cyberjapandata.gsi.go.jp/xyz/seamlessphoto/{z}/{x}/{y}.jpg",
         "地理院タイル（データソース：Landsat8画像（GSI,TSIC,GEO Grid/AIST）, Landsat8画像"
         "（courtesy of the U.S. Geological Survey）, 海底地形（GEBCO））"},
    };
};

// Each begins its document on the stream at once.
using MakeWriter = std::unique_ptr<DocumentWriter> (*)(std::FILE *out,
                                                       const WriterOptions &options);
std::unique_ptr<DocumentWriter> make_gpx_writer(std::FILE *out, const WriterOptions &options);
std::unique_ptr<DocumentWriter> make_kml_writer(std::FILE *out, const WriterOptions &options);
std::unique_ptr<DocumentWriter> make_geojson_writer(std::FILE *out, const WriterOptions &options);
std::unique_ptr<DocumentWriter> make_csv_writer(std::FILE *out, const WriterOptions &options);
std::unique_ptr<DocumentWriter> make_summary_writer(std::FILE *out, const WriterOptions &options);
std::unique_ptr<DocumentWriter> make_html_writer(std::FILE *out, const WriterOptions &options);

struct FormatInfo {
    std::string_view name;    // the value of -f
    std::string_view what;    // for --help
    std::string_view ending;  // of a saved document's name, after the tracks' name
    std::string_view label;   // on navlog-web.html's buttons, in Japanese
    MakeWriter make;
    bool distance = false;  // whether it shows the distance, which takes time to find
    bool base_map = false;  // whether it draws on a base map (--tiles, --attribution)
};

// The formats, the default first.
inline constexpr FormatInfo FORMATS[] = {
    {"gpx", "GPX 1.1, for GPS programs", ".gpx", "GPX", make_gpx_writer},
    {"kml", "KML 2.2, for Google Earth", ".kml", "KML", make_kml_writer, true},
    {"geojson", "GeoJSON (RFC 7946), for web maps and GIS", ".geojson", "GeoJSON",
     make_geojson_writer, true},
    {"csv", "CSV (RFC 4180): one line for each point", ".csv", "CSV", make_csv_writer},
    {"summary", "each track's time, points, distance, bounds", ".tsv", "要約 (TSV)",
     make_summary_writer, true},
    {"html", "a map page that opens in any browser", "-map.html", "地図ページ (HTML)",
     make_html_writer, true, true},
};

// The format of that name in any case, or nullptr.
const FormatInfo *find_format(std::string_view name);
// Every format's name, for messages: "gpx, kml, geojson, csv, summary or
// html"; or only those with a base map.
std::string format_names(bool only_with_base_map = false);

// KML and GeoJSON give a track of two or more points a line, one of a single
// point a point, and one without points no geometry: the first point waits
// until the second shows which.
class GeometryChooser {
  protected:
    // Returns true for the point that opens a line, after which the caller
    // writes the waiting first point and then this one.
    bool hold(Position p) {
        ++points_;
        if (points_ == 1) {
            first_ = p;
            return false;
        }
        return points_ == 2;
    }
    void reset() {
        points_ = 0;
    }
    std::uint32_t points_ = 0;
    Position first_{};
};

}  // namespace navlog::exporter
