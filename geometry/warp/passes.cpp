// The warp's two passes: a row pass moves pixels along each row, a column
// pass along each column. A line is cut evenly into the mesh's cells; each
// cell's source span goes by nearest scaling onto the stretch between the two
// mesh curves that bound it, at four sub-positions of the line and four
// samples a pixel, and the sixteen samples are averaged back to one pixel.
#include "geometry/warp/warp.h"
#include <algorithm>
#include <cstring>

namespace {

// The increment and 8-bit fraction of a nearest scaling from big to small.
struct Stepper {
  int step, fraction, acc;
  Stepper(int big, int small)
      : step(big / small),
        fraction((int)(((int64_t)(small >> 1) + (int64_t)(big % small) * 256) / small)),
        acc(fraction) {}
  int Next() {
    int n = step - 1;
    if (acc >= 256) acc -= 256, n = step;
    acc += fraction;
    return n;
  }
};

// The rounded mean of sixteen samples when the four lines are alike: four
// times one line's sum of four, (4 S + 8) >> 4, is (S + 2) >> 2.
void AverageOneLine(const uint8_t *line, uint8_t *out, int length, int bytesPerPixel);

// One line's placing, shared by both passes: `along` 0 for rows (cells are
// mesh columns, curves of direction 0) and 1 for columns. The sample lines
// are zeroed here, as far as the line needs them. When every cell falls on
// the same quarter pixels at all four sub-positions (straight upright
// boundaries: a 1 x 1 mesh, an even scaling, an unmoved grid), the four
// lines are alike, and one of them is placed, shaded and averaged alone.
// Returns whether it was.
bool WarpLine(WarpMesh *mesh, const uint8_t *source, uint8_t *const samples[4], int sourceLength, int targetLength,
              int position, int along, int bytesPerPixel) {
  const int cells = along == 0 ? mesh->columns : mesh->rows;
  const int across = mesh->columns + 1;
  const int lines = along == 0 ? mesh->rows : mesh->columns;  // segments of a bounding curve
  const bool linear = lines == 1;
  const int32_t origin = along == 0 ? mesh->target[0] : mesh->target[1];
  const int curve = along == 0 ? 0 : 1;
  const int last4 = 4 * targetLength - 1;
  const size_t bpp = (size_t)bytesPerPixel, lineBytes = (size_t)targetLength * 4 * bpp;
  // The point where a boundary's curve crosses this line: the segment whose
  // lower (or right) end is first past the line, else the last one.
  auto segment = [&](int boundary) {
    const WarpPointInfo *info = mesh->pointInfo;
    int k = 1;
    for (; k < lines; k++) {
      const WarpPointInfo &p = along == 0 ? info[k * across + boundary] : info[boundary * across + k];
      if ((along == 0 ? p.v : p.u) > position) break;
    }
    return along == 0 ? (k - 1) * across + boundary : boundary * across + k - 1;
  };
  const int next = along == 0 ? across : 1;
  // Where cell c's stretch lies at sub-position s: quarter pixels, and its
  // span in whole pixels.
  struct Place {
    int startQ, endQ, span;
    bool operator==(const Place &o) const { return startQ == o.startQ && endQ == o.endQ && span == o.span; }
  };
  auto place = [&](const WarpPointInfo *lo, const WarpPointInfo *hi, int s) {
    const double t = position + 0.25 * s;
    const double a = EvaluateWarpSpline(lo, lo + next, curve, t, linear) - origin;
    const double b = EvaluateWarpSpline(hi, hi + next, curve, t, linear) - origin;
    Place p;
    p.startQ = (int)(4 * a + 0.5);
    p.span = (int)(b + 0.5) - (int)(a + 0.5) + 1;
    p.endQ = p.startQ + (int)(4 * (b - a + 1.0) + 0.5) - 1;
    p.startQ = p.startQ < 0 ? 0 : p.startQ > last4 ? last4 : p.startQ;
    p.endQ = p.endQ < 0 ? 0 : p.endQ > last4 ? last4 : p.endQ;
    return p;
  };
  bool alike = true;
  for (int c = 0; c < cells && alike; c++) {
    const WarpPointInfo *lo = &mesh->pointInfo[segment(c)], *hi = &mesh->pointInfo[segment(c + 1)];
    const Place p0 = place(lo, hi, 0);
    for (int s = 1; s < 4 && alike; s++) alike = place(lo, hi, s) == p0;
  }
  const int count = alike ? 1 : 4;
  for (int s = 0; s < count; s++) std::memset(samples[s], 0, lineBytes);
  if (mesh->flags & WARP_SHADEONLY) {
    ScaleSpanNearest(source, samples[0], sourceLength, 4 * targetLength, bytesPerPixel);
    for (int s = 1; s < count; s++) std::memcpy(samples[s], samples[0], lineBytes);
  }
  const int slotCount = WarpSlotCount(mesh);
  for (int s = 0; s < 4; s++)
    if (mesh->shadeSlots[s]) std::memset(mesh->shadeSlots[s], 0, sizeof(ShadeSlot) * (size_t)slotCount);
  const int step = sourceLength / cells > 0 ? sourceLength / cells : 1, remainder = sourceLength % cells;
  int acc = cells >> 1, first = 0, end = 0;
  for (int c = 0; c < cells; c++) {
    if (c > 0) first = end + 1 < sourceLength - 1 ? end + 1 : sourceLength - 1;
    end += step;
    acc += remainder;
    if (acc >= cells) end += 1, acc -= cells;
    if (end > sourceLength - 1) end = sourceLength - 1;
    const WarpPointInfo *lo = &mesh->pointInfo[segment(c)], *hi = &mesh->pointInfo[segment(c + 1)];
    const int32_t cell = along == 0 ? hi->u - lo->u + 1 : hi->v - lo->v + 1;
    for (int s = 0; s < count; s++) {
      const Place p = place(lo, hi, s);
      if (p.endQ < p.startQ) continue;
      if (!(mesh->flags & WARP_SHADEONLY))
        ScaleSpanNearest(source + (size_t)first * bpp, samples[s] + (size_t)p.startQ * bpp, end - first + 1,
                         p.endQ - p.startQ + 1, bytesPerPixel);
      if (ShadeSlot *slots = mesh->shadeSlots[s]) {
        slots[c] = {cell, p.span, p.startQ};
        if (c == cells - 1) slots[cells].start = p.endQ;
      }
    }
  }
  if (mesh->shadeProc)
    for (int s = 0; s < count; s++)
      if (mesh->shadeSlots[s]) mesh->shadeProc(mesh, samples[s], mesh->shadeSlots[s], along, bytesPerPixel);
  return alike;
}

// The line's four samples averaged into out.
void AverageLine(bool alike, uint8_t *const samples[4], uint8_t *out, int length, int bytesPerPixel) {
  if (alike)
    AverageOneLine(samples[0], out, length, bytesPerPixel);
  else
    AverageOversampled(samples, out, length, bytesPerPixel);
}

// The whole line scaled evenly to four samples a pixel and averaged: the
// four lines are alike.
void ScaleEvenly(const uint8_t *source, uint8_t *out, uint8_t *const samples[4], int sourceLength, int targetLength,
                 int bytesPerPixel) {
  std::memset(samples[0], 0, (size_t)targetLength * 4 * (size_t)bytesPerPixel);
  ScaleSpanNearest(source, samples[0], sourceLength, 4 * targetLength, bytesPerPixel);
  AverageOneLine(samples[0], out, targetLength, bytesPerPixel);
}

}  // namespace

