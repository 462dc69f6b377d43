// The Decode section: the file chosen or dropped, saving straight to a
// file, the repair, and the download.
'use strict';

// A file's own name as the page shows it, by the rule quelp's messages
// show the names inside a file by (an invisible character or one that
// would turn the line round is "?"), which the module knows: asked before
// the run is, and answered before it starts. `shown` takes it.
let chosenCount = 0;
function showChosen(kind, file, note, shown) {
  const line = $(`${kind}-chosen`);
  const count = String((chosenCount += 1));
  line.dataset.chosen = count;
  // The size is taken now, as the file is then: a file changed or removed
  // after it was chosen can't be read, rather than reading as empty.
  const size = sizeText(file.size);
  line.textContent = `${size}${note}`;
  askWorker({ type: 'show', name: file.name }, 'shown').then((answer) => {
    if (line.dataset.chosen !== count || answer === null) return;
    line.textContent = `${answer.shown}: ${size}${note}`;
    shown(answer.shown);
  });
}

// What the page says of a file taken from several dropped at once.
function droppedNote(count) {
  return count > 1
    ? ` (the first of the ${count} files dropped: the other ${count - 1} were left, as the page takes one file at a time; drop or choose them one by one)`
    : '';
}

// The file input names the file taken, whichever way it came, by a copy
// of its own: a file then chosen again through the input (the same file,
// once changed, or after a cancel) is a change of the input, and is taken
// anew.
function showInInput(input, file) {
  const transfer = new DataTransfer();
  transfer.items.add(new File([file], file.name, { type: file.type, lastModified: file.lastModified }));
  input.files = transfer.files;
}

function decodeFile(file, note = '') {
  // A run on the file chosen before would show its result under this
  // one's line, even while this one waits for where to be saved.
  if (job && job.kind === 'decode') cancel();
  showInInput($('decode-file'), file);
  $('decode-ask').hidden = true;
  $('decode-declined').hidden = true;
  const label = `Decoding ${file.name}`;
  showChosen('decode', file, note, (shown) => {
    if (!job || job.label !== label) return;
    job.label = `Decoding ${shown}`;
    $('busy-label').textContent = job.label;
  });
  askOrStart({ type: 'decode', file }, label, note);
}

// Starts a decoding, or where the user asked to save straight to a file,
// asks where first: the browser asks only when the user asks it to.
function askOrStart(message, label, note) {
  if (canSaveToFile && $('decode-direct').checked) {
    lastJob.decode = { message, label, note };
    clearResult('decode');
    $('decode-ask').hidden = false;
    announce(`${message.file.name} chosen. Choose where to save it and decode: the button after this.`);
    return;
  }
  startJob('decode', message, label, note);
}

$('decode-ask-save').addEventListener('click', async () => {
  await runToFile('decode', $('decode-ask-save'));
  if (job) $('decode-ask').hidden = true;
});
$('decode-direct-again').addEventListener('click', () => runToFile('decode', $('decode-direct-again')));

// The text just decoded, made well-formed by quelp-encode --repair first.
$('decode-repair').addEventListener('click', () => {
  const last = lastJob.decode;
  if (!last || job) return;
  askOrStart({ ...last.message, repair: true }, `Repairing and decoding ${last.message.file.name}`, last.note);
});

$('decode-file').addEventListener('change', () => {
  const file = $('decode-file').files[0];
  if (file) decodeFile(file);
});
if (canSaveToFile) $('decode-direct-line').hidden = false;

// Dropping files on a section works like choosing the first there.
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
    if (!files[0]) return;
    if (kind === 'decode') decodeFile(files[0], droppedNote(files.length));
    else chooseToEncode(files[0], droppedNote(files.length));
  });
}
// A file dropped beside the sections is not opened by the browser in place
// of the page.
window.addEventListener('dragover', (event) => event.preventDefault());
window.addEventListener('drop', (event) => event.preventDefault());

for (const kind of ['decode', 'encode']) {
  saveNameField(kind).addEventListener('input', () => noteSavedName(kind));
  saveNameField(kind).addEventListener('change', () => showSavedName(kind));
  $(`${kind}-offer`).addEventListener('submit', (event) => {
    event.preventDefault();
    saveOffered(kind);
  });
}
