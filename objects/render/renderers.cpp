// The object row renderers over the compose kernels, and the lasso mask over
// the scan converter's row calls.
#include "objects/render/renderers.h"
#include "paint/rowkernels.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A row is five bytes per pixel only when it is bound for a five-byte image; buffers and shapes
// get four. In both layouts the alpha is the last byte, so pb - 1 finds it throughout.
inline int LinePixel(const ObjRowTarget *t) { return t->intoImage && t->pixelBytes == 5 ? 5 : 4; }

// A copy of n pixels of pb bytes in the target's scratch row; null when
// memory ran out.
uint8_t *Scratch(ObjRowTarget *t, const uint8_t *pixels, int n, int pb) {
  const int32_t bytes = n * pb;
  // The block only grows and is used again by the next call, so a returned pointer holds good only
  // until the next Scratch on the same target. When realloc fails, the old block and its size stay
  // valid for ObjRowTargetFree.
  if (bytes > t->scratchBytes) {
    uint8_t *grown = (uint8_t *)realloc(t->scratch, (size_t)bytes);
    if (!grown) return nullptr;
    t->scratch = grown, t->scratchBytes = bytes;
  }
  memcpy(t->scratch, pixels, (size_t)bytes);
  return t->scratch;
}

// The columns of x0..x1 on row inside the render rectangle; false when none.
bool InRender(const ObjRowTarget *t, int &x0, int &x1, int row) {
  // x0 and x1 are narrowed in place. Callers pass copies, because their pixels and coverage are
  // still indexed from the original x0.
  const PixelRect &r = t->renderRect;
  if (row < r.top || row > r.bottom) return false;
  x0 = std::max(x0, r.left), x1 = std::min(x1, r.right);
  return x0 <= x1;
}

// One byte per pixel, rows packed at the width of the render rectangle. With columns 10..19 and
// top 5, column 12 of row 7 is byte 2 x 10 + 2 = 22. Nothing is checked here: the position must
// have passed InRender.
uint8_t *ShapeAt(const ObjRowTarget *t, int x, int row) {
  const PixelRect &r = t->renderRect;
  return t->shape + (size_t)(row - r.top) * (size_t)(r.right - r.left + 1) + (size_t)(x - r.left);
}

uint8_t *BufferAt(const ObjRowTarget *t, int x, int row) {
  return t->buffer + (size_t)(row - t->renderRect.top) * (size_t)t->bufferStride + (size_t)(x - t->renderRect.left) * 4;
}

// Null coverage means a fully covered span. Columns beyond the mask row are dropped, while
// coverage stays indexed from the unclipped x0.
void MaskBytes(const ObjRowTarget *t, int x0, int x1, const uint8_t *coverage) {
  if (!t->maskRow) return;
  const int a0 = std::max(x0, t->maskLeft), a1 = std::min(x1, t->maskLeft + t->maskWidth - 1);
  if (a0 > a1) return;
  uint8_t *out = t->maskRow + (a0 - t->maskLeft);
  if (!coverage) {
    memset(out, 255, (size_t)(a1 - a0 + 1));
    return;
  }
  for (int x = a0; x <= a1; x++) *out++ = CoverageByte(coverage[x - x0]);
}

// The soft passes' spans and coverage, and the anti-aliased mask's rows.
int MaskSpan(void *context, const uint8_t *coverage, int x0, int x1, int) {
  // The row number is ignored: whoever runs the conversion must point maskRow at the right row
  // first, as LassoMaskRow does.
  MaskBytes((const ObjRowTarget *)context, x0, x1, coverage);
  return 0;
}

// The shape-mask byte that scales a pixel in the clip mode.
inline int ClipWeight(const ObjRowTarget *t, int x, int row) {
  const int m = *ShapeAt(t, x, row);
  return t->invertClip ? 255 - m : m;
}

// Collecting: the shape takes the union of its coverage and the alpha a.
inline uint8_t Union(int m, int a) {
  // An empty shape takes a as it is, since the rounded formula would turn 0 and 0 into 1.
  // Otherwise the uncovered parts multiply: 128 with 128 leaves (127 x 127 + 128) >> 8 = 63
  // uncovered, giving 192.
  if (m == 0) return (uint8_t)a;
  if (m < 255) return (uint8_t)(255 - (((255 - m) * (255 - a) + 128) >> 8));
  return 255;
}

