// Overflow-checked size arithmetic for readers of outside data. Every size a
// codec computes from file fields goes through these. Portable.
#pragma once
#include <cstddef>
#include <cstdint>

// Largest width or height any codec accepts (the program's widest row is 32767
// pixels; heights are bounded so that row counts stay in 32-bit arithmetic).
constexpr int32_t kMaxCodecWidth = 32767;
constexpr int32_t kMaxCodecHeight = 1 << 24;

// a * b into *out; false on overflow.
inline bool CheckedMul(size_t a, size_t b, size_t *out) {
  if (a != 0 && b > SIZE_MAX / a) return false;
  *out = a * b;
  return true;
}
inline bool CheckedAdd(size_t a, size_t b, size_t *out) {
  if (b > SIZE_MAX - a) return false;
  *out = a + b;
  return true;
}
inline bool CheckedMul64(uint64_t a, uint64_t b, uint64_t *out) {
  if (a != 0 && b > UINT64_MAX / a) return false;
  *out = a * b;
  return true;
}
// Bytes of a row of `width` pixels at `bits` bits each, rounded up to whole bytes.
inline bool RowBytes(int64_t width, int64_t bits, size_t *out) {
  if (width < 0 || bits <= 0 || bits > 64) return false;
  uint64_t b;
  if (!CheckedMul64((uint64_t)width, (uint64_t)bits, &b)) return false;
  b = (b + 7) / 8;
  if (b > SIZE_MAX) return false;
  *out = (size_t)b;
  return true;
}
inline bool DimensionsOk(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxCodecWidth && height <= kMaxCodecHeight;
}
