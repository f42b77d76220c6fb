// A file for holding text back, of the exporter's spool and of the tests:
// in the system's temporary folder, and removed when it is closed or the
// program ends.
#pragma once

#include <cstdio>
#include <string>

namespace navlog::exporter {

// nullptr when none can be made; problem, where given, then says in which
// folder and why, as the bytes of the folder's name and strerror's text.
std::FILE *scratch_file(std::string *problem = nullptr);
// Empties a scratch file and moves to its start.
bool empty_scratch_file(std::FILE *file);

}  // namespace navlog::exporter
