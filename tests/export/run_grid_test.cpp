// End-to-end: GSI's correction grids as navlog-export takes them: named,
// found where the XDG base directories say, and refused where they are no
// grid.

#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <string>
#include <vector>

#include "run_support.hpp"
#include "support.hpp"

namespace navlog::export_run {
namespace {

std::vector<Case> grid_cases() {
    std::vector<Case> rows = {
        {"a grid moves the positions of its cells, EPSG:15484 the others",
         {"-f", "csv", "--grid", "g.par", "d.trk"},
         {{"d.trk",
           with_records({{4025520, 1027440}, {4025379, 1027475}, {4025880, 1027800}}, 3).bytes()},
          {"g.par", TKY2JGD}},
         CSV_HEAD + "d.trk,1,35.6781944,139.7717361,1\r\nd.trk,2,35.6794548,139.7668701,1\r\n"
                    "d.trk,3,35.6906944,139.7842361,1\r\n",
         "navlog-export: d.trk: 1 of 3 positions lie outside the grid g.par and moved by "
         "EPSG:15484\n",
         0},
        {"a PatchJGD grid after the grid",
         {"-f", "csv", "--grid", "g.par", "--grid", "patch.par", "d.trk"},
         {{"d.trk", d}, {"g.par", TKY2JGD}, {"patch.par", PATCH}},
         CSV_HEAD + "d.trk,1,35.6784722,139.7711806,1\r\nd.trk,2,35.6909722,139.7836806,1\r\n",
         "",
         0},
        {"the documents name the grid",
         {"-f", "summary", "--grid", "g.par", "--grid", "patch.par", "n.trk"},
         {{"n.trk", drive(0).bytes()}, {"g.par", TKY2JGD}, {"patch.par", PATCH}},
         "file\tname\trecorded\tpoints\tleft_out\tdistance_km\tsouth\twest\tnorth\teast\t"
         "transformation\nn.trk\t皇居\t2003-05-18T10:15:30+09:00\t0\t0\t0.000\t\t\t\t\t" +
             BY_GRID + ", then by GSI's PatchJGD grid patch.par\n",
         "",
         0},
        {"no grid for positions on WGS 84",
         {"-d", "wgs84", "--grid", "g.par", "d.trk"},
         {{"d.trk", d}, {"g.par", TKY2JGD}},
         "",
         "navlog-export: option '--grid' is only for positions on the Tokyo datum (-d tokyo)" +
             HINT,
         2},
        {"three grids",
         {"--grid", "a", "--grid", "b", "--grid", "c", "d.trk"},
         d_trk,
         "",
         "navlog-export: at most two --grid: TKY2JGD.par, then a PatchJGD file" + HINT,
         2},
        {"a grid that is no grid",
         {"-o", "out.gpx", "--grid", "d.trk", "d.trk"},
         d_trk,
         "",
         "navlog-export: d.trk: holds no mesh node after its 2 lines of heading (TKY2JGD.par as "
         "GSI publishes it: two lines of heading, then one line a node); nothing written\n",
         1},
        {"a device for a grid, which never ends",
         {"--grid", "/dev/zero", "d.trk"},
         d_trk,
         "",
         "navlog-export: /dev/zero: is over 64 MiB, larger than any grid GSI publishes "
         "(TKY2JGD.par as GSI publishes it: two lines of heading, then one line a node); "
         "nothing written\n",
         1},
        {"a grid that is not there",
         {"--grid", "TKY2JGD.par", "d.trk"},
         d_trk,
         "",
         "navlog-export: TKY2JGD.par: No such file or directory; nothing written\n",
         1},
    };
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Grid, ExportCase, testing::ValuesIn(grid_cases()), test::ByRowName());

// A grid that cannot be read, as on a failing disk, ends the run before
// anything is written: without it, every position would be less exact.
TEST_F(ExportRun, AGridThatFailsToBeReadEndsTheRun) {
    test::write_file(dir_ / "g.par", TKY2JGD);
    test::write_file(dir_ / "d.trk", drive().bytes());
    Result r = test::run_with_failing_read(NAVLOG_EXPORT_PATH, dir_, "g.par", 1,
                                           {"--grid", "g.par", "d.trk"});
    if (std::string why = test::strace_missing(r); !why.empty())
        GTEST_SKIP() << why;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "navlog-export: g.par: Input/output error; nothing written\n");
    EXPECT_EQ(r.out, "");
}

// Without --grid, TKY2JGD.par is looked for in navlog/ of XDG_DATA_HOME,
// then of each of XDG_DATA_DIRS; "--grid none" leaves it unused.
TEST_F(ExportRun, FindsTheGridWhereTheXdgDirectoriesSay) {
    test::write_file(dir_ / "d.trk", drive().bytes());
    test::write_file(dir_ / "second/navlog/TKY2JGD.par", TKY2JGD);
    const std::string moved = CSV_HEAD + "d.trk,1,35.6781944,139.7717361,1\r\n"
                                         "d.trk,2,35.6906944,139.7842361,1\r\n";
    const std::string by_epsg = CSV_HEAD + "d.trk,1,35.6782398,139.7717656,1\r\n"
                                           "d.trk,2,35.6907387,139.7842640,1\r\n";
    struct Lookup {
        const char *name;
        std::vector<std::string> args;
        std::string data_home, data_dirs, out;
    } lookups[] = {
        {"found in a later XDG_DATA_DIRS entry", {}, "home", "relative:first:second", moved},
        {"found, and named by -o", {"-o", "second/navlog/TKY2JGD.par"}, "second", "none", ""},
        {"found in XDG_DATA_HOME", {}, "second", "none", moved},
        {"not where the variables say", {}, "home", "first", by_epsg},
        {"--grid none", {"--grid", "none"}, "second", "second", by_epsg},
    };
    for (const Lookup &l : lookups) {
        RunOptions options;
        auto absolute = [&](const std::string &dirs) {
            std::string out;
            for (std::size_t at = 0; at <= dirs.size();) {
                std::size_t end = std::min(dirs.find(':', at), dirs.size());
                std::string entry = dirs.substr(at, end - at);
                if (!out.empty())
                    out += ':';
                out += entry == "relative" ? entry : (dir_ / entry).string();
                at = end + 1;
            }
            return out;
        };
        options.environment = {{"XDG_DATA_HOME", absolute(l.data_home)},
                               {"XDG_DATA_DIRS", absolute(l.data_dirs)}};
        if (const char *why = test::not_on_this_system(options, Stdout::File))
            GTEST_SKIP() << why;
        std::vector<std::string> args{"-f", "csv"};
        args.insert(args.end(), l.args.begin(), l.args.end());
        args.push_back("d.trk");
        Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_, args, Stdout::File, options);
        EXPECT_TRUE(test::same_bytes(r.out, l.out)) << l.name;
        if (l.out.empty()) {
            EXPECT_EQ(r.status, 1) << l.name;
            EXPECT_EQ(r.err, test::with_line_ends("navlog-export: second/navlog/TKY2JGD.par: is "
                                                  "the grid " +
                                                  (dir_ / "second/navlog/TKY2JGD.par").string() +
                                                  " as well; nothing written\n"));
            EXPECT_EQ(test::read_file(dir_ / "second/navlog/TKY2JGD.par"), TKY2JGD);
        } else {
            EXPECT_EQ(r.status, 0) << l.name;
        }
    }
}

}  // namespace
}  // namespace navlog::export_run
