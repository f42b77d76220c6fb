// The map page in a real browser, headless Chromium: the tracks drawn at
// the positions of the other formats, the base map's notice, the legend
// and the tracks' looks. The base map comes from a tile server of the
// test's own on 127.0.0.1, so that nothing depends on whether the machine
// reaches the internet.

#include <gtest/gtest.h>

// Chromium and the tile server are the Linux build's: the Windows build's
// tests leave this file out.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support.hpp"

namespace fs = std::filesystem;

namespace navlog {
namespace {

using test::Result;
using test::Stdout;

// A base map tile: one pixel of light blue, which the browser stretches.
const std::string TILE =
    test::from_hex("89 50 4E 47 0D 0A 1A 0A 00 00 00 0D 49 48 44 52 00 00 00 01 "
                   "00 00 00 01 08 02 00 00 00 90 77 53 DE 00 00 00 0C 49 44 41 "
                   "54 78 DA 63 38 71 E7 03 00 05 04 02 95 88 DE 5A 1D 00 00 00 "
                   "00 49 45 4E 44 AE 42 60 82");

enum class Tiles {
    Served,    // every tile
    Partly,    // tiles of even x; 404 for the others
    NotFound,  // 404 for every tile
    Refused,   // nothing listens on the port
};

// A tile server on 127.0.0.1 for the life of a test: one request a
// connection, answered at once. It stops when the test ends, and after
// at most 10,000 connections.
class TileServer {
  public:
    explicit TileServer(Tiles tiles) : tiles_(tiles) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 ||
            ::bind(listener_, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0 ||
            ::listen(listener_, 64) != 0) {
            ADD_FAILURE() << "no socket on 127.0.0.1";
            return;
        }
        port_ = ntohs(address.sin_port);
        if (tiles_ == Tiles::Refused) {
            // The port was free a moment ago and is closed now: connections refused.
            ::close(listener_);
            listener_ = -1;
            return;
        }
        thread_ = std::thread([this] { serve(); });
    }
    TileServer(const TileServer &) = delete;
    TileServer &operator=(const TileServer &) = delete;
    ~TileServer() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (listener_ >= 0)
            ::close(listener_);
    }
    std::string url() const {
        return base() + "{z}/{x}/{y}.png";
    }
    std::string base() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/";
    }
    int requests() const {
        return requests_;
    }
    // The first folder of each path asked for: "pale" of "/pale/5/28/12.png".
    std::set<std::string> folders() const {
        std::lock_guard<std::mutex> hold(lock_);
        return folders_;
    }

  private:
    void serve() {
        for (int served = 0; !stop_ && served < 10000;) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0)
                continue;
            ++served;
            answer(connection);
            ::close(connection);
        }
    }
    void answer(int connection) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            pollfd readable{connection, POLLIN, 0};
            if (::poll(&readable, 1, 2000) <= 0)
                return;
            ssize_t n = ::read(connection, buffer, sizeof buffer);
            if (n <= 0)
                return;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        ++requests_;
        if (request.compare(0, 5, "GET /") == 0) {
            std::string path = request.substr(5, request.find(' ', 5) - 5);
            std::lock_guard<std::mutex> hold(lock_);
            folders_.insert(path.substr(0, path.find('/')));
        }
        // "GET /z/x/y.png HTTP/1.1"
        int z = 0, x = 0, y = 0;
        bool tile = std::sscanf(request.c_str(), "GET /%d/%d/%d.png", &z, &x, &y) == 3;
        bool found = tile && (tiles_ == Tiles::Served || (tiles_ == Tiles::Partly && x % 2 == 0));
        std::string response =
            found ? "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                        std::to_string(TILE.size()) + "\r\nConnection: close\r\n\r\n" + TILE
                  : "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        for (std::size_t at = 0; at < response.size();) {
            ssize_t n = ::write(connection, response.data() + at, response.size() - at);
            if (n <= 0)
                return;
            at += static_cast<std::size_t>(n);
        }
    }

    Tiles tiles_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    mutable std::mutex lock_;
    std::set<std::string> folders_;
};

// Names that would run as script if a page took them for markup.
const char *const HOSTILE_NAME = "</script><script>x";

test::TrackFixture named_track(const std::string &cp932_name, std::vector<test::Record> records) {
    test::TrackFixture t;
    t.date_time = {0x20, 0x03, 0x05, 0x18, 0x10, 0x15, 0x30};
    t.data_name = cp932_name;
    t.point_count = static_cast<std::uint16_t>(records.size());
    t.records = std::move(records);
    return t;
}

// Points anywhere a record can place them, far apart: every difference
// from one point to the next takes the encoding's longest forms.
std::vector<test::Record> random_records(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::uint32_t> latitude(1, 90 * 28800 - 1);
    std::uniform_int_distribution<std::uint32_t> longitude(1, 180 * 28800 - 1);
    std::vector<test::Record> records;
    for (std::size_t i = 0; i < count; ++i)
        records.push_back({longitude(random), latitude(random)});
    return records;
}

// The value of a data-NAME attribute of the dumped page's root element.
std::string root_attribute(const std::string &dom, const std::string &name) {
    std::string key = " data-" + name + "=\"";
    std::size_t at = dom.find(key);
    if (at == std::string::npos || at > dom.find('>', dom.find("<html")))
        return "";
    at += key.size();
    return dom.substr(at, dom.find('"', at) - at);
}

