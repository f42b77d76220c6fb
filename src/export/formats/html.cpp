// The map page: one HTML file that carries its style and its script
// (map_page/page.css and page.js, read in when the program is built),
// Leaflet and the tracks inline, and opens in any browser. The base map is the
// Geospatial Information Authority of Japan's standard tiles, or the
// server that --tiles names; the tracks are drawn before the base map is
// asked for, so that no failure of it keeps them off the page, and a
// notice says when no tile of the view could load.
//
// Names are data inside a page that people share. Each text is escaped
// for the place it lands in: the title as HTML text, the tracks as JSON
// inside a script element that no "<" can end early, and the page's script
// puts every name into the document as text, never as markup.
//
// The tracks' names and figures are one JSON text; their points come
// before it in a plain text element of their own, a line a track, in a
// compact form (see PointCode below) that the page reads into arrays of
// whole numbers of 1e-7 degree, the very numbers that the other formats
// write, and then lets go, so that the points are held once. A line holds
// the track's overview, its points up to OVERVIEW_LEVEL, then a space and
// every point: the page draws the first view from the overviews and reads
// the rest while it waits for the user.

#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/formats.hpp"
#include "formats/leaflet_assets.hpp"
#include "map_page/levels.hpp"
#include "map_page/page_assets.hpp"
#include "messages.hpp"
#include "text/number_text.hpp"
#include "text/point_text.hpp"
#include "text/text.hpp"
#include "track_layout.hpp"

namespace navlog::exporter {
namespace {

// Errors of any script, Leaflet's too, are kept on the page for its tests.
constexpr char ERROR_WATCH[] =
    "window.addEventListener('error', function (e) {\n"
    "  document.documentElement.setAttribute('data-script-error', String(e.message));\n"
    "});\n";

// A JSON string that can stand inside a script element: no "<" to end it
// or open a comment, no "&" or ">" either.
std::string script_json(std::string_view text) {
    std::string out;
    for (char c : json_string(text)) {
        if (c == '<')
            out += "\\u003c";
        else if (c == '>')
            out += "\\u003e";
        else if (c == '&')
            out += "\\u0026";
        else
            out += c;
    }
    return out;
}

// q steps of the file's unit in 1e-7 degree, the nearest whole number,
// halves away from zero; the page works it out the same way.
constexpr std::int64_t step(std::int64_t q) {
    const std::int64_t a = q < 0 ? -q : q;
    const std::int64_t s = (a * 20'000'000 + UNITS_PER_DEGREE) / (2 * UNITS_PER_DEGREE);
    return q < 0 ? -s : s;
}
// The nearest whole number of steps to a difference.
constexpr std::int64_t steps_in(std::int64_t d) {
    const std::int64_t a = d < 0 ? -d : d;
    const std::int64_t q = (a * 2 * UNITS_PER_DEGREE + 10'000'000) / 20'000'000;
    return d < 0 ? -q : q;
}

static_assert(step(1) == 347 && step(-2) == -694 && step(28800) == 10'000'000);
static_assert(steps_in(347) == 1 && steps_in(-520) == -1 && steps_in(10'000'000) == 28800);

// A track's points in the page, about four characters a point. Each
// character is a digit from 0 to 89, '#' to '~' without '<' and '\', so
// that none can end the element. A number is written from its lowest digit
// in base 45: a digit from 45 up says that another follows. A signed one
// goes in zigzag form: 0, -1, 1, -2 ... as 0, 1, 2, 3 ....
//
// A point says how far it lies from the one before (from 0 for the first)
// in latitude and longitude: each first as a number of steps of the track
// file's unit (an eighth of an arc-second, step() above), then in one
// digit what is left over those steps, 9 * latitude + longitude for two
// remainders from -4 to 4, or 81 followed by both as numbers; last, a digit
// for its level.
class PointCode {
  public:
    // The text of one point, at most MOST characters.
    static std::size_t put(PointText::Line &line, UnitPosition here, UnitPosition previous,
                           std::uint8_t level) {
        char text[MOST];
        char *to = text;
        const std::int64_t dlat = here.latitude - previous.latitude;
        const std::int64_t dlon = here.longitude - previous.longitude;
        const std::int64_t qlat = steps_in(dlat), qlon = steps_in(dlon);
        const std::uint64_t rlat = zigzag(dlat - step(qlat)), rlon = zigzag(dlon - step(qlon));
        to = number(to, zigzag(qlat));
        to = number(to, zigzag(qlon));
        if (rlat < 9 && rlon < 9) {
            *to++ = DIGITS[9 * rlat + rlon];
        } else {
            *to++ = DIGITS[81];
            to = number(to, rlat);
            to = number(to, rlon);
        }
        *to++ = DIGITS[level];
        line.text(std::string_view(text, static_cast<std::size_t>(to - text)));
        return static_cast<std::size_t>(to - text);
    }

