// The run under way, and the worker that runs it: one run at a time. A
// busy worker can only be stopped by ending it, so a cancelled run's
// worker is ended and a fresh one started.
'use strict';

const SHOW_BUSY_AFTER_MS = 300;
const SPOKEN_STEP = 25;

let worker = null;
let job = null;
let moduleMemory = 0;
const facts = { shortestWidth: 0, longestWidth: 0, defaultWidth: 0 };
// The requests sent to the worker that wait for its answer, by the
// answer's type, in the order sent: the worker answers in that order.
const awaited = { shown: [], named: [] };

function startQuelp() {
  // A worker ended answers nothing more: what waited for it gets null.
  for (const waiting of Object.values(awaited)) waiting.splice(0).forEach((resolve) => resolve(null));
  document.body.dataset.ready = 'no';
  worker = startWorker(received);
}

// Asks the worker `message`; resolves with its answer of type `answer`, or
// null if the worker is ended first.
function askWorker(message, answer) {
  return new Promise((resolve) => {
    awaited[answer].push(resolve);
    worker.postMessage(message);
  });
}

function received(message) {
  if (awaited[message.type]) {
    const resolve = awaited[message.type].shift();
    if (resolve) resolve(message);
    return;
  }
  if (message.type === 'ready') ready(message);
  else if (message.type === 'progress') progress(message);
  else if (message.type === 'checked') showNameNote(message);
  else if (message.type === 'failed') failed(message.reason);
  else if (message.type === 'too-big') {
    moduleMemory = message.memory;
    finishJob(message);
  } else if (message.type === 'done') {
    moduleMemory = message.memory;
    lastRun = { milliseconds: message.milliseconds, readMilliseconds: message.readMilliseconds };
    finishJob(message);
  }
}

function ready(message) {
  moduleMemory = message.memory;
  workerKind = { steps: message.steps, reads: message.reads };
  Object.assign(facts, message.facts);
  showFacts();
  document.body.dataset.ready = 'yes';
  // The name line's note waits for the module.
  if (toEncode) checkName();
}

function progress(message) {
  const bar = $('busy-progress');
  bar.value = Math.min(message.done / Math.max(message.total, 1), 1);
  const percent = Math.floor(bar.value * 100);
  $('busy-percent').textContent = `${percent}%`;
  // A few steps are spoken, not every change, and not the end: the result
  // that follows says it.
  const step = percent - (percent % SPOKEN_STEP);
  if (job && !$('busy').hidden && step > job.spoken && step < 100) {
    job.spoken = step;
    announce(`${job.label}: ${step}%`);
  }
}

function startJob(kind, message, label, note = '') {
  if (job) cancel('Cancelled: the page works on one file at a time, and another was started.');
  job = { kind, label, note, spoken: 0, saveTo: message.saveTo || null };
  lastJob[kind] = { message: { ...message, saveTo: null }, label, note };
  $('busy-label').textContent = label;
  $('busy-percent').textContent = '';
  // What was shown for the file before is not this one's result, and the
  // browser's room for Blobs is not kept for it.
  clearResult(kind);
  // The progress shows under the file it is about.
  $(`${kind}-chosen`).after($('busy'));
  $('busy-progress').removeAttribute('value');
  // A run that takes a moment shows its progress, and says it has begun;
  // one that doesn't, nothing.
  job.showTimer = setTimeout(() => {
    $('busy').hidden = false;
    announce(`${label}: begun. Cancel stops it.`);
  }, SHOW_BUSY_AFTER_MS);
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
  // The browser writes to a file of its own beside the one chosen, and
  // puts it in place only when the run ends well.
  if (job.saveTo) reason = `${reason} Nothing was written to ${job.saveTo.name}.`;
  const hadFocus = $('busy').contains(document.activeElement);
  endBusy();
  job = null;
  worker.terminate();
  // The Cancel button is gone: the keyboard goes on from the file picker.
  if (hadFocus) $(`${kind}-file`).focus();
  startQuelp();
  showResult(kind, { cancelled: true, reason });
}

// The worker met something other than one of quelp's own endings: what it
// holds can't be trusted, so a new one takes its place.
function failed(reason) {
  worker.terminate();
  startQuelp();
  finishJob({ type: 'failed', reason });
}

function finishJob(message) {
  if (!job) return;
  const { kind, saveTo, note } = job;
  endBusy();
  job = null;
  showResult(kind, message, { saveTo, note });
  // The name line's note waits while a run is on.
  if (toEncode) checkName();
}

// The last job of each kind, to run again straight to a file.
const lastJob = { decode: null, encode: null };

// Runs the last job of `kind` again, written to a file the user chooses
// as it is made; `button` is what asked.
async function runToFile(kind, button) {
  const last = lastJob[kind];
  if (!last) return;
  // Busy while the browser asks; as it was if the user declines.
  const state = document.body.dataset.state;
  document.body.dataset.state = 'busy';
  const named = kind === 'decode' ? await askWorker({ type: 'name', file: last.message.file }, 'named') : null;
  const suggested = kind === 'decode' ? named && named.nameLine : last.message.outputName;
  const saveTo = await askWhereToSave(kind, button, suggested && savedName(suggested));
  if (saveTo) startJob(kind, { ...last.message, saveTo }, last.label, last.note);
  else document.body.dataset.state = state;
}

$('busy-cancel').addEventListener('click', () => cancel());
document.addEventListener('keydown', (event) => {
  if (event.key === 'Escape' && job) cancel();
});

// For the tests and the benchmark: the module's memory as last seen, how
// long the worker took for the last run and which steps it runs.
let lastRun = null;
let workerKind = null;
window.quelpModuleMemory = () => moduleMemory;
window.quelpLastRunMilliseconds = () => (lastRun ? lastRun.milliseconds : 0);
window.quelpLastRun = () => lastRun;
window.quelpWorkerKind = () => workerKind;
