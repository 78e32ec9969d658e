// Thumbnails of image files: made through the format driver (metafiles and
// library formats by their own makers), sampled by the portable sampler,
// shown in picture boxes, and stopped by a posted Esc key-up.
#include "queue/thumbnails/thumbnail.h"
#include "queue/thumbnails/thumbsample.h"
#include "core/memory/imagerec.h"
#include "core/memory/vimem.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/util/paths.h"
#include "formats/files/drivers.h"
#include "formats/files/registry.h"
#include "formats/library/importlib.h"
#include "formats/metafiles/metafile.h"
#include "geometry/geometry.h"
#include "paint/paint.h"
#include "platform/zaraz/zaraz.h"
#include <algorithm>
#include <cstring>

namespace {

enum : uint32_t { kThumbFlags = 0xC1, kNoThumbFlags = 0x2C1 };
enum : DWORD { kAbortLookMs = 10 };

uint32_t ButtonFace() {
  const COLORREF c = GetSysColor(COLOR_BTNFACE);
  return (uint32_t)GetBValue(c) | (uint32_t)GetGValue(c) << 8 | (uint32_t)GetRValue(c) << 16;
}

// The rows of an opened image for the sampler: random access through
// ReadRows, or in file order when the file asks for sequential reading.
struct DriverRows {
  ImageRecord *image;
  const FormatDriver *driver;
  ThumbnailRecord *thumb;
  uint8_t *buffer;
  int bytes;
  bool sequential;
  DWORD lastShown;

  static int Read(void *ctx, int64_t index, uint32_t *row) {
    DriverRows *d = (DriverRows *)ctx;
    ImageRecord *r = d->image;
    int rc;
    if (d->sequential) {
      uint8_t *got = nullptr;
      rc = d->driver->readNextRow(r, &got);
      if (rc == ZE_OK && got) std::memcpy(d->buffer, got, (size_t)r->Width * d->bytes);
    } else {
      rc = d->driver->readRows(r, d->buffer, 0, r->Width - 1, (int)index);
    }
    if (rc != ZE_OK) return rc;
    WidenThumbnailRow(d->buffer, r->Width, d->bytes, (r->ImageFlags & IF_CMYK) != 0, &ActiveCMYKTables(),
                      (r->ImageFlags & IF_RIGHTORIGIN) != 0);
    if ((void *)row != (void *)d->buffer) std::memcpy(row, d->buffer, (size_t)r->Width * 4);
    return ZE_OK;
  }
  static int Skip(void *ctx) {
    DriverRows *d = (DriverRows *)ctx;
    return d->sequential ? d->driver->readNextRow(d->image, nullptr) : ZE_OK;
  }
  static int Stop(void *) { return ThumbnailAbortCheck(); }
  static void Shown(void *ctx, int) {
    DriverRows *d = (DriverRows *)ctx;
    const DWORD now = GetTickCount();
    if (now - d->lastShown >= 500) {
      d->lastShown = now;
      ShowThumbnail(d->thumb);
    }
  }
};

}  // namespace

uint32_t *NewThumbnailPixels(int width, int height) {
  if (width < 1 || height < 1) return nullptr;
  const size_t n = (size_t)width * (size_t)height;
  uint32_t *p = (uint32_t *)MemAlloc(n * 4);
  if (p) std::fill(p, p + n, ButtonFace());
  return p;
}

void FreeThumbnailPixels(ThumbnailRecord *record) {
  if (!record) return;
  MemFree(record->pixels);
  record->pixels = nullptr;
}

int ThumbnailAbortCheck() {
  // A look into the queue is a trip to the window system (under wine to its
  // server, which a loaded machine makes slow): the samplers ask once a row,
  // so the queue is looked at every few milliseconds only; a stop waits
  // there until then.
  static thread_local DWORD t_lastLook;
  static thread_local bool t_looked;
  const DWORD now = GetTickCount();
  if (t_looked && now - t_lastLook < kAbortLookMs) return 0;
  t_looked = true, t_lastLook = now;
  MSG m;
  if (PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE) && m.message == WM_KEYUP && m.wParam == VK_ESCAPE)
    return 1;
  return 0;
}

uint32_t *RenderThumbnailBitmap(HWND box, SIZE *size) {
  RECT rc;
  if (!box || !IsWindow(box) || !GetClientRect(box, &rc) || rc.right < 1 || rc.bottom < 1) return nullptr;
  const int w = rc.right, h = rc.bottom;
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w, bi.bmiHeader.biHeight = h;  // bottom row first, as the box takes it
  bi.bmiHeader.biPlanes = 1, bi.bmiHeader.biBitCount = 32;
  void *bits = nullptr;
  WindowDC screen(nullptr);
  GdiObject<HBITMAP> dib(CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!dib || !bits) return nullptr;
  uint32_t *out = nullptr;
  {
    MemoryDC dc(screen);
    SelectGuard keepBitmap(dc, dib.get());
    HBRUSH back = (HBRUSH)GetClassLongPtrA(box, GCLP_HBRBACKGROUND);
    if (!back) back = GetSysColorBrush(COLOR_BTNFACE);
    FillRect(dc, &rc, back);
    SelectGuard pen(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, rc.left, rc.top, nullptr);
    LineTo(dc, rc.right, rc.bottom);
    MoveToEx(dc, rc.left, rc.bottom - 1, nullptr);
    LineTo(dc, rc.right, rc.top - 1);
    GdiFlush();
    out = (uint32_t *)MemAlloc((size_t)w * h * 4);
    if (out) std::memcpy(out, bits, (size_t)w * h * 4);
  }
  if (out && size) size->cx = w, size->cy = h;
  return out;
}

