// What the web page's tests and its benchmark share: Debian's Chromium
// driven by puppeteer-core, the page opened from the disk, files set on its
// picker, the documents saved through its buttons, and the Linux programs
// run over the same files for comparison.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {basename, dirname, join} from 'node:path';
import {after, before} from 'node:test';
import {pathToFileURL} from 'node:url';
import puppeteer from 'puppeteer-core';

export const PAGE = process.env.NAVLOG_WEB_PAGE;
export const NAVLOG = process.env.NAVLOG;
export const NAVLOG_EXPORT = process.env.NAVLOG_EXPORT;
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';

// The base map's server answers here with one grey tile, so that no test
// goes to the network; any other address the page asks for is recorded.
const TILE_HOST = 'https://cyberjapandata.gsi.go.jp/';
const GREY_TILE = Buffer.from(
    'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVR4nGNgAAAAAgABSK+kcQAAAABJRU5ErkJggg==',
    'base64');

export function scratch() {
  return mkdtempSync(join(tmpdir(), 'navlog-web-'));
}

export const SAMPLE = {name: 'sample.trk',
                       bytes: readFileSync(new URL('../../examples/sample.trk', import.meta.url))};

// One browser for a test file's tests: its .browser, from before the first.
export function browserForTests() {
  const held = {};
  before(async () => { held.browser = await launch(); });
  after(async () => { await held.browser.close(); });
  return held;
}

export async function launch() {
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    // Root may not use Chromium's sandbox; no first-run work, no updates.
    args: ['--no-sandbox', '--no-first-run', '--disable-component-update'],
    // Chromium turns file names into text through the locale: in C or
    // POSIX it drops every file whose name is not ASCII, as a user's
    // desktop, which is UTF-8, never does.
    env: {...process.env, LC_ALL: 'C.UTF-8'},
  });
}

// Where a served page is, as from a web host: the stand-in below hands it
// out, and nothing goes to the network.
const SERVED = 'https://navlog.test/navlog-web.html';

