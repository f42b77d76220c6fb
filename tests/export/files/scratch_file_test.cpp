// A scratch file is made in the user's temporary folder and is gone from it
// once closed; where none can be made, it says where and why. The folder is
// TMPDIR on POSIX and TMP on Windows, which the system's own lookup reads
// first.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "files/scratch_file.hpp"
#include "support.hpp"

namespace navlog::exporter {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr const char *FOLDER_VARIABLE = "TMP";
void set_variable(const std::string &name, const std::string *value) {
    ::_putenv_s(name.c_str(), value != nullptr ? value->c_str() : "");
}
#else
constexpr const char *FOLDER_VARIABLE = "TMPDIR";
void set_variable(const std::string &name, const std::string *value) {
    if (value != nullptr)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}
#endif

// The temporary folder is the given one while this lives.
class TemporaryFolderIs {
  public:
    explicit TemporaryFolderIs(const std::string &folder) {
        if (const char *old = std::getenv(FOLDER_VARIABLE))
            old_ = old;
        set_variable(FOLDER_VARIABLE, &folder);
    }
    ~TemporaryFolderIs() {
        set_variable(FOLDER_VARIABLE, old_ ? &*old_ : nullptr);
    }
    TemporaryFolderIs(const TemporaryFolderIs &) = delete;
    TemporaryFolderIs &operator=(const TemporaryFolderIs &) = delete;

  private:
    std::optional<std::string> old_;
};

class ScratchFile : public test::TempFolderTest {};

TEST_F(ScratchFile, LiesInTheTemporaryFolderUntilClosed) {
    const fs::path folder = dir_ / "temporary";
    fs::create_directory(folder);
    std::FILE *file;
    {
        TemporaryFolderIs in(folder.string());
        std::string problem = "untouched";
        file = scratch_file(&problem);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(problem, "untouched");
    }
    // POSIX removes its name at once. Windows cannot while it is open,
    // which shows where it was made.
    EXPECT_EQ(fs::is_empty(folder), !test::ON_WINDOWS);
    std::fputs("held", file);
    EXPECT_EQ(test::contents(file), "held");
    std::fclose(file);
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(ScratchFile, SaysWhereAndWhyNoneCanBeMade) {
    const fs::path missing = dir_ / "missing";
    TemporaryFolderIs in(missing.string());
    std::string problem;
    EXPECT_EQ(scratch_file(&problem), nullptr);
    // Windows names the folder as its lookup gives it, with a backslash.
    const std::string shown = missing.string() + (test::ON_WINDOWS ? "\\" : "");
    EXPECT_EQ(problem, shown + ": " + std::strerror(ENOENT));
    EXPECT_EQ(scratch_file(), nullptr) << "no problem asked for";
    EXPECT_FALSE(fs::exists(missing));
}

}  // namespace
}  // namespace navlog::exporter
