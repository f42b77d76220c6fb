// The page's worker: runs navlog and navlog-export as a shell would run
// them, each run in a fresh instance of its WebAssembly module with its own
// memory and files, the track files in its folder /in, and its standard
// output and error written to files whose bytes come back unchanged.
// Nothing here reads or changes what the programs write.
'use strict';

// The most that either program reads of a track file: the header and
// 65,535 records. Only that much of a file is read from the disk, so that
// a file of any size is handled at once.
const MOST_READ = 144 + 65535 * 8;

const PROGRAMS = {
  navlog: {factory: createNavlog, wasm: NAVLOG_WASM},
  'navlog-export': {factory: createNavlogExport, wasm: NAVLOG_EXPORT_WASM},
};

function bytes_of(base64) {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// Each module is compiled once; every run instantiates it anew.
const compiled = {};
function module_of(name) {
  if (!compiled[name]) compiled[name] = WebAssembly.compile(bytes_of(PROGRAMS[name].wasm));
  return compiled[name];
}

// Runs NAME with ARGS in /in, which holds FILES ({path, bytes}).
async function run(name, files, args) {
  const module = await module_of(name);
  const program = await PROGRAMS[name].factory({
    noInitialRun: true,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance));
      return {};
    },
    // An exit ends the run, not the worker.
    quit(status, thrown) {
      throw thrown;
    },
    print() {},
    printErr() {},
  });
  const fs = program.FS;
  fs.mkdir('/in');
  for (const file of files) {
    const parts = file.path.split('/');
    let folder = '/in';
    for (const part of parts.slice(0, -1)) {
      folder += '/' + part;
      if (!fs.analyzePath(folder).exists) fs.mkdir(folder);
    }
    fs.writeFile('/in/' + file.path, file.bytes);
  }
  fs.chdir('/in');
  // Descriptors 1 and 2 become files: the lowest free descriptor is taken.
  fs.close(fs.getStream(1));
  fs.open('/stdout', 'w');
  fs.close(fs.getStream(2));
  fs.open('/stderr', 'w');
  let status;
  try {
    status = program.callMain(args);
  } catch (e) {
    return {status: -1, out: new Uint8Array(0), err: new TextEncoder().encode(name + ': ' + e + '\n')};
  }
  return {status: status, out: fs.readFile('/stdout'), err: fs.readFile('/stderr')};
}

// Where each file lies in /in: by its own name, and a second file of the
// same name in a folder of its own ("2/drive.trk"), as two folders would
// hold them on a disk. No file lies where a folder is, nor a folder where
// a file is (a file named "2").
function paths_of(names) {
  const files = new Set();
  const folders = new Set();
  const free = (path, folder) => !files.has(path) && !folders.has(path) && !files.has(folder);
  return names.map((name) => {
    let path = name;
    let folder = '';
    for (let n = 2; !free(path, folder); ++n) {
      folder = String(n);
      path = folder + '/' + name;
    }
    files.add(path);
    if (folder) folders.add(folder);
    return path;
  });
}

// The formats, as navlog-export's help lists them: each with its
// description under --format, and its file name's ending and Japanese label
// in the list of saved documents at the end.
async function formats() {
  const help = new TextDecoder().decode((await run('navlog-export', [], ['--help'])).out);
  const found = [];
  let rows = false, saved = false;
  for (const line of help.split('\n')) {
    if (/--format/.test(line)) {
      rows = true;
    } else if (rows && /^ *-/.test(line)) {
      rows = false;
    } else if (rows && line.trim()) {
      const fields = line.trim().split(/\s+/);
      found.push({name: fields[0], description: fields.slice(1).join(' ')});
    } else if (/^Documents saved by navlog-web\.html/.test(line)) {
      saved = true;
    } else if (saved && line.trim()) {
      const [name, ending, ...label] = line.trim().split(/\s+/);
      const format = found.find((f) => f.name === name);
      if (format) Object.assign(format, {ending: ending, label: label.join(' ')});
    }
  }
  return found;
}

onmessage = async (event) => {
  const {files, names: given, datum, utcOffset} = event.data;
  try {
    const list = await formats();
    postMessage({type: 'formats', formats: list});
    const paths = paths_of(given);
    const read = [];
    const total = files.length + list.length;
    let done = 0;
    for (let i = 0; i < files.length; ++i) {
      let bytes;
      try {
        bytes = new Uint8Array(await files[i].slice(0, MOST_READ).arrayBuffer());
      } catch {
        // A dropped folder, or a file gone since it was chosen: the
        // others are still read.
        postMessage({type: 'unreadable', index: i});
        postMessage({type: 'progress', done: ++done, total: total});
        continue;
      }
      read.push({path: paths[i], bytes: bytes, index: i});
      // navlog lists each file alone, under the name it was given.
      const r = await run('navlog', [{path: given[i], bytes: bytes}], [given[i]]);
      postMessage({type: 'report', index: i, path: paths[i], status: r.status, report: r.out,
                   messages: r.err}, [r.out.buffer, r.err.buffer]);
      postMessage({type: 'progress', done: ++done, total: total});
    }
    // With no file read, navlog-export would only show its usage.
    if (read.length === 0) {
      postMessage({type: 'done', read: 0});
      return;
    }
    // "-" alone would be standard input; "--" ends the options.
    const names = read.map((r) => (r.path === '-' ? './-' : r.path));
    const indexes = read.map((r) => r.index);
    // The map and the summary are shown at once, the others only saved.
    const first = ['html', 'summary'];
    const order = list.filter((f) => first.includes(f.name)).concat(
        list.filter((f) => !first.includes(f.name)));
    for (const format of order) {
      const args = ['-f', format.name, '-d', datum, '-z', utcOffset, '--'].concat(names);
      const r = await run('navlog-export', read, args);
      postMessage({type: 'document', format: format.name, status: r.status, bytes: r.out,
                   messages: r.err, names: names, indexes: indexes}, [r.out.buffer, r.err.buffer]);
      postMessage({type: 'progress', done: ++done, total: total});
    }
    postMessage({type: 'done', read: read.length});
  } catch (e) {
    postMessage({type: 'failed', message: String(e)});
  }
};
