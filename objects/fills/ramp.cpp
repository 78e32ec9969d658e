// Ramp fills of drawing objects: the ramp settings in and out of attribute
// blocks, and an object's ramp facets through its frame.
#include "objects/fills/ramp.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Carries ramp settings into and out of an object's attribute block, compares two fills, and
// builds the facets that draw an object's ramp. Setting and reading back mirror each other: corner
// colours reverse their order, degrees become tenths, and a start and end pair becomes a first
// index and a length in a 256-entry table. Facets are built on the object's unturned body
// rectangle and only then sent through the frame, so the ramp turns and skews with the object. A
// table kind needs its table in the block before facets can be built.
int32_t RampKindOf(int32_t type) {
  switch (type) {
    case RAMP_4PT: return FILLKIND_RAMP4;
    case RAMP_5PT: return FILLKIND_RAMP5;
    case RAMP_CIRC: return FILLKIND_CIRCULAR;
    case RAMP_LINE: return FILLKIND_LINEAR;
  }
  return FILLKIND_NONE;
}

int ObjSetRampFill(ObjAttributes *a, const RampSettings &ramp, const ColorSwatch *palette, int32_t transparency) {
  const int32_t kind = RampKindOf(ramp.type);
  // The allocation comes before the first write to a, so a failure leaves the old fill whole. A
  // table the block already has is reused.
  if (FillKindHasTable(kind) && !a->rampTable) {
    a->rampTable = (ColorSwatch *)ObjAllocate(sizeof(ColorSwatch) * RAMP_TABLE_ENTRIES, "objattr.c", 1290);
    if (!a->rampTable) return 0;
  }
  a->translucent = 0;
  a->fillKind = kind;
  if (kind == FILLKIND_RAMP4 || kind == FILLKIND_RAMP5) {
    for (int i = 0; i < 4; i++) {
      // Ramp stop 0 goes to slot 3 and stop 3 to slot 0. ObjGetRamp undoes the same reversal, so
      // the two must change together.
      a->stops[3 - i].color = ramp.stops[i];
      if (ramp.stops[i].alpha < 255) a->translucent = 1;
    }
    if (kind == FILLKIND_RAMP5) {
      a->stops[5].color = ramp.stops[4];
      if (ramp.stops[4].alpha < 255) a->translucent = 1;
      a->rampCenterX = ramp.centerX, a->rampCenterY = ramp.centerY;
    }
  } else if (FillKindHasTable(kind)) {
    const int32_t start = ramp.start & 255, end = ramp.end & 255;
    if (palette)
      memcpy(a->rampTable, palette, sizeof(ColorSwatch) * RAMP_TABLE_ENTRIES);
    else
      memset(a->rampTable, 0, sizeof(ColorSwatch) * RAMP_TABLE_ENTRIES);
    a->rampFirst = start;
    // Start 250 and end 5 give 5 - 250 + 1 + 256 = 12 entries: 250 to 255, then 0 to 5. The length
    // runs from 1, when start equals end, to 256.
    a->rampLength = end - start + 1 + (end < start ? 256 : 0);
    for (int32_t i = 0; i < a->rampLength; i++)
      if (a->rampTable[(start + i) & 255].alpha < 255) a->translucent = 1;
    if (kind == FILLKIND_CIRCULAR) a->rampCenterX = ramp.centerX, a->rampCenterY = ramp.centerY;
  }
  a->transparency = transparency;
  a->rampAngle = ramp.angle * 10;
  a->blend = a->translucent || transparency != 255;
  return 1;
}

int ObjGetRamp(const ObjAttributes &a, RampSettings *ramp, ColorSwatch *table) {
  switch (a.fillKind) {
    case FILLKIND_RAMP4:
    case FILLKIND_RAMP5:
      ramp->type = a.fillKind == FILLKIND_RAMP4 ? RAMP_4PT : RAMP_5PT;
      for (int i = 0; i < 4; i++) ramp->stops[i] = a.stops[3 - i].color;
      if (a.fillKind == FILLKIND_RAMP5) {
        ramp->stops[4] = a.stops[5].color;
        ramp->centerX = a.rampCenterX, ramp->centerY = a.rampCenterY;
      }
      break;
    case FILLKIND_CIRCULAR:
    case FILLKIND_LINEAR:
      ramp->type = a.fillKind == FILLKIND_CIRCULAR ? RAMP_CIRC : RAMP_LINE;
      if (a.fillKind == FILLKIND_CIRCULAR) ramp->centerX = a.rampCenterX, ramp->centerY = a.rampCenterY;
      if (a.rampTable && table) {
        memcpy(table, a.rampTable, sizeof(ColorSwatch) * RAMP_TABLE_ENTRIES);
        ramp->ownTable = 1;
      }
      ramp->start = a.rampFirst & 255;
      // First index 250 and length 12 give 261 & 255 = 5. A length below 1 counts as 1, so the end
      // falls on the start and not before it.
      ramp->end = (a.rampFirst + std::max(a.rampLength, (int32_t)1) - 1) & 255;
      break;
    default: return 0;
  }
  // The division drops odd tenths, and the rest brings a negative angle into 0 to 359: -450
  // becomes -45, then 315.
  ramp->angle = ((a.rampAngle / 10) % 360 + 360) % 360;
  return 1;
}

