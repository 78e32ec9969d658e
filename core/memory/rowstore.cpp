// Row stores: band tables, the program-wide LRU clock and list of resident
// bands, loading and spilling bands, the purge, the retrying block allocator,
// the thread's fixed block, filling a store in reading order and marking it
// saved. Image rows are layered on this in imagemem.cpp.
#include "core/memory/rowstore.h"
#include "core/app/app.h"
#include "core/memory/imagemem.h"
#include "core/memory/imagerec.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/memory/vimem.h"
#include <atomic>
#include <cstdlib>
#include <cstring>

// ---- The LRU clock and list (all under g_imageMemoryLock) ----

static uint32_t s_clock = 1;
static BandRecord *s_lruHead, *s_lruTail;  // resident bands, least recently used first
static std::atomic<int> s_loosePins;       // pins of copies made outside the lock
static thread_local int t_loosePins;       // of them, the calling thread's

static void Unlink(BandRecord *b) {
  if (b->lruPrev)
    b->lruPrev->lruNext = b->lruNext;
  else if (s_lruHead == b)
    s_lruHead = b->lruNext;
  if (b->lruNext)
    b->lruNext->lruPrev = b->lruPrev;
  else if (s_lruTail == b)
    s_lruTail = b->lruPrev;
  b->lruPrev = b->lruNext = nullptr;
}

static void Append(BandRecord *b) {
  b->lruNext = nullptr;
  b->lruPrev = s_lruTail;
  if (s_lruTail)
    s_lruTail->lruNext = b;
  else
    s_lruHead = b;
  s_lruTail = b;
}

uint32_t GetLRUClock() {
  Locked<CritSec> lock(g_imageMemoryLock);
  return s_clock;
}

void SetLRUClock(uint32_t clock) {
  Locked<CritSec> lock(g_imageMemoryLock);
  s_clock = clock;
}

int RenormalizeLRUCounters() {
  // Only a trace: this runs under the image-memory lock, and a message box
  // here would stall every thread that pages rows until someone answers it.
  DebugPrintf("LRU Counter Overflow");
  s_clock = 1;
  for (BandRecord *b = s_lruHead; b; b = b->lruNext) b->stamp = 0;
  return 0;
}

// The list order is the LRU order; stamps follow it so that the clock moves
// only when a band other than the most recent one is touched.
void StampBand(BandRecord *b) {
  if (b->stamp >= s_clock) return;
  if (s_clock == 0xFFFFFFFFu) {
    RenormalizeLRUCounters();
    b->stamp = 0;
  } else {
    b->stamp = ++s_clock;
  }
  if (b != s_lruTail) {
    Unlink(b);
    Append(b);
  }
}

static void MakeResident(BandRecord *b, uint8_t *data) {
  b->data = data;
  b->stamp = 0;
  Append(b);
  StampBand(b);
}

int ListResidentBands(BandRecord **out, int capacity) {
  Locked<CritSec> lock(g_imageMemoryLock);
  int n = 0;
  for (BandRecord *b = s_lruHead; b; b = b->lruNext, n++)
    if (out && n < capacity) out[n] = b;
  return n;
}

static bool Pinned(const BandRecord *b) { return __atomic_load_n(&b->pins, __ATOMIC_ACQUIRE) != 0; }

PinBand::PinBand(BandRecord *b) : band(b) {
  // A band is pinned while the purge cannot run: under the lock.
  if (!g_imageMemoryLock.heldHere()) ReportAssert();
  if (band) __atomic_add_fetch(&band->pins, 1, __ATOMIC_RELAXED);
}
PinBand::~PinBand() {
  if (band) __atomic_sub_fetch(&band->pins, 1, __ATOMIC_RELEASE);
}

RowLock::RowLock() { g_imageMemoryLock.lock(); }

void RowLock::PinAfter(BandRecord *b) {
  __atomic_add_fetch(&b->pins, 1, __ATOMIC_RELAXED);
  s_loosePins.fetch_add(1, std::memory_order_relaxed);
  t_loosePins++;
  band = b;
}

