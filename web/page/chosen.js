// The file chosen, or dropped, on either side: its line under the picker,
// and the picker's label, which names it.
'use strict';

// The line names the file by the rule quelp's messages show names by (an
// invisible character, or one that would turn the line round, is "?"),
// which the module knows: asked before the run is, so answered before it
// starts; `shown` takes it too. The size is taken now, as the file is
// then: a file changed or removed since can't be read, rather than read
// as empty.
let chosenCount = 0;
function showChosen(kind, file, note, shown) {
  const line = $(`${kind}-chosen`);
  const count = String((chosenCount += 1));
  line.dataset.chosen = count;
  line.textContent = `${sizeText(file.size)}${note}`;
  $(`${kind}-picked`).textContent = '';
  askWorker({ type: 'show', name: file.name }, 'shown').then((answer) => {
    if (line.dataset.chosen !== count || answer === null) return;
    line.textContent = `${answer.shown}: ${line.textContent}`;
    $(`${kind}-picked`).textContent = answer.shown;
    shown(answer.shown);
  });
}

for (const kind of ['decode', 'encode']) {
  const take = (file, note = '') => (kind === 'decode' ? decodeFile(file, note) : chooseToEncode(file, note));
  // The picker, emptied once it has given its file, takes the same file
  // again (after a cancel, say); its label names the file taken.
  const picker = $(`${kind}-file`);
  picker.addEventListener('change', () => {
    const file = picker.files[0];
    picker.value = '';
    if (file) take(file);
  });
  // Files dropped on a section: the first is taken there, and the others
  // left, which the page says.
  const section = $(kind);
  section.addEventListener('dragover', (event) => {
    event.preventDefault();
    section.classList.add('drop');
  });
  section.addEventListener('dragleave', () => section.classList.remove('drop'));
  section.addEventListener('drop', (event) => {
    event.preventDefault();
    section.classList.remove('drop');
    const { length, 0: first } = event.dataTransfer.files;
    if (!first) return;
    const left = ` (the first of the ${length} files dropped: the other ${length - 1} were left, as the page takes one file at a time; drop or choose them one by one)`;
    take(first, length > 1 ? left : '');
  });
}
// A file dropped beside the sections is not opened in place of the page.
window.addEventListener('dragover', (event) => event.preventDefault());
window.addEventListener('drop', (event) => event.preventDefault());
