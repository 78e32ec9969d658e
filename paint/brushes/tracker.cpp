// The brush tool's tracker: the image pane's messages while the brush is the
// tool. Presses, drags, line clicks, connected strokes and tablet packets
// become dabs of the stroke the controller (paint/brushes/controller.cpp) set up, with pen
// pressure on size and density, the XOR feedback, the keys, and one undo
// step a stroke.
#include "paint/paint.h"
#include "paint/brushes/state.h"
#include "paint/brushes/shape.h"
#include "paint/brushes/ui.h"
#include "paint/rowkernels.h"
#include "paint/brushes/tablet.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/display/view.h"
#include "core/memory/imagemem.h"
#include "core/memory/undo.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/windows/imagewin.h"
#include "panels/panels.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

enum { kFeedbackTimer = 2104, kFeedbackMs = 100 };

// Pen pressure: the curves of its response, and the size a press began
// with while pressure moves the size.
uint8_t s_densityCurve[256], s_sizeCurve[256];
int32_t s_pressureBase = -1;

// The Shift stroke beside the main one while a Shift press lasts.
BrushStroke s_shiftStroke;

BrushStroke *Active() { return g_brushTrack.shift ? &s_shiftStroke : &g_brushStroke; }

// The undo step of a press: every BrushUndoRepeat presses (or when asked
// for). True when a step was opened.
bool BeginPressUndo(HWND pane) {
  if (g_BrushOptionsFlag & BOF_BEGINUNDO) {
    g_BrushOptionsFlag &= ~BOF_BEGINUNDO;
    g_brushTrack.clicksToUndo = g_BrushUndoRepeat;
    return UndoBeginEdit(pane) == 1;
  }
  if ((g_BrushUndoMode & UNDO_EVERYCLICKS) && --g_brushTrack.clicksToUndo <= 0) {
    g_brushTrack.clicksToUndo = g_BrushUndoRepeat;
    return UndoBeginEdit(pane) == 1;
  }
  return false;
}

void EndShiftStroke(HWND pane) {
  if (!g_brushTrack.shift) return;
  if (s_shiftStroke.paintProc) s_shiftStroke.paintProc(pane, &s_shiftStroke, 0, 0, 0, 0, OP_END);
  s_shiftStroke.paintProc = nullptr;
  FreeStrokeBuffers(&s_shiftStroke);
  g_brushTrack.shift = 0;
}

// The Shift stroke takes the main stroke's brush and paints with it what
// the undo step holds: the step before this press's when the press opened
// one (this one holds nothing yet), else the current one.
int BeginShiftStroke(HWND pane, const BrushStroke *main, bool opened) {
  BrushStroke *s = &s_shiftStroke;
  *s = *main;
  ForgetStrokeBuffers(s);
  s->command = kShiftStroke;
  g_brushTrack.shiftBack = opened ? 1 : 0;
  g_brushTrack.shift = 1;
  const int rc = s->paintProc(pane, s, 0, 0, 0, 0, OP_SETUP);
  if (rc != ZE_OK) EndShiftStroke(pane);
  return rc;
}

POINT ImagePoint(ImageRecord *r, LPARAM lParam) {
  POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)}, at = {};
  WindowToImagePoint(r, &p, &at);
  return at;
}

// An image point moved to the grid and guides (a line's ends).
POINT Snapped(ImageRecord *r, POINT p) {
  int32_t x = p.x, y = p.y;
  SnapToGrid(r, &x, &y);
  return {x, y};
}

