// The buffered output stream.
#include "decode/output_stream.h"

#include <cstring>

// The block's bytes stay unset, since a flush writes only the first `count` of them.
void output_start(OutputStream* out, FileHandle file) {
    out->file = file;
    out->failed = false;
    out->count = 0;
}

bool output_flush(OutputStream* out) {
    if (out->count > 0 && !out->failed && !file_write(out->file, out->block, out->count)) out->failed = true;
    // Emptied even after a failed write, whose bytes are dropped: make_room then still finds room,
    // and the append loops come to their end.
    out->count = 0;
    return !out->failed;
}

namespace {

// Writes a full block out, and tells how many of `wanted` bytes fit now.
std::size_t make_room(OutputStream* out, std::size_t wanted) {
    if (out->count == OUTPUT_BLOCK) output_flush(out);
    // With 500 bytes gathered and 20 wanted, 12 fit; the next call flushes the full block and
    // grants the other 8.
    std::size_t room = OUTPUT_BLOCK - out->count;
    return wanted < room ? wanted : room;
}

}  // namespace

void output_bytes(OutputStream* out, const void* bytes, std::size_t size) {
    const unsigned char* next = static_cast<const unsigned char*>(bytes);
    while (size > 0) {
        std::size_t part = make_room(out, size);
        std::memcpy(out->block + out->count, next, part);
        out->count += part;
        next += part;
        size -= part;
    }
}

void output_zeros(OutputStream* out, std::size_t count) {
    // A count of zero appends nothing and flushes nothing, even when the block is full.
    while (count > 0) {
        std::size_t part = make_room(out, count);
        std::memset(out->block + out->count, 0, part);
        out->count += part;
        count -= part;
    }
}
