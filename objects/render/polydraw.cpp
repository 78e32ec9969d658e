// Object polygon drawing: an outline's drop shadow and then the outline, each
// through the scan converter at once (hard) or, with a softness, as a mask
// of rows blurred by a running box average whose bytes become the alpha of
// the colour line (soft). Only 2r + 1 mask rows exist at a time.
#include "core/runtime/results.h"
#include "effects/engine/bands.h"
#include "objects/fills/bitmapfill.h"
#include "objects/render/draw.h"
#include "objects/render/outline.h"
#include "objects/fills/ramp.h"
#include "paint/rowkernels.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Radii past this would take the grown clip out of 32-bit quarter pixels;
// no ring that large can be had anyway.
const int64_t kMostRadius = INT32_MAX / 8;

struct Pen {
  ScanPen pen{};
  ~Pen() { free((void *)pen.rows); }
};

int32_t ToUnits(const ObjDrawContext *ctx, int32_t doc) { return (int32_t)std::lround(doc * ctx->unitsPerDoc); }

// A softness (document units) as a blur radius in target pixels: 0 for none
// or under one pixel, -1 for one no ring can hold.
int64_t SoftRadius(const ObjDrawContext *ctx, int32_t softness) {
  if (softness <= 0) return 0;
  const double units = std::round(softness * ctx->unitsPerDoc);
  const double r = std::floor(ctx->antiAlias ? units / 4 : units);
  return r > (double)kMostRadius ? -1 : (int64_t)r;
}

// Every point of the list moved by dx, dy for the length of a draw.
struct Offset {
  ContourList &list;
  int32_t dx, dy;
  Offset(ContourList &l, int32_t x, int32_t y) : list(l), dx(x), dy(y) { Move(dx, dy); }
  ~Offset() { Move(-dx, -dy); }
  Offset(const Offset &) = delete;
  Offset &operator=(const Offset &) = delete;
  void Move(int32_t x, int32_t y) {
    if (!x && !y) return;
    for (int32_t i = 0; i < list.count; i++)
      for (int32_t j = 0; j < list.entries[i].count; j++)
        list.entries[i].points[j].x += x, list.entries[i].points[j].y += y;
  }
};

// The row target's switches a draw changes, put back when it ends.
struct TargetState {
  ObjRowTarget &t;
  const ObjRowTarget saved;
  explicit TargetState(ObjRowTarget &target) : t(target), saved(target) {}
  ~TargetState() {
    t.shading = saved.shading;
    t.bitmap = saved.bitmap, t.fillKind = saved.fillKind, t.fillOpacity = saved.fillOpacity;
    t.bitmapFlags = saved.bitmapFlags;
    t.maskRow = saved.maskRow, t.maskLeft = saved.maskLeft, t.maskWidth = saved.maskWidth;
  }
  TargetState(const TargetState &) = delete;
  TargetState &operator=(const TargetState &) = delete;
};

// A row-by-row conversion, ended however the draw ends.
struct RowConversion {
  ScanConversion conv{};
  ~RowConversion() { FillPolygonContours(&conv, nullptr, nullptr, nullptr, 0, nullptr, SCAN_END, 0, nullptr); }
};

// The hard route: the parts the attributes ask for in one conversion.
int Convert(ObjDrawContext *ctx, const ContourList &list, const ObjAttributes &a, const ScanPen *pen, int perContour) {
  if (!list.count) return 1;
  TargetState keep(*ctx->rows);
  ctx->rows->shading = &a;
  ScanConversion conv{};
  const int result =
      FillPolygonContours(&conv, list.entries, &a, pen, ctx->antiAlias, &ctx->clip, SCAN_WHOLE, perContour, &ctx->scan);
  return result == SCAN_FAILED ? ObjDrawFailed(ctx, ZE_NOMEM) : 1;
}

