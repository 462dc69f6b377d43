// A run's end, shown under its file and spoken: the programs' own words,
// a sentence beside them for someone who has never used them, and what
// the run made.
'use strict';

// By what the run says failed: one of the platform's calls (the input's
// open or read, the output's creation), or in an encoding the name line.
const READ_FAILED =
  'The browser could not read the file: it may have been moved, changed ' +
  'or removed since you chose it. Choose it again.';
const EXPLANATIONS = {
  'decode:create':
    'The first line of this file, which names the file it decodes to, ' +
    'is empty or names no file (only folders, or "." or ".."). Is it an encoded file?',
  'decode:read': READ_FAILED,
  'decode:open': 'The browser could not open the file. Choose it again.',
  'encode:read': READ_FAILED,
  'encode:name': 'Change the name line: quelp could not make a file of this name.',
};
const PADDING_EXPLAINED =
  'The decoded file will be this file with those zero bytes at its end: most programs and ' +
  'files (programs, archives, images) ignore them; a file whose exact length matters may not. ' +
  'Check "Exact length or nothing" to get no text rather than that.';

function clearResult(kind) {
  $(`${kind}-result`).hidden = true;
  $(`${kind}-declined`).hidden = true;
  if (kind === 'decode') {
    $('decode-warning').hidden = true;
    hidePreview();
  }
  letGo(kind);
}

// What the run's end says, whether it failed, and the sentence beside it.
function endWords(kind, message) {
  const what = kind === 'decode' ? 'decoded file' : 'text';
  if (message.cancelled) return { said: message.reason, failed: false, sentence: '' };
  if (message.type === 'failed') return { said: `The page could not run quelp: ${message.reason}.`, failed: true };
  if (message.type === 'too-big') {
    const said =
      message.kept === null
        ? `Stopped: the ${what} is larger than ${exactSize(message.most)}, ` +
          'more than this browser can hold for a download. Nothing was saved.'
        : `Stopped: this browser could not hold ${sizeText(message.kept)} of the ${what} for a download: ` +
          'a private window holds less than others. Nothing was saved.';
    const sentence = canSaveToFile
      ? 'This browser can write it straight to a file as it is made, of any size: choose where below.'
      : 'Chrome, Edge and other Chromium browsers can save a file of any size: open this page in one of them.';
    return { said, failed: true, sentence };
  }
  // A repair's word on what it mended comes before the decoding's.
  let said = ((message.repaired ?? '') + message.stdout + message.stderr).trimEnd();
  let failed = message.status !== 0;
  if (message.writeError) {
    said += `\nThe file could not be written: ${message.writeError.replace(/\.$/, '')}. It is left as it was.`;
    failed = true;
  }
  let sentence = (failed && EXPLANATIONS[`${kind}:${message.failure}`]) || '';
  if (!failed && kind === 'encode') {
    // quelp-encode says nothing when the text decodes back to the very bytes.
    if (said === '') sentence = 'The text decodes back to exactly this file.';
    else if (message.padding && message.padding.count > 0) sentence = PADDING_EXPLAINED;
  }
  return { said, failed, sentence };
}

// `note` is what the page says of the file chosen (files left when more
// were dropped), spoken with the result.
function showResult(kind, message, { saveTo = null, note = '' } = {}) {
  const result = $(`${kind}-result`);
  const offer = $(`${kind}-offer`);
  const explainLine = $(`${kind}-explain`);
  clearResult(kind);
  result.hidden = false;
  offer.hidden = true;
  const { said, failed, sentence } = endWords(kind, message);
  $(`${kind}-message`).textContent = said;
  result.classList.toggle('error', failed);
  explainLine.textContent = sentence;
  explainLine.hidden = !sentence;
  $(`${kind}-direct-again`).hidden = !(message.type === 'too-big' && canSaveToFile);
  document.body.dataset.state = message.cancelled
    ? 'cancelled'
    : failed
      ? 'error'
      : kind === 'decode'
        ? 'decoded'
        : 'encoded';
  // The damage quelp saw in the text, above the result: its own words,
  // and the repair where quelp-encode can make one.
  let warning = '';
  if (kind === 'decode' && message.damage) {
    $('decode-damage').textContent = message.damage.sentence;
    $('decode-mend').hidden = !message.damage.mendable;
    $('decode-warning').hidden = false;
    warning = $('decode-damage-line').textContent;
  }
  let spoken = [note, warning, said, sentence].filter(Boolean).join(' ');
  if (!failed && !message.cancelled && message.outputName !== null && message.outputName !== undefined) {
    $(`${kind}-size`).textContent = sizeText(message.outputSize) + (saveTo ? `, saved to ${saveTo.name}` : '');
    $(`${kind}-saving`).hidden = Boolean(saveTo);
    if (!saveTo) offerName(kind, message.outputName);
    offer.hidden = false;
    spoken += ` ${offer.querySelector('p').textContent}`;
    showOutput(kind, message, saveTo);
  }
  announce(spoken);
}

async function showOutput(kind, message, saveTo) {
  let url = null;
  if (!saveTo) url = offerBlob(kind, message.output, true);
  if (kind !== 'decode') return;
  // The image previewed from the file saved, once its writing is done.
  if (saveTo && message.outputSize > 0 && kindOf(message.head, true).image)
    url = offerBlob(kind, await saveTo.getFile(), false);
  showPreview(message.head, message.outputSize, url);
}