void CollectAlpha(ObjRowTarget *t, const uint8_t *pixels, int x0, int x1, int row, int pb, int opacity) {
  int a0 = x0, a1 = x1;
  if (!t->shape || !InRender(t, a0, a1, row)) return;
  for (int x = a0; x <= a1; x++) {
    uint8_t *m = ShapeAt(t, x, row);
    const int a = pixels[(size_t)(x - x0) * pb + pb - 1];
    // Below full opacity the alpha is scaled first: 255 at opacity 128 counts as 127, and on an
    // empty shape byte leaves 127. Bytes already at 255 stay there.
    if (opacity >= 255)
      *m = Union(*m, a);
    else if (*m < 255)
      *m = (uint8_t)(255 - (((255 - a * opacity / 256) * (255 - *m) + 128) >> 8));
  }
}

int SolidSpan(void *context, uint8_t *pixels, int x0, int x1, int row) {
  ObjRowTarget *t = (ObjRowTarget *)context;
  // For an image, a solid span only marks the mask row; its pixels are not sent to putRow.
  if (t->intoImage) {
    MaskBytes(t, x0, x1, nullptr);
    return 0;
  }
  int a0 = x0, a1 = x1;
  if (!InRender(t, a0, a1, row)) return 0;
  const int n = a1 - a0 + 1;
  const uint8_t *src = pixels + (size_t)(a0 - x0) * 4;
  if (t->collect) {
    // Full coverage joined with anything is full, so the shape is set without reading it.
    if (t->shape) memset(ShapeAt(t, a0, row), 255, (size_t)n);
    return 0;
  }
  if (!t->buffer) return 0;
  if (t->clip && t->shape) {
    uint8_t *copy = Scratch(t, src, n, 4);
    if (!copy) return OBJROW_NOMEMORY;
    // The span counts as opaque, so the mask weight replaces the alpha here, where TransparentSpan
    // scales it.
    for (int i = 0; i < n; i++) copy[i * 4 + 3] = (uint8_t)ClipWeight(t, a0 + i, row);
    CompositeRowAlpha(copy, BufferAt(t, a0, row), n, 4, CF_STRAIGHT);
    return 0;
  }
  memcpy(BufferAt(t, a0, row), src, (size_t)n * 4);
  return 0;
}

// A row for the image: as it is, or in the clip mode a copy whose alpha the
// shape mask scales (columns outside the render rectangle count as outside
// the mask). Null when memory ran out.
const uint8_t *ClippedForImage(ObjRowTarget *t, const uint8_t *pixels, int x0, int x1, int row) {
  // The result is either the caller's own row or the scratch copy, so it must be used before the
  // next Scratch and never freed.
  if (!t->clip || !t->shape) return pixels;
  const int pb = LinePixel(t);
  uint8_t *copy = Scratch(t, pixels, x1 - x0 + 1, pb);
  if (!copy) return nullptr;
  for (int x = x0; x <= x1; x++) {
    int a0 = x, a1 = x;
    // InRender is asked about one column at a time, because ShapeAt may only be read inside the
    // rectangle. Outside it the weight is that of an empty mask: 0, or 255 when the clip is
    // inverted.
    const int w = InRender(t, a0, a1, row) ? ClipWeight(t, x, row) : (t->invertClip ? 255 : 0);
    uint8_t &alpha = copy[(size_t)(x - x0) * pb + pb - 1];
    alpha = (uint8_t)((alpha * w) >> 8);
  }
  return copy;
}

