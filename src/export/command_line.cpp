#include "command_line.hpp"

#include <getopt.h>

#include <cstdlib>
#include <cstring>

#include "messages.hpp"
#include "text/text.hpp"

namespace navlog::exporter {
namespace {

constexpr char HELP_HEAD[] =
    "Usage: navlog-export [OPTIONS] FILE...\n"
    "   or: navlog-export [OPTIONS] -T LIST [FILE...]\n"
    "Writes the journeys recorded in car-navigation track files as one map\n"
    "document, one track for each FILE (\"-\" reads standard input, once).\n"
    "\n"
    "  -f, --format FORMAT     the document's format, one of:\n";
constexpr char HELP_FORMAT_ROW[] = "                          %-8s %s%s\n";
constexpr char HELP_TAIL[] =
    "      --tiles URL         the map page's base map: a tile server's address\n"
    "                          with {z}, {x} and {y}, and {s} and {r} as\n"
    "                          Leaflet fills them (default: the GSI's standard\n"
    "                          tiles, https://cyberjapandata.gsi.go.jp/)\n"
    "      --attribution TEXT  the credit that the terms of --tiles ask for,\n"
    "                          which must be given with it\n"
    "  -d, --datum DATUM       tokyo (the default): the positions are on the Tokyo\n"
    "                          datum and are converted to WGS 84; wgs84: taken as\n"
    "                          they are\n"
    "      --grid FILE         GSI's TKY2JGD.par, which moves each position of\n"
    "                          its cells onto JGD2000 (default: TKY2JGD.par in\n"
    "                          navlog/ of $XDG_DATA_HOME, then of each of\n"
    "                          $XDG_DATA_DIRS; \"none\": no grid); a second\n"
    "                          --grid names a PatchJGD file, applied after it\n"
    "  -z, --utc-offset OFFSET offset from UTC of the unit's clock, as Z, +HH,\n"
    "                          +HHMM or +HH:MM (default +09:00)\n"
    "  -T, --files-from LIST   export the files named in LIST too (\"-\": standard\n"
    "                          input), after the FILEs: one a line, or each\n"
    "                          ended by a NUL byte where LIST holds one (as\n"
    "                          find -print0 writes it), each as it is: \"-\" there\n"
    "                          is a file of that name\n"
    "  -o, --output FILE       write to FILE (\"-\": standard output), replacing it\n"
    "                          only once every FILE was exported and the whole\n"
    "                          document is written; an input, a grid or a\n"
    "                          read-only file is never replaced; a run killed by\n"
    "                          SIGKILL can leave .FILE.XXXXXX beside it where\n"
    "                          the system has no anonymous temporary files\n"
    "                          (Linux has)\n"
    "  -h, --help              show this help and exit\n"
    "  -V, --version           show the version and exit\n"
    "\n"
    "Exit status: 0 when every file was exported, 1 when a file was skipped or\n"
    "the document could not be written, 2 for a wrong command line. On standard\n"
    "output the tracks that could be read are written all the same; a file given\n"
    "to -o is then left as it was.\n"
    "\n"
    "Documents saved by navlog-web.html are named after the tracks with each\n"
    "format's ending (a map maker's page too), and labelled in Japanese:\n";
constexpr char HELP_SAVED_ROW[] = "  %-8s %-10s %s\n";

// Long options without a letter of their own.
constexpr int TILES = 256;
constexpr int ATTRIBUTION = 257;
constexpr int GRID = 258;

}  // namespace

void print_help(std::FILE *out) {
    std::fputs(HELP_HEAD, out);
    for (const FormatInfo &f : FORMATS)
        std::fprintf(out, HELP_FORMAT_ROW, std::string(f.name).c_str(), std::string(f.what).c_str(),
                     &f == FORMATS ? " (the default)" : "");
    std::fputs(HELP_TAIL, out);
    for (const FormatInfo &f : FORMATS)
        std::fprintf(out, HELP_SAVED_ROW, std::string(f.name).c_str(),
                     std::string(f.ending).c_str(), std::string(f.label).c_str());
}

bool parse_offset(std::string_view s, int &minutes) {
    if (s == "Z") {
        minutes = 0;
        return true;
    }
    auto digits = [&](std::size_t at) {
        return at + 2 <= s.size() && s[at] >= '0' && s[at] <= '9' && s[at + 1] >= '0' &&
               s[at + 1] <= '9';
    };
    auto value = [&](std::size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); };
    if (s.size() < 3 || (s[0] != '+' && s[0] != '-') || !digits(1))
        return false;
    int hours = value(1), mins = 0;
    if (s.size() == 5 && digits(3))
        mins = value(3);
    else if (s.size() == 6 && s[3] == ':' && digits(4))
        mins = value(4);
    else if (s.size() != 3)
        return false;
    if (mins > 59 || hours * 60 + mins > (s[0] == '+' ? 14 * 60 : 12 * 60))
        return false;
    minutes = (s[0] == '-' ? -1 : 1) * (hours * 60 + mins);
    return true;
}

