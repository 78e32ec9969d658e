// The screen cache of each image window: its lifetime, the update bracket
// that flushes written rows in groups, rows written and read, scrolling the
// cached pixels, and painting a pane from the cache or from the image rows.
// Everything runs under the image-memory lock: tasks write rows while the
// user-interface thread paints and scrolls.
#include "core/display/screencache.h"
#include "core/tasks/blockrun.h"
#include "core/tasks/tasks.h"
#include "paint/paint.h"
#include "core/display/display.h"
#include "core/memory/imagemem.h"
#include "core/util/pixels.h"
#include "core/display/screenblit.h"
#include "core/settings/settings.h"
#include "core/display/view.h"
#include "geometry/geometry.h"
#include "panels/panels.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool IsRectZero(const RECT *r) { return !r || (!r->left && !r->top && !r->right && !r->bottom); }

// The cache record and what this file alone keeps beside it. r->Cache points
// at the record, the holder's first member.
struct CacheHolder {
  ScreenCache cache;
  // While the cache is stale: the part rendered again since (window
  // coordinates, right and bottom exclusive). A first paint renders only
  // what its device context can show; the rest waits here as not rendered.
  RECT filled;
  // While an update is open (a cache of the whole pane): a mark for each
  // window row written since the last flush, made at the first row. Bands
  // write rows far apart at once, and the box around them was most of the
  // window at every flush.
  uint8_t *pending;
};

RECT &FilledPart(ScreenCache *c) { return reinterpret_cast<CacheHolder *>(c)->filled; }
uint8_t *&PendingMarks(ScreenCache *c) { return reinterpret_cast<CacheHolder *>(c)->pending; }

ScreenCache *NewCacheRecord() { return (ScreenCache *)MemCalloc(1, sizeof(CacheHolder)); }

