// The reader's marks for x86-64: thirty-two bytes at a time with AVX2,
// sixteen with SSE2, which every x86-64 CPU has.
#include <immintrin.h>

#include <cstdint>

#include "decode/control_marks.h"
#include "decode/cpu_features_x86.h"

namespace {

// A mark (one bit, in memory order) for each of the sixteen bytes at
// `bytes` that is below 0x20.
std::uint64_t below_blank_marks_sse2(const unsigned char* bytes) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    __m128i low = _mm_min_epu8(chunk, _mm_set1_epi8(0x1F));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, chunk)));
}

// The same for thirty-two bytes.
__attribute__((target("avx2"))) std::uint64_t below_blank_marks_avx2(const unsigned char* bytes) {
    __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    __m256i low = _mm256_min_epu8(chunk, _mm256_set1_epi8(0x1F));
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, chunk)));
}

__attribute__((target("avx2"))) void mark_below_blank_avx2(const unsigned char* bytes, std::size_t words,
                                                           std::uint64_t* marks) {
    for (std::size_t i = 0; i < words; ++i, bytes += 64)
        marks[i] = below_blank_marks_avx2(bytes) | below_blank_marks_avx2(bytes + 32) << 32;
}

void mark_below_blank_sse2(const unsigned char* bytes, std::size_t words, std::uint64_t* marks) {
    for (std::size_t i = 0; i < words; ++i, bytes += 64)
        marks[i] = below_blank_marks_sse2(bytes) | below_blank_marks_sse2(bytes + 16) << 16 |
                   below_blank_marks_sse2(bytes + 32) << 32 | below_blank_marks_sse2(bytes + 48) << 48;
}

}  // namespace

void mark_below_blank(const unsigned char* bytes, std::size_t words, std::uint64_t* marks) {
    if (CPU_HAS_AVX2)
        mark_below_blank_avx2(bytes, words, marks);
    else
        mark_below_blank_sse2(bytes, words, marks);
}
