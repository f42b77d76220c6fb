/*
 * Writes through a temporary file that takes the target's place or, when the target exists and is
 * no regular file, straight to it. open() sets the target, the temporary name and the stream;
 * commit() or the destructor ends their use through discard(). An empty temporary_ marks direct
 * writing, for which commit() skips the sync and the rename. Cleanup can change errno, so the
 * cause of a failure is saved before it and put back after.
 */
#include "export_output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace navlog::exporter {

bool flushed_cleanly(std::FILE *stream) {
    errno = 0;
    // ferror catches a write that failed earlier even if this flush succeeds; errno may then still
    // be 0, hence EIO.
    if (std::fflush(stream) != 0 || std::ferror(stream)) {
        if (errno == 0)
            errno = EIO;
        return false;
    }
    return true;
}

OutputFile::~OutputFile() {
    discard();
}

bool OutputFile::open(const std::string &path) {
    target_ = path;
    struct stat st;
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        stream_ = std::fopen(path.c_str(), "wb");
        return stream_ != nullptr;
    }
    // Through a link, the file it names is the one replaced.
    if (exists) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) != nullptr)
            target_ = resolved;
    }
    std::string::size_type slash = target_.find_last_of('/');
    std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    // The same folder keeps both names on one file system, as rename needs: out/a.gpx gives
    // out/.a.gpx.XXXXXX, whose X's mkstemp fills in.
    temporary_ = folder + "." + base + ".XXXXXX";
    int fd = ::mkstemp(temporary_.data());
    if (fd < 0) {
        temporary_.clear();
        return false;
    }
    // The new file gets the old one's mode, or what a new file would get.
    mode_t mode = exists ? st.st_mode & 07777 : 0;
    if (!exists) {
        // umask can be read only by setting it, so it is put back at once; a mask of 022 gives
        // 0666 & ~022 = 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0 || (stream_ = ::fdopen(fd, "wb")) == nullptr) {
        int error = errno;
        ::close(fd);
        discard();
        errno = error;
        return false;
    }
    return true;
}

bool OutputFile::commit() {
    bool ok = flushed_cleanly(stream_);
    if (ok && !temporary_.empty() && ::fsync(fileno(stream_)) != 0)
        ok = false;
    int error = errno;
    // Buffered data can still fail at the close, but an earlier error is the one reported.
    if (std::fclose(stream_) != 0 && ok) {
        ok = false;
        error = errno;
    }
    stream_ = nullptr;
    if (ok && !temporary_.empty()) {
        if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
            ok = false;
            error = errno;
        } else {
            temporary_.clear();
        }
    }
    discard();
    errno = error;
    return ok;
}

void OutputFile::discard() {
    if (stream_ != nullptr)
        std::fclose(stream_);
    stream_ = nullptr;
    if (!temporary_.empty())
        std::remove(temporary_.c_str());
    temporary_.clear();
}

}  // namespace navlog::exporter
