// The densitometer's sampling: the colour of a square of pixels as the
// average, the per-byte median or the most frequent pixel, fed row by row.
// Portable: no windows.h.
#pragma once
#include <cstddef>
#include <cstdint>

enum : int32_t { SAMPLE_AVERAGE = 2945, SAMPLE_MEDIAN = 2946, SAMPLE_FREQUENT = 2947 };
enum { SAMPLE_MAXBYTES = 8 };

// One sampling in progress. The most frequent method keeps one 8-byte key a
// pixel in the caller's buffer (keys, room for capacity pixels); the median
// counts each byte position in a histogram, so it needs no buffer.
struct SampleAccumulator {
  int bytes;   // per pixel, 1..SAMPLE_MAXBYTES
  int method;  // SAMPLE_*
  size_t count;
  uint64_t sums[SAMPLE_MAXBYTES];
  uint32_t histogram[SAMPLE_MAXBYTES][256];
  uint64_t *keys;
  size_t capacity;
};

// 0, or -1 for a byte count outside 1..8 or the most frequent method
// without room for samples pixels.
int SampleBegin(SampleAccumulator *a, int bytes, int method, uint64_t *keys, size_t capacity, size_t samples);
// count pixels of bytes each.
void SampleAddRow(SampleAccumulator *a, const uint8_t *row, int count);
// The sampled pixel into out (bytes long): average per byte rounded half up;
// median per byte at sorted index n / 2 (the upper middle for an even n);
// most frequent the first longest run of the pixels sorted by their bytes
// from the first to the last, so a tie goes to the smaller pixel. 0 when no
// pixel was added, else 1. Sorts the keys in place.
int SampleResult(SampleAccumulator *a, uint8_t *out);
