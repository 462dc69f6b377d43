// Reads the CPU's features once, before main.
#include "decode/cpu_features_x86.h"

// Looked up before main, so the CPU's features are read here first; the
// lines below run in order.
const bool CPU_HAS_SSSE3 = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));
#ifndef QUELP_WITHOUT_AVX2
const bool CPU_HAS_AVX2 = __builtin_cpu_supports("avx2");
#endif
