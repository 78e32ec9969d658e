// Objects drawn through the scan converter: outlines collected and placed by
// their frames (objects/render/outline.h), brought into target units, and handed
// to the polygon drawing (objects/render/polydraw.cpp) with their attributes.
#include "objects/render/draw.h"
#include "core/runtime/results.h"
#include "objects/render/outline.h"
#include <cmath>
#include <algorithm>
#include <cstdlib>

namespace {

// Owns a contour list for the length of a draw.
struct Contours {
  ContourList closed{}, open{};
  ~Contours() {
    ContourListFree(&closed);
    ContourListFree(&open);
  }
};

// The outline of node (a shape, a path, or a joined compound's members) in
// target units.
int Outline(ObjDrawContext *ctx, const ObjectNode *node, const ObjFrame *outer, Contours &c) {
  if (!ObjCollectContours(node, outer, &c.closed, &c.open)) return ObjDrawFailed(ctx, ZE_NOMEM);
  ContourListScale(&c.closed, ctx->unitsPerDoc);
  ContourListScale(&c.open, ctx->unitsPerDoc);
  return 1;
}

// Open contours one by one, each an edge alone.
int DrawOpen(ObjDrawContext *ctx, ContourList &open, const ObjAttributes &a) {
  for (int32_t i = 0; i < open.count; i++) {
    ObjContour ends[2] = {open.entries[i], {0, nullptr}};
    ContourList one{ends, 1, 2};
    if (!DrawPolygonObject(ctx, &one, &a, 0, 1)) return 0;
  }
  return 1;
}

// A clipped compound: its second member collected into the shape mask, its
// first drawn through it (outside it when bit 1 of the kind is set).
int DrawClipped(ObjDrawContext *ctx, const ObjectNode *node, const ObjFrame &frame, const ObjAttributes *attributes) {
  const ObjectNode *first = node->body ? ObjChildren(node)->head : nullptr;
  if (!first) return 1;
  const ObjectNode *second = first->next;
  if (!second) return ObjDrawOne(ctx, first, &frame, attributes);
  // The members' shadows belong to the clipped shape, which has none.
  if (ctx->shadowPass) return 1;
  ObjRowTarget &t = *ctx->rows;
  const PixelRect &r = ctx->clip;
  const size_t bytes = (size_t)(r.right - r.left + 1) * (size_t)(r.bottom - r.top + 1);
  uint8_t *shape = (uint8_t *)calloc(bytes ? bytes : 1, 1);
  if (!shape) return ObjDrawFailed(ctx, ZE_NOMEM);
  const ObjRowTarget saved = t;
  t.shape = shape, t.renderRect = r;
  t.collect = 1, t.clip = 0;
  int ok = ObjDrawOne(ctx, second, &frame, attributes);
  t.collect = 0, t.clip = 1, t.invertClip = (node->kind & 2) ? 1 : 0;
  if (ok) ok = ObjDrawOne(ctx, first, &frame, attributes);
  t.shape = saved.shape, t.renderRect = saved.renderRect;
  t.collect = saved.collect, t.clip = saved.clip, t.invertClip = saved.invertClip;
  free(shape);
  return ok;
}

}  // namespace

int ObjDrawOne(ObjDrawContext *ctx, const ObjectNode *node, const ObjFrame *outer, const ObjAttributes *attributes) {
  if (!node->body) return 1;
  ObjFrame frame = *node->frame;
  if (outer) ComposeFrames(&frame, outer, node->frame);
  const ObjAttributes &own = attributes ? *attributes : *node->attributes;
  switch (node->type) {
    case OBJ_GROUP:
      for (const ObjectNode *child = ObjChildren(node)->head; child; child = child->next)
        if (!ObjDrawOne(ctx, child, &frame, attributes)) return 0;
      return 1;
    case OBJ_CLIPPED: return DrawClipped(ctx, node, frame, attributes);
    case OBJ_TEXT: {
      // Glyphs wear the text's attributes and sit in its frame.
      const ObjTextBody *text = ObjTextOf(node);
      for (int32_t i = 0; text->lines && i < text->lineCount; i++)
        for (const ObjectNode *glyph = text->lines[i].glyphs.head; glyph; glyph = glyph->next) {
          if (glyph->flags == 32 || (glyph->type == OBJ_JOINED && (!glyph->body || !ObjChildren(glyph)->head)))
            continue;  // blanks, and joined glyphs without members
          if (!ObjDrawOne(ctx, glyph, &frame, &own)) return 0;
        }
      return 1;
    }
    default: break;
  }
  // Shapes, paths and joined compounds: their outline at once. A joined
  // compound's closed members fill as one (each by itself with bit 0 of its
  // kind), its open members are edges of their own.
  Contours c;
  if (!Outline(ctx, node, outer, c)) return 0;
  ctx->frame = &frame;
  if (c.closed.count && !DrawPolygonObject(ctx, &c.closed, &own, node->type == OBJ_JOINED ? (node->kind & 1) : 0, 0))
    return 0;
  return DrawOpen(ctx, c.open, own);
}

namespace {

// Whether what node draws (outline, edge, softness, shadow) may reach the
// clip: a shape or path whose frame-placed box, grown by its attribute
// margin, lies wholly off it is skipped before it is flattened.
bool MayReachClip(const ObjDrawContext *ctx, const ObjectNode *node) {
  PixelRect box;
  if (!ObjOutlineBox(node, &box)) return true;
  const double margin = ObjAttributeMargin(node), k = ctx->unitsPerDoc / (ctx->antiAlias ? 4 : 1);
  const double left = std::floor((box.left - margin) * k) - 2, right = std::ceil((box.right + margin) * k) + 2;
  const double top = std::floor((box.top - margin) * k) - 2, bottom = std::ceil((box.bottom + margin) * k) + 2;
  const PixelRect &c = ctx->clip;
  return right >= c.left && left <= c.right && bottom >= c.top && top <= c.bottom;
}

}  // namespace

int ObjRenderAll(ObjDrawContext *ctx, const ObjList *objects) {
  const LayerList *layers = ctx->layers;
  const int32_t layerCount = layers ? layers->count : 1;
  for (int pass = 1; pass >= 0; pass--) {
    ctx->shadowPass = pass;
    // Position layerCount stands for the objects of no listed layer.
    for (int32_t li = layers && ctx->drawUnlisted ? layerCount : layerCount - 1; li >= 0; li--) {
      const LayerRecord *layer = layers && li < layerCount ? &layers->records[li] : nullptr;
      if (layer && !(layer->flags & LAYER_VISIBLE)) continue;
      for (const ObjectNode *node = objects->head; node; node = node->next) {
        if (layer && node->layerId != (int32_t)layer->id) continue;
        if (layers && !layer && FindLayerIndex(layers, (uint32_t)node->layerId) >= 0) continue;
        if (ctx->cancelled && ctx->cancelled(ctx->cancelContext)) {
          ctx->shadowPass = 0;
          return ZE_CANCELLED;
        }
        if (!MayReachClip(ctx, node)) continue;
        if (!ObjDrawOne(ctx, node, nullptr, nullptr)) {
          ctx->shadowPass = 0;
          return ctx->error ? ctx->error : ZE_NOMEM;
        }
      }
    }
  }
  ctx->shadowPass = 0;
  return ZE_OK;
}
