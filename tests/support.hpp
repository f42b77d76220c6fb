// Helpers shared by the tests: track files built from named fields, and the
// conversions between readable UTF-8 and the Shift-JIS that NAVLOG prints.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace navlog::test {

// Bytes from readable hex, "3D 6B AB 00"; blanks are ignored.
std::string from_hex(std::string_view hex);

// Text between two code pages through iconv(3); fails the test on a byte
// that does not convert.
std::string convert(std::string_view text, const char *from, const char *to);
inline std::string to_sjis(std::string_view utf8) {
    return convert(utf8, "UTF-8", "CP932");
}
inline std::string from_sjis(std::string_view sjis) {
    return convert(sjis, "CP932", "UTF-8");
}

struct Record {
    std::uint32_t longitude;
    std::uint32_t latitude;
    std::uint8_t unused3 = 0;
    std::uint8_t unused7 = 0;
};

// A track file laid out from its fields. The bytes that the listing must
// never read hold 0xEE, so a read at a wrong offset shows.
struct TrackFixture {
    std::string signature = "TRAC1.00";
    std::array<std::uint8_t, 7> date_time{0x20, 0x01, 0x12, 0x31, 0x23, 0x59, 0x58};
    std::uint16_t point_count = 0;
    std::string data_name;  // raw bytes, padded with NUL to 20
    std::vector<Record> records;

    std::string bytes() const;
};

// A stream over the given bytes, positioned at its start.
std::FILE *stream_over(std::string_view bytes);

}  // namespace navlog::test
