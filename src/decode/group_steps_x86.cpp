// The decoder's group steps for x86-64: thirty-two characters at a time
// with AVX2, sixteen with SSSE3, and eight in a word where a CPU has only
// SSE2, which every x86-64 CPU has.
#include <immintrin.h>

#include <bit>
#include <cstdint>

#include "decode/cpu_features_x86.h"
#include "decode/group_steps.h"
#include "decode/group_steps_words.h"

namespace {

// Decodes the sixteen characters at `chars` as four groups and puts their
// twelve bytes at `bytes`, and four more after them. Returns a mark (one
// bit, in memory order) for each character outside "0" to "o": a group's
// bytes are right if none of its characters is marked. Each character's
// value is its code minus 48; they are all in 0 to 63 when no value has
// either of its top two bits set. Then each pair of values is multiplied
// into 12 bits, each pair of those into a group's 24 bits, and the groups'
// bytes are put in order, first byte first.
__attribute__((target("ssse3"))) unsigned decode_four_groups_ssse3(const char* chars, unsigned char* bytes) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
    __m128i values = _mm_sub_epi8(chunk, _mm_set1_epi8('0'));
    __m128i high_bits = _mm_or_si128(values, _mm_add_epi8(values, values));
    __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));  // 64 × the first of a pair + the second
    __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));     // 4096 × the first pair + the second
    __m128i in_order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), _mm_shuffle_epi8(groups, in_order));
    return static_cast<unsigned>(_mm_movemask_epi8(high_bits));
}

// The same for thirty-two characters, eight groups and their twenty-four
// bytes: each half of the register does as decode_four_groups_ssse3 does,
// and then the two halves' bytes are moved together.
__attribute__((target("avx2"))) unsigned decode_eight_groups_avx2(const char* chars, unsigned char* bytes) {
    __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chars));
    __m256i values = _mm256_sub_epi8(chunk, _mm256_set1_epi8('0'));
    __m256i high_bits = _mm256_or_si256(values, _mm256_add_epi8(values, values));
    __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
    __m256i groups = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    __m256i in_order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,  //
                                        2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    __m256i together =
        _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(groups, in_order), _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes), together);
    return static_cast<unsigned>(_mm256_movemask_epi8(high_bits));
}

// Two of those steps, sixty-four characters: their marks, the first step's
// in the low half. The first step overwrites the first bytes of the
// second's, so they go in order.
__attribute__((target("avx2"))) std::uint64_t decode_sixteen_groups_avx2(const char* chars, unsigned char* bytes) {
    std::uint64_t first = decode_eight_groups_avx2(chars, bytes);
    return first | std::uint64_t{decode_eight_groups_avx2(chars + 32, bytes + 24)} << 32;
}

// Whole groups up to the first marked character, or the end, which counts
// as a mark, in two steps or four: a piece is fewer than 128 characters.
// No step depends on another, and only the length of a line decides how
// many there are.
__attribute__((target("avx2"))) std::size_t decode_plain_groups_avx2(const char* chars, std::size_t size,
                                                                     unsigned char* bytes) {
    std::uint64_t first_half = decode_sixteen_groups_avx2(chars, bytes);
    std::uint64_t second_half = size > 64 ? decode_sixteen_groups_avx2(chars + 64, bytes + 48) : ~std::uint64_t{0};
    if (size < 64)
        first_half |= std::uint64_t{1} << size;
    else
        second_half |= std::uint64_t{1} << (size - 64);
    std::size_t first_mark = static_cast<std::size_t>(std::countr_zero(first_half));
    if (first_half == 0) first_mark += static_cast<std::size_t>(std::countr_zero(second_half));
    return first_mark & ~std::size_t{3};
}

// Whole groups up to the first marked character, sixteen characters a
// step. The last step counts the end as a mark.
__attribute__((target("ssse3"))) std::size_t decode_plain_groups_ssse3(const char* chars, std::size_t size,
                                                                       unsigned char* bytes) {
    std::size_t taken = 0;
    for (; taken + 16 <= size; taken += 16, bytes += 12) {
        unsigned outside = decode_four_groups_ssse3(chars + taken, bytes);
        if (outside != 0) return taken + (static_cast<unsigned>(std::countr_zero(outside)) & ~3u);
    }
    unsigned outside = decode_four_groups_ssse3(chars + taken, bytes) | 1u << (size - taken);
    return taken + (static_cast<unsigned>(std::countr_zero(outside)) & ~3u);
}

}  // namespace

std::size_t decode_plain_groups(const char* chars, std::size_t size, unsigned char* bytes) {
    if (CPU_HAS_AVX2) return decode_plain_groups_avx2(chars, size, bytes);
    if (CPU_HAS_SSSE3) return decode_plain_groups_ssse3(chars, size, bytes);
    return word_at_a_time::decode_plain_groups(chars, size, bytes);
}
