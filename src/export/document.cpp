#include "document.hpp"
#include "system.hpp"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace navlog::exporter {

namespace {

constexpr char DIGIT_PAIRS[] = "00010203040506070809"
                               "10111213141516171819"
                               "20212223242526272829"
                               "30313233343536373839"
                               "40414243444546474849"
                               "50515253545556575859"
                               "60616263646566676869"
                               "70717273747576777879"
                               "80818283848586878889"
                               "90919293949596979899";

// A number in decimal, at most 20 digits.
char *put_decimal(char *to, unsigned long long value) {
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n > 0)
        *to++ = digits[--n];
    return to;
}

}  // namespace

char *put_coordinate(char *to, double degrees) {
    // In ten-millionths of a degree, rounded to the nearest. 1e7 is exact,
    // so the product is within half an ulp of the true value: far from a
    // half, it rounds as the true value does. Near a half, or where the
    // value is no ordinary number, printf's exact decimal expansion decides.
    double scaled = degrees * 1e7;
    double below = std::floor(scaled);
    double fraction = scaled - below;
    if (!(std::fabs(scaled) < 1e15) || std::fabs(fraction - 0.5) < 1e-6) {
        char text[512];
        int n = std::snprintf(text, sizeof text, "%.7f", degrees);
        std::string_view printed(text, static_cast<std::size_t>(n > 0 ? n : 0));
        if (printed == "-0.0000000")
            printed = "0.0000000";
        printed = printed.substr(0, COORDINATE_ROOM);
        std::memcpy(to, printed.data(), printed.size());
        return to + printed.size();
    }
    long long units = static_cast<long long>(fraction < 0.5 ? below : below + 1);
    if (units < 0) {
        *to++ = '-';
        units = -units;
    }
    auto u = static_cast<unsigned long long>(units);
    unsigned long long whole = u / 10000000;
    auto fraction7 = static_cast<std::uint32_t>(u % 10000000);
    to = put_decimal(to, whole);
    // The seven decimals: one digit, then three pairs.
    to[0] = '.';
    to[1] = static_cast<char>('0' + fraction7 / 1000000);
    std::uint32_t six = fraction7 % 1000000;
    std::memcpy(to + 2, DIGIT_PAIRS + 2 * (six / 10000), 2);
    std::memcpy(to + 4, DIGIT_PAIRS + 2 * (six / 100 % 100), 2);
    std::memcpy(to + 6, DIGIT_PAIRS + 2 * (six % 100), 2);
    return to + 8;
}

std::string coordinate(double degrees) {
    char text[COORDINATE_ROOM];
    return std::string(text, put_coordinate(text, degrees));
}

char *PointText::room(std::size_t n) {
    if (sizeof text_ - length_ < n)
        flush();
    return text_ + length_;
}

PointText &PointText::text(std::string_view s) {
    if (s.size() > sizeof text_ - length_) {
        flush();
        if (s.size() > sizeof text_) {
            std::fwrite(s.data(), 1, s.size(), out_);
            return *this;
        }
    }
    std::memcpy(text_ + length_, s.data(), s.size());
    length_ += s.size();
    return *this;
}

PointText &PointText::coordinate(double degrees) {
    length_ = static_cast<std::size_t>(put_coordinate(room(COORDINATE_ROOM), degrees) - text_);
    return *this;
}

PointText &PointText::number(std::uint32_t value) {
    length_ = static_cast<std::size_t>(put_decimal(room(20), value) - text_);
    return *this;
}

void PointText::flush() {
    if (length_ > 0)
        std::fwrite(text_, 1, length_, out_);
    length_ = 0;
}

Spool::Spool(std::FILE *document) : document_(document), file_(scratch_file()) {}

Spool::~Spool() {
    if (file_ != nullptr)
        std::fclose(file_);
}

void Spool::release() {
    if (file_ == nullptr)
        return;
    std::fflush(file_);
    std::rewind(file_);
    char block[1 << 16];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, file_)) > 0)
        std::fwrite(block, 1, n, document_);
    if (!empty_scratch_file(file_)) {
        // It cannot be emptied: start afresh with a new one.
        std::fclose(file_);
        file_ = scratch_file();
    }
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
