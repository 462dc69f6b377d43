// The page: hands the chosen file to the worker, which runs quelp's module
// on it, shows what the program says and offers the result as a download.
'use strict';

const $ = (id) => document.getElementById(id);

// A sentence beside each of quelp's errors, for someone who has never used
// the program, by what the worker says failed in the run: one of the host's
// calls, or (in an encoding) the name line.
const READ_FAILED =
  'The browser could not read the file: it may have been moved, changed ' +
  'or removed since you chose it. Choose it again.';
const EXPLANATIONS = {
  'decode:create':
    'The first line of this file, which names the file it decodes to, ' +
    'is empty or names no file (only folders, or "." or ".."). Is it an encoded file?',
  'decode:read': READ_FAILED,
  'decode:open': 'The browser could not open the file. Choose it again.',
  'encode:read': READ_FAILED,
  'encode:name': 'Change the name line: quelp could not make a file of this name.',
};

function sizeText(bytes) {
  const units = ['bytes', 'KiB', 'MiB', 'GiB'];
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit += 1;
  }
  const exact = bytes.toLocaleString('en') + (bytes === 1 ? ' byte' : ' bytes');
  return unit === 0 ? exact : `${value.toFixed(1)} ${units[unit]} (${exact})`;
}

// The name a download is saved under: what Chromium makes of the name it
// is given. Dots at either end go, separators, control and format
// characters and those no file system takes become "_", as do blanks and
// "~" at either end. A name with nothing left is null: the browser would
// save it under a made-up name.
const REPLACED = /["*/:<>?\\|\p{Cc}\p{Cf}\uFFFE\uFFFF]/u;
const NOT_AT_ENDS = /[\p{White_Space}~]/u;
function savedName(name) {
  const characters = [...name.replace(/^\.+|\.+$/g, '')];
  if (characters.length === 0) return null;
  return characters
    .map((c, i) => (REPLACED.test(c) || ((i === 0 || i === characters.length - 1) && NOT_AT_ENDS.test(c)) ? '_' : c))
    .join('');
}

// The kinds of file told by their first bytes, for the preview.
const KINDS = [
  [[0x4d, 0x5a], 'a DOS or Windows program (MZ)'],
  [[0x50, 0x4b, 0x03, 0x04], 'a ZIP archive'],
  [[0x60, 0xea], 'an ARJ archive'],
  [[0x47, 0x49, 0x46, 0x38], 'a GIF image', true],
  [[0x42, 0x4d], 'a BMP image', true],
  [[0x89, 0x50, 0x4e, 0x47], 'a PNG image', true],
  [[0xff, 0xd8, 0xff], 'a JPEG image', true],
  [[0x00, 0x00, 0x01, 0x00], 'an icon (ICO)', true],
];
function kindOf(head) {
  // A decoded file may end in the one or two zero bytes of the last group.
  let end = head.length;
  while (end > 0 && end > head.length - 2 && head[end - 1] === 0) end -= 1;
  const isText =
    end > 0 &&
    head.subarray(0, end).every((b) => b >= 0x20 || b === 9 || b === 10 || b === 12 || b === 13 || b === 0x1a);
  // Two letters are a program's or a BMP's mark only where binary bytes
  // follow them: "MZ is..." or "BMX bikes" is text.
  for (const [magic, kind, image] of KINDS) {
    if (magic.every((byte, i) => head[i] === byte) && !(isText && magic.length === 2)) return { kind, image };
  }
  // LZH: "-lh5-" and the like at offset 2; ARC: 0x1A and a method byte.
  if (head.length > 6 && head[2] === 0x2d && head[3] === 0x6c && head[6] === 0x2d) return { kind: 'an LZH archive' };
  if (head.length > 2 && head[0] === 0x1a && head[1] >= 1 && head[1] <= 0x1f) return { kind: 'an ARC archive' };
  if (isText) return { kind: 'text', text: true };
  return { kind: null };
}

// Code page 437's characters from 0x80 up, for text from DOS.
const CP437 =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
function textOf(head) {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(head);
  } catch {
    return Array.from(head, (b) => (b < 0x80 ? String.fromCharCode(b) : CP437[b - 0x80])).join('');
  }
}

