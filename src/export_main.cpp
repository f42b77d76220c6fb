// navlog-export: writes the journeys of car-navigation track files as one
// map document (GPX, KML, GeoJSON or CSV), in WGS 84.

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "export.hpp"
#include "export_output.hpp"
#include "export_reader.hpp"

namespace {

using namespace navlog::exporter;

constexpr char PROGRAM[] = "navlog-export";
// NAVLOG_VERSION has to expand to a string literal, since it initialises a char array.
constexpr char VERSION[] = NAVLOG_VERSION;

constexpr char HELP[] =
    "Usage: navlog-export [OPTIONS] FILE...\n"
    "Writes the journeys recorded in car-navigation track files as one map\n"
    "document, one track for each FILE (\"-\" reads standard input).\n"
    "\n"
    "  -f, --format FMT        gpx (the default), kml, geojson or csv\n"
    "  -d, --datum D           tokyo (the default): the positions are on the Tokyo\n"
    "                          datum and are converted to WGS 84; wgs84: taken as\n"
    "                          they are\n"
    "  -z, --utc-offset +HH:MM offset from UTC of the unit's clock (default +09:00)\n"
    "  -o, --output FILE       write to FILE, replacing it only once the whole\n"
    "                          document is written\n"
    "  -h, --help              show this help and exit\n"
    "  -V, --version           show the version and exit\n"
    "\n"
    "Exit status: 0 when every file was exported, 1 when a file was skipped or\n"
    "the document could not be written, 2 for a wrong command line.\n";

// Ends the process with status 2, so code after a call may take the value as good, and the option
// cases that end in a call need no break.
[[noreturn]] void usage_error(const std::string &what) {
    std::fprintf(stderr, "%s: %s; try '%s --help'\n", PROGRAM, what.c_str(), PROGRAM);
    std::exit(2);
}

// Matches the exact lower-case names only; on false, format keeps the value it had.
bool parse_format(std::string_view s, Format &format) {
    if (s == "gpx")
        format = Format::Gpx;
    else if (s == "kml")
        format = Format::Kml;
    else if (s == "geojson")
        format = Format::GeoJson;
    else if (s == "csv")
        format = Format::Csv;
    else
        return false;
    return true;
}

// ±HH:MM, from -12:00 to +14:00 as the world's clocks run.
bool parse_offset(std::string_view s, int &minutes) {
    // Reads s[i] unchecked, so the size test has to come first in the condition below.
    auto digit = [&](std::size_t i) { return s[i] >= '0' && s[i] <= '9'; };
    if (s.size() != 6 || (s[0] != '+' && s[0] != '-') || !digit(1) || !digit(2) || s[3] != ':' ||
        !digit(4) || !digit(5))
        return false;
    int hours = (s[1] - '0') * 10 + (s[2] - '0');
    int mins = (s[4] - '0') * 10 + (s[5] - '0');
    // The limit depends on the sign: +14:00 is 840 minutes and passes, +14:01 is refused, and
    // -12:00, 720 minutes behind UTC, is the lowest.
    if (mins > 59 || hours * 60 + mins > (s[0] == '+' ? 14 * 60 : 12 * 60))
        return false;
    // The sign goes on the whole sum, so -03:30 gives -(3 * 60 + 30) = -210, not -180 + 30.
    minutes = (s[0] == '-' ? -1 : 1) * (hours * 60 + mins);
    return true;
}

// Exports one named file; false when it was skipped.
bool export_named(const char *name, const ExportOptions &options, DocumentWriter &writer) {
    bool from_stdin = std::strcmp(name, "-") == 0;
    std::FILE *in = from_stdin ? stdin : std::fopen(name, "rb");
    // A file that cannot be opened is reported and skipped; main goes on with the next one.
    if (in == nullptr) {
        std::fprintf(stderr, "%s: %s: %s\n", PROGRAM, clean_utf8(name).c_str(),
                     std::strerror(errno));
        return false;
    }
    bool ok = export_track(in, name, options, writer, stderr);
    // Standard input was not opened here, so it is left open.
    if (!from_stdin)
        std::fclose(in);
    return ok;
}

}  // namespace

