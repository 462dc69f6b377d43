// The encoder's two inner loops: turning bytes into the characters of
// plain groups, and finding the next zero byte. Each has a form for any
// CPU and, where the compiler targets WebAssembly's 128-bit vectors (the
// page's vector module, built with -msimd128), a form with them; the two
// write the same characters and find the same zeros, which the encoder's
// tests check on both (web/CMakeLists.txt runs them in node). The
// functions are small and called for every stretch of a line, so they live
// here, where the encoder inlines them.
#pragma once

#include <cstddef>
#include <cstring>

#include "format/format.h"

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

// The two characters for each twelve bits of a group.
struct GroupPairs {
    char pair[4096][2];
};

constexpr GroupPairs make_group_pairs() {
    GroupPairs pairs{};
    for (unsigned v = 0; v < 4096; ++v) {
        pairs.pair[v][0] = static_cast<char>(FIRST_VALUE_CHAR + (v >> 6));
        pairs.pair[v][1] = static_cast<char>(FIRST_VALUE_CHAR + (v & LARGEST_VALUE));
    }
    return pairs;
}

inline constexpr GroupPairs GROUP_PAIRS = make_group_pairs();

// Writes the 4 * `groups` characters that stand for the 3 * `groups`
// bytes at `bytes` to `out`, reading and writing nothing past them.
inline void put_group_chars(const unsigned char* bytes, std::size_t groups, char* out) {
    std::size_t g = 0;
#ifdef __wasm_simd128__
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
#endif
    for (; g < groups; ++g, bytes += 3, out += 4) {
        unsigned v = static_cast<unsigned>(bytes[0]) << 16 | static_cast<unsigned>(bytes[1]) << 8 | bytes[2];
        std::memcpy(out, GROUP_PAIRS.pair[v >> 12], 2);
        std::memcpy(out + 2, GROUP_PAIRS.pair[v & 4095], 2);
    }
}

// The offset of the first zero byte from `i` on, before `size`; `size`
// if there is none.
inline std::size_t next_zero(const unsigned char* bytes, std::size_t i, std::size_t size) {
#ifdef __wasm_simd128__
    for (; i + 16 <= size; i += 16) {
        v128_t zeros = wasm_i8x16_eq(wasm_v128_load(bytes + i), wasm_i8x16_splat(0));
        if (wasm_v128_any_true(zeros)) return i + static_cast<std::size_t>(__builtin_ctz(wasm_i8x16_bitmask(zeros)));
    }
#endif
    const void* zero = std::memchr(bytes + i, 0, size - i);
    return zero ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - bytes) : size;
}
