// The documents navlog-export writes: GPX 1.1, KML 2.2, GeoJSON (RFC 7946)
// and CSV (RFC 4180), one format to a file (gpx.cpp, kml.cpp, ...). Each is
// written as the points arrive, never gathered: a writer holds at most the
// first point of a track, to choose its geometry.
//
// To add a format:
//   1. Write its DocumentWriter in a file of its own, with a make_NAME_writer
//      that begins the document; declare that below.
//   2. Add its row to FORMATS: the option value, what it is, the maker. The
//      option parser, --help and the messages follow the table.
//   3. Add the file to export/CMakeLists.txt; in tests/export/e2e_test.cpp
//      add rows for its bytes and a check by a real reader of the format.
//   4. Describe it in man/navlog-export.1.in and the README.
#pragma once

#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "datum.hpp"
#include "output_buffer.hpp"
#include "system.hpp"

namespace navlog::exporter {

// What a document says of one track file besides its points.
struct TrackInfo {
    std::string name;                     // UTF-8, never empty
    std::optional<std::string> recorded;  // ISO 8601 with its offset
    std::string source;                   // the file's name as given, as UTF-8
};

// What a track came to, known once its last point is read.
struct TrackStats {
    std::uint32_t points = 0;    // exported
    std::uint32_t left_out = 0;  // records that are no position
    double distance_m = 0;       // geodesic, point to point, on WGS 84
    // The bounding box on WGS 84, when there are points.
    double south = 0, west = 0, north = 0, east = 0;

