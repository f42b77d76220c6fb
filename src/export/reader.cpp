#include "reader.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace navlog::exporter {
namespace {

// A day of the Gregorian calendar, its leap years and month lengths as
// the calendar has them. The fields come from BCD: none is negative.
bool is_date(int year, int month, int day) {
    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    return date.ok();
}

}  // namespace

std::optional<LocalTime> decode_bcd_time(const std::array<std::uint8_t, DATE_TIME_LENGTH> &bcd) {
    for (std::uint8_t b : bcd)
        if (!is_bcd(b))
            return std::nullopt;
    LocalTime t{bcd_value(bcd[0]) * 100 + bcd_value(bcd[1]),
                bcd_value(bcd[2]),
                bcd_value(bcd[3]),
                bcd_value(bcd[4]),
                bcd_value(bcd[5]),
                bcd_value(bcd[6])};
    // GPS time begins in 1980; a unit of the era records nothing later
    // than two BCD digits of the century can say.
    if (t.year < 1980 || t.year > 2099 || !is_date(t.year, t.month, t.day) || t.hour > 23 ||
        t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

std::string iso8601(const LocalTime &t, int utc_offset_minutes) {
    char text[32];
    // The sign is written by itself, so that it does not turn up in both hours and minutes: -570
    // becomes -09:30.
    int offset = std::abs(utc_offset_minutes);
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month,
                  t.day, t.hour, t.minute, t.second, utc_offset_minutes < 0 ? '-' : '+',
                  offset / 60, offset % 60);
    return text;
}

bool TrackReader::read_header() {
    std::uint8_t header[POINTS_OFFSET];
    errno = 0;
    std::size_t got = std::fread(header, 1, sizeof header, stream_);
    if (std::ferror(stream_)) {
        error_ = errno != 0 ? errno : EIO;
        return false;
    }
    header_length_ = got;
    if (!begins_as_track({reinterpret_cast<const char *>(header), got}))
        return false;
    auto whole = [&](long offset, std::size_t width) { return got >= offset + width; };
    if (whole(DATE_TIME_OFFSET, DATE_TIME_LENGTH)) {
        date_time_.emplace();
        std::memcpy(date_time_->data(), header + DATE_TIME_OFFSET, DATE_TIME_LENGTH);
    }
    if (whole(POINT_COUNT_OFFSET, POINT_COUNT_LENGTH))
        point_count_ = decode_point_count(header + POINT_COUNT_OFFSET);
    // Unlike the fields above, a name cut short is kept as far as it goes. The test also keeps the
    // subtraction below from wrapping.
    if (got > static_cast<std::size_t>(DATA_NAME_OFFSET)) {
        std::size_t n = std::min(DATA_NAME_LENGTH, got - DATA_NAME_OFFSET);
        data_name_ = data_name_of(
            std::string_view(reinterpret_cast<const char *>(header) + DATA_NAME_OFFSET, n));
    }
    return true;
}

bool TrackReader::next(TrackPoint &point) {
    // The block is used up here, so records_read_ counts all records taken so far: with a count of
    // 5000 the first refill asks for 4096 and the second for 904.
    if (next_ == held_) {
        // A block at a time, of whole records within the count: a record cut
        // by the end of the file is not taken.
        std::uint32_t wanted =
            std::min<std::uint32_t>(RECORDS_PER_BLOCK, point_count_ - records_read_);
        if (wanted == 0)
            return false;
        errno = 0;
        held_ = std::fread(block_, POINT_RECORD_SIZE, wanted, stream_);
        next_ = 0;
        // A refill that brings some records hands them out even if it ended in an error; only one
        // that brings none sets error_.
        if (held_ == 0) {
            if (std::ferror(stream_))
                error_ = errno != 0 ? errno : EIO;
            return false;
        }
    }
    ++records_read_;
    point = decode_point(block_[next_++]);
    return true;
}

}  // namespace navlog::exporter
