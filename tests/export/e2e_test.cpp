// End-to-end: the built navlog-export on fixture files, its standard output
// and standard error compared byte for byte, and its exit status.

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <csignal>
#include <cstring>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "json_check.hpp"
#include "support.hpp"

namespace fs = std::filesystem;

namespace navlog {
namespace {

using test::Result;
using test::RunOptions;
using test::Stdout;
using test::TrackFixture;

// A drive of two points whose counts are whole multiples of 1/28800
// degree, so that WGS 84 positions show exactly.
TrackFixture drive(std::uint16_t count = 2) {
    // The header's count and the records are set apart from each other: two records are stored
    // whatever count says. So drive(1) tests records beyond the count, drive(0) a track without
    // points, and drive(3) a header that promises more than the file holds.
    TrackFixture t;
    // Seven BCD bytes: century, year, month, day, hour, minute, second. 0x20 0x03 0x05 0x18 reads
    // as 2003-05-18, and the rest as 10:15:30. The bytes hold no UTC offset; the +09:00 in the
    // expected documents comes from the program's default for -z.
    t.date_time = {0x20, 0x03, 0x05, 0x18, 0x10, 0x15, 0x30};
    t.data_name = test::to_sjis("皇居");
    t.point_count = count;
    // Longitude comes first in a record, then latitude. 4025520 / 28800 is 139.775 and 1027440 /
    // 28800 is 35.675; 360 units more on each axis add 0.0125 degrees. Swapping the two would put
    // the latitude above 90, and the points would be left out.
    t.records = {{4025520, 1027440},
                 {4025880, 1027800}};  // 35.675 N 139.775 E, 35.6875 N 139.7875 E
    return t;
}

// The count is passed on its own, so a caller can make it disagree with the number of records.
// Name and date stay those of drive().
TrackFixture with_records(std::vector<test::Record> records, std::uint16_t count) {
    TrackFixture t = drive(count);
    t.records = std::move(records);
    return t;
}

// A drive of count points, each a step north-east of the one before.
TrackFixture long_drive(std::uint16_t count) {
    // One step is 1/28800 degree on both axes. With 12000 points the last longitude is 4037519
    // units, about 140.19 degrees, so no point of the drives made here leaves the valid range.
    std::vector<test::Record> records;
    // The index is wider than the 16-bit count, so the loop ends even for a count of 65535, where
    // a 16-bit index would still hold but leave no room above the limit.
    for (std::uint32_t i = 0; i < count; ++i)
        records.push_back({4025520 + i, 1027440 + i});
    // Count and records agree here, so a long drive gives no warning about missing records, and
    // tests can compare standard error exactly.
    return with_records(records, count);
}

// NAVLOG_VERSION must be a string literal, since it is joined to the text before it at compile
// time. The same string is the GPX creator and, with a line feed, the whole output of --version.
// The constants below are built from it in order of definition, so it has to stay above them.
const std::string CREATOR = "navlog-export " NAVLOG_VERSION;

// What each document says of the transformation that placed its positions.
const std::string AS_RECORDED = "none: positions as recorded, on WGS 84";
// The text for a run without -d and without a grid. Rows that pass "-d wgs84" must expect
// AS_RECORDED instead, even where the track has no points and no position was moved.
const std::string BY_EPSG = "Tokyo datum to WGS 84 by EPSG:15484";

// The GPX document for drive() read with "-d wgs84" from a file named d.trk. The metadata stands
// before the tracks although its bounds cover all of them, so they are known only once the last
// point is read; that is why the points must be held back, and why the rows without a temporary
// folder expect a document that lacks this block.
const std::string GPX = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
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

// Everything before the first Placemark. The default title is the file name without its extension,
// "d" for d.trk, followed by the program's name; rows with another input file must pass their own
// title.
std::string kml_head(const std::string &title = "d - navlog-export",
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
// Closes the elements that kml_head opens; the two must be changed together.
const std::string KML_TAIL = "  </Document>\n</kml>\n";

// An empty when stands for a track without a valid recording time: both the "recorded" part of the
// description and the TimeStamp element go. An empty geometry stands for a track without points,
// whose Placemark is still written.
std::string kml_placemark(const std::string &name, const std::string &when, const char *points,
                          const char *km, const std::string &geometry) {
    // The parts chain as std::string because a choice between "" and a string gives a string;
    // points is then appended, not added to a pointer. std::string(points) == "1" compares the
    // text for the same reason. For the drive this gives "recorded 2003-05-18T10:15:30+09:00; 2
    // points, 1.790 km", and for one point "1 point, 0.000 km".
    return "    <Placemark>\n      <name>" + name + "</name>\n      <description>" +
           (when.empty() ? "" : "recorded " + when + "; ") + points +
           (std::string(points) == "1" ? " point, " : " points, ") + km + " km</description>\n" +
           (when.empty() ? "" : "      <TimeStamp><when>" + when + "</when></TimeStamp>\n") +
           "      <styleUrl>#track</styleUrl>\n" + geometry + "    </Placemark>\n";
}

// KML writes longitude before latitude, without a space after the comma, the reverse of the order
// in the CSV. The points differ by 0.0125 degrees on each axis, about 1.39 km north and 1.13 km
// east, which makes the 1.790 km.
const std::string KML = kml_head() +
                        kml_placemark("皇居", "2003-05-18T10:15:30+09:00", "2", "1.790",
                                      "      <LineString>\n"
                                      "        <tessellate>1</tessellate>\n"
                                      "        <coordinates>\n"
                                      "          139.7750000,35.6750000\n"
                                      "          139.7875000,35.6875000\n"
                                      "        </coordinates>\n"
                                      "      </LineString>\n") +
                        KML_TAIL;

// The distance is in metres here, 1790.0, where KML and the summary give 1.790 km. A bbox runs
// west, south, east, north. With a single track the feature's bbox and the collection's are the
// same; a track without points has none, as the row "geojson, no points" expects.
const std::string GEOJSON = "{\n"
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

// Every line ends in CR LF, the heading included. The heading is written even when no track gives
// a point, so it is the whole output of several rows about damaged or missing files.
const std::string CSV_HEAD = "file,point,latitude,longitude,track\r\n";
// The second field numbers the record within its file and the last one the track within the
// document. The same file named twice therefore gives the same point numbers with tracks 1 and 2.
const std::string CSV = CSV_HEAD + "d.trk,1,35.6750000,139.7750000,1\r\n"
                                   "d.trk,2,35.6875000,139.7875000,1\r\n";

// Ends every message about the command line, the ones that go with status 2. Failures of files and
// writes, status 1, do not carry it.
const std::string HINT = "; try 'navlog-export --help'\n";
// A warning, not an error: the rows that expect it still end with status 0, and the document only
// goes without the time.
const std::string NO_TIME = "the recording time is no date from 1980 to 2099; the track has none\n";
// With -o, one input that cannot be exported withholds the whole document, so an old file keeps
// its contents and no new one appears. On standard output the good tracks are written all the
// same, as the row "a bad file among good ones" shows.
const std::string NOT_WRITTEN = "nothing written, since not every file could be exported\n";
// The number of points left out goes in front of this text. In the row for it, {0, 2592001} has a
// latitude one unit above 90 degrees and {5184000, 0} a longitude of exactly 180, so both go.
// {5183999, 2592000} stays as 90.0000000 and 179.9999653 and keeps its number 3: points are
// numbered as recorded, not as written.
const std::string LEFT_OUT =
    "points that cannot be positions (latitude above 90 or longitude of 180 "
    "degrees or more, or both 0)\n";

// A count of 0 leaves the points out, so the expected document depends on the date bytes alone and
// the rows can share kml_without_points.
TrackFixture with_date(std::array<std::uint8_t, 7> date_time) {
    TrackFixture t = drive(0);
    t.date_time = date_time;
    return t;
}

// The transformation defaults to BY_EPSG because most rows that use this run without -d, on the
// Tokyo datum; the default of kml_head is the other one. Points and distance are fixed at "0" and
// "0.000".
std::string kml_without_points(const std::string &name, const std::string &when,
                               const std::string &title = "d - navlog-export",
                               const std::string &transformation = BY_EPSG) {
    return kml_head(title, transformation) + kml_placemark(name, when, "0", "0.000", "") + KML_TAIL;
}

// Standard input that holds the given bytes.
RunOptions with_stdin(const std::string &bytes) {
    RunOptions options;
    options.stdin_bytes = bytes;
    return options;
}

// Standard output appended to a file of the folder, as ">>" does.
RunOptions appending_to(const std::string &name) {
    RunOptions options;
    // The name is meant within the run's own folder, which lets a row make standard output the
    // same file as its input.
    options.stdout_appends_to = name;
    return options;
}

// One row of the table: what is put into a fresh folder, how the program is run in it, and what it
// must print and leave behind. Rows fill the fields by position, so a new field belongs at the end
// and needs a default; otherwise every row below must change.
struct Case {
    // Names the test as well, through ByRowName, so it has to be unique in the table.
    const char *name;
    std::vector<std::string> args;
    // Name and bytes of each file made before the run. A name may hold a folder: "sub/x" is used
    // only to make sub exist.
    std::vector<std::pair<std::string, std::string>> files;
    std::string out;
    // Written with plain line feeds; the comparison turns them into the system's line ends.
    std::string err;
    // 0 when every file was exported, warnings or not; 1 when a file could not be read or the
    // document not written; 2 when the command line was refused.
    int status;
    RunOptions options = {};
    // Where standard output leads: a file whose bytes are compared, or for some rows the null
    // device, a full device or a closed descriptor.
    Stdout to = Stdout::File;
    // Files as they must be afterwards; the folder must hold nothing else.
    std::vector<std::pair<std::string, std::string>> after = {};
    // Links made before the run (name, what it names), still links after it.
    std::vector<std::pair<std::string, std::string>> links = {};
};

// GoogleTest finds this by the type of its argument and prints the row's name in place of the raw
// bytes of the struct.
void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

// A correction grid of GSI's form whose nodes, from (i0, j0) to (i1, j1)
// by latitude index (lat * 120) and longitude index (lon * 80), all move
// a position by the same arc-seconds.
std::string even_grid(int heading, int i0, int j0, int i1, int j1, const char *north,
                      const char *east) {
    // The text has the layout of the files GSI publishes: heading lines, then one line a node with
    // its mesh code, the shift in latitude and the shift in longitude. As all nodes shift alike,
    // interpolation between them gives the same shift anywhere inside, and expected positions can
    // be worked out by hand.
    std::string text;
    // The number of heading lines tells the two kinds of grid apart in these fixtures: 2 for
    // TKY2JGD, 16 for PatchJGD.
    for (int k = 0; k < heading; ++k)
        text += "heading\r\n";
    // Both ends are included. 4281 to 4283 and 11182 to 11184 give nine nodes, the corners of four
    // cells.
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) {
            char line[160];
            // The mesh code takes its digits from both indices in turn. For i = 4281 and j =
            // 11182: 4281 / 80 is 53 and 11182 / 80 - 100 is 39; the remainders 41 and 62 give the
            // tens 4 and 6, then the units 1 and 2, so the code is 53394612. That node lies at
            // 4281 / 120 = 35.675 N and 11182 / 80 = 139.775 E, the drive's first point.
            std::snprintf(line, sizeof line, "%02d%02d%d%d%d%d %10s %10s\r\n", i / 80, j / 80 - 100,
                          i % 80 / 10, j % 80 / 10, i % 10, j % 10, north, east);
            text += line;
        }
    return text;
}
// Around the drive's two points near Tokyo.
const std::string TKY2JGD = even_grid(2, 4281, 11182, 4283, 11184, "11.50000", "-11.75000");
// Starts one column further west than TKY2JGD because it is applied to positions that the first
// grid has already moved. The first point's longitude falls from 139.775 to 139.7717361, which is
// index 11181.74, just west of column 11182. Its latitude goes from 35.6781944 to 35.6784722, 1
// second more, and its longitude to 139.7711806, 2 seconds less.
const std::string PATCH = even_grid(16, 4281, 11181, 4283, 11184, "1.00000", "-2.00000");
// Holds the name g.par, so a row that expects this text must give its grid file that name.
const std::string BY_GRID =
    "Tokyo datum to JGD2000 by GSI's grid g.par, outside it to WGS 84 by EPSG:15484";

std::vector<Case> cases() {
    const std::string d = drive().bytes();
    const std::vector<std::pair<std::string, std::string>> d_trk{{"d.trk", d}};
    RunOptions from_stdin;
    from_stdin.stdin_bytes = d;
    RunOptions small_files;  // a write past 100 bytes fails, as on a full disk
    small_files.file_size_limit = 100;
    // Held back, this drive's points take more than the spool keeps in
    // memory: they go to its temporary file, where a write past 16 KiB
    // fails.
    const std::string held_drive = long_drive(12000).bytes();
    RunOptions small_temporary_files;
    small_temporary_files.file_size_limit = 16384;
    const std::string LOST =
        "navlog-export: a temporary file that held part of the document failed: File too "
        "large\n";
    RunOptions stdin_closed;
    stdin_closed.stdin_closed = true;
    // TMPDIR names a folder that is not there: nothing can be held back.
    RunOptions no_temporary_folder;
    no_temporary_folder.environment = {{"TMPDIR", "missing"}};
    const std::string NO_TEMPORARY_FILE =
        "navlog-export: no temporary file could be made in missing: No such file or directory; ";
    // A document without its text from the line that begins with from up
    // to the one that begins with to.
    auto without = [](std::string document, const std::string &from, const std::string &to) {
        std::size_t at = document.find(from);
        return document.erase(at, document.find(to) - at);
    };
    const std::string gpx_without_metadata = without(GPX, "  <metadata>", "  <trk>");
    const std::string kml_without_descriptions =
        without(KML, "      <description>recorded", "      <TimeStamp>");

    const std::string listed = test::ON_WINDOWS ? "a b.trk" : "a\nb.trk";
    // The document drops the line feed, as it drops every control character.
    const std::string listed_in_csv = test::ON_WINDOWS ? listed : "ab.trk";

    std::vector<Case> rows = {
        // The four formats.
        {"gpx is the default", {"-d", "wgs84", "d.trk"}, d_trk, GPX, "", 0},
        {"kml", {"--format=kml", "--datum", "wgs84", "d.trk"}, d_trk, KML, "", 0},
        {"geojson", {"-f", "geojson", "-d", "wgs84", "d.trk"}, d_trk, GEOJSON, "", 0},
        {"csv", {"-fcsv", "-dwgs84", "d.trk"}, d_trk, CSV, "", 0},

        // Geometry by the number of points.
        {"kml, one point",
         {"-f", "kml", "-d", "wgs84", "d.trk"},
         {{"d.trk", drive(1).bytes()}},
         kml_head() +
             kml_placemark(
                 "皇居", "2003-05-18T10:15:30+09:00", "1", "0.000",
                 "      <Point><coordinates>139.7750000,35.6750000</coordinates></Point>\n") +
             KML_TAIL,
         "",
         0},
        {"kml, no points",
         {"-f", "kml", "d.trk"},
         {{"d.trk", drive(0).bytes()}},
         kml_without_points("皇居", "2003-05-18T10:15:30+09:00"),
         "",
         0},
        {"geojson, one point without a name or a time",
         {"-f", "geojson", "-d", "wgs84", "drive.trk"},
         {{"drive.trk",
           [] {
               TrackFixture t = drive(1);
               t.data_name = "";
               t.date_time = {0x20, 0x03, 0x02, 0x30, 0x10, 0x15, 0x30};  // 30 February
               return t.bytes();
           }()}},
         "{\n  \"type\": \"FeatureCollection\",\n  \"transformation\": \"" + AS_RECORDED +
             "\",\n  \"features\": [\n    {\n"
             "      \"type\": \"Feature\",\n"
             "      \"geometry\": {\n        \"type\": \"Point\",\n"
             "        \"coordinates\": [139.7750000, 35.6750000]\n      },\n"
             "      \"properties\": {\n        \"name\": \"drive\",\n        \"recorded\": null,\n"
             "        \"points\": 1,\n        \"distance\": 0.0,\n        \"source\": "
             "\"drive.trk\"\n"
             "      },\n      \"bbox\": [139.7750000, 35.6750000, 139.7750000, 35.6750000]\n    "
             "}\n  "
             "],\n"
             "  \"bbox\": [139.7750000, 35.6750000, 139.7750000, 35.6750000]\n}\n",
         "navlog-export: drive.trk: " + NO_TIME,
         0},
        {"geojson, no points",
         {"-f", "geojson", "d.trk"},
         {{"d.trk", drive(0).bytes()}},
         "{\n  \"type\": \"FeatureCollection\",\n  \"transformation\": \"" + BY_EPSG +
             "\",\n  \"features\": [\n    {\n"
             "      \"type\": \"Feature\",\n      \"geometry\": null,\n"
             "      \"properties\": {\n        \"name\": \"皇居\",\n"
             "        \"recorded\": \"2003-05-18T10:15:30+09:00\",\n"
             "        \"points\": 0,\n        \"distance\": 0.0,\n        \"source\": \"d.trk\"\n  "
             "    "
             "}\n    }\n"
             "  ]\n}\n",
         "",
         0},
        {"geojson, no track at all",
         {"-f", "geojson", "bad.trk"},
         {{"bad.trk", "TRAC1.01"}},
         "{\n  \"type\": \"FeatureCollection\",\n  \"transformation\": \"" + BY_EPSG +
             "\",\n  \"features\": []\n}\n",
         "navlog-export: bad.trk: not a track file\n",
         1},

        {"summary, a track with points and one without",
         {"-f", "summary", "-d", "wgs84", "d.trk", "none.trk"},
         {{"d.trk", d}, {"none.trk", drive(0).bytes()}},
         "file\tname\trecorded\tpoints\tleft_out\tdistance_km\tsouth\twest\tnorth\teast\t"
         "transformation\n"
         "d.trk\t皇居\t2003-05-18T10:15:30+09:00\t2\t0\t1.790\t35.6750000\t139.7750000\t"
         "35.6875000\t139.7875000\t" +
             AS_RECORDED +
             "\n"
             "none.trk\t皇居\t2003-05-18T10:15:30+09:00\t0\t0\t0.000\t\t\t\t\t" +
             AS_RECORDED + "\n",
         "",
         0},
        {"csv, the same file twice is two tracks",
         {"-f", "csv", "-d", "wgs84", "one.trk", "one.trk"},
         {{"one.trk", drive(1).bytes()}},
         CSV_HEAD + "one.trk,1,35.6750000,139.7750000,1\r\none.trk,1,35.6750000,139.7750000,2\r\n",
         "",
         0},

        // The datum and the clock.
        {"positions on the Tokyo datum by default",
         {"-f", "csv", "t.trk"},
         {{"t.trk", with_records({{4025379, 1027475}}, 1).bytes()}},
         CSV_HEAD + "t.trk,1,35.6794548,139.7668701,1\r\n",
         "",
         0},
        {"another UTC offset",
         {"-d", "wgs84", "-z", "-03:30", "-f", "kml", "d.trk"},
         {{"d.trk", drive(0).bytes()}},
         kml_without_points("皇居", "2003-05-18T10:15:30-03:30", "d - navlog-export", AS_RECORDED),
         "",
         0},

        // What the reader uses of a file.
        {"fewer records than counted",
         {"-f", "csv", "-d", "wgs84", "d.trk"},
         {{"d.trk", drive(3).bytes() + "\x01\x02\x03\x04\x05"}},
         CSV,
         "navlog-export: d.trk: header counts 3 points, file holds 2\n",
         0},
        {"a header cut in the data name",
         {"-f", "csv", "cut.trk"},
         {{"cut.trk", drive(0).bytes().substr(0, 80)}},
         CSV_HEAD,
         "navlog-export: cut.trk: the header ends after 80 of its 144 bytes: the data name cut "
         "short\n",
         0},
        {"records beyond the count",
         {"-f", "csv", "-d", "wgs84", "d.trk"},
         {{"d.trk", drive(1).bytes()}},
         CSV_HEAD + "d.trk,1,35.6750000,139.7750000,1\r\n",
         "",
         0},
        {"a header cut short",
         {"-f", "csv", "d.trk"},
         {{"d.trk", drive().bytes().substr(0, 30)}},
         CSV_HEAD,
         "navlog-export: d.trk: the header ends after 30 of its 144 bytes: no point count, no "
         "data name\n",
         0},
        {"points that cannot be positions",
         {"-f", "csv", "-d", "wgs84", "d.trk"},
         {{"d.trk", with_records({{0, 2592001}, {5184000, 0}, {5183999, 2592000}}, 3).bytes()}},
         CSV_HEAD + "d.trk,3,90.0000000,179.9999653,1\r\n",
         "navlog-export: d.trk: left out 2 " + LEFT_OUT,
         0},
        {"a record of all zeros is no position",
         {"-f", "csv", "-d", "wgs84", "d.trk"},
         {{"d.trk", with_records({{0, 0}, {4025520, 1027440}, {0, 1}}, 3).bytes()}},
         CSV_HEAD + "d.trk,2,35.6750000,139.7750000,1\r\nd.trk,3,0.0000347,0.0000000,1\r\n",
         "navlog-export: d.trk: left out 1 " + LEFT_OUT,
         0},
        {"a bad file among good ones",
         {"-f", "csv", "-d", "wgs84", "bad.trk", "missing.trk", "sub", "d.trk"},
         {{"bad.trk", "trac1.00"}, {"sub/x", ""}, {"d.trk", d}},
         CSV,
         "navlog-export: bad.trk: not a track file\n"
         "navlog-export: missing.trk: No such file or directory\n"
         "navlog-export: sub: Is a directory\n",
         1},
        {"standard input",
         {"-f", "csv", "-d", "wgs84", "-"},
         {},
         CSV_HEAD + "-,1,35.6750000,139.7750000,1\r\n-,2,35.6875000,139.7875000,1\r\n",
         "",
         0,
         from_stdin},
        {"standard input named twice",
         {"-f", "csv", "-d", "wgs84", "-", "d.trk", "-"},
         {{"d.trk", drive(1).bytes()}},
         CSV_HEAD + "-,1,35.6750000,139.7750000,1\r\n-,2,35.6875000,139.7875000,1\r\n"
                    "d.trk,1,35.6750000,139.7750000,2\r\n",
         "navlog-export: -: standard input named again; it is read only once\n",
         1,
         from_stdin},
        {"names escaped for XML",
         {"-f", "kml", "d.trk"},
         {{"d.trk",
           [] {
               TrackFixture t = drive(0);
               t.data_name = "A&B <C>";
               t.date_time = {};
               return t.bytes();
           }()}},
         kml_without_points("A&amp;B &lt;C&gt;", ""),
         "navlog-export: d.trk: " + NO_TIME,
         0},
        {"a file name with code points that XML forbids",
         {"-f", "kml", "-d", "wgs84", "a\xEF\xBF\xBE\xEF\xBF\xBF.trk"},
         {{"a\xEF\xBF\xBE\xEF\xBF\xBF.trk",
           [] {
               TrackFixture t = drive(0);
               t.data_name = "";
               return t.bytes();
           }()}},
         kml_without_points("a\uFFFD\uFFFD", "2003-05-18T10:15:30+09:00",
                            "a\uFFFD\uFFFD - navlog-export", AS_RECORDED),
         "",
         0},
        {"a data name ends after a line feed, as navlog reads it",
         {"-f", "kml", "d.trk"},
         {{"d.trk",
           [] {
               TrackFixture t = drive(0);
               t.data_name = "AB\nCD";
               return t.bytes();
           }()}},
         kml_without_points("AB", "2003-05-18T10:15:30+09:00"),
         "",
         0},

        // A recording time only when it is a real date from 1980 to 2099.
        {"the year 0000",
         {"-f", "kml", "d.trk"},
         {{"d.trk", with_date({0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00}).bytes()}},
         kml_without_points("皇居", ""),
         "navlog-export: d.trk: " + NO_TIME,
         0},
        {"the year 1979",
         {"-f", "kml", "d.trk"},
         {{"d.trk", with_date({0x19, 0x79, 0x12, 0x31, 0x23, 0x59, 0x59}).bytes()}},
         kml_without_points("皇居", ""),
         "navlog-export: d.trk: " + NO_TIME,
         0},
        {"the start of GPS time",
         {"-f", "kml", "d.trk"},
         {{"d.trk", with_date({0x19, 0x80, 0x01, 0x06, 0x00, 0x00, 0x00}).bytes()}},
         kml_without_points("皇居", "1980-01-06T00:00:00+09:00"),
         "",
         0},
        {"file names quoted for CSV",
         {"-f", "csv", "-d", "wgs84", "a,b.trk"},
         {{"a,b.trk", drive(1).bytes()}},
         CSV_HEAD + "\"a,b.trk\",1,35.6750000,139.7750000,1\r\n",
         "",
         0},

        // The command line.
        {"no file", {"-f", "csv"}, {}, "", "navlog-export: no track file given" + HINT, 2},
        {"an unknown long option",
         {"--bogus", "d.trk"},
         d_trk,
         "",
         "navlog-export: unknown option '--bogus'" + HINT,
         2},
        {"an unknown short option",
         {"-x", "d.trk"},
         d_trk,
         "",
         "navlog-export: unknown option '-x'" + HINT,
         2},
        {"an unknown short option that is a control character",
         {"-\x1b", "d.trk"},
         d_trk,
         "",
         "navlog-export: unknown option '-\uFFFD'" + HINT,
         2},
        {"an unknown short option that is no UTF-8",
         {"-\xff", "d.trk"},
         d_trk,
         "",
         "navlog-export: unknown option '-\uFFFD'" + HINT,
         2},
        {"an option without its value",
         {"d.trk", "-f"},
         d_trk,
         "",
         "navlog-export: option '-f' needs a value" + HINT,
         2},
        {"an unknown format",
         {"-f", "xml", "d.trk"},
         d_trk,
         "",
         "navlog-export: unknown format 'xml' (gpx, kml, geojson, csv, summary or html)" + HINT,
         2},
        {"an unknown datum",
         {"-d", "wgs72", "d.trk"},
         d_trk,
         "",
         "navlog-export: unknown datum 'wgs72' (tokyo or wgs84)" + HINT,
         2},
        {"a format and a datum in capitals",
         {"-f", "CSV", "-d", "WGS84", "d.trk"},
         d_trk,
         CSV,
         "",
         0},
        {"a tile address with a placeholder that the page cannot fill",
         {"-f", "html", "--tiles", "https://t.example/{z}/{x}/{y}.png?key={apikey}",
          "--attribution", "T", "d.trk"},
         d_trk,
         "",
         "navlog-export: tile address 'https://t.example/{z}/{x}/{y}.png?key={apikey}' holds "
         "'{apikey}', which the map page cannot fill: only {z}, {x}, {y}, {s} and {r}" +
             HINT,
         2},
        {"a tile address with a brace left open",
         {"-f", "html", "--tiles", "https://t.example/{z}/{x}/{y", "--attribution", "T", "d.trk"},
         d_trk,
         "",
         "navlog-export: tile address 'https://t.example/{z}/{x}/{y' holds '{y', which the map "
         "page cannot fill: only {z}, {x}, {y}, {s} and {r}" +
             HINT,
         2},
        {"a tile address without {y}",
         {"-f", "html", "--tiles", "https://{s}.t.example/{z}/{x}{r}.png", "--attribution", "T",
          "d.trk"},
         d_trk,
         "",
         "navlog-export: tile address 'https://{s}.t.example/{z}/{x}{r}.png' lacks one of {z}, "
         "{x} and {y}" +
             HINT,
         2},
        {"a tile address that is no web address",
         {"-f", "html", "--tiles", "file:///tiles/{z}/{x}/{y}.png", "--attribution", "T", "d.trk"},
         d_trk,
         "",
         "navlog-export: tile address 'file:///tiles/{z}/{x}/{y}.png' is no http:// or https:// "
         "address" +
             HINT,
         2},
        {"--tiles without its credit",
         {"-f", "html", "--tiles", "https://t.example/{z}/{x}/{y}.png", "d.trk"},
         d_trk,
         "",
         "navlog-export: option '--tiles' needs '--attribution', the credit that the tile "
         "server's terms ask for" +
             HINT,
         2},
        {"--attribution without --tiles",
         {"-f", "html", "--attribution", "T", "d.trk"},
         d_trk,
         "",
         "navlog-export: option '--attribution' needs '--tiles': the GSI's tiles keep their "
         "credit" +
             HINT,
         2},
        {"--tiles for a format without a base map",
         {"--tiles", "https://t.example/{z}/{x}/{y}.png", "--attribution", "T", "d.trk"},
         d_trk,
         "",
         "navlog-export: option '--tiles' is only for the formats with a base map: html" + HINT,
         2},
        {"--attribution for a format without a base map",
         {"-f", "summary", "--attribution", "T", "d.trk"},
         d_trk,
         "",
         "navlog-export: option '--attribution' is only for the formats with a base map: html" +
             HINT,
         2},
        {"-o into a folder that does not exist",
         {"-o", "missing/x.gpx", "d.trk"},
         d_trk,
         "",
         "navlog-export: missing/x.gpx: No such file or directory\n",
         1},
        {"a grid moves the positions of its cells, EPSG:15484 the others",
         {"-f", "csv", "--grid", "g.par", "d.trk"},
         {{"d.trk",
           with_records({{4025520, 1027440}, {4025379, 1027475}, {4025880, 1027800}}, 3).bytes()},
          {"g.par", TKY2JGD}},
         CSV_HEAD + "d.trk,1,35.6781944,139.7717361,1\r\nd.trk,2,35.6794548,139.7668701,1\r\n"
                    "d.trk,3,35.6906944,139.7842361,1\r\n",
         "navlog-export: d.trk: 1 of 3 positions lie outside the grid g.par and moved by "
         "EPSG:15484\n",
         0},
        {"a PatchJGD grid after the grid",
         {"-f", "csv", "--grid", "g.par", "--grid", "patch.par", "d.trk"},
         {{"d.trk", d}, {"g.par", TKY2JGD}, {"patch.par", PATCH}},
         CSV_HEAD + "d.trk,1,35.6784722,139.7711806,1\r\nd.trk,2,35.6909722,139.7836806,1\r\n",
         "",
         0},
        {"the documents name the grid",
         {"-f", "summary", "--grid", "g.par", "--grid", "patch.par", "n.trk"},
         {{"n.trk", drive(0).bytes()}, {"g.par", TKY2JGD}, {"patch.par", PATCH}},
         "file\tname\trecorded\tpoints\tleft_out\tdistance_km\tsouth\twest\tnorth\teast\t"
         "transformation\nn.trk\t皇居\t2003-05-18T10:15:30+09:00\t0\t0\t0.000\t\t\t\t\t" +
             BY_GRID + ", then by GSI's PatchJGD grid patch.par\n",
         "",
         0},
        {"no grid for positions on WGS 84",
         {"-d", "wgs84", "--grid", "g.par", "d.trk"},
         {{"d.trk", d}, {"g.par", TKY2JGD}},
         "",
         "navlog-export: option '--grid' is only for positions on the Tokyo datum (-d tokyo)" +
             HINT,
         2},
        {"three grids",
         {"--grid", "a", "--grid", "b", "--grid", "c", "d.trk"},
         d_trk,
         "",
         "navlog-export: at most two --grid: TKY2JGD.par, then a PatchJGD file" + HINT,
         2},
        {"a grid that is no grid",
         {"-o", "out.gpx", "--grid", "d.trk", "d.trk"},
         d_trk,
         "",
         "navlog-export: d.trk: holds no mesh node after its 2 lines of heading (TKY2JGD.par as "
         "GSI publishes it: two lines of heading, then one line a node); nothing written\n",
         1},
        {"a device for a grid, which never ends",
         {"--grid", "/dev/zero", "d.trk"},
         d_trk,
         "",
         "navlog-export: /dev/zero: is over 64 MiB, larger than any grid GSI publishes "
         "(TKY2JGD.par as GSI publishes it: two lines of heading, then one line a node); "
         "nothing written\n",
         1},
        {"a grid that is not there",
         {"--grid", "TKY2JGD.par", "d.trk"},
         d_trk,
         "",
         "navlog-export: TKY2JGD.par: No such file or directory; nothing written\n",
         1},
        {"a UTC offset as Z",
         {"-z", "Z", "-f", "kml", "n.trk"},
         {{"n.trk", drive(0).bytes()}},
         kml_without_points("皇居", "2003-05-18T10:15:30+00:00", "n - navlog-export"),
         "",
         0},
        {"a UTC offset as +HH",
         {"-z", "+09", "-f", "kml", "n.trk"},
         {{"n.trk", drive(0).bytes()}},
         kml_without_points("皇居", "2003-05-18T10:15:30+09:00", "n - navlog-export"),
         "",
         0},
        {"a UTC offset as -HHMM",
         {"-z", "-0330", "-f", "kml", "n.trk"},
         {{"n.trk", drive(0).bytes()}},
         kml_without_points("皇居", "2003-05-18T10:15:30-03:30", "n - navlog-export"),
         "",
         0},
        {"--help with a value",
         {"--help=x"},
         {},
         "",
         "navlog-export: option '--help' takes no value" + HINT,
         2},
        {"--version with a value",
         {"--version=1"},
         {},
         "",
         "navlog-export: option '--version' takes no value" + HINT,
         2},
        {"an option's value is cleaned for the terminal",
         {"-f", "x\x1B[31m", "d.trk"},
         d_trk,
         "",
         "navlog-export: unknown format 'x[31m' (gpx, kml, geojson, csv, summary or html)" + HINT,
         2},
        {"the version", {"--version"}, {}, CREATOR + "\n", "", 0},
        // Every run that ends with status 1 says why.
        {"the help to a full disk",
         {"--help"},
         {},
         "",
         "navlog-export: standard output: No space left on device\n",
         1,
         {},
         Stdout::DevFull},
        {"the version to a full disk",
         {"--version"},
         {},
         "",
         "navlog-export: standard output: No space left on device\n",
         1,
         {},
         Stdout::DevFull},
        {"a Japanese file name",
         {"-f", "csv", "-d", "wgs84", "皇居一周.trk"},
         {{"皇居一周.trk", drive(1).bytes()}},
         CSV_HEAD + "皇居一周.trk,1,35.6750000,139.7750000,1\r\n",
         "",
         0},
        {"after --, a name that looks like an option",
         {"-f", "csv", "-d", "wgs84", "--", "-f"},
         {{"-f", drive(1).bytes()}},
         CSV_HEAD + "-f,1,35.6750000,139.7750000,1\r\n",
         "",
         0},

        // Writing the document.
        {"to a file",
         {"-d", "wgs84", "-o", "out.gpx", "d.trk"},
         d_trk,
         "",
         "",
         0,
         {},
         Stdout::File,
         {{"d.trk", d}, {"out.gpx", GPX}}},
        {"an old file is replaced",
         {"-d", "wgs84", "-o", "out.gpx", "d.trk"},
         {{"d.trk", d}, {"out.gpx", "old"}},
         "",
         "",
         0,
         {},
         Stdout::File,
         {{"d.trk", d}, {"out.gpx", GPX}}},
        {"a failed write leaves the old file as it was",
         {"-d", "wgs84", "-o", "out.gpx", "d.trk"},
         {{"d.trk", d}, {"out.gpx", "old"}},
         "",
         "navlog-export: out.gpx: File too large\n",
         1,
         small_files,
         Stdout::File,
         {{"d.trk", d}, {"out.gpx", "old"}}},
        {"a temporary file that fails, to standard output",
         {"long.trk"},
         {{"long.trk", held_drive}},
         "",
         LOST,
         1,
         small_temporary_files,
         Stdout::DevNull},
        {"a temporary file that fails leaves the old file as it was",
         {"-f", "kml", "-o", "out.kml", "long.trk"},
         {{"long.trk", held_drive}, {"out.kml", "old"}},
         "",
         LOST + "navlog-export: out.kml: nothing written, since the document is incomplete\n",
         1,
         small_temporary_files,
         Stdout::File,
         {{"long.trk", held_drive}, {"out.kml", "old"}}},
        {"no temporary file: gpx without its metadata",
         {"-d", "wgs84", "d.trk"},
         d_trk,
         gpx_without_metadata,
         NO_TEMPORARY_FILE + "the document has no metadata (transformation, time, bounds)\n",
         0,
         no_temporary_folder},
        {"no temporary file: kml without the tracks' descriptions",
         {"-f", "kml", "-d", "wgs84", "d.trk"},
         d_trk,
         kml_without_descriptions,
         NO_TEMPORARY_FILE + "the tracks have no descriptions (time, points, distance)\n",
         0,
         no_temporary_folder},
        {"no temporary file: geojson needs none",
         {"-f", "geojson", "-d", "wgs84", "d.trk"},
         d_trk,
         GEOJSON,
         "",
         0,
         no_temporary_folder},
        {"standard output full",
         {"d.trk"},
         d_trk,
         "",
         "navlog-export: standard output: No space left on device\n",
         1,
         {},
         Stdout::DevFull},
        // A standard descriptor closed at the start is taken by no file that
        // the program opens, such as the one that holds points back.
        {"standard output closed",
         {"-f", "kml", "long.trk"},
         {{"long.trk", held_drive}},
         "",
         "navlog-export: standard output: Bad file descriptor\n",
         1,
         {},
         Stdout::Closed},
        {"standard input closed, read as -",
         {"-f", "kml", "-o", "out.kml", "-"},
         {},
         "",
         "navlog-export: -: Bad file descriptor\nnavlog-export: out.kml: " + NOT_WRITTEN,
         1,
         stdin_closed},
        {"a device as the output file",
         {"-o", "/dev/full", "d.trk"},
         d_trk,
         "",
         "navlog-export: /dev/full: No space left on device\n",
         1},
        {"the null device as the output file",
         {"-o", test::ON_WINDOWS ? "NUL" : "/dev/null", "d.trk"},
         d_trk,
         "",
         "",
         0,
         {},
         Stdout::File,
         {{"d.trk", d}}},
        {"a folder as the output file",
         {"-o", "sub", "d.trk"},
         {{"d.trk", d}, {"sub/x", ""}},
         "",
         "navlog-export: sub: Is a directory\n",
         1},
        {"an empty name as the output file",
         {"-o", "", "d.trk"},
         {{"d.trk", d}},
         "",
         "navlog-export: : No such file or directory\n",
         1},
        {"-o - is standard output",
         {"-d", "wgs84", "-o", "-", "d.trk"},
         d_trk,
         GPX,
         "",
         0,
         {},
         Stdout::File,
         {{"d.trk", d}}},

        // A user's files are never harmed by a run.
        {"the input as the output",
         {"-o", "d.trk", "d.trk"},
         d_trk,
         "",
         "navlog-export: d.trk: is the input d.trk as well; nothing written\n",
         1,
         {},
         Stdout::File,
         {{"d.trk", d}}},
        {"the input by another path",
         {"-o", "./d.trk", "one.trk", "d.trk"},
         {{"d.trk", d}, {"one.trk", drive(1).bytes()}},
         "",
         "navlog-export: ./d.trk: is the input d.trk as well; nothing written\n",
         1,
         {},
         Stdout::File,
         {{"d.trk", d}, {"one.trk", drive(1).bytes()}}},
        {"a link to the input as the output",
         {"-o", "link.gpx", "d.trk"},
         d_trk,
         "",
         "navlog-export: link.gpx: is the input d.trk as well; nothing written\n",
         1,
         {},
         Stdout::File,
         {{"d.trk", d}},
         {{"link.gpx", "d.trk"}}},
        {"standard output appended to the input",
         {"-f", "csv", "d.trk"},
         d_trk,
         "",
         "navlog-export: standard output: is the input d.trk as well; nothing written\n",
         1,
         appending_to("d.trk"),
         Stdout::File,
         {{"d.trk", d}}},
        {"-o - into the input",
         {"-o", "-", "one.trk", "d.trk"},
         {{"d.trk", d}, {"one.trk", drive(1).bytes()}},
         "",
         "navlog-export: standard output: is the input d.trk as well; nothing written\n",
         1,
         appending_to("d.trk"),
         Stdout::File,
         {{"d.trk", d}, {"one.trk", drive(1).bytes()}}},
        {"a link loop as the output",
         {"-o", "a.gpx", "d.trk"},
         d_trk,
         "",
         "navlog-export: a.gpx: Too many levels of symbolic links\n",
         1,
         {},
         Stdout::File,
         {{"d.trk", d}},
         {{"a.gpx", "b.gpx"}, {"b.gpx", "a.gpx"}}},
        {"a name of 255 bytes",
         {"-d", "wgs84", "-o", std::string(251, 'n') + ".gpx", "d.trk"},
         d_trk,
         "",
         "",
         0,
         {},
         Stdout::File,
         {{"d.trk", d}, {std::string(251, 'n') + ".gpx", GPX}}},
        {"a file that does not open leaves the output as it was",
         {"-o", "keep.gpx", "d.trk", "typo.trk"},
         {{"d.trk", d}, {"keep.gpx", "old"}},
         "",
         "navlog-export: typo.trk: No such file or directory\nnavlog-export: keep.gpx: " +
             NOT_WRITTEN,
         1,
         {},
         Stdout::File,
         {{"d.trk", d}, {"keep.gpx", "old"}}},
        {"no new output when a file is not a track file",
         {"-o", "new.gpx", "bad.trk"},
         {{"bad.trk", "TRAC1.01"}},
         "",
         "navlog-export: bad.trk: not a track file\nnavlog-export: new.gpx: " + NOT_WRITTEN,
         1,
         {},
         Stdout::File,
         {{"bad.trk", "TRAC1.01"}}},
        {"a dangling link makes the file it names",
         {"-d", "wgs84", "-o", "sub/out.gpx", "d.trk"},
         d_trk,
         "",
         "",
         0,
         {},
         Stdout::File,
         {{"d.trk", d}, {"sub/real.gpx", GPX}},
         {{"sub/out.gpx", "real.gpx"}}},
        {"the grid as the output",
         {"-f", "csv", "--grid", "g.par", "-o", "g.par", "d.trk"},
         {{"d.trk", d}, {"g.par", TKY2JGD}},
         "",
         "navlog-export: g.par: is the grid g.par as well; nothing written\n",
         1,
         {},
         Stdout::File,
         {{"d.trk", d}, {"g.par", TKY2JGD}}},
        {"the PatchJGD grid by another path as the output",
         {"-f", "csv", "--grid", "g.par", "--grid", "patch.par", "-o", "./patch.par", "d.trk"},
         {{"d.trk", d}, {"g.par", TKY2JGD}, {"patch.par", PATCH}},
         "",
         "navlog-export: ./patch.par: is the grid patch.par as well; nothing written\n",
         1,
         {},
         Stdout::File,
         {{"d.trk", d}, {"g.par", TKY2JGD}, {"patch.par", PATCH}}},
        {"standard output appended to the grid",
         {"-f", "csv", "--grid", "g.par", "d.trk"},
         {{"d.trk", d}, {"g.par", TKY2JGD}},
         "",
         "navlog-export: standard output: is the grid g.par as well; nothing written\n",
         1,
         appending_to("g.par"),
         Stdout::File,
         {{"d.trk", d}, {"g.par", TKY2JGD}}},

        // Names from a list, after those of the command line.
        {"a list, one name a line",
         {"-f", "csv", "-d", "wgs84", "-T", "list", "one.trk"},
         {{"one.trk", drive(1).bytes()}, {"d.trk", d}, {"list", "d.trk\r\n\n"}},
         CSV_HEAD + "one.trk,1,35.6750000,139.7750000,1\r\nd.trk,1,35.6750000,139.7750000,2\r\n"
                    "d.trk,2,35.6875000,139.7875000,2\r\n",
         "",
         0},
        // A name with a line feed where the system has such names.
        {"a list of NUL-ended names on standard input",
         {"-f", "csv", "-d", "wgs84", "--files-from", "-"},
         {{listed, drive(1).bytes()}, {"-", d}},
         CSV_HEAD + listed_in_csv +
             ",1,35.6750000,139.7750000,1\r\n./-,1,35.6750000,139.7750000,2\r\n"
             "./-,2,35.6875000,139.7875000,2\r\n",
         "",
         0,
         with_stdin(listed + '\0' + "-" + '\0')},
        {"a list on standard input, and standard input named",
         {"-f", "csv", "-d", "wgs84", "-T", "-", "-"},
         {{"d.trk", d}},
         CSV_HEAD + "d.trk,1,35.6750000,139.7750000,1\r\nd.trk,2,35.6875000,139.7875000,1\r\n",
         "navlog-export: -: standard input named again; it is read only once\n",
         1,
         with_stdin("d.trk\n")},
        {"a list that names no file",
         {"-f", "csv", "-T", "list"},
         {{"list", "\n\r\n"}},
         CSV_HEAD,
         "navlog-export: list: names no file\n",
         1},
        {"a list that does not open",
         {"-f", "csv", "-T", "list", "-o", "out.csv", "d.trk"},
         {{"d.trk", d}},
         "",
         "navlog-export: list: No such file or directory; nothing written\n",
         1,
         {},
         Stdout::File,
         {{"d.trk", d}}},
        {"two lists",
         {"-T", "a", "-T", "b"},
         {},
         "",
         "navlog-export: at most one --files-from" + HINT,
         2},
        {"a link is followed and stays a link",
         {"-d", "wgs84", "-o", "out.gpx", "d.trk"},
         {{"d.trk", d}, {"real.gpx", "old"}},
         "",
         "",
         0,
         {},
         Stdout::File,
         {{"d.trk", d}, {"real.gpx", GPX}},
         {{"out.gpx", "real.gpx"}}},
    };
    // Offsets that are none, by their shape or their range.
    const std::pair<const char *, const char *> wrong_offsets[] = {
        {"a UTC offset out of range", "+15:00"},
        {"a UTC offset of four digits out of range", "-1201"},
        {"a UTC offset whose minutes pass the hour", "+09:60"},
        {"a UTC offset as a zone's name", "JST"},
        {"a UTC offset of one digit", "+9"},
        {"a UTC offset without its sign", "09:00"},
        {"a UTC offset with one digit of minutes", "+09:3"},
        {"a UTC offset with more after it", "+0930x"},
    };
    for (const auto &[name, offset] : wrong_offsets)
        rows.push_back({name,
                        {"-z", offset, "d.trk"},
                        d_trk,
                        "",
                        "navlog-export: UTC offset '" + std::string(offset) +
                            "' is not Z, +HH, +HHMM or +HH:MM from -12:00 to +14:00" + HINT,
                        2});
    return rows;
}

// The fixture gives each test a temporary folder, and the parameter is one row of cases().
class ExportCase : public test::TempFolderTest, public testing::WithParamInterface<Case> {};

// Every file below the folder that is no folder, by its path within it.
std::size_t entries_below(const fs::path &dir) {
    // Counts links as entries of their own, so a caller can compare the result with files plus
    // links.
    std::size_t entries = 0;
    // A link is recognised before the question whether it is a folder is asked. That question
    // follows the link, so it would leave a link to a folder uncounted, and it throws on a loop
    // such as a.gpx and b.gpx that name each other. The iterator itself does not enter linked
    // folders.
    for (const auto &entry : fs::recursive_directory_iterator(dir))
        if (entry.is_symlink() || !entry.is_directory())
            ++entries;
    return entries;
}

TEST_P(ExportCase, WritesExactlyTheDocumentAndStatus) {
    // A reference into the parameters GoogleTest keeps for the length of the test.
    const Case &c = GetParam();
    // Gives a reason when the system lacks what the row's options or output need, and null
    // otherwise. It is asked before anything is made or run.
    if (const char *why = test::not_on_this_system(c.options, c.to))
        GTEST_SKIP() << why;
    if (test::ON_WINDOWS && !c.links.empty())
        GTEST_SKIP() << "symbolic links need a privilege on Windows, where the target is "
                        "replaced as it is";
    if (test::ON_WINDOWS && std::any_of(c.args.begin(), c.args.end(), [](const std::string &a) {
            return a.starts_with("/dev/");
        }))
        GTEST_SKIP() << "Windows has no devices such as /dev/full and /dev/zero";
    // The inputs are made first, so links can be added beside them and may take the place of none
    // of them.
    fs::path case_dir = case_folder(c.files);
    // The folder of a link may not exist yet: for "sub/out.gpx" nothing else in the row makes sub.
    for (const auto &[name, target] : c.links) {
        fs::create_directories((case_dir / name).parent_path());
        // The target is stored as the text it is and read from the link's own folder: real.gpx in
        // sub/out.gpx means sub/real.gpx. It need not exist, which is what the row with the
        // dangling link rests on.
        fs::create_symlink(target, case_dir / name);
    }

    // The program runs in the case's folder, so the bare names in the arguments, the messages and
    // the documents are the same on every machine.
    Result r = test::run_program(NAVLOG_EXPORT_PATH, case_dir, c.args, c.to, c.options);
    // These checks go on after a failure, so one run shows a wrong status together with the
    // message that explains it.
    EXPECT_EQ(r.status, c.status);
    // The document is compared as it is, on every system: its line ends belong to the format. Only
    // messages are allowed the system's own line ends.
    EXPECT_TRUE(test::same_bytes(r.out, c.out));
    EXPECT_EQ(r.err, test::with_line_ends(c.err));
    if (!c.after.empty()) {
        // Together with the check of each name below, the count proves that nothing else is there.
        // It catches a temporary file whatever its name is.
        EXPECT_EQ(entries_below(case_dir), c.after.size() + c.links.size())
            << "a temporary file was left behind";
        for (const auto &[name, bytes] : c.after) {
            // symlink_status does not follow a link, so a link standing where a plain file is
            // expected fails, although reading through it could give the right bytes.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(case_dir / name))) << name;
            EXPECT_EQ(test::read_file(case_dir / name), bytes) << name;
        }
        for (const auto &[name, target] : c.links) {
            // A fatal check, since read_symlink throws when the name is no link.
            ASSERT_TRUE(fs::is_symlink(case_dir / name)) << name;
            // The link must still hold the same text: replacing it by a new link, even to the same
            // file, with another path would show here.
            EXPECT_EQ(fs::read_symlink(case_dir / name), target) << name;
        }
    }
#ifndef _WIN32
    // Done after every row, not only the ones that write to the device. A program run as root that
    // replaces its target by a rename would turn /dev/full into a plain file for the whole system,
    // and later rows would then test something else.
    struct stat st;
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/full must still be the device";
#endif
}

// One test for each row, named by the row's name, so a single one can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, ExportCase, testing::ValuesIn(cases()), test::ByRowName());

using ExportRun = test::TempFolderTest;

#ifdef _WIN32
TEST(ExportInterrupted, LeavesNoTemporaryFile) {
    // The test stays in the list on Windows and shows as skipped, not as absent.
    GTEST_SKIP() << "POSIX signals";
}
#else
// Interrupted while it writes, it leaves the target as it was and no
// temporary file, and ends as the signal ends a program.
class ExportInterrupted : public test::TempFolderTest, public testing::WithParamInterface<int> {};

TEST_P(ExportInterrupted, LeavesNoTemporaryFile) {
    const int signal = GetParam();
    const std::string d = drive().bytes();
    // Two entries at the start; the counts below are measured against them.
    fs::path case_dir = case_folder({{"d.trk", d}, {"out.gpx", "old"}});
    RunOptions options;
    options.pipe = test::Pipe::Stdin;  // the second track's last record never comes
    // A record takes 8 bytes, so 4 fewer leave the second one half sent. The header has promised
    // two points, so the program goes on waiting for the rest.
    options.piped_bytes = d.substr(0, d.size() - 4);
    // A closed pipe would be an end of file and the run would finish normally before the signal.
    // Held open, it keeps the run in the middle of the document.
    options.hold_pipe_open = true;
    options.signal = signal;  // once the document is being written
    // d.trk is complete and comes first, so there is a track to write by the time the program
    // waits on "-".
    Result r = test::run_program(NAVLOG_EXPORT_PATH, case_dir, {"-o", "out.gpx", "d.trk", "-"},
                                 Stdout::File, options);
    // A program ended by a signal is reported as 128 plus its number: 130 for SIGINT, 137 for
    // SIGKILL. A program that caught the signal, cleaned up and then simply exited would give
    // another status.
    EXPECT_EQ(r.status, 128 + signal);
    EXPECT_EQ(test::read_file(case_dir / "out.gpx"), "old");
    // Only SIGKILL cannot be caught: it leaves a named temporary file where
    // there are no anonymous ones, as the manual says.
    if (signal == SIGKILL && !NAVLOG_ANONYMOUS_TEMPORARY) {
        // d.trk, out.gpx and the one file the killed run could not remove. Fatal, because the name
        // is looked for next.
        ASSERT_EQ(entries_below(case_dir), 3u);
        bool left = false;
        // rfind with position 0 matches only at the start of the name. The leading dot keeps the
        // file out of plain listings, and the target's name in it tells the user what it belongs
        // to.
        for (const auto &entry : fs::directory_iterator(case_dir))
            left |= entry.path().filename().string().rfind(".out.gpx.", 0) == 0;
        EXPECT_TRUE(left) << "the killed run's file is not .out.gpx.XXXXXX";
    } else {
        // For a signal that can be caught the program has to remove its file itself. An anonymous
        // temporary file has no name, so the system drops it with the process, even after SIGKILL.
        EXPECT_EQ(entries_below(case_dir), 2u) << "a temporary file was left behind";
    }
}

// Every signal whose default ends a program: those that can be caught, and
// SIGKILL, which cannot.
INSTANTIATE_TEST_SUITE_P(Signals, ExportInterrupted,
                         testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM,
                                         SIGXCPU, SIGXFSZ, SIGUSR1, SIGUSR2, SIGKILL),
                         [](const testing::TestParamInfo<int> &info) {
                             // Gives the name without SIG, such as INT, which is made of letters
                             // and digits only, as GoogleTest asks of test names.
                             return std::string(sigabbrev_np(info.param));
                         });
#endif

// The document lands in the folder that held the target when the run
// began, also when that folder is moved while the run waits for its last
// file, and nothing is left beside it.
TEST_F(ExportRun, WritesIntoItsFolderWhenTheFolderIsMoved) {
    const std::string d = drive(1).bytes();
    RunOptions options;
    options.pipe = test::Pipe::Stdin;  // its second record comes only when the pipe closes
    const std::string piped = drive(2).bytes();
    // As with the signals, half of the second record is missing. The run blocks in its last input,
    // after it has looked up its output folder and before it can put the document in place.
    options.piped_bytes = piped.substr(0, piped.size() - 4);
    options.hold_pipe_open = true;
    // Called while the run waits. The rename changes only the path: a program that kept the folder
    // open still reaches it, while one that went back to the name "sub" would find nothing.
    options.meanwhile = [&] { fs::rename(dir_ / "sub", dir_ / "moved"); };
    if (const char *why = test::not_on_this_system(options, Stdout::File))
        GTEST_SKIP() << why;
    test::write_file(dir_ / "d.trk", d);
    fs::create_directory(dir_ / "sub");
    // The CSV goes to "sub/out.csv", a path that no longer exists at the end of the run.
    Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_,
                                 {"-d", "wgs84", "-f", "csv", "-o", "sub/out.csv", "d.trk", "-"},
                                 Stdout::File, options);
    // A file that ends early is only worth a warning, so the run succeeds with the point it has.
    EXPECT_EQ(r.status, 0);
    // The half record is not counted as a point: 2 promised, 1 held.
    EXPECT_EQ(r.err, "navlog-export: -: header counts 2 points, file holds 1\n");
    // The old path must not come back: the program may not make the folder anew to have a place
    // for its file.
    EXPECT_FALSE(fs::exists(dir_ / "sub"));
    // Only out.csv may be there: the move must not leave the temporary file in the folder either.
    EXPECT_EQ(entries_below(dir_ / "moved"), 1u) << "a temporary file was left behind";
    // The piped track is number 2 and is listed under "-", with its first point only.
    EXPECT_EQ(test::read_file(dir_ / "moved" / "out.csv"),
              CSV_HEAD + "d.trk,1,35.6750000,139.7750000,1\r\n-,1,35.6750000,139.7750000,2\r\n");
}

