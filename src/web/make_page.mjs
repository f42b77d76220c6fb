// Makes navlog-web.html: the page with its style, its script and the
// worker, which carries both programs' WebAssembly, all in one file.
//
//   node make_page.mjs SOURCE_DIR NAVLOG_JS NAVLOG_EXPORT_JS VERSION OUTPUT
//
// Each program's .wasm lies beside its .js, as Emscripten writes them.
import {readFileSync, writeFileSync} from 'node:fs';

const [source, navlog, exporter, version, output] = process.argv.slice(2);
const read = (path) => readFileSync(path, 'utf8');
const wasm = (js) => readFileSync(js.replace(/\.js$/, '.wasm')).toString('base64');

// The page loads nothing but the base map's tiles; its scripts and the
// worker's WebAssembly are its own.
const POLICY = [
  "default-src 'none'",
  "script-src 'unsafe-inline' 'wasm-unsafe-eval'",
  "style-src 'unsafe-inline'",
  'img-src https://cyberjapandata.gsi.go.jp data: blob:',
  'worker-src blob:',
  'frame-src blob:',
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');

const worker = [
  read(navlog),
  read(exporter),
  `const NAVLOG_WASM = '${wasm(navlog)}';`,
  `const NAVLOG_EXPORT_WASM = '${wasm(exporter)}';`,
  read(`${source}/worker.js`),
].join('\n');
const script = read(`${source}/page.js`);

// Inside a script element, neither may end it early or open a comment.
for (const [name, text] of [['the worker', worker], ['the page script', script]]) {
  if (/<\/script|<!--/i.test(text)) {
    console.error(`make_page.mjs: ${name} holds "</script" or "<!--", which would end its element`);
    process.exit(1);
  }
}

const fill = {POLICY, VERSION: version, STYLE: read(`${source}/page.css`), WORKER: worker, PAGE: script};
const page = read(`${source}/page.html`).replace(/@([A-Z]+)@/g, (whole, key) => {
  if (!(key in fill)) {
    console.error(`make_page.mjs: page.html names @${key}@, which is not filled`);
    process.exit(1);
  }
  return fill[key];
});
writeFileSync(output, page);