// The brush's feedback at the pointer's pane point, while the pointer is
// over the pane; the timer takes it off once the pointer has left.
void ShowFeedback(HWND pane) {
  const BrushStroke *s = Active();
  if (!g_brushTrack.over || !s->paintProc || BrushCaptureActive()) return;
  HideBrushFeedback();
  // Get shows the square it will pick up until it has picked.
  const int kind = s->command == CMD_BrushGet && s->phase < 2 ? BFB_RECT : BrushCursorKind();
  ShowBrushFeedback(pane, s, g_brushTrack.pointer, kind);
  // The clone shows where it reads from: the point picked, and once the
  // destination is fixed that point moved as far as the brush has moved.
  ImageRecord *source = IsWindow(g_brushTrack.source) ? WindowRecord(g_brushTrack.source) : nullptr;
  if (s->command == CMD_BrushClone && s->phase >= 2 && source) {
    POINT at = g_brushTrack.sourceAt;
    if (s->phase == 3) {
      const POINT here = ImagePoint(WindowRecord(pane), MAKELPARAM(g_brushTrack.pointer.x, g_brushTrack.pointer.y));
      at = {here.x + g_brushTrack.offset.x, here.y + g_brushTrack.offset.y};
    }
    ImageToWindowInPlace(source, &at);
    ShowBrushSourceFeedback(g_brushTrack.source, at);
  }
  SetTimer(pane, kFeedbackTimer, kFeedbackMs, nullptr);
}
void PointerAt(HWND pane, LPARAM lParam) {
  g_brushTrack.pointer = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  g_brushTrack.over = true;
  ShowFeedback(pane);
}
void PointerGone(HWND pane) {
  HideBrushFeedback();
  g_brushTrack.over = false;
  KillTimer(pane, kFeedbackTimer);
}

// The pen's pressure now, 0..255: full when pressure is not read; else the
// tablet's, or the mouse message's extra information on systems that carry it.
int GetPenPressure(int *flags = nullptr) {
  if (flags) *flags = 0;
  if (g_StylusPressure < 1) return 255;
  if (TabletIsOpen()) {
    // The pen's other end (a negative altitude) says so in bit 0.
    int32_t orientation[3] = {};
    const int p = TabletGetPacket(orientation);
    if (flags && orientation[1] < 0) *flags = 1;
    return p;
  }
  if ((GetVersion() & 0x80000000u) != 0) return 255;
  const int raw = (int)((GetMessageExtraInfo() >> 16) & 255);
  return ScalePenPressure(raw, g_PressureMax, g_PressureMuxNum, g_PressureMuxDen, g_StylusPressure);
}

// Pressure into the stroke: op 1 at the press, 2 at each dab, 0 at the
// release. The size moves from the press's size toward the largest (or the
// smallest) by the size curve; the density follows the density curve.
void ApplyPressure(HWND pane, BrushStroke *s, int p, int op) {
  p = std::clamp(p, 0, 255);
  const int32_t flags = g_BrushOptionsFlag;
  int minimum = 0, maximum = 0;
  BrushSizeRange(&minimum, &maximum);
  if ((flags & BOF_PRESSURESIZE) && s == &g_brushStroke) {
    if (op == 1 || op == 2) {
      if (op == 1 || s_pressureBase < 0) s_pressureBase = std::min(CurrentBrushSize(), maximum);
      const int goal = (flags & BOF_TOWARDMIN) ? minimum : maximum;
      const int size = s_pressureBase + (goal - s_pressureBase) * s_sizeCurve[p] / 255;
      if (size != CurrentBrushSize()) {
        SetStrokeSize(size);
        g_BrushOptionsFlag |= BOF_RESIZING;
        ToolEffectSetup(pane, s, 9);
        g_BrushOptionsFlag &= ~BOF_RESIZING;
      }
    } else if (op == 0 && s_pressureBase >= 0) {
      SetStrokeSize(s_pressureBase);
      s_pressureBase = -1;
      ToolEffectSetup(pane, s, 9);
      if (CurrentBrushShape() != CMD_BrushCustom) g_BrushSize = CurrentBrushSize();
      SetBrushSizeSlider(g_tools.brushToolbox, CurrentBrushSize(), -1, -1, 1);
    }
  }
  if (op == 1 || op == 2)
    s->density = !(flags & BOF_PRESSUREDENSITY)  ? 255
                 : (flags & BOF_DENSITYINVERTED) ? 255 - s_densityCurve[p]
                                                 : s_densityCurve[p];
}

