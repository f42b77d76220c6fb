// Makes examples/many-tracks.png and examples/sample-map.png, the README's
// pictures of navlog-export's map page: 25 drives out of Tokyo, and the
// sample, each page drawn by headless Chromium offline, so the base map
// stays blank and its notice shows.
//
//   NAVLOG_EXPORT=$PWD/build/default/src/export/navlog-export node examples/make_map_pictures.mjs [FOLDER]
//
// FOLDER, where the pictures go, is this script's own by default.
import {writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {pathToFileURL} from 'node:url';
import * as h from '../tests/web/harness.mjs';

// A drive of N points from Tokyo station that turns as a road does: its
// heading wanders a little at each point, by a seeded generator.
function roadDrive(n, seed) {
  const next = h.seeded(seed);
  let lon = 139.7671 * 28800, lat = 35.6812 * 28800;
  let heading = next() * 2 * Math.PI;
  const points = [];
  for (let i = 0; i < n; ++i) {
    heading += (next() - 0.5) * 0.6;
    lon += 40 * Math.cos(heading);
    lat += 40 * Math.sin(heading);
    points.push([Math.round(lon), Math.round(lat)]);
  }
  return points;
}

// NAMES' map page, made by navlog-export in FOLDER, as Chromium shows it
// in a window of WIDTH by HEIGHT.
async function picture(browser, folder, names, out, width, height) {
  const made = h.navlogExport(folder, 'html', names);
  if (made.status === null) throw new Error(`cannot run ${h.NAVLOG_EXPORT} (NAVLOG_EXPORT) in ${folder}`);
  if (made.status !== 0) throw new Error('navlog-export: ' + made.err);
  const page = join(folder, 'map.html');
  writeFileSync(page, made.out);
  const tab = await browser.newPage();
  await tab.setViewport({width, height});
  await tab.setOfflineMode(true);
  await tab.goto(pathToFileURL(page).href);
  // The notice shows once Leaflet has given up on every tile of the view.
  await tab.waitForFunction(() => !document.getElementById('no-base-map').hidden);
  await tab.screenshot({path: out});
  await tab.close();
}

const to = process.argv[2] || new URL('.', import.meta.url).pathname;
const work = h.scratch();
const names = [];
for (let i = 1; i <= 25; ++i) {
  const name = `drive${i}.trk`;
  writeFileSync(join(work, name), h.trackFile(roadDrive(160, i), {name: `ドライブ ${i}`}));
  names.push(name);
}
writeFileSync(join(work, 'sample.trk'), h.SAMPLE.bytes);
const browser = await h.launch();
try {
  await picture(browser, work, names, join(to, 'many-tracks.png'), 960, 640);
  await picture(browser, work, ['sample.trk'], join(to, 'sample-map.png'), 800, 600);
} finally {
  await browser.close();
  h.remove(work);
}
