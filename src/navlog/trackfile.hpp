// navlog's reads of a track file and its header report.
//
// navlog reads as the original did: the header's count alone decides how
// many records are listed, and every byte at or beyond the end of the file
// reads as 0xFF, so a short file still lists every counted point; bytes
// beyond the last counted record are never read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "track_layout.hpp"

namespace navlog {

struct TrackHeader {
    std::array<std::uint8_t, DATE_TIME_LENGTH> date_time;  // as stored, BCD
    std::uint32_t point_count;                             // 0 to 65535
    char data_name[DATA_NAME_LENGTH + 1];  // up to the first NUL read; may end with LF
    // Where the header report left the stream, so that the listing can move
    // on from there on a stream that cannot seek.
    long stream_offset;
};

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
