// Spill files: creation and removal, the image and undo spill files, the
// slot map, and band and span input/output in place in the file.
#include "core/memory/spill.h"
#include "core/app/app.h"
#include "core/memory/rowstore.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>

// SetEndOfFile works at the file pointer, so the seek has to come first; the file is cut or
// extended to that length. The error is saved before CloseHandle, which could replace it. The
// handle is closed on failure too, so the caller must not use it again.
int TruncateAndCloseFile(HANDLE handle, int64_t length) {
  int r = 0;
  if (SeekFile(handle, length, 0) < 0 || !SetEndOfFile(handle)) r = SaveLastError(ZE_SYSTEM);
  CloseHandle(handle);
  return r;
}

// Share mode 0 keeps the file exclusive: while one process has it open, another's attempt to open
// the same path fails.
static HANDLE OpenSpill(const char *path, DWORD disposition) {
  return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// Returns at once when the file is open. Otherwise it finds a folder where the file can be opened,
// writes the header, sets the minimum size, reopens the file and builds an empty slot map. The
// handle, map and counts are stored only at the end, so a failure on the way leaves the handle
// marked closed.
int CreateSpillFile(SpillFile &file, const SpillFileKind &kind) {
  if (file.handle && file.handle != INVALID_HANDLE_VALUE) return 0;
  file.handle = INVALID_HANDLE_VALUE;
  char temp[MAX_PATH];
  DWORD tn = GetTempPathA(sizeof temp, temp);
  if (tn == 0 || tn >= sizeof temp) temp[0] = 0;
  UniqueHandle h;
  char folder[MAX_PATH];
  // The order is the configured folder (the temp folder when none is set), then the temp folder,
  // then the program folder. The loop ends at the first one that opens.
  for (int attempt = 0; attempt < 3 && !h; attempt++) {
    if (attempt == 0)
      CopyText(folder, sizeof folder, kind.folder[0] ? kind.folder : temp);
    else
      CopyText(folder, sizeof folder, attempt == 1 ? temp : g_programFolder);
    // An empty name is skipped here because the separator test below reads folder[n - 1].
    if (!folder[0]) continue;
    size_t n = strlen(folder);
    const char *sep = (folder[n - 1] == '\\' || folder[n - 1] == '/') ? "" : "\\";
    FormatText(file.name, MAX_PATH, "%s%s%s.TMP", folder, sep, kind.baseName);
    h.reset(OpenSpill(file.name, OPEN_ALWAYS));
    if (!h) SaveLastError(ZE_SYSTEM);
  }
  if (!h) return ReportError(ZE_SYSTEM, file.name);
  // The folder that worked goes back into the setting, so a fallback replaces the configured one.
  CopyText(kind.folder, MAX_PATH, folder);

  static const uint8_t zeros[SPILL_HEADER] = {};
  if (WriteFileBytes(h.get(), zeros, SPILL_HEADER) != SPILL_HEADER) {
    SaveLastError(ZE_SYSTEM);
    h.reset();
    return ReportError(ZE_SYSTEM, file.name);
  }
  // A minimum below 18 bytes would cut off the header just written.
  int64_t minSize = *kind.minSize < SPILL_HEADER ? SPILL_HEADER : *kind.minSize;
  // release() hands the handle over, since the callee closes it whatever the outcome; the file is
  // then opened afresh below.
  if (TruncateAndCloseFile(h.release(), minSize) != 0) {
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "%s\n%s", file.name, kind.tooLargeText);
    return ZE_REPORTED;
  }
  h.reset(OpenSpill(file.name, OPEN_EXISTING));
  if (!h) {
    SaveLastError(ZE_SYSTEM);
    return ReportError(ZE_SYSTEM, file.name);
  }
  // The maximum setting itself is raised, so that the slots counted from it are not fewer than the
  // minimum size allows.
  if (*kind.maxSize < *kind.minSize) *kind.maxSize = *kind.minSize;
  int32_t block = g_VMBlockSize > 0 ? g_VMBlockSize : 262144;
  // Whole blocks only, with the header not deducted: a maximum of 1048576 with 262144-byte blocks
  // gives 4 slots.
  int32_t count = *kind.maxSize / block;
  if (count < 0) count = 0;
  free(file.slotMap);
  file.slotMap = nullptr;
  // One bit per slot, with a spare byte that covers the rounding and keeps the size above zero: 20
  // slots take 3 bytes, 0 slots take 1.
  uint8_t *map = (uint8_t *)calloc((size_t)count / 8 + 1, 1);
  if (!map) {
    h.reset();
    ErrorBox(nullptr, nullptr, MB_OK | MB_ICONSTOP, "%s\n%s", GetResString(11011), kind.noMapText);
    return ZE_REPORTED;
  }
  file.handle = h.release();
  file.slotMap = map;
  file.slotCount = count;
  file.slotSize = block;
  file.freeHint = 0;
  return 0;
}

