#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/system.hpp"

namespace navlog::exporter {

std::FILE *open_file(const std::string &name, const char *mode) {
    return std::fopen(name.c_str(), mode);
}

bool identity_of(const std::string &name, FileIdentity &identity) {
    struct stat st;
    if (name == "-" ? ::fstat(0, &st) != 0 : ::stat(name.c_str(), &st) != 0)
        return false;
    identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

bool identity_of_standard_output(FileIdentity &identity) {
    struct stat st;
    if (::fstat(1, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

std::vector<std::string> utf8_arguments(int argc, char *argv[]) {
    return std::vector<std::string>(argv, argv + argc);
}

void ready_standard_streams() {
    // Each open takes the lowest free number, the one just found closed.
    const int direction[] = {O_WRONLY, O_RDONLY, O_RDONLY};
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            int held = ::open("/dev/null", direction[fd]);
            if (held != fd && held != -1)
                ::close(held);
        }
}

std::vector<std::string> files_named(const std::string &argument) {
    return {argument};
}

}  // namespace navlog::exporter
