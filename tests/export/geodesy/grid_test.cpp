// GSI's correction grids: mesh codes read across the boundaries where
// their digits carry, the corrections interpolated as PROJ's hgridshift
// interpolates the same nodes, and files that are no grid refused.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "geodesy/grid.hpp"
#include "support.hpp"
#include "track.hpp"

namespace navlog::exporter {
namespace {

// A node by its latitude index i (lat * 120) and longitude index j (lon *
// 80), and its corrections in arc-seconds.
struct Node {
    int i, j;
    double north, east;
};

// The node's mesh code, digit group by digit group.
std::string mesh_code(int i, int j) {
    char code[80];
    std::snprintf(code, sizeof code, "%02d%02d%d%d%d%d", i / 80, j / 80 - 100, i % 80 / 10,
                  j % 80 / 10, i % 10, j % 10);
    return code;
}

std::string par_text(const std::vector<Node> &nodes, int heading) {
    std::string text;
    for (int k = 0; k < heading; ++k)
        text += k == 0 ? "JGD2000-TokyoDatum Ver.2.1.2\r\n" : "MeshCode   dB(sec)   dL(sec)\r\n";
    for (const Node &n : nodes) {
        char line[160];
        std::snprintf(line, sizeof line, "%s %10.5f %10.5f\r\n", mesh_code(n.i, n.j).c_str(),
                      n.north, n.east);
        text += line;
    }
    return text;
}

// Nine nodes around 36 N 140 E, where the first-order mesh codes change
// in both digit groups and the digits within carry too, and
// corrections that vary from node to node.
std::vector<Node> corner_nodes() {
    std::vector<Node> nodes;
    for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj)
            nodes.push_back({4320 + di, 11200 + dj, 11.49105 + 0.01375 * di - 0.00231 * dj * dj,
                             -11.80078 + 0.00813 * dj + 0.00406 * di * dj});
    return nodes;
}

MeshGrid grid_of(const std::string &text, MeshGrid::Form form) {
    MeshGrid grid;
    std::FILE *in = test::stream_over(text);
    std::string problem;
    EXPECT_TRUE(grid.read(in, form, problem)) << problem;
    std::fclose(in);
    return grid;
}

const Node &node_at(const std::vector<Node> &nodes, int i, int j) {
    for (const Node &n : nodes)
        if (n.i == i && n.j == j)
            return n;
    ADD_FAILURE() << "no node " << i << " " << j;
    return nodes.front();
}

TEST(MeshGrid, ReadsMeshCodesWhereTheirDigitsCarry) {
    EXPECT_EQ(mesh_code(4319, 11199), "53397799");
    EXPECT_EQ(mesh_code(4319, 11200), "53407090");
    EXPECT_EQ(mesh_code(4320, 11199), "54390709");
    EXPECT_EQ(mesh_code(4320, 11200), "54400000");
    std::vector<Node> nodes = corner_nodes();
    MeshGrid grid = grid_of(par_text(nodes, 2), MeshGrid::Form::Tky2jgd);
    EXPECT_EQ(grid.nodes(), 9u);
    // On each node of the block's four cells, and inside each cell at a
    // quarter and three quarters.
    for (int i = 4319; i <= 4320; ++i)
        for (int j = 11199; j <= 11200; ++j)
            for (std::pair<double, double> at :
                 {std::pair{0.0, 0.0}, std::pair{0.25, 0.75}, std::pair{0.5, 0.0}}) {
                const double t = at.first, u = at.second;
                const Node &a = node_at(nodes, i, j), &b = node_at(nodes, i, j + 1),
                           &c = node_at(nodes, i + 1, j), &d = node_at(nodes, i + 1, j + 1);
                auto mix = [&](double Node::*field) {
                    return (1 - t) * (1 - u) * a.*field + (1 - t) * u * b.*field +
                           t * (1 - u) * c.*field + t * u * d.*field;
                };
                MeshGrid::Correction got;
                ASSERT_TRUE(grid.correction_at({(j + u) / 80, (i + t) / 120}, got));
                EXPECT_NEAR(got.latitude, mix(&Node::north), 1e-9) << i << " " << j;
                EXPECT_NEAR(got.longitude, mix(&Node::east), 1e-9) << i << " " << j;
            }
}

// A TKY2JGD grid leaves a cell out where a corner is missing; a PatchJGD
// grid takes a missing node as no correction.
TEST(MeshGrid, ACellWithAMissingCorner) {
    const std::vector<Node> nodes = {
        {4320, 11200, 10, -10}, {4320, 11201, 10, -10}, {4321, 11200, 10, -10}};
    const Position middle{(11200 + 0.5) / 80, (4320 + 0.5) / 120};
    MeshGrid::Correction c;
    EXPECT_FALSE(grid_of(par_text(nodes, 2), MeshGrid::Form::Tky2jgd).correction_at(middle, c));
    ASSERT_TRUE(grid_of(par_text(nodes, 16), MeshGrid::Form::PatchJgd).correction_at(middle, c));
    EXPECT_NEAR(c.latitude, 7.5, 1e-12);
    EXPECT_NEAR(c.longitude, -7.5, 1e-12);
    EXPECT_FALSE(grid_of(par_text(nodes, 2), MeshGrid::Form::Tky2jgd).correction_at({139.5, -1}, c))
        << "south of the equator";
}

struct BadGrid {
    const char *name;
    std::string text;
    std::string problem;
};

void PrintTo(const BadGrid &c, std::ostream *os) {
    *os << c.name;
}

const std::string HEAD = "JGD2000-TokyoDatum Ver.2.1.2\nMeshCode dB(sec) dL(sec)\n";
const std::string EXPECTED = ": expected a mesh code of 8 digits and two corrections in "
                             "arc-seconds, as \"54401027   11.49105  -11.80078\", not \"";

class MeshGridRefuses : public testing::TestWithParam<BadGrid> {};

TEST_P(MeshGridRefuses, AFileThatIsNoGrid) {
    MeshGrid grid;
    std::FILE *in = test::stream_over(GetParam().text);
    std::string problem;
    EXPECT_FALSE(grid.read(in, MeshGrid::Form::Tky2jgd, problem));
    std::fclose(in);
    EXPECT_EQ(problem, GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    Files, MeshGridRefuses,
    testing::Values(
        BadGrid{"a mesh code of seven digits", HEAD + "5440102   11.49105  -11.80078\n",
                "line 3" + EXPECTED + "5440102   11.49105  -11.80078\""},
        BadGrid{"a mesh digit past 7", HEAD + "54401027 1 1\n54408027 1 1\n",
                "line 4" + EXPECTED + "54408027 1 1\""},
        BadGrid{"a correction that is no number", HEAD + "54401027   11.49105  -11.8OO78\n",
                "line 3" + EXPECTED + "54401027   11.49105  -11.8OO78\""},
        // The message drops the form feed, as it drops every control character.
        BadGrid{"a correction after a form feed", HEAD + "54401027 \f1 1\n",
                "line 3" + EXPECTED + "54401027 1 1\""},
        BadGrid{"a correction with a plus sign", HEAD + "54401027 +1 1\n",
                "line 3" + EXPECTED + "54401027 +1 1\""},
        BadGrid{"a hexadecimal correction", HEAD + "54401027 0x1p3 1\n",
                "line 3" + EXPECTED + "54401027 0x1p3 1\""},
        BadGrid{"a correction missing", HEAD + "54401027   11.49105\n",
                "line 3" + EXPECTED + "54401027   11.49105\""},
        BadGrid{"a field too many", HEAD + "54401027 1 2 3\n",
                "line 3" + EXPECTED + "54401027 1 2 3\""},
        // A line is looked at to its 256th byte; what lies beyond still
        // refuses it.
        BadGrid{"a field too many, far along its line",
                HEAD + "54401027 1 1" + std::string(300, ' ') + "2\n",
                "line 3" + EXPECTED + "54401027 1 1" + std::string(48, ' ') + "\""},
        BadGrid{"a node twice", HEAD + "54401027 1 1\n54401027 2 2\n",
                "holds the mesh code 54401027 twice"},
        BadGrid{"nothing after the heading", HEAD,
                "holds no mesh node after its 2 lines of heading"},
        BadGrid{"a track file",
                std::string("TRAC1.00\0\0\0\0\x20\x03\x05\x18", 16) + "\n\n\xEE\xEE\x01",
                "line 3" + EXPECTED + "\uFFFD\uFFFD\""},
        BadGrid{"a PatchJGD file, with its long heading",
                "JGD2000toJGD2011\nPatchJGD\n\n\n\n\n\n\n\n\n\n\n\n\n\nMeshCode dB dL\n"
                "54401027 1 1\n",
                "line 16" + EXPECTED + "MeshCode dB dL\""}),
    test::ByRowName());

// A grid far larger than one block of reading: lines that lie across
// blocks are read whole.
TEST(MeshGrid, ReadsEveryNodeOfALargeGrid) {
    std::vector<Node> nodes;
    for (int di = 0; di < 80; ++di)
        for (int dj = 0; dj < 80; ++dj)
            nodes.push_back({4280 + di, 11160 + dj, 0.00001 * (di * 80 + dj), -0.001 * dj});
    const std::string text = par_text(nodes, 2);
    ASSERT_GT(text.size(), 3u << 16);
    MeshGrid grid = grid_of(text, MeshGrid::Form::Tky2jgd);
    EXPECT_EQ(grid.nodes(), nodes.size());
    for (const Node &n : nodes) {
        if (n.i == 4280 + 79 || n.j == 11160 + 79)
            continue;  // the last cells have no corner beyond
        MeshGrid::Correction c;
        ASSERT_TRUE(grid.correction_at({n.j / 80.0, n.i / 120.0}, c)) << n.i << " " << n.j;
        EXPECT_NEAR(c.latitude, n.north, 1e-9) << n.i << " " << n.j;
        EXPECT_NEAR(c.longitude, n.east, 1e-9) << n.i << " " << n.j;
    }
}

// A file that is no grid is refused at its first wrong line, not read to
// its end: it may be anything, of any size.
TEST(MeshGrid, StopsAtTheFirstWrongLine) {
    const std::string text = HEAD + "not a node\n" + std::string(1 << 20, 'x');
    std::FILE *in = test::stream_over(text);
    MeshGrid grid;
    std::string problem;
    EXPECT_FALSE(grid.read(in, MeshGrid::Form::Tky2jgd, problem));
    EXPECT_EQ(problem, "line 3" + EXPECTED + "not a node\"");
    EXPECT_LT(std::ftell(in), 1 << 20);
    std::fclose(in);
}

// An endless file, as a device or a pipe can be, ends at a size that no
// grid has.
TEST(MeshGrid, RefusesMoreBytesThanAnyGrid) {
    std::FILE *in = test::stream_over(HEAD + std::string(64 << 20, ' '));
    MeshGrid grid;
    std::string problem;
    EXPECT_FALSE(grid.read(in, MeshGrid::Form::Tky2jgd, problem));
    EXPECT_EQ(problem, "is over 64 MiB, larger than any grid GSI publishes");
    std::fclose(in);
}

// NTv2, the format of PROJ's horizontal grids, holding the same nodes: an
// overview, one grid of whole cells from the south-east corner westward,
// row by row northward, shifts in arc-seconds with longitudes positive
// west, as float.
std::string ntv2_of(const std::vector<Node> &nodes, int south, int west, int rows, int columns) {
    std::string out;
    auto record = [&](const char *name, const void *value, std::size_t size) {
        char r[16] = {};
        std::memset(r, ' ', 8);
        std::memcpy(r, name, std::strlen(name));
        std::memcpy(r + 8, value, size);
        out.append(r, 16);
    };
    auto integer = [&](const char *name, std::int32_t v) { record(name, &v, sizeof v); };
    auto real = [&](const char *name, double v) { record(name, &v, sizeof v); };
    auto text = [&](const char *name, const char *v) { record(name, v, 8); };
    integer("NUM_OREC", 11);
    integer("NUM_SREC", 11);
    integer("NUM_FILE", 1);
    text("GS_TYPE", "SECONDS ");
    text("VERSION", "NTv2.0  ");
    text("SYSTEM_F", "TOKYO   ");
    text("SYSTEM_T", "JGD2000 ");
    real("MAJOR_F", 6377397.155);
    real("MINOR_F", 6356078.963);
    real("MAJOR_T", 6378137.0);
    real("MINOR_T", 6356752.314);
    text("SUB_NAME", "TEST    ");
    text("PARENT", "NONE    ");
    text("CREATED", "        ");
    text("UPDATED", "        ");
    real("S_LAT", south * 30.0);
    real("N_LAT", (south + rows - 1) * 30.0);
    real("E_LONG", -(west + columns - 1) * 45.0);
    real("W_LONG", -west * 45.0);
    real("LAT_INC", 30.0);
    real("LONG_INC", 45.0);
    integer("GS_COUNT", rows * columns);
    for (int r = 0; r < rows; ++r)
        for (int c = columns - 1; c >= 0; --c) {
            const Node &n = node_at(nodes, south + r, west + c);
            float shift[4] = {static_cast<float>(n.north), static_cast<float>(-n.east), 0, 0};
            out.append(reinterpret_cast<const char *>(shift), sizeof shift);
        }
    text("END", "        ");
    return out;
}

using GridAgainstProj = test::TempFolderTest;

// The positions of the points, moved by the grid of the nodes, against
// PROJ's hgridshift over the same nodes (as NTv2 holds them, in float), to
// 1e-9 degrees; every point must be moved by the grid. The nodes are the
// block of ROWS by COLUMNS from SOUTH, WEST.
void expect_as_hgridshift(const std::filesystem::path &dir, std::vector<Node> nodes, int south,
                          int west, int rows, int columns, const std::vector<TrackPoint> &points) {
    // The corrections as float has them, so that both sides start alike.
    for (Node &n : nodes) {
        n.north = static_cast<float>(n.north);
        n.east = static_cast<float>(n.east);
    }
    test::write_file(dir / "grid.gsb", ntv2_of(nodes, south, west, rows, columns));
    MeshGrid grid = grid_of(par_text(nodes, 2), MeshGrid::Form::Tky2jgd);
    ExportOptions options;
    options.grid = &grid;
    std::string input;
    for (const TrackPoint &p : points) {
        char line[160];
        std::snprintf(line, sizeof line, "%.15g %.15g 0 0\n", p.longitude / 28800.0,
                      p.latitude / 28800.0);
        input += line;
    }
    test::RunOptions run;
    run.stdin_bytes = input;
    test::Result cct = test::run_program(
        "cct", dir, {"-d", "12", "+proj=hgridshift", "+grids=" + (dir / "grid.gsb").string()},
        test::Stdout::File, run);
    if (cct.status == 127)
        GTEST_SKIP() << test::reader_missing("PROJ's cct");
    ASSERT_EQ(cct.status, 0) << cct.err;
    std::istringstream lines(cct.out);
    for (const TrackPoint &p : points) {
        double lon, lat, z, t;
        ASSERT_TRUE(lines >> lon >> lat >> z >> t) << cct.out.substr(0, 500);
        bool by_grid;
        Position moved = position_of(p, options, &by_grid);
        EXPECT_TRUE(by_grid) << p.latitude << " " << p.longitude;
        EXPECT_NEAR(moved.latitude, lat, 1e-9) << p.latitude << " " << p.longitude;
        EXPECT_NEAR(moved.longitude, lon, 1e-9) << p.latitude << " " << p.longitude;
    }
}

TEST_F(GridAgainstProj, MovesAsHgridshiftDoes) {
    std::mt19937 random(15484);
    std::uniform_int_distribution<std::uint32_t> latitude(4319 * 240, 4321 * 240 - 1);
    std::uniform_int_distribution<std::uint32_t> longitude(11199 * 360, 11201 * 360 - 1);
    std::vector<TrackPoint> points = {{.longitude = 11200 * 360, .latitude = 4320 * 240}};
    for (int k = 0; k < 200; ++k)
        points.push_back({.longitude = longitude(random), .latitude = latitude(random)});
    expect_as_hgridshift(dir_, corner_nodes(), 4319, 11199, 3, 3, points);
}

// A grid of one cell, nodes 48300050, 48300051, 48300060 and 48300061
// near 32 N 130 E: a point on any of its four lines or corners is in it,
// though no cell lies beyond. A track file's units put a point on such a
// line, at 240 to a latitude line and 360 to a longitude line, where the
// division in degrees falls a little short of it.
TEST_F(GridAgainstProj, APointOnTheGridsEdgesIsInIt) {
    const std::vector<Node> nodes = {{3845, 10400, 11.49105, -11.80078},
                                     {3845, 10401, 11.50218, -11.79104},
                                     {3846, 10400, 11.48301, -11.81296},
                                     {3846, 10401, 11.49456, -11.80317}};
    std::vector<TrackPoint> points;
    for (std::uint32_t lat : {3845u * 240, 3845u * 240 + 100, 3846u * 240})
        for (std::uint32_t lon : {10400u * 360, 10400u * 360 + 170, 10401u * 360})
            points.push_back({.longitude = lon, .latitude = lat});
    expect_as_hgridshift(dir_, nodes, 3845, 10400, 2, 2, points);
}

// Every one of the mesh's latitude and longitude lines that Japan's grid
// spans, as a track file puts a point on it, is taken as that line: the
// point gets the corrections of the nodes on it alone.
TEST(MeshGrid, APointOnALineTakesItsNodesAlone) {
    for (int i = 20 * 120; i <= 46 * 120; ++i) {
        const int j = 10400 + i % 3200;
        const std::vector<Node> nodes = {{i, j, 1, 2}, {i, j + 1, 3, 4}};
        MeshGrid grid = grid_of(par_text(nodes, 2), MeshGrid::Form::Tky2jgd);
        ExportOptions options;
        options.grid = &grid;
        bool by_grid;
        const TrackPoint on_node{.longitude = static_cast<std::uint32_t>(j) * 360,
                                 .latitude = static_cast<std::uint32_t>(i) * 240};
        const Position tokyo{.longitude = j / 80.0, .latitude = i / 120.0};
        Position moved = position_of(on_node, options, &by_grid);
        ASSERT_TRUE(by_grid) << "line " << i;
        EXPECT_NEAR(moved.latitude, tokyo.latitude + 1 / 3600.0, 1e-12) << "line " << i;
        EXPECT_NEAR(moved.longitude, tokyo.longitude + 2 / 3600.0, 1e-12) << "line " << i;
    }
}

// The nodes bound what a grid takes of memory, not its bytes: a file of
// short lines, under the size limit, with more nodes than any grid.
TEST(MeshGrid, RefusesMoreNodesThanAnyGrid) {
    std::string text = HEAD;
    for (int n = 0; n <= 1'000'000; ++n)
        text += mesh_code(2400 + n / 3200, 10400 + n % 3200) + " 0 0\n";
    ASSERT_LT(text.size(), std::size_t{64} << 20);
    std::FILE *in = test::stream_over(text);
    MeshGrid grid;
    std::string problem;
    EXPECT_FALSE(grid.read(in, MeshGrid::Form::Tky2jgd, problem));
    EXPECT_EQ(problem, "holds over 1000000 nodes, more than any grid GSI publishes");
    std::fclose(in);
}

}  // namespace
}  // namespace navlog::exporter
