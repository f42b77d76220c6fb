// Helpers shared by the tests: track files built from named fields, and the
// conversions between readable UTF-8 and the Shift-JIS that NAVLOG prints.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace navlog::test {

// Bytes from readable hex, "3D 6B AB 00"; blanks are ignored.
std::string from_hex(std::string_view hex);

// Text between two code pages through iconv(3); fails the test on a byte
// that does not convert.
std::string convert(std::string_view text, const char *from, const char *to);
inline std::string to_sjis(std::string_view utf8) {
    return convert(utf8, "UTF-8", "CP932");
}
inline std::string from_sjis(std::string_view sjis) {
    return convert(sjis, "CP932", "UTF-8");
}

struct Record {
    std::uint32_t longitude;
    std::uint32_t latitude;
    std::uint8_t unused3 = 0;
    std::uint8_t unused7 = 0;
};

// A track file laid out from its fields. The bytes that the listing must
// never read hold 0xEE, so a read at a wrong offset shows.
struct TrackFixture {
    std::string signature = "TRAC1.00";
    std::array<std::uint8_t, 7> date_time{0x20, 0x01, 0x12, 0x31, 0x23, 0x59, 0x58};
    std::uint16_t point_count = 0;
    std::string data_name;  // raw bytes, padded with NUL to 20
    std::vector<Record> records;

    std::string bytes() const;
};

// A stream over the given bytes, positioned at its start.
std::FILE *stream_over(std::string_view bytes);

std::string read_file(const std::filesystem::path &path);
// Writes bytes to path, making its folders.
void write_file(const std::filesystem::path &path, std::string_view bytes);

// Where a started program's standard output goes.
enum class Stdout {
    File,        // a regular file, read back afterwards
    DevNull,     // /dev/null
    DevFull,     // /dev/full: every write fails
    Closed,      // no descriptor 1 at all
    BrokenPipe,  // a pipe whose reader has gone, with SIGPIPE ignored
};

struct RunOptions {
    bool unprivileged = false;  // give up root first, so that permissions hold
    std::string stdin_bytes;    // what standard input holds
    long file_size_limit = -1;  // bytes a file may grow to, when not -1
};

struct Result {
    std::string out;
    std::string err;
    int status;  // the exit status, or 128 and the signal
};

// Runs a program in dir with the given arguments, as a shell would start
// it but without one, so that any bytes can be an argument. A path without
// a slash is looked up in PATH; status 127 says it was not found.
Result run_program(const char *path, const std::filesystem::path &dir,
                   const std::vector<std::string> &args, Stdout out,
                   const RunOptions &options = {});

// "{dir}" in an argument stands for the folder's absolute path.
std::string substitute_dir(std::string arg, const std::filesystem::path &dir);

// Each test gets a fresh folder of its own, removed afterwards.
class TempFolderTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // An empty folder for one case of a table, holding the given files.
    std::filesystem::path
    case_folder(const std::vector<std::pair<std::string, std::string>> &files);
    std::filesystem::path dir_;
};

}  // namespace navlog::test
