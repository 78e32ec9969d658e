// The attributes a new drawing object takes from the tool settings: its edge
// from the edge options and the secondary colour, its fill from the fill mode
// and the primary colour, its transparency and softness, and its shadow; and
// back, an object's edge and shadow into the settings. Sizes in the settings
// are image pixels; objects keep document units (ZoomPoint, UnzoomPoint).
#include "objects/tools/drawtools.h"
#include <algorithm>
#include "core/display/view.h"
#include "core/runtime/options.h"
#include "objects/fills/bitmapfill.h"
#include "objects/objectrecs.h"
#include "objects/fills/ramp.h"

namespace {

int32_t ToDocUnits(const ImageRecord *r, int32_t pixels) {
  int32_t x = pixels, y = 0;
  ZoomPoint(r, &x, &y);
  return x;
}

}  // namespace

int32_t ObjToPixels(const ImageRecord *r, int32_t units) {
  int32_t x = units, y = 0;
  UnzoomPoint(r, &x, &y);
  return x;
}

void ObjSetEdges(ObjAttributes *a, const EdgeOptions &edges, const ColorSwatch &color, const ImageRecord *r) {
  a->edgePlacement = edges.place == EDGE_OVER ? 1 : 0;
  a->edgeStyle = edges.style == EDGE_OVAL ? OBJEDGE_OVAL : edges.style == EDGE_RECT ? OBJEDGE_RECT : OBJEDGE_NONE;
  a->edgeTransparency = edges.transparency;
  a->edgeAngle = edges.angle;
  a->edgeSizeX = ToDocUnits(r, edges.sizeX);
  a->edgeSizeY = ToDocUnits(r, edges.sizeY);
  a->edgeSoftness = ToDocUnits(r, edges.softness);
  a->edgeColor = color;
}

void ObjGetEdges(const ObjAttributes &a, EdgeOptions *edges, const ImageRecord *r) {
  edges->place = a.edgePlacement ? EDGE_OVER : EDGE_UNDER;
  edges->style = a.edgeStyle == OBJEDGE_OVAL ? EDGE_OVAL : a.edgeStyle == OBJEDGE_RECT ? EDGE_RECT : EDGE_NONE;
  edges->transparency = a.edgeTransparency;
  edges->angle = a.edgeAngle;
  // An object without an edge has a dot of no size: the options never do,
  // so that a dialog or a queue line starting from it gives a dot a pixel wide.
  edges->sizeX = std::max<int32_t>(ObjToPixels(r, a.edgeSizeX), 1);
  edges->sizeY = std::max<int32_t>(ObjToPixels(r, a.edgeSizeY), 1);
  edges->softness = ObjToPixels(r, a.edgeSoftness);
}

void ObjSetShadow(ObjAttributes *a, const ShadowSettings &shadow, const ImageRecord *r) {
  // Objects keep whole degrees (in tenths): the fraction is dropped.
  const int32_t tenths = (int32_t)shadow.angle * 10;
  if (shadow.flags & SHADOW_ANGLEONLY) {
    a->shadowAngle = tenths;
    return;
  }
  a->shadowOn = shadow.cast != SHADOW_NONE;
  if (a->shadowOn) a->shadowBehind = shadow.cast == SHADOW_BACK;
  a->shadowAngle = tenths;
  a->shadowTransparency = shadow.transparency;
  a->shadowColor = shadow.color;
  a->shadowSoftness = ToDocUnits(r, shadow.softness);
  a->shadowOffset = ToDocUnits(r, shadow.offset);
}

void ObjGetShadow(const ObjAttributes &a, ShadowSettings *shadow, const ImageRecord *r) {
  shadow->cast = !a.shadowOn ? SHADOW_NONE : a.shadowBehind == 1 ? SHADOW_BACK : SHADOW_OBJECTS;
  shadow->angle = a.shadowAngle * 0.1;
  shadow->transparency = a.shadowTransparency;
  shadow->color = a.shadowColor;
  shadow->softness = ObjToPixels(r, a.shadowSoftness);
  shadow->offset = ObjToPixels(r, a.shadowOffset);
}

void ObjSetFill(ObjAttributes *a, int32_t fillMode, const ColorSwatch &primary, int32_t transparency) {
  a->translucent = 0;
  int32_t index;
  uint32_t mode;
  if (fillMode == FILLKIND_COLOR) {
    a->fillKind = FILLKIND_COLOR;
    a->stops[0].color = primary;
    a->translucent = primary.alpha < 255;
  } else if (fillMode == FILLKIND_BITMAP && ObjCurrentBitmapFill(&index, nullptr, nullptr, &mode)) {
    a->fillKind = FILLKIND_BITMAP;
    a->bitmapFill = index;
    a->bitmapFillMode = (int32_t)mode;
  } else {
    a->fillKind = FILLKIND_NONE;
  }
  a->transparency = transparency;
  a->blend = a->translucent || transparency != 255;
}

void ObjSetToolAttributes(ObjectNode *node, const ImageRecord *r) {
  const OptionBlock &o = ThreadOptions();
  ObjAttributes *a = node->attributes;
  ObjSetEdges(a, o.edges, o.secondary, r);
  // A ramp fill state gives new objects the current ramp.
  if (!FillKindIsRamp(g_objState.fillMode) ||
      !ObjSetRampFill(a, o.ramp, RampPalette(o.ramp, o.rampTable, o.palettePtr ? o.palettePtr : o.palette),
                      o.words[OB_TRANSPARENCY]))
    ObjSetFill(a, g_objState.fillMode, o.primary, o.words[OB_TRANSPARENCY]);
  a->softness = ToDocUnits(r, o.words[OB_OBJSOFTNESS]);
  ObjSetShadow(a, o.shadow, r);
}
