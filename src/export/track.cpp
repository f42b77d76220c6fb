#include "track.hpp"

#include <cstring>
#include <string>

#include "distance.hpp"
#include "messages.hpp"
#include "reader.hpp"
#include "text.hpp"

namespace navlog::exporter {

Position position_of(const TrackPoint &point, bool tokyo_datum) {
    Position p{.longitude = static_cast<double>(point.longitude) / UNITS_PER_DEGREE,
               .latitude = static_cast<double>(point.latitude) / UNITS_PER_DEGREE};
    if (!tokyo_datum)
        return p;
    p = tokyo_to_wgs84(p);
    // The shift can carry a longitude just short of 180 degrees onto it.
    if (p.longitude >= 180)
        p.longitude -= 360;
    return p;
}

bool export_track(std::FILE *in, std::string_view name, const ExportOptions &options,
                  DocumentWriter &writer, std::FILE *diagnostics) {
    // Control characters in a name could steer a terminal; messages leave them out.
    const std::string shown = clean_utf8(name);
    TrackReader reader(in);
    if (!reader.read_header()) {
        if (reader.error() != 0)
            warn(diagnostics, "%s: %s", shown.c_str(), std::strerror(reader.error()));
        else
            warn(diagnostics, "%s: not a track file", shown.c_str());
        return false;
    }

    TrackInfo track;
    track.source = shown;
    track.name = decode_data_name(reader.data_name());
    if (track.name.empty())
        track.name = clean_utf8(file_stem(name == "-" ? "stdin" : name));
    if (track.name.empty())
        track.name = "track";
    if (reader.date_time()) {
        if (auto t = decode_bcd_time(*reader.date_time()))
            track.recorded = iso8601(*t, options.utc_offset_minutes);
        else
            warn(diagnostics,
                 "%s: the recording time is no date from 1980 to 2099; the track has none",
                 shown.c_str());
    }

    writer.begin_track(track);
    TrackStats stats;
    Odometer odometer;
    for (TrackPoint record; reader.next(record);) {
        if (!is_position(record)) {
            ++stats.left_out;
            continue;
        }
        Position p = position_of(record, options.tokyo_datum);
        stats.add(p);
        if (options.distance)
            odometer.add(p);
        writer.point(reader.records_read(), p);
    }
    stats.distance_m = odometer.metres();
    writer.end_track(stats);

    if (reader.error() != 0) {
        warn(diagnostics, "%s: %s", shown.c_str(), std::strerror(reader.error()));
        return false;
    }
    if (reader.records_read() < reader.point_count())
        warn(diagnostics, "%s: header counts %u points, file holds %u", shown.c_str(),
             static_cast<unsigned>(reader.point_count()),
             static_cast<unsigned>(reader.records_read()));
    if (stats.left_out > 0)
        warn(diagnostics,
             "%s: left out %u points that cannot be positions (latitude above 90 or "
             "longitude of 180 degrees or more, or both 0)",
             shown.c_str(), static_cast<unsigned>(stats.left_out));
    return true;
}

}  // namespace navlog::exporter
