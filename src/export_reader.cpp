/*
 * Reads a track file front to back and turns its raw fields into values and text. TrackReader
 * takes the header first, which leaves the stream at the first record, and then one record for
 * each successful next(), up to the header's count. False can mean a plain stop or a failed read;
 * only a failed read sets error_. decode_data_name() and clean_utf8() both end in clean(), which
 * makes their text valid UTF-8 without control characters.
 */
#include "export_reader.hpp"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace navlog::exporter {
namespace {

constexpr char REPLACEMENT[] = "\xEF\xBF\xBD";  // U+FFFD

bool is_bcd(std::uint8_t b) {
    return (b >> 4) <= 9 && (b & 0x0F) <= 9;
}

// Right only for a byte that passed is_bcd: 0x59 gives 5 * 10 + 9 = 59.
int bcd_value(std::uint8_t b) {
    return (b >> 4) * 10 + (b & 0x0F);
}

// month must be 1 to 12, as it indexes the table. 2000 is a leap year, 1900 is not.
int days_in_month(int year, int month) {
    static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : DAYS[month - 1];
}

// The code point of the UTF-8 sequence at s, and its length; 0 for a byte
// that begins no valid sequence.
std::size_t utf8_sequence(std::string_view s, std::size_t at, char32_t &code) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
    unsigned char b0 = byte(0);
    // C0 and C1 could begin only overlong forms, and F5 and above only code points past U+10FFFF,
    // so they count as invalid here.
    std::size_t length = b0 < 0x80                  ? 1
                         : b0 >= 0xC2 && b0 <= 0xDF ? 2
                         : b0 >= 0xE0 && b0 <= 0xEF ? 3
                         : b0 >= 0xF0 && b0 <= 0xF4 ? 4
                                                    : 0;
    if (length == 0 || at + length > s.size())
        return 0;
    // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    code = length == 1 ? b0 : b0 & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte(i) & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    static constexpr char32_t LEAST[] = {0, 0, 0x80, 0x800, 0x10000};
    // LEAST is indexed by length: E0 9F BF decodes to 0x7FF, under the 0x800 that three bytes must
    // reach, and is refused.
    if (code < LEAST[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}

bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool is_space(char32_t c) {
    return c == U' ' || c == U'\u3000';
}

// Keeps valid sequences that are no control character, and trims spaces
// when asked to.
std::string clean(std::string_view utf8, bool trim) {
    std::string out;
    std::size_t keep = 0;  // out's length up to its last character that is no space
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t code = 0;
        std::size_t n = utf8_sequence(utf8, at, code);
        if (n == 0) {
            // Only one byte is passed over, so a valid character right after a broken one is kept.
            // The mark counts as text and is not trimmed.
            out += REPLACEMENT;
            keep = out.size();
            ++at;
            continue;
        }
        // Leading spaces are never added; later ones are, but do not move keep, so the final
        // resize drops those at the end. "  A B  " becomes "A B".
        if (!is_control(code) && !(trim && out.empty() && is_space(code))) {
            out.append(utf8.substr(at, n));
            if (!trim || !is_space(code))
                keep = out.size();
        }
        at += n;
    }
    out.resize(keep);
    return out;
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
    // The month is tested before days_in_month uses it. 29 February passes for 2024 and fails for
    // 2023.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > days_in_month(t.year, t.month) ||
        t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

std::string iso8601(const LocalTime &t, int utc_offset_minutes) {
    char text[32];
    // The sign is printed apart from the digits, so -30 gives "-00:30", which the hours alone
    // could not show.
    int offset = std::abs(utc_offset_minutes);
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month,
                  t.day, t.hour, t.minute, t.second, utc_offset_minutes < 0 ? '-' : '+',
                  offset / 60, offset % 60);
    return text;
}

std::string decode_data_name(std::string_view cp932) {
    // The name ends at its first NUL; without one, all of it is used.
    cp932 = cp932.substr(0, cp932.find('\0'));
    std::string utf8;
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return clean(cp932, true);  // no CP932 here: what is ASCII still reads
    char *in = const_cast<char *>(cp932.data());
    std::size_t in_left = cp932.size();
    while (in_left > 0) {
        char buffer[128];
        char *out = buffer;
        std::size_t out_left = sizeof buffer;
        std::size_t rc = iconv(cd, &in, &in_left, &out, &out_left);
        utf8.append(buffer, out);
        // E2BIG only means that the buffer is full: the loop goes on with an empty one from where
        // iconv stopped.
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // A byte that begins no character, or a lead byte at the end.
            utf8 += REPLACEMENT;
            ++in;
            --in_left;
            // Returns the converter to its initial state before it goes on after the bad byte.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return clean(utf8, true);
}

std::string clean_utf8(std::string_view bytes) {
    return clean(bytes, false);
}

std::string file_stem(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    if (slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    std::size_t dot = path.find_last_of('.');
    // A dot in first place begins a hidden name and is no extension: ".track" stays whole, while
    // "a/b.tar.gz" gives "b.tar".
    if (dot != std::string_view::npos && dot > 0)
        path = path.substr(0, dot);
    return std::string(path);
}

bool TrackReader::read_header() {
    std::uint8_t header[POINTS_OFFSET];
    errno = 0;
    std::size_t got = std::fread(header, 1, sizeof header, stream_);
    if (std::ferror(stream_)) {
        error_ = errno != 0 ? errno : EIO;
        return false;
    }
    if (got < TRACK_SIGNATURE_LENGTH ||
        std::memcmp(header, TRACK_SIGNATURE, TRACK_SIGNATURE_LENGTH) != 0)
        return false;
    // A file may end inside the header: a date or count is taken only when all its bytes were
    // read, a name as far as it goes.
    auto whole = [&](long offset, std::size_t width) { return got >= offset + width; };
    if (whole(DATE_TIME_OFFSET, DATE_TIME_LENGTH)) {
        date_time_.emplace();
        std::memcpy(date_time_->data(), header + DATE_TIME_OFFSET, DATE_TIME_LENGTH);
    }
    // High byte first: 0x01 0x2C is 300.
    if (whole(POINT_COUNT_OFFSET, 2))
        point_count_ = static_cast<std::uint32_t>(header[POINT_COUNT_OFFSET]) << 8 |
                       header[POINT_COUNT_OFFSET + 1];
    if (got > static_cast<std::size_t>(DATA_NAME_OFFSET)) {
        std::size_t n = std::min(DATA_NAME_LENGTH, got - DATA_NAME_OFFSET);
        data_name_.assign(reinterpret_cast<const char *>(header) + DATA_NAME_OFFSET, n);
    }
    return true;
}

bool TrackReader::next(RawPoint &point) {
    if (records_read_ >= point_count_)
        return false;
    std::uint8_t record[POINT_RECORD_SIZE];
    errno = 0;
    // A record cut short by the end of the file is dropped and ends the reading without an error.
    if (std::fread(record, 1, sizeof record, stream_) != sizeof record) {
        if (std::ferror(stream_))
            error_ = errno != 0 ? errno : EIO;
        return false;
    }
    ++records_read_;
    auto be24 = [&](int at) {
        return static_cast<std::uint32_t>(record[at]) << 16 |
               static_cast<std::uint32_t>(record[at + 1]) << 8 | record[at + 2];
    };
    // The count has already gone up, so numbers start at 1. Bytes 4 to 6 come before bytes 0 to 2
    // here, the reverse of their order in the record.
    point = RawPoint{records_read_, be24(4), be24(0)};
    return true;
}

}  // namespace navlog::exporter
