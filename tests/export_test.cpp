// navlog-export's pieces: the datum shift, the data name, the recording time,
// and the escapes of each format.

#include <gtest/gtest.h>

#include <cmath>

#include "datum.hpp"
#include "export.hpp"
#include "export_formats.hpp"
#include "export_reader.hpp"
#include "export_text.hpp"
#include "support.hpp"

namespace navlog::exporter {
namespace {

using test::from_hex;

// Computed once with PROJ: counts of eighths of an arc-second on the Tokyo
// datum, divided by 28800 and printed with 12 decimals, through
// `cs2cs -f %.10f EPSG:4301 EPSG:4326`, which uses EPSG:15484 for all of
// these but Fukuoka. There cs2cs takes EPSG:1305, South Korea's shift, as
// the point lies in the box around Korea's area of use; Fukuoka's row is
// `cct -d 10 EPSG:15484`, the shift for Japan, which gives every other row
// too.
struct DatumCase {
    const char *place;
    std::uint32_t latitude;   // Tokyo datum, counts
    std::uint32_t longitude;  // Tokyo datum, counts
    double wgs84_latitude;
    double wgs84_longitude;
};

const DatumCase DATUM_CASES[] = {
    {"Tokyo", 1027475, 4025379, 35.6794548018, 139.7668701423},
    {"Sapporo", 1240249, 4070791, 43.0666231200, 141.3431683324},
    {"Wakkanai", 1307961, 4080185, 45.4174565146, 141.6691655600},
    {"Fukuoka", 967398, 3755569, 33.5934705624, 130.3993600650},
    {"Naha", 754917, 3677210, 26.2164235369, 127.6789590862},
    {"Kagoshima", 909982, 3760044, 31.6000879458, 130.5547795382},
    {"Niigata", 1091987, 4004248, 37.9191788727, 139.0331235754},
    {"Ishigaki", 701130, 3575727, 24.3489707056, 124.1555743601},
    {"Minamitorishima", 699457, 4434644, 24.2914356682, 153.9768361786},
    {"0 N 0 E", 0, 0, 0.0061551586, 0.0045581192},
    {"0 N 179.99 E", 0, 5183712, 0.0061548740, 179.9854423198},
    {"89.99 N", 2591712, 4003200, 89.9857979018, 128.5823713348},
};

TEST(TokyoToWgs84, AgreesWithProjWithinATenMillionthOfADegree) {
    for (const DatumCase &c : DATUM_CASES) {
        Position p = position_of(c.latitude, c.longitude, true);
        EXPECT_NEAR(p.latitude, c.wgs84_latitude, 1e-7) << c.place;
        EXPECT_NEAR(p.longitude, c.wgs84_longitude, 1e-7) << c.place;
    }
}

TEST(TokyoToWgs84, TakesWgs84PositionsAsTheyAre) {
    Position p = position_of(1027475, 4025379, false);
    EXPECT_DOUBLE_EQ(p.latitude, 1027475 / 28800.0);
    EXPECT_DOUBLE_EQ(p.longitude, 4025379 / 28800.0);
}

// Just short of 180 degrees east, the shift carries a position past it; it
// comes back as a longitude west of Greenwich.
TEST(TokyoToWgs84, KeepsLongitudesBelow180) {
    Position p = position_of(0, 180 * 28800 - 1, true);
    EXPECT_LT(p.longitude, 180);
    EXPECT_GE(p.longitude, -180);
}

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
};

TEST(DecodeDataName, DecodesCp932ToCleanUtf8) {
    for (const NameCase &c : NAME_CASES)
        EXPECT_EQ(decode_data_name(c.cp932), c.utf8) << c.what;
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
}

struct TimeCase {
    std::array<std::uint8_t, 7> bcd;
    const char *iso;  // at +09:00; nullptr when there is no time
};

const TimeCase TIME_CASES[] = {
    {{0x20, 0x01, 0x12, 0x31, 0x23, 0x59, 0x58}, "2001-12-31T23:59:58+09:00"},
    {{0x20, 0x00, 0x02, 0x29, 0x00, 0x00, 0x00}, "2000-02-29T00:00:00+09:00"},
    {{0x20, 0x04, 0x02, 0x29, 0x12, 0x00, 0x00}, "2004-02-29T12:00:00+09:00"},
    {{0x19, 0x00, 0x02, 0x29, 0x12, 0x00, 0x00}, nullptr},  // 1900 was no leap year
    {{0x20, 0x03, 0x02, 0x29, 0x12, 0x00, 0x00}, nullptr},
    {{0x20, 0x03, 0x04, 0x31, 0x12, 0x00, 0x00}, nullptr},
    {{0x20, 0x03, 0x13, 0x01, 0x12, 0x00, 0x00}, nullptr},
    {{0x20, 0x03, 0x00, 0x01, 0x12, 0x00, 0x00}, nullptr},
    {{0x20, 0x03, 0x01, 0x00, 0x12, 0x00, 0x00}, nullptr},
    {{0x20, 0x03, 0x01, 0x01, 0x24, 0x00, 0x00}, nullptr},
    {{0x20, 0x03, 0x01, 0x01, 0x23, 0x60, 0x00}, nullptr},
    {{0x20, 0x03, 0x01, 0x01, 0x23, 0x00, 0x60}, nullptr},
    {{0x20, 0x03, 0x01, 0x1A, 0x23, 0x00, 0x00}, nullptr},  // not BCD
    {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, nullptr},
    // Only 1980, when GPS time begins, to 2099.
    {{0x19, 0x80, 0x01, 0x06, 0x00, 0x00, 0x00}, "1980-01-06T00:00:00+09:00"},
    {{0x20, 0x99, 0x12, 0x31, 0x23, 0x59, 0x59}, "2099-12-31T23:59:59+09:00"},
    {{0x19, 0x79, 0x12, 0x31, 0x23, 0x59, 0x59}, nullptr},
    {{0x21, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00}, nullptr},
    {{0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00}, nullptr},
};

TEST(DecodeBcdTime, AcceptsOnlyRealDatesAndTimes) {
    for (const TimeCase &c : TIME_CASES) {
        auto t = decode_bcd_time(c.bcd);
        if (c.iso == nullptr) {
            EXPECT_FALSE(t.has_value()) << int(c.bcd[0]) << int(c.bcd[1]) << "-" << int(c.bcd[2]);
        } else {
            ASSERT_TRUE(t.has_value()) << c.iso;
            EXPECT_EQ(iso8601(*t, 9 * 60), c.iso);
        }
    }
}

TEST(Iso8601, WritesTheOffsetWithItsSign) {
    LocalTime t{2003, 5, 18, 10, 15, 30};
    EXPECT_EQ(iso8601(t, 0), "2003-05-18T10:15:30+00:00");
    EXPECT_EQ(iso8601(t, -(3 * 60 + 30)), "2003-05-18T10:15:30-03:30");
    EXPECT_EQ(iso8601(t, 14 * 60), "2003-05-18T10:15:30+14:00");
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

TEST(Coordinate, HasSevenDecimalsAndNoNegativeZero) {
    EXPECT_EQ(coordinate(35.6794548018), "35.6794548");
    EXPECT_EQ(coordinate(-0.00000001), "0.0000000");
    EXPECT_EQ(coordinate(-12.5), "-12.5000000");
}

}  // namespace
}  // namespace navlog::exporter
