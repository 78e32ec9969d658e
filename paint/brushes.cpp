// The brush tool: the controller that sets a stroke up for the current brush
// (ToolEffectSetup), the paint procedure that lays the primary colour through
// the soft or hard mask, and the tracker that turns presses, drags and line
// clicks on an image pane into dabs, one undo step a stroke.
#include "paint/paint.h"
#include "paint/brushshape.h"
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
#include "core/tasks/tasks.h"
#include "core/windows/imagewin.h"
#include "effects/effects.h"
#include "panels/panels.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>

BrushStroke g_brushStroke;

namespace {

// BrushOptionsFlag bits the stroke itself keeps.
enum : int32_t {
  BOF_CONNECTING = 0x1,
  BOF_LINE = 0x2,
  BOF_LINESTART = 0x4,
  BOF_LINEDRAWN = 0x8,
  BOF_BEGINUNDO = 0x10,
  BOF_ZOOMED = 0x20,
  BOF_KEPTATEND = 0x80 | 0x100 | 0x400 | 0x800,  // the pressure choices
};
// BrushUndoMode bits.
enum : int32_t { UNDO_EVERYCLICKS = 1, UNDO_NEWWINDOW = 2, UNDO_NEWBRUSH = 4 };
// Paint procedure operations.
enum {
  OP_SETUP = 1,
  OP_PRESS = 2,
  OP_DAB = 3,
  OP_COLOURS = 6,
  OP_OPACITY = 7,
  OP_RESIZE = 9,
  OP_END = 10,
  OP_ENDRESIZE = 11
};

// The current brush: what it does, its shape and size.
int32_t s_brushCommand = CMD_BrushPaint;
int32_t s_shape = CMD_BrushSoft;
int32_t s_size = -1;  // -1: BrushSize

// The tracker's state: one press to its release on one pane.
struct BrushTracking {
  HWND pane;        // the pane the stroke is set up for
  int tracking;     // the button is held
  POINT last;       // the last dab (image point)
  POINT lineStart;  // the line mode's start, while BOF_LINESTART
  int32_t clicksToUndo;
} s_track;

int32_t CurrentSize() { return s_size < 0 ? g_BrushSize : s_size; }

// ---- The paint procedure: the primary colour through the mask

void FreeBuffers(BrushStroke *s) {
  free(s->mask), free(s->workRow), free(s->brushRow), free(s->fillRow), free(s->opacityTable), free(s->outline);
  s->mask = s->workRow = s->brushRow = s->fillRow = s->opacityTable = s->outline = nullptr;
}

// The colour a dab lays and how it blends, from the image and the options.
void TakeColour(ImageRecord *r, BrushStroke *s) {
  const int pb = s->bytesPerPixel;
  uint8_t pixel[8] = {};
  PrimaryColourPixel(r, pb, pixel);
  for (int x = 0; x < s->width; x++) memcpy(s->fillRow + (size_t)x * pb, pixel, (size_t)pb);
  int32_t amounts[4];
  s->noise = ImageNoiseAmounts(r, amounts) ? 1 : 0;
  const uint32_t locks = ImagePlaneLocks(r);
  s->hls = r->ColorModel == COLORMODEL_HLS && pb == 4;
  s->hlsKeep = locks & 7;
  s->combineFlags = s->hls ? locks & ~7u : locks;
  const uint32_t alphaBit = 1u << (pb - 1);
  if (r->MaskMode == MASK_USE) s->combineFlags |= alphaBit;
  if (r->MaskMode == MASK_BUILD)
    s->combineFlags = ((uint32_t)(r->MaskLevel & 255) << 16) | (alphaBit - 1) |
                      (r->MaskPlace == MASK_OUTSIDE ? BLEND_ERASE : BLEND_TOWARD);
  const int32_t calc = ThreadOptions().words[OB_CALCMODE];
  s->calcMode = r->Link || !calc ? CALC_NORMAL : calc;  // a link lays its source as it is
}

int SetUpPaint(HWND pane, BrushStroke *s) {
  ImageRecord *r = WindowRecord(pane);
  const int64_t rowBytes = BrushBufferBytes(s->width, 1, s->bytesPerPixel);
  const int64_t maskBytes = BrushBufferBytes(s->width, s->height, 1);
  if (!r || rowBytes < 0 || maskBytes < 0) return ZE_NOMEM;
  s->mask = (uint8_t *)malloc((size_t)maskBytes);
  s->workRow = (uint8_t *)malloc((size_t)rowBytes);
  s->brushRow = (uint8_t *)malloc((size_t)rowBytes);
  s->fillRow = (uint8_t *)malloc((size_t)rowBytes);
  s->opacityTable = (uint8_t *)malloc(256);
  if (!s->mask || !s->workRow || !s->brushRow || !s->fillRow || !s->opacityTable) {
    FreeBuffers(s);
    return ZE_NOMEM;
  }
  s->tableDensity = -1;
  const int rc = s->shapeProc(pane, s);
  if (rc != ZE_OK) {
    FreeBuffers(s);
    return rc;
  }
  TakeColour(r, s);
  return ZE_OK;
}

// One dab centred on image point (x, y), row 0 the bottom row.
int Dab(HWND pane, BrushStroke *s, int x, int y) {
  ImageRecord *r = WindowRecord(pane);
  if (!r || !s->mask) return ZE_OK;
  if (s->tableDensity != s->density) {
    BuildBrushOpacityTable(s->opacityTable, s->opacity, s->density);
    s->tableDensity = s->density;
  }
  const int left = x - s->radiusX, bottom = y - s->radiusY;
  const int x0 = std::max(left, (int)s->extent.left), x1 = std::min(left + s->width - 1, (int)s->extent.right);
  const int y0 = std::max(bottom, (int)s->extent.top), y1 = std::min(bottom + s->height - 1, (int)s->extent.bottom);
  if (x0 > x1 || y0 > y1) return ZE_OK;
  const int pb = s->bytesPerPixel, n = x1 - x0 + 1;
  unsigned readFlags = 0, writeFlags = 0;
  ApplyIoFlags(&readFlags, &writeFlags);
  int32_t amounts[4];
  ImageNoiseAmounts(r, amounts);
  DabRowParams params = {
      pb, s->combineFlags,          s->opacityTable, s->calcMode, s->hls, s->hlsKeep, s->noise ? amounts : nullptr,
      0,  r->MaskMode == MASK_BUILD};
  UpdateScreenCache(r, SCU_BEGIN | SCU_FLUSHEVERY, nullptr, r->Cache ? g_VICacheRows : 1);
  int rc = ZE_OK;
  for (int row = y0; row <= y1 && rc == ZE_OK; row++) {
    // A row without an undo copy is read from the image.
    rc = s->readRow[2](pane, s->workRow, x0, x1, row, readFlags);
    if (rc == ZE_UNDOROW) rc = GetImageRows(pane, s->workRow, x0, x1, row, readFlags);
    if (rc != ZE_OK) break;
    uint8_t *brush = s->brushRow;
    memcpy(brush, s->fillRow, (size_t)n * pb);
    if (r->Link && (rc = GetLinkedSourceRow(pane, brush, x0, x1, row, 0)) != ZE_OK) break;
    // Mask row 0 is the dab's top row.
    const uint8_t *maskRow = s->mask + (size_t)(bottom + s->height - 1 - row) * s->width + (x0 - left);
    params.seed = (uint32_t)rand();
    PaintDabRow(brush, maskRow, s->workRow, n, params);
    rc = s->writeRow(pane, s->workRow, x0, x1, row, writeFlags);
  }
  UpdateScreenCache(r, SCU_END, nullptr, 0);
  return rc;
}

int PaintProc(HWND pane, BrushStroke *s, int x, int y, int, int, int op) {
  switch (op) {
    case OP_SETUP:
    case OP_RESIZE: return SetUpPaint(pane, s);
    case OP_PRESS:
    case OP_DAB: return Dab(pane, s, x, y);
    case OP_COLOURS:
      if (ImageRecord *r = WindowRecord(pane); r && s->fillRow) TakeColour(r, s);
      return ZE_OK;
    case OP_OPACITY: s->tableDensity = -1; return ZE_OK;
    case OP_END:
    case OP_ENDRESIZE: FreeBuffers(s); return ZE_OK;
    default: return ZE_OK;
  }
}

// ---- Shapes

int SoftShape(HWND, BrushStroke *s) {
  SoftBrushShape(s->mask, s->width, s->height);
  return ZE_OK;
}

int HardShape(HWND, BrushStroke *s) {
  HardBrushShape(s->mask, s->width, s->height);
  return ZE_OK;
}

// The effect ids of the effect brushes, by the effect command.
int EffectBrushId(int effect) {
  static const int32_t kIds[][2] = {{6300, 2406}, {6301, 2407}, {6302, 2408}, {6304, 2401}, {6305, 2402},
                                    {6306, 2404}, {6307, 2403}, {6308, 2405}, {6309, 2409}, {6310, 2410},
                                    {6311, 2411}, {6312, 2412}, {6313, 2413}};
  for (const auto &e : kIds)
    if (e[0] == effect) return e[1];
  return 2400;
}

void EndStroke(HWND pane, BrushStroke *s, int op) {
  if (s->paintProc) s->paintProc(pane, s, 0, 0, 0, 0, op);
  s->paintProc = nullptr;
  FreeBuffers(s);
}

int SetUp(HWND pane, ImageRecord *r, BrushStroke *s, int action) {
  EndStroke(pane, s, action == 9 ? OP_ENDRESIZE : OP_END);
  if (action != 9) {
    s->phase = 0;
    g_BrushOptionsFlag &= ~0xF;
  }
  s->displayProc = nullptr;
  s->bytesPerPixel = r->PixelBytes > 0 ? r->PixelBytes : 4;
  if (s_size < 0) s_size = g_BrushSize;
  const int size = CurrentSize();
  s->width = s->height = 2 * size + 1;
  s->radiusX = s->radiusY = size;
  s->clipRect = nullptr;
  s->extent = {0, 0, r->Width - 1, r->Height - 1};
  GetClientRect(pane, &s->client);
  g_BrushOptionsFlag |= BOF_ZOOMED;
  if (action != 9) s->command = s_brushCommand;
  const OptionBlock &o = ThreadOptions();
  s->opacity = o.words[OB_TRANSPARENCY] & 255;
  s->density = 255;
  s->color = o.primary;
  s->shapeProc = s_shape == CMD_BrushHard ? HardShape : SoftShape;
  s->readRow[0] = s->readRow[1] = s->readRow[2] = GetImageRows;
  s->undoRead = UndoReadRows;
  s->writeRow = PutImageRows;
  if (r->MaskMode == MASK_USE) s->readRow[2] = UndoReadRows;
  // Effect brushes take their procedures from the effects as those come:
  // until then the stroke paints nothing and a press says so.
  if (o.words[OB_APPLYMODE] == CMD_ApplyEfx) {
    if (action != 9) s->command = EffectBrushId(o.words[OB_EFFECT]);
    return ZE_OK;
  }
  if (s->command != CMD_BrushPaint) return ZE_OK;
  s->paintProc = PaintProc;
  s_track.pane = pane;
  const int rc = s->paintProc(pane, s, 0, 0, 0, 0, action == 9 ? OP_RESIZE : OP_SETUP);
  if (rc != ZE_OK) {
    s->paintProc = nullptr;
    ErrorBox(pane, nullptr, MB_OK | MB_ICONSTOP, "%s", "Brush Size Probably Too Large");
    return ZE_REPORTED;
  }
  if (!(g_BrushUndoMode & UNDO_NEWBRUSH) && (!(g_BrushUndoMode & UNDO_NEWWINDOW) || action == 9))
    s_track.clicksToUndo = 1;
  else
    g_BrushOptionsFlag |= BOF_BEGINUNDO, s_track.clicksToUndo = 1;
  return ZE_OK;
}

// ---- The tracker

// The undo step of a press: every BrushUndoRepeat presses (or when asked for).
void BeginPressUndo(HWND pane) {
  if (g_BrushOptionsFlag & BOF_BEGINUNDO) {
    UndoBeginEdit(pane);
    g_BrushOptionsFlag &= ~BOF_BEGINUNDO;
    s_track.clicksToUndo = g_BrushUndoRepeat;
  } else if ((g_BrushUndoMode & UNDO_EVERYCLICKS) && --s_track.clicksToUndo <= 0) {
    UndoBeginEdit(pane);
    s_track.clicksToUndo = g_BrushUndoRepeat;
  }
}

POINT ImagePoint(ImageRecord *r, LPARAM lParam) {
  POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)}, at = {};
  WindowToImagePoint(r, &p, &at);
  return at;
}

