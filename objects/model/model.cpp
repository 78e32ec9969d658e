// The object model's operations: allocating, copying and freeing objects,
// their bodies and attribute blocks, the object lists, the per-image object
// layer with its two sets, and the draw buffer. Portable: no windows.h.
#include "objects/model/model.h"
#include <cstdlib>
#include <cstring>

// Builds, copies and frees trees of objects, in which each node owns its frame, attributes, body
// and outline. Copying recurses from ObjDuplicate through the body to children and glyphs, and
// ObjFree takes the same path to release them, including half-made copies. That works because
// memory from ObjAllocate is expected to be zeroed, so whatever was not reached is null. An
// image's layer keeps the set in use in its active block and the other in a stored block, and
// changing sets clears the shared selection state.
ObjSelectionState g_objState;

namespace {

// Failures are reported under the module name the messages have always shown.
const char kModule[] = "object.c";

// Empty until SetObjModelHooks is called; allocation then uses calloc and failures go unreported.
ObjModelHooks s_hooks;

void *Allocate(size_t bytes, int line) { return ObjAllocate(bytes, kModule, line); }

void FreeList(ObjList *list) {
  ObjListFree(list);
  *list = {};
}

void FreeSet(ObjSetBlock *set) {
  FreeList(&set->objects);
  FreeList(&set->undo);
}

// Resets the selection when the active set changes.
void ClearSelection(ObjSelectionState *state) {
  state->selectedCount = 0;
  // primary is a bare pointer into the set that is being left or freed, so it must not outlive the
  // change.
  state->primary = nullptr;
}

// Copies of every child of src appended to dst, each (and each source child)
// taking layerId. 0 when one cannot be made; what was copied stays in dst.
int DuplicateChildren(ObjList *dst, const ObjList *src, int32_t layerId) {
  for (ObjectNode *child = src->head; child; child = child->next) {
    // Set before copying so that the copy and everything nested in it inherit the id. This changes
    // the source, which is why ObjDuplicate takes a node that is not const.
    ObjSetLayerId(child, layerId);
    ObjectNode *copy = ObjDuplicate(child);
    if (!copy) return 0;
    ObjListAppend(dst, copy);
  }
  return 1;
}

// The body of a copy of src into copy. 0 on failure (the partial body stays
// in copy for ObjFree).
int DuplicateBody(ObjectNode *copy, const ObjectNode *src) {
  if (!src->body) return 1;
  switch (src->type) {
    case OBJ_RECT:
    // The source body is the normalized square, so the frame computed here is only provisional;
    // ObjDuplicate puts the source's frame over it afterwards.
    case OBJ_OVAL: return ObjSetRectBody(copy, ObjRectBody(src));
    case OBJ_CLOSEDPATH:
    case OBJ_OPENPATH: {
      const PathBody *from = ObjPathBody(src);
      PathBody *body = (PathBody *)Allocate(sizeof(PathBody), 376);
      if (!body) return 0;
      // Attached before the points are allocated, so that ObjFree finds the body if that fails.
      // count is set only once the points exist.
      copy->body = body;
      if (from->count <= 0) return 1;
      body->points = (PathPoint *)Allocate((size_t)from->count * sizeof(PathPoint), 383);
      if (!body->points) return 0;
      memcpy(body->points, from->points, (size_t)from->count * sizeof(PathPoint));
      body->count = from->count;
      return 1;
    }
    case OBJ_TEXT: {
      const ObjTextBody *from = ObjTextOf(src);
      ObjTextBody *text = (ObjTextBody *)Allocate(sizeof(ObjTextBody), 396);
      if (!text) return 0;
      *text = *from;
      // The assignment above also copied the source's lines pointer. It must be cleared before
      // anything can fail, or freeing the copy would free the source's lines.
      text->lines = nullptr;
      text->lineCount = 0;
      copy->body = text;
      if (from->lineCount <= 0 || !from->lines) return 1;
      text->lines = (ObjTextLine *)Allocate((size_t)from->lineCount * sizeof(ObjTextLine), 405);
      if (!text->lines) return 0;
      // Set before the glyphs are copied, so that ObjFree visits every line after a failure; lines
      // not yet reached are zeroed and have empty glyph lists.
      text->lineCount = from->lineCount;
      for (int32_t i = 0; i < from->lineCount; i++) {
        const ObjTextLine &line = from->lines[i];
        text->lines[i].reserved = line.reserved;
        text->lines[i].y = line.y;
        text->lines[i].glyphCount = line.glyphCount;
        for (ObjectNode *glyph = line.glyphs.head; glyph; glyph = glyph->next) {
          ObjectNode *g = ObjDuplicate(glyph);
          if (!g) return 0;
          // Only the copied glyph takes the text's layer id; the source glyph is left as it is,
          // unlike the children in DuplicateChildren.
          ObjSetLayerId(g, src->layerId);
          ObjListAppend(&text->lines[i].glyphs, g);
        }
      }
      return 1;
    }
    case OBJ_JOINED:
    case OBJ_GROUP:
    case OBJ_CLIPPED: {
      ObjList *children = (ObjList *)Allocate(sizeof(ObjList), 450);
      if (!children) return 0;
      copy->body = children;
      return DuplicateChildren(children, ObjChildren(src), src->layerId);
    }
  }
  return 1;
}

}  // namespace

