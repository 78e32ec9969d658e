// The bitmap table: numbered bitmaps held outside any image window for bitmap
// objects, pastes from files, proxies and memory bitmaps. Each keeps an image
// record (the drivers read into it) and a row store of 4-byte pixels that
// joins the program-wide LRU list, so its bands page to the spill file with
// the images' own. Every use of the table is under the image-memory lock.
#include "paint/paint.h"
#include "paint/rowkernels.h"
#include "core/app/app.h"
#include "core/display/view.h"
#include "core/memory/imagemem.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/util/paths.h"
#include "core/windows/document.h"
#include "core/windows/imagewin.h"
#include "effects/effects.h"
#include "formats/files/drivers.h"
#include "formats/library/importlib.h"
#include "formats/metafiles/metafile.h"
#include "paint/paste/size.h"
#include "platform/handles.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The one table behind every id handed out here. An import goes through it in two steps:
// OpenImportBitmap fills the entry's image record with the size and format, then ReadImportBitmap
// binds the row store and fills it. Memory bitmaps and proxies bind their store as they are
// created.
BitmapSlots s_bitmaps;

// The cast holds only while the slot is the first member of BitmapEntry, since the table stores
// the address of that slot.
BitmapEntry *Find(int32_t id) { return (BitmapEntry *)BitmapSlotFind(&s_bitmaps, id); }

void FreeStore(BitmapEntry *e) {
  FreeRowStoreTables(&e->rows);
  // A fresh store drops the old size and band pointers, which GetBitmapRows and the reuse check in
  // ReadImportBitmap look at.
  e->rows = RowStore();
}

// The file the entry's record has open, and its driver's state.
void CloseFile(ImageRecord *r) {
  // The driver closes the file by way of the record, so this has to run before the record is freed
  // or its FormatId changes.
  if (r->FileHandle != INVALID_HANDLE_VALUE) GetFormatDriver(r->FormatId).close(r);
  FreeDriverState(r);
}

void FreeEntry(BitmapEntry *e) {
  FreeStore(e);
  if (e->image) {
    CloseFile(e->image);
    MemFree(e->image);
  }
  delete e;
}

}  // namespace

// Both allocations are made before the lock is taken, and the entry enters the table only once it
// has its image record, so an entry found by id has a record. On failure the id is 0 and nothing
// stays allocated.
BitmapEntry *AllocBitmapEntry(int32_t *id) {
  *id = 0;
  BitmapEntry *e = new (std::nothrow) BitmapEntry();
  ImageRecord *image = e ? NewImageRecord() : nullptr;
  if (!image) {
    delete e;
    ReportAssertAt("bitmap.c", 804);
    return nullptr;
  }
  e->image = image;
  Locked<CritSec> lock(g_imageMemoryLock);
  if (!BitmapSlotAdd(&s_bitmaps, &e->slot, g_VIWPreAlloc)) {
    MemFree(image);
    delete e;
    ReportAssertAt("bitmap.c", 748);
    return nullptr;
  }
  *id = e->slot.id;
  return e;
}

// The lock covers the lookup alone. The pointer returned is good only until the id is freed.
BitmapEntry *FindBitmapEntry(int32_t id) {
  Locked<CritSec> lock(g_imageMemoryLock);
  return Find(id);
}

// An id that is 0, stale or already freed finds no entry and changes nothing. The entry leaves the
// table before its memory goes, so no lookup can return it half freed.
void FreeBitmapHandle(int32_t id) {
  Locked<CritSec> lock(g_imageMemoryLock);
  BitmapEntry *e = (BitmapEntry *)BitmapSlotRemove(&s_bitmaps, id);
  if (e) FreeEntry(e);
}

void FreeBitmapCallback(int32_t id) { FreeBitmapHandle(id); }

void FreeBitmapTable() {
  Locked<CritSec> lock(g_imageMemoryLock);
  // Removing the last entry frees the slot array and sets it to null, so both loops test the
  // pointer again before touching a slot. FreeBitmapHandle takes the lock a second time on this
  // thread, so the lock must allow re-entry.
  while (s_bitmaps.slots) {
    const int32_t capacity = s_bitmaps.chunks * s_bitmaps.perChunk;
    for (int32_t i = 0; i < capacity && s_bitmaps.slots; i++)
      if (s_bitmaps.slots[i]) FreeBitmapHandle(i + 1);
  }
}