  private:
    static constexpr unsigned BASE = 45;
    // Four numbers of at most 64 bits, 12 digits each, and two digits.
    static constexpr std::size_t MOST = 4 * 12 + 2;
    static_assert(MOST <= PointText::PIECE);
    static constexpr std::array<char, 2 *BASE> DIGITS = [] {
        std::array<char, 2 * BASE> digits{};
        std::size_t n = 0;
        for (char c = '#'; c <= '~'; ++c)
            if (c != '<' && c != '\\')
                digits[n++] = c;
        return digits;
    }();
    static_assert(DIGITS.back() == '~' && DIGITS[81] != '\0');

    static constexpr std::uint64_t zigzag(std::int64_t v) {
        return v < 0 ? (static_cast<std::uint64_t>(-(v + 1)) << 1) | 1
                     : static_cast<std::uint64_t>(v) << 1;
    }
    static char *number(char *to, std::uint64_t v) {
        for (; v >= BASE; v /= BASE)
            *to++ = DIGITS[BASE + v % BASE];
        *to++ = DIGITS[v];
        return to;
    }
};

std::string more_base_maps(const std::vector<BaseMap> &maps) {
    std::string out;
    for (const BaseMap &m : maps)
        out += std::string(out.empty() ? "" : ", ") + "{\"name\": " + script_json(m.name) +
               ", \"tiles\": " + script_json(m.tiles) +
               ", \"attribution\": " + script_json(m.attribution) + "}";
    return out;
}

// Pages past this many bytes open slowly, or not at all, in some browsers.
constexpr std::uint64_t LARGE_PAGE = 50'000'000;

class HtmlWriter final : public DocumentWriter {
  public:
    HtmlWriter(std::FILE *out, const WriterOptions &map) : out_(out), points_(out) {
        putf("<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
             "<meta name=\"generator\" content=\"%s\">\n<title>%s</title>\n<style>\n"
             "/* Leaflet %s, https://leafletjs.com: (c) 2010-2019 Vladimir Agafonkin, (c) "
             "2010-2011 CloudMade. BSD 2-Clause licence. */\n",
             xml_escape(map.creator).c_str(), xml_escape(map.title).c_str(), LEAFLET_VERSION);
        put_pieces(LEAFLET_CSS);
        put("\n");
        put_pieces(PAGE_STYLE);
        put("</style>\n<script>\n");
        put(ERROR_WATCH);
        put("</script>\n</head>\n<body>\n<div id=\"map\" role=\"region\" "
            "aria-label=\"走行記録の地図\"></div>\n"
            "<p id=\"no-base-map\" hidden>背景地図を読み込めませんでした (インターネットに"
            "つながっていないときなど)。軌跡は無地の背景に描いています。</p>\n<script>\n");
        put(LEAFLET_LICENCE);
        put_pieces(LEAFLET_JS);
        put("\n</script>\n<script id=\"navlog-lines\" type=\"text/plain\">\n");
        tracks_json_ = "{\"tiles\": " + script_json(map.tiles) +
                       ",\n \"attribution\": {\"text\": " + script_json(map.attribution) +
                       ", \"link\": " +
                       (map.attribution_link.empty() ? "null" : script_json(map.attribution_link)) +
                       "},\n \"transformation\": " + script_json(map.transformation) +
                       ",\n \"transformation_ja\": " + script_json(map.transformation_ja) +
                       ",\n \"overview\": " + std::to_string(OVERVIEW_LEVEL) +
                       ",\n \"base_map_name\": " + script_json(map.base_map_name) +
                       ",\n \"more_base_maps\": [" + more_base_maps(map.more_base_maps) + "]" + ",\n \"tracks\": [";
    }
    void begin_track(const TrackInfo &t) override {
        tracks_json_ += std::string(tracks_++ > 0 ? "," : "") +
                        "\n  {\"name\": " + script_json(t.name) +
                        ", \"recorded\": " + (t.recorded ? script_json(*t.recorded) : "null") +
                        ", \"source\": " + script_json(t.source) + ",\n   ";
        track_.clear();
    }
    void point(std::uint32_t, Position p) override {
        track_.push_back({coordinate_in_units(p.latitude), coordinate_in_units(p.longitude)});
    }
    void end_track(const TrackStats &stats) override {
        const std::vector<std::uint8_t> levels = track_levels(track_);
        // The overview first, then every point.
        for (std::uint8_t most : {std::uint8_t{OVERVIEW_LEVEL}, std::uint8_t{LAST_LEVEL}}) {
            UnitPosition previous{0, 0};
            for (std::size_t i = 0; i < track_.size(); ++i) {
                if (levels[i] > most)
                    continue;
                PointText::Line line = points_.line();
                written_ += PointCode::put(line, track_[i], previous, levels[i]);
                previous = track_[i];
            }
            points_.line().text(most == OVERVIEW_LEVEL ? " " : "\n");
            ++written_;
        }
        points_.flush();
        char figures[64];
        std::snprintf(figures, sizeof figures, "\"points\": %u, \"distance\": %.1f}",
                      static_cast<unsigned>(stats.points), stats.distance_m);
        tracks_json_ += figures;
    }
    void end() override {
        put("</script>\n<script id=\"navlog-tracks\" type=\"application/json\">\n");
        put(tracks_json_.c_str());
        put("]}\n</script>\n<script>\n\n");
        put_pieces(PAGE_SCRIPT);
        put("</script>\n</body>\n</html>\n");
    }
    std::string warning() const override {
        if (written_ <= LARGE_PAGE)
            return "";
        return "the map page is " + std::to_string(written_ / 1'000'000) +
               " MB: a browser may open it slowly, or not at all; fewer tracks to a page "
               "keep it quick";
    }

