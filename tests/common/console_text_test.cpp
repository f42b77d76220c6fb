// Text for a Windows console: bytes in pieces of any size, a character cut
// at a piece's end kept for the next, and the whole decoded as it would be
// in one piece.

#include <gtest/gtest.h>

#include <string>

#include "console_text.hpp"
#include "support.hpp"
#ifdef _WIN32
#include "console_windows.hpp"
#endif

namespace navlog {
namespace {

// Checks how console output that arrives in arbitrary pieces is split and decoded. The
// parameterised cases give whole_characters a piece and its encoding, and expect the number of
// leading bytes that end on a character boundary. On Windows, a second test passes texts through
// console_windows::decode in two calls that share one pending string.
struct Cut {
    const char *name;
    std::string bytes;
    ConsoleBytes as;
    std::size_t whole;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Cut's namespace.
void PrintTo(const Cut &c, std::ostream *os) {
    *os << c.name;
}

class WholeCharacters : public testing::TestWithParam<Cut> {};

TEST_P(WholeCharacters, KeepsACutCharacterForTheNextPiece) {
    const Cut &c = GetParam();
    EXPECT_EQ(whole_characters(c.bytes.data(), c.bytes.size(), c.as), c.whole);
}

// In 41 8B 4F 90, 41 stands alone, 8B 4F pair up and 90 lacks its trail byte, so 3 bytes are
// whole. A stray 80 counts as whole, since no later byte could complete it.
INSTANTIATE_TEST_SUITE_P(
    Pieces, WholeCharacters,
    testing::Values(
        Cut{"CP932 whole", test::from_hex("8B 4F 90 D5 41"), ConsoleBytes::Cp932, 5},
        Cut{"CP932 lead byte at the end", test::from_hex("41 8B 4F 90"), ConsoleBytes::Cp932, 3},
        Cut{"CP932 trail byte that looks like a lead", test::from_hex("8B 81"), ConsoleBytes::Cp932,
            2},
        Cut{"CP932 half-width katakana", test::from_hex("B1 B2"), ConsoleBytes::Cp932, 2},
        Cut{"UTF-8 whole", "a\u8ECC", ConsoleBytes::Utf8, 4},
        Cut{"UTF-8 cut after one byte of three", test::from_hex("61 E8"), ConsoleBytes::Utf8, 1},
        Cut{"UTF-8 cut after two bytes of three", test::from_hex("61 E8 BB"), ConsoleBytes::Utf8,
            1},
        Cut{"UTF-8 cut after three bytes of four", test::from_hex("F0 9F 98"), ConsoleBytes::Utf8,
            0},
        Cut{"UTF-8 a stray continuation byte", test::from_hex("61 80"), ConsoleBytes::Utf8, 2}),
    test::ByRowName());

#ifdef _WIN32
// Cut anywhere, a text decodes to what it is in one piece.
TEST(ConsoleWindows, DecodesTextCutAnywhere) {
    struct Text {
        std::string bytes;
        ConsoleBytes as;
    } texts[] = {
        {test::to_sjis("軌跡ファイル ----- ｶﾀｶﾅ sample.trk\n"), ConsoleBytes::Cp932},
        {"navlog-export: 軌跡.trk: not a track file \xF0\x9F\x9A\x97\r\n", ConsoleBytes::Utf8},
    };
    for (const Text &t : texts) {
        // Carries the cut character between calls, so it must be empty before each new cut.
        std::string pending;
        std::wstring whole = console_windows::decode(pending, t.bytes.data(), t.bytes.size(), t.as);
        EXPECT_TRUE(pending.empty());
        // Both ends are included, so either piece may be empty.
        for (std::size_t cut = 0; cut <= t.bytes.size(); ++cut) {
            std::wstring pieces = console_windows::decode(pending, t.bytes.data(), cut, t.as);
            pieces +=
                console_windows::decode(pending, t.bytes.data() + cut, t.bytes.size() - cut, t.as);
            EXPECT_EQ(pieces, whole) << cut;
            EXPECT_TRUE(pending.empty());
        }
    }
}
#endif

}  // namespace
}  // namespace navlog