std::size_t count_of(const std::string &text, const std::string &what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A script that lets the scripts after it count the pixels of the tracks'
// canvas, or of the canvas in another pane: of one colour ("#rrggbb"), or
// of any, within a rectangle of the window or everywhere.
const char *const PIXELS = R"js(
window.pixels = function (colour, rect, pane) {
  var canvas = document.querySelector('.' + (pane || 'leaflet-overlay-pane') + ' canvas');
  var at = canvas.getBoundingClientRect(), scale = canvas.width / at.width;
  var data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  var want = colour ? [1, 3, 5].map(function (i) { return parseInt(colour.substr(i, 2), 16); })
                    : null;
  var n = 0;
  for (var y = 0; y < canvas.height; ++y)
    for (var x = 0; x < canvas.width; ++x) {
      var i = 4 * (y * canvas.width + x);
      if (data[i + 3] < 255 || (want && (data[i] !== want[0] || data[i + 1] !== want[1] ||
                                         data[i + 2] !== want[2])))
        continue;
      var cx = at.left + x / scale, cy = at.top + y / scale;
      if (!rect || (cx >= rect.left && cx < rect.right && cy >= rect.top && cy < rect.bottom))
        ++n;
    }
  return n;
};
// A failure in a script that waits for the page is one of the page's.
window.addEventListener('unhandledrejection', function (e) {
  document.documentElement.setAttribute('data-script-error', String(e.reason));
});
// A click on the tracks' canvas at a place of the map, dx pixels to the
// right of it: on the canvas itself, since a popup that fades out may
// still lie over the place.
window.clickMap = function (latlng, dx) {
  var map = navlogMap.map, p = map.latLngToContainerPoint(latlng);
  var box = map.getContainer().getBoundingClientRect();
  var canvas = document.querySelector('.leaflet-overlay-pane canvas');
  ['mousedown', 'mouseup', 'click'].forEach(function (type) {
    canvas.dispatchEvent(new MouseEvent(type, {bubbles: true, clientX: box.left + p.x + (dx || 0),
                                               clientY: box.top + p.y}));
  });
};
// How many of the given colours the canvas shows.
window.coloursShown = function (colours) {
  return colours.filter(function (c) { return pixels(c) > 0; }).length;
};
)js";

class MapPage : public test::TempFolderTest {
  protected:
    // Writes the page of the given files with the given base map.
    void export_page(std::vector<std::string> files, const std::string &tiles) {
        std::vector<std::string> args{"-f",  "html",          "-o",        "page.html", "--tiles",
                                      tiles, "--attribution", "test tiles"};
        args.insert(args.end(), files.begin(), files.end());
        Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_, args, Stdout::File);
        ASSERT_EQ(r.status, 0) << r.err;
        page_ = test::read_file(dir_ / "page.html");
    }

    // The page with scripts of the test's own: one that runs after Leaflet
    // and before the page's script, and one that runs once the page has
    // read every point.
    void add_scripts(const std::string &before, const std::string &after) {
        std::size_t script = page_.rfind("<script>");
        ASSERT_NE(script, std::string::npos);
        page_.insert(script, "<script>" + before + "</script>\n");
        std::size_t end = page_.rfind("</body>");
        page_.insert(end, "<script>" + std::string(PIXELS) +
                              "navlogMap.ready.then(function () {\n" + after + "\n});</script>\n");
    }

    // Chromium's picture or DOM of the page, once 5 s of the page's time
    // have passed; skipped where Chromium is missing.
    Result browse(const std::string &what, int width = 900, int height = 600) {
        test::write_file(dir_ / "shown.html", page_);
        std::vector<std::string> args{"--headless",
                                      "--no-sandbox",
                                      "--disable-gpu",
                                      "--hide-scrollbars",
                                      "--user-data-dir=" + (dir_ / "profile").string(),
                                      "--virtual-time-budget=5000",
                                      "--window-size=" + std::to_string(width) + "," +
                                          std::to_string(height),
                                      what,
                                      "file://" + (dir_ / "shown.html").string()};
        Result r = test::run_program("chromium", dir_, args, Stdout::File);
        if (r.status == 127)
            missing_ = true;
        return r;
    }
    bool missing_ = false;
    std::string page_;
};

#define BROWSE_OR_SKIP(result, ...)                                                                \
    Result result = browse(__VA_ARGS__);                                                           \
    if (missing_)                                                                                  \
        GTEST_SKIP() << test::reader_missing("chromium");                                          \
    ASSERT_EQ(result.status, 0) << result.err.substr(0, 2000)

struct BaseMapCase {
    const char *name;
    Tiles tiles;
    bool notice;  // whether the page says that the base map did not load
};

void PrintTo(const BaseMapCase &c, std::ostream *os) {
    *os << c.name;
}

const BaseMapCase BASE_MAP_CASES[] = {
    {"every tile loads", Tiles::Served, false},
    {"some tiles load", Tiles::Partly, false},
    {"the server answers 404", Tiles::NotFound, true},
    {"the server refuses", Tiles::Refused, true},
};

class MapPageBaseMap : public MapPage, public testing::WithParamInterface<BaseMapCase> {};

// A script after the page's that notes how many of the first two tracks'
// colours the canvas shows.
const char *const DRAWN = R"js(
document.documentElement.setAttribute('data-drawn', String(coloursShown(['#1b9e77', '#d95f02'])));
)js";

