#include "text/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace navlog::exporter {
namespace {

// "00" to "99".
constexpr char DIGIT_PAIRS[] = "00010203040506070809"
                               "10111213141516171819"
                               "20212223242526272829"
                               "30313233343536373839"
                               "40414243444546474849"
                               "50515253545556575859"
                               "60616263646566676869"
                               "70717273747576777879"
                               "80818283848586878889"
                               "90919293949596979899";

// A coordinate in ten-millionths of a degree, rounded to the nearest as
// "%.7f" rounds it; false where only printf's exact expansion can tell (a
// value within a millionth of a unit of a half), for 400 degrees or more,
// and for no number. The sign is the degrees'.
bool coordinate_units(double degrees, std::uint32_t &units) {
    // 1e7 is exact, so the product is within half an ulp of the true
    // value: far from a half, it rounds as the true value does.
    double scaled = std::fabs(degrees) * 1e7;
    if (!(scaled < 4e9))
        return false;
    auto below = static_cast<std::uint32_t>(scaled);
    double fraction = scaled - below;
    if (std::fabs(fraction - 0.5) < 1e-6)
        return false;
    units = below + (fraction > 0.5);
    return true;
}

}  // namespace

char *put_coordinate(char *to, double degrees) {
    std::uint32_t units;
    if (!coordinate_units(degrees, units)) {
        char text[512];
        int n = std::snprintf(text, sizeof text, "%.7f", degrees);
        std::string_view printed(text, n > 0 ? static_cast<std::size_t>(n) : 0);
        if (printed == "-0.0000000")
            printed = "0.0000000";
        printed = printed.substr(0, COORDINATE_ROOM);
        std::memcpy(to, printed.data(), printed.size());
        return to + printed.size();
    }
    if (degrees < 0 && units != 0)
        *to++ = '-';
    // Below 400 degrees: one to three digits.
    std::uint32_t whole = units / 10000000;
    if (whole >= 100)
        *to++ = static_cast<char>('0' + whole / 100);
    if (whole >= 10) {
        std::memcpy(to, DIGIT_PAIRS + 2 * (whole % 100), 2);
        to += 2;
    } else {
        *to++ = static_cast<char>('0' + whole);
    }
    // The seven decimals: one digit, then three pairs.
    std::uint32_t fraction = units % 10000000;
    to[0] = '.';
    to[1] = static_cast<char>('0' + fraction / 1000000);
    fraction %= 1000000;
    std::memcpy(to + 2, DIGIT_PAIRS + 2 * (fraction / 10000), 2);
    std::memcpy(to + 4, DIGIT_PAIRS + 2 * (fraction / 100 % 100), 2);
    std::memcpy(to + 6, DIGIT_PAIRS + 2 * (fraction % 100), 2);
    return to + 8;
}

std::string coordinate(double degrees) {
    char text[COORDINATE_ROOM];
    return std::string(text, put_coordinate(text, degrees));
}

std::int64_t coordinate_in_units(double degrees) {
    std::uint32_t near;
    if (coordinate_units(degrees, near))
        return degrees < 0 ? -static_cast<std::int64_t>(near) : near;
    // Near a half, or no position: the digits that printf gives.
    char text[COORDINATE_ROOM];
    char *end = put_coordinate(text, degrees);
    std::int64_t units = 0;
    int digits = 0;
    // A position has at most ten digits; what printf gives for no
    // position stops at eighteen, which cannot overflow.
    for (const char *c = text; c < end && digits < 18; ++c)
        if (*c >= '0' && *c <= '9') {
            units = units * 10 + (*c - '0');
            ++digits;
        }
    return text[0] == '-' ? -units : units;
}

char *put_decimal(char *to, std::uint64_t value) {
    return std::to_chars(to, to + 20, value).ptr;
}

}  // namespace navlog::exporter
