// The strict reader of navlog-export: unlike the lister, it uses only what
// the file holds. Nothing beyond the end of the file is invented, and the
// header's fields are checked before they are believed.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "track_layout.hpp"

namespace navlog::exporter {

// A recording time as the unit's clock showed it.
struct LocalTime {
    int year, month, day, hour, minute, second;
};

// The seven BCD bytes of the header, when they are BCD and a real date and
// time from 1980 to 2099.
std::optional<LocalTime> decode_bcd_time(const std::array<std::uint8_t, DATE_TIME_LENGTH> &bcd);

// ISO 8601 with the offset from UTC in minutes: 2003-05-18T10:15:30+09:00.
std::string iso8601(const LocalTime &t, int utc_offset_minutes);

class TrackReader {
  public:
    explicit TrackReader(std::FILE *stream) : stream_(stream) {}

    // Reads the header; false when the file does not begin with the
    // signature. A header cut short keeps the fields that are whole.
    bool read_header();

    // The next record that lies wholly inside the file and within the
    // header's count; false after the last. records_read() is then its
    // number, from 1.
    bool next(TrackPoint &point);

    std::uint32_t point_count() const {
        return point_count_;
    }
    const std::optional<std::array<std::uint8_t, DATE_TIME_LENGTH>> &date_time() const {
        return date_time_;
    }
    std::string_view data_name() const {
        return data_name_;
    }
    // How much of the header the file holds: POINTS_OFFSET when all of it.
    std::size_t header_length() const {
        return header_length_;
    }
    std::uint32_t records_read() const {
        return records_read_;
    }
    // The error of a read that failed, not merely ended; 0 when none did.
    int error() const {
        return error_;
    }

  private:
    std::FILE *stream_;
    std::uint32_t point_count_ = 0;
    std::optional<std::array<std::uint8_t, DATE_TIME_LENGTH>> date_time_;
    std::string data_name_;
    std::uint32_t records_read_ = 0;
    std::size_t header_length_ = 0;
    int error_ = 0;
    // The records read ahead, and the next of them to hand out: 32 KiB at a
    // time, which the C library reads straight into the block when the
    // stream has no buffer of its own.
    static constexpr std::size_t RECORDS_PER_BLOCK = 4096;
    std::uint8_t block_[RECORDS_PER_BLOCK][POINT_RECORD_SIZE];
    std::size_t held_ = 0;
    std::size_t next_ = 0;
};

// Whether the counts can be a position that a unit recorded: none north of
// 90 degrees or at 180 degrees east or beyond, and not 0 and 0, which is a
// record without a fix rather than a point in the Gulf of Guinea.
inline bool is_position(const TrackPoint &p) {
    return p.latitude <= 90 * UNITS_PER_DEGREE && p.longitude < 180 * UNITS_PER_DEGREE &&
           (p.latitude != 0 || p.longitude != 0);
}

}  // namespace navlog::exporter