// Dropping the map and zeroing the count makes later slot searches return -1 and slot frees do
// nothing. The path must still be in file.name when this runs, as both the delete and the
// attribute change use it.
void DeleteSpillFile(SpillFile &file, const SpillFileKind &kind) {
  if (file.handle && file.handle != INVALID_HANDLE_VALUE) {
    CloseHandle(file.handle);
    if (*kind.removeAtExit)
      DeleteFileA(file.name);
    else
      SetFileAttributesA(file.name, GetFileAttributesA(file.name) & ~FILE_ATTRIBUTE_ARCHIVE);
  }
  free(file.slotMap);
  file.slotMap = nullptr;
  file.slotCount = 0;
  file.handle = INVALID_HANDLE_VALUE;
}

// ---- The image and undo spill files ----

static SpillFile s_imageSpill = {g_spillName, INVALID_HANDLE_VALUE, nullptr, 0};
static SpillFile s_undoSpill = {g_undoName, INVALID_HANDLE_VALUE, nullptr, 0};
static const SpillFileKind s_imageKind = {"VUKSPILL",
                                          g_SpillFilePathImage,
                                          &g_SpillFileMinSize,
                                          &g_SpillFileMaxSize,
                                          &g_SpillFileRemove,
                                          "Minimum Image Spill File Size is Too Large",
                                          "Unable to Allocate Image Spill File Status Array"};
static const SpillFileKind s_undoKind = {"VUKUNDO",
                                         g_SpillFilePathUndo,
                                         &g_UndoFileMinSize,
                                         &g_UndoFileMaxSize,
                                         &g_UndoFileRemove,
                                         "Minimum UNDO Spill File Size is Too Large",
                                         "Unable to Allocate UNDO Spill File Status Array"};

// This and the three wrappers below take the image-memory lock, because the functions they call
// change the shared SpillFile without locking.
int CreateImageSpillFile() {
  Locked<CritSec> lock(g_imageMemoryLock);
  return CreateSpillFile(s_imageSpill, s_imageKind);
}
int CreateUndoSpillFile() {
  Locked<CritSec> lock(g_imageMemoryLock);
  return CreateSpillFile(s_undoSpill, s_undoKind);
}
void DeleteImageSpillFile() {
  Locked<CritSec> lock(g_imageMemoryLock);
  DeleteSpillFile(s_imageSpill, s_imageKind);
}
void DeleteUndoSpillFile() {
  Locked<CritSec> lock(g_imageMemoryLock);
  DeleteSpillFile(s_undoSpill, s_undoKind);
}
SpillFile &ImageSpillFile() { return s_imageSpill; }
SpillFile &UndoSpillFile() { return s_undoSpill; }

// ---- Slots ----

static uint32_t s_generation;
uint32_t SpillGeneration() { return s_generation; }

