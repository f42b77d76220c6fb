// End-to-end: where navlog-export writes, and that no run harms a user's
// file: -o replaced whole or not at all, never an input or a grid,
// interruptions, races, links, full disks and failed temporary files.

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <csignal>
#include <cstring>

#include <filesystem>
#include <string>
#include <vector>

#include "run_support.hpp"
#include "support.hpp"

namespace navlog::export_run {
namespace {

std::vector<Case> output_cases() {
    std::vector<Case> rows = {
        {"-o into a folder that does not exist",
         {"-o", "missing/x.gpx", "d.trk"},
         d_trk,
         "",
         "navlog-export: missing/x.gpx: No such file or directory\n",
         1},
        // Writing the document.
        {"to a file",
         {"-d", "wgs84", "-o", "out.gpx", "d.trk"},
         d_trk,
         "",
         "",
         0,
         {},
         Stdout::File,
         {{"d.trk", d}, {"out.gpx", GPX}}},
        {"an old file is replaced",
         {"-d", "wgs84", "-o", "out.gpx", "d.trk"},
         {{"d.trk", d}, {"out.gpx", "old"}},
         "",
         "",
         0,
         {},
         Stdout::File,
         {{"d.trk", d}, {"out.gpx", GPX}}},
        {"a failed write leaves the old file as it was",
         {"-d", "wgs84", "-o", "out.gpx", "d.trk"},
         {{"d.trk", d}, {"out.gpx", "old"}},
         "",
         "navlog-export: out.gpx: File too large\n",
         1,
         small_files,
         Stdout::File,
         {{"d.trk", d}, {"out.gpx", "old"}}},
        {"a temporary file that fails, to standard output",
         {"long.trk"},
         {{"long.trk", held_drive}},
         "",
         LOST,
         1,
         small_temporary_files,
         Stdout::DevNull},
        {"a temporary file that fails leaves the old file as it was",
         {"-f", "kml", "-o", "out.kml", "long.trk"},
         {{"long.trk", held_drive}, {"out.kml", "old"}},
         "",
         LOST + "navlog-export: out.kml: nothing written, since the document is incomplete\n",
         1,
         small_temporary_files,
         Stdout::File,
         {{"long.trk", held_drive}, {"out.kml", "old"}}},
        {"no temporary file: gpx without its metadata",
         {"-d", "wgs84", "d.trk"},
         d_trk,
         gpx_without_metadata,
         NO_TEMPORARY_FILE + "the document has no metadata (transformation, time, bounds)\n",
         0,
         no_temporary_folder},
        {"no temporary file: kml without the tracks' descriptions",
         {"-f", "kml", "-d", "wgs84", "d.trk"},
         d_trk,
         kml_without_descriptions,
         NO_TEMPORARY_FILE + "the tracks have no descriptions (time, points, distance)\n",
         0,
         no_temporary_folder},
        {"no temporary file: geojson needs none",
         {"-f", "geojson", "-d", "wgs84", "d.trk"},
         d_trk,
         GEOJSON,
         "",
         0,
         no_temporary_folder},
        {"standard output full",
         {"d.trk"},
         d_trk,
         "",
         "navlog-export: standard output: No space left on device\n",
         1,
         {},
         Stdout::DevFull},
        // A standard descriptor closed at the start is taken by no file that
        // the program opens, such as the one that holds points back.
        {"standard output closed",
         {"-f", "kml", "long.trk"},
         {{"long.trk", held_drive}},
         "",
         "navlog-export: standard output: Bad file descriptor\n",
         1,
         {},
         Stdout::Closed},
        {"standard input closed, read as -",
         {"-f", "kml", "-o", "out.kml", "-"},
         {},
         "",
         "navlog-export: -: Bad file descriptor\nnavlog-export: out.kml: " + NOT_WRITTEN,
         1,
         stdin_closed},
        {"a device as the output file",
         {"-o", "/dev/full", "d.trk"},
         d_trk,
         "",
         "navlog-export: /dev/full: No space left on device\n",
         1},
        {"the null device as the output file",
         {"-o", test::ON_WINDOWS ? "NUL" : "/dev/null", "d.trk"},
         d_trk,
         "",
         "",
         0,
         {},
         Stdout::File,
         {{"d.trk", d}}},
        {"a folder as the output file",
         {"-o", "sub", "d.trk"},
         {{"d.trk", d}, {"sub/x", ""}},
         "",
         "navlog-export: sub: Is a directory\n",
         1},
        {"an empty name as the output file",
         {"-o", "", "d.trk"},
         {{"d.trk", d}},
         "",
         "navlog-export: : No such file or directory\n",
         1},
        {"-o - is standard output",
         {"-d", "wgs84", "-o", "-", "d.trk"},
         d_trk,
         GPX,
         "",
         0,
         {},
         Stdout::File,
         {{"d.trk", d}}},
        // A user's files are never harmed by a run.
        {"the input as the output",
         {"-o", "d.trk", "d.trk"},
         d_trk,
         "",
         "navlog-export: d.trk: is the input d.trk as well; nothing written\n",
         1,
         {},
         Stdout::File,
         {{"d.trk", d}}},
        {"the input by another path",
         {"-o", "./d.trk", "one.trk", "d.trk"},
         {{"d.trk", d}, {"one.trk", drive(1).bytes()}},
         "",
         "navlog-export: ./d.trk: is the input d.trk as well; nothing written\n",
         1,
         {},
         Stdout::File,
         {{"d.trk", d}, {"one.trk", drive(1).bytes()}}},
        {"a link to the input as the output",
         {"-o", "link.gpx", "d.trk"},
         d_trk,
         "",
         "navlog-export: link.gpx: is the input d.trk as well; nothing written\n",
         1,
         {},
         Stdout::File,
         {{"d.trk", d}},
         {{"link.gpx", "d.trk"}}},
        {"standard output appended to the input",
         {"-f", "csv", "d.trk"},
         d_trk,
         "",
         "navlog-export: standard output: is the input d.trk as well; nothing written\n",
         1,
         appending_to("d.trk"),
         Stdout::File,
         {{"d.trk", d}}},
        {"-o - into the input",
         {"-o", "-", "one.trk", "d.trk"},
         {{"d.trk", d}, {"one.trk", drive(1).bytes()}},
         "",
         "navlog-export: standard output: is the input d.trk as well; nothing written\n",
         1,
         appending_to("d.trk"),
         Stdout::File,
         {{"d.trk", d}, {"one.trk", drive(1).bytes()}}},
        {"a link loop as the output",
         {"-o", "a.gpx", "d.trk"},
         d_trk,
         "",
         "navlog-export: a.gpx: Too many levels of symbolic links\n",
         1,
         {},
         Stdout::File,
         {{"d.trk", d}},
         {{"a.gpx", "b.gpx"}, {"b.gpx", "a.gpx"}}},
        {"a name of 255 bytes",
         {"-d", "wgs84", "-o", std::string(251, 'n') + ".gpx", "d.trk"},
         d_trk,
         "",
         "",
         0,
         {},
         Stdout::File,
         {{"d.trk", d}, {std::string(251, 'n') + ".gpx", GPX}}},
        {"a file that does not open leaves the output as it was",
         {"-o", "keep.gpx", "d.trk", "typo.trk"},
         {{"d.trk", d}, {"keep.gpx", "old"}},
         "",
         "navlog-export: typo.trk: No such file or directory\nnavlog-export: keep.gpx: " +
             NOT_WRITTEN,
         1,
         {},
         Stdout::File,
         {{"d.trk", d}, {"keep.gpx", "old"}}},
        {"no new output when a file is not a track file",
         {"-o", "new.gpx", "bad.trk"},
         {{"bad.trk", "TRAC1.01"}},
         "",
         "navlog-export: bad.trk: not a track file\nnavlog-export: new.gpx: " + NOT_WRITTEN,
         1,
         {},
         Stdout::File,
         {{"bad.trk", "TRAC1.01"}}},
        {"a dangling link makes the file it names",
         {"-d", "wgs84", "-o", "sub/out.gpx", "d.trk"},
         d_trk,
         "",
         "",
         0,
         {},
         Stdout::File,
         {{"d.trk", d}, {"sub/real.gpx", GPX}},
         {{"sub/out.gpx", "real.gpx"}}},
        {"the grid as the output",
         {"-f", "csv", "--grid", "g.par", "-o", "g.par", "d.trk"},
         {{"d.trk", d}, {"g.par", TKY2JGD}},
         "",
         "navlog-export: g.par: is the grid g.par as well; nothing written\n",
         1,
         {},
         Stdout::File,
         {{"d.trk", d}, {"g.par", TKY2JGD}}},
        {"the PatchJGD grid by another path as the output",
         {"-f", "csv", "--grid", "g.par", "--grid", "patch.par", "-o", "./patch.par", "d.trk"},
         {{"d.trk", d}, {"g.par", TKY2JGD}, {"patch.par", PATCH}},
         "",
         "navlog-export: ./patch.par: is the grid patch.par as well; nothing written\n",
         1,
         {},
         Stdout::File,
         {{"d.trk", d}, {"g.par", TKY2JGD}, {"patch.par", PATCH}}},
        {"standard output appended to the grid",
         {"-f", "csv", "--grid", "g.par", "d.trk"},
         {{"d.trk", d}, {"g.par", TKY2JGD}},
         "",
         "navlog-export: standard output: is the grid g.par as well; nothing written\n",
         1,
         appending_to("g.par"),
         Stdout::File,
         {{"d.trk", d}, {"g.par", TKY2JGD}}},
    };
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Output, ExportCase, testing::ValuesIn(output_cases()), test::ByRowName());

#ifdef _WIN32
TEST(ExportInterrupted, LeavesNoTemporaryFile) {
    GTEST_SKIP() << "POSIX signals";
}
#else
// Interrupted while it writes, it leaves the target as it was and no
// temporary file, and ends as the signal ends a program.
class ExportInterrupted : public test::TempFolderTest, public testing::WithParamInterface<int> {};

TEST_P(ExportInterrupted, LeavesNoTemporaryFile) {
    const int signal = GetParam();
    const std::string d = drive().bytes();
    fs::path case_dir = case_folder({{"d.trk", d}, {"out.gpx", "old"}});
    RunOptions options;
    options.pipe = test::Pipe::Stdin;  // the second track's last record never comes
    options.piped_bytes = d.substr(0, d.size() - 4);
    options.hold_pipe_open = true;
    options.signal = signal;  // once the document is being written
    Result r = test::run_program(NAVLOG_EXPORT_PATH, case_dir, {"-o", "out.gpx", "d.trk", "-"},
                                 Stdout::File, options);
    EXPECT_EQ(r.status, 128 + signal);
    EXPECT_EQ(test::read_file(case_dir / "out.gpx"), "old");
    // Only SIGKILL cannot be caught: it leaves a named temporary file where
    // there are no anonymous ones, as the manual says.
    if (signal == SIGKILL && !NAVLOG_ANONYMOUS_TEMPORARY) {
        ASSERT_EQ(entries_below(case_dir), 3u);
        bool left = false;
        for (const auto &entry : fs::directory_iterator(case_dir))
            left |= entry.path().filename().string().rfind(".out.gpx.", 0) == 0;
        EXPECT_TRUE(left) << "the killed run's file is not .out.gpx.XXXXXX";
    } else {
        EXPECT_EQ(entries_below(case_dir), 2u) << "a temporary file was left behind";
    }
}

// Every signal whose default ends a program: those that can be caught, and
// SIGKILL, which cannot.
INSTANTIATE_TEST_SUITE_P(Signals, ExportInterrupted,
                         testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM,
                                         SIGXCPU, SIGXFSZ, SIGUSR1, SIGUSR2, SIGKILL),
                         [](const testing::TestParamInfo<int> &info) {
                             return std::string(sigabbrev_np(info.param));
                         });
#endif

// The document lands in the folder that held the target when the run
// began, also when that folder is moved while the run waits for its last
// file, and nothing is left beside it.
TEST_F(ExportRun, WritesIntoItsFolderWhenTheFolderIsMoved) {
    const std::string d = drive(1).bytes();
    RunOptions options;
    options.pipe = test::Pipe::Stdin;  // its second record comes only when the pipe closes
    const std::string piped = drive(2).bytes();
    options.piped_bytes = piped.substr(0, piped.size() - 4);
    options.hold_pipe_open = true;
    options.meanwhile = [&] { fs::rename(dir_ / "sub", dir_ / "moved"); };
    if (const char *why = test::not_on_this_system(options, Stdout::File))
        GTEST_SKIP() << why;
    test::write_file(dir_ / "d.trk", d);
    fs::create_directory(dir_ / "sub");
    Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_,
                                 {"-d", "wgs84", "-f", "csv", "-o", "sub/out.csv", "d.trk", "-"},
                                 Stdout::File, options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "navlog-export: -: header counts 2 points, file holds 1\n");
    EXPECT_FALSE(fs::exists(dir_ / "sub"));
    EXPECT_EQ(entries_below(dir_ / "moved"), 1u) << "a temporary file was left behind";
    EXPECT_EQ(test::read_file(dir_ / "moved" / "out.csv"),
              CSV_HEAD + "d.trk,1,35.6750000,139.7750000,1\r\n-,1,35.6750000,139.7750000,2\r\n");
}

