#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "system.hpp"

namespace navlog::exporter {

std::FILE *open_file(const std::string &name, const char *mode) {
    return std::fopen(name.c_str(), mode);
}

bool identity_of(const std::string &name, FileIdentity &identity) {
    struct stat st;
    // stat follows symbolic links, so a link and its target give one identity.
    if (name == "-" ? ::fstat(0, &st) != 0 : ::stat(name.c_str(), &st) != 0)
        return false;
    identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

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

std::vector<std::string> utf8_arguments(int argc, char *argv[]) {
    return std::vector<std::string>(argv, argv + argc);
}

void use_binary_standard_streams() {}

}  // namespace navlog::exporter