void RowLock::CopyAfter(BandRecord *b, uint8_t *t, const uint8_t *f, size_t count) {
  PinAfter(b);
  to = t, from = f, n = count;
}

void RowLock::Unlock() {
  if (!held) return;
  held = false;
  g_imageMemoryLock.unlock();
}

void RowLock::Finish() {
  Unlock();
  if (!band) return;
  if (to) memcpy(to, from, n);
  if (touch) {
    // An atomic add of nothing: a writer of the same bytes meanwhile keeps its own.
    const size_t bytes = (size_t)band->store->RowsPerBand * (size_t)band->store->RowBytes;
    for (size_t at = 0; at < bytes; at += 4096) __atomic_fetch_add(band->data + at, (uint8_t)0, __ATOMIC_RELAXED);
    touch = false;
  }
  __atomic_sub_fetch(&band->pins, 1, __ATOMIC_RELEASE);
  s_loosePins.fetch_sub(1, std::memory_order_release);
  t_loosePins--;
  band = nullptr;
  to = nullptr;
}

// ---- Geometry and tables ----

static int32_t BlockSize() { return g_VMBlockSize > 0 ? g_VMBlockSize : 262144; }

int CheckRowStoreGeometry(int width, int height, int pixelBytes, int blockSize, int *rowBytes, int *rowsPerBand) {
  if (width <= 0 || height <= 0 || pixelBytes <= 0 || pixelBytes > 8 || blockSize <= 0) return ZE_UNSUPPORTED;
  int64_t bytes = (int64_t)width * pixelBytes;
  if (bytes > blockSize) return ZE_UNSUPPORTED;  // no whole row fits a band
  if (rowBytes) *rowBytes = (int)bytes;
  if (rowsPerBand) *rowsPerBand = (int)(blockSize / bytes);
  return ZE_OK;
}

int RefuseRowStoreGeometry(int width, int height, int pixelBytes) {
  if (width <= 0 || height <= 0 || pixelBytes <= 0)
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "Image Has No Pixels (%d x %d)\nIt Cannot Be Held in Image Memory",
             width, height);
  else
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP,
             "Image Row Does Not Fit in a Virtual Memory Block\n%d Pixels x %d Bytes Exceeds VMBlockSize (%d Bytes)",
             width, pixelBytes, BlockSize());
  return ZE_REPORTED;
}

int AllocRowStoreTables(RowStore *s, int width, int height, int pixelBytes, SpillFile *spill, int32_t kind,
                        ImageRecord *owner) {
  int rowBytes = 0, rowsPerBand = 0;
  if (CheckRowStoreGeometry(width, height, pixelBytes, BlockSize(), &rowBytes, &rowsPerBand) != ZE_OK)
    return ZE_UNSUPPORTED;
  int bands = (int)(((int64_t)height + rowsPerBand - 1) / rowsPerBand);
  uint8_t *flags = (uint8_t *)calloc((size_t)height, 1);
  BandRecord *table = (BandRecord *)calloc((size_t)bands, sizeof(BandRecord));
  if (!flags || !table) {
    free(flags);
    free(table);
    return ZE_NOMEM;
  }
  Locked<CritSec> lock(g_imageMemoryLock);
  s->Width = width;
  s->Height = height;
  s->PixelBytes = pixelBytes;
  s->RowBytes = rowBytes;
  s->Spill = spill;
  s->RowFlags = flags;
  s->Bands = table;
  s->BandCount = bands;
  s->RowsPerBand = rowsPerBand;
  s->Kind = kind;
  s->Owner = owner;
  for (int i = 0; i < bands; i++) table[i].store = s;
  return ZE_OK;
}

static void ClearBand(RowStore *s, BandRecord &b) {
  if (b.data) {
    Unlink(&b);
    FreeVIMemory(b.data);
  }
  if (b.offset >= SPILL_HEADER) FreeSpillSlot(s, b.offset);
  b.data = nullptr;
  b.offset = 0;
  b.stamp = 0;
  b.flags = 0;
}