// A link to an input that appears while the target is looked up never
// makes the input replaced: what is checked is the very file that is
// replaced. Made right after the first look-up, the link is what the
// check finds, and the run is refused; made after the look-up that the
// check and the replacement go by, it is itself replaced.
struct RaceCase {
    const char *name;
    // Text and not a number, because it is passed on as the value of an environment variable.
    const char *after;  // look-ups that find nothing before the link appears
    int status;
    const char *err;
    // Whether out.gpx is still the link afterwards. It is when the run was refused, and it is not
    // when the rename put the document in its place.
    bool link_stays;
};

// The two rows set the link on either side of the look-up that decides. In the second the program
// succeeds without a message: it found no such file, and the rename replaces the link itself, not
// the track that the link names.
const RaceCase RACE_CASES[] = {
    {"before the check", "0", 1,
     "navlog-export: out.gpx: is the input d.trk as well; nothing written\n", true},
    {"after the check", "1", 0, "", false},
};

void PrintTo(const RaceCase &c, std::ostream *os) {
    *os << c.name;
}

class ExportRace : public test::TempFolderTest, public testing::WithParamInterface<RaceCase> {};

TEST_P(ExportRace, AnInputLinkedInMeanwhileIsNotReplaced) {
#ifdef NAVLOG_RACE_PRELOAD
    const RaceCase &c = GetParam();
    const std::string d = drive(1).bytes();
    test::write_file(dir_ / "d.trk", d);
    RunOptions options;
    // The preloaded library makes a link called out.gpx to d.trk, after as many look-ups as the
    // row says. It acts inside the exporter's process, so the moment is exact, and no second
    // process has to win a race.
    options.environment = {{"LD_PRELOAD", NAVLOG_RACE_PRELOAD},
                           {"NAVLOG_RACE_NAME", "out.gpx"},
                           {"NAVLOG_RACE_TARGET", "d.trk"},
                           {"NAVLOG_RACE_AFTER", c.after},
                           // The sanitizers' runtime need not come first.
                           {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=1"}};
    // Nothing called out.gpx exists when the program starts; only d.trk is in the folder.
    Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_,
                                 {"-d", "wgs84", "-o", "out.gpx", "d.trk"}, Stdout::File, options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    // Holds in both rows, and is the point of the test: whatever becomes of the link, the track
    // keeps its bytes.
    EXPECT_EQ(test::read_file(dir_ / "d.trk"), d);
    if (c.link_stays) {
        EXPECT_TRUE(fs::is_symlink(dir_ / "out.gpx"));
    } else {
        // Looked at without following a link; otherwise a link to d.trk would pass for a plain
        // file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / "out.gpx")));
        // Five bytes are enough to tell the new document from the track's own bytes.
        EXPECT_EQ(test::read_file(dir_ / "out.gpx").substr(0, 5), "<?xml");
    }
#else
    GTEST_SKIP() << "a preloaded library is for POSIX systems";
#endif
}

INSTANTIATE_TEST_SUITE_P(Links, ExportRace, testing::ValuesIn(RACE_CASES), test::ByRowName());

// Once the new file has its name, the folder is flushed to the disk, so
// that the name outlasts a power cut; strace shows the calls.
TEST_F(ExportRun, SyncsTheFolderAfterTheRename) {
    if (test::ON_WINDOWS)
        GTEST_SKIP() << "MoveFileEx writes through on Windows";
    test::write_file(dir_ / "d.trk", drive(1).bytes());
    RunOptions options;
    // LeakSanitizer cannot work under ptrace; the sanitizer build's other
    // checks still do.
    options.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};
    // -f follows child processes, -y prints the path behind each descriptor, and -o keeps the
    // trace out of the program's own output. Only fsync and the forms of rename are traced, so the
    // text searched below is short.
    Result r = test::run_program("strace", dir_,
                                 {"-f", "-y", "-o", "trace.txt", "-e",
                                  "trace=fsync,rename,renameat,renameat2", NAVLOG_EXPORT_PATH, "-o",
                                  "out.gpx", "d.trk"},
                                 Stdout::File, options);
    // Not every machine has strace or allows tracing; the helper gives the reason, or an empty
    // text when the run counts.
    if (std::string why = test::strace_missing(r); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_EQ(r.status, 0);
    std::string trace = test::read_file(dir_ / "trace.txt");
    // Matches renameat and renameat2 too, whose names begin alike, so the test does not depend on
    // which of them the program calls.
    std::size_t renamed = trace.find("rename");
    ASSERT_NE(renamed, std::string::npos) << trace;
    // The search starts at the rename. The flush of the document's own bytes comes before it and
    // must not count.
    EXPECT_NE(trace.find("fsync(", renamed), std::string::npos) << trace;
    // With -y the call reads like fsync(5</folder>) = 0, so this demands that the folder itself
    // was flushed, after the rename and with success. The path is made canonical because strace
    // shows it with links resolved.
    EXPECT_NE(trace.find("<" + fs::canonical(dir_).string() + ">) = 0", renamed), std::string::npos)
        << trace;
}

// A read that fails, as on a failing disc, is no end of the file: the
// track ends with the points read before it, the message names the file,
// the next file is exported all the same, and the status is 1. The second
// read of the points fails; 6,000 points take more than one.
TEST_F(ExportRun, AFailedReadEndsThatTrackWithAMessage) {
    // At 8 bytes a point, 6000 points are 48000 bytes.
    test::write_file(dir_ / "big.trk", long_drive(6000).bytes());
    test::write_file(dir_ / "d.trk", drive().bytes());
    const std::vector<std::string> args = {"-f", "csv", "big.trk", "d.trk"};
    // The 3 picks the read of big.trk that fails, so the points of an earlier read are already in
    // hand. Reads of d.trk are left alone.
    Result r = test::run_with_failing_read(NAVLOG_EXPORT_PATH, dir_, "big.trk", 3, args);
    if (std::string why = test::strace_missing(r); !why.empty())
        GTEST_SKIP() << why;
    // The same arguments without a fault. Its output is the measure, so the test need not know how
    // many points one read brings.
    Result whole = test::run_program(NAVLOG_EXPORT_PATH, dir_, args, Stdout::File);
    ASSERT_EQ(whole.status, 0);
    EXPECT_EQ(r.status, 1);
    // One message only: the shortened track must not also be reported as a file that holds fewer
    // points than its header counts.
    EXPECT_EQ(r.err, "navlog-export: big.trk: Input/output error\n");
    // The first file's lines up to the failure, then every line of the
    // second, as the whole document has them.
    const std::size_t cut = r.out.find("\nd.trk,") + 1;
    // Where the first row of d.trk begins in the whole document; "cut" is the same place in the
    // shortened one. The leading line feed keeps the match to the start of a row. If the text were
    // not found, npos + 1 would wrap to 0, which the next check refuses for "cut".
    const std::size_t second = whole.out.find("\nd.trk,") + 1;
    // With no row of big.trk at all, d.trk would begin right behind the heading and cut would
    // equal its size.
    ASSERT_GT(cut, CSV_HEAD.size()) << "no point before the failure";
    // Proves that the fault took effect; otherwise both documents would be equal and the test
    // would show nothing.
    EXPECT_LT(cut, second) << "no point lost to the failure";
    EXPECT_TRUE(test::same_bytes(r.out.substr(0, cut), whole.out.substr(0, cut)));
    // Equal to the last byte, the track number 2 included: the broken file still counts as track
    // 1.
    EXPECT_TRUE(test::same_bytes(r.out.substr(cut), whole.out.substr(second)));
}

// A grid that cannot be read, as on a failing disk, ends the run before
// anything is written: without it, every position would be less exact.
TEST_F(ExportRun, AGridThatFailsToBeReadEndsTheRun) {
    test::write_file(dir_ / "g.par", TKY2JGD);
    test::write_file(dir_ / "d.trk", drive().bytes());
    // The very first read of the grid fails. The track beside it is good, so only the grid can end
    // the run.
    Result r = test::run_with_failing_read(NAVLOG_EXPORT_PATH, dir_, "g.par", 1,
                                           {"--grid", "g.par", "d.trk"});
    if (std::string why = test::strace_missing(r); !why.empty())
        GTEST_SKIP() << why;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "navlog-export: g.par: Input/output error; nothing written\n");
    // Standard output stays empty: not even the beginning of a document may come out before the
    // grid has been read.
    EXPECT_EQ(r.out, "");
}

// Where no temporary file can be made beside the target, the message says
// so and how to go on; the file is not written in place.
TEST_F(ExportRun, NamesAFolderWhereNoTemporaryFileCanBeMade) {
    if (test::ON_WINDOWS)
        GTEST_SKIP() << "a read-only folder on Windows still takes new files";
    test::write_file(dir_ / "d.trk", drive().bytes());
    test::write_file(dir_ / "ro/file.gpx", "old");
    fs::permissions(dir_ / "ro/file.gpx", fs::perms::all);
    fs::permissions(dir_ / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    RunOptions options;
    options.without_override = true;
    Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_, {"-o", "ro/file.gpx", "d.trk"},
                                 Stdout::File, options);
    // A file not there yet would be a new file in place as well.
    Result fresh = test::run_program(NAVLOG_EXPORT_PATH, dir_, {"-o", "ro/new.gpx", "d.trk"},
                                     Stdout::File, options);
    fs::permissions(dir_ / "ro", fs::perms::owner_all);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "navlog-export: ro/file.gpx: cannot make a temporary file in ro/: Permission "
                     "denied; to write the file in place, write to standard output and redirect "
                     "it there\n");
    EXPECT_EQ(test::read_file(dir_ / "ro/file.gpx"), "old");
    EXPECT_EQ(fresh.status, 1);
    EXPECT_EQ(
        fresh.err,
        "navlog-export: ro/new.gpx: cannot make a temporary file in ro/: Permission denied\n");
    EXPECT_FALSE(fs::exists(dir_ / "ro/new.gpx"));
}

