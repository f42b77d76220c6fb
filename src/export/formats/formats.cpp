#include "formats/formats.hpp"

#include <vector>

#include "text/text.hpp"

namespace navlog::exporter {

const FormatInfo *find_format(std::string_view name) {
    for (const FormatInfo &f : FORMATS)
        if (equal_ignoring_case(f.name, name))
            return &f;
    return nullptr;
}

std::string format_names(bool only_with_base_map) {
    std::vector<std::string_view> listed;
    for (const FormatInfo &f : FORMATS)
        if (!only_with_base_map || f.base_map)
            listed.push_back(f.name);
    std::string names;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (i > 0)
            names += i + 1 == listed.size() ? " or " : ", ";
        names += listed[i];
    }
    return names;
}

}  // namespace navlog::exporter
