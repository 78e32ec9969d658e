// The benchmarks' clock: seconds from the performance counter, for timing
// runs side by side in one program.
#pragma once
#include "platform/win.h"

inline double Now() {
  static const LARGE_INTEGER frequency = [] {
    LARGE_INTEGER v;
    QueryPerformanceFrequency(&v);
    return v;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return (double)t.QuadPart / (double)frequency.QuadPart;
}
