// End-to-end: the built navlog-export on fixture files, its standard output
// and standard error compared byte for byte, and its exit status.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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
    // Count goes into the header alone: the two records stay whatever it says. So drive(1) is a
    // file with a record beyond its count, drive(0) one whose points are all uncounted, and
    // drive(3) one that promises more than it holds.
    TrackFixture t;
    // Seven BCD bytes: two for the year, then month, day, hour, minute and second. They carry no
    // UTC offset, so the +09:00 in the expected documents comes from the program's default, which
    // -z replaces.
    t.date_time = {0x20, 0x03, 0x05, 0x18, 0x10, 0x15, 0x30};
    // The file holds the name in the Japanese encoding while the documents show it in UTF-8, so
    // the name must be converted here for the two to match.
    t.data_name = test::to_sjis("皇居");
    t.point_count = count;
    // Longitude comes first in a record, then latitude. 4025520 / 28800 = 139.775 and 1027440 /
    // 28800 = 35.675, with nothing lost to rounding at seven decimals.
    t.records = {{4025520, 1027440},
                 {4025880, 1027800}};  // 35.675 N 139.775 E, 35.6875 N 139.7875 E
    return t;
}

// Keeps the header of drive() and swaps its records. The count is passed apart from the records
// and is not derived from them, so a caller must give both.
TrackFixture with_records(std::vector<test::Record> records, std::uint16_t count) {
    TrackFixture t = drive(count);
    t.records = std::move(records);
    return t;
}

// NAVLOG_VERSION has to be a string literal, as it is joined to the text before it by the
// preprocessor's neighbour rule for literals. The strings below are built from one another when
// the program starts, in the order they are defined, so CREATOR must stay above GPX, and KML_HEAD
// and KML_TAIL above KML.
const std::string CREATOR = "navlog-export " NAVLOG_VERSION;

// The whole document for drive() read as WGS 84. The indentation and line ends count, since the
// comparison is byte for byte; a change in the writer's layout has to be made here too.
const std::string GPX = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" "
                        "creator=\"" +
                        CREATOR +
                        "\">\n"
                        "  <trk>\n"
                        "    <name>皇居</name>\n"
                        "    <desc>2003-05-18T10:15:30+09:00</desc>\n"
                        "    <trkseg>\n"
                        "      <trkpt lat=\"35.6750000\" lon=\"139.7750000\"/>\n"
                        "      <trkpt lat=\"35.6875000\" lon=\"139.7875000\"/>\n"
                        "    </trkseg>\n"
                        "  </trk>\n"
                        "</gpx>\n";

// Kept apart from the Placemark so that the cases with one point, no points or an escaped name can
// wrap their own between the same head and tail.
const std::string KML_HEAD = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
                             "  <Document>\n";
const std::string KML_TAIL = "  </Document>\n</kml>\n";
// KML wants longitude before latitude, the reverse of the GPX attributes and the CSV columns. A
// swap would still look plausible, so check the order when editing.
const std::string KML = KML_HEAD +
                        "    <Placemark>\n"
                        "      <name>皇居</name>\n"
                        "      <TimeStamp><when>2003-05-18T10:15:30+09:00</when></TimeStamp>\n"
                        "      <LineString>\n"
                        "        <tessellate>1</tessellate>\n"
                        "        <coordinates>\n"
                        "          139.7750000,35.6750000\n"
                        "          139.7875000,35.6875000\n"
                        "        </coordinates>\n"
                        "      </LineString>\n"
                        "    </Placemark>\n" +
                        KML_TAIL;

// Positions are longitude first here as well. The "source" is the file name as given on the
// command line, so this text fits only a run on "d.trk".
const std::string GEOJSON = "{\n"
                            "  \"type\": \"FeatureCollection\",\n"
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
                            "        \"source\": \"d.trk\"\n"
                            "      }\n"
                            "    }\n"
                            "  ]\n"
                            "}\n";

// CSV lines end in CR LF, unlike the other three formats. The head is written even when no point
// follows, as the case of the header cut short expects.
const std::string CSV_HEAD = "file,point,latitude,longitude\r\n";
const std::string CSV = CSV_HEAD + "d.trk,1,35.6750000,139.7750000\r\n"
                                   "d.trk,2,35.6875000,139.7875000\r\n";

// Ends the message of each command-line error in the table; those runs exit with 2 and write
// nothing to standard output.
const std::string HINT = "; try 'navlog-export --help'\n";

