// The page's half of the worker (web/worker/loop.js says what they tell
// each other): starts it from its source in the page, makes the Blob parts
// of its downloads, and reads the file for it where it can't read the file
// itself (WebKit, the page opened from disk), handing each chunk over, its
// buffer moved. The page opened with
// the hash #words runs the module with its word steps, as a browser without
// WebAssembly's vectors does (the tests' one option).
'use strict';

// A part of a download, made for the worker (web/worker/output.js). The
// browser makes room for Blobs at its own pace, and makes a Blob it has no
// room for all the same, broken, saying so only when it is read (past some
// 500 MiB made in a burst): a byte of each part is read back, and a broken
// one made again after a wait, twice as long each time, for some 6 s in
// all; null if it never is held.
async function heldPart(bytes) {
  for (let wait = 25; wait <= 3200; wait *= 2) {
    const part = new Blob([bytes]);
    if (
      await part
        .slice(0, 1)
        .arrayBuffer()
        .then(
          () => true,
          () => false,
        )
    )
      return part;
    await new Promise((resolve) => setTimeout(resolve, wait));
  }
  return null;
}

// What the page does for the worker: a read of the file, or a part made.
function serve(worker, { type, id, file, start, end, buffer, size }) {
  if (type === 'read') {
    file
      .slice(start, end)
      .arrayBuffer()
      .then(
        (read) => worker.postMessage({ type: 'chunk', id, buffer: read }, [read]),
        () => worker.postMessage({ type: 'chunk', id, buffer: null }),
      );
  } else {
    heldPart(new Uint8Array(buffer, 0, size)).then((part) =>
      worker.postMessage({ type: 'made', id, part, buffer }, [buffer]),
    );
  }
}

// A new worker, which hands every message but those it asks the page to
// serve to `heard`, and says so when it stops of itself ({type: 'failed'}).
// A run can be stopped only by ending its worker (terminate) and starting
// another.
function startWorker(heard) {
  const source = document.getElementById('worker-source').textContent;
  const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  const worker = new Worker(url, { name: location.hash === '#words' ? 'words' : '' });
  URL.revokeObjectURL(url);
  worker.onmessage = ({ data }) => (data.type === 'read' || data.type === 'part' ? serve(worker, data) : heard(data));
  worker.onerror = (event) => {
    event.preventDefault();
    heard({ type: 'failed', reason: event.message || 'the worker stopped' });
  };
  return worker;
}
