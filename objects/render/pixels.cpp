// The strip render of objects into an image's pixels: the identity geometry
// (1:1, quarter pixels), a row writer over PutRowCalculated, one undo step,
// strips sized by the memory budget, and the rows put back when a strip
// fails or the user cancels.
#include "objects/render/pixels.h"
#include "core/display/screencache.h"
#include "core/memory/imagemem.h"
#include "core/memory/undo.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "effects/effects.h"
#include "objects/fills/bitmapfill.h"
#include "objects/render/draw.h"
#include "core/util/docunits.h"
#include "objects/render/outline.h"
#include "paint/paint.h"
#include "paint/rowkernels.h"
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The rows of a render go to the image through the compose chain.
struct ImageWriter {
  HWND window;
  unsigned readFlags, writeFlags;
  std::vector<uint8_t> copy;  // PutRowCalculated works in its source
  int error;                  // the first failed write
  int32_t firstRow, lastRow;  // rows written, for putting them back
};

int WriteRow(void *context, const uint8_t *pixels, int x0, int x1, int row, int opacity, uint32_t flags) {
  ImageWriter &w = *(ImageWriter *)context;
  const ImageRecord *r = WindowRecord(w.window);
  const int pb = r && r->PixelBytes > 0 ? r->PixelBytes : 4;
  const size_t bytes = (size_t)(x1 - x0 + 1) * (size_t)pb;
  if (w.copy.size() < bytes) w.copy.resize(bytes);
  std::copy(pixels, pixels + bytes, w.copy.begin());
  const int rc = PutRowCalculated(w.window, w.copy.data(), x0, x1, row, w.readFlags, w.writeFlags, opacity, flags);
  if (rc != ZE_OK) {
    if (!w.error) w.error = rc;
    return rc;
  }
  w.firstRow = std::min(w.firstRow, (int32_t)row), w.lastRow = std::max(w.lastRow, (int32_t)row);
  return 0;
}

struct CancelPoll {
  EscapePoll escape;
};
int Cancelled(void *context) { return ((CancelPoll *)context)->escape() ? 1 : 0; }

}  // namespace

int ObjShadeRow(void *context, int kind, uint8_t *pixels, int x0, int x1, int row) {
  const ObjRowTarget *t = (const ObjRowTarget *)context;
  if (kind == FILLKIND_BITMAP) {
    if (!t->bitmap) return 0;
    ObjBitmapFillRow(t->bitmap, pixels, x0, x1, row);
    return 1;
  }
  const PixelRect span{x0, row, x1, row};
  // A CMYK image takes its inks; its screen preview their RGB.
  const bool cmyk = t->pixelBytes == 5;
  return t->shading ? RenderShadedPolygon(row, t->shading, pixels, &span, cmyk ? 5 : 4, cmyk && !t->intoImage) : 0;
}

int RenderObjectsInStrips(HWND window, const ObjList *objects, const LayerList *layers, int64_t budget,
                          int (*cancelled)(void *), void *cancelContext) {
  ImageRecord *r = WindowRecord(window);
  if (!r || !objects) return ZE_OK;
  const int pb = r->PixelBytes > 0 ? r->PixelBytes : 4;
  const bool undo = g_UndoEnabled && HasUndoRing(r) && !(r->ImageState & IS_UNDOOFF);
  // What one strip may take: the working rows of every object drawn in it.
  const int64_t stripBytes = std::max<int64_t>(budget, 0) / (undo ? 3 : 2);
  int64_t rows = stripBytes / ((int64_t)pb * r->Width);
  if (rows <= 0) {
    ReportAssertAt("objmisc.c", 312);
    return ZE_REPORTED;
  }
  rows = std::min<int64_t>(rows, r->Height);
  const int strips = (int)((r->Height + rows - 1) / rows);
  DebugPrintf("Rows/Image:   %d", r->Height);
  DebugPrintf("Rows/Strip:   %d", (int)rows);
  DebugPrintf("Strips/Image: %d", strips);

  ImageWriter writer{window, 0, 0, {}, 0, INT32_MAX, INT32_MIN};
  ApplyIoFlags(&writer.readFlags, &writer.writeFlags);
  ObjRowTarget target{};
  target.pixelBytes = pb;
  target.intoImage = 1;
  target.putRow = WriteRow;
  target.writer = &writer;
  CancelPoll poll;
  ObjDrawContext ctx{};
  ctx.rows = &target;
  ObjRowRenderers(&target, &ctx.scan);
  ctx.scan.shadeLine = ObjShadeRow;
  ctx.antiAlias = 1;
  ctx.unitsPerDoc = DocUnitsToPixels(r->Width, r->Height, 4);
  ctx.layers = layers;
  ctx.cancelled = cancelled ? cancelled : Cancelled;
  ctx.cancelContext = cancelled ? cancelContext : &poll;
  ctx.bitmapPixels = ProgramBitmapPixels;
  static_assert(sizeof ctx.bitmapKey == sizeof(ColorSwatch), "the key is a colour swatch");
  memcpy(ctx.bitmapKey, &ThreadOptions().canvas, sizeof ctx.bitmapKey);

  if (undo) UndoBeginEdit(window);
  UpdateScreenCache(r, SCU_BEGIN | SCU_FLUSHEVERY, nullptr, g_VICacheRows);
  int rc = ZE_OK;
  for (int strip = 0; strip < strips && rc == ZE_OK; strip++) {
    StatusPrintf(window, "Rendering Strip %d of %d, Press <Esc> To Cancel.", strip + 1, strips);
    const int32_t top = (int32_t)(strip * rows);
    ctx.clip = {0, top, r->Width - 1, strip + 1 == strips ? r->Height - 1 : (int32_t)(top + rows - 1)};
    target.renderRect = ctx.clip;
    rc = ObjRenderAll(&ctx, objects);
    if (rc != ZE_OK && rc != ZE_CANCELLED && writer.error) rc = writer.error;
    StatusPrintf(window, "%s", "");
  }
  ObjRowTargetFree(&target);
  if (rc != ZE_OK && writer.firstRow <= writer.lastRow) {
    // No strip stays half done: every row written goes back as it was.
    const PixelRect whole{0, writer.firstRow, r->Width - 1, writer.lastRow};
    RollBackRows(window, &whole, whole.bottom);
  }
  UpdateScreenCache(r, SCU_END, nullptr, 0);
  if (rc == ZE_OK && ctx.notices & OBJNOTICE_BITMAPFILL)
    StatusPrintf(window, "%s", "Bitmap fills are not available yet: drawn without their fill.");
  if (rc == ZE_CANCELLED) return rc;
  if (rc != ZE_OK && rc != ZE_REPORTED) ReportError(rc, r->FileName[0] ? r->FileName : nullptr);
  return rc == ZE_OK ? ZE_OK : ZE_REPORTED;
}
