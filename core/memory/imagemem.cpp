// Image memory: creating and destroying an image's row store and companion
// tables, and the image row operations (blank rows, rows paged from the
// image's own file, spilled bands, undo capture, screen update).
#include "core/memory/imagemem.h"
#include "core/app/app.h"
#include "core/display/display.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/memory/undo.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// ---- Hooks of the subsystems ----

namespace {

// Registered at start-up (static initialisation), read afterwards: plain
// arrays, zero before any registration runs.
constexpr int kMaxImageHooks = 16;
const ImageHooks *s_hooks[kMaxImageHooks];
int s_hookCount;
const ImageFileAccess *s_fileAccess;

int NoFile(ImageRecord *) { return ZE_NODRIVER; }
int NoFileRows(ImageRecord *, uint8_t *, int, int, int) { return ZE_NODRIVER; }
int NoFileRowsFrom(ImageRecord *, HANDLE, uint8_t *, int, int, int) { return ZE_UNSUPPORTED; }
const ImageFileAccess kNoFileAccess = {NoFile, NoFile, NoFileRows, NoFileRowsFrom};

const ImageFileAccess &FileAccess() { return s_fileAccess ? *s_fileAccess : kNoFileAccess; }

}  // namespace

void RegisterImageHooks(const ImageHooks *hooks) {
  if (!hooks) return;
  for (int i = 0; i < s_hookCount; i++)
    if (s_hooks[i] == hooks) return;
  if (s_hookCount < kMaxImageHooks) s_hooks[s_hookCount++] = hooks;
}

void RegisterImageFileAccess(const ImageFileAccess *access) { s_fileAccess = access; }

ImageRecord *NewImageRecord() {
  ImageRecord *r = (ImageRecord *)MemCalloc(1, sizeof(ImageRecord));
  if (r) r->FileHandle = INVALID_HANDLE_VALUE;
  return r;
}

static int32_t BlockSize() { return g_VMBlockSize > 0 ? g_VMBlockSize : 262144; }

static thread_local RowRecordScope *t_rowScope;

RowRecordScope::RowRecordScope(HWND w, ImageRecord *r) : window(w), record(r), outer(t_rowScope) { t_rowScope = this; }
RowRecordScope::~RowRecordScope() { t_rowScope = outer; }

ImageRecord *RowRecord(HWND window) {
  for (const RowRecordScope *s = t_rowScope; s; s = s->outer)
    if (s->window == window) return s->record;
  return WindowRecord(window);
}

void FillPaperColor(const ImageRecord *r, uint8_t *dest, int pixels) {
  const ColorSwatch &c = r->PaperColor;
  uint8_t pixel[8] = {};
  int n = r->PixelBytes > 0 && r->PixelBytes <= 8 ? r->PixelBytes : 4;
  if (r->ImageFlags & IF_CMYK) {
    pixel[0] = c.yellow, pixel[1] = c.magenta, pixel[2] = c.cyan, pixel[3] = c.black;  // as CMYK pixels are held
  } else {
    pixel[0] = c.blue, pixel[1] = c.green, pixel[2] = c.red;  // fourth byte 0
  }
  if (pixels <= 0) return;
  memcpy(dest, pixel, (size_t)n);
  // Doubling copies: a wide blank row costs a few memcpy calls, not one per pixel.
  size_t done = (size_t)n, total = (size_t)n * (size_t)pixels;
  while (done < total) {
    size_t step = std::min(done, total - done);
    memcpy(dest + done, dest, step);
    done += step;
  }
}

// Per-thread rows: [0] for whole-row undo captures of rows that are not in
// memory, [1] for rows read from an image's file outside the lock.
static uint8_t *ScratchRow(size_t bytes, int which = 0) {
  thread_local std::vector<uint8_t> rows[2];
  std::vector<uint8_t> &row = rows[which];
  if (row.size() < bytes) row.resize(bytes);
  return row.data();
}

static void ShowImageRow(ImageRecord *r, const uint8_t *src, int x0, int x1, int y);

static bool CaptureApplies(const ImageRecord *r, unsigned flags) { return UndoCapturing(r) && !(flags & GR_NOUNDO); }

