// The reader's marks for WebAssembly with its 128-bit vectors (SIMD128):
// sixteen bytes at a time.
#include <wasm_simd128.h>

#include <cstdint>

#include "decode/control_marks.h"

namespace {

// A mark (one bit, in memory order) for each of the sixteen bytes at
// `bytes` that is below 0x20.
std::uint64_t below_blank_marks(const unsigned char* bytes) {
    return wasm_i8x16_bitmask(wasm_u8x16_lt(wasm_v128_load(bytes), wasm_u8x16_splat(0x20)));
}

}  // namespace

void mark_below_blank(const unsigned char* bytes, std::size_t words, std::uint64_t* marks) {
    for (std::size_t i = 0; i < words; ++i, bytes += 64)
        marks[i] = below_blank_marks(bytes) | below_blank_marks(bytes + 16) << 16 |
                   below_blank_marks(bytes + 32) << 32 | below_blank_marks(bytes + 48) << 48;
}