int32_t BitmapCount() {
  Locked<CritSec> lock(g_imageMemoryLock);
  return s_bitmaps.count;
}

namespace {

// The entry's store bound at width x height of 4-byte pixels (blank rows):
// 0, or ZE_REPORTED after saying why.
int BindStore(BitmapEntry *e, int width, int height, int pixelBytes) {
  // The old rows go first, so binding again at another size discards what the entry held, even
  // when the new store then fails.
  FreeStore(e);
  e->rows.PixelBytes = pixelBytes;
  e->rows.Kind = RS_OTHER;
  const int rc = InitRowStore(&e->rows, SIZE{width, height}, 1);
  if (rc == ZE_OK) return ZE_OK;
  e->rows = RowStore();
  if (rc != ZE_REPORTED) ReportError(ZE_NOMEM, nullptr);
  return ZE_REPORTED;
}

}  // namespace

// A pixelBytes of 0 or less means 4. If the store cannot be bound the new entry is freed again,
// and the caller gets id 0 and a null entry.
int32_t CreateMemoryBitmap(int width, int height, BitmapEntry **entry, int pixelBytes) {
  int32_t id = 0;
  BitmapEntry *e = AllocBitmapEntry(&id);
  if (entry) *entry = nullptr;
  if (!e) return 0;
  if (BindStore(e, width, height, pixelBytes > 0 ? pixelBytes : 4) != ZE_OK) {
    FreeBitmapHandle(id);
    return 0;
  }
  e->image->Width = width, e->image->Height = height, e->image->PixelBytes = e->rows.PixelBytes;
  if (entry) *entry = e;
  return id;
}

int IsLibraryFormat(const char *path, int format) {
  if (format == FMT_METAFILE) return 1;
  return (GetImageFileFlags(path, format, 0) & 1) ? 1 : 0;
}

// Bit 0 is set when the registry marks the format as a library one or the import library reads the
// file. Probing the pages can add 0x401, which includes bit 0. IsLibraryFormat asks without
// probing and tests bit 0 alone.
uint32_t GetImageFileFlags(const char *path, int format, int probePages) {
  const int at = RegistryIndex(format);
  uint32_t flags = at >= 0 && (g_formatRegistry[at].Flags & FF_LIBRARY) ? 1u : 0u;
  if (ImportLibReadsFile(path, format, 0)) flags |= 1;
  if (probePages && format != FMT_PHOTOCD) {
    int page = 0;
    if (ChooseImagePage(path, &page, 0) == 1) flags |= 0x401;
  }
  return flags;
}