    void add(Position p);
    // Widens the box to hold another track's; a box without points is none.
    void add_box(const TrackStats &other);
};

class DocumentWriter {
  public:
    virtual ~DocumentWriter() = default;
    virtual void begin_track(const TrackInfo &track) = 0;
    // number: the record's place in its file, from 1. The position comes
    // by reference: a writer that kept one passed in registers stored it
    // to memory first, at every point, and its copy waited on the stores.
    virtual void point(std::uint32_t number, const Position &wgs84) = 0;
    virtual void end_track(const TrackStats &stats) = 0;
    // Closes the document; nothing is written after it.
    virtual void end() = 0;
    // Why the document lacks text that it held back, as an errno value:
    // only a failed temporary file loses any. 0 when nothing was lost.
    virtual int lost() const {
        return 0;
    }
};

// What a writer is told besides its stream.
struct WriterOptions {
    std::string creator;  // the program and its version
    std::string title = "navlog-export";
    // The map page's base map: the Geospatial Information Authority of
    // Japan's standard tiles, with the attribution its terms ask for.
    std::string tiles = "https://cyberjapandata.gsi.go.jp/xyz/std/{z}/{x}/{y}.png";
    std::string attribution = "地理院タイル";
    std::string attribution_link = "https://maps.gsi.go.jp/development/ichiran.html";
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
    std::string_view name;  // the value of -f
    std::string_view what;  // for --help
    MakeWriter make;
    bool distance = false;  // whether it shows the distance, which takes time to find
};

// The formats, the default first.
inline constexpr FormatInfo FORMATS[] = {
    {"gpx", "GPX 1.1, for GPS programs", make_gpx_writer},
    {"kml", "KML 2.2, for Google Earth", make_kml_writer, true},
    {"geojson", "GeoJSON (RFC 7946), for web maps and GIS", make_geojson_writer, true},
    {"csv", "CSV (RFC 4180): one line for each point", make_csv_writer},
    {"summary", "one line for each track: time, points, distance, bounds", make_summary_writer,
     true},
    {"html", "a map page that opens in any browser", make_html_writer, true},
};

// The format of that name, or nullptr.
const FormatInfo *find_format(std::string_view name);
// "gpx, kml, geojson or csv", for messages.
std::string format_names();

// KML and GeoJSON give a track of two or more points a line, one of a single
// point a point, and one without points no geometry: the first point waits
// until the second shows which.
class GeometryChooser {
  protected:
    // Returns true for the point that opens a line, after which the caller
    // writes the waiting first point and then this one.
    bool hold(const Position &p) {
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

// Pairs of decimal digits, "00" to "99".
inline constexpr char DIGIT_PAIRS[] = "00010203040506070809"
                                      "10111213141516171819"
                                      "20212223242526272829"
                                      "30313233343536373839"
                                      "40414243444546474849"
                                      "50515253545556575859"
                                      "60616263646566676869"
                                      "70717273747576777879"
                                      "80818283848586878889"
                                      "90919293949596979899";

// "." and the seven decimals of a number below 1e7, formed as eight digits
// at once in the lanes of one word: the two halves of four digits, then
// four pairs, then the eight digits, each lane divided by a product and a
// shift that are exact over its range, the first digit (a 0) then turned
// into the point. Checked against printf for every number below 1e7.
inline char *put_seven_decimals(char *to, std::uint32_t fraction7) {
    // Lanes of 32 bits: the first four digits, then the last four.
    std::uint64_t x = fraction7 / 10000 | std::uint64_t{fraction7 % 10000} << 32;
    // Below 10000, v * 10486 >> 20 is v / 100; lanes of 16 bits, a pair in each.
    std::uint64_t hundreds = (x * 10486 >> 20) & 0x0000007F'0000007F;
    x = hundreds | (x - hundreds * 100) << 16;
    // Below 100, v * 103 >> 10 is v / 10; lanes of 8 bits, a digit in each.
    std::uint64_t tens = (x * 103 >> 10) & 0x000F'000F'000F'000F;
    x = tens | (x - tens * 10) << 8;
    x += 0x30'30'30'30'30'30'30'30 - ('0' - '.');
    for (int i = 0; i < 8; ++i)
        to[i] = static_cast<char>(x >> 8 * i);
    return to + 8;
}

// What put_coordinate leaves to printf's exact expansion, and what no
// position has: 429 degrees or more, or no number.
char *put_coordinate_rarely(char *to, double degrees);

// The digits of a coordinate of so many ten-millionths of a degree, below
// 429 degrees: "%.7f" of their degrees, without the sign.
inline char *put_coordinate_digits(char *to, std::uint32_t units) {
    std::uint32_t whole = units / 10000000;
    // Degrees below 429 have one to three digits.
    if (whole < 10) {
        *to++ = static_cast<char>('0' + whole);
    } else if (whole < 100) {
        std::memcpy(to, DIGIT_PAIRS + 2 * whole, 2);
        to += 2;
    } else {
        *to = static_cast<char>('0' + whole / 100);
        std::memcpy(to + 1, DIGIT_PAIRS + 2 * (whole % 100), 2);
        to += 3;
    }
    return put_seven_decimals(to, units % 10000000);
}

// A coordinate in ten-millionths of a degree, rounded to the nearest as
// "%.7f" rounds it; false where only printf's exact expansion can tell,
// and for 429 degrees or more, or no number. The sign is the degrees'.
inline bool coordinate_units(double degrees, std::uint32_t &units) {
    // 1e7 is exact, so the product is within half an ulp of the true
    // value: far from a half, it rounds as the true value does.
    double scaled = std::fabs(degrees) * 1e7;
    // Below 2^32 the whole part is exact, and so is what is left of it.
    if (!(scaled < 4e9)) [[unlikely]]
        return false;
    auto below = static_cast<std::uint32_t>(scaled);
    double fraction = scaled - below;
    if (std::fabs(fraction - 0.5) < 1e-6) [[unlikely]]
        return false;
    units = below + (fraction > 0.5);
    return true;
}

// A coordinate as "%.7f" prints it, correctly rounded, but never
// "-0.0000000"; formed without printf in all but the rarest cases. It
// takes at most COORDINATE_ROOM bytes, as the degrees of a position do.
inline constexpr std::size_t COORDINATE_ROOM = 24;
inline char *put_coordinate(char *to, double degrees) {
    std::uint32_t units;
    if (!coordinate_units(degrees, units)) [[unlikely]]
        return put_coordinate_rarely(to, degrees);
    if (degrees < 0 && units != 0)
        *to++ = '-';
    return put_coordinate_digits(to, units);
}

// A coordinate in the units that put_coordinate forms it from, with its
// sign, as a spool holds it: ten-millionths of a degree, below 2^31.
struct CoordinateUnits {
    std::int32_t units;
};
// The same units with their sign: false where coordinate_units gives
// none, or 2^31 or more. A unit of 0 has no sign, as put_coordinate never
// writes "-0.0000000".
inline bool coordinate_units(double degrees, CoordinateUnits &c) {
    std::uint32_t units;
    if (!coordinate_units(degrees, units) ||
        units > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    auto value = static_cast<std::int32_t>(units);
    c.units = degrees < 0 ? -value : value;
    return true;
}
inline char *put_coordinate(char *to, CoordinateUnits c) {
    if (c.units < 0)
        *to++ = '-';
    // The magnitude, modulo 2^32.
    auto magnitude = static_cast<std::uint32_t>(c.units);
    return put_coordinate_digits(to, c.units < 0 ? 0 - magnitude : magnitude);
}
std::string coordinate(double degrees);

// The lines of a document's points, formed without printf and written
// out in large pieces. A writer appends to it as a point comes, and
// flushes it before it writes anything else to the stream.
class PointText {
  public:
    // The most that is put in place at once; longer texts go in pieces.
    static constexpr std::size_t PIECE = 256;

    explicit PointText(std::FILE *out) : buffer_(out) {}

    // A point's line, or a part of one, formed in place through a cursor
    // of its own, and in the text once the full expression that made it
    // ends:
    //   text.line().text("<trkpt lat=\"").coordinate(p.latitude).text("\"/>\n");
    // What it holds is at most PIECE bytes. A fixed text is copied as the
    // constant it is; the room is checked once, not at every piece.
    class Line {
      public:
        Line(const Line &) = delete;
        Line &operator=(const Line &) = delete;
        ~Line() {
            assert(static_cast<std::size_t>(to_ - start_) <= PIECE);
            owner_.buffer_.commit(to_);
        }
        template <std::size_t N> Line &text(const char (&s)[N]) {
            static_assert(N - 1 <= PIECE);
            std::memcpy(to_, s, N - 1);
            to_ += N - 1;
            return *this;
        }
        Line &text(std::string_view s) {
            std::memcpy(to_, s.data(), s.size());
            to_ += s.size();
            return *this;
        }
        Line &coordinate(double degrees) {
            to_ = put_coordinate(to_, degrees);
            return *this;
        }
        Line &coordinate(CoordinateUnits c) {
            to_ = put_coordinate(to_, c);
            return *this;
        }
        Line &number(std::uint32_t value);

      private:
        friend class PointText;
        Line(PointText &owner, char *to) : owner_(owner), start_(to), to_(to) {}
        PointText &owner_;
        [[maybe_unused]] char *start_;  // for the check of the room
        char *to_;
    };
    Line line() {
        return Line(*this, buffer_.reserve(PIECE));
    }

    // Text of any length.
    PointText &text(std::string_view s) {
        if (s.size() > PIECE)
            long_text(s);
        else
            line().text(s);
        return *this;
    }
    void flush() {
        buffer_.flush();
    }

  private:
    static_assert(COORDINATE_ROOM <= PIECE);
    void long_text(std::string_view s);

    OutputBuffer<1 << 16, PIECE> buffer_;
};

// What a document holds back until what must come before it is known,
// such as the bounds of every track in a GPX document's metadata: in a
// temporary file, not in memory, as a track may hold 65535 points. Points
// are held as the numbers their text is formed from, a quarter of its bytes
// or less, and formed as they are released. Where no temporary file can be
// made, all goes straight to the document, and held() says so.
class Spool {
  public:
    // How the document shows a point, from its coordinates in degrees or
    // in the units that a spool holds; one template serves for both:
    //   template <class C> void tuple(PointText &text, C longitude, C latitude);
    //   Spool spool(out, {tuple<double>, tuple<CoordinateUnits>});
    struct PointFormat {
        void (*degrees)(PointText &text, double longitude, double latitude);
        void (*units)(PointText &text, CoordinateUnits longitude, CoordinateUnits latitude);
    };
    // file: where to hold; by default a new temporary file.
    Spool(std::FILE *document, PointFormat format, std::FILE *file = scratch_file());
    Spool(const Spool &) = delete;
    Spool &operator=(const Spool &) = delete;
    ~Spool();

    bool held() const {
        return file_ != nullptr;
    }
    void text(std::string_view s);
    void point(const Position &p);
    // Writes what is held to the document, and empties the spool.
    void release();
    // Why something held could not be written or read back whole, so that
    // the document lacks it; 0 when nothing was lost.
    int lost() const {
        return lost_;
    }

  private:
    // Held, a text is a tag, its length (as this machine lays it out) and
    // its bytes. A point is a tag and what its coordinates are formed from,
    // longitude first, lowest byte first: in all but the rarest cases their
    // units, ten-millionths of a degree with a sign, in 9 bytes; else their
    // bits, in 17. Every byte held costs the kernel a write and a read, and
    // the units are not found again when the point is written out.
    static constexpr char TEXT = 'T', POINT = 'P', UNITS = 'U';
    static constexpr std::size_t TEXT_PIECE = 4096;
    static constexpr std::size_t TEXT_HEAD = 1 + sizeof(std::uint32_t);
    static constexpr std::size_t POINT_RECORD = 1 + 2 * sizeof(double);
    static constexpr std::size_t UNITS_RECORD = 1 + 2 * sizeof(std::int32_t);
    using HeldBuffer = OutputBuffer<1 << 15, TEXT_HEAD + TEXT_PIECE>;
    static_assert(POINT_RECORD <= TEXT_HEAD + TEXT_PIECE);

    PointFormat format_;
    std::FILE *file_;
    PointText out_;                   // the document's text
    std::optional<HeldBuffer> held_;  // the records on their way to file_
    int lost_ = 0;
    void lose();
    // Writes the whole records at the start of records to the document;
    // returns the bytes they took, or npos where a record is none.
    std::size_t replay(std::string_view records);
};

}  // namespace navlog::exporter