// The page from the disk, or with served from a web host. With offline,
// every request fails as with the network cut; otherwise tiles come from
// the stand-in above.
export async function open(browser, {offline = false, served = false, width = 1000, height = 900} = {}) {
  if (offline && served) throw new Error('a served page needs the stand-in, which offline cuts');
  const page = await browser.newPage();
  await page.setViewport({width, height});
  const seen = {errors: [], requests: [], violations: []};
  page.on('pageerror', (e) => seen.errors.push(e.message));
  if (offline) {
    await page.setOfflineMode(true);
  } else {
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      const url = request.url();
      if (served && url === SERVED) {
        request.respond({status: 200, contentType: 'text/html; charset=utf-8', body: readFileSync(PAGE)});
      } else if (url.startsWith(TILE_HOST)) {
        request.respond({status: 200, contentType: 'image/png', body: GREY_TILE});
      } else if (/^(file|data|blob|about):/.test(url)) {
        request.continue();
      } else {
        seen.requests.push(url);
        request.abort();
      }
    });
  }
  const downloads = join(scratch(), 'saved');
  mkdirSync(downloads);
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior',
                     {behavior: 'allowAndName', downloadPath: downloads, eventsEnabled: true});
  const named = new Map();
  const finished = new Map();
  session.on('Browser.downloadWillBegin', (e) => named.set(e.guid, e.suggestedFilename));
  session.on('Browser.downloadProgress', (e) => {
    if (e.state === 'completed' || e.state === 'canceled') {
      const done = finished.get(e.guid);
      finished.set(e.guid, e.state);
      if (typeof done === 'function') done(e.state);
    }
  });
  // Saves are also caught as the page makes them, for tests that save more
  // than the browser downloads from one page without asking its user.
  await page.evaluateOnNewDocument(() => {
    const made = URL.createObjectURL;
    const blobs = new Map();
    URL.createObjectURL = function (blob) {
      const url = made.call(URL, blob);
      blobs.set(url, blob);
      return url;
    };
    // The text of the Blob at a blob: address the page made, such as the
    // map frame's.
    window.navlogBlobText = (url) => new Promise((resolve) => {
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result);
      reader.readAsText(blobs.get(url));
    });
    const click = HTMLAnchorElement.prototype.click;
    window.navlogSaves = [];
    HTMLAnchorElement.prototype.click = function () {
      if (this.download) window.navlogSaves.push({name: this.download, blob: blobs.get(this.href)});
      if (!window.navlogCatchSaves) click.call(this);
    };
    window.navlogSaved = (i) => new Promise((resolve) => {
      const reader = new FileReader();
      reader.onload = () => resolve({name: window.navlogSaves[i].name,
                                     data: reader.result.slice(reader.result.indexOf(',') + 1)});
      reader.readAsDataURL(window.navlogSaves[i].blob);
    });
  });
  await page.goto(served ? SERVED : pathToFileURL(PAGE).href);
  await page.evaluate(() => {
    window.violations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.violations.push(e.blockedURI));
  });
  // What BUTTON saves, caught as the page hands it to the browser: its
  // file's name and bytes.
  const save = async (button) => {
    await page.evaluate(() => { window.navlogCatchSaves = true; });
    const before = await page.evaluate(() => window.navlogSaves.length);
    await button.evaluate((b) => b.click());
    await page.waitForFunction((n) => window.navlogSaves.length > n, {}, before);
    const saved = await page.evaluate((i) => window.navlogSaved(i), before);
    return {name: saved.name, bytes: Buffer.from(saved.data, 'base64')};
  };
  // The same, saved by the browser as a download into a folder.
  const download = async (button) => {
    await page.evaluate(() => { window.navlogCatchSaves = false; });
    const before = new Set(named.keys());
    // Clicked as a user clicks, a report's details unfolded and the button
    // in view first: the browser holds back downloads that no user asked
    // for.
    await button.evaluate((b) => {
      const details = b.closest('details');
      if (details) details.open = true;
      b.scrollIntoView({block: 'center'});
    });
    await button.click();
    let guid;
    for (let i = 0; i < 500 && !guid; ++i) {
      guid = [...named.keys()].find((g) => !before.has(g));
      if (!guid) await new Promise((r) => setTimeout(r, 10));
    }
    if (!guid) throw new Error('the button "' + await button.evaluate((b) => b.textContent) + '" started no download');
    const state = finished.has(guid)
        ? finished.get(guid)
        : await new Promise((resolve) => finished.set(guid, resolve));
    if (state !== 'completed') throw new Error('the download was ' + state);
    return {name: named.get(guid), bytes: readFileSync(join(downloads, guid))};
  };
  return {page, seen, save, download, close: async () => {
    await page.close();
    rmSync(dirname(downloads), {recursive: true, force: true});
  }};
}

// Sets PATHS on the picker and waits for the page to be done with them,
// TIMEOUT ms at most (0: as long as it takes).
export async function choose(page, paths, {timeout = 120000} = {}) {
  await page.evaluate(() => { document.body.dataset.state = ''; });
  const picker = await page.$('#files');
  await picker.uploadFile(...paths);
  await page.waitForFunction(() => ['done', 'failed'].includes(document.body.dataset.state),
                             {timeout: timeout, polling: 500});
  return page.evaluate(() => document.body.dataset.state);
}

// The page's buttons that save the documents, by format.
export async function saveButtons(page) {
  const buttons = await page.$$('#saves button');
  const found = {};
  for (const b of buttons) found[await b.evaluate((e) => e.dataset.format)] = b;
  return found;
}

// The formats in navlog-export's help, as the page lists them.
export function formats() {
  const help = spawnSync(NAVLOG_EXPORT, ['--help'], {encoding: 'utf8'}).stdout;
  const list = [];
  let rows = false;
  for (const line of help.split('\n')) {
    if (/--format/.test(line)) rows = true;
    else if (rows && /^ *-/.test(line)) rows = false;
    else if (rows && line.trim()) list.push(line.trim().split(/\s+/)[0]);
  }
  return list;
}

// Each format's Japanese label in navlog-export's help, in its list of
// saved documents.
export function labels() {
  const help = spawnSync(NAVLOG_EXPORT, ['--help'], {encoding: 'utf8'}).stdout;
  const found = {};
  let rows = false;
  for (const line of help.split('\n')) {
    if (/^Documents saved by/.test(line)) rows = true;
    else if (rows && line.trim()) {
      const [name, , ...label] = line.trim().split(/\s+/);
      found[name] = label.join(' ');
    }
  }
  return found;
}