int32_t OpenImportBitmap(const char *path, int format, int page, int32_t id, BitmapEntry **entry) {
  if (entry) *entry = nullptr;
  // A path that cannot be found returns before the entry is looked up, so a bitmap already held
  // under id survives. The later failures free the entry, and with it an id the caller passed in.
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
    ReportError(SaveLastError(ZE_SYSTEM), path);
    return 0;
  }
  // A live id is used again for the new file, after its old one is closed; any other id is
  // replaced by that of a new entry.
  BitmapEntry *e = FindBitmapEntry(id);
  if (e)
    CloseFile(e->image);
  else
    e = AllocBitmapEntry(&id);
  if (!e) return 0;
  ImageRecord *r = e->image;
  CopyText(r->FilePath, sizeof r->FilePath, path);
  CopyText(r->FileName, sizeof r->FileName, PathFileName(path).c_str());
  const int found = CheckFileFormat(path, format >= 0 ? RegistryIndex(format) : -1, FF_OPENABLE);
  const int at = RegistryIndex(found);
  if (found < 0 || at < 0) {
    FreeBitmapHandle(id);
    return 0;
  }
  r->FormatId = found;
  e->page = page > 0 ? page : 0;
  // An entry used again may carry the flags of its former file, and these flags choose the reader
  // in ReadImportBitmap.
  e->flags &= ~(uint32_t)BITMAP_FROMLIBRARY;
  e->flags &= ~(uint32_t)BITMAP_METAFILE;
  if (found == FMT_METAFILE) {
    // Its own size now; it is drawn when it is read, at the size asked then.
    ImageFileInfo info = {};
    if (MetafileFileInfo(path, &info) != ZE_OK || info.Width < 1 || info.Height < 1) {
      ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "%s '%s'", "Unable to Get Size of Import Image", path);
      FreeBitmapHandle(id);
      return 0;
    }
    // The natural size is kept apart from the record's size because PrepareImportSource overwrites
    // the latter and must scale from the original each time.
    e->naturalWidth = r->Width = info.Width, e->naturalHeight = r->Height = info.Height;
    r->PixelBytes = 4, r->BitsPerPixel = 24;
    e->flags |= BITMAP_METAFILE;
    if (entry) *entry = e;
    return id;
  }
  if (ImportLibReadsFile(path, found, e->page)) {
    // Its size now; its rows when it is read.
    SIZE size = {};
    int bits = 0;
    if (!ImportLibGetDimensions(path, &size, &bits, e->page) || size.cx < 1 || size.cy < 1) {
      ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "%s '%s'", "Unable to Get Size of Import Image", path);
      FreeBitmapHandle(id);
      return 0;
    }
    r->Width = size.cx, r->Height = size.cy, r->PixelBytes = 4, r->BitsPerPixel = bits;
    e->flags |= BITMAP_FROMLIBRARY;
    if (entry) *entry = e;
    return id;
  }
  // The library has declined the file by now, so a format that depends on it, or one without a
  // driver of its own, has no reader left.
  if (IsLibraryFormat(path, found) || !(g_formatRegistry[at].Flags & FF_OWNDRIVER)) {
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "%s '%s'", "Unable to Get Size of Import Image", path);
    FreeBitmapHandle(id);
    return 0;
  }
  // The file stays open after this, with the record holding the driver's state, until
  // ReadImportBitmap has read the rows and closes it.
  const int rc = GetFormatDriver(found).openRead(path, r, 4, OPEN_BUFFERED | OPEN_READONLY);
  if (rc != ZE_OK) {
    ReportError(rc, path);
    FreeBitmapHandle(id);
    return 0;
  }
  if (entry) *entry = e;
  return id;
}

int ReadImageFileRows(HWND window, RowStore *store, ImageRecord *rec, int factor) {
  const FormatDriver &drv = GetFormatDriver(rec->FormatId);
  const int W = rec->Width, H = rec->Height, pb = rec->PixelBytes > 0 ? rec->PixelBytes : 4;
  const int n = factor > 1 ? factor : 1;
  const bool down = (rec->ImageFlags & IF_TOPFIRST) != 0;
  // Below 32 bits a pixel, or 40 for CMYK, the file has no alpha of its own, so each kept row gets
  // an alpha of 255.
  const bool opaque = rec->BitsPerPixel < ((rec->ImageFlags & IF_CMYK) ? 40 : 32);
  char desc[64];
  DescribeImage(rec, desc, sizeof desc);
  StatusPrintf(window, "Reading '%s' %s...", rec->FileName, desc);
  StatusProgress(window, H);
  int rc = drv.beginRead(rec);
  EscapePoll escape;
  for (int i = 0; rc == ZE_OK && i < H; i++) {
    if (escape()) {
      rc = ZE_CANCELLED;
      break;
    }
    // Rows of the kept lines only (row 0 the bottom): every n-th, the
    // others read past.
    const int y = down ? H - 1 - i : i;
    // The second test drops a leftover row at the top: 10 rows at a factor of 3 go into a store of
    // 3, so rows 0, 3 and 6 are kept, while row 9 would land on row 3, past the end.
    const bool kept = y % n == 0 && y / n < store->Height;
    uint8_t *row = nullptr;
    // Rows come from the driver strictly in file order, so one that is not wanted must still be
    // read, with a null pointer in place of a row.
    if ((rc = drv.readNextRow(rec, kept ? &row : nullptr)) != ZE_OK) break;
    StatusProgress(window, -1);
    if (!kept) continue;
    if (opaque) SetRowAlpha(row, W, 255, pb);
    if (n > 1) ShrinkRow(row, W, store->Width, n, 0, pb);
    rc = PutRowStoreSpan(window, store, row, 0, store->Width - 1, y / n);
  }
  StatusProgress(window, 0);
  StatusPrintf(window, "%s", "");
  return rc;
}