// The soft route of the fill or (edgePass) the edge at radius r: mask rows of
// the part alone over the clip grown by r, each output row the (2r + 1)^2
// box average of the mask around it, laid on as the alpha of the part's
// colour: 0 clears it, 255 keeps it, between scales it by byte / 256.
int Soften(ObjDrawContext *ctx, const ContourList &list, const ObjAttributes &a, const ScanPen *pen, int perContour,
           int edgePass, int32_t r) {
  const int kind = edgePass ? FILLKIND_COLOR : a.fillKind;
  const int opacity = edgePass ? a.edgeTransparency : a.transparency;
  if (!list.count || opacity == 0 || kind == FILLKIND_NONE || (edgePass && !pen)) return 1;
  const PixelRect &clip = ctx->clip;
  const PixelRect grown{clip.left - r, clip.top - r, clip.right + r, clip.bottom + r};
  // The part alone, its spans going to the mask row.
  ObjAttributes mask = a;
  if (edgePass)
    mask.fillKind = FILLKIND_NONE, mask.edgeSoftness = 1;
  else
    mask.edgeStyle = OBJEDGE_NONE, mask.softness = 1;
  TargetState keep(*ctx->rows);
  ObjRowTarget &t = *ctx->rows;
  t.shading = &a;
  RowConversion rows;
  ScanConversion &conv = rows.conv;
  const int begun =
      FillPolygonContours(&conv, list.entries, &mask, pen, ctx->antiAlias, &grown, SCAN_BEGIN, perContour, &ctx->scan);
  if (begun == SCAN_FAILED) return ObjDrawFailed(ctx, ZE_NOMEM);
  if (begun != SCAN_DONE || !conv.work) return 1;
  // The mask reaches 2r beyond the outline: the output r beyond it, each
  // output pixel r further.
  const PixelRect &box = conv.touched;
  const PixelRect m{std::max(box.left - 2 * r, grown.left), std::max(box.top - 2 * r, grown.top),
                    std::min(box.right + 2 * r, grown.right), std::min(box.bottom + 2 * r, grown.bottom)};
  const int32_t maskWidth = m.right - m.left + 1, width = maskWidth - 2 * r;
  if (width <= 0 || m.bottom - m.top < 2 * r) return 1;
  LassoCoverageRing ring;
  if (InitCoverageRing(ring, r, maskWidth) != 0) return ObjDrawFailed(ctx, ZE_NOMEM);
  const int pb = ScanLinePixel(&ctx->scan);
  std::vector<uint8_t> alpha, line;
  try {
    alpha.resize((size_t)width);
    line.resize((size_t)width * (size_t)pb);
  } catch (const std::bad_alloc &) {
    return ObjDrawFailed(ctx, ZE_NOMEM);
  }
  t.maskLeft = m.left, t.maskWidth = maskWidth;
  // Mask row y into dst: cleared, then the part's row where it has one.
  auto maskRow = [&](int32_t y, uint8_t *dst) {
    memset(dst, 0, (size_t)maskWidth + 1);
    t.maskRow = dst;
    if (y < conv.firstRow || y > conv.lastRow) return true;
    return FillPolygonContours(&conv, nullptr, nullptr, nullptr, 0, nullptr, SCAN_ROW, 0, nullptr) != SCAN_FAILED;
  };
  for (int32_t i = 0; i < 2 * r; i++)
    if (!maskRow(m.top + i, ring.rows[(size_t)i].data())) return ObjDrawFailed(ctx, ZE_NOMEM);
  const ColorSwatch &color = edgePass ? a.edgeColor : a.stops[0].color;
  // A colour line is the same on every row: made once, only its alpha bytes
  // change, opacity x byte / 256 (the whole opacity at 255), from a table.
  const bool plain = kind == FILLKIND_COLOR;
  uint8_t scaled[256];
  if (plain) {
    ScanColorLine(&ctx->scan, color, opacity, line.data(), width);
    for (int b = 0; b < 256; b++) scaled[b] = (uint8_t)(b < 255 ? (opacity * b) >> 8 : opacity);
  }
  const int32_t x0 = m.left + r;
  for (int32_t y = m.top + r; y <= m.bottom - r; y++) {
    if (!maskRow(y + r, ring.rows[(size_t)ring.write].data())) return ObjDrawFailed(ctx, ZE_NOMEM);
    // Only the columns the blur reaches go out.
    int first, last;
    BoxAverageRow(ring, alpha.data(), width, &first, &last);
    while (first <= last && !alpha[(size_t)first]) first++;
    while (last >= first && !alpha[(size_t)last]) last--;
    if (first > last) continue;
    const int32_t n = last - first + 1;
    const uint8_t *cover = alpha.data() + first;
    uint8_t *alphaBytes = line.data() + pb - 1;
    if (plain) {
      for (int32_t i = 0; i < n; i++) alphaBytes[(size_t)i * pb] = scaled[cover[i]];
    } else {
      ScanShadeLine(&ctx->scan, kind, line.data(), x0 + first, x0 + last, y);
      for (int32_t i = 0; i < n; i++)
        if (cover[i] < 255) alphaBytes[(size_t)i * pb] = (uint8_t)((alphaBytes[(size_t)i * pb] * cover[i]) >> 8);
    }
    if (ctx->scan.transparentSpan(ctx->scan.context, line.data(), x0 + first, x0 + last, y))
      return ObjDrawFailed(ctx, ZE_NOMEM);
  }
  return 1;
}

