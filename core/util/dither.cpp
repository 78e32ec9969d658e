// The colour cube, its ordered dither (display and file writers) and the
// error diffusion of the writers that store a palette. Pure row work over
// constant tables and the caller's own.
#include "core/util/dither.h"
#include "core/runtime/results.h"
#include <array>
#include <new>

namespace {

// The 4 x 4 base matrix, indexed [x][y] like the 16 x 16 table built from it.
constexpr int kBase[4][4] = {{0, 14, 3, 13}, {11, 5, 8, 6}, {12, 2, 15, 1}, {7, 9, 4, 10}};

// T[16 x X + Y] = truncate(3.125 x (M(X mod 4, Y mod 4) + M(X div 4, Y div 4) / 16) + 0.5),
// computed exactly in 128ths: (400 a + 25 b + 64) / 128.
constexpr std::array<uint8_t, 256> MakeThresholds() {
  std::array<uint8_t, 256> t{};
  for (int x = 0; x < 16; x++)
    for (int y = 0; y < 16; y++) {
      int a = kBase[x % 4][y % 4], b = kBase[x / 4][y / 4];
      t[16 * x + y] = (uint8_t)((400 * a + 25 * b + 64) / 128);
    }
  return t;
}
constexpr std::array<uint8_t, 256> kThreshold = MakeThresholds();
static_assert(kThreshold[0] == 0 && kThreshold[16 * 10 + 10] == 50, "threshold range 0..50");

// The cube level at or below v and what is left over: built once, read by
// every thread, never rebuilt.
struct CubeLevels {
  uint8_t quotient[256], remainder[256];
};
constexpr CubeLevels MakeCubeLevels() {
  CubeLevels c{};
  for (int v = 0; v < 256; v++) c.quotient[v] = (uint8_t)(v / 51), c.remainder[v] = (uint8_t)(v % 51);
  return c;
}
constexpr CubeLevels kCube = MakeCubeLevels();

}  // namespace

void FillCubePalette(uint8_t *table) {
  for (int i = 0; i < kCubeColors; i++) {
    table[4 * i + 0] = (uint8_t)((i / 36 % 6) * 51);
    table[4 * i + 1] = (uint8_t)((i / 6 % 6) * 51);
    table[4 * i + 2] = (uint8_t)((i % 6) * 51);
    table[4 * i + 3] = 0;
  }
}

int DitherThreshold(int x, int y) { return kThreshold[16 * (x & 15) + (y & 15)]; }

void InitDitherTables(DitherTables *t) {
  for (int v = 0; v < 256; v++) {
    t->quotient[v] = kCube.quotient[v];
    t->remainder[v] = kCube.remainder[v];
  }
}

void DitherRowToCube(const uint8_t *src, int bytesPerPixel, uint8_t *dst, int count, int x0, int y) {
  const uint8_t *q = kCube.quotient, *r = kCube.remainder;
  const uint8_t *column = &kThreshold[y & 15];
  for (int i = 0; i < count; i++, src += bytesPerPixel) {
    const int th = column[16 * ((x0 + i) & 15)];
    const int b = q[src[0]] + (r[src[0]] > th), g = q[src[1]] + (r[src[1]] > th), red = q[src[2]] + (r[src[2]] > th);
    dst[i] = (uint8_t)(36 * b + 6 * g + red);
  }
}

void DitherRowOrdered(const DitherTables *, uint8_t *row, int count, int x0, int y) {
  // In place: output byte i is written after pixel i (at 4 x i) was read.
  DitherRowToCube(row, 4, row, count, x0, y);
}

int BuildDitherLevels(DitherTables *t, int count, int levels) {
  if (levels < 2 || levels > 256 || count < 0) return ZE_UNSUPPORTED;
  try {
    t->errors.assign((size_t)count * 3, 0);
  } catch (const std::bad_alloc &) {
    t->errors.clear();
    return ZE_NOMEM;
  }
  t->count = count;
  const int steps = levels - 1, step = 255 / steps, rest = 255 % steps;
  // The remainder is spread over the steps as they are taken, the first one
  // included, so that the top level is 255 and white stays white.
  int acc = rest, lower = 0, upper = step;
  if (acc >= steps) upper++, acc -= steps;
  for (int v = 0; v < 256; v++) {
    int level = (lower + upper) / 2 < v ? upper : lower;
    if (level > 255) level = 255;
    t->level[v] = DitherLevel{(uint16_t)level, (int16_t)(v - level)};
    if (upper <= v + 1) {
      lower = upper;
      upper += step;
      acc += rest;
      if (acc >= steps) upper++, acc -= steps;
    }
  }
  return ZE_OK;
}

void DitherRowDiffuse(DitherTables *t, uint8_t *row, int count, int bytesPerPixel) {
  if (count > t->count) count = t->count;
  int16_t *errors = t->errors.data();
  int e[3] = {0, 0, 0}, n[3] = {0, 0, 0};
  for (int x = 0; x < count; x++) {
    uint8_t *p = row + (size_t)x * bytesPerPixel;
    int16_t *err = errors + 3 * x;
    for (int c = 0; c < 3; c++) {
      int s = (int16_t)(n[c] + err[c]);
      int v = p[c] + s / 8;
      err[c] = (int16_t)(2 * e[c]);
      int clamped = v < 0 ? 0 : v > 255 ? 255 : v;
      e[c] = v - clamped;
      const DitherLevel &l = t->level[clamped];
      p[c] = (uint8_t)l.value;
      e[c] += l.error;
      n[c] = 3 * e[c];
      err[c] = (int16_t)(err[c] + 3 * e[c]);
    }
  }
}

void MapRowToColorCube(uint8_t *row, int count) {
  // The cube level of a diffused value is its quotient by 51 (the values are
  // exact levels); a table of the diffusion's own steps would give 255 a
  // seventh level and push white off the cube.
  for (int i = 0; i < count; i++) {
    const uint8_t *p = row + 4 * i;
    row[i] = (uint8_t)(36 * (p[0] / 51) + 6 * (p[1] / 51) + p[2] / 51);
  }
}
