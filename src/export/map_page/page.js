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
    var order = data.tracks.map(function (track, i) { return i; });
    order.sort(function (a, b) {
      var ra = data.tracks[a].recorded, rb = data.tracks[b].recorded;
      if (ra === rb || (!ra && !rb))
        return a - b;
      if (!ra || !rb)
        return ra ? -1 : 1;
      return ra < rb ? -1 : 1;
    });
    var checks = [];
    function count() {
      var shown = checks.filter(function (c) { return c.checked; }).length;
      toggle.textContent = '凡例 (' + shown + '/' + data.tracks.length + ')';
    }
    function show(track, check, on) {
      check.checked = on && !!track.layer;
      if (!track.layer)
        return;
      if (on)
        track.layer.addTo(map);
      else
        map.removeLayer(track.layer);
    }
    order.forEach(function (i) {
      var track = data.tracks[i];
      var row = document.createElement('li');
      var file = track.source.replace(/^.*[\\/]/, '');
      var words = track.name + (track.recorded ? ' ' + japanese_time(track.recorded) : '');
      if (named[track.name] > 1)
        words += ' ' + file;
      if (!track.layer)
        words += ' (地点なし)';
      row.title = words + (named[track.name] > 1 ? '' : ' ' + file);
      row.tabIndex = 0;
      var check = document.createElement('input');
      check.type = 'checkbox';
      check.checked = !!track.layer;
      check.disabled = !track.layer;
      check.setAttribute('aria-label', track.name + ' を表示');
      check.addEventListener('click', function (e) {
        e.stopPropagation();
      });
      check.addEventListener('change', function () {
        show(track, check, check.checked);
        count();
      });
      checks.push(check);
      row.appendChild(check);
      row.appendChild(swatch(look(i)));
      row.appendChild(document.createTextNode(words));
      function go() {
        if (!track.layer)
          return;
        show(track, check, true);
        count();
        fitAround([track.layer]);
        track.layer.openPopup();
      }
      row.addEventListener('click', go);
      row.addEventListener('keydown', function (e) {
        if (e.key === 'Enter')
          go();
      });
      list.appendChild(row);
    });
    showAll.addEventListener('click', function () {
      order.forEach(function (i, k) { show(data.tracks[i], checks[k], true); });
      count();
    });
    hideAll.addEventListener('click', function () {
      order.forEach(function (i, k) { show(data.tracks[i], checks[k], false); });
      count();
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
    }
    from.addEventListener('change', filter);
    to.addEventListener('change', filter);
    fit.addEventListener('click', function () {
      var shown = data.tracks.filter(function (t) { return t.layer && map.hasLayer(t.layer); });
      if (shown.length > 0)
        fitAround(shown.map(function (t) { return t.layer; }));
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

  // The view, around the tracks and clear of the legend and of the notice
  // at the foot; Leaflet places a layer only on a map that has a view.
  function fitAround(layers) {
    // At most half the map for the legend, however wide its names.
    var box = document.querySelector('.navlog-legend').getBoundingClientRect();
    var room = Math.min(box.width + 20, map.getSize().x / 2);
    map.fitBounds(L.featureGroup(layers).getBounds(),
                  {paddingTopLeft: [50, 20], paddingBottomRight: [room, 60]});
  }
  if (drawn.length > 0)
    fitAround(drawn);
  else
    map.setView([36, 138], 5);
  drawn.forEach(function (layer) {
    layer.addTo(map);
  });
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