int TransparentSpan(void *context, uint8_t *pixels, int x0, int x1, int row) {
  ObjRowTarget *t = (ObjRowTarget *)context;
  const int pb = LinePixel(t);
  // Collecting is tested before the destination, so a collecting target adds to its shape and
  // draws nothing, even with intoImage set.
  if (t->collect) {
    CollectAlpha(t, pixels, x0, x1, row, pb, 255);
    return 0;
  }
  if (t->intoImage) {
    const uint8_t *src = ClippedForImage(t, pixels, x0, x1, row);
    if (!src) return OBJROW_NOMEMORY;
    // The alpha already holds the opacity, hence the constant 255. The result of putRow is passed
    // on, so that a failed write reaches the converter.
    return t->putRow ? t->putRow(t->writer, src, x0, x1, row, 255, 1 | t->modeBits) : 0;
  }
  int a0 = x0, a1 = x1;
  if (!t->buffer || !InRender(t, a0, a1, row)) return 0;
  const int n = a1 - a0 + 1;
  const uint8_t *src = pixels + (size_t)(a0 - x0) * 4;
  if (t->clip && t->shape) {
    uint8_t *copy = Scratch(t, src, n, 4);
    if (!copy) return OBJROW_NOMEMORY;
    for (int i = 0; i < n; i++) copy[i * 4 + 3] = (uint8_t)((copy[i * 4 + 3] * ClipWeight(t, a0 + i, row)) >> 8);
    src = copy;
  }
  // Runs of opaque pixels (an object's inside) are copied; the rest blended.
  uint8_t *dst = BufferAt(t, a0, row);
  // Alphas 255, 255, 40, 255 make three runs: two pixels copied, one blended, one copied.
  for (int i = 0, j; i < n; i = j) {
    const bool opaque = src[i * 4 + 3] == 255;
    for (j = i + 1; j < n && (src[j * 4 + 3] == 255) == opaque; j++) {}
    if (opaque)
      memcpy(dst + i * 4, src + i * 4, (size_t)(j - i) * 4);
    else
      CompositeRowAlpha(src + i * 4, dst + i * 4, j - i, 4, CF_STRAIGHT);
  }
  return 0;
}

// The bitmap fill's row composed onto dst by its blend flags.
void ComposeFill(const ObjRowTarget *t, const uint8_t *src, uint8_t *dst, int n) {
  // dst is both the backdrop and the result, so a caller that still needs the backdrop must pass a
  // copy, as BitmapSpan does below full opacity or under a clip.
  const uint32_t flags = NormalizeCalcFlags(t->bitmapFlags, t->forceNormal);
  if (flags & CF_STRAIGHT) {
    if (flags & CF_CALCANY)
      CompositeRowStraightCalc(src, dst, n, 4, 0, flags, t->forceNormal);
    else
      CompositeRowStraight(src, dst, n, 4, 0);
  } else if (flags & CF_CALCANY) {
    CompositeRowPremultipliedCalc(src, dst, n, 4, 0, flags, t->forceNormal);
  } else {
    CompositeRowPremultiplied(src, dst, n, 4, 0);
  }
}

int BitmapSpan(void *context, uint8_t *pixels, int x0, int x1, int row) {
  ObjRowTarget *t = (ObjRowTarget *)context;
  const int opacity = t->fillOpacity;
  if (t->collect) {
    CollectAlpha(t, pixels, x0, x1, row, 4, opacity);
    return 0;
  }
  int a0 = x0, a1 = x1;
  if (!t->buffer || !InRender(t, a0, a1, row)) return 0;
  const int n = a1 - a0 + 1;
  const uint8_t *src = pixels + (size_t)(a0 - x0) * 4;
  uint8_t *dst = BufferAt(t, a0, row);
  const bool clipped = t->clip && t->shape;
  // Only a fill at full opacity without a clip can be composed straight onto the buffer.
  if (opacity >= 255 && !clipped) {
    ComposeFill(t, src, dst, n);
    return 0;
  }
  // The fill composed onto a copy of the buffer, then blended back.
  uint8_t *copy = Scratch(t, dst, n, 4);
  if (!copy) return OBJROW_NOMEMORY;
  // The blend mode works on the backdrop at full strength; opacity and clip then decide how much
  // of that result returns to the buffer.
  ComposeFill(t, src, copy, n);
  if (!clipped) {
    BlendRowConstant(dst, copy, 255 - opacity, n, 4);
    return 0;
  }
  for (int i = 0; i < n; i++) {
    uint8_t &alpha = copy[i * 4 + 3];
    // Alpha 255 under weight 128 becomes 127, and opacity 128 brings it to 63.
    alpha = (uint8_t)((((alpha * ClipWeight(t, a0 + i, row)) >> 8) * opacity) / 256);
  }
  CompositeRowAlpha(copy, dst, n, 4, CF_STRAIGHT);
  return 0;
}

