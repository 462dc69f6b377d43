// The page's half of the worker (web/worker/loop.js says what they tell
// each other): starts it from its source in the page, and reads the file
// for it where it can't read the file itself (WebKit, the page opened from
// disk), handing each chunk over, its buffer moved. The page opened with
// the hash #words runs the module with its word steps, as a browser without
// WebAssembly's vectors does (the tests' one option).
'use strict';

// A new worker, which hands every message but its reads to `heard`, and
// says so when it stops of itself ({type: 'failed'}). A run can be stopped
// only by ending its worker (terminate) and starting another.
function startWorker(heard) {
  const source = document.getElementById('worker-source').textContent;
  const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  const worker = new Worker(url, { name: location.hash === '#words' ? 'words' : '' });
  URL.revokeObjectURL(url);
  worker.onmessage = ({ data }) => {
    if (data.type !== 'read') return heard(data);
    const { id, file, start, end } = data;
    file
      .slice(start, end)
      .arrayBuffer()
      .then(
        (buffer) => worker.postMessage({ type: 'chunk', id, buffer }, [buffer]),
        () => worker.postMessage({ type: 'chunk', id, buffer: null }),
      );
  };
  worker.onerror = (event) => {
    event.preventDefault();
    heard({ type: 'failed', reason: event.message || 'the worker stopped' });
  };
  return worker;
}