// The hooks are copied, so the caller's struct need not stay alive; null brings back the defaults.
void SetObjModelHooks(const ObjModelHooks *hooks) { s_hooks = hooks ? *hooks : ObjModelHooks{}; }

void *ObjAllocate(size_t bytes, const char *file, int line) {
  // A hook must return zeroed memory that free() accepts, because callers rely on both. The
  // default asks for at least one byte, since calloc of none may return null and pass for a
  // failure.
  void *p = s_hooks.allocate ? s_hooks.allocate(bytes) : calloc(1, bytes ? bytes : 1);
  if (!p && s_hooks.reportAssert) s_hooks.reportAssert(file, line);
  return p;
}

PathPoint PathPointAt(int32_t x, int32_t y, int32_t inX, int32_t inY, int32_t outX, int32_t outY) {
  PathPoint p = {x, y, inX, inY, outX, outY, 0};
  // A handle lying exactly on its node is flagged: node (10, 20) with in handle (10, 20) and out
  // handle (15, 20) gets PP_INONNODE alone.
  if (inX == x && inY == y) p.flags |= PP_INONNODE;
  if (outX == x && outY == y) p.flags |= PP_OUTONNODE;
  return p;
}

// ---- The object layer

ObjLayerRecord *ObjNewLayer(int lassoSetActive, const ObjSelectionState *state) {
  ObjLayerRecord *layer = (ObjLayerRecord *)Allocate(sizeof(ObjLayerRecord), 147);
  if (!layer) return nullptr;
  layer->lassoSetActive = lassoSetActive ? 1 : 0;
  // state is read only for the drawing set; the lasso set is put in outline mode whatever editMode
  // says.
  layer->outlineMode = lassoSetActive ? 1 : !state->prefs.editMode;
  return layer;
}

void ObjFreeSavedLists(ObjLayerRecord *layer) {
  // The lists are left empty rather than dangling, so the layer can go on being used and a second
  // call does nothing.
  FreeList(&layer->removedLassos.objects);
  FreeList(&layer->removedLassos.undo);
}

void ObjFreeLayer(ObjLayerRecord *layer, ObjSelectionState *state) {
  if (!layer) return;
  // The active set's slot holds a stale copy: the active block is the live one.
  *(layer->lassoSetActive ? &layer->storedLasso : &layer->storedDraw) = layer->active;
  // The slot just filled now names the same lists as the active block. Clearing the block leaves
  // them one owner, and they are freed once, through the slot.
  layer->active = {};
  FreeSet(&layer->storedDraw);
  FreeSet(&layer->storedLasso);
  ObjFreeSavedLists(layer);
  if (layer->savedLayers && s_hooks.freeLayerList) s_hooks.freeLayerList(layer->savedLayers);
  ClearSelection(state);
  free(layer);
}

namespace {

// Moves the active block to outgoing and incoming to the active block,
// leaving incoming empty, so that no two blocks share a list.
void SwitchSets(ObjLayerRecord *layer, ObjSetBlock *outgoing, ObjSetBlock *incoming) {
  *outgoing = layer->active;
  layer->active = *incoming;
  *incoming = {};
}

}  // namespace

