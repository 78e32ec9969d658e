// The effect engine's row loops: the current colour, the earlier image (apply
// undo) and an effect's procedures, each read row by row from the image,
// combined by calculate mode, mask and noise, blended by coverage, plane
// locks and transparency, and written back. Runs on task and band threads;
// everything it keeps is on its stack or in the calling thread's storage.
#include "effects/effects.h"
#include "effects/lassoapply.h"
#include "paint/rowkernels.h"
#include "core/display/screencache.h"
#include "core/memory/imagemem.h"
#include "core/memory/undo.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

static const char kEscText[] = "Press <Esc> Key to Cancel...";

// What every loop settles once per call.
struct ApplySetup {
  HWND window;
  ImageRecord *r;
  int pb, width;
  bool band;
  bool buffer;           // buffer mode: the caller's rows, no undo, no screen cache
  bool progress, caption;
  int source;            // coverage source
  int transparency;      // 255 opaque
  int calc;              // calculate mode
  int maskMode, maskPlace;
  uint8_t opacity[256];  // OpacityTable
  unsigned readFlags, writeFlags;
  RowReadProc read;      // the image row reader
  RowWriteProc write;    // the row writer
  AbortTestProc abort;   // buffer mode's abort test (else Esc)
};

bool EscapeWaiting() {
  MSG m;
  bool escape = false;
  do {
    escape = EscapePressed(nullptr) != 0 || escape;  // also where a paused task waits
  } while (!escape && PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
  return escape;
}

// Polls for Esc and steps the progress meter every few rows: each poll is a
// round trip to the window system, which all band threads share.
struct RowPacer {
  enum { kRows = 8 };
  const ApplySetup &s;
  int done = 0;
  explicit RowPacer(const ApplySetup &setup) : s(setup) {}
  ~RowPacer() {
    if (done % kRows && s.progress) StatusProgress(s.window, -(done % kRows));
  }
  bool Cancelled() const {
    if (s.abort) return s.abort(0) != 0;
    return done % kRows == 0 && EscapeWaiting();
  }
  void Row() {
    if (++done % kRows == 0 && s.progress) StatusProgress(s.window, -kRows);
  }
  RowPacer(const RowPacer &) = delete;
  RowPacer &operator=(const RowPacer &) = delete;
};

static void Settle(ApplySetup &s, HWND window, ImageRecord *r, const PixelRect *rect, uint32_t flags) {
  s.window = window;
  s.r = r;
  s.pb = r->PixelBytes > 0 ? r->PixelBytes : 4;
  s.width = rect->right - rect->left + 1;
  s.band = flags & ApplyWorkerBand;
  s.source = (int)(flags & 3);
  s.buffer = false;
  s.progress = true, s.caption = true;
  const OptionBlock &o = ThreadOptions();
  s.transparency = o.words[OB_TRANSPARENCY] & 255;
  s.calc = o.words[OB_CALCMODE] ? o.words[OB_CALCMODE] : CALC_NORMAL;
  s.maskMode = r->MaskMode ? r->MaskMode : MASK_OFF;
  s.maskPlace = r->MaskPlace;
  for (int i = 0; i < 256; i++) s.opacity[i] = (uint8_t)((255 + i * s.transparency) >> 8);
  ApplyIoFlags(&s.readFlags, &s.writeFlags);
  s.read = GetImageRows;
  s.write = PutImageRows;
  s.abort = nullptr;
}

void ApplyIoFlags(unsigned *readFlags, unsigned *writeFlags) {
  *readFlags = (g_SpillFileNoSwap ? SpillFileNoSwap : 0u) | (g_UndoFileNoSwap ? UndoFileNoSwap : 0u);
  *writeFlags = g_SpillFileNoSwap ? (unsigned)PR_DIRECTSPILL : 0u;
}

// Buffer mode: the caller's readers, writer and abort test; the whole
// rectangle covered; the mask used only as the call's own copy says (a
// preview never runs under MaskUse, and never changes the image's mode).
static void SettleBuffer(ApplySetup &s, const ApplyBuffer &b) {
  s.buffer = true;
  s.band = false;
  s.source = CoverageWhole;
  s.progress = (b.flags & 64) != 0;
  s.caption = (b.flags & 128) != 0;
  if (s.maskMode == MASK_USE) s.maskMode = MASK_OFF;
  s.read = b.read;
  s.write = b.write;
  s.abort = b.abort;
}

// The image's plane locks as pixel lock bits; HLS images lock no colour plane
// here (the HLS recombination does).
static uint32_t PlaneLocks(const ApplySetup &s) {
  return ComposePlaneLocks(ImagePlaneLocks(s.r), s.r->ColorModel == COLORMODEL_HLS, 0, s.pb);
}

// Status, progress, undo and the screen-cache bracket of a loop that is not
// a band (a band's master does these once for all bands). Buffer mode shows
// progress and caption only when its flags ask, and keeps no undo or cache.
struct LoopBracket {
  const ApplySetup &s;
  bool open = false;
  LoopBracket(const ApplySetup &setup, const char *caption, int rows, bool undo) : s(setup) {
    if (s.band) return;
    if (s.buffer) {
      if (s.caption) StatusPrintf(s.window, "%s %s", caption, kEscText);
      if (s.progress) StatusProgress(s.window, rows);
      return;
    }
    if (undo) UndoBeginEdit(s.window);
    StatusPrintf(s.window, "%s %s", caption, kEscText);
    StatusProgress(s.window, rows);
    UpdateScreenCache(s.r, SCU_BEGIN | SCU_FLUSHEVERY, nullptr, g_VICacheRows);
    open = true;
  }
  ~LoopBracket() {
    if (open) UpdateScreenCache(s.r, SCU_END, nullptr, 0);
    if (s.band) return;
    if (open || s.progress) StatusProgress(s.window, 0);
    if (open || s.caption) StatusPrintf(s.window, "%s", "");
  }
  LoopBracket(const LoopBracket &) = delete;
  LoopBracket &operator=(const LoopBracket &) = delete;
};

// The coverage row of image row y for the call's source.
static int CoverageRow(const ApplySetup &s, uint8_t *coverage) {
  if (s.source == CoverageLasso) return NextLassoCoverageRow(coverage, s.width, s.r) ? ZE_OK : ZE_REPORTED;
  return ZE_OK;  // whole rectangle: filled with 255 once
}

// The primary colour as one pixel of the image's colour model.
static void ColourPixel(const ImageRecord *r, int pb, uint8_t *pixel) {
  const ColorSwatch &c = ThreadOptions().primary;
  memset(pixel, 255, 8);
  if (pb == 5) {
    pixel[0] = c.yellow, pixel[1] = c.magenta, pixel[2] = c.cyan, pixel[3] = c.black;
  } else if (r->ColorModel == COLORMODEL_HLS && pb == 4) {
    pixel[0] = c.saturation, pixel[1] = c.lightness, pixel[2] = c.hue;
  } else {
    pixel[0] = c.blue, pixel[1] = c.green, pixel[2] = c.red;
    if (pb < 4) ConvertPixelRow(pixel, 1, 4, pb);
  }
}

int RollBackRows(HWND window, const PixelRect *rect, int yEnd) {
  ImageRecord *r = WindowRecord(window);
  if (!r) return ZE_OK;
  const int pb = r->PixelBytes > 0 ? r->PixelBytes : 4;
  std::vector<uint8_t> row;
  try {
    row.resize((size_t)(rect->right - rect->left + 1) * (size_t)pb);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  const unsigned flags = g_UndoFileNoSwap ? (unsigned)US_DIRECTSPILL : 0u;
  for (int y = rect->top; y <= yEnd && y <= rect->bottom; y++) {
    const int rc = UndoReadRows(window, row.data(), rect->left, rect->right, y, flags);
    if (rc == ZE_UNDOROW) continue;  // never saved: never changed
    if (rc != ZE_OK) return rc;
    if (!r->Undo) return ZE_OK;      // no undo: the rows stay as written
    const int wc = PutImageRows(window, row.data(), rect->left, rect->right, y, 0);
    if (wc != ZE_OK) return wc;
  }
  return ZE_OK;
}

// What a row loop applies: the current colour, or an effect's row procedure.
struct RowSource {
  bool colour;              // the primary colour (its alpha is the coverage)
  const uint8_t *colourRow; // colour: the colour repeated over the row
  EffectRowProc row;        // effect: its row procedure
  RowAccessProcs *access;   // effect: the access record
  const char *caption;
};

// The one row loop of every apply: read, make the new row, HLS, noise and
// calculate mode, the mask, blend by coverage, plane locks and transparency,
// write; progress and cancel between rows.
static int RunRows(ApplySetup &s, const PixelRect *rect, const RowSource &src) {
  ImageRecord *r = s.r;
  HWND window = s.window;
  const int pb = s.pb, width = s.width;
  const size_t rowBytes = (size_t)width * (size_t)pb;
  const bool hls = r->ColorModel == COLORMODEL_HLS && pb == 4;
  // HLS planes kept from change come back from the image when the new row
  // is turned back into RGB (bit 0 hue, 1 lightness, 2 saturation).
  const uint32_t hlsKeep = ImagePlaneLocks(r) & 7;
  const uint32_t alphaBit = 1u << (pb - 1);
  const bool under = !src.colour && (src.access->flags & AccessUnderPlacement);
  uint32_t lock = PlaneLocks(s);
  if (s.maskMode == MASK_USE && !under) lock |= alphaBit;
  if (s.maskMode == MASK_BUILD) {
    lock |= alphaBit - 1;
    if (src.colour)
      lock = (alphaBit - 1) | ((uint32_t)(r->MaskLevel & 255) << 16) |
             (s.maskPlace == MASK_OUTSIDE ? BLEND_ERASE : BLEND_TOWARD);
  }
  const bool skip = s.source == CoverageWhole && s.transparency == 255 && lock == 0 && s.maskMode == MASK_OFF;
  const uint8_t *table = s.transparency == 255 ? nullptr : s.opacity;
  int32_t noise[4];
  const bool noisy = ImageNoiseAmounts(r, noise);

  std::vector<uint8_t> work, in, keep, coverage;
  try {
    work.resize(rowBytes), in.resize(rowBytes), keep.resize(rowBytes);
    coverage.assign((size_t)width, 255);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }

  LoopBracket bracket(s, src.caption, rect->bottom - rect->top + 1, true);
  int rc = ZE_OK;
  RowPacer pace(s);
  for (int y = rect->top; y <= rect->bottom && rc == ZE_OK; y++) {
    if (pace.Cancelled()) {
      rc = ZE_CANCELLED;
      break;
    }
    if ((rc = s.read(window, in.data(), rect->left, rect->right, y, s.readFlags)) != ZE_OK) break;
    if (s.maskMode == MASK_USE) keep = in;
    if ((rc = CoverageRow(s, coverage.data())) != ZE_OK) break;
    if (src.colour) {
      memcpy(work.data(), src.colourRow, rowBytes);
      if (r->Link && (rc = GetLinkedSourceRow(window, work.data(), rect->left, rect->right, y, s.readFlags)) != ZE_OK)
        break;
      if (s.maskMode == MASK_USE)
        CopyPixelAlpha(in.data(), work.data(), width, s.maskPlace == MASK_OUTSIDE, pb);
      else
        TransferRowAlpha(work.data(), coverage.data(), width, 1, pb);
    } else {
      if (s.maskMode == MASK_USE && !s.buffer && r->Link &&
          (rc = GetLinkedSourceRow(window, in.data(), rect->left, rect->right, y, s.readFlags | LinkedOverlay)) !=
              ZE_OK)
        break;
      if ((rc = src.row(window, src.access, work.data(), rect->left, rect->right, y, s.readFlags)) != ZE_OK) break;
      src.access->flags &= ~AccessFirstRow;
      if (hls && s.maskMode != MASK_BUILD) ConvertRowToHLS(work.data(), width);
    }
    if (s.maskMode != MASK_BUILD) {
      if (noisy) NoiseRow(work.data(), work.data(), width, noise, (uint32_t)rand(), pb);
      if (hls) CombineRowsHLS(work.data(), in.data(), width, hlsKeep);
      CalculateRow(work.data(), in.data(), width, pb, s.calc);
    }
    uint8_t *from = work.data(), *dst = in.data();
    if (s.maskMode == MASK_USE) {
      if (!src.colour) {
        if (under)
          MultiplyRowAlpha(in.data(), work.data(), width, s.maskPlace == MASK_OUTSIDE, pb);
        else
          CopyPixelAlpha(in.data(), work.data(), width, s.maskPlace == MASK_OUTSIDE, pb);
      }
      BlendRowByAlpha(work.data(), in.data(), width, lock, nullptr, pb);
      if (src.colour) TransferRowAlpha(in.data(), coverage.data(), width, 1, pb);
      from = in.data(), dst = keep.data();
    }
    if (skip)
      dst = from;
    else if (src.colour)
      BlendRowByAlpha(from, dst, width, lock, table, pb);
    else
      BlendRowMaskedPlanes(from, dst, coverage.data(), width, lock, table, pb);
    if ((rc = s.write(window, dst, rect->left, rect->right, y, s.writeFlags)) != ZE_OK) break;
    pace.Row();
  }
  if (rc == ZE_CANCELLED && !s.band && !s.buffer) RollBackRows(window, rect, rect->bottom);
  return rc;
}

int ApplyColorInLasso(HWND window, const PixelRect *rect, uint32_t flags, const PixelRect *coverageRect) {
  (void)coverageRect;
  ImageRecord *r = WindowRecord(window);
  if (!r || !rect) return ZE_OK;
  ApplySetup s;
  Settle(s, window, r, rect, flags);
  std::vector<uint8_t> colour;
  try {
    colour.resize((size_t)s.width * (size_t)s.pb);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  uint8_t pixel[8];
  ColourPixel(r, s.pb, pixel);
  for (int x = 0; x < s.width; x++) memcpy(&colour[(size_t)x * s.pb], pixel, (size_t)s.pb);
  RowSource src = {true, colour.data(), nullptr, nullptr, "Applying Color,"};
  return RunRows(s, rect, src);
}

int ApplyEffectRows(HWND window, const PixelRect *rect, uint32_t flags, const EffectRun &run,
                    const ApplyBuffer *buffer) {
  ImageRecord *r = WindowRecord(window);
  if (!r || !rect) return ZE_OK;
  ApplySetup s;
  Settle(s, window, r, rect, flags);
  if (buffer) SettleBuffer(s, *buffer);
  RowAccessProcs access = {};
  access.flags = run.access | AccessFirstRow;
  access.bounds = run.bounds;
  access.readImageRow = s.read;
  // A band reads its neighbours as they were: other bands change them.
  access.readNeighbourRow = s.band ? (buffer ? buffer->readUndo : UndoReadRows) : s.read;
  if (run.undoNeighbours) access.readNeighbourRow = buffer ? buffer->readUndo : UndoReadRows;
  if (!access.readNeighbourRow) access.readNeighbourRow = s.read;
  access.margin = 0;
  access.params = run.params;
  access.apply = *rect;
  access.readLinkedSource = buffer ? buffer->readLinked : GetLinkedSourceRow;
  access.coverage = run.coverage ? *run.coverage : *rect;
  RowSource src = {false, nullptr, run.row, &access, run.caption};
  return RunRows(s, rect, src);
}

int ApplyUndoInLasso(HWND window, const PixelRect *rect, uint32_t flags, const PixelRect *coverageRect) {
  (void)coverageRect;
  ImageRecord *r = WindowRecord(window);
  if (!r || !rect) return ZE_OK;
  ApplySetup s;
  Settle(s, window, r, rect, flags);
  const int pb = s.pb, width = s.width;
  const size_t rowBytes = (size_t)width * (size_t)pb;
  const uint32_t lock = PlaneLocks(s);
  const bool skip = s.source == CoverageWhole && s.transparency == 255 && lock == 0;
  const uint8_t *table = s.transparency == 255 ? nullptr : s.opacity;
  std::vector<uint8_t> undo, in, coverage;
  try {
    undo.resize(rowBytes), in.resize(rowBytes);
    coverage.assign((size_t)width, 255);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  // The step to read from: the one holding the image before the last edit.
  // A new step is opened (for this apply's own undo) only when the ring holds
  // more than one; the read then goes one back.
  const bool newStep = UndoStepsHeld(r) > 1;
  LoopBracket bracket(s, "Applying Undo,", rect->bottom - rect->top + 1, newStep);
  int rc = ZE_OK;
  for (int y = rect->top; y <= rect->bottom && rc == ZE_OK; y++) {
    if (EscapeWaiting()) {
      rc = ZE_CANCELLED;
      break;
    }
    rc = UndoReadPreviousRows(window, undo.data(), rect->left, rect->right, y, s.readFlags, newStep);
    if (rc == ZE_UNDOROW) rc = GetImageRows(window, undo.data(), rect->left, rect->right, y, s.readFlags);
    if (rc != ZE_OK) break;
    if ((rc = GetImageRows(window, in.data(), rect->left, rect->right, y, s.readFlags)) != ZE_OK) break;
    if ((rc = CoverageRow(s, coverage.data())) != ZE_OK) break;
    // Copied whole, the earlier row keeps its own alpha.
    const uint8_t *out = undo.data();
    if (!skip) {
      TransferRowAlpha(undo.data(), coverage.data(), width, 1, pb);
      BlendRowByAlpha(undo.data(), in.data(), width, lock, table, pb);
      out = in.data();
    }
    if ((rc = PutImageRows(window, out, rect->left, rect->right, y, s.writeFlags)) != ZE_OK) break;
    StatusProgress(window, -1);
  }
  return rc;
}
