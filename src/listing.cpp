#include "listing.hpp"

#include "dms.hpp"

namespace navlog {

void list_points(std::FILE *stream, const TrackHeader &header) {
    seek_to(stream, POINTS_OFFSET);
    for (std::uint32_t number = 1; number < header.point_count + 1; ++number) {
        std::printf("[%4ld]   ", static_cast<long>(number));
        TrackPoint point = read_point(stream);
        DmsAngle lat = to_dms(point.latitude);
        std::printf("N %3ld,%3ld,%3ld.%1ld", static_cast<long>(lat.degrees),
                    static_cast<long>(lat.minutes), static_cast<long>(lat.seconds),
                    static_cast<long>(lat.tenths));
        DmsAngle lon = to_dms(point.longitude);
        std::printf("     E %3ld,%3ld,%3ld.%1ld\n", static_cast<long>(lon.degrees),
                    static_cast<long>(lon.minutes), static_cast<long>(lon.seconds),
                    static_cast<long>(lon.tenths));
    }
    std::fclose(stream);
}

}  // namespace navlog