namespace {

// A page of a library file decoded at the stored size, its rows made 4-byte
// pixels (the library's one row converter) into the store; reported.
int ReadLibraryRows(HWND window, BitmapEntry *e, int n) {
  ImageRecord *r = e->image;
  // Each side is at least 1, since a narrow picture divided by the factor can come to 0. At a
  // factor of 1 no size is asked for.
  const SIZE wanted = {r->Width / n > 0 ? r->Width / n : 1, r->Height / n > 0 ? r->Height / n : 1};
  DecodedImage d = {};
  d.Page = e->page;
  if (!ImportLibReadImage(window, r->FilePath, n > 1 ? &wanted : nullptr, &d)) return ZE_REPORTED;
  // The store takes the size the decoder delivered, which need not be the size asked for.
  int rc = BindStore(e, d.Width, d.Height, 4);
  // A header of negative height holds its top row first.
  const bool topFirst = d.Header.biHeight < 0;
  for (int y = 0; rc == ZE_OK && y < d.Height; y++) {
    // The row is copied out because the conversion below works in place. Store row 0 is the bottom
    // one, so with 5 rows held top first, y = 0 takes row 4.
    memcpy(d.RowBuffer, d.Pixels + (size_t)(topFirst ? d.Height - 1 - y : y) * (size_t)d.Stride, (size_t)d.RowBytes);
    if (d.Bits <= 8) {
      // A colour count of 0 in the header means a full table for the depth, such as 16 entries at
      // 4 bits.
      const int32_t entries = d.Header.biClrUsed ? (int32_t)d.Header.biClrUsed : 1 << d.Bits;
      ExpandIndexedRow(d.RowBuffer, d.Palette, entries, d.Width, d.Bits);
    } else {
      LibraryRowToPixels(d.RowBuffer, d.Width, d.Bits, nullptr);
      if (d.Bits < 32) SetRowAlpha(d.RowBuffer, d.Width, 255, 4);
    }
    rc = PutRowStoreSpan(window, &e->rows, d.RowBuffer, 0, d.Width - 1, y);
  }
  ImportLibCloseImage(&d);
  if (rc != ZE_OK && rc != ZE_REPORTED) ReportError(rc, r->FilePath);
  return rc == ZE_OK ? ZE_OK : ZE_REPORTED;
}

// A metafile drawn at the entry's size (less the factor) over the canvas
// colour, its rows into the store; reported.
int ReadMetafileRows(HWND window, BitmapEntry *e, int n) {
  ImageRecord *r = e->image;
  const int w = std::max(r->Width / n, 1), h = std::max(r->Height / n, 1);
  MetafileOptions o{};
  HENHMETAFILE mf = GetMetafileSize(r->FilePath, &o);
  if (!mf) return ZE_REPORTED;
  int rc = BindStore(e, w, h, 4);
  const ColorSwatch &canvas = ThreadOptions().canvas;
  // Packed with red in the high byte: red 255, green 128, blue 0 gives 0xFF8000.
  const uint32_t fill = (uint32_t)canvas.red << 16 | (uint32_t)canvas.green << 8 | canvas.blue;
  // The frame at that size, placed at the corner, as File Open draws it.
  auto at = [](int32_t v, int32_t size, int32_t natural) {
    return (int32_t)std::lround((double)v * size / std::max(natural, 1));
  };
  // Both edges are rounded before they are subtracted. With a natural width of 200 drawn at 100, a
  // frame from 10 to 190 becomes 5 to 95, so it is played 90 wide from 0.
  const RECT play = {0, 0, at(o.frame[2], w, o.naturalWidth) - at(o.frame[0], w, o.naturalWidth),
                     at(o.frame[3], h, o.naturalHeight) - at(o.frame[1], h, o.naturalHeight)};
  const uint8_t *px = rc == ZE_OK ? (const uint8_t *)RenderMetafile(mf, w, h, 32, &play, fill, false) : nullptr;
  if (rc == ZE_OK && !px) rc = ZE_REPORTED;
  std::vector<uint8_t> row;
  if (rc == ZE_OK) {
    // The exception is turned into a code here so that the rendered surface and the metafile are
    // still released below.
    try {
      row.resize((size_t)w * 4);
    } catch (const std::bad_alloc &) {
      rc = ZE_NOMEM;
    }
  }
  // The surface's bottom row first, as the store's.
  for (int y = 0; rc == ZE_OK && y < h; y++) {
    memcpy(row.data(), px + (size_t)y * (size_t)w * 4, (size_t)w * 4);
    SetRowAlpha(row.data(), w, 255, 4);
    rc = PutRowStoreSpan(window, &e->rows, row.data(), 0, w - 1, y);
  }
  // A call with a null metafile and true as its last argument gives back the surface, so the
  // pixels must have been copied into the store by now.
  if (px) RenderMetafile(nullptr, 0, 0, 0, nullptr, 0, true);
  FreeMetafile(mf);
  if (rc != ZE_OK && rc != ZE_REPORTED) ReportError(rc, r->FilePath);
  return rc == ZE_OK ? ZE_OK : ZE_REPORTED;
}

}  // namespace