int WarpSlotCount(const WarpMesh *mesh) { return (mesh->columns > mesh->rows ? mesh->columns : mesh->rows) + 1; }

namespace {

// Pixels of B bytes (0: of bpp bytes, known only at run time), so that the
// common sizes copy and add without a call per pixel.
template <int B>
inline void CopyPixel(uint8_t *to, const uint8_t *from, size_t bpp) {
  if constexpr (B > 0)
    std::memcpy(to, from, (size_t)B);
  else
    std::memcpy(to, from, bpp);
}

template <int B>
void ScaleSpan(const uint8_t *source, uint8_t *target, int sourceLength, int targetLength, size_t bpp) {
  if constexpr (B > 0) bpp = (size_t)B;
  if (targetLength < sourceLength) {
    Stepper st(sourceLength, targetLength);
    int si = 0;
    for (int ti = 0; ti < targetLength; ti++) {
      CopyPixel<B>(target + (size_t)ti * bpp, source + (size_t)si * bpp, bpp);
      si += 1 + st.Next();
      if (si > sourceLength - 1) si = sourceLength - 1;
    }
    return;
  }
  Stepper st(targetLength, sourceLength);
  int ti = 0;
  for (int si = 0; si < sourceLength && ti < targetLength; si++) {
    const uint8_t *p = source + (size_t)si * bpp;
    int n = 1 + st.Next();
    for (; n > 0 && ti < targetLength; n--, ti++) CopyPixel<B>(target + (size_t)ti * bpp, p, bpp);
  }
}

// Pixels of 3 or 4 bytes with each byte in a 16-bit lane of a 64-bit word,
// so that sixteen of them add up in one word (at most 16 x 255 + 8 a lane),
// and back.
template <int B>
inline uint64_t Lanes(const uint8_t *p) {
  uint32_t x = 0;
  std::memcpy(&x, p, (size_t)B);
  uint64_t v = x;
  v = (v | (v << 16)) & 0x0000FFFF0000FFFFull;
  return (v | (v << 8)) & 0x00FF00FF00FF00FFull;
}
template <int B>
inline void Unlanes(uint64_t v, uint8_t *p) {
  // Bits shifted down from the lane above lie beyond each lane's low byte.
  v &= 0x00FF00FF00FF00FFull;
  v = (v | (v >> 8)) & 0x0000FFFF0000FFFFull;
  const uint32_t x = (uint32_t)(v | (v >> 16));
  std::memcpy(p, &x, (size_t)B);
}
template <int B>
inline uint64_t SumOfFour(const uint8_t *q) {
  return Lanes<B>(q) + Lanes<B>(q + B) + Lanes<B>(q + 2 * B) + Lanes<B>(q + 3 * B);
}

template <int B>
void Average(uint8_t *const samples[4], uint8_t *out, int length, size_t bpp) {
  if constexpr (B > 0) bpp = (size_t)B;
  const uint8_t *s0 = samples[0], *s1 = samples[1], *s2 = samples[2], *s3 = samples[3];
  if constexpr (B == 3 || B == 4) {
    for (size_t p = 0; p < (size_t)length; p++) {
      const size_t at = 4 * p * B;
      const uint64_t sum = SumOfFour<B>(s0 + at) + SumOfFour<B>(s1 + at) + SumOfFour<B>(s2 + at) +
                           SumOfFour<B>(s3 + at) + 0x0008000800080008ull;
      Unlanes<B>(sum >> 4, out + p * B);
    }
    return;
  }
  for (size_t p = 0; p < (size_t)length; p++) {
    const size_t at = 4 * p * bpp;
    for (size_t b = 0; b < bpp; b++) {
      const size_t q = at + b;
      unsigned sum = 8;
      sum += (unsigned)s0[q] + s0[q + bpp] + s0[q + 2 * bpp] + s0[q + 3 * bpp];
      sum += (unsigned)s1[q] + s1[q + bpp] + s1[q + 2 * bpp] + s1[q + 3 * bpp];
      sum += (unsigned)s2[q] + s2[q + bpp] + s2[q + 2 * bpp] + s2[q + 3 * bpp];
      sum += (unsigned)s3[q] + s3[q + bpp] + s3[q + 2 * bpp] + s3[q + 3 * bpp];
      out[p * bpp + b] = (uint8_t)(sum >> 4);
    }
  }
}
template <int B>
void AverageOne(const uint8_t *line, uint8_t *out, int length, size_t bpp) {
  if constexpr (B > 0) bpp = (size_t)B;
  if constexpr (B == 3 || B == 4) {
    for (size_t p = 0; p < (size_t)length; p++)
      Unlanes<B>((SumOfFour<B>(line + 4 * p * B) + 0x0002000200020002ull) >> 2, out + p * B);
    return;
  }
  for (size_t p = 0; p < (size_t)length; p++) {
    const uint8_t *q = line + 4 * p * bpp;
    for (size_t b = 0; b < bpp; b++)
      out[p * bpp + b] = (uint8_t)(((unsigned)q[b] + q[b + bpp] + q[b + 2 * bpp] + q[b + 3 * bpp] + 2) >> 2);
  }
}

void AverageOneLine(const uint8_t *line, uint8_t *out, int length, int bytesPerPixel) {
  const size_t bpp = (size_t)bytesPerPixel;
  switch (bytesPerPixel) {
    case 1: AverageOne<1>(line, out, length, bpp); break;
    case 3: AverageOne<3>(line, out, length, bpp); break;
    case 4: AverageOne<4>(line, out, length, bpp); break;
    default: AverageOne<0>(line, out, length, bpp); break;
  }
}

}  // namespace

