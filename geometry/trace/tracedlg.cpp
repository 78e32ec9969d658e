// Trace Options (9100) and Image Trace (6406): the channel, range, area,
// curve and corner settings on a copy of the trace settings; the area picked
// in the image as a box (Resize / Rotate's pick) or as a polygon clicked
// point by point (TracePickHook); Start closes the dialog and traces.
// User-interface thread, under the dialog lock.
#include "geometry/geometry.h"
#include "geometry/resize/resizewin.h"
#include "geometry/trace/tracecore.h"
#include "core/app/app.h"
#include "core/commands/command.h"
#include "core/commands/commandprocs.h"
#include "core/display/view.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/windows/imagewin.h"
#include "effects/effects.h"
#include "platform/zaraz/numericvalue.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstdlib>
#include <vector>

// Lets the user edit a working copy of the trace settings, pick the traced area in the image, and
// start the trace. CmdImageTrace opens the dialog through TraceOptionsDialog, whose procedure
// passes control messages to Command, which writes each change into s_copy. A polygon pick hides
// the dialog and captures the pane's mouse; TracePickHook then turns the pane's messages into
// clicks until EndPolygonPick brings the dialog back and sends it IDC_TRACE_POLYPICKED. All of
// this works on file-level state, so one dialog and one pick run at a time. The assertion matters
// because Command stores button ids directly as setting values.
static_assert(IDC_TRACE_FULL == TRACE_FULL && IDC_TRACE_POLYGON == TRACE_POLYGON && IDC_TRACE_LINE == TRACE_LINE &&
                  IDC_TRACE_BEZIER == TRACE_BEZIER && IDC_TRACE_MAX == TRACE_MAX && IDC_TRACE_ALPHA == TRACE_ALPHA &&
                  IDD_TRACE == TracePickMode,
              "the buttons' ids are the settings' values");

namespace {

// Edited in place of the caller's record, which is overwritten only when the dialog answers 1.
TraceSettings s_copy;
HWND s_pane;
RECT s_place;
bool s_filling;
int32_t s_areaBefore;                // the area checked before a pick began
std::vector<int32_t> s_polygonKept;  // the dialog copy's clicked polygon

// ---- The polygon pick

struct PolygonPick {
  bool active;
  HWND dialog, pane;
  ImageRecord *record;
  std::vector<POINT> points;  // image pixels, rows from the top
  POINT cursor;               // the rubber line's end, pane client coordinates
  bool rubber;                // the rubber line is on the screen
  int32_t tool;               // the tool current before
} s_poly;

// Points are kept with row 0 at the top, while the view conversion counts rows from the bottom: in
// an image 100 rows high, row 0 becomes 99. PolygonClick makes the same flip the other way.
POINT ToWindow(const ImageRecord *r, POINT image) {
  POINT p{image.x, r->Height - 1 - image.y};
  ImageToWindowInPlace(r, &p);
  return p;
}

// The clicked lines, and the rubber line from the last point to the cursor,
// in XOR on dc (the pane's own when null).
void DrawLines(HDC given, bool rubber) {
  PolygonPick &p = s_poly;
  if (!p.record || p.points.empty()) return;
  WindowDC own;
  HDC dc = given;
  if (!dc) own = WindowDC(p.pane), dc = own;
  // R2_NOT inverts the screen, so drawing the same lines a second time erases them. Every erase
  // must therefore see the same points and cursor as the draw before it.
  const int rop = SetROP2(dc, R2_NOT);
  SelectGuard pen(dc, GetStockObject(BLACK_PEN));
  if (!rubber) {
    for (size_t i = 1; i < p.points.size(); i++) {
      const POINT a = ToWindow(p.record, p.points[i - 1]), b = ToWindow(p.record, p.points[i]);
      MoveToEx(dc, a.x, a.y, nullptr);
      LineTo(dc, b.x, b.y);
    }
  } else {
    const POINT a = ToWindow(p.record, p.points.back());
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, p.cursor.x, p.cursor.y);
  }
  SetROP2(dc, rop);
}

// One inverting draw serves to show and to hide; the early return keeps the two strictly
// alternating. Change the cursor or the last point only while the line is hidden, or the erase
// would leave the old line and draw a new one.
void ShowRubber(bool show) {
  if (s_poly.rubber == show) return;
  DrawLines(nullptr, true);
  s_poly.rubber = show;
}