int LineDab(void *context, int x, int y) {
  HWND pane = (HWND)context;
  BrushStroke *s = Active();
  StepBrushRamp(pane, s, 0);
  return s->paintProc ? s->paintProc(pane, s, x, y, 0, 0, OP_DAB) : ZE_OK;
}

int LineCancelled(void *context) { return EscapePressed((HWND)context) ? ZE_CANCELLED : ZE_OK; }

void StopTracking(HWND pane) {
  if (!g_brushTrack.tracking) return;
  g_brushTrack.tracking = 0;
  if (GetCapture() == pane) ReleaseCapture();
}

// The connected stroke's trail taken off the pane, and its points dropped.
void EndTrail(HWND pane) {
  for (size_t i = 1; i < g_brushTrack.trail.size(); i++)
    DrawXorLine(pane, g_brushTrack.trail[i - 1], g_brushTrack.trail[i]);
  g_brushTrack.trail.clear();
  g_brushTrack.points.clear();
  g_BrushOptionsFlag &= ~BOF_CONNECTING;
}

void HideLine(HWND pane) {
  if (g_brushTrack.lineShown) DrawXorLine(pane, g_brushTrack.lineFrom, g_brushTrack.lineTo);
  g_brushTrack.lineShown = false;
}

// The stroke's end: the Shift stroke gives way to the main one.
void EndTracking(HWND pane) {
  StopTracking(pane);
  EndTrail(pane);
  HideLine(pane);
  EndShiftStroke(pane);
}

// The point pinned to the press point's row or column once the pointer has
// shown which way it goes.
POINT Constrained(POINT at) {
  if (g_brushTrack.constrain == CONSTRAIN_ARMED && (at.x != g_brushTrack.pressAt.x || at.y != g_brushTrack.pressAt.y))
    g_brushTrack.constrain = std::abs(at.x - g_brushTrack.pressAt.x) >= std::abs(at.y - g_brushTrack.pressAt.y)
                                 ? CONSTRAIN_ROW
                                 : CONSTRAIN_COLUMN;
  if (g_brushTrack.constrain == CONSTRAIN_ROW) at.y = g_brushTrack.pressAt.y;
  if (g_brushTrack.constrain == CONSTRAIN_COLUMN) at.x = g_brushTrack.pressAt.x;
  return at;
}

int CurveDab(void *context, int x, int y, int pressure) {
  HWND pane = (HWND)context;
  BrushStroke *s = Active();
  ApplyPressure(pane, s, pressure, 2);
  StepBrushRamp(pane, s, 0);
  return s->paintProc ? s->paintProc(pane, s, x, y, 0, 0, OP_DAB) : ZE_OK;
}

// The tablet's waiting packets, a dab for each with a button down whose
// point or pressure differs from the packet before it: 0 or the first
// failing dab's code.
int PaintTabletPackets(HWND pane, BrushStroke *s) {
  ImageRecord *r = WindowRecord(pane);
  std::vector<WintabPacket> packets((size_t)std::max(TabletQueueSize(), 1));
  const int n = TabletReadPackets(packets.data(), (int)packets.size());
  for (int i = 0; i < n; i++) {
    const WintabPacket &p = packets[(size_t)i];
    if (!p.buttons) continue;
    POINT w = {p.x, p.y}, at = {};
    ScreenToClient(pane, &w);
    WindowToImagePoint(r, &w, &at);
    at = Constrained(at);
    const int pressure = g_StylusPressure < 1 ? 255 : TabletPressure(p.cursor, p.buttons, p.x, p.y, p.pressure);
    if (at.x == g_brushTrack.last.x && at.y == g_brushTrack.last.y && pressure == g_brushTrack.lastPressure) continue;
    g_brushTrack.last = at, g_brushTrack.lastPressure = pressure;
    ApplyPressure(pane, s, pressure, 2);
    StepBrushRamp(pane, s, 0);
    if (const int rc = s->paintProc ? s->paintProc(pane, s, at.x, at.y, 0, 0, OP_DAB) : ZE_OK) return rc;
  }
  return ZE_OK;
}

