// The encoder's two inner loops: turning bytes into the characters of
// plain groups, and finding the next zero byte. Each CPU family may have
// its own steps for them, in a header of its own that the build chooses
// (cmake/encoder_core.cmake: group_chars_generic.h for any CPU,
// group_chars_wasm.h with WebAssembly's 128-bit vectors, for the page's
// vector module), and that the encoder includes as QUELP_ENCODER_STEPS.
// Each defines:
//
//   // Writes the 4 * `groups` characters that stand for the 3 * `groups`
//   // bytes at `bytes` to `out`, reading and writing nothing past them.
//   void put_group_chars(const unsigned char* bytes, std::size_t groups, char* out);
//
//   // The offset of the first zero byte from `i` on, before `size`;
//   // `size` if there is none.
//   std::size_t next_zero(const unsigned char* bytes, std::size_t i, std::size_t size);
//
// and all of them write the same characters and find the same zeros, which
// the encoder's tests check on each (web/CMakeLists.txt runs them in node).
// The functions are small and called for every stretch of a line, so they
// are inline, where the encoder inlines them. This header holds the forms
// for any CPU, which the vector steps finish with.
#pragma once

#include <cstddef>
#include <cstring>

#include "format/format.h"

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

// put_group_chars, a group at a time.
inline void put_group_chars_one_by_one(const unsigned char* bytes, std::size_t groups, char* out) {
    for (std::size_t g = 0; g < groups; ++g, bytes += 3, out += 4) {
        unsigned v = static_cast<unsigned>(bytes[0]) << 16 | static_cast<unsigned>(bytes[1]) << 8 | bytes[2];
        std::memcpy(out, GROUP_PAIRS.pair[v >> 12], 2);
        std::memcpy(out + 2, GROUP_PAIRS.pair[v & 4095], 2);
    }
}

// next_zero, by the C library's search.
inline std::size_t next_zero_by_memchr(const unsigned char* bytes, std::size_t i, std::size_t size) {
    const void* zero = std::memchr(bytes + i, 0, size - i);
    return zero ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - bytes) : size;
}