bool Contains(const RECT &outer, const RECT &inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// What a device context can show of rect: its clip box (for a window's the
// bounds of what is on the screen and not covered, for a paint's of what is
// to be painted as well); all of rect when the clip box is unknown.
RECT ShownPart(HDC dc, const RECT &rect) {
  RECT box, out = {};
  if (!dc) return rect;
  const int kind = GetClipBox(dc, &box);
  if (kind == ERROR) return rect;
  if (kind == NULLREGION || !IntersectRect(&out, &rect, &box)) return RECT{};
  return out;
}

// A union in which an all-zero rectangle counts as absent.
void UnionRect0(RECT *into, const RECT &add) {
  if (IsRectZero(into)) {
    *into = add;
    return;
  }
  into->left = std::min(into->left, add.left), into->top = std::min(into->top, add.top);
  into->right = std::max(into->right, add.right), into->bottom = std::max(into->bottom, add.bottom);
}

void *CacheBlock(ImageRecord *r, size_t bytes) {
  size_t size = bytes;
  void *block = nullptr;
  return AllocImageBlocks(r->Pane, &size, &block, 0, VIM_ZERO | VIM_GLOBALALT);
}

int PaneWidth(const ImageRecord *r) { return r->VisX1 - r->VisX0 + 1; }

// Copies a block of cache rows to the window through the display palette.
int BlitFromCache(ImageRecord *r, ScreenCache *c, HDC given, const RECT &rect, int cacheTop) {
  const int w = rect.right - rect.left, rows = rect.bottom - rect.top;
  if (w <= 0 || rows <= 0 || !c->pixels) return 0;
  PaneDrawDC pc(r, given);
  if (!pc.dc) return 0;
  SelectDisplayPalette(r, pc.dc, 0);
  if (c->pixels8 && (c->flags & (SC_LAG8 | SC_LAG8SCROLL))) {
    DitherDisplayRows(c->pixels, c->pixels8, 4, 0, c->width, c->height, 0);
    c->flags &= ~(SC_LAG8 | SC_LAG8SCROLL);
  }
  const uint8_t *pixels = c->pixels + (size_t)cacheTop * c->width * 4;
  const uint8_t *pixels8 = c->pixels8 ? c->pixels8 + (size_t)cacheTop * (c->width + c->rowPad) : nullptr;
  const int drawn = BlitCacheRows(pc.dc, rect.left, rect.top, w, rows, pixels, pixels8, c->width, c->rowPad, rect.left);
  SelectDisplayPalette(r, pc.dc, 1);
  return drawn;
}

// The rows pending of an update go to the window: the box around them, or,
// when they lie far apart (bands), each run of rows written.
void Flush(ImageRecord *r, ScreenCache *c, HDC dc) {
  RECT d = c->dirty;
  d.left = std::max<LONG>(d.left, 0), d.right = std::min<LONG>(d.right, c->width);
  if (c->flags & SC_BANDED) {
    if (d.bottom > d.top) BlitFromCache(r, c, dc, d, d.top % c->height);
  } else {
    d.top = std::max<LONG>(d.top, 0), d.bottom = std::min<LONG>(d.bottom, c->height);
    const uint8_t *marks = PendingMarks(c);
    const bool apart = marks && 2 * c->rowsPending < d.bottom - d.top;
    for (int y = d.top, end; y < d.bottom; y = end + 1) {
      for (end = y; end < d.bottom && (!apart || marks[end]); end++) {}
      if (end > y) BlitFromCache(r, c, dc, RECT{d.left, y, d.right, end}, y);
    }
  }
  if (uint8_t *marks = PendingMarks(c)) memset(marks, 0, (size_t)c->height);
  c->rowsPending = 0;
  c->dirty = RECT{};
}

// The window columns of x0..x1 that show image columns, or false when none.
bool ShownColumns(const ImageRecord *r, int x0, int x1, int *first, int *last) {
  const int base = r->MapShiftX - r->VisX0;
  *first = std::max({x0, r->OriginX, r->VisX0 - r->MapShiftX});
  *last = std::min({x1, r->ImageX1, r->MapCountX - 1 - base});
  return r->MapX && *first <= *last;
}

// Window columns x0..x1 of display rows: those that show the image
// (first..last, when shown) and the image columns they show.
struct ZoomedColumns {
  int x0, x1, first, last;
  bool shown;
  ColumnMap columns;
};

ZoomedColumns ColumnsOf(const ImageRecord *r, int x0, int x1) {
  ZoomedColumns z = {x0, x1, 0, -1, false, {}};
  z.shown = ShownColumns(r, x0, x1, &z.first, &z.last);
  if (z.shown) z.columns = MakeColumnMap(r->MapX + z.first + r->MapShiftX - r->VisX0, z.last - z.first + 1);
  return z;
}

// Blackens the columns beside the image in a display row (column x0 first,
// pixelBytes each); where the image shows, the row's pixels go.
uint8_t *BlackenBeside(const ZoomedColumns &z, uint8_t *out, int pixelBytes) {
  if (!z.shown) {
    memset(out, 0, (size_t)(z.x1 - z.x0 + 1) * pixelBytes);
    return nullptr;
  }
  if (z.first > z.x0) memset(out, 0, (size_t)(z.first - z.x0) * pixelBytes);
  if (z.last < z.x1) memset(out + (size_t)(z.last + 1 - z.x0) * pixelBytes, 0, (size_t)(z.x1 - z.last) * pixelBytes);
  return out + (size_t)(z.first - z.x0) * pixelBytes;
}

// Window columns x0..x1 of a display row (columns beside the image black)
// from image row iy, read through the column table straight out of
// the row store (the image's pixel size each); GetImageRows' result.
int ReadZoomedSpan(HWND pane, ImageRecord *r, const ZoomedColumns &z, int iy, unsigned readFlags, uint8_t *out) {
  uint8_t *shown = BlackenBeside(z, out, r->Store.PixelBytes);
  if (!shown) return ZE_OK;
  const int rc = GetImageRowsMapped(pane, shown, z.columns, iy, readFlags, r);
  // A floating fill overlay shows over the image until it is applied or discarded.
  if (rc == ZE_OK && (r->WindowState & WST_FILLOVERLAY))
    LayFillOverlay(r, shown, z.columns.map, z.last - z.first + 1, iy);
  return rc;
}

// The image row shown at view row `row`, or -1 outside the image.
int ImageRowAt(const ImageRecord *r, int row) {
  if (row < r->OriginY || row > r->ImageY1 || !r->MapY) return -1;
  const int i = row - r->VisY0 + r->MapShiftY;
  if (i < 0 || i >= r->MapCountY) return -1;
  return r->MapY[i];
}

}  // namespace

// What every display row passes before the cache: the row callback (CMYK to
// RGB; a CMYK image always goes through the CMYK tables) and, while the mask
// is built, the mask overlay; 4 bytes a pixel after.
void FinishDisplayRow(ImageRecord *r, uint8_t *row, int count) {
  if (r->RowCallback)
    r->RowCallback(r, row, count);
  else if (r->PixelBytes == 5)
    CMYKRowCallback(r, row, count);
  if (r->MaskMode == MASK_BUILD) BlendRowOverColor(r, row, count);
}

// ---- Lifetime