void FreeRowStoreBands(RowStore *s) {
  if (!s || !s->Bands) return;
  Locked<CritSec> lock(g_imageMemoryLock);
  for (int i = 0; i < s->BandCount; i++) ClearBand(s, s->Bands[i]);
  if (s->RowFlags) memset(s->RowFlags, 0, (size_t)s->Height);
}

void FreeRowStoreTables(RowStore *s) {
  if (!s) return;
  Locked<CritSec> lock(g_imageMemoryLock);
  // Bands still resident would leave the LRU list pointing into a freed table.
  FreeRowStoreBands(s);
  free(s->RowFlags);
  free(s->Bands);
  s->RowFlags = nullptr;
  s->Bands = nullptr;
  s->BandCount = 0;
}

int InitRowStore(RowStore *s, SIZE size, int create) {
  if (!s) return ZE_NOMEM;
  if (!create) {
    FreeRowStoreTables(s);
    return ZE_OK;
  }
  int pixelBytes = s->PixelBytes ? s->PixelBytes : 4;
  if (CheckRowStoreGeometry(size.cx, size.cy, pixelBytes, BlockSize(), nullptr, nullptr) != ZE_OK)
    return RefuseRowStoreGeometry(size.cx, size.cy, pixelBytes);
  return AllocRowStoreTables(s, size.cx, size.cy, pixelBytes, &ClipboardSpillFile(), s->Kind, s->Owner);
}

// ---- Bands in and out ----

void BandWillChange(RowStore *s, BandRecord *b) {
  if (b->flags & BF_SLOTCOPY) {
    FreeSpillSlot(s, b->offset);
    b->offset = 0;
    b->flags &= (uint8_t)~BF_SLOTCOPY;
  }
}

int ReclaimSlotCopy(SpillFile *file) {
  // Most recently used first: those bands are the last to leave memory.
  for (BandRecord *b = s_lruTail; b; b = b->lruPrev)
    if ((b->flags & BF_SLOTCOPY) && b->store->Spill == file) {
      BandWillChange(b->store, b);
      return 1;
    }
  return 0;
}

// One VMBlockSize block for a band, purging until one comes or nothing is left.
static uint8_t *BandBlock(HWND window, unsigned flags) {
  for (;;) {
    uint8_t *block = (uint8_t *)AllocVIMemory((size_t)BlockSize(), nullptr, VIM_GLOBALALT | flags);
    if (block) return block;
    if (PurgeImageMemory(window, 0) != 0) return nullptr;
  }
}

static int64_t BandBytes(const RowStore *s) { return (int64_t)s->RowsPerBand * s->RowBytes; }

int LoadBand(HWND window, RowStore *s, int band) {
  Locked<CritSec> lock(g_imageMemoryLock);
  BandRecord &b = s->Bands[band];
  if (b.data) return ZE_OK;
  if (BandBytes(s) > BlockSize()) return ZE_VMFULL;  // the block size shrank under the store
  // A fresh band of a plain store reads as zeros. Image and undo rows carry
  // their own flags, and a row is read only once it was written whole: their
  // blocks are not cleared (an apply's undo step would clear a picture's worth).
  bool zero = !(b.flags & BF_SPILLED) && s->Kind != RS_IMAGE && s->Kind != RS_UNDO;
  uint8_t *block = BandBlock(window, zero ? (unsigned)VIM_ZERO : 0u);
  if (!block) return ZE_VMFULL;
  if (b.flags & BF_SPILLED) {
    int r = ReadSpillSlot(s, b.offset, block, band, 0);
    if (r != ZE_OK) {
      FreeVIMemory(block);
      return r;
    }
  }
  MakeResident(&b, block);
  return ZE_OK;
}

// Rows of a discarded image band are read again from the image's file.
static void DiscardBand(RowStore *s, int band) {
  int first = band * s->RowsPerBand, last = first + s->RowsPerBand;
  if (last > s->Height) last = s->Height;
  for (int y = first; y < last; y++) s->RowFlags[y] &= (uint8_t)~RF_PRESENT;
}

