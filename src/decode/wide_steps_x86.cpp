// The decoder's wide steps for x86-64: sixteen bytes at a time. SSE2 is
// in every x86-64 CPU; the group step needs SSSE3, which is looked for
// when the program runs, so that one build serves every x86-64 CPU.
#include <immintrin.h>

#include <bit>
#include <cstring>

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
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        unsigned marks = below_blank_marks(bytes + i) | below_blank_marks(bytes + i + 16) << 16;
        if (marks != 0) return i + static_cast<std::size_t>(std::countr_zero(marks));
    }
    if (i + 16 <= size) {
        unsigned marks = below_blank_marks(bytes + i);
        if (marks != 0) return i + static_cast<std::size_t>(std::countr_zero(marks));
        i += 16;
    }
    while (i < size && bytes[i] >= 0x20) ++i;
    return i;
}

bool wide_groups_available() { return __builtin_cpu_supports("ssse3"); }

namespace {

// The characters of one, two or three groups in the low lanes, and zero
// bytes above them; only those characters are read.
__attribute__((target("ssse3"))) __m128i load_groups(const char* chars, std::size_t groups) {
    auto load_one = [](const char* group) {
        int word;
        std::memcpy(&word, group, 4);
        return _mm_cvtsi32_si128(word);
    };
    if (groups == 1) return load_one(chars);
    __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(chars));
    return groups == 2 ? two : _mm_unpacklo_epi64(two, load_one(chars + 8));
}

// Puts the bytes of the groups in the lanes of `chunk` that `lanes` marks
// (the low ones) at `bytes`, if all of those characters lie in "0" to "o",
// and overwrites the bytes after them up to sixteen in all. Each
// character's value is its code minus 48; they are all in 0 to 63 when no
// value has either of its top two bits set. Then each pair of values is
// multiplied into 12 bits, each pair of those into a group's 24 bits, and
// the groups' bytes are put in order, first byte first.
__attribute__((target("ssse3"))) bool decode_chunk(__m128i chunk, unsigned lanes, unsigned char* bytes) {
    __m128i values = _mm_sub_epi8(chunk, _mm_set1_epi8('0'));
    unsigned misfits = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(values, _mm_add_epi8(values, values))));
    if ((misfits & lanes) != 0) return false;
    __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));  // 64 × the first of a pair + the second
    __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));     // 4096 × the first pair + the second
    __m128i in_order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), _mm_shuffle_epi8(groups, in_order));
    return true;
}

}  // namespace

// The whole groups left after the steps of sixteen, up to three of them,
// go in one more step.
__attribute__((target("ssse3"))) std::size_t decode_wide_groups(const char* chars, std::size_t size,
                                                                unsigned char* bytes) {
    constexpr unsigned ALL_LANES = 0xFFFF;
    std::size_t taken = 0;
    for (; taken + 16 <= size; taken += 16, bytes += 12) {
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + taken));
        if (!decode_chunk(chunk, ALL_LANES, bytes)) return taken;
    }
    std::size_t groups = (size - taken) / 4;
    if (groups == 0) return taken;
    unsigned lanes = (1u << (4 * groups)) - 1;
    return decode_chunk(load_groups(chars + taken, groups), lanes, bytes) ? taken + 4 * groups : taken;
}
