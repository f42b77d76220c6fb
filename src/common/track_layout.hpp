// The track file of a DVD car-navigation unit: its layout.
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
// constants and the decoding of each field from its bytes. navlog reads the
// file as the original did (navlog/trackfile.hpp); navlog-export has a
// strict reader of its own (export/reader.hpp); both over these decoders.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace navlog {

inline constexpr char TRACK_SIGNATURE[] = "TRAC1.00";
inline constexpr std::size_t TRACK_SIGNATURE_LENGTH = sizeof TRACK_SIGNATURE - 1;
// Whether a file's first bytes, as many as it has, begin as a track file's.
inline bool begins_as_track(std::string_view head) {
    return head.starts_with(TRACK_SIGNATURE);
}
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

// The data name within the bytes stored at its place, read as read_line
// reads it: up to and including the first line feed, and of that the bytes
// before the first NUL.
inline std::string_view data_name_of(std::string_view stored) {
    stored = stored.substr(0, std::min(stored.size(), DATA_NAME_LENGTH));
    if (auto line_feed = stored.find('\n'); line_feed != std::string_view::npos)
        stored = stored.substr(0, line_feed + 1);
    return stored.substr(0, stored.find('\0'));
}

}  // namespace navlog
