// The page's worker: runs quelp's module (module.js) on the file the page
// sends, from one asynchronous loop. A run starts with one of the module's
// calls (web_decode, web_encode, web_repair); the loop then asks it what it
// needs (web_next): for a read, it takes the bytes from the input
// (reading.js), copies them into the module's memory where the run asked
// and says how many (web_got); for a write, it hands the run's bytes to the
// output (output.js) and says whether they were kept (web_wrote). No call
// into the module waits: the loop waits between them. The run ends when
// the driver ends the process: quelp_host_exit throws its status out of the
// call that is running.
//
// Messages from the page (each a job, run one after another in order):
//   {type:'decode', file, saveTo?, repair?}  quelp FILE; with repair, quelp-encode --repair first, then
//                                            the repaired text decoded under file.name; saveTo: a
//                                            FileSystemFileHandle to write the output to, else a Blob
//   {type:'encode', file, nameLine, outputName, width, lf, exact, saveTo?}
//   {type:'check', nameLine}                 quelp-encode's own check of a name line
//   {type:'show', name}                      a name as quelp shows it (the visible-name rule): answered
//                                            at once, even while a run goes on
//   {type:'name', file, repair?}             what decoding `file` (with repair, the repaired text)
//                                            would create; the run stops once it creates its output
// Messages to the page:
//   {type:'ready', steps, facts, memory}     facts: the format's numbers (module.js, formatFacts)
//   {type:'progress', done, total}           bytes of the job's reads
//   {type:'checked', nameLine, status, stderr}
//   {type:'shown', name, shown}
//   {type:'named', nameLine, outputName, status}
//   {type:'done', job, status, stdout, stderr, repaired, failure, nameLine, outputName, damage,
//                 padding, output, toFile, writeError, head, outputSize, memory, milliseconds,
//                 readMilliseconds}
//     what the module's host calls told (module.js, newHost), what the output made (output.js,
//     finish), and `repaired`, what the repair said (null without one)
//   {type:'too-big', most, kept, memory}     a download given up: past `most` bytes (kept null),
//                                            or the browser could not hold `kept` bytes
//   {type:'failed', reason}                  not one of quelp's endings: the page starts a new worker
// And between this worker and web/page/worker.js alone (reading.js, askPage): a read, where the
// worker can't read the file, and a part of a download made a Blob:
//   {type:'read', id, file, start, end} to the page, {type:'chunk', id, buffer|null} back;
//   {type:'part', id, buffer, size} to the page, {type:'made', id, part: Blob|null, buffer} back.
'use strict';

const PROGRESS_EVERY_MS = 100;

// A job's progress over its reads: `passes` reads of the file, or an
// encoding's, which plans from the file's end backwards until the plan is
// settled, then reads the file once.
class Progress {
  constructor(size, { passes = 1, planned = false } = {}) {
    Object.assign(this, { size, passes, planning: planned, planned: 0, done: 0, lastEnd: -1, last: 0 });
  }

  // A read of `count` bytes at `offset`: the plan is over at the first
  // read that goes on from where the one before ended.
  read(offset, count) {
    if (offset === this.lastEnd) this.planning = false;
    this.lastEnd = offset + count;
    this.done += count;
    if (this.planning) this.planned += count;
    // The read that reaches the end always says so: the bar ends full.
    const total = this.planning ? 2 * this.size : this.planned + this.passes * this.size;
    if (performance.now() - this.last < PROGRESS_EVERY_MS && this.done < total) return;
    this.last = performance.now();
    postMessage({ type: 'progress', done: this.done, total });
  }
}

// Drives one run of `call` from its start to its end: the status it ended
// with, or null when its output was given up (a download the browser can't
// hold): the run is then left unfinished, and the module's next start
// begins anew. Most steps are answered at once, without a wait: a read
// from a chunk at hand, a write that fills no part.
function drive(quelp, host, call, args, progress) {
  return inRun(quelp, host, args, (values) => {
    quelp[`_${call}`](...values);
    return answerRequests(quelp, host.input, host.output, progress);
  });
}

// Answers the run's requests until it ends (throwing its Exit), or its
// output is given up (null).
async function answerRequests(quelp, input, output, progress) {
  for (;;) {
    const { step, view, offset } = nextRequest(quelp);
    // An output given up between requests ('name' jobs' once named).
    if (output.stopped) return null;
    if (step === WRITE) {
      let kept = output.write(view);
      if (typeof kept !== 'boolean') kept = await kept;
      if (output.stopped) return null;
      quelp._web_wrote(kept ? 1 : 0);
    } else {
      // A Read goes on where the one before it ended.
      const at = step === READ_AT ? offset : input.position;
      let count = input.readAt(view, at);
      if (typeof count !== 'number') count = await count;
      if (step !== READ_AT) input.position += Math.max(count, 0);
      progress.read(at, Math.max(count, 0));
      quelp._web_got(count);
    }
  }
}