// A file that its mode keeps from being written is left as it is, as a
// shell's redirection would leave it, though its folder takes new files.
// A link at the target's name in a folder that every user may write to
// (/tmp, a shared folder), made there by another user, is not followed:
// it would send the document over a file of this user's. A link of the
// user's own there is followed as anywhere.
#ifdef _WIN32
TEST(ExportShared, ALinkOfAnotherUserIsNotFollowed) {
    GTEST_SKIP() << "POSIX owners and sticky folders";
}
#else
TEST_F(ExportRun, ALinkOfAnotherUserIsNotFollowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a link of another user's is made by root alone";
    test::write_file(dir_ / "d.trk", drive().bytes());
    test::write_file(dir_ / "notes.txt", "notes");
    fs::create_directory(dir_ / "shared");
    fs::permissions(dir_ / "shared", fs::perms::all | fs::perms::sticky_bit);
    fs::create_symlink("../notes.txt", dir_ / "shared/d-map.html");
    ASSERT_EQ(::lchown((dir_ / "shared/d-map.html").c_str(), 65534, 65534), 0);
    Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_,
                                 {"-f", "html", "-o", "shared/d-map.html", "d.trk"}, Stdout::File);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "navlog-export: shared/d-map.html: is a link that another user made in a "
                     "shared folder; it is not followed\n");
    EXPECT_EQ(test::read_file(dir_ / "notes.txt"), "notes");
    EXPECT_TRUE(fs::is_symlink(dir_ / "shared/d-map.html"));
    ASSERT_EQ(::lchown((dir_ / "shared/d-map.html").c_str(), 0, 0), 0);
    r = test::run_program(NAVLOG_EXPORT_PATH, dir_,
                          {"-f", "html", "-o", "shared/d-map.html", "d.trk"}, Stdout::File);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(test::read_file(dir_ / "notes.txt"), "notes");
}
#endif

