// CP932, Microsoft's Shift-JIS, decoded by one table on every system: the
// same bytes give the same text on Linux and on Windows.
#pragma once

namespace navlog::exporter {

// Lead bytes 0x81-0x9F and 0xE0-0xFC; trail bytes 0x40-0x7E and 0x80-0xFC.
constexpr int CP932_LEADS = 0x9F - 0x81 + 1 + 0xFC - 0xE0 + 1;
constexpr int CP932_TRAILS = 0x7E - 0x40 + 1 + 0xFC - 0x80 + 1;
static_assert(CP932_LEADS == 60 && CP932_TRAILS == 188);

// The UTF-16 code of each pair, 0 where the pair is no character.
extern const char16_t CP932_DOUBLE[CP932_LEADS][CP932_TRAILS];

constexpr bool is_cp932_lead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The code of the character that begins with lead, and its length in bytes
// (1 or 2); 0 for a byte that begins no character. ASCII is kept as it is:
// 0x5C is a backslash and 0x7E a tilde, as Windows reads them.
constexpr int decode_cp932(unsigned char lead, int trail, char16_t &code) {
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if (lead >= 0xA1 && lead <= 0xDF) {  // half-width katakana
        code = static_cast<char16_t>(0xFF61 + (lead - 0xA1));
        return 1;
    }
    if (!is_cp932_lead(lead) || trail < 0x40 || trail > 0xFC || trail == 0x7F)
        return 0;
    int row = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + (0x9F - 0x81 + 1);
    int column = trail < 0x7F ? trail - 0x40 : trail - 0x41;
    code = CP932_DOUBLE[row][column];
    return code != 0 ? 2 : 0;
}

}  // namespace navlog::exporter