int AllocScreenCache(ImageRecord *r) {
  InitScreenCache();
  if (!r || (g_VICacheFlags & 1)) return 0;
  Locked<CritSec> lock(g_imageMemoryLock);
  FreeScreenCache(r);
  int w, h;
  RECT c;
  if (r->Pane && IsWindow(r->Pane) && GetClientRect(r->Pane, &c))
    w = c.right, h = c.bottom;
  else
    w = r->PageWidth, h = r->PageHeight;
  if (w <= 0 || h <= 0) return 0;
  const int64_t pixels = (int64_t)r->Width * r->Height;
  const int64_t imageBytes = r->BitsPerPixel == 1   ? pixels / 8
                             : r->BitsPerPixel == 4 ? pixels / 2
                                                    : pixels * std::max(r->BitsPerPixel, 8) / 8;
  const bool eight = PaletteDisplay();
  const int64_t cacheBytes = (int64_t)w * h * (eight ? 5 : 4);
  if (g_VICacheThold && (imageBytes / 100) * 20 * 5 / g_VICacheThold < cacheBytes / 100) return 0;
  ScreenCache *sc = NewCacheRecord();
  if (!sc) return 0;
  if (eight) {
    sc->rowPad = (4 - w % 4) % 4;
    sc->pixels8 = (uint8_t *)CacheBlock(r, (size_t)(w + sc->rowPad) * h);
  }
  sc->pixels = (eight && !sc->pixels8) ? nullptr : (uint8_t *)CacheBlock(r, (size_t)w * h * 4);
  if (!sc->pixels) {
    if (sc->pixels8) FreeVIMemory(sc->pixels8);
    MemFree(sc);
    return 0;
  }
  sc->width = w, sc->height = h, sc->bytesPerPixel = 4;
  sc->flags = SC_STALE;
  sc->lastBand = -1, sc->lastRow = -2;
  // The canvas until rows come: what a load shows of the rows it has not read.
  const uint8_t paper[4] = {r->PaperColor.blue, r->PaperColor.green, r->PaperColor.red, 0};
  for (size_t i = 0; i < (size_t)w * h; i++) memcpy(sc->pixels + i * 4, paper, 4);
  r->Cache = sc;
  return 1;
}

int ReallocScreenCache(ImageRecord *r) {
  if (!r) return 0;
  Locked<CritSec> lock(g_imageMemoryLock);
  FreeScreenCache(r);
  return AllocScreenCache(r);
}

void FreeScreenCache(ImageRecord *r) {
  if (!r || !r->Cache) return;
  Locked<CritSec> lock(g_imageMemoryLock);
  ScreenCache *c = r->Cache;
  r->Cache = nullptr;
  if (c->pixels) FreeVIMemory(c->pixels);
  if (c->pixels8) FreeVIMemory(c->pixels8);
  MemFree(PendingMarks(c));
  MemFree(c);
}

int AllocBandCache(ImageRecord *r, int rows) {
  InitScreenCache();
  if (!r || rows < 1) return 0;
  Locked<CritSec> lock(g_imageMemoryLock);
  FreeScreenCache(r);
  const int w = PaneWidth(r);
  if (w <= 0) return 0;
  ScreenCache *sc = NewCacheRecord();
  if (!sc) return 0;
  if (PaletteDisplay()) {
    sc->rowPad = (4 - w % 4) % 4;
    sc->pixels8 = (uint8_t *)CacheBlock(r, (size_t)(w + sc->rowPad) * rows);
  }
  sc->pixels = (PaletteDisplay() && !sc->pixels8) ? nullptr : (uint8_t *)CacheBlock(r, (size_t)w * rows * 4);
  if (!sc->pixels) {
    if (sc->pixels8) FreeVIMemory(sc->pixels8);
    MemFree(sc);
    return 0;
  }
  sc->width = w, sc->height = rows, sc->bytesPerPixel = 4;
  sc->flags = SC_STALE | SC_BANDED;
  sc->lastBand = -1, sc->lastRow = -2;
  r->Cache = sc;
  return 1;
}

// ---- The update bracket and rows

int UpdateScreenCache(ImageRecord *r, unsigned flags, HDC dc, int value) {
  InitScreenCache();
  if (!r) return 0;
  Locked<CritSec> lock(g_imageMemoryLock);
  int result = 0;
  if ((flags & SCU_END) && r->Cache) {
    ScreenCache *c = r->Cache;
    if ((c->flags & SC_UPDATING) && c->rowsPending > 0) {
      Flush(r, c, dc);
      result = 1;
    }
    // Closed either way: rows written after the end are shown at once.
    c->flags &= ~(SC_UPDATING | SC_FITSECTION);
    c->dirty = RECT{};
    if ((c->flags & SC_BANDED) && !(flags & SCU_FITSECTION)) FreeScreenCache(r);
  }
  if (flags & SCU_BEGIN) {
    if (!r->Cache && !AllocBandCache(r, value > 0 ? value : 1)) return result;
    ScreenCache *c = r->Cache;
    c->flags |= SC_UPDATING;
    if (flags & SCU_FITSECTION)
      c->flags |= SC_FITSECTION;
    else
      c->flags &= ~SC_FITSECTION;
    c->rowsPending = 0;
    if (uint8_t *marks = PendingMarks(c)) memset(marks, 0, (size_t)c->height);
    if (flags & SCU_FLUSHEVERY)
      c->flushRows = std::max(value, 1), c->flags |= SC_FLUSHEVERY;
    else
      c->flushRows = 0, c->flags &= ~SC_FLUSHEVERY;
    c->dirty = RECT{};
    c->lastBand = -1, c->lastRow = -2;
    result = 1;
  }
  return result;
}

