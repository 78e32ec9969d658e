// What an object layer allows: the facts the menus, the toolbar and the
// lasso box are enabled by, read from the layer and the draw state.
// Portable: no windows.h.
#include "objects/model/model.h"

namespace {

// The object, or one of its members, is not an open path.
bool Fillable(const ObjectNode *node) {
  if (!ObjIsCompound(node->type) || !node->body) return node->type != OBJ_OPENPATH;
  for (const ObjectNode *child = ObjChildren(node)->head; child; child = child->next)
    if (Fillable(child)) return true;
  return false;
}

// The object is, or holds through groups and joined compounds, a clipped compound.
bool HoldsClipped(const ObjectNode *node) {
  if (node->type == OBJ_CLIPPED) return true;
  if ((node->type != OBJ_GROUP && node->type != OBJ_JOINED) || !node->body) return false;
  for (const ObjectNode *child = ObjChildren(node)->head; child; child = child->next)
    if (HoldsClipped(child)) return true;
  return false;
}

}  // namespace

int ObjActiveSetNotEmpty(const ObjLayerRecord *layer) { return layer && layer->active.objects.head ? 1 : 0; }

int ObjDrawSetNotEmpty(const ObjLayerRecord *layer) {
  if (!layer) return 0;
  return (layer->lassoSetActive ? layer->storedDraw : layer->active).objects.head ? 1 : 0;
}

int ObjSelectedCount(const ObjLayerRecord *layer, const ObjSelectionState *state) {
  return layer ? state->selectedCount : 0;
}

int ObjPrimaryIs(const ObjLayerRecord *layer, const ObjSelectionState *state, int type) {
  return ObjSelectedCount(layer, state) > 0 && state->primary && state->primary->type == type ? 1 : 0;
}

int ObjSetAnyFillable(const ObjLayerRecord *layer, const ObjSelectionState *state) {
  if (!layer) return 0;
  if (state->frameEditMode) return 1;
  for (const ObjectNode *node = layer->active.objects.head; node; node = node->next)
    if (Fillable(node)) return 1;
  return 0;
}

int ObjSetCanCrop(const ObjLayerRecord *layer, const ObjSelectionState *state) {
  if (ObjSelectedCount(layer, state) != 2) return 0;
  for (const ObjectNode *node = layer->active.objects.head; node; node = node->next)
    if (node->selected && HoldsClipped(node)) return 0;
  return 1;
}

int ObjSetCanPaste(const ObjLayerRecord *layer, const ObjSelectionState *state) {
  if (!layer) return 0;
  return (layer->lassoSetActive ? state->lassoClipboard : state->drawClipboard).head ? 1 : 0;
}
