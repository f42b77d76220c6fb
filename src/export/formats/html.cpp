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
// A track's positions are one string in Google's encoded polyline form at
// seven decimals: a point takes about six bytes instead of twenty-five,
// and the page decodes each to the very number that the other formats
// write.

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "formats/formats.hpp"
#include "formats/leaflet_assets.hpp"
#include "map_page/page_assets.hpp"
#include "messages.hpp"
#include "text/number_text.hpp"
#include "text/point_text.hpp"
#include "text/text.hpp"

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
        put("</script>\n</head>\n<body>\n<div id=\"map\" role=\"region\" aria-label=\"走行記録の地図\"></div>\n"
            "<p id=\"no-base-map\" hidden>背景地図を読み込めませんでした (インターネットに"
            "つながっていないときなど)。軌跡は無地の背景に描いています。</p>\n<script>\n");
        put(LEAFLET_LICENCE);
        put_pieces(LEAFLET_JS);
        putf("\n</script>\n<script id=\"navlog-tracks\" type=\"application/json\">\n"
             "{\"tiles\": %s,\n \"attribution\": {\"text\": %s, \"link\": %s},\n"
             " \"transformation\": %s,\n \"transformation_ja\": %s,\n \"tracks\": [",
             script_json(map.tiles).c_str(), script_json(map.attribution).c_str(),
             map.attribution_link.empty() ? "null" : script_json(map.attribution_link).c_str(),
             script_json(map.transformation).c_str(), script_json(map.transformation_ja).c_str());
    }
    void begin_track(const TrackInfo &t) override {
        putf("%s\n  {\"name\": %s, \"recorded\": %s, \"source\": %s,\n   \"line\": \"",
             tracks_++ > 0 ? "," : "", script_json(t.name).c_str(),
             t.recorded ? script_json(*t.recorded).c_str() : "null", script_json(t.source).c_str());
        previous_ = {0, 0};
    }
    void point(std::uint32_t, Position p) override {
        const Units here = {coordinate_in_units(p.latitude), coordinate_in_units(p.longitude)};
        PointText::Line line = points_.line();
        written_ += put_polyline_number(line, here.latitude - previous_.latitude) +
                    put_polyline_number(line, here.longitude - previous_.longitude);
        previous_ = here;
    }
    void end_track(const TrackStats &stats) override {
        points_.flush();
        putf("\",\n   \"points\": %u, \"distance\": %.1f}", static_cast<unsigned>(stats.points),
             stats.distance_m);
    }
    void end() override {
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
    struct Units {
        std::int64_t latitude, longitude;
    };

    // One difference in Google's encoded polyline form: doubled, negative
    // ones less one and their sign in the lowest bit, then five bits a
    // character from the lowest, each but the last with 0x20 set, plus 63.
    // The characters run from '?' to '~': in JSON only '\' needs escaping.
    static std::size_t put_polyline_number(PointText::Line &line, std::int64_t difference) {
        std::uint64_t value = difference < 0 ? ~(static_cast<std::uint64_t>(difference) << 1)
                                             : static_cast<std::uint64_t>(difference) << 1;
        std::size_t length = 0;
        char text[2 * 13];
        do {
            std::uint64_t piece = value & 31;
            value >>= 5;
            if (value != 0)
                piece |= 32;
            char c = static_cast<char>(piece + 63);
            if (c == '\\')
                text[length++] = '\\';
            text[length++] = c;
        } while (value != 0);
        line.text(std::string_view(text, length));
        return length;
    }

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
    Units previous_{0, 0};
    std::uint64_t written_ = 0;
};

}  // namespace

std::unique_ptr<DocumentWriter> make_html_writer(std::FILE *out, const WriterOptions &options) {
    return std::make_unique<HtmlWriter>(out, options);
}

}  // namespace navlog::exporter
