// The page: hands the chosen file to the worker, which runs quelp's module
// on it, shows what the program says and offers the result as a download.
'use strict';

const $ = (id) => document.getElementById(id);

// A sentence beside each of quelp's errors, for someone who has never used
// the program.
const EXPLANATIONS = [
  [/^Error : Unable to open output file/, 'The first line of this file, which names the file it decodes to, ' +
    'is empty or names no file (only folders, or "." or ".."). Is it an encoded file?'],
  [/^Error : Cannot read input file/, 'The browser could not read the file: it may have been moved, changed ' +
    'or removed since you chose it. Choose it again.'],
  [/^Error : Cannot open input file/, 'The browser could not open the file. Choose it again.'],
  [/^quelp-encode: .*: read error/, 'The browser could not read the file: it may have been moved, changed ' +
    'or removed since you chose it. Choose it again.'],
  [/^quelp-encode: .*name/, 'Change the name line: quelp could not make a file of this name.'],
];

// The error may follow the progress line: each line is looked at.
function explain(text) {
  const lines = text.split('\n');
  for (const [pattern, sentence] of EXPLANATIONS) if (lines.some((line) => pattern.test(line))) return sentence;
  return '';
}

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

// The worker, made anew after a cancelled run: a busy worker can only be
// stopped by ending it.
let worker = null;
let job = null;
let moduleMemory = 0;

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

function received(message) {
  if (message.type === 'ready') {
    moduleMemory = message.memory;
    workerKind = { steps: message.steps, reads: message.reads };
    document.body.dataset.ready = 'yes';
  } else if (message.type === 'progress') {
    const bar = $('busy-progress');
    bar.value = Math.min(message.done / Math.max(message.total, 1), 1);
    if (job) $('busy-label').textContent = `${job.label}: ${Math.floor(bar.value * 100)}%`;
  } else if (message.type === 'checked') {
    showNameNote(message);
  } else if (message.type === 'failed') {
    failed(message.reason);
  } else if (message.type === 'done') {
    moduleMemory = message.memory;
    lastRunMilliseconds = message.milliseconds;
    lastRun = { milliseconds: message.milliseconds, readMilliseconds: message.readMilliseconds, ...workerKind };
    finishJob(message);
  }
}

function startJob(kind, message, label) {
  if (job) cancel('Cancelled: the page works on one file at a time, and another was started.');
  job = { kind, label };
  $('busy-label').textContent = label;
  // What was shown for the file before is not this one's result, and the
  // browser's room for Blobs is not kept for it.
  $(`${kind}-result`).hidden = true;
  if (offered[kind]) URL.revokeObjectURL(offered[kind]);
  offered[kind] = null;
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

function endBusy() {
  if (job) clearTimeout(job.showTimer);
  $('busy').hidden = true;
}

function cancel(reason = 'Cancelled.') {
  if (!job) return;
  const kind = job.kind;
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
  const kind = job.kind;
  endBusy();
  job = null;
  showResult(kind, message);
  // The name line's note waits while a run is on.
  if (toEncode) checkName();
}

// The object URL of each side's current download.
const offered = { decode: null, encode: null };

function showResult(kind, message) {
  const result = $(`${kind}-result`);
  const offer = $(`${kind}-offer`);
  const explainLine = $(`${kind}-explain`);
  if (offered[kind]) URL.revokeObjectURL(offered[kind]);
  offered[kind] = null;
  result.hidden = false;
  offer.hidden = true;
  explainLine.hidden = true;
  let said;
  let failed;
  if (message.cancelled) {
    said = message.reason;
    failed = false;
  } else if (message.type === 'failed') {
    said = `The page could not run quelp: ${message.reason}.`;
    failed = true;
  } else {
    said = (message.stdout + message.stderr).trimEnd();
    failed = message.status !== 0;
  }
  $(`${kind}-message`).textContent = said;
  result.classList.toggle('error', failed);
  let sentence = failed ? explain(said) : '';
  // quelp-encode says nothing when the text decodes back to the very bytes.
  if (!failed && !message.cancelled && kind === 'encode' && said === '') {
    sentence = 'The text decodes back to exactly this file.';
  }
  if (sentence) {
    explainLine.textContent = sentence;
    explainLine.hidden = false;
  }
  document.body.dataset.state = message.cancelled ? 'cancelled' : failed ? 'error' : kind === 'decode' ? 'decoded' : 'encoded';
  if (failed || message.cancelled || !message.output) return;
  offered[kind] = URL.createObjectURL(message.output);
  const link = $(`${kind}-save`);
  link.href = offered[kind];
  const nameField = $(kind === 'decode' ? 'decode-name' : 'encode-save-name');
  nameField.value = message.outputName;
  link.download = nameField.value;
  $(`${kind}-size`).textContent = sizeText(message.outputSize);
  offer.hidden = false;
}

for (const [field, link] of [['decode-name', 'decode-save'], ['encode-save-name', 'encode-save']]) {
  $(field).addEventListener('input', () => {
    $(link).download = $(field).value;
  });
}
// A link with no download ready must not lead anywhere.
for (const link of ['decode-save', 'encode-save']) {
  $(link).addEventListener('click', (event) => {
    if (!$(link).href.startsWith('blob:')) event.preventDefault();
  });
}

function decodeFile(file) {
  $('decode-chosen').textContent = `${file.name}: ${sizeText(file.size)}`;
  startJob('decode', { type: 'decode', file }, `Decoding ${file.name}`);
}

$('decode-file').addEventListener('change', () => {
  const file = $('decode-file').files[0];
  // Emptied, so that choosing the same file again (after a cancel, say)
  // decodes it again: the line under the picker names it.
  $('decode-file').value = '';
  if (file) decodeFile(file);
});

// Dropping a file on a section works like choosing it there.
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
    const file = event.dataTransfer.files[0];
    if (!file) return;
    if (kind === 'decode') decodeFile(file);
    else chooseToEncode(file);
  });
}
// A file dropped beside the sections is not opened by the browser in place
// of the page.
window.addEventListener('dragover', (event) => event.preventDefault());
window.addEventListener('drop', (event) => event.preventDefault());

let toEncode = null;

function chooseToEncode(file) {
  // A run on the file chosen before would show its result as this one's.
  if (job && job.kind === 'encode') cancel();
  toEncode = file;
  // The size is taken now, as the file is then: a file changed or removed
  // after it was chosen can't be read, rather than reading as empty.
  $('encode-chosen').textContent = `${file.name}: ${sizeText(file.size)}`;
  $('encode-name').value = file.name;
  $('encode-start').disabled = false;
  $('encode-title').textContent = 'Encode';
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

// The text's name: the input's own, its extension replaced by .txt.
function textName(name) {
  const dot = name.lastIndexOf('.');
  return `${dot > 0 ? name.slice(0, dot) : name}.txt`;
}

$('encode-form').addEventListener('submit', (event) => {
  event.preventDefault();
  if (!toEncode) return;
  const width = Number($('encode-width').value);
  if (!Number.isInteger(width) || width < 4 || width > 98) {
    showResult('encode', { type: 'done', status: 1, stdout: '', stderr: 'The line width must be a whole number from 4 to 98.' });
    $('encode-width').focus();
    return;
  }
  startJob('encode', {
    type: 'encode',
    file: toEncode,
    nameLine: $('encode-name').value,
    outputName: textName(toEncode.name),
    width,
    lf: $('encode-lf').checked,
  }, `Encoding ${toEncode.name}`);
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
