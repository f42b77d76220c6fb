// Every format of FORMATS through the cases that matter for a document,
// end to end: the built navlog-export writes each case in each format, and
// a reader of that format, written here from the format's own rules and
// nothing of the exporter's code, reads back the names, the files, the
// counts, the positions and the bounds that the track files hold. A format
// added to FORMATS runs through every case at once, and fails until its
// reader is added to READERS. The XML and HTML documents are parsed by
// libxml2, where the build has it (the Linux build; the Windows build's
// documents are the Linux build's, byte for byte). Where a real reader is
// installed (xmllint with the schemas), it checks the document as well.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#ifdef NAVLOG_LIBXML2
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#endif

#include "formats/formats.hpp"
#include "json_check.hpp"
#include "support.hpp"

namespace fs = std::filesystem;

namespace navlog {
namespace {

using test::Result;
using test::Stdout;
using test::TrackFixture;

// "%.7f" of a count of eighths of an arc-second, as a position taken as it
// is (-d wgs84) shows it.
std::string degrees(std::uint32_t count) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7f", count / 28800.0);
    return text;
}
std::string degrees(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7f", value);
    return text == std::string("-0.0000000") ? "0.0000000" : text;
}

struct Point {
    std::string latitude, longitude;
    bool operator==(const Point &) const = default;
};
struct Bounds {
    std::string south, west, north, east;
    bool operator==(const Bounds &) const = default;
};

// What a document says of a track: each field that the format holds.
struct ReadTrack {
    std::optional<std::string> name;
    std::optional<std::string> source;
    std::optional<unsigned> points;
    std::optional<std::vector<Point>> positions;
    std::optional<Bounds> bounds;
};
struct ReadDocument {
    std::string title;  // where the format has one
    std::vector<ReadTrack> tracks;
    std::optional<Bounds> bounds;  // of every track, where the format has them
    std::string problem;           // what is wrong with the document, if anything
};

std::vector<std::string> split(const std::string &text, char separator) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(text);
    while (std::getline(in, field, separator))
        fields.push_back(field);
    if (!text.empty() && text.back() == separator)
        fields.push_back("");
    return fields;
}