function hexOf(head) {
  const lines = [];
  for (let at = 0; at < Math.min(head.length, 256); at += 16) {
    const row = head.subarray(at, at + 16);
    const hex = Array.from(row, (b) => b.toString(16).padStart(2, '0')).join(' ');
    const shown = Array.from(row, (b) => (b >= 0x20 && b < 0x7f ? String.fromCharCode(b) : '.')).join('');
    lines.push(`${at.toString(16).padStart(4, '0')}  ${hex.padEnd(47)}  ${shown}`);
  }
  return lines.join('\n');
}

// The worker, made anew after a cancelled run: a busy worker can only be
// stopped by ending it.
let worker = null;
let job = null;
let moduleMemory = 0;
const widths = { shortest: 0, longest: 0 };

function startWorker() {
  const source = $('worker-source').textContent;
  const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  document.body.dataset.ready = 'no';
  // The tests and the benchmark may name the worker, to run the module with
  // word steps ("words"), as a browser without WebAssembly's vectors does,
  // or to read with FileReaderSync ("sync"), as one that can't suspend a
  // call does (see host.js).
  worker = new Worker(url, { name: typeof window.quelpWorkerName === 'string' ? window.quelpWorkerName : '' });
  URL.revokeObjectURL(url);
  worker.onmessage = (event) => received(event.data);
  worker.onerror = (event) => {
    event.preventDefault();
    failed(event.message || 'the worker stopped');
  };
}

// One result at a time is spoken, once, from a region that is always on
// the page (a region shown with its text already in it is often not read).
function announce(text) {
  $('announce').textContent = '';
  setTimeout(() => {
    $('announce').textContent = text;
  }, 50);
}

function received(message) {
  if (message.type === 'ready') {
    moduleMemory = message.memory;
    workerKind = { steps: message.steps, reads: message.reads };
    // The widths quelp-encode takes, as its module says.
    [widths.shortest, widths.longest] = message.widths;
    $('encode-width').min = widths.shortest;
    $('encode-width').max = widths.longest;
    $('encode-widths').textContent = `${widths.shortest} to ${widths.longest}`;
    document.body.dataset.ready = 'yes';
  } else if (message.type === 'progress') {
    const bar = $('busy-progress');
    bar.value = Math.min(message.done / Math.max(message.total, 1), 1);
    const percent = Math.floor(bar.value * 100);
    $('busy-percent').textContent = `${percent}%`;
    // A few steps are spoken, not every change, and not the end: the
    // result that follows says it.
    if (job && !$('busy').hidden && percent >= job.spoken + 25 && percent < 100) {
      job.spoken = percent - (percent % 25);
      announce(`${job.label}: ${job.spoken}%`);
    }
  } else if (message.type === 'checked') {
    showNameNote(message);
  } else if (message.type === 'failed') {
    failed(message.reason);
  } else if (message.type === 'too-big') {
    moduleMemory = message.memory;
    // The worker let go of what it gathered; a fresh one starts clean.
    worker.terminate();
    startWorker();
    finishJob(message);
  } else if (message.type === 'done') {
    moduleMemory = message.memory;
    lastRunMilliseconds = message.milliseconds;
    lastRun = {
      milliseconds: message.milliseconds,
      readMilliseconds: message.readMilliseconds,
      gatherMilliseconds: message.gatherMilliseconds,
      ...workerKind,
    };
    finishJob(message);
  }
}

// The last job of each kind, to run again straight to a file.
const lastJob = { decode: null, encode: null };

function startJob(kind, message, label) {
  if (job) cancel('Cancelled: the page works on one file at a time, and another was started.');
  job = { kind, label, spoken: 0, saveTo: message.saveTo || null };
  lastJob[kind] = { message: { ...message, saveTo: null }, label };
  $('busy-label').textContent = label;
  $('busy-percent').textContent = '';
  // What was shown for the file before is not this one's result, and the
  // browser's room for Blobs is not kept for it.
  clearResult(kind);
  // The progress shows under the file it is about.
  $(`${kind}-chosen`).after($('busy'));
  $('busy-progress').removeAttribute('value');
  // A run that takes a moment shows its progress; one that doesn't, nothing.
  job.showTimer = setTimeout(() => {
    $('busy').hidden = false;
  }, 300);
  document.body.dataset.state = 'busy';
  worker.postMessage(message);
}

