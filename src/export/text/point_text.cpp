#include "text/point_text.hpp"

namespace navlog::exporter {

PointText &PointText::text(std::string_view s) {
    for (std::size_t at = 0; at < s.size(); at += PIECE)
        line().text(s.substr(at, PIECE));
    return *this;
}

}  // namespace navlog::exporter
