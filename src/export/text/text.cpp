#include "text/text.hpp"

#include <algorithm>
#include <cstdio>

#include "files/system.hpp"
#include "text/cp932_table.hpp"

namespace navlog::exporter {
namespace {

constexpr char REPLACEMENT[] = "\xEF\xBF\xBD";  // U+FFFD

// The code point of the UTF-8 sequence at s, and its length; 0 for a byte
// that begins no valid sequence.
std::size_t utf8_sequence(std::string_view s, std::size_t at, char32_t &code) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
    unsigned char b0 = byte(0);
    std::size_t length = b0 < 0x80                  ? 1
                         : b0 >= 0xC2 && b0 <= 0xDF ? 2
                         : b0 >= 0xE0 && b0 <= 0xEF ? 3
                         : b0 >= 0xF0 && b0 <= 0xF4 ? 4
                                                    : 0;
    if (length == 0 || at + length > s.size())
        return 0;
    code = length == 1 ? b0 : b0 & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte(i) & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    static constexpr char32_t LEAST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < LEAST[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}

// Calls each(code, bytes) for every character of the text, with U+FFFD for
// each byte that begins no valid sequence.
template <class Each> void for_each_character(std::string_view text, Each each) {
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        std::size_t n = utf8_sequence(text, at, code);
        if (n == 0) {
            each(U'\uFFFD', std::string_view(REPLACEMENT));
            ++at;
        } else {
            each(code, text.substr(at, n));
            at += n;
        }
    }
}

// A code point of the Basic Multilingual Plane as UTF-8.
void append_utf8(std::string &out, char16_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool is_space(char32_t c) {
    return c == U' ' || c == U'\u3000';
}

// Keeps the characters that are no control character, and trims spaces
// when asked to.
std::string clean(std::string_view utf8, bool trim) {
    std::string out;
    std::size_t keep = 0;  // out's length up to its last character that is no space
    for_each_character(utf8, [&](char32_t code, std::string_view bytes) {
        if (is_control(code) || (trim && out.empty() && is_space(code)))
            return;
        out += bytes;
        if (!trim || !is_space(code))
            keep = out.size();
    });
    out.resize(keep);
    return out;
}

bool is_xml_char(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

std::string cp932_to_utf8(std::string_view cp932) {
    std::string utf8;
    for (std::size_t at = 0; at < cp932.size();) {
        char16_t code = 0;
        int trail = at + 1 < cp932.size() ? static_cast<unsigned char>(cp932[at + 1]) : -1;
        int length = decode_cp932(static_cast<unsigned char>(cp932[at]), trail, code);
        if (length == 0) {
            // A byte that begins no character, or a lead byte at the end:
            // the byte after it is read on its own.
            utf8 += REPLACEMENT;
            ++at;
            continue;
        }
        append_utf8(utf8, code);
        at += static_cast<std::size_t>(length);
    }
    return utf8;
}

std::string decode_data_name(std::string_view cp932) {
    return clean(cp932_to_utf8(cp932.substr(0, cp932.find('\0'))), true);
}

std::string clean_utf8(std::string_view bytes) {
    return clean(bytes, false);
}

std::string folder_of(std::string_view path) {
    std::size_t slash = path.find_last_of(PATH_SEPARATORS);
    return std::string(slash == std::string_view::npos ? "" : path.substr(0, slash + 1));
}

std::string file_stem(std::string_view path) {
    path.remove_prefix(folder_of(path).size());
    std::size_t dot = path.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0)
        path = path.substr(0, dot);
    return std::string(path);
}

std::string xml_escape(std::string_view text) {
    std::string out;
    for_each_character(text, [&](char32_t code, std::string_view bytes) {
        switch (code) {
        case U'&':
            out += "&amp;";
            break;
        case U'<':
            out += "&lt;";
            break;
        case U'>':
            out += "&gt;";
            break;
        case U'"':
            out += "&quot;";
            break;
        case U'\'':
            out += "&apos;";
            break;
        default:
            out += is_xml_char(code) ? bytes : std::string_view(REPLACEMENT);
        }
    });
    return out;
}

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for_each_character(text, [&](char32_t code, std::string_view bytes) {
        if (code == U'"' || code == U'\\') {
            out += '\\';
            out += bytes;
        } else if (code < 0x20 || code == 0x2028 || code == 0x2029) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
            out += escape;
        } else {
            out += bytes;
        }
    });
    return out + "\"";
}

std::string csv_field(std::string_view text) {
    std::string valid;
    for_each_character(text, [&](char32_t, std::string_view bytes) { valid += bytes; });
    if (valid.find_first_of(",\"\r\n") == std::string::npos)
        return valid;
    std::string out = "\"";
    for (char c : valid) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace navlog::exporter
