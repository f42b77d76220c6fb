// Leaflet, the map library of the map page, as Debian's libjs-leaflet
// installs it, read into the program when it is built: the page carries it
// inline, and the program needs no file of it at run time.
#pragma once

namespace navlog::exporter {

// Each as pieces in order, the last a null pointer.
extern const char *const LEAFLET_JS[];
extern const char *const LEAFLET_CSS[];
extern const char LEAFLET_VERSION[];

}  // namespace navlog::exporter
