// The attribute commands of draw mode on the selected objects: fill colour
// or none, transparency, softness, edges and shadow from the tool settings,
// each one undo step, compounds through their children; and the pick-ups,
// the primary object's attributes back into the settings.
#include "objects/tools/pick.h"
#include "core/commands/commandprocs.h"
#include "core/commands/notavailable.h"
#include "core/display/view.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "panels/panels.h"
#include "objects/fills/bitmapfill.h"
#include "objects/objects.h"
#include "objects/objectrecs.h"
#include "objects/fills/ramp.h"
#include "objects/tools/select.h"
#include "objects/tools/drawtools.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstring>

namespace {

struct ApplyContext {
  const ImageRecord *r;
  int command;
  int32_t value;
  ColorSwatch color;
  const RampSettings *ramp;  // CMD_ApplyRamps: the ramp and its palette
  const ColorSwatch *palette;
  bool changes;  // set by WouldChange
};

// The panel's fill state of a ramp (any ramp kind).
const int32_t kFillRamp = FILLKIND_LINEAR;

void Visit(ObjAttributes *a, void *p) {
  const ApplyContext &c = *(const ApplyContext *)p;
  const OptionBlock &o = ThreadOptions();
  switch (c.command) {
    case CMD_ApplyColor:
    case CMD_ColorPrimary: ObjSetFill(a, FILLKIND_COLOR, c.color, a->transparency); break;
    case CMD_ColorSecondary: a->edgeColor = c.color; break;
    // No fill: the kind alone; the colour flags stay for the fill to come back.
    case CMD_ApplyNone: a->fillKind = FILLKIND_NONE; break;
    case CMD_ApplyTransparency:
      a->transparency = c.value;
      a->blend = a->translucent || c.value != 255;
      break;
    case CMD_ApplySoftness: a->softness = c.value; break;
    case CMD_ApplyEdges: ObjSetEdges(a, o.edges, c.color, c.r); break;
    case CMD_ApplyShadow: ObjSetShadow(a, o.shadow, c.r); break;
    // Each object keeps its own transparency.
    case CMD_ApplyRamps: ObjSetRampFill(a, *c.ramp, c.palette, a->transparency); break;
  }
}

// Whether the command would change a's fill or edge colour.
void WouldChange(ObjAttributes *a, void *p) {
  ApplyContext &c = *(ApplyContext *)p;
  if (c.changes) return;
  ObjAttributes t;
  ObjDefaultAttributes(&t);
  if (!ObjCopyAttributes(&t, a)) {
    c.changes = true;
    return;
  }
  Visit(&t, p);
  c.changes = !ObjSameFill(t, *a) || memcmp(&t.edgeColor, &a->edgeColor, sizeof t.edgeColor) != 0;
  ObjFreeAttributeData(&t);
}

// The apply on every selected object as one undo step, and the repaint.
int ApplyToSelection(ImageRecord *r, ObjLayerRecord *layer, ApplyContext &c) {
  if (!g_objState.selectedCount || !g_objState.primary) return 1;
  if (c.command == CMD_ApplyRamps || c.command == CMD_ColorPrimary || c.command == CMD_ColorSecondary) {
    // A ramp or colour the objects wear already makes no undo step (a
    // queue's ramp line applies it once through its hook and once more as
    // the command; a well gives back the colour it took from the object).
    c.changes = false;
    ObjForEachSelected(&layer->active.objects, g_objState.primary, WouldChange, &c);
    if (!c.changes) return 1;
  }
  PixelRect before = {};
  if (!ObjSelectedChangedRect(&layer->active.objects, &before) || !ObjSaveUndo(&before, r)) return 1;
  ObjForEachSelected(&layer->active.objects, g_objState.primary, Visit, &c);
  // Edges, softness and shadows may reach further than before.
  PixelRect after = before;
  ObjSelectedChangedRect(&layer->active.objects, &after);
  PixelRect &u = layer->active.undoRect;
  u = {std::min(before.left, after.left), std::min(before.top, after.top), std::max(before.right, after.right),
       std::max(before.bottom, after.bottom)};
  if (r->Pane) InvalidateRect(r->Pane, nullptr, FALSE);
  return 1;
}

// The ramp on the selection, fill state ramp.
int ApplyRamp(ImageRecord *r, ObjLayerRecord *layer, const RampSettings &ramp) {
  const OptionBlock &o = ThreadOptions();
  ApplyContext c = {r, CMD_ApplyRamps, 0, o.primary, &ramp, nullptr, false};
  c.palette = RampPalette(ramp, o.rampTable, o.palettePtr ? o.palettePtr : o.palette);
  g_objState.fillMode = kFillRamp;
  return ApplyToSelection(r, layer, c);
}

}  // namespace

