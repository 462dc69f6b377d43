// The decoder's group steps done eight characters at a time in a 64-bit
// word: what any CPU can do. The generic build uses them alone; a CPU
// family's own file falls back on them where the CPU lacks its vector steps.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace word_at_a_time {

constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101;

// Eight bytes in memory as a word, the first byte the highest.
inline std::uint64_t load_big_endian(const void* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    return std::endian::native == std::endian::big ? word : __builtin_bswap64(word);
}

// Takes the values of eight characters at once if all of them lie in "0"
// to "o": every byte of `values` then holds 0 to 63. Any other character
// leaves one of the top two bits of its own byte set; the borrow it may
// cause changes only the bytes before it, which are set already.
inline bool six_bit_values(std::uint64_t word, std::uint64_t* values) {
    *values = word - EVERY_BYTE * '0';
    return (*values & EVERY_BYTE * 0xC0) == 0;
}

// Packs the values of two groups, the first character's in the top byte,
// into six bytes at `bytes`, and overwrites the two bytes after them. Each
// pair of characters' 12 bits go in 16, then each group's 24 bits in the
// top of 32, its first byte highest.
inline void pack_two_groups(std::uint64_t values, unsigned char* bytes) {
    std::uint64_t pairs = (values >> 2 & 0x0FC00FC00FC00FC0) | (values & 0x003F003F003F003F);
    std::uint64_t groups = (pairs >> 4 & 0x00FFF00000FFF000) | (pairs & 0x00000FFF00000FFF);
    std::uint64_t shifted = groups << 8;
    std::uint64_t in_order = std::endian::native == std::endian::big ? shifted : __builtin_bswap64(shifted);
    std::memcpy(bytes, &in_order, 4);
    std::memcpy(bytes + 3, reinterpret_cast<unsigned char*>(&in_order) + 4, 4);
}

// The same for the four characters of one group, packed into three bytes
// at `bytes`; the byte after them is overwritten.
inline bool decode_one_group(const char* chars, unsigned char* bytes) {
    std::uint32_t word;
    std::memcpy(&word, chars, 4);
    if (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
    std::uint32_t values = word - 0x01010101u * '0';
    if ((values & 0xC0C0C0C0u) != 0) return false;
    std::uint32_t pairs = (values >> 2 & 0x0FC00FC0) | (values & 0x003F003F);
    std::uint32_t group = (pairs >> 4 & 0x00FFF000) | (pairs & 0x00000FFF);
    std::uint32_t in_order = std::endian::native == std::endian::big ? group << 8 : __builtin_bswap32(group << 8);
    std::memcpy(bytes, &in_order, 4);
    return true;
}

// Eight characters a step, then one group of four if it is plain.
inline std::size_t decode_plain_groups(const char* chars, std::size_t size, unsigned char* bytes) {
    std::size_t taken = 0;
    std::uint64_t values;
    for (; taken + 8 <= size && six_bit_values(load_big_endian(chars + taken), &values); taken += 8, bytes += 6)
        pack_two_groups(values, bytes);
    if (taken + 4 <= size && decode_one_group(chars + taken, bytes)) taken += 4;
    return taken;
}

}  // namespace word_at_a_time