// Ends the pick: lines erased, the tool, capture and dialog back, and the
// dialog told with command 6091 whether a polygon was closed.
void EndPolygonPick(bool done) {
  PolygonPick &p = s_poly;
  if (!p.active) return;
  ShowRubber(false);
  DrawLines(nullptr, false);
  // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED to the pane,
  // and with the pick still active TracePickHook would end it again as abandoned and clear the
  // points.
  p.active = false;
  ThreadOptions().words[OB_TOOL] = p.tool;
  if (GetCapture() == p.pane) ReleaseCapture();
  StatusPrintf(p.pane, "%s", "");
  HWND dialog = p.dialog;
  p.dialog = nullptr;
  // A closed polygon keeps its points, since the dialog reads them from s_poly while handling the
  // message sent below.
  if (!done) p.points.clear();
  if (!dialog || !IsWindow(dialog)) return;
  ParkWindow(dialog, 1);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_TRACE_POLYPICKED, done ? 1 : 0), 0);
}

void StartPolygonPick(HWND dialog, HWND pane) {
  // A pick still running must end first. That erases its lines and puts the user's tool back;
  // otherwise TracePickMode would be saved below as the tool to restore.
  EndPolygonPick(false);
  ImageRecord *r = WindowRecord(pane);
  if (!r) return;
  PolygonPick &p = s_poly;
  p = PolygonPick{};
  p.active = true, p.dialog = dialog, p.pane = pane, p.record = r;
  p.tool = ThreadOptions().words[OB_TOOL];
  ThreadOptions().words[OB_TOOL] = TracePickMode;
  ParkWindow(dialog, 0);
  SetFocus(pane);
  SetCapture(pane);
  SetCursor(LoadCursorA(nullptr, IDC_CROSS));
}

void PolygonClick(POINT at) {
  PolygonPick &p = s_poly;
  POINT image;
  WindowToImagePoint(p.record, &at, &image);
  image.y = p.record->Height - 1 - image.y;
  // Near the first point the polygon closes.
  const int32_t radius = g_ObjectMinFindRadius;
  // Both axes are tested separately, in image pixels. With a radius of 5 and a first point at
  // (100, 50), a click at (104, 47) closes the polygon and one at (106, 50) adds a point. The
  // closing click itself is not stored.
  if (p.points.size() >= 2 && std::abs(image.x - p.points[0].x) <= radius &&
      std::abs(image.y - p.points[0].y) <= radius) {
    EndPolygonPick(true);
    return;
  }
  // The second press of a double click lands here too and adds no duplicate vertex.
  if (!p.points.empty() && image.x == p.points.back().x && image.y == p.points.back().y) return;
  ShowRubber(false);
  // The old lines are erased before the list grows, because the full redraw after it would
  // otherwise invert them away and leave only the new side.
  DrawLines(nullptr, false);
  p.points.push_back(image);
  DrawLines(nullptr, false);
  p.cursor = at;
  ShowRubber(true);
}

// ---- The dialog

void Enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE); }

bool IsCMYK() {
  const ImageRecord *r = s_pane ? WindowRecord(s_pane) : nullptr;
  return r && r->ColorModel == COLORMODEL_CMYK;
}

// The methods the image's colour model has no channel for.
bool MethodOffered(int32_t method, bool cmyk) {
  // These are the methods for which the tracer's channel value is -1 at each pixel, so that
  // choosing one would find no region.
  if (cmyk) return method < TRACE_LUMINANCE || method > TRACE_SATURATION;
  return method != TRACE_BLACK;
}

// Any curve value other than Bezier shows as Line. The three fields switched here are read only by
// the Bezier fit.
void ShowCurve(HWND dlg) {
  CheckRadioButton(dlg, IDC_TRACE_LINE, IDC_TRACE_BEZIER, s_copy.curve == TRACE_BEZIER ? TRACE_BEZIER : TRACE_LINE);
  const bool bezier = s_copy.curve == TRACE_BEZIER;
  for (int id : {IDC_TRACE_TOLERANCE, IDC_TRACE_ANGLE, IDC_TRACE_SEGMENTS}) Enable(dlg, id, bezier);
}

