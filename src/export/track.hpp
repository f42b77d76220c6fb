// navlog-export's work on one track file: read it strictly, convert its
// positions, and hand them to the document as they come.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "formats/formats.hpp"
#include "geodesy/grid.hpp"
#include "track_layout.hpp"

namespace navlog::exporter {

struct ExportOptions {
    bool tokyo_datum = true;  // convert the positions to WGS 84
    // With the Tokyo datum: GSI's TKY2JGD grid, which moves the positions
    // of its cells to JGD2000 in place of EPSG:15484, and a PatchJGD grid
    // applied after it; each may be absent.
    const MeshGrid *grid = nullptr;
    std::string grid_name = {};  // for messages
    const MeshGrid *patch = nullptr;
    int utc_offset_minutes = 9 * 60;  // of the unit's clock
    bool distance = false;            // find the distance driven
};

// Exports the track file open on in, named name in messages, into writer.
// Warnings and errors go to diagnostics, each one line naming the file.
// Returns false when the file was skipped or could not be read to its end.
bool export_track(std::FILE *in, std::string_view name, const ExportOptions &options,
                  DocumentWriter &writer, std::FILE *diagnostics);

// The position of a record, on WGS 84 when the datum asks for it, or on
// JGD2000 where a grid moved it; by_grid, where given, tells whether one
// did.
Position position_of(const TrackPoint &point, const ExportOptions &options,
                     bool *by_grid = nullptr);

}  // namespace navlog::exporter
