// Leaflet, the map library of the map page, as Debian's libjs-leaflet
// installs it, read into the program when it is built: the page carries it
// inline, and the program needs no file of it at run time.
#pragma once

namespace navlog::exporter {

extern const char LEAFLET_JS[];
extern const char LEAFLET_CSS[];
extern const char LEAFLET_VERSION[];

}  // namespace navlog::exporter
