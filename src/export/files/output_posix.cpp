// Output files on POSIX systems: the target's folder opened once, an
// anonymous temporary file where Linux has them, renameat, and the signals
// that must not leave a named temporary file behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/output.hpp"
#include "text/text.hpp"

namespace navlog::exporter {
namespace {

// The named temporary file that a fatal signal must not leave behind: its
// folder and name. The handler may only read what is set up before it is
// armed.
int pending_folder = -1;
char pending_name[NAME_MAX + 1];
volatile std::sig_atomic_t pending_armed = 0;

// Every signal whose default action ends the process and that can be
// caught.
constexpr int FATAL_SIGNALS[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE,
                                 SIGALRM, SIGXCPU, SIGXFSZ, SIGUSR1, SIGUSR2};

extern "C" void remove_pending(int signal) {
    if (pending_armed)
        ::unlinkat(pending_folder, pending_name, 0);
    // The handler was reset on entry: raised again once it returns, the
    // signal ends the process with its usual status.
    ::raise(signal);
}

sigset_t fatal_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : FATAL_SIGNALS)
        sigaddset(&set, signal);
    return set;
}

void install_handlers() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (int signal : FATAL_SIGNALS) {
        struct sigaction old {};
        struct sigaction action {};
        action.sa_handler = remove_pending;
        action.sa_flags = SA_RESETHAND;
        action.sa_mask = fatal_signals();
        // A signal that the caller ignores, as nohup does, stays ignored.
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            ::sigaction(signal, &action, nullptr);
    }
}

// Six letters that no other run is likely to pick, new at every call.
std::string random_suffix() {
    static std::uint64_t state = [] {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return static_cast<std::uint64_t>(now.tv_nsec) ^
               static_cast<std::uint64_t>(now.tv_sec) << 20 ^
               static_cast<std::uint64_t>(::getpid()) << 40;
    }();
    static constexpr char LETTERS[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // SplitMix64: each call a well-mixed value of a counter.
    state += 0x9E3779B97F4A7C15u;
    std::uint64_t z = state;
    z = (z ^ z >> 30) * 0xBF58476D1CE4E5B9u;
    z = (z ^ z >> 27) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    std::string suffix = ".";
    for (int i = 0; i < 6; ++i, z /= 62)
        suffix += LETTERS[z % 62];
    return suffix;
}

// Gives the temporary file a name in the folder, by the given step, with
// no moment in which a fatal signal would leave it behind: the step runs
// with those signals held, and the name is armed for removal before they
// are let through. Returns 0 or the errno value of the failure.
template <class Step>
int make_named(int folder, std::string_view target, std::string &name, Step &&step) {
    install_handlers();
    std::string stem = temporary_stem(target, 7);
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        name = stem + random_suffix();
        sigset_t blocked = fatal_signals(), old;
        ::sigprocmask(SIG_BLOCK, &blocked, &old);
        error = step(name.c_str());
        if (error == 0) {
            pending_folder = folder;
            std::memcpy(pending_name, name.c_str(), name.size() + 1);
            pending_armed = 1;
        }
        ::sigprocmask(SIG_SETMASK, &old, nullptr);
    }
    if (error != 0)
        name.clear();
    return error;
}

