// The decoded output as the decoder gathers it: bytes appended, never
// translated, and handed over in blocks of OUTPUT_BLOCK, one write each,
// to whoever writes the output file (the front end, or the page). The
// decoder puts a line's bytes first and hands over the blocks they filled
// once the line is decoded, so that the stream keeps room for everything
// one line can make; the writes come in the same order, and of the same
// sizes, as if each block were written the moment it filled: a line's
// reads are all done before it is decoded.
#pragma once

#include <cstddef>
#include <cstring>

#include "output/output_stream.h"

// The most bytes the decoder puts between two looks at the blocks waiting
// (a line, or a piece of one). decode/sizes.h checks that a line fits.
constexpr std::size_t OUTPUT_LINE_ROOM = 21 * OUTPUT_BLOCK;

// Blocks gathered before the part block left is moved back to the start:
// handing a block over moves nothing.
constexpr std::size_t OUTPUT_GATHERED = 16 * OUTPUT_BLOCK;

struct BlockOutput {
    std::size_t count;   // bytes gathered in `bytes`
    std::size_t handed;  // bytes handed over to be written, whole blocks from the start of `bytes`
    // A line starts fewer than OUTPUT_BLOCK bytes past `handed` and at most
    // OUTPUT_GATHERED + OUTPUT_BLOCK in, and puts at most OUTPUT_LINE_ROOM
    // bytes; a few at a time may be written up to OUTPUT_SLACK past them.
    alignas(64) unsigned char bytes[OUTPUT_GATHERED + OUTPUT_BLOCK + OUTPUT_LINE_ROOM + OUTPUT_SLACK];
};

inline void block_output_start(BlockOutput* out) {
    out->count = 0;
    out->handed = 0;
}

// Where up to OUTPUT_SLACK bytes can be put straight away (and more, up to
// what a line may put), to be counted with block_output_put.
inline unsigned char* block_output_room(BlockOutput* out) { return out->bytes + out->count; }

inline void block_output_put(BlockOutput* out, std::size_t size) { out->count += size; }

inline void block_output_zeros(BlockOutput* out, std::size_t count) {
    std::memset(block_output_room(out), 0, count);
    block_output_put(out, count);
}

// Whether a full block waits to be handed over.
inline bool block_output_waits(const BlockOutput* out) { return out->count - out->handed >= OUTPUT_BLOCK; }

// Hands over the first full block that waits: its OUTPUT_BLOCK bytes, which
// stay as they are until the next line is put.
inline unsigned char* block_output_hand_over(BlockOutput* out) {
    unsigned char* block = out->bytes + out->handed;
    out->handed += OUTPUT_BLOCK;
    return block;
}

// Once no full block waits: keeps room for the next line, moving the part
// block back to the start once OUTPUT_GATHERED bytes are passed.
inline void block_output_keep_room(BlockOutput* out) {
    if (out->count <= OUTPUT_GATHERED) return;
    std::size_t rest = out->count - out->handed;
    std::memcpy(out->bytes, out->bytes + out->handed, rest);
    out->count = rest;
    out->handed = 0;
}

// The bytes not handed over yet, fewer than a block once none waits: the
// end of the output. They count as handed over.
inline std::size_t block_output_hand_over_rest(BlockOutput* out, unsigned char** rest) {
    *rest = out->bytes + out->handed;
    std::size_t size = out->count - out->handed;
    out->handed = out->count;
    return size;
}
