#include "trackfile.hpp"

#include <cstring>

#include "console.hpp"
#include "texts.hpp"

namespace navlog {

void move_to(std::FILE *stream, long from, long to) {
    // Reading on to the offset lands where a seek would; at the end of the
    // stream the reads stop, and those after them give 0xFF, as past a
    // file's end.
    for (long n = to - from; n > 0 && std::getc(stream) != EOF; --n) {
    }
}

bool is_track_signature(const TextLine<TRACK_SIGNATURE_LENGTH> &line) {
    return std::strcmp(line.text, TRACK_SIGNATURE) == 0;
}

TrackHeader report_header(std::FILE *stream) {
    TrackHeader header{};

    auto signature = read_line<TRACK_SIGNATURE_LENGTH>(stream);
    if (!is_track_signature(signature)) {
        std::fputs(SIGNATURE_MISMATCH, stdout);
        // The report is the original's; the message tells a signature
        // that could not be read from one that differs.
        if (std::ferror(stream))
            tell(READ_FAILED);
        end_run(1);
    }
    std::fputs(HEADER_HEADING, stdout);

    move_to(stream, static_cast<long>(signature.length), DATE_TIME_OFFSET);
    for (auto &byte : header.date_time)
        byte = read_byte(stream);
    const auto &d = header.date_time;
    std::printf(DATE_LINE, d[0], d[1], d[2], d[3], d[4], d[5], d[6]);

    move_to(stream, DATE_TIME_OFFSET + static_cast<long>(DATE_TIME_LENGTH), POINT_COUNT_OFFSET);
    std::uint8_t count[POINT_COUNT_LENGTH];
    for (auto &byte : count)
        byte = read_byte(stream);
    header.point_count = decode_point_count(count);

    move_to(stream, POINT_COUNT_OFFSET + POINT_COUNT_LENGTH, DATA_NAME_OFFSET);
    auto name = read_line<DATA_NAME_LENGTH>(stream);
    std::memcpy(header.data_name, name.text, sizeof header.data_name);
    header.stream_offset = DATA_NAME_OFFSET + static_cast<long>(name.length);

    std::printf(NAME_COUNT_LINES, header.data_name, static_cast<int>(header.point_count));
    std::fputs("========================================\n\n", stdout);
    return header;
}

}  // namespace navlog