void ScaleSpanNearest(const uint8_t *source, uint8_t *target, int sourceLength, int targetLength, int bytesPerPixel) {
  const size_t bpp = (size_t)bytesPerPixel;
  if (sourceLength <= 0 || targetLength <= 0) return;
  if (sourceLength == targetLength) {
    std::memcpy(target, source, (size_t)targetLength * bpp);
    return;
  }
  switch (bytesPerPixel) {
    case 1: ScaleSpan<1>(source, target, sourceLength, targetLength, bpp); break;
    case 3: ScaleSpan<3>(source, target, sourceLength, targetLength, bpp); break;
    case 4: ScaleSpan<4>(source, target, sourceLength, targetLength, bpp); break;
    default: ScaleSpan<0>(source, target, sourceLength, targetLength, bpp); break;
  }
}

void AverageOversampled(uint8_t *const samples[4], uint8_t *out, int length, int bytesPerPixel) {
  const size_t bpp = (size_t)bytesPerPixel;
  switch (bytesPerPixel) {
    case 1: Average<1>(samples, out, length, bpp); break;
    case 3: Average<3>(samples, out, length, bpp); break;
    case 4: Average<4>(samples, out, length, bpp); break;
    default: Average<0>(samples, out, length, bpp); break;
  }
}

void WarpRowPass(WarpMesh *mesh, uint8_t *row, uint8_t *const samples[4], int sourceWidth, int targetWidth, int y,
                 int bytesPerPixel) {
  if (!(mesh->flags & WARP_HORZ)) {
    if (sourceWidth != targetWidth) ScaleEvenly(row, row, samples, sourceWidth, targetWidth, bytesPerPixel);
    return;
  }
  const bool alike = WarpLine(mesh, row, samples, sourceWidth, targetWidth, y, 0, bytesPerPixel);
  AverageLine(alike, samples, row, targetWidth, bytesPerPixel);
}