// Takes a resident band out of memory: to its spill slot, or dropped when
// the image's file still holds it. Changed rows of an image paged from its
// own file go to the spill file too: the user's file changes only by a save.
// 0, or the failure (the band then stays as it was).
static int EvictBand(RowStore *s, int index) {
  BandRecord &b = s->Bands[index];
  uint8_t *block = b.data;
  ImageRecord *rec = s->Owner;
  bool discard = s->Kind == RS_IMAGE && rec && !(b.flags & BF_DIRTY) && (rec->ImageState & IS_HASFILE) &&
                 !(rec->ImageFlags & (IF_NOBACKING | IF_SAVEDNOBACKING));
  if (discard) {
    DiscardBand(s, index);
    if (b.offset >= SPILL_HEADER) FreeSpillSlot(s, b.offset);
    b.offset = 0;
    b.flags = 0;
  } else {
    int r = SpillBand(s, index);
    if (r != ZE_OK) return r;
  }
  Unlink(&b);
  b.data = nullptr;
  b.stamp = 0;
  FreeVIMemory(block);
  return ZE_OK;
}

int PurgeImageMemory(HWND window, unsigned flags) {
  if (g_VMMType == 1) return 1;
  Locked<CritSec> lock(g_imageMemoryLock);
  RowStore *own = nullptr;
  if (flags & PURGE_SPAREOWN) {
    ImageRecord *r = WindowRecord(window);
    if (r) own = &r->Store;
  }
  // The head of the list is the least recently used band. Only the most
  // recent band has the clock's stamp; it may go only when it is an image's
  // and nothing else can (the lone resident band).
  BandRecord *candidate = nullptr;
  for (;;) {
    bool passedPinned = false;
    for (BandRecord *b = s_lruHead; b; b = b->lruNext) {
      if (b->store == own) continue;
      if ((flags & PURGE_SPARECLIP) && b->store->Kind == RS_CLIPBOARD) continue;
      if (Pinned(b)) {
        passedPinned = true;
        continue;
      }
      if (b->stamp < s_clock || b->store->Kind == RS_IMAGE) candidate = b;
      break;
    }
    // Other threads' bands pinned for copies outside the lock come free
    // without it: no new such pin is taken while this thread holds the lock.
    if (candidate || !passedPinned || s_loosePins.load(std::memory_order_acquire) <= t_loosePins) break;
    Sleep(0);
  }
  if (!candidate) return 1;
  RowStore *s = candidate->store;
  return EvictBand(s, (int)(candidate - s->Bands)) == ZE_OK ? 0 : 1;
}

void *AllocImageBlocks(HWND window, size_t *size, void **block, size_t fallback, unsigned flags) {
  if (block) *block = nullptr;
  if (!size) return nullptr;
  Locked<CritSec> lock(g_imageMemoryLock);
  void *p = AllocVIMemory(*size, nullptr, flags);
  if (!p) {
    StatusPrintf(window, "%s", "Allocating Memory Block...");
    StatusProgress(window, 5);
    int steps = 0, reductions = 0;
    while (!p && *size) {
      if (++steps > 5) {
        steps = 1;
        StatusProgress(window, 5);
      }
      StatusProgress(window, -1);
      if (reductions < 2 && PurgeImageMemory(window, reductions == 0 ? (unsigned)PURGE_SPAREOWN : 0u) == 0) {
        p = AllocVIMemory(*size, nullptr, flags);
        continue;
      }
      if (reductions == 0) {
        if (!fallback) break;
        *size = fallback;
      } else {
        *size /= 2;
      }
      reductions++;
      if (*size) p = AllocVIMemory(*size, nullptr, flags);
    }
    StatusProgress(window, 0);
    StatusPrintf(window, "%s", "");
  }
  if (block) *block = p;
  return p;
}

