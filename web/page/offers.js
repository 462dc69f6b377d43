// What each side offers: the result's Blob, as a download by its object
// URL, or the run again written straight to a file the user chooses. The
// browser holds a Blob while a URL of it lives: each is let go as soon as
// a new run starts, and when the page goes.
'use strict';

const offered = { decode: null, encode: null }; // { url, download } of each side's result
const canSaveToFile = typeof window.showSaveFilePicker === 'function';

// Offers `blob` (a Blob or File): its URL, for the download or the preview.
function offerBlob(kind, blob, download) {
  letGo(kind);
  offered[kind] = { url: URL.createObjectURL(blob), download };
  return offered[kind].url;
}

function letGo(kind) {
  if (!offered[kind]) return;
  URL.revokeObjectURL(offered[kind].url);
  offered[kind] = null;
  promptCollection();
}

// The browser frees a Blob's bytes only once the script's last reference to
// it is collected, and it collects when the script's own memory grows,
// which a Blob's bytes, held apart, don't count in: a result let go would
// hold its room until much later, and the next large result find none
// ("could not hold"). Memory made and dropped at once prompts the
// collection.
const PROMPT_BYTES = 32 << 20;
function promptCollection() {
  for (let i = 0; i < 4; i += 1) new Uint8Array(PROMPT_BYTES)[0] = 1;
}

window.addEventListener('pagehide', () => ['decode', 'encode'].forEach(letGo));

// Enter in the name, or Enter or Space on the button, saves.
for (const kind of ['decode', 'encode']) {
  $(`${kind}-offer`).addEventListener('submit', (event) => {
    event.preventDefault();
    if (!offered[kind]?.download) return;
    if (showSavedName(kind) === null) return saveNameField(kind).focus();
    const link = Object.assign(document.createElement('a'), {
      href: offered[kind].url,
      download: saveNameField(kind).value,
    });
    link.click();
  });
}

// Asks where to save: the file's handle, or null where the user declines,
// and a word under `button` says so.
async function askWhereToSave(kind, button, suggested) {
  const note = $(`${kind}-declined`);
  note.hidden = true;
  try {
    return await window.showSaveFilePicker({ suggestedName: suggested || undefined });
  } catch {
    button.after(note);
    note.hidden = false;
    announce(note.textContent);
    button.focus();
    return null;
  }
}
