// The names a download is saved under, and the two fields that hold them.
'use strict';

// What Chromium makes of the name it is given: dots at either end go;
// separators, control and format characters and those no file system
// takes become "_", as do blanks and "~" at either end. A name with
// nothing left is null: the browser would save it under a made-up name.
const REPLACED = /["*/:<>?\\|\p{Cc}\p{Cf}\uFFFE\uFFFF]/u;
const NOT_AT_ENDS = /[\p{White_Space}~]/u;
function chromiumSavedName(name) {
  const characters = [...name.replace(/^\.+|\.+$/g, '')];
  if (characters.length === 0) return null;
  return characters
    .map((c, i) => (REPLACED.test(c) || ((i === 0 || i === characters.length - 1) && NOT_AT_ENDS.test(c)) ? '_' : c))
    .join('');
}

// Firefox (Gecko) saves the name Chromium's rule makes with its own on
// top, as tried: a line or paragraph separator goes, any other blank but
// the ideographic one is a space, blanks in a row are one, and the blanks
// after the last dot go (it takes them for the extension's).
const IN_GECKO = / Gecko\/\d/.test(navigator.userAgent);
function geckoSavedName(name) {
  const saved = chromiumSavedName(name);
  if (saved === null) return null;
  const spaced = saved
    .replace(/[\u2028\u2029]/g, '')
    .replace(/[^\P{Zs}\u3000]/gu, ' ')
    .replace(/ {2,}/g, ' ');
  const dot = spaced.lastIndexOf('.');
  return dot < 0 ? spaced : spaced.slice(0, dot + 1) + spaced.slice(dot + 1).replaceAll(' ', '');
}

// The name the browser saves a download given `name` under.
const savedName = IN_GECKO ? geckoSavedName : chromiumSavedName;
const CHANGED_WORDS = IN_GECKO ? ', blanks in a row are one, and blanks after the last dot go' : '';

const saveNameField = (kind) => $(kind === 'decode' ? 'decode-name' : 'encode-save-name');
const saveNameNote = (kind) => $(kind === 'decode' ? 'decode-name-note' : 'encode-save-name-note');

// The note under a name as typed: what the browser will change. It is
// shown as the name is typed, so that nothing moves when the name is left
// for the button.
function noteSavedName(kind) {
  const field = saveNameField(kind);
  const note = saveNameNote(kind);
  // Left already as the name saved: the note on it stays.
  if (field.value !== '' && field.value === field.dataset.saved) return field.value;
  const saved = savedName(field.value);
  field.dataset.saved = saved ?? '';
  note.classList.toggle('error', saved === null);
  if (saved === null) note.textContent = 'Type a name to save the file under.';
  else if (saved !== field.value)
    note.textContent = `Characters that browsers don't save in a name (such as ? * : " < > | / \\, or a blank or ~ at either end) become "_", and dots at either end go${CHANGED_WORDS}: the file is saved as this name shows once you leave it.`;
  else note.textContent = '';
  return saved;
}

// The name shown is the name saved: once left, the field holds it.
function showSavedName(kind) {
  const field = saveNameField(kind);
  const saved = noteSavedName(kind);
  if (saved !== null && saved !== field.value) field.value = saved;
  return saved;
}

function offerName(kind, name) {
  delete saveNameField(kind).dataset.saved;
  saveNameField(kind).value = name;
  showSavedName(kind);
}

for (const kind of ['decode', 'encode']) {
  saveNameField(kind).addEventListener('input', () => noteSavedName(kind));
  saveNameField(kind).addEventListener('change', () => showSavedName(kind));
}
