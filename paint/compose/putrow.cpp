// Laying a prepared source row (or one pixel) over an image row: the target
// is read from the image, the compose chain of rowkernels.h runs with the
// image's link, mask, colour plane and noise, and the row is written back.
// Runs on task and band threads; its state is the calling thread's.
#include "paint/paint.h"
#include "paint/rowkernels.h"
#include "effects/effects.h"
#include "core/memory/imagemem.h"
#include "core/memory/undo.h"
#include "core/settings/settings.h"
#include "core/memory/imageflags.h"
#include "geometry/geometry.h"
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

thread_local ComposeRowState t_compose;
thread_local int32_t t_forceNormal;

enum : int32_t { kModelHLS = 31002 };

}  // namespace

int ImageRowModel(const ImageRecord *r) {
  return r && (r->PixelBytes == 5 || r->ColorModel == COLORMODEL_CMYK || (r->ImageFlags & IF_CMYK)) ? ROWMODEL_CMYK
                                                                                                    : ROWMODEL_RGB;
}

int ConvertRowFormat(uint8_t *row, int count, int fromBytes, int toBytes, int fromModel, int toModel) {
  if (fromModel == toModel) {
    if (fromBytes != toBytes) ConvertPixelRow(row, count, fromBytes, toBytes);
    return toBytes;
  }
  if (fromModel == ROWMODEL_CMYK) {
    // Inks to blue, green, red and the extra byte, four bytes a pixel.
    ConvertCMYKBuffer(nullptr, row, count, fromBytes, 1);
    if (toBytes != 4) ConvertPixelRow(row, count, 4, toBytes);
    return toBytes;
  }
  if (fromBytes != 4) ConvertPixelRow(row, count, fromBytes, 4);
  ConvertCMYKBuffer(nullptr, row, count, toBytes, 0);
  return toBytes;
}

ComposeRowState &ThreadComposeState() { return t_compose; }
int32_t &ThreadForceNormal() { return t_forceNormal; }

int PutRowCalculated(HWND window, uint8_t *source, int first, int last, int row, unsigned readFlags,
                     unsigned writeFlags, int opacity, uint32_t flags) {
  ImageRecord *r = RowRecord(window);
  if (!r || !source || last < first) return ZE_UNSUPPORTED;
  ThreadContext &tc = TC();
  // The two task row buffers (MaxImageWidth pixels of 5 bytes) hold the
  // target and its saved copy: a thread without them has no room.
  if (!tc.taskRow1 || !tc.taskRow2) return ZE_NOMEM;
  if (last - first + 1 > g_MaxImageWidth) return ZE_UNSUPPORTED;
  const int pb = r->PixelBytes > 0 ? r->PixelBytes : 4;
  const int n = last - first + 1;
  int32_t noise[4];
  const bool noisy = ImageNoiseAmounts(r, noise);
  const bool masked = r->MaskMode && r->MaskMode != MASK_OFF;
  const bool hls = r->ColorModel == kModelHLS;
  ComposeChain c;
  c.pixelBytes = pb;
  c.planeLocks = ImagePlaneLocks(r);
  c.lock = ComposePlaneLocks(c.planeLocks, hls, masked, pb);
  c.hls = hls;
  c.mask = masked ? ((r->MaskPlace == MASK_OUTSIDE ? 1 : 0) | (flags & CF_STRAIGHT ? 2 : 0)) : -1;
  c.noise = noisy ? noise : nullptr;
  c.noiseSeed = (uint32_t)rand();
  c.opacity = opacity < 0 ? 0 : opacity > 255 ? 255 : opacity;
  c.flags = flags;
  c.forceNormal = t_forceNormal;
  // Replacing needs no target unless the mask or the HLS recombination reads
  // it; the straight kernels compose whatever the replace bit says.
  // Kept for undo only as far as changed: the row is read without its
  // capture, and the bytes the result changes are saved before it is written.
  const bool keep = (flags & CF_KEEPCHANGED) && !(readFlags & GR_NOUNDO) && UndoCapturing(r);
  const bool needTarget = !(flags & CF_REPLACE) || (flags & CF_STRAIGHT) || masked || (hls && pb == 4) || keep;
  uint8_t *target = needTarget ? tc.taskRow1 : nullptr;
  // Without a target to read, the read only captures the row for undo:
  // a row kept from undo (or an image not capturing) skips it.
  int rc = ZE_OK;
  if (target || (!(readFlags & GR_NOUNDO) && UndoCapturing(r)))
    rc = GetImageRows(window, target, first, last, row, keep ? readFlags | GR_NOUNDO : readFlags);
  if (rc != ZE_OK) return rc;
  thread_local std::vector<uint8_t> t_before;
  const size_t bytes = (size_t)n * (size_t)pb;
  if (keep) t_before.assign(target, target + bytes);
  if (r->Link && target && (rc = GetLinkedSourceRow(window, target, first, last, row, readFlags)) != ZE_OK) return rc;
  const uint8_t *out = ComposeRowChain(c, source, target, tc.taskRow2, n);
  if (keep && (rc = UndoSaveChange(window, t_before.data(), out, first, last, row, readFlags)) != ZE_OK) return rc;
  return PutImageRows(window, out, first, last, row, writeFlags);
}

int PutPointCalculated(HWND window, int opacity, uint32_t flags, const uint8_t *pixel, int column, int row) {
  ImageRecord *r = WindowRecord(window);
  if (!r || !pixel) return ZE_UNSUPPORTED;
  const int pb = r->PixelBytes > 0 ? r->PixelBytes : 4;
  ComposeRowState &s = t_compose;
  ApplyIoFlags(&s.readFlags, &s.writeFlags);
  int32_t noise[4];
  s.noise = ImageNoiseAmounts(r, noise);
  const bool masked = r->MaskMode && r->MaskMode != MASK_OFF;
  s.lock = ComposePlaneLocks(ImagePlaneLocks(r), r->ColorModel == kModelHLS, masked, pb);
  s.opacity = opacity;
  s.flags = flags;
  s.target = (flags & CF_REPLACE) ? nullptr : TC().taskRow1;
  uint8_t one[8] = {};
  memcpy(one, pixel, (size_t)(pb > 8 ? 8 : pb));
  return PutRowCalculated(window, one, column, column, row, s.readFlags, s.writeFlags, s.opacity, s.flags);
}