// Filled by position in cases(), so the order of the members matters. Members with a default come
// last, which lets most rows stop at the status; a new one belongs at the end, with a default.
struct Case {
    const char *name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files;
    std::string out;
    std::string err;
    // 0 when the document was written, even if a warning went to standard error; 1 when an input
    // could not be used or the output could not be written; 2 when the command line was wrong.
    int status;
    RunOptions options = {};
    Stdout to = Stdout::File;
    // Files as they must be afterwards; the folder must hold nothing else.
    std::vector<std::pair<std::string, std::string>> after = {};
};

// Builds the table for the one test that walks it. Rows are grouped by what they probe, and each
// is independent of the others, so rows can be added or moved freely.
std::vector<Case> cases() {
    const std::string d = drive().bytes();
    const std::vector<std::pair<std::string, std::string>> d_trk{{"d.trk", d}};
    // For the row whose file argument is "-": the track arrives on standard input, no file is put
    // in the folder, and the CSV names its source "-".
    RunOptions from_stdin;
    from_stdin.stdin_bytes = d;
    // The GPX document is longer than 100 bytes, so writing it must fail with "File too large",
    // and the row then checks that out.gpx still holds "old".
    RunOptions small_files;  // a write past 100 bytes fails, as on a full disk
    small_files.file_size_limit = 100;

    // The limits in the row on impossible positions are exact: 90 degrees is 90 * 28800 = 2592000
    // counts and 180 degrees is 5184000. So latitude 2592001 and longitude 5184000 are left out,
    // while 5183999 and 2592000 are kept as 179.9999653 and 90. The kept point is numbered 3, its
    // place in the file, not its place in the output.
    return {
        // The four formats.
        {"gpx is the default", {"-d", "wgs84", "d.trk"}, d_trk, GPX, "", 0},
        {"kml", {"--format=kml", "--datum", "wgs84", "d.trk"}, d_trk, KML, "", 0},
        {"geojson", {"-f", "geojson", "-d", "wgs84", "d.trk"}, d_trk, GEOJSON, "", 0},
        {"csv", {"-fcsv", "-dwgs84", "d.trk"}, d_trk, CSV, "", 0},

        // Geometry by the number of points.
        {"kml, one point",
         {"-f", "kml", "-d", "wgs84", "d.trk"},
         {{"d.trk", drive(1).bytes()}},
         KML_HEAD +
             "    <Placemark>\n      <name>皇居</name>\n"
             "      <TimeStamp><when>2003-05-18T10:15:30+09:00</when></TimeStamp>\n"
             "      <Point><coordinates>139.7750000,35.6750000</coordinates></Point>\n"
             "    </Placemark>\n" +
             KML_TAIL,
         "",
         0},
        {"kml, no points",
         {"-f", "kml", "d.trk"},
         {{"d.trk", drive(0).bytes()}},
         KML_HEAD +
             "    <Placemark>\n      <name>皇居</name>\n"
             "      <TimeStamp><when>2003-05-18T10:15:30+09:00</when></TimeStamp>\n"
             "    </Placemark>\n" +
             KML_TAIL,
         "",
         0},
        {"geojson, one point without a name or a time",
         {"-f", "geojson", "-d", "wgs84", "drive.trk"},
         {{"drive.trk",
           [] {
               // The expected document takes the name "drive" from drive.trk, which is why this
               // row does not use d.trk.
               TrackFixture t = drive(1);
               t.data_name = "";
               // Well-formed BCD but no real day, so the time is refused as a whole and "recorded"
               // becomes null instead of a shifted date.
               t.date_time = {0x20, 0x03, 0x02, 0x30, 0x10, 0x15, 0x30};  // 30 February
               return t.bytes();
           }()}},
         "{\n  \"type\": \"FeatureCollection\",\n  \"features\": [\n    {\n"
         "      \"type\": \"Feature\",\n"
         "      \"geometry\": {\n        \"type\": \"Point\",\n"
         "        \"coordinates\": [139.7750000, 35.6750000]\n      },\n"
         "      \"properties\": {\n        \"name\": \"drive\",\n        \"recorded\": null,\n"
         "        \"points\": 1,\n        \"source\": \"drive.trk\"\n      }\n    }\n  ]\n}\n",
         "",
         0},
        {"geojson, no points",
         {"-f", "geojson", "d.trk"},
         {{"d.trk", drive(0).bytes()}},
         "{\n  \"type\": \"FeatureCollection\",\n  \"features\": [\n    {\n"
         "      \"type\": \"Feature\",\n      \"geometry\": null,\n"
         "      \"properties\": {\n        \"name\": \"皇居\",\n"
         "        \"recorded\": \"2003-05-18T10:15:30+09:00\",\n"
         "        \"points\": 0,\n        \"source\": \"d.trk\"\n      }\n    }\n  ]\n}\n",
         "",
         0},
        {"geojson, no track at all",
         {"-f", "geojson", "bad.trk"},
         {{"bad.trk", "TRAC1.01"}},
         "{\n  \"type\": \"FeatureCollection\",\n  \"features\": []\n}\n",
         "navlog-export: bad.trk: not a track file\n",
         1},

        // The datum and the clock.
        {"positions on the Tokyo datum by default",
         {"-f", "csv", "t.trk"},
         {{"t.trk", with_records({{4025379, 1027475}}, 1).bytes()}},
         CSV_HEAD + "t.trk,1,35.6794548,139.7668701\r\n",
         "",
         0},
        {"another UTC offset",
         {"-d", "wgs84", "-z", "-03:30", "-f", "kml", "d.trk"},
         {{"d.trk", drive(0).bytes()}},
         KML_HEAD +
             "    <Placemark>\n      <name>皇居</name>\n"
             "      <TimeStamp><when>2003-05-18T10:15:30-03:30</when></TimeStamp>\n"
             "    </Placemark>\n" +
             KML_TAIL,
         "",
         0},

        // What the reader uses of a file.
        {"fewer records than counted",
         {"-f", "csv", "-d", "wgs84", "d.trk"},
         {{"d.trk", drive(3).bytes() + "\x01\x02\x03\x04\x05"}},
         CSV,
         "navlog-export: d.trk: header counts 3 points, file holds 2\n",
         0},
        {"records beyond the count",
         {"-f", "csv", "-d", "wgs84", "d.trk"},
         {{"d.trk", drive(1).bytes()}},
         CSV_HEAD + "d.trk,1,35.6750000,139.7750000\r\n",
         "",
         0},
        {"a header cut short",
         {"-f", "csv", "d.trk"},
         {{"d.trk", drive().bytes().substr(0, 30)}},
         CSV_HEAD,
         "",
         0},
        {"points that cannot be positions",
         {"-f", "csv", "-d", "wgs84", "d.trk"},
         {{"d.trk", with_records({{0, 2592001}, {5184000, 0}, {5183999, 2592000}}, 3).bytes()}},
         CSV_HEAD + "d.trk,3,90.0000000,179.9999653\r\n",
         "navlog-export: d.trk: left out 2 points that cannot be positions (latitude above 90 "
         "or longitude of 180 degrees or more)\n",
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
         CSV_HEAD + "-,1,35.6750000,139.7750000\r\n-,2,35.6875000,139.7875000\r\n",
         "",
         0,
         from_stdin},
        {"names escaped for XML",
         {"-f", "kml", "d.trk"},
         {{"d.trk",
           [] {
               // With no points counted, the Placemark has no geometry and the expected text shows
               // just the escaped name.
               TrackFixture t = drive(0);
               // Plain ASCII has the same bytes in the file's encoding, so no conversion is needed
               // here.
               t.data_name = "A&B <C>";
               // A cleared date is no valid time, so the expected Placemark has no TimeStamp at
               // all; KML leaves the element out where GeoJSON writes null.
               t.date_time = {};
               return t.bytes();
           }()}},
         KML_HEAD + "    <Placemark>\n      <name>A&amp;B &lt;C&gt;</name>\n    </Placemark>\n" +
             KML_TAIL,
         "",
         0},
        {"file names quoted for CSV",
         {"-f", "csv", "-d", "wgs84", "a,b.trk"},
         {{"a,b.trk", drive(1).bytes()}},
         CSV_HEAD + "\"a,b.trk\",1,35.6750000,139.7750000\r\n",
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
         "navlog-export: unknown format 'xml' (gpx, kml, geojson or csv)" + HINT,
         2},
        {"an unknown datum",
         {"-d", "wgs72", "d.trk"},
         d_trk,
         "",
         "navlog-export: unknown datum 'wgs72' (tokyo or wgs84)" + HINT,
         2},
        {"a UTC offset out of range",
         {"-z", "+15:00", "d.trk"},
         d_trk,
         "",
         "navlog-export: UTC offset '+15:00' is not +HH:MM from -12:00 to +14:00" + HINT,
         2},
        {"the version", {"--version"}, {}, CREATOR + "\n", "", 0},
        {"after --, a name that looks like an option",
         {"-f", "csv", "-d", "wgs84", "--", "-f"},
         {{"-f", drive(1).bytes()}},
         CSV_HEAD + "-f,1,35.6750000,139.7750000\r\n",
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
        {"a failed write leaves the old file as it was",
         {"-d", "wgs84", "-o", "out.gpx", "d.trk"},
         {{"d.trk", d}, {"out.gpx", "old"}},
         "",
         "navlog-export: out.gpx: File too large\n",
         1,
         small_files,
         Stdout::File,
         {{"d.trk", d}, {"out.gpx", "old"}}},
        {"standard output full",
         {"d.trk"},
         d_trk,
         "",
         "navlog-export: standard output: No space left on device\n",
         1,
         {},
         Stdout::DevFull},
        {"a device as the output file",
         {"-o", "/dev/full", "d.trk"},
         d_trk,
         "",
         "navlog-export: /dev/full: No space left on device\n",
         1},
        {"a folder as the output file",
         {"-o", "sub", "d.trk"},
         {{"d.trk", d}, {"sub/x", ""}},
         "",
         "navlog-export: sub: Is a directory\n",
         1},
    };
}

using ExportRun = test::TempFolderTest;

// Runs each row in its own folder and compares with EXPECT, not ASSERT, so that one failing row
// does not hide the results of those after it. The trace puts the row's name on each failure.
TEST_F(ExportRun, WritesExactlyTheDocumentAndStatus) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        fs::path case_dir = case_folder(c.files);

        // The program runs inside the case's folder, so the bare names in the arguments resolve
        // there and appear unchanged in the messages and documents.
        Result r = test::run_program(NAVLOG_EXPORT_PATH, case_dir, c.args, c.to, c.options);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        // Rows without an "after" list skip this check, so a row that writes a file has to fill
        // the list in to have its folder examined.
        if (!c.after.empty()) {
            // The count and the contents work together: the contents prove that the listed files
            // are right, the count that there is nothing besides them. Subfolders count as one
            // entry, as the iterator does not descend.
            std::size_t entries = 0;
            for (const auto &entry : fs::directory_iterator(case_dir)) {
                (void)entry;
                ++entries;
            }
            EXPECT_EQ(entries, c.after.size()) << "a temporary file was left behind";
            for (const auto &[name, bytes] : c.after)
                EXPECT_EQ(test::read_file(case_dir / name), bytes) << name;
        }
    }
    // One row writes to /dev/full with -o. A program that writes a temporary file and renames it
    // over the target could, with enough rights, replace the device by a plain file, which this
    // catches. The word struct is needed because a function is named stat too.
    struct stat st;
    // ASSERT, because st is not filled in when stat fails and must not be read below.
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/full must still be the device";
}