// Alpha scaled by the coverage: 0 clear, 16 or more kept, else a x c / 16.
void ScaleByCoverage(uint8_t *pixels, const uint8_t *coverage, int n, int pb) {
  // Coverage counts in sixteenths: alpha 200 at coverage 8 becomes 1600 >> 4 = 100. The row is
  // changed in place, so a caller that must keep its line passes a copy.
  for (int i = 0; i < n; i++) {
    uint8_t &alpha = pixels[(size_t)i * pb + pb - 1];
    const int c = coverage[i];
    if (c == 0)
      alpha = 0;
    else if (c < 16)
      alpha = (uint8_t)((alpha * c) >> 4);
  }
}

int CoverageRow(void *context, uint8_t *pixels, const uint8_t *coverage, int x0, int x1, int row) {
  ObjRowTarget *t = (ObjRowTarget *)context;
  // A mask pass wants the coverage alone, so colour and clip are skipped.
  if (t->intoImage && t->rowMode) return MaskSpan(t, coverage, x0, x1, row);
  const int pb = LinePixel(t);
  uint8_t *copy = Scratch(t, pixels, x1 - x0 + 1, pb);
  if (!copy) return OBJROW_NOMEMORY;
  ScaleByCoverage(copy, coverage, x1 - x0 + 1, pb);
  if (!t->clip || !t->shape) return TransparentSpan(t, copy, x0, x1, row);
  // The transparent span copies again when clipped: keep this copy apart.
  ObjRowTarget inner = *t;
  // With a shared scratch, the inner copy would have the same block as source and destination. The
  // inner target still shares the shape, buffer and writer, so its output lands in the usual
  // place; only its own scratch is freed here.
  inner.scratch = nullptr, inner.scratchBytes = 0;
  const int result = TransparentSpan(&inner, copy, x0, x1, row);
  free(inner.scratch);
  return result;
}

int BitmapCoverageRow(void *context, uint8_t *pixels, const uint8_t *coverage, int x0, int x1, int row) {
  ObjRowTarget *t = (ObjRowTarget *)context;
  const int pb = LinePixel(t);
  // Unlike CoverageRow, this scales the row it was given, whose alpha is changed when the call
  // returns.
  ScaleByCoverage(pixels, coverage, x1 - x0 + 1, pb);
  if (t->collect || !t->intoImage) return BitmapSpan(t, pixels, x0, x1, row);
  const uint8_t *src = ClippedForImage(t, pixels, x0, x1, row);
  if (!src) return OBJROW_NOMEMORY;
  // The mode bits are added after normalising, so they reach putRow unaltered. The opacity travels
  // beside the row instead of being multiplied into its alpha.
  const uint32_t flags = NormalizeCalcFlags(t->bitmapFlags, t->forceNormal) | t->modeBits;
  return t->putRow ? t->putRow(t->writer, src, x0, x1, row, t->fillOpacity, flags) : 0;
}

int ContourRow(void *context, uint8_t *pixels, const uint8_t *coverage, int x0, int x1, int row) {
  ObjRowTarget *t = (ObjRowTarget *)context;
  const int pb = LinePixel(t);
  // Only uncovered pixels are cleared; partly covered ones keep their whole alpha, so no coverage
  // scaling happens on this route.
  for (int i = 0; i <= x1 - x0; i++)
    if (coverage[i] == 0) pixels[(size_t)i * pb + pb - 1] = 0;
  if (t->intoImage && t->rowMode) return MaskSpan(t, coverage, x0, x1, row);
  return t->fillKind == FILLKIND_BITMAP ? BitmapSpan(t, pixels, x0, x1, row) : TransparentSpan(t, pixels, x0, x1, row);
}

}  // namespace

// The pixel size, intoImage and rowMode are copied now, so set them first. Everything else is read
// through the context pointer during drawing, so t must outlive out, and later changes to its clip
// or mask row take effect. Since out is reset, shadeLine has to be set afterwards.
void ObjRowRenderers(ObjRowTarget *t, ScanTarget *out) {
  *out = ScanTarget{};
  out->pixelBytes = t->pixelBytes;
  out->intoImage = t->intoImage;
  out->rowMode = t->rowMode;
  out->context = t;
  out->solidSpan = SolidSpan;
  out->transparentSpan = TransparentSpan;
  out->bitmapSpan = BitmapSpan;
  out->coverageRow = CoverageRow;
  out->bitmapCoverageRow = BitmapCoverageRow;
  out->contourRow = ContourRow;
  out->maskSpan = MaskSpan;
}