// Saves the whole row for undo. The undo store may allocate and purge: the
// band the row lives in is pinned so that row stays where it is meanwhile.
static int CaptureRow(HWND window, ImageRecord *r, const uint8_t *row, int y, BandRecord *band) {
  PinBand pin(band);
  int rc = UndoSaveRows(window, row, 0, r->Width - 1, y, 0);
  if (rc == ZE_OK) r->Store.RowFlags[y] |= RF_UNDOSAVED;
  return rc;
}

// ---- Rows read from an image's file ----
//
// A format's row reader keeps a position and buffers of its own, so the
// readers of one image take turns on that image's file lock. The
// image-memory lock is not held meanwhile: other images' rows, rows in
// memory and the bands' own work go on while a row comes from the file.
// Locks are taken in one order, the image-memory lock before a file lock,
// never the other way round: a reader holding a file lock takes no other lock.

namespace {

constexpr int kFileLocks = 16;  // images share these by their address; two on one only take turns
CritSec s_fileLocks[kFileLocks];

CritSec &FileLock(const ImageRecord *r) { return s_fileLocks[((uintptr_t)r / 64) % kFileLocks]; }

thread_local OwnFileReads *t_ownReads;  // the innermost of the thread's

// Columns x0..x1 of row y from the image's file: through the thread's own
// handle when it holds one for the image, else reopening the file when it
// was closed (closing others' while the process has too many open).
int ReadFileRow(ImageRecord *r, uint8_t *dest, int x0, int x1, int y) {
  for (const OwnFileReads *own = t_ownReads; own; own = own->outer)
    if (own->record == r && own->active()) {
      const int rc = FileAccess().readRowsFrom(r, own->file, dest, x0, x1, y);
      if (rc != ZE_UNSUPPORTED) return rc;
      break;
    }
  for (;;) {
    int rc;
    {
      Locked<CritSec> file(FileLock(r));
      rc = FileAccess().reopen(r);
      if (rc == ZE_OK) return FileAccess().readRows(r, dest, x0, x1, y);
    }
    if (rc != ZE_SYSTEM || TC().lastError != ERROR_TOO_MANY_OPEN_FILES || !CloseOneImageFileHandle(r->Pane)) return rc;
  }
}

// A span of a row read from the file on an earlier pass of a row operation,
// outside the image-memory lock. The file's rows change only while none of
// them is read, so what it read stays good until the row is found in memory.
struct FileRead {
  uint8_t *into = nullptr;
  int x0 = 0, x1 = -1;
  bool done = false;
  bool last = false;  // the read ends the operation: nothing is looked at again
  // 0 when `into` holds columns x0..x1 (read now when the lock is the
  // caller's), kLeave when they must be read once the lock is let go, or the
  // reader's error.
  static constexpr int kLeave = 1;
  int need(ImageRecord *r, uint8_t *to, int a, int b, int y, bool outside) {
    if (done && into == to && x0 == a && x1 == b) return ZE_OK;
    into = to, x0 = a, x1 = b, done = false;
    if (outside) return kLeave;
    const int rc = ReadFileRow(r, into, x0, x1, y);
    done = rc == ZE_OK;
    return rc;
  }
  int finish(ImageRecord *r, int y) {
    if (!into || done) return ZE_OK;
    const int rc = ReadFileRow(r, into, x0, x1, y);
    done = rc == ZE_OK;
    return rc;
  }
};

}  // namespace

// The same file: one volume, one file index.
static bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION x, y;
  return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
         x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}

OwnFileReads::OwnFileReads(ImageRecord *r) : outer(t_ownReads) {
  t_ownReads = this;
  if (!r || !(r->ImageState & IS_HASFILE) || !r->FilePath[0]) return;
  Locked<CritSec> lock(FileLock(r));
  if (FileAccess().reopen(r) != ZE_OK || FileAccess().readRowsFrom(r, INVALID_HANDLE_VALUE, nullptr, 0, 0, 0) != ZE_OK)
    return;
  HANDLE h = OpenFileHandle(r->FilePath, 0, ZS_DENYNONE_READ | ZS_DENYNONE_WRITE);
  if (h == INVALID_HANDLE_VALUE) return;
  // The path names the file the image's reader has open, not one put there since.
  if (!SameFile(h, r->FileHandle)) {
    CloseFileHandle(h);
    return;
  }
  record = r, file = h;
}

OwnFileReads::~OwnFileReads() {
  if (file != INVALID_HANDLE_VALUE) CloseFileHandle(file);
  t_ownReads = outer;
}