// Whatever the base map does, each track is drawn in its colour, the legend names every track as
// text, no script fails, and the notice shows only where no tile of the view loaded.
TEST_P(MapPageBaseMap, DrawsEveryTrackAndTellsOfTheBaseMap) {
    const BaseMapCase &c = GetParam();
    test::write_file(dir_ / "hostile.trk",
                     named_track(HOSTILE_NAME, {{4025520, 1027440}, {4025880, 1027800}}).bytes());
    TileServer server(c.tiles);
    export_page({NAVLOG_SAMPLE, "hostile.trk"}, server.url());
    add_scripts("", DRAWN);
    BROWSE_OR_SKIP(dom, "--dump-dom");

    EXPECT_EQ(root_attribute(dom.out, "drawn"), "2") << "each track in its colour";
    EXPECT_EQ(root_attribute(dom.out, "script-error"), "");
    EXPECT_EQ(count_of(dom.out, "<img src=\"x\""), 0u);
    EXPECT_NE(dom.out.find("皇居一周ドライブ"), std::string::npos) << "the legend names the sample";
    EXPECT_NE(dom.out.find("&lt;/script&gt;&lt;script&gt;x"), std::string::npos)
        << "the hostile name shows as text";
    EXPECT_EQ(dom.out.find("<p id=\"no-base-map\">") != std::string::npos, c.notice)
        << "the notice";
    EXPECT_NE(dom.out.find("test tiles"), std::string::npos) << "the credit";
    EXPECT_NE(dom.out.find("測地系: 日本測地系から世界測地系 (WGS 84) へ、EPSG:15484 で変換"),
              std::string::npos)
        << "the transformation under the legend, in Japanese";
    if (c.tiles != Tiles::Refused) {
        EXPECT_GT(server.requests(), 0) << "the page asked for tiles";
    }
}

INSTANTIATE_TEST_SUITE_P(Tiles, MapPageBaseMap, testing::ValuesIn(BASE_MAP_CASES),
                         test::ByRowName());

// Whatever the base map's layer does, even fail as it is made, the tracks
// are drawn and the notice says that the base map did not load.
TEST_F(MapPage, DrawsTheTracksWhenTheBaseMapFailsToBeMade) {
    TileServer server(Tiles::Served);
    export_page({NAVLOG_SAMPLE}, server.url());
    add_scripts("L.tileLayer = function () { throw new Error('no base map'); };", DRAWN);
    BROWSE_OR_SKIP(dom, "--dump-dom");
    EXPECT_EQ(root_attribute(dom.out, "drawn"), "1");
    EXPECT_EQ(root_attribute(dom.out, "script-error"), "");
    EXPECT_NE(dom.out.find("<p id=\"no-base-map\">"), std::string::npos);
}

// A script after the page's that notes the positions that it holds for
// each track, "lat,lon lat,lon;...", in JavaScript's shortest form of
// each number.
const char *const POSITIONS = R"js(
document.documentElement.setAttribute('data-lines', navlogMap.tracks.map(function (track) {
  var points = [];
  for (var k = 0; k < track.n; ++k)
    points.push(String(track.lat[k] / 1e7) + ',' + String(track.lon[k] / 1e7));
  return points.join(' ');
}).join(';'));
)js";

// The shortest text that reads back as the same double, as JavaScript's
// String() gives it for these magnitudes.
std::string shortest(const std::string &decimal) {
    double value = std::stod(decimal);
    char text[64];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// The positions that the page draws are those of the CSV, each the double
// nearest to the CSV's text: the sample, and 65,535 points anywhere.
TEST_F(MapPage, DrawsThePositionsOfTheOtherFormats) {
    test::write_file(dir_ / "random.trk", named_track("random", random_records(65535, 7)).bytes());
    const std::vector<std::string> files{NAVLOG_SAMPLE, "random.trk"};
    std::vector<std::string> args{"-f", "csv"};
    args.insert(args.end(), files.begin(), files.end());
    Result csv = test::run_program(NAVLOG_EXPORT_PATH, dir_, args, Stdout::File);
    ASSERT_EQ(csv.status, 0) << csv.err;
    std::vector<std::string> expected(2);
    std::istringstream lines(csv.out);
    std::string row;
    std::getline(lines, row);  // the head
    while (std::getline(lines, row)) {
        // file,point,latitude,longitude,track
        std::vector<std::string> field;
        std::istringstream fields(row.substr(0, row.find('\r')));
        for (std::string f; std::getline(fields, f, ',');)
            field.push_back(f);
        ASSERT_EQ(field.size(), 5u) << row;
        std::string &line = expected.at(std::stoul(field[4]) - 1);
        line += (line.empty() ? "" : " ") + shortest(field[2]) + "," + shortest(field[3]);
    }

    TileServer server(Tiles::Refused);
    export_page(files, server.url());
    add_scripts("", POSITIONS);
    BROWSE_OR_SKIP(dom, "--dump-dom");
    EXPECT_EQ(root_attribute(dom.out, "script-error"), "");
    std::string drawn = root_attribute(dom.out, "lines");
    ASSERT_EQ(count_of(drawn, ";"), 1u) << "two tracks";
    EXPECT_TRUE(test::same_bytes(drawn.substr(0, drawn.find(';')), expected[0])) << "the sample";
    EXPECT_TRUE(test::same_bytes(drawn.substr(drawn.find(';') + 1), expected[1]))
        << "65,535 points";
}

// A script after the page's that folds and unfolds the legend with its
// button, and notes each time whether the list shows and whether the
// legend lies inside the window.
const char *const LEGEND_CHECK = R"js(
(function () {
  var box = document.querySelector('.navlog-legend');
  var list = box.querySelector('ol'), button = box.querySelector('button');
  var seen = [];
  function note() {
    var r = box.getBoundingClientRect();
    seen.push((list.hidden ? 'folded' : 'open') + ' ' + button.getAttribute('aria-expanded') +
              ' ' + (r.left >= 0 && r.right <= window.innerWidth &&
                     r.bottom <= window.innerHeight ? 'inside' : 'outside'));
  }
  note();
  button.click();
  note();
  button.click();
  note();
  document.documentElement.setAttribute('data-legend', seen.join(';'));
})();
)js";