namespace {

// The cache row that window row y's columns first.. start at, or null when
// the cache does not hold it in place (no cache, a banded one, outside it).
uint8_t *CacheSpan(ImageRecord *r, int y, int first, int last) {
  ScreenCache *c = r->Cache;
  if (!c || !c->pixels || (c->flags & SC_BANDED) || y < 0 || y >= c->height || first < 0 || last >= c->width)
    return nullptr;
  return c->pixels + ((size_t)y * c->width + first) * 4;
}

// What follows a span stored in a cache row (window row y, columns
// first..last): its 8-bit copy, and inside an update the count and the
// flush when due, outside one the span painted at once. Under the lock.
void CommitCacheSpan(ImageRecord *r, ScreenCache *c, int first, int last, int y, int cacheRow) {
  const uint8_t *span = c->pixels + ((size_t)cacheRow * c->width + first) * 4;
  if (c->pixels8)
    DitherDisplayRows(span, c->pixels8 + (size_t)cacheRow * (c->width + c->rowPad) + first, 4, first, last - first + 1,
                      1, y);
  else
    c->flags |= SC_LAG8;
  if (c->flags & SC_UPDATING) {
    c->rowsPending++;
    UnionRect0(&c->dirty, RECT{first, y, last + 1, y + 1});
    if (!(c->flags & SC_BANDED)) {
      // Made at a flush's first row, so that they hold every row it flushes;
      // without them the box is flushed.
      uint8_t *&marks = PendingMarks(c);
      if (!marks && c->rowsPending == 1) marks = (uint8_t *)MemCalloc((size_t)c->height, 1);
      if (marks) marks[y] = 1;
    }
    if (((c->flags & SC_FLUSHEVERY) && c->rowsPending >= c->flushRows) ||
        ((c->flags & SC_BANDED) && c->rowsPending >= c->height))
      Flush(r, c, nullptr);
  } else {
    BlitFromCache(r, c, nullptr, RECT{first, y, last + 1, y + 1}, cacheRow);
  }
}

}  // namespace

int WriteScreenCacheRow(ImageRecord *r, const uint8_t *pixels, int x0, int x1, int row, int) {
  if (!r || !pixels) return 0;
  Locked<CritSec> lock(g_imageMemoryLock);
  const int y = r->VisY1 - row;  // the window row
  if (y < 0 || y > r->VisY1) return 0;
  ScreenCache *c = r->Cache;
  const int w = c ? c->width : PaneWidth(r);
  // Only what lies in the pane is kept.
  const int first = std::max(x0, 0), last = std::min(x1, w - 1);
  if (first > last) return 0;
  const uint8_t *span = pixels + (size_t)(first - x0) * 4;
  const int n = last - first + 1;
  if (!c) {
    // No cache: the span, calibrated, goes straight to the window.
    PaneDrawDC pc(r, nullptr);
    if (!pc.dc) return 0;
    SelectDisplayPalette(r, pc.dc, 0);
    std::vector<uint8_t> shown(span, span + (size_t)n * 4), indices;
    CalibrateBuffer(shown.data(), n, 4, 0);
    if (PaletteDisplay()) {
      indices.resize((size_t)n + 4);
      DitherDisplayRows(shown.data(), indices.data(), 4, first, n, 1, y);
    }
    BlitCacheRows(pc.dc, first, y, n, 1, shown.data(), indices.empty() ? nullptr : indices.data(), n, (4 - n % 4) % 4,
                  0);
    SelectDisplayPalette(r, pc.dc, 1);
    return 1;
  }
  int cacheRow = y;
  if (c->flags & SC_BANDED) {
    const int band = y / c->height;
    cacheRow = y % c->height;
    if ((band != c->lastBand || abs(y - c->lastRow) > 1) && c->rowsPending > 0) Flush(r, c, nullptr);
    c->lastBand = band, c->lastRow = y;
  } else if (y >= c->height) {
    return 0;
  }
  // Calibrated once, as the row enters the cache.
  uint8_t *into = c->pixels + ((size_t)cacheRow * c->width + first) * 4;
  memcpy(into, span, (size_t)n * 4);
  CalibrateBuffer(into, n, 4, 0);
  CommitCacheSpan(r, c, first, last, y, cacheRow);
  return 1;
}

