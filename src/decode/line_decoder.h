// The line decoder: turns the data lines of an encoded file into the bytes
// they stand for.
//
// A data line is a run of tokens up to its LF. "~" and a count character
// stand for that many zero bytes; any other four characters are a group of
// three bytes, six bits a character. A character's value is its code
// minus 48, so "0" to "o" carry 0 to 63. No character is ever rejected:
// other values decode by the same arithmetic.
//
// The words the code uses:
// - piece: up to PIECE_CHARS characters of a line as the reader copies them
//   out under DOS text rules (a CR dropped, a 0x1A ending the input, a long
//   line cut into several pieces), then a zero byte and the guard.
// - whole line: a line that none of those rules touches, decoded where it
//   stands in the input buffer, without a copy. Most lines are.
// - text: the characters of a piece or a whole line that hold tokens, up to
//   the first zero byte or the LF.
// - plain text: groups whose characters all lie in "0" to "o", which the
//   steps decode many at a time. Mixed text: the rest of a text from its
//   first token that is not such a group (a zero run, another character, a
//   group that runs past the text), decoded a token at a time.
// - guard: the PIECE_GUARD zero bytes after a piece's terminating zero
//   byte, which a group that runs past the text takes as its characters.
//   After a whole line, WHOLE_LINE_TAIL stands in for the whole of a
//   piece's end, not for the guard alone: the line's LF, in the place of
//   the terminating zero byte, then the guard's zero bytes.
// - carry: the room before the reader's block into which the unread bytes
//   of the block before are moved, so that a line read in two blocks
//   stands in one place.
// - marks: a bit for each byte of the input buffer, set where the byte is
//   below 0x20; the reader finds line ends and the bytes its rules act on
//   by counting zero bits (control_marks.h).
// - slack: the room past the output stream's block, where a step puts its
//   bytes straight away (output_room).
// - steps: the code that does many bytes at a time, one file for each CPU
//   family: the reader's marks, and the decoder's group steps
//   (group_steps.h). A group step reads WIDE_READ bytes from where it
//   starts.
// sizes.h holds the sizes these words name and how they depend on each
// other.
//
// The route from decode to the arithmetic, all in line_decoder.cpp but the
// reader and the steps:
//   decode
//     take_whole_line (line_reader.h), then decode_text; or else
//     read_piece (line_reader.cpp), then decode_piece, then decode_text
//   decode_text
//     decode_plain_text: decode_plain_groups (group_steps_*.cpp)
//     decode_mixed_text: decode_token, to decode_zero_run or decode_group,
//       and back to decode_plain_text after it
// decode_group is the rule: four characters to three bytes. The fast forms
// of it for plain groups are decode_plain_groups_avx2 and
// decode_plain_groups_ssse3 (group_steps_x86.cpp), the WebAssembly vector
// one (group_steps_wasm.cpp) and word_at_a_time::decode_plain_groups
// (group_steps_words.h); the model tests check every one of them against a
// plain model of the format.
#pragma once

#include <cstddef>

#include "decode/judgement.h"
#include "decode/line_reader.h"
#include "output/output_stream.h"

// Reads the name line, the input's first piece, into `line` (PIECE_SIZE
// bytes), and starts `judgement` with it. A UTF-8 byte order mark at the
// very start, as some editors write, is not part of the name, and is
// dropped. Returns how many characters it stored.
std::size_t read_name_line(InputStream* in, char* line, Judgement* judgement);

// Decodes every line the reader delivers until the input ends, or until a
// write to `out` fails, appending the bytes to `out`, and notes in
// `judgement` what the lines show of damage (decode/judgement.h), settled
// once the input has ended.
void decode(InputStream* in, OutputStream* out, Judgement* judgement);