#ifdef NAVLOG_LIBXML2
// A document parsed by libxml2, freed with it.
struct Parsed {
    xmlDocPtr doc = nullptr;
    Parsed(const std::string &text, bool html) {
        if (html)
            doc = htmlReadMemory(text.data(), static_cast<int>(text.size()), "page.html", "UTF-8",
                                 HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
        else
            doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "document.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    }
    Parsed(const Parsed &) = delete;
    Parsed &operator=(const Parsed &) = delete;
    ~Parsed() {
        xmlFreeDoc(doc);
    }
    xmlNodePtr root() const {
        return xmlDocGetRootElement(doc);
    }
};

bool named(xmlNodePtr node, const char *name) {
    return node->type == XML_ELEMENT_NODE &&
           xmlStrcmp(node->name, reinterpret_cast<const xmlChar *>(name)) == 0;
}
// The element's children of that name, in order.
std::vector<xmlNodePtr> children(xmlNodePtr parent, const char *name) {
    std::vector<xmlNodePtr> found;
    for (xmlNodePtr n = parent != nullptr ? parent->children : nullptr; n != nullptr; n = n->next)
        if (named(n, name))
            found.push_back(n);
    return found;
}
xmlNodePtr child(xmlNodePtr parent, const char *name) {
    std::vector<xmlNodePtr> found = children(parent, name);
    return found.empty() ? nullptr : found[0];
}
// The first element of that name below the node, at any depth.
xmlNodePtr descendant(xmlNodePtr node, const char *name) {
    for (xmlNodePtr n = node != nullptr ? node->children : nullptr; n != nullptr; n = n->next) {
        if (named(n, name))
            return n;
        if (xmlNodePtr found = descendant(n, name))
            return found;
    }
    return nullptr;
}
// The text an element holds, its entities and character references read.
std::string text_of(xmlNodePtr node) {
    if (node == nullptr)
        return "";
    xmlChar *content = xmlNodeGetContent(node);
    std::string text = content != nullptr ? reinterpret_cast<const char *>(content) : "";
    xmlFree(content);
    return text;
}
std::string attribute(xmlNodePtr node, const char *name) {
    xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
    std::string text = value != nullptr ? reinterpret_cast<const char *>(value) : "";
    xmlFree(value);
    return text;
}

ReadDocument read_gpx(const std::string &doc) {
    ReadDocument d;
    Parsed parsed(doc, false);
    xmlNodePtr gpx = parsed.root();
    if (gpx == nullptr || !named(gpx, "gpx")) {
        d.problem = "no well-formed GPX document";
        return d;
    }
    if (xmlNodePtr bounds = child(child(gpx, "metadata"), "bounds"))
        d.bounds = Bounds{attribute(bounds, "minlat"), attribute(bounds, "minlon"),
                          attribute(bounds, "maxlat"), attribute(bounds, "maxlon")};
    for (xmlNodePtr trk : children(gpx, "trk")) {
        ReadTrack t;
        t.name = text_of(child(trk, "name"));
        t.source = text_of(child(trk, "src"));
        t.positions.emplace();
        for (xmlNodePtr segment : children(trk, "trkseg"))
            for (xmlNodePtr pt : children(segment, "trkpt"))
                t.positions->push_back({attribute(pt, "lat"), attribute(pt, "lon")});
        t.points = static_cast<unsigned>(t.positions->size());
        d.tracks.push_back(t);
    }
    return d;
}

ReadDocument read_kml(const std::string &doc) {
    ReadDocument d;
    Parsed parsed(doc, false);
    xmlNodePtr kml = parsed.root();
    xmlNodePtr document = kml != nullptr && named(kml, "kml") ? child(kml, "Document") : nullptr;
    if (document == nullptr) {
        d.problem = "no well-formed KML document";
        return d;
    }
    d.title = text_of(child(document, "name"));
    for (xmlNodePtr placemark : children(document, "Placemark")) {
        ReadTrack t;
        t.name = text_of(child(placemark, "name"));
        t.positions.emplace();
        std::istringstream tuples(text_of(descendant(placemark, "coordinates")));
        for (std::string tuple; tuples >> tuple;) {
            std::vector<std::string> lon_lat = split(tuple, ',');
            if (lon_lat.size() != 2) {
                d.problem = "a tuple that is not longitude,latitude: " + tuple;
                break;
            }
            t.positions->push_back({lon_lat[1], lon_lat[0]});
        }
        std::string description = text_of(child(placemark, "description"));
        std::size_t points = description.find(" point");
        std::size_t start = description.rfind(' ', points - 1);
        start = start == std::string::npos ? 0 : start + 1;
        if (points == std::string::npos)
            d.problem = "a description without points: " + description;
        else
            t.points = static_cast<unsigned>(std::stoul(description.substr(start, points - start)));
        d.tracks.push_back(t);
    }
    return d;
}
#endif

std::optional<Bounds> json_bbox(const test::Json *bbox) {
    if (bbox == nullptr || bbox->items.size() != 4)
        return std::nullopt;
    return Bounds{degrees(bbox->items[1].number), degrees(bbox->items[0].number),
                  degrees(bbox->items[3].number), degrees(bbox->items[2].number)};
}

ReadDocument read_geojson(const std::string &doc) {
    ReadDocument d;
    std::string error;
    std::optional<test::Json> json = test::parse_json(doc, error);
    if (!json) {
        d.problem = error;
        return d;
    }
    d.bounds = json_bbox(json->get("bbox"));
    const test::Json *features = json->get("features");
    for (const test::Json &f : features ? features->items : std::vector<test::Json>{}) {
        ReadTrack t;
        const test::Json *properties = f.get("properties"), *geometry = f.get("geometry");
        t.name = properties->get("name")->string;
        t.source = properties->get("source")->string;
        t.points = static_cast<unsigned>(properties->get("points")->number);
        t.bounds = json_bbox(f.get("bbox"));
        t.positions.emplace();
        if (geometry->kind != test::Json::Kind::Null) {
            const test::Json &c = *geometry->get("coordinates");
            auto add = [&](const test::Json &p) {
                t.positions->push_back({degrees(p.items[1].number), degrees(p.items[0].number)});
            };
            if (geometry->get("type")->string == "Point")
                add(c);
            else
                for (const test::Json &p : c.items)
                    add(p);
        }
        d.tracks.push_back(t);
    }
    return d;
}

// RFC 4180 with CR LF: a field in quotes may hold commas and quotes.
std::vector<std::string> csv_fields(const std::string &line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"')
            fields.back() += '"', ++i;
        else if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

ReadDocument read_csv(const std::string &doc) {
    ReadDocument d;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < doc.size();) {
        std::size_t end = doc.find("\r\n", at);
        if (end == std::string::npos) {
            d.problem = "a line without CR LF";
            return d;
        }
        lines.push_back(doc.substr(at, end - at));
        at = end + 2;
    }
    if (lines.empty() || lines[0] != "file,point,latitude,longitude,track") {
        d.problem = "no header";
        return d;
    }
    // Tracks without points have no line: the numbers in the track column
    // say where they were.
    std::map<unsigned, ReadTrack> by_number;
    unsigned most = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> f = csv_fields(lines[i]);
        if (f.size() != 5) {
            d.problem = "a line of " + std::to_string(f.size()) + " fields: " + lines[i];
            return d;
        }
        unsigned number = static_cast<unsigned>(std::stoul(f[4]));
        ReadTrack &t = by_number[number];
        t.source = f[0];
        if (!t.positions)
            t.positions.emplace();
        t.positions->push_back({f[2], f[3]});
        t.points = static_cast<unsigned>(t.positions->size());
        most = std::max(most, number);
    }
    for (unsigned n = 1; n <= most; ++n) {
        ReadTrack t = by_number.count(n) ? by_number[n] : ReadTrack{};
        if (!by_number.count(n)) {
            t.points = 0;
            t.positions.emplace();
        }
        d.tracks.push_back(t);
    }
    return d;
}

ReadDocument read_summary(const std::string &doc) {
    ReadDocument d;
    std::vector<std::string> lines = split(doc, '\n');
    if (lines.empty() || lines.back() != "") {
        d.problem = "no line end at the end";
        return d;
    }
    lines.pop_back();
    if (lines.empty() || lines[0].rfind("file\tname\t", 0) != 0) {
        d.problem = "no header";
        return d;
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> f = split(lines[i], '\t');
        if (f.size() != split(lines[0], '\t').size() || f.size() < 10) {
            d.problem = "a line of " + std::to_string(f.size()) + " fields";
            return d;
        }
        ReadTrack t;
        t.source = f[0];
        t.name = f[1];
        t.points = static_cast<unsigned>(std::stoul(f[3]));
        if (!f[6].empty())
            t.bounds = Bounds{f[6], f[7], f[8], f[9]};
        d.tracks.push_back(t);
    }
    return d;
}

#ifdef NAVLOG_LIBXML2
// Ten-millionths of a degree as "%.7f" writes the degrees.
std::string degrees_of_units(std::int64_t units) {
    char text[32];
    std::uint64_t size = static_cast<std::uint64_t>(units < 0 ? -units : units);
    std::snprintf(text, sizeof text, "%s%llu.%07llu", units < 0 ? "-" : "",
                  static_cast<unsigned long long>(size / 10000000),
                  static_cast<unsigned long long>(size % 10000000));
    return text;
}

// The map page's line of a track, read as its description has it, whole
// numbers throughout: a point is its differences in latitude and longitude
// as steps of 1/28800 degree (each rounded to 1e-7 degree, halves away
// from zero), then a digit for the two remainders (9 * latitude's +
// longitude's) or 81 and both as numbers, then a digit for its level.
// Digits run from 0 to 89 over '#' to '~' without '<' and '\'; a number
// is written from its lowest digit in base 45, a digit from 45 up saying
// that another follows; signed ones in zigzag form. Levels run from 0 to
// 18, and the first and last points' are 0.
bool decode_points(const std::string &text, std::vector<Point> &points,
                   std::vector<std::uint64_t> &levels) {
    std::string alphabet;
    for (char c = '#'; c <= '~'; ++c)
        if (c != '<' && c != '\\')
            alphabet += c;
    std::size_t at = 0;
    auto digit = [&](std::uint64_t &d) {
        if (at >= text.size() || alphabet.find(text[at]) == std::string::npos)
            return false;
        d = alphabet.find(text[at++]);
        return true;
    };
    auto signed_of = [](std::uint64_t bits) {
        return (bits & 1) != 0 ? -static_cast<std::int64_t>(bits >> 1) - 1
                               : static_cast<std::int64_t>(bits >> 1);
    };
    auto number = [&](std::int64_t &value) {
        std::uint64_t bits = 0, scale = 1, d = 0;
        for (int n = 0; n < 14; ++n, scale *= 45) {
            if (!digit(d))
                return false;
            if (d < 45) {
                value = signed_of(bits + d * scale);
                return true;
            }
            bits += (d - 45) * scale;
        }
        return false;
    };
    auto step = [](std::int64_t q) {
        std::int64_t a = q < 0 ? -q : q, s = (a * 20000000 + 28800) / 57600;
        return q < 0 ? -s : s;
    };
    std::int64_t latitude = 0, longitude = 0;
    while (at < text.size()) {
        std::int64_t qlat = 0, qlon = 0, rlat = 0, rlon = 0;
        std::uint64_t pair = 0, level = 0;
        if (!number(qlat) || !number(qlon) || !digit(pair))
            return false;
        if (pair < 81) {
            rlat = signed_of(pair / 9);
            rlon = signed_of(pair % 9);
        } else if (pair != 81 || !number(rlat) || !number(rlon)) {
            return false;
        }
        if (!digit(level) || level > 18)
            return false;
        latitude += step(qlat) + rlat;
        longitude += step(qlon) + rlon;
        points.push_back({degrees_of_units(latitude), degrees_of_units(longitude)});
        levels.push_back(level);
    }
    return levels.empty() || (levels.front() == 0 && levels.back() == 0);
}

// A track's line: its overview (the points of levels up to overview), a
// space, and every point.
bool decode_map_line(const std::string &line, std::uint64_t overview, std::vector<Point> &points) {
    std::size_t space = line.find(' ');
    std::vector<Point> some;
    std::vector<std::uint64_t> all_levels, some_levels;
    if (space == std::string::npos || !decode_points(line.substr(0, space), some, some_levels) ||
        !decode_points(line.substr(space + 1), points, all_levels))
        return false;
    std::vector<Point> expected;
    std::vector<std::uint64_t> expected_levels;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (all_levels[i] <= overview) {
            expected.push_back(points[i]);
            expected_levels.push_back(all_levels[i]);
        }
    return some == expected && some_levels == expected_levels;
}

// The element of that name below the node whose id is the given one.
xmlNodePtr with_id(xmlNodePtr node, const char *name, const std::string &id) {
    for (xmlNodePtr n = node != nullptr ? node->children : nullptr; n != nullptr; n = n->next) {
        if (named(n, name) && attribute(n, "id") == id)
            return n;
        if (xmlNodePtr found = with_id(n, name, id))
            return found;
    }
    return nullptr;
}

ReadDocument read_html(const std::string &doc) {
    ReadDocument d;
    Parsed parsed(doc, true);
    xmlNodePtr html = parsed.root();
    xmlNodePtr script = with_id(html, "script", "navlog-tracks");
    xmlNodePtr lines = with_id(html, "script", "navlog-lines");
    if (html == nullptr || script == nullptr || lines == nullptr) {
        d.problem = "no page with the tracks' script and their points";
        return d;
    }
    // A line a track after the element's first newline.
    std::istringstream points(text_of(lines));
    std::string line;
    std::getline(points, line);
    d.title = text_of(descendant(html, "title"));
    std::string data = text_of(script);
    std::string error;
    std::optional<test::Json> json = test::parse_json(data, error);
    if (!json) {
        d.problem = "the tracks' JSON: " + error;
        return d;
    }
    for (const test::Json &track : json->get("tracks")->items) {
        ReadTrack t;
        t.name = track.get("name")->string;
        t.source = track.get("source")->string;
        t.points = static_cast<unsigned>(track.get("points")->number);
        t.positions.emplace();
        std::getline(points, line);
        if (!decode_map_line(line, static_cast<std::uint64_t>(json->get("overview")->number),
                             *t.positions)) {
            d.problem = "a line that is not a track's points: " + line.substr(0, 200);
            return d;
        }
        d.tracks.push_back(t);
    }
    return d;
}
#endif

struct Reader {
    std::function<ReadDocument(const std::string &)> read;
    // The schema that xmllint checks a format against, where it has one.
    const char *schema = nullptr;
    // Whether a track shows only through its points, so that one without
    // points leaves no trace after the last that has any.
    bool points_only = false;
    // Whether the reader parses with libxml2.
    bool xml = false;
};
// Where the build has no XML parser, the XML formats' reader says so, and
// their cases are skipped.
#ifndef NAVLOG_LIBXML2
ReadDocument no_xml_parser(const std::string &) {
    return {};
}
const auto read_gpx = no_xml_parser, read_kml = no_xml_parser, read_html = no_xml_parser;
#endif
const std::map<std::string, Reader> READERS = {
    {"gpx", {read_gpx, "gpx11.xsd", false, true}},
    {"kml", {read_kml, "ogckml22.xsd", false, true}},
    {"geojson", {read_geojson}},
    {"csv", {read_csv, nullptr, true}},
    {"summary", {read_summary}},
    {"html", {read_html, nullptr, false, true}},
};

// A file of the case: its name and its track.
struct TrackFile {
    std::string file;
    TrackFixture track;
    std::string name;    // the name a document gives it
    std::string source;  // and the file's name, as it shows it
};

TrackFile track_file(std::string file, std::string data_name, std::vector<test::Record> records,
                     std::string name = "", std::string source = "") {
    TrackFixture t;
    t.date_time = {0x20, 0x03, 0x05, 0x18, 0x10, 0x15, 0x30};
    t.data_name = data_name;
    t.point_count = static_cast<std::uint16_t>(records.size());
    t.records = std::move(records);
    return {file, t, name.empty() ? data_name : name, source.empty() ? file : source};
}

const std::vector<test::Record> TWO{{4025520, 1027440}, {4025880, 1027800}};
const std::vector<test::Record> FAR{{3755569, 967398}, {3755600, 967300}, {3755700, 967200}};

struct DocumentCase {
    std::string name;
    std::vector<TrackFile> files;
};

std::vector<DocumentCase> document_cases() {
    return {
        {"no points", {track_file("none.trk", "NONE", {})}},
        {"one point", {track_file("one.trk", "ONE", {TWO[0]})}},
        {"two points", {track_file("two.trk", "TWO", TWO)}},
        {"an empty track beside a full one",
         {track_file("none.trk", "NONE", {}), track_file("two.trk", "TWO", TWO)}},
        {"an empty track after a full one",
         {track_file("two.trk", "TWO", TWO), track_file("none.trk", "NONE", {})}},
        {"two files", {track_file("two.trk", "TWO", TWO), track_file("far.trk", "FAR", FAR)}},
        {"two files the other way",
         {track_file("far.trk", "FAR", FAR), track_file("two.trk", "TWO", TWO)}},
        {"a file name of 200 bytes", {track_file(std::string(196, 'n') + ".trk", "LONG", TWO)}},
        {"a data name that ends in a line feed, then points",
         {track_file("lf.trk", "AB\nCD", FAR, "AB")}},
        // What XML, HTML, CSV and the page's script must escape, in the
        // data name and in the file's name, which gives the title (Windows
        // takes no "<", ">" or '"' in a name).
        {"names that a document must escape",
         {track_file(test::ON_WINDOWS ? "a&b]]e',f.trk" : "a&b<c\"d]]>e',f.trk",
                     "A&B<C\"D]]>E',F</", TWO)}},
        {"names that a document must escape, two files",
         {track_file("two.trk", "<b>&amp;\"", TWO), track_file("far.trk", "]]>'&", FAR)}},
        // Bytes that decode to no character stand as U+FFFD: in the data
        // name, CP932's; in the file's name, UTF-8's (Windows' names are
        // UTF-16, always whole).
        {"names that do not decode",
         {test::ON_WINDOWS ? track_file("bad.trk",
                                        "A\xFF"
                                        "B\x82",
                                        TWO, "A\uFFFDB\uFFFD")
                           : track_file("bad\xFF.trk",
                                        "A\xFF"
                                        "B\x82",
                                        TWO, "A\uFFFDB\uFFFD", "bad\uFFFD.trk")}},
    };
}

void PrintTo(const DocumentCase &c, std::ostream *os) {
    *os << c.name;
}

Reader reader_of(const std::string &format) {
    auto reader = READERS.find(format);
    return reader == READERS.end() ? Reader{} : reader->second;
}

using FormatCase = std::tuple<std::string, DocumentCase>;

class EveryFormat : public test::TempFolderTest, public testing::WithParamInterface<FormatCase> {};

std::string format_case_name(const testing::TestParamInfo<FormatCase> &info) {
    return test::test_name(std::get<0>(info.param) + " " + std::get<1>(info.param).name);
}

std::vector<std::string> format_names() {
    std::vector<std::string> names;
    for (const exporter::FormatInfo &f : exporter::FORMATS)
        names.emplace_back(f.name);
    return names;
}

void expect_track(const ReadTrack &read, const TrackFile &file, const std::string &where) {
    std::vector<Point> positions;
    for (const test::Record &r : file.track.records)
        positions.push_back({degrees(r.latitude), degrees(r.longitude)});
    if (read.name) {
        EXPECT_EQ(*read.name, file.name) << where;
    }
    if (read.source) {
        EXPECT_EQ(*read.source, file.source) << where;
    }
    if (read.points) {
        EXPECT_EQ(*read.points, positions.size()) << where;
    }
    if (read.positions) {
        EXPECT_EQ(*read.positions, positions) << where;
    }
    if (read.bounds) {
        ASSERT_FALSE(positions.empty()) << where << ": bounds of no points";
        Bounds b{positions[0].latitude, positions[0].longitude, positions[0].latitude,
                 positions[0].longitude};
        for (const Point &p : positions) {
            b.south = std::min(b.south, p.latitude);  // same widths: text order is number order
            b.north = std::max(b.north, p.latitude);
            b.west = std::min(b.west, p.longitude);
            b.east = std::max(b.east, p.longitude);
        }
        EXPECT_EQ(*read.bounds, b) << where;
    }
}

// Whether a text reads otherwise where markup or a script holds it.
bool needs_escaping(const std::string &text) {
    return text.find_first_of("&<>\"'") != std::string::npos;
}

TEST_P(EveryFormat, HoldsWhatTheTrackFilesHold) {
    const auto &[format, c] = GetParam();
#ifndef NAVLOG_LIBXML2
    if (reader_of(format).xml)
        GTEST_SKIP() << "this build's tests have no XML parser";
#endif
    std::vector<std::string> args{"-d", "wgs84", "-f", format};
    for (const TrackFile &f : c.files) {
        test::write_file(dir_ / f.file, f.track.bytes());
        args.push_back(f.file);
    }
    Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_, args, Stdout::File);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n');
    // Each track's name or its file, in the order of the files, in any
    // format, where the document holds them as they are.
    std::size_t at = 0;
    for (const TrackFile &f : c.files) {
        if ((f.track.records.empty() && reader_of(format).points_only) || needs_escaping(f.name) ||
            needs_escaping(f.file) || f.source != f.file || f.name != f.track.data_name)
            continue;
        std::size_t name = r.out.find(f.name, at), file = r.out.find(f.file, at);
        at = std::min(name, file);
        ASSERT_NE(at, std::string::npos) << f.name << " " << f.file;
    }