// The legend folds with its button; in a narrow window it starts folded,
// and open it still fits inside the window, long names cut short.
TEST_F(MapPage, LegendFoldsAndFitsANarrowWindow) {
    std::vector<std::string> files;
    for (int i = 0; i < 12; ++i) {
        std::string name = "a_long_name_of_a_drive_along_the_coast_" + std::to_string(i) + ".trk";
        test::write_file(
            dir_ / name,
            named_track("", {{4025520u + 300u * i, 1027440}, {4025880, 1027800}}).bytes());
        files.push_back(name);
    }
    TileServer server(Tiles::Refused);
    export_page(files, server.url());
    add_scripts("", LEGEND_CHECK);
    {
        BROWSE_OR_SKIP(narrow, "--dump-dom", 400, 600);
        EXPECT_EQ(root_attribute(narrow.out, "legend"),
                  "folded false inside;open true inside;folded false inside");
    }
    BROWSE_OR_SKIP(wide, "--dump-dom", 900, 600);
    EXPECT_EQ(root_attribute(wide.out, "legend"),
              "open true inside;folded false inside;open true inside");
}

// A track's popup, opened from its row of the legend, in the words of a
// Japanese reader: the recording time as 2003年5月18日 10:15, the points
// as 地点数; with another clock's offset, the offset after it.
TEST_F(MapPage, APopupSaysTheTrackInJapanese) {
    test::write_file(dir_ / "d.trk",
                     named_track("D", {{4025520, 1027440}, {4025880, 1027800}}).bytes());
    TileServer server(Tiles::Refused);
    const char *const POPUP = R"js(
document.querySelector('.navlog-legend li').click();
document.documentElement.setAttribute('data-popup',
  document.querySelector('.leaflet-popup-content').textContent);
)js";
    for (const auto &[offset, shown] :
         {std::pair<const char *, const char *>{"+09:00", "記録日時 2003年5月18日 10:15"},
          {"-03:30", "記録日時 2003年5月18日 10:15 (UTC-03:30)"}}) {
        std::vector<std::string> args{"-f", "html", "-z", offset, "-o", "page.html", "d.trk"};
        Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_, args, Stdout::File);
        ASSERT_EQ(r.status, 0) << r.err;
        page_ = test::read_file(dir_ / "page.html");
        add_scripts("", POPUP);
        BROWSE_OR_SKIP(dom, "--dump-dom");
        const std::string popup = root_attribute(dom.out, "popup");
        EXPECT_NE(popup.find(shown), std::string::npos) << popup;
        EXPECT_NE(popup.find("地点数 2"), std::string::npos) << popup;
    }
}

// A drive of many points, smooth as a car's: the heading turns a little
// from one point to the next.
std::vector<test::Record> drive_records(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> turn(-0.15, 0.15);
    std::vector<test::Record> records;
    double lon = 139.7 * 28800, lat = 35.6 * 28800, heading = 0;
    for (std::size_t i = 0; i < count; ++i) {
        heading += turn(random);
        lon += 12 * std::cos(heading);
        lat += 12 * std::sin(heading);
        records.push_back({static_cast<std::uint32_t>(lon), static_cast<std::uint32_t>(lat)});
    }
    return records;
}

