// The point listing: one line per counted record, latitude first.
#pragma once

#include <cstdio>

#include "trackfile.hpp"

namespace navlog {

// Lists records 1 to header.point_count from the start of the records,
// whatever the file holds, and closes the stream.
void list_points(std::FILE *stream, const TrackHeader &header);

}  // namespace navlog
