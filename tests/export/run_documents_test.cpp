// End-to-end: the documents that the built navlog-export writes of fixture
// files, compared byte for byte with its messages and status, and read
// back by real readers where they are installed (xmllint with the schemas,
// gpsbabel, GDAL's ogrinfo, PROJ's cct).

#include <gtest/gtest.h>

#include <cstring>

#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "json_check.hpp"
#include "run_support.hpp"
#include "support.hpp"

namespace navlog::export_run {
namespace {

std::vector<Case> document_cases() {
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
    };
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Documents, ExportCase, testing::ValuesIn(document_cases()),
                         test::ByRowName());

// A read that fails, as on a failing disc, is no end of the file: the
// track ends with the points read before it, the message names the file,
// the next file is exported all the same, and the status is 1. The second
// read of the points fails; 6,000 points take more than one.
TEST_F(ExportRun, AFailedReadEndsThatTrackWithAMessage) {
    test::write_file(dir_ / "big.trk", long_drive(6000).bytes());
    test::write_file(dir_ / "d.trk", drive().bytes());
    const std::vector<std::string> args = {"-f", "csv", "big.trk", "d.trk"};
    Result r = test::run_with_failing_read(NAVLOG_EXPORT_PATH, dir_, "big.trk", 3, args);
    if (std::string why = test::strace_missing(r); !why.empty())
        GTEST_SKIP() << why;
    Result whole = test::run_program(NAVLOG_EXPORT_PATH, dir_, args, Stdout::File);
    ASSERT_EQ(whole.status, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "navlog-export: big.trk: Input/output error\n");
    // The first file's lines up to the failure, then every line of the
    // second, as the whole document has them.
    const std::size_t cut = r.out.find("\nd.trk,") + 1;
    const std::size_t second = whole.out.find("\nd.trk,") + 1;
    ASSERT_GT(cut, CSV_HEAD.size()) << "no point before the failure";
    EXPECT_LT(cut, second) << "no point lost to the failure";
    EXPECT_TRUE(test::same_bytes(r.out.substr(0, cut), whole.out.substr(0, cut)));
    EXPECT_TRUE(test::same_bytes(r.out.substr(cut), whole.out.substr(second)));
}

// The documents of the sample and of small fixtures in every format.
std::vector<std::pair<std::string, std::string>> exported(const fs::path &dir, const char *format) {
    test::write_file(dir / "d.trk", drive().bytes());
    test::write_file(dir / "one.trk", drive(1).bytes());
    test::write_file(dir / "none.trk", drive(0).bytes());
    std::vector<std::pair<std::string, std::string>> documents;
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {NAVLOG_SAMPLE}, {"d.trk"}, {"d.trk", "one.trk", "none.trk"}, {"none.trk"}}) {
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

// Why a test with a reader is skipped when the reader does not start: the
// readers are Linux programs, and the Windows build's documents are the
// same bytes as the Linux build's, which its tests give them.
void expect_valid(const fs::path &dir, const char *format, const char *schema) {
    const std::string schema_dir = NAVLOG_SCHEMA_DIR;
    if (schema_dir.empty())
        GTEST_SKIP() << "NAVLOG_SCHEMA_DIR is not set";
    for (const auto &[args, document] : exported(dir, format)) {
        test::write_file(dir / "document.xml", document);
        Result r = test::run_program(
            "xmllint", dir, {"--noout", "--schema", schema_dir + "/" + schema, "document.xml"},
            Stdout::File);
        if (r.status == 127)
            GTEST_SKIP() << test::reader_missing("xmllint");
        EXPECT_EQ(r.status, 0) << args << "\n" << r.err;
    }
}

TEST_F(ExportRun, GpxValidatesAgainstItsSchema) {
    expect_valid(dir_, "gpx", "gpx11.xsd");
}

TEST_F(ExportRun, KmlValidatesAgainstItsSchema) {
    expect_valid(dir_, "kml", "ogckml22.xsd");
}

// gpsbabel reads the tracks back with the points that the CSV holds, to its
// six decimals, in its own CSV with CR LF line ends.
TEST_F(ExportRun, GpsbabelReadsTheSamePointsBack) {
    Result csv =
        test::run_program(NAVLOG_EXPORT_PATH, dir_, {"-f", "csv", NAVLOG_SAMPLE}, Stdout::File);
    std::string expected = "No,Latitude,Longitude\r\n";
    int n = 0;
    std::size_t at = csv.out.find("\r\n") + 2;
    while (at < csv.out.size()) {
        std::size_t end = csv.out.find("\r\n", at);
        std::string row = csv.out.substr(at, end - at);
        at = end + 2;
        std::size_t c2 = row.find(',', row.find(',') + 1), c3 = row.find(',', c2 + 1);
        double lat = std::stod(row.substr(c2 + 1, c3 - c2 - 1));
        double lon = std::stod(row.substr(c3 + 1));
        char line[160];
        std::snprintf(line, sizeof line, "%d,%.6f,%.6f\r\n", ++n, lat, lon);
        expected += line;
    }
    ASSERT_GT(n, 1);
    for (const char *format : {"gpx", "kml"}) {
        Result doc = test::run_program(NAVLOG_EXPORT_PATH, dir_,
                                       {"-f", format, "-o", "out", NAVLOG_SAMPLE}, Stdout::File);
        ASSERT_EQ(doc.status, 0);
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
    auto below = [&](std::uint32_t n) {
        return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(rng);
    };
    auto coordinate = [&](std::uint32_t japan_low, std::uint32_t japan_high) {
        static constexpr std::uint32_t EDGES[] = {0,       1,       2592000, 2592001,
                                                  5183999, 5184000, 0xFFFFFF};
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
        if (below(10) == 0)
            t.signature = "TRAC1.01";
        for (auto &b : t.date_time)
            b = static_cast<std::uint8_t>(below(256));
        // Half of them BCD throughout, of any year from 0000 to 9999, the
        // edges and the units' own centuries more often.
        auto bcd = [&](std::uint32_t from, std::uint32_t to) {
            std::uint32_t v = from + below(to - from + 1);
            return static_cast<std::uint8_t>(v / 10 << 4 | v % 10);
        };
        if (below(2) == 0)
            t.date_time = {below(2) ? bcd(0, 99) : bcd(19, 20),
                           below(2) ? bcd(0, 99) : bcd(0, 0),
                           bcd(1, 12),
                           bcd(1, 28),
                           bcd(0, 23),
                           bcd(0, 59),
                           bcd(0, 59)};
        t.data_name.clear();
        for (int k = 0; k < 20; ++k)
            t.data_name += static_cast<char>(below(256));
        if (below(4) == 0)
            t.data_name.clear();  // the file's name names the track
        std::uint32_t records = below(12);
        for (std::uint32_t k = 0; k < records; ++k)
            t.records.push_back(
                {coordinate(122 * 28800, 154 * 28800), coordinate(20 * 28800, 46 * 28800),
                 static_cast<std::uint8_t>(below(256)), static_cast<std::uint8_t>(below(256))});
        t.point_count = static_cast<std::uint16_t>(below(4) == 0 ? 65535 : below(records + 3));
        // Any bytes but "/" and NUL; the number keeps the names apart. On
        // Windows, names are UTF-16: printable ASCII but what Windows
        // forbids, and a few characters beyond.
        std::string name;
        for (std::uint32_t k = below(12); k > 0; --k) {
            if (!test::ON_WINDOWS) {
                char c = static_cast<char>(1 + below(255));
                name += c == '/' ? '_' : c;
                continue;
            }
            static const char *const WIDE[] = {"\u00E9", "\u7687", "\uFF71", "\U0001F697"};
            char c = static_cast<char>(' ' + below(95));
            if (below(6) == 0)
                name += WIDE[below(4)];
            else
                name += std::string_view("<>:\"/\\|?*").find(c) == std::string_view::npos ? c : '_';
        }
        if (below(8) == 0)
            name += "\xEF\xBF\xBE";  // U+FFFE, which XML forbids
        name += "." + std::to_string(i);
        std::string bytes = t.bytes();
        if (below(8) == 0)
            bytes.resize(below(static_cast<std::uint32_t>(bytes.size())) + 8);  // cut short
        files.emplace_back(name, bytes);
    }
    return files;
}

// A position of RFC 7946: longitude and latitude, in range.
bool is_position(const test::Json &p) {
    using K = test::Json::Kind;
    return p.kind == K::Array && (p.items.size() == 2 || p.items.size() == 3) &&
           p.items[0].kind == K::Number && p.items[1].kind == K::Number &&
           p.items[0].number >= -180 && p.items[0].number <= 180 && p.items[1].number >= -90 &&
           p.items[1].number <= 90;
}

// The structure of an RFC 7946 FeatureCollection of Point and LineString
// features; an empty text when it holds.
std::string geojson_problem(const test::Json &doc, std::size_t tracks) {
    using K = test::Json::Kind;
    const test::Json *type = doc.get("type"), *features = doc.get("features");
    if (doc.kind != K::Object || !type || type->string != "FeatureCollection" || !features ||
        features->kind != K::Array)
        return "not a FeatureCollection";
    if (features->items.size() != tracks)
        return "features: " + std::to_string(features->items.size());
    for (const test::Json &f : features->items) {
        const test::Json *ftype = f.get("type"), *geometry = f.get("geometry"),
                         *properties = f.get("properties");
        if (f.kind != K::Object || !ftype || ftype->string != "Feature" || !geometry ||
            !properties || (properties->kind != K::Object && properties->kind != K::Null))
            return "not a Feature";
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
            if (coordinates->kind != K::Array || coordinates->items.size() < 2)
                return "a LineString of fewer than two positions";
            for (const test::Json &p : coordinates->items)
                if (!is_position(p))
                    return "a LineString with a wrong position";
        } else {
            return "a geometry of type " + gtype->string;
        }
    }
    return "";
}

// The records of an RFC 4180 document with CR LF line ends; an empty text
// when every one has the header's four fields.
std::string csv_problem(const std::string &doc) {
    std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        char c = doc[i];
        std::string &field = records.back().back();
        if (quoted) {
            if (c == '"' && i + 1 < doc.size() && doc[i + 1] == '"')
                field += doc[++i];
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"' && field.empty()) {
            quoted = true;
        } else if (c == ',') {
            records.back().emplace_back();
        } else if (c == '\r' && i + 1 < doc.size() && doc[i + 1] == '\n') {
            ++i;
            records.emplace_back(1);
        } else if (c == '"' || c == '\r' || c == '\n') {
            return "a stray quote or line end at byte " + std::to_string(i);
        } else {
            field += c;
        }
    }
    if (quoted || records.back().size() != 1 || !records.back()[0].empty())
        return "no CR LF at the end";
    records.pop_back();
    if (records.empty() ||
        records[0] != std::vector<std::string>{"file", "point", "latitude", "longitude", "track"})
        return "no header";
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
    std::mt19937 rng(20261220);
    for (int batch = 0; batch < 12; ++batch) {
        auto files = random_tracks(rng, 10);
        fs::path case_dir = dir / ("batch" + std::to_string(batch));
        test::remove_folder(case_dir);
        std::vector<std::string> args{"-f", format, "-d", batch % 2 ? "wgs84" : "tokyo", "--"};
        std::size_t tracks = 0;
        for (const auto &[name, bytes] : files) {
            test::write_file(case_dir / test::utf8_path(name), bytes);
            args.push_back(name);
            tracks += bytes.rfind("TRAC1.00", 0) == 0;
        }
        SCOPED_TRACE(std::string(format) + ", batch " + std::to_string(batch));
        Result r = test::run_program(NAVLOG_EXPORT_PATH, case_dir, args, Stdout::File);
        EXPECT_EQ(r.status, tracks == files.size() ? 0 : 1) << r.err;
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
        if (auto json = test::parse_json(doc, problem))
            problem = geojson_problem(*json, tracks);
        EXPECT_EQ(problem, "");
    });
    export_random_files(dir_, "csv", [](const std::string &doc, std::size_t, int) {
        EXPECT_EQ(csv_problem(doc), "");
        test::convert(doc, "UTF-8", "UTF-8");  // fails the test on invalid UTF-8
    });
}

