#include "track.hpp"

#include <cstring>
#include <string>

#include "geodesy/datum.hpp"
#include "geodesy/distance.hpp"
#include "messages.hpp"
#include "reader.hpp"
#include "text/text.hpp"

namespace navlog::exporter {

Position position_of(const TrackPoint &point, const ExportOptions &options, bool *by_grid) {
    Position p{.longitude = static_cast<double>(point.longitude) / UNITS_PER_DEGREE,
               .latitude = static_cast<double>(point.latitude) / UNITS_PER_DEGREE};
    if (by_grid != nullptr)
        *by_grid = false;
    if (!options.tokyo_datum)
        return p;
    MeshGrid::Correction c;
    auto move = [&](const MeshGrid::Correction &by) {
        // Corrections are in seconds of arc: 12 adds 12 / 3600, about 0.00333 degrees.
        p.latitude += by.latitude / 3600;
        p.longitude += by.longitude / 3600;
    };
    // The formula serves both when there is no grid and when the grid has no correction for this
    // place.
    if (options.grid != nullptr && options.grid->correction_at(p, c)) {
        move(c);
        if (by_grid != nullptr)
            *by_grid = true;
    } else {
        p = tokyo_to_wgs84(p);
    }
    // The patch is looked up at the position already moved, so this must come after the first
    // shift. It leaves by_grid as it was.
    if (options.patch != nullptr && options.patch->correction_at(p, c))
        move(c);
    // The shift can carry a longitude just short of 180 degrees onto it.
    if (p.longitude >= 180)
        p.longitude -= 360;
    return p;
}

namespace {

// What a header that ends after the given number of bytes lacks.
std::string cut_fields(std::size_t length) {
    auto lacks = [&](long offset, std::size_t width) {
        // A field counts as lacking unless all its bytes are there.
        return length < static_cast<std::size_t>(offset) + width;
    };
    std::string missing;
    auto add = [&](const char *what) {
        missing += (missing.empty() ? ": " : ", ") + std::string(what);
    };
    if (lacks(DATE_TIME_OFFSET, DATE_TIME_LENGTH))
        add("no recording time");
    if (lacks(POINT_COUNT_OFFSET, POINT_COUNT_LENGTH))
        add("no point count");
    // Tested apart from lacks: here not one byte of the name was read, while below some were.
    if (length <= static_cast<std::size_t>(DATA_NAME_OFFSET))
        add("no data name");
    else if (lacks(DATA_NAME_OFFSET, DATA_NAME_LENGTH))
        add("the data name cut short");
    return missing;
}

}  // namespace

bool export_track(std::FILE *in, std::string_view name, const ExportOptions &options,
                  DocumentWriter &writer, std::FILE *diagnostics) {
    const std::string shown_name = shown(name);
    TrackReader reader(in);
    if (!reader.read_header()) {
        // A nonzero error is an errno value from reading; zero means that the content itself was
        // refused.
        if (reader.error() != 0)
            warn(diagnostics, "%s: %s", shown_name.c_str(), std::strerror(reader.error()));
        else
            warn(diagnostics, "%s: not a track file", shown_name.c_str());
        return false;
    }

    TrackInfo track;
    track.source = clean_utf8(name);
    track.name = decode_data_name(reader.data_name());
    // The name falls back from the stored one to the file's stem and then to a fixed word, since
    // cleaning can empty either.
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
                 shown_name.c_str());
    }

    // A short header is only a warning; the export goes on with what was read.
    if (reader.header_length() < static_cast<std::size_t>(POINTS_OFFSET))
        warn(diagnostics, "%s: the header ends after %u of its %u bytes%s", shown_name.c_str(),
             static_cast<unsigned>(reader.header_length()), static_cast<unsigned>(POINTS_OFFSET),
             cut_fields(reader.header_length()).c_str());

    writer.begin_track(track);
    TrackStats stats;
    Odometer odometer;
    std::uint32_t off_grid = 0;
    for (TrackPoint record; reader.next(record);) {
        // A record left out reaches neither the box, the odometer nor the writer, but the reader
        // has counted it: if record 2 is left out, the points written are numbered 1 and 3.
        if (!is_position(record)) {
            ++stats.left_out;
            continue;
        }
        bool by_grid;
        Position p = position_of(record, options, &by_grid);
        // Adds 1 only when a grid was given and did not move this point.
        off_grid += options.grid != nullptr && !by_grid;
        stats.add(p);
        if (options.distance)
            odometer.add(p);
        writer.point(reader.records_read(), p);
    }
    stats.distance_m = odometer.metres();
    writer.end_track(stats);

    if (reader.error() != 0) {
        warn(diagnostics, "%s: %s", shown_name.c_str(), std::strerror(reader.error()));
        return false;
    }
    // Comes after the check for a read error, which would also leave the count short. A file that
    // merely ends early still counts as exported.
    if (reader.records_read() < reader.point_count())
        warn(diagnostics, "%s: header counts %u points, file holds %u", shown_name.c_str(),
             static_cast<unsigned>(reader.point_count()),
             static_cast<unsigned>(reader.records_read()));
    if (off_grid > 0)
        warn(diagnostics, "%s: %u of %u positions lie outside the grid %s and moved by EPSG:15484",
             shown_name.c_str(), static_cast<unsigned>(off_grid),
             static_cast<unsigned>(stats.points), shown(options.grid_name).c_str());
    if (stats.left_out > 0)
        warn(diagnostics,
             "%s: left out %u points that cannot be positions (latitude above 90 or "
             "longitude of 180 degrees or more, or both 0)",
             shown_name.c_str(), static_cast<unsigned>(stats.left_out));
    return true;
}

}  // namespace navlog::exporter
