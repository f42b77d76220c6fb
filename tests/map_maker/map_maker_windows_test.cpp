// 地図を作る.exe, the Windows zip's map maker, run as Explorer starts it
// with the files dropped onto it (the Windows build's tests only).

#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>
#include <string>
#include <vector>

#include "export/run_support.hpp"
#include "support.hpp"

namespace navlog::export_run {
namespace {

// The zip's map maker makes one map page of the track files dropped onto
// it, beside the first and named after it. Explorer starts it with their
// full names, each quoted only where it holds a space: a name with "&" or
// "^" and no space is one file all the same, and runs nothing.
TEST_F(ExportRun, TheMapMakerMakesAPageOfTheDroppedFiles) {
#ifndef NAVLOG_MAP_MAKER
    GTEST_SKIP() << "the map maker is the Windows build's";
#else
    const fs::path tools = dir_ / "My Tools";
    fs::create_directories(tools);
    fs::copy_file(test::utf8_path(NAVLOG_MAP_MAKER), tools / test::utf8_path("地図を作る.exe"));
    fs::copy_file(test::utf8_path(NAVLOG_EXPORT_PATH), tools / "navlog-export.exe");
    TrackFixture second = drive();
    second.data_name = test::to_sjis("二本目");
    auto utf8 = [](const fs::path &p) {
        std::u8string u = p.u8string();
        return std::string(u.begin(), u.end());
    };
    const std::string maker = utf8(tools / test::utf8_path("地図を作る.exe"));
    // Set here, it reaches the map maker, which then opens no browser.
    _putenv("NAVLOG_NO_BROWSER=1");
    struct Drop {
        const char *name;
        std::vector<std::string> files;  // in the folder, the first named "皇居"
        std::string page;
    } drops[] = {
        {"in folders whose names hold spaces",
         {"my drives 軌跡/first drive.trk", "my drives 軌跡/second.trk"},
         "my drives 軌跡/first drive-map.html"},
        {"a name with & and ^ and no space",
         {"drops/drive&home^2.trk", "drops/second.trk"},
         "drops/drive&home^2-map.html"},
    };
    for (const Drop &d : drops) {
        SCOPED_TRACE(d.name);
        std::vector<std::string> paths;
        for (const std::string &f : d.files) {
            test::write_file(dir_ / test::utf8_path(f),
                             paths.empty() ? drive().bytes() : second.bytes());
            paths.push_back(utf8((dir_ / test::utf8_path(f)).make_preferred()));
        }
        test::RunOptions options;
        options.as_explorer_drops = true;
        Result r = test::run_program(maker.c_str(), dir_, paths, Stdout::File, options);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        const fs::path page = dir_ / test::utf8_path(d.page);
        ASSERT_TRUE(fs::exists(page)) << r.out << r.err;
        std::string html = test::read_file(page);
        EXPECT_NE(html.find("\"name\": \"皇居\""), std::string::npos);
        EXPECT_NE(html.find("\"name\": \"二本目\""), std::string::npos);
    }
    // A dropped folder gives its track files and those of the folders
    // within, in the order of their paths, and names the page beside it; a
    // note dropped or found with them is left out with a word, and so is a
    // folder without track files. Without a track file, there is no map.
    auto named = [&](const char *name) {
        TrackFixture t = drive();
        t.data_name = test::to_sjis(name);
        return t.bytes();
    };
    test::write_file(dir_ / "DVD/b.trk", named("三"));
    test::write_file(dir_ / "DVD/A.TRK", named("二"));
    test::write_file(dir_ / "DVD/2003/c.trk", named("一"));
    test::write_file(dir_ / "DVD/notes.txt", "a note, not named as a track file");
    test::write_file(dir_ / "DVD/bad.trk", "not a track");
    test::write_file(dir_ / "mixed/notes.txt", "not a track");
    test::write_file(dir_ / "mixed/drive.trk", named("四"));
    fs::create_directories(dir_ / "mixed/empty");
    auto path = [&](const char *name) { return utf8((dir_ / name).make_preferred()); };
    auto left_out = [](const std::string &name, const char *japanese, const char *english) {
        return name + " は地図から除きました（" + std::string(japanese) + "）。\r\nLeft out (" +
               english + "): " + name + "\r\n";
    };
    const char *NO_TRACK[] = {"軌跡ファイルではありません", "not a track file"};
    test::RunOptions dropped;
    dropped.as_explorer_drops = true;
    Result folder = test::run_program(maker.c_str(), dir_, {path("DVD")}, Stdout::File, dropped);
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, left_out(path("DVD/bad.trk"), NO_TRACK[0], NO_TRACK[1]));
    std::string html = test::read_file(dir_ / "DVD-map.html");
    std::size_t one = html.find("\"name\": \"一\""), two = html.find("\"name\": \"二\""),
                three = html.find("\"name\": \"三\"");
    EXPECT_TRUE(one < two && two < three && three != std::string::npos) << html;
    // Another disc whose folder has the same name, dropped later, keeps the
    // first page: its own has a new name, and the map maker says so.
    test::write_file(dir_ / "other/DVD/d.trk", named("五"));
    Result again = test::run_program(maker.c_str(), dir_, {path("DVD"), path("other/DVD")},
                                     Stdout::File, dropped);
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find(path("DVD-map.html") + " はすでにあるので、地図ページは " +
                             path("DVD-map (2).html") + " に作ります。\r\n" + path("DVD-map.html") +
                             " is there already: the map page goes to " + path("DVD-map (2).html") +
                             ".\r\n"),
              std::string::npos)
        << again.err;
    EXPECT_EQ(test::read_file(dir_ / "DVD-map.html"), html) << "the first page was replaced";
    EXPECT_NE(test::read_file(dir_ / "DVD-map (2).html").find("\"name\": \"五\""),
              std::string::npos);
    // More tracks, under long names, than one command line of Windows
    // holds (32,767 characters): 300 of some 160.
    const std::string long_name(150, 'n');
    for (int n = 0; n < 300; ++n)
        test::write_file(dir_ / "many" / (long_name + std::to_string(n) + ".trk"), drive().bytes());
    Result many = test::run_program(maker.c_str(), dir_, {path("many")}, Stdout::File, dropped);
    EXPECT_EQ(many.status, 0) << many.err;
    std::string many_html = test::read_file(dir_ / "many-map.html");
    std::size_t tracks = 0;
    for (std::size_t at = 0; (at = many_html.find("\"name\": \"皇居\"", at)) != std::string::npos;
         ++at)
        ++tracks;
    EXPECT_EQ(tracks, 300u);
    Result mixed =
        test::run_program(maker.c_str(), dir_,
                          {path("mixed/notes.txt"), path("mixed/empty"), path("mixed/drive.trk")},
                          Stdout::File, dropped);
    EXPECT_EQ(mixed.status, 1);
    EXPECT_EQ(mixed.err,
              left_out(path("mixed/notes.txt"), NO_TRACK[0], NO_TRACK[1]) +
                  left_out(path("mixed/empty"), "フォルダーに軌跡ファイル (.trk) がありません",
                           "no track file (.trk) in the folder"));
    EXPECT_NE(test::read_file(dir_ / "mixed/drive-map.html").find("\"name\": \"四\""),
              std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "mixed/notes-map.html"));
    // A track cut short is on the map, and navlog-export's word about it
    // comes through the map maker.
    const std::string whole = drive().bytes();
    test::write_file(dir_ / "cut/drive.trk", whole.substr(0, whole.size() - 8));
    Result cut =
        test::run_program(maker.c_str(), dir_, {path("cut/drive.trk")}, Stdout::File, dropped);
    EXPECT_EQ(cut.status, 0);
    EXPECT_NE(cut.err.find("drive.trk: header counts 2 points, file holds 1\r\n"
                           "上の英語のメッセージの意味は「はじめにお読みください.txt」の"
                           "「navlog-export のメッセージ」にあります。\r\n"),
              std::string::npos)
        << cut.err;
    EXPECT_TRUE(fs::exists(dir_ / "cut/drive-map.html"));
    Result no_track =
        test::run_program(maker.c_str(), dir_, {path("mixed/notes.txt")}, Stdout::File, dropped);
    EXPECT_EQ(no_track.status, 1);
    EXPECT_NE(no_track.err.find("ドラッグしたものの中に軌跡ファイル (.trk) がありません。\r\n"
                                "None of the dropped files is a track file.\r\n"),
              std::string::npos)
        << no_track.err;

    // Without a file, or with one that cannot be exported, it says so and
    // fails; with no console of its own, it waits for no key.
    Result none = test::run_program(maker.c_str(), dir_, {}, Stdout::File);
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err,
              "軌跡ファイル (.trk) を、エクスプローラーで「地図を作る.exe」のアイコンの上に"
              "ドラッグしてください。\r\n"
              "Drag track files (.trk) onto the icon of 地図を作る.exe in Explorer.\r\n");
    const fs::path missing = (dir_ / "drops" / "none.trk").make_preferred();
    Result failed = test::run_program(maker.c_str(), dir_, {utf8(missing)}, Stdout::File);
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("none.trk: No such file or directory"), std::string::npos)
        << failed.err;
    EXPECT_FALSE(fs::exists(dir_ / "drops" / "none-map.html"));
    // A folder that is not there is no folder that refuses the page: the
    // page goes nowhere else.
    const fs::path nowhere = (dir_ / "gone" / "none.trk").make_preferred();
    Result gone = test::run_program(maker.c_str(), dir_, {utf8(nowhere)}, Stdout::File);
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.err.find("Documents"), std::string::npos) << gone.err;
    // A name is a file even where it begins with "-", as one typed in a
    // console may.
    test::write_file(dir_ / "-d.trk", drive().bytes());
    Result dash = test::run_program(maker.c_str(), dir_, {"-d.trk"}, Stdout::File);
    EXPECT_EQ(dash.status, 0) << dash.err;
    EXPECT_TRUE(fs::exists(dir_ / "-d-map.html"));
    _putenv("NAVLOG_NO_BROWSER=");
#endif
}

}  // namespace
}  // namespace navlog::export_run
