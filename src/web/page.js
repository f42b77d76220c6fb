// The page: takes track files from the drop area, the file picker or the
// folder picker, has the worker run navlog and navlog-export over them,
// and shows what they wrote: each file's report, the map page, the
// summary as a table, and a button for each document that saves its bytes
// as the programs wrote them. Every name and text reaches the screen as
// text, never as markup.
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  const picker = $('files');
  const folder_picker = $('folder');
  const drop = $('drop');
  const progress = $('progress');
  const status = $('status');
  const results = $('results');

  // The saved documents' names end as a user's programs expect them to.
  // navlog-export's formats, by name, as its help lists them: each with its
  // label and its file name's ending.
  const formats = {};

  let worker = null;
  // Each chosen file with the name that the page and the programs give it:
  // its own, or its path from a chosen folder ("DVD/drive.trk").
  let chosen = [];
  let documents = {};
  let entries = [];
  let reports = [];
  // Counts the choices of files, so that a dropped folder still being read
  // when other files are chosen is not shown over them.
  let choices = 0;

  function element(tag, text, className) {
    const e = document.createElement(tag);
    if (text !== undefined) e.textContent = text;
    if (className) e.className = className;
    return e;
  }

  // BYTES, or a Blob, saved as a download named NAME.
  function save(bytes, name, type) {
    const url = URL.createObjectURL(bytes instanceof Blob ? bytes : new Blob([bytes], {type: type}));
    const a = element('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  function stem(name) {
    const base = name.slice(name.lastIndexOf('/') + 1);
    const dot = base.lastIndexOf('.');
    return dot > 0 ? base.slice(0, dot) : base;
  }
  // The documents' name: the one file's, the chosen folder's, or "tracks".
  function base_name() {
    if (chosen.length === 1) return stem(chosen[0].name);
    const folder = chosen[0].name.split('/')[0] + '/';
    return chosen.every(({name}) => name.startsWith(folder)) ? folder.slice(0, -1) : 'tracks';
  }

  // The report is Shift-JIS but for the file's name, which navlog shows
  // as the bytes it was given, UTF-8 here, after "----- ". That mark is
  // sought with the name: its bytes are no second byte of a Shift-JIS
  // character, where a name such as "y" alone would also match.
  const sjis = new TextDecoder('shift_jis');
  const utf8 = new TextDecoder('utf-8');
  // Control characters, such as the backspace after some of navlog's
  // messages, move a terminal's cursor; on the page they would show as
  // boxes.
  function report_text(bytes, name) {
    return decoded_report(bytes, name).replace(/[\x00-\x08\x0b-\x1f\x7f]/g, '');
  }
  function decoded_report(bytes, name) {
    const MARK = '----- ';
    const sought = new TextEncoder().encode(MARK + name);
    for (let at = 0; at + sought.length <= bytes.length; ++at) {
      let same = true;
      for (let i = 0; i < sought.length && same; ++i) same = bytes[at + i] === sought[i];
      if (same) {
        const start = at + MARK.length, end = at + sought.length;
        return sjis.decode(bytes.subarray(0, start)) + utf8.decode(bytes.subarray(start, end)) +
               sjis.decode(bytes.subarray(end));
      }
    }
    return sjis.decode(bytes);
  }

  function start(list) {
    // Nothing chosen (a picker closed, a link dropped) leaves the shown files.
    if (list.length === 0) return;
    chosen = list;
    document.body.dataset.state = 'working';
    document.body.classList.add('batch');
    drop.classList.add('folded');
    $('again').hidden = false;
    performance.clearMarks();
    performance.mark('navlog-chosen');
    if (worker) worker.terminate();
    documents = {};
    making = {};
    entries = [];
    reports = [];
    $('file-list').replaceChildren();
    $('saves').replaceChildren();
    $('summary').replaceChildren();
    $('messages').textContent = '';
    $('offset-hint').textContent = '';
    if ($('map').src) URL.revokeObjectURL($('map').src);
    $('map').removeAttribute('src');
    results.hidden = false;
    progress.hidden = false;
    progress.value = 0;
    progress.max = 1;
    status.textContent = chosen.length + ' 個のファイルを読んでいます…';
    // The list goes into the page at once, not a file at a time.
    const list_items = document.createDocumentFragment();
    for (const {name} of chosen) {
      const li = element('li');
      const head = element('div', undefined, 'file-head');
      head.append(element('span', name, 'file-name'), element('span', '', 'file-state'));
      li.append(head);
      list_items.append(li);
      entries.push(li);
      report_details(entries.length - 1);
    }
    $('file-list').append(list_items);
    const source = $('worker-source').textContent;
    worker = new Worker(URL.createObjectURL(new Blob([source], {type: 'text/javascript'})));
    worker.onmessage = (event) => receive(event.data);
    worker.onerror = (event) => {
      status.textContent = '処理に失敗しました: ' + event.message;
      progress.hidden = true;
    };
    // An offset typed with the input method on ("＋０９：００") is the
    // offset that navlog-export reads in ASCII.
    const offset = $('utc-offset').value.normalize('NFKC').trim();
    // The files go to the worker a hundred at a time, each lot in a task
    // of its own: handing over a thousand at once holds the page up.
    const batch = chosen, datum = $('datum').value, FILES = 100;
    const hand = (from) => {
      if (chosen !== batch) return;
      if (from < batch.length) {
        worker.postMessage({add: batch.slice(from, from + FILES).map((c) => c.file)});
        setTimeout(() => hand(from + FILES), 0);
      } else {
        worker.postMessage({names: batch.map((c) => c.name), datum: datum, utcOffset: offset});
      }
    };
    hand(0);
  }

  // Each file's report is made when its details are opened or its save
  // button pressed, and kept.
  function report_details(index) {
    const li = entries[index];
    const name = chosen[index].name;
    const details = element('details');
    details.append(element('summary', '一覧 (navlog)'));
    const button = element('button', '一覧を保存');
    button.type = 'button';
    const pre = element('pre', '', 'report');
    details.append(button, pre);
    li.append(details);
    const entry = reports[index] = {made: null, waiting: []};
    const then = (use) => {
      if (entry.made) return use(entry.made);
      if (entry.waiting.push(use) === 1) worker.postMessage({report: index});
    };
    details.addEventListener('toggle', () => {
      if (details.open) then(() => {});
    });
    button.addEventListener('click', () => then((report) => save(report, stem(name) + '.txt', 'text/plain')));
    entry.show = (message) => {
      pre.textContent = report_text(message.report, name);
      if (message.status !== 0) {
        li.querySelector('.file-state').textContent = '一覧にできませんでした';
        li.classList.add('failed');
      }
      performance.mark('navlog-report');
    };
  }
  function show_report(message) {
    const entry = reports[message.index];
    if (!entry || entry.made) return;
    entry.made = message.report;
    entry.show(message);
    for (const use of entry.waiting.splice(0)) use(entry.made);
  }

  // LINE under the file's name, after its Japanese form where there is one.
  // A file that is on the map and in the documents all the same is marked
  // as warned, not as failed.
  function mark_file(index, state, line, japanese, warning = false) {
    const li = entries[index];
    li.classList.add(warning ? 'warned' : 'failed');
    if (state) li.querySelector('.file-state').textContent = state;
    const shown = element('span', japanese, warning ? 'file-message warning' : 'file-message');
    shown.append(japanese === undefined ? line : element('span', line, 'said'));
    li.querySelector('.file-head').append(shown);
  }

  // A dropped folder is no file to the page: the browser lets a page opened
  // from the disk read none of its files, but a folder chosen with the
  // folder picker all of them.
  function show_unreadable(message) {
    entries[message.index].querySelector('details').remove();
    mark_file(message.index, '開けませんでした', 'フォルダーは「フォルダーを選ぶ」から選んでください');
  }

  // What navlog-export says of one file, in Japanese, and whether the file
  // was exported all the same. Its own words stay beside them, to quote
  // when asking for help; a message not here shows in English alone, as a
  // file that was not exported.
  const HEADER_FIELDS = {'no recording time': '記録日時', 'no point count': '地点数',
                         'no data name': 'データ名'};
  function header_cut(m) {
    const fields = m[3] ? m[3].split(', ') : [];
    const lacking = fields.filter((f) => HEADER_FIELDS[f]).map((f) => HEADER_FIELDS[f]);
    return 'ヘッダー (' + m[2] + ' バイト) が ' + m[1] + ' バイトで切れています。' +
           (lacking.length ? lacking.join('・') + 'がありません。' : '') +
           (fields.includes('the data name cut short') ? 'データ名は途中までです。' : '') +
           '残っている内容で書き出しました。';
  }
  const IN_JAPANESE = [
    [/^not a track file$/, false,
     () => '軌跡ファイルではありません (先頭が TRAC1.00 ではありません)。書き出していません。'],
    [/^the recording time is no date from 1980 to 2099; the track has none$/, true,
     () => '記録日時が 1980 年から 2099 年までの日付ではないので、日時なしで書き出しました。'],
    [/^the header ends after (\d+) of its (\d+) bytes(?:: (.*))?$/, true, header_cut],
    [/^header counts (\d+) points, file holds (\d+)$/, true,
     (m) => 'ヘッダーでは ' + m[1] + ' 点のはずが、ファイルには' +
            (m[2] === '0' ? '点がありません (途中で切れています)。'
                          : ' ' + m[2] + ' 点しかありません (途中で切れています)。' +
                            'ファイルに残っている点だけを書き出しました。')],
    [/^left out (\d+) points that cannot be positions \(.*\)$/, true,
     (m) => '位置として使えない ' + m[1] +
            ' 点 (緯度が 90 度を超える、経度が 180 度以上、または緯度・経度とも 0) を除きました。'],
  ];
  function in_japanese(said) {
    for (const [pattern, exported, text] of IN_JAPANESE) {
      const m = pattern.exec(said);
      if (m) return {text: text(m), exported};
    }
    return {text: undefined, exported: false};
  }

  // navlog-export names the file that a message is about first; of two
  // names that both begin the line ("a" and "a: b"), the longer is it.
  function file_messages(message) {
    const lines = utf8.decode(message.messages).split('\n').filter((l) => l);
    const rest = [];
    for (const line of lines) {
      let i = -1;
      message.names.forEach((n, k) => {
        if (line.startsWith('navlog-export: ' + n + ': ') &&
            (i < 0 || n.length > message.names[i].length))
          i = k;
      });
      if (i >= 0) {
        const said = line.slice(('navlog-export: ' + message.names[i] + ': ').length);
        const {text, exported} = in_japanese(said);
        mark_file(message.indexes[i], '', line, text, exported);
      } else {
        rest.push(line);
      }
    }
    return rest;
  }

  // The summary's columns in Japanese, each above the name that the saved
  // summary gives it.
  const COLUMNS = {file: 'ファイル', name: 'データ名', recorded: '記録日時', points: '地点数',
                   left_out: '除いた地点数', distance_km: '距離 (km)', south: '南端', west: '西端',
                   north: '北端', east: '東端', transformation: '位置の変換'};
  function column_head(name) {
    if (!Object.hasOwn(COLUMNS, name)) return element('th', name);
    const th = element('th', COLUMNS[name]);
    th.append(element('span', name, 'said'));
    return th;
  }

  // "2004-08-14T09:30:00+09:00" as a Japanese reader writes it,
  // "2004年8月14日 9:30", with its offset where it is not Japan's.
  function japanese_time(iso) {
    const m = /^(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):\d\d(.*)$/.exec(iso);
    if (!m) return iso;
    return m[1] + '年' + Number(m[2]) + '月' + Number(m[3]) + '日 ' + Number(m[4]) + ':' + m[5] +
           (m[6] === '+09:00' ? '' : ' (UTC' + m[6] + ')');
  }
  // On the screen, a time as a Japanese reader writes it and a distance to
  // 0.1 km; the saved summary keeps the summary's own text, as the cell's
  // data-value does.
  const SHOWN = {recorded: japanese_time, distance_km: (v) => (v === '' ? v : Number(v).toFixed(1))};
  function show_summary(bytes) {
    const table = $('summary');
    const rows = utf8.decode(bytes).split('\n').filter((l) => l);
    const columns = rows.length ? rows[0].split('\t') : [];
    const row_of = (row, n) => {
      const tr = element('tr');
      row.split('\t').forEach((cell, k) => {
        if (n === 0) return tr.append(column_head(cell));
        const shown = SHOWN[columns[k]] ? SHOWN[columns[k]](cell) : cell;
        const td = element('td', shown);
        if (shown !== cell) td.dataset.value = cell;
        tr.append(td);
      });
      return tr;
    };
    // A hundred rows a frame, so that a table of a thousand drives does not
    // hold the page up.
    const ROWS = 100;
    const batch = chosen;
    const put = (from) => {
      if (chosen !== batch) return;
      const part = document.createDocumentFragment();
      rows.slice(from, from + ROWS).forEach((row, k) => part.append(row_of(row, from + k)));
      table.append(part);
      if (from + ROWS < rows.length) requestAnimationFrame(() => put(from + ROWS));
      else performance.mark('navlog-summary');
    };
    put(0);
  }

  function show_document(message) {
    documents[message.format] = message;
    const format = message.format;
    if (format === 'html' && message.bytes.length > 0) {
      $('map').addEventListener('load', () => performance.mark('navlog-map'), {once: true});
      // The frame reads the page as a file of its own, not as a text that
      // this page would have to decode and hand over.
      $('map').src = URL.createObjectURL(new Blob([message.bytes], {type: 'text/html'}));
    }
    if (format === 'summary') show_summary(message.bytes);
    // Each file's message once: every format gives the same.
    const rest = Object.keys(documents).length === 1 ? file_messages(message) : [];
    if (rest.length) $('messages').textContent += rest.join('\n') + '\n';
    // A command line that navlog-export refused gives no document. Of
    // its options, only the clock's offset is typed.
    if (message.status === 2) $('offset-hint').textContent = 'この時差は使えません。+09:00 や -03:30 のように、符号と時・分で書いてください。';
    if (message.bytes.length === 0) return;
    save_button(format, () => save(message.bytes, document_name(format), 'application/octet-stream'));
  }

  function document_name(format) {
    return base_name() + (formats[format].ending || '.txt');
  }
  function save_button(format, click) {
    const button = element('button', (formats[format].label || format) + ' を保存');
    button.type = 'button';
    button.dataset.format = format;
    button.addEventListener('click', () => click(button));
    $('saves').querySelector('[data-slot="' + format + '"]').append(button);
  }

  // The other documents are made when their buttons are pressed, by the
  // worker, and come in pieces that go into a Blob as they come, which the
  // browser may keep on the disk: a document of gigabytes is never held
  // twice, nor whole in the page.
  const FOLD = 64 << 20;
  let making = {};
  function make_button(format) {
    save_button(format, (button) => {
      if (making[format]) return;
      making[format] = {blob: new Blob([]), pieces: [], held: 0, button: button};
      button.disabled = true;
      button.textContent = (formats[format].label || format) + ' を作っています…';
      worker.postMessage({make: format});
    });
  }
  function take_piece(message) {
    const m = making[message.format];
    m.pieces.push(message.bytes);
    m.held += message.bytes.length;
    if (m.held >= FOLD) {
      m.blob = new Blob([m.blob].concat(m.pieces));
      m.pieces = [];
      m.held = 0;
    }
  }
  function made(message) {
    const format = message.format, m = making[format];
    delete making[format];
    m.button.disabled = false;
    m.button.textContent = (formats[format].label || format) + ' を保存';
    const blob = new Blob([m.blob].concat(m.pieces), {type: 'application/octet-stream'});
    if (message.status !== 0 || blob.size === 0) {
      status.textContent = (formats[format].label || format) + ' を作れませんでした: ' +
                           utf8.decode(message.messages).trim();
      if (blob.size === 0) return;
    }
    save(blob, document_name(format));
  }

  function receive(message) {
    if (message.type === 'formats') {
      // The buttons stand in navlog-export's order, whichever is made first.
      for (const format of message.formats) {
        formats[format.name] = format;
        const slot = element('span');
        slot.dataset.slot = format.name;
        $('saves').append(slot);
      }
    } else if (message.type === 'report') {
      show_report(message);
    } else if (message.type === 'unreadable') {
      show_unreadable(message);
    } else if (message.type === 'document') {
      show_document(message);
    } else if (message.type === 'piece') {
      take_piece(message);
    } else if (message.type === 'made') {
      made(message);
    } else if (message.type === 'progress') {
      progress.max = message.total;
      progress.value = message.done;
      const n = chosen.length;
      status.textContent = message.doing === 'reading'
                               ? n + ' 個のファイルを読んでいます… (' + message.done + ' / ' + n + ')'
                               : message.doing === 'html' ? '地図を作っています…'
                                                          : '要約を作っています…';
    } else if (message.type === 'done') {
      if (documents.html && documents.html.bytes.length > 0)
        for (const format of Object.keys(formats))
          if (!documents[format]) make_button(format);
      progress.hidden = true;
      // What became of the files: those on the map, those that could not
      // be opened, and those left out, whose reasons stand beside them.
      const n = chosen.length;
      const failed = entries.filter((li) => li.classList.contains('failed')).length;
      const unopened = n - message.read, left_out = failed - unopened;
      status.textContent = failed === 0
          ? n + ' 個のファイルを地図にしました。'
          : n + ' 個のうち ' + (n - failed) + ' 個を地図にしました。' +
                (unopened > 0 ? unopened + ' 個は開けませんでした。' : '') +
                (left_out > 0 ? left_out + ' 個は地図にできませんでした (理由はファイルの横に書いています)。' : '');
      document.body.dataset.state = 'done';
    } else if (message.type === 'failed') {
      progress.hidden = true;
      status.textContent = '処理に失敗しました: ' + message.message;
      document.body.dataset.state = 'failed';
    }
  }

  $('again').addEventListener('click', () => {
    drop.classList.remove('folded');
    $('again').hidden = true;
  });
  const named = (files) => Array.from(files, (file) => ({file, name: file.name}));
  function choose(list) {
    if (list.length > 0) ++choices;
    start(list);
  }
  // Each picker is emptied once its files are taken, so that choosing the
  // same files again (changed on the disk since) reads them again: the
  // browser tells of a choice only where it differs from the last.
  picker.addEventListener('change', () => {
    const files = named(picker.files);
    picker.value = '';
    choose(files);
  });
  // Of a folder, the track files in it and in the folders within, in the
  // order of their paths.
  const TRACK_NAME = /\.trk$/i;
  const tracks_of = (files) => files.filter(({name}) => TRACK_NAME.test(name))
                                    .sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  folder_picker.addEventListener('change', () => {
    const tracks = tracks_of(Array.from(folder_picker.files,
                                        (file) => ({file, name: file.webkitRelativePath || file.name})));
    folder_picker.value = '';
    if (tracks.length === 0) status.textContent = 'このフォルダーには軌跡ファイル (.trk) がありません。';
    choose(tracks);
  });
  // The track files under a dropped folder, each with its path from where
  // the folder was dropped ("DVD/2003/drive.trk"). Fails where the browser
  // lets the page read no folder, as for a page opened from the disk.
  async function files_under(entry, path) {
    if (entry.isFile) {
      if (!TRACK_NAME.test(entry.name)) return [];
      return [{file: await new Promise((resolve, reject) => entry.file(resolve, reject)), name: path + entry.name}];
    }
    const reader = entry.createReader();
    const found = [];
    // Each read gives the next part of the folder, and nothing at its end.
    for (;;) {
      const part = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
      if (part.length === 0) return found;
      for (const inner of part) found.push(...await files_under(inner, path + entry.name + '/'));
    }
  }
  for (const id of ['datum', 'utc-offset'])
    $(id).addEventListener('change', () => start(chosen));
  // A file dropped beside the area is not opened in the page's place.
  for (const type of ['dragover', 'drop'])
    window.addEventListener(type, (event) => event.preventDefault());
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  // A dropped folder gives its track files, as the folder button does,
  // where the browser lets the page read it; elsewhere it stays one entry
  // that cannot be read, and its message names the button.
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    // What was dropped is taken now: it is gone once the event is over.
    const dropped = Array.from(event.dataTransfer.items).filter((item) => item.kind === 'file')
                        .map((item) => ({entry: item.webkitGetAsEntry?.(), file: item.getAsFile()}));
    if (!dropped.some(({entry}) => entry?.isDirectory)) {
      choose(named(event.dataTransfer.files));
      return;
    }
    const choice = ++choices;
    status.textContent = 'フォルダーの中を探しています…';
    Promise.all(dropped.map((d) => (d.entry?.isDirectory
                                        ? files_under(d.entry, '').then(tracks_of, () => named([d.file]))
                                        : named([d.file]))))
        .then((lists) => {
          if (choice !== choices) return;
          const list = lists.flat();
          if (list.length === 0) status.textContent = 'ドラッグしたフォルダーには軌跡ファイル (.trk) がありません。';
          start(list);
        });
  });
})();