int LineDab(void *context, int x, int y) {
  HWND pane = (HWND)context;
  return g_brushStroke.paintProc ? g_brushStroke.paintProc(pane, &g_brushStroke, x, y, 0, 0, OP_DAB) : ZE_OK;
}

int LineCancelled(void *context) { return EscapePressed((HWND)context) ? ZE_CANCELLED : ZE_OK; }

void StopTracking(HWND pane) {
  if (!s_track.tracking) return;
  s_track.tracking = 0;
  if (GetCapture() == pane) ReleaseCapture();
}

// A failed dab ends the stroke and is told.
void Failed(HWND pane, ImageRecord *r, int rc) {
  StopTracking(pane);
  g_BrushOptionsFlag &= ~(BOF_LINE | BOF_LINESTART | BOF_LINEDRAWN);
  if (rc != ZE_CANCELLED && rc != ZE_REPORTED) ReportError(rc, r->FileName[0] ? r->FileName : nullptr);
}

void Press(HWND pane, ImageRecord *r, WPARAM, LPARAM lParam) {
  BrushStroke *s = &g_brushStroke;
  // Set up anew for another picture, or one whose size or pixels changed.
  const int pb = r->PixelBytes > 0 ? r->PixelBytes : 4;
  if (s_track.pane != pane || !s->paintProc || s->bytesPerPixel != pb || s->extent.right != r->Width - 1 ||
      s->extent.bottom != r->Height - 1)
    ToolEffectSetup(pane, s, 1);
  if (!s->paintProc) {
    if (ThreadOptions().words[OB_APPLYMODE] == CMD_ApplyEfx) CommandNotAvailable(ThreadOptions().words[OB_EFFECT]);
    return;
  }
  BeginPressUndo(pane);
  const POINT at = ImagePoint(r, lParam);
  if (g_BrushLine) {
    g_BrushOptionsFlag |= BOF_LINE;
    if (!(g_BrushOptionsFlag & BOF_LINESTART)) {
      s_track.lineStart = at;
      g_BrushOptionsFlag |= BOF_LINESTART;
    }
  } else {
    g_BrushOptionsFlag &= ~(BOF_LINE | BOF_LINESTART | BOF_LINEDRAWN);
  }
  SetCapture(pane);
  s_track.tracking = 1;
  s_track.last = at;
  if (g_BrushOptionsFlag & BOF_LINE) return;
  const int rc = s->paintProc(pane, s, at.x, at.y, 0, 0, OP_PRESS);
  if (rc != ZE_OK) Failed(pane, r, rc);
}

