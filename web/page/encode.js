// The Encode section: a file to encode, the choices, and quelp-encode's
// own check of the name line as it is typed.
'use strict';

let toEncode = null; // { file, shown: its name as shown }

function chooseToEncode(file, note = '') {
  // A run on the file chosen before would show its result as this one's.
  if (job && job.kind === 'encode') cancel();
  toEncode = { file, shown: file.name };
  // The name line is the file's name, as shown once the module says (in a
  // moment); the user may change it.
  $('encode-name').value = file.name;
  showChosen('encode', file, note, (shown) => {
    if (toEncode?.file !== file) return;
    toEncode.shown = shown;
    if ($('encode-name').value === file.name) $('encode-name').value = shown;
    checkName();
    // No run follows at once to say it with, as on the Decode side: the
    // files left when more were dropped are said now.
    if (note) announce(`${shown} chosen${note}.`);
  });
  $('encode-start').disabled = false;
  clearResult('encode');
}

// The widths quelp-encode takes, and its own, as its module says.
function showFacts() {
  const width = $('encode-width');
  [width.min, width.max] = [facts.shortestWidth, facts.longestWidth];
  if (!width.dataset.set) width.value = facts.defaultWidth;
  $('encode-widths').textContent = `${facts.shortestWidth} to ${facts.longestWidth}`;
  $('encode-default-width').textContent = facts.defaultWidth;
}
$('encode-width').addEventListener('input', () => ($('encode-width').dataset.set = 'yes'));

// The check's note is spoken once the name typed has settled, where it
// changed, and otherwise with the result, once: a note already spoken for
// the name line encoded is not said again with it.
const SETTLED_MS = 1000;
let lastCheck = null; // { nameLine, status }: the check's last word
let nameTyped = false;
let noteTimer = null;
let noteSaid = null; // { nameLine, words }: the note spoken last
function checkName() {
  if (!job && document.body.dataset.ready === 'yes')
    worker.postMessage({ type: 'check', nameLine: $('encode-name').value });
}
const nameRefused = (nameLine) => lastCheck?.nameLine === nameLine && lastCheck.status !== 0;

function showNameNote({ nameLine, status, stderr }) {
  lastCheck = { nameLine, status };
  if (nameLine !== $('encode-name').value) return;
  const note = $('encode-name-note');
  const words = stderr.trimEnd();
  if (nameTyped && words && words !== noteSaid?.words) {
    noteTimer = setTimeout(() => {
      if ($('encode-name').value !== nameLine || job) return;
      noteSaid = { nameLine, words };
      announce(words);
    }, SETTLED_MS);
  }
  nameTyped = false;
  note.textContent = words;
  note.classList.toggle('error', status !== 0);
}

// Of the note said once: what the result says, less that note if it was
// spoken for the very name line encoded.
function notSaidAgain(said) {
  if (!noteSaid || noteSaid.nameLine !== lastJob.encode?.message.nameLine || !said.includes(noteSaid.words))
    return said;
  return said.replace(noteSaid.words, '').trim();
}

$('encode-name').addEventListener('input', () => {
  clearTimeout(noteTimer);
  nameTyped = true;
  checkName();
});
// A result made with other choices is not this one's: it goes, and so does
// the run going on, whose text would have the choices before.
for (const id of ['encode-name', 'encode-width', 'encode-crlf', 'encode-lf', 'encode-exact']) {
  $(id).addEventListener('input', () => {
    if (job && job.kind === 'encode')
      cancel('Cancelled: the choices changed while the text was made. Press Encode for text made with them.');
    else clearResult('encode');
  });
}

$('encode-form').addEventListener('submit', (event) => {
  event.preventDefault();
  // An encoding going on is of these very choices (a change of any cancels
  // it): a second press, as a double click makes, starts it over no more.
  if (!toEncode || job?.kind === 'encode') return;
  clearTimeout(noteTimer);
  const width = Number($('encode-width').value);
  if (!Number.isInteger(width) || width < facts.shortestWidth || width > facts.longestWidth) {
    const words = `The line width must be a whole number from ${facts.shortestWidth} to ${facts.longestWidth}.`;
    showResult('encode', { type: 'done', status: 1, stdout: '', stderr: words });
    $('encode-width').focus();
    return;
  }
  const { file, shown } = toEncode;
  const nameLine = $('encode-name').value;
  // The text is offered under the input's own name with ".txt" added, never
  // the input's own name (see the page's words beside it).
  const message = { type: 'encode', file, nameLine, outputName: `${file.name}.txt`, width };
  Object.assign(message, { lf: $('encode-lf').checked, exact: $('encode-exact').checked });
  startJob('encode', message, `Encoding ${shown}`);
});
$('encode-direct-again').addEventListener('click', () => runToFile('encode', $('encode-direct-again')));
