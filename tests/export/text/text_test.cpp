// The texts of navlog-export: data names, cleaned names and each format's
// escapes.

#include <gtest/gtest.h>

#include <optional>

#include "support.hpp"
#include "text/text.hpp"

namespace navlog::exporter {
namespace {

using test::from_hex;

struct NameCase {
    const char *what;
    std::string cp932;
    const char *utf8;
};

const NameCase NAME_CASES[] = {
    {"Japanese text", from_hex("8D 63 8B 8F 88 EA 8E FC"), "皇居一周"},
    {"ASCII", "SAMPLE", "SAMPLE"},
    {"0x5C is a backslash in CP932", from_hex("95 5C 5C"), "表\\"},
    {"half-width katakana", from_hex("B1 B2"), "ｱｲ"},
    {"a NUL ends the name", std::string("AB\0CD", 5), "AB"},
    {"control characters are dropped", from_hex("41 0A 0D 1A 09 42 7F"), "AB"},
    {"spaces are trimmed, full-width ones too", from_hex("20 81 40 41 20 42 81 40 20"), "A B"},
    {"a byte that begins no character", from_hex("41 80 42"), "A\uFFFDB"},
    {"a lead byte at the end", from_hex("41 81"), "A\uFFFD"},
    {"a lead byte before a byte that cannot follow it", from_hex("81 0A 41"), "\uFFFDA"},
    {"0xFF bytes", from_hex("FF FF"), "\uFFFD\uFFFD"},
    {"nothing but spaces", from_hex("20 20 81 40"), ""},
    {"NEC special characters", from_hex("87 40 87 90"), "①≒"},
    {"NEC-selected IBM extensions", from_hex("ED 40 EE F9"), "纊￢"},
    {"IBM extensions", from_hex("FA 40 FA 54"), "ⅰ￢"},
    {"the user-defined area", from_hex("F0 40 F9 FC"), "\uE000\uE757"},
    {"a pair that is no character", from_hex("85 40"), "\uFFFD@"},
    {"bytes that only Windows decodes", from_hex("80 A0 FD FE"), "\uFFFD\uFFFD\uFFFD\uFFFD"},
};

TEST(DecodeDataName, DecodesCp932ToCleanUtf8) {
    for (const NameCase &c : NAME_CASES)
        EXPECT_EQ(decode_data_name(c.cp932), c.utf8) << c.what;
}

// The kept table against the system's own decoder, for every single byte
// and every pair that begins with a lead byte. Windows decodes the five
// single bytes that are no JIS character (0x80, 0xA0, 0xFD-0xFF) as
// characters of its own; the table keeps them invalid, as the C library
// does.
TEST(Cp932ToUtf8, AgreesWithTheSystemsDecoder) {
    auto system_decode = [](const std::string &bytes) -> std::optional<std::string> {
        std::string utf8;
        if (!test::try_convert(bytes, "CP932", "UTF-8", utf8))
            return std::nullopt;
        return utf8;
    };
    int pairs = 0;
    for (int lead = 0x00; lead <= 0xFF; ++lead) {
        std::string single(1, static_cast<char>(lead));
        bool windows_private = lead == 0x80 || lead == 0xA0 || lead >= 0xFD;
        if (!(windows_private && test::ON_WINDOWS)) {
            EXPECT_EQ(cp932_to_utf8(single), system_decode(single).value_or("\uFFFD"))
                << "byte " << std::hex << lead;
        }
        if (lead < 0x81 || (lead > 0x9F && lead < 0xE0) || lead > 0xFC)
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            // Where the pair is no character, the lead byte alone is none
            // either, and the trail byte is read on its own.
            std::string expected =
                system_decode(pair).value_or("\uFFFD" + cp932_to_utf8(pair.substr(1)));
            EXPECT_EQ(cp932_to_utf8(pair), expected)
                << std::hex << "bytes " << lead << " " << trail;
            ++pairs;
        }
    }
    EXPECT_EQ(pairs, 60 * 189);
}

TEST(CleanUtf8, ReplacesEachByteOfAnInvalidSequence) {
    EXPECT_EQ(clean_utf8("caf\xC3\xA9.trk"), "café.trk");
    EXPECT_EQ(clean_utf8("a\xFF"
                         "b"),
              "a\uFFFDb");
    EXPECT_EQ(clean_utf8("\xC0\xAF"), "\uFFFD\uFFFD");            // overlong "/"
    EXPECT_EQ(clean_utf8("\xED\xA0\x80"), "\uFFFD\uFFFD\uFFFD");  // a surrogate
    EXPECT_EQ(clean_utf8("\xE6\x9D"), "\uFFFD\uFFFD");            // cut short
    EXPECT_EQ(clean_utf8("a\nb\x1B[31m"), "ab[31m");
}

TEST(FileStem, DropsFolderAndExtension) {
    EXPECT_EQ(file_stem("dir/sub/drive.trk"), "drive");
    EXPECT_EQ(file_stem("drive"), "drive");
    EXPECT_EQ(file_stem("a.b.trk"), "a.b");
    EXPECT_EQ(file_stem(".hidden"), ".hidden");
    if (test::ON_WINDOWS) {
        EXPECT_EQ(file_stem("C:\\dir\\drive.trk"), "drive");
        EXPECT_EQ(file_stem("C:drive.trk"), "drive");
    }
}

TEST(Escapes, EscapeWhatEachFormatNeeds) {
    EXPECT_EQ(xml_escape("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
    EXPECT_EQ(xml_escape("皇居"), "皇居");
    EXPECT_EQ(json_string("say \"hi\"\\ \x01"), "\"say \\\"hi\\\"\\\\ \\u0001\"");
    EXPECT_EQ(json_string("皇居"), "\"皇居\"");
    EXPECT_EQ(csv_field("plain.trk"), "plain.trk");
    EXPECT_EQ(csv_field("a,b"), "\"a,b\"");
    EXPECT_EQ(csv_field("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(csv_field("two\nlines"), "\"two\nlines\"");
}

// Whatever bytes a text holds, each escape makes it valid for its format.
TEST(Escapes, MakeAnyBytesValid) {
    const std::string odd = "a\xEF\xBF\xBE"  // U+FFFE
                            "b\xEF\xBF\xBF"  // U+FFFF
                            "\x01\xFF\x0B\tc\xE2\x80\xA8";
    EXPECT_EQ(xml_escape(odd), "a\uFFFDb\uFFFD\uFFFD\uFFFD\uFFFD\tc\u2028");
    EXPECT_EQ(json_string(odd), "\"a\uFFFEb\uFFFF\\u0001\uFFFD\\u000b\\u0009c\\u2028\"");
    EXPECT_EQ(csv_field("a\xFF,b"), "\"a\uFFFD,b\"");
}

}  // namespace
}  // namespace navlog::exporter
