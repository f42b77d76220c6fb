// Feeds any bytes as a track file through the header report and the point
// listing, the same routines navlog runs, and through navlog-export's reader
// into each of its formats, and checks that the two readers agree: on the
// fields, and on every point line that navlog prints for a record that the
// strict reader takes. A file without the signature ends navlog's run; here
// the check of the fields alone runs for it.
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
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dms.hpp"
#include "listing.hpp"
#include "reader.hpp"
#include "files/scratch_file.hpp"
#include "track.hpp"
#include "trackfile.hpp"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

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
// holds it. A disagreement stops the fuzzer. Returns the strict reader's
// records.
std::vector<navlog::TrackPoint> check_readers_agree(std::FILE *stream) {
    std::rewind(stream);
    navlog::exporter::TrackReader strict(stream);
    if (!strict.read_header())
        return {};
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
    return records;
}

// navlog's point lines, from the listing on standard output, say what the
// strict reader's records say: the line of record i is numbered i and
// shows the degrees, minutes, seconds and tenths of its counts.
void check_point_lines(const std::string &report, const std::vector<navlog::TrackPoint> &records) {
    std::size_t at = report.find("\n[");
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (at == std::string::npos)
            __builtin_trap();
        long n, d[8];
        if (std::sscanf(report.c_str() + at + 1, "[%ld]   N %ld,%ld,%ld.%ld     E %ld,%ld,%ld.%ld",
                        &n, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7]) != 9)
            __builtin_trap();
        navlog::DmsAngle lat = navlog::to_dms(records[i].latitude);
        navlog::DmsAngle lon = navlog::to_dms(records[i].longitude);
        const long expected[8] = {lat.degrees, lat.minutes, lat.seconds, lat.tenths,
                                  lon.degrees, lon.minutes, lon.seconds, lon.tenths};
        if (n != static_cast<long>(i + 1) || !std::equal(d, d + 8, expected))
            __builtin_trap();
        at = report.find("\n[", at + 1);
    }
}

// Standard output is a file of its own, emptied before each input, so
// that the listing can be read back.
void empty_standard_output() {
    std::fflush(stdout);
#ifdef _WIN32
    _chsize(_fileno(stdout), 0);
#else
    if (ftruncate(fileno(stdout), 0) != 0)
        std::abort();
#endif
    std::rewind(stdout);
}
// The same file, opened for reading: it shares standard output's offset,
// which empty_standard_output sets again.
std::FILE *report_file = nullptr;
std::string standard_output() {
    std::fflush(stdout);
    std::string text;
    std::rewind(report_file);
    char block[1 << 15];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, report_file)) > 0;)
        text.append(block, n);
    return text;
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
    // The report is up to 3 MB an input, in a file of its own.
    report_file = navlog::exporter::scratch_file();
    if (report_file == nullptr)
        return 1;
#ifdef _WIN32
    if (_dup2(_fileno(report_file), 1) != 0)
        return 1;
#else
    if (dup2(fileno(report_file), 1) != 1)
        return 1;
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::FILE *stream = file_of(data, size);
    if (stream == nullptr)
        return 0;
    export_all_formats(stream);
    std::vector<navlog::TrackPoint> records = check_readers_agree(stream);

    std::rewind(stream);
    if (!navlog::has_track_signature(stream)) {
        std::fclose(stream);
        return 0;
    }
    std::rewind(stream);
    empty_standard_output();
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
    check_point_lines(standard_output(), records);
    return 0;
}
