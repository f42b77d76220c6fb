#include "geodesy/grid.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <version>

#include "messages.hpp"

namespace navlog::exporter {
namespace {

// GSI's largest grid, TKY2JGD.par, is some 12 MB. A larger file is no
// grid, and an endless one (a device, a pipe) ends here.
constexpr std::size_t MOST_BYTES = std::size_t{64} << 20;
// A node's line takes some 30 bytes.
constexpr std::size_t LINE_ROOM = 256;
// TKY2JGD.par holds some 392,000 nodes. The nodes, not the bytes, bound
// the memory: a file of short lines could hold millions.
constexpr std::size_t MOST_NODES = 1'000'000;

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The next field of a line, blanks skipped.
std::string_view field(std::string_view &line) {
    std::size_t start = 0;
    while (start < line.size() && is_blank(line[start]))
        ++start;
    std::size_t end = start;
    while (end < line.size() && !is_blank(line[end]))
        ++end;
    std::string_view f = line.substr(start, end - start);
    line.remove_prefix(end);
    return f;
}

// Adds a piece of a line to what was read of it, up to one byte past
// LINE_ROOM.
void keep(std::string &line, std::string_view piece) {
    if (line.size() <= LINE_ROOM)
        line.append(piece.substr(0, LINE_ROOM + 1 - line.size()));
}

bool parse_mesh_code(std::string_view code, std::int64_t &i, std::int64_t &j) {
    if (code.size() != 8 ||
        !std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    auto digit = [&](std::size_t at) { return code[at] - '0'; };
    // The third-order mesh's digits within a second-order cell run to 7.
    if (digit(4) > 7 || digit(5) > 7)
        return false;
    i = (digit(0) * 10 + digit(1)) * 80 + digit(4) * 10 + digit(6);
    j = (digit(2) * 10 + digit(3) + 100) * 80 + digit(5) * 10 + digit(7);
    return true;
}

bool parse_seconds(std::string_view text, double &value) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    const char *end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    const bool whole = error == std::errc() && at == end;
#else
    // A C++ library without from_chars for numbers with a fraction (the
    // WebAssembly build's) reads them with strtod, held to what from_chars
    // takes: a field that starts as a decimal number does (strtod would
    // skip white space such as a form feed, and take a "+"), nothing
    // hexadecimal.
    const std::string copy(text);
    const char first = copy.empty() ? '\0' : copy[0];
    char *stop = nullptr;
    errno = 0;
    value = std::strtod(copy.c_str(), &stop);
    const bool whole = (first == '-' || first == '.' || (first >= '0' && first <= '9')) &&
                       copy.find_first_of("xX") == std::string::npos && errno == 0 &&
                       stop == copy.c_str() + copy.size();
#endif
    return whole && std::isfinite(value) && std::fabs(value) < 3600;
}

// The cell along one axis: its index, and how far across it the position
// lies. A position that a track file puts on a line of the mesh comes out
// of the division a rounding error off it, either side: it is taken onto
// the line, into the cell that begins there, so that a point on the grid's
// southern or western edge is in the grid.
void cell_along(double at, double &index, double &fraction) {
    const double nearest = std::round(at);
    if (std::fabs(at - nearest) < 1e-9) {
        index = nearest;
        fraction = 0;
    } else {
        index = std::floor(at);
        fraction = at - index;
    }
}

}  // namespace

bool MeshGrid::read(std::FILE *in, Form form, std::string &problem) {
    form_ = form;
    nodes_.clear();
    const unsigned heading = form == Form::Tky2jgd ? 2 : 16;
    unsigned number = 0;
    // A whole line; false, with the problem, for a node's line that is not
    // in the form.
    auto take = [&](std::string_view line) {
        if (++number <= heading)
            return true;
        const bool too_long = line.size() > LINE_ROOM;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::string_view rest = line;
        std::string_view code = field(rest), north = field(rest), east = field(rest);
        if (code.empty() && north.empty() && !too_long)
            return true;  // a blank line
        std::int64_t i, j;
        Node node{};
        if (too_long || !parse_mesh_code(code, i, j) ||
            !parse_seconds(north, node.correction.latitude) ||
            !parse_seconds(east, node.correction.longitude) || !field(rest).empty()) {
            problem = "line " + std::to_string(number) +
                      ": expected a mesh code of 8 digits and two corrections in "
                      "arc-seconds, as \"54401027   11.49105  -11.80078\", not \"" +
                      shown(line.substr(0, 60)) + "\"";
            return false;
        }
        if (nodes_.size() == MOST_NODES) {
            problem = "holds over " + std::to_string(MOST_NODES) +
                      " nodes, more than any grid GSI publishes";
            return false;
        }
        node.key = key_of(i, j);
        nodes_.push_back(node);
        return true;
    };
    // Line by line as the file is read, so that a file that is no grid is
    // refused at its first wrong line, however large it is.
    std::string partial;  // a line that the block read last ends within
    std::size_t total = 0;
    char block[1 << 16];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) {
        total += n;
        if (total > MOST_BYTES) {
            problem = "is over " + std::to_string(MOST_BYTES >> 20) +
                      " MiB, larger than any grid GSI publishes";
            return false;
        }
        std::string_view rest(block, n);
        for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;
             rest.remove_prefix(end + 1)) {
            std::string_view piece = rest.substr(0, end);
            if (!partial.empty()) {
                keep(partial, piece);
                piece = partial;
            }
            if (!take(piece.substr(0, LINE_ROOM + 1)))
                return false;
            partial.clear();
        }
        keep(partial, rest);
    }
    if (std::ferror(in)) {
        problem = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    if (!partial.empty() && !take(partial))
        return false;
    if (nodes_.empty()) {
        problem = "holds no mesh node after its " + std::to_string(heading) + " lines of heading";
        return false;
    }
    std::sort(nodes_.begin(), nodes_.end(),
              [](const Node &a, const Node &b) { return a.key < b.key; });
    auto twice = std::adjacent_find(nodes_.begin(), nodes_.end(),
                                    [](const Node &a, const Node &b) { return a.key == b.key; });
    if (twice != nodes_.end()) {
        std::int64_t i = static_cast<std::int64_t>(twice->key >> 32),
                     j = static_cast<std::int64_t>(twice->key & 0xFFFFFFFF);
        char code[80];
        std::snprintf(code, sizeof code, "%02d%02d%d%d%d%d", static_cast<int>(i / 80),
                      static_cast<int>(j / 80 - 100), static_cast<int>(i % 80 / 10),
                      static_cast<int>(j % 80 / 10), static_cast<int>(i % 10),
                      static_cast<int>(j % 10));
        problem = std::string("holds the mesh code ") + code + " twice";
        return false;
    }
    return true;
}