TEST_F(ExportRun, HelpGoesToStandardOutput) {
    Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_, {"--help"}, Stdout::File);
    EXPECT_EQ(r.status, 0);
    // With a start position of 0, rfind can match at the very beginning alone, so this tests a
    // prefix. The rest of the help text may change without breaking the test.
    EXPECT_EQ(r.out.rfind("Usage: navlog-export [OPTIONS] FILE...\n", 0), 0u);
    EXPECT_EQ(r.err, "");
}

// The documents of the sample and of small fixtures in every format.
std::vector<std::pair<std::string, std::string>> exported(const fs::path &dir, const char *format) {
    // Two points, one and none take the writers through a line, a single position and a track
    // without geometry.
    test::write_file(dir / "d.trk", drive().bytes());
    test::write_file(dir / "one.trk", drive(1).bytes());
    test::write_file(dir / "none.trk", drive(0).bytes());
    std::vector<std::pair<std::string, std::string>> documents;
    // Each list is copied, not bound by reference, because the format option is inserted into it
    // below. NAVLOG_SAMPLE must be a path that also resolves from within dir.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {NAVLOG_SAMPLE}, {"d.trk"}, {"d.trk", "one.trk", "none.trk"}, {"none.trk"}}) {
        // Built before the option is inserted, so the label in a failure message names the input
        // files alone.
        std::string shown;
        for (const auto &a : args)
            shown += " " + a;
        args.insert(args.begin(), {"-f", format});
        Result r = test::run_program(NAVLOG_EXPORT_PATH, dir, args, Stdout::File);
        EXPECT_EQ(r.status, 0) << shown;
        documents.emplace_back(shown, r.out);
    }
    return documents;
}

