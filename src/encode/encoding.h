// The whole encoding of one input, from its first read to its last text:
// the one sequence of calls that quelp-encode, the tests, the fuzzer and
// the browser page all run. It does no input or output itself. Its caller
// asks encoding_next what to do, does it (reads into the bytes it names,
// or writes the text it hands over), and asks again, until the end:
//
//   for (;;) {
//       EncodingRequest request = encoding_next(&encoding);
//       if (request.step == EncodingStep::End) break;
//       if (request.step == EncodingStep::Write) write(request.text, request.size);
//       else encoding_got(&encoding, read(request.bytes, request.size, request.offset));
//   }
//
// A file whose size is known is planned first: read backwards from its end
// until the plan is settled (see planner.h), then read again from its
// start and encoded, so that its decoded length is exact whenever its bytes
// allow. A stream can't be read twice: all but its last block or more (one
// to two blocks) are encoded as they come, choosing freely, and the bytes
// held back are planned once the stream has ended, so that its decoded
// length is exact whenever those bytes allow it.
//
// The name line is not part of it: the caller writes that before the first
// text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "encode/encoder.h"
#include "encode/planner.h"

// The bytes asked for in one read, and the least a stream holds back.
constexpr std::size_t READ_BLOCK = std::size_t{128} * 1024;
static_assert(READ_BLOCK % ENCODE_PIECE == 0, "a block is encoded in whole pieces");

struct EncodingChoices {
    unsigned width = DEFAULT_WIDTH;  // the longest data line, SHORTEST_WIDTH to LONGEST_WIDTH
    bool crlf = true;                // lines end in CR LF, else in LF
    // Where the decoded file is known to gain zero bytes before the text
    // that follows is written, stop there and write no more.
    bool exact = false;
    // Smaller sizes than the program's, up to these, put the seams between
    // blocks and pieces anywhere; the tests and the fuzzer use them.
    std::size_t block = READ_BLOCK;    // bytes read at once, and held back from a stream
    std::size_t piece = ENCODE_PIECE;  // bytes encoded at once, one write of text after each
};

enum class EncodingStep {
    Read,    // read `size` bytes from the stream into `bytes`, then call encoding_got
    ReadAt,  // read `size` bytes of the file that begin at `offset` into `bytes`, then encoding_got
    Write,   // write the `size` characters at `text`, then ask for the next step
    End,     // the text is complete, or stopped: see Encoding's padding, whole and stopped
};

// For a read, fewer bytes than asked may be given only where the input
// ends: the caller reads on until it has them all or meets the end.
struct EncodingRequest {
    EncodingStep step;
    unsigned char* bytes;  // Read, ReadAt: where the bytes go
    const char* text;      // Write: the text
    std::size_t size;      // bytes to read, or characters to write
    std::uint64_t offset;  // ReadAt: where the bytes begin in the file
};

// One run's state and buffers, some 400 KiB: give it static storage or
// allocate it, not on the stack.
struct Encoding {
    // The buffers first: measured, with the state ahead of them the same
    // instructions ran some ten percent slower.
    unsigned char block[2 * READ_BLOCK];
    char text[ENCODED_ROOM];
    EncodingChoices choices;
    Encoder encoder;
    Plan plan;
    int stage;                // where the sequence stands
    bool from_file;           // a file whose size is known, else a stream
    std::uint64_t size;       // a file's size, as it was said to be at the start
    std::uint64_t offset;     // a file: where the block being read begins
    std::size_t held;         // bytes in `block`
    std::size_t done;         // bytes of `block` encoded so far
    bool text_given;          // the text was handed over to be written
    std::uint64_t given_for;  // the input bytes that the text handed over so far stands for
    // Once the step is End:
    int padding;   // the zero bytes the decoded file gains (or would gain, if stopped)
    bool whole;    // every byte was planned; if not, a zero byte further back in the stream might have helped
    bool stopped;  // choices.exact held it back: text for some bytes was never asked to be written
};

// Starts the encoding of a file of `size` bytes, read at offsets (the text
// runs to its end as it is when read, should it change meanwhile).
void encoding_start_file(Encoding* encoding, const EncodingChoices* choices, std::uint64_t size);

// Starts the encoding of a stream, read from its start to its end once.
void encoding_start_stream(Encoding* encoding, const EncodingChoices* choices);

// What the caller does next.
EncodingRequest encoding_next(Encoding* encoding);

// Tells how many bytes the read asked for brought: all of them, or fewer
// where the input ended.
void encoding_got(Encoding* encoding, std::size_t count);
