// The attribute commands of draw mode on the selected objects: fill colour
// or none, transparency, softness, edges and shadow from the tool settings,
// each one undo step, compounds through their children; and the pick-ups,
// the primary object's attributes back into the settings.
#include "objects/objpick.h"
#include "core/commands/commandprocs.h"
#include "core/commands/notavailable.h"
#include "core/display/view.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "panels/panels.h"
#include "objects/objbitmap.h"
#include "objects/objects.h"
#include "objects/objectrecs.h"
#include "objects/objselect.h"
#include "objects/objtools.h"
#include "resources/resource.h"
#include <algorithm>

namespace {

struct ApplyContext {
  const ImageRecord *r;
  int command;
  int32_t value;
  ColorSwatch color;
};

void Visit(ObjAttributes *a, void *p) {
  const ApplyContext &c = *(const ApplyContext *)p;
  const OptionBlock &o = ThreadOptions();
  switch (c.command) {
    case CMD_ApplyColor: ObjSetFill(a, FILLKIND_COLOR, c.color, a->transparency); break;
    case CMD_ApplyNone: ObjSetFill(a, FILLKIND_NONE, a->stops[0].color, a->transparency); break;
    case CMD_ApplyTransparency:
      a->transparency = c.value;
      a->blend = a->translucent || c.value != 255;
      break;
    case CMD_ApplySoftness: a->softness = c.value; break;
    case CMD_ApplyEdges: ObjSetEdges(a, o.edges, c.color, c.r); break;
    case CMD_ApplyShadow: ObjSetShadow(a, o.shadow, c.r); break;
  }
}

}  // namespace

int ObjApplyCommand(ImageRecord *r, ObjLayerRecord *layer, int command, int *result) {
  *result = 0;
  if (layer->lassoSetActive) return 0;
  const OptionBlock &o = ThreadOptions();
  ApplyContext c = {r, command, 0, o.primary};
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
    default: return 0;
  }
  if (!g_objState.selectedCount || !g_objState.primary) return 1;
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

int ObjPickUpCommand(ImageRecord *r, ObjLayerRecord *layer, int command, LPARAM lParam, int *result) {
  *result = 0;
  switch (command) {
    case CMD_RampColors:
      // The ramp of the primary object applied to the selection: ramp
      // fills are not built, and the ramp apply that reissued this ends here.
      CommandNotAvailable(CMD_ApplyRamps);
      *result = 1;
      return 1;
    case CMD_ObjSyncEditMode:
      if (!layer->lassoSetActive) g_objState.prefs.editMode = g_ObjectEditMode = !layer->outlineMode;
      return 1;
    case CMD_ObjTakeFillColor:
    case CMD_ObjTakeEdgeColor:
    case CMD_ObjTakeTransparency:
    case CMD_ObjGetEdges:
    case CMD_ObjTakeSoftness:
    case CMD_ObjTakeShadow: break;
    // The text settings, the ramp description and the bitmap fill's options
    // are not kept yet: nothing to fill, and the commands that ask say so
    // themselves. 2146 answers 0: the bitmap fill options do not run.
    case CMD_ObjTakeTextOptions:
    case CMD_ObjTakeRamp:
    case CMD_ObjAskBitmapFill: return 1;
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
  }
  return 1;
}