// A file that its mode keeps from being written is left as it is, as a
// shell's redirection would leave it, though its folder takes new files.
TEST_F(ExportRun, LeavesAReadOnlyFileAsItIs) {
    test::write_file(dir_ / "d.trk", drive().bytes());
    test::write_file(dir_ / "file.gpx", "old");
    // The folder stays writable, so a rename over the file would succeed. Only a look at the
    // file's own mode can make the program refuse.
    fs::permissions(dir_ / "file.gpx", fs::perms::owner_read);
    RunOptions options;
    // Needed for root, who could write the file in spite of its mode; Windows runs without this
    // option.
    options.without_override = !test::ON_WINDOWS;
    Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_, {"-o", "file.gpx", "d.trk"},
                                 Stdout::File, options);
    // The mode is put back at once, so the file can be read below and removed with the folder.
    fs::permissions(dir_ / "file.gpx", fs::perms::owner_all);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, test::with_line_ends("navlog-export: file.gpx: Permission denied\n"));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(test::read_file(dir_ / "file.gpx"), "old");
    // d.trk and file.gpx, as before the run.
    EXPECT_EQ(entries_below(dir_), 2u) << "a temporary file was left behind";

    // A read-only input, as a track file copied from a disc is, is named
    // as the input it is.
    fs::permissions(dir_ / "d.trk", fs::perms::owner_read);
    // Input and output are now the same read-only file, and both reasons to refuse apply. The
    // check for the input has to come first: "Permission denied" would invite the user to make the
    // track writable and try again.
    r = test::run_program(NAVLOG_EXPORT_PATH, dir_, {"-o", "d.trk", "d.trk"}, Stdout::File,
                          options);
    fs::permissions(dir_ / "d.trk", fs::perms::owner_all);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, test::with_line_ends(
                         "navlog-export: d.trk: is the input d.trk as well; nothing written\n"));
    // The bytes are built anew from the fixture, so this compares with what was written at the
    // start and not with a copy read back.
    EXPECT_EQ(test::read_file(dir_ / "d.trk"), drive().bytes());
}