namespace {

// View row `row`, window columns x0..x1, as the image and the display row's
// steps make it, before monitor calibration. 1, or 0 when the image row
// cannot be read. Under the lock.
int ReadDisplayRow(ImageRecord *r, uint8_t *out, int x0, int x1, int row) {
  const int n = x1 - x0 + 1;
  const int iy = ImageRowAt(r, row);
  const ZoomedColumns z = ColumnsOf(r, x0, x1);
  if (iy < 0 || !z.shown) {
    memset(out, 0, (size_t)n * 4);
    return 1;
  }
  const unsigned flags = GR_DIRECTFILE | GR_DIRECTSPILL | GR_NOUNDO;
  if (std::max(r->PixelBytes, 4) == 4) {
    if (ReadZoomedSpan(r->Pane, r, z, iy, flags, out) != ZE_OK) return 0;
    FinishDisplayRow(r, out, n);
  } else {
    std::vector<uint8_t> wide((size_t)n * r->PixelBytes);
    if (ReadZoomedSpan(r->Pane, r, z, iy, flags, wide.data()) != ZE_OK) return 0;
    FinishDisplayRow(r, wide.data(), n);
    memcpy(out, wide.data(), (size_t)n * 4);
  }
  return 1;
}

}  // namespace

int ReadScreenPixels(ImageRecord *r, uint8_t *out, int x0, int x1, int row, int) {
  if (!r || !out || x1 < x0) return 0;
  Locked<CritSec> lock(g_imageMemoryLock);
  const int n = x1 - x0 + 1;
  ScreenCache *c = r->Cache;
  const int y = r->VisY1 - row;
  // A stale cache holds what the screen shows only where it was rendered again.
  if (c && !(c->flags & SC_BANDED) && c->pixels && y >= 0 && y < c->height && x0 >= 0 && x1 < c->width &&
      (!(c->flags & SC_STALE) || Contains(FilledPart(c), RECT{x0, y, x1 + 1, y + 1}))) {
    memcpy(out, c->pixels + ((size_t)y * c->width + x0) * 4, (size_t)n * 4);
    return 1;
  }
  // Without the cache's, the pixels the cache would hold: calibrated too.
  if (!ReadDisplayRow(r, out, x0, x1, row)) return 0;
  CalibrateBuffer(out, n, 4, 0);
  return 1;
}

// ---- State, scrolling

int SetScreenCacheState(ImageRecord *r, int request) {
  if (!r) return -1;
  Locked<CritSec> lock(g_imageMemoryLock);
  ScreenCache *c = r->Cache;
  if (!c || !c->pixels || (c->flags & SC_BANDED)) return -1;
  if (request & (SCS_VALID | SCS_VALIDTOO))
    c->flags = (c->flags & ~SC_STALE) | SC_VALID;
  else if (request & SCS_STALE)
    c->flags = (c->flags & ~SC_VALID) | SC_STALE, FilledPart(c) = RECT{};
  else if (request & SCS_NEITHER)
    c->flags &= ~(SC_VALID | SC_STALE | SC_LAG8 | SC_LAG8SCROLL);
  if (c->flags & SC_STALE) {
    c->flags |= SC_LAG8;
    return SC_STALE;
  }
  return (int)(c->flags & SC_VALID);
}

void InvalidateScreenCache(ImageRecord *r) { SetScreenCacheState(r, SCS_STALE); }

int ScrollScreenCache(ImageRecord *r, int dx, int dy) {
  if (!r) return 0;
  Locked<CritSec> lock(g_imageMemoryLock);
  ScreenCache *c = r->Cache;
  if (!c || !c->pixels || (c->flags & SC_BANDED)) return 0;
  if (!dx && !dy) return 0;
  // What stays is right; the strip the scroll uncovers is drawn by the
  // pane's paint, so the cache is neither wholly valid nor wholly stale.
  c->flags &= ~(SC_VALID | SC_STALE);
  c->flags |= SC_LAG8 | SC_LAG8SCROLL;
  if (abs(dy) >= c->height || abs(dx) >= c->width) return 0;
  const size_t stride = (size_t)c->width * 4;
  const int rows = c->height - abs(dy), cols = c->width - abs(dx);
  auto moveRow = [&](int to, int from) {
    uint8_t *d = c->pixels + (size_t)to * stride, *s = c->pixels + (size_t)from * stride;
    if (dx >= 0)
      memmove(d + (size_t)dx * 4, s, (size_t)cols * 4);
    else
      memmove(d, s + (size_t)(-dx) * 4, (size_t)cols * 4);
  };
  if (dy > 0)
    for (int k = c->height - 1; k >= c->height - rows; k--) moveRow(k, k - dy);
  else
    for (int k = 0; k < rows; k++) moveRow(k, k - dy);
  return 1;
}

