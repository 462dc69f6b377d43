// The run under way, and the worker that runs it: one run at a time. A
// busy worker can only be stopped by ending it, so a cancelled run's
// worker is ended and a fresh one started.
'use strict';

let worker = null;
let job = null;
const facts = {}; // the format's numbers, as the module gives them
const lastJob = { decode: null, encode: null }; // to run again straight to a file
// Requests waiting for the worker's answer, by its type, in the order sent
// (the worker answers in that order).
const awaited = { shown: [], named: [] };
// For the benchmark and the tests: the last run's times, the module's memory.
let lastRun = null;
let moduleMemory = 0;
window.quelpLastRun = () => lastRun;
window.quelpModuleMemory = () => moduleMemory;

function startQuelp() {
  // An ended worker answers nothing more: what waited for it gets null.
  for (const waiting of Object.values(awaited)) waiting.splice(0).forEach((resolve) => resolve(null));
  document.body.dataset.ready = 'no';
  worker = startWorker(received);
}

// Asks the worker `message`: its answer of type `answer`, or null.
function askWorker(message, answer) {
  return new Promise((resolve) => {
    awaited[answer].push(resolve);
    worker.postMessage(message);
  });
}

function received(message) {
  moduleMemory = message.memory ?? moduleMemory;
  if (awaited[message.type]) awaited[message.type].shift()?.(message);
  else if (message.type === 'ready') {
    Object.assign(facts, message.facts);
    showFacts();
    document.body.dataset.ready = 'yes';
    if (toEncode) checkName();
  } else if (message.type === 'progress') progress(message);
  else if (message.type === 'checked') showNameNote(message);
  else if (message.type === 'failed') failed(message.reason);
  else if (message.type === 'too-big' || message.type === 'done') {
    if (message.type === 'done')
      lastRun = { milliseconds: message.milliseconds, readMilliseconds: message.readMilliseconds };
    finishJob(message);
  }
}

function progress({ done, total }) {
  const bar = $('busy-progress');
  bar.value = Math.min(done / Math.max(total, 1), 1);
  const percent = Math.floor(bar.value * 100);
  $('busy-percent').textContent = `${percent}%`;
  // A few steps are spoken, not every change, and not the end: the result
  // that follows says it.
  const step = percent - (percent % 25);
  if (job && !$('busy').hidden && step > job.spoken && step < 100) {
    job.spoken = step;
    announce(`${job.label}: ${step}%`);
  }
}

function startJob(kind, message, label, note = '') {
  if (job) cancel('Cancelled: the page works on one file at a time, and another was started.');
  lastJob[kind] = { message: { ...message, saveTo: null }, label, note };
  // What was shown for the file before is not this one's result.
  clearResult(kind);
  beginJob(kind, label, note, message.saveTo || null);
  worker.postMessage(message);
}

// The page busy with a run of `kind`: the job, which Cancel and Escape end.
function beginJob(kind, label, note, saveTo) {
  job = { kind, label, note, spoken: 0, saveTo };
  $('busy-label').textContent = label;
  $('busy-percent').textContent = '';
  // The progress shows under the file it is about, once the run has taken
  // a moment, and it is said to have begun.
  $(`${kind}-chosen`).after($('busy'));
  $('busy-progress').removeAttribute('value');
  job.showTimer = setTimeout(() => {
    $('busy').hidden = false;
    announce(`${job.label}: begun. Cancel stops it.`);
  }, 300);
  document.body.dataset.state = 'busy';
  return job;
}

function endJob() {
  clearTimeout(job.showTimer);
  $('busy').hidden = true;
  const ended = job;
  job = null;
  return ended;
}

function cancel(reason = 'Cancelled.') {
  if (!job) return;
  const hadFocus = $('busy').contains(document.activeElement);
  const { kind, saveTo } = endJob();
  worker.terminate();
  startQuelp();
  // The Cancel button is gone: the keyboard goes on from the file picker.
  if (hadFocus) $(`${kind}-file`).focus();
  // The browser writes beside the file chosen, and puts it in place only
  // when the run ends well.
  if (saveTo) reason += ` Nothing was written to ${saveTo.name}.`;
  showResult(kind, { cancelled: true, reason });
}

// Not one of quelp's own endings: what the worker holds can't be trusted.
function failed(reason) {
  worker.terminate();
  startQuelp();
  finishJob({ type: 'failed', reason });
}

function finishJob(message) {
  if (!job) return;
  const { kind, saveTo, note } = endJob();
  // An encoding that failed of nothing the platform saw failed of its name
  // line, where quelp-encode's own check of it refused it.
  if (kind === 'encode' && message.status && !message.failure && nameRefused(lastJob.encode.message.nameLine))
    message = { ...message, failure: 'name' };
  showResult(kind, message, { saveTo, note });
  if (toEncode) checkName();
}

// Runs the last job of `kind` again, written to a file the user chooses
// as it is made; `button` is what asked. Busy while the browser asks.
async function runToFile(kind, button) {
  const last = lastJob[kind];
  if (!last) return;
  const state = document.body.dataset.state;
  document.body.dataset.state = 'busy';
  let suggested = last.message.outputName;
  if (kind === 'decode') {
    // The name is read from the text, which may take a while (a text with
    // no name line is read to its end): a run, for Cancel and Escape.
    const naming = beginJob(kind, last.label, last.note, null);
    const { file, repair } = last.message;
    const named = await askWorker({ type: 'name', file, repair }, 'named');
    if (job !== naming) return;
    endJob();
    suggested = named?.nameLine;
  }
  const saveTo = await askWhereToSave(kind, button, suggested && savedName(suggested));
  if (saveTo) startJob(kind, { ...last.message, saveTo }, last.label, last.note);
  else document.body.dataset.state = state;
}

$('busy-cancel').addEventListener('click', () => cancel());
document.addEventListener('keydown', (event) => {
  if (event.key === 'Escape' && job) cancel();
});