// A link to an input that appears while the target is looked up never
// makes the input replaced: what is checked is the very file that is
// replaced. Made right after the first look-up, the link is what the
// check finds, and the run is refused; made after the look-up that the
// check and the replacement go by, it is itself replaced.
struct RaceCase {
    const char *name;
    const char *after;  // look-ups that find nothing before the link appears
    int status;
    const char *err;
    bool link_stays;
};

const RaceCase RACE_CASES[] = {
    {"before the check", "0", 1,
     "navlog-export: out.gpx: is the input d.trk as well; nothing written\n", true},
    {"after the check", "1", 0, "", false},
};

void PrintTo(const RaceCase &c, std::ostream *os) {
    *os << c.name;
}

class ExportRace : public test::TempFolderTest, public testing::WithParamInterface<RaceCase> {};

TEST_P(ExportRace, AnInputLinkedInMeanwhileIsNotReplaced) {
#ifdef NAVLOG_RACE_PRELOAD
    const RaceCase &c = GetParam();
    const std::string d = drive(1).bytes();
    test::write_file(dir_ / "d.trk", d);
    RunOptions options;
    options.environment = {{"LD_PRELOAD", NAVLOG_RACE_PRELOAD},
                           {"NAVLOG_RACE_NAME", "out.gpx"},
                           {"NAVLOG_RACE_TARGET", "d.trk"},
                           {"NAVLOG_RACE_AFTER", c.after},
                           // The sanitizers' runtime need not come first.
                           {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=1"}};
    Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_,
                                 {"-d", "wgs84", "-o", "out.gpx", "d.trk"}, Stdout::File, options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(test::read_file(dir_ / "d.trk"), d);
    if (c.link_stays) {
        EXPECT_TRUE(fs::is_symlink(dir_ / "out.gpx"));
    } else {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / "out.gpx")));
        EXPECT_EQ(test::read_file(dir_ / "out.gpx").substr(0, 5), "<?xml");
    }
