// The page's worker: runs navlog and navlog-export as a shell would run
// them, each run in a fresh instance of its WebAssembly module with its own
// memory and files, the track files in its folder /in, read from the disk
// as the program reads them and never held whole, and its standard output
// and error written to files whose bytes come back unchanged, or, for a
// document that the user saves, handed to the page piece by piece as it
// is written. Nothing here reads or changes what the programs write.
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

const reader = new FileReaderSync();

// Each module is compiled once; every run instantiates it anew.
const compiled = {};
function module_of(name) {
  if (!compiled[name]) compiled[name] = WebAssembly.compile(bytes_of(PROGRAMS[name].wasm));
  return compiled[name];
}

// Standard output as pieces of PIECE bytes, each handed to SINK as it fills.
const PIECE = 1 << 20;
function pieces_to(sink) {
  let piece = new Uint8Array(PIECE), used = 0;
  return {
    write(bytes) {
      for (let at = 0; at < bytes.length;) {
        const n = Math.min(bytes.length - at, PIECE - used);
        piece.set(bytes.subarray(at, at + n), used);
        used += n;
        at += n;
        if (used === PIECE) this.flush();
      }
    },
    flush() {
      if (used > 0) sink(piece.slice(0, used));
      piece = new Uint8Array(PIECE);
      used = 0;
    },
  };
}

// Runs NAME with ARGS in /in, which holds FILES ({path, blob}), read as the
// program reads them. Standard output goes to SINK's pieces where a sink is
// given, and comes back whole otherwise.
async function run(name, files, args, sink) {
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
  fs.mount(program.WORKERFS, {blobs: files.map((f) => ({name: f.path, data: f.blob}))}, '/in');
  // A file is read from the disk whole when the program first reads it
  // (none holds more than MOST_READ), not in the small pieces that the
  // program asks for, each of which would cost a read of its own; one
  // file's bytes are held at a time.
  let held = {node: null, bytes: null};
  program.WORKERFS.stream_ops.read = (stream, buffer, offset, length, position) => {
    if (held.node !== stream.node)
      held = {node: stream.node, bytes: new Uint8Array(reader.readAsArrayBuffer(stream.node.contents))};
    const n = Math.max(0, Math.min(length, held.bytes.length - position));
    buffer.set(held.bytes.subarray(position, position + n), offset);
    return n;
  };
  fs.chdir('/in');
  // Descriptors 1 and 2 become files, or the sink's device: the lowest
  // free descriptor is taken.
  const out = sink ? pieces_to(sink) : null;
  if (out) {
    const device = fs.makedev(64, 0);
    fs.registerDevice(device, {
      write: (stream, buffer, offset, length) => {
        out.write(new Uint8Array(buffer.buffer, buffer.byteOffset + offset, length));
        return length;
      },
    });
    fs.mkdev('/sink', device);
  }
  fs.close(fs.getStream(1));
  fs.open(out ? '/sink' : '/stdout', 'w');
  fs.close(fs.getStream(2));
  fs.open('/stderr', 'w');
  let status;
  try {
    status = program.callMain(args);
  } catch (e) {
    return {status: -1, out: new Uint8Array(0), err: new TextEncoder().encode(name + ': ' + e + '\n')};
  }
  if (out) out.flush();
  return {status: status, out: out ? new Uint8Array(0) : fs.readFile('/stdout'),
          err: fs.readFile('/stderr')};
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

// The files of the batch, as navlog-export is given them, and its options,
// for the reports and documents made later: a report asked for while the
// files are still looked at waits for them.
let batch = null;
let batch_known;
const known = new Promise((resolve) => { batch_known = resolve; });

// The chosen files, as the page hands them over in lots.
const chosen = [];

async function start({names: given, datum, utcOffset}) {
  const files = chosen;
  const list = await formats();
  postMessage({type: 'formats', formats: list});
  const paths = paths_of(given);
  const read = [];
  // The work: a look at each file, then the map and the summary. Each
  // file's report is made when the page asks for it.
  const total = files.length + 2;
  let done = 0;
  const step = (doing) => postMessage({type: 'progress', done: done, total: total, doing: doing});
  const blobs = [];
  for (let i = 0; i < files.length; ++i) {
    if (i % 50 === 0) step('reading');
    const blob = files[i].slice(0, MOST_READ);
    try {
      // Only to know that it can be read: the programs read it themselves.
      await blob.slice(0, 1).arrayBuffer();
      blobs.push(blob);
      read.push({path: paths[i], blob: blob, index: i});
    } catch {
      // A dropped folder, or a file gone since it was chosen: the
      // others are still read.
      blobs.push(null);
      postMessage({type: 'unreadable', index: i});
    }
    ++done;
  }
  // "-" alone would be standard input; "--" ends the options.
  const names = read.map((r) => (r.path === '-' ? './-' : r.path));
  const indexes = read.map((r) => r.index);
  batch = {read, names, indexes, datum, utcOffset, blobs, given};
  batch_known();
  // With no file read, navlog-export would only show its usage.
  if (read.length === 0) {
    postMessage({type: 'done', read: 0});
    return;
  }
  // The map and the summary are shown at once; the others are made when
  // their buttons are pressed.
  for (const format of ['html', 'summary']) {
    step(format);
    const r = await run('navlog-export', read, arguments_of(format));
    postMessage({type: 'document', format: format, status: r.status, bytes: r.out,
                 messages: r.err, names: names, indexes: indexes}, [r.out.buffer, r.err.buffer]);
    ++done;
  }
  step('done');
  postMessage({type: 'done', read: read.length});
}

// navlog lists file I alone, under the name it was given.
async function report(i) {
  await known;
  const name = batch.given[i];
  const r = await run('navlog', [{path: name, blob: batch.blobs[i]}], [name]);
  postMessage({type: 'report', index: i, status: r.status, report: r.out, messages: r.err},
              [r.out.buffer, r.err.buffer]);
}

function arguments_of(format) {
  return ['-f', format, '-d', batch.datum, '-z', batch.utcOffset, '--'].concat(batch.names);
}

// A document of the last batch, handed over in pieces as it is written.
async function make(format) {
  const r = await run('navlog-export', batch.read, arguments_of(format),
                      (bytes) => postMessage({type: 'piece', format: format, bytes: bytes},
                                             [bytes.buffer]));
  postMessage({type: 'made', format: format, status: r.status, messages: r.err}, [r.err.buffer]);
}

onmessage = async (event) => {
  try {
    if (event.data.add) chosen.push(...event.data.add);
    else if (event.data.make) await make(event.data.make);
    else if (event.data.report !== undefined) await report(event.data.report);
    else await start(event.data);
  } catch (e) {
    postMessage({type: 'failed', message: String(e)});
  }
};
