// Numbers as the documents write them: coordinates with seven decimals, as
// "%.7f" prints them, and whole numbers, formed without printf.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace navlog::exporter {

// The most bytes that put_coordinate writes, as the degrees of a position
// take them.
inline constexpr std::size_t COORDINATE_ROOM = 24;

// A coordinate as "%.7f" prints it, correctly rounded, but never
// "-0.0000000"; at most COORDINATE_ROOM bytes. Returns where it ends.
char *put_coordinate(char *to, double degrees);
std::string coordinate(double degrees);

// The same coordinate in ten-millionths of a degree, signed: the digits
// that put_coordinate writes, read as one number.
std::int64_t coordinate_in_units(double degrees);

// A whole number in decimal; at most 20 bytes.
char *put_decimal(char *to, std::uint64_t value);

}  // namespace navlog::exporter