void WarpColumn(WarpMesh *mesh, uint8_t *column, uint8_t *const samples[4], int sourceLength, int targetHeight, int x,
                int bytesPerPixel) {
  if (!(mesh->flags & WARP_VERT)) {
    ScaleEvenly(column, column, samples, sourceLength, targetHeight, bytesPerPixel);
  } else {
    const bool alike = WarpLine(mesh, column, samples, sourceLength, targetHeight, x, 1, bytesPerPixel);
    AverageLine(alike, samples, column, targetHeight, bytesPerPixel);
  }
}

namespace {

// Columns to and from a strip with pixels of B bytes (0: bpp), copied whole
// without a call per pixel.
// Strip and Columns: uint8_t, const on the side read.
template <int B, bool Gather, class Strip, class Columns>
void MoveColumns(Strip *strip, int stripWidth, int firstColumn, int count, int rows, Columns *columns,
                 size_t columnBytes, size_t bpp) {
  if constexpr (B > 0) bpp = (size_t)B;
  const size_t stride = (size_t)stripWidth * bpp;
  // Along the strip's rows: each row's pixels of the group lie side by side.
  for (int i = 0; i < rows; i++) {
    Strip *at = strip + (size_t)i * stride + (size_t)firstColumn * bpp;
    Columns *in = columns + (size_t)i * bpp;
    for (int k = 0; k < count; k++, at += bpp, in += columnBytes) {
      if constexpr (Gather)
        CopyPixel<B>(in, at, bpp);
      else
        CopyPixel<B>(at, in, bpp);
    }
  }
}

template <bool Gather, class Strip, class Columns>
void MoveStripColumns(Strip *strip, int stripWidth, int firstColumn, int count, int rows, Columns *columns,
                      size_t columnBytes, int bytesPerPixel) {
  const size_t bpp = (size_t)bytesPerPixel;
  switch (bytesPerPixel) {
    case 1: MoveColumns<1, Gather>(strip, stripWidth, firstColumn, count, rows, columns, columnBytes, bpp); break;
    case 3: MoveColumns<3, Gather>(strip, stripWidth, firstColumn, count, rows, columns, columnBytes, bpp); break;
    case 4: MoveColumns<4, Gather>(strip, stripWidth, firstColumn, count, rows, columns, columnBytes, bpp); break;
    default: MoveColumns<0, Gather>(strip, stripWidth, firstColumn, count, rows, columns, columnBytes, bpp); break;
  }
}

}  // namespace

void GatherStripColumns(const uint8_t *strip, int stripWidth, int firstColumn, int count, int rows, uint8_t *columns,
                        size_t columnBytes, int bytesPerPixel) {
  MoveStripColumns<true>(strip, stripWidth, firstColumn, count, rows, columns, columnBytes, bytesPerPixel);
}

void ScatterStripColumns(uint8_t *strip, int stripWidth, int firstColumn, int count, int rows, const uint8_t *columns,
                         size_t columnBytes, int bytesPerPixel) {
  MoveStripColumns<false>(strip, stripWidth, firstColumn, count, rows, columns, columnBytes, bytesPerPixel);
}

void WarpColumnPass(WarpMesh *mesh, uint8_t *strip, int stripColumn, uint8_t *column, uint8_t *const samples[4],
                    int sourceLength, int targetHeight, int x, int stripWidth, int bytesPerPixel) {
  const size_t bytes = (size_t)std::max(sourceLength, targetHeight) * (size_t)bytesPerPixel;
  GatherStripColumns(strip, stripWidth, stripColumn, 1, sourceLength, column, bytes, bytesPerPixel);
  WarpColumn(mesh, column, samples, sourceLength, targetHeight, x, bytesPerPixel);
  ScatterStripColumns(strip, stripWidth, stripColumn, 1, targetHeight, column, bytes, bytesPerPixel);
}
