// The map page's own style and script, page.css and page.js beside this
// file, read into the program when it is built, as Leaflet is: the page
// carries them inline, and the program needs no file of them at run time.
#pragma once

namespace navlog::exporter {

// Each as pieces in order, the last a null pointer.
extern const char *const PAGE_STYLE[];
extern const char *const PAGE_SCRIPT[];

}  // namespace navlog::exporter
