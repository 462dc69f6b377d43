// The decoder's wide steps for x86-64: sixteen bytes at a time. SSE2 is
// in every x86-64 CPU; the group step needs SSSE3, which is looked for
// when the program runs, so that one build serves every x86-64 CPU.
#include <immintrin.h>

#include <bit>

#include "decode/wide_steps.h"

namespace {

// A mark (one bit, in memory order) for each of the sixteen bytes at
// `bytes` that is below 0x20.
unsigned below_blank_marks(const unsigned char* bytes) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    __m128i low = _mm_min_epu8(chunk, _mm_set1_epi8(0x1F));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, chunk)));
}

}  // namespace

std::size_t find_below_blank(const unsigned char* bytes, std::size_t size) {
    if (size < 16) {
        std::size_t i = 0;
        while (i < size && bytes[i] >= 0x20) ++i;
        return i;
    }
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        unsigned marks = below_blank_marks(bytes + i) | below_blank_marks(bytes + i + 16) << 16;
        if (marks != 0) return i + static_cast<std::size_t>(std::countr_zero(marks));
    }
    if (i + 16 <= size) {
        unsigned marks = below_blank_marks(bytes + i);
        if (marks != 0) return i + static_cast<std::size_t>(std::countr_zero(marks));
    }
    // The last sixteen, which overlap bytes already found plain.
    unsigned marks = below_blank_marks(bytes + size - 16);
    return marks != 0 ? size - 16 + static_cast<std::size_t>(std::countr_zero(marks)) : size;
}

bool wide_groups_available() { return __builtin_cpu_supports("ssse3"); }

namespace {

// Sixteen characters' bytes at `bytes`, if all sixteen lie in "0" to "o",
// and four more bytes after them overwritten. Each character's value is its
// code minus 48; all sixteen are in 0 to 63 when no value has either of its
// top two bits set. Then each pair of values is multiplied into 12 bits,
// each pair of those into a group's 24 bits, and the groups' bytes are put
// in order, first byte first.
__attribute__((target("ssse3"))) bool decode_sixteen(const char* chars, unsigned char* bytes) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
    __m128i values = _mm_sub_epi8(chunk, _mm_set1_epi8('0'));
    if (_mm_movemask_epi8(_mm_or_si128(values, _mm_add_epi8(values, values))) != 0) return false;
    __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));  // 64 × the first of a pair + the second
    __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));     // 4096 × the first pair + the second
    __m128i in_order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), _mm_shuffle_epi8(groups, in_order));
    return true;
}

}  // namespace

// Whole groups left over after the steps of sixteen are taken by one more
// step over the last sixteen characters, which puts again the bytes of
// those it shares with the step before.
__attribute__((target("ssse3"))) std::size_t decode_wide_groups(const char* chars, std::size_t size,
                                                                unsigned char* bytes) {
    std::size_t taken = 0;
    for (unsigned char* at = bytes; taken + 16 <= size && decode_sixteen(chars + taken, at); at += 12) taken += 16;
    std::size_t left = size - taken;
    if (taken == 0 || left == 0 || left >= 16 || left % 4 != 0) return taken;
    std::size_t last = taken + left - 16;
    return decode_sixteen(chars + last, bytes + last / 4 * 3) ? taken + left : taken;
}
