// The effect engine's row loops: the current colour, the earlier image (apply
// undo) and an effect's procedures, each read row by row from the image,
// combined by calculate mode, mask and noise, blended by coverage, plane
// locks and transparency, and written back. Runs on task and band threads;
// everything it keeps is on its stack or in the calling thread's storage.
#include "effects/effects.h"
#include "effects/engine/lassoapply.h"
#include "paint/paint.h"
#include "paint/rowkernels.h"
#include "core/display/screencache.h"
#include "core/memory/imagemem.h"
#include "core/memory/undo.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// What every loop settles once per call.
struct ApplySetup {
  HWND window;
  ImageRecord *r;
  int pb, width;
  bool band;
  bool buffer;  // buffer mode: the caller's rows, no undo, no screen cache
  bool progress, caption;
  int source;        // coverage source
  int transparency;  // 255 opaque
  int calc;          // calculate mode
  int maskMode, maskPlace;
  uint8_t opacity[256];  // OpacityTable
  unsigned readFlags, writeFlags;
  RowReadProc read;     // the image row reader
  RowWriteProc write;   // the row writer
  AbortTestProc abort;  // buffer mode's abort test (else Esc)
};

// Polls for Esc (EscapePoll) and steps the progress meter every few rows.
struct RowPacer {
  const ApplySetup &s;
  ProgressPacer progress;
  mutable EscapePoll escape;
  explicit RowPacer(const ApplySetup &setup) : s(setup), progress(setup.window, setup.progress) {}
  bool Cancelled() const {
    if (s.abort) return s.abort(0) != 0;
    return escape();
  }
  void Row() { progress.Row(); }
};

// False when there is nothing to apply to (no image, no rectangle).
static bool Settle(ApplySetup &s, HWND window, const PixelRect *rect, uint32_t flags) {
  ImageRecord *r = WindowRecord(window);
  if (!r || !rect) return false;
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
  return true;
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
static int CoverageRow(const ApplySetup &s, uint8_t *coverage, const PixelRect *rect, int y) {
  if (s.source == CoverageLasso) return NextLassoCoverageRow(coverage, s.width, s.r) ? ZE_OK : ZE_REPORTED;
  if (s.source == CoverageFill) return GetFillMaskRow(s.window, coverage, rect->left, rect->right, y);
  return ZE_OK;  // whole rectangle: filled with 255 once
}

void PrimaryColourPixel(const ImageRecord *r, int pb, uint8_t *pixel) {
  SwatchColourPixel(r, pb, ThreadOptions().primary, pixel);
}

void SwatchColourPixel(const ImageRecord *r, int pb, const ColorSwatch &c, uint8_t *pixel) {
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
    if (!r->Undo) return ZE_OK;  // no undo: the rows stay as written
    const int wc = PutImageRows(window, row.data(), rect->left, rect->right, y, 0);
    if (wc != ZE_OK) return wc;
  }
  return ZE_OK;
}

// What a row loop applies: the current colour, an effect's row procedure, or
// the earlier image (apply undo: the rows of the undo step before the last
// edit, laid as they were, with no mask, noise or calculate mode).
struct RowSource {
  enum Kind { Colour, Effect, Earlier } kind;
  const uint8_t *colourRow;  // colour: the colour repeated over the row
  EffectRowProc row;         // effect: its row procedure
  RowAccessProcs *access;    // effect: the access record
  const char *caption;
  bool openStep;  // a new undo step is opened for the apply (earlier: reads go one step back)
};

// Row y of the earlier image: from the undo step, or the image's own row when
// the step never saved it (never changed since).
static int EarlierRow(const ApplySetup &s, const RowSource &src, uint8_t *row, const PixelRect *rect, int y) {
  int rc = UndoReadPreviousRows(s.window, row, rect->left, rect->right, y, s.readFlags, src.openStep);
  if (rc == ZE_UNDOROW) rc = s.read(s.window, row, rect->left, rect->right, y, s.readFlags);
  return rc;
}

