// Every message of navlog-export, in the style of BSD's warn(3): the
// program's name, a colon and the text, as one line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace navlog::exporter {

inline constexpr char PROGRAM[] = "navlog-export";

// printf's checks of the format and its arguments, where the compiler has them.
#if defined(__GNUC__)
#define NAVLOG_PRINTF(format_index) __attribute__((format(printf, format_index, format_index + 1)))
#else
#define NAVLOG_PRINTF(format_index)
#endif

// Every byte that a message echoes (an option, a path, a name) passes
// through here: invalid UTF-8 becomes U+FFFD and control characters are
// dropped, so that no message can steer a terminal or break a line.
std::string shown(std::string_view bytes);

// One line to the given stream, the program's name before it.
void warn(std::FILE *to, const char *format, ...) NAVLOG_PRINTF(2);

// Whether all that went to standard output was written; a message says
// why not.
bool standard_output_written();

// A wrong command line: the message and a hint to standard error, status 2.
[[noreturn]] void usage_error(const char *format, ...) NAVLOG_PRINTF(1);

}  // namespace navlog::exporter
