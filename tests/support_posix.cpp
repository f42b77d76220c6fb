// The tests' use of a POSIX system: iconv for the code pages, and programs
// started with fork and exec.
#include <fcntl.h>
#include <iconv.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "support.hpp"

namespace navlog::test {

bool try_convert(std::string_view text, const char *from, const char *to, std::string &out) {
    out.clear();
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    char *in = const_cast<char *>(text.data());
    std::size_t in_left = text.size();
    bool ok = true;
    char buffer[4096];
    while (in_left > 0 && ok) {
        char *dest = buffer;
        std::size_t dest_left = sizeof buffer;
        std::size_t rc = iconv(cd, &in, &in_left, &dest, &dest_left);
        out.append(buffer, dest);
        ok = rc != static_cast<std::size_t>(-1) || errno == E2BIG;
    }
    iconv_close(cd);
    return ok;
}

int process_id() {
    return static_cast<int>(getpid());
}

std::string absolute_form(const std::filesystem::path &path) {
    return path.string();
}

const char *not_on_this_system(const RunOptions &options, Stdout) {
    if (options.as_explorer_drops)
        return "files are dropped onto a program in Windows' Explorer";
#ifdef NAVLOG_MEMCHECK
    if (options.stderr_closed)
        return "valgrind starts no program without a standard error";
    for (const auto &[name, value] : options.environment)
        if (name == "TMPDIR")
            return "valgrind makes its own files in the folder that TMPDIR names";
#endif
    return nullptr;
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

volatile std::sig_atomic_t writer_released = 0;

extern "C" void release_writer(int) {
    writer_released = 1;
}

// Writes the bytes to the pipe or named pipe in its own process, which
// ends once they are written or the reader has gone; one that holds the
// pipe open ends on SIGTERM, once every byte is written.
pid_t start_writer(const int ends[2], const std::filesystem::path &fifo, const std::string &bytes,
                   bool hold_open) {
    // SIGTERM is blocked from before the fork: sent before the writer has
    // written its bytes, it waits for them rather than ending it at once.
    sigset_t term, old;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, &old);
    pid_t pid = fork();
    if (pid != 0) {
        sigprocmask(SIG_SETMASK, &old, nullptr);
        return pid;
    }
    signal(SIGPIPE, SIG_IGN);
    signal(SIGTERM, release_writer);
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
    // Until the test lets it go or ends it, or the alarm does.
    while (hold_open && !writer_released)
        sigsuspend(&old);
    _exit(0);
}

// Whether the process holds a file in the folder open for writing, named
// or not: Linux shows each descriptor's file in /proc, and its flags.
bool writes_in(pid_t pid, const std::filesystem::path &dir) {
    const std::string proc = "/proc/" + std::to_string(pid);
    const std::string folder = std::filesystem::canonical(dir).string() + "/";
    std::error_code failed;
    for (const auto &entry : std::filesystem::directory_iterator(proc + "/fd", failed)) {
        std::string fd = entry.path().filename().string();
        std::error_code unreadable;
        std::string file = std::filesystem::read_symlink(entry.path(), unreadable).string();
        // The run's own standard streams are not what it writes.
        std::string name = file.substr(std::min(folder.size(), file.size()));
        if (unreadable || file.rfind(folder, 0) != 0 || fd == "0" || fd == "1" || fd == "2" ||
            name == ".stdin" || name == ".stdout" || name == ".stderr")
            continue;
        std::string info = read_file(proc + "/fdinfo/" + fd);
        std::size_t at = info.find("flags:");
        if (at != std::string::npos &&
            (std::stoul(info.substr(at + 6), nullptr, 8) & O_ACCMODE) != O_RDONLY)
            return true;
    }
    return false;
}

// Waits, for ten seconds at most, until the folder holds a file whose name
// begins with prefix, or, for no prefix, until the process writes a file
// there.
bool wait_for_file(pid_t pid, const std::filesystem::path &dir, const std::string &prefix) {
    for (int tries = 0; tries < 1000; ++tries) {
        if (prefix.empty() && writes_in(pid, dir))
            return true;
        for (const auto &entry : std::filesystem::directory_iterator(dir))
            if (!prefix.empty() && entry.path().filename().string().rfind(prefix, 0) == 0)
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
        if (!options.stdout_appends_to.empty())
            dup2(open(options.stdout_appends_to.c_str(), O_WRONLY | O_APPEND), 1);
        if (options.stdin_closed)
            close(0);
        if (options.stderr_closed)
            close(2);
        if (options.pipe == Pipe::Stdin)
            take_read_end(ends, 0);
        else if (options.pipe == Pipe::Fd3)
            take_read_end(ends, 3);
        if (options.signal != 0) {
            signal(options.signal, SIG_DFL);  // whatever the test runner ignores
            // SIGQUIT and others dump a core; none is wanted in the folder.
            rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
        }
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
        // The exporter looks for a correction grid among the machine's
        // data: it finds none but those that a test lays out itself.
        if (std::string_view(path).ends_with("navlog-export")) {
            setenv("XDG_DATA_HOME", (dir / ".no-data").c_str(), 1);
            setenv("XDG_DATA_DIRS", (dir / ".no-data").c_str(), 1);
        }
        for (const auto &[name, value] : options.environment)
            setenv(name.c_str(), value.c_str(), 1);
        execvp(path, argv.data());
        _exit(127);
    }
    pid_t writer = options.pipe != Pipe::None
                       ? start_writer(ends, fifo_path, options.piped_bytes, options.hold_pipe_open)
                       : -1;
    for (int end : ends)
        if (end >= 0)
            close(end);
    if (options.signal != 0 || options.meanwhile) {
        if (!wait_for_file(pid, dir, options.signal_when)) {
            ADD_FAILURE() << "no file " << options.signal_when << "... appeared";
        } else if (options.meanwhile) {
            options.meanwhile();
            if (writer > 0 && options.hold_pipe_open)
                kill(writer, SIGTERM);
        }
        if (options.signal != 0)
            kill(pid, options.signal);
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

}  // namespace navlog::test
