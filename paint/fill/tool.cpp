// The fill tools and the magic tool: a click floods the area around the
// pixel clicked, as a task on the image's window. A colour fill writes into
// the image at once; an effect fill marks the fill overlay, a 1-bit mask the
// size of the image, which Apply Tool applies the effect through (coverage
// source 2 of the effect engine) and Esc discards.
#include "paint/paint.h"
#include "paint/fill/flood.h"
#include "paint/rowkernels.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/commands/commandprocs.h"
#include "core/commands/notavailable.h"
#include "core/display/screencache.h"
#include "core/display/view.h"
#include "core/memory/imagemem.h"
#include "core/memory/undo.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/windows/imagewin.h"
#include "effects/effects.h"
#include "formats/plugins/plugins.h"
#include "panels/panels.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// Flag bits of the record.
enum : uint32_t {
  FF_FILLED = 0x01,    // something is filled
  FF_OVERLAY = 0x02,   // the fill marks the overlay (an effect, or a delayed magic mask)
  FF_SUBTRACT = 0x04,  // the click removes from the overlay
  FF_PICK = 0x08,      // the next click picks the border colour
  FF_UNDO = 0x10,      // begin an undo edit at the next click
  FF_DELAYAA = 0x20,   // the anti-alias waits for Apply Tool
};

// The BrushUndoMode bits the fills read.
enum : int32_t { UNDO_EVERYCLICKS = 1, UNDO_NEWWINDOW = 2, UNDO_NEWTOOL = 4 };

struct FillToolRecord {
  uint32_t kind;  // 2501 seed, 2502 border, 2503 smart
  int32_t firstColumn, firstRow, lastColumn, lastRow;
  uint32_t width, height;
  uint8_t target[8];  // seed colour or border colour; the last used byte is alpha
  uint32_t alpha;     // written into the alpha byte of filled pixels
  uint32_t flags;     // FF_*
  uint32_t bytesPerPixel;
  uint32_t rowFlags;  // image row reads
  uint32_t noise;
  uint32_t blendFlags;
  int32_t minX, minY, maxX, maxY;  // what is marked; empty when minX > maxX
  RowStore visited;                // the pixels the current click filled
  uint8_t *imageRow, *visitedRow, *colourRow, *workRow;
  RowStore overlay;  // the fill overlay
  uint8_t *overlayRow;
  // The image's alpha as it was before the overlay's first click, one byte a
  // pixel, kept row by row as the overlay's work first writes a row: grow,
  // shrink and the mask build merge with it, whatever undo steps the clicks began.
  RowStore baseAlpha;
  uint8_t *baseRow;      // a whole image row
  int32_t maskBytes;     // bytes of a mask row
  int32_t clicksToUndo;  // clicks left before the next undo edit
  int32_t seedX, seedY;  // the click the running flood started from
};