int BindRowBlock(HWND window, RowStore *s, int band, int mode) {
  Locked<CritSec> lock(g_imageMemoryLock);
  ThreadContext &tc = TC();
  if (mode == 0) {
    if (tc.fixedBlock) FreeVIMemory(tc.fixedBlock);
    tc.fixedBlock = nullptr;
    tc.fixedStore = nullptr;
    return ZE_OK;
  }
  if (!tc.fixedBlock) {
    tc.fixedBlock = BandBlock(window, 0);
    tc.fixedStore = nullptr;
    if (!tc.fixedBlock) return ZE_VMFULL;
  }
  if (tc.fixedStore != s || tc.fixedBand != band) tc.fixedStore = nullptr;
  return ZE_OK;
}

// Pixels of a spilled band through the thread's fixed block: the band stays
// spilled and its slot stays taken, so saving does not swap other bands out.
static int ReadThroughFixedBlock(HWND window, RowStore *s, int band, uint8_t *dest, size_t at, size_t n) {
  ThreadContext &tc = TC();
  BandRecord &b = s->Bands[band];
  int r = BindRowBlock(window, s, band, 1);
  if (r != ZE_OK) return r;
  if (tc.fixedStore != s || tc.fixedBand != band || tc.fixedOffset != b.offset ||
      tc.fixedGeneration != SpillGeneration()) {
    tc.fixedStore = nullptr;
    r = ReadSpillSlot(s, b.offset, tc.fixedBlock, band, GR_FIXEDBLOCK);
    if (r != ZE_OK) return r;
    tc.fixedStore = s;
    tc.fixedBand = band;
    tc.fixedOffset = b.offset;
    tc.fixedGeneration = SpillGeneration();
  }
  memcpy(dest, tc.fixedBlock + at, n);
  return ZE_OK;
}

// ---- Rows of plain stores ----

static bool SpanValid(const RowStore *s, const void *buffer, int x0, int x1, int y) {
  if (s && buffer && s->Bands && x0 >= 0 && x0 <= x1 && x1 < s->Width && y >= 0 && y < s->Height) return true;
  DebugPrintf("Row store: span %d..%d of row %d is outside the store", x0, x1, y);
  return false;
}

int GetRowStoreRows(HWND window, RowStore *s, uint8_t *dest, int x0, int x1, int y, unsigned flags) {
  if (!SpanValid(s, dest, x0, x1, y)) return ZE_UNSUPPORTED;
  RowLock lock;
  int band = y / s->RowsPerBand, rowIn = y % s->RowsPerBand;
  BandRecord &b = s->Bands[band];
  size_t at = (size_t)rowIn * s->RowBytes + (size_t)x0 * s->PixelBytes, n = (size_t)(x1 - x0 + 1) * s->PixelBytes;
  if (!b.data) {
    if (!(b.flags & BF_SPILLED)) {
      memset(dest, 0, n);  // never written
      return ZE_OK;
    }
    if (flags & GR_DIRECTSPILL) return ReadSpillRows(s, b.offset, dest, x0, x1, rowIn);
    if (flags & GR_FIXEDBLOCK) return ReadThroughFixedBlock(window, s, band, dest, at, n);
    int r = LoadBand(window, s, band);
    if (r != ZE_OK) return r;
  }
  StampBand(&b);
  lock.CopyAfter(&b, dest, b.data + at, n);
  return ZE_OK;
}

int PutRowStoreSpan(HWND window, RowStore *s, const uint8_t *src, int x0, int x1, int y) {
  if (!SpanValid(s, src, x0, x1, y)) return ZE_UNSUPPORTED;
  RowLock lock;
  int band = y / s->RowsPerBand, rowIn = y % s->RowsPerBand;
  BandRecord &b = s->Bands[band];
  int r = LoadBand(window, s, band);
  if (r != ZE_OK) return r;
  BandWillChange(s, &b);
  uint8_t *row = b.data + (size_t)rowIn * s->RowBytes;
  // A blank row is cleared first unless the span is the whole row: under
  // the lock, so that no other writer's span of the row is cleared after it.
  if ((s->RowFlags[y] & RF_BLANK) && (x0 > 0 || x1 < s->Width - 1)) memset(row, 0, (size_t)s->RowBytes);
  lock.CopyAfter(&b, row + (size_t)x0 * s->PixelBytes, src, (size_t)(x1 - x0 + 1) * s->PixelBytes);
  b.flags |= BF_DIRTY;
  s->RowFlags[y] = (uint8_t)((s->RowFlags[y] | RF_MODIFIED) & ~RF_BLANK);
  StampBand(&b);
  return ZE_OK;
}

