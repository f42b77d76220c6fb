// What navlog-export needs of the system that differs between POSIX and
// Windows: file names in UTF-8, the identity of a file, and the command
// line. On Windows, names go to the system as UTF-16, so that
// any name arrives whatever the system's code page.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace navlog::exporter {

// What ends a folder's part of a path.
#ifdef _WIN32
constexpr const char *PATH_SEPARATORS = "/\\:";
#else
constexpr const char *PATH_SEPARATORS = "/";
#endif

// fopen for a name in UTF-8.
std::FILE *open_file(const std::string &name, const char *mode);

// Two names are one file when their identities are equal: device and inode
// on POSIX, volume serial number and file index on Windows.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool operator==(const FileIdentity &) const = default;
};
// The file that the name opens ("-": standard input); false when none.
bool identity_of(const std::string &name, FileIdentity &identity);
// The regular file that standard output writes to; false when it is none
// (a terminal, a pipe, a device).
bool identity_of_standard_output(FileIdentity &identity);

// The arguments as UTF-8: on Windows from the UTF-16 command line, since
// argv holds them in the system's code page, where a name may not fit.
std::vector<std::string> utf8_arguments(int argc, char *argv[]);

// The files that a file argument names. On Windows, where no shell does
// it, "*" and "?" in its last part are expanded as a Unix shell would:
// the names that match (without case, as Windows names go), sorted, and
// those that begin with "." only where the pattern does; none where
// nothing matches. Elsewhere, and for an argument without them, the
// argument itself.
std::vector<std::string> files_named(const std::string &argument);

// Made ready before anything is opened. Standard input and output carry
// bytes as they are, so that the documents are the same on every system.
// On POSIX a closed standard descriptor is held by the null device, opened
// the other way round: its use fails as on a closed one, and no file that
// the program opens takes its number, where the document or a message
// meant for that stream would be written into the file.
void ready_standard_streams();

}  // namespace navlog::exporter