static int StoreImageRow(HWND window, ImageRecord *r, const uint8_t *src, int x0, int x1, int y, unsigned flags,
                         bool outside, FileRead &read, RowLock &lock, bool *arriving);

static bool ImageSpanValid(const ImageRecord *r, int x0, int x1, int y) {
  const RowStore &s = r->Store;
  if (s.Bands && x0 >= 0 && x0 <= x1 && x1 < s.Width && y >= 0 && y < s.Height) return true;
  DebugPrintf("Image rows: span %d..%d of row %d is outside the image", x0, x1, y);
  return false;
}

// Where the span x0..x1 of row y lies in the image's row store: its band, the
// row within the band, the byte offsets of the row and of x0 there, and the
// span's size. The band becomes the image's last used one.
struct StoreSpan {
  int band, rowIn;
  size_t rowAt, at, n;
};
static StoreSpan LocateSpan(ImageRecord *r, int x0, int x1, int y) {
  const RowStore &s = r->Store;
  StoreSpan p;
  p.band = y / s.RowsPerBand;
  p.rowIn = y % s.RowsPerBand;
  p.rowAt = (size_t)p.rowIn * s.RowBytes;
  p.at = p.rowAt + (size_t)x0 * s.PixelBytes;
  p.n = (size_t)(x1 - x0 + 1) * s.PixelBytes;
  r->LastBand = p.band;
  return p;
}

int GetImageRows(HWND window, uint8_t *dest, int x0, int x1, int y, unsigned flags) {
  ImageRecord *r = RowRecord(window);
  if (!r) return ZE_REPORTED;
  if (!ImageSpanValid(r, x0, x1, y)) return ZE_UNSUPPORTED;
  // A row from the file is read outside the lock, then the row is looked at
  // again under it; a caller that holds the lock keeps it over the read.
  const bool outside = !g_imageMemoryLock.heldHere();
  // A row that only the file holds, read straight from it with no undo copy
  // to make, needs nothing of the image memory: its flags are looked at
  // without the lock. A row leaves the file for memory with the file's bytes
  // and never goes back to it changed, so what the file has is the row.
  if (outside && dest && (flags & GR_DIRECTFILE) && (flags & GR_NOUNDO) && (r->ImageState & IS_HASFILE) &&
      !(__atomic_load_n(&r->Store.RowFlags[y], __ATOMIC_ACQUIRE) & (RF_PRESENT | RF_BLANK)))
    return ReadFileRow(r, dest, x0, x1, y);
  const bool wholeDest = dest && x0 == 0 && x1 == r->Width - 1;
  FileRead read;
  for (;;) {
    if (const int rc = read.finish(r, y); rc != ZE_OK || read.last) return rc;
    RowLock lock;
    RowStore *s = &r->Store;
    const auto [band, rowIn, rowAt, at, n] = LocateSpan(r, x0, x1, y);
    BandRecord &b = s->Bands[band];
    uint8_t &rf = s->RowFlags[y];
    bool capture = CaptureApplies(r, flags) && !(rf & RF_UNDOSAVED);
    int rc;

    if ((rf & RF_PRESENT) && !b.data && !(b.flags & BF_SPILLED)) rf &= (uint8_t)~RF_PRESENT;  // its band is gone
    if (!(rf & RF_PRESENT)) {
      if (rf & RF_BLANK) {
        if (dest) FillPaperColor(r, dest, x1 - x0 + 1);
        if (capture) {
          rc = UndoSaveRows(window, nullptr, 0, r->Width - 1, y, US_BLANK | (flags & GR_UNDOBLANK));
          if (rc != ZE_OK) return rc;
          rf |= RF_UNDOSAVED;
        }
        return ZE_OK;
      }
      // Straight from the file: the band is neither loaded nor changed
      // (never for an arriving row, whose band a writer is filling). A row
      // not in memory is its file's, so the span read once the lock is let
      // go is what the row held here: nothing to look at again.
      if ((flags & (GR_DIRECTFILE | GR_FIXEDBLOCK)) || (rf & RF_ARRIVING)) {
        if (!capture) {
          if (!dest) return ZE_OK;
          rc = read.need(r, dest, x0, x1, y, outside);
          if (rc != FileRead::kLeave) return rc;
          read.last = true;
          continue;
        }
        uint8_t *row = ScratchRow((size_t)s->RowBytes, 1);
        if ((rc = read.need(r, row, 0, r->Width - 1, y, outside)) == FileRead::kLeave) continue;
        if (rc != ZE_OK) return rc;
        if ((rc = CaptureRow(window, r, row, y, nullptr)) != ZE_OK) return rc;
        if (dest) memcpy(dest, row + (size_t)x0 * s->PixelBytes, n);
        return ZE_OK;
      }
      // The whole row, into dest when that is where it goes, then into its
      // band under the lock: a reader that finds the row present finds the file's bytes.
      uint8_t *row = wholeDest ? dest : ScratchRow((size_t)s->RowBytes, 1);
      if ((rc = read.need(r, row, 0, r->Width - 1, y, outside)) == FileRead::kLeave) continue;
      if (rc != ZE_OK) return rc;
      if ((rc = LoadBand(window, s, band)) != ZE_OK) return rc;
      BandWillChange(s, &b);
      memcpy(b.data + rowAt, row, (size_t)s->RowBytes);
      rf |= RF_PRESENT;
      if (dest && !wholeDest) memcpy(dest, row + (size_t)x0 * s->PixelBytes, n);
      StampBand(&b);
      return capture ? CaptureRow(window, r, b.data + rowAt, y, &b) : ZE_OK;
    }
    if (!b.data) {
      if (flags & (GR_DIRECTSPILL | GR_FIXEDBLOCK)) {
        unsigned f = flags & (GR_DIRECTSPILL | GR_FIXEDBLOCK);
        if (!capture) return dest ? GetRowStoreRows(window, s, dest, x0, x1, y, f) : ZE_OK;
        uint8_t *row = ScratchRow((size_t)s->RowBytes);
        if ((rc = GetRowStoreRows(window, s, row, 0, r->Width - 1, y, f)) != ZE_OK) return rc;
        if ((rc = CaptureRow(window, r, row, y, nullptr)) != ZE_OK) return rc;
        if (dest) memcpy(dest, row + (size_t)x0 * s->PixelBytes, n);
        return ZE_OK;
      }
      if ((rc = LoadBand(window, s, band)) != ZE_OK) return rc;
    }
    StampBand(&b);
    if (capture && (rc = CaptureRow(window, r, b.data + rowAt, y, &b)) != ZE_OK) return rc;
    if (dest) lock.CopyAfter(&b, dest, b.data + at, n);
    return ZE_OK;
  }
}

