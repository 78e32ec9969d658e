// Row stores: banded stores of fixed-width rows whose bands are blocks of the
// virtual image memory, paged to a spill file when memory runs short. One
// program-wide LRU clock and list order the resident bands of every store, so
// a purge frees the least recently used band in constant time.
#pragma once
#include "core/memory/spill.h"
#include <cstddef>
#include <optional>

struct ImageRecord;
struct RowStore;

// Every operation takes the image-memory lock (re-entrant). Row bytes are
// copied after it is let go, with their band pinned meanwhile (RowLock).

// Band flags.
enum : uint8_t {
  BF_DIRTY = 0x01,     // holds data that exists nowhere else (images: changed since read from the file)
  BF_SPILLED = 0x02,   // the data lies in the spill file at offset
  BF_SLOTCOPY = 0x04,  // resident, and its slot at offset still holds the same bytes
};
// Row flags (one byte per row).
enum : uint8_t {
  RF_PRESENT = 0x01,    // the row is in its band (loaded or written)
  RF_MODIFIED = 0x02,   // changed since the image was saved
  RF_UNDOSAVED = 0x04,  // already saved into the current undo step
  RF_BLANK = 0x08,      // never written: reads as the paper colour
  // Not present yet: a writer's bytes are on their way into its band (made
  // dirty). It reads as it was; other writers write it as present.
  RF_ARRIVING = 0x20,
};
// What a store holds; the purge treats image bands apart (they may go back to their file).
enum : int32_t { RS_OTHER = 0, RS_IMAGE = 1, RS_UNDO = 2, RS_CLIPBOARD = 3 };

struct BandRecord {
  uint8_t *data;    // the band's block while resident, else null
  uint32_t offset;  // its spill slot's byte offset (spilled, or a clean copy); 0 when none
  uint32_t stamp;   // LRU stamp
  uint8_t flags;    // BF_*
  uint8_t reserved;
  uint16_t pins;        // holders that use its memory: the purge passes it over (atomic)
  BandRecord *lruPrev;  // resident bands in LRU order, least recent first
  BandRecord *lruNext;
  RowStore *store;  // the owner, for the purge
};

// A store must stay where it is while it has resident bands (the LRU list
// points into its band table).
struct RowStore {
  int32_t Width;       // pixels per row
  int32_t Height;      // rows
  int32_t PixelBytes;  // 0 at InitRowStore time means 4
  int32_t RowBytes;    // Width x PixelBytes
  SpillFile *Spill;    // the spill file its bands go to
  uint8_t *RowFlags;   // one RF_* byte per row
  BandRecord *Bands;
  int32_t BandCount;    // ceil(Height / RowsPerBand)
  int32_t RowsPerBand;  // VMBlockSize / RowBytes, never 0
  int32_t Kind;         // RS_*
  ImageRecord *Owner;   // image and undo stores: the image
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(BandRecord) == 28 && sizeof(RowStore) == 44, "32-bit row store layout");
#else
static_assert(sizeof(BandRecord) == 48 && sizeof(RowStore) == 64, "64-bit row store layout");
#endif
static_assert(offsetof(RowStore, Spill) == 16 && offsetof(BandRecord, stamp) == sizeof(void *) + 4, "row store layout");

// Geometry check shared by every creator of a store: 0, or ZE_UNSUPPORTED
// when a row is empty or does not fit a block (no rows per band).
int CheckRowStoreGeometry(int width, int height, int pixelBytes, int blockSize, int *rowBytes, int *rowsPerBand);
// Shows why a geometry was refused and returns ZE_REPORTED. Never under the lock.
int RefuseRowStoreGeometry(int width, int height, int pixelBytes);

// create 1: fills the store from size and its PixelBytes, binds it to the
// clipboard spill file, allocates zeroed row flags and band table; 0, -3, or
// ZE_REPORTED for a refused geometry. create 0: frees the two tables
// (FreeRowStoreBands first).
int InitRowStore(RowStore *store, SIZE size, int create);
// Allocates a store's tables for a geometry already checked (image and undo stores).
int AllocRowStoreTables(RowStore *store, int width, int height, int pixelBytes, SpillFile *spill, int32_t kind,
                        ImageRecord *owner);
