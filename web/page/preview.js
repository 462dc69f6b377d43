// The preview of what was decoded: an image the browser can show, the
// first lines of a text, or the first bytes in hexadecimal.
'use strict';

const PREVIEW_LINES = 12;
const HEX_BYTES = 256;

function hexOf(head) {
  const lines = [];
  for (let at = 0; at < Math.min(head.length, HEX_BYTES); at += 16) {
    const row = head.subarray(at, at + 16);
    const hex = Array.from(row, (b) => b.toString(16).padStart(2, '0')).join(' ');
    const shown = Array.from(row, (b) => (b >= 0x20 && b < 0x7f ? String.fromCharCode(b) : '.')).join('');
    lines.push(`${at.toString(16).padStart(4, '0')}  ${hex.padEnd(47)}  ${shown}`);
  }
  return lines.join('\n');
}

// `url` is where the browser can read the whole decoded file, for an image.
function showPreview(head, outputSize, url) {
  const said = $('decode-kind');
  const shown = $('decode-text');
  const picture = $('decode-image');
  $('decode-preview').hidden = false;
  picture.hidden = true;
  picture.removeAttribute('src');
  shown.classList.remove('hex');
  if (outputSize === 0) {
    said.textContent = 'It is empty: the text stood for no bytes at all.';
    shown.hidden = true;
    return;
  }
  const { kind, image, text } = kindOf(head, outputSize > head.length);
  said.textContent = kind ? `It looks like ${kind}.` : 'Its first bytes are of no kind of file this page knows.';
  shown.hidden = false;
  if (text !== undefined) {
    shown.textContent = text.replace(/\0+$/, '').split(/\r?\n/).slice(0, PREVIEW_LINES).join('\n');
    said.textContent += ' Its first lines:';
  } else {
    shown.textContent = hexOf(head);
    shown.classList.add('hex');
    said.textContent += ` Its first ${Math.min(head.length, HEX_BYTES)} bytes:`;
  }
  if (!image || !url) return;
  picture.onload = () => {
    const { naturalWidth: width, naturalHeight: height } = picture;
    picture.hidden = false;
    shown.hidden = true;
    // A small image, an icon say, is shown larger, its pixels kept sharp;
    // any other keeps its own size, made smaller to fit, in proportion.
    const scale = Math.max(1, Math.floor(96 / Math.max(width, height, 1)));
    picture.style.width = scale > 1 ? `${width * scale}px` : '';
    said.textContent = `It looks like ${kind}, ${width} × ${height}:`;
    picture.alt = `The decoded image, ${width} by ${height} pixels`;
  };
  picture.src = url;
}

function hidePreview() {
  $('decode-preview').hidden = true;
  $('decode-image').removeAttribute('src');
}
