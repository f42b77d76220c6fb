#include "support.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>

namespace navlog::test {

std::string from_hex(std::string_view hex) {
    std::string bytes;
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

std::string convert(std::string_view text, const char *from, const char *to) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv cannot convert " << from << " to " << to;
        return {};
    }
    std::string out;
    char *in = const_cast<char *>(text.data());
    std::size_t in_left = text.size();
    char buffer[4096];
    while (in_left > 0) {
        char *dest = buffer;
        std::size_t dest_left = sizeof buffer;
        std::size_t rc = iconv(cd, &in, &in_left, &dest, &dest_left);
        out.append(buffer, dest);
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            ADD_FAILURE() << "byte " << (text.size() - in_left)
                          << " of the text does not convert from " << from;
            break;
        }
    }
    iconv_close(cd);
    return out;
}

std::string readable(std::string_view sjis) {
    std::string out;
    iconv_t cd = iconv_open("UTF-8", "CP932");
    for (std::size_t at = 0; at < sjis.size();) {
        unsigned char b = static_cast<unsigned char>(sjis[at]);
        char hex[8];
        if (b < 0x20 && b != '\n') {
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
            ++at;
            continue;
        }
        // One character at a time: one byte, or a lead byte and its trail.
        bool converted = false;
        for (std::size_t length = 1; length <= 2 && at + length <= sjis.size() && !converted;
             ++length) {
            char *in = const_cast<char *>(sjis.data() + at);
            std::size_t in_left = length;
            char buffer[8];
            char *dest = buffer;
            std::size_t dest_left = sizeof buffer;
            if (cd != reinterpret_cast<iconv_t>(-1) &&
                iconv(cd, &in, &in_left, &dest, &dest_left) != static_cast<std::size_t>(-1) &&
                in_left == 0) {
                out.append(buffer, dest);
                at += length;
                converted = true;
            }
            if (cd != reinterpret_cast<iconv_t>(-1))
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        if (!converted) {
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
            ++at;
        }
    }
    if (cd != reinterpret_cast<iconv_t>(-1))
        iconv_close(cd);
    return out;
}

testing::AssertionResult same_bytes(std::string_view actual, std::string_view expected) {
    if (actual == expected)
        return testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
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

static void put_be(std::string &out, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i)
        out[at + i] = static_cast<char>(value >> (8 * (width - 1 - i)) & 0xFF);
}

std::string TrackFixture::bytes() const {
    std::string out(144, '\xEE');
    out.replace(0, 8, signature.substr(0, 8));
    for (std::size_t i = 0; i < date_time.size(); ++i)
        out[12 + i] = static_cast<char>(date_time[i]);
    put_be(out, 34, point_count, 2);
    std::string name = data_name.substr(0, 20);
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

std::FILE *stream_over(std::string_view bytes) {
    std::FILE *f = std::tmpfile();
    if (f == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return nullptr;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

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

namespace {

// Puts the read end of a pipe on descriptor to, and closes both ends
// elsewhere, so that the program sees the end of the bytes when the writer
// is done.
void take_read_end(const int ends[2], int to) {
    if (ends[1] != to)
        close(ends[1]);
    if (ends[0] != to) {
        dup2(ends[0], to);
        close(ends[0]);
    }
}

// Writes the bytes to the pipe or named pipe in its own process, which
// ends once they are written or the reader has gone.
pid_t start_writer(const int ends[2], const std::filesystem::path &fifo, const std::string &bytes,
                   bool hold_open) {
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    signal(SIGPIPE, SIG_IGN);
    alarm(60);  // a reader that never comes must not hang the test
    int fd = ends[1];
    if (ends[0] >= 0)
        close(ends[0]);
    else
        fd = open(fifo.c_str(), O_WRONLY);
    for (std::size_t at = 0; fd >= 0 && at < bytes.size();) {
        ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
        if (n <= 0)
            break;
        at += static_cast<std::size_t>(n);
    }
    while (hold_open)
        pause();  // until the test ends it, or the alarm does
    _exit(0);
}

// Waits, for ten seconds at most, until the folder holds a file whose name
// begins with prefix.
bool wait_for_file(const std::filesystem::path &dir, const std::string &prefix) {
    for (int tries = 0; tries < 1000; ++tries) {
        for (const auto &entry : std::filesystem::directory_iterator(dir))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                return true;
        usleep(10000);
    }
    return false;
}

}  // namespace

Result run_program(const char *path, const std::filesystem::path &dir,
                   const std::vector<std::string> &args, Stdout out, const RunOptions &options) {
    const std::filesystem::path in_path = dir / ".stdin";
    const std::filesystem::path out_path = dir / ".stdout";
    const std::filesystem::path err_path = dir / ".stderr";
    const std::filesystem::path fifo_path = dir / "fifo";
    write_file(in_path, options.stdin_bytes);
    std::vector<char *> argv{const_cast<char *>(path)};
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    int ends[2] = {-1, -1};
    if ((options.pipe == Pipe::Stdin || options.pipe == Pipe::Fd3) && pipe(ends) != 0)
        ADD_FAILURE() << "no pipe";
    if (options.pipe == Pipe::Fifo) {
        std::filesystem::remove(fifo_path);
        if (mkfifo(fifo_path.c_str(), 0600) != 0)
            ADD_FAILURE() << "no named pipe";
    }

    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        dup2(open(in_path.c_str(), O_RDONLY), 0);
        dup2(open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        switch (out) {
        case Stdout::File:
            dup2(open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
            break;
        case Stdout::DevNull:
            dup2(open("/dev/null", O_WRONLY), 1);
            break;
        case Stdout::DevFull:
            dup2(open("/dev/full", O_WRONLY), 1);
            break;
        case Stdout::Closed:
            close(1);
            break;
        case Stdout::BrokenPipe: {
            int broken[2];
            if (pipe(broken) != 0)
                _exit(126);
            close(broken[0]);
            dup2(broken[1], 1);
            signal(SIGPIPE, SIG_IGN);  // stays ignored across exec
            break;
        }
        }
        if (options.pipe == Pipe::Stdin)
            take_read_end(ends, 0);
        else if (options.pipe == Pipe::Fd3)
            take_read_end(ends, 3);
        if (options.signal != 0)
            for (int sig : {SIGINT, SIGTERM, SIGHUP})
                signal(sig, SIG_DFL);  // whatever the test runner ignores
        if (options.file_size_limit >= 0) {
            // A write past the limit then fails with EFBIG, as on a full disk.
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                         static_cast<rlim_t>(options.file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // Root reads any file whatever its mode. Without these two powers in
        // the bounding set, the program that is started has neither, while
        // it still owns the folders that it must reach, wherever they lie.
        if (options.without_override && geteuid() == 0 &&
            (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 ||
             prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
             prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0))
            _exit(126);
        execvp(path, argv.data());
        _exit(127);
    }
    pid_t writer = options.pipe != Pipe::None
                       ? start_writer(ends, fifo_path, options.piped_bytes, options.hold_pipe_open)
                       : -1;
    for (int end : ends)
        if (end >= 0)
            close(end);
    if (options.signal != 0) {
        if (wait_for_file(dir, options.signal_when))
            kill(pid, options.signal);
        else
            ADD_FAILURE() << "no file " << options.signal_when << "... appeared";
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    if (writer > 0) {
        if (options.hold_pipe_open)
            kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
    }
    Result r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.out = out == Stdout::File ? read_file(out_path) : "";
    r.err = read_file(err_path);
    std::filesystem::remove(in_path);
    std::filesystem::remove(out_path);
    std::filesystem::remove(err_path);
    std::filesystem::remove(fifo_path);
    return r;
}

std::string substitute_dir(std::string arg, const std::filesystem::path &dir) {
    auto at = arg.find("{dir}");
    if (at != std::string::npos)
        arg.replace(at, 5, dir.string());
    return arg;
}

void TempFolderTest::SetUp() {
    const auto *info = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::path(testing::TempDir()) /
           ("navlog-" + test_name(info->test_suite_name()) + "-" + test_name(info->name()) + "-" +
            std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
}

std::filesystem::path
TempFolderTest::case_folder(const std::vector<std::pair<std::string, std::string>> &files) {
    std::filesystem::path dir = dir_ / "case";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const auto &[name, bytes] : files)
        write_file(dir / name, bytes);
    return dir;
}

void TempFolderTest::TearDown() {
    std::filesystem::remove_all(dir_);
}

}  // namespace navlog::test
