// The Arrange commands' list work: stacking order within the user layers,
// compounds made from the selection and split again. Everything a change
// needs is allocated before the first object moves, so a failure leaves the
// list as it was. Portable: no windows.h.
#include "objects/tools/arrange.h"
#include <algorithm>

namespace {

const char kModule[] = "objarrng";

void InsertBefore(ObjList *list, ObjectNode *at, ObjectNode *node) {
  node->next = at;
  node->prev = at->prev;
  if (at->prev)
    at->prev->next = node;
  else
    list->head = node;
  at->prev = node;
}

bool Usable(const LayerList *layers, const ObjectNode *node) { return LayerIsUsable(layers, (uint32_t)node->layerId); }

int CountSelected(const ObjList *objects) {
  int n = 0;
  for (const ObjectNode *node = objects->head; node; node = node->next) n += node->selected ? 1 : 0;
  return n;
}

// A node whose frame changed: its outline and extent are worked out again.
void Touch(ObjectNode *node) {
  node->dirty = 1;
  node->extent.left = OBJ_NOEXTENT;
  ObjFreePoints(node->outline);
  node->outline = nullptr;
}

void Grow(PixelRect *r, const PixelRect &by, bool *any) {
  if (by.left == OBJ_NOEXTENT) return;
  if (!*any) {
    *r = by, *any = true;
    return;
  }
  r->left = std::min(r->left, by.left), r->top = std::min(r->top, by.top);
  r->right = std::max(r->right, by.right), r->bottom = std::max(r->bottom, by.bottom);
}

// The selected object shown highest: the one of the topmost layer (the
// layer list's first), else the last in the list.
int32_t TopLayerOf(const ObjList *objects, const LayerList *layers) {
  int best = -1;
  int32_t id = 0;
  for (const ObjectNode *node = objects->head; node; node = node->next) {
    if (!node->selected) continue;
    const int index = FindLayerIndex(layers, (uint32_t)node->layerId);
    if (best < 0 || (index >= 0 && index <= best)) best = index < 0 ? best : index, id = node->layerId;
  }
  return id;
}

// A new compound of the type with an empty child list and the primary's
// attributes; null when memory ran out (reported).
ObjectNode *NewCompound(int type, int32_t kind, const ObjectNode *primary) {
  ObjectNode *node = ObjNew();
  if (!node) return nullptr;
  node->type = (uint8_t)type;
  node->kind = kind;
  node->body = ObjAllocate(sizeof(ObjList), kModule, 180);
  if (!node->body || (primary && !ObjCopyAttributes(node->attributes, primary->attributes))) {
    ObjFree(node);
    return nullptr;
  }
  return node;
}

// The compound's frame round the union of its children, which keep theirs.
void FinishCompound(ObjectNode *node, const PixelRect &uni, ObjList *objects, ObjSelectionState *state) {
  Touch(node);
  FrameFromRect(node->frame, &uni);
  node->extent = node->secondRect = uni;
  node->bodyBounds = uni;
  ObjClearSelectedMarks(objects);
  node->selected = 1;
  state->selectedCount = 1, state->primary = node;
}

ObjectNode *PrimaryOf(ObjList *objects, ObjSelectionState *state) {
  if (state->primary && state->primary->selected) return state->primary;
  for (ObjectNode *node = objects->tail; node; node = node->prev)
    if (node->selected) return node;
  return nullptr;
}

// Moves node (out of any list) into into, placed by outer (null: as it is):
// compounds and texts give up their simple objects, blanks are freed, the
// shells too.
void Dissolve(ObjectNode *node, const ObjFrame *outer, ObjList *into, int32_t layerId) {
  if (node->type == OBJ_TEXT || ObjIsCompound(node->type)) {
    ObjFrame placed = *node->frame;
    if (outer) ComposeFrames(&placed, outer, node->frame);
    if (node->body && node->type == OBJ_TEXT) {
      ObjTextBody *text = ObjTextOf(node);
      for (int32_t i = 0; text->lines && i < text->lineCount; i++)
        while (ObjectNode *glyph = text->lines[i].glyphs.head) {
          ObjListUnlink(&text->lines[i].glyphs, glyph);
          if (glyph->flags == 32)
            ObjFree(glyph);
          else
            Dissolve(glyph, &placed, into, layerId);
        }
    } else if (node->body) {
      ObjList *children = ObjChildren(node);
      while (ObjectNode *child = children->head) {
        ObjListUnlink(children, child);
        Dissolve(child, &placed, into, layerId);
      }
    }
    ObjFree(node);
    return;
  }
  if (outer) ComposeFrames(node->frame, outer, node->frame);
  node->selected = 0;
  node->layerId = layerId;
  Touch(node);
  ObjListAppend(into, node);
}

// Replaces node in the list by the objects of parts (in order), selected.
void ReplaceByParts(ObjList *objects, ObjectNode *node, ObjList *parts, ObjSelectionState *state) {
  ObjClearSelectedMarks(objects);
  state->selectedCount = 0, state->primary = nullptr;
  ObjectNode *after = node->prev;
  ObjListUnlink(objects, node);
  ObjFree(node);
  while (ObjectNode *part = parts->tail) {
    ObjListUnlink(parts, part);
    if (after)
      ObjListInsertAfter(objects, after, part);
    else if (objects->head)
      InsertBefore(objects, objects->head, part);
    else
      ObjListAppend(objects, part);
    if (part->selected) {
      state->selectedCount++;
      if (!state->primary) state->primary = part;
    }
  }
}

// Front (top) or back: the selected objects, in their order, at that end
// of the list, in the first (last) usable layer.
int ToEnd(ObjList *objects, const LayerList *layers, bool top) {
  if (!CountSelected(objects)) return 0;
  const int64_t target = top ? FirstUsableLayerId(layers) : LastUsableLayerId(layers);
  ObjList moved = {};
  for (ObjectNode *node = objects->head, *next; node; node = next) {
    next = node->next;
    if (!node->selected) continue;
    ObjListUnlink(objects, node);
    if (target >= 0) ObjSetLayerId(node, (int32_t)target);
    ObjListAppend(&moved, node);
  }
  while (ObjectNode *node = top ? moved.head : moved.tail) {
    ObjListUnlink(&moved, node);
    if (top || !objects->head)
      ObjListAppend(objects, node);
    else
      InsertBefore(objects, objects->head, node);
  }
  return 1;
}

// Pull (up) or push: each selected object past the next (previous) object
// of a usable layer, into its layer. The walk goes against the direction, so
// that neighbours keep their order.
int StepPast(ObjList *objects, const LayerList *layers, bool up) {
  if (!CountSelected(objects)) return 0;
  ObjSortByLayer(objects, layers);
  for (ObjectNode *node = up ? objects->tail : objects->head, *following; node; node = following) {
    following = up ? node->prev : node->next;
    ObjectNode *past = up ? node->next : node->prev;
    if (!node->selected || !past) continue;
    while (past && !Usable(layers, past)) past = up ? past->next : past->prev;
    if (!past) continue;
    ObjListUnlink(objects, node);
    if (up)
      ObjListInsertAfter(objects, past, node);
    else
      InsertBefore(objects, past, node);
    ObjSetLayerId(node, past->layerId);
  }
  return 1;
}

// The selected objects (two at least) into a new compound put after the
// primary, on the selection's top layer: as they are, or dissolved into
// their simple objects. Everything is allocated before the first moves.
int Combine(ObjList *objects, const LayerList *layers, ObjSelectionState *state, int type, int32_t kind,
            bool dissolve) {
  if (CountSelected(objects) < 2) return 0;
  ObjectNode *primary = PrimaryOf(objects, state);
  ObjectNode *compound = NewCompound(type, kind, primary);
  if (!compound) return 0;
  compound->layerId = TopLayerOf(objects, layers);
  ObjListInsertAfter(objects, primary, compound);
  ObjList *children = ObjChildren(compound);
  PixelRect uni = {};
  bool any = false;
  for (ObjectNode *node = objects->head, *next; node; node = next) {
    next = node->next;
    if (!node->selected || node == compound) continue;
    ObjListUnlink(objects, node);
    Grow(&uni, node->extent, &any);
    if (dissolve) {
      Dissolve(node, nullptr, children, compound->layerId);
      continue;
    }
    node->selected = 0;
    ObjSetLayerId(node, compound->layerId);
    ObjListAppend(children, node);
  }
  FinishCompound(compound, uni, objects, state);
  return 1;
}

}  // namespace

