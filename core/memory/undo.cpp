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
#include <algorithm>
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

namespace {

// Pixels x0..x1 of the slot of row y in a step's store: read in place, or
// straight from the spill file when asked, or after loading the band.
int ReadSlot(HWND window, RowStore &s, int y, uint8_t *dest, int x0, int x1, unsigned flags) {
  const int band = y / s.RowsPerBand, rowIn = y % s.RowsPerBand;
  BandRecord &b = s.Bands[band];
  if (!b.data) {
    if ((b.flags & BF_SPILLED) && (flags & US_DIRECTSPILL)) return ReadSpillRows(&s, b.offset, dest, x0, x1, rowIn);
    const int rc = LoadBand(window, &s, band);
    if (rc != ZE_OK) return rc;
  }
  memcpy(dest, b.data + (size_t)rowIn * s.RowBytes + (size_t)x0 * s.PixelBytes, (size_t)(x1 - x0 + 1) * s.PixelBytes);
  StampBand(&b);
  return ZE_OK;
}

int WriteSlot(HWND window, RowStore &s, int y, const uint8_t *src, int x0, int x1, unsigned flags) {
  const int band = y / s.RowsPerBand, rowIn = y % s.RowsPerBand;
  BandRecord &b = s.Bands[band];
  if (!b.data && (b.flags & BF_SPILLED) && (flags & US_DIRECTSPILL)) {
    const int rc = WriteSpillRows(&s, b.offset, src, x0, x1, rowIn);
    if (rc != ZE_OK) return rc;
  } else {
    // A band not yet holding data gets a block (not cleared: a row is read
    // only once written); a spilled one is read back.
    const int rc = LoadBand(window, &s, band);
    if (rc != ZE_OK) return rc;
    BandWillChange(&s, &b);
    memcpy(b.data + (size_t)rowIn * s.RowBytes + (size_t)x0 * s.PixelBytes, src, (size_t)(x1 - x0 + 1) * s.PixelBytes);
    StampBand(&b);
  }
  b.flags |= BF_DIRTY;
  return ZE_OK;
}

// ---- Packed rows: the bytes an edit changed, not the whole row ----

int PlaneCount(uint32_t planes) { return __builtin_popcount(planes); }

uint32_t Planes(const UndoPackedRow &h) { return h.planes & UP_PLANES; }
bool OneValue(const UndoPackedRow &h) { return h.planes & UP_ONEVALUE; }

size_t PackedBytes(const UndoPackedRow &h) {
  return sizeof h + (size_t)(OneValue(h) ? 1 : h.last - h.first + 1) * (size_t)PlaneCount(Planes(h));
}

// Whether n bytes repeat every `period` bytes (one pixel's worth, all alike).
bool Periodic(const uint8_t *bytes, size_t n, size_t period) {
  return n <= period || !memcmp(bytes, bytes + period, n - period);
}

// Whole pixels of a slot that hold `bytes`.
int SlotPixels(const RowStore &s, size_t bytes) { return (int)((bytes + (size_t)s.PixelBytes - 1) / s.PixelBytes); }

// The bytes of the named planes of `count` pixels, in order, and back.
void GatherPlanes(const uint8_t *px, int count, int pb, uint32_t planes, uint8_t *out) {
  if (PlaneCount(planes) == 1) {
    const int p = __builtin_ctz(planes);
    if (pb == 4) {
      // Pixels as words, one byte of each kept: a loop the compiler widens.
      for (int i = 0; i < count; i++) {
        uint32_t v;
        memcpy(&v, px + (size_t)i * 4, 4);
        out[i] = (uint8_t)(v >> (8 * p));
      }
      return;
    }
    for (int i = 0; i < count; i++) out[i] = px[(size_t)i * pb + p];
    return;
  }
  for (int i = 0; i < count; i++, px += pb)
    for (int p = 0; p < pb; p++)
      if (planes >> p & 1) *out++ = px[p];
}

void ScatterPlanes(const uint8_t *in, int count, int pb, uint32_t planes, uint8_t *px) {
  if (PlaneCount(planes) == 1) {
    const int p = __builtin_ctz(planes);
    for (int i = 0; i < count; i++) px[(size_t)i * pb + p] = in[i];
    return;
  }
  for (int i = 0; i < count; i++, px += pb)
    for (int p = 0; p < pb; p++)
      if (planes >> p & 1) px[p] = *in++;
}

// A row's record (header and bytes) into rec; sized to whole pixels.
int ReadPacked(HWND window, RowStore &s, int y, unsigned flags, std::vector<uint8_t> &rec, UndoPackedRow &h) {
  const size_t pb = (size_t)s.PixelBytes;
  try {
    rec.resize(std::max(rec.size(), (size_t)SlotPixels(s, sizeof h) * pb));
    int rc = ReadSlot(window, s, y, rec.data(), 0, SlotPixels(s, sizeof h) - 1, flags);
    if (rc != ZE_OK) return rc;
    memcpy(&h, rec.data(), sizeof h);
    if (h.first < 0 || h.first > h.last || h.last >= s.Width || !Planes(h) || Planes(h) >> pb ||
        (h.planes & ~(UP_PLANES | UP_ONEVALUE)) || PackedBytes(h) > (size_t)s.RowBytes)
      return ZE_UNSUPPORTED;
    const int px = SlotPixels(s, PackedBytes(h));
    rec.resize(std::max(rec.size(), (size_t)px * pb));
    return ReadSlot(window, s, y, rec.data(), 0, px - 1, flags);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
}

// The record's bytes laid over dest, which holds pixels x0..x1.
void OverlayPacked(const uint8_t *rec, const UndoPackedRow &h, int pb, uint8_t *dest, int x0, int x1) {
  const int a = std::max(x0, h.first), b = std::min(x1, h.last);
  if (a > b) return;
  const uint8_t *bytes = rec + sizeof h;
  uint8_t *at = dest + (size_t)(a - x0) * pb;
  if (!OneValue(h))
    return ScatterPlanes(bytes + (size_t)(a - h.first) * PlaneCount(Planes(h)), b - a + 1, pb, Planes(h), at);
  for (int x = a; x <= b; x++, at += pb) ScatterPlanes(bytes, 1, pb, Planes(h), at);
}

thread_local std::vector<uint8_t> t_record, t_row;

// The first and last byte where a and b differ (n when alike).
size_t FirstDifference(const uint8_t *a, const uint8_t *b, size_t n) {
  size_t i = 0;
  for (; i + 256 <= n && !memcmp(a + i, b + i, 256); i += 256) {}
  while (i < n && a[i] == b[i]) i++;
  return i;
}
size_t LastDifference(const uint8_t *a, const uint8_t *b, size_t n) {
  size_t i = n;
  for (; i >= 256 && !memcmp(a + i - 256, b + i - 256, 256); i -= 256) {}
  while (i > 0 && a[i - 1] == b[i - 1]) i--;
  return i - 1;
}

// Writes row y's record: h and the bytes of its pixels gathered in order,
// kept once when every pixel had the same (the alpha of a picture without
// any). The caller holds the image-memory lock.
int WritePacked(HWND window, RowStore &s, int y, UndoPackedRow h, const uint8_t *gathered, unsigned flags) {
  const size_t np = (size_t)PlaneCount(Planes(h));
  h.planes = Planes(h) | (Periodic(gathered, (size_t)(h.last - h.first + 1) * np, np) ? (uint32_t)UP_ONEVALUE : 0u);
  const int px = SlotPixels(s, PackedBytes(h));
  try {
    t_record.resize(std::max(t_record.size(), (size_t)px * s.PixelBytes));
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  memcpy(t_record.data(), &h, sizeof h);
  memcpy(t_record.data() + sizeof h, gathered, PackedBytes(h) - sizeof h);
  return WriteSlot(window, s, y, t_record.data(), 0, px - 1, flags);
}

// Which bytes of the pixel differ anywhere in `count` pixels.
uint32_t ChangedPlanes(const uint8_t *a, const uint8_t *b, int count, int pb) {
  if (pb == 4) {
    uint32_t any = 0;
    for (int i = 0; i < count; i++) {
      uint32_t u, v;
      memcpy(&u, a + (size_t)i * 4, 4), memcpy(&v, b + (size_t)i * 4, 4);
      any |= u ^ v;
    }
    uint32_t planes = 0;
    for (int p = 0; p < 4; p++) planes |= ((any >> (8 * p)) & 0xFF) ? 1u << p : 0u;
    return planes;
  }
  // Sixteen pixels at a time, each byte into its own lane.
  uint8_t acc[16 * 8] = {};
  const size_t chunk = (size_t)pb * 16, n = (size_t)count * pb;
  size_t i = 0;
  for (; i + chunk <= n; i += chunk)
    for (size_t k = 0; k < chunk; k++) acc[k] |= (uint8_t)(a[i + k] ^ b[i + k]);
  for (size_t k = 0; i + k < n; k++) acc[k] |= (uint8_t)(a[i + k] ^ b[i + k]);
  uint32_t planes = 0;
  for (size_t k = 0; k < chunk; k++)
    if (acc[k]) planes |= 1u << (k % pb);
  return planes;
}

}  // namespace

int UndoSaveRows(HWND window, const uint8_t *src, int x0, int x1, int y, unsigned flags) {
  ImageRecord *r = RowRecord(window);
  if (!r) return ZE_REPORTED;
  if (!HasUndoRing(r)) return ZE_OK;
  Locked<CritSec> lock(g_imageMemoryLock);
  UndoEntry &e = r->Undo[r->UndoCurrent];
  RowStore &s = e.Store;
  if (!SpanValid(s, x0, x1, y) || (!src && !(flags & US_BLANK))) return ZE_UNSUPPORTED;
  const bool packed = s.RowFlags[y] & UR_PACKED;
  // A packed row is the older state of the bytes it names: it can only
  // become the whole row with them, never give way to a blank one.
  if (packed && ((flags & US_BLANK) || x0 > 0 || x1 < s.Width - 1)) return ZE_UNSUPPORTED;
  if (flags & US_BLANK) {
    s.RowFlags[y] |= RF_PRESENT | RF_BLANK;
    e.Flags |= UE_INUSE;
    return ZE_OK;
  }
  if (packed) {
    UndoPackedRow h;
    int rc = ReadPacked(window, s, y, flags, t_record, h);
    if (rc != ZE_OK) return rc;
    try {
      t_row.assign(src, src + (size_t)s.RowBytes);
    } catch (const std::bad_alloc &) {
      return ZE_NOMEM;
    }
    OverlayPacked(t_record.data(), h, s.PixelBytes, t_row.data(), 0, s.Width - 1);
    src = t_row.data();
  }
  const int rc = WriteSlot(window, s, y, src, x0, x1, flags);
  if (rc != ZE_OK) return rc;
  s.RowFlags[y] = (uint8_t)((s.RowFlags[y] | RF_PRESENT) & ~(RF_BLANK | (unsigned)UR_PACKED));
  e.Flags |= UE_INUSE;
  return ZE_OK;
}

int UndoSaveChange(HWND window, const uint8_t *before, const uint8_t *after, int x0, int x1, int y,
                   unsigned readFlags) {
  ImageRecord *r = RowRecord(window);
  if (!r) return ZE_REPORTED;
  if (!UndoCapturing(r) || (readFlags & GR_NOUNDO) || !before || !after) return ZE_OK;
  const int pb = r->PixelBytes > 0 ? r->PixelBytes : 4;
  const size_t n = (size_t)(x1 - x0 + 1) * (size_t)pb;
  const size_t lo = FirstDifference(before, after, n);
  if (lo == n) return ZE_OK;
  const int first = (int)(lo / pb), last = (int)(LastDifference(before, after, n) / pb);
  const uint32_t planes = ChangedPlanes(before + (size_t)first * pb, after + (size_t)first * pb, last - first + 1, pb);
  Locked<CritSec> lock(g_imageMemoryLock);
  UndoEntry &e = r->Undo[r->UndoCurrent];
  RowStore &s = e.Store;
  if (!SpanValid(s, x0, x1, y) || !SpanValid(r->Store, x0, x1, y)) return ZE_UNSUPPORTED;
  const uint8_t rf = r->Store.RowFlags[y];
  if (rf & RF_UNDOSAVED) return ZE_OK;  // saved whole already
  const UndoPackedRow h{x0 + first, x0 + last, planes};
  // A row not in memory (blank, or still in its file) costs no more saved
  // whole; a row saved once in this step is made whole with its record; and
  // a record no smaller than the row is the row.
  if (!(rf & RF_PRESENT) || (s.RowFlags[y] & RF_PRESENT) || PackedBytes(h) >= (size_t)s.RowBytes)
    return GetImageRows(window, nullptr, x0, x0, y, readFlags);
  try {
    t_row.resize(std::max(t_row.size(), (size_t)(last - first + 1) * pb));
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  GatherPlanes(before + (size_t)first * pb, last - first + 1, pb, planes, t_row.data());
  const int rc = WritePacked(window, s, y, h, t_row.data(), 0);
  if (rc != ZE_OK) return rc;
  s.RowFlags[y] = (uint8_t)(RF_PRESENT | (unsigned)UR_PACKED);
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
  if (!(rf & UR_PACKED)) return ReadSlot(window, s, y, dest, x0, x1, flags);
  // The bytes the step did not save are as the step left them: as the next
  // step saved them, else as the image holds them.
  int rc = back > 0 ? UndoReadRowsBack(window, dest, x0, x1, y, flags, back - 1) : ZE_UNDOROW;
  if (rc == ZE_UNDOROW) rc = GetImageRows(window, dest, x0, x1, y, (flags & GR_DIRECTSPILL) | GR_NOUNDO);
  if (rc != ZE_OK) return rc;
  UndoPackedRow h;
  if ((rc = ReadPacked(window, s, y, flags, t_record, h)) != ZE_OK) return rc;
  OverlayPacked(t_record.data(), h, s.PixelBytes, dest, x0, x1);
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

// Exchanges row y of the current step with the image's row y. A packed row
// exchanges only the bytes it names: the image's take their place in it.
int SwapRow(HWND w, int width, int y, unsigned f, uint8_t *saved, uint8_t *current) {
  ImageRecord *r = RowRecord(w);
  if (!r) return ZE_REPORTED;
  RowStore *s = nullptr;
  {
    Locked<CritSec> lock(g_imageMemoryLock);
    RowStore &step = r->Undo[r->UndoCurrent].Store;
    if (step.RowFlags[y] & UR_PACKED) s = &step;
  }
  if (!s) {
    int rc = UndoReadRows(w, saved, 0, width - 1, y, f);
    if (rc == ZE_OK) rc = GetImageRows(w, current, 0, width - 1, y, f | GR_NOUNDO);
    if (rc == ZE_OK) rc = PutImageRows(w, saved, 0, width - 1, y, f);
    if (rc == ZE_OK) rc = UndoSaveRows(w, current, 0, width - 1, y, f);
    return rc;
  }
  UndoPackedRow h;
  int rc;
  {
    Locked<CritSec> lock(g_imageMemoryLock);
    rc = ReadPacked(w, *s, y, f, t_record, h);
  }
  if (rc == ZE_OK) rc = GetImageRows(w, current, 0, width - 1, y, f | GR_NOUNDO);
  if (rc != ZE_OK) return rc;
  const int pb = s->PixelBytes;
  uint8_t *at = current + (size_t)h.first * pb;
  // The image's bytes take the record's place.
  GatherPlanes(at, h.last - h.first + 1, pb, Planes(h), saved);
  OverlayPacked(t_record.data(), h, pb, current, 0, width - 1);
  if ((rc = PutImageRows(w, at, h.first, h.last, y, f)) != ZE_OK) return rc;
  Locked<CritSec> lock(g_imageMemoryLock);
  return WritePacked(w, *s, y, h, saved, f);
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