void Move(HWND pane, ImageRecord *r, LPARAM lParam) {
  BrushStroke *s = &g_brushStroke;
  if (!s_track.tracking || s_track.pane != pane || !s->paintProc || (g_BrushOptionsFlag & BOF_LINE)) return;
  const POINT at = ImagePoint(r, lParam);
  // The system repeats a move at the same point (a capture, a window shown):
  // one dab a point, or a soft brush would darken where the pointer rests.
  if (at.x == s_track.last.x && at.y == s_track.last.y) return;
  s_track.last = at;
  const int rc = s->paintProc(pane, s, at.x, at.y, 0, 0, OP_DAB);
  if (rc != ZE_OK) Failed(pane, r, rc);
}

void Release(HWND pane, ImageRecord *r, LPARAM lParam) {
  if (!s_track.tracking) return;
  StopTracking(pane);
  BrushStroke *s = &g_brushStroke;
  if ((g_BrushOptionsFlag & BOF_LINE) && s->paintProc) {
    const POINT at = ImagePoint(r, lParam);
    s->density = 255;
    const int first = !(g_BrushOptionsFlag & BOF_LINEDRAWN);
    const int rc = WalkBrushLine(s_track.lineStart.x, s_track.lineStart.y, at.x, at.y, g_BrushLineSpacing, first,
                                 LineDab, LineCancelled, pane);
    // The end starts the next line of the chain.
    s_track.lineStart = at;
    g_BrushOptionsFlag |= BOF_LINEDRAWN;
    if (rc != ZE_OK) Failed(pane, r, rc);
  }
  NotifyImageChanged(pane);
}

}  // namespace