// A failed dab ends the stroke and is told.
void Failed(HWND pane, ImageRecord *r, int rc) {
  EndTracking(pane);
  g_brushTrack.rowSelect = 0;
  g_brushTrack.constrain = 0;
  g_BrushOptionsFlag &= ~(BOF_LINE | BOF_LINESTART | BOF_LINEDRAWN);
  if (rc != ZE_CANCELLED && rc != ZE_REPORTED) ReportError(rc, r->FileName[0] ? r->FileName : nullptr);
}

// The stroke goes on over another pane of the same depth: its rows, colour
// and locks are that image's, and a clone's source or a got image stays.
void TakeOverPane(HWND pane, ImageRecord *r, BrushStroke *s) {
  ToolEffectSetup(pane, s, 8);
  s->readRow[2] = r->MaskMode == MASK_USE ? UndoReadRows : GetImageRows;
  s->paintProc(pane, s, 0, 0, 0, 0, OP_COLOURS);
  g_brushTrack.pane = pane;
}

// Alt+Ctrl selects rows instead of painting: the rows from the press to the
// pointer, and the memory their bands take, show while the button is held;
// the release reads them into memory (Esc stops it), so that strokes there
// find them at hand.
int RowOf(ImageRecord *r, LPARAM lParam) { return std::clamp((int)ImagePoint(r, lParam).y, 0, r->Height - 1); }

void ShowRowSelection(HWND pane, ImageRecord *r, int row) {
  const int from = std::min(g_brushTrack.rowFrom, row), to = std::max(g_brushTrack.rowFrom, row);
  const int perBand = std::max(r->Store.RowsPerBand, 1);
  const int64_t bands = to / perBand - from / perBand + 1;
  StatusPrintf(pane, "Rows Selected = %d, Memory Required = %d Kbytes %s", to - from + 1,
               (int)(bands * g_VMBlockSize / 1024), "");
}

void PreloadRows(HWND pane, ImageRecord *r, int row) {
  const int from = std::min(g_brushTrack.rowFrom, row), to = std::max(g_brushTrack.rowFrom, row);
  StatusPrintf(pane, "Pre-Loading %d Image Rows, %s", to - from + 1, kEscText);
  StatusProgress(pane, to - from + 1);
  EscapePoll escape(true);
  for (int y = from; y <= to && !escape(); y++) {
    if (GetImageRows(pane, nullptr, 0, r->Width - 1, y, GR_NOUNDO) != ZE_OK) break;
    StatusProgress(pane, -1);
  }
  StatusProgress(pane, 0);
}