// The Linux programs in FOLDER, which holds the files by their names; no
// grid is found there, as none is in the page.
const EMPTY = scratch();
process.on('exit', () => rmSync(EMPTY, {recursive: true, force: true}));
function native(program, folder, args) {
  const r = spawnSync(program, args, {
    cwd: folder, maxBuffer: 1 << 30,
    env: {PATH: process.env.PATH, HOME: EMPTY, XDG_DATA_HOME: EMPTY, XDG_DATA_DIRS: EMPTY},
  });
  return {status: r.status, out: r.stdout, err: r.stderr};
}
export const navlog = (folder, name) => native(NAVLOG, folder, [name]);
export const navlogExport = (folder, format, names, {datum = 'tokyo', offset = '+09:00'} = {}) =>
  native(NAVLOG_EXPORT, folder, ['-f', format, '-d', datum, '-z', offset, '--', ...names]);

// A track file: header, then one record per point of [longitude, latitude]
// in eighths of an arc-second.
export function trackFile(points, {name = 'テスト'} = {}) {
  const bytes = Buffer.alloc(144 + points.length * 8);
  bytes.write('TRAC1.00', 0, 'latin1');
  // Recorded 2003-05-18 10:15:30, in BCD.
  Buffer.from([0x20, 0x03, 0x05, 0x18, 0x10, 0x15, 0x30]).copy(bytes, 12);
  bytes.writeUInt16BE(points.length, 34);
  // The data name in Shift-JIS, as the unit writes it: katakana and ASCII
  // only, so that the encoding is done by hand.
  Buffer.from(sjis(name)).copy(bytes, 72, 0, 20);
  points.forEach(([lon, lat], i) => {
    bytes.writeUIntBE(lon, 144 + i * 8, 3);
    bytes.writeUIntBE(lat, 148 + i * 8, 3);
  });
  return bytes;
}
function sjis(text) {
  const out = [];
  for (const c of text) {
    const code = c.codePointAt(0);
    if (code < 0x80) out.push(code);
    // Katakana ァ (U+30A1) to ミ (U+30DF) are 0x8340 on, ム (U+30E0) to
    // ヶ (U+30F6) 0x8380 on.
    else if (code >= 0x30a1 && code <= 0x30df) out.push(0x83, 0x40 + code - 0x30a1);
    else if (code >= 0x30e0 && code <= 0x30f6) out.push(0x83, 0x80 + code - 0x30e0);
    else throw new Error('no Shift-JIS here for ' + c);
  }
  return out;
}

// Numbers from 0 to 1, the same for the same seed on every machine.
export function seeded(seed) {
  let state = seed >>> 0 || 1;
  return () => ((state = (state * 1103515245 + 12345) >>> 0) >>> 8) / (1 << 24);
}

// A drive of N points from near Tokyo station, by a seeded generator.
export function drive(n, seed) {
  const next = seeded(seed);
  let lon = 139.76 * 28800, lat = 35.68 * 28800;
  const points = [];
  for (let i = 0; i < n; ++i) {
    lon += Math.round((next() - 0.5) * 200);
    lat += Math.round((next() - 0.5) * 200);
    points.push([Math.round(lon), Math.round(lat)]);
  }
  return points;
}

// Writes FILES into a new folder: each {name, bytes} at its name, or at AT
// where a test places it as the page does (a second same.trk at
// "2/same.trk").
export function folderOf(files) {
  const folder = scratch();
  const paths = files.map(({name, bytes, at = name}) => {
    mkdirSync(dirname(join(folder, at)), {recursive: true});
    writeFileSync(join(folder, at), bytes);
    return at;
  });
  return {folder, paths, full: paths.map((p) => join(folder, p))};
}

export function remove(folder) {
  rmSync(folder, {recursive: true, force: true});
}