int ToolEffectSetup(HWND window, BrushStroke *s, int action) {
  if (action < 1 || action > 11) return ZE_OK;
  ImageRecord *r = window ? WindowRecord(window) : nullptr;
  if (action == 10) {
    EndStroke(window, s, OP_END);
    g_BrushOptionsFlag &= BOF_KEPTATEND;
    if (s == &g_brushStroke) s_track.pane = nullptr;
    return ZE_OK;
  }
  if (!r || r->Width <= 0 || r->Height <= 0) return ZE_OK;
  switch (action) {
    case 6:
      s->color = ThreadOptions().primary;
      if (s->paintProc) s->paintProc(window, s, 0, 0, 0, 0, OP_COLOURS);
      return ZE_OK;
    case 7:
      s->opacity = ThreadOptions().words[OB_TRANSPARENCY] & 255;
      if (s->paintProc) s->paintProc(window, s, 0, 0, 0, 0, OP_OPACITY);
      return ZE_OK;
    case 8:
      GetClientRect(window, &s->client);
      s->extent = {0, 0, r->Width - 1, r->Height - 1};
      g_BrushOptionsFlag |= BOF_ZOOMED;
      return ZE_OK;
    case 1:
    case 9:
    case 11: return SetUp(window, r, s, action);
    default: return ZE_OK;
  }
}