// At zooms from 8 to 17, each view about another part of them, the page
// draws its tracks with the points of each zoom's level, and again with
// every point and no piece left out of view: no pixel of either drawing
// lies more than one pixel from the other's.
TEST_F(MapPage, TheLevelsDrawTheLineOfEveryPoint) {
    test::write_file(dir_ / "drive.trk", named_track("DRIVE", drive_records(20000, 3)).bytes());
    // And a straight road of 256 points 10 km apart: at most zooms only its
    // ends are needed, and a view about its 128th point, the last of the
    // first piece, has the second piece wholly out of view.
    std::vector<test::Record> road;
    for (std::uint32_t i = 0; i < 256; ++i)
        road.push_back({static_cast<std::uint32_t>(135.0 * 28800) + 3000 * i, 34 * 28800});
    test::write_file(dir_ / "road.trk", named_track("ROAD", road).bytes());
    TileServer server(Tiles::Refused);
    export_page({"drive.trk", "road.trk"}, server.url());
    const char *const COMPARE = R"js(
(function () {
  var map = navlogMap.map, layer = navlogMap.layer, tracks = navlogMap.tracks;
  var canvas = document.querySelector('.leaflet-overlay-pane canvas');
  function mask() {
    var d = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    var m = new Uint8Array(canvas.width * canvas.height);
    for (var i = 0; i < m.length; ++i)
      m[i] = d[4 * i + 3] >= 128 ? 1 : 0;
    return m;
  }
  // Pixels of a that have none of b within one pixel.
  function apart(a, b) {
    var w = canvas.width, h = canvas.height, n = 0;
    for (var y = 0; y < h; ++y)
      for (var x = 0; x < w; ++x) {
        if (!a[y * w + x])
          continue;
        var near = false;
        for (var dy = -1; dy <= 1 && !near; ++dy)
          for (var dx = -1; dx <= 1 && !near; ++dx)
            near = y + dy >= 0 && y + dy < h && x + dx >= 0 && x + dx < w &&
                   b[(y + dy) * w + x + dx] === 1;
        if (!near)
          ++n;
      }
    return n;
  }
  // The points as the page holds them, and every point at every level in
  // pieces that are never out of view; the first drawing at a close zoom
  // makes the pieces of all the points.
  map.setZoom(17, {animate: false});
  layer.redraw();
  function all(t) {
    return {n: t.n, lat: t.lat, lon: t.lon, level: new Uint8Array(t.n),
            coarsest: new Uint8Array(t.coarsest.length), fine: new Uint8Array(t.fine.length),
            box: t.box.map(function (v, i) { return i % 4 < 2 ? -2147483648 : 2147483647; })};
  }
  var kept = tracks.map(function (t) {
    return {level: t.level, coarsest: t.coarsest, fine: t.fine, box: t.box, overview: t.overview};
  });
  var every = tracks.map(function (t) {
    var a = all(t);
    a.overview = all(t);
    return a;
  });
  function use(arrays) {
    tracks.forEach(function (t, i) {
      t.level = arrays[i].level;
      t.coarsest = arrays[i].coarsest;
      t.fine = arrays[i].fine;
      t.box = arrays[i].box;
      t.overview = arrays[i].overview;
    });
    layer.redraw();
    return mask();
  }
  var seen = [];
  // [zoom, track, its point]
  [[8, 0, 10000], [12, 0, 10000], [14, 0, 6666], [16, 0, 5000], [16, 0, 13333], [17, 0, 16666],
   [14, 1, 127], [16, 1, 127]].forEach(function (view) {
    var zoom = view[0], t = tracks[view[1]], k = view[2], fewer = 0;
    map.setView([t.lat[k] / 1e7, t.lon[k] / 1e7], zoom, {animate: false});
    for (var i = 0; i < t.n; ++i)
      fewer += kept[view[1]].level[i] > zoom ? 1 : 0;
    var a = use(kept), b = use(every);
    seen.push(t.name + ' ' + zoom + ': ' + apart(a, b) + ' ' + apart(b, a) +
              (fewer > 0 ? ' fewer' : ' all'));
  });
  document.documentElement.setAttribute('data-compare', seen.join(' | '));
})();
)js";
    add_scripts("", COMPARE);
    BROWSE_OR_SKIP(dom, "--dump-dom");
    EXPECT_EQ(root_attribute(dom.out, "script-error"), "");
    EXPECT_EQ(root_attribute(dom.out, "compare"),
              "DRIVE 8: 0 0 fewer | DRIVE 12: 0 0 fewer | DRIVE 14: 0 0 fewer | "
              "DRIVE 16: 0 0 fewer | DRIVE 16: 0 0 fewer | DRIVE 17: 0 0 fewer | "
              "ROAD 14: 0 0 fewer | ROAD 16: 0 0 fewer");
}

// A click on a line opens the popup of its track, and a click on the map
// away from every line opens none.
TEST_F(MapPage, AClickOnALineOpensItsPopup) {
    test::write_file(dir_ / "a.trk",
                     named_track("A", {{4025520, 1027440}, {4025880, 1027800}}).bytes());
    test::write_file(dir_ / "b.trk",
                     named_track("B", {{4025520, 1027800}, {4025880, 1027440}}).bytes());
    TileServer server(Tiles::Refused);
    export_page({"a.trk", "b.trk"}, server.url());
    const char *const CLICK = R"js(
(function () {
  var map = navlogMap.map, seen = [], opened = 'none';
  map.on('popupopen', function (e) {
    opened = e.popup.getContent().querySelector('strong').textContent;
  });
  function click(latlng, dx) {
    clickMap(latlng, dx);
    seen.push(opened);
    opened = 'none';
    map.closePopup();
  }
  ['A', 'B'].forEach(function (name, i) {
    var t = navlogMap.tracks[i];
    // A quarter of the way along, where the two lines are apart; three
    // pixels to the side of it still counts.
    var lat = (3 * t.lat[0] + t.lat[1]) / 4e7, lon = (3 * t.lon[0] + t.lon[1]) / 4e7;
    click([lat, lon], 0);
    click([lat, lon], 3);
  });
  click(map.getBounds().getNorthWest(), 60);
  document.documentElement.setAttribute('data-clicks', seen.join(' '));
})();
)js";
    add_scripts("", CLICK);
    BROWSE_OR_SKIP(dom, "--dump-dom");
    EXPECT_EQ(root_attribute(dom.out, "script-error"), "");
    EXPECT_EQ(root_attribute(dom.out, "clicks"), "A A B B none");
}

