// A run's end, shown under its file and spoken: the programs' own words,
// a sentence beside them for someone who has never used them (the page's
// #sentences, by what failed or came of it), and what the run made.
'use strict';

const sentence = (key) => $(`why-${key}`)?.textContent.replace(/\s+/g, ' ').trim() ?? '';

function clearResult(kind) {
  $(`${kind}-result`).hidden = true;
  $(`${kind}-declined`).hidden = true;
  if (kind === 'decode') {
    $('decode-warning').hidden = true;
    hidePreview();
  }
  letGo(kind);
}

// What the run's end says, whether it failed, and the key of the sentence
// beside it.
function endWords(kind, message) {
  const what = kind === 'decode' ? 'decoded file' : 'text';
  if (message.cancelled) return { said: message.reason, failed: false };
  if (message.type === 'failed') return { said: `The page could not run quelp: ${message.reason}.`, failed: true };
  if (message.type === 'too-big') {
    const said =
      message.kept === null
        ? `Stopped: the ${what} is larger than ${exactSize(message.most)}, more than this browser can hold for a download.`
        : `Stopped: this browser could not hold ${sizeText(message.kept)} of the ${what} for a download: a private window holds less than others.`;
    return { said: `${said} Nothing was saved.`, failed: true, why: canSaveToFile ? 'too-big-here' : 'too-big' };
  }
  // A repair's word on what it mended comes before the decoding's.
  let said = ((message.repaired ?? '') + message.stdout + message.stderr).trimEnd();
  if (message.writeError)
    said += `\nThe file could not be written: ${message.writeError.replace(/\.$/, '')}. It is left as it was.`;
  if (message.status !== 0 || message.writeError) return { said, failed: true, why: `${kind}-${message.failure}` };
  // quelp-encode says nothing when the text decodes back to the very bytes.
  if (kind === 'encode')
    return { said, failed: false, why: said === '' ? 'encode-exact' : message.padding?.count > 0 && 'encode-padding' };
  return { said, failed: false };
}

// `note` is what the page says of the file chosen (files left when more
// were dropped), spoken with the result.
function showResult(kind, message, { saveTo = null, note = '' } = {}) {
  const result = $(`${kind}-result`);
  const offer = $(`${kind}-offer`);
  clearResult(kind);
  const { said, failed, why } = endWords(kind, message);
  const explained = why ? sentence(why) : '';
  result.hidden = false;
  result.classList.toggle('error', failed);
  $(`${kind}-message`).textContent = said;
  $(`${kind}-explain`).textContent = explained;
  $(`${kind}-explain`).hidden = !explained;
  $(`${kind}-direct-again`).hidden = why !== 'too-big-here';
  document.body.dataset.state = message.cancelled ? 'cancelled' : failed ? 'error' : `${kind}d`;
  // The damage quelp saw in the text, above the result: its own words,
  // and the repair where quelp-encode can make one.
  let warning = '';
  if (kind === 'decode' && message.damage) {
    $('decode-damage').textContent = message.damage.sentence;
    $('decode-mend').hidden = !message.damage.mendable;
    $('decode-warning').hidden = false;
    warning = $('decode-damage-line').textContent;
  }
  const spoken = [note, warning, kind === 'encode' ? notSaidAgain(said) : said, explained];
  offer.hidden = failed || message.cancelled || !message.outputName;
  if (!offer.hidden) {
    $(`${kind}-size`).textContent = sizeText(message.outputSize) + (saveTo ? `, saved to ${saveTo.name}` : '');
    $(`${kind}-saving`).hidden = Boolean(saveTo);
    if (!saveTo) offerName(kind, message.outputName);
    spoken.push(offer.querySelector('p').textContent);
    showOutput(kind, message, saveTo);
  }
  announce(spoken.filter(Boolean).join(' '));
}

async function showOutput(kind, message, saveTo) {
  let url = saveTo ? null : offerBlob(kind, message.output, true);
  if (kind !== 'decode') return;
  // An image is previewed from the file saved, once its writing is done.
  if (saveTo && message.outputSize > 0 && kindOf(message.head, true).image)
    url = offerBlob(kind, await saveTo.getFile(), false);
  showPreview(message.head, message.outputSize, url);
}
