#include "formats.hpp"

namespace navlog::exporter {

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
