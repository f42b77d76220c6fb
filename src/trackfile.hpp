// The track file of a DVD car-navigation unit, and the reads that take data
// out of it.
//
// A track file is a 144-byte header followed by one 8-byte record per point.
// Offsets count bytes from the start of the file; numbers of more than one
// byte are unsigned and big-endian.
//
//   offset  width  field
//        0      8  signature "TRAC1.00", no terminator
//       12      7  recording date and time, BCD: century, year, month, day,
//                  hour, minute, second
//       34      2  number of point records, 0 to 65535
//       72     20  data name, in the device's character set; a NUL ends it
//      144    8*n  point records
//
// Bytes 8-11, 19-33, 36-71 and 92-143 carry nothing that the listing uses.
//
//   record  width  field
//        0      3  east longitude, in eighths of an arc-second
//        3      1  unused
//        4      3  north latitude, in eighths of an arc-second
//        7      1  unused
//
// A coordinate counts eighths of an arc-second: one degree is 28800.
//
// This header is the one description of the layout, for both programs: the
// constants, the decoding of each field from its bytes, and navlog's reads.
// navlog reads as the original did: the header's count alone decides how
// many records are listed, and every byte at or beyond the end of the file
// reads as 0xFF, so a short file still lists every counted point; bytes
// beyond the last counted record are never read. navlog-export has a
// strict reader of its own (export/reader.hpp) over the same decoders.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace navlog {

inline constexpr char TRACK_SIGNATURE[] = "TRAC1.00";
inline constexpr std::size_t TRACK_SIGNATURE_LENGTH = sizeof TRACK_SIGNATURE - 1;
inline constexpr long DATE_TIME_OFFSET = 12;
inline constexpr std::size_t DATE_TIME_LENGTH = 7;
inline constexpr long POINT_COUNT_OFFSET = 34;
inline constexpr long POINT_COUNT_LENGTH = 2;
inline constexpr long DATA_NAME_OFFSET = 72;
inline constexpr std::size_t DATA_NAME_LENGTH = 20;
inline constexpr long POINTS_OFFSET = 144;
inline constexpr long POINT_RECORD_SIZE = 8;
inline constexpr std::size_t LONGITUDE_OFFSET = 0;  // within a record
inline constexpr std::size_t LATITUDE_OFFSET = 4;
inline constexpr std::size_t COORDINATE_LENGTH = 3;

inline constexpr std::uint32_t UNITS_PER_SECOND = 8;
inline constexpr std::uint32_t UNITS_PER_MINUTE = 60 * UNITS_PER_SECOND;
inline constexpr std::uint32_t UNITS_PER_DEGREE = 60 * UNITS_PER_MINUTE;
static_assert(UNITS_PER_DEGREE == 28800);

// The fields must lie in order, without overlap, inside the header.
static_assert(static_cast<long>(TRACK_SIGNATURE_LENGTH) <= DATE_TIME_OFFSET);
static_assert(DATE_TIME_OFFSET + static_cast<long>(DATE_TIME_LENGTH) <= POINT_COUNT_OFFSET);
static_assert(POINT_COUNT_OFFSET + POINT_COUNT_LENGTH <= DATA_NAME_OFFSET);
static_assert(DATA_NAME_OFFSET + static_cast<long>(DATA_NAME_LENGTH) <= POINTS_OFFSET);
static_assert(POINTS_OFFSET + 65535 * POINT_RECORD_SIZE == 524424);
static_assert(LONGITUDE_OFFSET + COORDINATE_LENGTH <= LATITUDE_OFFSET);
static_assert(static_cast<long>(LATITUDE_OFFSET + COORDINATE_LENGTH) <= POINT_RECORD_SIZE);

struct TrackHeader {
    std::array<std::uint8_t, DATE_TIME_LENGTH> date_time;  // as stored, BCD
    std::uint32_t point_count;                             // 0 to 65535
    char data_name[DATA_NAME_LENGTH + 1];  // up to the first NUL read; may end with LF
    // Where the header report left the stream, so that the listing can move
    // on from there on a stream that cannot seek.
    long stream_offset;
};

// One record, in the record's order: longitude first.
struct TrackPoint {
    std::uint32_t longitude;  // 0 to 0xFFFFFF, eighths of an arc-second
    std::uint32_t latitude;   // 0 to 0xFFFFFF
};

