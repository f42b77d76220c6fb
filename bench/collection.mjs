// The map page of a whole collection in headless Chromium: COUNT track
// files (fixed seeds) of 2,000 to 65,535 points each, a drive from a place
// anywhere in Japan, in one page written by navlog-export. Measured: the
// time from opening the page until every line is drawn, the longest gap
// between animation frames while zooming in and out with the wheel and
// dragging, the renderer's peak memory (VmHWM of its processes), and the
// page's bytes a point.
//
//   node bench/collection.mjs COUNT...   (bench/collection.sh builds first)
import {spawnSync} from 'node:child_process';
import {readFileSync, statSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {pathToFileURL} from 'node:url';
import * as h from '../tests/web/harness.mjs';

const counts = process.argv.slice(2).map(Number);
const figuresOnly = Boolean(process.env.NAVLOG_BENCH_FIGURES_ONLY);
// The targets, for the benchmark's full collection of 1,000 drives.
const TARGETS = {drawn: 1500, gap: 50, memory: 1024, bytes: 5.3};

// A generator of numbers in [0, 1) from a seed, the same on every machine.
function seeded(seed) {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

// COUNT drives into a new folder, their names in a list for -T.
function collection(count) {
  const folder = h.scratch();
  const next = seeded(count);
  const names = [];
  let points = 0;
  for (let k = 0; k < count; ++k) {
    const n = 2000 + Math.floor(next() * (65535 - 2000));
    let lon = (130 + next() * 11) * 28800, lat = (31 + next() * 12) * 28800;
    // A drive, not a random walk: the heading turns a little at each point
    // and now and then at a corner, the speed changes slowly, and the
    // positions are whole units of the file, 1/8 of a second of arc.
    let heading = next() * 2 * Math.PI, speed = 10;
    const track = [];
    for (let i = 0; i < n; ++i) {
      heading += (next() - 0.5) * 0.2 + (next() < 0.01 ? (next() - 0.5) * Math.PI : 0);
      speed = Math.min(30, Math.max(0, speed + (next() - 0.5) * 4));
      lon += speed * Math.cos(heading);
      lat += speed * Math.sin(heading);
      track.push([Math.round(lon), Math.round(lat)]);
    }
    const name = `drive-${String(k).padStart(4, '0')}.trk`;
    writeFileSync(join(folder, name), h.trackFile(track, {name: 'ドライブ'}));
    names.push(name);
    points += n;
  }
  return {folder, names, points};
}

// The largest VmHWM among the browser's renderer processes, in KiB.
function rendererPeak(browserPid) {
  let peak = 0;
  const out = spawnSync('ps', ['-e', '-o', 'pid=,ppid=,args='], {encoding: 'utf8'}).stdout;
  const rows = out.trim().split('\n').map((l) => l.trim().match(/^(\d+)\s+(\d+)\s+(.*)$/));
  const ours = new Set([browserPid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [, pid, ppid] of rows)
      if (ours.has(Number(ppid)) && !ours.has(Number(pid))) {
        ours.add(Number(pid));
        grew = true;
      }
  }
  for (const [, pid, , args] of rows) {
    if (!ours.has(Number(pid)) || !/--type=renderer/.test(args)) continue;
    try {
      const hwm = /VmHWM:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
      if (hwm) peak = Math.max(peak, Number(hwm[1]));
    } catch {
      // gone meanwhile
    }
  }
  return peak;
}

// From now on, the longest gap between the page's animation frames, in
// window.navlogGap.
function watchFrames(page) {
  return page.evaluate(() => {
    window.navlogGap = 0;
    let last = performance.now();
    const frame = (now) => {
      window.navlogGap = Math.max(window.navlogGap, now - last);
      last = now;
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
}

// navlog-web.html with the same files set on its picker: the time until
// its summary and its map are shown, then until a GPX of all of them is
// saved (its size against navlog-export's), the longest gap between the
// page's animation frames meanwhile, and the renderer's peak memory.
async function webPage(folder, names) {
  const browser = await h.launch();
  const tab = await h.open(browser);
  const {page} = tab;
  await watchFrames(page);
  const start = Date.now();
  const state = await h.choose(page, names.map((n) => join(folder, n)), {timeout: 0});
  if (state !== 'done') throw new Error('navlog-web.html: ' + state);
  await page.waitForFunction(() => performance.getEntriesByName('navlog-map').length > 0,
                             {timeout: 0});
  const marks = await page.evaluate(() =>
      Object.fromEntries(performance.getEntriesByType('mark').map((m) => [m.name, m.startTime])));
  const summary = marks['navlog-summary'] - marks['navlog-chosen'];
  const map = marks['navlog-map'] - marks['navlog-chosen'];
  const button = (await h.saveButtons(page)).gpx;
  await page.evaluate(() => { window.navlogCatchSaves = true; });
  const asked = Date.now();
  await button.evaluate((b) => b.click());
  await page.waitForFunction(() => window.navlogSaves.length > 0, {timeout: 0, polling: 1000});
  const saved = Date.now() - asked;
  const size = await page.evaluate(() => window.navlogSaves[0].blob.size);
  const gpx = spawnSync(h.NAVLOG_EXPORT, ['-f', 'gpx', '-T', '-', '-o', 'all.gpx'],
                        {cwd: folder, input: names.join('\0') + '\0'});
  const same = gpx.status === 0 && statSync(join(folder, 'all.gpx')).size === size;
  const gap = await page.evaluate(() => window.navlogGap);
  const memory = rendererPeak(browser.process().pid) / 1024;
  await tab.close();
  await browser.close();
  return {summary, map, saved, size, same, gap, memory, total: Date.now() - start};
}

const results = [];
for (const count of counts) {
  const {folder, names, points} = collection(count);
  const made = spawnSync(h.NAVLOG_EXPORT, ['-f', 'html', '-o', 'page.html', '-T', '-'],
                         {cwd: folder, input: names.join('\0') + '\0', maxBuffer: 1 << 20});
  if (made.status !== 0) throw new Error('navlog-export: ' + made.stderr);
  const page = join(folder, 'page.html');
  const bytes = statSync(page).size;
  const browser = await h.launch();
  const tab = await browser.newPage();
  await tab.setViewport({width: 1280, height: 800});
  // No base map: its requests fail at once, as without a network.
  await tab.setRequestInterception(true);
  tab.on('request', (r) => (r.url().startsWith('file:') ? r.continue() : r.abort()));
  await tab.goto(pathToFileURL(page).href, {waitUntil: 'load', timeout: 0});
  // Drawn once the tracks' layer has drawn the first view.
  await tab.waitForFunction(() => window.navlogMap && window.navlogMap.layer.draws > 0,
                            {polling: 'raf', timeout: 0});
  const drawn = await tab.evaluate(() => performance.now());
  // The longest gap between frames while the wheel zooms in and out and
  // the map is dragged.
  await watchFrames(tab);
  await tab.mouse.move(640, 400);
  const settle = () => tab.evaluate(() => new Promise((done) => setTimeout(done, 500)));
  for (const delta of [-300, -300, 300, 300]) {
    await tab.mouse.wheel({deltaY: delta});
    await settle();
  }
  await tab.mouse.down();
  for (let i = 1; i <= 20; ++i) await tab.mouse.move(640 + i * 15, 400 + i * 5);
  await tab.mouse.up();
  await settle();
  const gap = await tab.evaluate(() => window.navlogGap);
  const memory = rendererPeak(browser.process().pid) / 1024;
  await browser.close();
  const web = process.env.NAVLOG_WEB_PAGE ? await webPage(folder, names) : null;
  h.remove(folder);
  results.push({count, points, bytes, drawn, gap, memory, web});
}

const judge = (count, value, target) =>
  figuresOnly || count !== 1000 ? '-' : value <= target ? 'met' : 'NOT met';
console.log('| drives | points | page (MB) | B a point | drawn (ms) | longest gap (ms) | renderer peak (MiB) |');
console.log('|---|---|---|---|---|---|---|');
let failed = false;
for (const r of results) {
  const perPoint = r.bytes / r.points;
  const verdicts = [judge(r.count, perPoint, TARGETS.bytes), judge(r.count, r.drawn, TARGETS.drawn),
                    judge(r.count, r.gap, TARGETS.gap), judge(r.count, r.memory, TARGETS.memory)];
  failed = failed || verdicts.includes('NOT met');
  console.log(`| ${r.count} | ${r.points} | ${(r.bytes / 1e6).toFixed(1)} | ` +
              `${perPoint.toFixed(2)} ${verdicts[0]} | ${r.drawn.toFixed(0)} ${verdicts[1]} | ` +
              `${r.gap.toFixed(0)} ${verdicts[2]} | ${r.memory.toFixed(0)} ${verdicts[3]} |`);
}
if (results.some((r) => r.web)) {
  console.log('navlog-web.html, the same files:');
  console.log('| drives | summary shown (s) | map shown (s) | GPX saved (s) | GPX (MB) | as navlog-export\'s | longest gap (ms) | renderer peak (MiB) |');
  console.log('|---|---|---|---|---|---|---|---|');
  for (const r of results.filter((r) => r.web)) {
    const w = r.web;
    console.log(`| ${r.count} | ${(w.summary / 1000).toFixed(1)} | ${(w.map / 1000).toFixed(1)} | ` +
                `${(w.saved / 1000).toFixed(1)} | ${(w.size / 1e6).toFixed(1)} | ` +
                `${w.same ? 'same size' : 'NOT the same size'} | ${w.gap.toFixed(0)} | ${w.memory.toFixed(0)} |`);
    failed = failed || !w.same;
  }
}
console.log(`targets for 1,000 drives: drawn <= ${TARGETS.drawn} ms, gaps <= ${TARGETS.gap} ms, ` +
            `renderer <= ${TARGETS.memory} MiB, <= ${TARGETS.bytes} B a point`);
if (figuresOnly) {
  console.log('figures only: no target judged');
  process.exit(0);
}
if (!counts.includes(1000)) {
  console.log('no target judged: the targets are for 1,000 drives');
  process.exit(0);
}
console.log(failed ? 'some target NOT met' : 'every target met');
process.exit(failed ? 1 : 0);