void FreeRowStoreTables(RowStore *store);
// Every band back to empty: blocks freed, slots freed, row flags zeroed.
void FreeRowStoreBands(RowStore *store);

// Flags of GetRowStoreRows and GetImageRows.
enum : unsigned {
  GR_DIRECTFILE = 0x01,   // images: read straight from the image file
  GR_DIRECTSPILL = 0x02,  // a spilled band's pixels straight from the spill file
  GR_NOUNDO = 0x20,       // images: do not capture the row for undo
  GR_UNDOBLANK = 0x100,   // images: passed on to the undo capture of a blank row
  GR_FIXEDBLOCK = 0x200,  // page a spilled band into the thread's fixed block
};
int GetRowStoreRows(HWND window, RowStore *store, uint8_t *dest, int x0, int x1, int y, unsigned flags);
int PutRowStoreSpan(HWND window, RowStore *store, const uint8_t *src, int x0, int x1, int y);

// A column index table for reading rows zoomed: pixel i of what is read is
// column map[i]. The table is classified once, so that each row read is a
// plain copy loop: its first `run` entries are a straight run of columns,
// or every other column, or each column twice; the rest are picked one by one.
enum : int32_t { CM_ANY = 0, CM_STRAIGHT = 1, CM_HALVE = 2, CM_DOUBLE = 3 };
struct ColumnMap {
  const uint32_t *map;
  int count;
  int kind;   // CM_*
  int run;    // entries the kind covers
  int phase;  // CM_DOUBLE: 1 when the first column shows once
};
// The table of count entries, classified; a table whose columns go back
// somewhere is refused (count 0: a read through it is refused).
ColumnMap MakeColumnMap(const uint32_t *map, int count);
// Pixels picked through the table out of a span whose first pixel, column
// `first`, src points at (pixelBytes each).
void GatherPixels(const uint8_t *src, int first, const ColumnMap &columns, int pixelBytes, uint8_t *out);
// Image row y's columns picked through a view's column table (MapX): pixel i
// of dest is image column map[i]. A row held in a resident band is picked
// straight out of the band; any other row (blank, spilled, in the file, or
// due for undo capture) is read through GetImageRows(flags) first. The same
// result and error codes as GetImageRows. A caller that holds the window's
// record passes it (a lookup per row costs a repaint a tenth of its time).
int GetImageRowsMapped(HWND window, uint8_t *dest, const ColumnMap &columns, int y, unsigned flags,
                       ImageRecord *record = nullptr);
// Where image row y lies in band memory when a read with `flags` would copy
// it straight from its band (resident, no undo capture due); else null.
// Under the image-memory lock; the band stays where it is while the lock is
// held or the band pinned (RowLock::PinAfter).
const uint8_t *ResidentImageRow(const ImageRecord *r, int y, unsigned flags);

// Frees one band's memory somewhere in the program: 0 when a block was freed,
// 1 when nothing could be. Flags: 0x01 spare the window's own image, 0x40
// spare the clipboard.
enum : unsigned { PURGE_SPAREOWN = 0x01, PURGE_SPARECLIP = 0x40 };
int PurgeImageMemory(HWND window, unsigned flags);
// One block of *size bytes (AllocVIMemory flags), retrying with purges and
// then smaller sizes (fallback, then halves); *size and *block get what was had.
void *AllocImageBlocks(HWND window, size_t *size, void **block, size_t fallback, unsigned flags);
// The calling thread's fixed block for save-time reading without swapping:
// mode 1 makes sure it exists and binds the store's band to it; mode 0 frees
// it. -7 when no block can be had.
int BindRowBlock(HWND window, RowStore *store, int band, int mode);

// The band gets a block (allocation retried with purges): 0 or ZE_VMFULL. A
// spilled band is then read back. Bands that are already resident stay as they are.
int LoadBand(HWND window, RowStore *store, int band);
// Marks a resident band as just used (the LRU stamp).
void StampBand(BandRecord *band);
// The band's data will change: a clean slot copy is released.
void BandWillChange(RowStore *store, BandRecord *band);
// Frees the slot held by a clean copy of some resident band bound to the
// file (the band keeps its memory); 1 when one was freed.
int ReclaimSlotCopy(SpillFile *file);
// A resident band that the purge must not take while its memory is in use.
// Only under the image-memory lock (a pin without it is reported). Pins
// count: several threads may pin one band.
struct PinBand {
  BandRecord *band;
  explicit PinBand(BandRecord *band);
  ~PinBand();
  PinBand(const PinBand &) = delete;
  PinBand &operator=(const PinBand &) = delete;
};

