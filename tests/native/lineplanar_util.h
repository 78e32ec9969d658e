// Shared helpers of the line-planar codec tests (DRAS A, Scitex CT): writing a
// whole picture through a started writer, reading a file's rows in order, and
// seeded noise for pictures. Header only; native tests only.
#pragma once
#include "codecs/lineplanar.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

// Hands a started writer h rows of w pixels of callerBytes each (top row
// first) and finishes it; the file in m must come out at the announced size.
inline std::vector<uint8_t> WriteLinePlanarPicture(LinePlanarWriter *wr, const MemoryFile &m, int w, int h,
                                                   int callerBytes, const std::vector<uint8_t> &pixels, uint64_t size) {
  for (int y = 0; y < h; y++) {
    memcpy(LinePlanarWriteBuffer(wr), &pixels[(size_t)y * w * callerBytes], (size_t)w * callerBytes);
    EXPECT_EQ(LinePlanarWriteNextRow(wr), ZE_OK);
  }
  EXPECT_EQ(LinePlanarFinishWrite(wr), ZE_OK);
  EXPECT_EQ(m.bytes.size(), size);
  return m.bytes;
}

// Appends the file's rows in order, width pixels of pixelBytes each; the
// first failing code, or 0.
inline int ReadLinePlanarRows(LinePlanarFile *f, int width, int height, int pixelBytes, std::vector<uint8_t> *pixels) {
  for (int y = 0; y < height; y++) {
    uint8_t *row;
    if (int code = LinePlanarReadNextRow(f, &row); code != 0) return code;
    pixels->insert(pixels->end(), row, row + (size_t)width * pixelBytes);
  }
  return 0;
}

inline std::vector<uint8_t> Noise(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (auto &b : v) seed = seed * 1664525u + 1013904223u, b = (uint8_t)(seed >> 24);
  return v;
}