int main(int argc, char *argv[]) {
    Format format = Format::Gpx;
    ExportOptions options;
    const char *output = nullptr;

    static const option LONG_OPTIONS[] = {
        {"format", required_argument, nullptr, 'f'},
        {"datum", required_argument, nullptr, 'd'},
        {"utc-offset", required_argument, nullptr, 'z'},
        {"output", required_argument, nullptr, 'o'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    // getopt's own messages are switched off because the cases below print theirs; the colon that
    // begins the option string makes a missing value come back as ':' rather than '?'.
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, ":f:d:z:o:hV", LONG_OPTIONS, nullptr)) != -1) {
        switch (c) {
        case 'f':
            if (!parse_format(optarg, format))
                usage_error(std::string("unknown format '") + optarg +
                            "' (gpx, kml, geojson or csv)");
            break;
        case 'd':
            if (std::strcmp(optarg, "tokyo") == 0)
                options.tokyo_datum = true;
            else if (std::strcmp(optarg, "wgs84") == 0)
                options.tokyo_datum = false;
            else
                usage_error(std::string("unknown datum '") + optarg + "' (tokyo or wgs84)");
            break;
        case 'z':
            if (!parse_offset(optarg, options.utc_offset_minutes))
                usage_error(std::string("UTC offset '") + optarg +
                            "' is not +HH:MM from -12:00 to +14:00");
            break;
        case 'o':
            output = optarg;
            break;
        case 'h':
            std::fputs(HELP, stdout);
            // Help that could not be written in full, say to a full disk, ends with status 1.
            return flushed_cleanly(stdout) ? 0 : 1;
        case 'V':
            std::printf("%s %s\n", PROGRAM, VERSION);
            return flushed_cleanly(stdout) ? 0 : 1;
        case ':':
            // A value is missing only when no word follows the option, so optind is already past
            // it and the word before is the option.
            usage_error(std::string("option '") + clean_utf8(argv[optind - 1]) + "' needs a value");
        default:
            // optopt holds the letter of an unknown short option and is 0 for an unknown long one,
            // for which the whole word is shown.
            usage_error(std::string("unknown option '") +
                        (optopt != 0 ? std::string("-") + static_cast<char>(optopt)
                                     : clean_utf8(argv[optind - 1])) +
                        "'");
        }
    }
    // Checked before the output is opened, so a wrong command line leaves the output file alone.
    if (optind >= argc)
        usage_error("no track file given");

    // Declared outside the writer's block so that it outlives the writer, which writes to its
    // stream.
    OutputFile file;
    std::FILE *out = stdout;
    if (output != nullptr) {
        if (!file.open(output)) {
            std::fprintf(stderr, "%s: %s: %s\n", PROGRAM, clean_utf8(output).c_str(),
                         std::strerror(errno));
            return 1;
        }
        out = file.stream();
    }

    int status = 0;
    {
        // The writer starts writing as it is made, so the stream must be open by now. The block
        // destroys it before commit() closes that stream.
        auto writer = make_writer(format, out, std::string(PROGRAM) + " " + VERSION);
        // A skipped file sets the status but stops nothing: the files after it are still exported
        // and the document is still put in place.
        for (int i = optind; i < argc; ++i)
            if (!export_named(argv[i], options, *writer))
                status = 1;
        writer->end();
    }

    bool written = output != nullptr ? file.commit() : flushed_cleanly(stdout);
    if (!written) {
        std::fprintf(stderr, "%s: %s: %s\n", PROGRAM,
                     output != nullptr ? clean_utf8(output).c_str() : "standard output",
                     std::strerror(errno));
        status = 1;
    }
    return status;
}