// Without --tiles the page offers the GSI's standard map, its pale map and
// its photographs, the first shown: a choice asks for the other tiles,
// from the test's server standing in for the GSI's, and shows their
// credit.
TEST_F(MapPage, TheBaseMapIsChosenAmongTheGsisMaps) {
    TileServer server(Tiles::Served);
    std::vector<std::string> args{"-f", "html", "-o", "page.html", NAVLOG_SAMPLE};
    Result r = test::run_program(NAVLOG_EXPORT_PATH, dir_, args, Stdout::File);
    ASSERT_EQ(r.status, 0) << r.err;
    page_ = test::read_file(dir_ / "page.html");
    const std::string gsi = "https://cyberjapandata.gsi.go.jp/xyz/";
    for (std::size_t at = page_.find(gsi); at != std::string::npos; at = page_.find(gsi, at))
        page_.replace(at, gsi.size(), server.base());
    const char *const CHOOSE = R"js(
(function () {
  var seen = [];
  var choices = Array.prototype.map.call(
      document.querySelectorAll('.leaflet-control-layers-base label'), function (l) {
        return l.textContent.trim() + (l.querySelector('input').checked ? ' (shown)' : '');
      });
  seen.push(choices.join(', '));
  var photo = Array.prototype.filter.call(
      document.querySelectorAll('.leaflet-control-layers-base label'), function (l) {
        return l.textContent.trim() === '写真';
      })[0].querySelector('input');
  photo.click();
  seen.push(document.querySelector('.leaflet-control-attribution').textContent.indexOf(
      'Landsat8') >= 0 ? 'photographs credited' : 'no credit');
  document.documentElement.setAttribute('data-choice', seen.join(' | '));
})();
)js";
    add_scripts("", CHOOSE);
    BROWSE_OR_SKIP(dom, "--dump-dom");
    EXPECT_EQ(root_attribute(dom.out, "script-error"), "");
    EXPECT_EQ(root_attribute(dom.out, "choice"),
              "標準地図 (shown), 淡色地図, 写真 | photographs credited");
    EXPECT_EQ(server.folders(), (std::set<std::string>{"std", "seamlessphoto"}));
}

// With --tiles, that server's map is the only one, and no choice is shown.
TEST_F(MapPage, ABaseMapOfTilesIsTheOnlyOne) {
    TileServer server(Tiles::Served);
    export_page({NAVLOG_SAMPLE}, server.url());
    add_scripts("", "document.documentElement.setAttribute('data-choices', "
                    "String(document.querySelectorAll('.leaflet-control-layers').length));");
    BROWSE_OR_SKIP(dom, "--dump-dom");
    EXPECT_EQ(root_attribute(dom.out, "choices"), "0");
}

// What the page says of itself: the tab names the one drive, or how many
// there are; the map is labelled for screen readers; a metric scale bar;
// the legend tells the start from the end marker; a full-screen button
// where the browser allows it.
TEST_F(MapPage, NamesItselfAndShowsItsScale) {
    const char *const FACTS = R"js(
document.documentElement.setAttribute('data-facts', [
  document.title,
  document.getElementById('map').getAttribute('aria-label'),
  document.querySelector('.leaflet-control-scale-line') &&
    /^[0-9]+ k?m$/.test(document.querySelector('.leaflet-control-scale-line').textContent)
    ? 'metric scale' : '',
  document.querySelector('.navlog-legend').textContent.indexOf('○ 出発　● 到着') >= 0 ? 'ends' : '',
  document.fullscreenEnabled === !!document.querySelector('.navlog-fullscreen button')
    ? 'full screen as allowed' : ''
].join('|'));
)js";
    TileServer server(Tiles::Refused);
    for (int tracks : {1, 3}) {
        std::vector<std::string> files;
        for (int i = 0; i < tracks; ++i) {
            const std::string name = "d" + std::to_string(i) + ".trk";
            test::write_file(dir_ / name,
                             named_track("DRIVE" + std::to_string(i),
                                         {{4025520u + 300u * i, 1027440}, {4025880, 1027800}})
                                 .bytes());
            files.push_back(name);
        }
        export_page(files, server.url());
        add_scripts("", FACTS);
        BROWSE_OR_SKIP(dom, "--dump-dom");
        EXPECT_EQ(root_attribute(dom.out, "facts"),
                  std::string(tracks == 1 ? "DRIVE0" : "走行記録の地図 (3 本)") +
                      "|走行記録の地図|metric scale|ends|full screen as allowed");
    }
}

// The legend is the list of the drives: rows in the order of their
// recording times (undated last), a file's name where names repeat, a
// check box that hides a line and shows it again, the two buttons, the
// heading's count, and a row that takes Enter and opens its popup. A
// track without points is listed with a word and nothing to show.
TEST_F(MapPage, TheLegendListsTheDrivesToShowOrHide) {
    auto track = [&](const char *file, const char *name, std::array<std::uint8_t, 7> when,
                     std::vector<test::Record> records) {
        test::TrackFixture t = named_track(name, std::move(records));
        t.date_time = when;
        test::write_file(dir_ / file, t.bytes());
    };
    track("a.trk", "SAME", {0x20, 0x04, 0x08, 0x14, 0x09, 0x30, 0x00},
          {{4025520, 1027440}, {4025880, 1027800}});
    track("b.trk", "SAME", {0x20, 0x03, 0x01, 0x02, 0x10, 0x05, 0x00},
          {{4026520, 1027440}, {4026880, 1027800}});
    track("c.trk", "UNDATED", {0x20, 0x03, 0x13, 0x02, 0x10, 0x05, 0x00},
          {{4027520, 1027440}, {4027880, 1027800}});
    track("d.trk", "EMPTY", {0x20, 0x02, 0x01, 0x02, 0x10, 0x05, 0x00}, {});
    TileServer server(Tiles::Refused);
    export_page({"a.trk", "b.trk", "c.trk", "d.trk"}, server.url());
    const char *const LIST = R"js(
(function () {
  var box = document.querySelector('.navlog-legend');
  var rows = Array.prototype.slice.call(box.querySelectorAll('li'));
  var lines = function () { return coloursShown(['#1b9e77', '#d95f02', '#7570b3']); };
  var seen = [rows.map(function (r) { return r.textContent; }).join(' / '),
              box.querySelector('button').textContent, String(lines())];
  var check = rows[1].querySelector('input');
  check.click();
  seen.push(String(lines()), box.querySelector('button').textContent);
  check.click();
  seen.push(String(lines()));
  var buttons = box.querySelectorAll('.navlog-every button');
  buttons[1].click();
  seen.push(String(lines()), box.querySelector('button').textContent);
  buttons[0].click();
  seen.push(String(lines()), String(rows[0].querySelector('input').disabled));
  rows[2].dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}));
  var popup = document.querySelector('.leaflet-popup-content');
  seen.push(String(rows[2].tabIndex), popup ? popup.textContent : 'no popup');
  document.documentElement.setAttribute('data-list', seen.join(' | '));
})();
)js";
    add_scripts("", LIST);
    BROWSE_OR_SKIP(dom, "--dump-dom");
    // Each drive shows in its colour; a track without points has nothing
    // to show, and its box stays disabled.
    EXPECT_EQ(
        root_attribute(dom.out, "list"),
        "EMPTY 2002年1月2日 10:05 (地点なし) / SAME 2003年1月2日 10:05 b.trk / "
        "SAME 2004年8月14日 9:30 a.trk / UNDATED | 凡例 (3/4) | 3 | 2 | 凡例 (2/4) | 3 | 0 | "
        "凡例 (0/4) | 3 | true | 0 | SAME記録日時 2004年8月14日 9:30地点数 2距離 1.790 kma.trk");
}