int ObjApplyCommand(ImageRecord *r, ObjLayerRecord *layer, int command, int *result) {
  *result = 0;
  if (layer->lassoSetActive) return 0;
  const OptionBlock &o = ThreadOptions();
  ApplyContext c = {r, command, 0, o.primary, nullptr, nullptr, false};
  switch (command) {
    case CMD_ApplyBitmap: return ObjApplyBitmapFill(r, layer, result);
    case CMD_ApplyColor:
    case CMD_ApplyNone: {
      // A fill the panel already shows is not applied again: a second press
      // makes no second undo step.
      const int32_t mode = command == CMD_ApplyColor ? FILLKIND_COLOR : FILLKIND_NONE;
      if (g_objState.fillMode == mode) return 1;
      g_objState.fillMode = mode;
      break;
    }
    case CMD_ApplyTransparency: c.value = o.words[OB_TRANSPARENCY]; break;
    case CMD_ApplySoftness: {
      int32_t x = o.words[OB_OBJSOFTNESS], y = 0;
      ZoomPoint(r, &x, &y);
      c.value = x;
      break;
    }
    case CMD_ApplyEdges:
      // The edge keeps the primary object's colour.
      if (g_objState.primary) c.color = g_objState.primary->attributes->edgeColor;
      break;
    case CMD_ApplyShadow: break;
    // A new primary colour fills the selection while the fill is a colour;
    // a new secondary colour is the edges' colour.
    case CMD_ColorPrimary:
      if (g_objState.fillMode != FILLKIND_COLOR) return 1;
      break;
    case CMD_ColorSecondary: c.color = o.secondary; break;
    case CMD_ApplyRamps:
      // A second press applies nothing again, as for a colour.
      if (g_objState.fillMode == kFillRamp) return 1;
      return ApplyRamp(r, layer, o.ramp);
    default: return 0;
  }
  return ApplyToSelection(r, layer, c);
}

int ObjPickUpCommand(ImageRecord *r, ObjLayerRecord *layer, int command, LPARAM lParam, int *result) {
  *result = 0;
  switch (command) {
    case CMD_RampColors: {
      // The primary object's table becomes the ramp's, then the ramp goes
      // on the selection.
      if (layer->lassoSetActive) return 1;
      OptionBlock &o = ThreadOptions();
      const ObjectNode *primary = g_objState.selectedCount ? g_objState.primary : nullptr;
      if (primary && FillKindHasTable(primary->attributes->fillKind) && primary->attributes->rampTable) {
        memcpy(o.rampTable, primary->attributes->rampTable, sizeof o.rampTable);
        o.ramp.ownTable = 1;
      }
      return ApplyRamp(r, layer, o.ramp);
    }
    case CMD_ObjTakeRamp:
      // With a ramp given (APPLY:RAMPS's hook) the selection takes it.
      if (lParam && !layer->lassoSetActive) return ApplyRamp(r, layer, *(const RampSettings *)lParam);
      break;
    case CMD_ObjSyncEditMode:
      if (!layer->lassoSetActive) g_objState.prefs.editMode = g_ObjectEditMode = !layer->outlineMode;
      return 1;
    case CMD_ObjTakeFillColor:
    case CMD_ObjTakeEdgeColor:
    case CMD_ObjTakeTransparency:
    case CMD_ObjGetEdges:
    case CMD_ObjTakeSoftness:
    case CMD_ObjTakeShadow: break;
    case CMD_ObjAskBitmapFill:
      *result =
          layer->lassoSetActive ? 0 : ObjTakeBitmapFill(lParam ? (BitmapOptions *)lParam : &ThreadOptions().bitmap);
      return 1;
    default: return 0;
  }
  // Lassos carry no panel settings: only drawing objects give theirs.
  const ObjectNode *primary = g_objState.primary;
  if (layer->lassoSetActive || !g_objState.selectedCount || !primary) return 1;
  const ObjAttributes &a = *primary->attributes;
  OptionBlock &o = ThreadOptions();
  switch (command) {
    case CMD_ObjTakeFillColor:
    case CMD_ObjTakeEdgeColor:
      // A queue's line has set the colour it wants: the object's does not
      // replace it (played back, the line would change nothing).
      if (QueueSkipsDialog()) return 1;
      if (command == CMD_ObjTakeEdgeColor)
        o.secondary = a.edgeColor;
      else if (g_objState.fillMode == FILLKIND_COLOR && a.fillKind == FILLKIND_COLOR)
        o.primary = a.stops[0].color;
      else
        return 1;
      UpdateToolboxColorWells();
      return 1;
    case CMD_ObjTakeTransparency: o.words[OB_TRANSPARENCY] = a.transparency; return 1;
    case CMD_ObjGetEdges: ObjGetEdges(a, lParam ? (EdgeOptions *)lParam : &o.edges, r); return 1;
    case CMD_ObjTakeSoftness: o.words[OB_OBJSOFTNESS] = ObjToPixels(r, a.softness); return 1;
    case CMD_ObjTakeShadow: ObjGetShadow(a, lParam ? (ShadowSettings *)lParam : &o.shadow, r); return 1;
    case CMD_ObjTakeRamp: ObjGetRamp(a, &o.ramp, o.rampTable); return 1;
  }
  return 1;
}