const memoryOf = (quelp) => quelp.HEAPU8.buffer.byteLength;

async function decodeOrEncode(quelp, job) {
  const started = performance.now();
  let file = job.file;
  let repaired = null;
  const progress = new Progress(file.size, { passes: job.repair ? 3 : 1, planned: job.type === 'encode' });
  const done = (host, status, made) =>
    postMessage({
      type: 'done',
      job: job.type,
      status,
      stdout: host.text('stdout'),
      stderr: host.text('stderr'),
      repaired,
      ...host.told,
      ...made,
      output: host.told.outputName === null ? null : made.output,
      memory: memoryOf(quelp),
      milliseconds: performance.now() - started,
      readMilliseconds: host.input.readMilliseconds,
    });
  const tooBig = ({ stopped }) =>
    postMessage({ type: 'too-big', most: DOWNLOAD_MOST, kept: stopped.kept, memory: memoryOf(quelp) });
  // A text to repair is first made well-formed by quelp-encode --repair,
  // held in memory; what is decoded is that text, under the file's name.
  if (job.repair) {
    const repair = newHost(new Input(file), new Download());
    const status = await drive(quelp, repair, 'web_repair', [file.name, 'repaired.txt'], progress);
    const made = status === null ? null : await repair.output.finish();
    if (made === null) return tooBig(repair.output);
    repaired = repair.text('stderr');
    if (status !== 0) return done(repair, status, { ...made, output: null });
    file = new File([made.output], file.name);
  }
  const output = job.saveTo ? new SavedFile(await job.saveTo.createWritable()) : new Download();
  const host = newHost(new Input(file), output);
  const args =
    job.type === 'decode'
      ? [file.name]
      : [file.name, job.nameLine, job.outputName, job.width, job.lf ? 1 : 0, job.exact ? 1 : 0];
  const status = await drive(quelp, host, `web_${job.type}`, args, progress);
  const made = status === null ? null : await output.finish(status, host.told.outputName !== null);
  if (made === null) return tooBig(output);
  done(host, status, made);
}

async function work(quelp, job) {
  if (job.type === 'check') {
    const host = newHost(null, null);
    const status = await inRun(quelp, host, [job.nameLine], ([nameLine]) => quelp._web_check_name(nameLine) ?? 0);
    postMessage({ type: 'checked', nameLine: job.nameLine, status, stderr: host.text('stderr') });
  } else if (job.type === 'name') {
    // The repaired text begins with its name line: its first write is
    // text enough to decode the name from.
    let file = job.file;
    if (job.repair) {
      const first = { stopped: null, empty() {}, write: (bytes) => (first.stopped = { bytes: bytes.slice() }) };
      const progress = new Progress(file.size);
      await drive(quelp, newHost(new Input(file), first), 'web_repair', [file.name, 'repaired.txt'], progress);
      file = new File([first.stopped?.bytes ?? new Uint8Array()], file.name);
    }
    // A decoding stopped once it has created its output, its name settled
    // (or at its first write): the rest of the text is not read.
    const stopsAtOnce = {
      stopped: null,
      empty: () => (stopsAtOnce.stopped = {}),
      write: () => (stopsAtOnce.stopped = {}),
    };
    const host = newHost(new Input(file), stopsAtOnce);
    const status = await drive(quelp, host, 'web_decode', [file.name], new Progress(file.size));
    postMessage({ type: 'named', nameLine: host.told.nameLine, outputName: host.told.outputName, status });
  } else {
    await decodeOrEncode(quelp, job);
  }
}

// The jobs in the order they came, each begun when the one before has
// ended: a run holds the module until it ends. The page's answers to what
// the worker asked of it are taken at once, as the run waits for them.
let jobs = quelpLoaded.then((quelp) => {
  postMessage({ type: 'ready', steps, facts: formatFacts(quelp), memory: memoryOf(quelp) });
  return quelp;
});
jobs.catch((error) => postMessage({ type: 'failed', reason: `the module could not be loaded: ${error}` }));

onmessage = async ({ data }) => {
  if (data.type === 'chunk' || data.type === 'made') return pageAnswered(data);
  // A name is shown at once, even while a run goes on.
  if (data.type === 'show') {
    const shown = shownName(await quelpLoaded, data.name);
    return postMessage({ type: 'shown', name: data.name, shown });
  }
  jobs = jobs.then(async (quelp) => {
    try {
      await work(quelp, data);
    } catch (error) {
      postMessage({ type: 'failed', reason: String(error?.message ?? error) });
    }
    return quelp;
  });
};
