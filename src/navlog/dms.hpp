// Coordinates as the track file stores them, in eighths of an arc-second,
// turned into degrees, minutes, seconds and tenths.
#pragma once

#include <cstdint>

#include "track_layout.hpp"

namespace navlog {

struct DmsAngle {
    std::int32_t degrees;  // 0 to 582; no hemisphere, no wrap at 360
    std::int32_t minutes;
    std::int32_t seconds;
    std::int32_t tenths;  // the first decimal of the seconds, cut off
};

// Every fraction is cut off, never rounded, so no unit ever carries into the
// next: 59.875 seconds are 59 and 8 tenths, not 60.
//
// Integer arithmetic alone gives the same fields as the original's mix of
// single-precision steps: every value those steps touch is a whole number
// below 2^24 or a quarter, exact in any floating-point format.
constexpr DmsAngle to_dms(std::uint32_t count) {
    std::uint32_t r = count % UNITS_PER_DEGREE;
    std::uint32_t s = r % UNITS_PER_MINUTE;
    std::uint32_t e = s % UNITS_PER_SECOND;
    return DmsAngle{static_cast<std::int32_t>(count / UNITS_PER_DEGREE),
                    static_cast<std::int32_t>(r / UNITS_PER_MINUTE),
                    static_cast<std::int32_t>(s / UNITS_PER_SECOND),
                    // An eighth of a second is 1.25 tenths.
                    static_cast<std::int32_t>(5 * e / 4)};
}

}  // namespace navlog
