// The line decoder: turns the data lines of an encoded file into the bytes
// they stand for.
//
// A data line is a run of tokens up to its LF. "~" and a count character
// stand for that many zero bytes; any other four characters are a group of
// three bytes, six bits a character. A character's value is its code
// minus 48, so "0" to "o" carry 0 to 63. No character is ever rejected:
// other values decode by the same arithmetic.
//
// The words of this decoder: the text of a line, as a piece
// (decode/sizes.h) or a whole line (decode/line_reader.h) holds it, is the
// characters that hold tokens, up to the first zero byte or the LF. Plain
// text is groups whose characters all lie in "0" to "o", which the group
// steps (decode/group_steps.h) decode many at a time. Mixed text is the
// rest of a text from its first token that is not such a group (a zero
// run, another character, a group that runs past the text), decoded a
// token at a time.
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
