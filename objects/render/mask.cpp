// The image's lassos as the effect engine's mask: the lasso set's outlines,
// from document units into the image's pixels (quarter pixels when the
// edges are anti-aliased), converted one mask row a call; and the same for
// the objects of the active set (objects as a mask). The state is the
// calling thread's own: bands render their masks side by side, each under
// the options lock the engine holds around every call.
#include "objects/objects.h"
#include "core/memory/imagerec.h"
#include "core/settings/settings.h"
#include "core/util/docunits.h"
#include "objects/model/model.h"
#include "objects/render/outline.h"
#include "objects/render/renderers.h"
#include <algorithm>
#include <cstring>

namespace {

struct ThreadMask {
  LassoMask mask;
  // 1 rows come from the conversion; 2 no lasso lies inside the image, so
  // every row is the fill mode's "nowhere" (0 inside, 255 outside).
  int state;
  int fillMode;
  int32_t rowWidth;
};
thread_local ThreadMask t_mask;

const ObjList *LassoObjects(const ImageRecord *r) {
  const ObjLayerRecord *layer = r ? r->ObjLayer : nullptr;
  if (!layer) return nullptr;
  return layer->lassoSetActive ? &layer->active.objects : &layer->storedLasso.objects;
}

// Begins the mask of the closed outlines of objects (open paths left out).
int BeginMask(PixelRect *extent, ImageRecord *record, const ObjList *objects, int fillMode) {
  ObjMaskEnd(record);
  if (!objects || !objects->head) return 0;
  ContourList closed{};
  for (const ObjectNode *node = objects->head; node; node = node->next)
    if (!ObjCollectContours(node, nullptr, &closed, nullptr)) {
      ContourListFree(&closed);
      return 0;
    }
  const int antiAlias = g_LassoAntiAlias ? 1 : 0;
  const int margin = std::max<int32_t>(g_LassoSoftness, 0);
  ContourListScale(&closed, DocUnitsToPixels(record->Width, record->Height, antiAlias ? 4 : 1));
  ThreadMask &t = t_mask;
  t.fillMode = fillMode;
  const int rc = closed.count ? LassoMaskBegin(&t.mask, closed.entries, record->Width, record->Height, margin,
                                               antiAlias, fillMode, extent)
                              : SCAN_NOTHING;
  // The conversion copied what it needs from the outlines.
  ContourListFree(&closed);
  if (rc == SCAN_FAILED) return 0;
  if (rc == SCAN_NOTHING) {
    *extent = {-margin, -margin, record->Width - 1 + margin, record->Height - 1 + margin};
    t.rowWidth = extent->right - extent->left + 1;
    t.state = 2;
    return SCAN_NOTHING;
  }
  t.state = 1;
  return SCAN_DONE;
}

}  // namespace

int ObjMaskBegin(PixelRect *extent, ImageRecord *record) {
  return BeginMask(extent, record, LassoObjects(record), g_LassoFillMode ? LASSO_OUTSIDE : LASSO_INSIDE);
}

int ObjMaskRow(uint8_t *row, ImageRecord *) {
  ThreadMask &t = t_mask;
  if (t.state == 1) return LassoMaskRow(&t.mask, row);
  if (t.state != 2) return 0;
  memset(row, t.fillMode == LASSO_OUTSIDE ? 255 : 0, (size_t)t.rowWidth);
  return 1;
}

void ObjMaskEnd(ImageRecord *) {
  ThreadMask &t = t_mask;
  if (t.state == 1) LassoMaskEnd(&t.mask);
  t.state = 0;
}

int ObjMaskContours(ImageRecord *record, int mode, PixelRect *extent, uint8_t *row) {
  switch (mode) {
    case OBJMASK_BEGIN: {
      const ObjLayerRecord *layer = record ? record->ObjLayer : nullptr;
      return extent && layer ? BeginMask(extent, record, &layer->active.objects, LASSO_INSIDE) : 0;
    }
    case OBJMASK_ROW: return row ? ObjMaskRow(row, record) : 0;
    case OBJMASK_END: ObjMaskEnd(record); return 1;
  }
  return 0;
}
