// Every message of navlog-export, in the style of BSD's warn(3): the
// program's name, a colon and the text, as one line.
#pragma once

#include <cstdio>

namespace navlog::exporter {

inline constexpr char PROGRAM[] = "navlog-export";

// One line to the given stream, the program's name before it.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void warn(std::FILE *to, const char *format, ...);

// A wrong command line: the message and a hint to standard error, status 2.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
[[noreturn]] void
usage_error(const char *format, ...);

}  // namespace navlog::exporter
