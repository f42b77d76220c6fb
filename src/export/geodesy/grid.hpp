// GSI's correction grids on Japan's third-order mesh, a cell 30" of
// latitude by 45" of longitude: TKY2JGD.par, from the Tokyo datum to
// JGD2000, and PatchJGD's files, for the areas that moved in the 2011
// earthquake. Each line of data is a node's mesh code and its corrections
// in arc-seconds:
//
//   54401027   11.49105  -11.80078
//
// The mesh code names the node at latitude index i = lat * 120 and
// longitude index j = lon * 80, digit group by digit group: i / 80 (2
// digits), j / 80 - 100 (2), (i % 80) / 10, (j % 80) / 10, i % 10, j % 10.
// A position takes the corrections of its cell's four corners by bilinear
// interpolation.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "geodesy/position.hpp"

namespace navlog::exporter {

class MeshGrid {
  public:
    enum class Form {
        Tky2jgd,   // two lines of heading; a missing node leaves its cells out
        PatchJgd,  // sixteen lines of heading; a missing node corrects by zero
    };
    // The corrections in arc-seconds, north and east positive.
    struct Correction {
        double latitude = 0, longitude = 0;
    };

    // Reads the file, line by line. False for a file that is not in the
    // form, with a message that names its first wrong line and what the
    // line should hold; for one of more than 64 MiB or a million nodes;
    // for a failed read.
    bool read(std::FILE *in, Form form, std::string &problem);

    // The corrections at a position, or false where a corner of its cell
    // that carries weight is missing from a TKY2JGD grid.
    bool correction_at(Position p, Correction &c) const;

    std::size_t nodes() const {
        return nodes_.size();
    }

  private:
    struct Node {
        std::uint64_t key;  // the latitude index above the longitude index
        Correction correction;
    };
    static std::uint64_t key_of(std::int64_t i, std::int64_t j) {
        return static_cast<std::uint64_t>(i) << 32 | static_cast<std::uint32_t>(j);
    }
    const Node *find(std::int64_t i, std::int64_t j) const;

    Form form_ = Form::Tky2jgd;
    std::vector<Node> nodes_;  // sorted by key
};

}  // namespace navlog::exporter