// Each report and each document of the page for FILES, against the Linux
// programs'; the options as the page's controls set them, the offset as
// TYPED into its field.
export async function comparePage(browser, files,
                                  {datum = 'tokyo', offset = '+09:00', typed = offset, offline = false,
                                   download = false} = {}) {
  const {folder, paths, full} = folderOf(files);
  const tab = await open(browser, {offline});
  try {
    const {page} = tab;
    const save = download ? tab.download : tab.save;
    await page.select('#datum', datum);
    await page.$eval('#utc-offset', (e, v) => { e.value = v; }, typed);
    assert.equal(await choose(page, full), 'done');
    // navlog-export's arguments: "-" alone would be standard input.
    const names = paths.map((p) => (p === '-' ? './-' : p));

    // The reports, each saved by its own button.
    const entries = await page.$$('#file-list > li');
    assert.equal(entries.length, files.length);
    for (let i = 0; i < files.length; ++i) {
      const expected = navlog(dirname(full[i]), basename(full[i]));
      const shown = await entries[i].$eval('.file-name', (e) => e.textContent);
      assert.equal(shown, files[i].name, 'a name shows as text');
      const saved = await save(await entries[i].$('details button'));
      assert.ok(saved.bytes.equals(expected.out), `the report of ${files[i].name}`);
      // Failed where either program gave up on it; warned where
      // navlog-export exported it with a word.
      const alone = navlogExport(folder, 'csv', [names[i]], {datum, offset});
      const said = alone.err.toString().includes(`navlog-export: ${names[i]}: `);
      const failed = expected.status !== 0 || (said && alone.status !== 0);
      const marks = await entries[i].evaluate((e) => [e.classList.contains('failed'), e.classList.contains('warned')]);
      assert.deepEqual(marks, [failed, !failed && said], `${files[i].name} is marked as failed, warned, or neither`);
    }

    // Every document, with navlog-export's messages beside the names.
    // A document that navlog-export wrote nothing of has no button.
    const buttons = await saveButtons(page);
    const saves = [];
    const written = {};
    let messages;
    for (const format of formats()) {
      const expected = navlogExport(folder, format, names, {datum, offset});
      written[format] = expected.out.toString();
      messages = expected.err.toString();
      if (expected.out.length === 0) {
        assert.equal(buttons[format], undefined, `no ${format} document`);
        continue;
      }
      assert.equal(await buttons[format].evaluate((e) => e.textContent), labels()[format] + ' を保存',
                   `the ${format} button's label`);
      const saved = await save(buttons[format]);
      assert.ok(saved.bytes.equals(expected.out), `the ${format} document`);
      saves.push(saved.name);
    }
    const shown = await page.$$eval('.file-message, #messages', (es) => es.map((e) => e.textContent).join('\n'));
    for (const line of messages.split('\n').filter((l) => l))
      assert.ok(shown.includes(line), `the message "${line}" is shown`);

    // The map is the map page, drawn.
    const html = written.html;
    assert.equal(await page.$eval('#map', (e) => (e.src ? window.navlogBlobText(e.src) : '')), html);
    if (html !== '') {
      const frame = page.frames().find((f) => f !== page.mainFrame());
      await frame.waitForSelector('.navlog-legend li', {timeout: 20000});
      const drawn = await frame.evaluate(() => ({
        legend: document.querySelectorAll('.navlog-legend li').length,
        error: document.documentElement.getAttribute('data-script-error'),
      }));
      assert.equal(drawn.error, null);
      assert.equal(drawn.legend, (html.match(/"recorded": /g) || []).length);
    }

    // The summary's table holds the summary's cells, each column's name
    // below its Japanese, which every column has.
    const summary = written.summary;
    const table = await page.$$eval('#summary tr', (rows) => rows.map((r) => [...r.children].map(
        (c) => c.tagName === 'TH' ? c.lastChild.textContent : c.dataset.value ?? c.textContent).join('\t') + '\n').join(''));
    assert.equal(table, summary);
    const heads = await page.$$eval('#summary th', (cells) => cells.map((c) => c.childNodes.length));
    assert.ok(heads.every((n) => n === 2), 'every column is named in Japanese');

    assert.deepEqual(tab.seen.errors, [], 'no script error');
    assert.deepEqual(tab.seen.requests, [], 'nothing asked of any server but the tiles');
    assert.deepEqual(await page.evaluate(() => window.violations), []);
    return saves;
  } finally {
    await tab.close();
    remove(folder);
  }
}