// Also repairs s_copy: a method, box or polygon that does not suit the current image is replaced
// before it is shown.
void Fill(HWND dlg) {
  TraceSettings &t = s_copy;
  // While set, the dialog procedure keeps notifications from Command, so filling a control is not
  // taken for an edit by the user.
  s_filling = true;
  const bool cmyk = IsCMYK();
  for (int id = IDC_TRACE_MAX; id <= IDC_TRACE_ALPHA; id++) Enable(dlg, id, MethodOffered(id, cmyk));
  if (t.method < TRACE_MAX || t.method > TRACE_ALPHA || !MethodOffered(t.method, cmyk)) t.method = TRACE_MAX;
  CheckRadioButton(dlg, IDC_TRACE_MAX, IDC_TRACE_ALPHA, t.method);
  const ImageRecord *r = s_pane ? WindowRecord(s_pane) : nullptr;
  // The stored box may come from a larger image. If it does not fit this one, the area falls back
  // to the full image and the box is marked unset with -1.
  if (!r || !TraceBoxValid(t.window, r->Width, r->Height)) {
    if (t.area == TRACE_WINDOW) t.area = TRACE_FULL;
    for (int32_t &w : t.window) w = -1;
  }
  if (t.area == TRACE_POLYGON && t.polygonCount < 3) t.area = TRACE_FULL;
  CheckRadioButton(dlg, IDC_TRACE_FULL, IDC_TRACE_POLYGON, t.area);
  SetWholeSpin(dlg, IDC_TRACE_LOW, 0, 255, t.low);
  SetWholeSpin(dlg, IDC_TRACE_HIGH, 0, 255, t.high);
  SetDecimalSpin(dlg, IDC_TRACE_TOLERANCE, 0.5, 25.0, 1, std::clamp(t.tolerance, 0.5, 25.0));
  SetWholeSpin(dlg, IDC_TRACE_ANGLE, 0, 359, t.inflectionAngle);
  SetWholeSpin(dlg, IDC_TRACE_SEGMENTS, 0, 999, t.inflectionSegments);
  CheckDlgButton(dlg, IDC_TRACE_MERGE, (t.flags & TRACE_MERGEPOINTS) ? BST_CHECKED : BST_UNCHECKED);
  ShowCurve(dlg);
  s_filling = false;
}

bool Command(HWND dlg, int id, int code, LPARAM lParam) {
  TraceSettings &t = s_copy;
  switch (id) {
    case IDC_TRACE_LOW:
    case IDC_TRACE_HIGH:
    case IDC_TRACE_ANGLE:
    case IDC_TRACE_SEGMENTS: {
      if (code != NCN_CHANGED) return false;
      const int32_t v = SpinWhole(dlg, id);
      (id == IDC_TRACE_LOW     ? t.low
       : id == IDC_TRACE_HIGH  ? t.high
       : id == IDC_TRACE_ANGLE ? t.inflectionAngle
                               : t.inflectionSegments) = v;
      return true;
    }
    case IDC_TRACE_TOLERANCE:
      if (code != NCN_CHANGED) return false;
      t.tolerance = SpinDecimal(dlg, id);
      return true;
    case IDC_TRACE_FULL: t.area = TRACE_FULL; return true;
    case IDC_TRACE_WINDOW:
    case IDC_TRACE_POLYGON:
      // A click is swallowed while a pick runs or when the window holds no image.
      if (code != BN_CLICKED || RegionPickActive() || s_poly.active || !WindowRecord(s_pane)) return true;
      s_areaBefore = t.area;
      if (id == IDC_TRACE_WINDOW)
        StartRegionPick(dlg, s_pane, t.window);
      else
        StartPolygonPick(dlg, s_pane);
      return true;
    case IDC_RESIZE_PICKED:
      if (code == 1 && lParam) {
        const RECT &box = *(const RECT *)lParam;
        t.window[0] = box.left, t.window[1] = box.top, t.window[2] = box.right, t.window[3] = box.bottom;
        t.area = TRACE_WINDOW;
      }
      // The click that began the pick already moved the radio mark, so it is set again from
      // t.area, which an abandoned pick leaves unchanged.
      CheckRadioButton(dlg, IDC_TRACE_FULL, IDC_TRACE_POLYGON, t.area);
      return true;
    case IDC_TRACE_POLYPICKED:
      if (code == 1 && s_poly.points.size() >= 3) {
        s_polygonKept.clear();
        for (const POINT &p : s_poly.points) s_polygonKept.push_back(p.x), s_polygonKept.push_back(p.y);
        // The settings hold only a pointer, so it is taken after the last push_back, which may
        // move the storage, and the vector is static to outlive the dialog.
        t.polygon = s_polygonKept.data();
        t.polygonCount = (int32_t)s_poly.points.size();
        t.area = TRACE_POLYGON;
      }
      CheckRadioButton(dlg, IDC_TRACE_FULL, IDC_TRACE_POLYGON, t.area);
      return true;
    case IDC_TRACE_LINE:
    case IDC_TRACE_BEZIER:
      t.curve = id;
      ShowCurve(dlg);
      return true;
    case IDC_TRACE_MERGE:
      t.flags = IsDlgButtonChecked(dlg, id) == BST_CHECKED ? t.flags | TRACE_MERGEPOINTS : t.flags & ~TRACE_MERGEPOINTS;
      return true;
    case IDC_TRACE_START:
      // Tells CmdImageTrace to run the trace; accepted settings without this flag are only stored.
      t.flags |= TRACE_START;
      EndDialog(dlg, 1);
      return true;
    default:
      if (id >= IDC_TRACE_MAX && id <= IDC_TRACE_ALPHA) {
        t.method = id;
        return true;
      }
      return false;
  }
}

