#include "console.hpp"

#include <cstdio>
#include <cstdlib>

#include "texts.hpp"

namespace navlog {

void end_run(int status) {
    // ferror catches a write that failed earlier, fflush one still pending.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs(WRITE_ERROR, stderr);
        status = EXIT_FAILURE;
    }
    std::exit(status);
}

}  // namespace navlog