function clearResult(kind) {
  $(`${kind}-result`).hidden = true;
  if (kind === 'decode') $('decode-warning').hidden = true;
  if (offered[kind]) URL.revokeObjectURL(offered[kind].url);
  offered[kind] = null;
}

function endBusy() {
  if (job) clearTimeout(job.showTimer);
  $('busy').hidden = true;
}

function cancel(reason = 'Cancelled.') {
  if (!job) return;
  const kind = job.kind;
  // The browser writes to a file of its own beside the one chosen, and
  // puts it in place only when the run ends well.
  if (job.saveTo) reason = `${reason} Nothing was written to ${job.saveTo.name}.`;
  const hadFocus = $('busy').contains(document.activeElement);
  endBusy();
  job = null;
  worker.terminate();
  // The Cancel button is gone: the keyboard goes on from the file picker.
  if (hadFocus) $(`${kind}-file`).focus();
  startWorker();
  showResult(kind, { cancelled: true, reason });
}

// The worker met something other than one of quelp's own endings: what it
// holds can't be trusted, so a new one takes its place.
function failed(reason) {
  worker.terminate();
  startWorker();
  finishJob({ type: 'failed', reason });
}

function finishJob(message) {
  if (!job) return;
  const { kind, saveTo } = job;
  endBusy();
  job = null;
  showResult(kind, message, saveTo);
  // The name line's note waits while a run is on.
  if (toEncode) checkName();
}

// Each side's current download: its object URL and Blob.
const offered = { decode: null, encode: null };
const canSaveToFile = typeof window.showSaveFilePicker === 'function' && typeof WebAssembly.promising === 'function';

function showResult(kind, message, saveTo = null) {
  const result = $(`${kind}-result`);
  const offer = $(`${kind}-offer`);
  const explainLine = $(`${kind}-explain`);
  clearResult(kind);
  result.hidden = false;
  offer.hidden = true;
  explainLine.hidden = true;
  $(`${kind}-direct-again`).hidden = true;
  let said;
  let failed;
  if (message.cancelled) {
    said = message.reason;
    failed = false;
  } else if (message.type === 'failed') {
    said = `The page could not run quelp: ${message.reason}.`;
    failed = true;
  } else if (message.type === 'too-big') {
    const what = kind === 'decode' ? 'decoded file' : 'text';
    said =
      message.kept === null
        ? `Stopped: the ${what} is larger than ${sizeText(message.most)}, ` +
          'more than this browser can hold for a download. Nothing was saved.'
        : `Stopped: this browser could not hold ${sizeText(message.kept)} of the ${what} for a download: ` +
          'a private window holds less than others, and earlier results may still hold some (reloading ' +
          'the page lets them go). Nothing was saved.';
    failed = true;
  } else {
    // A repair's word on what it mended comes before the decoding's.
    said = ((message.repaired ?? '') + message.stdout + message.stderr).trimEnd();
    failed = message.status !== 0;
    if (message.writeError) {
      said += `\nThe file could not be written: ${message.writeError}.`;
      failed = true;
    }
  }
  $(`${kind}-message`).textContent = said;
  result.classList.toggle('error', failed);
  let sentence = (failed && EXPLANATIONS[`${kind}:${message.failure}`]) || '';
  if (message.type === 'too-big') {
    sentence = canSaveToFile
      ? 'This browser can write it straight to a file as it is made, of any size: choose where below.'
      : 'Chrome, Edge and other Chromium browsers can save a file of any size: open this page in one of them.';
    $(`${kind}-direct-again`).hidden = !canSaveToFile;
  }
  // quelp-encode says nothing when the text decodes back to the very bytes.
  if (!failed && !message.cancelled && kind === 'encode' && said === '') {
    sentence = 'The text decodes back to exactly this file.';
  }
  if (!failed && !message.cancelled && kind === 'encode' && /zero bytes? added/.test(said)) {
    sentence =
      'The decoded file will be this file with those zero bytes at its end: most programs and ' +
      'files (programs, archives, images) ignore them; a file whose exact length matters may not. ' +
      'Check "Exact length or nothing" to get no text rather than that.';
  }
  if (sentence) {
    explainLine.textContent = sentence;
    explainLine.hidden = false;
  }
  document.body.dataset.state = message.cancelled
    ? 'cancelled'
    : failed
      ? 'error'
      : kind === 'decode'
        ? 'decoded'
        : 'encoded';
  // The damage quelp saw in the text, above the result: its own words,
  // and the repair where quelp-encode can make one.
  let warning = '';
  if (kind === 'decode' && message.damage) {
    $('decode-damage').textContent = message.damage.sentence;
    $('decode-mend').hidden = !message.damage.mendable;
    $('decode-warning').hidden = false;
    warning = $('decode-damage-line').textContent;
  }
  let spoken = [warning, said, sentence].filter(Boolean).join(' ');
  if (!failed && !message.cancelled && message.outputName !== null && message.outputName !== undefined) {
    $(`${kind}-size`).textContent = sizeText(message.outputSize) + (saveTo ? `, saved to ${saveTo.name}` : '');
    $(`${kind}-saving`).hidden = Boolean(saveTo);
    if (!saveTo) {
      offered[kind] = { url: URL.createObjectURL(message.output) };
      const field = $(kind === 'decode' ? 'decode-name' : 'encode-save-name');
      field.value = message.outputName;
      delete field.dataset.checked;
      showSavedName(kind);
    }
    if (kind === 'decode') showPreview(message, saveTo);
    offer.hidden = false;
    spoken += ` ${offer.querySelector('p').textContent}`;
  }
  announce(spoken);
}