// The slot returned is already marked as taken, so a caller that fails to fill it must give it
// back with FreeSpillSlot.
int FindFreeSpillSlot(RowStore *store) {
  SpillFile *f = store ? store->Spill : nullptr;
  if (!f || !f->slotMap || f->slotCount <= 0) return -1;
  // First fit, as the file fills from the front; the hint skips the full part.
  int32_t i = f->freeHint < 0 ? 0 : f->freeHint;
  while (i < f->slotCount) {
    uint8_t byte = f->slotMap[i / 8];
    // A full byte is passed over whole, even from its middle: i = 3 goes on to 8.
    if (byte == 0xFF) {
      i = (i / 8 + 1) * 8;
      continue;
    }
    // Slot 0 is the top bit, so slot 10 is mask 0x20 in byte 1.
    uint8_t bit = (uint8_t)(0x80 >> (i % 8));
    if (!(byte & bit)) {
      f->slotMap[i / 8] = (uint8_t)(byte | bit);
      f->freeHint = i + 1;
      return i;
    }
    i++;
  }
  // With the hint at the end, further searches fail at once until a slot is freed.
  f->freeHint = f->slotCount;
  return -1;
}

// Turns the byte offset back into a slot index: with 262144-byte slots, offset 524306 is slot 2.
// An offset of 0, meaning no slot, is ignored.
void FreeSpillSlot(RowStore *store, uint32_t offset) {
  SpillFile *f = store ? store->Spill : nullptr;
  if (!f || !f->slotMap || offset < SPILL_HEADER || f->slotSize <= 0) return;
  int64_t slot = ((int64_t)offset - SPILL_HEADER) / f->slotSize;
  if (slot >= f->slotCount) return;
  f->slotMap[slot / 8] &= (uint8_t) ~(0x80 >> (slot % 8));
  // Lowering the hint keeps the rule that no slot below it is free; otherwise this slot would
  // never be found again.
  if (slot < f->freeHint) f->freeHint = (int32_t)slot;
  s_generation++;
}

