// A library file's thumbnail: the library loads the picture at the
// thumbnail's size and its rows are copied in; a busy library is skipped.
#include "formats/library/importlibcalls.h"
#include "core/memory/vimem.h"
#include "core/settings/settings.h"
#include "queue/thumbnails/thumbnail.h"
#include "queue/thumbnails/thumbsample.h"
#include <algorithm>
#include <cstring>

namespace {

// Makes a thumbnail by letting the library scale the picture while loading it. The header is read
// first, because the thumbnail's size must be planned before loadSize can ask for it; the loaded
// bitmap's rows are then widened to 4 bytes a pixel and copied into the record. Aborts are polled
// between the steps, in each row and in this callback, which also sets the caller's flag so that a
// cancelled load can be told from a failed one. The mutex is held from the header to the last row.
int32_t ACCUAPI ThumbnailProgressProc(void *transfer, int32_t) {
  if (ThumbnailAbortCheck()) {
    *(bool *)transfer = true;
    return -1;
  }
  return 0;
}

}  // namespace

int ImportLibReadThumbnail(ThumbnailRecord *t, const char *path) {
  if (!t || !path) return ZE_REPORTED;
  const AccuCalls *lib = BindImportLib();
  HANDLE mutex = lib ? CreateImportLibMutex(nullptr) : nullptr;
  if (!mutex || IsMutexBusy(mutex)) return ZE_REPORTED;
  if (!WaitForImportLib(mutex)) return ZE_REPORTED;
  // Declared after the wait has succeeded, so each later return releases a mutex this thread owns.
  struct Release {
    HANDLE m;
    ~Release() { ReleaseMutex(m); }
  } release{mutex};
  ImportLibHeader header{};
  if (lib->header(path, &header) < 0) return ZE_OK;
  if (ThumbnailAbortCheck()) return ZE_CANCELLED;
  if (header.width < 1 || header.height < 1) return ZE_REPORTED;
  if (t->pictureBox) {
    RECT rc;
    if (!IsWindow(t->pictureBox) || !GetClientRect(t->pictureBox, &rc)) return ZE_REPORTED;
    t->width = rc.right, t->height = rc.bottom;
  }
  t->bitsPerPixel = 32;
  // Horizontal over vertical density in percent: 5670 by 2835 gives 200. When either is 0 the
  // setting is used.
  const int aspect = header.xPelsPerMeter && header.yPelsPerMeter
                         ? (int)((int64_t)header.xPelsPerMeter * 100 / header.yPelsPerMeter)
                         : g_AspectImage;
  ThumbnailPlan plan{};
  if (!PlanThumbnail(header.width, header.height, t->width, t->height, aspect, g_AspectScreen, &plan))
    return ZE_REPORTED;
  const int w = plan.width, h = plan.height;
  t->pixels = NewThumbnailPixels(w, h);
  if (!t->pixels) return ZE_OK;
  t->width = w, t->height = h;
  ShowThumbnail(t);
  lib->loadSize(w, h);
  bool cancelled = ThumbnailAbortCheck() != 0;
  int32_t image = -1;
  if (!cancelled) {
    lib->progress(&cancelled, ThumbnailProgressProc, 1);
    image = lib->loadFile(path);
    lib->progress(nullptr, nullptr, 0);
  }
  lib->loadSize(0, 0);
  int rc = cancelled ? ZE_CANCELLED : ZE_OK;
  int32_t dw = 0, dh = 0, bits = 0;
  HGLOBAL dib = image >= 0 && rc == ZE_OK ? lib->getDib(image, &dw, &dh, &bits) : nullptr;
  uint8_t *p = dib ? (uint8_t *)GlobalLock(dib) : nullptr;
  const BITMAPINFOHEADER *bh = (const BITMAPINFOHEADER *)p;
  bool ok = p && (bh->biCompression == BI_RGB || bh->biCompression == BI_BITFIELDS) && dw > 0 && dh > 0 && bits > 0;
  if (ok && ThumbnailAbortCheck()) rc = ZE_CANCELLED, ok = false;
  if (ok) {
    const int32_t rowBytes = (int32_t)(((int64_t)bits * dw + 7) / 8), stride = (rowBytes + 3) & ~3;
    // Capped at 256 so that the copy fits in fullPalette.
    const int colours = bits < 16 ? (bh->biClrUsed ? (int)std::min<DWORD>(bh->biClrUsed, 256) : 1 << bits) : 0;
    const size_t masks = bh->biCompression == BI_BITFIELDS ? 12 : 0;
    uint8_t(*palette)[4] = nullptr;
    // Entries the file does not supply stay zero, so an index past its colours reads black and not
    // the bytes after the table.
    uint8_t fullPalette[256][4] = {};
    if (colours) {
      std::memcpy(fullPalette, p + bh->biSize + masks, (size_t)colours * 4);
      palette = fullPalette;
    }
    const uint8_t *pixels = p + bh->biSize + masks + (size_t)colours * 4;
    std::vector<uint8_t> row((size_t)std::max(4 * dw, rowBytes));
    // Rows from the first in memory (the bottom); no more than the thumbnail holds.
    const int cw = std::min(w, (int)dw);
    for (int y = 0; y < std::min(h, (int)dh); y++) {
      if (ThumbnailAbortCheck()) {
        rc = ZE_CANCELLED;
        break;
      }
      std::memcpy(row.data(), pixels + (size_t)y * stride, (size_t)rowBytes);
      LibraryRowToPixels(row.data(), dw, bits, palette);
      std::memcpy(t->pixels + (size_t)y * w, row.data(), (size_t)cw * 4);
      // Clears the top byte of each pixel: 0xFF102030 becomes 0x00102030.
      for (int x = 0; x < cw; x++) t->pixels[(size_t)y * w + x] &= 0x00FFFFFF;
    }
  } else if (rc == ZE_OK) {
    // An unusable bitmap still returns ZE_OK, so the missing pixels are what tells the caller.
    FreeThumbnailPixels(t);
  }
  // Also drops a picture cancelled halfway through its rows.
  if (rc != ZE_OK) FreeThumbnailPixels(t);
  if (p) GlobalUnlock(dib);
  if (image >= 0) lib->release(image);
  return rc;
}