// What follows a row's writing: its band dirty, the row no longer blank,
// modified (unless PR_NOMODIFY).
static void MarkRowWritten(ImageRecord *r, BandRecord *b, uint8_t *rf, unsigned flags) {
  b->flags |= BF_DIRTY;
  *rf &= (uint8_t)~RF_BLANK;
  if (!(flags & PR_NOMODIFY)) {
    *rf |= RF_MODIFIED;
    r->ImageState |= IS_CHANGED | IS_PIXELSCHANGED;
  }
}

// Image row y shows in the pane: a row of the zoom table (at *at when asked).
static bool RowOnScreen(const ImageRecord *r, int y, int *at = nullptr) {
  int found = 0;
  if (!r->MapX || !r->MapY || r->MapCountX <= 0 || r->MapCountY <= 0 || y < 0 ||
      SearchZoomTable(r->MapY, r->MapCountY, y, &found) != 0)
    return false;
  if (at) *at = found;
  return true;
}

int PutImageRows(HWND window, const uint8_t *src, int x0, int x1, int y, unsigned flags) {
  ImageRecord *r = RowRecord(window);
  if (!r) return ZE_REPORTED;
  if (flags & PR_SHOWONLY) {
    if (!(flags & PR_NOSCREEN) && src) UpdateScreenRow(window, src, x0, x1, y);
    return ZE_OK;
  }
  if (!src || !ImageSpanValid(r, x0, x1, y)) return ZE_UNSUPPORTED;
  // The row's band and flags under the lock, its bytes copied after it;
  // then shown, once they are in (under the lock again, as the pane's
  // painting reads the zoom tables and the cache under it). A row from the
  // file is read outside the lock first, unless the caller holds the lock.
  const bool outside = !g_imageMemoryLock.heldHere();
  FileRead read;
  for (;;) {
    if (int rc = read.finish(r, y)) return rc;
    RowLock lock;
    bool arriving = false;
    const int rc = StoreImageRow(window, r, src, x0, x1, y, flags, outside, read, lock, &arriving);
    if (rc == FileRead::kLeave) continue;
    if (rc != ZE_OK) return rc;
    const bool show = !(flags & PR_NOSCREEN) && RowOnScreen(r, y);
    if (!arriving && !show) return ZE_OK;
    // The bytes in and the band unpinned (a pin is never held waiting for
    // the lock): a purge meanwhile finds the band dirty and spills it.
    lock.Finish();
    Locked<CritSec> again(g_imageMemoryLock);
    if (arriving) {
      // The row's bytes are in: it is present and written.
      RowStore *s = &r->Store;
      uint8_t &rf = s->RowFlags[y];
      rf = (uint8_t)((rf | RF_PRESENT) & ~RF_ARRIVING);
      MarkRowWritten(r, &s->Bands[y / s->RowsPerBand], &rf, flags);
    }
    if (show) ShowImageRow(r, src, x0, x1, y);
    return ZE_OK;
  }
}