// The page fetches its images from the address, so only the web's own
// schemes. Leaflet fills {z}, {x}, {y}, {s} and {r}, and stops the page's
// script at any other placeholder, so each "{" must begin one of those.
std::string tile_template_problem(std::string_view s) {
    if (s.rfind("https://", 0) != 0 && s.rfind("http://", 0) != 0)
        return "is no http:// or https:// address";
    for (std::size_t at = s.find('{'); at != std::string_view::npos; at = s.find('{', at + 1)) {
        std::string_view placeholder = s.substr(at, s.find('}', at) - at + 1);
        if (placeholder.size() != 3 ||
            std::string_view("zxysr").find(placeholder[1]) == std::string_view::npos)
            return "holds '" + shown(placeholder) +
                   "', which the map page cannot fill: only {z}, {x}, {y}, {s} and {r}";
    }
    if (s.find("{z}") == std::string_view::npos || s.find("{x}") == std::string_view::npos ||
        s.find("{y}") == std::string_view::npos)
        return "lacks one of {z}, {x} and {y}";
    return "";
}

CommandLine read_command_line(int argc, char **argv) {
    CommandLine line;
    bool tiles_given = false;
    bool attribution_given = false;
    static const option LONG_OPTIONS[] = {
        {"format", required_argument, nullptr, 'f'},
        {"datum", required_argument, nullptr, 'd'},
        {"utc-offset", required_argument, nullptr, 'z'},
        {"output", required_argument, nullptr, 'o'},
        {"tiles", required_argument, nullptr, TILES},
        {"attribution", required_argument, nullptr, ATTRIBUTION},
        {"grid", required_argument, nullptr, GRID},
        {"files-from", required_argument, nullptr, 'T'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, ":f:d:z:o:T:hV", LONG_OPTIONS, nullptr)) != -1) {
        switch (c) {
        case 'f':
            line.format = find_format(optarg);
            if (line.format == nullptr)
                usage_error("unknown format '%s' (%s)", shown(optarg).c_str(),
                            format_names().c_str());
            break;
        case 'd':
            if (equal_ignoring_case(optarg, "tokyo"))
                line.options.tokyo_datum = true;
            else if (equal_ignoring_case(optarg, "wgs84"))
                line.options.tokyo_datum = false;
            else
                usage_error("unknown datum '%s' (tokyo or wgs84)", shown(optarg).c_str());
            break;
        case 'z':
            if (!parse_offset(optarg, line.options.utc_offset_minutes))
                usage_error("UTC offset '%s' is not Z, +HH, +HHMM or +HH:MM from -12:00 to +14:00",
                            shown(optarg).c_str());
            break;
        case 'o':
            if (std::strcmp(optarg, "-") == 0)
                line.output.reset();
            else
                line.output = optarg;
            break;
        case TILES:
            if (std::string problem = tile_template_problem(optarg); !problem.empty())
                usage_error("tile address '%s' %s", shown(optarg).c_str(), problem.c_str());
            line.writer.tiles = optarg;
            line.writer.more_base_maps.clear();
            tiles_given = true;
            break;
        case ATTRIBUTION:
            line.writer.attribution = clean_utf8(optarg);
            line.writer.attribution_link.clear();
            attribution_given = true;
            break;
        case GRID:
            if (line.grids.size() == 2)
                usage_error("at most two --grid: TKY2JGD.par, then a PatchJGD file");
            line.grids.emplace_back(optarg);
            break;
        case 'T':
            if (line.list)
                usage_error("at most one --files-from");
            line.list = optarg;
            break;
        case 'h':
            print_help(stdout);
            std::exit(standard_output_written() ? 0 : 1);
        case 'V':
            std::printf("%s %s\n", PROGRAM, NAVLOG_VERSION);
            std::exit(standard_output_written() ? 0 : 1);
        case ':':
        default: {
            std::string arg = shown(argv[optind - 1]);
            // A long option given a value that it takes none of: glibc's
            // getopt names it by its short letter, MinGW's calls it a
            // missing value. The user typed the long name.
            if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos &&
                (c == ':' || optopt != 0))
                usage_error("option '%s' takes no value", arg.substr(0, arg.find('=')).c_str());
            if (c == ':')
                usage_error("option '%s' needs a value", arg.c_str());
            // The letter is shown as itself only where it is one: any other
            // byte stands as U+FFFD.
            if (optopt != 0 && arg.rfind("--", 0) != 0)
                arg = std::string("-") + (optopt > ' ' && optopt < 0x7F
                                              ? std::string(1, static_cast<char>(optopt))
                                              : std::string("\uFFFD"));
            usage_error("unknown option '%s'", arg.c_str());
        }
        }
    }
    // Another base map has terms of its own, and the GSI's tiles need their
    // credit: the two options come together, and only where a base map is.
    if ((tiles_given || attribution_given) && !line.format->base_map)
        usage_error("option '%s' is only for the formats with a base map: %s",
                    tiles_given ? "--tiles" : "--attribution", format_names(true).c_str());
    if (tiles_given && !attribution_given)
        usage_error("option '--tiles' needs '--attribution', the credit that the tile server's "
                    "terms ask for");
    if (attribution_given && !tiles_given)
        usage_error("option '--attribution' needs '--tiles': the GSI's tiles keep their credit");
    const bool grid_named = !line.grids.empty() && line.grids[0] != "none";
    if ((grid_named || line.grids.size() == 2) && !line.options.tokyo_datum)
        usage_error("option '--grid' is only for positions on the Tokyo datum (-d tokyo)");
    if (optind >= argc && !line.list)
        usage_error("no track file given");
    line.files.assign(argv + optind, argv + argc);
    return line;
}

}  // namespace navlog::exporter