  private:
    void put(const char *text) {
        std::fputs(text, out_);
        written_ += std::strlen(text);
    }
    void put_pieces(const char *const *pieces) {
        for (; *pieces != nullptr; ++pieces)
            put(*pieces);
    }
    NAVLOG_PRINTF(2) void putf(const char *format, ...) {
        std::va_list arguments;
        va_start(arguments, format);
        int n = std::vfprintf(out_, format, arguments);
        va_end(arguments);
        if (n > 0)
            written_ += static_cast<std::uint64_t>(n);
    }

    static constexpr char LEAFLET_LICENCE[] =
        "/* Leaflet: Copyright (c) 2010-2019, Vladimir Agafonkin; Copyright (c) 2010-2011, "
        "CloudMade.\n"
        "   All rights reserved. Redistribution and use in source and binary forms, with or\n"
        "   without modification, are permitted provided that the following conditions are met:\n"
        "   1. Redistributions of source code must retain the above copyright notice, this list\n"
        "      of conditions and the following disclaimer.\n"
        "   2. Redistributions in binary form must reproduce the above copyright notice, this\n"
        "      list of conditions and the following disclaimer in the documentation and/or other\n"
        "      materials provided with the distribution.\n"
        "   THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS \"AS IS\" AND ANY\n"
        "   EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE IMPLIED WARRANTIES\n"
        "   OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE ARE DISCLAIMED. IN NO EVENT\n"
        "   SHALL THE COPYRIGHT HOLDER OR CONTRIBUTORS BE LIABLE FOR ANY DIRECT, INDIRECT,\n"
        "   INCIDENTAL, SPECIAL, EXEMPLARY, OR CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT LIMITED\n"
        "   TO, PROCUREMENT OF SUBSTITUTE GOODS OR SERVICES; LOSS OF USE, DATA, OR PROFITS; OR\n"
        "   BUSINESS INTERRUPTION) HOWEVER CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER IN\n"
        "   CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE) ARISING IN "
        "ANY\n"
        "   WAY OUT OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH\n"
        "   DAMAGE. */\n";

    std::FILE *out_;
    PointText points_;
    int tracks_ = 0;
    std::vector<UnitPosition> track_;
    std::string tracks_json_;
    std::uint64_t written_ = 0;
};

}  // namespace

std::unique_ptr<DocumentWriter> make_html_writer(std::FILE *out, const WriterOptions &options) {
    return std::make_unique<HtmlWriter>(out, options);
}

}  // namespace navlog::exporter
