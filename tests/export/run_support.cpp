// The runner of every table of Cases.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include <algorithm>
#include <filesystem>
#include <string>

#include "run_support.hpp"
#include "support.hpp"

namespace navlog::export_run {

// Every file below the folder that is no folder, by its path within it.
std::size_t entries_below(const fs::path &dir) {
    std::size_t entries = 0;
    for (const auto &entry : fs::recursive_directory_iterator(dir))
        if (entry.is_symlink() || !entry.is_directory())
            ++entries;
    return entries;
}

namespace {

TEST_P(ExportCase, WritesExactlyTheDocumentAndStatus) {
    const Case &c = GetParam();
    if (const char *why = test::not_on_this_system(c.options, c.to))
        GTEST_SKIP() << why;
    if (test::ON_WINDOWS && !c.links.empty())
        GTEST_SKIP() << "symbolic links need a privilege on Windows, where the target is "
                        "replaced as it is";
    if (test::ON_WINDOWS && std::any_of(c.args.begin(), c.args.end(), [](const std::string &a) {
            return a.starts_with("/dev/");
        }))
        GTEST_SKIP() << "Windows has no devices such as /dev/full and /dev/zero";
    fs::path case_dir = case_folder(c.files);
    for (const auto &[name, target] : c.links) {
        fs::create_directories((case_dir / name).parent_path());
        fs::create_symlink(target, case_dir / name);
    }

    Result r = test::run_program(NAVLOG_EXPORT_PATH, case_dir, c.args, c.to, c.options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(test::same_bytes(r.out, c.out));
    EXPECT_EQ(r.err, test::with_line_ends(c.err));
    if (!c.after.empty()) {
        EXPECT_EQ(entries_below(case_dir), c.after.size() + c.links.size())
            << "a temporary file was left behind";
        for (const auto &[name, bytes] : c.after) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(case_dir / name))) << name;
            EXPECT_EQ(test::read_file(case_dir / name), bytes) << name;
        }
        for (const auto &[name, target] : c.links) {
            ASSERT_TRUE(fs::is_symlink(case_dir / name)) << name;
            EXPECT_EQ(fs::read_symlink(case_dir / name), target) << name;
        }
    }
#ifndef _WIN32
    struct stat st;
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/full must still be the device";
#endif
}

}  // namespace
}  // namespace navlog::export_run
