#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/scratch_file.hpp"

namespace navlog::exporter {

// In the folder that TMPDIR names, as users expect of a temporary file, and
// gone from it at once: only this run holds it open.
std::FILE *scratch_file(std::string *problem) {
    const char *tmpdir = std::getenv("TMPDIR");
    const std::string folder = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    std::string name = folder + "/navlog-export-XXXXXX";
    int fd = ::mkstemp(name.data());
    std::FILE *file = nullptr;
    if (fd >= 0) {
        ::unlink(name.c_str());
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        file = ::fdopen(fd, "w+b");
    }
    if (file == nullptr) {
        if (problem != nullptr)
            *problem = folder + ": " + std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
    }
    return file;
}

bool empty_scratch_file(std::FILE *file) {
    std::rewind(file);
    return ::ftruncate(fileno(file), 0) == 0;
}

}  // namespace navlog::exporter
