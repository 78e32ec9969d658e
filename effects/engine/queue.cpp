// Queue hooks of the effect commands whose lines need more than their
// keywords' variables: the image control's LUT file name, and the
// displacement's colour words of CMYK images and its refusal of an image
// without a map or undo.
#include "effects/effects.h"
#include "effects/colour/procs.h"
#include "effects/shape/procs.h"
#include "core/runtime/options.h"
#include "core/util/pixel.h"
#include "queue/queue.h"
#include <cstring>

int EfxImageControlQueueHook(HWND window, QueueContext *queue, int mode) {
  OptionBlock *o = queue ? queue->options : nullptr;
  // A line loads only the LUT file it names itself.
  if (o && mode == QH_TOKEN) o->lutName[0] = 0;
  if (!o || mode != QH_PARSED || !o->lutName[0]) return QR_DISPATCH;
  const ImageRecord *r = window ? WindowRecord(window) : nullptr;
  if (!r) return QR_DISPATCH;
  ImageControlParams &p = o->imageControl;
  if (!(p.state & IC_TABLESREADY)) InitImageControl(&p);
  const bool cmyk = r->ColorModel == COLORMODEL_CMYK;
  p.model = cmyk ? IC_CMYK : IC_RGB;
  p.currentSet = cmyk ? IC_SET_CMYK : IC_SET_RGB;
  p.channels = cmyk ? 4 : 3;
  if (cmyk) p.hlsInUse = 0;
  if (LoadSaveImageControlLut(o->lutName, 0, &p) != ZE_OK) return QR_PROCESS;
  p.state |= IC_TABLESREADY;
  if (p.hlsInUse)
    p.state |= IC_HLSVALID;
  else if (!cmyk)
    p.state &= ~IC_HLSVALID;
  return QR_DISPATCH;
}

int EfxPointillizeQueueHook(HWND, QueueContext *queue, int mode) {
  OptionBlock *o = queue ? queue->options : nullptr;
  if (!o) return QR_DISPATCH;
  PointillizeParams &p = o->pointillize;
  if (mode == QH_PARSED && (p.flags & PT_SEEDRAND)) RandomTable(1, nullptr, 0, 0, 0);
  if (mode == QH_RECORD || mode == QH_TOKEN || mode == QH_PARSED || mode == QH_INSERT) p.flags &= ~PT_SEEDRAND;
  return QR_DISPATCH;
}

int EfxMosaicQueueHook(HWND, QueueContext *queue, int mode) {
  OptionBlock *o = queue ? queue->options : nullptr;
  if (!o) return QR_DISPATCH;
  MosaicParams &p = o->mosaic;
  if (mode == QH_PARSED && (p.flags & MZ_SEEDRAND)) RandomTable(1, nullptr, 0, 0, 0);
  if (mode == QH_RECORD || mode == QH_TOKEN || mode == QH_PARSED || mode == QH_INSERT) p.flags &= ~MZ_SEEDRAND;
  return QR_DISPATCH;
}

int EfxDisplaceQueueHook(HWND window, QueueContext *queue, int mode) {
  // A played line on an image it cannot displace stops there, said, before
  // the lines after it apply another effect.
  if (mode == QH_PARSED && queue && (queue->flags & QF_PLAYING) && window && DisplaceRefused(window)) return QR_PROCESS;
  const QueueParam *p = queue ? queue->param : nullptr;
  if (mode != QH_FORMAT || !p || !p->count || !p->values) return QR_DISPATCH;
  const ImageRecord *r = window ? WindowRecord(window) : nullptr;
  int32_t method = 0;
  if (const void *at = QueueValueAddress(queue, p->values)) memcpy(&method, at, sizeof method);
  if (!r || r->ColorModel != COLORMODEL_CMYK || method < 5 || method > 7) return FormatQueueValue(queue);
  // On a CMYK image methods 5-7 read cyan, magenta and yellow: written by
  // those words, which stand four places after red, green and blue.
  QueueValue value = p->values[0];
  value.number[1] = value.number[2] = method + 4;
  QueueParam param = *p;
  param.values = &value;
  queue->param = &param;
  int result = FormatQueueValue(queue);
  queue->param = p;
  return result;
}
