#include "messages.hpp"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "files/output.hpp"
#include "text/text.hpp"

namespace navlog::exporter {

std::string shown(std::string_view bytes) {
    return clean_utf8(bytes);
}

void warn(std::FILE *to, const char *format, ...) {
    std::va_list args;
    va_start(args, format);
    std::fprintf(to, "%s: ", PROGRAM);
    std::vfprintf(to, format, args);
    std::fputc('\n', to);
    va_end(args);
}

bool standard_output_written() {
    if (flushed_cleanly(stdout))
        return true;
    warn(stderr, "standard output: %s", std::strerror(errno));
    return false;
}

void usage_error(const char *format, ...) {
    std::va_list args;
    va_start(args, format);
    std::fprintf(stderr, "%s: ", PROGRAM);
    std::vfprintf(stderr, format, args);
    std::fprintf(stderr, "; try '%s --help'\n", PROGRAM);
    va_end(args);
    // Runs static destructors but not those of the callers' locals, so an OutputFile on the stack
    // would not be discarded.
    std::exit(2);
}

}  // namespace navlog::exporter
