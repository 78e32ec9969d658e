// The undo store: the ring of steps of each image, saving rows into the
// current step and reading them back, and the swap of a step's rows with the
// image's, so that one step serves both undo and redo.
#include "core/memory/undo.h"
#include "core/app/app.h"
#include "core/memory/imagemem.h"
#include "core/display/screencache.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include <cstring>
#include <new>
#include <vector>

bool HasUndoRing(const ImageRecord *r) { return r && r->Undo && r->UndoLevels > 0; }

bool UndoCapturing(const ImageRecord *r) { return g_UndoEnabled && HasUndoRing(r) && !(r->ImageState & IS_UNDOOFF); }

namespace {

int Wrap(int index, int levels) { return index < 0 ? levels - 1 : index >= levels ? 0 : index; }

bool InUse(const ImageRecord *r, int index) { return r->Undo[index].Flags & UE_INUSE; }

bool SpanValid(const RowStore &s, int x0, int x1, int y) {
  if (s.Bands && x0 >= 0 && x0 <= x1 && x1 < s.Width && y >= 0 && y < s.Height) return true;
  DebugPrintf("Undo: span %d..%d of row %d is outside the image", x0, x1, y);
  return false;
}

}  // namespace

int UndoBeginEdit(HWND window) {
  ImageRecord *r = WindowRecord(window);
  if (!g_UndoEnabled || !HasUndoRing(r) || (r->ImageState & IS_UNDOOFF)) return 0;
  Locked<CritSec> lock(g_imageMemoryLock);
  RowStore &image = r->Store;
  for (int y = 0; image.RowFlags && y < image.Height; y++) image.RowFlags[y] &= (uint8_t)~RF_UNDOSAVED;
  int levels = r->UndoLevels;
  // Every step that could still be redone goes: those after the current one,
  // and the current one itself when it was undone already (nothing to undo
  // set). Kept, an undone step would be applied again by a later undo.
  while (r->UndoNewest != r->UndoCurrent) {
    FreeUndoEntries(r, r->UndoNewest);
    r->UndoNewest = Wrap(r->UndoNewest - 1, levels);
  }
  if ((r->ImageState & IS_NOUNDO) && InUse(r, r->UndoCurrent)) FreeUndoEntries(r, r->UndoCurrent);
  if (InUse(r, r->UndoCurrent)) {
    r->UndoCurrent = Wrap(r->UndoCurrent + 1, levels);
    if (InUse(r, r->UndoCurrent)) FreeUndoEntries(r, r->UndoCurrent);  // the ring is full: the oldest goes
  }
  r->UndoNewest = r->UndoCurrent;
  r->ImageState = (r->ImageState & ~IS_NOUNDO) | IS_NOREDO;
  return 1;
}

int UndoSaveRows(HWND window, const uint8_t *src, int x0, int x1, int y, unsigned flags) {
  ImageRecord *r = RowRecord(window);
  if (!r) return ZE_REPORTED;
  if (!HasUndoRing(r)) return ZE_OK;
  Locked<CritSec> lock(g_imageMemoryLock);
  UndoEntry &e = r->Undo[r->UndoCurrent];
  RowStore &s = e.Store;
  if (!SpanValid(s, x0, x1, y) || (!src && !(flags & US_BLANK))) return ZE_UNSUPPORTED;
  if (flags & US_BLANK) {
    s.RowFlags[y] |= RF_PRESENT | RF_BLANK;
    e.Flags |= UE_INUSE;
    return ZE_OK;
  }
  int band = y / s.RowsPerBand, rowIn = y % s.RowsPerBand;
  BandRecord &b = s.Bands[band];
  size_t at = (size_t)rowIn * s.RowBytes + (size_t)x0 * s.PixelBytes, n = (size_t)(x1 - x0 + 1) * s.PixelBytes;
  if (!b.data && (b.flags & BF_SPILLED) && (flags & US_DIRECTSPILL)) {
    int rc = WriteSpillRows(&s, b.offset, src, x0, x1, rowIn);
    if (rc != ZE_OK) return rc;
  } else {
    // A band not yet holding data starts as zeros; a spilled one is read back.
    int rc = LoadBand(window, &s, band);
    if (rc != ZE_OK) return rc;
    BandWillChange(&s, &b);
    memcpy(b.data + at, src, n);
    StampBand(&b);
  }
  b.flags |= BF_DIRTY;
  s.RowFlags[y] = (uint8_t)((s.RowFlags[y] | RF_PRESENT) & ~RF_BLANK);
  e.Flags |= UE_INUSE;
  return ZE_OK;
}