bool ObjSameFill(const ObjAttributes &a, const ObjAttributes &b) {
  if (a.fillKind != b.fillKind || a.rampAngle != b.rampAngle || a.transparency != b.transparency) return false;
  switch (a.fillKind) {
    case FILLKIND_COLOR: return !memcmp(&a.stops[0].color, &b.stops[0].color, sizeof(ColorSwatch));
    case FILLKIND_RAMP4:
    case FILLKIND_RAMP5:
      for (int i : {0, 1, 2, 3, 5})
        if (memcmp(&a.stops[i].color, &b.stops[i].color, sizeof(ColorSwatch))) return false;
      return a.fillKind == FILLKIND_RAMP4 || (a.rampCenterX == b.rampCenterX && a.rampCenterY == b.rampCenterY);
    case FILLKIND_CIRCULAR:
    case FILLKIND_LINEAR:
      // Table fills match only when both tables are there to compare.
      if (a.rampFirst != b.rampFirst || a.rampLength != b.rampLength || !a.rampTable || !b.rampTable) return false;
      if (a.fillKind == FILLKIND_CIRCULAR && (a.rampCenterX != b.rampCenterX || a.rampCenterY != b.rampCenterY))
        return false;
      // Entries outside the range may differ without making the fills different.
      for (int32_t i = 0; i < a.rampLength; i++) {
        const int32_t k = (a.rampFirst + i) & 255;
        if (memcmp(&a.rampTable[k], &b.rampTable[k], sizeof(ColorSwatch))) return false;
      }
      return true;
  }
  return true;
}

namespace {

// What Place needs for each point, passed through its untyped context pointer. The scale is
// applied after the frame, whose own results are whole document units.
struct Placement {
  const ObjFrame *frame;
  double sine, cosine, scale;
};

// A body point through the frame into whole target pixels.
void Place(void *context, int32_t *x, int32_t *y) {
  const Placement &p = *(const Placement *)context;
  FrameTransformPoint(p.frame, x, y, p.sine, p.cosine);
  *x = ObjTrunc(std::floor(*x * p.scale + 0.5)), *y = ObjTrunc(std::floor(*y * p.scale + 0.5));
}

}  // namespace

RampFacets *ObjRampFacets(const ObjFrame &frame, const ObjAttributes &a, double unitsPerDoc, int antiAlias,
                          bool *noMemory) {
  *noMemory = false;
  if (!FillKindIsRamp(a.fillKind) || (FillKindHasTable(a.fillKind) && !a.rampTable)) return nullptr;
  // The softness in body units on each axis, twice over: a soft fill reaches
  // that far beyond the outline.
  auto widen = [&](int32_t base, int32_t size) {
    // The softness is divided by the frame's stretch, because the frame will stretch the margin
    // again. Base 100 drawn at width 200 with softness 10 gives ceil(2 * 10 * 0.5) = 10 body
    // units, which come out as 20. A zero size avoids the division, and a mirrored one counts by
    // its magnitude.
    const double k = size ? std::fabs((double)base / size) : 1.0;
    return (int64_t)std::ceil(2.0 * std::max(a.softness, (int32_t)0) * k);
  };
  const int64_t left = (int64_t)frame.centerX - frame.baseWidth / 2,
                bottom = (int64_t)frame.centerY - frame.baseHeight / 2;
  const int64_t wx = widen(frame.baseWidth, frame.width), wy = widen(frame.baseHeight, frame.height);
  // Half the 32-bit range on either side keeps the box's width and height within INT32_MAX.
  auto clamp = [](int64_t v) { return (int32_t)std::min<int64_t>(std::max<int64_t>(v, INT32_MIN / 2), INT32_MAX / 2); };
  const PixelRect box{clamp(left - wx), clamp(bottom - wy), clamp(left + frame.baseWidth + wx),
                      clamp(bottom + frame.baseHeight + wy)};
  RampFacets *f = BuildRampFacets(box, a, 1, 0);
  if (!f) {
    *noMemory = true;
    return nullptr;
  }
  // The scale includes the subpixel factor, so placed points carry RAMP_SUBPIXEL_SHIFT fraction
  // bits, and RampFacetsMap is given the same shift. Sine 0 and cosine 1 stand for an unrotated
  // frame.
  Placement p{&frame, 0, 1, unitsPerDoc / (antiAlias ? 4 : 1) * (1 << RAMP_SUBPIXEL_SHIFT)};
  if (frame.rotation) AngleSinCos(frame.rotation, &p.sine, &p.cosine);
  RampFacetsMap(f, Place, &p, RAMP_SUBPIXEL_SHIFT);
  return f;
}
