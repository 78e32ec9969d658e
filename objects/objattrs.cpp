// The attributes a new drawing object takes from the tool settings: its edge
// from the edge options and the secondary colour, its fill from the fill mode
// and the primary colour, its transparency and softness, and its shadow.
// Sizes in the settings are image pixels; objects keep document units
// (ZoomPoint).
#include "objects/objtools.h"
#include "core/display/view.h"
#include "core/runtime/options.h"
#include "objects/objectrecs.h"

namespace {

int32_t ToDocUnits(const ImageRecord *r, int32_t pixels) {
  int32_t x = pixels, y = 0;
  ZoomPoint(r, &x, &y);
  return x;
}

}  // namespace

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

void ObjSetShadow(ObjAttributes *a, const ShadowSettings &shadow, const ImageRecord *r) {
  const int32_t tenths = (int32_t)(shadow.angle * 10.0);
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

void ObjSetFill(ObjAttributes *a, int32_t fillMode, const ColorSwatch &primary, int32_t transparency) {
  a->translucent = 0;
  if (fillMode == FILLKIND_COLOR) {
    a->fillKind = FILLKIND_COLOR;
    a->stops[0].color = primary;
    a->translucent = primary.alpha < 255;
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
  ObjSetFill(a, g_objState.fillMode, o.primary, o.words[OB_TRANSPARENCY]);
  a->softness = ToDocUnits(r, o.words[OB_OBJSOFTNESS]);
  ObjSetShadow(a, o.shadow, r);
}
