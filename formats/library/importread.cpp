// Whole images through the image-format library for bitmap objects and
// compose from file: a page's size and depth, the page decoded into memory
// at a chosen size, and its release.
#include "core/app/app.h"
#include "core/memory/vimem.h"
#include "core/status/status.h"
#include "core/util/paths.h"
#include "formats/library/importlibcalls.h"
#include "resources/resource.h"
#include "core/tasks/tasks.h"
#include <algorithm>
#include <cstring>
#include <string>

// Reads either a page's size and depth or its whole bitmap through the library, holding the mutex
// around the library's work. A successful ImportLibReadImage leaves the bitmap locked, because
// Pixels and Palette point into it, and keeps the library's image handle open after the mutex is
// released. ImportLibCloseImage then takes the mutex again to release that handle, and frees the
// row buffer. A failed read undoes its own steps and leaves the DecodedImage as it was.
int ImportLibGetDimensions(const char *path, SIZE *size, int *bits, int page) {
  if (!size || !path) return 0;
  const AccuCalls *lib = BindImportLib();
  HANDLE mutex = lib ? CreateImportLibMutex(nullptr) : nullptr;
  if (!mutex || !WaitForImportLib(mutex)) return 0;
  ImageFileInfo info = {};
  const int32_t rc = ReadLibraryHeader(lib, path, page, &info, nullptr, nullptr, 0);
  ReleaseMutex(mutex);
  if (rc != 0 && rc != -18) return 0;
  size->cx = info.Width;
  size->cy = info.Height;
  if (bits) *bits = info.BitsPerPixel;
  return 1;
}

namespace {

// Progress of a whole-image read: its transfer holds only the window.
struct ReadProgress {
  HWND window;
  bool started;
  EscapePoll escape;
};

int32_t ACCUAPI ImportLibProgressProc(void *transfer, int32_t value) {
  ReadProgress *p = (ReadProgress *)transfer;
  if (p->escape()) return -1;
  // The first call's value goes to StatusProgress once, to start the display; each call that is
  // not cancelled, the first included, then passes -1.
  if (!p->started) {
    p->started = true;
    StatusProgress(p->window, value);
  }
  StatusProgress(p->window, -1);
  return 0;
}

}  // namespace

int ImportLibReadImage(HWND window, const char *path, const SIZE *wanted, DecodedImage *d) {
  if (!d || !path) return 0;
  if (d->Flags & DI_PHOTOCD) return 0;  // the Photo CD reader's, not built into the program
  const AccuCalls *lib = BindImportLib();
  if (!lib) {
    ImportLibMissing();
    return 0;
  }
  HANDLE mutex = CreateImportLibMutex(nullptr);
  if (!mutex || !WaitForImportLib(mutex)) return 0;
  lib->loadSize(wanted ? (int32_t)wanted->cx : 0, wanted ? (int32_t)wanted->cy : 0);
  UniqueHandle file(
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    lib->loadSize(0, 0);
    ReportError(SaveLastError(ZE_SYSTEM), path);
    ReleaseMutex(mutex);
    return 0;
  }
  StatusPrintf(window, GetResString(IDS_STATUS_READING), PathFileName(path).c_str(), GetResString(IDS_STATUS_PRESSESC));
  ReadProgress progress = {window, false, {}};
  lib->progress(&progress, ImportLibProgressProc, 1);
  const int32_t image = lib->loadPage(file.get(), 0, d->Page);
  // Taken off before returning, since progress lives on this function's stack.
  lib->progress(nullptr, nullptr, 0);
  StatusProgress(window, 0);
  StatusPrintf(window, "%s", "");
  file.reset();
  bool ok = image >= 0;
  int32_t w = 0, h = 0, bits = 0;
  HGLOBAL dib = ok ? lib->getDib(image, &w, &h, &bits) : nullptr;
  uint8_t *p = dib ? (uint8_t *)GlobalLock(dib) : nullptr;
  const BITMAPINFOHEADER *bh = (const BITMAPINFOHEADER *)p;
  ok = p && (bh->biCompression == BI_RGB || bh->biCompression == BI_BITFIELDS) && w > 0 && h > 0 && bits > 0;
  uint8_t *rowBuffer = nullptr;
  int32_t rowBytes = 0, stride = 0;
  const uint8_t *palette = nullptr;
  uint8_t *pixels = nullptr;
  if (ok) {
    // Bits are rounded up to bytes, then to a multiple of 4: 5 pixels at 24 bits take 15 bytes and
    // a stride of 16. The product is 64-bit so that a wide row does not overflow.
    rowBytes = (int32_t)(((int64_t)bits * w + 7) / 8);
    stride = (rowBytes + 3) & ~3;
    // A biClrUsed of 0 means the full table, 16 entries at 4 bits.
    const int colours = bits < 16 ? (bh->biClrUsed ? (int)bh->biClrUsed : 1 << bits) : 0;
    // BI_BITFIELDS puts three 4-byte colour masks between the header and what follows.
    const size_t masks = bh->biCompression == BI_BITFIELDS ? 12 : 0;
    palette = colours ? p + bh->biSize + masks : nullptr;
    pixels = p + bh->biSize + masks + (size_t)colours * 4;
    // Rows are widened to 4 bytes a pixel in place, hence 4 x width; the row's own bytes are more
    // only above 32 bits, as 600 against 400 for 100 pixels at 48 bits.
    rowBuffer = (uint8_t *)MemCalloc(1, (size_t)std::max(4 * w, rowBytes));
    ok = rowBuffer != nullptr;
  }
  if (!ok) {
    if (p) GlobalUnlock(dib);
    if (image >= 0) lib->release(image);
    MemFree(rowBuffer);
    // A negative handle is the status with its sign changed. A cancelled load gets no message.
    if (image < 0 && image != -LS_CANCEL) ReportLibraryStatus(-image, path, true);
    ReleaseMutex(mutex);
    return 0;
  }
  memcpy(&d->Header, bh, sizeof d->Header);
  d->Image = image;
  d->Dib = dib;
  d->Pixels = pixels;
  d->Width = w, d->Height = h, d->Bits = bits;
  d->Stride = stride;
  d->RowBytes = rowBytes;
  d->Palette = palette;
  d->RowBuffer = rowBuffer;
  d->Flags |= DI_FILLED;
  ReleaseMutex(mutex);
  return 1;
}

void ImportLibCloseImage(DecodedImage *d) {
  if (!d || (d->Flags & DI_PHOTOCD)) return;
  if (d->Dib && d->Pixels) GlobalUnlock(d->Dib);
  const AccuCalls *lib = BindImportLib();
  if (lib && d->Image >= 0 && (d->Flags & DI_FILLED)) {
    HANDLE mutex = CreateImportLibMutex(nullptr);
    if (mutex && WaitForImportLib(mutex)) {
      lib->release(d->Image);
      ReleaseMutex(mutex);
    }
  }
  MemFree(d->RowBuffer);
  // With the fields cleared, a second call finds nothing to unlock or release.
  d->RowBuffer = nullptr;
  d->Pixels = nullptr;
  d->Dib = nullptr;
  d->Image = -1;
  d->Flags &= ~DI_FILLED;
}