int UndoReadRows(HWND window, uint8_t *dest, int x0, int x1, int y, unsigned flags) {
  return UndoReadRowsBack(window, dest, x0, x1, y, flags, 0);
}

int UndoReadRowsBack(HWND window, uint8_t *dest, int x0, int x1, int y, unsigned flags, int back) {
  ImageRecord *r = RowRecord(window);
  if (!r) return ZE_REPORTED;
  if (!HasUndoRing(r)) return ZE_OK;
  Locked<CritSec> lock(g_imageMemoryLock);
  RowStore &s = r->Undo[Wrap(r->UndoCurrent - back, r->UndoLevels)].Store;
  if (!dest || !SpanValid(s, x0, x1, y)) return ZE_UNSUPPORTED;
  uint8_t rf = s.RowFlags[y];
  if (!(rf & RF_PRESENT)) return ZE_UNDOROW;
  if (rf & RF_BLANK) {
    FillPaperColor(r, dest, x1 - x0 + 1);
    return ZE_OK;
  }
  int band = y / s.RowsPerBand, rowIn = y % s.RowsPerBand;
  BandRecord &b = s.Bands[band];
  if (!b.data) {
    if ((b.flags & BF_SPILLED) && (flags & US_DIRECTSPILL)) return ReadSpillRows(&s, b.offset, dest, x0, x1, rowIn);
    int rc = LoadBand(window, &s, band);
    if (rc != ZE_OK) return rc;
  }
  memcpy(dest, b.data + (size_t)rowIn * s.RowBytes + (size_t)x0 * s.PixelBytes, (size_t)(x1 - x0 + 1) * s.PixelBytes);
  StampBand(&b);
  return ZE_OK;
}

void FreeUndoEntries(ImageRecord *r, int index) {
  if (!HasUndoRing(r) || index >= r->UndoLevels) return;
  Locked<CritSec> lock(g_imageMemoryLock);
  int first = index < 0 ? 0 : index, last = index < 0 ? r->UndoLevels - 1 : index;
  for (int i = first; i <= last; i++) {
    FreeRowStoreBands(&r->Undo[i].Store);  // blocks, spill slots, band records and row flags
    r->Undo[i].Flags &= ~UE_INUSE;
  }
  // With every step gone there is nothing left to undo or redo: the menus
  // must not offer it.
  if (index < 0) r->ImageState |= IS_NOUNDO | IS_NOREDO;
}

// ---- The undo and redo task ----

