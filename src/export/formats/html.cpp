// The map page: one HTML file that carries its style, its script, Leaflet
// and the tracks inline, and opens in any browser. The base map is the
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
#include "messages.hpp"
#include "text/number_text.hpp"
#include "text/point_text.hpp"
#include "text/text.hpp"

namespace navlog::exporter {
namespace {

constexpr char PAGE_STYLE[] = R"css(
html, body { height: 100%; margin: 0; }
#map { height: 100%; background: #f4f1ea; }
#no-base-map { position: absolute; z-index: 1000; bottom: 1.5em; left: 50%;
  transform: translateX(-50%); width: max-content; max-width: calc(100vw - 4em); margin: 0; padding: 0.3em 0.8em; background: #fff;
  border: 1px solid #999; border-radius: 4px; font: 14px sans-serif; }
.navlog-legend { background: #fff; border-radius: 4px; box-shadow: 0 1px 4px rgba(0,0,0,0.3);
  font: 13px sans-serif; max-width: calc(100vw - 70px); }
.navlog-legend button { display: block; width: 100%; margin: 0; padding: 0.3em 0.6em;
  border: 0; background: none; font: inherit; font-weight: bold; text-align: left;
  cursor: pointer; }
.navlog-legend ol { list-style: none; margin: 0; padding: 0 0.6em 0.4em; max-height: 40vh;
  overflow: auto; }
.navlog-legend li { cursor: pointer; white-space: nowrap; overflow: hidden;
  text-overflow: ellipsis; }
.navlog-transformation { margin: 0; padding: 0 0.6em 0.4em; font-size: 11px; color: #444;
  white-space: normal; }
.navlog-legend svg { width: 60px; height: 8px; margin-right: 0.4em; vertical-align: middle; }
)css";

// Errors of any script, Leaflet's too, are kept on the page for its tests.
constexpr char ERROR_WATCH[] =
    "window.addEventListener('error', function (e) {\n"
    "  document.documentElement.setAttribute('data-script-error', String(e.message));\n"
    "});\n";

constexpr char PAGE_SCRIPT[] = R"js(
(function () {
  'use strict';
  var data = JSON.parse(document.getElementById('navlog-tracks').textContent);
  // ColorBrewer's Dark2, eight colours told apart on a map: Cynthia A.
  // Brewer, The Pennsylvania State University, Apache License 2.0. Each
  // round of eight tracks has a dash pattern of its own, so that 32 tracks
  // all look different.
  var COLOURS = ['#1b9e77', '#d95f02', '#7570b3', '#e7298a',
                 '#66a61e', '#e6ab02', '#a6761d', '#666666'];
  var DASHES = [null, '12 10', '1 9', '12 9 1 9'];
  function look(i) {
    return {color: COLOURS[i % COLOURS.length],
            dashArray: DASHES[Math.floor(i / COLOURS.length) % DASHES.length]};
  }
  // Google's encoded polyline at seven decimals; the sums stay whole
  // numbers below 2^53, so each position is the nearest double to its
  // decimal text.
  function decode(text) {
    var points = [], at = 0, lat = 0, lon = 0;
    function next() {
      var value = 0, scale = 1, piece;
      do {
        piece = text.charCodeAt(at++) - 63;
        value += (piece & 31) * scale;
        scale *= 32;
      } while (piece >= 32);
      return value % 2 ? -(value + 1) / 2 : value / 2;
    }
    while (at < text.length) {
      lat += next();
      lon += next();
      points.push([lat / 1e7, lon / 1e7]);
    }
    return points;
  }
  function escapeHtml(text) {
    return String(text).replace(/[&<>"']/g, function (c) {
      return {'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;'}[c];
    });
  }
  function line(parent, text, tag) {
    var element = document.createElement(tag || 'div');
    element.textContent = text;
    parent.appendChild(element);
    return element;
  }
  function kilometres(metres) {
    return (metres / 1000).toFixed(3) + ' km';
  }
  // "2004-08-14T09:30:00+09:00" as a Japanese reader writes it,
  // "2004年8月14日 9:30", with its offset where it is not Japan's.
  function japanese_time(iso) {
    var m = /^(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):\d\d(.*)$/.exec(iso);
    if (!m)
      return iso;
    return m[1] + '年' + Number(m[2]) + '月' + Number(m[3]) + '日 ' + Number(m[4]) + ':' + m[5] +
           (m[6] === '+09:00' ? '' : ' (UTC' + m[6] + ')');
  }
  function swatch(style) {
    var SVG = 'http://www.w3.org/2000/svg';
    var picture = document.createElementNS(SVG, 'svg');
    picture.setAttribute('viewBox', '0 0 60 8');
    var stroke = document.createElementNS(SVG, 'line');
    [['x1', 4], ['y1', 4], ['x2', 56], ['y2', 4], ['stroke', style.color],
     ['stroke-width', 4], ['stroke-linecap', 'round']].forEach(function (a) {
      stroke.setAttribute(a[0], a[1]);
    });
    if (style.dashArray)
      stroke.setAttribute('stroke-dasharray', style.dashArray);
    picture.appendChild(stroke);
    return picture;
  }

  // A browser fills one long path that crosses itself in a time that grows
  // far faster than its points: a line goes in pieces of PIECE points.
  var PIECE = 500;
  var map = L.map('map');
  var drawn = [];
  data.tracks.forEach(function (track, i) {
    var points = decode(track.line);
    if (points.length === 0)
      return;
    var style = look(i);
    var options = {color: style.color, dashArray: style.dashArray, weight: 4, opacity: 1};
    var popup = document.createElement('div');
    line(popup, track.name, 'strong');
    if (track.recorded)
      line(popup, '記録日時 ' + japanese_time(track.recorded));
    line(popup, '地点数 ' + track.points);
    line(popup, '距離 ' + kilometres(track.distance));
    line(popup, track.source);
    var pieces = [];
    for (var at = 0; at === 0 || at < points.length - 1; at += PIECE)
      pieces.push(L.polyline(points.slice(at, at + PIECE + 1), options));
    var first = points[0], last = points[points.length - 1];
    pieces.push(L.circleMarker(first, {radius: 6, color: style.color, fillColor: '#ffffff',
                                       fillOpacity: 1}));
    pieces.push(L.circleMarker(last, {radius: 6, color: style.color, fillColor: style.color,
                                      fillOpacity: 1}));
    track.layer = L.featureGroup(pieces).bindPopup(popup);
    drawn.push(track.layer);
  });
  // The view first: Leaflet places a layer only on a map that has one.
  if (drawn.length > 0)
    map.fitBounds(L.featureGroup(drawn).getBounds(), {padding: [20, 20]});
  else
    map.setView([36, 138], 5);
  drawn.forEach(function (layer) {
    layer.addTo(map);
  });

  // The legend folds to its title, and starts folded where the window is
  // too narrow to show the tracks beside it.
  var legend = L.control({position: 'topright'});
  legend.onAdd = function () {
    var box = L.DomUtil.create('div', 'navlog-legend');
    L.DomEvent.disableClickPropagation(box);
    L.DomEvent.disableScrollPropagation(box);
    var toggle = line(box, '凡例 (' + data.tracks.length + ')', 'button');
    toggle.type = 'button';
    var list = document.createElement('ol');
    data.tracks.forEach(function (track, i) {
      var row = document.createElement('li');
      row.title = track.name;
      row.appendChild(swatch(look(i)));
      row.appendChild(document.createTextNode(track.name));
      row.addEventListener('click', function () {
        if (track.layer) {
          map.fitBounds(track.layer.getBounds(), {padding: [20, 20]});
          track.layer.openPopup();
        }
      });
      list.appendChild(row);
    });
    box.appendChild(list);
    var how = line(box, '測地系: ' + data.transformation_ja, 'p');
    how.className = 'navlog-transformation';
    how.title = data.transformation;
    function fold(folded) {
      list.hidden = folded;
      how.hidden = folded;
      toggle.setAttribute('aria-expanded', String(!folded));
    }
    toggle.addEventListener('click', function () {
      fold(!list.hidden);
    });
    fold(window.innerWidth < 600);
    return box;
  };
  legend.addTo(map);

  // The notice shows while no tile of the view has loaded once the layer
  // is done with the view's tiles, and hides when one loads.
  var notice = document.getElementById('no-base-map');
  try {
    var attribution = escapeHtml(data.attribution.text);
    if (data.attribution.link)
      attribution = '<a href="' + escapeHtml(data.attribution.link) +
                    '" target="_blank" rel="noopener">' + attribution + '</a>';
    var tiles = L.tileLayer(data.tiles, {attribution: attribution, maxZoom: 18});
    var view = function () {
      var shown = map.getBounds();
      for (var key in tiles._tiles) {
        var tile = tiles._tiles[key];
        if (tile.current && L.DomUtil.hasClass(tile.el, 'leaflet-tile-loaded') &&
            shown.intersects(tiles._tileCoordsToBounds(tile.coords)))
          return true;
      }
      return false;
    };
    tiles.on('tileload', function () {
      notice.hidden = true;
    });
    tiles.on('load', function () {
      notice.hidden = view();
    });
    tiles.addTo(map);
  } catch (e) {
    notice.hidden = false;
  }
})();
)js";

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
        put(PAGE_STYLE);
        put("</style>\n<script>\n");
        put(ERROR_WATCH);
        put("</script>\n</head>\n<body>\n<div id=\"map\"></div>\n"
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
        put("]}\n</script>\n<script>\n");
        put(PAGE_SCRIPT);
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
