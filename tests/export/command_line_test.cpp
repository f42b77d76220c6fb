// navlog-export's command line read into a run's settings, and the checks
// of the values that it takes.

#include <getopt.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.hpp"

namespace navlog::exporter {
namespace {

CommandLine read(std::vector<std::string> args) {
    args.insert(args.begin(), "navlog-export");
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    optind = 0;  // getopt starts afresh
    return read_command_line(static_cast<int>(args.size()), argv.data());
}

TEST(CommandLine, TakesEachOptionIntoTheRunsSettings) {
    CommandLine line = read({"-f", "KML", "-d", "wgs84", "-z", "-03:30", "-o", "out.kml", "-T",
                             "list", "a.trk", "--", "-b.trk"});
    EXPECT_EQ(line.format->name, "kml");
    EXPECT_FALSE(line.options.tokyo_datum);
    EXPECT_EQ(line.options.utc_offset_minutes, -210);
    EXPECT_EQ(line.output, "out.kml");
    EXPECT_EQ(line.list, "list");
    EXPECT_EQ(line.files, (std::vector<std::string>{"a.trk", "-b.trk"}));

    line = read({"--format=html", "--tiles", "https://t.example/{z}/{x}/{y}.png", "--attribution",
                 "T", "--grid", "g.par", "--grid", "p.par", "-o", "-", "-"});
    EXPECT_EQ(line.format->name, "html");
    EXPECT_EQ(line.writer.tiles, "https://t.example/{z}/{x}/{y}.png");
    EXPECT_EQ(line.writer.attribution, "T");
    EXPECT_EQ(line.writer.attribution_link, "");
    EXPECT_TRUE(line.writer.more_base_maps.empty()) << "--tiles is the only base map";
    EXPECT_EQ(line.grids, (std::vector<std::string>{"g.par", "p.par"}));
    EXPECT_FALSE(line.output) << "-o - is standard output";
    EXPECT_EQ(line.files, std::vector<std::string>{"-"});

    line = read({"d.trk"});
    EXPECT_EQ(line.format, FORMATS) << "the first format is the default";
    EXPECT_TRUE(line.options.tokyo_datum);
    EXPECT_EQ(line.options.utc_offset_minutes, 9 * 60);
    EXPECT_EQ(line.writer.tiles, WriterOptions{}.tiles);
    EXPECT_EQ(line.writer.more_base_maps.size(), 2u) << "the GSI's pale map and photographs";
}

// A wrong command line ends the run with status 2 and a hint.
TEST(CommandLineDeathTest, EndsARunWithAWrongLine) {
    EXPECT_EXIT(read({"-f", "nope", "d.trk"}), testing::ExitedWithCode(2), "unknown format");
    EXPECT_EXIT(read({}), testing::ExitedWithCode(2), "no track file given");
}

TEST(CommandLine, ReadsAnOffsetOfEveryForm) {
    const struct {
        const char *text;
        bool ok;
        int minutes;
    } offsets[] = {
        {"Z", true, 0},         {"+09", true, 540},     {"+0930", true, 570},
        {"+09:30", true, 570},  {"-03:30", true, -210}, {"+14:00", true, 840},
        {"-12:00", true, -720}, {"+14:01", false, 0},   {"-1201", false, 0},
        {"+09:60", false, 0},   {"+9", false, 0},       {"09:00", false, 0},
        {"+09:3", false, 0},    {"+0930x", false, 0},   {"JST", false, 0},
        {"", false, 0},
    };
    for (const auto &o : offsets) {
        int minutes = 12345;
        EXPECT_EQ(parse_offset(o.text, minutes), o.ok) << o.text;
        if (o.ok) {
            EXPECT_EQ(minutes, o.minutes) << o.text;
        }
    }
}

TEST(CommandLine, ChecksATileAddress) {
    const struct {
        const char *address, *problem;
    } addresses[] = {
        {"https://t.example/{z}/{x}/{y}.png", ""},
        {"http://{s}.t.example/{z}/{x}/{y}{r}.png", ""},
        {"file:///tiles/{z}/{x}/{y}.png", "is no http:// or https:// address"},
        {"javascript:alert(1)//{z}{x}{y}", "is no http:// or https:// address"},
        {"https://t.example/{z}/{x}.png", "lacks one of {z}, {x} and {y}"},
        {"https://t.example/{z}/{x}/{y}/{q}.png",
         "holds '{q}', which the map page cannot fill: only {z}, {x}, {y}, {s} and {r}"},
        {"https://t.example/{z}/{x}/{y}{", "holds '{', which the map page cannot fill: only "
                                           "{z}, {x}, {y}, {s} and {r}"},
    };
    for (const auto &a : addresses)
        EXPECT_EQ(tile_template_problem(a.address), a.problem) << a.address;
}

}  // namespace
}  // namespace navlog::exporter
