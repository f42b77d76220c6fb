// navlog-export: writes the journeys of car-navigation track files as one
// document on WGS 84: GPX, KML, GeoJSON, CSV, a summary of each journey, or
// a map page (formats.hpp).
//
// With -o, the file is replaced only when every named file was exported,
// and never when it is one of the inputs or a grid; "-" names standard
// input among the files and standard output after -o. -T takes more names
// from a list, one a line or each ended by a NUL byte.
//
// On Windows, names come from the UTF-16 command line and reach the
// documents as UTF-8, "*" and "?" in file arguments are expanded as a Unix
// shell would, and standard output carries the document's bytes
// unchanged, as on other systems; messages end in CR LF there. A console
// shows both through WriteConsoleW, whatever its code page.

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef _WIN32
#include "console_windows.hpp"
#endif
#include "grid.hpp"
#include "messages.hpp"
#include "output.hpp"
#include "system.hpp"
#include "text.hpp"
#include "track.hpp"

namespace {

using namespace navlog::exporter;

constexpr char VERSION[] = NAVLOG_VERSION;

constexpr char HELP_HEAD[] =
    "Usage: navlog-export [OPTIONS] FILE...\n"
    "   or: navlog-export [OPTIONS] -T LIST [FILE...]\n"
    "Writes the journeys recorded in car-navigation track files as one map\n"
    "document, one track for each FILE (\"-\" reads standard input, once).\n"
    "\n"
    "  -f, --format FMT        the document's format, one of:\n";
constexpr char HELP_FORMAT_ROW[] = "                          %-8s %s%s\n";
constexpr char HELP_TAIL[] =
    "      --tiles URL         the map page's base map: a tile server's address\n"
    "                          with {z}, {x} and {y}, and {s} and {r} as\n"
    "                          Leaflet fills them (default: the GSI's standard\n"
    "                          tiles, https://cyberjapandata.gsi.go.jp/)\n"
    "      --attribution TEXT  the credit that the terms of --tiles ask for,\n"
    "                          which must be given with it\n"
    "  -d, --datum D           tokyo (the default): the positions are on the Tokyo\n"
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
    "to -o is then left as it was.\n";

void print_help() {
    std::fputs(HELP_HEAD, stdout);
    for (const FormatInfo &f : FORMATS)
        std::printf(HELP_FORMAT_ROW, std::string(f.name).c_str(), std::string(f.what).c_str(),
                    &f == FORMATS ? " (the default)" : "");
    std::fputs(HELP_TAIL, stdout);
}

// An ISO 8601 offset, Z, ±HH, ±HHMM or ±HH:MM, from -12:00 to +14:00 as the
// world's clocks run.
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

// Long options without a letter of their own.
constexpr int TILES = 256;
constexpr int ATTRIBUTION = 257;
constexpr int GRID = 258;

// A list of names is read whole before the run; one this large is no list
// of track files, and an endless one (a device) ends here.
constexpr std::size_t MOST_LIST_BYTES = std::size_t{64} << 20;

// The names in a list of files: NUL-ended where it holds a NUL byte, as
// find -print0 and xargs -0 have them, else one a line (a CR before the
// line end dropped, as a list made on Windows has it); empty names are
// skipped. A name is a file's, "-" too, which is read as ./- so that it
// is not taken for standard input. False, with the problem, where the
// list cannot be read.
bool read_file_list(std::FILE *in, std::vector<std::string> &names, std::string &problem) {
    std::string text;
    char block[1 << 16];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) {
        if (text.size() + n > MOST_LIST_BYTES) {
            problem = "is over " + std::to_string(MOST_LIST_BYTES >> 20) +
                      " MiB, larger than any list of track files";
            return false;
        }
        text.append(block, n);
    }
    if (std::ferror(in)) {
        problem = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    const bool nul_ended = text.find('\0') != std::string::npos;
    const char end = nul_ended ? '\0' : '\n';
    for (std::size_t at = 0; at < text.size();) {
        std::size_t stop = std::min(text.find(end, at), text.size());
        std::string name = text.substr(at, stop - at);
        if (!nul_ended && !name.empty() && name.back() == '\r')
            name.pop_back();
        if (name == "-")
            name = "./-";
        if (!name.empty())
            names.push_back(std::move(name));
        at = stop + 1;
    }
    return true;
}

constexpr char GRID_FILE[] = "TKY2JGD.par";

// TKY2JGD.par where the XDG base directories put a user's data, then the
// system's: the first that opens, open, and its path; nullptr where none
// does.
std::FILE *find_grid(std::string &path) {
#ifdef _WIN32
    // Windows has no such directories: there --grid names the file.
    (void)path;
    return nullptr;
#else
    std::vector<std::string> folders;
    const char *home = std::getenv("HOME");
    const char *data_home = std::getenv("XDG_DATA_HOME");
    if (data_home != nullptr && data_home[0] == '/')
        folders.emplace_back(data_home);
    else if (home != nullptr && home[0] == '/')
        folders.push_back(std::string(home) + "/.local/share");
    const char *data_dirs = std::getenv("XDG_DATA_DIRS");
    std::string dirs =
        data_dirs != nullptr && data_dirs[0] != '\0' ? data_dirs : "/usr/local/share:/usr/share";
    for (std::size_t at = 0; at <= dirs.size();) {
        std::size_t end = std::min(dirs.find(':', at), dirs.size());
        // Relative entries are no base directory, and are ignored.
        if (end > at && dirs[at] == '/')
            folders.push_back(dirs.substr(at, end - at));
        at = end + 1;
    }
    for (const std::string &folder : folders) {
        path = folder + "/navlog/" + GRID_FILE;
        if (std::FILE *f = open_file(path, "rb"))
            return f;
    }
    return nullptr;
#endif
}

// Reads a grid named on the command line or found, from IN as it was
// opened (nullptr, errno set, where it did not open), and closes it; exits
// with a message for one that cannot be read.
void read_grid(const std::string &path, std::FILE *in, MeshGrid::Form form, MeshGrid &grid) {
    std::string problem;
    if (in == nullptr) {
        problem = std::strerror(errno);
    } else {
        // The form is named for a file that is not in it, not for one that
        // could not be read.
        if (!grid.read(in, form, problem) && !std::ferror(in))
            problem += form == MeshGrid::Form::Tky2jgd
                           ? " (TKY2JGD.par as GSI publishes it: two lines of heading, then "
                             "one line a node)"
                           : " (a PatchJGD file as GSI publishes it: 16 lines of heading, then "
                             "one line a node)";
        std::fclose(in);
    }
    if (!problem.empty()) {
        warn(stderr, "%s: %s; nothing written", shown(path).c_str(), problem.c_str());
        std::exit(1);
    }
}

// A file's name without its folder, for the documents.
std::string base_name(const std::string &path) {
    return clean_utf8(path.substr(folder_of(path).size()));
}

// A tile server's address for the map page: the page fetches its images
// from it, so only the web's own schemes. Leaflet fills {z}, {x}, {y}, {s}
// and {r}, and stops the page's script at any other placeholder, so each
// "{" must begin one of those. Returns what is wrong, or nothing.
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

// The file among the files that is the given file, if any.
const char *file_that_is(const FileIdentity &out, const std::vector<std::string> &files) {
    for (const std::string &f : files) {
        FileIdentity in;
        if (identity_of(f, in) && in == out)
            return f.c_str();
    }
    return nullptr;
}

// Whether all that went to standard output was written; a message says
// why not.
bool standard_output_written() {
    if (flushed_cleanly(stdout))
        return true;
    warn(stderr, "standard output: %s", std::strerror(errno));
    return false;
}

// Exports one named file; false when it was skipped. Standard input is
// read to its end the first time "-" is named, so a second "-" is refused
// rather than taken for an empty file.
bool export_named(const char *name, const ExportOptions &options, DocumentWriter &writer,
                  bool &stdin_read) {
    bool from_stdin = std::strcmp(name, "-") == 0;
    if (from_stdin && stdin_read) {
        warn(stderr, "-: standard input named again; it is read only once");
        return false;
    }
    stdin_read = stdin_read || from_stdin;
    std::FILE *in = from_stdin ? stdin : open_file(name, "rb");
    if (in == nullptr) {
        warn(stderr, "%s: %s", shown(name).c_str(), std::strerror(errno));
        return false;
    }
    // The reader takes the points in blocks of its own. Through the
    // stream's buffer, which the header leaves part full, each block would
    // take two reads.
    if (!from_stdin)
        std::setvbuf(in, nullptr, _IONBF, 0);
    bool ok = export_track(in, name, options, writer, stderr);
    if (!from_stdin)
        std::fclose(in);
    return ok;
}

int run(int argc, char *system_argv[]) {
#ifdef _WIN32
    // A console shows the text whatever its code page.
    navlog::console_windows::route(1, navlog::ConsoleBytes::Utf8);
    navlog::console_windows::route(2, navlog::ConsoleBytes::Utf8);
#endif
    std::vector<std::string> arguments = utf8_arguments(argc, system_argv);
    std::vector<char *> argv_utf8;
    for (std::string &a : arguments)
        argv_utf8.push_back(a.data());
    argv_utf8.push_back(nullptr);
    char **argv = argv_utf8.data();

    const FormatInfo *format = FORMATS;
    WriterOptions writer_options;
    std::vector<std::string> grids;
    bool tiles_given = false;
    bool attribution_given = false;
    ExportOptions options;
    const char *output = nullptr;
    const char *list = nullptr;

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
            format = find_format(optarg);
            if (format == nullptr)
                usage_error("unknown format '%s' (%s)", shown(optarg).c_str(),
                            format_names().c_str());
            break;
        case 'd':
            if (equal_ignoring_case(optarg, "tokyo"))
                options.tokyo_datum = true;
            else if (equal_ignoring_case(optarg, "wgs84"))
                options.tokyo_datum = false;
            else
                usage_error("unknown datum '%s' (tokyo or wgs84)", shown(optarg).c_str());
            break;
        case 'z':
            if (!parse_offset(optarg, options.utc_offset_minutes))
                usage_error("UTC offset '%s' is not Z, +HH, +HHMM or +HH:MM from -12:00 to +14:00",
                            shown(optarg).c_str());
            break;
        case 'o':
            output = std::strcmp(optarg, "-") == 0 ? nullptr : optarg;
            break;
        case TILES:
            if (std::string problem = tile_template_problem(optarg); !problem.empty())
                usage_error("tile address '%s' %s", shown(optarg).c_str(), problem.c_str());
            writer_options.tiles = optarg;
            tiles_given = true;
            break;
        case ATTRIBUTION:
            writer_options.attribution = clean_utf8(optarg);
            writer_options.attribution_link.clear();
            attribution_given = true;
            break;
        case GRID:
            if (grids.size() == 2)
                usage_error("at most two --grid: TKY2JGD.par, then a PatchJGD file");
            grids.emplace_back(optarg);
            break;
        case 'T':
            if (list != nullptr)
                usage_error("at most one --files-from");
            list = optarg;
            break;
        case 'h':
            print_help();
            return standard_output_written() ? 0 : 1;
        case 'V':
            std::printf("%s %s\n", PROGRAM, VERSION);
            return standard_output_written() ? 0 : 1;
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
    if ((tiles_given || attribution_given) && !format->base_map)
        usage_error("option '%s' is only for the formats with a base map: %s",
                    tiles_given ? "--tiles" : "--attribution", format_names(true).c_str());
    if (tiles_given && !attribution_given)
        usage_error("option '--tiles' needs '--attribution', the credit that the tile server's "
                    "terms ask for");
    if (attribution_given && !tiles_given)
        usage_error("option '--attribution' needs '--tiles': the GSI's tiles keep their credit");
    const bool grid_named = !grids.empty() && grids[0] != "none";
    if ((grid_named || grids.size() == 2) && !options.tokyo_datum)
        usage_error("option '--grid' is only for positions on the Tokyo datum (-d tokyo)");
    if (optind >= argc && list == nullptr)
        usage_error("no track file given");

    // The grids, read once for the run.
    MeshGrid grid, patch;
    std::vector<std::string> grid_paths;
    if (options.tokyo_datum) {
        std::string grid_path = grid_named ? grids[0] : "";
        std::FILE *grid_file = grid_named      ? open_file(grid_path, "rb")
                               : grids.empty() ? find_grid(grid_path)
                                               : nullptr;
        if (grid_file != nullptr || grid_named) {
            read_grid(grid_path, grid_file, MeshGrid::Form::Tky2jgd, grid);
            grid_paths.push_back(grid_path);
            options.grid = &grid;
            options.grid_name = base_name(grid_path);
            writer_options.transformation = "Tokyo datum to JGD2000 by GSI's grid " +
                                            options.grid_name +
                                            ", outside it to WGS 84 by EPSG:15484";
        }
        if (grids.size() == 2) {
            read_grid(grids[1], open_file(grids[1], "rb"), MeshGrid::Form::PatchJgd, patch);
            grid_paths.push_back(grids[1]);
            options.patch = &patch;
            writer_options.transformation += ", then by GSI's PatchJGD grid " + base_name(grids[1]);
        }
    } else {
        writer_options.transformation = "none: positions as recorded, on WGS 84";
    }
    options.distance = format->distance;

    // The files to export, each pattern expanded where no shell did it.
    std::vector<std::string> inputs;
    int status = 0;
    for (int i = optind; i < argc; ++i) {
        std::vector<std::string> files = files_named(argv[i]);
        if (files.empty()) {
            warn(stderr, "%s: %s", shown(argv[i]).c_str(), std::strerror(ENOENT));
            status = 1;
        }
        inputs.insert(inputs.end(), files.begin(), files.end());
    }
    // Standard input that holds the list holds no track.
    const bool list_from_stdin = list != nullptr && std::strcmp(list, "-") == 0;
    if (list != nullptr) {
        std::FILE *in = list_from_stdin ? stdin : open_file(list, "rb");
        std::string problem = in == nullptr ? std::strerror(errno) : "";
        const std::size_t before = inputs.size();
        if (in != nullptr && !read_file_list(in, inputs, problem))
            inputs.resize(before);
        if (in != nullptr && !list_from_stdin)
            std::fclose(in);
        const char *name = list_from_stdin ? "standard input" : list;
        if (!problem.empty()) {
            warn(stderr, "%s: %s; nothing written", shown(name).c_str(), problem.c_str());
            return 1;
        }
        if (inputs.size() == before) {
            warn(stderr, "%s: names no file", shown(name).c_str());
            status = 1;
        }
    }

    OutputFile file;
    std::FILE *out = stdout;
    const bool opened = output == nullptr || file.open(output);
    // The file that the document replaces or goes to is no input and no
    // grid: checked on that very file, once it is open, and on standard
    // output too. An input that may not be written is named as the input
    // it is.
    FileIdentity target;
    if (output != nullptr ? file.replaces(target) : identity_of_standard_output(target)) {
        const char *input = file_that_is(target, inputs);
        const char *grid_file = input == nullptr ? file_that_is(target, grid_paths) : nullptr;
        if (input != nullptr || grid_file != nullptr) {
            file.discard();
            warn(stderr, "%s: is the %s %s as well; nothing written",
                 output != nullptr ? shown(output).c_str() : "standard output",
                 input != nullptr ? "input" : "grid",
                 shown(input != nullptr ? input : grid_file).c_str());
            return 1;
        }
    }
    if (!opened) {
        warn(stderr, "%s: %s", shown(output).c_str(), file.problem().c_str());
        return 1;
    }
    if (output != nullptr)
        out = file.stream();

    // The document goes out in large pieces, not in the 4 KiB of a file's
    // default buffer.
    static char buffer[1 << 16];
    std::setvbuf(out, buffer, _IOFBF, sizeof buffer);

    int lost = 0;
    {
        writer_options.creator = std::string(PROGRAM) + " " + VERSION;
        if (inputs.size() == 1)
            writer_options.title =
                clean_utf8(file_stem(inputs[0] == "-" ? "stdin" : inputs[0])) + " - navlog-export";
        auto writer = format->make(out, writer_options);
        bool stdin_read = list_from_stdin;
        for (const std::string &file : inputs)
            if (!export_named(file.c_str(), options, *writer, stdin_read))
                status = 1;
        writer->end();
        lost = writer->lost();
        if (std::string warning = writer->warning(); !warning.empty())
            warn(stderr, "%s", warning.c_str());
    }
    if (lost != 0) {
        warn(stderr, "a temporary file that held part of the document failed: %s",
             std::strerror(lost));
        status = 1;
    }

    if (output == nullptr) {
        if (!standard_output_written())
            status = 1;
    } else if (status != 0) {
        file.discard();
        warn(stderr, "%s: nothing written, since %s", shown(output).c_str(),
             lost != 0 ? "the document is incomplete" : "not every file could be exported");
    } else if (!file.commit()) {
        warn(stderr, "%s: %s", shown(output).c_str(), file.problem().c_str());
        status = 1;
    }
    return status;
}

}  // namespace

// Memory that runs out ends the run with a word, as any failure does: the
// output file is left as it was, as the unwinding discards it.
int main(int argc, char *argv[]) {
    ready_standard_streams();
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc &) {
        std::fflush(stdout);
        warn(stderr, "out of memory; the document is incomplete, and a file given to -o is left "
                     "as it was");
        return 1;
    } catch (const std::exception &e) {
        // Nothing else is thrown, but a library may: the run still ends
        // with a word.
        std::fflush(stdout);
        warn(stderr, "%s; the document is incomplete, and a file given to -o is left as it was",
             e.what());
        return 1;
    }
}
