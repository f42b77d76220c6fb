// Text for a Windows console, which shows UTF-16 through WriteConsoleW
// whatever its code page, while bytes written to it show as that code page
// reads them: navlog's report is CP932 and navlog-export's text UTF-8, and
// no one code page shows both. Bytes come in pieces of any size; a
// character cut at a piece's end waits for the rest.
#pragma once

#include <cstddef>

namespace navlog {

enum class ConsoleBytes { Cp932, Utf8 };

// How many of the bytes end on a whole character: the rest begins a
// character that the next piece completes. A byte that begins none counts
// as whole, for the decoder to show as it can.
inline std::size_t whole_characters(const char *bytes, std::size_t size, ConsoleBytes as) {
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    if (as == ConsoleBytes::Cp932) {
        std::size_t at = 0;
        while (at < size) {
            unsigned char b = byte(at);
            bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
            if (lead && at + 1 == size)
                return at;
            at += lead ? 2 : 1;
        }
        return size;
    }
    // UTF-8: only the last character can be cut, at most three bytes back.
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        unsigned char b = byte(size - back);
        if ((b & 0xC0) == 0x80)
            continue;  // a continuation byte: its lead lies further back
        std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

}  // namespace navlog