// The preview of what was decoded: an image the browser can show, the
// first lines of a text, or the first bytes in hexadecimal.
async function showPreview(message, saveTo) {
  const head = message.head;
  const { kind, image, text } = kindOf(head);
  $('decode-preview').hidden = false;
  if (message.outputSize === 0) {
    $('decode-kind').textContent = 'It is empty: the text stood for no bytes at all.';
    $('decode-image').hidden = true;
    $('decode-text').hidden = true;
    return;
  }
  $('decode-kind').textContent = kind
    ? `It looks like ${kind}.`
    : 'Its first bytes are of no kind of file this page knows.';
  $('decode-image').hidden = true;
  const shown = $('decode-text');
  shown.hidden = message.outputSize === 0;
  shown.classList.remove('hex');
  if (text) {
    shown.textContent = textOf(head).replace(/\0+$/, '').split(/\r?\n/).slice(0, 12).join('\n');
    $('decode-kind').textContent += ' Its first lines:';
  } else {
    shown.textContent = hexOf(head);
    shown.classList.add('hex');
    $('decode-kind').textContent += ` Its first ${Math.min(head.length, 256)} bytes:`;
  }
  if (!image) return;
  const picture = $('decode-image');
  const url = saveTo ? URL.createObjectURL(await saveTo.getFile()) : offered.decode && offered.decode.url;
  if (!url) return;
  picture.onload = () => {
    picture.hidden = false;
    shown.hidden = true;
    // A small image, an icon say, is shown larger, its pixels kept sharp.
    const scale = Math.max(1, Math.floor(96 / Math.max(picture.naturalWidth, picture.naturalHeight, 1)));
    picture.style.width = `${picture.naturalWidth * scale}px`;
    $('decode-kind').textContent = `It looks like ${kind}, ${picture.naturalWidth} × ${picture.naturalHeight}:`;
    picture.alt = `The decoded image, ${picture.naturalWidth} by ${picture.naturalHeight} pixels`;
  };
  picture.src = url;
}

