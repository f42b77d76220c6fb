// End-to-end: navlog-export's command line, as a user types it: options,
// their values and errors, the help, patterns and lists of names.

#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run_support.hpp"
#include "support.hpp"

namespace navlog::export_run {
namespace {

std::vector<Case> command_line_cases() {
    std::vector<Case> rows = {
        // The command line.
        {"no file", {"-f", "csv"}, {}, "", "navlog-export: no track file given" + HINT, 2},
        {"an unknown long option",
         {"--bogus", "d.trk"},
         d_trk,
         "",
         "navlog-export: unknown option '--bogus'" + HINT,
         2},
        {"an unknown short option",
         {"-x", "d.trk"},
         d_trk,
         "",
         "navlog-export: unknown option '-x'" + HINT,
         2},
        {"an unknown short option that is a control character",
         {"-\x1b", "d.trk"},
         d_trk,
         "",
         "navlog-export: unknown option '-\uFFFD'" + HINT,
         2},
        {"an unknown short option that is no UTF-8",
         {"-\xff", "d.trk"},
         d_trk,
         "",
         "navlog-export: unknown option '-\uFFFD'" + HINT,
         2},
        {"an option without its value",
         {"d.trk", "-f"},
         d_trk,
         "",
         "navlog-export: option '-f' needs a value" + HINT,
         2},
        {"an unknown format",
         {"-f", "xml", "d.trk"},
         d_trk,
         "",
         "navlog-export: unknown format 'xml' (" + FORMAT_LIST + ")" + HINT,
         2},
        {"an unknown datum",
         {"-d", "wgs72", "d.trk"},
         d_trk,
         "",
         "navlog-export: unknown datum 'wgs72' (tokyo or wgs84)" + HINT,
         2},
        {"a format and a datum in capitals",
         {"-f", "CSV", "-d", "WGS84", "d.trk"},
         d_trk,
         CSV,
         "",
         0},
        {"a tile address with a placeholder that the page cannot fill",
         {"-f", "html", "--tiles", "https://t.example/{z}/{x}/{y}.png?key={apikey}",
          "--attribution", "T", "d.trk"},
         d_trk,
         "",
         "navlog-export: tile address 'https://t.example/{z}/{x}/{y}.png?key={apikey}' holds "
         "'{apikey}', which the map page cannot fill: only {z}, {x}, {y}, {s} and {r}" +
             HINT,
         2},
        {"a tile address with a brace left open",
         {"-f", "html", "--tiles", "https://t.example/{z}/{x}/{y", "--attribution", "T", "d.trk"},
         d_trk,
         "",
         "navlog-export: tile address 'https://t.example/{z}/{x}/{y' holds '{y', which the map "
         "page cannot fill: only {z}, {x}, {y}, {s} and {r}" +
             HINT,
         2},
        {"a tile address without {y}",
         {"-f", "html", "--tiles", "https://{s}.t.example/{z}/{x}{r}.png", "--attribution", "T",
          "d.trk"},
         d_trk,
         "",
         "navlog-export: tile address 'https://{s}.t.example/{z}/{x}{r}.png' lacks one of {z}, "
         "{x} and {y}" +
             HINT,
         2},
        {"a tile address that is no web address",
         {"-f", "html", "--tiles", "file:///tiles/{z}/{x}/{y}.png", "--attribution", "T", "d.trk"},
         d_trk,
         "",
         "navlog-export: tile address 'file:///tiles/{z}/{x}/{y}.png' is no http:// or https:// "
         "address" +
             HINT,
         2},
        {"--tiles without its credit",
         {"-f", "html", "--tiles", "https://t.example/{z}/{x}/{y}.png", "d.trk"},
         d_trk,
         "",
         "navlog-export: option '--tiles' needs '--attribution', the credit that the tile "
         "server's terms ask for" +
             HINT,
         2},
        {"--attribution without --tiles",
         {"-f", "html", "--attribution", "T", "d.trk"},
         d_trk,
         "",
         "navlog-export: option '--attribution' needs '--tiles': the GSI's tiles keep their "
         "credit" +
             HINT,
         2},
        {"--tiles for a format without a base map",
         {"--tiles", "https://t.example/{z}/{x}/{y}.png", "--attribution", "T", "d.trk"},
         d_trk,
         "",
         "navlog-export: option '--tiles' is only for the formats with a base map: html" + HINT,
         2},
        {"--attribution for a format without a base map",
         {"-f", "summary", "--attribution", "T", "d.trk"},
         d_trk,
         "",
         "navlog-export: option '--attribution' is only for the formats with a base map: html" +
             HINT,
         2},
        {"a UTC offset as Z",
         {"-z", "Z", "-f", "kml", "n.trk"},
         {{"n.trk", drive(0).bytes()}},
         kml_without_points("皇居", "2003-05-18T10:15:30+00:00", "n - navlog-export"),
         "",
         0},
        {"a UTC offset as +HH",
         {"-z", "+09", "-f", "kml", "n.trk"},
         {{"n.trk", drive(0).bytes()}},
         kml_without_points("皇居", "2003-05-18T10:15:30+09:00", "n - navlog-export"),
         "",
         0},
        {"a UTC offset as -HHMM",
         {"-z", "-0330", "-f", "kml", "n.trk"},
         {{"n.trk", drive(0).bytes()}},
         kml_without_points("皇居", "2003-05-18T10:15:30-03:30", "n - navlog-export"),
         "",
         0},
        {"--help with a value",
         {"--help=x"},
         {},
         "",
         "navlog-export: option '--help' takes no value" + HINT,
         2},
        {"--version with a value",
         {"--version=1"},
         {},
         "",
         "navlog-export: option '--version' takes no value" + HINT,
         2},
        {"an option's value is cleaned for the terminal",
         {"-f", "x\x1B[31m", "d.trk"},
         d_trk,
         "",
         "navlog-export: unknown format 'x[31m' (" + FORMAT_LIST + ")" + HINT,
         2},
        {"the version", {"--version"}, {}, CREATOR + "\n", "", 0},
        // Every run that ends with status 1 says why.
        {"the help to a full disk",
         {"--help"},
         {},
         "",
         "navlog-export: standard output: No space left on device\n",
         1,
         {},
         Stdout::DevFull},
        {"the version to a full disk",
         {"--version"},
         {},
         "",
         "navlog-export: standard output: No space left on device\n",
         1,
         {},
         Stdout::DevFull},
        {"a Japanese file name",
         {"-f", "csv", "-d", "wgs84", "皇居一周.trk"},
         {{"皇居一周.trk", drive(1).bytes()}},
         CSV_HEAD + "皇居一周.trk,1,35.6750000,139.7750000,1\r\n",
         "",
         0},
        {"after --, a name that looks like an option",
         {"-f", "csv", "-d", "wgs84", "--", "-f"},
         {{"-f", drive(1).bytes()}},
         CSV_HEAD + "-f,1,35.6750000,139.7750000,1\r\n",
         "",
         0},
        // Names from a list, after those of the command line.
        {"a list, one name a line",
         {"-f", "csv", "-d", "wgs84", "-T", "list", "one.trk"},
         {{"one.trk", drive(1).bytes()}, {"d.trk", d}, {"list", "d.trk\r\n\n"}},
         CSV_HEAD + "one.trk,1,35.6750000,139.7750000,1\r\nd.trk,1,35.6750000,139.7750000,2\r\n"
                    "d.trk,2,35.6875000,139.7875000,2\r\n",
         "",
         0},
        // A name with a line feed where the system has such names.
        {"a list of NUL-ended names on standard input",
         {"-f", "csv", "-d", "wgs84", "--files-from", "-"},
         {{listed, drive(1).bytes()}, {"-", d}},
         CSV_HEAD + listed_in_csv +
             ",1,35.6750000,139.7750000,1\r\n./-,1,35.6750000,139.7750000,2\r\n"
             "./-,2,35.6875000,139.7875000,2\r\n",
         "",
         0,
         with_stdin(listed + '\0' + "-" + '\0')},
        {"a list on standard input, and standard input named",
         {"-f", "csv", "-d", "wgs84", "-T", "-", "-"},
         {{"d.trk", d}},
         CSV_HEAD + "d.trk,1,35.6750000,139.7750000,1\r\nd.trk,2,35.6875000,139.7875000,1\r\n",
         "navlog-export: -: standard input named again; it is read only once\n",
         1,
         with_stdin("d.trk\n")},
        {"a list that names no file",
         {"-f", "csv", "-T", "list"},
         {{"list", "\n\r\n"}},
         CSV_HEAD,
         "navlog-export: list: names no file\n",
         1},
        {"a list that does not open",
         {"-f", "csv", "-T", "list", "-o", "out.csv", "d.trk"},
         {{"d.trk", d}},
         "",
         "navlog-export: list: No such file or directory; nothing written\n",
         1,
         {},
         Stdout::File,
         {{"d.trk", d}}},
        {"two lists",
         {"-T", "a", "-T", "b"},
         {},
         "",
         "navlog-export: at most one --files-from" + HINT,
         2},
        {"a link is followed and stays a link",
         {"-d", "wgs84", "-o", "out.gpx", "d.trk"},
         {{"d.trk", d}, {"real.gpx", "old"}},
         "",
         "",
         0,
         {},
         Stdout::File,
         {{"d.trk", d}, {"real.gpx", GPX}},
         {{"out.gpx", "real.gpx"}}},
    };
    // Offsets that are none, by their shape or their range.
    const std::pair<const char *, const char *> wrong_offsets[] = {
        {"a UTC offset out of range", "+15:00"},
        {"a UTC offset of four digits out of range", "-1201"},
        {"a UTC offset whose minutes pass the hour", "+09:60"},
        {"a UTC offset as a zone's name", "JST"},
        {"a UTC offset of one digit", "+9"},
        {"a UTC offset without its sign", "09:00"},
        {"a UTC offset with one digit of minutes", "+09:3"},
        {"a UTC offset with more after it", "+0930x"},
    };
    for (const auto &[name, offset] : wrong_offsets)
        rows.push_back({name,
                        {"-z", offset, "d.trk"},
                        d_trk,
                        "",
                        "navlog-export: UTC offset '" + std::string(offset) +
                            "' is not Z, +HH, +HHMM or +HH:MM from -12:00 to +14:00" + HINT,
                        2});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(CommandLine, ExportCase, testing::ValuesIn(command_line_cases()),
                         test::ByRowName());

TEST_F(ExportRun, HelpGoesToStandardOutput) {
    Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_, {"--help"}, Stdout::File);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: navlog-export [OPTIONS] FILE...\n", 0), 0u);
    EXPECT_EQ(r.err, "");
    // Within a terminal of 80 columns: each character one column wide.
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(
            std::count_if(line.begin(), line.end(),
                          [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }),
            80)
            << line;
}

// Windows has no shell that expands a pattern: there the exporter does it
// as a Unix shell would. Elsewhere a pattern that reaches the program is a
// name like any other. Windows' own search matches c.trkx to "*.trk" by
// its short 8.3 name, which ends in .TRK and which no user sees.
TEST_F(ExportRun, ExpandsPatternsWhereNoShellDoes) {
    const std::string one = drive(1).bytes();
    for (const char *name : {"b.trk", "A.TRK", "c.txt", "c.trkx", ".hidden.trk", "sub/x.trk"})
        test::write_file(dir_ / name, one);
    Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_,
                                 {"-f", "csv", "-d", "wgs84", "*.trk", "sub/?.trk*", "none*.trk"},
                                 Stdout::File);
    EXPECT_EQ(r.status, 1);
    if (test::ON_WINDOWS) {
        EXPECT_EQ(r.out, CSV_HEAD + "A.TRK,1,35.6750000,139.7750000,1\r\n"
                                    "b.trk,1,35.6750000,139.7750000,2\r\n"
                                    "sub/x.trk,1,35.6750000,139.7750000,3\r\n");
        EXPECT_EQ(r.err, test::with_line_ends("navlog-export: none*.trk: No such file or "
                                              "directory\n"));
    } else {
        EXPECT_EQ(r.out, CSV_HEAD);
        EXPECT_EQ(r.err, "navlog-export: *.trk: No such file or directory\n"
                         "navlog-export: sub/?.trk*: No such file or directory\n"
                         "navlog-export: none*.trk: No such file or directory\n");
    }
}

// The manual page and --help are written apart: every option of the help,
// its short letter and its value's name, stand in the manual's OPTIONS,
// and so does each default that the help gives.
TEST_F(ExportRun, TheManualPageHasEveryOptionOfTheHelp) {
    Result help = test::run_program(NAVLOG_EXPORT_PATH, dir_, {"--help"}, Stdout::File);
    const std::string page = test::read_file(NAVLOG_MANUAL_PAGE);
    // The manual's option heads, each the line after a .TP, as groff has
    // them: "\-" for "-".
    std::vector<std::string> heads;
    std::istringstream lines(page);
    for (std::string line, before; std::getline(lines, line); before = line)
        if (before == ".TP" && line.find("\\-\\-") != std::string::npos)
            heads.push_back(line);
    auto escaped = [](std::string text) {
        for (std::size_t at = 0; (at = text.find('-', at)) != std::string::npos; at += 2)
            text.insert(at, "\\");
        return text;
    };
    // The first word of a text, up to a space or one of the stops.
    auto word = [](const std::string &text, std::size_t at, const char *stops = " ") {
        return text.substr(at, text.find_first_of(stops, at) - at);
    };
    std::size_t options = 0;
    std::istringstream help_lines(help.out);
    for (std::string line; std::getline(help_lines, line);) {
        // "  -f, --format FORMAT ..." or "      --tiles URL ...".
        std::string short_name;
        if (line.rfind("  -", 0) == 0 && line.size() > 6 && line.compare(4, 2, ", ") == 0)
            short_name = line.substr(2, 2);
        if ((!short_name.empty() || line.rfind("      --", 0) == 0) &&
            line.compare(6, 2, "--") == 0) {
            ++options;
            const std::string long_name = word(line, 6);
            std::string value = word(line, 7 + long_name.size());
            if (value.empty() || !std::all_of(value.begin(), value.end(),
                                              [](char c) { return c >= 'A' && c <= 'Z'; }))
                value.clear();
            const std::string want = escaped(long_name);
            auto head = std::find_if(heads.begin(), heads.end(), [&](const std::string &h) {
                std::size_t at = h.find(want);
                return at != std::string::npos &&
                       (at + want.size() == h.size() ||
                        std::string(" =\"").find(h[at + want.size()]) != std::string::npos);
            });
            ASSERT_NE(head, heads.end()) << long_name << " is not in the manual's OPTIONS";
            if (!short_name.empty()) {
                EXPECT_NE(head->find(escaped(short_name)), std::string::npos) << *head;
            }
            std::transform(value.begin(), value.end(), value.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            EXPECT_NE(head->find(value), std::string::npos) << *head << " names no " << value;
        }
        // "(default +09:00)", or a value at the column of descriptions that
        // the line calls the default.
        if (std::size_t at = line.find("(default"); at != std::string::npos) {
            at += 8;
            at = line.find_first_not_of(": ", at);
            std::string value = word(line, at, " ,;)");
            EXPECT_NE(page.find(value), std::string::npos) << "the default " << value;
        }
        if (line.size() > 26 && line.find("(the default)") != std::string::npos) {
            std::string value = word(line, 26);
            EXPECT_NE(page.find(".B " + value), std::string::npos) << "the default " << value;
        }
    }
    EXPECT_GE(options, 10u) << help.out;
}

}  // namespace
}  // namespace navlog::export_run
