// The reader's marks for any CPU: eight bytes at a time in a 64-bit word.
#include <bit>
#include <cstring>

#include "decode/control_marks.h"

namespace {

constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101;

// Eight bytes in memory as a word, the first byte the lowest.
std::uint64_t load_little_endian(const void* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    return std::endian::native == std::endian::little ? word : __builtin_bswap64(word);
}

// One bit for each of the eight bytes of `word` (the lowest byte's is bit
// 0) that is below 0x20. A byte is below 0x20 when its top bit is clear
// and its low seven bits, plus 0x60, do not reach 0x80; no byte's sum
// carries into the next.
unsigned below_blank_bits(std::uint64_t word) {
    std::uint64_t fits = (word & EVERY_BYTE * 0x7F) + EVERY_BYTE * 0x60;
    std::uint64_t below = ~(fits | word) & EVERY_BYTE * 0x80;
    // Gathers the eight top bits, one from each byte, into the top byte.
    return static_cast<unsigned>((below >> 7) * 0x0102040810204080 >> 56);
}

}  // namespace

void mark_below_blank(const unsigned char* bytes, std::size_t words, std::uint64_t* marks) {
    for (std::size_t i = 0; i < words; ++i, bytes += 64) {
        std::uint64_t word = 0;
        for (std::size_t j = 0; j < 8; ++j)
            word |= static_cast<std::uint64_t>(below_blank_bits(load_little_endian(bytes + 8 * j))) << (8 * j);
        marks[i] = word;
    }
}