// The name shown is the name saved: the note says what the browser changes.
function showSavedName(kind) {
  const field = $(kind === 'decode' ? 'decode-name' : 'encode-save-name');
  const note = $(kind === 'decode' ? 'decode-name-note' : 'encode-save-name-note');
  // Checked already: the note on it stays.
  if (field.value === field.dataset.checked) return;
  const saved = savedName(field.value);
  field.dataset.checked = saved === null ? '' : saved;
  note.classList.toggle('error', saved === null);
  if (saved === null) {
    note.textContent = 'Type a name to save the file under.';
  } else if (saved !== field.value) {
    field.value = saved;
    note.textContent =
      'Characters that browsers don\'t save in a name (such as ? * : " < > | / \\, or a blank or ~ at either end) are now "_", and dots at either end are gone: this is the name the file is saved under.';
  } else {
    note.textContent = '';
  }
}

for (const kind of ['decode', 'encode']) {
  const field = $(kind === 'decode' ? 'decode-name' : 'encode-save-name');
  field.addEventListener('change', () => showSavedName(kind));
  // Enter in the name, or Enter or Space on the button, saves.
  $(`${kind}-offer`).addEventListener('submit', (event) => {
    event.preventDefault();
    if (!offered[kind]) return;
    showSavedName(kind);
    if (savedName(field.value) === null) {
      field.focus();
      return;
    }
    const link = document.createElement('a');
    link.href = offered[kind].url;
    link.download = field.value;
    link.click();
  });
  $(`${kind}-direct-again`).addEventListener('click', () => runToFile(kind));
}

// Asks where to save, then runs the last job again, written to that file
// as it is made.
async function runToFile(kind) {
  const last = lastJob[kind];
  if (!last) return;
  // Busy while the browser asks; as before if the user declines.
  const state = document.body.dataset.state;
  document.body.dataset.state = 'busy';
  let saveTo;
  try {
    const suggested = kind === 'decode' ? await nameLineOf(last.message.file) : last.message.outputName;
    saveTo = await window.showSaveFilePicker({ suggestedName: suggested || undefined });
  } catch {
    document.body.dataset.state = state;
    return; // declined: what the page showed stays
  }
  startJob(kind, { ...last.message, saveTo }, last.label);
}

// The name line of an encoded file, as the name to suggest when asking
// where to save.
async function nameLineOf(file) {
  const bytes = new Uint8Array(await file.slice(0, 400).arrayBuffer());
  let end = bytes.findIndex((b) => b === 0x0a || b === 0x0d || b === 0x1a || b === 0);
  if (end < 0) end = bytes.length;
  return savedName(new TextDecoder().decode(bytes.subarray(0, end)).replace(/^.*[\\/]/, '')) || '';
}

function decodeFile(file, note = '') {
  // A run on the file chosen before would show its result under this
  // one's line, even while this one waits for where to be saved.
  if (job && job.kind === 'decode') cancel();
  $('decode-chosen').textContent = `${file.name}: ${sizeText(file.size)}${note}`;
  $('decode-ask').hidden = true;
  askOrStart({ type: 'decode', file }, `Decoding ${file.name}`);
}

// Starts a decoding, or where the user asked to save straight to a file,
// asks where first: the browser asks only when the user asks it to.
function askOrStart(message, label) {
  if (canSaveToFile && $('decode-direct').checked) {
    lastJob.decode = { message, label };
    clearResult('decode');
    $('decode-ask').hidden = false;
    $('decode-ask-save').onclick = async () => {
      $('decode-ask').hidden = true;
      await runToFile('decode');
    };
    return;
  }
  startJob('decode', message, label);
}

// The text just decoded, made well-formed by quelp-encode --repair first.
$('decode-repair').addEventListener('click', () => {
  const last = lastJob.decode;
  if (!last || job) return;
  askOrStart({ ...last.message, repair: true }, `Repairing and decoding ${last.message.file.name}`);
});

$('decode-file').addEventListener('change', () => {
  const file = $('decode-file').files[0];
  // Emptied, so that choosing the same file again (after a cancel, say)
  // decodes it again: the line under the picker names it.
  $('decode-file').value = '';
  if (file) decodeFile(file);
});
if (canSaveToFile) $('decode-direct-line').hidden = false;