// GTEST_SKIP returns from the function it stands in, so this one must return void, and the caller
// would carry on after it. The two callers do nothing more after the call.
void expect_valid(const fs::path &dir, const char *format, const char *schema) {
    const std::string schema_dir = NAVLOG_SCHEMA_DIR;
    if (schema_dir.empty())
        GTEST_SKIP() << "NAVLOG_SCHEMA_DIR is not set";
    for (const auto &[args, document] : exported(dir, format)) {
        // The same file is overwritten for each document, which works because xmllint has finished
        // before the next round.
        test::write_file(dir / "document.xml", document);
        // xmllint exits with a status other than 0 when the document breaks the schema, and
        // --noout keeps it from printing the document. Once the schema folder is set, xmllint has
        // to be installed too.
        Result r = test::run_program(
            "xmllint", dir, {"--noout", "--schema", schema_dir + "/" + schema, "document.xml"},
            Stdout::File);
        EXPECT_EQ(r.status, 0) << args << "\n" << r.err;
    }
}

// The schema file must lie directly in NAVLOG_SCHEMA_DIR under this name.
TEST_F(ExportRun, GpxValidatesAgainstItsSchema) {
    expect_valid(dir_, "gpx", "gpx11.xsd");
}

TEST_F(ExportRun, KmlValidatesAgainstItsSchema) {
    expect_valid(dir_, "kml", "ogckml22.xsd");
}

