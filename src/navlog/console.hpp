// How every run of NAVLOG ends.
#pragma once

namespace navlog {

// Ends the process with the given status once standard output has been
// written out. A report that could not be written in full is a failure,
// whatever the run found: then the status is 1 and standard error says why.
[[noreturn]] void end_run(int status);

}  // namespace navlog