// PutImageRows' storing, under the lock: the copy of src into its band is
// left to the lock's end. A row new to memory takes the rest of its bytes
// first (the file's under the lock, the paper colour around the span), so
// that no other writer's span of it is ever cleared; without the file's bytes
// it is marked arriving (*arriving) and reads as it was until the caller
// marks it present once its bytes are in. FileRead::kLeave when the rest of
// the row is to be read from the file once the lock is let go.
static int StoreImageRow(HWND window, ImageRecord *r, const uint8_t *src, int x0, int x1, int y, unsigned flags,
                         bool outside, FileRead &read, RowLock &lock, bool *arriving) {
  RowStore *s = &r->Store;
  const auto [band, rowIn, rowAt, at, n] = LocateSpan(r, x0, x1, y);
  BandRecord &b = s->Bands[band];
  uint8_t &rf = s->RowFlags[y];
  int rc;

  if ((rf & RF_PRESENT) && !b.data && !(b.flags & BF_SPILLED)) rf &= (uint8_t)~RF_PRESENT;
  if (!(rf & (RF_PRESENT | RF_ARRIVING))) {
    // The rest of the row comes first: from the file (read outside the
    // lock), or the paper colour; a row written whole needs neither. Rows
    // of an image paged from its own file are stored like any other: its
    // file changes only when the user saves.
    const bool blank = rf & RF_BLANK, whole = x0 == 0 && x1 == r->Width - 1;
    uint8_t *fromFile = nullptr;
    if (!blank && !whole) {
      fromFile = ScratchRow((size_t)s->RowBytes, 1);
      if ((rc = read.need(r, fromFile, 0, r->Width - 1, y, outside)) != ZE_OK) return rc;
    }
    const bool fresh = !b.data && !(b.flags & BF_SPILLED);
    if ((rc = LoadBand(window, s, band)) != ZE_OK) return rc;
    BandWillChange(s, &b);
    uint8_t *row = b.data + rowAt;
    if (fromFile)
      memcpy(row, fromFile, (size_t)s->RowBytes);
    else if (blank && !whole)  // around the span, whose bytes come after the lock
      FillPaperColor(r, row, x0), FillPaperColor(r, row + (size_t)(x1 + 1) * s->PixelBytes, r->Width - 1 - x1);
    StampBand(&b);
    lock.CopyAfter(&b, b.data + at, src, n);
    if (fresh) lock.TouchAfter();
    if (!fromFile) {
      rf |= RF_ARRIVING;
      b.flags |= BF_DIRTY;
      *arriving = true;
      return ZE_OK;
    }
    rf |= RF_PRESENT;
  } else if (!b.data && (flags & PR_DIRECTSPILL)) {
    if ((rc = WriteSpillRows(s, b.offset, src, x0, x1, rowIn)) != ZE_OK) return rc;
  } else {
    if ((rc = LoadBand(window, s, band)) != ZE_OK) return rc;
    BandWillChange(s, &b);
    StampBand(&b);
    lock.CopyAfter(&b, b.data + at, src, n);
    if (rf & RF_ARRIVING) {  // another writer's bytes are on their way too: marked as theirs are
      b.flags |= BF_DIRTY;
      *arriving = true;
      return ZE_OK;
    }
  }
  MarkRowWritten(r, &b, &rf, flags);
  return ZE_OK;
}