// Dropping a file on a section works like choosing it there. One file at
// a time is taken: the page says so when more were dropped.
for (const kind of ['decode', 'encode']) {
  const section = $(kind);
  section.addEventListener('dragover', (event) => {
    event.preventDefault();
    section.classList.add('drop');
  });
  section.addEventListener('dragleave', () => section.classList.remove('drop'));
  section.addEventListener('drop', (event) => {
    event.preventDefault();
    section.classList.remove('drop');
    const files = event.dataTransfer.files;
    const file = files[0];
    if (!file) return;
    const note =
      files.length > 1
        ? ` (the first of the ${files.length} files dropped: the page takes one file at a time; drop or choose the others one by one)`
        : '';
    if (kind === 'decode') decodeFile(file, note);
    else chooseToEncode(file, note);
  });
}
// A file dropped beside the sections is not opened by the browser in place
// of the page.
window.addEventListener('dragover', (event) => event.preventDefault());
window.addEventListener('drop', (event) => event.preventDefault());

let toEncode = null;

function chooseToEncode(file, note = '') {
  // A run on the file chosen before would show its result as this one's.
  if (job && job.kind === 'encode') cancel();
  toEncode = file;
  // The size is taken now, as the file is then: a file changed or removed
  // after it was chosen can't be read, rather than reading as empty.
  $('encode-chosen').textContent = `${file.name}: ${sizeText(file.size)}${note}`;
  $('encode-name').value = file.name;
  $('encode-start').disabled = false;
  $('encode-title').textContent = 'Encode';
  clearResult('encode');
  checkName();
}

$('encode-file').addEventListener('change', () => {
  const file = $('encode-file').files[0];
  // Emptied, so that choosing the same file again (once it has changed,
  // say) takes it anew: the line under the picker names it.
  $('encode-file').value = '';
  if (file) chooseToEncode(file);
});

function checkName() {
  if (!job) worker.postMessage({ type: 'check', nameLine: $('encode-name').value });
}

function showNameNote(message) {
  if (message.nameLine !== $('encode-name').value) return;
  $('encode-name-note').textContent = message.stderr.trimEnd();
  $('encode-name-note').classList.toggle('error', message.status !== 0);
}

$('encode-name').addEventListener('input', checkName);
// A result made with other choices is not this one's: it goes.
for (const id of ['encode-name', 'encode-width', 'encode-crlf', 'encode-lf', 'encode-exact']) {
  $(id).addEventListener('input', () => {
    // So is the run going on: its text would have the choices before.
    if (job && job.kind === 'encode')
      cancel('Cancelled: the choices changed while the text was made. Press Encode for text made with them.');
    else clearResult('encode');
  });
}

// The text's name: the input's own with ".txt" added, never the input's
// own name (see the page's words beside it).
function textName(name) {
  return `${name}.txt`;
}

$('encode-form').addEventListener('submit', (event) => {
  event.preventDefault();
  if (!toEncode) return;
  const width = Number($('encode-width').value);
  if (!Number.isInteger(width) || width < widths.shortest || width > widths.longest) {
    showResult('encode', {
      type: 'done',
      status: 1,
      stdout: '',
      stderr: `The line width must be a whole number from ${widths.shortest} to ${widths.longest}.`,
    });
    $('encode-width').focus();
    return;
  }
  startJob(
    'encode',
    {
      type: 'encode',
      file: toEncode,
      nameLine: $('encode-name').value,
      outputName: textName(toEncode.name),
      width,
      lf: $('encode-lf').checked,
      exact: $('encode-exact').checked,
    },
    `Encoding ${toEncode.name}`,
  );
});

$('busy-cancel').addEventListener('click', () => cancel());
document.addEventListener('keydown', (event) => {
  if (event.key === 'Escape' && job) cancel();
});

// For the tests and the benchmark: the module's memory as last seen, and
// how long the worker took for the last run; for the benchmark, how much of
// that was spent waiting for the browser's reads of the file, and which of
// the module's steps the worker runs and how it reads the file.
let lastRunMilliseconds = 0;
let lastRun = null;
let workerKind = null;
window.quelpModuleMemory = () => moduleMemory;
window.quelpLastRunMilliseconds = () => lastRunMilliseconds;
window.quelpLastRun = () => lastRun;
window.quelpWorkerKind = () => workerKind;

startWorker();
document.body.dataset.state = 'empty';