#ifdef _WIN32
TEST_F(ExportRun, TheReplacedFileKeepsItsModeAndOwner) {
    // Keeps the test's name in the list on Windows.
    GTEST_SKIP() << "POSIX file modes and owners";
}
#else
// A replaced file keeps its mode, and its owner and group as far as the
// user may give them (root may give both); a new one gets what the umask
// leaves.
TEST_F(ExportRun, TheReplacedFileKeepsItsModeAndOwner) {
    test::write_file(dir_ / "d.trk", drive().bytes());
    test::write_file(dir_ / "old.gpx", "old");
    const std::string old_path = (dir_ / "old.gpx").string();
    // 0640 is neither the 0600 that a temporary file commonly starts with nor the 0644 that a
    // umask of 022 leaves, so it can only have been taken over from the old file.
    ASSERT_EQ(::chmod(old_path.c_str(), 0640), 0);
    const bool root = ::geteuid() == 0;
    // Only root may give a file to another user. For anyone else the test covers the mode alone.
    if (root) {
        ASSERT_EQ(::chown(old_path.c_str(), 65534, 65534), 0);
    }
    // One name exists and one does not, so the same command is tried on both paths: replacing and
    // creating.
    for (const char *name : {"old.gpx", "new.gpx"}) {
        Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_, {"-o", name, "d.trk"}, Stdout::File);
        EXPECT_EQ(r.status, 0) << r.err;
    }
    struct stat st;
    ASSERT_EQ(::stat(old_path.c_str(), &st), 0);
    // 07777 keeps the permission bits with set-user-ID, set-group-ID and the sticky bit, and drops
    // the file type that st_mode holds as well.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
    // umask can be read only by setting it, so it is set to 0 and put back by the next call. No
    // file may be made between the two.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ASSERT_EQ(::stat((dir_ / "new.gpx").c_str(), &st), 0);
    // With a umask of 022 this is 0644. A temporary file's stricter mode must not remain on the
    // finished document.
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}
#endif

// A warning meant for a closed standard error must not land in the file
// that holds the points back, nor anywhere in the document.
TEST_F(ExportRun, AClosedStandardErrorTakesNoFile) {
    RunOptions closed;
    // A new descriptor gets the lowest free number. With 2 closed, the next file the program opens
    // would become its standard error, and each warning would be written into that file.
    closed.stderr_closed = true;
    if (const char *why = test::not_on_this_system(closed, Stdout::File))
        GTEST_SKIP() << why;
    // The header of 144 bytes and two records of 8, against a count of 3: this file is there to
    // cause a warning.
    test::write_file(dir_ / "cut.trk", drive(3).bytes().substr(0, 144 + 16));
    // Long enough that its points go to the spool's temporary file, the one that would take the
    // closed descriptor.
    test::write_file(dir_ / "long.trk", long_drive(12000).bytes());
    const std::vector<std::string> args{"-f", "kml", "cut.trk", "long.trk"};
    // First with standard error open. This run shows that the warning really is given and provides
    // the document to compare with.
    Result shown = test::run_program(NAVLOG_EXPORT_PATH, dir_, args, Stdout::File);
    ASSERT_EQ(shown.status, 0);
    ASSERT_EQ(shown.err, test::with_line_ends(
                             "navlog-export: cut.trk: header counts 3 points, file holds 2\n"));
    Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_, args, Stdout::File, closed);
    EXPECT_EQ(r.status, 0);
    // A warning that had slipped into the held points would change the document's bytes.
    EXPECT_TRUE(test::same_bytes(r.out, shown.out));
    EXPECT_EQ(r.err, "");
}

TEST_F(ExportRun, HelpGoesToStandardOutput) {
    Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_, {"--help"}, Stdout::File);
    EXPECT_EQ(r.status, 0);
    // Found at position 0, so the usage line is the very first thing printed.
    EXPECT_EQ(r.out.rfind("Usage: navlog-export [OPTIONS] FILE...\n", 0), 0u);
    EXPECT_EQ(r.err, "");
    // Within a terminal of 80 columns: each character one column wide.
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(
            std::count_if(line.begin(), line.end(),
                          [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }),
            80)
            << line;
}

// Windows has no shell that expands a pattern: there the exporter does it
// as a Unix shell would. Elsewhere a pattern that reaches the program is a
// name like any other. Windows' own search matches c.trkx to "*.trk" by
// its short 8.3 name, which ends in .TRK and which no user sees.
TEST_F(ExportRun, ExpandsPatternsWhereNoShellDoes) {
    const std::string one = drive(1).bytes();
    // Besides the two that should match there is one of each kind that must not: another
    // extension, a longer one, a hidden name and a file in a folder below.
    for (const char *name : {"b.trk", "A.TRK", "c.txt", "c.trkx", ".hidden.trk", "sub/x.trk"})
        test::write_file(dir_ / name, one);
    // Passed without a shell, so the patterns reach the program as they stand. The last one
    // matches nothing on either system.
    Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_,
                                 {"-f", "csv", "-d", "wgs84", "*.trk", "sub/?.trk*", "none*.trk"},
                                 Stdout::File);
    // The same on both systems: a pattern without a match stays a name, and no file of that name
    // exists.
    EXPECT_EQ(r.status, 1);
    if (test::ON_WINDOWS) {
        // The matches are sorted without regard to the order in which the files were made, and
        // case is ignored in the extension. c.trkx and .hidden.trk are missing, as is sub/x.trk
        // from the first pattern; it comes from the second.
        EXPECT_EQ(r.out, CSV_HEAD + "A.TRK,1,35.6750000,139.7750000,1\r\n"
                                    "b.trk,1,35.6750000,139.7750000,2\r\n"
                                    "sub/x.trk,1,35.6750000,139.7750000,3\r\n");
        EXPECT_EQ(r.err, test::with_line_ends("navlog-export: none*.trk: No such file or "
                                              "directory\n"));
    } else {
        // No track was read, so the heading stands alone, and each pattern is reported by itself
        // as a missing file.
        EXPECT_EQ(r.out, CSV_HEAD);
        EXPECT_EQ(r.err, "navlog-export: *.trk: No such file or directory\n"
                         "navlog-export: sub/?.trk*: No such file or directory\n"
                         "navlog-export: none*.trk: No such file or directory\n");
    }
}