void ShowThumbnail(const ThumbnailRecord *record) {
  if (!record || !record->pictureBox || !IsWindow(record->pictureBox)) return;
  PictureBoxImage img{};
  img.bitsPerPixel = 32;
  if (record->pixels) {
    img.flags = kThumbFlags;
    img.pixels = record->pixels;
    img.width = record->width, img.height = record->height;
    SendMessageA(record->pictureBox, PBM_SETPICTURE, 0, (LPARAM)&img);
    return;
  }
  SIZE size = {};
  uint32_t *nothing = RenderThumbnailBitmap(record->pictureBox, &size);
  img.flags = kNoThumbFlags;
  if (nothing) {
    img.pixels = nothing;
    img.width = size.cx, img.height = size.cy;
  } else {
    img.resourceName = "BMP_OF_NOTHUMBNAIL";
  }
  SendMessageA(record->pictureBox, PBM_SETPICTURE, 0, (LPARAM)&img);
  MemFree(nothing);
}

int ReadThumbnailPixels(ThumbnailRecord *t, ImageRecord *r) {
  if (!t || !r) return ZE_REPORTED;
  if (t->pictureBox) {
    RECT rc;
    if (!IsWindow(t->pictureBox) || !GetClientRect(t->pictureBox, &rc)) return ZE_REPORTED;
    t->width = rc.right, t->height = rc.bottom;
  }
  ThumbnailPlan plan{};
  const int aspect = r->AspectY > 0 && r->AspectY != 100 ? r->AspectX * 100 / r->AspectY : r->AspectX;
  if (!PlanThumbnail(r->Width, r->Height, t->width, t->height, aspect, g_AspectScreen, &plan)) return ZE_REPORTED;
  const int W = r->Width;
  const int bytes = r->PixelBytes > 0 ? r->PixelBytes : 4;
  // The row buffer holds a delivered row and its widening to 4 bytes.
  uint8_t *buffer = (uint8_t *)MemAlloc((size_t)W * std::max(bytes, 4));
  if (!buffer) return ZE_NOMEM;
  t->pixels = NewThumbnailPixels(plan.width, plan.height);
  if (!t->pixels) {
    MemFree(buffer);
    return ZE_NOMEM;
  }
  t->width = plan.width, t->height = plan.height, t->bitsPerPixel = 32;
  ShowThumbnail(t);
  const FormatDriver &driver = GetFormatDriver(r->FormatId);
  DriverRows d{r, &driver, t, buffer, bytes, (r->ImageFlags & IF_NOBACKING) != 0, GetTickCount()};
  int rc = d.sequential ? driver.beginRead(r) : ZE_OK;
  if (rc == ZE_OK) {
    const ThumbnailRows rows{&d, DriverRows::Read, DriverRows::Skip, DriverRows::Stop, DriverRows::Shown};
    rc = SampleThumbnail(plan, W, r->Height, (r->ImageFlags & IF_TOPFIRST) != 0, rows, (uint32_t *)buffer, t->pixels);
  }
  MemFree(buffer);
  return rc;
}

namespace {

int MakeThumbnailFrom(ThumbnailRecord *t, const char *path) {
  int format = GetFileFormatId(path);
  if (format < 0) format = 0;
  if (format == FMT_METAFILE) return MetafileThumbnail(t, path);
  if (GetImageFileFlags(path, format, 0) & 1) return ImportLibReadThumbnail(t, path);
  ImageRecord *r = NewImageRecord();
  if (!r) return ZE_REPORTED;
  CopyText(r->FilePath, sizeof r->FilePath, path);
  CopyText(r->FileName, sizeof r->FileName, PathFileName(path).c_str());
  r->FormatId = format;
  const FormatDriver &driver = GetFormatDriver(format);
  int rc = driver.openRead(path, r, 4, OPEN_BUFFERED | OPEN_READONLY | 4);
  if (rc != ZE_OK) {
    FreeDriverState(r);
    MemFree(r);
    return ZE_REPORTED;
  }
  t->bitsPerPixel = 32;
  t->pixels = nullptr;
  rc = ReadThumbnailPixels(t, r);
  driver.close(r);
  FreeDriverState(r);
  MemFree(r);
  return rc;
}

}  // namespace

int MakeFileThumbnail(ThumbnailRecord *t, const char *path) {
  if (!t || !path) return ZE_REPORTED;
  t->fileName = path;
  // A thumbnail is made without a word: what the readers would say about a
  // file they refuse is dropped, and the box shows the crossed picture.
  SilentBoxes quiet;
  const int rc = MakeThumbnailFrom(t, path);
  if (rc != ZE_OK && rc != ZE_CANCELLED && !t->pixels) ShowThumbnail(t);
  return rc;
}
