// navlog-export's work on one track file: read it strictly, convert its
// positions, and hand them to the document as they come.
#pragma once

#include <cstddef>
#include <cstdio>
#include <span>
#include <string_view>

#include "document.hpp"
#include "trackfile.hpp"

namespace navlog::exporter {

struct ExportOptions {
    bool tokyo_datum = true;          // convert the positions to WGS 84
    int utc_offset_minutes = 9 * 60;  // of the unit's clock
    bool distance = false;            // find the distance driven
};

// Exports the track file open on in, named name in messages, into writer.
// Warnings and errors go to diagnostics, each one line naming the file.
// Returns false when the file was skipped or could not be read to its end.
bool export_track(std::FILE *in, std::string_view name, const ExportOptions &options,
                  DocumentWriter &writer, std::FILE *diagnostics);

// The positions of a track's records, on WGS 84 when the datum asks for
// it; with the sines and cosines of their angles when with_angles is set,
// or when they come with the shift.
class TrackPositions {
  public:
    // The most records that one call takes.
    static constexpr std::size_t MOST = 64;

    TrackPositions(bool tokyo_datum, bool with_angles)
        : tokyo_datum_(tokyo_datum), with_angles_(with_angles) {}
    // The positions of up to MOST records, one for each into located.
    void operator()(std::span<const TrackPoint> points, Located *located) const;

  private:
    bool tokyo_datum_, with_angles_;
};

// The position of a record on its own.
Position position_of(const TrackPoint &point, bool tokyo_datum);

}  // namespace navlog::exporter