// The one row loop of every apply: read, make the new row, HLS, noise and
// calculate mode, the mask, blend by coverage, plane locks and transparency,
// write; progress and cancel between rows.
static int RunRows(ApplySetup &s, const PixelRect *rect, const RowSource &src) {
  // The colour and the earlier image are laid by their alpha (the coverage).
  const bool byAlpha = src.kind != RowSource::Effect;
  const bool earlier = src.kind == RowSource::Earlier;
  ImageRecord *r = s.r;
  HWND window = s.window;
  // The loop's reads and writes, the effect's own and the undo capture's take the record from here.
  RowRecordScope bound(window, r);
  const int pb = s.pb, width = s.width;
  const size_t rowBytes = (size_t)width * (size_t)pb;
  const bool hls = r->ColorModel == COLORMODEL_HLS && pb == 4;
  // HLS planes kept from change come back from the image when the new row
  // is turned back into RGB (bit 0 hue, 1 lightness, 2 saturation).
  const uint32_t hlsKeep = ImagePlaneLocks(r) & 7;
  const uint32_t alphaBit = 1u << (pb - 1);
  const bool under = !byAlpha && (src.access->flags & AccessUnderPlacement);
  uint32_t lock = PlaneLocks(s);
  if (s.maskMode == MASK_USE && !under) lock |= alphaBit;
  if (s.maskMode == MASK_BUILD) {
    lock |= alphaBit - 1;
    if (byAlpha)
      lock = (alphaBit - 1) | ((uint32_t)(r->MaskLevel & 255) << 16) |
             (s.maskPlace == MASK_OUTSIDE ? BLEND_ERASE : BLEND_TOWARD);
  }
  const bool skip = s.source == CoverageWhole && s.transparency == 255 && lock == 0 && s.maskMode == MASK_OFF;
  const uint8_t *table = s.transparency == 255 ? nullptr : s.opacity;
  int32_t noise[4];
  const bool noisy = !earlier && ImageNoiseAmounts(r, noise);

  // The row read is the one the procedure would read again for a span of
  // its own (a row of its band, not yet written), unless a link lays its
  // source over it or the reader would clamp it.
  const bool handSource = !byAlpha && !r->Link && src.access->bounds && rect->left >= src.access->bounds->left &&
                          rect->right <= src.access->bounds->right && rect->top >= src.access->bounds->top &&
                          rect->bottom <= src.access->bounds->bottom;
  std::vector<uint8_t> work, in, keep, coverage;
  try {
    work.resize(rowBytes), in.resize(rowBytes), keep.resize(rowBytes);
    coverage.assign((size_t)width, 255);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }

  LoopBracket bracket(s, src.caption, rect->bottom - rect->top + 1, src.openStep);
  int rc = ZE_OK;
  RowPacer pace(s);
  for (int y = rect->top; y <= rect->bottom && rc == ZE_OK; y++) {
    if (pace.Cancelled()) {
      rc = ZE_CANCELLED;
      break;
    }
    // The earlier row first: reading the image's row may save it into the step it comes from.
    if (earlier && (rc = EarlierRow(s, src, work.data(), rect, y)) != ZE_OK) break;
    if ((rc = s.read(window, in.data(), rect->left, rect->right, y, s.readFlags)) != ZE_OK) break;
    if (s.maskMode == MASK_USE) keep = in;
    if ((rc = CoverageRow(s, coverage.data(), rect, y)) != ZE_OK) break;
    if (earlier) {
      // Copied whole, the earlier row keeps its own alpha.
      if (!skip) TransferRowAlpha(work.data(), coverage.data(), width, 1, pb);
    } else if (byAlpha) {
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
      src.access->sourceRow = handSource ? in.data() : nullptr, src.access->sourceY = y;
      if ((rc = src.row(window, src.access, work.data(), rect->left, rect->right, y, s.readFlags)) != ZE_OK) break;
      src.access->flags &= ~AccessFirstRow;
      if (hls && s.maskMode != MASK_BUILD) ConvertRowToHLS(work.data(), width);
    }
    if (s.maskMode != MASK_BUILD && !earlier) {
      if (noisy) NoiseRow(work.data(), work.data(), width, noise, (uint32_t)rand(), pb);
      if (hls) CombineRowsHLS(work.data(), in.data(), width, hlsKeep);
      CalculateRow(work.data(), in.data(), width, pb, s.calc);
    }
    uint8_t *from = work.data(), *dst = in.data();
    if (s.maskMode == MASK_USE) {
      if (!byAlpha) {
        if (under)
          MultiplyRowAlpha(in.data(), work.data(), width, s.maskPlace == MASK_OUTSIDE, pb);
        else
          CopyPixelAlpha(in.data(), work.data(), width, s.maskPlace == MASK_OUTSIDE, pb);
      }
      BlendRowByAlpha(work.data(), in.data(), width, lock, nullptr, pb);
      if (byAlpha) TransferRowAlpha(in.data(), coverage.data(), width, 1, pb);
      from = in.data(), dst = keep.data();
    }
    if (skip)
      dst = from;
    else if (byAlpha)
      BlendRowByAlpha(from, dst, width, lock, table, pb);
    else
      BlendRowMaskedPlanes(from, dst, coverage.data(), width, lock, table, pb);
    if ((rc = s.write(window, dst, rect->left, rect->right, y, s.writeFlags)) != ZE_OK) break;
    pace.Row();
  }
  // The earlier image's rows stay as far as they came: the step they came from may be the one to roll back from.
  if (rc == ZE_CANCELLED && !s.band && !s.buffer && !earlier) RollBackRows(window, rect, rect->bottom);
  return rc;
}