// The unsigned big-endian number in the first width bytes.
constexpr std::uint32_t peek_be(const std::uint8_t *bytes, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// One 8-byte record; bytes 3 and 7 carry nothing.
constexpr TrackPoint decode_point(const std::uint8_t (&record)[POINT_RECORD_SIZE]) {
    return {.longitude = peek_be(record + LONGITUDE_OFFSET, COORDINATE_LENGTH),
            .latitude = peek_be(record + LATITUDE_OFFSET, COORDINATE_LENGTH)};
}

// The header's count from its two bytes, high byte first: 0 to 65535.
constexpr std::uint32_t decode_point_count(const std::uint8_t *bytes) {
    return peek_be(bytes, POINT_COUNT_LENGTH);
}

// A date or time byte holds two decimal digits, the tens in its upper half.
constexpr bool is_bcd(std::uint8_t b) {
    return (b >> 4) <= 9 && (b & 0x0F) <= 9;
}
constexpr int bcd_value(std::uint8_t b) {
    return (b >> 4) * 10 + (b & 0x0F);
}

// A short text of the header as read_line gives it: the bytes read, line
// feed included, then a terminator.
template <std::size_t N> struct TextLine {
    char text[N + 1];
    std::size_t length;  // bytes read, a NUL among them included

    // False when the file had ended before the first byte.
    bool any_read() const {
        return length > 0;
    }
};

// The next byte as getc gives it, EOF where the file has ended or cannot be
// read. The run has one thread, so the stream needs no lock where the C
// library offers a read without one; each byte of up to half a megabyte
// passes here.
inline int next_byte(std::FILE *stream) {
#if defined(_POSIX_C_SOURCE) || defined(__unix__)
    return getc_unlocked(stream);
#else
    return std::getc(stream);
#endif
}

// What a byte read as: 0xFF for the end of the file.
inline std::uint8_t byte_or_ff(int c) {
    return c == EOF ? 0xFF : static_cast<std::uint8_t>(c);
}

// The next byte, or 0xFF where the file has ended or cannot be read.
inline std::uint8_t read_byte(std::FILE *stream) {
    return byte_or_ff(next_byte(stream));
}

// The next record; bytes beyond the end of the file count as 0xFF. ended is
// set once a byte has met the end of the file or could not be read: every
// read after it gives 0xFF as well.
inline TrackPoint read_point(std::FILE *stream, bool &ended) {
    std::uint8_t record[POINT_RECORD_SIZE];
    for (auto &byte : record) {
        int c = next_byte(stream);
        ended |= c == EOF;
        byte = byte_or_ff(c);
    }
    return decode_point(record);
}
inline TrackPoint read_point(std::FILE *stream) {
    bool ended = false;
    return read_point(stream, ended);
}

// Reads up to N bytes, stopping after a line feed and at the end of the file.
// A stored 0xFF is an ordinary byte here, unlike in read_byte.
template <std::size_t N> TextLine<N> read_line(std::FILE *stream) {
    TextLine<N> line{};
    while (line.length < N) {
        int c = std::getc(stream);
        if (c == EOF)
            break;
        line.text[line.length++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    line.text[line.length] = '\0';
    return line;
}

// The data name within the bytes stored at its place, read as read_line
// reads it: up to and including the first line feed, and of that the bytes
// before the first NUL.
inline std::string_view data_name_of(std::string_view stored) {
    stored = stored.substr(0, std::min(stored.size(), DATA_NAME_LENGTH));
    if (auto line_feed = stored.find('\n'); line_feed != std::string_view::npos)
        stored = stored.substr(0, line_feed + 1);
    return stored.substr(0, stored.find('\0'));
}

// Moves forward to the absolute offset `to` from `from`, where the stream
// stands; one at or beyond the end of the file is no error, the reads there
// give what the end of the file gives. The moves are short, all within the
// first 144 bytes: the stream reads on and discards the bytes between,
// from its buffer, where a seek would ask the kernel each time; a pipe,
// which cannot seek, gets there the same way, so that the same bytes give
// the same report from either.
void move_to(std::FILE *stream, long from, long to);

// Whether the first line of the file is the signature. The read stops after
// a line feed, and the comparison at a NUL: only the eight letters
// themselves pass, whatever follows them.
bool is_track_signature(const TextLine<TRACK_SIGNATURE_LENGTH> &line);
inline bool has_track_signature(std::FILE *stream) {
    return is_track_signature(read_line<TRACK_SIGNATURE_LENGTH>(stream));
}

// Checks the signature and prints the header section. A file without the
// signature gets its message and ends the run with status 1.
TrackHeader report_header(std::FILE *stream);

}  // namespace navlog
