// How long navlog-web.html takes, in headless Chromium, from a 65,535-point
// file set on its picker to its report, its map drawn and its summary
// shown, against the Linux programs making the same report, map page and
// summary. Each round opens the page afresh.
//
//   node bench/web.mjs [ROUNDS]   (bench/web.sh builds the page first)
import {spawnSync} from 'node:child_process';
import {writeFileSync} from 'node:fs';
import {join} from 'node:path';
import * as h from '../tests/web/harness.mjs';

const rounds = Number(process.argv[2] || 21);
const work = h.scratch();
const file = join(work, 'drive.trk');
writeFileSync(file, h.trackFile(h.drive(65535, 1), {name: 'ベンチ'}));

const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
const row = (what, xs) => console.log(
    `| ${what.padEnd(40)} | ${median(xs).toFixed(0).padStart(6)} | ${Math.min(...xs).toFixed(0).padStart(6)} | ${Math.max(...xs).toFixed(0).padStart(6)} |`);

const browser = await h.launch();
const times = {reports: [], map: [], summary: [], ready: []};
for (let i = 0; i < rounds; ++i) {
  const tab = await h.open(browser);
  await h.choose(tab.page, [file]);
  await tab.page.waitForFunction(() => performance.getEntriesByName('navlog-map').length > 0);
  // The report is made once its details are opened.
  await tab.page.evaluate(() => {
    performance.mark('navlog-asked');
    document.querySelector('#file-list details').open = true;
  });
  await tab.page.waitForFunction(() => performance.getEntriesByName('navlog-report').length > 0);
  const marks = await tab.page.evaluate(() =>
      Object.fromEntries(performance.getEntriesByType('mark').map((m) => [m.name, m.startTime])));
  const from = marks['navlog-chosen'];
  times.reports.push(marks['navlog-report'] - marks['navlog-asked']);
  for (const what of ['map', 'summary']) times[what].push(marks['navlog-' + what] - from);
  times.ready.push(Math.max(...['map', 'summary'].map((w) => marks['navlog-' + w])) - from +
                   times.reports[times.reports.length - 1]);
  await tab.close();
}
await browser.close();

// The Linux programs, one after another, as a script would run them.
const native = [];
for (let i = 0; i < rounds; ++i) {
  const start = performance.now();
  // navlog takes a name that begins with "/" for an option.
  for (const args of [[h.NAVLOG, ['drive.trk']], [h.NAVLOG_EXPORT, ['-f', 'html', 'drive.trk']],
                      [h.NAVLOG_EXPORT, ['-f', 'summary', 'drive.trk']]])
    if (spawnSync(args[0], args[1], {cwd: work, maxBuffer: 1 << 30}).status !== 0)
      throw new Error(args[0] + ' failed');
  native.push(performance.now() - start);
}
h.remove(work);

console.log(`65,535 points, ${rounds} rounds, milliseconds:`);
console.log('| from the file chosen to ...              | median |  least | most   |');
console.log('|------------------------------------------|--------|--------|--------|');
row('its report shown, once asked for', times.reports);
row('its map drawn', times.map);
row('its summary shown', times.summary);
row('all three (target: 2000)', times.ready);
row('Linux: navlog, -f html, -f summary', native);
// With NAVLOG_BENCH_FIGURES_ONLY set (one round on a busy machine, as CI
// runs it), the figures are shown and nothing is judged.
if (process.env.NAVLOG_BENCH_FIGURES_ONLY) {
  console.log('figures only: no target judged');
  process.exit(0);
}
const met = median(times.ready) <= 2000;
console.log(met ? 'target met' : 'target NOT met');
process.exit(met ? 0 : 1);