// Ends whichever pick runs, taking (Enter) or abandoning it (Esc).
bool EndPicks(bool take) {
  if (RegionPickActive()) return EndRegionPick(take, true), true;
  if (s_poly.active) {
    // Enter counts as a click at the cursor, so it adds a vertex or closes the polygon only near
    // the first point.
    if (take && GetCapture() == s_poly.pane) {
      POINT at;
      GetCursorPos(&at);
      ScreenToClient(s_poly.pane, &at);
      PolygonClick(at);
    } else {
      EndPolygonPick(false);
    }
    return true;
  }
  return false;
}

INT_PTR CALLBACK TraceOptionsDlgProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      PlaceWindow(dlg, &s_place);
      Fill(dlg);
      return TRUE;
    case WM_DESTROY:
      if (RegionPickActive() || s_poly.active) {
        // Gone during a pick: no answer comes back, and its place stays.
        EndRegionPick(false, false);
        // Cleared first so that EndPolygonPick neither shows nor messages the window being
        // destroyed.
        s_poly.dialog = nullptr;
        EndPolygonPick(false);
      } else {
        GetWindowRect(dlg, &s_place);
      }
      return FALSE;
    case WM_CLOSE:
      if (EndPicks(false)) return TRUE;
      return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // While a pick runs, OK and Cancel are its Enter and Esc.
      if ((id == IDOK || id == IDCANCEL) && EndPicks(id == IDOK)) return TRUE;
      if (OptionsDialogButton(dlg, id, IDD_TRACE)) return TRUE;
      if (s_filling) return FALSE;
      return Command(dlg, id, HIWORD(wParam), lParam) ? TRUE : FALSE;
    }
    default: return FALSE;
  }
}

}  // namespace

int TraceOptionsDialog(HWND window, TraceSettings *settings) {
  if (!settings) return 2;
  Locked<CritSec> lock(g_dialogLock);
  s_copy = *settings;
  // The flag may remain from an earlier start and would otherwise launch a trace when the settings
  // are merely accepted.
  s_copy.flags &= ~TRACE_START;
  s_pane = window;
  const INT_PTR answer = RunDialogParam(g_instance, IDD_TRACE, g_frame, TraceOptionsDlgProc, (LPARAM)window);
  if (answer != 1) return 2;
  *settings = s_copy;
  return 1;
}

int TracePickHook(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
  PolygonPick &p = s_poly;
  if (!p.active || pane != p.pane) return 1;
  // The signed casts matter under capture, when the mouse can be left of or above the pane: 0xFFFB
  // must read as -5, not 65531.
  const POINT at{(short)LOWORD(lParam), (short)HIWORD(lParam)};
  switch (message) {
    case WM_PAINT:
      // The paint covered the lines where it painted: drawn there again.
      if (wParam) {
        DrawLines((HDC)wParam, false);
        if (p.rubber) DrawLines((HDC)wParam, true);
      }
      return 0;
    case WM_MOUSEMOVE:
      SetCursor(LoadCursorA(nullptr, IDC_CROSS));
      StatusShowCursorInfo(p.record, at, SR_WINDOWCOORDS);
      if (!p.points.empty()) {
        ShowRubber(false);
        p.cursor = at;
        ShowRubber(true);
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: PolygonClick(at); return 0;
    case WM_CHAR:
      if (wParam == 13) {
        POINT cursor;
        GetCursorPos(&cursor);
        ScreenToClient(pane, &cursor);
        PolygonClick(cursor);
      } else {
        // Any character other than Enter abandons the pick, not just Esc.
        EndPolygonPick(false);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture to another window abandons the pick, since further clicks would not
      // reach the pane.
      if ((HWND)lParam != pane) EndPolygonPick(false);
      return 0;
    default: return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST ? 0 : 1;
  }
}

int CmdImageTrace(CommandCall &c) {
  if (!CommandGate(c) || !c.record) return 0;
  OptionBlock &o = ThreadOptions();
  // When the dialog is skipped the stored settings are used as they are, and they must already
  // carry TRACE_START to get past the next test.
  if (!QueueSkipsDialog() && TraceOptionsDialog(c.pane, &o.trace) != 1) return 0;
  if (!(o.trace.flags & TRACE_START)) return 0;
  if (StartImageTrace(c.window ? c.window : c.pane, &o.trace) == ZE_OK) RecordCommand(c, CMD_ImageTrace);
  return 0;
}
