#include "support.hpp"

#include "files/scratch_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace navlog::test {

// Whitespace is skipped wherever it stands, and letters may be in either case; the text must hold
// nothing but hex digits and whitespace.
std::string from_hex(std::string_view hex) {
    std::string bytes;
    // Holds the first digit of a pair, or -1 between pairs. For "41", high becomes 4 and the next
    // digit completes 4 << 4 | 1, which is 0x41.
    int high = -1;
    for (char c : hex) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        int digit = std::isdigit(static_cast<unsigned char>(c))
                        ? c - '0'
                        : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<char>(high << 4 | digit));
            high = -1;
        }
    }
    EXPECT_LT(high, 0) << "odd number of hex digits in " << hex;
    return bytes;
}

// A failed conversion marks the test as failed but does not stop it; the caller still gets
// whatever out holds.
std::string convert(std::string_view text, const char *from, const char *to) {
    std::string out;
    if (!try_convert(text, from, to, out))
        ADD_FAILURE() << "the text does not convert from " << from << " to " << to << ": "
                      << testing::PrintToString(std::string(text));
    return out;
}

// Never fails, whatever the bytes are: what does not convert appears as an escape such as \x93,
// and the scan goes on at the next byte.
std::string readable(std::string_view sjis) {
    std::string out;
    for (std::size_t at = 0; at < sjis.size();) {
        unsigned char b = static_cast<unsigned char>(sjis[at]);
        char hex[8];
        // One character at a time: one byte, or a lead byte and its trail.
        std::size_t length = 0;
        std::string utf8;
        // Control bytes other than the line feed skip the conversion and are escaped. For 93 8C,
        // one byte does not convert but two do, so both are taken as one character.
        if (b >= 0x20 || b == '\n')
            for (std::size_t n = 1; n <= 2 && at + n <= sjis.size() && length == 0; ++n)
                if (try_convert(sjis.substr(at, n), "CP932", "UTF-8", utf8))
                    length = n;
        if (length == 0) {
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
            ++at;
        } else {
            out += utf8;
            at += length;
        }
    }
    return out;
}

// When one text is the beginning of the other, the offset reported is the length of the shorter
// one.
testing::AssertionResult same_bytes(std::string_view actual, std::string_view expected) {
    if (actual == expected)
        return testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    // Shows up to 60 bytes before the difference and 60 from it on: for offset 100 the excerpt
    // starts at 40 and has 120 bytes, for offset 10 it starts at 0 and has 70.
    std::size_t from = at > 60 ? at - 60 : 0;
    auto around = [&](std::string_view s) {
        return readable(s.substr(std::min(from, s.size()), at - from + 60));
    };
    return testing::AssertionFailure()
           << "the bytes differ first at offset " << at << " (got " << actual.size()
           << " bytes, expected " << expected.size() << ")\n--- got, from offset " << from << ":\n"
           << around(actual) << "\n--- expected:\n"
           << around(expected);
}

