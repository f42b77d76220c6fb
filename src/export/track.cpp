#include "track.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "distance.hpp"
#include "messages.hpp"
#include "reader.hpp"
#include "text.hpp"

namespace navlog::exporter {

void TrackPositions::operator()(std::span<const TrackPoint> points, Located *located) const {
    std::size_t n = std::min(points.size(), MOST);
    // On the Tokyo datum these are the shift's input; else the answer.
    Located counted_here[MOST];
    Located *counted = tokyo_datum_ ? counted_here : located;
    for (std::size_t i = 0; i < n; ++i) {
        const TrackPoint &point = points[i];
        counted[i].position = {.longitude = static_cast<double>(point.longitude) / UNITS_PER_DEGREE,
                               .latitude = static_cast<double>(point.latitude) / UNITS_PER_DEGREE};
        if (tokyo_datum_ || with_angles_) {
            counted[i].latitude = sincos_counts(point.latitude);
            counted[i].longitude = sincos_counts(point.longitude);
        } else {
            counted[i].latitude = counted[i].longitude = {};
        }
    }
    if (!tokyo_datum_)
        return;
    shift_to_wgs84({counted, n}, {located, n});
    // The shift can carry a longitude just short of 180 degrees past it.
    for (std::size_t i = 0; i < n; ++i)
        if (located[i].position.longitude >= 180)
            located[i].position.longitude -= 360;
}

Position position_of(const TrackPoint &point, bool tokyo_datum) {
    Located l;
    TrackPositions(tokyo_datum, false)({&point, 1}, &l);
    return l.position;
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
    const TrackPositions positions(options.tokyo_datum, options.distance);
    Odometer odometer;
    // Points go through in batches, each step over a whole batch: in a short
    // loop the processor works on several points' arithmetic at once.
    constexpr std::size_t BATCH = TrackPositions::MOST;
    std::uint32_t numbers[BATCH];
    TrackPoint points[BATCH];
    Located located[BATCH];
    for (bool more = true; more;) {
        std::size_t n = 0;
        while (n < BATCH && (more = reader.next(points[n]))) {
            if (!is_position(points[n])) {
                ++stats.left_out;
                continue;
            }
            numbers[n++] = reader.records_read();
        }
        positions({points, n}, located);
        if (options.distance)
            odometer.add({located, n});
        for (std::size_t i = 0; i < n; ++i) {
            stats.add(located[i].position);
            writer.point(numbers[i], located[i].position);
        }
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
