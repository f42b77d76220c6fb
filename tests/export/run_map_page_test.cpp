// End-to-end: the map page as navlog-export writes it: its size, its base
// map and credit, and every name escaped for the place it lands in. The
// page in Chromium is map_page_test.cpp's.

#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>
#include <string>
#include <vector>

#include "run_support.hpp"
#include "support.hpp"

namespace navlog::export_run {
namespace {

// A page past 50 MB is written whole, with a warning that says how big it
// is: here 80 tracks of 65,535 points, each 8 km from the one before.
TEST_F(ExportRun, WarnsOfALargeMapPage) {
    std::vector<test::Record> records;
    for (std::uint32_t i = 0; i < 65535; ++i)
        records.push_back(i % 2 == 0 ? test::Record{1027440, 1011744}
                                     : test::Record{1027440 + 1600, 1011744 + 1600});
    test::write_file(dir_ / "far.trk", with_records(records, 65535).bytes());
    std::vector<std::string> args{"-f", "html", "-o", "page.html"};
    args.insert(args.end(), 80, "far.trk");
    Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_, args, Stdout::File);
    EXPECT_EQ(r.status, 0);
    std::uintmax_t size = fs::file_size(dir_ / "page.html");
    EXPECT_GT(size, 50'000'000u);
    EXPECT_EQ(r.err, test::with_line_ends("navlog-export: the map page is " +
                                          std::to_string(size / 1'000'000) +
                                          " MB: a browser may open it slowly, or not at all; "
                                          "fewer tracks to a page keep it quick\n"));
}

// The base map of --tiles and its credit reach the page as they were given.
TEST_F(ExportRun, MapPageTakesTheTilesAndTheirCredit) {
    test::write_file(dir_ / "d.trk", drive().bytes());
    Result r =
        test::run_program(NAVLOG_EXPORT_PATH, dir_,
                          {"-f", "html", "--tiles", "https://{s}.t.example/{z}/{x}/{y}{r}.png",
                           "--attribution", "© T & <co>", "d.trk"},
                          Stdout::File);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("{\"tiles\": \"https://{s}.t.example/{z}/{x}/{y}{r}.png\",\n"
                         " \"attribution\": {\"text\": \"© T \\u0026 \\u003cco\\u003e\", "
                         "\"link\": null},"),
              std::string::npos);
}

// Names that would run as script if a page took them for markup: a data
// name (20 bytes at most) and file names, which name a track whose data
// name is empty.
const char *const HOSTILE_NAME = "</script><script>x";
const char *const HOSTILE_FILE = "<script>alert(1)<!--.trk";
const char *const HOSTILE_ATTRIBUTE = "\"><img src=x onerror=alert(1)>.trk";

// The map page carries no markup of a name: what a name holds lands only
// as escaped text, in the title and inside the JSON of the tracks.
TEST_F(ExportRun, MapPageEscapesEveryName) {
    TrackFixture t = drive();
    t.data_name = HOSTILE_NAME;
    TrackFixture unnamed = drive();
    unnamed.data_name = "";
    test::write_file(dir_ / "a.trk", t.bytes());
    // Windows file names cannot hold < > or ": there, only the data name.
    std::vector<std::string> args{"-f", "html", "a.trk"};
    if (!test::ON_WINDOWS) {
        test::write_file(dir_ / HOSTILE_FILE, unnamed.bytes());
        test::write_file(dir_ / HOSTILE_ATTRIBUTE, unnamed.bytes());
        args.insert(args.end(), {HOSTILE_FILE, HOSTILE_ATTRIBUTE});
    }
    Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_, args, Stdout::File);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("<script>x"), std::string::npos);
    EXPECT_EQ(r.out.find("<script>alert(1)"), std::string::npos);
    EXPECT_EQ(r.out.find("<img"), std::string::npos);
    EXPECT_NE(r.out.find("\\u003c/script\\u003e\\u003cscript\\u003ex"), std::string::npos);
    if (test::ON_WINDOWS)
        return;
    EXPECT_NE(r.out.find("\\u003cscript\\u003ealert(1)\\u003c!--"), std::string::npos);
    EXPECT_NE(r.out.find("\\\"\\u003e\\u003cimg src=x onerror=alert(1)\\u003e"), std::string::npos);
}

}  // namespace
}  // namespace navlog::export_run
