// The line decoder: turns the data lines of an encoded file into the bytes
// they stand for.
//
// A data line is a run of tokens up to its LF. "~" and a count character
// stand for that many zero bytes; any other four characters are a group of
// three bytes, six bits a character. A character's value is its code
// minus 48, so "0" to "o" carry 0 to 63. No character is ever rejected:
// other values decode by the same arithmetic.
#pragma once

#include <cstddef>

#include "decode/line_reader.h"
#include "stream/output_stream.h"

// Decodes every line the reader delivers until the input ends, or until a
// write to `out` fails, appending the bytes to `out`.
void decode(InputStream* in, OutputStream* out);
