// Output files on POSIX systems: mkstemp, rename, and the interruptions
// that must not leave the temporary file behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "output.hpp"

namespace navlog::exporter {
namespace {

// The temporary file that an interruption must not leave behind. The
// handler may only read what is set up before it is armed.
char pending_path[PATH_MAX + 1];
volatile std::sig_atomic_t pending_armed = 0;

constexpr int INTERRUPTIONS[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void remove_pending(int signal) {
    if (pending_armed)
        ::unlink(pending_path);
    // The handler was reset on entry: raised again once it returns, the
    // signal ends the process with its usual status.
    ::raise(signal);
}

sigset_t interruptions() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : INTERRUPTIONS)
        sigaddset(&set, signal);
    return set;
}

void install_handlers() {
    for (int signal : INTERRUPTIONS) {
        struct sigaction old {};
        struct sigaction action {};
        action.sa_handler = remove_pending;
        action.sa_flags = SA_RESETHAND;
        action.sa_mask = interruptions();
        // A signal that the caller ignores, as nohup does, stays ignored.
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            ::sigaction(signal, &action, nullptr);
    }
}

// Makes the temporary file from the pattern, with no moment in which an
// interruption would leave it behind.
int make_pending(std::string &pattern) {
    install_handlers();
    sigset_t blocked = interruptions(), old;
    ::sigprocmask(SIG_BLOCK, &blocked, &old);
    int fd = ::mkstemp(pattern.data());
    int error = errno;
    if (fd >= 0 && pattern.size() <= PATH_MAX) {
        std::memcpy(pending_path, pattern.c_str(), pattern.size() + 1);
        pending_armed = 1;
    }
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    errno = error;
    return fd;
}

}  // namespace

std::string follow_links(const std::string &path) {
    std::string target = path;
    // As many links as the system itself follows before it gives up.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        std::vector<char> link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) +
                               1);
        ssize_t n = ::readlink(target.c_str(), link.data(), link.size() - 1);
        if (n <= 0)
            break;
        std::string next(link.data(), static_cast<std::size_t>(n));
        target = next.front() == '/' ? next : folder_of(target) + next;
    }
    return target;
}

bool OutputFile::open(const std::string &path) {
    target_ = follow_links(path);
    struct stat st;
    bool exists = ::stat(target_.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            problem_ = std::strerror(EISDIR);
            return false;
        }
        stream_ = std::fopen(target_.c_str(), "wb");
        if (stream_ == nullptr)
            problem_ = std::strerror(errno);
        return stream_ != nullptr;
    }
    std::string folder = folder_of(target_);
    temporary_ = folder + "." + target_.substr(folder.size()) + ".XXXXXX";
    int fd = make_pending(temporary_);
    if (fd < 0) {
        int error = errno;
        temporary_.clear();
        problem_ = no_temporary_file(folder, error);
        return false;
    }
    // The new file gets the old one's mode, or what a new file would get.
    mode_t mode = exists ? st.st_mode & 07777 : 0;
    if (!exists) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0 || (stream_ = ::fdopen(fd, "wb")) == nullptr) {
        problem_ = std::strerror(errno);
        ::close(fd);
        discard();
        return false;
    }
    return true;
}

int sync_to_disk(std::FILE *stream) {
    return ::fsync(fileno(stream)) == 0 ? 0 : errno;
}

int replace_file(const std::string &from, const std::string &to) {
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void remove_temporary(const std::string &path) {
    std::remove(path.c_str());
    disarm_removal();
}

void disarm_removal() {
    pending_armed = 0;
}

}  // namespace navlog::exporter