// The same files give GPX and KML that validate against their schemas.
TEST_F(ExportRun, RandomFilesGiveSchemaValidGpxAndKml) {
    const std::string schema_dir = NAVLOG_SCHEMA_DIR;
    if (schema_dir.empty())
        GTEST_SKIP() << "NAVLOG_SCHEMA_DIR is not set";
    if (test::run_program("xmllint", dir_, {"--version"}, Stdout::DevNull).status == 127)
        GTEST_SKIP() << test::reader_missing("xmllint");
    for (const auto &[format_name, schema_name] :
         {std::pair{"gpx", "gpx11.xsd"}, {"kml", "ogckml22.xsd"}}) {
        const char *format = format_name;
        const char *schema = schema_name;
        std::vector<std::string> args{"--noout", "--schema", schema_dir + "/" + schema};
        export_random_files(dir_, format, [&](const std::string &doc, std::size_t, int batch) {
            std::string name = std::to_string(batch) + "." + format;
            test::write_file(dir_ / name, doc);
            args.push_back(name);
        });
        Result r = test::run_program("xmllint", dir_, args, Stdout::File);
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
    const std::string name = std::string("document.") + c.format;
    Result doc = test::run_program(
        NAVLOG_EXPORT_PATH, dir_,
        {"-f", c.format, "-o", name, NAVLOG_SAMPLE, "d.trk", "one.trk", "none.trk"}, Stdout::File);
    ASSERT_EQ(doc.status, 0) << doc.err;
    std::vector<std::string> args{"--debug", "on", "--config", "GDAL_SKIP", c.skip, "-ro", "-so"};
    if (c.layer != nullptr)
        args.insert(args.end(), {name, c.layer});
    else
        args.insert(args.end(), {"-al", name});
    Result info = test::run_program("ogrinfo", dir_, args, Stdout::File);
    if (info.status == 127)
        GTEST_SKIP() << test::reader_missing("GDAL's ogrinfo");
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find(std::string("using driver `") + c.driver + "' successful"),
              std::string::npos)
        << info.out;
    std::size_t features = 0;
    const std::string label = "Feature Count: ";
    for (std::size_t at = info.out.find(label); at != std::string::npos;
         at = info.out.find(label, at + 1))
        features += std::stoul(info.out.substr(at + label.size()));
    EXPECT_EQ(features, c.features) << info.out;
    EXPECT_EQ(info.err.find("ERROR"), std::string::npos) << info.err;
}