int BrushTrack(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
  ImageRecord *r = WindowRecord(pane);
  if (!r) return 1;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: Press(pane, r, wParam, lParam); return 0;
    case WM_MOUSEMOVE: Move(pane, r, lParam); return 0;
    case WM_LBUTTONUP: Release(pane, r, lParam); return 0;
    case WM_CAPTURECHANGED:
    case UM_FINISHGESTURE:
      if (s_track.tracking) {
        StopTracking(pane);
        NotifyImageChanged(pane);
      }
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      // The right button ends a chain of lines.
      g_BrushOptionsFlag &= ~0xF;
      return 0;
    default: return 1;
  }
}

int BrushCommand(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  OptionBlock &o = ThreadOptions();
  switch (c.command) {
    case CMD_ToolsBrush:
      SetToolboxGroup(CMD_ToolsMover, CMD_ToolsDraw, c.command);
      if (c.record) FillState(c.pane, FILL_END);
      o.words[OB_TOOL] = c.command;
      break;
    case CMD_BrushPaint: s_brushCommand = c.command; break;
    case CMD_BrushSoft:
    case CMD_BrushHard:
      s_shape = c.command;
      s_size = std::min(g_BrushSize, g_MaxBrushRadius);
      break;
    case CMD_BrushSize:
      // The size a queue line (or the toolbox) has put into BrushSize.
      s_size = std::clamp(g_BrushSize, 0, std::max(g_MaxBrushRadius, 0));
      break;
    case CMD_BrushLine:
      // From the menu a toggle; a queue line has set the setting already.
      if (!QueuePlaying()) g_BrushLine = !g_BrushLine;
      g_BrushOptionsFlag &= ~0xF;
      break;
    default: return CmdOwnerStandIn(c);
  }
  if (c.record && o.words[OB_TOOL] == CMD_ToolsBrush) ToolEffectSetup(c.pane, &g_brushStroke, 1);
  NotifyImageChanged(c.window);
  RecordCommand(c, c.command);
  return 0;
}