// The zip's map maker makes one map page of the track files dropped onto
// it, beside the first and named after it. Explorer starts it with their
// full names, each quoted only where it holds a space: a name with "&" or
// "^" and no space is one file all the same, and runs nothing.
TEST_F(ExportRun, TheMapMakerMakesAPageOfTheDroppedFiles) {
#ifndef NAVLOG_MAP_MAKER
    GTEST_SKIP() << "the map maker is the Windows build's";
#else
    const fs::path tools = dir_ / "My Tools";
    fs::create_directories(tools);
    fs::copy_file(test::utf8_path(NAVLOG_MAP_MAKER), tools / test::utf8_path("地図を作る.exe"));
    fs::copy_file(test::utf8_path(NAVLOG_EXPORT_PATH), tools / "navlog-export.exe");
    TrackFixture second = drive();
    second.data_name = test::to_sjis("二本目");
    auto utf8 = [](const fs::path &p) {
        std::u8string u = p.u8string();
        return std::string(u.begin(), u.end());
    };
    const std::string maker = utf8(tools / test::utf8_path("地図を作る.exe"));
    // Set here, it reaches the map maker, which then opens no browser.
    _putenv("NAVLOG_NO_BROWSER=1");
    struct Drop {
        const char *name;
        std::vector<std::string> files;  // in the folder, the first named "皇居"
        std::string page;
    } drops[] = {
        {"in folders whose names hold spaces",
         {"my drives 軌跡/first drive.trk", "my drives 軌跡/second.trk"},
         "my drives 軌跡/first drive-map.html"},
        {"a name with & and ^ and no space",
         {"drops/drive&home^2.trk", "drops/second.trk"},
         "drops/drive&home^2-map.html"},
    };
    for (const Drop &d : drops) {
        SCOPED_TRACE(d.name);
        std::vector<std::string> paths;
        for (const std::string &f : d.files) {
            test::write_file(dir_ / test::utf8_path(f),
                             paths.empty() ? drive().bytes() : second.bytes());
            paths.push_back(utf8((dir_ / test::utf8_path(f)).make_preferred()));
        }
        test::RunOptions options;
        options.as_explorer_drops = true;
        Result r = test::run_program(maker.c_str(), dir_, paths, Stdout::File, options);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        const fs::path page = dir_ / test::utf8_path(d.page);
        ASSERT_TRUE(fs::exists(page)) << r.out << r.err;
        std::string html = test::read_file(page);
        EXPECT_NE(html.find("\"name\": \"皇居\""), std::string::npos);
        EXPECT_NE(html.find("\"name\": \"二本目\""), std::string::npos);
    }
    // A dropped folder gives its track files and those of the folders
    // within, in the order of their paths, and names the page beside it; a
    // note dropped or found with them is left out with a word, and so is a
    // folder without track files. Without a track file, there is no map.
    auto named = [&](const char *name) {
        TrackFixture t = drive();
        t.data_name = test::to_sjis(name);
        return t.bytes();
    };
    test::write_file(dir_ / "DVD/b.trk", named("三"));
    test::write_file(dir_ / "DVD/A.TRK", named("二"));
    test::write_file(dir_ / "DVD/2003/c.trk", named("一"));
    test::write_file(dir_ / "DVD/notes.txt", "a note, not named as a track file");
    test::write_file(dir_ / "DVD/bad.trk", "not a track");
    test::write_file(dir_ / "mixed/notes.txt", "not a track");
    test::write_file(dir_ / "mixed/drive.trk", named("四"));
    fs::create_directories(dir_ / "mixed/empty");
    auto path = [&](const char *name) { return utf8((dir_ / name).make_preferred()); };
    auto left_out = [](const std::string &name, const char *japanese, const char *english) {
        return "地図に入れません (" + std::string(japanese) + "): " + name + "\r\nLeft out (" +
               english + "): " + name + "\r\n";
    };
    const char *NO_TRACK[] = {"軌跡ファイルではありません", "not a track file"};
    test::RunOptions dropped;
    dropped.as_explorer_drops = true;
    Result folder = test::run_program(maker.c_str(), dir_, {path("DVD")}, Stdout::File, dropped);
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, left_out(path("DVD/bad.trk"), NO_TRACK[0], NO_TRACK[1]));
    std::string html = test::read_file(dir_ / "DVD-map.html");
    std::size_t one = html.find("\"name\": \"一\""), two = html.find("\"name\": \"二\""),
                three = html.find("\"name\": \"三\"");
    EXPECT_TRUE(one < two && two < three && three != std::string::npos) << html;
    // More tracks, under long names, than one command line of Windows
    // holds (32,767 characters): 300 of some 160.
    const std::string long_name(150, 'n');
    for (int n = 0; n < 300; ++n)
        test::write_file(dir_ / "many" / (long_name + std::to_string(n) + ".trk"), drive().bytes());
    Result many = test::run_program(maker.c_str(), dir_, {path("many")}, Stdout::File, dropped);
    EXPECT_EQ(many.status, 0) << many.err;
    std::string many_html = test::read_file(dir_ / "many-map.html");
    std::size_t tracks = 0;
    for (std::size_t at = 0; (at = many_html.find("\"name\": \"皇居\"", at)) != std::string::npos;
         ++at)
        ++tracks;
    EXPECT_EQ(tracks, 300u);
    Result mixed =
        test::run_program(maker.c_str(), dir_,
                          {path("mixed/notes.txt"), path("mixed/empty"), path("mixed/drive.trk")},
                          Stdout::File, dropped);
    EXPECT_EQ(mixed.status, 1);
    EXPECT_EQ(mixed.err,
              left_out(path("mixed/notes.txt"), NO_TRACK[0], NO_TRACK[1]) +
                  left_out(path("mixed/empty"), "フォルダーに軌跡ファイル (.trk) がありません",
                           "no track file (.trk) in the folder"));
    EXPECT_NE(test::read_file(dir_ / "mixed/drive-map.html").find("\"name\": \"四\""),
              std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "mixed/notes-map.html"));
    // A track cut short is on the map, and navlog-export's word about it
    // comes through the map maker.
    const std::string whole = drive().bytes();
    test::write_file(dir_ / "cut/drive.trk", whole.substr(0, whole.size() - 8));
    Result cut =
        test::run_program(maker.c_str(), dir_, {path("cut/drive.trk")}, Stdout::File, dropped);
    EXPECT_EQ(cut.status, 0);
    EXPECT_NE(cut.err.find("drive.trk: header counts 2 points, file holds 1\r\n"
                           "上の英語のメッセージの意味は「はじめにお読みください.txt」の"
                           "「navlog-export のメッセージ」にあります。\r\n"),
              std::string::npos)
        << cut.err;
    EXPECT_TRUE(fs::exists(dir_ / "cut/drive-map.html"));
    Result no_track =
        test::run_program(maker.c_str(), dir_, {path("mixed/notes.txt")}, Stdout::File, dropped);
    EXPECT_EQ(no_track.status, 1);
    EXPECT_NE(no_track.err.find("ドラッグしたものの中に軌跡ファイル (.trk) がありません。\r\n"
                                "None of the dropped files is a track file.\r\n"),
              std::string::npos)
        << no_track.err;

    // Without a file, or with one that cannot be exported, it says so and
    // fails; with no console of its own, it waits for no key.
    Result none = test::run_program(maker.c_str(), dir_, {}, Stdout::File);
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "軌跡ファイル (.trk) をこのファイルの上にドラッグしてください。\r\n"
                        "Drop one or more track files onto this file.\r\n");
    const fs::path missing = (dir_ / "drops" / "none.trk").make_preferred();
    Result failed = test::run_program(maker.c_str(), dir_, {utf8(missing)}, Stdout::File);
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("none.trk: No such file or directory"), std::string::npos)
        << failed.err;
    EXPECT_FALSE(fs::exists(dir_ / "drops" / "none-map.html"));
    // A folder that is not there is no folder that refuses the page: the
    // page goes nowhere else.
    const fs::path nowhere = (dir_ / "gone" / "none.trk").make_preferred();
    Result gone = test::run_program(maker.c_str(), dir_, {utf8(nowhere)}, Stdout::File);
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.err.find("Documents"), std::string::npos) << gone.err;
    // A name is a file even where it begins with "-", as one typed in a
    // console may.
    test::write_file(dir_ / "-d.trk", drive().bytes());
    Result dash = test::run_program(maker.c_str(), dir_, {"-d.trk"}, Stdout::File);
    EXPECT_EQ(dash.status, 0) << dash.err;
    EXPECT_TRUE(fs::exists(dir_ / "-d-map.html"));
    _putenv("NAVLOG_NO_BROWSER=");
#endif
}

// Without --grid, TKY2JGD.par is looked for in navlog/ of XDG_DATA_HOME,
// then of each of XDG_DATA_DIRS; "--grid none" leaves it unused.
TEST_F(ExportRun, FindsTheGridWhereTheXdgDirectoriesSay) {
    test::write_file(dir_ / "d.trk", drive().bytes());
    test::write_file(dir_ / "second/navlog/TKY2JGD.par", TKY2JGD);
    const std::string moved = CSV_HEAD + "d.trk,1,35.6781944,139.7717361,1\r\n"
                                         "d.trk,2,35.6906944,139.7842361,1\r\n";
    const std::string by_epsg = CSV_HEAD + "d.trk,1,35.6782398,139.7717656,1\r\n"
                                           "d.trk,2,35.6907387,139.7842640,1\r\n";
    struct Lookup {
        const char *name;
        std::vector<std::string> args;
        std::string data_home, data_dirs, out;
    } lookups[] = {
        {"found in a later XDG_DATA_DIRS entry", {}, "home", "relative:first:second", moved},
        {"found, and named by -o", {"-o", "second/navlog/TKY2JGD.par"}, "second", "none", ""},
        {"found in XDG_DATA_HOME", {}, "second", "none", moved},
        {"not where the variables say", {}, "home", "first", by_epsg},
        {"--grid none", {"--grid", "none"}, "second", "second", by_epsg},
    };
    for (const Lookup &l : lookups) {
        RunOptions options;
        auto absolute = [&](const std::string &dirs) {
            std::string out;
            for (std::size_t at = 0; at <= dirs.size();) {
                std::size_t end = std::min(dirs.find(':', at), dirs.size());
                std::string entry = dirs.substr(at, end - at);
                out += (out.empty() ? "" : ":") +
                       (entry == "relative" ? entry : (dir_ / entry).string());
                at = end + 1;
            }
            return out;
        };
        options.environment = {{"XDG_DATA_HOME", absolute(l.data_home)},
                               {"XDG_DATA_DIRS", absolute(l.data_dirs)}};
        if (const char *why = test::not_on_this_system(options, Stdout::File))
            GTEST_SKIP() << why;
        std::vector<std::string> args{"-f", "csv"};
        args.insert(args.end(), l.args.begin(), l.args.end());
        args.push_back("d.trk");
        Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_, args, Stdout::File, options);
        EXPECT_TRUE(test::same_bytes(r.out, l.out)) << l.name;
        if (l.out.empty()) {
            EXPECT_EQ(r.status, 1) << l.name;
            EXPECT_EQ(r.err, test::with_line_ends("navlog-export: second/navlog/TKY2JGD.par: is "
                                                  "the grid " +
                                                  (dir_ / "second/navlog/TKY2JGD.par").string() +
                                                  " as well; nothing written\n"));
            EXPECT_EQ(test::read_file(dir_ / "second/navlog/TKY2JGD.par"), TKY2JGD);
        } else {
            EXPECT_EQ(r.status, 0) << l.name;
        }
    }
}

// A document on standard output whose held part is lost, as its temporary
// file meets the limit of a file's size, still ends as an XML document
// does: each element closed, what was lost said. The limit is the
// exporter's alone: its standard output is a pipe.
TEST_F(ExportRun, ADocumentThatLostItsHeldPartStillCloses) {
    if (test::ON_WINDOWS)
        GTEST_SKIP() << "the limit of a file's size is POSIX's";
    test::write_file(dir_ / "long.trk", long_drive(12000).bytes());
    for (const char *format : {"gpx", "kml"}) {
        Result r = test::run_program(
            "bash", dir_,
            {"-c", "(ulimit -f 32; trap '' XFSZ; exec \"$0\" -f \"$1\" long.trk) | cat",
             NAVLOG_EXPORT_PATH, format},
            Stdout::File);
        EXPECT_EQ(r.err, "navlog-export: a temporary file that held part of the document "
                         "failed: File too large\n")
            << format;
        test::write_file(dir_ / "document.xml", r.out);
        Result xmllint =
            test::run_program("xmllint", dir_, {"--noout", "document.xml"}, Stdout::File);
        if (xmllint.status == 127)
            GTEST_SKIP() << test::reader_missing("xmllint");
        EXPECT_EQ(xmllint.status, 0) << format << ": " << xmllint.err;
    }
}

// A page past 50 MB is written whole, with a warning that says how big it
// is: here 80 tracks of 65,535 points, each 8 km from the one before.
TEST_F(ExportRun, WarnsOfALargeMapPage) {
    // The track goes back and forth between two places. 1600 units are 1/18 of a degree on each
    // axis, which makes the step of about 8 km.
    std::vector<test::Record> records;
    for (std::uint32_t i = 0; i < 65535; ++i)
        records.push_back(i % 2 == 0 ? test::Record{1027440, 1011744}
                                     : test::Record{1027440 + 1600, 1011744 + 1600});
    // 65535 is the largest number the 16-bit count can hold.
    test::write_file(dir_ / "far.trk", with_records(records, 65535).bytes());
    std::vector<std::string> args{"-f", "html", "-o", "page.html"};
    // One file named 80 times gives 80 tracks, so 5,242,800 points come from a single small
    // fixture.
    args.insert(args.end(), 80, "far.trk");
    Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_, args, Stdout::File);
    EXPECT_EQ(r.status, 0);
    // The size is read from the page and not fixed here, so a change to the page's own text does
    // not break the test as long as it stays over the limit.
    std::uintmax_t size = fs::file_size(dir_ / "page.html");
    EXPECT_GT(size, 50'000'000u);
    // The division drops the remainder: 50,999,999 bytes would be reported as 50 MB.
    EXPECT_EQ(r.err, test::with_line_ends("navlog-export: the map page is " +
                                          std::to_string(size / 1'000'000) +
                                          " MB: a browser may open it slowly, or not at all; "
                                          "fewer tracks to a page keep it quick\n"));
}

// The base map of --tiles and its credit reach the page as they were given.
TEST_F(ExportRun, MapPageTakesTheTilesAndTheirCredit) {
    test::write_file(dir_ / "d.trk", drive().bytes());
    Result r =
        test::run_program(NAVLOG_EXPORT_PATH, dir_,
                          {"-f", "html", "--tiles", "https://{s}.t.example/{z}/{x}/{y}{r}.png",
                           "--attribution", "© T & <co>", "d.trk"},
                          Stdout::File);
    // Fatal, with the message shown, since the page is searched next.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("{\"tiles\": \"https://{s}.t.example/{z}/{x}/{y}{r}.png\",\n"
                         " \"attribution\": {\"text\": \"© T \\u0026 \\u003cco\\u003e\", "
                         "\"link\": null},"),
              std::string::npos);
}

// The documents of the sample and of small fixtures in every format.
std::vector<std::pair<std::string, std::string>> exported(const fs::path &dir, const char *format) {
    // Tracks with two points, one and none, so that each form of geometry is among the documents.
    test::write_file(dir / "d.trk", drive().bytes());
    test::write_file(dir / "one.trk", drive(1).bytes());
    test::write_file(dir / "none.trk", drive(0).bytes());
    std::vector<std::pair<std::string, std::string>> documents;
    // The arguments are taken by value, as the options are put in front of them below. The four
    // sets are the sample, a single track, three tracks together and a track without points.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {NAVLOG_SAMPLE}, {"d.trk"}, {"d.trk", "one.trk", "none.trk"}, {"none.trk"}}) {
        // The text for messages is built before -f is added, so a failure names only the files.
        std::string shown;
        for (const auto &a : args)
            shown += " " + a;
        args.insert(args.begin(), {"-f", format});
        Result r = test::run_program(NAVLOG_EXPORT_PATH, dir, args, Stdout::File);
        EXPECT_EQ(r.status, 0) << shown;
        // Each document is kept with the files it came from; the callers do not run the exporter
        // again.
        documents.emplace_back(shown, r.out);
    }
    return documents;
}

