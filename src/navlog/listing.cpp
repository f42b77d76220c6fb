#include "listing.hpp"

#include <array>
#include <cstring>

#include "dms.hpp"
#include "output_buffer.hpp"

namespace navlog {
namespace {

// A point line is mostly fixed text. Its numbers are copied from small
// tables made while compiling, from to_dms itself: a count's degrees, its
// minutes, and its seconds with their tenths (the counts within a minute)
// each come from one entry, already laid out as the formats lay them out.

constexpr std::uint32_t LARGEST_COUNT = 0xFFFFFF;
constexpr std::uint32_t MOST_DEGREES = LARGEST_COUNT / UNITS_PER_DEGREE;  // 582

// Right-aligned in a field of 3, as "%3ld" prints 0 to 999.
constexpr void put3(char *to, std::int32_t value) {
    to[0] = value >= 100 ? static_cast<char>('0' + value / 100) : ' ';
    to[1] = value >= 10 ? static_cast<char>('0' + value / 10 % 10) : ' ';
    to[2] = static_cast<char>('0' + value % 10);
}

// "ddd," for every whole number of degrees a count can hold.
constexpr auto DEGREE_TEXT = [] {
    std::array<std::array<char, 4>, MOST_DEGREES + 1> table{};
    for (std::uint32_t d = 0; d <= MOST_DEGREES; ++d) {
        put3(table[d].data(), to_dms(d * UNITS_PER_DEGREE).degrees);
        table[d][3] = ',';
    }
    return table;
}();

// "mmm," for the minutes of every count within a degree, by the minute.
constexpr auto MINUTE_TEXT = [] {
    std::array<std::array<char, 4>, UNITS_PER_DEGREE / UNITS_PER_MINUTE> table{};
    for (std::uint32_t m = 0; m < table.size(); ++m) {
        put3(table[m].data(), to_dms(m * UNITS_PER_MINUTE).minutes);
        table[m][3] = ',';
    }
    return table;
}();

// "sss.t" and three blanks for every count within a minute; the blanks let
// each entry go as one 8-byte copy, and the text after it overwrites them.
constexpr auto SECOND_TEXT = [] {
    std::array<std::array<char, 8>, UNITS_PER_MINUTE> table{};
    for (std::uint32_t s = 0; s < UNITS_PER_MINUTE; ++s) {
        DmsAngle a = to_dms(s);
        put3(table[s].data(), a.seconds);
        table[s][3] = '.';
        table[s][4] = static_cast<char>('0' + a.tenths);
        table[s][5] = table[s][6] = table[s][7] = ' ';
    }
    return table;
}();

// The four fields of "%3ld,%3ld,%3ld.%1ld": 13 bytes, and 3 blanks after.
char *coordinate_text(char *to, std::uint32_t count) {
    // The degrees and the minutes since 0 both come from the count itself,
    // and each field from one of them: two short chains, not one long one.
    std::uint32_t degrees = count / UNITS_PER_DEGREE;
    std::uint32_t minutes = count / UNITS_PER_MINUTE;
    constexpr std::uint32_t MINUTES_PER_DEGREE = UNITS_PER_DEGREE / UNITS_PER_MINUTE;
    std::memcpy(to, DEGREE_TEXT[degrees].data(), 4);
    std::memcpy(to + 4, MINUTE_TEXT[minutes - degrees * MINUTES_PER_DEGREE].data(), 4);
    std::memcpy(to + 8, SECOND_TEXT[count - minutes * UNITS_PER_MINUTE].data(), 8);
    return to + 13;
}

constexpr TrackPoint BEYOND_THE_END{.longitude = LARGEST_COUNT, .latitude = LARGEST_COUNT};

}  // namespace

void PointNumber::carry() {
    // The last digit goes up, and a 9 turns to 0 and carries, as far as a
    // blank, which becomes 1.
    for (int shift = 32;; shift -= 8) {
        std::uint64_t c = text_ >> shift & 0xFF;
        if (c == ' ') {
            text_ += std::uint64_t{'1' - ' '} << shift;
            break;
        }
        if (c != '9') {
            text_ += std::uint64_t{1} << shift;
            break;
        }
        text_ -= std::uint64_t{'9' - '0'} << shift;
        if (shift == 0)
            break;
    }
}

char *point_line(char *to, const PointNumber &number, const TrackPoint &point) {
    *to++ = '[';
    to = number.put(to);
    std::memcpy(to, "]   N ", 6);
    to = coordinate_text(to + 6, point.latitude);
    std::memcpy(to, "     E ", 7);
    to = coordinate_text(to + 7, point.longitude);
    *to++ = '\n';
    return to;
}

bool list_points(std::FILE *stream, const TrackHeader &header) {
    // The longest listing, 3 MB, goes out in 47 writes. A piece of a power
    // of two, written where the file holds a whole number of them, lets the
    // kernel keep the text in blocks of that size; a larger piece would
    // save little and add its size to the run's memory.
    OutputBuffer<1 << 16, POINT_LINE_ROOM> out(stdout);
    move_to(stream, header.stream_offset, POINTS_OFFSET);
    bool ended = false;
    // A header that could not be read lists no points.
    bool read = !std::ferror(stream);
    PointNumber number;
    // Counted down from a copy: the text written may alias the header, so
    // the loop would read the count again after every line.
    for (std::uint32_t left = read ? header.point_count : 0; left > 0; --left, number.advance()) {
        // Once a read has met the end of the file, every byte after it
        // reads as 0xFF: the stream need not be asked again.
        TrackPoint point = BEYOND_THE_END;
        if (!ended) {
            point = read_point(stream, ended);
            // The end of the file lists as 0xFF; a read that failed lists
            // nothing more.
            if (ended && std::ferror(stream)) {
                read = false;
                break;
            }
        }
        out.commit(point_line(out.reserve(POINT_LINE_ROOM), number, point));
    }
    out.flush();
    std::fclose(stream);
    return read;
}

}  // namespace navlog
