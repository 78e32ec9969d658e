// The densitometer's sampling kernels: sums, per-byte histograms and sorted
// pixel keys, each filled a row at a time.
#include "paint/compose/sample.h"
#include <algorithm>
#include <cstring>

// Reduces a run of pixels to a single one. SampleBegin must come first, since it sets the method
// and clears the totals; SampleAddRow then adds rows, and SampleResult works out the pixel from
// the sums, histograms or keys. The key buffer belongs to the caller and must outlive the
// sampling.
int SampleBegin(SampleAccumulator *a, int bytes, int method, uint64_t *keys, size_t capacity, size_t samples) {
  if (bytes < 1 || bytes > SAMPLE_MAXBYTES) return -1;
  if (method == SAMPLE_FREQUENT && (!keys || capacity < samples)) return -1;
  a->bytes = bytes, a->method = method, a->count = 0;
  a->keys = keys, a->capacity = capacity;
  memset(a->sums, 0, sizeof a->sums);
  if (method == SAMPLE_MEDIAN) memset(a->histogram, 0, sizeof a->histogram);
  return 0;
}

void SampleAddRow(SampleAccumulator *a, const uint8_t *row, int count) {
  const int b = a->bytes;
  switch (a->method) {
    case SAMPLE_MEDIAN:
      for (int i = 0; i < count; i++)
        for (int c = 0; c < b; c++) a->histogram[c][row[i * b + c]]++;
      break;
    case SAMPLE_FREQUENT:
      for (int i = 0; i < count && a->count + i < a->capacity; i++) {
        // The first byte most significant: the keys sort as the bytes compare.
        uint64_t key = 0;
        // Bytes 1, 2, 3 become 0x010203; eight bytes just fill the key.
        for (int c = 0; c < b; c++) key = key << 8 | row[i * b + c];
        a->keys[a->count + i] = key;
      }
      // Counts only the keys stored, so SampleResult never sorts past the buffer.
      if (a->count + (size_t)count > a->capacity) count = (int)(a->capacity - a->count);
      break;
    default:
      for (int i = 0; i < count; i++)
        for (int c = 0; c < b; c++) a->sums[c] += row[i * b + c];
  }
  a->count += (size_t)count;
}

int SampleResult(SampleAccumulator *a, uint8_t *out) {
  const size_t n = a->count;
  const int b = a->bytes;
  if (!n) return 0;
  switch (a->method) {
    case SAMPLE_MEDIAN:
      for (int c = 0; c < b; c++) {
        // Walks up until more than n / 2 values are covered: for 10, 10, 20, 30 the count is 2 at
        // 10, which is not enough, and 3 at 20, the result.
        size_t seen = 0;
        int v = 0;
        while (v < 255 && (seen += a->histogram[c][v]) <= n / 2) v++;
        out[c] = (uint8_t)v;
      }
      break;
    case SAMPLE_FREQUENT: {
      std::sort(a->keys, a->keys + n);
      size_t best = 0, bestLength = 0;
      for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && a->keys[j] == a->keys[i]) j++;
        if (j - i > bestLength) best = i, bestLength = j - i;
        i = j;
      }
      // Unpacks the key in the order it was built: with three bytes the shifts are 16, 8 and 0.
      for (int c = 0; c < b; c++) out[c] = (uint8_t)(a->keys[best] >> (8 * (b - 1 - c)));
      break;
    }
    default:
      for (int c = 0; c < b; c++) out[c] = (uint8_t)((a->sums[c] + n / 2) / n);
  }
  return 1;
}