void Press(HWND pane, ImageRecord *r, WPARAM wParam, LPARAM lParam) {
  const bool alt = GetKeyState(VK_MENU) < 0;
  g_BrushOptionsFlag = alt ? g_BrushOptionsFlag | BOF_ALTPRESS : g_BrushOptionsFlag & ~BOF_ALTPRESS;
  if (alt && (wParam & MK_CONTROL)) {
    PointerGone(pane);
    g_brushTrack.rowSelect = 1;
    g_brushTrack.rowFrom = RowOf(r, lParam);
    SetCapture(pane);
    ShowRowSelection(pane, r, g_brushTrack.rowFrom);
    return;
  }
  BrushStroke *s = &g_brushStroke;
  // Set up anew for a picture of another depth; one of the same depth, or
  // one whose size changed, takes the stroke over.
  const int pb = r->PixelBytes > 0 ? r->PixelBytes : 4;
  if (!s->paintProc || s->bytesPerPixel != pb)
    ToolEffectSetup(pane, s, 1);
  else if (g_brushTrack.pane != pane || s->extent.right != r->Width - 1 || s->extent.bottom != r->Height - 1)
    TakeOverPane(pane, r, s);
  if (!s->paintProc) {
    // The set-up said why, except for the plug-in filters, which brush nothing.
    const OptionBlock &o = ThreadOptions();
    const int filter = o.currentFilter ? o.currentFilter->words[FP_COMMAND] : 0;
    if (o.words[OB_APPLYMODE] == CMD_ApplyEfx && o.words[OB_EFFECT] == CMD_EfxFilter && filter >= 6900 &&
        filter <= 7000)
      ErrorBox(pane, "Brushes", MB_OK | MB_ICONSTOP, "%s", "Brush Tool Not Allowed With Plug-in Filters");
    return;
  }
  if ((r->MaskMode == MASK_USE || g_ApplyBrushOneTime) && !UndoCapturing(r)) {
    ErrorBox(pane, "Brushes", MB_OK | MB_ICONSTOP, "%s",
             "Undo Must Be On When '1X' Button or\nAlpha Mask 'USE' Option Selected");
    return;
  }
  const POINT at = ImagePoint(r, lParam);
  // A clone's first press picks its source, on any picture; a source whose
  // window went is picked again.
  if (s->command == CMD_BrushClone && s->phase >= 2 &&
      !(IsWindow(g_brushTrack.source) && WindowRecord(g_brushTrack.source)))
    s->phase = 0;
  if (s->command == CMD_BrushClone && s->phase < 2) {
    g_brushTrack.source = pane;
    g_brushTrack.sourceAt = at;
    s->phase = 2;
    return;
  }
  // A pen's press settles before its pressure is read.
  if (TabletIsOpen() && g_TabletButtonDownDelay > 0) {
    TabletGetPacket(nullptr);
    Sleep((DWORD)g_TabletButtonDownDelay);
  }
  int penFlags = 0;
  const int pressure = GetPenPressure(&penFlags);
  // Shift (or the pen's other end) while building the mask removes where it
  // would add and adds where it would remove; otherwise it paints the undo
  // copy back.
  const bool shift = (wParam & MK_SHIFT) != 0 || (penFlags & 1);
  if (r->MaskMode == MASK_BUILD) {
    TakeStrokeColour(r, s);
    if (shift) s->combineFlags ^= BLEND_ERASE | BLEND_TOWARD;
  }
  const bool opened = BeginPressUndo(pane);
  if (shift && r->MaskMode != MASK_BUILD) {
    if (const int rc = BeginShiftStroke(pane, s, opened)) {
      Failed(pane, r, rc);
      return;
    }
    s = &s_shiftStroke;
  }
  // The copying brushes take their source at the press: the clone fixes
  // where it paints from (its source moves with the brush from here on), get
  // picks the area under the brush once, pull at every press, and the smudge
  // starts carrying from here. A press that picks lays nothing.
  bool lays = true;
  int rc = ZE_OK;
  switch (s->command) {
    case CMD_BrushClone:
      if (s->phase == 2)
        g_brushTrack.offset = {g_brushTrack.sourceAt.x - at.x, g_brushTrack.sourceAt.y - at.y}, s->phase = 3;
      break;
    case CMD_BrushGet:
      if (s->phase >= 2) break;
      s->phase = 2;
      [[fallthrough]];
    case CMD_BrushPull:
      rc = PickBrushSource(pane, s, at.x, at.y);
      lays = false;
      break;
    case CMD_BrushSmudge:
      g_brushTrack.smudgeAt = at;
      lays = false;
      break;
    default: break;
  }
  if (rc != ZE_OK) {
    Failed(pane, r, rc);
    return;
  }
  if (g_BrushLine) {
    g_BrushOptionsFlag |= BOF_LINE;
    if (!(g_BrushOptionsFlag & BOF_LINESTART)) {
      g_brushTrack.lineStart = Snapped(r, at);
      g_brushTrack.lineFrom = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
      g_BrushOptionsFlag |= BOF_LINESTART;
    }
  } else {
    g_BrushOptionsFlag &= ~(BOF_LINE | BOF_LINESTART | BOF_LINEDRAWN);
  }
  // Ctrl keeps the stroke on the press point's row or column.
  g_brushTrack.constrain = (wParam & MK_CONTROL) ? CONSTRAIN_ARMED : 0;
  g_brushTrack.pressAt = at;
  // Connected strokes gather their points and are painted at the release.
  EndTrail(pane);
  if (g_BrushConnect && !g_BrushLine) {
    g_BrushOptionsFlag |= BOF_CONNECTING;
    g_brushTrack.points.push_back({at.x, at.y, pressure});
    g_brushTrack.trail.push_back({(short)LOWORD(lParam), (short)HIWORD(lParam)});
  }
  SetCapture(pane);
  g_brushTrack.tracking = 1;
  g_brushTrack.last = at;
  g_brushTrack.lastPressure = pressure;
  ApplyPressure(pane, s, pressure, 1);
  if ((g_BrushOptionsFlag & (BOF_LINE | BOF_CONNECTING)) || !lays) return PointerAt(pane, lParam);
  rc = s->paintProc(pane, s, at.x, at.y, 0, 0, OP_PRESS);
  if (rc != ZE_OK) Failed(pane, r, rc);
  PointerAt(pane, lParam);
}

