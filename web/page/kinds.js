// What kind of file a decoded file looks like, from its first bytes, and
// its first bytes as text, for the preview.
'use strict';

// Kinds told by their first bytes.
const MAGIC_KINDS = [
  [[0x4d, 0x5a], 'a DOS or Windows program (MZ)'],
  [[0x50, 0x4b, 0x03, 0x04], 'a ZIP archive'],
  [[0x60, 0xea], 'an ARJ archive'],
  [[0x47, 0x49, 0x46, 0x38], 'a GIF image', true],
  [[0x42, 0x4d], 'a BMP image', true],
  [[0x89, 0x50, 0x4e, 0x47], 'a PNG image', true],
  [[0xff, 0xd8, 0xff], 'a JPEG image', true],
  [[0x00, 0x00, 0x01, 0x00], 'an icon (ICO)', true],
];

// Code page 437's characters from 0x80 up, for text from DOS.
const CP437 =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

const ESCAPE = 0x1b;
// Bytes a text holds besides printable ones: tab, LF, form feed, CR, and
// the 0x1A that ends a DOS text; ANSI art holds escapes too.
const isTextByte = (b) => b >= 0x20 || b === 9 || b === 10 || b === 12 || b === 13 || b === 0x1a || b === ESCAPE;

// The bytes as UTF-8, or null. Where the file goes on past them (`cut`), a
// character cut at their end is left for the rest (a stream's decoding).
function utf8Text(bytes, cut) {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes, { stream: cut });
  } catch {
    return null;
  }
}

const cp437Text = (bytes) => Array.from(bytes, (b) => (b < 0x80 ? String.fromCharCode(b) : CP437[b - 0x80])).join('');

// The kind of the file whose first bytes are `head` (all of it where `cut`
// is false): { kind, image, text }, `text` the characters to show where it
// is text, `image` where the browser can show it as one. A decoded file may
// end in zero bytes (the encoding's whole groups): text is judged without
// them.
function kindOf(head, cut) {
  let end = head.length;
  while (!cut && end > 0 && head[end - 1] === 0) end -= 1;
  const body = head.subarray(0, end);
  const textual = end > 0 && body.every(isTextByte);
  // Two letters are a program's or a BMP's mark only where binary bytes
  // follow them: "MZ is..." or "BMX bikes" is text.
  for (const [magic, kind, image] of MAGIC_KINDS) {
    if (magic.every((byte, i) => head[i] === byte) && !(textual && magic.length === 2)) return { kind, image };
  }
  // LZH: "-lh5-" and the like at offset 2; ARC: 0x1A and a method byte.
  if (head.length > 6 && head[2] === 0x2d && head[3] === 0x6c && head[6] === 0x2d) return { kind: 'an LZH archive' };
  if (head.length > 2 && head[0] === 0x1a && head[1] >= 1 && head[1] <= 0x1f) return { kind: 'an ARC archive' };
  if (!textual) return { kind: null };
  const hasEscapes = body.includes(ESCAPE);
  const utf8 = hasEscapes ? null : utf8Text(body, cut);
  if (utf8 !== null) {
    // An SVG is an image, but one that could run scripts: its text is shown.
    if (/^\uFEFF?\s*(<\?xml[^>]*>\s*)?(<!-{2}[\s\S]*?-{2}>\s*|<!DOCTYPE[^>]*>\s*)*<svg[\s>]/i.test(utf8))
      return { kind: 'an SVG image (shown as its text)', text: utf8 };
    return { kind: 'text', text: utf8 };
  }
  const dos = cp437Text(body);
  // ANSI art: escape sequences that colour and move the DOS text, which are
  // left out of what is shown.
  if (hasEscapes)
    // The escape character is what the sequences begin with.
    // eslint-disable-next-line no-control-regex
    return { kind: 'ANSI art (DOS text with colour codes)', text: dos.replace(/\x1b\[[0-9;?]*[ -/]*[@-~]?/g, '') };
  return { kind: 'DOS text (code page 437)', text: dos };
}