int ApplyColorInLasso(HWND window, const PixelRect *rect, uint32_t flags, const PixelRect *coverageRect) {
  (void)coverageRect;
  ApplySetup s;
  if (!Settle(s, window, rect, flags)) return ZE_OK;
  std::vector<uint8_t> colour;
  try {
    colour.resize((size_t)s.width * (size_t)s.pb);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  uint8_t pixel[8];
  PrimaryColourPixel(s.r, s.pb, pixel);
  for (int x = 0; x < s.width; x++) memcpy(&colour[(size_t)x * s.pb], pixel, (size_t)s.pb);
  RowSource src = {RowSource::Colour, colour.data(), nullptr, nullptr, "Applying Color,", true};
  return RunRows(s, rect, src);
}

int ApplyEffectRows(HWND window, const PixelRect *rect, uint32_t flags, const EffectRun &run,
                    const ApplyBuffer *buffer) {
  ApplySetup s;
  if (!Settle(s, window, rect, flags)) return ZE_OK;
  if (buffer) SettleBuffer(s, *buffer);
  // An effect placed under the image is composed beneath its pixels, as a
  // mask outside them would: for this call only, the image's mode stays.
  if (run.access & AccessUnderPlacement) s.maskMode = MASK_USE, s.maskPlace = MASK_OUTSIDE;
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
  RowSource src = {RowSource::Effect, nullptr, run.row, &access, run.caption, true};
  return RunRows(s, rect, src);
}

int ApplyUndoInLasso(HWND window, const PixelRect *rect, uint32_t flags, const PixelRect *coverageRect) {
  (void)coverageRect;
  ApplySetup s;
  if (!Settle(s, window, rect, flags)) return ZE_OK;
  s.maskMode = MASK_OFF;
  // The step to read from: the one holding the image before the last edit.
  // A new step is opened (for this apply's own undo) only when the ring holds
  // more than one; the read then goes one back.
  RowSource src = {RowSource::Earlier, nullptr, nullptr, nullptr, "Applying Undo,", UndoStepsHeld(s.r) > 1};
  return RunRows(s, rect, src);
}