const MeshGrid::Node *MeshGrid::find(std::int64_t i, std::int64_t j) const {
    std::uint64_t key = key_of(i, j);
    auto at = std::lower_bound(nodes_.begin(), nodes_.end(), key,
                               [](const Node &n, std::uint64_t k) { return n.key < k; });
    return at != nodes_.end() && at->key == key ? &*at : nullptr;
}

bool MeshGrid::correction_at(Position p, Correction &c) const {
    double i, j, t, u;
    cell_along(p.latitude * 120, i, t);
    cell_along(p.longitude * 80, j, u);
    // Outside the mesh's numbering (south of the equator, west of 100
    // degrees east or east of 180) there is no node.
    if (!(i >= 0 && i < 100 * 80 && j >= 100 * 80 && j < 180 * 80)) {
        c = {};
        return form_ == Form::PatchJgd;
    }
    auto ii = static_cast<std::int64_t>(i), jj = static_cast<std::int64_t>(j);
    const Node *corners[4] = {find(ii, jj), find(ii, jj + 1), find(ii + 1, jj),
                              find(ii + 1, jj + 1)};
    const double weights[4] = {(1 - t) * (1 - u), (1 - t) * u, t * (1 - u), t * u};
    c = {};
    for (int k = 0; k < 4; ++k) {
        // A corner that the position's line leaves without weight may be
        // missing, as on the grid's northern and eastern edges.
        if (corners[k] == nullptr) {
            if (form_ == Form::Tky2jgd && weights[k] != 0)
                return false;
            continue;
        }
        c.latitude += weights[k] * corners[k]->correction.latitude;
        c.longitude += weights[k] * corners[k]->correction.longitude;
    }
    return true;
}

}  // namespace navlog::exporter