#else
    GTEST_SKIP() << "a preloaded library is for POSIX systems";
#endif
}

INSTANTIATE_TEST_SUITE_P(Links, ExportRace, testing::ValuesIn(RACE_CASES), test::ByRowName());

// Once the new file has its name, the folder is flushed to the disk, so
// that the name outlasts a power cut; strace shows the calls.
TEST_F(ExportRun, SyncsTheFolderAfterTheRename) {
    if (test::ON_WINDOWS)
        GTEST_SKIP() << "MoveFileEx writes through on Windows";
    test::write_file(dir_ / "d.trk", drive(1).bytes());
    RunOptions options;
    // LeakSanitizer cannot work under ptrace; the sanitizer build's other
    // checks still do.
    options.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};
    Result r = test::run_program("strace", dir_,
                                 {"-f", "-y", "-o", "trace.txt", "-e",
                                  "trace=fsync,rename,renameat,renameat2", NAVLOG_EXPORT_PATH, "-o",
                                  "out.gpx", "d.trk"},
                                 Stdout::File, options);
    if (std::string why = test::strace_missing(r); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_EQ(r.status, 0);
    std::string trace = test::read_file(dir_ / "trace.txt");
    std::size_t renamed = trace.find("rename");
    ASSERT_NE(renamed, std::string::npos) << trace;
    EXPECT_NE(trace.find("fsync(", renamed), std::string::npos) << trace;
    EXPECT_NE(trace.find("<" + fs::canonical(dir_).string() + ">) = 0", renamed), std::string::npos)
        << trace;
}

