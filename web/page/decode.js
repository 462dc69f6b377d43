// The Decode section: a file to decode, saving straight to a file, the
// repair.
'use strict';

function decodeFile(file, note = '') {
  // A run on the file chosen before would show its result under this
  // one's line, even while this one waits for where to be saved.
  if (job && job.kind === 'decode') cancel();
  $('decode-ask').hidden = true;
  $('decode-declined').hidden = true;
  const label = `Decoding ${file.name}`;
  showChosen('decode', file, note, (shown) => {
    if (job?.label !== label) return;
    job.label = `Decoding ${shown}`;
    $('busy-label').textContent = job.label;
  });
  askOrStart({ type: 'decode', file }, label, note);
}

// Starts a decoding, or where the user asked to save straight to a file,
// asks where first: the browser asks only when the user asks it to.
function askOrStart(message, label, note) {
  if (!canSaveToFile || !$('decode-direct').checked) return startJob('decode', message, label, note);
  lastJob.decode = { message, label, note };
  clearResult('decode');
  $('decode-ask').hidden = false;
  announce(`${message.file.name} chosen. Choose where to save it and decode: the button after this.`);
}

$('decode-ask-save').addEventListener('click', async () => {
  await runToFile('decode', $('decode-ask-save'));
  if (job) $('decode-ask').hidden = true;
});
$('decode-direct-again').addEventListener('click', () => runToFile('decode', $('decode-direct-again')));
$('decode-direct-line').hidden = !canSaveToFile;

// The text just decoded, made well-formed by quelp-encode --repair first.
$('decode-repair').addEventListener('click', () => {
  const last = lastJob.decode;
  if (!last || job) return;
  askOrStart({ ...last.message, repair: true }, `Repairing and decoding ${last.message.file.name}`, last.note);
});