void ObjRowTargetFree(ObjRowTarget *t) {
  // Only the scratch belongs to the target; shape, buffer and writer are left alone. The size is
  // cleared with the pointer, or the next Scratch would copy into null.
  free(t->scratch);
  t->scratch = nullptr;
  t->scratchBytes = 0;
}

// ---- The lasso mask

int LassoMaskBegin(LassoMask *mask, const ObjContour *contours, int32_t width, int32_t height, int32_t margin,
                   int antiAlias, int fillMode, PixelRect *extent) {
  *mask = LassoMask{};
  mask->fillMode = fillMode, mask->margin = margin;
  // The row calls keep a pointer to this member, so the mask must stay at the same address until
  // LassoMaskEnd.
  ObjRowTarget &t = mask->target;
  // Both switches are needed for coverage rows to end in MaskSpan, and they must be set before
  // ObjRowRenderers copies them.
  t.pixelBytes = 4, t.intoImage = 1, t.rowMode = 1;
  ScanTarget target;
  ObjRowRenderers(&t, &target);
  // A default attribute block without an edge: even-odd, so overlapping
  // lassos leave a hole.
  ObjAttributes attributes{};
  attributes.fillKind = FILLKIND_COLOR;
  attributes.transparency = 255;
  attributes.edgePlacement = 1;
  // The margin lies on all four sides: width 100 with margin 3 gives columns -3..102.
  const PixelRect grown{-margin, -margin, width - 1 + margin, height - 1 + margin};
  const int result =
      FillPolygonContours(&mask->conv, contours, &attributes, nullptr, antiAlias, &grown, SCAN_BEGIN, 0, &target);
  // Any other result ends the conversion here and leaves extent unwritten.
  if (result != SCAN_DONE) {
    FillPolygonContours(&mask->conv, nullptr, nullptr, nullptr, 0, nullptr, SCAN_END, 0, nullptr);
    return result;
  }
  // Outside the lasso, pixels far from the outline are selected too, so the whole grown area is
  // needed. Otherwise the touched box grows by two margins within that area: with margin 2 and
  // width 100, columns 10..20 become 6..24.
  if (fillMode == LASSO_OUTSIDE) {
    mask->rect = grown;
  } else {
    const PixelRect &box = mask->conv.touched;
    mask->rect = {std::max(box.left - 2 * margin, grown.left), std::max(box.top - 2 * margin, grown.top),
                  std::min(box.right + 2 * margin, grown.right), std::min(box.bottom + 2 * margin, grown.bottom)};
  }
  mask->rowWidth = mask->rect.right - mask->rect.left + 1;
  *extent = mask->rect;
  return SCAN_DONE;
}

int LassoMaskRow(LassoMask *mask, uint8_t *row) {
  // Only the mask rectangle's width is the caller's: never the image's.
  memset(row, 0, (size_t)mask->rowWidth);
  ObjRowTarget &t = mask->target;
  t.maskRow = row, t.maskLeft = mask->rect.left, t.maskWidth = mask->rowWidth;
  // Each call yields the next row down, so rows must be fetched in order, once each.
  const int32_t y = mask->rect.top + mask->counter++;
  const ScanConversion &c = mask->conv;
  // SCAN_ROW takes no row number. Calling it only from firstRow to lastRow keeps the conversion in
  // step with y; other rows stay zero.
  const bool drawn = c.work && y >= c.firstRow && y <= c.lastRow;
  if (drawn &&
      FillPolygonContours(&mask->conv, nullptr, nullptr, nullptr, 0, nullptr, SCAN_ROW, 0, nullptr) == SCAN_FAILED)
    return 0;
  // Inverting comes last and covers undrawn rows too, which turn from 0 to 255.
  if (mask->fillMode == LASSO_OUTSIDE)
    for (int32_t i = 0; i < mask->rowWidth; i++) row[i] = (uint8_t)(255 - row[i]);
  return 1;
}

void LassoMaskEnd(LassoMask *mask) {
  // Needed after a successful LassoMaskBegin even when a row failed, to end the conversion and
  // release the scratch row.
  FillPolygonContours(&mask->conv, nullptr, nullptr, nullptr, 0, nullptr, SCAN_END, 0, nullptr);
  ObjRowTargetFree(&mask->target);
}