// Why a test with a reader is skipped when the reader does not start: the
// readers are Linux programs, and the Windows build's documents are the
// same bytes as the Linux build's, which its tests give them.
void expect_valid(const fs::path &dir, const char *format, const char *schema) {
    // GTEST_SKIP and failures that are fatal return only from this function. The tests that call
    // it do nothing afterwards, so the skip stands for them as a whole.
    const std::string schema_dir = NAVLOG_SCHEMA_DIR;
    if (schema_dir.empty())
        GTEST_SKIP() << "NAVLOG_SCHEMA_DIR is not set";
    for (const auto &[args, document] : exported(dir, format)) {
        // The same name is written again for each document, so one is checked at a time and a
        // failure belongs to the arguments shown with it.
        test::write_file(dir / "document.xml", document);
        Result r = test::run_program(
            "xmllint", dir, {"--noout", "--schema", schema_dir + "/" + schema, "document.xml"},
            Stdout::File);
        // 127 is the shell's status for a program that was not found; any other failure is a real
        // one.
        if (r.status == 127)
            GTEST_SKIP() << test::reader_missing("xmllint");
        EXPECT_EQ(r.status, 0) << args << "\n" << r.err;
    }
}

TEST_F(ExportRun, GpxValidatesAgainstItsSchema) {
    // The schema's name is looked up in NAVLOG_SCHEMA_DIR, without a download.
    expect_valid(dir_, "gpx", "gpx11.xsd");
}

TEST_F(ExportRun, KmlValidatesAgainstItsSchema) {
    expect_valid(dir_, "kml", "ogckml22.xsd");
}

// gpsbabel reads the tracks back with the points that the CSV holds, to its
// six decimals, in its own CSV with CR LF line ends.
TEST_F(ExportRun, GpsbabelReadsTheSamePointsBack) {
    // Run without -d, like the two documents below: the CSV and the documents must go through the
    // same transformation for their positions to agree.
    Result csv =
        test::run_program(NAVLOG_EXPORT_PATH, dir_, {"-f", "csv", NAVLOG_SAMPLE}, Stdout::File);
    std::string expected = "No,Latitude,Longitude\r\n";
    int n = 0;
    // Starts behind the heading; + 2 skips the CR LF, here and after every row.
    std::size_t at = csv.out.find("\r\n") + 2;
    while (at < csv.out.size()) {
        std::size_t end = csv.out.find("\r\n", at);
        std::string row = csv.out.substr(at, end - at);
        at = end + 2;
        // c2 is the comma in front of the latitude and c3 the one in front of the longitude, in
        // rows of file, point, latitude, longitude and track. This takes the sample's name to hold
        // no comma.
        std::size_t c2 = row.find(',', row.find(',') + 1), c3 = row.find(',', c2 + 1);
        double lat = std::stod(row.substr(c2 + 1, c3 - c2 - 1));
        // stod stops at the comma before the track number, so the end of the field need not be cut
        // off.
        double lon = std::stod(row.substr(c3 + 1));
        char line[160];
        // The numbers run on over all rows, as gpsbabel counts them, and seven decimals are
        // rounded to its six.
        std::snprintf(line, sizeof line, "%d,%.6f,%.6f\r\n", ++n, lat, lon);
        expected += line;
    }
    // With no rows both sides could be equal and empty, and the test would pass without having
    // compared anything.
    ASSERT_GT(n, 1);
    for (const char *format : {"gpx", "kml"}) {
        // Written to "out" without an extension, and overwritten in the second round; gpsbabel is
        // told the format by name.
        Result doc = test::run_program(NAVLOG_EXPORT_PATH, dir_,
                                       {"-f", format, "-o", "out", NAVLOG_SAMPLE}, Stdout::File);
        ASSERT_EQ(doc.status, 0);
        // -t asks for tracks, and "-F -" sends the result to standard output, where it is
        // compared.
        Result back = test::run_program(
            "gpsbabel", dir_, {"-t", "-i", format, "-f", "out", "-o", "unicsv", "-F", "-"},
            Stdout::File);
        if (back.status == 127)
            GTEST_SKIP() << test::reader_missing("gpsbabel");
        EXPECT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(back.out, expected) << format;
    }
}

// Random track files for the property test: counts with and without their
// records, coordinates at and beyond the edges, any 20 bytes as the data
// name, any bytes a file name may hold, and any date bytes.
std::vector<std::pair<std::string, std::string>> random_tracks(std::mt19937 &rng, int count) {
    // A number from 0 to n - 1. n has to be at least 1, since n - 1 would wrap for 0. All draws
    // come from the one generator in a fixed order, so a draw added anywhere changes every file
    // made after it.
    auto below = [&](std::uint32_t n) {
        return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(rng);
    };
    auto coordinate = [&](std::uint32_t japan_low, std::uint32_t japan_high) {
        // On both sides of each limit, in units of 1/28800 degree: 2592000 is 90 degrees and
        // 5184000 is 180. 0xFFFFFF is the largest value of three bytes.
        static constexpr std::uint32_t EDGES[] = {0,       1,       2592000, 2592001,
                                                  5183999, 5184000, 0xFFFFFF};
        // One draw in four takes an edge, one in four any 24-bit value, and the remaining two a
        // value in the given range, so most files still hold ordinary tracks.
        switch (below(4)) {
        case 0:
            return EDGES[below(std::size(EDGES))];
        case 1:
            return below(0x1000000);
        default:
            return japan_low + below(japan_high - japan_low);
        }
    };
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < count; ++i) {
        TrackFixture t;
        // About one file in ten is refused as no track file, so the status and the number of
        // tracks are tested along with the documents.
        if (below(10) == 0)
            t.signature = "TRAC1.01";
        // Any bytes at all, so most of these are not even BCD.
        for (auto &b : t.date_time)
            b = static_cast<std::uint8_t>(below(256));
        // Half of them BCD throughout, of any year from 0000 to 9999, the
        // edges and the units' own centuries more often.
        auto bcd = [&](std::uint32_t from, std::uint32_t to) {
            // Tens go to the high four bits and units to the low ones: 28 becomes 0x28. The
            // division is done before the shift, and the shift before the |.
            std::uint32_t v = from + below(to - from + 1);
            return static_cast<std::uint8_t>(v / 10 << 4 | v % 10);
        };
        // Days stop at 28, so every such date exists in its month, and only the year can put it
        // outside 1980 to 2099.
        if (below(2) == 0)
            t.date_time = {below(2) ? bcd(0, 99) : bcd(19, 20),
                           below(2) ? bcd(0, 99) : bcd(0, 0),
                           bcd(1, 12),
                           bcd(1, 28),
                           bcd(0, 23),
                           bcd(0, 59),
                           bcd(0, 59)};
        t.data_name.clear();
        // Any bytes, so the names hold broken Shift JIS, control characters and markup, which must
        // all come out as text that the format allows.
        for (int k = 0; k < 20; ++k)
            t.data_name += static_cast<char>(below(256));
        if (below(4) == 0)
            t.data_name.clear();  // the file's name names the track
        std::uint32_t records = below(12);
        // Up to 11 records, longitude first, drawn mostly from 122 to 154 degrees east and 20 to
        // 46 north. The two bytes after the coordinates are random as well.
        for (std::uint32_t k = 0; k < records; ++k)
            t.records.push_back(
                {coordinate(122 * 28800, 154 * 28800), coordinate(20 * 28800, 46 * 28800),
                 static_cast<std::uint8_t>(below(256)), static_cast<std::uint8_t>(below(256))});
        // Independent of the records: one in four claims the maximum of 65535, and the others lie
        // between 0 and two more than there are, so the count is met from both sides.
        t.point_count = static_cast<std::uint16_t>(below(4) == 0 ? 65535 : below(records + 3));
        // Any bytes but "/" and NUL; the number keeps the names apart. On
        // Windows, names are UTF-16: printable ASCII but what Windows
        // forbids, and a few characters beyond.
        std::string name;
        // Between 0 and 11 characters; the suffix added below keeps the name from ever being
        // empty.
        for (std::uint32_t k = below(12); k > 0; --k) {
            if (!test::ON_WINDOWS) {
                // 1 to 255, so NUL never occurs, and a slash becomes an underscore, since it would
                // otherwise begin a folder.
                char c = static_cast<char>(1 + below(255));
                name += c == '/' ? '_' : c;
                continue;
            }
            // An accented letter, a kanji, a half-width kana and a character outside the first
            // plane, which takes two units in UTF-16.
            static const char *const WIDE[] = {"\u00E9", "\u7687", "\uFF71", "\U0001F697"};
            char c = static_cast<char>(' ' + below(95));
            if (below(6) == 0)
                name += WIDE[below(4)];
            else
                name += std::string_view("<>:\"/\\|?*").find(c) == std::string_view::npos ? c : '_';
        }
        if (below(8) == 0)
            name += "\xEF\xBF\xBE";  // U+FFFE, which XML forbids
        // The index makes each name unique in its batch and rules out "." and "..", which are no
        // files. No name is "-" alone either, which would mean standard input.
        name += "." + std::to_string(i);
        std::string bytes = t.bytes();
        // The new length is at least 8, so the signature remains and the file still counts as a
        // track. It can also exceed the old one by up to 7 bytes, and then zeros are added, less
        // than a whole record.
        if (below(8) == 0)
            bytes.resize(below(static_cast<std::uint32_t>(bytes.size())) + 8);  // cut short
        files.emplace_back(name, bytes);
    }
    return files;
}

// A position of RFC 7946: longitude and latitude, in range.
bool is_position(const test::Json &p) {
    using K = test::Json::Kind;
    // The kind and the number of items are tested first, as the items are used right after. A
    // third item, the altitude, may be there but is not looked at.
    return p.kind == K::Array && (p.items.size() == 2 || p.items.size() == 3) &&
           p.items[0].kind == K::Number && p.items[1].kind == K::Number &&
           p.items[0].number >= -180 && p.items[0].number <= 180 && p.items[1].number >= -90 &&
           p.items[1].number <= 90;
}

// The structure of an RFC 7946 FeatureCollection of Point and LineString
// features; an empty text when it holds.
std::string geojson_problem(const test::Json &doc, std::size_t tracks) {
    using K = test::Json::Kind;
    // get gives a null pointer for a member that is missing, so each pointer is tested before it
    // is used.
    const test::Json *type = doc.get("type"), *features = doc.get("features");
    if (doc.kind != K::Object || !type || type->string != "FeatureCollection" || !features ||
        features->kind != K::Array)
        return "not a FeatureCollection";
    // Every readable track must have its feature, those without points as well; a file that is no
    // track must have none.
    if (features->items.size() != tracks)
        return "features: " + std::to_string(features->items.size());
    // Stops at the first problem and returns it as text, which the test then shows as the
    // difference from an empty string.
    for (const test::Json &f : features->items) {
        const test::Json *ftype = f.get("type"), *geometry = f.get("geometry"),
                         *properties = f.get("properties");
        if (f.kind != K::Object || !ftype || ftype->string != "Feature" || !geometry ||
            !properties || (properties->kind != K::Object && properties->kind != K::Null))
            return "not a Feature";
        // A feature without a geometry is allowed and stands for a track without valid points.
        if (geometry->kind == K::Null)
            continue;
        const test::Json *gtype = geometry->get("type"),
                         *coordinates = geometry->get("coordinates");
        if (!gtype || !coordinates)
            return "a geometry without type or coordinates";
        if (gtype->string == "Point") {
            if (!is_position(*coordinates))
                return "a Point without a position";
        } else if (gtype->string == "LineString") {
            // At least two positions, as the RFC demands; a track with one point has to be a
            // Point.
            if (coordinates->kind != K::Array || coordinates->items.size() < 2)
                return "a LineString of fewer than two positions";
            for (const test::Json &p : coordinates->items)
                if (!is_position(p))
                    return "a LineString with a wrong position";
        } else {
            // No other type is accepted, though the RFC has more, because the exporter writes just
            // these two.
            return "a geometry of type " + gtype->string;
        }
    }
    return "";
}

// The records of an RFC 4180 document with CR LF line ends; an empty text
// when every one has the header's four fields.
std::string csv_problem(const std::string &doc) {
    // Starts with one record that holds one empty field, the state that every CR LF and the start
    // of the document share.
    std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
    // Whether the current byte lies between quotes, where commas and line ends are part of the
    // field.
    bool quoted = false;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        char c = doc[i];
        // Taken anew for every byte: adding a field or a record can move the vectors, and an older
        // reference would point nowhere.
        std::string &field = records.back().back();
        if (quoted) {
            // Two quotes inside a quoted field stand for one. The second is appended and skipped,
            // so "a""b" is read as a"b.
            if (c == '"' && i + 1 < doc.size() && doc[i + 1] == '"')
                field += doc[++i];
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"' && field.empty()) {
            // A quote opens a quoted field only at the field's beginning; anywhere else outside
            // quotes it is reported below.
            quoted = true;
        } else if (c == ',') {
            records.back().emplace_back();
        } else if (c == '\r' && i + 1 < doc.size() && doc[i + 1] == '\n') {
            // Steps over the LF, so that it is not met alone and taken for a stray line end.
            ++i;
            // One argument of 1 makes a record with a single empty field, as at the start.
            records.emplace_back(1);
        } else if (c == '"' || c == '\r' || c == '\n') {
            return "a stray quote or line end at byte " + std::to_string(i);
        } else {
            field += c;
        }
    }
    // Behind the last CR LF there must be exactly the fresh, empty record that it opened. "a,b"
    // without a line end leaves two fields there instead and is refused.
    if (quoted || records.back().size() != 1 || !records.back()[0].empty())
        return "no CR LF at the end";
    // That empty record is no row of the document and would fail the count of fields.
    records.pop_back();
    if (records.empty() ||
        records[0] != std::vector<std::string>{"file", "point", "latitude", "longitude", "track"})
        return "no header";
    // The heading has passed the comparison above, so this is really about the rows: five fields
    // each, whatever commas or quotes the file names hold.
    for (const auto &r : records)
        if (r.size() != 5)
            return "a record of " + std::to_string(r.size()) + " fields";
    return "";
}

// Exports batches of random files in one format, each batch as one
// document, and hands each document to check with the number of tracks
// that it must hold.
template <class Check>
void export_random_files(const fs::path &dir, const char *format, Check check) {
    // A fixed seed, made anew on each call, so every format gets the same files and a failure can
    // be repeated.
    std::mt19937 rng(20261220);
    // 12 batches of 10 files each, so the program runs 12 times for a format and not once a file.
    for (int batch = 0; batch < 12; ++batch) {
        auto files = random_tracks(rng, 10);
        fs::path case_dir = dir / ("batch" + std::to_string(batch));
        // Clears what an earlier, broken run may have left; an old file would not be exported, but
        // its folder might not take the new ones.
        test::remove_folder(case_dir);
        // Batches alternate between the two datums, beginning with Tokyo. "--" comes last, because
        // a random name may begin with "-".
        std::vector<std::string> args{"-f", format, "-d", batch % 2 ? "wgs84" : "tokyo", "--"};
        std::size_t tracks = 0;
        for (const auto &[name, bytes] : files) {
            test::write_file(case_dir / test::utf8_path(name), bytes);
            args.push_back(name);
            // Counted from the bytes that were really written: a file cut short still begins with
            // its signature and gives a track, even if it has no point.
            tracks += bytes.rfind("TRAC1.00", 0) == 0;
        }
        // Names the format and the batch in failures, including those that check reports.
        SCOPED_TRACE(std::string(format) + ", batch " + std::to_string(batch));
        Result r = test::run_program(NAVLOG_EXPORT_PATH, case_dir, args, Stdout::File);
        // Only a wrong signature makes the run fail. Broken dates, impossible points and missing
        // records give warnings and leave the status at 0.
        EXPECT_EQ(r.status, tracks == files.size() ? 0 : 1) << r.err;
        // Given the output even when the status was wrong, as the document has to be valid with
        // bad files among the inputs as well.
        check(r.out, tracks, batch);
        test::remove_folder(case_dir);
    }
}

