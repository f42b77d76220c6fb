// End-to-end: the built navlog run on fixture files in a folder of its own,
// its standard output compared byte for byte, and its exit status.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "banner_texts.hpp"
#include "support.hpp"

namespace fs = std::filesystem;

namespace navlog {
namespace {

using test::from_hex;
using test::to_sjis;
using test::TrackFixture;

using test::Result;
using test::Stdout;

Result run_navlog(const fs::path &dir, const std::vector<std::string> &args, Stdout out,
                  const test::RunOptions &options = {}) {
    return test::run_program(NAVLOG_PATH, dir, args, out, options);
}

// The readable texts of the report, as Shift-JIS.
const std::string BANNER = to_sjis("\n【carrozzeria DVD carnavigation 軌跡表示プログラム】\n") +
                           "NAVLOG  version 0.1  Program by " NAVLOG_AUTHOR_CREDIT "\n"
                           "e-mail   " NAVLOG_CONTACT_EMAIL "\n"
                           "homepage " NAVLOG_HOMEPAGE_ADDRESS "\n\n";
const std::string USAGE = to_sjis("\nNAVLOG [filename]\n"
                                  "----------------------------\n"
                                  "[filename] 軌跡ファイル名（拡張子必要）\n");
const std::string INVALID_OPTION = to_sjis("オプションが不正です\n\a");
const std::string OPEN_FAILURE = to_sjis("ファイルが指定されていません\n\a");
const std::string MISMATCH = to_sjis("\n軌跡データファイルのヘッダが違います\b\n\n");
// The one message on standard error, in the locale's encoding.
const std::string WRITE_ERROR_TEXT =
    "NAVLOG: 一覧を書き込めません（ディスクがいっぱいか、書き込み先が閉じています）\n";
const std::string WRITE_ERROR_ASCII =
    "NAVLOG: cannot write the listing (a full disk, or its output closed)\n";
const std::string READ_ERROR_TEXT =
    "NAVLOG: 軌跡ファイルを読めません（ディスクに傷や汚れがないか確かめてください）\n";

std::string file_name_line(const std::string &name) {
    std::string padded = name;
    if (padded.size() < 30)
        padded.resize(30, ' ');
    return to_sjis("\n軌跡ファイル ----- ") + padded + "\n";
}

// The worked example's header section with the given count line.
std::string header_section(const char *count_line,
                           const std::string &name_line = "データ名称  SAMPLE              \n") {
    return to_sjis(std::string("\n=====ファイルヘッダ情報=================\n"
                               "データ日時  2001年12月31日　23時59分58秒\n") +
                   name_line + count_line + "========================================\n\n");
}

TrackFixture sample_track(std::uint16_t count, std::vector<test::Record> records) {
    TrackFixture t;
    t.data_name = "SAMPLE";
    t.point_count = count;
    t.records = std::move(records);
    return t;
}

// Point lines numbered first to last, all with the same coordinates.
std::string same_lines(int first, int last, const char *coordinates) {
    std::string out;
    char number[16];
    for (int n = first; n <= last; ++n) {
        std::snprintf(number, sizeof number, "[%4d]   ", n);
        out += number;
        out += coordinates;
    }
    return out;
}

const char *const FF_POINT = "N 582, 32, 31.8     E 582, 32, 31.8\n";
const char *const ZERO_POINT = "N   0,  0,  0.0     E   0,  0,  0.0\n";
const char POINT_1[] = "[   1]   N  35, 41, 22.5     E 139, 45, 57.3\n";
const test::Record RECORD_1{4025259, 1027860};  // 3D 6B AB 00 0F AF 14 00

struct Case {
    const char *name;
    std::vector<std::string> args;  // "{dir}" stands for the folder's absolute path
    std::vector<std::pair<std::string, std::string>> files;
    std::string out;
    int status;
    bool unreadable = false;  // the files may not be read by the user who runs it
};

std::vector<Case> cases() {
    const std::string one_point = sample_track(1, {RECORD_1}).bytes();
    const std::string one_point_report = header_section("軌　跡　数     1\n") + POINT_1;
    const std::vector<std::pair<std::string, std::string>> track{{"track.trk", one_point}};
    const std::string long_name = "a-track-file-name-of-34-bytes.trk";

    return {
        // The command line.
        {"no argument", {}, {}, USAGE, 1},
        {"one track file",
         {"track.trk"},
         track,
         BANNER + to_sjis("\n軌跡ファイル ----- track.trk                     \n") +
             one_point_report,
         0},
        {"a file that does not exist", {"missing.trk"}, {}, BANNER + OPEN_FAILURE + USAGE, 1},
        {"/# and a file that does not exist", {"/#", "missing.trk"}, {}, OPEN_FAILURE + USAGE, 1},
        {"/# hides banner and file name", {"/#", "track.trk"}, track, one_point_report, 0},
        {"/# with further letters", {"/#xyz", "track.trk"}, track, one_point_report, 0},
        {"the slash alone", {"/", "track.trk"}, track, INVALID_OPTION + USAGE, 1},
        {"another option", {"/a", "track.trk"}, track, INVALID_OPTION + USAGE, 1},
        {"/# alone", {"/#"}, {}, USAGE, 1},
        {"an absolute path alone", {"{dir}/track.trk"}, track, USAGE, 1},
        {"/# and an absolute path", {"/#", "{dir}/track.trk"}, track, one_point_report, 0},
        {"two plain arguments", {"track.trk", "track.trk"}, track, USAGE, 1},
        {"three arguments", {"/#", "track.trk", "x"}, track, BANNER + USAGE, 1},
        {"an empty argument", {""}, {}, BANNER + OPEN_FAILURE + USAGE, 1},
        {"a hyphen is no option", {"-h"}, {}, BANNER + OPEN_FAILURE + USAGE, 1},
        {"no extension is added", {"track"}, track, BANNER + OPEN_FAILURE + USAGE, 1},
        {"a directory does not open", {"sub"}, {{"sub/x", ""}}, BANNER + OPEN_FAILURE + USAGE, 1},
        {"a long name is printed whole",
         {long_name},
         {{long_name, one_point}},
         BANNER + to_sjis("\n軌跡ファイル ----- ") + long_name + "\n" + one_point_report,
         0},
        {"a name is data, not a format",
         {"100%s%n.trk"},
         {{"100%s%n.trk", one_point}},
         BANNER + file_name_line("100%s%n.trk") + one_point_report,
         0},

        // The signature.
        {"an empty file",
         {"e.trk"},
         {{"e.trk", ""}},
         BANNER + file_name_line("e.trk") + MISMATCH,
         1},
        {"seven bytes of the signature", {"/#", "t.trk"}, {{"t.trk", "TRAC1.0"}}, MISMATCH, 1},
        {"lower case", {"/#", "t.trk"}, {{"t.trk", "trac1.00"}}, MISMATCH, 1},

        // The header section and the point lines.
        {"no points",
         {"/#", "t.trk"},
         {{"t.trk", sample_track(0, {}).bytes()}},
         header_section("軌　跡　数     0\n"),
         0},
        {"the first three bytes are the longitude",
         {"/#", "t.trk"},
         {{"t.trk", sample_track(2, {{0, 0}, {8, 0, 0xAA, 0x55}}).bytes()}},
         header_section("軌　跡　数     2\n") + "[   1]   " + ZERO_POINT +
             "[   2]   N   0,  0,  0.0     E   0,  0,  1.0\n",
         0},
        {"records beyond the count are never read",
         {"/#", "t.trk"},
         {{"t.trk", sample_track(1, {RECORD_1, {0, 0}}).bytes()}},
         header_section("軌　跡　数     1\n") + POINT_1,
         0},
        {"a data name that ends in a line feed, then points",
         {"/#", "t.trk"},
         {{"t.trk",
           [] {
               TrackFixture t = sample_track(2, {RECORD_1, {0, 0}});
               t.data_name = "AB\nCD";
               return t.bytes();
           }()}},
         header_section("軌　跡　数     2\n", "データ名称  AB\n" + std::string(17, ' ') + "\n") +
             POINT_1 + "[   2]   " + ZERO_POINT,
         0},
        {"three points counted, none stored",
         {"/#", "t.trk"},
         {{"t.trk", sample_track(3, {}).bytes()}},
         header_section("軌　跡　数     3\n") + same_lines(1, 3, FF_POINT),
         0},
        {"a record cut by the end of the file",
         {"/#", "t.trk"},
         {{"t.trk", (sample_track(8, std::vector<test::Record>(6, {0, 0})).bytes() +
                     from_hex("3D 6B AB 00 0F"))}},
         header_section("軌　跡　数     8\n") + same_lines(1, 6, ZERO_POINT) +
             "[   7]   N  36, 24, 31.8     E 139, 45, 57.3\n" + same_lines(8, 8, FF_POINT),
         0},
        {"five-digit point numbers",
         {"/#", "t.trk"},
         {{"t.trk", sample_track(10000, std::vector<test::Record>(10000, {0, 0})).bytes()}},
         header_section("軌　跡　数  10000\n") + same_lines(1, 9999, ZERO_POINT) +
             "[10000]   N   0,  0,  0.0     E   0,  0,  0.0\n",
         0},
        {"only the signature: 65535 points beyond the end",
         {"/#", "t.trk"},
         {{"t.trk", "TRAC1.00"}},
         to_sjis("\n=====ファイルヘッダ情報=================\n"
                 "データ日時  ffff年ff月ff日　ff時ff分ff秒\n"
                 "データ名称                      \n"
                 "軌　跡　数  65535\n"
                 "========================================\n\n") +
             same_lines(1, 65535, FF_POINT),
         0},
        {"name bytes are printed unchanged",
         {"/#", "t.trk"},
         {{"t.trk",
           [] {
               TrackFixture t;
               t.data_name = from_hex("FF 0D 1A 81");
               return t.bytes();
           }()}},
         to_sjis("\n=====ファイルヘッダ情報=================\n"
                 "データ日時  2001年12月31日　23時59分58秒\n"
                 "データ名称  ") +
             from_hex("FF 0D 1A 81") + std::string(16, ' ') + "\n" +
             to_sjis("軌　跡　数     0\n========================================\n\n"),
         0},

        // A file that exists but may not be read fails as a missing one.
        {"a file that may not be read",
         {"track.trk"},
         track,
         BANNER + OPEN_FAILURE + USAGE,
         1,
         true},
    };
}

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

class NavlogRun : public test::TempFolderTest, public testing::WithParamInterface<Case> {};

TEST_P(NavlogRun, PrintsExactlyTheReportAndStatus) {
    const Case &c = GetParam();
    if (c.unreadable && test::ON_WINDOWS)
        GTEST_SKIP() << "Windows has no file mode that keeps a file's owner from reading it";
    if (test::ON_WINDOWS && c.args.size() == 1 && c.args[0].rfind("{dir}", 0) == 0)
        GTEST_SKIP() << "a Windows path begins with a drive or a backslash, not with the slash "
                        "of an option";
    fs::path case_dir = case_folder(c.files);
    test::RunOptions options;
    if (c.unreadable) {
        for (const auto &[name, bytes] : c.files)
            fs::permissions(case_dir / name, fs::perms::none);
        options.without_override = true;
    }
    std::vector<std::string> args;
    for (const std::string &a : c.args)
        args.push_back(test::substitute_dir(a, case_dir));

    Result r = run_navlog(case_dir, args, Stdout::File, options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(test::same_bytes(r.out, test::with_line_ends(c.out)));
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, NavlogRun, testing::ValuesIn(cases()), test::ByRowName());

// The same bytes give the same report and status through a pipe as from a
// file: the moves within the header then go by reading on.
struct PipedCase {
    const char *name;
    std::string bytes;
};

std::vector<PipedCase> piped_cases() {
    const std::string one_point = sample_track(1, {RECORD_1}).bytes();
    TrackFixture line_feed = sample_track(1, {RECORD_1});
    line_feed.data_name = "AB\nCD";
    return {
        {"one point", one_point},
        {"a cut in the date", one_point.substr(0, 15)},
        {"a cut in the count", one_point.substr(0, 35)},
        {"a cut in the name", one_point.substr(0, 80)},
        {"a cut before the records", one_point.substr(0, 100)},
        {"a record cut short", one_point.substr(0, 149)},
        {"only the signature", "TRAC1.00"},
        {"a data name with a line feed", line_feed.bytes()},
        {"not a track file", "TRAC1.01"},
        {"an empty file", ""},
    };
}

struct PipeKind {
    const char *name;
    test::Pipe pipe;
    const char *file_name;
};

const PipeKind PIPE_KINDS[] = {
    {"a named pipe", test::Pipe::Fifo, "fifo"},
    {"a pipe on standard input", test::Pipe::Stdin, "/dev/stdin"},
    {"a process substitution", test::Pipe::Fd3, "/dev/fd/3"},
};

void PrintTo(const PipedCase &c, std::ostream *os) {
    *os << c.name;
}

class NavlogPiped : public test::TempFolderTest, public testing::WithParamInterface<PipedCase> {};

TEST_P(NavlogPiped, ListsAPipeAsAFile) {
    const PipedCase &c = GetParam();
    if (test::ON_WINDOWS)
        GTEST_SKIP() << "named pipes, /dev/stdin and /dev/fd/N are POSIX";
    fs::path case_dir = case_folder({{"track.trk", c.bytes}});
    Result from_file = run_navlog(case_dir, {"/#", "track.trk"}, Stdout::File);
    for (const PipeKind &kind : PIPE_KINDS) {
        SCOPED_TRACE(kind.name);
        test::RunOptions options;
        options.pipe = kind.pipe;
        options.piped_bytes = c.bytes;
        Result piped = run_navlog(case_dir, {"/#", kind.file_name}, Stdout::File, options);
        EXPECT_EQ(piped.status, from_file.status);
        EXPECT_TRUE(test::same_bytes(piped.out, from_file.out));
        EXPECT_EQ(piped.err, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, NavlogPiped, testing::ValuesIn(piped_cases()), test::ByRowName());

struct WriteCase {
    const char *name;
    Stdout to;
    std::vector<std::string> args;
    int status;
    bool message;  // the one line on standard error
};

// A report that cannot be written is a failure, on the normal end of the run
// and on the error paths alike.
const WriteCase WRITE_CASES[] = {
    {"to the null device", Stdout::DevNull, {"track.trk"}, 0, false},
    {"to /dev/full", Stdout::DevFull, {"track.trk"}, 1, true},
    {"closed", Stdout::Closed, {"track.trk"}, 1, true},
    {"to a pipe with no reader", Stdout::BrokenPipe, {"track.trk"}, 1, true},
    {"usage text to /dev/full", Stdout::DevFull, {}, 1, true},
    {"open failure to a closed output", Stdout::Closed, {"missing.trk"}, 1, true},
    {"mismatch to a pipe with no reader", Stdout::BrokenPipe, {"/#", "bad.trk"}, 1, true},
};

void PrintTo(const WriteCase &c, std::ostream *os) {
    *os << c.name;
}

class NavlogOutput : public test::TempFolderTest, public testing::WithParamInterface<WriteCase> {};

// The message as the run below writes it: on POSIX in the UTF-8 locale it
// is given; on Windows, where standard error is a file here, in the
// system's code page.
std::string write_error_here() {
#ifdef _WIN32
    UINT page = GetACP();
    return page == 932     ? to_sjis(WRITE_ERROR_TEXT)
           : page == 65001 ? WRITE_ERROR_TEXT
                           : WRITE_ERROR_ASCII;
#else
    return WRITE_ERROR_TEXT;
#endif
}

TEST_P(NavlogOutput, FailsWhenTheReportCannotBeWritten) {
    const WriteCase &c = GetParam();
    test::RunOptions options;
    if (!test::ON_WINDOWS)
        options.environment = {{"LC_ALL", "C.UTF-8"}};
    if (const char *why = test::not_on_this_system(options, c.to))
        GTEST_SKIP() << why;
    test::write_file(dir_ / "track.trk", sample_track(1, {RECORD_1}).bytes());
    test::write_file(dir_ / "bad.trk", "TRAC1.01");
    Result r = run_navlog(dir_, c.args, c.to, options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.message ? test::with_line_ends(write_error_here()) : "");
}

INSTANTIATE_TEST_SUITE_P(Outputs, NavlogOutput, testing::ValuesIn(WRITE_CASES), test::ByRowName());

// The report is Shift-JIS whatever the locale; the message on standard
// error is read on the terminal, so it is written as the locale encodes
// text, and in ASCII where the locale is neither UTF-8 nor Shift-JIS.
struct LocaleCase {
    const char *name;
    std::vector<std::pair<std::string, std::string>> environment;
    std::string message;
};

const LocaleCase LOCALE_CASES[] = {
    {"a UTF-8 locale", {{"LC_ALL", "C.UTF-8"}}, WRITE_ERROR_TEXT},
    {"LANG alone", {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "C.UTF-8"}}, WRITE_ERROR_TEXT},
    {"the C locale", {{"LC_ALL", "C"}}, WRITE_ERROR_ASCII},
    {"a locale that is not there", {{"LC_ALL", "xx_XX.UTF-8"}}, WRITE_ERROR_ASCII},
    {"a Shift-JIS locale",
     {{"LOCPATH", "locale"}, {"LC_ALL", "ja_JP.SJIS"}},
     to_sjis(WRITE_ERROR_TEXT)},
};

void PrintTo(const LocaleCase &c, std::ostream *os) {
    *os << c.name;
}

class NavlogMessageLocale : public test::TempFolderTest,
                            public testing::WithParamInterface<LocaleCase> {};

TEST_P(NavlogMessageLocale, WritesTheMessageAsTheLocaleEncodesText) {
    const LocaleCase &c = GetParam();
    test::RunOptions options;
    options.environment = c.environment;
    if (const char *why = test::not_on_this_system(options, Stdout::DevFull))
        GTEST_SKIP() << why;
    // A Shift-JIS locale is made for the run: Debian ships none ready.
    if (c.environment.front().first == "LOCPATH") {
        fs::create_directory(dir_ / "locale");
        test::run_program("localedef", dir_,
                          {"-f", "SHIFT_JIS", "-i", "ja_JP", "locale/ja_JP.SJIS"}, Stdout::DevNull);
        if (!fs::exists(dir_ / "locale" / "ja_JP.SJIS" / "LC_CTYPE"))
            GTEST_SKIP() << "localedef, or the SHIFT_JIS character map of Debian's locales, "
                            "is not installed";
    }
    test::write_file(dir_ / "track.trk", sample_track(1, {RECORD_1}).bytes());
    Result r = run_navlog(dir_, {"track.trk"}, Stdout::DevFull, options);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(test::same_bytes(r.err, c.message));
}

class NavlogRead : public test::TempFolderTest {};

// A read that fails, as on a failing disk, is no end of the file: the
// listing stops before the point it failed in, with a message and status
// 1, where the end of a file would list every later point as 0xFF. The
// second read of the file fails; 6,000 points take more than one.
TEST_F(NavlogRead, AFailedReadEndsTheListingWithAMessage) {
    test::write_file(dir_ / "big.trk",
                     sample_track(6000, std::vector<test::Record>(6000, RECORD_1)).bytes());
    test::RunOptions options;
    options.environment = {{"LC_ALL", "C.UTF-8"}};
    Result r =
        test::run_with_failing_read(NAVLOG_PATH, dir_, "big.trk", 2, {"/#", "big.trk"}, options);
    if (std::string why = test::strace_missing(r); !why.empty())
        GTEST_SKIP() << why;
    Result whole = run_navlog(dir_, {"/#", "big.trk"}, Stdout::File);
    ASSERT_EQ(whole.status, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, READ_ERROR_TEXT);
    // Every line before the failure, as the whole listing has it, and none
    // after.
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_LT(r.out.size(), whole.out.size());
    EXPECT_TRUE(test::same_bytes(r.out, whole.out.substr(0, r.out.size())));
}

// Where the signature cannot be read, the report is that of a file that is
// no track file, as the original's was, and the message tells why.
TEST_F(NavlogRead, AFailedReadOfTheSignatureIsToldAsWell) {
    test::write_file(dir_ / "track.trk", sample_track(1, {RECORD_1}).bytes());
    test::write_file(dir_ / "empty.trk", "");
    test::RunOptions options;
    options.environment = {{"LC_ALL", "C.UTF-8"}};
    Result r = test::run_with_failing_read(NAVLOG_PATH, dir_, "track.trk", 1, {"/#", "track.trk"},
                                           options);
    if (std::string why = test::strace_missing(r); !why.empty())
        GTEST_SKIP() << why;
    Result empty = run_navlog(dir_, {"/#", "empty.trk"}, Stdout::File);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, READ_ERROR_TEXT);
    EXPECT_TRUE(test::same_bytes(r.out, empty.out));
}

INSTANTIATE_TEST_SUITE_P(Locales, NavlogMessageLocale, testing::ValuesIn(LOCALE_CASES),
                         test::ByRowName());

// A file named in any script opens, and the report shows the name: on
// POSIX as its bytes; on Windows, which hands the program its name in
// UTF-16, as its CP932 form with "?" for a character that has none, never
// a look-alike, so that the file listed is the one named even where a
// file of the look-alike name lies beside it.
using NavlogFileName = test::TempFolderTest;

TEST_F(NavlogFileName, OpensANameInAnyScriptAndShowsIt) {
    const fs::path &dir = dir_;
    TrackFixture named, other;
    named.data_name = to_sjis("本物");
    other.data_name = to_sjis("別物");
    struct Named {
        const char *utf8;
        std::string on_windows;
    } names[] = {
        {"軌跡.trk", to_sjis("軌跡.trk")},
        {"café.trk", "caf?.trk"},
        {"한국.trk", "??.trk"},
        {"\U0001F697 drive.trk", "? drive.trk"},
    };
    test::write_file(dir / "expected.trk", named.bytes());
    test::write_file(dir / "cafe.trk", other.bytes());
    Result expected = run_navlog(dir, {"/#", "expected.trk"}, Stdout::File);
    for (const Named &n : names) {
        SCOPED_TRACE(n.utf8);
        test::write_file(dir / test::utf8_path(n.utf8), named.bytes());
        Result listing = run_navlog(dir, {"/#", n.utf8}, Stdout::File);
        EXPECT_EQ(listing.status, 0);
        EXPECT_TRUE(test::same_bytes(listing.out, expected.out));
        Result report = run_navlog(dir, {n.utf8}, Stdout::File);
        EXPECT_EQ(report.status, 0);
        std::string shown = test::ON_WINDOWS ? n.on_windows : n.utf8;
        shown.resize(std::max<std::size_t>(shown.size(), 30), ' ');
        EXPECT_NE(report.out.find(test::with_line_ends(" ----- " + shown + "\n")),
                  std::string::npos)
            << test::readable(report.out.substr(0, 300));
    }
}

}  // namespace
}  // namespace navlog