// ---- Filling in reading order ----

BandFill::~BandFill() { EndBandFill(this); }

int BeginBandFill(HWND window, RowStore *s, int index, unsigned how, BandFill *fill) {
  EndBandFill(fill);
  g_imageMemoryLock.lock();  // held until the band is complete
  fill->locked = true;
  fill->store = s;
  fill->band = nullptr;
  fill->spilled = false;
  if (!(how & BFILL_STORE)) return ZE_OK;
  BandRecord &b = s->Bands[index];
  int rc = LoadBand(window, s, index);
  if (rc == ZE_OK) {
    fill->band = &b;
    fill->pin.emplace(&b);
    return ZE_OK;
  }
  if (rc != ZE_VMFULL || !(how & BFILL_SPILLFULL)) return rc;
  SpillFile *f = s->Spill;
  if (!f || BandBytes(s) > f->slotSize) return ZE_SPILLFULL;
  int slot = FindFreeSpillSlot(s);
  if (slot < 0 && ReclaimSlotCopy(f)) slot = FindFreeSpillSlot(s);
  if (slot < 0) return ZE_SPILLFULL;
  b.offset = (uint32_t)(SPILL_HEADER + (int64_t)slot * f->slotSize);
  b.flags = BF_SPILLED;
  fill->band = &b;
  fill->spilled = true;
  return ZE_OK;
}

int FillBandRow(BandFill *fill, const uint8_t *row, int y) {
  RowStore *s = fill->store;
  BandRecord *b = fill->band;
  if (!b) return ZE_UNSUPPORTED;  // no open band stores rows
  const int rowIn = y % s->RowsPerBand;
  if (fill->spilled) {
    int rc = WriteSpillRows(s, b->offset, row, 0, s->Width - 1, rowIn);
    if (rc != ZE_OK) return rc;
  } else {
    memcpy(b->data + (size_t)rowIn * s->RowBytes, row, (size_t)s->RowBytes);
    StampBand(b);
  }
  s->RowFlags[y] = RF_PRESENT;
  return ZE_OK;
}

void EndBandFill(BandFill *fill) {
  fill->pin.reset();
  fill->band = nullptr;
  if (fill->locked) {
    fill->locked = false;
    g_imageMemoryLock.unlock();
  }
}

// ---- Saving ----

bool RowStoreFits(const RowStore *s, int width, int height, int pixelBytes) {
  return s->Bands && s->RowFlags && s->Width == width && s->Height == height && s->PixelBytes == pixelBytes &&
         s->RowsPerBand > 0;
}

bool RowUnsaved(const RowStore *s, int y) { return (s->RowFlags[y] & RF_MODIFIED) != 0; }

void MarkRowSaved(RowStore *s, int y) {
  Locked<CritSec> lock(g_imageMemoryLock);
  s->RowFlags[y] &= (uint8_t)~RF_MODIFIED;
}

void MarkBandSaved(RowStore *s, int band) {
  Locked<CritSec> lock(g_imageMemoryLock);
  s->Bands[band].flags &= (uint8_t)~BF_DIRTY;
}

void MarkRowStoreSaved(RowStore *s) {
  Locked<CritSec> lock(g_imageMemoryLock);
  for (int i = 0; s->Bands && i < s->BandCount; i++) s->Bands[i].flags &= (uint8_t)~BF_DIRTY;
  for (int y = 0; s->RowFlags && y < s->Height; y++) s->RowFlags[y] &= (uint8_t)~RF_MODIFIED;
}
