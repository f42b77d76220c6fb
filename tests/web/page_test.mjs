// navlog-web.html in headless Chromium as a user meets it: from the disk
// with the network cut, files and a folder dropped on it (from the disk
// and from a web host), a folder chosen, the same choice made again, on a
// phone's screen, a second batch chosen while the first is at work, and a
// policy that lets it load nothing.
import assert from 'node:assert/strict';
import {writeFileSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {describe, test} from 'node:test';
import * as h from './harness.mjs';

const chromium = h.browserForTests();
const sample = h.SAMPLE;

// PATHS dropped on the page as a desktop drops them, so that a folder is a
// folder; the page's state and status once it is done with them, or once
// the status says DONE where the drop leaves the page as it was.
async function dropPaths(page, paths, done) {
  const box = await (await page.$('#drop')).boundingBox();
  const session = await page.createCDPSession();
  await page.evaluate(() => { document.body.dataset.state = ''; });
  const data = {items: [], files: paths, dragOperationsMask: 1};
  for (const type of ['dragEnter', 'dragOver', 'drop'])
    await session.send('Input.dispatchDragEvent', {type, x: box.x + 10, y: box.y + 10, data});
  await page.waitForFunction((done) => ['done', 'failed'].includes(document.body.dataset.state) ||
                                           (done && document.getElementById('status').textContent === done),
                             {}, done);
  await session.detach();
  return page.evaluate(() => [document.body.dataset.state, document.getElementById('status').textContent]);
}

describe('page', () => {
  test('works from the disk with the network cut', async () => {
    await h.comparePage(chromium.browser, [sample], {offline: true});
  });

  test('counts what became of the files of a batch', async () => {
    const {folder, full} = h.folderOf([{name: 'good.trk', bytes: sample.bytes},
                                       {name: 'notes.trk', bytes: Buffer.from('not a track file')}]);
    const tab = await h.open(chromium.browser);
    assert.equal(await h.choose(tab.page, full), 'done');
    assert.equal(await tab.page.$eval('#status', (e) => e.textContent),
                 '2 個のうち 1 個を地図にしました。1 個は地図にできませんでした (理由はファイルの横に書いています)。');
    await tab.close();
    h.remove(folder);
  });

  test('takes dropped files', async () => {
    const tab = await h.open(chromium.browser);
    const {page} = tab;
    await page.evaluate(async (bytes) => {
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array(bytes)], 'dropped.trk'));
      document.getElementById('drop').dispatchEvent(
          new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));
    }, [...sample.bytes]);
    await page.waitForFunction(() => document.body.dataset.state === 'done');
    const {folder, full} = h.folderOf([{name: 'dropped.trk', bytes: sample.bytes}]);
    const entry = await page.$('#file-list > li');
    assert.ok((await tab.save(await entry.$('details button'))).bytes.equals(h.navlog(folder, 'dropped.trk').out));
    // A drop that holds no file, such as a link, leaves the dropped file
    // chosen: another datum runs it again.
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.setData('text/uri-list', 'https://example.org/');
      document.getElementById('drop').dispatchEvent(
          new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));
    });
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'done');
    await page.evaluate(() => { document.body.dataset.state = ''; });
    await page.select('#datum', 'wgs84');
    await page.waitForFunction(() => document.body.dataset.state === 'done');
    const csv = await tab.save((await h.saveButtons(page)).csv);
    assert.ok(csv.bytes.equals(h.navlogExport(folder, 'csv', ['dropped.trk'], {datum: 'wgs84'}).out));
    await tab.close();
    h.remove(folder);
  });

  test('a folder dropped beside a file', async () => {
    const {folder, full} = h.folderOf([{name: 'dropped.trk', bytes: sample.bytes},
                                       {name: 'DVD/inside.trk', bytes: sample.bytes}]);
    const tab = await h.open(chromium.browser);
    const {page} = tab;
    const drop = (paths) => dropPaths(page, paths);
    assert.deepEqual(await drop([full[0], dirname(full[1])]), ['done', '2 個のうち 1 個を地図にしました。1 個は開けませんでした。']);
    const shown = await page.$$eval('#file-list > li', (es) => es.map((e) => ({
      name: e.querySelector('.file-name').textContent,
      failed: e.classList.contains('failed'),
      message: e.querySelector('.file-message')?.textContent ?? '',
    })));
    assert.deepEqual(shown.map(({name, failed}) => [name, failed]), [['dropped.trk', false], ['DVD', true]]);
    assert.equal(shown[1].message, 'フォルダーは「フォルダーを選ぶ」から選んでください');
    const entry = await page.$('#file-list > li');
    assert.ok((await tab.save(await entry.$('details button'))).bytes.equals(h.navlog(folder, 'dropped.trk').out));
    const csv = await tab.save((await h.saveButtons(page)).csv);
    assert.ok(csv.bytes.equals(h.navlogExport(folder, 'csv', ['dropped.trk']).out));
    // The folder alone: no document.
    assert.deepEqual(await drop([dirname(full[1])]), ['done', '1 個のうち 0 個を地図にしました。1 個は開けませんでした。']);
    assert.deepEqual(await h.saveButtons(page), {});
    assert.deepEqual(tab.seen.errors, []);
    await tab.close();
    h.remove(folder);
  });

  // From a web host the browser lets the page read a dropped folder: its
  // track files come as the folder button gives them.
  test('a folder dropped on a page from a web host', async () => {
    const {folder, full} = h.folderOf([
      {name: 'dropped.trk', bytes: h.trackFile(h.drive(4, 7))},
      {name: 'DVD/b.trk', bytes: sample.bytes},
      {name: 'DVD/A.TRK', bytes: h.trackFile(h.drive(30, 5))},
      {name: 'DVD/notes.txt', bytes: Buffer.from('not a track file')},
      {name: 'DVD/2003/c.trk', bytes: h.trackFile(h.drive(10, 6))},
      {name: 'none/notes.txt', bytes: Buffer.from('not a track file')},
    ]);
    const tab = await h.open(chromium.browser, {served: true});
    const {page} = tab;
    const names = () => page.$$eval('.file-name', (es) => es.map((e) => e.textContent));
    const tracks = ['DVD/2003/c.trk', 'DVD/A.TRK', 'DVD/b.trk'];
    assert.deepEqual(await dropPaths(page, [full[0], join(folder, 'DVD')]), ['done', '4 個のファイルを地図にしました。']);
    assert.deepEqual(await names(), ['dropped.trk', ...tracks]);
    const csv = await tab.save((await h.saveButtons(page)).csv);
    assert.ok(csv.bytes.equals(h.navlogExport(folder, 'csv', ['dropped.trk', ...tracks]).out));
    assert.equal(csv.name, 'tracks.csv');
    // The folder alone: the documents take its name.
    assert.deepEqual(await dropPaths(page, [join(folder, 'DVD')]), ['done', '3 個のファイルを地図にしました。']);
    assert.deepEqual(await names(), tracks);
    const gpx = await tab.save((await h.saveButtons(page)).gpx);
    assert.ok(gpx.bytes.equals(h.navlogExport(folder, 'gpx', tracks).out));
    assert.equal(gpx.name, 'DVD.gpx');
    // A folder without track files leaves the shown files.
    const none = 'ドラッグしたフォルダーには軌跡ファイル (.trk) がありません。';
    assert.deepEqual(await dropPaths(page, [join(folder, 'none')], none), ['', none]);
    assert.deepEqual(await names(), tracks);
    assert.deepEqual(tab.seen.errors, []);
    assert.deepEqual(tab.seen.requests, []);
    await tab.close();
    h.remove(folder);
  });

  test('a folder chosen with its button', async () => {
    const {folder} = h.folderOf([
      {name: 'DVD/b.trk', bytes: sample.bytes},
      {name: 'DVD/A.TRK', bytes: h.trackFile(h.drive(30, 5))},
      {name: 'DVD/notes.txt', bytes: Buffer.from('not a track file')},
      {name: 'DVD/2003/c.trk', bytes: h.trackFile(h.drive(10, 6))},
      {name: 'none/notes.txt', bytes: Buffer.from('not a track file')},
    ]);
    const tab = await h.open(chromium.browser);
    const {page} = tab;
    const choose = async (path) => {
      await page.evaluate(() => { document.body.dataset.state = ''; });
      await (await page.$('#folder')).uploadFile(join(folder, path));
    };
    const names = () => page.$$eval('.file-name', (es) => es.map((e) => e.textContent));
    await choose('DVD');
    await page.waitForFunction(() => ['done', 'failed'].includes(document.body.dataset.state));
    // The track files, by their paths from the folder: so the programs
    // are given them, and so they show.
    const tracks = ['DVD/2003/c.trk', 'DVD/A.TRK', 'DVD/b.trk'];
    assert.deepEqual(await names(), tracks);
    // Each saved under its own name, the documents under the folder's.
    const entries = await page.$$('#file-list > li');
    const saves = [];
    for (let i = 0; i < tracks.length; ++i) {
      const saved = await tab.save(await entries[i].$('details button'));
      assert.ok(saved.bytes.equals(h.navlog(folder, tracks[i]).out), `the report of ${tracks[i]}`);
      saves.push(saved.name);
    }
    const buttons = await h.saveButtons(page);
    for (const format of h.formats()) {
      const saved = await tab.save(buttons[format]);
      assert.ok(saved.bytes.equals(h.navlogExport(folder, format, tracks).out), `the ${format} document`);
      saves.push(saved.name);
    }
    assert.deepEqual(saves, ['c.txt', 'A.txt', 'b.txt', 'DVD.gpx', 'DVD.kml', 'DVD.geojson', 'DVD.csv',
                             'DVD.tsv', 'DVD-map.html']);
    // A folder without track files leaves the shown files.
    await choose('none');
    await page.waitForFunction(() => /ありません/.test(document.getElementById('status').textContent));
    assert.equal(await page.$eval('#status', (e) => e.textContent),
                 'このフォルダーには軌跡ファイル (.trk) がありません。');
    assert.deepEqual(await names(), tracks);
    assert.deepEqual(tab.seen.errors, []);
    await tab.close();
    h.remove(folder);
  });

  // A file changed on the disk and chosen again, or a folder that has
  // gained a file, is read again, with either button.
  test('reads the same choice again', async () => {
    const {folder, full} = h.folderOf([{name: 'DVD/a.trk', bytes: h.trackFile(h.drive(5, 1), {name: 'A'})}]);
    const tab = await h.open(chromium.browser);
    const {page} = tab;
    const shown = () => page.$$eval('#summary td:nth-child(2)', (cells) => cells.map((c) => c.textContent));
    const chooseFolder = async () => {
      await page.evaluate(() => { document.body.dataset.state = ''; });
      await (await page.$('#folder')).uploadFile(join(folder, 'DVD'));
      await page.waitForFunction(() => ['done', 'failed'].includes(document.body.dataset.state));
    };
    assert.equal(await h.choose(page, full), 'done');
    assert.deepEqual(await shown(), ['A']);
    writeFileSync(full[0], h.trackFile(h.drive(7, 2), {name: 'B'}));
    assert.equal(await h.choose(page, full), 'done');
    assert.deepEqual(await shown(), ['B']);
    await chooseFolder();
    assert.deepEqual(await shown(), ['B']);
    writeFileSync(join(folder, 'DVD', 'c.trk'), h.trackFile(h.drive(3, 3), {name: 'C'}));
    await chooseFolder();
    assert.deepEqual(await shown(), ['B', 'C']);
    await tab.close();
    h.remove(folder);
  });

  // Each of navlog-export's messages about one file, in Japanese above its
  // own words, which the Linux program gives for the same file.
  test("says in Japanese what navlog-export says of a file", async () => {
    const good = h.trackFile(h.drive(10, 5));
    const badDate = Buffer.from(good);
    badDate[14] = 0x13;  // month 13
    const rows = [
      {name: 'notes.txt', bytes: Buffer.from('not a track file'),
       japanese: '軌跡ファイルではありません (先頭が TRAC1.00 ではありません)。書き出していません。'},
      {name: 'month-13.trk', bytes: badDate,
       japanese: '記録日時が 1980 年から 2099 年までの日付ではないので、日時なしで書き出しました。'},
      {name: 'cut-points.trk', bytes: good.subarray(0, 144 + 8 * 6),
       japanese: 'ヘッダーでは 10 点のはずが、ファイルには 6 点しかありません (途中で切れています)。' +
                 'ファイルに残っている点だけを書き出しました。'},
      {name: 'cut-name.trk', bytes: good.subarray(0, 80),
       japanese: ['ヘッダー (144 バイト) が 80 バイトで切れています。データ名は途中までです。' +
                  '残っている内容で書き出しました。',
                  'ヘッダーでは 10 点のはずが、ファイルには点がありません (途中で切れています)。']},
      {name: 'cut-count.trk', bytes: good.subarray(0, 30),
       japanese: 'ヘッダー (144 バイト) が 30 バイトで切れています。地点数・データ名がありません。' +
                 '残っている内容で書き出しました。'},
      {name: 'zero.trk', bytes: h.trackFile([[0, 0], [0, 0], ...h.drive(3, 6)]),
       japanese: '位置として使えない 2 点 (緯度が 90 度を超える、経度が 180 度以上、' +
                 'または緯度・経度とも 0) を除きました。'},
    ];
    const {folder, full} = h.folderOf(rows);
    const tab = await h.open(chromium.browser);
    await h.choose(tab.page, full);
    const entries = await tab.page.$$('#file-list > li');
    for (const [i, row] of rows.entries()) {
      const said = h.navlogExport(folder, 'csv', [row.name]).err.toString().split('\n').filter((l) => l);
      const shown = await entries[i].$$eval('.file-message', (es) => es.map((e) => ({
        japanese: e.firstChild.textContent, said: e.querySelector('.said')?.textContent})));
      assert.deepEqual(shown.map((s) => s.said), said, `${row.name}: navlog-export's words`);
      assert.deepEqual(shown.map((s) => s.japanese), [row.japanese].flat(), `${row.name} in Japanese`);
    }
    await tab.close();
    h.remove(folder);
  });

  test("fits a phone's screen", async () => {
    const tab = await h.open(chromium.browser, {width: 390});
    const {full, folder} = h.folderOf([sample]);
    await h.choose(tab.page, full);
    const sizes = await tab.page.evaluate(() => ({
      page: document.documentElement.scrollWidth,
      window: window.innerWidth,
    }));
    assert.ok(sizes.page <= sizes.window, `${sizes.page} px wide in a window of ${sizes.window}`);
    await tab.close();
    h.remove(folder);
  });

  // After a batch, the map and the save buttons are in the first screen,
  // on a laptop's and on a phone's; the summary shows its time as a
  // Japanese reader writes it and its distance to 0.1 km.
  for (const [width, height] of [[1280, 800], [390, 844]]) {
    test(`shows the map and the buttons first, ${width}×${height}`, async () => {
      const tab = await h.open(chromium.browser, {width, height});
      const {full, folder} = h.folderOf([sample]);
      await h.choose(tab.page, full);
      const seen = await tab.page.evaluate(() => {
        const inside = (e) => {
          const r = e.getBoundingClientRect();
          return r.top >= 0 && r.bottom <= window.innerHeight && r.height > 0;
        };
        return {map: inside(document.getElementById('map')),
                buttons: [...document.querySelectorAll('#saves button')].every(inside),
                again: inside(document.getElementById('again')),
                cells: [...document.querySelectorAll('#summary td')].slice(2, 6).map((c) => c.textContent)};
      });
      assert.deepEqual(seen, {map: true, buttons: true, again: true,
                              cells: ['2003年5月18日 10:15', '40', '0', '6.2']});
      await tab.close();
      h.remove(folder);
    });
  }

  test('loads nothing that its policy does not allow', async () => {
    const tab = await h.open(chromium.browser);
    const blocked = await tab.page.evaluate(async () => {
      const tries = [
        fetch('https://example.org/').then(() => 'fetched', () => 'blocked'),
        new Promise((resolve) => {
          const s = document.createElement('script');
          s.src = 'https://example.org/x.js';
          s.onload = () => resolve('loaded');
          s.onerror = () => resolve('blocked');
          document.head.append(s);
        }),
      ];
      return Promise.all(tries);
    });
    assert.deepEqual(blocked, ['blocked', 'blocked']);
    const violations = await tab.page.evaluate(() => window.violations);
    assert.equal(violations.length, 2, 'both were stopped by the policy, before any request');
    assert.deepEqual(tab.seen.requests, []);
    await tab.close();
  });

  test('a new batch replaces one still at work', async () => {
    const long = h.trackFile(h.drive(65535, 11));
    const {folder, full} = h.folderOf([{name: 'first.trk', bytes: long}, {name: 'second.trk', bytes: sample.bytes}]);
    const tab = await h.open(chromium.browser);
    const picker = await tab.page.$('#files');
    await picker.uploadFile(full[0]);
    await picker.uploadFile(full[1]);
    await tab.page.waitForFunction(() => document.body.dataset.state === 'done');
    const names = await tab.page.$$eval('.file-name', (es) => es.map((e) => e.textContent));
    assert.deepEqual(names, ['second.trk']);
    const saved = await tab.save((await h.saveButtons(tab.page)).csv);
    assert.ok(saved.bytes.equals(h.navlogExport(folder, 'csv', ['second.trk']).out));
    await tab.close();
    h.remove(folder);
  });
});
