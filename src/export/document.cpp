#include "document.hpp"
#include "system.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace navlog::exporter {

namespace {

// A number in decimal, its digits found two at a time from the last. Its
// length comes from its highest bit, 1233 / 4096 being just above log10(2),
// and one comparison with a power of ten.
char *put_decimal(char *to, std::uint64_t value) {
    // Static: a table local to the call was built on the stack at every
    // call, and read back before its stores were done.
    static constexpr auto POWERS = [] {
        std::array<std::uint64_t, 20> p{};
        p[0] = 1;
        for (std::size_t i = 1; i < p.size(); ++i)
            p[i] = p[i - 1] * 10;
        return p;
    }();
    // Setting the lowest bit moves no number past a power of ten, and makes
    // 0 one digit long.
    std::uint64_t odd = value | 1;
    auto at_least = static_cast<std::size_t>(std::bit_width(odd) * 1233 >> 12);
    std::size_t digits = at_least + (odd >= POWERS[at_least]);
    char *end = to + digits;
    char *at = end;
    for (; value >= 100; value /= 100) {
        at -= 2;
        std::memcpy(at, DIGIT_PAIRS + 2 * (value % 100), 2);
    }
    if (value >= 10)
        std::memcpy(at - 2, DIGIT_PAIRS + 2 * value, 2);
    else
        at[-1] = static_cast<char>('0' + value);
    return end;
}

// What printf prints, for the rare value that needs its exact expansion.
[[gnu::noinline]] char *put_coordinate_by_printf(char *to, double degrees) {
    char text[512];
    int n = std::snprintf(text, sizeof text, "%.7f", degrees);
    std::string_view printed(text, static_cast<std::size_t>(n > 0 ? n : 0));
    if (printed == "-0.0000000")
        printed = "0.0000000";
    printed = printed.substr(0, COORDINATE_ROOM);
    std::memcpy(to, printed.data(), printed.size());
    return to + printed.size();
}

// A coordinate of 429 degrees or more: what no position has, but what
// "%.7f" still prints in digits, up to 1e8 degrees.
[[gnu::noinline]] char *put_coordinate_wide(char *to, double degrees) {
    double scaled = std::fabs(degrees) * 1e7;
    auto below = static_cast<std::uint64_t>(scaled);
    double fraction = scaled - static_cast<double>(below);
    if (std::fabs(fraction - 0.5) < 1e-6)
        return put_coordinate_by_printf(to, degrees);
    std::uint64_t units = below + (fraction > 0.5);
    if (degrees < 0)
        *to++ = '-';
    to = put_decimal(to, units / 10000000);
    return put_seven_decimals(to, static_cast<std::uint32_t>(units % 10000000));
}

}  // namespace

char *put_coordinate_rarely(char *to, double degrees) {
    double scaled = std::fabs(degrees) * 1e7;
    if (scaled >= 4e9 && scaled < 1e15)
        return put_coordinate_wide(to, degrees);
    return put_coordinate_by_printf(to, degrees);
}

std::string coordinate(double degrees) {
    char text[COORDINATE_ROOM];
    return std::string(text, put_coordinate(text, degrees));
}

void PointText::long_text(std::string_view s) {
    for (std::size_t at = 0; at < s.size(); at += PIECE) {
        std::string_view piece = s.substr(at, PIECE);
        char *to = buffer_.reserve(PIECE);
        std::memcpy(to, piece.data(), piece.size());
        buffer_.commit(to + piece.size());
    }
}

PointText::Line &PointText::Line::number(std::uint32_t value) {
    to_ = put_decimal(to_, value);
    return *this;
}

namespace {

// A held number, lowest byte first, each through a register of its own:
// copied as a pair, two coordinates went through memory, and a load there
// waited on stores of another size.
template <class Unsigned> void put_low_first(char *to, Unsigned value) {
    for (std::size_t i = 0; i < sizeof value; ++i)
        to[i] = static_cast<char>(value >> 8 * i);
}
template <class Unsigned> Unsigned low_first_at(const char *from) {
    Unsigned value = 0;
    for (std::size_t i = 0; i < sizeof value; ++i)
        value |= static_cast<Unsigned>(Unsigned{static_cast<unsigned char>(from[i])} << 8 * i);
    return value;
}
void put_bits(char *to, double value) {
    put_low_first(to, std::bit_cast<std::uint64_t>(value));
}
double bits_at(const char *from) {
    return std::bit_cast<double>(low_first_at<std::uint64_t>(from));
}

}  // namespace

Spool::Spool(std::FILE *document, PointFormat format, std::FILE *file)
    : format_(format), file_(file), out_(document) {
    if (file_ != nullptr)
        held_.emplace(file_);
}

Spool::~Spool() {
    if (file_ != nullptr)
        std::fclose(file_);
}

void Spool::lose() {
    if (lost_ == 0)
        lost_ = errno != 0 ? errno : EIO;
}

