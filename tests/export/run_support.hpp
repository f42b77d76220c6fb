// What the end-to-end tests of navlog-export share: the fixture drives and
// the documents they give, and a table's runner: each Case runs the built
// program in a folder of its own and compares its standard output and
// error byte for byte, its exit status, and the files left in the folder.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "formats/formats.hpp"
#include "support.hpp"

namespace navlog::export_run {

namespace fs = std::filesystem;

using test::Result;
using test::RunOptions;
using test::Stdout;
using test::TrackFixture;

// A drive of two points whose counts are whole multiples of 1/28800
// degree, so that WGS 84 positions show exactly.
inline TrackFixture drive(std::uint16_t count = 2) {
    TrackFixture t;
    t.date_time = {0x20, 0x03, 0x05, 0x18, 0x10, 0x15, 0x30};
    t.data_name = test::to_sjis("皇居");
    t.point_count = count;
    t.records = {{4025520, 1027440},
                 {4025880, 1027800}};  // 35.675 N 139.775 E, 35.6875 N 139.7875 E
    return t;
}

inline TrackFixture with_records(std::vector<test::Record> records, std::uint16_t count) {
    TrackFixture t = drive(count);
    t.records = std::move(records);
    return t;
}

// A drive of count points, each a step north-east of the one before.
inline TrackFixture long_drive(std::uint16_t count) {
    std::vector<test::Record> records;
    for (std::uint32_t i = 0; i < count; ++i)
        records.push_back({4025520 + i, 1027440 + i});
    return with_records(records, count);
}

inline const std::string CREATOR = "navlog-export " NAVLOG_VERSION;

// What each document says of the transformation that placed its positions.
inline const std::string AS_RECORDED = "none: positions as recorded, on WGS 84";
inline const std::string BY_EPSG = "Tokyo datum to WGS 84 by EPSG:15484";

inline const std::string GPX = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" "
                               "creator=\"" +
                               CREATOR +
                               "\">\n"
                               "  <metadata>\n"
                               "    <desc>positions: " +
                               AS_RECORDED +
                               "</desc>\n"
                               "    <time>2003-05-18T10:15:30+09:00</time>\n"
                               "    <bounds minlat=\"35.6750000\" minlon=\"139.7750000\" "
                               "maxlat=\"35.6875000\" maxlon=\"139.7875000\"/>\n"
                               "  </metadata>\n"
                               "  <trk>\n"
                               "    <name>皇居</name>\n"
                               "    <desc>2003-05-18T10:15:30+09:00</desc>\n"
                               "    <src>d.trk</src>\n"
                               "    <number>1</number>\n"
                               "    <trkseg>\n"
                               "      <trkpt lat=\"35.6750000\" lon=\"139.7750000\"/>\n"
                               "      <trkpt lat=\"35.6875000\" lon=\"139.7875000\"/>\n"
                               "    </trkseg>\n"
                               "  </trk>\n"
                               "</gpx>\n";

inline std::string kml_head(const std::string &title = "d - navlog-export",
                            const std::string &transformation = AS_RECORDED) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
           "  <Document>\n"
           "    <name>" +
           title + "</name>\n    <description>positions: " + transformation +
           "</description>\n"
           "    <Style id=\"track\">\n"
           "      <LineStyle><color>ff4b19e6</color><width>4</width></LineStyle>\n"
           "    </Style>\n";
}
inline const std::string KML_TAIL = "  </Document>\n</kml>\n";

inline std::string kml_placemark(const std::string &name, const std::string &when,
                                 const char *points, const char *km, const std::string &geometry) {
    return "    <Placemark>\n      <name>" + name + "</name>\n      <description>" +
           (when.empty() ? "" : "recorded " + when + "; ") + points +
           (std::string(points) == "1" ? " point, " : " points, ") + km + " km</description>\n" +
           (when.empty() ? "" : "      <TimeStamp><when>" + when + "</when></TimeStamp>\n") +
           "      <styleUrl>#track</styleUrl>\n" + geometry + "    </Placemark>\n";
}

inline const std::string KML = kml_head() +
                               kml_placemark("皇居", "2003-05-18T10:15:30+09:00", "2", "1.790",
                                             "      <LineString>\n"
                                             "        <tessellate>1</tessellate>\n"
                                             "        <coordinates>\n"
                                             "          139.7750000,35.6750000\n"
                                             "          139.7875000,35.6875000\n"
                                             "        </coordinates>\n"
                                             "      </LineString>\n") +
                               KML_TAIL;

inline const std::string GEOJSON =
    "{\n"
    "  \"type\": \"FeatureCollection\",\n"
    "  \"transformation\": \"" +
    AS_RECORDED +
    "\",\n"
    "  \"features\": [\n"
    "    {\n"
    "      \"type\": \"Feature\",\n"
    "      \"geometry\": {\n"
    "        \"type\": \"LineString\",\n"
    "        \"coordinates\": [\n"
    "          [139.7750000, 35.6750000],\n"
    "          [139.7875000, 35.6875000]\n"
    "        ]\n"
    "      },\n"
    "      \"properties\": {\n"
    "        \"name\": \"皇居\",\n"
    "        \"recorded\": \"2003-05-18T10:15:30+09:00\",\n"
    "        \"points\": 2,\n"
    "        \"distance\": 1790.0,\n"
    "        \"source\": \"d.trk\"\n"
    "      },\n"
    "      \"bbox\": [139.7750000, 35.6750000, 139.7875000, 35.6875000]\n"
    "    }\n"
    "  ],\n"
    "  \"bbox\": [139.7750000, 35.6750000, 139.7875000, 35.6875000]\n"
    "}\n";