// Where no temporary file can be made beside the target, the message says
// so and how to go on; the file is not written in place.
TEST_F(ExportRun, NamesAFolderWhereNoTemporaryFileCanBeMade) {
    if (test::ON_WINDOWS)
        GTEST_SKIP() << "a read-only folder on Windows still takes new files";
    test::write_file(dir_ / "d.trk", drive().bytes());
    test::write_file(dir_ / "ro/file.gpx", "old");
    fs::permissions(dir_ / "ro/file.gpx", fs::perms::all);
    fs::permissions(dir_ / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    RunOptions options;
    options.without_override = true;
    Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_, {"-o", "ro/file.gpx", "d.trk"},
                                 Stdout::File, options);
    // A file not there yet would be a new file in place as well.
    Result fresh = test::run_program(NAVLOG_EXPORT_PATH, dir_, {"-o", "ro/new.gpx", "d.trk"},
                                     Stdout::File, options);
    fs::permissions(dir_ / "ro", fs::perms::owner_all);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "navlog-export: ro/file.gpx: cannot make a temporary file in ro/: Permission "
                     "denied; to write the file in place, write to standard output and redirect "
                     "it there\n");
    EXPECT_EQ(test::read_file(dir_ / "ro/file.gpx"), "old");
    EXPECT_EQ(fresh.status, 1);
    EXPECT_EQ(
        fresh.err,
        "navlog-export: ro/new.gpx: cannot make a temporary file in ro/: Permission denied\n");
    EXPECT_FALSE(fs::exists(dir_ / "ro/new.gpx"));
}

