// The Encode section: the file chosen or dropped, the choices, the name
// line's live check, and the download.
'use strict';

let toEncode = null;
let toEncodeShown = null; // its name as shown

function chooseToEncode(file, note = '') {
  // A run on the file chosen before would show its result as this one's.
  if (job && job.kind === 'encode') cancel();
  toEncode = file;
  toEncodeShown = null;
  showInInput($('encode-file'), file);
  $('encode-name').value = '';
  showChosen('encode', file, note, (shown) => {
    // The name line is the file's name as shown; the user may change it.
    if (toEncode !== file) return;
    toEncodeShown = shown;
    if ($('encode-name').value === '') {
      $('encode-name').value = shown;
      checkName();
    }
  });
  $('encode-start').disabled = false;
  clearResult('encode');
}

$('encode-file').addEventListener('change', () => {
  const file = $('encode-file').files[0];
  if (file) chooseToEncode(file);
});

// The widths quelp-encode takes, and the one it takes by default, as its
// module says.
function showFacts() {
  const width = $('encode-width');
  width.min = facts.shortestWidth;
  width.max = facts.longestWidth;
  if (!width.dataset.set) width.value = facts.defaultWidth;
  $('encode-widths').textContent = `${facts.shortestWidth} to ${facts.longestWidth}`;
  $('encode-default-width').textContent = facts.defaultWidth;
}
$('encode-width').addEventListener('input', () => {
  $('encode-width').dataset.set = 'yes';
});

// quelp-encode's own check of the name line, as it is typed: its note is
// spoken as it changes while typing, and otherwise with the result.
let nameTyped = false;
function checkName() {
  if (!job && document.body.dataset.ready === 'yes')
    worker.postMessage({ type: 'check', nameLine: $('encode-name').value });
}

function showNameNote(message) {
  if (message.nameLine !== $('encode-name').value) return;
  const note = $('encode-name-note');
  const words = message.stderr.trimEnd();
  const changed = note.textContent !== words;
  note.textContent = words;
  note.classList.toggle('error', message.status !== 0);
  if (nameTyped && changed && words) announce(words);
  nameTyped = false;
}

$('encode-name').addEventListener('input', () => {
  nameTyped = true;
  checkName();
});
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
const textName = (name) => `${name}.txt`;

$('encode-form').addEventListener('submit', (event) => {
  event.preventDefault();
  if (!toEncode) return;
  const width = Number($('encode-width').value);
  if (!Number.isInteger(width) || width < facts.shortestWidth || width > facts.longestWidth) {
    showResult('encode', {
      type: 'done',
      status: 1,
      stdout: '',
      stderr: `The line width must be a whole number from ${facts.shortestWidth} to ${facts.longestWidth}.`,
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
    `Encoding ${toEncodeShown ?? toEncode.name}`,
  );
});
$('encode-direct-again').addEventListener('click', () => runToFile('encode', $('encode-direct-again')));