// Colours follow the recording times, so that drives next to each other
// in time differ whatever the files' order; a row that the pointer or the
// keyboard is on marks its line on the map, and a line's popup marks its
// row.
TEST_F(MapPage, TheLegendAndTheLinesMarkEachOther) {
    auto track = [&](const char *file, std::uint8_t year, std::vector<test::Record> records) {
        test::TrackFixture t = named_track(file, std::move(records));
        t.date_time = {0x20, year, 0x01, 0x02, 0x10, 0x05, 0x00};
        test::write_file(dir_ / file, t.bytes());
    };
    track("late.trk", 0x05, {{4025520, 1027440}, {4026520, 1027440}});
    track("early.trk", 0x03, {{4025520, 1028440}, {4026520, 1028440}});
    track("middle.trk", 0x04, {{4025520, 1029440}, {4026520, 1029440}});
    TileServer server(Tiles::Refused);
    export_page({"late.trk", "early.trk", "middle.trk"}, server.url());
    const char *const MARKS = R"js(
(function () {
  var map = navlogMap.map, seen = [];
  var rows = Array.prototype.slice.call(document.querySelectorAll('.navlog-legend li'));
  seen.push(rows.map(function (r) {
    return r.textContent.split(' ')[0] + ' ' + r.querySelector('svg line').getAttribute('stroke');
  }).join(', '));
  // Whether the marked pane shows the colour, and which rows are marked.
  function marked(colour) {
    return pixels(colour, null, 'leaflet-navlog-marked-pane') > 0 ? 'marked' : 'not marked';
  }
  function current() {
    return rows.map(function (r) { return r.getAttribute('aria-current') || '-'; }).join(' ');
  }
  rows[2].dispatchEvent(new Event('focus'));
  seen.push('focus ' + marked('#7570b3'));
  rows[2].dispatchEvent(new Event('blur'));
  seen.push('blur ' + marked('#7570b3'));
  var t = navlogMap.tracks[1];
  clickMap([(t.lat[0] + t.lat[1]) / 2e7, (t.lon[0] + t.lon[1]) / 2e7]);
  seen.push('click ' + current() + ' ' + marked('#1b9e77'));
  map.closePopup();
  seen.push('closed ' + current() + ' ' + marked('#1b9e77'));
  document.documentElement.setAttribute('data-marks', seen.join(' | '));
})();
)js";
    add_scripts("", MARKS);
    BROWSE_OR_SKIP(dom, "--dump-dom");
    EXPECT_EQ(root_attribute(dom.out, "script-error"), "");
    EXPECT_EQ(root_attribute(dom.out, "marks"),
              "early.trk #1b9e77, middle.trk #d95f02, late.trk #7570b3 | focus marked | "
              "blur not marked | click true - - marked | closed - - - not marked");
}