// Fill and edge, each hard or soft by its softness, in the order of the
// attributes; after a part fails the other is not drawn.
int DrawWithSoftness(ObjDrawContext *ctx, const ContourList &list, const ObjAttributes &a, const ScanPen *pen,
                     int perContour) {
  const bool edge = pen && a.edgeStyle != OBJEDGE_NONE;
  const int64_t fillR = SoftRadius(ctx, a.softness), edgeR = edge ? SoftRadius(ctx, a.edgeSoftness) : 0;
  if (fillR < 0 || edgeR < 0) return ObjDrawFailed(ctx, ZE_NOMEM);
  ObjAttributes hard = a;
  hard.softness = hard.edgeSoftness = 0;
  if (!fillR && !edgeR) return Convert(ctx, list, hard, pen, perContour);
  auto fill = [&] {
    if (a.openOutline) return 1;
    if (fillR) return Soften(ctx, list, a, nullptr, perContour, 0, (int32_t)fillR);
    ObjAttributes f = hard;
    f.edgeStyle = OBJEDGE_NONE;
    return Convert(ctx, list, f, nullptr, perContour);
  };
  auto stroke = [&] {
    if (!edge) return 1;
    if (edgeR) return Soften(ctx, list, a, pen, perContour, 1, (int32_t)edgeR);
    ObjAttributes e = hard;
    e.fillKind = FILLKIND_NONE;
    return Convert(ctx, list, e, pen, perContour);
  };
  return a.edgePlacement ? (fill() && stroke()) : (stroke() && fill());
}

}  // namespace

