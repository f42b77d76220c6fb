// The documents navlog-export writes: GPX 1.1, KML 2.2, GeoJSON (RFC 7946)
// and CSV (RFC 4180). Each is written as the points arrive, never gathered:
// a writer holds at most the first point of a track, to choose its geometry.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "datum.hpp"

namespace navlog::exporter {

enum class Format { Gpx, Kml, GeoJson, Csv };

// What a document says of one track file besides its points.
struct TrackInfo {
    std::string name;                     // UTF-8, never empty
    std::optional<std::string> recorded;  // ISO 8601 with its offset
    std::string source;                   // the file's name as given, as UTF-8
};

class DocumentWriter {
  public:
    virtual ~DocumentWriter() = default;
    virtual void begin_track(const TrackInfo &track) = 0;
    // number: the record's place in its file, from 1.
    virtual void point(std::uint32_t number, Position wgs84) = 0;
    virtual void end_track() = 0;
    // Closes the document; nothing is written after it.
    virtual void end() = 0;
};

// The writer begins its document on the stream at once.
std::unique_ptr<DocumentWriter> make_writer(Format format, std::FILE *out,
                                            std::string_view creator);

// A coordinate with 7 decimals, never "-0.0000000".
std::string coordinate(double degrees);

}  // namespace navlog::exporter
