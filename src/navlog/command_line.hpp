// navlog's command line as the report shows it and as the file opens.
//
// On POSIX the arguments are the bytes the shell passed, shown and opened
// as they are. On Windows they come from the UTF-16 command line: the file
// opens by its UTF-16 name, so that a name in any script opens, and the
// report shows its CP932 form, a character without one as "?" and never
// as a look-alike, so that the file listed is always the one named.
#pragma once

#include <cstdio>
#ifdef _WIN32
#include <string>
#include <vector>
#endif

namespace navlog {

class CommandLine {
  public:
    CommandLine(int argc, char *argv[]);
    // The number of arguments after the program's name.
    int count() const;
    // Argument index, from 0, as the report shows it.
    const char *shown(int index) const;
    // Opens the file that argument index names, for reading bytes.
    std::FILE *open(int index) const;

  private:
#ifdef _WIN32
    std::vector<std::string> shown_;
    std::vector<std::wstring> wide_;
#else
    // On POSIX nothing but the C library: the arguments as they are.
    int count_;
    char **argv_;
#endif
};

}  // namespace navlog
