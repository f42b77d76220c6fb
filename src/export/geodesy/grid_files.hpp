// The grids of a run, for positions on the Tokyo datum: GSI's TKY2JGD.par
// as --grid names it, or where the XDG base directories put a user's data
// and then the system's, and a PatchJGD file after it.
#pragma once

#include <string>
#include <vector>

#include "geodesy/grid.hpp"

namespace navlog::exporter {

struct RunGrids {
    MeshGrid tky2jgd, patch;
    bool has_tky2jgd = false, has_patch = false;
    std::string tky2jgd_name;        // its file's name, for messages
    std::vector<std::string> paths;  // every grid file read
    std::string transformation;      // what placed the positions, for the documents
    std::string transformation_ja;   // the same in Japanese, for the map page
};

// Reads the grids that the --grid names ask for, in order: TKY2JGD.par
// ("none": no grid; nothing named: the one found, if any), then PatchJGD.
// A grid that cannot be read ends the run with a message and status 1.
void read_grids(const std::vector<std::string> &named, RunGrids &grids);

}  // namespace navlog::exporter
