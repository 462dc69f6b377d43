// What this x86-64 CPU can do beyond SSE2, which every x86-64 CPU has:
// read once, before main, for the steps of the reader and the decoder, so
// that one build serves every x86-64 CPU.
#pragma once

// SSSE3, for the decoder's sixteen-byte steps.
extern const bool CPU_HAS_SSSE3;

// AVX2, for the thirty-two-byte steps. A build may leave them out
// (QUELP_WITHOUT_AVX2): MinGW's GCC can't align the stack for 32-byte
// values, and the tests build a core without them to check the sixteen-byte
// steps on any CPU. The steps are then left out of the build too.
#ifdef QUELP_WITHOUT_AVX2
constexpr bool CPU_HAS_AVX2 = false;
#else
extern const bool CPU_HAS_AVX2;
#endif
