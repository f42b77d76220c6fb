#include "document.hpp"

#include <cstdio>

namespace navlog::exporter {

std::string coordinate(double degrees) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7f", degrees);
    if (std::string_view(text) == "-0.0000000")
        return "0.0000000";
    return text;
}

const FormatInfo *find_format(std::string_view name) {
    for (const FormatInfo &f : FORMATS)
        if (f.name == name)
            return &f;
    return nullptr;
}

std::string format_names() {
    std::string names;
    for (std::size_t i = 0; i < std::size(FORMATS); ++i) {
        if (i > 0)
            names += i + 1 == std::size(FORMATS) ? " or " : ", ";
        names += FORMATS[i].name;
    }
    return names;
}

}  // namespace navlog::exporter
