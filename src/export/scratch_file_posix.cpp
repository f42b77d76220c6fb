#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "scratch_file.hpp"

namespace navlog::exporter {

// In the folder that TMPDIR names, as users expect of a temporary file, and
// gone from it at once: only this run holds it open.
std::FILE *scratch_file() {
    const char *folder = std::getenv("TMPDIR");
    std::string name = folder != nullptr && *folder != '\0' ? folder : "/tmp";
    name += "/navlog-export-XXXXXX";
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return nullptr;
    ::unlink(name.c_str());
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    std::FILE *file = ::fdopen(fd, "w+b");
    if (file == nullptr)
        ::close(fd);
    return file;
}

bool empty_scratch_file(std::FILE *file) {
    std::rewind(file);
    return ::ftruncate(fileno(file), 0) == 0;
}

}  // namespace navlog::exporter
