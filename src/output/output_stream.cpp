// The buffered output stream.
#include "output/output_stream.h"

#include <cstring>

void output_start(OutputStream* out, FileHandle file) {
    out->file = file;
    out->failed = false;
    out->count = 0;
}

bool output_flush(OutputStream* out) {
    if (out->count > 0 && !out->failed && !file_write(out->file, out->block, out->count)) out->failed = true;
    out->count = 0;
    return !out->failed;
}

// The whole slack is moved, whatever the count of bytes gathered in it: a
// copy of a fixed size takes no branches on it.
void output_spill(OutputStream* out) {
    if (!out->failed && !file_write(out->file, out->block, OUTPUT_BLOCK)) out->failed = true;
    out->count -= OUTPUT_BLOCK;
    std::memcpy(out->block, out->block + OUTPUT_BLOCK, OUTPUT_SLACK);
}

namespace {

// How many of `wanted` bytes fit before the block is full.
std::size_t room_for(const OutputStream* out, std::size_t wanted) {
    std::size_t room = OUTPUT_BLOCK - out->count;
    return wanted < room ? wanted : room;
}

}  // namespace

void output_bytes(OutputStream* out, const void* bytes, std::size_t size) {
    const unsigned char* next = static_cast<const unsigned char*>(bytes);
    while (size > 0) {
        std::size_t part = room_for(out, size);
        std::memcpy(output_room(out), next, part);
        output_put(out, part);
        next += part;
        size -= part;
    }
}

void output_zeros(OutputStream* out, std::size_t count) {
    while (count > 0) {
        std::size_t part = room_for(out, count);
        std::memset(output_room(out), 0, part);
        output_put(out, part);
        count -= part;
    }
}
