// A file for holding text back, of the exporter's spool and of the tests:
// in the system's temporary folder, and removed when it is closed or the
// program ends.
#pragma once

#include <cstdio>

namespace navlog::exporter {

// nullptr when none can be made.
std::FILE *scratch_file();
// Empties a scratch file and moves to its start.
bool empty_scratch_file(std::FILE *file);

}  // namespace navlog::exporter
