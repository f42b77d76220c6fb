// Makes examples/web-page.png, the README's picture of navlog-web.html:
// the sample and a file that is not a track file, set on the page's picker
// in headless Chromium, offline, so the base map stays blank.
//
//   NAVLOG_WEB_PAGE=build/web/navlog-web.html node examples/make_web_screenshot.mjs [OUT]
//
// OUT, the picture's file, is web-page.png beside this script by default.
import {writeFileSync} from 'node:fs';
import {join} from 'node:path';
import * as h from '../tests/web/harness.mjs';

const work = h.scratch();
const sample = new URL('sample.trk', import.meta.url).pathname;
const other = join(work, 'メモ.txt');
writeFileSync(other, 'これは軌跡ファイルではありません\n');
const browser = await h.launch();
const tab = await h.open(browser, {offline: true, width: 900});
await h.choose(tab.page, [sample, other]);
await tab.page.waitForFunction(() => performance.getEntriesByName('navlog-map').length > 0);
// The report of the file that failed unfolded, as a click on it shows it.
await tab.page.$$eval('#file-list details', (all) => { all[1].open = true; });
await tab.page.waitForFunction(() => document.querySelectorAll('.report')[1].textContent !== '');
await new Promise((resolve) => setTimeout(resolve, 500));
const out = process.argv[2] || new URL('web-page.png', import.meta.url).pathname;
await tab.page.screenshot({path: out, fullPage: true});
await tab.close();
await browser.close();
h.remove(work);