void ObjStoreLassoSetUseDraw(ObjLayerRecord *layer, ObjSelectionState *state) {
  // The test makes a repeated call harmless. With the drawing set already active, a switch would
  // write it over the stored lasso set and load an empty block in its place.
  if (layer->lassoSetActive) SwitchSets(layer, &layer->storedLasso, &layer->storedDraw);
  layer->lassoSetActive = 0;
  layer->outlineMode = !state->prefs.editMode;
  ClearSelection(state);
}

void ObjStoreDrawSetUseLasso(ObjLayerRecord *layer, ObjSelectionState *state) {
  // Same guard for the other direction: switching twice would overwrite the stored drawing set.
  if (!layer->lassoSetActive) SwitchSets(layer, &layer->storedDraw, &layer->storedLasso);
  layer->lassoSetActive = 1;
  layer->outlineMode = 1;
  ClearSelection(state);
}

int ObjGrowDrawBuffer(ObjSelectionState *state, int32_t needed) {
  if (needed <= state->drawCapacity) return 1;
  // Capacity grows in steps of 256 points: from 0, a need of 1 gives 256 and a need of 257 gives
  // 512. The sum is done in 64 bits so that it cannot overflow before the limit is checked.
  int64_t capacity = state->drawCapacity + ((int64_t)needed - state->drawCapacity + 255) / 256 * 256;
  if (capacity > INT32_MAX / (int64_t)sizeof(PathPoint)) {
    if (s_hooks.reportAssert) s_hooks.reportAssert(kModule, 239);
    return 0;
  }
  PathPoint *points = (PathPoint *)Allocate((size_t)capacity * sizeof(PathPoint), 239);
  if (!points) return 0;
  // Only the points in use are carried over. The old buffer is freed after that, so a failure
  // keeps it intact, while success makes pointers into it invalid.
  if (state->drawPoints && state->drawCount > 0)
    memcpy(points, state->drawPoints, (size_t)state->drawCount * sizeof(PathPoint));
  free(state->drawPoints);
  state->drawPoints = points;
  state->drawCapacity = (int32_t)capacity;
  return 1;
}

// ---- Objects

ObjectNode *ObjNew() {
  ObjectNode *node = (ObjectNode *)Allocate(sizeof(ObjectNode), 262);
  if (!node) return nullptr;
  // Every node leaves here with a frame and attributes, or not at all; ObjSetRectBody and
  // ObjAttributeMargin use them without a null test.
  node->frame = (ObjFrame *)Allocate(sizeof(ObjFrame), 269);
  if (!node->frame) {
    free(node);
    return nullptr;
  }
  node->attributes = (ObjAttributes *)Allocate(sizeof(ObjAttributes), 277);
  if (!node->attributes) {
    free(node->frame);
    free(node);
    return nullptr;
  }
  ObjDefaultAttributes(node->attributes);
  node->dirty = 1;
  node->extent.left = OBJ_NOEXTENT;
  return node;
}

ObjectNode *ObjDuplicate(ObjectNode *node) {
  ObjectNode *copy = ObjNew();
  if (!copy) return nullptr;
  // The type must be set before the body is copied, because ObjFree goes by it when it releases a
  // partial body.
  copy->type = node->type;
  copy->flags = node->flags;
  copy->secondRect = node->secondRect;
  copy->kind = node->kind;
  copy->layerId = node->layerId;
  // The frame is copied after this step, since making a rectangle or oval body writes the copy's
  // frame. The outline is not copied, and the new node belongs to no list yet.
  if (!DuplicateBody(copy, node) || !ObjCopyAttributes(copy->attributes, node->attributes)) {
    ObjFree(copy);
    return nullptr;
  }
  *copy->frame = *node->frame;
  copy->extent = node->extent;
  copy->bodyBounds = node->bodyBounds;
  copy->dirty = 1;
  copy->selected = 0;
  return copy;
}

void ObjFreePathBody(PathBody *body) {
  if (!body) return;
  free(body->points);
  free(body);
}