// At open, no track lies under the legend: the view leaves it room, here
// with a track at the bounds' top-right corner. The period hides the drives
// outside it and those without a time, and the view fits what is shown on
// request.
TEST_F(MapPage, ThePeriodAndTheFirstViewLeaveTheLegendClear) {
    auto track = [&](const char *file, std::array<std::uint8_t, 7> when,
                     std::vector<test::Record> records) {
        test::TrackFixture t = named_track(file, std::move(records));
        t.date_time = when;
        test::write_file(dir_ / file, t.bytes());
    };
    track("west.trk", {0x20, 0x03, 0x01, 0x02, 0x10, 0x05, 0x00},
          {{4020000, 1020000}, {4021000, 1021000}});
    track("north-east.trk", {0x20, 0x04, 0x08, 0x14, 0x09, 0x30, 0x00},
          {{4040000, 1040000}, {4041000, 1041000}});
    track("undated.trk", {0x20, 0x03, 0x13, 0x02, 0x10, 0x05, 0x00},
          {{4025000, 1025000}, {4026000, 1026000}});
    TileServer server(Tiles::Refused);
    export_page({"west.trk", "north-east.trk", "undated.trk"}, server.url());
    const char *const PERIOD = R"js(
(function () {
  var box = document.querySelector('.navlog-legend');
  var colours = ['#1b9e77', '#d95f02', '#7570b3'];
  var legend = box.getBoundingClientRect();
  var under = colours.reduce(function (n, c) { return n + pixels(c, legend); }, 0);
  var lines = function () { return coloursShown(colours); };
  var seen = ['under the legend: ' + under, String(lines())];
  var months = box.querySelectorAll('input[type=month]');
  months[0].value = '2004-01';
  months[0].dispatchEvent(new Event('change'));
  seen.push(String(lines()), box.querySelector('button').textContent);
  months[0].value = '';
  months[1].value = '2003-06';
  months[1].dispatchEvent(new Event('change'));
  seen.push(String(lines()), box.querySelector('button').textContent);
  var zoom = map_zoom();
  Array.prototype.filter.call(box.querySelectorAll('button'), function (b) {
    return b.textContent === '表示中の軌跡に合わせる';
  })[0].click();
  // The view moves as an animation: it is looked at once it is done.
  setTimeout(function () {
    seen.push(map_zoom() > zoom ? 'closer' : 'not closer');
    document.documentElement.setAttribute('data-period', seen.join(' | '));
  }, 1000);
  function map_zoom() {
    return navlogMap.map.getZoom();
  }
})();
)js";
    add_scripts("", PERIOD);
    BROWSE_OR_SKIP(dom, "--dump-dom");
    EXPECT_EQ(root_attribute(dom.out, "period"),
              "under the legend: 0 | 3 | 1 | 凡例 (1/3) | 1 | 凡例 (1/3) | closer");
}

// A script after the page's that notes where each swatch of the legend
// lies: "x,y,width,height;...".
const char *const SWATCH_PLACES = R"js(
document.documentElement.setAttribute('data-swatches',
  Array.prototype.map.call(document.querySelectorAll('.navlog-legend svg'), function (s) {
    var r = s.getBoundingClientRect();
    return [r.left, r.top, r.width, r.height].map(Math.round).join(',');
  }).join(';'));
)js";

// 25 tracks look different on the picture of the legend: no two swatches
// have both the same colour and the same dashes along their middle.
TEST_F(MapPage, TwentyFiveTracksLookDifferent) {
    std::vector<std::string> files;
    for (int i = 0; i < 25; ++i) {
        std::string name = "t" + std::to_string(100 + i) + ".trk";
        test::write_file(dir_ / name, named_track("", {{4025520u + 300u * i, 1027440},
                                                       {4025880, 1027800 + 300u * i}})
                                          .bytes());
        files.push_back(name);
    }
    TileServer server(Tiles::Refused);
    export_page(files, server.url());
    add_scripts("", SWATCH_PLACES);
    const int width = 900, height = 1400;  // room for the whole legend
    std::vector<std::array<int, 4>> swatches;
    {
        BROWSE_OR_SKIP(dom, "--dump-dom", width, height);
        std::istringstream places(root_attribute(dom.out, "swatches"));
        for (std::string place; std::getline(places, place, ';');) {
            std::array<int, 4> r{};
            ASSERT_EQ(std::sscanf(place.c_str(), "%d,%d,%d,%d", &r[0], &r[1], &r[2], &r[3]), 4);
            swatches.push_back(r);
        }
    }
    ASSERT_EQ(swatches.size(), 25u);
    BROWSE_OR_SKIP(shot, "--screenshot=" + (dir_ / "shot.png").string(), width, height);

    std::set<std::string> looks;
    for (const auto &[x, y, w, h] : swatches) {
        // Each pixel of the swatch's middle row, as "#RRGGBB".
        Result pixels = test::run_program(
            "convert", dir_,
            {"shot.png", "-crop",
             std::to_string(w) + "x1+" + std::to_string(x) + "+" + std::to_string(y + h / 2),
             "+repage", "txt:-"},
            Stdout::File);
        if (pixels.status != 0 || pixels.out.find("srgb") == std::string::npos)
            GTEST_SKIP() << test::reader_missing("ImageMagick's convert")
                         << ": the picture was not looked at";
        std::vector<std::string> row;
        std::map<std::string, int> counts;
        std::istringstream text(pixels.out);
        for (std::string pixel; std::getline(text, pixel);) {
            std::size_t hash = pixel.find('#');
            if (pixel[0] == '#' || hash == std::string::npos)
                continue;
            row.push_back(pixel.substr(hash, 7));
            if (row.back() != "#FFFFFF")
                ++counts[row.back()];
        }
        ASSERT_FALSE(counts.empty()) << "a swatch with no colour at " << x << "," << y;
        std::string colour = counts.begin()->first;
        for (const auto &[c, n] : counts)
            if (n > counts[colour])
                colour = c;
        // The dashes along the row, each long (L) or short (S).
        std::string dashes;
        for (std::size_t i = 0; i < row.size();) {
            std::size_t start = i;
            while (i < row.size() && row[i] == colour)
                ++i;
            if (i > start)
                dashes += i - start >= 10 ? 'L' : 'S';
            else
                ++i;
        }
        looks.insert(colour + " " + dashes);
    }
    EXPECT_EQ(looks.size(), 25u) << [&] {
        std::string all;
        for (const std::string &l : looks)
            all += l + "\n";
        return all;
    }();
}

}  // namespace
}  // namespace navlog