// The file's handle, opened again by name when it was closed.
static HANDLE SpillHandle(SpillFile *f) {
  if (!f) return INVALID_HANDLE_VALUE;
  if ((!f->handle || f->handle == INVALID_HANDLE_VALUE) && f->name && f->name[0]) {
    // OPEN_EXISTING, so a file that has vanished gives an error rather than a new empty one.
    f->handle = CreateFileA(f->name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (!f->handle) f->handle = INVALID_HANDLE_VALUE;
  }
  return f->handle ? f->handle : INVALID_HANDLE_VALUE;
}

enum { LAMP_IDLE = 0, LAMP_WRITING = 1, LAMP_READING = 2 };
static void Lamp(int state) { StatusDiskLamp(g_tools.statusBar, state); }

static int64_t BandBytes(const RowStore *s) { return (int64_t)s->RowsPerBand * s->RowBytes; }

// Seeks and reads or writes count bytes; 0, -2 (failure, system error kept)
// or -15 (a read that came up short: a damaged or truncated file).
static int SpillIO(SpillFile *f, int64_t at, void *buffer, int64_t count, bool write) {
  HANDLE h = SpillHandle(f);
  if (h == INVALID_HANDLE_VALUE) return SaveLastError(ZE_SYSTEM);
  if (SeekFile(h, at, 0) < 0) return SaveLastError(ZE_SYSTEM);
  Lamp(write ? LAMP_WRITING : LAMP_READING);
  DWORD done = 0;
  BOOL ok =
      write ? WriteFile(h, buffer, (DWORD)count, &done, nullptr) : ReadFile(h, buffer, (DWORD)count, &done, nullptr);
  Lamp(LAMP_IDLE);
  if (!ok) return SaveLastError(ZE_SYSTEM);
  if ((int64_t)done != count) {
    if (write) {
      // A short write still counts as success for WriteFile, so an error code is set for
      // SaveLastError to keep.
      SetLastError(ERROR_DISK_FULL);
      return SaveLastError(ZE_SYSTEM);
    }
    return ZE_EOF;
  }
  return ZE_OK;
}

// Only the record is updated: data is set to null, but the block is not freed here, so the caller
// must hold its pointer beforehand. On failure data stays set and the band remains resident.
int SpillBand(RowStore *store, int band) {
  BandRecord &b = store->Bands[band];
  if (!b.data) return ZE_SYSTEM;
  // A band read back and not changed since still has its bytes in its slot.
  if ((b.flags & BF_SLOTCOPY) && b.offset >= SPILL_HEADER) {
    b.flags = (uint8_t)((b.flags & ~BF_SLOTCOPY) | BF_SPILLED);
    b.data = nullptr;
    return ZE_OK;
  }
  SpillFile *f = store->Spill;
  // A band larger than a slot would run over into the next one; the slot size was fixed when the
  // file was created.
  if (!f || BandBytes(store) > f->slotSize) return ZE_SPILLFULL;
  int slot = FindFreeSpillSlot(store);
  // Clean copies of resident bands hold slots too; they give way first.
  if (slot < 0 && ReclaimSlotCopy(f)) slot = FindFreeSpillSlot(store);
  if (slot < 0) return ZE_SPILLFULL;
  uint32_t offset = (uint32_t)(SPILL_HEADER + (int64_t)slot * f->slotSize);
  int r = SpillIO(f, offset, b.data, BandBytes(store), true);
  if (r != ZE_OK) {
    FreeSpillSlot(store, offset);  // a failed write must not leak its slot
    return r;
  }
  s_generation++;
  // The record points at the slot only once the write has succeeded.
  b.offset = offset;
  b.flags |= BF_SPILLED;
  b.data = nullptr;
  return ZE_OK;
}

// Fills the caller's buffer but does not set the band's data pointer; that is left to the caller.
int ReadSpillSlot(RowStore *store, uint32_t offset, uint8_t *data, int band, unsigned flags) {
  // Only the band's own rows: a last band filled row by row straight into its
  // slot may end the file before a whole band's bytes.
  const int64_t first = (int64_t)band * store->RowsPerBand;
  // With 1000 rows and 300 per band, band 3 starts at row 900 and reads 100 rows.
  const int64_t rows = std::min<int64_t>(store->RowsPerBand, store->Height - first);
  int r = SpillIO(store->Spill, offset, data, rows * store->RowBytes, false);
  if (r != ZE_OK) return r;
  BandRecord &b = store->Bands[band];
  // For a read into the thread's fixed block the flags stay as they are, so the band still counts
  // as spilled.
  if (!(flags & GR_FIXEDBLOCK)) {
    // The slot keeps its copy until the band changes: a clean band leaves
    // memory again without being written.
    b.flags = (uint8_t)((b.flags & ~BF_SPILLED) | BF_SLOTCOPY);
  }
  return ZE_OK;
}

static int SpanIO(RowStore *store, uint32_t offset, void *buffer, int x0, int x1, int rowInBand, bool write) {
  // Both column ends are inclusive: with 4-byte pixels, columns 10 to 19 are 40 bytes starting 40
  // bytes into the row.
  int64_t at = (int64_t)offset + (int64_t)store->RowBytes * rowInBand + (int64_t)store->PixelBytes * x0;
  int64_t count = (int64_t)(x1 - x0 + 1) * store->PixelBytes;
  int r = SpillIO(store->Spill, at, buffer, count, write);
  if (r == ZE_OK && write) s_generation++;
  return r;
}

int ReadSpillRows(RowStore *store, uint32_t offset, uint8_t *dest, int x0, int x1, int rowInBand) {
  return SpanIO(store, offset, dest, x0, x1, rowInBand, false);
}

// The cast only serves SpillIO's buffer parameter, shared by both directions; a write does not
// change src. Band flags are not touched here.
int WriteSpillRows(RowStore *store, uint32_t offset, const uint8_t *src, int x0, int x1, int rowInBand) {
  return SpanIO(store, offset, (void *)src, x0, x1, rowInBand, true);
}
