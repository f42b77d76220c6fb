(function () {
  'use strict';
  var data = JSON.parse(document.getElementById('navlog-tracks').textContent);
  // The tab names what the page shows: one drive by its name, or how many.
  document.title = data.tracks.length === 1 ? data.tracks[0].name
                                            : '走行記録の地図 (' + data.tracks.length + ' 本)';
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
  // Each track's line of the points' text (formats/html.cpp): its
  // overview, the points up to level data.overview, a space, then every
  // point. A point is its differences from the one before, in steps of the
  // track file's unit and what is left over them, and its level, in
  // digits of base 45 from an alphabet of 90 characters. The positions are
  // kept in whole units of 1e-7 degree, exactly as the other formats write
  // them; the points in pieces of CHUNK, each with its bounds (to the first
  // point of the next, so that the bounds hold every segment) and its
  // coarsest level, so that a drawing skips what it does not need. FINE is
  // 2 to the 4th: pieces within pieces, found by a shift.
  var CHUNK = 128, FINE = 16, BASE = 45, OVERVIEW = data.overview;
  var DIGIT = new Int8Array(256).fill(-1);
  for (var c = 35, d = 0; c <= 126; ++c)
    if (c !== 60 && c !== 92)
      DIGIT[c] = d++;
  function unzigzag(v) {
    return v % 2 ? -(v + 1) / 2 : v / 2;
  }
  // q steps of an eighth of an arc-second in 1e-7 degree, rounded as the
  // program rounds them.
  function step(q) {
    return q < 0 ? -Math.floor((-q * 2e7 + 28800) / 57600) : Math.floor((q * 2e7 + 28800) / 57600);
  }
  // What one digit says, looked up: a difference in steps, and the two
  // remainders.
  var STEPS = new Int32Array(BASE), LEFT_LAT = new Int8Array(81), LEFT_LON = new Int8Array(81);
  for (d = 0; d < BASE; ++d)
    STEPS[d] = step(unzigzag(d));
  for (d = 0; d < 81; ++d) {
    LEFT_LAT[d] = unzigzag(Math.floor(d / 9));
    LEFT_LON[d] = unzigzag(d % 9);
  }
  // A number of more than one digit, from the one at i; its end in reach.
  var reach = 0;
  function longNumber(text, i) {
    var value = 0, scale = 1, digit;
    while ((digit = DIGIT[text.charCodeAt(i++)]) >= BASE) {
      value += (digit - BASE) * scale;
      scale *= BASE;
    }
    reach = i;
    return value + digit * scale;
  }
  // The points of text from at to end, at most most of them, into arrays:
  // {n, lat, lon, level}.
  function readPoints(text, at, end, most) {
    var lat = new Int32Array(most), lon = new Int32Array(most), level = new Uint8Array(most);
    var la = 0, lo = 0, i = at, n = 0, digit, pair;
    for (; n < most && i < end; ++n) {
      digit = DIGIT[text.charCodeAt(i++)];
      if (digit < BASE) {
        la += STEPS[digit];
      } else {
        la += step(unzigzag(longNumber(text, i - 1)));
        i = reach;
      }
      digit = DIGIT[text.charCodeAt(i++)];
      if (digit < BASE) {
        lo += STEPS[digit];
      } else {
        lo += step(unzigzag(longNumber(text, i - 1)));
        i = reach;
      }
      pair = DIGIT[text.charCodeAt(i++)];
      if (pair < 81) {
        la += LEFT_LAT[pair];
        lo += LEFT_LON[pair];
      } else {
        la += unzigzag(longNumber(text, i));
        lo += unzigzag(longNumber(text, reach));
        i = reach;
      }
      lat[n] = la;
      lon[n] = lo;
      level[n] = DIGIT[text.charCodeAt(i++)];
    }
    return n < most ? {n: n, lat: lat.slice(0, n), lon: lon.slice(0, n), level: level.slice(0, n)}
                    : {n: n, lat: lat, lon: lon, level: level};
  }
  // A track's overview, now; where its other points lie in the text, for
  // later. No track file holds more than 65,535 points.
  function readOverview(text, at, track) {
    var end = text.indexOf('\n', at);
    if (end < 0)
      end = text.length;
    var space = text.indexOf(' ', at);
    if (space < 0 || space > end)
      space = end;
    var overview = track.overview = readPoints(text, at, space, Math.min(track.points, 65535));
    pieces(overview);
    track.text = [space + 1, end];
    track.n = 0;
    // The track's bounds are its overview's, which lie within half a pixel
    // at the overview's zoom of all its points, and a little more.
    if (overview.n > 0) {
      var s = Infinity, w = Infinity, north = -Infinity, e = -Infinity, box = overview.box;
      for (var c = 0; c < box.length; c += 4) {
        s = Math.min(s, box[c]);
        w = Math.min(w, box[c + 1]);
        north = Math.max(north, box[c + 2]);
        e = Math.max(e, box[c + 3]);
      }
      track.bounds = L.latLngBounds([s / 1e7 - 0.001, w / 1e7 - 0.001],
                                    [north / 1e7 + 0.001, e / 1e7 + 0.001]);
    }
    return end + 1;
  }
  // Every point of a track, read once.
  function readAll(track) {
    if (!track.text)
      return;
    var all = readPoints(text, track.text[0], track.text[1], Math.min(track.points, 65535));
    track.n = all.n;
    track.lat = all.lat;
    track.lon = all.lon;
    track.level = all.level;
    track.text = null;
    pieces(track);
  }
  // The pieces of a track's points: each one's bounds, which hold the
  // first point of the next as well, so that they hold every segment, and
  // the coarsest level in it and in each of its smaller pieces.
  function pieces(part) {
    var n = part.n, lat = part.lat, lon = part.lon, level = part.level;
    var chunks = Math.ceil(n / CHUNK);
    var box = part.box = new Int32Array(4 * chunks);
    var coarsest = part.coarsest = new Uint8Array(chunks).fill(255);
    var fine = part.fine = new Uint8Array(Math.ceil(n / FINE)).fill(255);
    for (var c = 0; c < chunks; ++c) {
      var from = c * CHUNK, to = Math.min(n - 1, from + CHUNK);
      var south = lat[from], north = south, west = lon[from], east = west;
      for (var k = from; k <= to; ++k) {
        var la = lat[k], lo = lon[k];
        if (la < south)
          south = la;
        else if (la > north)
          north = la;
        if (lo < west)
          west = lo;
        else if (lo > east)
          east = lo;
        if (k < from + CHUNK && level[k] < fine[k >> 4])
          fine[k >> 4] = level[k];
      }
      box[4 * c] = south;
      box[4 * c + 1] = west;
      box[4 * c + 2] = north;
      box[4 * c + 3] = east;
      for (k = from; k < from + CHUNK && k < n; k += FINE)
        coarsest[c] = Math.min(coarsest[c], fine[k >> 4]);
    }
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

  // The drives in the order of their recording times, undated last; the
  // colours go round the palette in that order, so that drives next to
  // each other in time differ.
  var order = data.tracks.map(function (track, i) { return i; });
  order.sort(function (a, b) {
    var ra = data.tracks[a].recorded, rb = data.tracks[b].recorded;
    if (ra === rb || (!ra && !rb))
      return a - b;
    if (!ra || !rb)
      return ra ? -1 : 1;
    return ra < rb ? -1 : 1;
  });
  var rank = 0;
  order.forEach(function (i) {
    data.tracks[i].look = look(data.tracks[i].points > 0 ? rank++ : 0);
  });

  var lines = document.getElementById('navlog-lines');
  var text = lines.textContent, at = text.charCodeAt(0) === 10 ? 1 : 0;
  var drawn = [];
  data.tracks.forEach(function (track) {
    at = readOverview(text, at, track);
    track.shown = track.overview.n > 0;
    if (!track.shown)
      return;
    var popup = document.createElement('div');
    line(popup, track.name, 'strong');
    if (track.recorded)
      line(popup, '記録日時 ' + japanese_time(track.recorded));
    line(popup, '地点数 ' + track.points);
    line(popup, '距離 ' + kilometres(track.distance));
    line(popup, track.source);
    track.popup = popup;
    drawn.push(track);
  });
  // After the first drawing, and while the page waits for the user, every
  // point of the tracks, a few tracks at a time; then the text goes, and
  // the points are held once, in their arrays.
  var readyNow;
  var ready = new Promise(function (resolve) { readyNow = resolve; });
  function readRest(from) {
    var start = Date.now();
    for (; from < data.tracks.length && Date.now() - start < 8; ++from)
      readAll(data.tracks[from]);
    if (from < data.tracks.length) {
      setTimeout(function () { readRest(from); }, 0);
      return;
    }
    text = null;
    lines.remove();
    readyNow();
  }
  // The points that a zoom draws from, in pieces.
  function points(track, zoom) {
    if (zoom <= OVERVIEW)
      return track.overview;
    readAll(track);
    return track;
  }

  // The tracks' layer: one canvas, drawn again after each move or zoom
  // with the points of that zoom's level inside the view (zoomed in to
  // the last level, every point), the lines first and the markers of
  // their ends over them.
  var MERCATOR = 1 / (2 * Math.PI), LIMIT = 85.0511287798;
  function projectX(units, scale) {
    return scale * (units / 3.6e9 + 0.5);
  }
  function projectY(units, scale) {
    var latitude = Math.max(-LIMIT, Math.min(LIMIT, units / 1e7));
    return scale * (0.5 - Math.log(Math.tan(Math.PI / 4 + latitude * Math.PI / 360)) * MERCATOR);
  }
  // halo: in white, without dashes, under a line drawn again over it.
  function drawLine(ctx, track, zoom, scale, ox, oy, view, halo) {
    var part = points(track, zoom);
    var lat = part.lat, lon = part.lon, level = part.level, box = part.box;
    var fine = part.fine, coarsest = part.coarsest, n = part.n;
    var pen = false, last = -1, c, f, k, from, to, end, segments = 0;
    ctx.beginPath();
    for (c = 0; c < coarsest.length; ++c) {
      if (coarsest[c] > zoom)
        continue;
      from = c * CHUNK;
      to = from + CHUNK < n ? from + CHUNK : n;
      if (box[4 * c] > view[2] || box[4 * c + 2] < view[0] || box[4 * c + 1] > view[3] ||
          box[4 * c + 3] < view[1]) {
        // Out of view: the segment into the piece ends the stroke, the
        // piece's last point starts the next.
        if (pen) {
          for (k = from; level[k] > zoom; ++k) {}
          ctx.lineTo(projectX(lon[k], scale) - ox, projectY(lat[k], scale) - oy);
          pen = false;
        }
        for (k = to - 1; level[k] > zoom; --k) {}
        last = k;
        continue;
      }
      for (f = from; f < to; f += FINE) {
        if (fine[f >> 4] > zoom)
          continue;
        end = f + FINE < to ? f + FINE : to;
        for (k = f; k < end; ++k) {
          if (level[k] > zoom)
            continue;
          if (!pen) {
            pen = true;
            if (last >= 0) {
              ctx.moveTo(projectX(lon[last], scale) - ox, projectY(lat[last], scale) - oy);
            } else {
              ctx.moveTo(projectX(lon[k], scale) - ox, projectY(lat[k], scale) - oy);
              continue;
            }
          }
          ctx.lineTo(projectX(lon[k], scale) - ox, projectY(lat[k], scale) - oy);
          ++segments;
        }
      }
    }
    ctx.strokeStyle = halo ? '#ffffff' : track.look.color;
    ctx.setLineDash(track.look.dashArray && !halo ? track.look.dashArray.split(' ').map(Number)
                                                  : []);
    ctx.stroke();
    return segments;
  }
  function drawEnd(ctx, track, k, fill, scale, ox, oy) {
    ctx.beginPath();
    var o = track.overview;
    ctx.arc(projectX(o.lon[k], scale) - ox, projectY(o.lat[k], scale) - oy, 6, 0,
            2 * Math.PI);
    ctx.fillStyle = fill;
    ctx.fill();
    ctx.strokeStyle = track.look.color;
    ctx.stroke();
  }
  var TrackLayer = L.Renderer.extend({
    _initContainer: function () {
      this._container = document.createElement('canvas');
      this._ctx = this._container.getContext('2d');
    },
    _destroyContainer: function () {
      L.DomUtil.remove(this._container);
      delete this._ctx;
      delete this._container;
    },
    _update: function () {
      if (this._map._animatingZoom && this._bounds)
        return;
      L.Renderer.prototype._update.call(this);
      var b = this._bounds, size = b.getSize(), m = L.Browser.retina ? 2 : 1;
      var canvas = this._container, ctx = this._ctx;
      L.DomUtil.setPosition(canvas, b.min);
      canvas.width = m * size.x;
      canvas.height = m * size.y;
      canvas.style.width = size.x + 'px';
      canvas.style.height = size.y + 'px';
      ctx.setTransform(m, 0, 0, m, 0, 0);
      this.draw(ctx, b);
    },
    // A drawing goes on over as many frames as it needs, SEGMENTS a frame,
    // so that the map answers while a whole collection is drawn; a new one
    // takes the place of one still going.
    draw: function (ctx, b) {
      var map = this._map, zoom = map.getZoom(), scale = 256 * Math.pow(2, zoom);
      var origin = map.getPixelOrigin(), ox = origin.x + b.min.x, oy = origin.y + b.min.y;
      // The view in units, wider by the width of a line and a marker.
      var nw = map.layerPointToLatLng(b.min.subtract([10, 10]));
      var se = map.layerPointToLatLng(b.max.add([10, 10]));
      var view = [se.lat * 1e7, nw.lng * 1e7, nw.lat * 1e7, se.lng * 1e7];
      var wide = L.latLngBounds(se, nw);
      var shown = this.options.tracks().filter(function (t) {
        return t.shown && wide.intersects(t.bounds);
      });
      var halo = this.options.halo;
      // The first goes at once, while the page is still opening.
      var layer = this, drawing = this.drawing = {}, next = 0;
      var SEGMENTS = this.draws ? 20000 : Infinity;
      function go() {
        if (layer.drawing !== drawing)
          return;
        ctx.lineCap = ctx.lineJoin = 'round';
        for (var segments = 0; next < shown.length && segments < SEGMENTS; ++next) {
          if (halo) {
            ctx.lineWidth = 10;
            drawLine(ctx, shown[next], zoom, scale, ox, oy, view, true);
          }
          ctx.lineWidth = halo ? 6 : 4;
          segments += drawLine(ctx, shown[next], zoom, scale, ox, oy, view);
        }
        if (next < shown.length) {
          L.Util.requestAnimFrame(go);
          return;
        }
        ctx.lineWidth = 3;
        ctx.setLineDash([]);
        shown.forEach(function (track) {
          drawEnd(ctx, track, 0, '#ffffff', scale, ox, oy);
          drawEnd(ctx, track, track.overview.n - 1, track.look.color, scale, ox, oy);
        });
        layer.drawing = null;
        layer.draws = (layer.draws || 0) + 1;
        if (layer.draws === 1 && !halo)
          readRest(0);
      }
      go();
    },
    redraw: function () {
      if (this._map)
        this._update();
    },
    // The shown track whose line as drawn, or an end, passes nearest a
    // point of the layer, within a few pixels, or none.
    trackAt: function (point) {
      var map = this._map, zoom = map.getZoom(), scale = 256 * Math.pow(2, zoom);
      var origin = map.getPixelOrigin(), NEAR = 6;
      var a = map.layerPointToLatLng(point.subtract([NEAR, NEAR]));
      var b = map.layerPointToLatLng(point.add([NEAR, NEAR]));
      var around = L.latLngBounds(a, b);
      var s = b.lat * 1e7, w = a.lng * 1e7, n = a.lat * 1e7, e = b.lng * 1e7;
      var px = point.x + origin.x, py = point.y + origin.y;
      var best = null, nearest = NEAR;
      drawn.forEach(function (track) {
        if (!track.shown || !around.intersects(track.bounds))
          return;
        var part = points(track, zoom);
        var lat = part.lat, lon = part.lon, level = part.level, box = part.box;
        function at(k) {
          return [projectX(lon[k], scale) - px, projectY(lat[k], scale) - py];
        }
        function near(d) {
          if (d <= nearest) {
            nearest = d;
            best = track;
          }
        }
        // The markers of the ends, 6 pixels wide and their stroke.
        [0, part.n - 1].forEach(function (k) {
          var p = at(k);
          near(Math.max(0, Math.hypot(p[0], p[1]) - 7.5));
        });
        for (var c = 0; c < part.coarsest.length; ++c) {
          if (box[4 * c] > n || box[4 * c + 2] < s || box[4 * c + 1] > e || box[4 * c + 3] < w)
            continue;
          // The segments drawn across the piece: from the last point drawn
          // before it to the first drawn after it.
          var from = c * CHUNK, to = Math.min(part.n - 1, from + CHUNK), k, j;
          for (j = from; j > 0 && level[j] > zoom; --j) {}
          var p1 = at(j);
          for (k = j + 1; k < part.n; ++k) {
            if (level[k] > zoom)
              continue;
            var p2 = at(k), dx = p2[0] - p1[0], dy = p2[1] - p1[1], length = dx * dx + dy * dy;
            var t = length > 0 ? Math.max(0, Math.min(1, -(p1[0] * dx + p1[1] * dy) / length)) : 0;
            near(Math.hypot(p1[0] + t * dx, p1[1] + t * dy));
            p1 = p2;
            if (k >= to)
              break;
          }
        }
      });
      return best;
    }
  });
  var map = L.map('map');
  // The tracks, and over them the one that the pointer or the keyboard is
  // on in the legend, or whose popup is open, drawn wider on a white halo.
  var layer = new TrackLayer({tracks: function () { return drawn; }});
  var marked = null, opened = null;
  map.createPane('navlog-marked').style.zIndex = 450;
  map.getPane('navlog-marked').style.pointerEvents = 'none';
  var markedLayer = new TrackLayer({pane: 'navlog-marked', halo: true,
                                    tracks: function () { return marked ? [marked] : []; }});
  function mark(track) {
    if (marked === track)
      return;
    marked = track;
    markedLayer.redraw();
  }
  function middle(track) {
    var o = track.overview, k = Math.floor((o.n - 1) / 2);
    return L.latLng(o.lat[k] / 1e7, o.lon[k] / 1e7);
  }
  // The popup of a track, its line marked and its row in the legend
  // shown and marked as well while it is open.
  function openPopup(track, where) {
    var popup = L.popup().setLatLng(where).setContent(track.popup);
    popup.on('remove', function () {
      if (opened === track)
        opened = null;
      if (marked === track)
        mark(null);
      if (track.row)
        track.row.removeAttribute('aria-current');
    });
    popup.openOn(map);
    opened = track;
    mark(track);
    if (track.row) {
      track.row.setAttribute('aria-current', 'true');
      if (track.row.offsetParent)
        track.row.scrollIntoView({block: 'nearest'});
    }
  }
  map.on('click', function (e) {
    var track = layer.trackAt(e.layerPoint);
    if (track)
      openPopup(track, e.latlng);
  });
  // The pointer tells where a click opens a popup.
  var hover = null;
  map.on('mousemove', function (e) {
    if (map.dragging.moving() || map._animatingZoom)
      return;
    if (hover === null)
      L.Util.requestAnimFrame(function () {
        map.getContainer().style.cursor = layer.trackAt(hover) ? 'pointer' : '';
        hover = null;
      });
    hover = e.layerPoint;
  });
  // The page's map and tracks, for a look from the browser's console.
  // ready: once every point is read.
  window.navlogMap = {map: map, tracks: data.tracks, layer: layer, ready: ready};

  // The legend is the list of the drives, one row a track in the order of
  // their recording times (undated last): its check box shows or hides the
  // line, a click or Enter on the row zooms to it and opens its popup.
  // Where tracks share a name, the row adds the file's. It folds to its
  // title, and starts folded where the window is too narrow to show the
  // tracks beside it.
  var legend = L.control({position: 'topright'});
  legend.onAdd = function () {
    var box = L.DomUtil.create('div', 'navlog-legend');
    L.DomEvent.disableClickPropagation(box);
    L.DomEvent.disableScrollPropagation(box);
    var toggle = line(box, '', 'button');
    toggle.type = 'button';
    var every = line(box, '', 'p');
    every.className = 'navlog-every';
    var showAll = line(every, 'すべて表示', 'button');
    var hideAll = line(every, 'すべて隠す', 'button');
    showAll.type = hideAll.type = 'button';
    // A period by month: the drives recorded outside it, and those without
    // a time, are hidden while it is set.
    var period = line(box, '期間 ', 'p');
    period.className = 'navlog-every';
    var from = document.createElement('input'), to = document.createElement('input');
    from.type = to.type = 'month';
    from.setAttribute('aria-label', 'この月から');
    to.setAttribute('aria-label', 'この月まで');
    period.appendChild(from);
    period.appendChild(document.createTextNode(' 〜 '));
    period.appendChild(to);
    var fit = line(period, '表示中の軌跡に合わせる', 'button');
    fit.type = 'button';
    var list = document.createElement('ol');
    var named = {};
    data.tracks.forEach(function (track) {
      named[track.name] = (named[track.name] || 0) + 1;
    });
    var checks = [];
    function count() {
      var shown = checks.filter(function (c) { return c.checked; }).length;
      toggle.textContent = '凡例 (' + shown + '/' + data.tracks.length + ')';
    }
    function show(track, check, on) {
      check.checked = track.shown = on && track.overview.n > 0;
    }
    order.forEach(function (i) {
      var track = data.tracks[i];
      var row = document.createElement('li');
      var file = track.source.replace(/^.*[\\/]/, '');
      var words = track.name + (track.recorded ? ' ' + japanese_time(track.recorded) : '');
      if (named[track.name] > 1)
        words += ' ' + file;
      if (track.overview.n === 0)
        words += ' (地点なし)';
      row.title = words + (named[track.name] > 1 ? '' : ' ' + file);
      row.tabIndex = 0;
      var check = document.createElement('input');
      check.type = 'checkbox';
      check.checked = track.overview.n > 0;
      check.disabled = track.overview.n === 0;
      check.setAttribute('aria-label', track.name + ' を表示');
      check.addEventListener('click', function (e) {
        e.stopPropagation();
      });
      check.addEventListener('change', function () {
        show(track, check, check.checked);
        count();
        layer.redraw();
      });
      checks.push(check);
      row.appendChild(check);
      row.appendChild(swatch(track.look));
      row.appendChild(document.createTextNode(words));
      function go() {
        if (track.overview.n === 0)
          return;
        show(track, check, true);
        count();
        fitAround([track]);
        layer.redraw();
        openPopup(track, middle(track));
      }
      row.addEventListener('click', go);
      track.row = row;
      function on() {
        if (track.shown)
          mark(track);
      }
      function off() {
        mark(opened);
      }
      row.addEventListener('mouseenter', on);
      row.addEventListener('focus', on);
      row.addEventListener('mouseleave', off);
      row.addEventListener('blur', off);
      row.addEventListener('keydown', function (e) {
        if (e.key === 'Enter')
          go();
      });
      list.appendChild(row);
    });
    showAll.addEventListener('click', function () {
      order.forEach(function (i, k) { show(data.tracks[i], checks[k], true); });
      count();
      layer.redraw();
    });
    hideAll.addEventListener('click', function () {
      order.forEach(function (i, k) { show(data.tracks[i], checks[k], false); });
      count();
      layer.redraw();
    });
    function filter() {
      order.forEach(function (i, k) {
        var month = data.tracks[i].recorded ? data.tracks[i].recorded.slice(0, 7) : '';
        var inside = (!from.value && !to.value) ||
                     (month !== '' && (!from.value || month >= from.value) &&
                      (!to.value || month <= to.value));
        show(data.tracks[i], checks[k], inside);
      });
      count();
      layer.redraw();
    }
    from.addEventListener('change', filter);
    to.addEventListener('change', filter);
    fit.addEventListener('click', function () {
      var shown = drawn.filter(function (t) { return t.shown; });
      if (shown.length > 0)
        fitAround(shown);
    });
    count();
    box.appendChild(list);
    var ends = line(box, '○ 出発　● 到着', 'p');
    ends.className = 'navlog-transformation';
    var how = line(box, '測地系: ' + data.transformation_ja, 'p');
    how.className = 'navlog-transformation';
    how.title = data.transformation;
    function fold(folded) {
      list.hidden = folded;
      every.hidden = folded;
      period.hidden = folded;
      ends.hidden = folded;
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

  // The view, around the tracks and clear of the legend, of the buttons and
  // the choice of base map at the left, and of the notice at the foot: the
  // tracks beside the legend, below it, or below everything at the top,
  // whichever shows them larger.
  function fitAround(tracks) {
    var size = map.getSize();
    var box = document.querySelector('.navlog-legend').getBoundingClientRect();
    var left = document.querySelector('.leaflet-top.leaflet-left').getBoundingClientRect();
    var around = L.latLngBounds(tracks[0].bounds.getSouthWest(), tracks[0].bounds.getNorthEast());
    tracks.forEach(function (track) {
      around.extend(track.bounds);
    });
    var best = null, closest = -Infinity;
    [{paddingTopLeft: [left.width + 10, 20], paddingBottomRight: [box.width + 20, 60]},
     {paddingTopLeft: [left.bottom > box.bottom ? left.width + 10 : 20, box.bottom + 10],
      paddingBottomRight: [20, 60]},
     {paddingTopLeft: [20, Math.max(left.bottom, box.bottom) + 10],
      paddingBottomRight: [20, 60]}].forEach(function (place) {
      var pad = L.point(place.paddingTopLeft).add(place.paddingBottomRight);
      if (size.x - pad.x < 100 || size.y - pad.y < 100)
        return;
      var zoom = map.getBoundsZoom(around, false, pad);
      if (zoom > closest) {
        closest = zoom;
        best = place;
      }
    });
    // A window too small for either: over the legend, which folds.
    map.fitBounds(around, best || {paddingTopLeft: [20, 20], paddingBottomRight: [20, 20]});
  }

  // The tracks go first, so that nothing the base map does keeps them off
  // the page; Leaflet adds both once the map has its view, at the end.
  layer.addTo(map);
  markedLayer.addTo(map);
  L.control.scale({imperial: false}).addTo(map);

  // Full screen, where the browser lets the page have it (not in a frame
  // that does not allow it).
  if (document.fullscreenEnabled) {
    var whole = L.control({position: 'topleft'});
    whole.onAdd = function () {
      var bar = L.DomUtil.create('div', 'leaflet-bar navlog-fullscreen');
      var button = line(bar, '全画面', 'button');
      button.type = 'button';
      L.DomEvent.disableClickPropagation(bar);
      button.addEventListener('click', function () {
        if (document.fullscreenElement)
          document.exitFullscreen();
        else
          document.documentElement.requestFullscreen();
      });
      return bar;
    };
    whole.addTo(map);
  }

  // The notice shows while no tile of the view has loaded once the layer
  // is done with the view's tiles, and hides when one loads.
  var notice = document.getElementById('no-base-map');
  try {
    // Each base map with its credit; where there are several, a choice
    // of them under the zoom buttons, the first shown.
    var credit = function (text) {
      var words = escapeHtml(text);
      return data.attribution.link ? '<a href="' + escapeHtml(data.attribution.link) +
                                         '" target="_blank" rel="noopener">' + words + '</a>'
                                   : words;
    };
    var baseMaps = [{name: data.base_map_name, tiles: data.tiles,
                     attribution: data.attribution.text}].concat(data.more_base_maps);
    var choices = {};
    baseMaps.forEach(function (base) {
      var tiles = L.tileLayer(base.tiles, {attribution: credit(base.attribution), maxZoom: 18});
      // Whether a tile of the view has loaded.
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
      choices[base.name] = tiles;
      base.layer = tiles;
    });
    baseMaps[0].layer.addTo(map);
    if (baseMaps.length > 1)
      L.control.layers(choices, null, {collapsed: false, position: 'topleft'}).addTo(map);
  } catch (e) {
    notice.hidden = false;
  }

  if (drawn.length > 0)
    fitAround(drawn);
  else
    map.setView([36, 138], 5);
})();