// ---- Painting

int PaintFromScreenCache(HWND pane, ImageRecord *r, HDC dc, const RECT *rect) {
  InitScreenCache();
  if (!r) return 0;
  Locked<CritSec> lock(g_imageMemoryLock);
  RECT rc = rect ? *rect : RECT{0, 0, r->VisX1 + 1, r->VisY1 + 1};
  rc.left = std::max<LONG>(rc.left, 0), rc.top = std::max<LONG>(rc.top, 0);
  rc.right = std::min<LONG>(rc.right, r->VisX1 + 1), rc.bottom = std::min<LONG>(rc.bottom, r->VisY1 + 1);
  if (rc.right <= rc.left || rc.bottom <= rc.top) return 0;
  int result;
  ScreenCache *c = r->Cache;
  if (!c) {
    // No cache: render the rectangle from the image through a banded one,
    // only what the device context can show of it.
    const RECT shown = ShownPart(dc, rc);
    const int n = shown.right - shown.left, rows = std::max<int>(shown.bottom - shown.top, 0);
    std::vector<uint8_t> line((size_t)std::max(n, 0) * 4);
    PaneDCLoan loan(r, dc);
    UpdateScreenCache(r, SCU_BEGIN | SCU_FLUSHEVERY, dc, std::max(g_VICacheRows, 1));
    int done = 0;
    for (int y = shown.top; n > 0 && y < shown.bottom; y++, done++) {
      const int row = r->VisY1 - y;
      if (!ReadDisplayRow(r, line.data(), shown.left, shown.right - 1, row)) break;
      WriteScreenCacheRow(r, line.data(), shown.left, shown.right - 1, row, 0);
    }
    UpdateScreenCache(r, SCU_END, dc, 0);
    result = rows - done;
  } else if (c->flags & SC_BANDED) {
    RECT band = c->dirty;
    result = IsRectZero(&band) ? 0 : BlitFromCache(r, c, dc, band, band.top % c->height);
  } else {
    result = BlitFromCache(r, c, dc, rc, rc.top);
  }
  DrawGridAndGuides(r, &rc);
  (void)pane;
  return result;
}