void Move(HWND pane, ImageRecord *r, LPARAM lParam) {
  if (g_brushTrack.rowSelect) return ShowRowSelection(pane, r, RowOf(r, lParam));
  BrushStroke *s = Active();
  if (g_brushTrack.tracking && g_brushTrack.pane == pane && (g_BrushOptionsFlag & BOF_LINE)) {
    // Line mode shows the line it will paint.
    HideLine(pane);
    g_brushTrack.lineTo = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    DrawXorLine(pane, g_brushTrack.lineFrom, g_brushTrack.lineTo);
    g_brushTrack.lineShown = true;
  }
  if (!g_brushTrack.tracking || g_brushTrack.pane != pane || !s->paintProc || (g_BrushOptionsFlag & BOF_LINE))
    return PointerAt(pane, lParam);
  // A tablet that queues its packets paints every one of them.
  if (TabletIsOpen() && TabletQueueSize() >= 2 && !(g_BrushOptionsFlag & BOF_CONNECTING)) {
    if (const int rc = PaintTabletPackets(pane, s)) Failed(pane, r, rc);
    return PointerAt(pane, lParam);
  }
  const POINT at = Constrained(ImagePoint(r, lParam));
  // The system repeats a move at the same point (a capture, a window shown):
  // one dab a point, or a soft brush would darken where the pointer rests.
  if (at.x == g_brushTrack.last.x && at.y == g_brushTrack.last.y) return;
  g_brushTrack.last = at;
  if (g_BrushOptionsFlag & BOF_CONNECTING) {
    // Gathered, and shown as a trail until the release paints it.
    const POINT w = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    HideBrushFeedback();
    DrawXorLine(pane, g_brushTrack.trail.back(), w);
    g_brushTrack.trail.push_back(w);
    g_brushTrack.points.push_back({at.x, at.y, GetPenPressure()});
    return PointerAt(pane, lParam);
  }
  ApplyPressure(pane, s, GetPenPressure(), 2);
  StepBrushRamp(pane, s, 0);
  const int rc = s->paintProc(pane, s, at.x, at.y, 0, 0, OP_DAB);
  if (rc != ZE_OK) Failed(pane, r, rc);
  PointerAt(pane, lParam);
}

