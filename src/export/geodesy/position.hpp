// A position in degrees, as the documents give it.
#pragma once

namespace navlog::exporter {

// Longitude first, as in a track file's record and in GeoJSON.
struct Position {
    double longitude;  // degrees, east positive
    double latitude;   // degrees, north positive
};

}  // namespace navlog::exporter