namespace {

// A first paint's rows in blocks over the block workers: each block's rows
// are picked out of band memory, zoomed and calibrated straight into the
// cache, while the painting thread commits the blocks in order (so the
// flushes every VICacheRows rows go to the window as before, beside the
// workers' reading). The painting thread holds the image-memory lock
// throughout: no band moves and nothing else writes the cache meanwhile.
constexpr int kBlockRows = 16;
// Rows only copied are bound by memory: more threads than 4 gain nothing.
// Calibrated, each pixel costs three table look-ups more: 6 gain.
constexpr int kMostThreads = 4, kMostThreadsCalibrated = 6;
// Fewer pixels than this (a strip a scroll uncovered) cost less on one
// thread than waking the workers.
constexpr int64_t kLeastBlockPixels = 65536;

struct PaneRowsJob {
  const ZoomedColumns *z;
  int n, rows;
  std::vector<int> iy;                // per row of the walk: the image row, -1 beside the image
  std::vector<const uint8_t *> from;  // its pixels in band memory
  std::vector<uint8_t *> into;        // its cache span
  MonitorCalibration *calibration;    // the painting thread's
  DWORD painter;
};

void RenderRowBlock(void *data, int block) {
  const PaneRowsJob &j = *(const PaneRowsJob *)data;
  const bool worker = GetCurrentThreadId() != j.painter;
  if (worker) SetActiveMonitorCalibration(j.calibration);
  const int first = block * kBlockRows, end = std::min(j.rows, first + kBlockRows);
  for (int k = first; k < end; k++) {
    if (j.iy[k] < 0) continue;
    if (k > first && j.iy[k] == j.iy[k - 1]) {
      memcpy(j.into[k], j.into[k - 1], (size_t)j.n * 4);  // the same image row again (an enlarging zoom)
      continue;
    }
    GatherPixels(j.from[k], 0, j.z->columns, 4, BlackenBeside(*j.z, j.into[k], 4));
    CalibrateBuffer(j.into[k], j.n, 4, 0);
  }
  if (worker) SetActiveMonitorCalibration(nullptr);
}

// The rows of `area` (walked as RenderPaneRows walks them) rendered in
// blocks inside an open update; -1 when they cannot be (one thread only, few
// rows, a row not in band memory, a cache or an image that needs the
// row-by-row path), else the rows done.
int RenderPaneRowsInBlocks(ImageRecord *r, const RECT &area, unsigned readFlags, const ZoomedColumns &z, bool topDown) {
  static const int available = ProcessorsAvailable();  // asks the system: once
  const int threads =
      std::min({(int)g_ProcessorsInSystem, available, IsCalibrationOn() ? kMostThreadsCalibrated : kMostThreads});
  const int n = area.right - area.left, rows = area.bottom - area.top;
  if (threads < 2 || rows < 2 * kBlockRows || (int64_t)rows * n < kLeastBlockPixels || !z.shown ||
      z.columns.count <= 0 || r->Store.PixelBytes != 4 || (r->WindowState & WST_FILLOVERLAY))
    return -1;
  Locked<CritSec> lock(g_imageMemoryLock);
  ScreenCache *c = r->Cache;
  if (!c || !c->pixels || c->pixels8 || (c->flags & SC_BANDED) || area.left < 0 || area.top < 0 ||
      area.right > c->width || area.bottom > c->height)
    return -1;
  PaneRowsJob j = {&z,
                   n,
                   rows,
                   std::vector<int>((size_t)rows),
                   std::vector<const uint8_t *>((size_t)rows),
                   std::vector<uint8_t *>((size_t)rows),
                   &ActiveMonitorCalibration(),
                   GetCurrentThreadId()};
  for (int k = 0; k < rows; k++) {
    const int y = topDown ? area.top + k : area.bottom - 1 - k;
    const int iy = ImageRowAt(r, r->VisY1 - y);
    j.iy[k] = iy, j.into[k] = c->pixels + ((size_t)y * c->width + area.left) * 4;
    if (iy >= 0 && !(j.from[k] = ResidentImageRow(r, iy, readFlags))) return -1;
  }
  // Read as GetImageRowsMapped reads them: each band touched is the most recently used.
  for (int k = 0, last = -1; k < rows; k++)
    if (j.iy[k] >= 0 && j.iy[k] / r->Store.RowsPerBand != last) {
      last = j.iy[k] / r->Store.RowsPerBand;
      StampBand(&r->Store.Bands[last]);
      r->LastBand = last;
    }
  const std::vector<uint8_t> blank((size_t)n * 4, 0);
  const int blocks = (rows + kBlockRows - 1) / kBlockRows;
  BlockRun *run = StartBlocks(blocks, RenderRowBlock, &j, threads - 1);
  for (int b = 0; b < blocks; b++) {
    WaitBlock(run, b);
    for (int k = b * kBlockRows; k < std::min(rows, (b + 1) * kBlockRows); k++) {
      const int y = topDown ? area.top + k : area.bottom - 1 - k;
      if (j.iy[k] < 0)
        WriteScreenCacheRow(r, blank.data(), area.left, area.right - 1, r->VisY1 - y, 0);
      else
        CommitCacheSpan(r, c, area.left, area.right - 1, y, y);
    }
  }
  EndBlocks(run);
  return rows;
}

// Renders window rectangle `area` of the pane from the image rows into the
// cache (GetImageRows with readFlags), through an update bracket that
// flushes every VICacheRows rows. The rows left undone: a row that cannot be
// read stops it, its error code to *readError when given.
int RenderPaneRows(HWND pane, ImageRecord *r, HDC dc, const RECT &area, unsigned readFlags, int *readError) {
  const int n = area.right - area.left;
  const int pb = std::max(r->PixelBytes, 4);
  const ZoomedColumns z = ColumnsOf(r, area.left, area.right - 1);
  std::vector<uint8_t> line((size_t)n * pb), blank((size_t)n * 4, 0);
  // Rows that need no conversion are zoomed out of the row store straight
  // into the cache.
  const bool inPlace = pb == 4 && !r->RowCallback && r->MaskMode != MASK_BUILD;
  UpdateScreenCache(r, SCU_BEGIN | SCU_FLUSHEVERY, dc, std::max(g_VICacheRows, 1));
  // Window rows go top down, or bottom up for a file kept top row first.
  const bool topDown = !(r->ImageFlags & IF_TOPFIRST);
  const int rows = area.bottom - area.top;
  if (inPlace) {
    const int inBlocks = RenderPaneRowsInBlocks(r, area, readFlags, z, topDown);
    if (inBlocks >= 0) {
      UpdateScreenCache(r, SCU_END, dc, 0);
      return rows - inBlocks;
    }
  }
  int done = 0, built = -1;
  const uint8_t *builtRow = nullptr;  // where the row last built lies
  for (int k = 0; k < rows; k++, done++) {
    const int y = topDown ? area.top + k : area.bottom - 1 - k;
    const int row = r->VisY1 - y;
    const int iy = z.shown ? ImageRowAt(r, row) : -1;
    if (iy < 0) {
      WriteScreenCacheRow(r, blank.data(), area.left, area.right - 1, row, 0);
      continue;
    }
    Locked<CritSec> lock(g_imageMemoryLock);
    uint8_t *cached = inPlace ? CacheSpan(r, y, area.left, area.right - 1) : nullptr;
    if (!cached) {
      if (iy != built) {
        const int rc = ReadZoomedSpan(pane, r, z, iy, readFlags, line.data());
        if (rc != ZE_OK) {
          if (readError) *readError = rc;
          break;
        }
        FinishDisplayRow(r, line.data(), n);
        built = iy, builtRow = nullptr;
      }
      WriteScreenCacheRow(r, line.data(), area.left, area.right - 1, row, 0);
      continue;
    }
    if (iy == built && builtRow) {
      memcpy(cached, builtRow, (size_t)n * 4);  // the same image row again (an enlarging zoom)
    } else if (const int rc = ReadZoomedSpan(pane, r, z, iy, readFlags, cached); rc != ZE_OK) {
      if (readError) *readError = rc;
      break;
    } else {
      CalibrateBuffer(cached, n, 4, 0);
    }
    built = iy, builtRow = cached;
    CommitCacheSpan(r, r->Cache, area.left, area.right - 1, y, y);
  }
  UpdateScreenCache(r, SCU_END, dc, 0);
  return rows - done;
}

}  // namespace

