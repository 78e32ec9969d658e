// Drawing objects into a row target: each object by its type (shapes and
// paths, texts with their glyph outlines, groups, joined and clipped
// compounds), the shadow pass and the object pass over the user layers, and
// the drawing of one outline with its shadow, hard or soft. Portable: no
// windows.h. All state is the caller's ObjDrawContext, so threads draw at
// once, each with its own.
#pragma once
#include "objects/model/layers.h"
#include "objects/render/renderers.h"

// Notices of what is drawn plainer than the attributes ask (each given once
// a render): bitmap fills are left out (no source of their pictures, or a
// fill whose picture is not there).
enum : uint32_t { OBJNOTICE_BITMAPFILL = 0x2 };

struct ObjDrawContext {
  // Where rows go: the renderers' switches (collect and clip are set here
  // while a clipped compound draws; the shape mask is made and freed here).
  ObjRowTarget *rows;
  ScanTarget scan;           // ObjRowRenderers(rows) with the caller's shading
  int32_t antiAlias;         // target units are quarter pixels, rows go out as coverage
  double unitsPerDoc;        // target units a document unit spans (y runs up in both)
  PixelRect clip;            // the render rectangle: whole target pixels, inclusive
  const LayerList *layers;   // null: every object is drawn
  int32_t drawUnlisted;      // objects whose layer is not in layers are drawn too, beneath all layers
  int32_t shadowPass;        // set here during the pass of the shadows cast behind
  int32_t error;             // the first failure (ZE_*), 0 while none
  uint32_t notices;          // OBJNOTICE_* met
  int (*cancelled)(void *);  // polled before each object; null: never
  void *cancelContext;
  // The pictures of bitmap fills by their table index: true with *out set;
  // null: bitmap fills are left out.
  bool (*bitmapPixels)(void *context, int32_t index, struct ObjBitmapPixels *out);
  void *bitmapContext;
  uint8_t bitmapKey[16];  // the colour Clear masking makes clear: the canvas colour's swatch bytes
  const ObjFrame *frame;  // set here: the frame that places the outline being drawn
};

// Records the first failure (code, a ZE_*) and answers 0.
inline int ObjDrawFailed(ObjDrawContext *ctx, int code) {
  if (!ctx->error) ctx->error = code;
  return 0;
}

struct ContourList;
// One outline in target units (closed contours, or one open path when
// openPath) with attributes: its drop shadow when this pass is the shadow's
// (the shadow pass for shadows cast behind, else the object pass; none while
// a clip shape is collected), then, outside the shadow pass, its fill and
// edge. A non-zero softness draws that part soft: its mask blurred by a box
// of 2r + 1 pixels (r the softness in target pixels), so that it fades over
// r pixels either side of the outline. The list's points, the attributes,
// the clip and the row target are as they were when it returns, whatever
// the result. 1, or 0 on failure (ctx->error set).
int DrawPolygonObject(ObjDrawContext *ctx, ContourList *list, const ObjAttributes *attributes, int perContour,
                      int openPath);

// Draws one object, placed by its frame seen through outer (null: its own
// frame alone), with attributes in place of its own (null: its own; texts
// hand theirs to their glyphs). 1, or 0 on failure (ctx->error set).
int ObjDrawOne(ObjDrawContext *ctx, const ObjectNode *node, const ObjFrame *outer, const ObjAttributes *attributes);
// Every object of the list on a visible layer, the layers from the last to
// the first (the first on top), each layer's objects in list order; with
// drawUnlisted, the objects whose layer is not in the list first (where
// ObjSortByLayer puts them). First the shadows cast behind all objects, then
// the objects. ZE_OK, ZE_CANCELLED, or the failure's code.
int ObjRenderAll(ObjDrawContext *ctx, const ObjList *objects);

// The objects of the visible layers, and those whose layer is not in the
// list (a list of objects from elsewhere), drawn off the image (previews): into
// buffer, width x height pixels of 4 bytes (blue, green, red, alpha), which
// is cleared first; the larger side spans the document's 32768 units, as on
// an image of that size at 1:1, and antiAlias draws in quarter pixels. Rows
// go out bottom first, as an image keeps them. Stops at the first object
// cancelled finds set (null: never) or at a failure. ZE_OK, ZE_CANCELLED or
// the failure's code (a null buffer, as a failed allocation gives, or a
// size below 1: ZE_NOMEM); *notices (when given) gets the OBJNOTICE_* met.
int ObjRenderPhantom(const ObjList *objects, const LayerList *layers, int32_t width, int32_t height, int antiAlias,
                     uint8_t *buffer, int (*cancelled)(void *), void *cancelContext, uint32_t *notices);
