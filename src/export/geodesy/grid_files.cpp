#include "geodesy/grid_files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/system.hpp"
#include "messages.hpp"
#include "text/text.hpp"

namespace navlog::exporter {
namespace {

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

}  // namespace

void read_grids(const std::vector<std::string> &named, RunGrids &grids) {
    const bool grid_named = !named.empty() && named[0] != "none";
    std::string path = grid_named ? named[0] : "";
    std::FILE *file = grid_named      ? open_file(path, "rb")
                      : named.empty() ? find_grid(path)
                                      : nullptr;
    grids.transformation = "Tokyo datum to WGS 84 by EPSG:15484";
    grids.transformation_ja = "日本測地系から世界測地系 (WGS 84) へ、EPSG:15484 で変換";
    if (file != nullptr || grid_named) {
        read_grid(path, file, MeshGrid::Form::Tky2jgd, grids.tky2jgd);
        grids.has_tky2jgd = true;
        grids.paths.push_back(path);
        grids.tky2jgd_name = base_name(path);
        grids.transformation = "Tokyo datum to JGD2000 by GSI's grid " + grids.tky2jgd_name +
                               ", outside it to WGS 84 by EPSG:15484";
        grids.transformation_ja = "日本測地系から世界測地系 (JGD2000) へ、国土地理院の格子 " +
                                  grids.tky2jgd_name +
                                  " で変換 (格子の外は EPSG:15484 で世界測地系 (WGS 84) へ)";
    }
    if (named.size() == 2) {
        read_grid(named[1], open_file(named[1], "rb"), MeshGrid::Form::PatchJgd, grids.patch);
        grids.has_patch = true;
        grids.paths.push_back(named[1]);
        grids.transformation += ", then by GSI's PatchJGD grid " + base_name(named[1]);
        grids.transformation_ja += "、その後 PatchJGD の格子 " + base_name(named[1]) + " で補正";
    }
}

}  // namespace navlog::exporter