void Spool::text(std::string_view s) {
    if (!held()) {
        out_.text(s);
        return;
    }
    for (std::size_t at = 0; at < s.size(); at += TEXT_PIECE) {
        std::string_view piece = s.substr(at, TEXT_PIECE);
        auto length = static_cast<std::uint32_t>(piece.size());
        char *to = held_->reserve(TEXT_HEAD + piece.size());
        *to = TEXT;
        std::memcpy(to + 1, &length, sizeof length);
        std::memcpy(to + TEXT_HEAD, piece.data(), piece.size());
        held_->commit(to + TEXT_HEAD + piece.size());
    }
}

void Spool::point(const Position &p) {
    if (!held()) {
        format_.degrees(out_, p.longitude, p.latitude);
        return;
    }
    char *to = held_->reserve(POINT_RECORD);
    CoordinateUnits longitude, latitude;
    if (!coordinate_units(p.longitude, longitude) || !coordinate_units(p.latitude, latitude)) {
        *to = POINT;
        put_bits(to + 1, p.longitude);
        put_bits(to + 1 + sizeof(double), p.latitude);
        held_->commit(to + POINT_RECORD);
        return;
    }
    *to = UNITS;
    put_low_first(to + 1, static_cast<std::uint32_t>(longitude.units));
    put_low_first(to + 5, static_cast<std::uint32_t>(latitude.units));
    held_->commit(to + UNITS_RECORD);
}

std::size_t Spool::replay(std::string_view records) {
    std::size_t at = 0;
    while (at < records.size()) {
        const char *record = records.data() + at;
        std::size_t left = records.size() - at;
        if (*record == UNITS) {
            if (left < UNITS_RECORD)
                break;
            format_.units(out_,
                          {static_cast<std::int32_t>(low_first_at<std::uint32_t>(record + 1))},
                          {static_cast<std::int32_t>(low_first_at<std::uint32_t>(record + 5))});
            at += UNITS_RECORD;
            continue;
        }
        if (*record == POINT) {
            if (left < POINT_RECORD)
                break;
            format_.degrees(out_, bits_at(record + 1), bits_at(record + 1 + sizeof(double)));
            at += POINT_RECORD;
            continue;
        }
        if (*record != TEXT)
            return std::string_view::npos;
        if (left < TEXT_HEAD)
            break;
        std::uint32_t length;
        std::memcpy(&length, record + 1, sizeof length);
        if (length > TEXT_PIECE)
            return std::string_view::npos;
        if (left < TEXT_HEAD + length)
            break;
        out_.text(records.substr(at + TEXT_HEAD, length));
        at += TEXT_HEAD + length;
    }
    return at;
}

void Spool::release() {
    if (!held()) {
        out_.flush();
        return;
    }
    // What never left the buffer needs no file.
    if (!held_->wrote()) {
        std::string_view records = held_->unwritten();
        if (replay(records) != records.size())
            lose();
        held_->discard();
        out_.flush();
        return;
    }
    held_->flush();
    // Rewinding forgets an error: it is looked at first.
    if (std::fflush(file_) != 0 || std::ferror(file_))
        lose();
    std::rewind(file_);
    // Records in blocks; one cut by a block's end waits for the next, after
    // which the next block is read. Each read asks for a whole block, which
    // the C library reads straight from the file in one: asked for less, it
    // reads some through its own buffer, in a second read.
    constexpr std::size_t BLOCK = 1 << 15;
    char block[TEXT_HEAD + TEXT_PIECE + BLOCK];
    std::size_t have = 0;
    for (bool more = true; more;) {
        // What waits is less than a whole record.
        assert(have < TEXT_HEAD + TEXT_PIECE);
        std::size_t got = std::fread(block + have, 1, BLOCK, file_);
        more = got > 0;
        have += got;
        std::size_t used = replay(std::string_view(block, have));
        if (used == std::string_view::npos)
            break;  // not what was held: the rest is lost
        std::memmove(block, block + used, have - used);
        have -= used;
    }
    if (have != 0 || std::ferror(file_))
        lose();
    out_.flush();
    held_.reset();
    if (!empty_scratch_file(file_)) {
        // It cannot be emptied: start afresh with a new one, or hold no more.
        std::fclose(file_);
        file_ = scratch_file();
    }
    if (file_ != nullptr)
        held_.emplace(file_);
}

void TrackStats::add(Position p) {
    if (points == 0) {
        south = north = p.latitude;
        west = east = p.longitude;
    } else {
        south = std::min(south, p.latitude);
        north = std::max(north, p.latitude);
        west = std::min(west, p.longitude);
        east = std::max(east, p.longitude);
    }
    ++points;
}

void TrackStats::add_box(const TrackStats &other) {
    if (other.points == 0)
        return;
    if (points == 0) {
        *this = other;
        return;
    }
    south = std::min(south, other.south);
    north = std::max(north, other.north);
    west = std::min(west, other.west);
    east = std::max(east, other.east);
    points += other.points;
}

const FormatInfo *find_format(std::string_view name) {
    for (const FormatInfo &f : FORMATS)
        if (f.name == name)
            return &f;
    return nullptr;
}

std::string format_names() {
    std::string names;
    for (std::size_t i = 0; i < std::size(FORMATS); ++i) {
        if (i > 0)
            names += i + 1 == std::size(FORMATS) ? " or " : ", ";
        names += FORMATS[i].name;
    }
    return names;
}

}  // namespace navlog::exporter