INSTANTIATE_TEST_SUITE_P(Drivers, ExportOgr, testing::ValuesIn(OGR_CASES), test::ByRowName());

// PROJ's own tools give the same figures for the sample: cct the positions
// on WGS 84 that the CSV holds (to its 7 decimals), geod the distance that
// the summary holds (to its metre, a millimetre a segment at most besides).
TEST_F(ExportRun, ProjAgreesOnTheSamplesPositionsAndDistance) {
    Result tokyo =
        test::run_program(NAVLOG_EXPORT_PATH, dir_, {"-f", "csv", NAVLOG_SAMPLE}, Stdout::File);
    Result raw = test::run_program(NAVLOG_EXPORT_PATH, dir_,
                                   {"-f", "csv", "-d", "wgs84", NAVLOG_SAMPLE}, Stdout::File);
    ASSERT_EQ(tokyo.status, 0);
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
    ASSERT_EQ(wgs84.size(), 40u);

    std::string cct_in;
    char line[96];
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
    for (auto [lat, lon] : wgs84) {
        double plat, plon, h;
        std::string time;  // "inf": no time was given
        ASSERT_TRUE(shifted >> plat >> plon >> h >> time);
        EXPECT_NEAR(lat, plat, 1e-7);
        EXPECT_NEAR(lon, plon, 1e-7);
    }

    std::string geod_in;
    for (std::size_t i = 1; i < stored.size(); ++i) {
        std::snprintf(line, sizeof line, "%.10f %.10f %.10f %.10f\n",
                      std::round(stored[i - 1].first * 28800) / 28800,
                      std::round(stored[i - 1].second * 28800) / 28800,
                      std::round(stored[i].first * 28800) / 28800,
                      std::round(stored[i].second * 28800) / 28800);
        geod_in += line;
    }
    in.stdin_bytes = geod_in;
    Result geod =
        test::run_program("geod", dir_, {"-I", "+ellps=WGS84", "-f", "%.6f"}, Stdout::File, in);
    ASSERT_EQ(geod.status, 0) << geod.err;
    std::istringstream segments(geod.out);
    double az1, az2, metres, total = 0;
    while (segments >> az1 >> az2 >> metres)
        total += metres;
    Result summary = test::run_program(
        NAVLOG_EXPORT_PATH, dir_, {"-f", "summary", "-d", "wgs84", NAVLOG_SAMPLE}, Stdout::File);
    std::istringstream fields(summary.out.substr(summary.out.find('\n') + 1));
    std::string field;
    for (int i = 0; i < 6; ++i)
        std::getline(fields, field, '\t');
    EXPECT_NEAR(std::stod(field) * 1000, total, 0.5 + 39 * 0.001);
}

}  // namespace
}  // namespace navlog::export_run
