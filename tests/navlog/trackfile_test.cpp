// The reads of the track file and the header report, over small files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "listing.hpp"
#include "support.hpp"
#include "trackfile.hpp"

namespace navlog {
namespace {

using test::from_hex;
using test::stream_over;

// The value 0xFF alone cannot tell a stored FF byte from the end of the file: the second read here
// returns it as data, the reads in the loop return it because nothing is left.
TEST(ReadByte, GivesFFAtTheEndAndEveryTimeAfter) {
    std::FILE *f = stream_over(from_hex("41 FF 00"));
    EXPECT_EQ(read_byte(f), 0x41);
    EXPECT_EQ(read_byte(f), 0xFF);
    EXPECT_EQ(read_byte(f), 0x00);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(read_byte(f), 0xFF);
    std::fclose(f);
}

// One call of read_line, with the bytes of the file and what must come back. The limit has to be 8
// or 20, because the test below turns it into a template argument and runs any value other than 8
// as 20.
struct LineCase {
    const char *what;
    std::string bytes;
    std::size_t limit;  // 8 for the signature, 20 for the data name
    std::string text;   // all bytes read, NULs included
    bool any_read;
};

const LineCase LINE_CASES[] = {
    {"stops after a line feed", from_hex("41 42 0A 43 44"), 20, "AB\n", true},
    {"never reads past its limit", "TRAC1.00XYZ", 8, "TRAC1.00", true},
    {"stops at the end of the file", "ABC", 20, "ABC", true},
    {"nothing left to read", "", 20, "", false},
    {"keeps FF, CR and 1A as data", from_hex("FF 0D 1A 41"), 8, from_hex("FF 0D 1A 41"), true},
    {"reads on past a NUL", from_hex("41 00 42 0A 43"), 20, from_hex("41 00 42 0A"), true},
};

// Besides the text, this checks the file position, which later reads depend on: for "AB\nCD" the
// read must leave the position at 3, so that the next one starts at "C".
TEST(ReadLine, StopsAtItsLimitALineFeedOrTheEnd) {
    for (const LineCase &c : LINE_CASES) {
        std::FILE *f = stream_over(c.bytes);
        std::string text;
        bool any_read = false;
        if (c.limit == 8) {
            auto line = read_line<8>(f);
            // Assigning with the length keeps bytes after a NUL, which the case "41 00 42 0A"
            // needs: a plain C string would end after one byte.
            text.assign(line.text, line.length);
            any_read = line.any_read();
        } else {
            auto line = read_line<20>(f);
            text.assign(line.text, line.length);
            any_read = line.any_read();
        }
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_EQ(any_read, c.any_read) << c.what;
        // The position stands just after the last byte read.
        EXPECT_EQ(std::ftell(f), static_cast<long>(c.text.size())) << c.what;
        std::fclose(f);
    }
}

// The exporter reads the data name from its stored bytes as read_line does.
TEST(DataNameOf, EndsAfterALineFeedAndAtANul) {
    EXPECT_EQ(data_name_of("SAMPLE"), "SAMPLE");
    EXPECT_EQ(data_name_of("AB\nCD"), "AB\n");
    // The explicit length of 5 carries the NUL and what follows it into the view. The NUL comes
    // before the line feed, so the name ends at "A".
    EXPECT_EQ(data_name_of(std::string_view("A\0B\nC", 5)), "A");
    // The data name field is 20 bytes wide, so the last five of these 25 bytes are dropped.
    EXPECT_EQ(data_name_of(std::string(25, 'x')), std::string(20, 'x'));
    EXPECT_EQ(data_name_of(""), "");
}

// Bytes that make up one record, and the coordinates they must give. Bytes 0 to 2 are the
// longitude and 4 to 6 the latitude, high byte first: 12 34 56 is 0x123456, or 1193046. With just
// 12 34 present, the third byte reads as FF and gives 0x1234FF.
struct PointCase {
    const char *what;
    std::string bytes;
    std::uint32_t longitude;
    std::uint32_t latitude;
};

const PointCase POINT_CASES[] = {
    {"longitude first, big-endian", from_hex("12 34 56 00 01 02 03 00"), 1193046, 66051},
    {"unused bytes have no effect", from_hex("12 34 56 FF 01 02 03 A5"), 1193046, 66051},
    {"two bytes before the end", from_hex("12 34"), 0x1234FF, 0xFFFFFF},
    {"wholly beyond the end", "", 0xFFFFFF, 0xFFFFFF},
};

TEST(ReadPoint, AssemblesBothCoordinatesFromTheirBytes) {
    for (const PointCase &c : POINT_CASES) {
        std::FILE *f = stream_over(c.bytes);
        TrackPoint p = read_point(f);
        EXPECT_EQ(p.longitude, c.longitude) << c.what;
        EXPECT_EQ(p.latitude, c.latitude) << c.what;
        std::fclose(f);
    }
}

// The header section as read back from the program's output, in UTF-8.
struct HeaderCase {
    const char *what;
    std::string bytes;
    const char *date_line;
    const char *name_line;  // may be two lines, when the name holds a line feed
    const char *count_line;
    std::uint32_t point_count;
};

// Sets the count field without adding records, so the file claims points it does not hold. That is
// enough for the header tests, which never list the points.
test::TrackFixture with_count(std::uint16_t count) {
    test::TrackFixture t;
    t.point_count = count;
    t.data_name = "SAMPLE";
    return t;
}

// The fixture cuts the name to 20 bytes or fills it up with NULs, so the name may have any length
// here.
test::TrackFixture with_name(std::string name) {
    test::TrackFixture t;
    t.point_count = 500;
    t.data_name = std::move(name);
    return t;
}

// This is the fixture's default date_time as printed; changing that default means changing this
// text too.
const char SAMPLE_DATE[] = "データ日時  2001年12月31日　23時59分58秒\n";
const char SAMPLE_NAME[] = "データ名称  SAMPLE              \n";
const char COUNT_500[] = "軌　跡　数   500\n";

// Names are padded to 20 bytes, not characters: "東京駅" takes six bytes in CP932 and gets 14 spaces.
// "ABC\n" counts as four, so 16 spaces follow on the next line. The cut-off cases follow from the
// field offsets: 35 bytes hold the high byte of the count at 34 but not the low one, giving
// 0x00FF, or 255; 75 bytes hold the first three of the name at 72.
const HeaderCase HEADER_CASES[] = {
    {"the worked example", with_count(500).bytes(), SAMPLE_DATE, SAMPLE_NAME, COUNT_500, 500},
    {"count 0", with_count(0).bytes(), SAMPLE_DATE, SAMPLE_NAME, "軌　跡　数     0\n", 0},
    {"count 5", with_count(5).bytes(), SAMPLE_DATE, SAMPLE_NAME, "軌　跡　数     5\n", 5},
    {"count 10000", with_count(10000).bytes(), SAMPLE_DATE, SAMPLE_NAME, "軌　跡　数  10000\n",
     10000},
    {"count 32768 is never negative", with_count(32768).bytes(), SAMPLE_DATE, SAMPLE_NAME,
     "軌　跡　数  32768\n", 32768},
    {"count 65535", with_count(65535).bytes(), SAMPLE_DATE, SAMPLE_NAME, "軌　跡　数  65535\n",
     65535},
    {"date bytes print as hex, BCD or not",
     [] {
         auto t = with_count(500);
         t.date_time = {0x19, 0x99, 0x07, 0xA5, 0x00, 0x0F, 0xFF};
         return t.bytes();
     }(),
     "データ日時  1999年07月a5日　00時0f分ff秒\n", SAMPLE_NAME, COUNT_500, 500},
    {"a name of 20 bytes gets no padding", with_name("ABCDEFGHIJKLMNOPQRST").bytes(), SAMPLE_DATE,
     "データ名称  ABCDEFGHIJKLMNOPQRST\n", COUNT_500, 500},
    {"a line feed ends the name and stays in it", with_name("ABC\nDEF").bytes(), SAMPLE_DATE,
     "データ名称  ABC\n                \n", COUNT_500, 500},
    {"a Japanese name", with_name(test::to_sjis("東京駅")).bytes(), SAMPLE_DATE,
     "データ名称  東京駅              \n", COUNT_500, 500},
    {"only the signature: everything else reads as FF", "TRAC1.00",
     "データ日時  ffff年ff月ff日　ff時ff分ff秒\n", "データ名称                      \n",
     "軌　跡　数  65535\n", 65535},
    {"any bytes after the signature", "TRAC1.00\n", "データ日時  ffff年ff月ff日　ff時ff分ff秒\n",
     "データ名称                      \n", "軌　跡　数  65535\n", 65535},
    {"the missing low byte of the count reads as FF", with_count(0).bytes().substr(0, 35),
     SAMPLE_DATE, "データ名称                      \n", "軌　跡　数   255\n", 255},
    {"a name cut short by the end of the file", with_count(500).bytes().substr(0, 75), SAMPLE_DATE,
     "データ名称  SAM                 \n", COUNT_500, 500},
};

TEST(ReportHeader, PrintsTheHeaderSectionAndReturnsTheHeader) {
    for (const HeaderCase &c : HEADER_CASES) {
        std::FILE *f = stream_over(c.bytes);
        testing::internal::CaptureStdout();
        TrackHeader h = report_header(f);
        // The program prints CP932, so the output is decoded before it is compared with the UTF-8
        // literals of the cases.
        std::string out = test::from_sjis(testing::internal::GetCapturedStdout());
        std::fclose(f);

        EXPECT_EQ(out, std::string("\n=====ファイルヘッダ情報=================\n") + c.date_line +
                           c.name_line + c.count_line +
                           "========================================\n\n")
            << c.what;
        EXPECT_EQ(h.point_count, c.point_count) << c.what;
    }
}

TEST(ReportHeader, ReturnsTheNameUpToItsFirstNul) {
    test::TrackFixture t;
    t.data_name = std::string("AB\0CD", 5);
    std::FILE *f = stream_over(t.bytes());
    testing::internal::CaptureStdout();
    TrackHeader h = report_header(f);
    // The text is not needed, but the call ends the capture, which GoogleTest requires before
    // another one may start.
    testing::internal::GetCapturedStdout();
    std::fclose(f);
    EXPECT_STREQ(h.data_name, "AB");
}

// Every control byte and 0xFF in the name are printed as they are.
TEST(ReportHeader, PrintsNameBytesUnchanged) {
    // On Windows, GoogleTest reads what it captured in text mode, where
    // 0x1A ends a file: there the end-to-end tests show that byte.
    const std::string name =
        from_hex(test::ON_WINDOWS ? "0D FF 09 1B 7F 81" : "0D 1A FF 09 1B 7F 81");
    std::FILE *f = stream_over(with_name(name).bytes());
    testing::internal::CaptureStdout();
    report_header(f);
    std::string out = testing::internal::GetCapturedStdout();
    std::fclose(f);
    // Compared as raw bytes, not through from_sjis: 0x81 followed by a padding space is no valid
    // CP932 character.
    EXPECT_NE(out.find(name + std::string(20 - name.size(), ' ') + "\n"), std::string::npos);
}

// Every prefix of a valid file: below the eight bytes of the signature the
// check fails; from there on the header reads what is present, 0xFF for the
// rest, and the listing gives one line per counted point, each record beyond
// the end as 0xFF bytes.
TEST(TrackFilePrefixes, EveryPrefixReadsAsThePresentBytesAndFF) {
    // Eight records of 8 bytes after the 144-byte header make a file of 208 bytes.
    test::TrackFixture t = with_count(8);
    for (std::uint32_t k = 0; k < 8; ++k)
        t.records.push_back({k * 1000, k * 2000});
    const std::string whole = t.bytes();
    ASSERT_GE(whole.size(), 200u);
    // A missing record has 0xFFFFFF, or 16777215, in both coordinates. An eighth of that is
    // 2097151.875, which as seconds is 582 degrees, 32 minutes and 31.875 seconds; the expected
    // text shows the fraction cut to .8, not rounded up.
    const std::string ff_line = "N 582, 32, 31.8     E 582, 32, 31.8\n";

    for (std::size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE(length);
        std::FILE *f = stream_over(whole.substr(0, length));
        if (length < 8) {
            EXPECT_FALSE(has_track_signature(f));
            std::fclose(f);
            continue;
        }
        ASSERT_TRUE(has_track_signature(f));
        // The signature check has moved the position, and report_header reads the signature again
        // from the start.
        std::rewind(f);
        testing::internal::CaptureStdout();
        TrackHeader h = report_header(f);
        // The count stands at offsets 34 and 35. From 36 bytes on it is complete; at 35 the high
        // byte 00 is joined by FF; below that both bytes read as FF.
        std::uint32_t expected_count = length >= 36 ? 8 : length == 35 ? 0x00FF : 0xFFFF;
        EXPECT_EQ(h.point_count, expected_count);
        // Lengths 8 to 35 give counts of 255 or 65535, so the listing is left out for them and the
        // capture is closed before the next round.
        if (h.point_count != 8) {
            testing::internal::GetCapturedStdout();
            std::fclose(f);
            continue;
        }
        list_points(f, h);
        std::string out = testing::internal::GetCapturedStdout();
        // The closing line is 40 equals signs, and two line feeds follow it, so the points begin
        // 42 bytes after its start.
        std::size_t points_begin = out.find("========================================\n\n") + 42;
        std::string points = out.substr(points_begin);
        for (std::size_t n = 1; n <= 8; ++n) {
            std::size_t end = points.find('\n');
            ASSERT_NE(end, std::string::npos) << "point " << n;
            std::string line = points.substr(0, end + 1);
            points.erase(0, end + 1);
            // Record n starts at 144 + 8 * (n - 1). For a length of 150, record 2 starts at 152
            // and must be all FF, while record 1 is partly present and just has to have a line.
            // The first nine characters of the line, ahead of the coordinates, are skipped.
            if (144 + 8 * (n - 1) >= length) {
                EXPECT_EQ(line.substr(9), ff_line) << "point " << n;
            }
        }
        EXPECT_EQ(points, "");
    }
}

// The entry with a NUL is split into two literals because "\01" would be read as one octal escape;
// its length of 9 counts the NUL.
const std::string MISMATCHES[] = {
    "",
    "TRAC1.0",
    "TRAC\n1.00",
    "trac1.00",
    std::string("TRAC\0"
                "1.00",
                9),
    "TRAC1.01",
};

// A file without the signature gets the message alone and status 1.
TEST(ReportHeaderDeathTest, EndsTheRunWithoutTheSignature) {
    // In this style the child process runs the test binary anew, so it builds its own stream
    // instead of sharing the parent's file position.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    const auto out_path = std::filesystem::path(testing::TempDir()) / "mismatch.out";
    for (const std::string &bytes : MISMATCHES) {
        std::FILE *f = stream_over(bytes);
        // The redirection stands inside the statement so that it affects the child's standard
        // output alone. Mode "wb" empties the file for each case, and the normal exit flushes the
        // message into it before the parent reads it. The empty pattern accepts any text on
        // standard error.
        EXPECT_EXIT(
            {
                std::freopen(out_path.string().c_str(), "wb", stdout);
                report_header(f);
            },
            testing::ExitedWithCode(1), "")
            << "file bytes: " << bytes;
        std::fclose(f);
        std::ifstream in(out_path, std::ios::binary);
        std::stringstream out;
        out << in.rdbuf();
        EXPECT_EQ(test::from_sjis(out.str()), "\n軌跡データファイルのヘッダが違います\b\n\n")
            << "file bytes: " << bytes;
    }
}

}  // namespace
}  // namespace navlog