// Releases the body block, and a path's points, but not children or text lines. ObjFree releases
// those first, while the body can still be read.
void ObjFreeBody(ObjectNode *node) {
  if (ObjIsPath(node->type))
    ObjFreePathBody(ObjPathBody(node));
  else
    free(node->body);
  node->body = nullptr;
}

// Does not repair the neighbours' links, so a node still in a list must go through ObjListUnlink
// first.
void ObjFree(ObjectNode *node) {
  if (!node) return;
  if (node->body) {
    if (ObjIsCompound(node->type)) {
      ObjListFree(ObjChildren(node));
    } else if (node->type == OBJ_TEXT) {
      ObjTextBody *text = ObjTextOf(node);
      if (text->lines)
        for (int32_t i = 0; i < text->lineCount; i++) ObjListFree(&text->lines[i].glyphs);
      free(text->lines);
    }
    ObjFreeBody(node);
  }
  free(node->frame);
  ObjFreeAttributes(node->attributes);
  ObjFreePoints(node->outline);
  free(node);
}

void ObjFreePoints(ObjContour *outline) {
  if (!outline) return;
  // The array has no count; the entry with null points ends it.
  for (ObjContour *c = outline; c->points; c++) free(c->points);
  free(outline);
}

int ObjSetRectBody(ObjectNode *node, const PixelRect *rect) {
  // An existing body is reused. rect must not point to it, because the body is overwritten before
  // rect is read.
  PixelRect *body = ObjRectBody(node);
  if (!body) {
    body = (PixelRect *)Allocate(sizeof(PixelRect), 618);
    if (!body) return 0;
    node->body = body;
  }
  *body = {-OBJ_RECTBODY, -OBJ_RECTBODY, OBJ_RECTBODY, OBJ_RECTBODY};
  ObjFrame *frame = node->frame;
  FrameFromRect(frame, body);
  // The body is a fixed square, so the real size and centre live in the frame. Left 10 and right
  // 30 give width 20 and offsetX 20; top 5 and bottom 10 give height 5 and offsetY 7, rounded
  // down.
  frame->width = rect->right - rect->left;
  frame->height = rect->bottom - rect->top;
  frame->offsetX = (rect->left + rect->right) >> 1;
  frame->offsetY = (rect->top + rect->bottom) >> 1;
  return 1;
}

void ObjSetLayerId(ObjectNode *node, int32_t layerId) {
  node->layerId = layerId;
  if (!node->body) return;
  if (ObjIsCompound(node->type)) {
    // Groups inside groups are reached by recursion, so a whole tree ends up on one layer.
    for (ObjectNode *child = ObjChildren(node)->head; child; child = child->next) ObjSetLayerId(child, layerId);
  } else if (node->type == OBJ_TEXT) {
    const ObjTextBody *text = ObjTextOf(node);
    for (int32_t i = 0; text->lines && i < text->lineCount; i++)
      for (ObjectNode *glyph = text->lines[i].glyphs.head; glyph; glyph = glyph->next) ObjSetLayerId(glyph, layerId);
  }
}

int32_t ObjAttributeMargin(const ObjectNode *node) {
  const ObjAttributes *a = node->attributes;
  // The margin is the largest need, not a sum. Edge sizes 3 and 5 with softness 2 give 5 + 2 + 4 =
  // 11; a shadow offset of -8 with softness 4 gives 8 + 4 + 2 = 14, which wins.
  int32_t margin = 2;
  if (a->edgeStyle != OBJEDGE_NONE)
    margin = (a->edgeSizeX > a->edgeSizeY ? a->edgeSizeX : a->edgeSizeY) + a->edgeSoftness + 4;
  if (a->fillKind != FILLKIND_NONE && a->softness + 2 > margin) margin = a->softness + 2;
  if (a->shadowOn) {
    int32_t drop = a->shadowOffset < 0 ? -a->shadowOffset : a->shadowOffset;
    if (drop + a->shadowSoftness + 2 > margin) margin = drop + a->shadowSoftness + 2;
  }
  // Children of groups and clipped objects count with their own attributes; those of a joined
  // object do not, and its own attributes decide.
  if ((node->type == OBJ_GROUP || node->type == OBJ_CLIPPED) && node->body)
    for (const ObjectNode *child = ObjChildren(node)->head; child; child = child->next) {
      int32_t m = ObjAttributeMargin(child);
      if (m > margin) margin = m;
    }
  return margin;
}

