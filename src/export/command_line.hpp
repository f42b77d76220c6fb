// navlog-export's command line: the options read into what a run needs,
// each value checked, and the help. A wrong command line ends the run with
// a message and status 2; --help and --version are answered here and end
// it too.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/formats.hpp"
#include "track.hpp"

namespace navlog::exporter {

struct CommandLine {
    const FormatInfo *format = FORMATS;
    WriterOptions writer;   // the base map and its credit
    ExportOptions options;  // the datum and the clock; the grids are read later
    // The --grid names, in order: TKY2JGD.par or "none", then PatchJGD.
    std::vector<std::string> grids;
    std::optional<std::string> output;  // -o; none: standard output
    std::optional<std::string> list;    // -T
    std::vector<std::string> files;     // the file arguments, as given
};

// Reads the arguments, as UTF-8, argv[argc] a null pointer.
CommandLine read_command_line(int argc, char **argv);

void print_help(std::FILE *out);

// An ISO 8601 offset, Z, ±HH, ±HHMM or ±HH:MM, from -12:00 to +14:00 as the
// world's clocks run, in minutes; false for any other text.
bool parse_offset(std::string_view s, int &minutes);

// What is wrong with a tile server's address for the map page, or nothing.
std::string tile_template_problem(std::string_view s);

}  // namespace navlog::exporter