namespace {

// Exchanges row y of the current step with the image's row y.
int SwapRow(HWND w, int width, int y, unsigned f, uint8_t *saved, uint8_t *current) {
  int rc = UndoReadRows(w, saved, 0, width - 1, y, f);
  if (rc == ZE_OK) rc = GetImageRows(w, current, 0, width - 1, y, f | GR_NOUNDO);
  if (rc == ZE_OK) rc = PutImageRows(w, saved, 0, width - 1, y, f);
  if (rc == ZE_OK) rc = UndoSaveRows(w, current, 0, width - 1, y, f);
  return rc;
}

bool RowSaved(ImageRecord *r, int y) {
  Locked<CritSec> lock(g_imageMemoryLock);
  return r->Undo[r->UndoCurrent].Store.RowFlags[y] & RF_PRESENT;
}

// Swaps every saved row of the step at idx. Cancelled with Esc or stopped by
// an error, the rows already swapped are swapped back, so the image and the
// step are as they were. 0 or the error (not yet reported).
int SwapStep(HWND w, ImageRecord *r, int idx) {
  int width = r->Width, height = r->Height;
  size_t rowBytes = (size_t)width * (size_t)(r->PixelBytes > 0 ? r->PixelBytes : 4);
  std::vector<uint8_t> buffers;
  try {
    buffers.resize(2 * rowBytes);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  uint8_t *saved = buffers.data(), *current = saved + rowBytes;
  int previous;
  {
    Locked<CritSec> lock(g_imageMemoryLock);
    previous = r->UndoCurrent;
    r->UndoCurrent = idx;
  }
  unsigned f = (g_SpillFileNoSwap ? (unsigned)GR_DIRECTSPILL : 0u) | (g_UndoFileNoSwap ? (unsigned)US_DIRECTSPILL : 0u);
  HWND pane = r->Pane ? r->Pane : w;
  StatusPrintf(pane, "%s", "Undo In Progress...");
  StatusProgress(pane, height);
  // The swapped rows reach the window in batches, not one paint per row.
  UpdateScreenCache(r, SCU_BEGIN | SCU_FLUSHEVERY, nullptr, g_VICacheRows);
  std::vector<int> swapped;
  int rc = ZE_OK;
  EscapePoll escape;
  for (int y = 0; y < height && rc == ZE_OK; y++) {
    StatusProgress(pane, -1);
    if (escape()) {
      rc = ZE_CANCELLED;
      break;
    }
    if (!RowSaved(r, y)) continue;
    rc = SwapRow(w, width, y, f, saved, current);
    if (rc == ZE_OK) swapped.push_back(y);
  }
  if (rc != ZE_OK) {
    for (int y : swapped)
      if (SwapRow(w, width, y, f, saved, current) != ZE_OK) break;
    Locked<CritSec> lock(g_imageMemoryLock);
    r->UndoCurrent = previous;
  }
  UpdateScreenCache(r, SCU_END, nullptr, 0);
  StatusProgress(pane, 0);
  StatusPrintf(pane, "%s", "");
  return rc;
}

}  // namespace

int SwapUndoStep(HWND w, ImageRecord *r, int redo) {
  if (!HasUndoRing(r)) return 0;
  int levels = r->UndoLevels, idx;
  {
    Locked<CritSec> lock(g_imageMemoryLock);
    // Nothing to undo (or redo): swapping anyway would apply a step twice.
    if (r->ImageState & (redo ? IS_NOREDO : IS_NOUNDO)) return 0;
    idx = r->UndoCurrent;
    if (redo && !(r->ImageState & IS_NOUNDO)) idx = Wrap(idx + 1, levels);
    if (!InUse(r, idx)) return 0;
  }
  int rc = SwapStep(w, r, idx);
  if (rc != ZE_OK) {
    ReportError(rc, r->FileName[0] ? r->FileName : nullptr);
    return ZE_REPORTED;
  }
  Locked<CritSec> lock(g_imageMemoryLock);
  if (redo) {
    r->ImageState &= ~IS_NOUNDO;
    if (idx == r->UndoNewest) r->ImageState |= IS_NOREDO;
  } else {
    int prev = Wrap(idx - 1, levels);
    if (prev != r->UndoNewest && InUse(r, prev))
      r->UndoCurrent = prev;
    else
      r->ImageState |= IS_NOUNDO;
    r->ImageState &= ~IS_NOREDO;
  }
  return 1;
}

int UndoStepsHeld(const ImageRecord *r) {
  if (!HasUndoRing(r)) return 0;
  Locked<CritSec> lock(g_imageMemoryLock);
  int n = 0;
  for (int i = 0; i < r->UndoLevels; i++) n += InUse(r, i) ? 1 : 0;
  return n;
}