void Release(HWND pane, ImageRecord *r, LPARAM lParam) {
  if (g_brushTrack.rowSelect) {
    g_brushTrack.rowSelect = 0;
    if (GetCapture() == pane) ReleaseCapture();
    return PreloadRows(pane, r, RowOf(r, lParam));
  }
  if (!g_brushTrack.tracking) return;
  StopTracking(pane);
  BrushStroke *s = Active();
  ApplyPressure(pane, s, GetPenPressure(), 0);
  if ((g_BrushOptionsFlag & BOF_CONNECTING) && s->paintProc) {
    std::vector<BrushCurvePoint> points = g_brushTrack.points;
    const POINT end = Constrained(ImagePoint(r, lParam));
    if (points.empty() || points.back().x != end.x || points.back().y != end.y) points.push_back({end.x, end.y, 255});
    HideBrushFeedback();
    EndTrail(pane);
    const int rc = WalkBrushCurve(points.data(), (int)points.size(), g_BrushLineSpacing, CurveDab, LineCancelled, pane);
    if (rc != ZE_OK) Failed(pane, r, rc);
  }
  HideLine(pane);
  if ((g_BrushOptionsFlag & BOF_LINE) && s->paintProc) {
    const POINT at = Snapped(r, Constrained(ImagePoint(r, lParam)));
    g_brushTrack.lineFrom = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    s->density = 255;
    const int first = !(g_BrushOptionsFlag & BOF_LINEDRAWN);
    const int rc = WalkBrushLine(g_brushTrack.lineStart.x, g_brushTrack.lineStart.y, at.x, at.y, g_BrushLineSpacing,
                                 first, LineDab, LineCancelled, pane);
    // The end starts the next line of the chain.
    g_brushTrack.lineStart = at;
    g_BrushOptionsFlag |= BOF_LINEDRAWN;
    if (rc != ZE_OK) Failed(pane, r, rc);
  }
  EndShiftStroke(pane);
  NotifyImageChanged(pane);
  PointerAt(pane, lParam);
}

// A value stepped within its limits; at a limit the program beeps.
bool Step(int32_t *value, int by, int low, int high) {
  const int next = std::clamp(*value + by, low, high);
  if (next == *value) {
    Beep(500, 125);
    return false;
  }
  *value = next;
  return true;
}

// The keys of the brush: opacity, size and the dodge amount; Space ends the
// stroke, or without one acts as the right button.
void Key(HWND pane, ImageRecord *r, int key) {
  if (g_brushTrack.tracking && key != ' ') return;
  OptionBlock &o = ThreadOptions();
  int32_t opacity = o.words[OB_TRANSPARENCY] & 255, size = CurrentBrushSize();
  int minSize = 0, maxSize = 0;
  BrushSizeRange(&minSize, &maxSize);
  switch (key) {
    case '+':
    case '=':
    case '-':
    case '_':
      if (Step(&opacity, key == '+' ? 1 : key == '=' ? 10 : -10, 0, 255)) {
        o.words[OB_TRANSPARENCY] = opacity;
        ToolEffectSetup(pane, &g_brushStroke, 7);
      }
      return;
    case ',':
    case '<':
    case '.':
    case '>':
      if (Step(&size, key == ',' ? -1 : key == '<' ? -10 : key == '.' ? 1 : 10, minSize, maxSize)) {
        ChooseBrushSize(size);
        ShowFeedback(pane);
      }
      return;
    case '[':
    case '{':
    case ']':
    case '}': Step(&g_DodgeLimit, key == '[' ? -1 : key == '{' ? -10 : key == ']' ? 1 : 10, -255, 255); return;
    case ' ':
      if (g_brushTrack.tracking) {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(pane, &p);
        Release(pane, r, MAKELPARAM(p.x, p.y));
      } else {
        StepBrushRamp(pane, &g_brushStroke, 1);
        if (g_brushStroke.phase > 1) g_brushStroke.phase--;
        g_BrushOptionsFlag &= ~0xF;
      }
      return;
    default: return;
  }
}