    auto reader = READERS.find(format);
    ASSERT_NE(reader, READERS.end()) << "no reader of " << format << " in READERS";
    ReadDocument d = reader->second.read(r.out);
    ASSERT_EQ(d.problem, "");
    std::size_t shown = c.files.size();
    while (reader->second.points_only && shown > d.tracks.size() &&
           c.files[shown - 1].track.records.empty())
        --shown;
    ASSERT_EQ(d.tracks.size(), shown);
    for (std::size_t i = 0; i < shown; ++i)
        expect_track(d.tracks[i], c.files[i], "track " + std::to_string(i + 1));
    // A document of one file is titled after it.
    if (!d.title.empty()) {
        const std::string &file = c.files[0].source;
        EXPECT_EQ(d.title, c.files.size() == 1
                               ? file.substr(0, file.rfind('.')) + " - navlog-export"
                               : "navlog-export");
    }
    if (d.bounds) {
        ReadTrack all;
        all.bounds = d.bounds;
        TrackFile every;
        for (const TrackFile &f : c.files)
            every.track.records.insert(every.track.records.end(), f.track.records.begin(),
                                       f.track.records.end());
        expect_track(all, every, "the document's bounds");
    }

    const std::string schema_dir = NAVLOG_SCHEMA_DIR;
    if (reader->second.schema != nullptr && !schema_dir.empty()) {
        test::write_file(dir_ / "document.xml", r.out);
        Result v = test::run_program(
            "xmllint", dir_,
            {"--noout", "--schema", schema_dir + "/" + reader->second.schema, "document.xml"},
            Stdout::File);
        if (v.status != 127) {
            EXPECT_EQ(v.status, 0) << v.err;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, EveryFormat,
                         testing::Combine(testing::ValuesIn(format_names()),
                                          testing::ValuesIn(document_cases())),
                         format_case_name);

// Every list of the formats is FORMATS: the unknown format's message, the
// help, and the manual page.
using FormatLists = test::TempFolderTest;

TEST_F(FormatLists, TheUnknownFormatsMessageNamesEveryFormat) {
    std::vector<std::string> names = format_names();
    std::string listed;
    for (std::size_t i = 0; i < names.size(); ++i)
        listed += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_, {"-f", "nope", "x.trk"}, Stdout::File);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind(test::with_line_ends("navlog-export: unknown format 'nope' (" + listed +
                                               "); try 'navlog-export --help'\n"),
                          0),
              0u)
        << r.err;
}

TEST_F(FormatLists, TheHelpAndTheManualPageListEveryFormat) {
    Result help = test::run_program(NAVLOG_EXPORT_PATH, dir_, {"--help"}, Stdout::File);
    std::string page = test::read_file(NAVLOG_MANUAL_PAGE);
    for (const exporter::FormatInfo &f : exporter::FORMATS) {
        std::string name(f.name);
        EXPECT_NE(help.out.find(std::string(26, ' ') + name + " "), std::string::npos) << name;
        EXPECT_NE(page.find(".B " + name + "\n"), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace navlog
