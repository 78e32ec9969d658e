// Stand-in for the thumbnail maker until it is built: pictures of the
// program's own drivers sampled to the nearest pixel within the bound, bottom
// row first; other formats have no thumbnail.
#include "queue/thumbnail.h"
#include "core/memory/imagerec.h"
#include "core/memory/vimem.h"
#include "core/runtime/runtime.h"
#include "formats/files/drivers.h"
#include "formats/files/registry.h"
#include <cstdlib>
#include <cstring>

// Reads the picture row by row through its format's driver into a 32-bit buffer. The record's
// width and height are the bound on entry and the fitted size on return; FreeThumbnailPixels
// releases the buffer.
int MakeFileThumbnail(ThumbnailRecord *t, const char *path) {
  const int id = GetFileFormatId(path);
  ImageRecord *r = id >= 0 ? NewImageRecord() : nullptr;
  if (!r) return -4;
  const FormatDriver &drv = GetFormatDriver(id);
  int rc = drv.openRead(path, r, 4, OPEN_BUFFERED | OPEN_READONLY);
  if (rc == 0 && r->PixelBytes != 4) rc = -5;
  if (rc == 0) rc = drv.beginRead(r);
  const int W = r->Width, H = r->Height;
  if (rc == 0 && (W < 1 || H < 1 || t->width < 1 || t->height < 1)) rc = -4;
  if (rc == 0) {
    // Width is fitted first, then height if still too tall: 4000x3000 in 100x60 gives 100x75, then
    // 80x60.
    int w = t->width < W ? t->width : W, h = (int)(((int64_t)w * H + W / 2) / W);
    if (h > t->height) h = t->height < H ? t->height : H, w = (int)(((int64_t)h * W + H / 2) / H);
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    t->pixels = (uint32_t *)calloc((size_t)w * h, 4);
    if (!t->pixels) rc = -3;
    t->width = w, t->height = h, t->bitsPerPixel = 32;
    for (int i = 0, out = 0; rc == 0 && i < H && out < h; i++) {
      uint8_t *row = nullptr;
      if ((rc = drv.readNextRow(r, &row)) != 0 || !row) break;
      const int y = (r->ImageFlags & IF_TOPFIRST) ? H - 1 - i : i;
      for (int oy = 0; oy < h; oy++) {
        // Samples at the middle of each output row: with H 6 and h 2, source rows 1 and 4 are
        // used. When enlarging is not needed, the other rows are read and skipped.
        if ((int)(((int64_t)oy * 2 + 1) * H / (2 * h)) != y) continue;
        for (int ox = 0; ox < w; ox++) {
          int x = (int)(((int64_t)ox * 2 + 1) * W / (2 * w));
          if (r->ImageFlags & IF_RIGHTORIGIN) x = W - 1 - x;
          memcpy(&t->pixels[(size_t)oy * w + ox], row + (size_t)x * 4, 4);
          ((uint8_t *)&t->pixels[(size_t)oy * w + ox])[3] = 0;
        }
        // Counting filled rows lets the loop stop reading once the thumbnail is complete.
        out++;
      }
    }
  }
  drv.close(r);
  FreeDriverState(r);
  MemFree(r);
  return rc;
}

void FreeThumbnailPixels(ThumbnailRecord *t) {
  free(t->pixels);
  t->pixels = nullptr;
}

// Takes at most one key message off the queue per call; nonzero means Escape was released.
int ThumbnailAbortCheck() {
  MSG m;
  if (PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
    return m.message == WM_KEYUP && m.wParam == VK_ESCAPE;
  return 0;
}
