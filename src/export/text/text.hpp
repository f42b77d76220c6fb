// The texts of navlog-export: data names decoded from CP932, names made
// safe for a terminal, and each document format's escaping. Every text that
// goes into a document passes one of the escapes, which make it valid for
// that format whatever bytes it holds.
#pragma once

#include <string>
#include <string_view>

namespace navlog::exporter {

// CP932 as UTF-8, each byte that begins no character as U+FFFD.
std::string cp932_to_utf8(std::string_view cp932);

// The data name as stored, from CP932 to UTF-8, up to its first NUL: a byte
// that does not decode becomes U+FFFD, control characters are dropped and
// spaces, full-width ones too, are trimmed.
std::string decode_data_name(std::string_view cp932);

// Bytes that should be UTF-8, such as a file's name or an option's value:
// each byte of an invalid sequence becomes U+FFFD, and control characters
// are dropped, so that the text can steer no terminal.
std::string clean_utf8(std::string_view bytes);

// The folder part of a path, with its last separator; empty for none.
std::string folder_of(std::string_view path);

// A file's name without its folder and its extension.
std::string file_stem(std::string_view path);

// XML 1.0 character data or attribute value: the five special characters
// as entities; what XML 1.0 forbids (most control characters, U+FFFE,
// U+FFFF) and invalid UTF-8 as U+FFFD.
std::string xml_escape(std::string_view text);

// A JSON string, quoted (RFC 8259): invalid UTF-8 as U+FFFD, control
// characters and U+2028, U+2029 as \u escapes, which JavaScript reads too.
std::string json_string(std::string_view text);

// A CSV field (RFC 4180), quoted where it must be; invalid UTF-8 as U+FFFD.
std::string csv_field(std::string_view text);

// Whether two names are the same, ASCII letters in either case.
bool equal_ignoring_case(std::string_view a, std::string_view b);

}  // namespace navlog::exporter