// gpsbabel reads the tracks back with the points that the CSV holds, to its
// six decimals, in its own CSV with CR LF line ends.
TEST_F(ExportRun, GpsbabelReadsTheSamePointsBack) {
    // The expected points come from the program's own CSV, so the test needs no numbers of the
    // sample. Both sides use the default datum; a -d given to one would have to be given to the
    // other.
    Result csv =
        test::run_program(NAVLOG_EXPORT_PATH, dir_, {"-f", "csv", NAVLOG_SAMPLE}, Stdout::File);
    std::string expected = "No,Latitude,Longitude\r\n";
    int n = 0;
    // Starts after the header row; the 2 steps over CR LF. The walk relies on the last row ending
    // in CR LF as well.
    std::size_t at = csv.out.find("\r\n") + 2;
    while (at < csv.out.size()) {
        std::size_t end = csv.out.find("\r\n", at);
        std::string row = csv.out.substr(at, end - at);
        at = end + 2;
        // In "d.trk,1,35.6750000,139.7750000" c2 is 7 and c3 is 18, so the latitude is the 10
        // characters from 8. Commas are counted from the left without regard to quotes, so the
        // sample's path must hold no comma.
        std::size_t c2 = row.find(',', row.find(',') + 1), c3 = row.find(',', c2 + 1);
        double lat = std::stod(row.substr(c2 + 1, c3 - c2 - 1));
        double lon = std::stod(row.substr(c3 + 1));
        char line[64];
        // Points are numbered afresh from 1, as gpsbabel numbers those it reads; the CSV's own
        // numbers would have gaps where points were left out.
        std::snprintf(line, sizeof line, "%d,%.6f,%.6f\r\n", ++n, lat, lon);
        expected += line;
    }
    // An empty export would otherwise agree with an empty answer. Two points are the least that
    // make a line in KML, since a single one is written as a Point.
    ASSERT_GT(n, 1);
    for (const char *format : {"gpx", "kml"}) {
        // Both rounds write to "out", the second replacing the first.
        Result doc = test::run_program(NAVLOG_EXPORT_PATH, dir_,
                                       {"-f", format, "-o", "out", NAVLOG_SAMPLE}, Stdout::File);
        ASSERT_EQ(doc.status, 0);
        // The two format names mean the same to both programs, so one variable serves for writing
        // and reading. -t asks for tracks, and "-F -" sends the result to standard output.
        Result back = test::run_program(
            "gpsbabel", dir_, {"-t", "-i", format, "-f", "out", "-o", "unicsv", "-F", "-"},
            Stdout::File);
        // 127 is the shell's customary status for a command that was not found. It has to be
        // tested before the comparisons, which would otherwise report a failure.
        if (back.status == 127)
            GTEST_SKIP() << "gpsbabel is not installed";
        EXPECT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(back.out, expected) << format;
    }
}

}  // namespace
}  // namespace navlog
