// The decoder's group steps for WebAssembly with its 128-bit vectors
// (SIMD128): sixteen characters a step. WebAssembly has no multiply that
// adds neighbouring bytes, as SSSE3 has, so the pairs of values are put
// together with shifts, and the pairs of pairs with a dot product.
#include <wasm_simd128.h>

#include <bit>
#include <cstdint>

#include "decode/group_steps.h"

namespace {

// Decodes the sixteen characters at `chars` as four groups and puts their
// twelve bytes at `bytes`, and four more after them. Returns a mark (one
// bit, in memory order) for each character outside "0" to "o": a group's
// bytes are right if none of its characters is marked. Each character's
// value is its code minus 48; they are all in 0 to 63 when no value has
// either of its top two bits set. In each 16-bit lane the first value of a
// pair is the low byte: 64 × it plus the second makes the pair's 12 bits,
// then 4096 × the first pair plus the second makes a group's 24 bits, and
// the groups' bytes are put in order, first byte first.
unsigned decode_four_groups(const char* chars, unsigned char* bytes) {
    v128_t values = wasm_i8x16_sub(wasm_v128_load(chars), wasm_i8x16_splat('0'));
    v128_t high_bits = wasm_v128_or(values, wasm_i8x16_add(values, values));
    v128_t pairs =
        wasm_v128_or(wasm_v128_and(wasm_i16x8_shl(values, 6), wasm_i16x8_splat(0x0FC0)), wasm_u16x8_shr(values, 8));
    v128_t groups = wasm_i32x4_dot_i16x8(pairs, wasm_i32x4_splat(0x00011000));
    wasm_v128_store(bytes, wasm_i8x16_shuffle(groups, groups, 2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, 3, 7, 11, 15));
    return static_cast<unsigned>(wasm_i8x16_bitmask(high_bits));
}

}  // namespace

// Whole groups up to the first marked character, sixteen characters a
// step. The last step counts the end as a mark.
std::size_t decode_plain_groups(const char* chars, std::size_t size, unsigned char* bytes) {
    std::size_t taken = 0;
    for (; taken + 16 <= size; taken += 16, bytes += 12) {
        unsigned outside = decode_four_groups(chars + taken, bytes);
        if (outside != 0) return taken + (static_cast<unsigned>(std::countr_zero(outside)) & ~3u);
    }
    unsigned outside = decode_four_groups(chars + taken, bytes) | 1u << (size - taken);
    return taken + (static_cast<unsigned>(std::countr_zero(outside)) & ~3u);
}
