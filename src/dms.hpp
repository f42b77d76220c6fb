// Coordinates as the track file stores them, in eighths of an arc-second,
// turned into degrees, minutes, seconds and tenths.
#pragma once

#include <cstdint>

#include "trackfile.hpp"

namespace navlog {

struct DmsAngle {
    std::int32_t degrees;  // 0 to 582; no hemisphere, no wrap at 360
    std::int32_t minutes;
    std::int32_t seconds;
    std::int32_t tenths;  // the first decimal of the seconds, cut off
};

// Every fraction is cut off, never rounded, so no unit ever carries into the
// next: 59.875 seconds are 59 and 8 tenths, not 60.
DmsAngle to_dms(std::uint32_t count);

}  // namespace navlog