namespace {

int CurrentTool() { return ThreadOptions().words[OB_TOOL]; }
bool MagicTool() { return CurrentTool() == CMD_ToolsMagic; }
// The magic tool always builds the mask, whatever mode the image was opened in.
bool Building(const ImageRecord *r) { return r->MaskMode == MASK_BUILD || MagicTool(); }

int s_fillKind = CMD_FillsSeed;

const char *ImageName(const ImageRecord *r) { return r && r->FileName[0] ? r->FileName : nullptr; }

// ---- The masks: row stores of one bit a pixel (the base alpha: one byte) in
// the image spill file. A row never written reads as zeros.

void BlankMask(RowStore &s) {
  Locked<CritSec> lock(g_imageMemoryLock);
  FreeRowStoreBands(&s);
  if (s.RowFlags) memset(s.RowFlags, RF_BLANK, (size_t)s.Height);
}

int BindMask(RowStore &s, ImageRecord *r, int rowBytes) {
  if (CheckRowStoreGeometry(rowBytes, r->Height, 1, g_VMBlockSize > 0 ? g_VMBlockSize : 262144, nullptr, nullptr) !=
      ZE_OK)
    return ZE_NOMEM;
  Locked<CritSec> lock(g_imageMemoryLock);
  if (AllocRowStoreTables(&s, rowBytes, r->Height, 1, &ImageSpillFile(), RS_OTHER, r) != ZE_OK) return ZE_NOMEM;
  memset(s.RowFlags, RF_BLANK, (size_t)s.Height);
  return ZE_OK;
}

void FreeMask(RowStore &s) {
  Locked<CritSec> lock(g_imageMemoryLock);
  if (!s.RowFlags && !s.Bands) return;
  FreeRowStoreBands(&s);
  FreeRowStoreTables(&s);
}

// Bytes b0..b1 of mask row y into row + b0 (b1 < 0: the whole row).
int ReadMask(HWND window, RowStore &s, uint8_t *row, int y, int b0 = 0, int b1 = -1) {
  if (b1 < 0) b1 = s.Width - 1;
  Locked<CritSec> lock(g_imageMemoryLock);
  if (s.RowFlags[y] & RF_BLANK) {
    memset(row + b0, 0, (size_t)(b1 - b0 + 1));
    return ZE_OK;
  }
  return GetRowStoreRows(window, &s, row + b0, b0, b1, y, 0);
}

int WriteMask(HWND window, RowStore &s, const uint8_t *row, int x0, int x1, int y) {
  return PutRowStoreSpan(window, &s, row + (x0 >> 3), x0 >> 3, x1 >> 3, y);
}

inline bool BitSet(const uint8_t *bits, int x) { return (bits[x >> 3] & (0x80u >> (x & 7))) != 0; }

void SetBits(uint8_t *bits, int x0, int x1, bool on) {
  for (int x = x0; x <= x1; x++) {
    const uint8_t bit = (uint8_t)(0x80u >> (x & 7));
    bits[x >> 3] = on ? (uint8_t)(bits[x >> 3] | bit) : (uint8_t)(bits[x >> 3] & ~bit);
  }
}

// Columns x0..x0 + n - 1 of a bit row as bytes `stride` apart: on where
// set, else 0 (or left as they are, with keepClear).
void ExpandBits(const uint8_t *bits, int x0, int n, uint8_t *out, uint8_t on, int stride = 1, bool keepClear = false) {
  for (int i = 0; i < n; i++)
    if (BitSet(bits, x0 + i))
      out[(size_t)i * stride] = on;
    else if (!keepClear)
      out[(size_t)i * stride] = 0;
}
// Bytes (non-zero: set) into columns x0..x0 + n - 1 of a bit row.
void PackBits(const uint8_t *bytes, int x0, int n, uint8_t *bits) {
  for (int i = 0; i < n; i++) SetBits(bits, x0 + i, x0 + i, bytes[i] != 0);
}

// ---- The record

void EmptyBox(FillToolRecord *f) {
  f->minX = f->lastColumn, f->minY = f->lastRow, f->maxX = f->firstColumn, f->maxY = f->firstRow;
}
bool BoxEmpty(const FillToolRecord *f) { return !(f->flags & FF_FILLED) || f->minX > f->maxX || f->minY > f->maxY; }

void FreeRecord(ImageRecord *r) {
  FillToolRecord *f = r ? r->FillRecord : nullptr;
  if (!f) return;
  r->FillRecord = nullptr;
  FreeMask(f->visited);
  FreeMask(f->overlay);
  FreeMask(f->baseAlpha);
  free(f->imageRow), free(f->visitedRow), free(f->colourRow), free(f->workRow), free(f->overlayRow);
  free(f->baseRow);
  free(f);
}

FillToolRecord *MakeRecord(ImageRecord *r) {
  FillToolRecord *f = (FillToolRecord *)calloc(1, sizeof(FillToolRecord));
  if (!f) return nullptr;
  const int pb = r->PixelBytes > 0 ? r->PixelBytes : 4;
  f->firstColumn = 0, f->firstRow = 0, f->lastColumn = r->Width - 1, f->lastRow = r->Height - 1;
  f->width = (uint32_t)r->Width, f->height = (uint32_t)r->Height;
  f->bytesPerPixel = (uint32_t)pb;
  f->maskBytes = (r->Width + 7) / 8;
  const size_t pixels = (size_t)r->Width * (size_t)pb;
  f->imageRow = (uint8_t *)malloc(pixels);
  f->colourRow = (uint8_t *)malloc(pixels);
  f->workRow = (uint8_t *)malloc(pixels);
  f->baseRow = (uint8_t *)malloc(pixels);
  f->visitedRow = (uint8_t *)calloc((size_t)f->maskBytes + 1, 1);
  f->overlayRow = (uint8_t *)calloc((size_t)f->maskBytes + 1, 1);
  r->FillRecord = f;
  if (!f->imageRow || !f->colourRow || !f->workRow || !f->baseRow || !f->visitedRow || !f->overlayRow ||
      BindMask(f->visited, r, f->maskBytes) != ZE_OK || BindMask(f->overlay, r, f->maskBytes) != ZE_OK ||
      BindMask(f->baseAlpha, r, r->Width) != ZE_OK) {
    FreeRecord(r);
    return nullptr;
  }
  return f;
}

// The colour a colour fill lays, its blend flags, and its alpha.
void TakeColour(ImageRecord *r, FillToolRecord *f) {
  f->flags &= ~(FF_OVERLAY | FF_DELAYAA);
  int32_t amounts[4];
  f->noise = ImageNoiseAmounts(r, amounts) ? 1 : 0;
  f->blendFlags = TakePaintColour(r, (int)f->bytesPerPixel, Building(r), f->colourRow, (int)f->width);
}

void TakeOpacity(FillToolRecord *f) { f->alpha = (uint32_t)(ThreadOptions().words[OB_TRANSPARENCY] & 255); }

bool ColourFill() {
  return ThreadOptions().words[OB_APPLYMODE] == CMD_ApplyColor || !ThreadOptions().words[OB_APPLYMODE];
}

int SetUp(HWND pane, ImageRecord *r) {
  FillToolRecord *f = r->FillRecord;
  if (!f && !(f = MakeRecord(r))) {
    ErrorBox(pane, nullptr, MB_OK | MB_ICONSTOP, "%s", "Unable to Allocate Memory for Fill Tool");
    return ZE_NOMEM;
  }
  f->flags &= ~(FF_FILLED | FF_OVERLAY | FF_SUBTRACT | FF_PICK | FF_DELAYAA);
  f->noise = 0, f->blendFlags = 0;
  EmptyBox(f);
  if (ColourFill()) {
    TakeColour(r, f);
    TakeOpacity(f);
  } else {
    const int pb = (int)f->bytesPerPixel;
    uint8_t pixel[8] = {};
    const ColorSwatch &c = g_FillOverlayColor;
    if (pb == 5)
      pixel[0] = c.yellow, pixel[1] = c.magenta, pixel[2] = c.cyan, pixel[3] = c.black;
    else
      pixel[0] = c.blue, pixel[1] = c.green, pixel[2] = c.red;
    for (uint32_t x = 0; x < f->width; x++) memcpy(f->colourRow + (size_t)x * pb, pixel, (size_t)pb);
    f->alpha = (uint32_t)(g_FillOverlayTrans & 255);
    f->flags |= FF_OVERLAY;
  }
  f->kind = MagicTool() ? CMD_FillsSmart : (uint32_t)s_fillKind;
  if (f->kind == CMD_FillsBorder && !MagicTool()) f->flags |= FF_PICK;
  BlankMask(f->visited);
  BlankMask(f->overlay);
  BlankMask(f->baseAlpha);
  if ((g_BrushUndoMode & UNDO_NEWWINDOW) || ((g_BrushUndoMode & UNDO_NEWTOOL) && pane)) f->flags |= FF_UNDO;
  f->clicksToUndo = 1;
  return ZE_OK;
}

void ResetOverlay(ImageRecord *r) {
  FillToolRecord *f = r ? r->FillRecord : nullptr;
  if (!f) return;
  EmptyBox(f);
  BlankMask(f->overlay);
  BlankMask(f->baseAlpha);
  f->flags &= ~FF_FILLED;
  if (MagicTool()) f->flags &= ~(FF_OVERLAY | FF_DELAYAA);
}

// ---- Grow, shrink, anti-alias and the alpha mask, from the overlay

// Row y's alpha into the base store unless it holds the row already: called
// before the overlay's work first changes the row.
int KeepBaseAlpha(HWND pane, FillToolRecord *f, int y) {
  {
    Locked<CritSec> lock(g_imageMemoryLock);
    if (!(f->baseAlpha.RowFlags[y] & RF_BLANK)) return ZE_OK;
  }
  const int pb = (int)f->bytesPerPixel, w = (int)f->width;
  const int rc = GetImageRows(pane, f->baseRow, 0, w - 1, y, f->rowFlags);
  if (rc != ZE_OK) return rc;
  for (int i = 0; i < w; i++) f->baseRow[i] = f->baseRow[(size_t)i * pb + pb - 1];
  return PutRowStoreSpan(pane, &f->baseAlpha, f->baseRow, 0, w - 1, y);
}

// Rows of the image's alpha rebuilt from the overlay over columns x0..x1: the
// fill's alpha where the overlay is set (or smoothed from it), merged with
// the alpha the rows had before the overlay's first click.
struct MaskRows {
  HWND pane;
  ImageRecord *r;
  FillToolRecord *f;
  int x0, x1;
  unsigned writeFlags;
  std::vector<uint8_t> bits, ring[3], out, earlier, base;
};

int MakeMaskRows(MaskRows &m, HWND pane, ImageRecord *r, FillToolRecord *f, int x0, int x1) {
  m.pane = pane, m.r = r, m.f = f, m.x0 = x0, m.x1 = x1;
  unsigned readFlags = 0;
  m.writeFlags = 0;
  ApplyIoFlags(&readFlags, &m.writeFlags);
  try {
    m.bits.resize((size_t)f->maskBytes + 1);
    for (auto &k : m.ring) k.resize((size_t)f->width + 2);
    m.out.resize((size_t)f->width + 2);
    m.earlier.resize((size_t)(x1 - x0 + 1) * f->bytesPerPixel);
    m.base.resize((size_t)f->width);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  return ZE_OK;
}

// Row y of the image over columns x0..x1 with the alpha alpha[i] for column
// x0 + i (alpha null: the fill's alpha where the overlay is set, else 0),
// merged with the base alpha.
int WriteMaskRow(MaskRows &m, const uint8_t *alpha, int y) {
  FillToolRecord *f = m.f;
  const int pb = (int)f->bytesPerPixel, n = m.x1 - m.x0 + 1;
  int rc = KeepBaseAlpha(m.pane, f, y);
  if (rc == ZE_OK) rc = ReadMask(m.pane, f->baseAlpha, m.base.data(), y, m.x0, m.x1);
  if (rc == ZE_OK) rc = GetImageRows(m.pane, f->imageRow, m.x0, m.x1, y, f->rowFlags);
  if (rc == ZE_OK && !alpha) rc = GetFillAlphaRow(m.pane, f->imageRow, m.x0, m.x1, y);
  if (rc != ZE_OK) return rc;
  for (int i = 0; i < n; i++) {
    m.earlier[(size_t)i * pb + pb - 1] = m.base[(size_t)(m.x0 + i)];
    if (alpha) f->imageRow[(size_t)i * pb + pb - 1] = alpha[i];
  }
  UnionRowAlpha(m.earlier.data(), f->imageRow, n, pb);
  return PutImageRows(m.pane, f->imageRow, m.x0, m.x1, y, m.writeFlags);
}

// Overlay row y as one byte a column (on where set) at out + 1, with one
// byte each side: outside the area 0, or with edge the edge's byte repeated
// (rows clamped). The ring rows of grow, shrink and the anti-alias.
int RingRow(MaskRows &m, uint8_t *out, int y, uint8_t on, bool edge) {
  FillToolRecord *f = m.f;
  const int w = (int)f->width;
  if (edge) y = std::clamp(y, f->firstRow, f->lastRow);
  if (y < f->firstRow || y > f->lastRow) {
    memset(out, 0, (size_t)w + 2);
    return ZE_OK;
  }
  const int rc = ReadMask(m.pane, f->overlay, m.bits.data(), y);
  if (rc != ZE_OK) return rc;
  ExpandBits(m.bits.data(), 0, w, out + 1, on);
  out[0] = edge ? out[1] : 0;
  out[w + 1] = edge ? out[w] : 0;
  return ZE_OK;
}

// The image's alpha from the overlay smoothed by the 1 2 1 kernel over the
// bounding box grown by one pixel.
int AntiAlias(HWND pane, ImageRecord *r, FillToolRecord *f) {
  if (BoxEmpty(f)) return ZE_OK;
  const int x0 = std::max(f->minX - 1, f->firstColumn), x1 = std::min(f->maxX + 1, f->lastColumn);
  const int y0 = std::max(f->minY - 1, f->firstRow), y1 = std::min(f->maxY + 1, f->lastRow);
  MaskRows m;
  int rc = MakeMaskRows(m, pane, r, f, x0, x1);
  if (rc != ZE_OK) return rc;
  StatusPrintf(pane, "%s %s", "Anti-aliasing...", kEscText);
  EscapePoll escape;
  const uint8_t alpha = (uint8_t)f->alpha;
  uint8_t *below = m.ring[0].data(), *row = m.ring[1].data(), *above = m.ring[2].data();
  if ((rc = RingRow(m, below, y0 - 1, alpha, true)) == ZE_OK) rc = RingRow(m, row, y0, alpha, true);
  for (int y = y0; rc == ZE_OK && y <= y1; y++) {
    if (escape()) {
      rc = ZE_CANCELLED;
      break;
    }
    if ((rc = RingRow(m, above, y + 1, alpha, true)) != ZE_OK) break;
    SmoothAlphaRow(above + 1 + x0, row + 1 + x0, below + 1 + x0, m.out.data(), x1 - x0 + 1);
    rc = WriteMaskRow(m, m.out.data(), y);
    std::swap(below, row), std::swap(row, above);
  }
  StatusPrintf(pane, "%s", "");
  return rc;
}

// The image's alpha from the overlay as it stands, over the bounding box.
int BuildAlphaMask(HWND pane, ImageRecord *r, FillToolRecord *f) {
  if (BoxEmpty(f)) return ZE_OK;
  MaskRows m;
  int rc = MakeMaskRows(m, pane, r, f, f->minX, f->maxX);
  if (rc != ZE_OK) return rc;
  StatusPrintf(pane, "%s %s", "Building alpha mask...", kEscText);
  EscapePoll escape;
  for (int y = f->minY; rc == ZE_OK && y <= f->maxY; y++) {
    if (escape()) {
      rc = ZE_CANCELLED;
      break;
    }
    rc = WriteMaskRow(m, nullptr, y);
  }
  StatusPrintf(pane, "%s", "");
  return rc;
}

// The overlay grown (any neighbour set) or shrunk (all nine set) by one pixel.
int GrowShrink(HWND pane, ImageRecord *r, FillToolRecord *f, bool grow) {
  if (BoxEmpty(f)) return ZE_OK;
  const int d = grow ? 1 : 0;
  const int x0 = std::max(f->minX - d, f->firstColumn), x1 = std::min(f->maxX + d, f->lastColumn);
  const int y0 = std::max(f->minY - d, f->firstRow), y1 = std::min(f->maxY + d, f->lastRow);
  MaskRows m;
  int rc = MakeMaskRows(m, pane, r, f, x0, x1);
  if (rc != ZE_OK) return rc;
  StatusPrintf(pane, "%s %s", grow ? "Growing fill..." : "Shrinking fill...", kEscText);
  EscapePoll escape;
  const int n = x1 - x0 + 1;
  uint8_t *below = m.ring[0].data(), *row = m.ring[1].data(), *above = m.ring[2].data();
  if ((rc = RingRow(m, below, y0 - 1, 1, false)) == ZE_OK) rc = RingRow(m, row, y0, 1, false);
  for (int y = y0; rc == ZE_OK && y <= y1; y++) {
    if (escape()) {
      rc = ZE_CANCELLED;
      break;
    }
    if ((rc = RingRow(m, above, y + 1, 1, false)) != ZE_OK) break;
    GrowShrinkRow(above + 1 + x0, row + 1 + x0, below + 1 + x0, m.out.data(), n, grow);
    // The row's bits outside the box stay as they are.
    PackBits(row + 1, 0, (int)f->width, m.bits.data());
    PackBits(m.out.data(), x0, n, m.bits.data());
    if ((rc = WriteMask(pane, f->overlay, m.bits.data(), 0, (int)f->width - 1, y)) != ZE_OK) break;
    if (grow)
      for (int i = 0; i < n; i++)
        if (m.out[(size_t)i]) {
          f->minX = std::min(f->minX, x0 + i), f->maxX = std::max(f->maxX, x0 + i);
          f->minY = std::min(f->minY, y), f->maxY = std::max(f->maxY, y);
        }
    std::swap(below, row), std::swap(row, above);
  }
  StatusPrintf(pane, "%s", "");
  if (rc != ZE_OK) return rc;
  return g_AntiAliasMagicTool ? StartFillAntiAlias(pane, 0) : BuildAlphaMask(pane, r, f);
}

int FillTaskWorker(TaskRecord *t) {
  HWND pane = t->Window;
  ImageRecord *r = WindowRecord(pane);
  FillToolRecord *f = r ? r->FillRecord : nullptr;
  if (!f || !(f->flags & FF_FILLED)) return ZE_OK;
  UpdateScreenCache(r, SCU_BEGIN | SCU_FLUSHEVERY, nullptr, r->Cache ? g_VICacheRows : 1);
  const int rc =
      t->Mode == CMD_EditApplyTool ? AntiAlias(pane, r, f) : GrowShrink(pane, r, f, t->Mode == CMD_MagicGrow);
  UpdateScreenCache(r, SCU_END, nullptr, 0);
  if (rc != ZE_OK && rc != ZE_REPORTED) ReportError(rc, ImageName(r));
  return rc == ZE_OK ? ZE_OK : ZE_REPORTED;
}

void FillTaskDone(TaskRecord *t) {
  HWND pane = t->Window;
  ImageRecord *r = IsWindow(pane) ? WindowRecord(pane) : nullptr;
  if (r && r->FillRecord && t->Mode == CMD_EditApplyTool) r->FillRecord->flags &= ~(FF_OVERLAY | FF_DELAYAA);
  PlayWarningSound();
  MemFree(t);
}

// A task of the fill on the image's window: ZE_OK, or ZE_REPORTED.
int StartFillWorker(HWND pane, ImageRecord *r, TaskWorkerProc worker, void (*finish)(TaskRecord *), int command) {
  TaskRecord *t = NewTaskRecord(pane, r, worker, finish, command, nullptr, ImageName(r));
  if (!t) return ZE_REPORTED;
  t->Mode = command;
  return StartTaskRecord(t, ImageName(r));
}

// ---- The flood's binding to the image rows and the masks
//
// The flood runs in two passes. The first floods the visited mask alone (the
// open kind): the first time the flood reaches columns of a row, their pixels
// are read once and those failing the test marked visited, so a maze that
// crosses every row thousands of times reads the picture about once and
// then pages only one bit a pixel. The second goes down the rows the flood
// reached, each once, and fills the spans reached (visited, and passing the
// test) into the image and the overlay.

struct FloodBinding {
  HWND pane = nullptr;
  ImageRecord *r = nullptr;
  FillToolRecord *f = nullptr;
  FloodTest test = {};  // the fill's test, on the pixels
  int hls = 0;
  uint32_t hlsKeep = 0;
  int32_t noise[4] = {};
  int calc = CALC_NORMAL;
  unsigned writeFlags = 0;
  EscapePoll escape;
  // The row in the record's buffers, its columns loaded on 8-column bounds
  // so that its mask bytes are whole, and those changed since: the visited
  // bytes (first pass) or the pixels and overlay bits (second pass). Each
  // goes back in one write when another row is loaded.
  int y = -1, lo = 0, hi = -1, dirtyLo = 0, dirtyHi = -1;
  // Per row: the columns whose failing pixels are marked visited (one run,
  // on 8-column bounds, grown as the flood reaches further), and the first
  // and last column the flood reached.
  std::vector<int32_t> markedLo, markedHi, reachedLo, reachedHi;
  std::vector<uint8_t> outside;  // the second pass's row of failing pixels, one bit each
  bool overlay = false;          // the overlay is kept (an effect fill, the magic tool)
  int cacheRows = 1;             // the screen cache's rows while the flood writes
  DWORD shown = 0;               // when the rows filled were last shown
};

// The rows filled are shown this often: a show every few dozen rows would be
// much of the time of a picture of short spans.
enum { kFloodShowMs = 100 };

int MakeBinding(FloodBinding &b) {
  FillToolRecord *f = b.f;
  const size_t h = (size_t)f->height;
  try {
    b.markedLo.assign(h, 0), b.markedHi.assign(h, -1);
    b.reachedLo.assign(h, INT32_MAX), b.reachedHi.assign(h, -1);
    b.outside.assign((size_t)f->maskBytes + 1, 0);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  return ZE_OK;
}

// ---- The first pass: the visited mask

int StoreVisited(FloodBinding &b) {
  if (b.y < 0 || b.dirtyLo > b.dirtyHi) return ZE_OK;
  const int x0 = b.dirtyLo, x1 = b.dirtyHi;
  b.dirtyLo = 0, b.dirtyHi = -1;
  return WriteMask(b.pane, b.f->visited, b.f->visitedRow, x0, x1, b.y);
}

void Dirty(FloodBinding &b, int x0, int x1) {
  b.dirtyLo = b.dirtyLo > b.dirtyHi ? x0 : std::min(b.dirtyLo, x0), b.dirtyHi = std::max(b.dirtyHi, x1);
}

// Columns x0..x1 of the current row, none marked yet: their visited bits are
// the pixels failing the test. Read without undo capture: only the second
// pass writes, and it reads its rows again.
int MarkColumns(FloodBinding &b, int x0, int x1) {
  FillToolRecord *f = b.f;
  uint8_t *pixels = f->imageRow + (size_t)(x0 - f->firstColumn) * f->bytesPerPixel;
  const int rc = GetImageRows(b.pane, pixels, x0, x1, b.y, f->rowFlags | GR_NOUNDO);
  if (rc != ZE_OK) return rc;
  memset(f->visitedRow + (x0 >> 3), 0, (size_t)((x1 >> 3) - (x0 >> 3) + 1));
  FloodMarkOutside(b.test, pixels, x1 - x0 + 1, f->visitedRow, x0);
  Dirty(b, x0, x1);
  return ZE_OK;
}

// Columns not marked yet are marked in pieces at least this wide, and at
// least as wide as the row's marked run: a flood that creeps along a row, as
// a maze's corridors take it one after another, then reads the row's pixels
// a few times, not once a corridor.
enum { kMarkAtLeast = 512 };

// Columns x0..x1 of the current row into the visited buffer, widened (on
// return) to what was loaded: what is marked read back, the rest marked now.
// x0..x1 meets or touches the marked run.
int LoadVisited(FloodBinding &b, int &x0, int &x1) {
  FillToolRecord *f = b.f;
  int32_t &lo = b.markedLo[(size_t)b.y], &hi = b.markedHi[(size_t)b.y];
  const int step = std::max((int)kMarkAtLeast, lo > hi ? 0 : hi - lo + 1);
  if (lo > hi) {
    x0 = std::max(f->firstColumn, (x0 - step / 2) & ~7), x1 = std::min(f->lastColumn, (x1 + step / 2) | 7);
  } else {
    if (x0 < lo) x0 = std::max(f->firstColumn, std::min(x0, lo - step) & ~7);
    if (x1 > hi) x1 = std::min(f->lastColumn, std::max(x1, hi + step) | 7);
  }
  int rc = ZE_OK;
  if (lo > hi) {
    rc = MarkColumns(b, x0, x1);
  } else {
    const int a = std::max(x0, (int)lo), c = std::min(x1, (int)hi);
    if (a <= c) rc = ReadMask(b.pane, f->visited, f->visitedRow, b.y, a >> 3, c >> 3);
    if (rc == ZE_OK && x0 < lo) rc = MarkColumns(b, x0, lo - 1);
    if (rc == ZE_OK && x1 > hi) rc = MarkColumns(b, hi + 1, x1);
  }
  if (rc == ZE_OK) lo = lo > hi ? x0 : std::min((int)lo, x0), hi = std::max((int)hi, x1);
  return rc;
}

int LoadRow(void *context, int y, int *first, int *last, const uint8_t **pixels, uint8_t **visited) {
  FloodBinding &b = *(FloodBinding *)context;
  FillToolRecord *f = b.f;
  *pixels = nullptr;  // the open kind reads none
  *visited = f->visitedRow;
  int x0 = *first & ~7, x1 = std::min(*last | 7, f->lastColumn);
  int rc = ZE_OK;
  if (y != b.y) {
    if ((rc = StoreVisited(b)) != ZE_OK) return rc;
    b.y = y, b.lo = 0, b.hi = -1;
    // The marked run stays one run: the columns between it and those asked are marked too.
    const int lo = b.markedLo[(size_t)y], hi = b.markedHi[(size_t)y];
    if (lo <= hi) x0 = std::min(x0, hi + 1), x1 = std::max(x1, lo - 1);
    if ((rc = LoadVisited(b, x0, x1)) == ZE_OK)
      b.lo = x0, b.hi = x1;
    else
      b.y = -1, b.dirtyLo = 0, b.dirtyHi = -1;
  } else {
    int a = x0, c = b.lo - 1;
    if (x0 < b.lo && (rc = LoadVisited(b, a, c)) == ZE_OK) b.lo = a;
    a = b.hi + 1, c = x1;
    if (rc == ZE_OK && x1 > b.hi && (rc = LoadVisited(b, a, c)) == ZE_OK) b.hi = c;
  }
  *first = b.lo, *last = b.hi;
  return rc;
}

int Reached(void *context, int x0, int x1, int y) {
  FloodBinding &b = *(FloodBinding *)context;
  int32_t &lo = b.reachedLo[(size_t)y], &hi = b.reachedHi[(size_t)y];
  lo = std::min(lo, (int32_t)x0), hi = std::max(hi, (int32_t)x1);
  Dirty(b, x0, x1);
  return ZE_OK;
}

int Cancelled(void *context) { return ((FloodBinding *)context)->escape() ? ZE_CANCELLED : ZE_OK; }

// ---- The second pass: the pixels and the overlay

// The filled columns of the row in the buffers into the image and the overlay.
int StoreRow(FloodBinding &b) {
  FillToolRecord *f = b.f;
  if (b.y < 0 || b.dirtyLo > b.dirtyHi) return ZE_OK;
  const int x0 = b.dirtyLo, x1 = b.dirtyHi;
  b.dirtyLo = 0, b.dirtyHi = -1;
  const bool showOnly = (f->flags & FF_OVERLAY) || (MagicTool() && g_AntiAliasMagicTool);
  const uint8_t *image = f->imageRow + (size_t)(x0 - f->firstColumn) * f->bytesPerPixel;
  // The magic tool's mask: the row's alpha before the overlay's first click is kept first.
  int rc = b.overlay && !showOnly && Building(b.r) ? KeepBaseAlpha(b.pane, f, b.y) : ZE_OK;
  if (rc == ZE_OK) rc = PutImageRows(b.pane, image, x0, x1, b.y, b.writeFlags | (showOnly ? PR_SHOWONLY : 0u));
  if (rc == ZE_OK && b.overlay) rc = WriteMask(b.pane, f->overlay, f->overlayRow, x0, x1, b.y);
  return rc;
}

// Columns x0..x1 of row y filled where reach (a bit a column) is set; the
// others stay as they are. One pass over the row however many spans it has.
int FillReach(FloodBinding &b, int x0, int x1, int y, const uint8_t *reach) {
  FillToolRecord *f = b.f;
  ImageRecord *r = b.r;
  const int pb = (int)f->bytesPerPixel, n = x1 - x0 + 1;
  const bool overlay = f->flags & FF_OVERLAY;
  const bool subtract = f->flags & FF_SUBTRACT;
  const bool build = Building(r);
  const bool smoothLater = MagicTool() && g_AntiAliasMagicTool;
  uint8_t *image = f->imageRow + (size_t)(x0 - f->firstColumn) * pb;
  uint8_t *work = f->workRow;
  memcpy(work, f->colourRow, (size_t)n * pb);
  int rc = ZE_OK;
  if (r->Link && !overlay && (rc = GetLinkedSourceRow(b.pane, work, x0, x1, y, 0)) != ZE_OK) return rc;
  if (r->MaskMode == MASK_USE && !overlay && !build)
    CopyPixelAlpha(image, work, n, r->MaskPlace == MASK_OUTSIDE, pb);
  else
    SetRowAlpha(work, n, smoothLater && subtract ? 0 : (int)f->alpha, pb);
  if (!build && !overlay) {
    if (f->noise) NoiseRow(work, work, n, b.noise, (uint32_t)rand(), pb);
    if (b.hls) CombineRowsHLS(work, image, n, b.hlsKeep);
    CalculateRow(work, image, n, pb, b.calc);
  }
  // Alpha 0 leaves a pixel as it is: the columns between the spans.
  for (int i = 0; i < n; i++)
    if (!BitSet(reach, x0 + i)) work[(size_t)i * pb + pb - 1] = 0;
  // Removing from the overlay shows the image's own pixels again.
  if (!(overlay && subtract)) BlendRowByAlpha(work, image, n, f->blendFlags, nullptr, pb);
  Dirty(b, x0, x1);
  if (x0 < f->minX) f->minX = x0;
  if (x1 > f->maxX) f->maxX = x1;
  if (y < f->minY) f->minY = y;
  if (y > f->maxY) f->maxY = y;
  for (int k = x0 >> 3; k <= x1 >> 3; k++)
    f->overlayRow[k] = subtract ? (uint8_t)(f->overlayRow[k] & ~reach[k]) : (uint8_t)(f->overlayRow[k] | reach[k]);
  f->flags |= FF_FILLED;
  return ZE_OK;
}

// Row y filled where the flood reached: its visited columns whose pixels pass the test.
int FillReachedRow(FloodBinding &b, int y) {
  FillToolRecord *f = b.f;
  const int x0 = b.reachedLo[(size_t)y] & ~7, x1 = std::min(b.reachedHi[(size_t)y] | 7, f->lastColumn);
  const int b0 = x0 >> 3, b1 = x1 >> 3;
  b.y = y, b.lo = x0, b.hi = x1;
  uint8_t *pixels = f->imageRow + (size_t)(x0 - f->firstColumn) * f->bytesPerPixel;
  int rc = GetImageRows(b.pane, pixels, x0, x1, y, f->rowFlags);
  if (rc == ZE_OK) rc = ReadMask(b.pane, f->visited, f->visitedRow, y, b0, b1);
  if (rc == ZE_OK && b.overlay) rc = ReadMask(b.pane, f->overlay, f->overlayRow, y, b0, b1);
  if (rc != ZE_OK) {
    b.y = -1;
    return rc;
  }
  uint8_t *reach = b.outside.data();
  memset(reach + b0, 0, (size_t)(b1 - b0 + 1));
  FloodMarkOutside(b.test, pixels, x1 - x0 + 1, reach, x0);
  for (int k = b0; k <= b1; k++) reach[k] = (uint8_t)(f->visitedRow[k] & ~reach[k]);
  rc = FillReach(b, b.reachedLo[(size_t)y], b.reachedHi[(size_t)y], y, reach);
  const int stored = StoreRow(b);
  return rc == ZE_OK ? stored : rc;
}

// The second pass over the rows reached, shown as it goes; Esc ends it
// (cancellable), keeping the rows filled.
int FillReached(FloodBinding &b, bool cancellable) {
  FillToolRecord *f = b.f;
  b.y = -1, b.dirtyLo = 0, b.dirtyHi = -1;
  for (int y = f->firstRow; y <= f->lastRow; y++) {
    if (b.reachedLo[(size_t)y] > b.reachedHi[(size_t)y]) continue;
    int rc = FillReachedRow(b, y);
    if (rc != ZE_OK) return rc;
    const DWORD now = GetTickCount();
    if (now - b.shown >= kFloodShowMs) {
      UpdateScreenCache(b.r, SCU_END, nullptr, 0);
      UpdateScreenCache(b.r, SCU_BEGIN, nullptr, b.cacheRows);
      b.shown = now;
      if (cancellable && b.escape()) return ZE_CANCELLED;
    }
  }
  return ZE_OK;
}

int FloodWorker(TaskRecord *t) {
  HWND pane = t->Window;
  ImageRecord *r = WindowRecord(pane);
  FillToolRecord *f = r ? r->FillRecord : nullptr;
  if (!f) return ZE_OK;
  const int pb = (int)f->bytesPerPixel;
  FloodBinding b;
  b.pane = pane, b.r = r, b.f = f;
  b.test = {(int32_t)f->kind, pb, (int64_t)g_SmartLimit * g_SmartLimit, {}};
  memcpy(b.test.target, f->target, sizeof b.test.target);
  b.hls = r->ColorModel == COLORMODEL_HLS && pb == 4;
  b.hlsKeep = ImagePlaneLocks(r) & 7;
  ImageNoiseAmounts(r, b.noise);
  const OptionBlock &o = ThreadOptions();
  b.calc = o.words[OB_CALCMODE] ? o.words[OB_CALCMODE] : CALC_NORMAL;
  if (r->Link) b.calc = CALC_NORMAL;  // a link lays its source as it is
  unsigned readFlags = 0;
  ApplyIoFlags(&readFlags, &b.writeFlags);
  int rc = MakeBinding(b);
  if (rc != ZE_OK) {
    ReportError(rc, ImageName(r));
    return ZE_REPORTED;
  }
  const FloodTest open{FLOOD_OPEN, pb, 0, {}};
  const FloodIO io{&b, f->firstColumn, f->lastColumn, f->firstRow, f->lastRow, LoadRow, Reached, Cancelled, 0};
  StatusPrintf(pane, "%s %s", "Fill In Progress...", kEscText);
  // A colour fill's overlay is blanked when it ends: only an effect fill and the magic tool keep one.
  b.overlay = (f->flags & FF_OVERLAY) || MagicTool();
  b.shown = GetTickCount();
  b.cacheRows = r->Cache ? g_VICacheRows : 1;
  UpdateScreenCache(r, SCU_BEGIN, nullptr, b.cacheRows);
  rc = FloodFill(open, io, f->seedX, f->seedY);
  // What the flood reached is filled, whatever ended it (Esc, memory).
  int filled = StoreVisited(b);
  if (filled == ZE_OK) filled = FillReached(b, rc == ZE_OK);
  if (rc == ZE_OK) rc = filled;
  if (rc == ZE_OK && MagicTool() && g_AntiAliasMagicTool && !(f->flags & FF_DELAYAA)) rc = StartFillAntiAlias(pane, 0);
  UpdateScreenCache(r, SCU_END, nullptr, 0);
  StatusPrintf(pane, "%s", "");
  if (rc != ZE_OK && rc != ZE_REPORTED) ReportError(rc, ImageName(r));
  return rc == ZE_OK ? ZE_OK : ZE_REPORTED;
}

void FloodDone(TaskRecord *t) {
  HWND pane = t->Window;
  ImageRecord *r = IsWindow(pane) ? WindowRecord(pane) : nullptr;
  FillToolRecord *f = r ? r->FillRecord : nullptr;
  if (f) {
    BlankMask(f->visited);
    if (!(f->flags & FF_OVERLAY) && !MagicTool()) ResetOverlay(r);
    if ((f->flags & (FF_OVERLAY | FF_FILLED)) == (FF_OVERLAY | FF_FILLED)) {
      r->WindowState |= WST_FILLOVERLAY;
      StatusPrintf(pane, "%s",
                   (f->flags & FF_DELAYAA) ? "Click Again or Choose 'Apply Tool' to Anti-alias, <Esc> to Cancel"
                                           : "Fill Again or Choose 'Apply Tool' to Complete Fill, <Esc> to Cancel");
    }
    f->flags &= ~FF_SUBTRACT;
  }
  MemFree(t);
}

// ---- The click, Esc and Enter

void BeginClickUndo(HWND pane, FillToolRecord *f) {
  if (f->flags & (FF_OVERLAY | FF_PICK)) return;
  if (f->flags & FF_UNDO) {
    if (UndoBeginEdit(pane)) f->flags &= ~FF_UNDO;  // 1: a step was begun
    f->clicksToUndo = g_BrushUndoRepeat;
  } else if ((g_BrushUndoMode & UNDO_EVERYCLICKS) && --f->clicksToUndo <= 0) {
    UndoBeginEdit(pane);
    f->clicksToUndo = g_BrushUndoRepeat;
  }
}

int Click(HWND pane, ImageRecord *r, WPARAM keys, POINT at) {
  if (!r->FillRecord && SetUp(pane, r) != ZE_OK) return ZE_REPORTED;
  FillToolRecord *f = r->FillRecord;
  const bool build = Building(r);
  const bool antiAlias = MagicTool() && g_AntiAliasMagicTool;
  if (build) {
    if ((f->flags & FF_OVERLAY) && !(f->flags & FF_DELAYAA) && !MagicTool()) {
      ErrorBox(pane, "Fills", MB_OK | MB_ICONSTOP, "%s",
               "You Cannot Fill With Effects or Ramps\nWhile Mask Build Option On\nChoose Apply Color Instead");
      return ZE_REPORTED;
    }
    if (MagicTool()) {
      if (g_AntiAliasMagicTool && g_AntiAliasDelayApply)
        f->flags |= FF_OVERLAY | FF_DELAYAA;
      else
        f->flags &= ~(FF_OVERLAY | FF_DELAYAA);
    } else {
      f->flags &= ~FF_DELAYAA;
    }
  }
  if (!(f->flags & FF_OVERLAY)) {
    // The colour, opacity and mask as they are now: not every change of them tells the tool.
    TakeColour(r, f);
    TakeOpacity(f);
  }
  BeginClickUndo(pane, f);
  const int pb = (int)f->bytesPerPixel;
  uint8_t pixel[8] = {};
  const int rc = GetImageRows(pane, pixel, (int)at.x, (int)at.x, (int)at.y, f->rowFlags);
  if (rc != ZE_OK) return rc;
  if (f->flags & FF_PICK) {
    memset(f->target, 0, sizeof f->target);
    if (build && pixel[pb - 1])
      f->target[pb - 1] = pixel[pb - 1];
    else
      memcpy(f->target, pixel, (size_t)pb - 1);
    f->flags &= ~FF_PICK;
    return ZE_OK;
  }
  if (f->kind != CMD_FillsBorder) {
    memset(f->target, 0, sizeof f->target);
    memcpy(f->target, pixel, (size_t)pb - 1);
  }
  f->blendFlags &= ~(BLEND_ERASE | BLEND_TOWARD);
  f->flags &= ~FF_SUBTRACT;
  const bool shift = (keys & MK_SHIFT) != 0;
  if (build && !antiAlias) {
    const bool inside = r->MaskPlace != MASK_OUTSIDE;
    f->blendFlags |= (shift ? !inside : inside) ? BLEND_TOWARD : BLEND_ERASE;
    if (shift) f->flags |= FF_SUBTRACT;
  } else if (shift && (antiAlias || (f->flags & FF_OVERLAY))) {
    f->flags |= FF_SUBTRACT;
  }
  return StartFill(pane, (int)at.x, (int)at.y);
}

void RedrawWithoutOverlay(HWND pane, ImageRecord *r) {
  InvalidateScreenCache(r);
  RedrawWindow(pane, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

int Discard(HWND pane, ImageRecord *r) {
  FillToolRecord *f = r->FillRecord;
  if (!f || !(f->flags & FF_OVERLAY)) return 1;
  StatusPrintf(pane, "%s", "");
  r->WindowState &= ~WST_FILLOVERLAY;
  if (f->flags & FF_FILLED) {
    StatusPrintf(pane, "%s", "Removing Fills Overlay...");
    ResetOverlay(r);
    RedrawWithoutOverlay(pane, r);
    StatusPrintf(pane, "%s", "");
  }
  ResetOverlay(r);
  NotifyImageChanged(pane);
  return 0;
}

int Apply(HWND pane, ImageRecord *r) {
  FillToolRecord *f = r->FillRecord;
  if (!f || !GetFloatingState(r)) return 1;
  StatusPrintf(pane, "%s", "");
  r->WindowState &= ~WST_FILLOVERLAY;
  if (BoxEmpty(f)) return 0;
  // The overlay's colour is in the screen cache: the pixels an effect leaves
  // as they are would go on showing it.
  RedrawWithoutOverlay(pane, r);
  if (f->flags & FF_DELAYAA) {
    UndoBeginEdit(pane);
    StartFillAntiAlias(pane, 1);
    return 0;
  }
  const PixelRect box = {f->minX, f->minY, f->maxX, f->maxY};
  const OptionBlock &o = ThreadOptions();
  int command = o.words[OB_APPLYMODE] ? o.words[OB_APPLYMODE] : CMD_ApplyColor;
  const int filter = o.currentFilter ? o.currentFilter->words[FP_COMMAND] : 0;
  if (command == CMD_ApplyEfx && o.words[OB_EFFECT] == CMD_EfxFilter && filter >= 6900 && filter <= 7000) {
    if (!RunPlugin(pane, filter, 2, nullptr, nullptr)) ResetOverlay(r);
    return 0;
  }
  StartLassoApplyRect(pane, &box, CoverageFill, command, 0);
  return 0;
}

}  // namespace

// ---- The interface

int CurrentFillKind() { return s_fillKind; }

int IsFillActive(ImageRecord *r) { return r && r->FillRecord && (r->FillRecord->flags & FF_FILLED) ? 1 : 0; }

int GetFloatingState(ImageRecord *r) {
  if (!r || !r->FillRecord || !(r->WindowState & WST_FILLOVERLAY)) return 0;
  return (r->FillRecord->flags & FF_DELAYAA) ? 2 : 1;
}

void ResetFillOverlay(ImageRecord *r) { ResetOverlay(r); }

namespace {

// Columns x0..x1 of overlay row y into out, `stride` bytes a column: on
// where set, else 0 (or left, with keepClear). Any thread: the display and
// the engine's bands read at once, each through a bit row of its own.
int ReadOverlaySpan(HWND window, uint8_t *out, int x0, int x1, int y, uint8_t on, int stride, bool keepClear) {
  ImageRecord *r = WindowRecord(window);
  FillToolRecord *f = r ? r->FillRecord : nullptr;
  if (!f || y < 0 || y >= (int)f->height) {
    if (!keepClear)
      for (int x = x0; x <= x1; x++) out[(size_t)(x - x0) * stride] = 0;
    return ZE_OK;
  }
  thread_local std::vector<uint8_t> buffer;
  if (buffer.size() < (size_t)f->maskBytes + 1) {
    try {
      buffer.resize((size_t)f->maskBytes + 1);
    } catch (const std::bad_alloc &) {
      return ZE_NOMEM;
    }
  }
  const int rc = ReadMask(window, f->overlay, buffer.data(), y);
  if (rc == ZE_OK) ExpandBits(buffer.data(), x0, x1 - x0 + 1, out, on, stride, keepClear);
  return rc;
}

int PixelBytesOf(HWND window) {
  const ImageRecord *r = WindowRecord(window);
  return r && r->FillRecord ? (int)r->FillRecord->bytesPerPixel : 1;
}

}  // namespace

int GetFillMaskRow(HWND window, uint8_t *row, int x0, int x1, int y) {
  return ReadOverlaySpan(window, row, x0, x1, y, 255, 1, false);
}

int GetFillAlphaRow(HWND window, uint8_t *pixels, int x0, int x1, int y) {
  const ImageRecord *r = WindowRecord(window);
  const int pb = PixelBytesOf(window);
  const uint8_t alpha = r && r->FillRecord ? (uint8_t)r->FillRecord->alpha : 0;
  return ReadOverlaySpan(window, pixels + pb - 1, x0, x1, y, alpha, pb, false);
}

int GetFillOverlayRow(HWND window, uint8_t *pixels, int x0, int x1, int y) {
  const int pb = PixelBytesOf(window);
  // A delayed anti-alias shows the mask the image has beside the area.
  const bool keep = GetFloatingState(WindowRecord(window)) == 2;
  return ReadOverlaySpan(window, pixels + pb - 1, x0, x1, y, 255, pb, keep);
}

void LayFillOverlay(ImageRecord *r, uint8_t *pixels, const uint32_t *columns, int count, int y) {
  FillToolRecord *f = r ? r->FillRecord : nullptr;
  if (!f || !(f->flags & FF_OVERLAY) || y < 0 || y >= (int)f->height || count <= 0) return;
  const int pb = (int)f->bytesPerPixel;
  const uint32_t first = *std::min_element(columns, columns + count);
  const uint32_t last = std::min(*std::max_element(columns, columns + count), f->width - 1);
  if (first > last) return;
  thread_local std::vector<uint8_t> marks, colour;
  try {
    marks.assign((size_t)(last - first + 1) * pb, 0);
    colour.resize((size_t)count * pb);
  } catch (const std::bad_alloc &) {
    return;
  }
  if (GetFillOverlayRow(r->Pane, marks.data(), (int)first, (int)last, y) != ZE_OK) return;
  // The colour the flood showed, at the overlay's alpha where the overlay is set.
  for (int i = 0; i < count; i++) {
    uint8_t *c = colour.data() + (size_t)i * pb;
    memcpy(c, f->colourRow, (size_t)pb);
    const bool set = columns[i] <= last && marks[(size_t)(columns[i] - first) * pb + pb - 1] == 255;
    c[pb - 1] = set ? (uint8_t)f->alpha : 0;
  }
  BlendRowByAlpha(colour.data(), pixels, count, f->blendFlags, nullptr, pb);
}

int GetFillBounds(ImageRecord *r, PixelRect *box) {
  const FillToolRecord *f = r ? r->FillRecord : nullptr;
  if (!f || BoxEmpty(f)) return 0;
  *box = {f->minX, f->minY, f->maxX, f->maxY};
  return 1;
}

int FillCursorTool(const ImageRecord *r, int tool) {
  const bool fills = tool == CMD_ToolsFills || tool == CMD_ToolsMagic;
  return fills && r && r->FillRecord && (r->FillRecord->flags & FF_PICK) ? FILL_BORDERCURSOR : tool;
}

int StartFillTask(HWND pane, int command) {
  ImageRecord *r = WindowRecord(pane);
  if (!r || !r->FillRecord) return ZE_REPORTED;
  return StartFillWorker(pane, r, FillTaskWorker, FillTaskDone, command);
}

int StartFillAntiAlias(HWND pane, int threaded) {
  ImageRecord *r = WindowRecord(pane);
  if (!r || !r->FillRecord) return ZE_REPORTED;
  if (threaded) return StartFillWorker(pane, r, FillTaskWorker, FillTaskDone, CMD_EditApplyTool);
  return AntiAlias(pane, r, r->FillRecord);
}

int StartFill(HWND pane, int x, int y) {
  ImageRecord *r = WindowRecord(pane);
  FillToolRecord *f = r ? r->FillRecord : nullptr;
  if (!f) return ZE_REPORTED;
  f->seedX = x, f->seedY = y;
  return StartFillWorker(pane, r, FloodWorker, FloodDone, CurrentTool());
}

int FillState(HWND pane, int operation) {
  ImageRecord *r = WindowRecord(pane);
  if (!r) return ZE_OK;
  switch (operation) {
    case FILL_UNDONE: return SetUp(pane, r);
    case FILL_OPTIONSCHANGED:
      if (r->FillRecord && ColourFill()) TakeColour(r, r->FillRecord);
      return r->FillRecord && !ColourFill() ? SetUp(pane, r) : ZE_OK;
    case FILL_OPACITY:
      if (r->FillRecord && ColourFill()) TakeOpacity(r->FillRecord);
      return ZE_OK;
    case FILL_END:
      if (r->WindowState & WST_FILLOVERLAY) {
        r->WindowState &= ~WST_FILLOVERLAY;
        RedrawWithoutOverlay(pane, r);
      }
      FreeRecord(r);
      return ZE_OK;
    default: return ZE_OK;
  }
}

int FillToolMouse(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
  ImageRecord *r = WindowRecord(pane);
  if (!r) return 1;
  FillToolRecord *f = r->FillRecord;
  const bool border = !MagicTool() && s_fillKind == CMD_FillsBorder;
  switch (message) {
    case WM_LBUTTONDOWN: {
      POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)}, at;
      if (!WindowToImagePoint(r, &p, &at) || at.x < 0 || at.y < 0 || at.x >= r->Width || at.y >= r->Height) return 0;
      Click(pane, r, wParam, at);
      return 0;
    }
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
      if (border && (f || SetUp(pane, r) == ZE_OK)) r->FillRecord->flags |= FF_PICK;
      return 0;
    case WM_KEYUP:
      if (wParam != VK_ESCAPE) return 1;
      return Discard(pane, r);
    case WM_CHAR:
      if (wParam == VK_RETURN) return Apply(pane, r);
      if (wParam == ' ' && border && (f || SetUp(pane, r) == ZE_OK)) {
        r->FillRecord->flags |= FF_PICK;
        return 0;
      }
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == CMD_EditCancel) return Discard(pane, r);
      if (LOWORD(wParam) == CMD_EditApplyTool) return Apply(pane, r);
      return 1;
    case WM_SETFOCUS:
      if (f && (g_BrushUndoMode & UNDO_NEWWINDOW)) f->flags |= FF_UNDO;
      return 1;
    case UM_TOOLACTIVATE:
      if (f) f->flags |= FF_UNDO;
      return 0;
    default: return 1;
  }
}

// The fill tools' commands: the tools and the kinds.
int FillCommand(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  switch (c.command) {
    case CMD_MagicGrow:
    case CMD_MagicShrink:
      if (c.record && IsFillActive(c.record)) StartFillTask(c.pane, c.command);
      RecordCommand(c, c.command);
      return 0;
    case CMD_FillsLimit:
      // The panels' limit: recorded with the smart fill, whose row carries it.
      RecordCommand(c, CMD_FillsSmart);
      return 0;
    default: break;
  }
  OptionBlock &o = ThreadOptions();
  switch (c.command) {
    case CMD_ToolsFills:
    case CMD_ToolsMagic:
      if (o.words[OB_TOOL] != c.command && c.record) FillState(c.pane, FILL_END);
      SetToolboxGroup(CMD_ToolsMover, CMD_ToolsDraw, c.command);
      o.words[OB_TOOL] = c.command;
      break;
    case CMD_FillsSeed:
    case CMD_FillsBorder:
    case CMD_FillsSmart: s_fillKind = c.command; break;
    default: break;
  }
  // A kind chosen between clicks sets the tool up for it (a floating overlay stays).
  if (c.record && c.record->FillRecord && !GetFloatingState(c.record)) SetUp(c.pane, c.record);
  NotifyImageChanged(c.window);
  RecordCommand(c, c.command);
  return 0;
}

namespace {
void FreeFillOfImage(ImageRecord *r) { FreeRecord(r); }
const ImageHooks kImageHooks = {nullptr, FreeFillOfImage, nullptr};
[[maybe_unused]] const bool s_hooksRegistered = (RegisterImageHooks(&kImageHooks), true);
}  // namespace
