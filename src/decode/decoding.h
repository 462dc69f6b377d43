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
//
// The decoding does no input or output itself: it reads and writes through
// its caller, as quelp-encode's cores do (encode/encoding.h), so that the
// program, the tests, the fuzzers and the page all run the same code. The
// caller asks decoding_next what to do, does it, and asks again:
//
//   for (;;) {
//       DecodingRequest request = decoding_next(&decoding);
//       if (request.step == DecodingStep::Read) decoding_got(&decoding, read(request.bytes, request.size));
//       else if (request.step == DecodingStep::Write) write(request.bytes, request.size);
//       else if (request.step == DecodingStep::NameLine) ...;  // decoding.name_line, as read
//       else break;
//   }
//
// The line reader owns its blocks (decode/line_reader.h): each Read is one
// system read of up to INPUT_BLOCK bytes. The output is handed over in
// blocks of OUTPUT_BLOCK bytes, each Write one system write, in the order
// and sizes of a stream that writes each block the moment it is full
// (output/block_output.h), the last block shorter.
#pragma once

#include <cstddef>

#include "decode/judgement.h"
#include "decode/line_reader.h"
#include "decode/sizes.h"
#include "output/block_output.h"

enum class DecodingStep {
    Read,      // read up to `size` bytes into `bytes`, one read, then call decoding_got
    Write,     // write the `size` bytes at `bytes`, then ask for the next step
    NameLine,  // the name line has been read (Decoding's name_line): nothing of the data is decoded yet
    End,       // the input has ended and every byte is handed over; asked again, End again
};

struct DecodingRequest {
    DecodingStep step;
    unsigned char* bytes;  // Read: where the bytes go; Write: the bytes
    std::size_t size;
};

// One run's state and buffers, some 21 KiB: give it static storage or
// allocate it.
struct Decoding {
    InputStream in;
    BlockOutput out;
    Judgement judgement;  // what the text shows of damage, settled once the input has ended
    std::size_t stored;   // the piece being read: the characters it holds so far
    // The name line once read: the input's first piece, less a UTF-8 byte
    // order mark at the very start, as some editors write, which is not
    // part of the name; `name_size` characters and a zero byte. The caller
    // may change it once it has been read: it is not read again.
    std::size_t name_size;
    int stage;  // where the decoding stands
    char name_line[PIECE_SIZE];
    // The bytes past a piece's guard are only ever read by the group steps,
    // whose results do not depend on them; they are set once all the same.
    char piece[PIECE_SIZE + WIDE_READ];
};

// Starts the decoding of a text at its start: its name line, then its data
// lines.
void decoding_start(Decoding* decoding);

// Starts the decoding at the data lines, from the input's first byte, as if
// after a name line that showed no damage: for the tests and the fuzzers,
// which give data lines alone. The NameLine step does not come.
void decoding_start_at_data(Decoding* decoding);

// What the caller does next.
DecodingRequest decoding_next(Decoding* decoding);

// After a Read: the count of bytes it brought, 0 at the end of the input,
// or a negative count if it failed, which ends the input too, as
// decoding_failed then tells.
inline void decoding_got(Decoding* decoding, long count) { input_got(&decoding->in, count); }

// Whether a read failed: the input ended there.
inline bool decoding_failed(const Decoding* decoding) { return decoding->in.failed; }
