// Feeds any bytes as a track file through the header report and the point
// listing, the same routines navlog runs, and through navlog-export's reader
// into each of its formats, and checks that the two readers agree. A file
// without the signature ends navlog's run; here the check alone runs for it.
//
// Almost every input counts thousands of points (a file of only the
// signature counts 65535), and the code for one point is the same for the
// 5th and the 65535th. So the fuzzer lists the records that the input holds
// and a few beyond its end, where every byte reads as 0xFF; the replay of
// the corpus lists every counted point.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "listing.hpp"
#include "reader.hpp"
#include "system.hpp"
#include "track.hpp"
#include "trackfile.hpp"

// Set by the replay: list every point that the header counts.
extern "C" {
int navlog_fuzz_whole_count = 0;
}

namespace {

// Points past the end of the input that the fuzzer still lists.
constexpr std::uint32_t POINTS_PAST_THE_END = 3;

// A real file, so that seeks beyond the end behave as they do for one.
std::FILE *file_of(const std::uint8_t *data, std::size_t size) {
    std::FILE *stream = navlog::exporter::scratch_file();
    if (stream != nullptr && size > 0 && std::fwrite(data, 1, size, stream) != size) {
        std::fclose(stream);
        return nullptr;
    }
    if (stream != nullptr)
        std::rewind(stream);
    return stream;
}

// The two readers decode the same fields from the same bytes: every record
// that the strict reader takes, the data name, and the count where the file
// holds it. A disagreement stops the fuzzer.
void check_readers_agree(std::FILE *stream) {
    std::rewind(stream);
    navlog::exporter::TrackReader strict(stream);
    if (!strict.read_header())
        return;
    std::vector<navlog::TrackPoint> records;
    navlog::TrackPoint point;
    while (strict.next(point))
        records.push_back(point);

    std::rewind(stream);
    navlog::move_to(stream, 0, navlog::DATA_NAME_OFFSET);
    auto name = navlog::read_line<navlog::DATA_NAME_LENGTH>(stream);
    if (std::string_view(name.text) != strict.data_name())
        __builtin_trap();
    if (strict.point_count() > 0) {
        std::rewind(stream);
        navlog::move_to(stream, 0, navlog::POINT_COUNT_OFFSET);
        std::uint8_t count[navlog::POINT_COUNT_LENGTH];
        for (auto &byte : count)
            byte = navlog::read_byte(stream);
        if (navlog::decode_point_count(count) != strict.point_count())
            __builtin_trap();
    }
    std::rewind(stream);
    navlog::move_to(stream, 0, navlog::POINTS_OFFSET);
    for (const navlog::TrackPoint &expected : records) {
        navlog::TrackPoint listed = navlog::read_point(stream);
        if (listed.longitude != expected.longitude || listed.latitude != expected.latitude)
            __builtin_trap();
    }
}

void export_all_formats(std::FILE *stream) {
    using namespace navlog::exporter;
    for (const FormatInfo &format : FORMATS) {
        std::rewind(stream);
        auto writer = format.make(stdout, WriterOptions{.creator = "navlog-export fuzz"});
        export_track(stream, "input.trk", ExportOptions{}, *writer, stdout);
        writer->end();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // The report is up to 3 MB an input; only what it does matters here.
#ifdef _WIN32
    const char *const NULL_DEVICE = "NUL";
#else
    const char *const NULL_DEVICE = "/dev/null";
#endif
    if (std::freopen(NULL_DEVICE, "wb", stdout) == nullptr)
        return 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::FILE *stream = file_of(data, size);
    if (stream == nullptr)
        return 0;
    export_all_formats(stream);
    check_readers_agree(stream);

    std::rewind(stream);
    if (!navlog::has_track_signature(stream)) {
        std::fclose(stream);
        return 0;
    }
    std::rewind(stream);
    navlog::TrackHeader header = navlog::report_header(stream);
    if (navlog_fuzz_whole_count == 0) {
        std::uint32_t held = size > static_cast<std::size_t>(navlog::POINTS_OFFSET)
                                 ? static_cast<std::uint32_t>((size - navlog::POINTS_OFFSET +
                                                               navlog::POINT_RECORD_SIZE - 1) /
                                                              navlog::POINT_RECORD_SIZE)
                                 : 0;
        header.point_count = std::min(header.point_count, held + POINTS_PAST_THE_END);
    }
    navlog::list_points(stream, header);  // closes the stream
    std::fflush(stdout);
    return 0;
}