// The dab's row kernels change a resident row where it lies: the two copies
// and the two record lookups of GetImageRows and PutImageRows were most of a dab.
int EditImageRow(HWND window, ImageRecord *r, int x0, int x1, int y, unsigned readFlags, unsigned writeFlags,
                 ImageRowEdit edit, void *context) {
  if (!r) r = RowRecord(window);
  if (!r) return ZE_REPORTED;
  if (!ImageSpanValid(r, x0, x1, y)) return ZE_UNSUPPORTED;
  Locked<CritSec> lock(g_imageMemoryLock);
  RowStore *s = &r->Store;
  const int band = y / s->RowsPerBand;
  BandRecord &b = s->Bands[band];
  uint8_t &rf = s->RowFlags[y];
  const int count = x1 - x0 + 1;
  if (!(rf & RF_PRESENT) || !b.data || (writeFlags & PR_SHOWONLY)) {
    // Blank, in the file or spilled: through a copy, as any other writer.
    thread_local std::vector<uint8_t> copy;
    copy.resize((size_t)count * s->PixelBytes);
    int rc = GetImageRows(window, copy.data(), x0, x1, y, readFlags);
    if (rc != ZE_OK) return rc;
    edit(copy.data(), count, context);
    return PutImageRows(window, copy.data(), x0, x1, y, writeFlags);
  }
  const auto [bandAt, rowIn, rowAt, at, n] = LocateSpan(r, x0, x1, y);
  (void)bandAt, (void)rowIn, (void)n;
  StampBand(&b);
  if (CaptureApplies(r, readFlags) && !(rf & RF_UNDOSAVED))
    if (const int rc = CaptureRow(window, r, b.data + rowAt, y, &b)) return rc;
  BandWillChange(s, &b);
  edit(b.data + at, count, context);
  StampBand(&b);
  MarkRowWritten(r, &b, &rf, writeFlags);
  if (!(writeFlags & PR_NOSCREEN)) ShowImageRow(r, b.data + at, x0, x1, y);
  return ZE_OK;
}

// ---- Display of changed rows ----

