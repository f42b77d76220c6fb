// Positions on the old Japanese geodetic datum moved onto WGS 84.
//
// The units of the era recorded on the Tokyo datum (Bessel 1841 ellipsoid),
// which lies about 450 m off WGS 84 around Tokyo. The shift is EPSG's
// transformation 15484, Tokyo to WGS 84: a translation of the Earth-centred
// coordinates, with the height taken as 0 and dropped afterwards.
#pragma once

#include "geodesy/position.hpp"

namespace navlog::exporter {

Position tokyo_to_wgs84(Position tokyo);

}  // namespace navlog::exporter