// A file that its mode keeps from being written is left as it is, as a
// shell's redirection would leave it, though its folder takes new files.
// A link at the target's name in a folder that every user may write to
// (/tmp, a shared folder), made there by another user, is not followed:
// it would send the document over a file of this user's. A link of the
// user's own there is followed as anywhere.
#ifdef _WIN32
TEST(ExportShared, ALinkOfAnotherUserIsNotFollowed) {
    GTEST_SKIP() << "POSIX owners and sticky folders";
}
#else
TEST_F(ExportRun, ALinkOfAnotherUserIsNotFollowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a link of another user's is made by root alone";
    test::write_file(dir_ / "d.trk", drive().bytes());
    test::write_file(dir_ / "notes.txt", "notes");
    fs::create_directory(dir_ / "shared");
    fs::permissions(dir_ / "shared", fs::perms::all | fs::perms::sticky_bit);
    fs::create_symlink("../notes.txt", dir_ / "shared/d-map.html");
    ASSERT_EQ(::lchown((dir_ / "shared/d-map.html").c_str(), 65534, 65534), 0);
    Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_,
                                 {"-f", "html", "-o", "shared/d-map.html", "d.trk"}, Stdout::File);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "navlog-export: shared/d-map.html: is a link that another user made in a "
                     "shared folder; it is not followed\n");
    EXPECT_EQ(test::read_file(dir_ / "notes.txt"), "notes");
    EXPECT_TRUE(fs::is_symlink(dir_ / "shared/d-map.html"));
    ASSERT_EQ(::lchown((dir_ / "shared/d-map.html").c_str(), 0, 0), 0);
    r = test::run_program(NAVLOG_EXPORT_PATH, dir_,
                          {"-f", "html", "-o", "shared/d-map.html", "d.trk"}, Stdout::File);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(test::read_file(dir_ / "notes.txt"), "notes");
}
#endif

