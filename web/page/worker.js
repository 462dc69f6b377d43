// (Stand-in until the worker's own page half lands: starts the worker,
// and answers for it what it does not answer yet.)
'use strict';

function startWorker(onMessage) {
  const source = document.getElementById('worker-source').textContent;
  const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  const worker = new Worker(url, { name: typeof window.quelpWorkerName === 'string' ? window.quelpWorkerName : '' });
  URL.revokeObjectURL(url);
  worker.onmessage = (event) => {
    const message = event.data;
    if (message.type === 'ready' && message.widths)
      message.facts = { shortestWidth: message.widths[0], longestWidth: message.widths[1], defaultWidth: 76 };
    onMessage(message);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    onMessage({ type: 'failed', reason: event.message || 'the worker stopped' });
  };
  const post = worker.postMessage.bind(worker);
  let queue = Promise.resolve();
  worker.postMessage = (message) => {
    if (message.type === 'show') {
      queue = queue.then(() => onMessage({ type: 'shown', name: message.name, shown: message.name }));
    } else if (message.type === 'name') {
      queue = queue.then(async () => {
        const bytes = new Uint8Array(await message.file.slice(0, 400).arrayBuffer());
        let end = bytes.findIndex((b) => b === 0x0a || b === 0x0d || b === 0x1a || b === 0);
        if (end < 0) end = bytes.length;
        onMessage({
          type: 'named',
          nameLine: new TextDecoder().decode(bytes.subarray(0, end)).replace(/^.*[\\/]/, ''),
        });
      });
    } else post(message);
  };
  return worker;
}