// Call this before ReadImportBitmap, which takes the metafile's drawing size from the record.
// Entries that are not metafiles are left alone, and a missing or empty target restores the
// natural size.
int PrepareImportSource(BitmapEntry *e, const int32_t *target) {
  if (!e || !(e->flags & BITMAP_METAFILE)) return ZE_OK;
  const int32_t natural[2] = {e->naturalWidth, e->naturalHeight};
  int32_t size[2] = {natural[0], natural[1]};
  if (target && target[0] > 0 && target[1] > 0) {
    // One percentage serves both axes, which keeps the proportions. A natural 200 x 100 with a
    // target of 100 x 100 gives 50 and 100, so 100 is used for both.
    const double larger = std::max(100.0 * target[0] / natural[0], 100.0 * target[1] / natural[1]);
    const double scales[2] = {larger, larger};
    PastePercentToSize(size, scales, natural, 3);
  }
  e->image->Width = size[0], e->image->Height = size[1];
  return ZE_OK;
}

// Returns the id, or 0 once a failure or a cancel has freed the entry; the caller must then drop
// the id and any pointer to the entry.
int32_t ReadImportBitmap(HWND window, int32_t id, int factor) {
  BitmapEntry *e = FindBitmapEntry(id);
  if (!e) return 0;
  ImageRecord *r = e->image;
  const int n = factor > 1 ? factor : 1;
  // Rows read already at this factor and size (a floating paste's preview
  // read them): a file was closed after them; a metafile drawn for another
  // size is drawn again.
  if (e->factor == n && e->rows.Width == std::max(r->Width / n, 1) && e->rows.Height == std::max(r->Height / n, 1))
    return id;
  if (e->flags & (BITMAP_FROMLIBRARY | BITMAP_METAFILE)) {
    // Both readers bind the store themselves and report their own errors, so nothing is reported
    // again here.
    const int rc = (e->flags & BITMAP_METAFILE) ? ReadMetafileRows(window, e, n) : ReadLibraryRows(window, e, n);
    if (rc != ZE_OK) {
      FreeBitmapHandle(id);
      return 0;
    }
    e->factor = n;
    return id;
  }
  int rc = BindStore(e, r->Width / n > 0 ? r->Width / n : 1, r->Height / n > 0 ? r->Height / n : 1, 4);
  if (rc == ZE_OK) {
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    rc = ReadImageFileRows(window, &e->rows, r, n);
    SetCursor(old);
    // Closed whether or not the rows were read in full. If the store could not be bound this is
    // skipped, and FreeBitmapHandle closes the file instead.
    GetFormatDriver(r->FormatId).close(r);
    if (rc != ZE_OK && rc != ZE_REPORTED) ReportError(rc, rc == ZE_CANCELLED ? nullptr : r->FilePath);
  }
  if (rc != ZE_OK) {
    FreeBitmapHandle(id);
    return 0;
  }
  // Set only after a complete read, since the reuse check above trusts the factor and the store's
  // size.
  e->factor = n;
  return id;
}

