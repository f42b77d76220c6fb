// navlog-web.html in headless Chromium: files set on its picker, then each
// report, every saved document, the summary table and the map compared,
// byte for byte, with what navlog and navlog-export write on Linux for the
// same files and options.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';
import * as h from './harness.mjs';

const chromium = h.browserForTests();

// Two 32-bit hashes of a run of bytes given piece by piece, FNV-1a and
// another multiplier's, as a text that the page and the test both run.
const HASHES = `({
  start: () => [0x811c9dc5, 0x9747b28c],
  add: (s, bytes) => {
    let a = s[0], b = s[1];
    for (let i = 0; i < bytes.length; ++i) {
      a = Math.imul(a ^ bytes[i], 0x01000193);
      b = Math.imul(b ^ bytes[i], 0x5bd1e995);
    }
    s[0] = a;
    s[1] = b;
  },
  end: (s) => s.map((v) => (v >>> 0).toString(16)),
})`;
const sample = h.SAMPLE;

describe('documents', () => {
  test('the sample, saved as downloads', async () => {
    const names = await h.comparePage(chromium.browser, [sample], {download: true});
    assert.deepEqual(names, ['sample.gpx', 'sample.kml', 'sample.geojson', 'sample.csv',
                             'sample.tsv', 'sample-map.html']);
  });

  test('files that are not whole tracks beside good ones', async () => {
    const good = h.trackFile(h.drive(300, 1), {name: 'ドライブ'});
    await h.comparePage(chromium.browser, [
      {name: 'good.trk', bytes: good},
      {name: 'not-a-track.trk', bytes: Buffer.from('hello, world\n')},
      {name: 'short-header.trk', bytes: good.subarray(0, 100)},
      {name: 'cut.trk', bytes: good.subarray(0, 144 + 8 * 10 + 3)},
      {name: 'empty.trk', bytes: Buffer.alloc(0)},
      {name: 'no-points.trk', bytes: h.trackFile([])},
      {name: 'one-point.trk', bytes: h.trackFile(h.drive(1, 2))},
      // Named "-", so that navlog-export is given "./-": its warning is still this file's.
      {name: '-', bytes: good.subarray(0, 144 + 8 * 5)},
    ]);
  });

  test('twenty files at once', async () => {
    const files = [];
    for (let i = 0; i < 20; ++i)
      files.push({name: `drive-${String(i).padStart(2, '0')}.trk`,
                  bytes: h.trackFile(h.drive(i * 37, 100 + i), {name: `ドライブ${i}`})});
    await h.comparePage(chromium.browser, files);
  });

  test('the other datum and a UTC offset', async () => {
    await h.comparePage(chromium.browser, [sample, {name: 'b.trk', bytes: h.trackFile(h.drive(50, 7))}],
                      {datum: 'wgs84', offset: '-05:30'});
  });

  test('an offset that navlog-export refuses', async () => {
    await h.comparePage(chromium.browser, [sample], {offset: 'noon'});
    // Said in Japanese beside the field, until an offset is taken.
    const {folder, full} = h.folderOf([sample]);
    const tab = await h.open(chromium.browser);
    const {page} = tab;
    const hint = () => page.$eval('#offset-hint', (e) => e.textContent);
    await page.$eval('#utc-offset', (e) => { e.value = 'noon'; });
    await h.choose(page, full);
    assert.equal(await hint(), 'この時差は使えません。+09:00 や -03:30 のように、符号と時・分で書いてください。');
    // Mended as a user mends it: the field changed runs the files again.
    await page.evaluate(() => { document.body.dataset.state = ''; });
    await page.$eval('#utc-offset', (e) => {
      e.value = '+09:00';
      e.dispatchEvent(new Event('change'));
    });
    await page.waitForFunction(() => document.body.dataset.state === 'done');
    assert.equal(await hint(), '');
    assert.equal(Object.keys(await h.saveButtons(page)).length, h.formats().length);
    await tab.close();
    h.remove(folder);
  });

  test('an offset typed in full-width characters', async () => {
    await h.comparePage(chromium.browser, [sample], {offset: '-05:30', typed: ' －０５：３０　'});
  });

  test('hostile and unusual names', async () => {
    const bytes = h.trackFile(h.drive(20, 3));
    await h.comparePage(chromium.browser, [
      {name: '<img src=x onerror="document.title=\'owned\'">.trk', bytes},
      {name: '"quoted" & <b>bold<b> \'single\'.trk', bytes},
      {name: '-f.trk', bytes},
      {name: '-', bytes},
      {name: '皇居一周.trk', bytes},
      {name: 'あ'.repeat(80) + '.trk', bytes},
      // The second of one name in a folder "2", as two folders would hold
      // them; then a file named "2" in a folder of its own.
      {name: 'same.trk', bytes},
      {name: 'same.trk', at: '2/same.trk', bytes: h.trackFile(h.drive(5, 4))},
      {name: '2', at: '2/2', bytes},
      // One name begins another's message: the message is the longer's.
      {name: 'a', bytes},
      {name: 'a: b', bytes: Buffer.from('not a track file')},
    ]);
    // Checked apart, on a page of its own: no name became markup, and a
    // report shows its name as it was given, without the backspace that
    // navlog writes after its message.
    const {folder, full} = h.folderOf([{name: '<img src=x onerror="document.title=1">.trk', bytes}]);
    const tab = await h.open(chromium.browser);
    await h.choose(tab.page, full);
    assert.equal(await tab.page.$$eval('img, b', (es) => es.length), 0);
    assert.equal(await tab.page.title(), 'NAVLOG — 走行記録を一覧と地図に');
    // "y" is also the second byte of the banner's "【" in Shift-JIS.
    const reports = [
      {name: '皇居一周.trk', bytes: Buffer.from('not a track file'),
       shows: ['軌跡ファイル ----- 皇居一周.trk', '軌跡データファイルのヘッダが違います\n']},
      {name: 'y', bytes, shows: ['\n【carrozzeria DVD', '軌跡ファイル ----- y ']},
    ];
    for (const {name, bytes: content, shows} of reports) {
      const {folder: other, full: named} = h.folderOf([{name, bytes: content}]);
      await h.choose(tab.page, named);
      // Made once its details are opened.
      await tab.page.$eval('#file-list details', (e) => { e.open = true; });
      await tab.page.waitForFunction(() => document.querySelector('.report').textContent !== '');
      const report = await tab.page.$eval('.report', (e) => e.textContent);
      for (const text of shows) assert.ok(report.includes(text), report);
      h.remove(other);
    }
    await tab.close();
    h.remove(folder);
  });

  test('a drive of 65,535 points and a file larger than any track', async () => {
    const long = h.trackFile(h.drive(65535, 9), {name: 'ナガイ'});
    const large = Buffer.concat([long, Buffer.alloc(3 << 20, 0xa5)]);
    await h.comparePage(chromium.browser, [{name: 'long.trk', bytes: long}, {name: 'large.trk', bytes: large}]);
  });
  // Saved in pieces, through a Blob: compared by two hashes of its bytes,
  // worked out in the page over slices of the Blob, not read whole.
  test('a GPX of several hundred MB, as navlog-export writes it', async () => {
    const files = [];
    for (let i = 0; i < 100; ++i)
      files.push({name: `drive-${String(i).padStart(3, '0')}.trk`,
                  bytes: h.trackFile(h.drive(65535, 1000 + i), {name: `ドライブ${i}`})});
    const {folder, paths, full} = h.folderOf(files);
    const tab = await h.open(chromium.browser);
    try {
      assert.equal(await h.choose(tab.page, full, {timeout: 0}), 'done');
      const button = (await h.saveButtons(tab.page)).gpx;
      await tab.page.evaluate(() => { window.navlogCatchSaves = true; });
      await button.evaluate((b) => b.click());
      await tab.page.waitForFunction(() => window.navlogSaves.length > 0, {timeout: 0, polling: 500});
      const saved = await tab.page.evaluate(async (hashes) => {
        const hash = new Function('return ' + hashes)();
        const blob = window.navlogSaves[0].blob, state = hash.start();
        for (let at = 0; at < blob.size; at += 16 << 20)
          hash.add(state, new Uint8Array(await blob.slice(at, at + (16 << 20)).arrayBuffer()));
        return {size: blob.size, hashes: hash.end(state)};
      }, HASHES);
      const expected = h.navlogExport(folder, 'gpx', paths).out;
      assert.ok(expected.length > 300e6, `${expected.length} bytes`);
      const hash = new Function('return ' + HASHES)(), state = hash.start();
      hash.add(state, new Uint8Array(expected.buffer, expected.byteOffset, expected.length));
      assert.deepEqual(saved, {size: expected.length, hashes: hash.end(state)});
    } finally {
      await tab.close();
      h.remove(folder);
    }
  });
});