int SearchZoomTable(const uint32_t *table, int count, int value, int *index) {
  int lo = 0, hi = count - 1, mid = 0;
  while (lo <= hi) {
    mid = lo + (hi - lo) / 2;
    if ((int)table[mid] == value) break;
    if ((int)table[mid] < value)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  if (index) *index = mid;
  return count > 0 ? value - (int)table[mid] : value;
}

void UpdateScreenRow(HWND window, const uint8_t *src, int x0, int x1, int y) {
  ShowImageRow(RowRecord(window), src, x0, x1, y);
}

static void ShowImageRow(ImageRecord *r, const uint8_t *src, int x0, int x1, int y) {
  int iy = 0;
  if (!r || !src || x0 > x1 || !RowOnScreen(r, y, &iy)) return;
  int yLo = iy, yHi = iy;
  while (yLo > 0 && (int)r->MapY[yLo - 1] == y) yLo--;
  while (yHi + 1 < r->MapCountY && (int)r->MapY[yHi + 1] == y) yHi++;
  const uint32_t *mx = r->MapX;
  int sx0 = (int)(std::lower_bound(mx, mx + r->MapCountX, (uint32_t)std::max(x0, 0)) - mx);
  int sx1 = (int)(std::upper_bound(mx, mx + r->MapCountX, (uint32_t)std::max(x1, 0)) - mx) - 1;
  if (sx0 > sx1) return;
  int pb = r->PixelBytes > 0 ? r->PixelBytes : 4, count = sx1 - sx0 + 1;
  thread_local std::vector<uint8_t> line;
  line.resize((size_t)count * (pb > 4 ? pb : 4));
  if (pb == 4) {
    // Four-byte pixels as words: a copy call per pixel cost more than the rest of the row.
    uint32_t *out = (uint32_t *)line.data();
    for (int i = 0; i < count; i++) memcpy(out + i, src + (size_t)(mx[sx0 + i] - x0) * 4, 4);
  } else {
    for (int i = 0; i < count; i++) memcpy(&line[(size_t)i * pb], src + (size_t)(mx[sx0 + i] - x0) * pb, (size_t)pb);
  }
  FinishDisplayRow(r, line.data(), count);
  for (int j = yLo; j <= yHi; j++) WriteScreenCacheRow(r, line.data(), sx0, sx1, j, 0);
}

// ---- Creation and teardown ----

void FreeImageBands(ImageRecord *r) {
  if (r) FreeRowStoreBands(&r->Store);
}

void ResetRowBlockFlags(ImageRecord *r) {
  Locked<CritSec> lock(g_imageMemoryLock);
  MarkRowStoreSaved(&r->Store);
  r->ImageState &= ~(IS_CHANGED | IS_PIXELSCHANGED);
}

int CreateImageMemory(ImageRecord *r, int create) {
  if (!r) return ZE_NOMEM;
  if (!create) {
    for (int i = 0; i < s_hookCount; i++)
      if (s_hooks[i]->freeing) s_hooks[i]->freeing(r);
    if (r->Mutex) CloseHandle(r->Mutex);
    r->Mutex = nullptr;
    MemFree(r->Status);
    r->Status = nullptr;
    FreeScreenCache(r);
    if (r->DisplayPalette) FreeDisplayPalette(r);
    free(r->MapX);
    free(r->MapY);
    r->MapX = r->MapY = nullptr;
    r->MapCountX = r->MapCountY = 0;
    Locked<CritSec> lock(g_imageMemoryLock);
    if (r->Undo) {
      FreeUndoEntries(r, -1);
      for (int i = 0; i < r->UndoLevels; i++) FreeRowStoreTables(&r->Undo[i].Store);
      free(r->Undo);
      r->Undo = nullptr;
    }
    FreeRowStoreTables(&r->Store);
    return ZE_OK;
  }

  int pb = r->PixelBytes > 0 ? r->PixelBytes : 4;
  if (CheckRowStoreGeometry(r->Width, r->Height, pb, BlockSize(), nullptr, nullptr) != ZE_OK)
    return RefuseRowStoreGeometry(r->Width, r->Height, pb);
  r->PixelBytes = pb;
  r->ImageState |= IS_NOUNDO | IS_NOREDO;
  OptionBlock *o = Options();
  r->MaskMode = (o && o->words[OB_TOOL] == CMD_ToolsMagic) ? MASK_BUILD : MASK_OFF;  // the magic wand builds a mask
  r->MaskPlace = MASK_INSIDE;
  r->MaskLevel = 255;
  r->ColorModel = (r->ImageFlags & IF_CMYK) ? COLORMODEL_CMYK : COLORMODEL_RGB;

  bool ok = AllocRowStoreTables(&r->Store, r->Width, r->Height, pb, &ImageSpillFile(), RS_IMAGE, r) == ZE_OK;
  if (ok && r->UndoLevels > 0) {
    r->Undo = (UndoEntry *)calloc((size_t)r->UndoLevels, sizeof(UndoEntry));
    ok = r->Undo != nullptr;
    for (int i = 0; ok && i < r->UndoLevels; i++)
      ok = AllocRowStoreTables(&r->Undo[i].Store, r->Width, r->Height, pb, &UndoSpillFile(), RS_UNDO, r) == ZE_OK;
  }
  if (ok) {
    int sw = g_screen && g_screen->width > 0 ? g_screen->width : GetSystemMetrics(SM_CXSCREEN);
    int sh = g_screen && g_screen->height > 0 ? g_screen->height : GetSystemMetrics(SM_CYSCREEN);
    r->MapX = (uint32_t *)calloc((size_t)std::max(sw, 1), sizeof(uint32_t));
    r->MapY = (uint32_t *)calloc((size_t)std::max(sh, 1), sizeof(uint32_t));
    ok = r->MapX && r->MapY;
  }
  if (ok && g_screen && g_screen->bitsPerPixel <= 8) ok = SetDisplayPaletteMode(r, 160, 0) != 0;
  if (ok) AllocScreenCache(r);  // none is a valid state: the pane then paints from the image
  if (ok) ok = (r->Status = (StatusBlock *)MemCalloc(1, sizeof(StatusBlock))) != nullptr;
  if (ok) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    ok = (r->Mutex = CreateMutexA(&sa, FALSE, nullptr)) != nullptr;
  }
  for (int i = 0; ok && i < s_hookCount; i++)
    if (s_hooks[i]->opening) ok = s_hooks[i]->opening(r) == ZE_OK;
  if (ok) return ZE_OK;
  CreateImageMemory(r, 0);
  ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "%s %s", GetResString(IDS_ERR_OUTOFMEMORY),
           "Unable to Allocate Virtual Image Tables");
  return ZE_NOMEM;
}