// A run of other characters becomes one underscore, with none at either end: "a.b -- c!" gives
// "a_b_c". Different names can therefore give the same result.
std::string test_name(std::string_view readable_name) {
    std::string name;
    for (char c : readable_name) {
        bool keep = std::isalnum(static_cast<unsigned char>(c));
        if (keep)
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

// Overwrites width bytes, high byte first, and does not extend the string, so they must already
// exist. With width 3, 0x123456 is stored as 12 34 56; higher bits are dropped.
static void put_be(std::string &out, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i)
        out[at + i] = static_cast<char>(value >> (8 * (width - 1 - i)) & 0xFF);
}

std::string TrackFixture::bytes() const {
    // Header bytes that no field below sets stay 0xEE, which differs both from zero and from the
    // 0xFF that reads past the end give.
    std::string out(144, '\xEE');
    // The signature must have at least 8 bytes: a shorter one would shrink the string, and the
    // records would start before offset 144.
    out.replace(0, 8, signature.substr(0, 8));
    for (std::size_t i = 0; i < date_time.size(); ++i)
        out[12 + i] = static_cast<char>(date_time[i]);
    // The count is independent of the number of records, so a file can announce more points than
    // it holds.
    put_be(out, 34, point_count, 2);
    std::string name = data_name.substr(0, 20);
    // Padding to exactly 20 bytes keeps the replacement below from changing the header's length.
    name.resize(20, '\0');
    out.replace(72, 20, name);
    for (const Record &r : records) {
        std::string rec(8, '\0');
        put_be(rec, 0, r.longitude, 3);
        rec[3] = static_cast<char>(r.unused3);
        put_be(rec, 4, r.latitude, 3);
        rec[7] = static_cast<char>(r.unused7);
        out += rec;
    }
    return out;
}

std::string reader_missing(const char *reader) {
    return std::string(reader) + (ON_WINDOWS ? " is a Linux program, which the Windows build's "
                                               "tests do not start"
                                             : " is not installed");
}

Result run_with_failing_read(const char *path, const std::filesystem::path &dir,
                             const std::string &file, int nth, const std::vector<std::string> &args,
                             RunOptions options) {
    if (ON_WINDOWS)
        return {"", "", 127};
    // LeakSanitizer cannot work in a process that is being traced. The options are a copy, so the
    // caller's stay as they were.
    options.environment.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
    const std::string inject = "inject=read:error=EIO:when=" + std::to_string(nth);
    // The option -P limits strace to calls on this file, and when=nth picks the read that fails
    // with EIO. The log goes to /dev/null, which keeps it out of the program's standard error.
    // Whatever follows path is passed to the program.
    std::vector<std::string> traced = {
        "-o", "/dev/null", "-P", absolute_form(dir / file), "-e", "trace=read", "-e", inject, path};
    traced.insert(traced.end(), args.begin(), args.end());
    return run_program("strace", dir, traced, Stdout::File, options);
}

// Returns the reason to skip, or an empty string when strace ran. Its own messages count just at
// the very start of standard error.
std::string strace_missing(const Result &r) {
    if (ON_WINDOWS)
        return "strace is Linux's";
    if (r.status == 127 || r.err.rfind("strace:", 0) == 0)
        return "strace cannot run here: " + r.err;
    return "";
}

// Needs a stream open for reading as well as writing, and leaves its position at the end.
std::string contents(std::FILE *f) {
    std::fflush(f);
    std::fseek(f, 0, SEEK_END);
    std::string text(static_cast<std::size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    text.resize(std::fread(text.data(), 1, text.size(), f));
    return text;
}

// The caller closes the stream. The rewind also makes the switch from writing to reading valid,
// which C requires on such a stream.
std::FILE *stream_over(std::string_view bytes) {
    std::FILE *f = exporter::scratch_file();
    if (f == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return nullptr;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

std::filesystem::path utf8_path(std::string_view name) {
    // The char8_t string makes the path take the name as UTF-8; on Windows a plain char string
    // would be read in the system's code page.
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_file(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::filesystem::path &path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Replaces the first "{dir}" alone; an argument without it comes back unchanged.
std::string substitute_dir(std::string arg, const std::filesystem::path &dir) {
    auto at = arg.find("{dir}");
    if (at != std::string::npos)
        arg.replace(at, 5, absolute_form(dir));
    return arg;
}

// The text must have bare line feeds: on Windows an existing "\r\n" would turn into "\r\r\n".
std::string with_line_ends(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n' && ON_WINDOWS)
            out += '\r';
        out += c;
    }
    return out;
}

void remove_folder(const std::filesystem::path &dir) {
    // A program that has just ended may hold the folder a moment longer
    // under Wine, as its working folder: a few tries, a second at most.
    for (int tries = 0;; ++tries) {
        std::error_code error;
        // A folder that does not exist is no error here, so callers may remove one before it was
        // ever made.
        std::filesystem::remove_all(dir, error);
        if (!error)
            return;
        if (tries == 100) {
            ADD_FAILURE() << "cannot remove " << dir << ": " << error.message();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void TempFolderTest::SetUp() {
    const auto *info = testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps test runs going on at the same time apart, and test_name turns the
    // slashes in names of parameterized tests into underscores, so they do not become subfolders.
    dir_ = std::filesystem::path(testing::TempDir()) /
           ("navlog-" + test_name(info->test_suite_name()) + "-" + test_name(info->name()) + "-" +
            std::to_string(process_id()));
    remove_folder(dir_);
    std::filesystem::create_directories(dir_);
}

// Each call deletes the folder the previous call returned, so a test must be done with one case
// before it prepares the next.
std::filesystem::path
TempFolderTest::case_folder(const std::vector<std::pair<std::string, std::string>> &files) {
    std::filesystem::path dir = dir_ / "case";
    remove_folder(dir);
    std::filesystem::create_directories(dir);
    for (const auto &[name, bytes] : files)
        write_file(dir / utf8_path(name), bytes);
    return dir;
}

void TempFolderTest::TearDown() {
    remove_folder(dir_);
}

}  // namespace navlog::test