// The window takes the focus or the activation: an undo step may begin at
// the next click, and the stroke reads this window's picture.
void Entered(HWND pane) {
  if (g_brushTrack.pane == pane) ToolEffectSetup(pane, &g_brushStroke, 8);
  if (g_BrushUndoMode & UNDO_NEWWINDOW) g_BrushOptionsFlag |= BOF_BEGINUNDO;
  PointerGone(pane);
}

// The window loses the focus or the activation, or a command comes: a chain
// of lines or a connected stroke ends, and the feedback goes (with its timer
// unless only a command came).
void Ended(HWND pane, bool leaving) {
  if (leaving)
    PointerGone(pane);
  else
    HideBrushFeedback();
  HideLine(pane);
  EndTrail(pane);
  g_BrushOptionsFlag &= ~0xF;
}

}  // namespace

int BrushTrack(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
  ImageRecord *r = WindowRecord(pane);
  if (!r) return 1;
  // Getting a custom brush from the picture takes the pointer meanwhile.
  if (BrushCaptureActive() && BrushCaptureTrack(pane, message, wParam, lParam) == 0) return 0;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: Press(pane, r, wParam, lParam); return 0;
    case WM_MOUSEMOVE: Move(pane, r, lParam); return 0;
    case WM_TIMER:
      if (wParam != kFeedbackTimer) return 1;
      // The pointer has left the pane: so does the feedback.
      if (!g_brushTrack.tracking) {
        POINT p;
        GetCursorPos(&p);
        if (WindowFromPoint(p) != pane) {
          PointerGone(pane);
          if (g_BrushUndoMode & UNDO_NEWWINDOW) g_BrushOptionsFlag |= BOF_BEGINUNDO;
        }
      }
      return 0;
    case WM_PAINT: RepaintBrushFeedback(pane, (HDC)wParam, (const RECT *)lParam); return 0;
    case UM_TOOLACTIVATE: {
      // The brush is set up for the window that became active, and its next
      // click begins an undo step. A clone keeps the source it picked, which
      // may lie in another window, and takes its destination here anew.
      const bool keepSource = g_brushStroke.command == CMD_BrushClone && g_brushStroke.phase >= 2;
      ToolEffectSetup(pane, &g_brushStroke, 1);
      if (keepSource && g_brushStroke.command == CMD_BrushClone) g_brushStroke.phase = 2;
      Ended(pane, false);
      g_BrushOptionsFlag |= BOF_BEGINUNDO;
      Entered(pane);
      return 0;
    }
    case WM_SETFOCUS: Entered(pane); return 1;
    case UM_TOOLDEACTIVATE: Ended(pane, true); return 0;
    case WM_KILLFOCUS: Ended(pane, true); return 1;
    case WM_LBUTTONUP: Release(pane, r, lParam); return 0;
    case WM_CHAR:
      if (wParam == '\r') return 1;  // Enter stays a click for the tools that pick
      Key(pane, r, (int)wParam);
      return 0;
    case WM_CAPTURECHANGED:
    case UM_FINISHGESTURE:
      g_brushTrack.rowSelect = 0;
      if (g_brushTrack.tracking) {
        EndTracking(pane);
        NotifyImageChanged(pane);
      }
      // A command ends a chain of lines too.
      if (message == UM_FINISHGESTURE) Ended(pane, false);
      return 0;
    case WM_RBUTTONDOWN:
      // The right button starts the ramp again and steps a clone or get
      // back to picking its source (or destination) again.
      StepBrushRamp(pane, &g_brushStroke, 1);
      if (g_brushStroke.phase > 1) g_brushStroke.phase--;
      [[fallthrough]];
    case WM_RBUTTONUP:
      // ... and ends a chain of lines or a connected stroke unpainted.
      EndTrail(pane);
      g_BrushOptionsFlag &= ~0xF;
      return 0;
    default: return 1;
  }
}

void BuildBrushCurves() {
  BuildPressureCurve(s_densityCurve, g_BrushPrsurDensResp);
  BuildPressureCurve(s_sizeCurve, g_BrushPrsurSizeResp);
}