// The image-memory lock held for one row operation, and at most one copy
// of row bytes to make once it is let go: the rows' bands and flags are
// settled under the lock, the bytes move outside it, so that band threads
// queue at the lock only for the bookkeeping. The band of the copy stays
// pinned until the copy is made; a purge that finds only bands pinned so
// waits for them (they need no lock to end), and fails as when out of
// memory when none is.
struct RowLock {
  BandRecord *band = nullptr;
  uint8_t *to = nullptr;
  const uint8_t *from = nullptr;
  size_t n = 0;
  bool held = true;
  bool touch = false;
  RowLock();
  ~RowLock() { Finish(); }
  RowLock(const RowLock &) = delete;
  RowLock &operator=(const RowLock &) = delete;
  // Keeps the resident band pinned past the lock, until Finish.
  void PinAfter(BandRecord *band);
  // The copy to make after the lock (band resident; pinned here).
  void CopyAfter(BandRecord *band, uint8_t *to, const uint8_t *from, size_t n);
  // The pinned band's block is new: once the lock is let go each of its
  // pages is written into (its bytes left as they are), so that the row
  // fills and copies of other threads under the lock find them in place
  // rather than wait there while the system provides them.
  void TouchAfter() { touch = band != nullptr; }
  // Lets the lock go; the band stays pinned.
  void Unlock();
  // Lets the lock go, makes the copy and unpins the band.
  void Finish();
};

// ---- Filling a store in reading order (a whole image read from its file)
//
// One band is open at a time. While it is open the thread holds the
// image-memory lock, so no other thread pages rows until the band is
// complete, and the band's block is pinned against the purge.
enum : unsigned {
  BFILL_STORE = 0x1,      // the band's rows go into the store; without it only the lock is held
  BFILL_SPILLFULL = 0x2,  // no block to be had: the rows go straight into a free spill slot
};
struct BandFill {
  // The row store's own: callers only pass the record.
  RowStore *store = nullptr;
  BandRecord *band = nullptr;  // where the open band's rows go; null when they are not stored
  bool spilled = false;        // into the band's spill slot rather than its block
  bool locked = false;
  std::optional<PinBand> pin;
  BandFill() = default;
  ~BandFill();
  BandFill(const BandFill &) = delete;
  BandFill &operator=(const BandFill &) = delete;
};
// Ends the band open before and opens band `band` of store. 0; ZE_VMFULL when
// no block could be had and BFILL_SPILLFULL was not given; ZE_SPILLFULL when
// no spill slot could be had either; or the failure of reading a spilled band
// back. The band is open whatever the result (its rows are stored only on 0).
int BeginBandFill(HWND window, RowStore *store, int band, unsigned how, BandFill *fill);
// Row y of the open band (RowBytes bytes from row) into the store; the row is then present.
int FillBandRow(BandFill *fill, const uint8_t *row, int y);
// Closes the open band: unpinned, the lock given back. Nothing when none is open.
void EndBandFill(BandFill *fill);

// ---- Saving

// The store has its tables and holds rows of this geometry.
bool RowStoreFits(const RowStore *store, int width, int height, int pixelBytes);
// Row y changed since the last save.
bool RowUnsaved(const RowStore *store, int y);
// Row y is in the saved file now.
void MarkRowSaved(RowStore *store, int y);
// Every row of the band is in the saved file: the band holds nothing the file lacks.
void MarkBandSaved(RowStore *store, int band);
// No band dirty and no row changed: the whole store is in the saved file.
void MarkRowStoreSaved(RowStore *store);

// The LRU clock: one program-wide counter shared by every store.
uint32_t GetLRUClock();
void SetLRUClock(uint32_t clock);  // tests force the overflow with it
// Sets the clock to 1 and every stamp to 0 (the order of the list stays).
int RenormalizeLRUCounters();
// Resident bands in LRU order, least recent first (for tests and traces).
int ListResidentBands(BandRecord **out, int capacity);
