#include "dms.hpp"

namespace navlog {

// Integer arithmetic alone gives the same fields as the original's mix of
// single-precision steps: every value those steps touch is a whole number
// below 2^24 or a quarter, exact in any floating-point format.
DmsAngle to_dms(std::uint32_t count) {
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
