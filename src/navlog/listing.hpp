// The point listing: one line per counted record, latitude first.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "trackfile.hpp"

namespace navlog {

// Each point line is what these three formats print, in this order: the
// point's number, then the degrees, minutes, seconds and tenths of its
// latitude, then those of its longitude, each from to_dms.
inline constexpr char NUMBER_TEXT[] = "[%4ld]   ";
inline constexpr char LATITUDE_TEXT[] = "N %3ld,%3ld,%3ld.%1ld";
inline constexpr char LONGITUDE_TEXT[] = "     E %3ld,%3ld,%3ld.%1ld\n";

// The most bytes that point_line writes from where it starts, the line
// itself being 45 or 46 bytes long.
inline constexpr std::size_t POINT_LINE_ROOM = 48;

// The point number as "%4ld" prints it, from 1 up to 99999, kept as text
// and counted on in place, which costs less than forming it anew. The five
// characters live in one word, the first in its lowest byte, so that the
// count stays in a register: a text in memory that is changed a byte at a
// time and read as a whole would wait on those bytes at every line.
class PointNumber {
  public:
    // Nine times in ten only the last digit moves, and it is never blank.
    void advance() {
        constexpr int LAST = 32;  // the last digit's place in the word
        if ((text_ >> LAST & 0xFF) != '9')
            text_ += std::uint64_t{1} << LAST;
        else
            carry();
    }
    // Writes 8 bytes, of which the number is the first 4 or 5.
    char *put(char *to) const {
        // Four digits or fewer leave the first character blank.
        std::size_t width = (text_ & 0xFF) == ' ' ? 4 : 5;
        std::uint64_t text = width == 4 ? text_ >> 8 : text_;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(to, &text, 8);
        } else {
            for (int i = 0; i < 8; ++i)
                to[i] = static_cast<char>(text >> 8 * i);
        }
        return to + width;
    }

  private:
    void carry();
    std::uint64_t text_ = 0x31'20'20'20'20;  // "    1"
};

// Writes the point line of the given number and record at to, and returns
// where it ends.
char *point_line(char *to, const PointNumber &number, const TrackPoint &point);

// Lists records 1 to header.point_count from the start of the records,
// whatever the file holds past its end, and closes the stream. A read that
// fails, rather than meets the end, ends the listing before the point it
// failed in: then the result is false.
bool list_points(std::FILE *stream, const TrackHeader &header);

}  // namespace navlog
