// Feeds any bytes as a track file through the header report and the point
// listing, the same routines the program runs. A file without the signature
// ends the program's run; here the check alone runs for it, and the input
// is done.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "listing.hpp"
#include "trackfile.hpp"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // The report is up to 3 MB an input; only what it does matters here.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // A real file, so that seeks beyond the end behave as they do for one.
    std::FILE *stream = std::tmpfile();
    if (stream == nullptr)
        return 0;
    if (size > 0 && std::fwrite(data, 1, size, stream) != size) {
        std::fclose(stream);
        return 0;
    }
    std::rewind(stream);
    if (!navlog::has_track_signature(stream)) {
        std::fclose(stream);
        return 0;
    }
    std::rewind(stream);
    navlog::TrackHeader header = navlog::report_header(stream);
    navlog::list_points(stream, header);  // closes the stream
    std::fflush(stdout);
    return 0;
}