// Many random files give GeoJSON that a strict JSON parser takes, with the
// structure of RFC 7946, and CSV of RFC 4180 with five fields in every
// record, all valid UTF-8.
TEST_F(ExportRun, RandomFilesGiveValidGeoJsonAndCsv) {
    export_random_files(dir_, "geojson", [](const std::string &doc, std::size_t tracks, int) {
        std::string problem;
        // parse_json puts its complaint into problem when it fails. When it succeeds, problem is
        // replaced by the finding about the structure, which is empty if all is well.
        if (auto json = test::parse_json(doc, problem))
            problem = geojson_problem(*json, tracks);
        EXPECT_EQ(problem, "");
    });
    export_random_files(dir_, "csv", [](const std::string &doc, std::size_t, int) {
        EXPECT_EQ(csv_problem(doc), "");
        // Converting UTF-8 to itself changes nothing, but it reads every byte, the random names
        // included.
        test::convert(doc, "UTF-8", "UTF-8");  // fails the test on invalid UTF-8
    });
}

// The same files give GPX and KML that validate against their schemas.
TEST_F(ExportRun, RandomFilesGiveSchemaValidGpxAndKml) {
    const std::string schema_dir = NAVLOG_SCHEMA_DIR;
    if (schema_dir.empty())
        GTEST_SKIP() << "NAVLOG_SCHEMA_DIR is not set";
    // Tried once before the work, as the documents are all made first and checked only at the end.
    if (test::run_program("xmllint", dir_, {"--version"}, Stdout::DevNull).status == 127)
        GTEST_SKIP() << test::reader_missing("xmllint");
    for (const auto &[format_name, schema_name] :
         {std::pair{"gpx", "gpx11.xsd"}, {"kml", "ogckml22.xsd"}}) {
        // Plain variables, because the lambda below captures format, and not every compiler lets a
        // lambda capture a structured binding.
        const char *format = format_name;
        const char *schema = schema_name;
        // Grows by one file name for each batch, so a single run of xmllint checks all 12
        // documents of a format.
        std::vector<std::string> args{"--noout", "--schema", schema_dir + "/" + schema};
        export_random_files(dir_, format, [&](const std::string &doc, std::size_t, int batch) {
            std::string name = std::to_string(batch) + "." + format;
            // Written into the test's own folder and not into the batch's, which is removed before
            // xmllint runs. The batch number keeps the names apart.
            test::write_file(dir_ / name, doc);
            args.push_back(name);
        });
        Result r = test::run_program("xmllint", dir_, args, Stdout::File);
        // Only the beginning of the messages, since one fault can repeat for thousands of points.
        EXPECT_EQ(r.status, 0) << schema << "\n" << r.err.substr(0, 2000);
    }
}

// GDAL/OGR's drivers take each document: every track as a feature, and
// every point where the format keeps points as features of their own.
struct OgrCase {
    const char *name;
    const char *format;
    const char *driver;  // the driver that must read it
    const char *skip;    // a driver kept out, so that the other reads it
    const char *layer;   // nullptr: all layers
    // The sum over the layers that are read. Where points are features it is 40 + 2 + 1 + 0 = 43,
    // where tracks are it is 4, and 3 for the driver that drops the track without points.
    std::size_t features;
};

void PrintTo(const OgrCase &c, std::ostream *os) {
    *os << c.name;
}

// Four tracks: the sample's 40 points, 2, 1 and none.
const OgrCase OGR_CASES[] = {
    {"gpx tracks", "gpx", "GPX", "", "tracks", 4},
    {"gpx track points", "gpx", "GPX", "", "track_points", 43},
    // GDAL's older KML driver leaves out a Placemark without a geometry.
    {"kml by the KML driver", "kml", "KML", "LIBKML", nullptr, 3},
    {"kml by the LIBKML driver", "kml", "LIBKML", "KML", nullptr, 4},
    {"geojson", "geojson", "GeoJSON", "", nullptr, 4},
    {"csv", "csv", "CSV", "", nullptr, 43},
};

class ExportOgr : public test::TempFolderTest, public testing::WithParamInterface<OgrCase> {};

TEST_P(ExportOgr, GdalReadsEveryTrack) {
    const OgrCase &c = GetParam();
    test::write_file(dir_ / "d.trk", drive().bytes());
    test::write_file(dir_ / "one.trk", drive(1).bytes());
    test::write_file(dir_ / "none.trk", drive(0).bytes());
    // The extension follows the format, as GDAL goes by it for some of its drivers.
    const std::string name = std::string("document.") + c.format;
    Result doc = test::run_program(
        NAVLOG_EXPORT_PATH, dir_,
        {"-f", c.format, "-o", name, NAVLOG_SAMPLE, "d.trk", "one.trk", "none.trk"}, Stdout::File);
    ASSERT_EQ(doc.status, 0) << doc.err;
    // The debug output names the driver that opened the file, which is checked below. GDAL_SKIP
    // takes the other KML driver out; an empty value leaves all of them in. -so prints a summary
    // of each layer, with its number of features, and not the features themselves.
    std::vector<std::string> args{"--debug", "on", "--config", "GDAL_SKIP", c.skip, "-ro", "-so"};
    // A layer is named after the file. Without one, -al asks for all of them, however many the
    // driver finds, so the table need not know their names.
    if (c.layer != nullptr)
        args.insert(args.end(), {name, c.layer});
    else
        args.insert(args.end(), {"-al", name});
    Result info = test::run_program("ogrinfo", dir_, args, Stdout::File);
    if (info.status == 127)
        GTEST_SKIP() << test::reader_missing("GDAL's ogrinfo");
    ASSERT_EQ(info.status, 0) << info.err;
    // Without this a row could pass although another driver had read the file, and the two KML
    // rows would test the same thing.
    EXPECT_NE(info.out.find(std::string("using driver `") + c.driver + "' successful"),
              std::string::npos)
        << info.out;
    std::size_t features = 0;
    const std::string label = "Feature Count: ";
    // Adds up one count for each layer. stoul stops at the end of the digits, and the search goes
    // on one byte further, so no label is found twice.
    for (std::size_t at = info.out.find(label); at != std::string::npos;
         at = info.out.find(label, at + 1))
        features += std::stoul(info.out.substr(at + label.size()));
    EXPECT_EQ(features, c.features) << info.out;
    // ogrinfo can print an error and still end with 0, so the status alone is not enough.
    EXPECT_EQ(info.err.find("ERROR"), std::string::npos) << info.err;
}

INSTANTIATE_TEST_SUITE_P(Drivers, ExportOgr, testing::ValuesIn(OGR_CASES), test::ByRowName());

// PROJ's own tools give the same figures for the sample: cct the positions
// on WGS 84 that the CSV holds (to its 7 decimals), geod the distance that
// the summary holds (to its metre, a millimetre a segment at most besides).
TEST_F(ExportRun, ProjAgreesOnTheSamplesPositionsAndDistance) {
    // The sample is exported twice: once moved from the Tokyo datum, the result to be tested, and
    // once as recorded, which gives PROJ its input.
    Result tokyo =
        test::run_program(NAVLOG_EXPORT_PATH, dir_, {"-f", "csv", NAVLOG_SAMPLE}, Stdout::File);
    Result raw = test::run_program(NAVLOG_EXPORT_PATH, dir_,
                                   {"-f", "csv", "-d", "wgs84", NAVLOG_SAMPLE}, Stdout::File);
    ASSERT_EQ(tokyo.status, 0);
    // Reads latitude and longitude out of the CSV, in the order that EPSG:15484 takes and gives
    // them. stod ends at the next comma, so only the start of each field is needed.
    auto rows = [](const std::string &csv) {
        std::vector<std::pair<double, double>> points;  // latitude, longitude
        std::size_t at = csv.find("\r\n") + 2;
        while (at < csv.size()) {
            std::size_t end = csv.find("\r\n", at);
            std::string row = csv.substr(at, end - at);
            std::size_t c2 = row.find(',', row.find(',') + 1), c3 = row.find(',', c2 + 1);
            points.emplace_back(std::stod(row.substr(c2 + 1)), std::stod(row.substr(c3 + 1)));
            at = end + 2;
        }
        return points;
    };
    auto wgs84 = rows(tokyo.out), stored = rows(raw.out);
    // Fatal: the reading below goes line by line, and 40 points also fix the 39 segments in the
    // tolerance for the distance.
    ASSERT_EQ(wgs84.size(), 40u);

    std::string cct_in;
    char line[96];
    // Seven decimals are off by at most 0.00000005 degrees, which is 0.00144 of a unit, so
    // rounding after the multiplication gives back the very unit that was stored. PROJ thus gets
    // no error from the CSV.
    for (auto [lat, lon] : stored) {
        // The stored positions are whole 28800ths of a degree: exact again
        // from their 7 decimals.
        std::snprintf(line, sizeof line, "%.10f %.10f\n", std::round(lat * 28800) / 28800,
                      std::round(lon * 28800) / 28800);
        cct_in += line;
    }
    RunOptions in;
    in.stdin_bytes = cct_in;
    Result cct =
        test::run_program("cct", dir_, {"-d", "10", "-z", "0", "EPSG:15484"}, Stdout::File, in);
    if (cct.status == 127)
        GTEST_SKIP() << test::reader_missing("PROJ's cct");
    ASSERT_EQ(cct.status, 0) << cct.err;
    std::istringstream shifted(cct.out);
    // Both lists follow the order of the track, so one result is read for each position; the fatal
    // check catches output that is too short or holds something other than numbers.
    for (auto [lat, lon] : wgs84) {
        double plat, plon, h;
        std::string time;  // "inf": no time was given
        ASSERT_TRUE(shifted >> plat >> plon >> h >> time);
        // The CSV's last decimal is 1e-7 degrees, about a centimetre on the ground. Rounding uses
        // up half of that.
        EXPECT_NEAR(lat, plat, 1e-7);
        EXPECT_NEAR(lon, plon, 1e-7);
    }

    std::string geod_in;
    // Starts at 1, since each line joins a point to the one before it: 40 points give 39 lines.
    for (std::size_t i = 1; i < stored.size(); ++i) {
        std::snprintf(line, sizeof line, "%.10f %.10f %.10f %.10f\n",
                      std::round(stored[i - 1].first * 28800) / 28800,
                      std::round(stored[i - 1].second * 28800) / 28800,
                      std::round(stored[i].first * 28800) / 28800,
                      std::round(stored[i].second * 28800) / 28800);
        geod_in += line;
    }
    // The same options are used again; only the input changes.
    in.stdin_bytes = geod_in;
    Result geod =
        test::run_program("geod", dir_, {"-I", "+ellps=WGS84", "-f", "%.6f"}, Stdout::File, in);
    ASSERT_EQ(geod.status, 0) << geod.err;
    std::istringstream segments(geod.out);
    double az1, az2, metres, total = 0;
    // The azimuths are read only to get past them. The loop ends with the first line that is not
    // three numbers, normally the end of the output.
    while (segments >> az1 >> az2 >> metres)
        total += metres;
    // With "-d wgs84", as the segments were made from the positions as recorded; the Tokyo run's
    // distance would belong to other points.
    Result summary = test::run_program(
        NAVLOG_EXPORT_PATH, dir_, {"-f", "summary", "-d", "wgs84", NAVLOG_SAMPLE}, Stdout::File);
    // Skips the heading line of the summary.
    std::istringstream fields(summary.out.substr(summary.out.find('\n') + 1));
    std::string field;
    // After six fields the last one read is distance_km, behind file, name, recorded, points and
    // left_out.
    for (int i = 0; i < 6; ++i)
        std::getline(fields, field, '\t');
    // The summary gives kilometres with three decimals, so it is off by up to 0.5 m. Each of the
    // 39 segments may add a millimetre, since geod prints its distances to three decimals.
    EXPECT_NEAR(std::stod(field) * 1000, total, 0.5 + 39 * 0.001);
}

// Names that would run as script if a page took them for markup: a data
// name (20 bytes at most) and file names, which name a track whose data
// name is empty.
const char *const HOSTILE_NAME = "</script><script>x";
// An opening tag together with "<!--": both change how a browser reads on inside a script element,
// where the JSON of the tracks stands.
const char *const HOSTILE_FILE = "<script>alert(1)<!--.trk";
// Begins with a quote and ">", which would end an attribute's value and its tag if the name were
// written there as it is.
const char *const HOSTILE_ATTRIBUTE = "\"><img src=x onerror=alert(1)>.trk";

// The map page carries no markup of a name: what a name holds lands only
// as escaped text, in the title and inside the JSON of the tracks.
TEST_F(ExportRun, MapPageEscapesEveryName) {
    // The first track carries the text as its data name; the unnamed one lets the file names
    // through, so both sources of a name are covered.
    TrackFixture t = drive();
    t.data_name = HOSTILE_NAME;
    TrackFixture unnamed = drive();
    unnamed.data_name = "";
    test::write_file(dir_ / "a.trk", t.bytes());
    // Windows file names cannot hold < > or ": there, only the data name.
    std::vector<std::string> args{"-f", "html", "a.trk"};
    // Only added where the file system can hold such names.
    if (!test::ON_WINDOWS) {
        test::write_file(dir_ / HOSTILE_FILE, unnamed.bytes());
        test::write_file(dir_ / HOSTILE_ATTRIBUTE, unnamed.bytes());
        args.insert(args.end(), {HOSTILE_FILE, HOSTILE_ATTRIBUTE});
    }
    Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_, args, Stdout::File);
    ASSERT_EQ(r.status, 0) << r.err;
    // The page has script elements of its own, so the search includes the x that follows in the
    // name.
    EXPECT_EQ(r.out.find("<script>x"), std::string::npos);
    EXPECT_EQ(r.out.find("<script>alert(1)"), std::string::npos);
    // The page itself has no img tag, so any find would come from a name.
    EXPECT_EQ(r.out.find("<img"), std::string::npos);
    // The name must be there in its escaped form: a page that simply dropped it would pass the
    // checks above.
    EXPECT_NE(r.out.find("\\u003c/script\\u003e\\u003cscript\\u003ex"), std::string::npos);
    if (test::ON_WINDOWS)
        return;
    // Only the < is escaped; "!--" is harmless without it and stays as it is.
    EXPECT_NE(r.out.find("\\u003cscript\\u003ealert(1)\\u003c!--"), std::string::npos);
    EXPECT_NE(r.out.find("\\\"\\u003e\\u003cimg src=x onerror=alert(1)\\u003e"), std::string::npos);
}

}  // namespace
}  // namespace navlog
