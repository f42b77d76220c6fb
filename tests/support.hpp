// Helpers shared by the tests: track files built from named fields, and the
// conversions between readable UTF-8 and the Shift-JIS that NAVLOG prints.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace navlog::test {

// Bytes from readable hex, "3D 6B AB 00"; blanks are ignored.
std::string from_hex(std::string_view hex);

#ifdef _WIN32
constexpr bool ON_WINDOWS = true;
#else
constexpr bool ON_WINDOWS = false;
#endif

// Text between two code pages ("UTF-8", "CP932") by the
// system's own converter: iconv(3), or Windows' code page conversions.
// False when any of it does not convert.
bool try_convert(std::string_view text, const char *from, const char *to, std::string &out);
// The same, failing the test on a byte that does not convert.
std::string convert(std::string_view text, const char *from, const char *to);
inline std::string to_sjis(std::string_view utf8) {
    return convert(utf8, "UTF-8", "CP932");
}
inline std::string from_sjis(std::string_view sjis) {
    return convert(sjis, "CP932", "UTF-8");
}

// CP932 bytes as readable UTF-8 for a message: what does not decode (such
// as half a character at a cut) shows as \xNN, and so do control bytes
// other than the line end.
std::string readable(std::string_view sjis);

// Passes when the two are the same bytes; otherwise tells the first offset
// at which they differ and shows both sides around it, readable.
testing::AssertionResult same_bytes(std::string_view actual, std::string_view expected);

// A test name from a readable one: letters and digits, the rest as "_".
std::string test_name(std::string_view readable_name);

// Names each case of a parameterised test after its row's readable name,
// so that ctest lists it and -R reruns it.
struct ByRowName {
    template <class Row> std::string operator()(const testing::TestParamInfo<Row> &info) const {
        return test_name(info.param.name);
    }
};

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

// All that a scratch stream holds, from its start.
std::string contents(std::FILE *f);

// A stream over the given bytes, positioned at its start, in a scratch
// file of the system's temporary folder.
std::FILE *stream_over(std::string_view bytes);

// A path from a name in UTF-8, on every system: a std::string alone is
// taken to be in Windows' code page there.
std::filesystem::path utf8_path(std::string_view name);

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

// How a started program is handed the bytes of piped_bytes, when at all.
enum class Pipe {
    None,
    Stdin,  // standard input is a pipe, named /dev/stdin
    Fd3,    // descriptor 3 is a pipe, named /dev/fd/3, as a shell's <(...)
    Fifo,   // a named pipe "fifo" in the folder, written by another process
};

struct RunOptions {
    // Root's power to read any file is given up first, so that a file's
    // permissions hold for the program as for any user. The program still
    // runs as the same user, so it needs no other access to the folders.
    bool without_override = false;
    std::string stdin_bytes;    // what standard input holds, as a regular file
    long file_size_limit = -1;  // bytes a file may grow to, when not -1
    Pipe pipe = Pipe::None;
    std::string piped_bytes;
    bool hold_pipe_open = false;  // the writer keeps the pipe open until the program ends
    // Variables set for the program, such as a locale (POSIX only).
    std::vector<std::pair<std::string, std::string>> environment;
    // A signal sent to the program once a file whose name begins with
    // signal_when is in the folder, or, where signal_when is empty, once the
    // program holds a file there open for writing; 0 for none.
    int signal = 0;
    std::string signal_when;
    // Called once the program holds a file in the folder open for writing;
    // then a pipe held open is closed, so that the run can end (POSIX only).
    std::function<void()> meanwhile;
    // Standard output appended to this file of the folder, as ">>" does,
    // in place of Stdout's choice (POSIX only).
    std::string stdout_appends_to;
    // Each argument quoted only where it holds a space, as Explorer hands a
    // program the files dropped onto it (Windows only).
    bool as_explorer_drops = false;
    // Descriptors 0 and 2 closed, as a shell's <&- and 2>&- close them
    // (POSIX only).
    bool stdin_closed = false;
    bool stderr_closed = false;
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

// "{dir}" in an argument stands for the folder's absolute path: on Windows
// from the root of the drive, beginning with a backslash.
std::string substitute_dir(std::string arg, const std::filesystem::path &dir);
std::string absolute_form(const std::filesystem::path &path);

// What a program's text output holds for text with LF line ends: on
// Windows, a program's text-mode output ends each line in CR LF.
std::string with_line_ends(std::string_view text);

// Why a run with these options cannot be made on this system, or nullptr
// when it can: Windows has no FIFO, /dev/full, file size limit, signals,
// file modes that keep the owner out or locales, Wine gives a program
// started without a standard handle a console's, and POSIX has no
// Explorer; under valgrind, the program cannot be given a TMPDIR of its
// own nor be started without a standard error.
const char *not_on_this_system(const RunOptions &options, Stdout out);

int process_id();

// Why a test of a real reader (a browser, a GIS tool) is skipped.
std::string reader_missing(const char *reader);

// Runs a program as run_program does, under strace, which makes its nth
// read of the given file of the folder fail with EIO, as a failing disk
// or disc would. The sanitizers' leak check, which cannot work under
// ptrace, is off for the run.
Result run_with_failing_read(const char *path, const std::filesystem::path &dir,
                             const std::string &file, int nth, const std::vector<std::string> &args,
                             RunOptions options = {});
// Why a run under strace could not be made, or "" where it was.
std::string strace_missing(const Result &r);

// Removes a folder and all it holds.
void remove_folder(const std::filesystem::path &dir);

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
