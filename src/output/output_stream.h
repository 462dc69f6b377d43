// The output stream, all that this folder holds, a layer of its own
// (quelp_output): a buffered byte stream onto an open file, which the
// decoder writes the decoded output through and quelp's console its
// messages (the input's stream is the line reader's, decode/line_reader.h).
// Bytes are appended, never translated, and written in blocks of
// OUTPUT_BLOCK; a flush writes what is gathered so far.
#pragma once

#include <cstddef>

#include "platform/platform.h"

constexpr std::size_t OUTPUT_BLOCK = 512;

// Room past the block, so that a caller can put a few bytes at once
// straight into the stream (output_room, output_put).
constexpr std::size_t OUTPUT_SLACK = 128;

struct OutputStream {
    FileHandle file;
    bool failed;        // a write failed; nothing more is written
    std::size_t count;  // bytes gathered, always fewer than OUTPUT_BLOCK between calls
    alignas(64) unsigned char block[OUTPUT_BLOCK + OUTPUT_SLACK];
};

void output_start(OutputStream* out, FileHandle file);

// Writes what is gathered. Returns false if this or any earlier write failed.
bool output_flush(OutputStream* out);

// Writes the full block, and keeps the bytes gathered past it.
void output_spill(OutputStream* out);

// Where up to OUTPUT_SLACK bytes can be put straight away, to be counted
// with output_put. Bytes put there and not counted are ignored.
inline unsigned char* output_room(OutputStream* out) { return out->block + out->count; }

// Counts `size` bytes put at output_room, at most OUTPUT_SLACK.
inline void output_put(OutputStream* out, std::size_t size) {
    out->count += size;
    if (out->count >= OUTPUT_BLOCK) output_spill(out);
}

inline void output_byte(OutputStream* out, unsigned char byte) {
    out->block[out->count] = byte;
    output_put(out, 1);
}

void output_bytes(OutputStream* out, const void* bytes, std::size_t size);
void output_zeros(OutputStream* out, std::size_t count);
