#include <sys/stat.h>
#include <unistd.h>

#include "system.hpp"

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

std::FILE *scratch_file() {
    return std::tmpfile();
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