int32_t ImportBitmapFactor(const BitmapEntry *e, int percent) {
  return BitmapReductionFactor(e->image->Width, e->image->Height, GetSystemMetrics(SM_CXSCREEN),
                               GetSystemMetrics(SM_CYSCREEN), percent);
}

// The width and height given back are the record's, the full size of the picture, while the rows
// held may be reduced by the factor.
int32_t LoadBitmapObject(HWND window, const char *path, int format, int page, int32_t id, int *width, int *height) {
  BitmapEntry *e = nullptr;
  id = OpenImportBitmap(path, format, page, id, &e);
  if (id <= 0 || !e) return id;
  if (!ReadImportBitmap(window, id, ImportBitmapFactor(e, g_FrameProxyQuality))) return 0;
  if (width) *width = e->image->Width;
  if (height) *height = e->image->Height;
  return id;
}

// The coordinates are those of the stored rows, after any reduction. An entry that was opened but
// not yet read has no bands and gives ZE_UNSUPPORTED, as an unknown id does.
int GetBitmapRows(HWND window, int32_t id, uint8_t *dest, int x0, int x1, int y) {
  BitmapEntry *e = FindBitmapEntry(id);
  if (!e || !e->rows.Bands) return ZE_UNSUPPORTED;
  return GetRowStoreRows(window, &e->rows, dest, x0, x1, y, 0);
}

int32_t CreateProxyBitmap(HWND window, const PixelRect *rect, int32_t id, BitmapEntry **entry) {
  ImageRecord *r = WindowRecord(window);
  if (entry) *entry = nullptr;
  if (!r || !rect) return 0;
  // The rectangle includes its right and bottom edges, so 0 to 9 is 10 pixels.
  const int w = rect->right - rect->left + 1, h = rect->bottom - rect->top + 1;
  if (w <= 0 || h <= 0) return 0;
  const int n =
      BitmapReductionFactor(w, h, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), g_FrameProxyQuality);
  const int pb = r->PixelBytes > 0 ? r->PixelBytes : 4;
  BitmapEntry *e = FindBitmapEntry(id);
  if (!e) e = AllocBitmapEntry(&id);
  if (!e) return 0;
  const int sw = w / n > 0 ? w / n : 1, sh = h / n > 0 ? h / n : 1;
  if (BindStore(e, sw, sh, pb) != ZE_OK) {
    FreeBitmapHandle(id);
    return 0;
  }
  // Here the record gets the reduced size, unlike an import, whose record keeps the full one.
  e->image->Width = sw, e->image->Height = sh, e->image->PixelBytes = pb;
  e->factor = n;
  std::vector<uint8_t> row;
  try {
    // The buffer holds a row at full width, because ShrinkRow reduces it in place only after it is
    // read.
    row.resize((size_t)w * (size_t)pb);
  } catch (const std::bad_alloc &) {
    FreeBitmapHandle(id);
    ReportError(ZE_NOMEM, nullptr);
    return 0;
  }
  unsigned readFlags, writeFlags;
  ApplyIoFlags(&readFlags, &writeFlags);
  StatusPrintf(window, "%s %s", "Creating Intermediate Proxy Bitmap,", kEscText);
  EscapePoll escape;
  int rc = ZE_OK;
  // Rows counted from the rectangle's bottom; every n-th row and column.
  for (int k = 0; k < sh && rc == ZE_OK; k++) {
    if (escape()) {
      rc = ZE_CANCELLED;
      break;
    }
    // The last row read stays inside the rectangle: with 10 rows at a factor of 3, sh is 3 and the
    // offsets are 0, 3 and 6.
    rc = GetImageRows(window, row.data(), rect->left, rect->right, rect->top + k * n,
                      (readFlags & GR_DIRECTSPILL) | GR_NOUNDO);
    if (rc != ZE_OK) break;
    if (n > 1) ShrinkRow(row.data(), w, sw, n, 0, pb);
    rc = PutRowStoreSpan(window, &e->rows, row.data(), 0, sw - 1, k);
  }
  StatusPrintf(window, "%s", "");
  if (rc != ZE_OK) {
    FreeBitmapHandle(id);
    if (rc != ZE_REPORTED) ReportError(rc, nullptr);
    return 0;
  }
  if (entry) *entry = e;
  return id;
}