int ObjArrangeFront(ObjList *objects, const LayerList *layers) { return ToEnd(objects, layers, true); }
int ObjArrangeBack(ObjList *objects, const LayerList *layers) { return ToEnd(objects, layers, false); }
int ObjArrangePull(ObjList *objects, const LayerList *layers) { return StepPast(objects, layers, true); }
int ObjArrangePush(ObjList *objects, const LayerList *layers) { return StepPast(objects, layers, false); }

int ObjCombineSelection(ObjList *objects, const LayerList *layers, ObjSelectionState *state, int type, int32_t kind) {
  return Combine(objects, layers, state, type, kind, false);
}

int ObjArrangeJoinUnion(ObjList *objects, const LayerList *layers, ObjSelectionState *state, int32_t kind) {
  return Combine(objects, layers, state, OBJ_JOINED, kind, true);
}

int ObjSplitCompound(ObjList *objects, ObjSelectionState *state, int type) {
  ObjectNode *node = PrimaryOf(objects, state);
  if (!node || node->type != type || !node->body) return 0;
  ObjList parts = {};
  ObjList *children = ObjChildren(node);
  while (ObjectNode *child = children->head) {
    ObjListUnlink(children, child);
    ComposeFrames(child->frame, node->frame, child->frame);
    // A joined compound's look is its own; its parts take it with them.
    if (type == OBJ_JOINED) ObjCopyAttributes(child->attributes, node->attributes);
    Touch(child);
    child->selected = 1;
    ObjListAppend(&parts, child);
  }
  ReplaceByParts(objects, node, &parts, state);
  return 1;
}

int ObjBreakText(ObjList *objects, ObjSelectionState *state) {
  ObjectNode *node = PrimaryOf(objects, state);
  if (!node || node->type != OBJ_TEXT || !node->body) return 0;
  ObjList parts = {};
  ObjTextBody *text = ObjTextOf(node);
  for (int32_t i = 0; text->lines && i < text->lineCount; i++)
    while (ObjectNode *glyph = text->lines[i].glyphs.head) {
      ObjListUnlink(&text->lines[i].glyphs, glyph);
      const bool empty = glyph->type == OBJ_JOINED && (!glyph->body || !ObjChildren(glyph)->head);
      if (glyph->flags == 32 || empty) {
        ObjFree(glyph);
        continue;
      }
      ComposeFrames(glyph->frame, node->frame, glyph->frame);
      ObjCopyAttributes(glyph->attributes, node->attributes);
      glyph->layerId = node->layerId;
      Touch(glyph);
      glyph->selected = 1;
      ObjListAppend(&parts, glyph);
    }
  ReplaceByParts(objects, node, &parts, state);
  return 1;
}
