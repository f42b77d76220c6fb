// Feeds any bytes as a track file through the header report and the point
// listing, the same routines navlog runs, and through navlog-export's reader
// into each of its formats. A file without the signature ends navlog's run;
// here the check alone runs for it.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "export.hpp"
#include "listing.hpp"
#include "trackfile.hpp"

namespace {

// A real file, so that seeks beyond the end behave as they do for one.
std::FILE *file_of(const std::uint8_t *data, std::size_t size) {
    std::FILE *stream = std::tmpfile();
    if (stream != nullptr && size > 0 && std::fwrite(data, 1, size, stream) != size) {
        std::fclose(stream);
        return nullptr;
    }
    if (stream != nullptr)
        std::rewind(stream);
    return stream;
}

void export_all_formats(const std::uint8_t *data, std::size_t size) {
    using namespace navlog::exporter;
    for (Format format : {Format::Gpx, Format::Kml, Format::GeoJson, Format::Csv}) {
        std::FILE *stream = file_of(data, size);
        if (stream == nullptr)
            return;
        auto writer = make_writer(format, stdout, "navlog-export fuzz");
        export_track(stream, "input.trk", ExportOptions{}, *writer, stdout);
        writer->end();
        std::fclose(stream);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // The report is up to 3 MB an input; only what it does matters here.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    export_all_formats(data, size);

    std::FILE *stream = file_of(data, size);
    if (stream == nullptr)
        return 0;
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
