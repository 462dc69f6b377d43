// The decoder's wide steps for any CPU: eight bytes at a time in a word.
#include <bit>
#include <cstdint>
#include <cstring>

#include "decode/wide_steps.h"

namespace {

// Marks the bytes of `word` (in memory order, the first byte the lowest)
// that are below 0x20: the lowest marked byte is the first such byte, and
// bytes above it may be marked wrongly.
std::uint64_t below_blank(std::uint64_t word) {
    constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101;
    return (word - EVERY_BYTE * 0x20) & ~word & EVERY_BYTE * 0x80;
}

std::uint64_t load_little_endian(const unsigned char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    return std::endian::native == std::endian::little ? word : __builtin_bswap64(word);
}

}  // namespace

std::size_t find_below_blank(const unsigned char* bytes, std::size_t size) {
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t marks = below_blank(load_little_endian(bytes + i));
        if (marks != 0) return i + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
    }
    while (i < size && bytes[i] >= 0x20) ++i;
    return i;
}

bool wide_groups_available() { return false; }

std::size_t decode_wide_groups(const char*, std::size_t, unsigned char*) { return 0; }
