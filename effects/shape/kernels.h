// The effects that work on the image's opaque shape (its alpha bytes) as row
// kernels: emboss lights the shape's edges from one of eight directions,
// shadow casts a softened, shifted copy of it in one colour. Portable: no
// windows.h, no globals; each work record belongs to one thread (a band or a
// preview) and is filled by its own setup routine. Rows are pixels of
// pixelBytes bytes, the last byte of each the alpha byte; row 0 is the
// bottom row, as image memory counts them.
#pragma once
#include <cstdint>
#include <vector>

// Fills dest with pixels x0 - reach .. x1 + reach of row y: columns beyond the
// bounds repeat the edge column, rows beyond them read as zero bytes. 0 or a
// negative result code, which ends the row.
typedef int (*ShapeFetchProc)(void *context, uint8_t *dest, int x0, int x1, int y, int reach);

// Working memory a run may ask for: far beyond any real window, well inside
// what a 32-bit process can address.
const int64_t kMaxWorkBytes = int64_t(1) << 30;

// The slot of row in a ring of k rows.
inline int RingSlot(int row, int k) {
  const int m = row % k;
  return m < 0 ? m + k : m;
}

// The colour written where the effect puts its colour: pixelBytes bytes in
// the image's pixel order (the alpha byte last).
struct ShapeColour {
  uint8_t bytes[8];
};

// ---- Glow

// The outline grows the shape by t (a kt x kt square, kt = 2t+1, or the
// round mask of the cells at most t from the centre); the halo is the
// outline's average over a ks x ks box, ks = 2s+1.
struct GlowWork {
  int32_t s = 0, t = 0, ks = 1, kt = 1;
  int32_t pixelBytes = 0, span = 0;
  bool round = false, under = false;
  ShapeColour colour{};
  std::vector<int32_t> halfWidth;  // per mask row -t..t: the cells -h..h lie in the mask
  // kt source rows: running counts of their non-zero alpha bytes over the span and reach t.
  std::vector<std::vector<uint32_t>> source;
  // ks outline rows of span + 2s bytes: 255 or 0 over the span, 0 beyond it.
  std::vector<std::vector<uint8_t>> outline;
  std::vector<uint32_t> columnSums;
  std::vector<uint8_t> fetched;
  int32_t nextRow = 0;
  bool first = true;
};
// Softness s and thickness t 0..32767, round (else box); sizes in 64 bits,
// refused (ZE_NOMEM) when the working memory would not fit.
int GlowWorkSetup(GlowWork &w, int softness, int thickness, bool round, bool under, const ShapeColour &colour, int n,
                  int pixelBytes);
int GlowComputeRow(GlowWork &w, int y, int x0, int x1, uint8_t *out, ShapeFetchProc fetch, void *context);

// ---- Emboss

// The kernel's direction for a light angle in degrees: the angle folded below
// 361, rounded to a multiple of 45, and turned over (180 minus it, below 0
// plus 360).
int EmbossDirection(int angle);

struct EmbossWork {
  int32_t k = 1, reach = 0;  // the window is k x k, k = 2 reach + 1
  int32_t pixelBytes = 0, span = 0;
  bool under = false;
  ShapeColour highlight{}, shadow{};
  // Per window row from the top: the column on the line (-1 none) and the
  // weights of the cells left and right of it (the whole row's when none).
  std::vector<int32_t> lineCol, leftSign, rightSign;
  // Each ring row's alpha as running sums: entry j is the sum of the first j
  // alpha bytes of the extended row (span + 2 reach pixels).
  std::vector<std::vector<uint32_t>> prefix;
  std::vector<uint32_t> columnSums;  // alpha of the k ring rows, per extended column
  std::vector<uint8_t> fetched;      // one extended row
  int32_t nextRow = 0;
  bool first = true;
};
// size 0..32767, angle in degrees; sizes in 64 bits, refused (ZE_NOMEM) when
// the working memory would not fit. 0 or ZE_NOMEM. The next row is a first row.
int EmbossWorkSetup(EmbossWork &w, int size, int angle, bool under, const ShapeColour &highlight,
                    const ShapeColour &shadow, int n, int pixelBytes);
// Output pixels x0..x1 (n wide) of row y into out. Rows follow one by one
// after a first row. 0 or the fetch's code.
int EmbossComputeRow(EmbossWork &w, int y, int x0, int x1, uint8_t *out, ShapeFetchProc fetch, void *context);

// ---- Shadow

struct ShadowWork {
  int32_t k = 1, reach = 0;
  int32_t dx = 0, dy = 0;
  int32_t pixelBytes = 0, span = 0;
  int32_t left = 0, right = -1;  // the columns a source pixel may come from
  bool under = false;
  ShapeColour colour{};
  std::vector<std::vector<uint8_t>> ring;  // k rows of alpha over the source span with its reach
  std::vector<uint32_t> columnSums;
  std::vector<uint8_t> fetched;
  // The output pixels that receive shadow, as offsets into x0..x1 (coverFirst > coverLast: none).
  int32_t coverFirst = 0, coverLast = -1;
  int32_t nextRow = 0;
  bool first = true;
};
// Softness s (k = 2s+1), drop dx (to the right), dy (toward higher rows: up);
// left..right the bounds' columns; rows of n pixels. 0 or ZE_NOMEM.
int ShadowWorkSetup(ShadowWork &w, int softness, int dx, int dy, bool under, const ShapeColour &colour, int left,
                    int right, int n, int pixelBytes);
// Output pixels x0..x1 of row y into out. A drop that takes the whole span
// off the bounds leaves no shadow: the row is image row y (over) or
// transparent (under). 0 or the fetch's code.
int ShadowComputeRow(ShadowWork &w, int y, int x0, int x1, uint8_t *out, ShapeFetchProc fetch, void *context);
