// Objects rendered into a buffer of their own, away from any image: the
// render buffer of the row renderers over the whole buffer. Target rows run
// up as document units do, so the buffer comes out bottom row first.
#include "core/runtime/results.h"
#include "core/util/docunits.h"
#include "objects/render/draw.h"
#include <cstring>

int ObjRenderPhantom(const ObjList *objects, const LayerList *layers, int32_t width, int32_t height, int antiAlias,
                     uint8_t *buffer, int (*cancelled)(void *), void *cancelContext, uint32_t *notices) {
  if (notices) *notices = 0;
  if (!buffer || width <= 0 || height <= 0) return ZE_NOMEM;
  const size_t stride = (size_t)width * 4;
  memset(buffer, 0, stride * (size_t)height);
  if (!objects || !objects->head) return ZE_OK;
  ObjRowTarget target{};
  target.pixelBytes = 4;
  target.buffer = buffer;
  target.bufferStride = (int32_t)stride;
  target.renderRect = {0, 0, width - 1, height - 1};
  ObjDrawContext ctx{};
  ctx.rows = &target;
  ObjRowRenderers(&target, &ctx.scan);
  ctx.antiAlias = antiAlias ? 1 : 0;
  ctx.unitsPerDoc = DocUnitsToPixels(width, height, antiAlias ? 4 : 1);
  ctx.clip = target.renderRect;
  ctx.layers = layers;
  ctx.drawUnlisted = 1;  // a list from elsewhere need not carry this list's layer ids
  ctx.cancelled = cancelled;
  ctx.cancelContext = cancelContext;
  const int rc = ObjRenderAll(&ctx, objects);
  ObjRowTargetFree(&target);
  if (notices) *notices = ctx.notices;
  return rc;
}