int DrawPolygonObject(ObjDrawContext *ctx, ContourList *list, const ObjAttributes *given, int perContour,
                      int openPath) {
  ObjAttributes a = *given;  // a working copy: the object's own block is never changed
  a.openOutline = openPath ? 1 : 0;
  TargetState keep(*ctx->rows);
  ObjRowTarget &t = *ctx->rows;
  ObjBitmapRaster raster;
  ObjBitmapPixels picture{};
  bool ownAlpha = false;  // the fill's picture carries its own transparency
  if (a.fillKind == FILLKIND_BITMAP) {
    // The picture laid over the frame for the rows of this draw; without
    // one the object is drawn unfilled.
    if (!openPath && ctx->bitmapPixels && ctx->frame && ScanLinePixel(&ctx->scan) == 4 &&
        ctx->bitmapPixels(ctx->bitmapContext, a.bitmapFill, &picture) &&
        ObjBitmapPlace(&raster, picture, ctx->frame, ctx->unitsPerDoc, ctx->antiAlias, a.bitmapFillMode, ctx->bitmapKey,
                       (a.bitmapFillMode & 3) == 0 ? std::max(a.softness, 0) : 0)) {
      t.bitmap = &raster, t.fillKind = FILLKIND_BITMAP;
      t.fillOpacity = a.transparency, t.bitmapFlags = CF_STRAIGHT;
      int32_t masking, calc;
      ObjBitmapModeToIds(a.bitmapFillMode, &masking, &calc);
      CalcModeFlags(calc, &t.bitmapFlags);
      // Its transparent parts stay sharp: such a picture is never softened.
      ownAlpha = masking != BITMAPMASK_NONE;
      if (ownAlpha) a.softness = 0;
    } else {
      if (!openPath) ctx->notices |= OBJNOTICE_BITMAPFILL;
      a.fillKind = FILLKIND_NONE;
    }
  }
  // A ramp's facets for the rows of this draw, placed by the object's frame.
  std::unique_ptr<RampFacets, decltype(&free)> ramp(nullptr, free);
  if (FillKindIsRamp(a.fillKind)) {
    bool noMemory = false;
    if (!openPath && ctx->frame) ramp.reset(ObjRampFacets(*ctx->frame, a, ctx->unitsPerDoc, ctx->antiAlias, &noMemory));
    if (noMemory) return ObjDrawFailed(ctx, ZE_NOMEM);
    a.fillCache = ramp.get();
  }
  const bool collecting = ctx->rows->collect != 0;
  const bool casts = a.shadowOn && !openPath && !collecting;
  if (casts && (ctx->shadowPass ? a.shadowBehind : !a.shadowBehind)) {
    // The outline's inside in the shadow colour, whatever its own fill.
    ObjAttributes s = a;
    s.fillKind = FILLKIND_COLOR;
    s.stops[0].color = a.shadowColor;
    s.transparency = a.shadowTransparency;
    s.softness = a.shadowSoftness;
    s.edgeStyle = OBJEDGE_NONE;
    s.blend = 1;
    int32_t dx, dy;
    PolarOffset(a.shadowAngle, a.shadowOffset, &dx, &dy);
    Offset moved(*list, ToUnits(ctx, dx), ToUnits(ctx, dy));
    if (!ownAlpha) {
      if (!DrawWithSoftness(ctx, *list, s, nullptr, perContour)) return 0;
    } else {
      // A picture with its own transparency casts the shape of its opaque
      // parts: placed again where the shadow falls, in the shadow colour,
      // without softness.
      ObjFrame at = *ctx->frame;
      at.offsetX += dx, at.offsetY += dy;
      ObjBitmapRaster shade;
      if (!ObjBitmapPlace(&shade, picture, &at, ctx->unitsPerDoc, ctx->antiAlias, a.bitmapFillMode, ctx->bitmapKey))
        return ObjDrawFailed(ctx, ZE_NOMEM);
      uint8_t colour[4];
      ScanColorLine(&ctx->scan, a.shadowColor, 255, colour, 1);
      memcpy(shade.shadowColor, colour, sizeof colour);
      shade.shadowOn = 1;
      const ObjRowTarget fill = t;
      t.bitmap = &shade, t.fillOpacity = a.shadowTransparency, t.bitmapFlags = CF_STRAIGHT;
      s.fillKind = FILLKIND_BITMAP, s.softness = 0;
      const int drawn = DrawWithSoftness(ctx, *list, s, nullptr, perContour);
      t.bitmap = fill.bitmap, t.fillOpacity = fill.fillOpacity, t.bitmapFlags = fill.bitmapFlags;
      if (!drawn) return 0;
    }
  }
  if (ctx->shadowPass && !collecting) return 1;
  Pen pen;
  if (a.edgeStyle != OBJEDGE_NONE &&
      !MakeDotOutline(a.edgeStyle, ToUnits(ctx, a.edgeSizeX), ToUnits(ctx, a.edgeSizeY), -a.edgeAngle * 10, &pen.pen))
    return ObjDrawFailed(ctx, ZE_NOMEM);
  return DrawWithSoftness(ctx, *list, a, a.edgeStyle != OBJEDGE_NONE ? &pen.pen : nullptr, perContour);
}