int PaintImagePane(HWND pane, HDC dc, const RECT *rect, unsigned readFlags, int *readError) {
  ImageRecord *r = WindowRecord(pane);
  if (!r) return 0;
  InitScreenCache();
  const RECT whole = {0, 0, r->VisX1 + 1, r->VisY1 + 1};
  RECT rc = rect ? *rect : whole;
  if (!IntersectRect(&rc, &rc, &whole)) return 0;
  const int state = SetScreenCacheState(r, SCS_ASK);
  if (state == SC_VALID) {
    PaintFromScreenCache(pane, r, dc, &rc);
    return 0;
  }
  if (state < 0) return PaintFromScreenCache(pane, r, dc, &rc);

  PaneDCLoan loan(r, dc);
  int undone = 0;
  if (state != SC_STALE) {
    // The cache is right but for the strips a scroll uncovered: the rectangle
    // is rendered, and the caller, who knows when all of them are done, says so.
    undone = RenderPaneRows(pane, r, dc, rc, readFlags, readError);
  } else {
    // Stale: the part of the pane the device context can show is rendered
    // (with what was rendered since the cache went stale, one rectangle);
    // what lies off the screen or under other windows waits until a paint
    // shows it. Only the whole pane rendered makes the cache valid.
    RECT filled, area;
    {
      Locked<CritSec> lock(g_imageMemoryLock);
      if (!r->Cache) return 0;
      filled = FilledPart(r->Cache);
    }
    const RECT want = ShownPart(dc, whole);
    if (IsRectEmpty(&filled))
      area = want;
    else if (!UnionRect(&area, &filled, &want))
      area = filled;
    // The parts of area not rendered yet: the rows above and below filled,
    // and beside it.
    RECT parts[4] = {area, {}, {}, {}};
    if (!IsRectEmpty(&filled)) {
      parts[0] = {area.left, area.top, area.right, filled.top};
      parts[1] = {area.left, filled.bottom, area.right, area.bottom};
      parts[2] = {area.left, filled.top, filled.left, filled.bottom};
      parts[3] = {filled.right, filled.top, area.right, filled.bottom};
    }
    for (const RECT &part : parts)
      if (!IsRectEmpty(&part) && (undone = RenderPaneRows(pane, r, dc, part, readFlags, readError)) > 0) break;
    Locked<CritSec> lock(g_imageMemoryLock);
    if (!undone && r->Cache && SetScreenCacheState(r, SCS_ASK) == SC_STALE) {
      if (EqualRect(&area, &whole))
        SetScreenCacheState(r, SCS_VALID);
      else
        FilledPart(r->Cache) = area;
    }
    // What was rendered before shows from the cache.
    RECT old;
    if (r->Cache && IntersectRect(&old, &rc, &filled)) BlitFromCache(r, r->Cache, dc, old, old.top);
  }
  loan.end();
  DrawGridAndGuides(r, &rc);
  return undone;
}
