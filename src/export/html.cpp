// The map page: one HTML file that carries its style, its script, Leaflet
// and the tracks inline, and opens in any browser. The base map is the
// Geospatial Information Authority of Japan's standard tiles, or the
// server that --tiles names; with no network the tracks are still drawn,
// on a plain background, and the page says that the base map did not load.
//
// Names are data inside a page that people share. Each text is escaped
// for the place it lands in: the title as HTML text, the tracks as JSON
// inside a script element that no "<" can end early, and the page's script
// puts every name into the document as text, never as markup.

#include <cstdio>
#include <string>

#include "formats.hpp"
#include "leaflet_assets.hpp"
#include "number_text.hpp"
#include "point_text.hpp"
#include "text.hpp"

namespace navlog::exporter {
namespace {

constexpr char PAGE_STYLE[] = R"css(
html, body { height: 100%; margin: 0; }
#map { height: 100%; background: #f4f1ea; }
#no-base-map { position: absolute; z-index: 1000; bottom: 1.5em; left: 50%;
  transform: translateX(-50%); margin: 0; padding: 0.3em 0.8em; background: #fff;
  border: 1px solid #999; border-radius: 4px; font: 14px sans-serif; }
.navlog-legend { background: #fff; padding: 0.4em 0.6em; border-radius: 4px;
  box-shadow: 0 1px 4px rgba(0,0,0,0.3); font: 13px sans-serif; max-height: 40vh; overflow: auto; }
.navlog-legend div { cursor: pointer; white-space: nowrap; }
.navlog-legend span { display: inline-block; width: 1.5em; height: 0.3em; margin-right: 0.4em;
  vertical-align: middle; }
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
  var COLOURS = ['#e6194b', '#3cb44b', '#4363d8', '#f58231', '#911eb4',
                 '#42d4f4', '#f032e6', '#9a6324', '#800000', '#000075'];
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

  var map = L.map('map', {preferCanvas: false});
  var attribution = escapeHtml(data.attribution.text);
  if (data.attribution.link)
    attribution = '<a href="' + escapeHtml(data.attribution.link) +
                  '" target="_blank" rel="noopener">' + attribution + '</a>';
  var tiles = L.tileLayer(data.tiles, {attribution: attribution, maxZoom: 18});
  tiles.once('tileerror', function () {
    document.getElementById('no-base-map').hidden = false;
  });
  tiles.addTo(map);

  var drawn = [];
  var legend = L.control({position: 'topright'});
  legend.onAdd = function () {
    var box = L.DomUtil.create('div', 'navlog-legend');
    L.DomEvent.disableClickPropagation(box);
    data.tracks.forEach(function (track, i) {
      var row = document.createElement('div');
      var swatch = document.createElement('span');
      swatch.style.background = COLOURS[i % COLOURS.length];
      row.appendChild(swatch);
      row.appendChild(document.createTextNode(track.name));
      row.addEventListener('click', function () {
        if (track.layer) {
          map.fitBounds(track.layer.getBounds(), {padding: [20, 20]});
          track.layer.openPopup();
        }
      });
      box.appendChild(row);
    });
    return box;
  };

  data.tracks.forEach(function (track, i) {
    if (track.line.length === 0)
      return;
    var colour = COLOURS[i % COLOURS.length];
    var popup = document.createElement('div');
    line(popup, track.name, 'strong');
    if (track.recorded)
      line(popup, '記録日時 ' + track.recorded);
    line(popup, '点数 ' + track.points);
    line(popup, '距離 ' + kilometres(track.distance));
    line(popup, track.source);
    var path = L.polyline(track.line, {color: colour, weight: 4, opacity: 1});
    path.bindPopup(popup).addTo(map);
    var first = track.line[0], last = track.line[track.line.length - 1];
    L.circleMarker(first, {radius: 6, color: colour, fillColor: '#ffffff', fillOpacity: 1})
        .bindPopup(popup).addTo(map);
    L.circleMarker(last, {radius: 6, color: colour, fillColor: colour, fillOpacity: 1})
        .bindPopup(popup).addTo(map);
    track.layer = path;
    drawn.push(path);
  });
  legend.addTo(map);
  if (drawn.length > 0)
    map.fitBounds(L.featureGroup(drawn).getBounds(), {padding: [20, 20]});
  else
    map.setView([36, 138], 5);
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

class HtmlWriter final : public DocumentWriter {
  public:
    HtmlWriter(std::FILE *out, const WriterOptions &map) : out_(out), points_(out) {
        std::fprintf(out_,
                     "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
                     "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                     "<meta name=\"generator\" content=\"%s\">\n<title>%s</title>\n<style>\n"
                     "/* Leaflet %s, https://leafletjs.com: (c) 2010-2019 Vladimir Agafonkin, (c) "
                     "2010-2011 CloudMade. BSD 2-Clause licence. */\n",
                     xml_escape(map.creator).c_str(), xml_escape(map.title).c_str(),
                     LEAFLET_VERSION);
        put_pieces(LEAFLET_CSS);
        std::fputs(PAGE_STYLE, out_);
        std::fputs("</style>\n<script>\n", out_);
        std::fputs(ERROR_WATCH, out_);
        std::fputs("</script>\n</head>\n<body>\n<div id=\"map\"></div>\n"
                   "<p id=\"no-base-map\" hidden>背景地図を読み込めませんでした。"
                   "軌跡は無地の背景に描いています。</p>\n<script>\n",
                   out_);
        std::fputs(LEAFLET_LICENCE, out_);
        put_pieces(LEAFLET_JS);
        std::fprintf(out_,
                     "\n</script>\n<script id=\"navlog-tracks\" type=\"application/json\">\n"
                     "{\"tiles\": %s,\n \"attribution\": {\"text\": %s, \"link\": %s},\n"
                     " \"tracks\": [",
                     script_json(map.tiles).c_str(), script_json(map.attribution).c_str(),
                     map.attribution_link.empty() ? "null"
                                                  : script_json(map.attribution_link).c_str());
    }
    void begin_track(const TrackInfo &t) override {
        std::fprintf(out_, "%s\n  {\"name\": %s, \"recorded\": %s, \"source\": %s,\n   \"line\": [",
                     tracks_++ > 0 ? "," : "", script_json(t.name).c_str(),
                     t.recorded ? script_json(*t.recorded).c_str() : "null",
                     script_json(t.source).c_str());
        first_ = true;
    }
    void point(std::uint32_t, Position p) override {
        PointText::Line line = points_.line();
        if (!first_)
            line.text(",");
        line.text("[").coordinate(p.latitude).text(",").coordinate(p.longitude).text("]");
        first_ = false;
    }
    void end_track(const TrackStats &stats) override {
        points_.flush();
        std::fprintf(out_, "],\n   \"points\": %u, \"distance\": %.1f}",
                     static_cast<unsigned>(stats.points), stats.distance_m);
    }
    void end() override {
        std::fputs("]}\n</script>\n<script>\n", out_);
        std::fputs(PAGE_SCRIPT, out_);
        std::fputs("</script>\n</body>\n</html>\n", out_);
    }

  private:
    void put_pieces(const char *const *pieces) {
        for (; *pieces != nullptr; ++pieces)
            std::fputs(*pieces, out_);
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
    bool first_ = true;
};

}  // namespace

// Building the writer already writes the head of the page, Leaflet included, so the stream must be
// open and at its start. It has to stay open until end has returned; no method of the writer
// closes it.
std::unique_ptr<DocumentWriter> make_html_writer(std::FILE *out, const WriterOptions &options) {
    return std::make_unique<HtmlWriter>(out, options);
}

}  // namespace navlog::exporter