TEST_F(ExportRun, LeavesAReadOnlyFileAsItIs) {
    test::write_file(dir_ / "d.trk", drive().bytes());
    test::write_file(dir_ / "file.gpx", "old");
    fs::permissions(dir_ / "file.gpx", fs::perms::owner_read);
    RunOptions options;
    options.without_override = !test::ON_WINDOWS;
    Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_, {"-o", "file.gpx", "d.trk"},
                                 Stdout::File, options);
    fs::permissions(dir_ / "file.gpx", fs::perms::owner_all);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, test::with_line_ends("navlog-export: file.gpx: Permission denied\n"));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(test::read_file(dir_ / "file.gpx"), "old");
    EXPECT_EQ(entries_below(dir_), 2u) << "a temporary file was left behind";

    // A read-only input, as a track file copied from a disc is, is named
    // as the input it is.
    fs::permissions(dir_ / "d.trk", fs::perms::owner_read);
    r = test::run_program(NAVLOG_EXPORT_PATH, dir_, {"-o", "d.trk", "d.trk"}, Stdout::File,
                          options);
    fs::permissions(dir_ / "d.trk", fs::perms::owner_all);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, test::with_line_ends(
                         "navlog-export: d.trk: is the input d.trk as well; nothing written\n"));
    EXPECT_EQ(test::read_file(dir_ / "d.trk"), drive().bytes());
}

#ifdef _WIN32
TEST_F(ExportRun, TheReplacedFileKeepsItsModeAndOwner) {
    GTEST_SKIP() << "POSIX file modes and owners";
}
#else
// A replaced file keeps its mode, and its owner and group as far as the
// user may give them (root may give both); a new one gets what the umask
// leaves.
TEST_F(ExportRun, TheReplacedFileKeepsItsModeAndOwner) {
    test::write_file(dir_ / "d.trk", drive().bytes());
    test::write_file(dir_ / "old.gpx", "old");
    const std::string old_path = (dir_ / "old.gpx").string();
    ASSERT_EQ(::chmod(old_path.c_str(), 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(old_path.c_str(), 65534, 65534), 0);
    }
    for (const char *name : {"old.gpx", "new.gpx"}) {
        Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_, {"-o", name, "d.trk"}, Stdout::File);
        EXPECT_EQ(r.status, 0) << r.err;
    }
    struct stat st;
    ASSERT_EQ(::stat(old_path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ASSERT_EQ(::stat((dir_ / "new.gpx").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}
#endif

// A warning meant for a closed standard error must not land in the file
// that holds the points back, nor anywhere in the document.
TEST_F(ExportRun, AClosedStandardErrorTakesNoFile) {
    RunOptions closed;
    closed.stderr_closed = true;
    if (const char *why = test::not_on_this_system(closed, Stdout::File))
        GTEST_SKIP() << why;
    test::write_file(dir_ / "cut.trk", drive(3).bytes().substr(0, 144 + 16));
    test::write_file(dir_ / "long.trk", long_drive(12000).bytes());
    const std::vector<std::string> args{"-f", "kml", "cut.trk", "long.trk"};
    Result shown = test::run_program(NAVLOG_EXPORT_PATH, dir_, args, Stdout::File);
    ASSERT_EQ(shown.status, 0);
    ASSERT_EQ(shown.err, test::with_line_ends(
                             "navlog-export: cut.trk: header counts 3 points, file holds 2\n"));
    Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_, args, Stdout::File, closed);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(test::same_bytes(r.out, shown.out));
    EXPECT_EQ(r.err, "");
}

// A document on standard output whose held part is lost, as its temporary
// file meets the limit of a file's size, still ends as an XML document
// does: each element closed, what was lost said. The limit is the
// exporter's alone: its standard output is a pipe.
TEST_F(ExportRun, ADocumentThatLostItsHeldPartStillCloses) {
    if (test::ON_WINDOWS)
        GTEST_SKIP() << "the limit of a file's size is POSIX's";
    test::write_file(dir_ / "long.trk", long_drive(12000).bytes());
    for (const char *format : {"gpx", "kml"}) {
        Result r = test::run_program(
            "bash", dir_,
            {"-c", "(ulimit -f 32; trap '' XFSZ; exec \"$0\" -f \"$1\" long.trk) | cat",
             NAVLOG_EXPORT_PATH, format},
            Stdout::File);
        EXPECT_EQ(r.err, "navlog-export: a temporary file that held part of the document "
                         "failed: File too large\n")
            << format;
        test::write_file(dir_ / "document.xml", r.out);
        Result xmllint =
            test::run_program("xmllint", dir_, {"--noout", "document.xml"}, Stdout::File);
        if (xmllint.status == 127)
            GTEST_SKIP() << test::reader_missing("xmllint");
        EXPECT_EQ(xmllint.status, 0) << format << ": " << xmllint.err;
    }
}

}  // namespace
}  // namespace navlog::export_run
