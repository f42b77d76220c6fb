/*
 * Prints the counted records of a track as numbered latitude and longitude lines on standard
 * output, through one buffer that is flushed at the end.
 */
#include "listing.hpp"

#include "dms.hpp"
#include "output_buffer.hpp"

namespace navlog {

void list_points(std::FILE *stream, const TrackHeader &header) {
    OutputBuffer<16384> out(stdout);
    // One move is enough: the loop relies on read_point leaving the stream at the next record.
    move_to(stream, header.stream_offset, POINTS_OFFSET);
    for (std::uint32_t number = 1; number < header.point_count + 1; ++number) {
        out.format<"[%4ld]   ">(number);
        TrackPoint point = read_point(stream);
        DmsAngle lat = to_dms(point.latitude);
        out.format<"N %3ld,%3ld,%3ld.%1ld">(lat.degrees, lat.minutes, lat.seconds, lat.tenths);
        DmsAngle lon = to_dms(point.longitude);
        out.format<"     E %3ld,%3ld,%3ld.%1ld\n">(lon.degrees, lon.minutes, lon.seconds,
                                                   lon.tenths);
    }
    out.flush();
    std::fclose(stream);
}

}  // namespace navlog