inline const std::string CSV_HEAD = "file,point,latitude,longitude,track\r\n";
inline const std::string CSV = CSV_HEAD + "d.trk,1,35.6750000,139.7750000,1\r\n"
                                          "d.trk,2,35.6875000,139.7875000,1\r\n";

inline const std::string HINT = "; try 'navlog-export --help'\n";
inline const std::string NO_TIME =
    "the recording time is no date from 1980 to 2099; the track has none\n";
inline const std::string NOT_WRITTEN = "nothing written, since not every file could be exported\n";
inline const std::string LEFT_OUT =
    "points that cannot be positions (latitude above 90 or longitude of 180 "
    "degrees or more, or both 0)\n";

inline TrackFixture with_date(std::array<std::uint8_t, 7> date_time) {
    TrackFixture t = drive(0);
    t.date_time = date_time;
    return t;
}

inline std::string kml_without_points(const std::string &name, const std::string &when,
                                      const std::string &title = "d - navlog-export",
                                      const std::string &transformation = BY_EPSG) {
    return kml_head(title, transformation) + kml_placemark(name, when, "0", "0.000", "") + KML_TAIL;
}

// Standard input that holds the given bytes.
inline RunOptions with_stdin(const std::string &bytes) {
    RunOptions options;
    options.stdin_bytes = bytes;
    return options;
}

// Standard output appended to a file of the folder, as ">>" does.
inline RunOptions appending_to(const std::string &name) {
    RunOptions options;
    options.stdout_appends_to = name;
    return options;
}

struct Case {
    const char *name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files;
    std::string out;
    std::string err;
    int status;
    RunOptions options = {};
    Stdout to = Stdout::File;
    // Files as they must be afterwards; the folder must hold nothing else.
    std::vector<std::pair<std::string, std::string>> after = {};
    // Links made before the run (name, what it names), still links after it.
    std::vector<std::pair<std::string, std::string>> links = {};
};

inline void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

// A correction grid of GSI's form whose nodes, from (i0, j0) to (i1, j1)
// by latitude index (lat * 120) and longitude index (lon * 80), all move
// a position by the same arc-seconds.
inline std::string even_grid(int heading, int i0, int j0, int i1, int j1, const char *north,
                             const char *east) {
    std::string text;
    for (int k = 0; k < heading; ++k)
        text += "heading\r\n";
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) {
            char line[160];
            std::snprintf(line, sizeof line, "%02d%02d%d%d%d%d %10s %10s\r\n", i / 80, j / 80 - 100,
                          i % 80 / 10, j % 80 / 10, i % 10, j % 10, north, east);
            text += line;
        }
    return text;
}
// Around the drive's two points near Tokyo.
inline const std::string TKY2JGD = even_grid(2, 4281, 11182, 4283, 11184, "11.50000", "-11.75000");
inline const std::string PATCH = even_grid(16, 4281, 11181, 4283, 11184, "1.00000", "-2.00000");
inline const std::string BY_GRID =
    "Tokyo datum to JGD2000 by GSI's grid g.par, outside it to WGS 84 by EPSG:15484";

// Every format's name as the unknown-format message lists them.
inline const std::string FORMAT_LIST = [] {
    std::string list;
    for (const exporter::FormatInfo &f : exporter::FORMATS)
        list += (list.empty()                            ? ""
                 : &f == std::end(exporter::FORMATS) - 1 ? " or "
                                                         : ", ") +
                std::string(f.name);
    return list;
}();

// The runs' common files and settings.
inline const std::string d = drive().bytes();
inline const std::vector<std::pair<std::string, std::string>> d_trk{{"d.trk", d}};
inline const RunOptions from_stdin = with_stdin(d);
// A write past 100 bytes fails, as on a full disk.
inline const RunOptions small_files = [] {
    RunOptions options;
    options.file_size_limit = 100;
    return options;
}();
// Held back, this drive's points take more than the spool keeps in
// memory: they go to its temporary file, where a write past 16 KiB
// fails.
inline const std::string held_drive = long_drive(12000).bytes();
inline const RunOptions small_temporary_files = [] {
    RunOptions options;
    options.file_size_limit = 16384;
    return options;
}();
inline const std::string LOST =
    "navlog-export: a temporary file that held part of the document failed: File too "
    "large\n";
inline const RunOptions stdin_closed = [] {
    RunOptions options;
    options.stdin_closed = true;
    return options;
}();
// TMPDIR names a folder that is not there: nothing can be held back.
inline const RunOptions no_temporary_folder = [] {
    RunOptions options;
    options.environment = {{"TMPDIR", "missing"}};
    return options;
}();
inline const std::string NO_TEMPORARY_FILE =
    "navlog-export: no temporary file could be made in missing: No such file or directory; ";
// A document without its text from the line that begins with from up
// to the one that begins with to.
inline std::string without(std::string document, const std::string &from, const std::string &to) {
    std::size_t at = document.find(from);
    return document.erase(at, document.find(to) - at);
}
inline const std::string gpx_without_metadata = without(GPX, "  <metadata>", "  <trk>");
inline const std::string kml_without_descriptions =
    without(KML, "      <description>recorded", "      <TimeStamp>");
// A name with a line feed where the system has such names; the documents
// drop the line feed, as they drop every control character.
inline const std::string listed = test::ON_WINDOWS ? "a b.trk" : "a\nb.trk";
inline const std::string listed_in_csv = test::ON_WINDOWS ? listed : "ab.trk";

// Every file below the folder that is no folder, by its path within it.
std::size_t entries_below(const fs::path &dir);

class ExportCase : public test::TempFolderTest, public testing::WithParamInterface<Case> {};

using ExportRun = test::TempFolderTest;

}  // namespace navlog::export_run
