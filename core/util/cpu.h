// What the processor runs, asked once: row loops with vector forms choose
// them by it. ZADIRI_X86 says whether those forms are built at all.
#pragma once
#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#define ZADIRI_X86 1
#else
#define ZADIRI_X86 0
#endif

#if ZADIRI_X86
// A feature bit of the processor's leaf 1: of edx, else of ecx.
inline bool CpuLeaf1Bit(bool edx, unsigned bit) {
  unsigned a, b, c, d;
  return __get_cpuid(1, &a, &b, &c, &d) && ((edx ? d : c) & (1u << bit));
}
#endif

inline bool CpuHasSse2() {
#if ZADIRI_X86
  static const bool has = CpuLeaf1Bit(true, 26);
  return has;
#else
  return false;
#endif
}

inline bool CpuHasSsse3() {
#if ZADIRI_X86
  static const bool has = CpuLeaf1Bit(false, 9);
  return has;
#else
  return false;
#endif
}

// AVX2 on the processor, with its registers kept by the system (OSXSAVE,
// and the SSE and AVX state bits of XCR0).
inline bool CpuHasAvx2() {
#if ZADIRI_X86
  static const bool has = [] {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & (1u << 27)) || !(c & (1u << 28))) return false;
    unsigned lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    if ((lo & 6) != 6) return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & (1u << 5)) != 0;
  }();
  return has;
#else
  return false;
#endif
}
