// The benchmarks' clock: seconds from the performance counter, for timing
// runs side by side in one program.
#pragma once
#include "platform/win.h"
#include <algorithm>
#include <vector>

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

// The middle of values.
inline double MedianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The median of rounds runs of run, in milliseconds.
template <class F>
double MedianMs(int rounds, F run) {
  std::vector<double> ms;
  for (int i = 0; i < rounds; i++) {
    const double t0 = Now();
    run();
    ms.push_back((Now() - t0) * 1000.0);
  }
  return MedianOf(ms);
}
