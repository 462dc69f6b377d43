// A buffered byte stream onto an open file: the decoded output, and the
// console's messages. Bytes are appended, never translated, and written in
// blocks of OUTPUT_BLOCK; a flush writes what is gathered so far.
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/platform.h"

constexpr std::size_t OUTPUT_BLOCK = 512;

struct OutputStream {
    FileHandle file;
    bool failed;  // a write failed; nothing more is written
    std::size_t count;
    unsigned char block[OUTPUT_BLOCK];
};

void output_start(OutputStream* out, FileHandle file);

// Writes what is gathered. Returns false if this or any earlier write failed.
bool output_flush(OutputStream* out);

void output_bytes(OutputStream* out, const void* bytes, std::size_t size);
void output_zeros(OutputStream* out, std::size_t count);

inline void output_byte(OutputStream* out, unsigned char byte) {
    if (out->count == OUTPUT_BLOCK) output_flush(out);
    out->block[out->count++] = byte;
}

// Appends a few bytes, straight into the block while they fit. `bytes`
// holds at least 8, so that most appends are one 8-byte copy.
inline void output_few(OutputStream* out, const unsigned char* bytes, std::size_t size) {
    if (OUTPUT_BLOCK - out->count >= 8) {
        std::memcpy(out->block + out->count, bytes, 8);
        out->count += size;
    } else {
        output_bytes(out, bytes, size);
    }
}