// Opens the folder that the path's folder part names, relative to at.
int open_folder(int at, const std::string &folder) {
    return ::openat(at, folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// As many links as the system itself follows before it gives up.
constexpr int MOST_LINKS = 40;

// What open_in_place gives for a path that names a regular file, a folder
// or nothing: those are not written in place.
constexpr int NOT_IN_PLACE = -2;

// A device, a pipe or a socket that the path ends in, such as /dev/null or
// /dev/stdout on a pipe (a link of /proc's that names no file), opened for
// writing in place, or -1 (errno set) when it does not open. It is opened
// without truncation and checked once open, so that a file put there
// meanwhile is not harmed.
int open_in_place(const std::string &path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
        return NOT_IN_PLACE;
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0 && (::fstat(fd, &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
        ::close(fd);
        return NOT_IN_PLACE;
    }
    return fd;
}

}  // namespace

bool OutputFile::open(const std::string &path) {
    target_ = path;
    auto fail = [&](int error) {
        problem_ = std::strerror(error);
        discard();
        return false;
    };
    // An empty name names no file, as for open(2), not the folder.
    if (path.empty())
        return fail(ENOENT);
    // The document's stream over the descriptor, which it then owns.
    auto adopt = [&](int fd) {
        if ((stream_ = ::fdopen(fd, "wb")) != nullptr)
            return true;
        int error = errno;
        ::close(fd);
        return fail(error);
    };
    if (int fd = open_in_place(path); fd != NOT_IN_PLACE)
        return fd >= 0 ? adopt(fd) : fail(errno);
    std::string folder = folder_of(path);
    name_ = path.substr(folder.size());
    folder_ = open_folder(AT_FDCWD, folder);
    if (folder_ < 0)
        return fail(errno);

    // Links are followed here, each relative to the folder that holds it,
    // so that what is checked and replaced below is the file they end in.
    struct stat st;
    bool exists = false;
    for (int links = 0;; ++links) {
        if (name_.empty())
            return fail(EISDIR);
        if (::fstatat(folder_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return fail(errno);
            break;
        }
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            break;
        }
        if (links == MOST_LINKS)
            return fail(ELOOP);
        // In a folder that every user may write to and only owners may
        // delete from (/tmp), a link made by another user is not followed,
        // as Linux's protected_symlinks rules it: it could send the document
        // over any file of this user's.
        struct stat held;
        if (::fstat(folder_, &held) == 0 && (held.st_mode & S_ISVTX) != 0 &&
            (held.st_mode & S_IWOTH) != 0 && st.st_uid != ::geteuid() && st.st_uid != held.st_uid) {
            discard();
            problem_ = "is a link that another user made in a shared folder; it is not followed";
            return false;
        }
        std::vector<char> link(PATH_MAX + 1);
        ssize_t n = ::readlinkat(folder_, name_.c_str(), link.data(), link.size() - 1);
        if (n <= 0)
            return fail(n < 0 ? errno : ENOENT);
        std::string next(link.data(), static_cast<std::size_t>(n));
        std::string next_folder = folder_of(next);
        int opened = next.front() == '/' ? open_folder(AT_FDCWD, next_folder)
                                         : open_folder(folder_, next_folder);
        if (opened < 0)
            return fail(errno);
        ::close(folder_);
        folder_ = opened;
        target_ = next.front() == '/' ? next : folder_of(target_) + next;
        name_ = next.substr(next_folder.size());
    }

    if (exists && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode))
            return fail(EISDIR);
        // A device or a pipe that came there since the look above is
        // written to in place, as that one would have been.
        int fd = ::openat(folder_, name_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        return fd >= 0 ? adopt(fd) : fail(errno);
    }
    if (exists) {
        replaced_ = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
        replaces_file_ = true;
    }
    // A file that its mode keeps from this user is left as it is, as a
    // shell's redirection would leave it: the folder's permission alone
    // would let the rename replace it.
    if (exists && ::faccessat(folder_, name_.c_str(), W_OK, AT_EACCESS) != 0)
        return fail(errno);

    // The new file gets the old one's mode, or what a new file would get.
    mode_t mode = exists ? st.st_mode & 07777 : 0;
    if (!exists) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    int fd = -1;
#if defined(O_TMPFILE) && NAVLOG_ANONYMOUS_TEMPORARY
    // A file without a name, which goes with the process whatever ends it.
    fd = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    // Where the kernel or the file system has no such files, a named one.
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        int error = errno;
        problem_ = no_temporary_file(folder_of(target_), error, exists);
        discard();
        return false;
    }
#endif
    if (fd < 0) {
        int error = make_named(folder_, name_, temporary_, [&](const char *name) {
            fd = ::openat(folder_, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            return fd < 0 ? errno : 0;
        });
        if (error != 0) {
            problem_ = no_temporary_file(folder_of(target_), error, exists);
            discard();
            return false;
        }
    }
    replacing_ = true;
    // The old file's owner and group, as far as this user may give them
    // (root replacing another user's file gives both); the mode after them,
    // since a change of owner clears the set-ID bits.
    if (exists && ::fchown(fd, st.st_uid, st.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
        // Neither: the new file is this user's, in this user's group.
    }
    if (::fchmod(fd, mode) != 0) {
        int error = errno;
        ::close(fd);
        return fail(error);
    }
    return adopt(fd);
}

int sync_to_disk(std::FILE *stream) {
    return ::fsync(fileno(stream)) == 0 ? 0 : errno;
}

int OutputFile::name_temporary() {
    if (!temporary_.empty())
        return 0;  // named when it was made
    // The complete document gets a name of its own beside the target, and
    // only then replaces it: a rename is the one step that replaces a file
    // whole. /proc names the open file for any user; the call without it
    // needs a privilege.
    int fd = fileno(stream_);
    char proc_path[64];
    std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd);
    return make_named(folder_, name_, temporary_, [&](const char *name) {
        if (::linkat(AT_FDCWD, proc_path, folder_, name, AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != ENOENT)
            return errno;
        return ::linkat(fd, "", folder_, name, AT_EMPTY_PATH) == 0 ? 0 : errno;
    });
}

int OutputFile::put_in_place() {
    if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0)
        return errno;
    pending_armed = 0;
    temporary_.clear();
    // The new name lasts through a power cut only once the folder is on
    // the disk; a file system that cannot sync a folder says EINVAL.
    int error = ::fsync(folder_) == 0 || errno == EINVAL ? 0 : errno;
    ::close(folder_);
    folder_ = -1;
    return error;
}

void OutputFile::remove_temporary() {
    if (!temporary_.empty())
        ::unlinkat(folder_, temporary_.c_str(), 0);
    pending_armed = 0;
    temporary_.clear();
    if (folder_ >= 0)
        ::close(folder_);
    folder_ = -1;
}

}  // namespace navlog::exporter