// ---- Attributes

void ObjDefaultAttributes(ObjAttributes *block) {
  *block = {};
  // The clearing above drops any table pointers without freeing them, so a block that owns tables
  // needs ObjFreeAttributeData first.
  block->edgePlacement = 1;
  block->shadowBehind = 1;
  block->shadowOffset = 5;
  block->shadowAngle = 450;
  block->shadowSoftness = 3;
  block->shadowTransparency = 255;
  block->shadowColor.alpha = 255;
  block->edgeTransparency = 255;
  block->edgeStyle = OBJEDGE_OVAL;
  block->edgeSizeX = block->edgeSizeY = 1;
  block->edgeColor = {255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}};
  block->transparency = 255;
  block->fillKind = FILLKIND_COLOR;
  block->stops[0].color = {128, 128, 128, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}};
  block->bitmapFill = -1;
  ConvertSwatchColor(&block->shadowColor, 0);
  ConvertSwatchColor(&block->edgeColor, 0);
  ConvertSwatchColor(&block->stops[0].color, 0);
}

int ObjCopyAttributes(ObjAttributes *dst, const ObjAttributes *src) {
  // Without this test, copying a block onto itself would free the tables it is about to copy.
  if (dst == src) return 1;
  ObjFreeAttributeData(dst);
  *dst = *src;
  // Both pointers still name the source's memory after the assignment. They are cleared before the
  // allocation, so a failure cannot leave two owners; the copy starts without a fill cache.
  dst->rampTable = nullptr;
  dst->fillCache = nullptr;
  // A fill kind that uses no table copies without one, even when the source still holds one.
  if (!FillKindHasTable(src->fillKind) || !src->rampTable) return 1;
  dst->rampTable = (ColorSwatch *)Allocate(RAMP_TABLE_ENTRIES * sizeof(ColorSwatch), 328);
  if (!dst->rampTable) return 0;
  memcpy(dst->rampTable, src->rampTable, RAMP_TABLE_ENTRIES * sizeof(ColorSwatch));
  return 1;
}

void ObjFreeAttributeData(ObjAttributes *block) {
  free(block->fillCache);
  free(block->rampTable);
  // Cleared so that the block stays usable and a second call frees nothing twice.
  block->fillCache = nullptr;
  block->rampTable = nullptr;
}

void ObjFreeAttributes(ObjAttributes *block) {
  if (!block) return;
  ObjFreeAttributeData(block);
  free(block);
}

// ---- Lists

void ObjListAppend(ObjList *list, ObjectNode *node) {
  // The node's old links are overwritten, so it must not be in another list at this point.
  node->next = nullptr;
  node->prev = list->tail;
  if (list->tail)
    list->tail->next = node;
  else
    list->head = node;
  list->tail = node;
}

// at must be a node of this list; the list itself is touched only when the new node becomes its
// tail.
void ObjListInsertAfter(ObjList *list, ObjectNode *at, ObjectNode *node) {
  node->prev = at;
  node->next = at->next;
  if (at->next)
    at->next->prev = node;
  else
    list->tail = node;
  at->next = node;
}

// Head and tail move only when the node is at that end. The node is not freed; it returns to the
// caller with null links, ready for another list.
void ObjListUnlink(ObjList *list, ObjectNode *node) {
  if (node->prev)
    node->prev->next = node->next;
  else if (list->head == node)
    list->head = node->next;
  if (node->next)
    node->next->prev = node->prev;
  else if (list->tail == node)
    list->tail = node->prev;
  node->prev = node->next = nullptr;
}

void ObjListFree(ObjList *list) {
  ObjectNode *node = list->head;
  while (node) {
    // Saved first, because ObjFree releases the node that holds the link.
    ObjectNode *next = node->next;
    node->prev = node->next = nullptr;
    ObjFree(node);
    node = next;
  }
  // The nodes are gone but the ObjList itself is not freed, since it may be part of a larger
  // block; for a compound object ObjFreeBody does that.
  list->head = list->tail = nullptr;
}
