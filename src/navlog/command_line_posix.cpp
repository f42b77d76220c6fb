/*
 * Serves the arguments straight from argv without copying, past the program's name, so that index
 * 0 is argv[1].
 */
#include "command_line.hpp"

namespace navlog {

CommandLine::CommandLine(int argc, char *argv[]) : count_(argc - 1), argv_(argv + 1) {}

int CommandLine::count() const {
    return count_;
}

const char *CommandLine::shown(int index) const {
    return argv_[index];
}

std::FILE *CommandLine::open(int index) const {
    return std::fopen(argv_[index], "rb");
}

}  // namespace navlog