static BOOL CALLBACK CollectImageWindow(HWND w, LPARAM lp) {
  char cls[32];
  if (GetParent(w) == g_mdiClient && GetClassNameA(w, cls, sizeof cls) && !lstrcmpiA(cls, CHILDCLASS))
    ((std::vector<HWND> *)lp)->push_back(w);
  return TRUE;
}

std::vector<HWND> ImageWindows() {
  std::vector<HWND> windows;
  if (g_mdiClient) EnumChildWindows(g_mdiClient, CollectImageWindow, (LPARAM)&windows);
  return windows;
}

int CloseOneImageFileHandle(HWND window) {
  ImageRecord *self = WindowRecord(window);
  int closed = 0;
  // Row readers go through an image's file under its file lock and its task
  // under the image's mutex: a file is closed only while neither can be
  // using it, and through its driver, which then reopens it itself. A file
  // lock is only tried here: its holder may be waiting for this one.
  Locked<CritSec> lock(g_imageMemoryLock);
  for (HWND w : ImageWindows()) {
    ImageRecord *r = WindowRecord(w);
    if (!r || r == self || !r->FileHandle || r->FileHandle == INVALID_HANDLE_VALUE) continue;
    CritSec &file = FileLock(r);
    if (!file.tryLock()) continue;
    if (!r->Mutex || WaitForSingleObject(r->Mutex, 0) != WAIT_OBJECT_0) {
      file.unlock();
      continue;
    }
    FileAccess().close(r);
    if (r->FileHandle && r->FileHandle != INVALID_HANDLE_VALUE) CloseHandle(r->FileHandle);  // no driver's
    r->FileHandle = INVALID_HANDLE_VALUE;
    ReleaseMutex(r->Mutex);
    file.unlock();
    closed = 1;
    break;
  }
  return closed;
}

// ---- Backing-file holds ----

namespace {

// While an image's rows may be read again from its file, the program holds
// the file open: others may read it, but not write, rename or delete it, so
// no image ever shows pixels of a file put in its place.
struct FileHold {
  const ImageRecord *image;
  UniqueHandle file;
};
CritSec s_holdsLock;
std::vector<FileHold> s_holds;

}  // namespace

void HoldImageFile(const ImageRecord *r) {
  if (!r) return;
  ReleaseImageFileHold(r);
  if (!(r->ImageState & IS_HASFILE) || !r->FilePath[0]) return;
  HANDLE h =
      CreateFileA(r->FilePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;  // unheld: the image still works, as before a hold existed
  Locked<CritSec> lock(s_holdsLock);
  s_holds.push_back(FileHold{r, UniqueHandle(h)});
}

void ReleaseImageFileHold(const ImageRecord *r) {
  Locked<CritSec> lock(s_holdsLock);
  s_holds.erase(std::remove_if(s_holds.begin(), s_holds.end(), [&](const FileHold &f) { return f.image == r; }),
                s_holds.end());
}

void DestroyImageMemory(HWND window) {
  ImageRecord *r = WindowRecord(window);
  if (!r) return;
  if (r->DisplayPalette) FreeDisplayPalette(r);
  {
    Locked<CritSec> lock(g_imageMemoryLock);
    if (r->Undo) FreeUndoEntries(r, -1);
    FreeImageBands(r);
  }
  CreateImageMemory(r, 0);
  ReleaseImageFileHold(r);
  DropPaneDC(r);
  HWND pane = r->Pane ? r->Pane : window;
  {
    Locked<CritSec> file(FileLock(r));  // no row read is left in the file
    for (int i = 0; i < s_hookCount; i++)
      if (s_hooks[i]->closing) s_hooks[i]->closing(r, pane);
    // The file is the driver's to close; one no driver closed is closed here.
    if (r->FileHandle && r->FileHandle != INVALID_HANDLE_VALUE) CloseHandle(r->FileHandle);
    r->FileHandle = INVALID_HANDLE_VALUE;
  }
  HWND parent = GetParent(window);
  SetWindowLongPtrA(window, GWLP_RECORD, 0);
  if (parent && WindowRecord(parent) == r) SetWindowLongPtrA(parent, GWLP_RECORD, 0);
  MemFree(r);
}
