// The encoder's inner loops with WebAssembly's 128-bit vectors
// (encode/group_chars.h), for a core built with -msimd128.
#pragma once

#include <wasm_simd128.h>

#include "encode/group_chars.h"

inline void put_group_chars(const unsigned char* bytes, std::size_t groups, char* out) {
    std::size_t g = 0;
    // Four groups at once: each lane takes its three bytes as one number,
    // b0 b1 b2 from the top, and its four six-bit fields become its
    // characters, the top field first in memory.
    for (; g + 4 <= groups; g += 4, bytes += 12, out += 16) {
        v128_t in = wasm_v128_load32_lane(bytes + 8, wasm_v128_load64_zero(bytes), 2);
        v128_t v = wasm_i8x16_swizzle(in, wasm_i8x16_const(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1));
        v128_t first = wasm_u32x4_shr(v, 18);
        v128_t second = wasm_v128_and(wasm_u32x4_shr(v, 4), wasm_i32x4_splat(0x3F00));
        v128_t third = wasm_v128_and(wasm_i32x4_shl(v, 10), wasm_i32x4_splat(0x3F0000));
        v128_t fourth = wasm_v128_and(wasm_i32x4_shl(v, 24), wasm_i32x4_splat(0x3F000000));
        v128_t fields = wasm_v128_or(wasm_v128_or(first, second), wasm_v128_or(third, fourth));
        static_assert(FIRST_VALUE_CHAR == 0x30, "each lane adds the first value character to its four fields");
        wasm_v128_store(out, wasm_i32x4_add(fields, wasm_i32x4_splat(0x30303030)));
    }
    put_group_chars_one_by_one(bytes, groups - g, out);
}

inline std::size_t next_zero(const unsigned char* bytes, std::size_t i, std::size_t size) {
    for (; i + 16 <= size; i += 16) {
        v128_t zeros = wasm_i8x16_eq(wasm_v128_load(bytes + i), wasm_i8x16_splat(0));
        if (wasm_v128_any_true(zeros)) return i + static_cast<std::size_t>(__builtin_ctz(wasm_i8x16_bitmask(zeros)));
    }
    return next_zero_by_memchr(bytes, i, size);
}
