// "Resize / Rotate Options" (31800): the source, the new size in scales or in
// units at a resolution, locked in proportion or in pixels, the angle and
// qualities, the borders and the canvas they make; and the pick of a region
// of the image with a box dragged over it. User-interface thread.
#include "geometry/geometry.h"
#include "geometry/resize/resizecalc.h"
#include "geometry/resize/resizewin.h"
#include "core/app/app.h"
#include "core/display/view.h"
#include "core/memory/imagerec.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/windows/imagewin.h"
#include "effects/effects.h"
#include "paint/paint.h"
#include "paint/paste/quad.h"
#include "platform/zaraz/numericvalue.h"
#include "resources/resource.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

static_assert(IDC_RESIZE_FULL == RR_SOURCE_FULL && IDC_RESIZE_FILE == RR_SOURCE_FILE &&
                  IDC_RESIZE_ANGLE0 == RR_ANGLE_0 && IDC_RESIZE_ANGLE270 == RR_ANGLE_270 &&
                  IDC_RESIZE_PIXELS == RR_UNITS_PIXELS && IDC_RESIZE_POINTS == RR_UNITS_POINTS,
              "the buttons' ids are the settings' values");

namespace {

// ---- The region pick

enum : int { PickIdle = 0, PickDragging = 1, PickShown = 2, PickMoving = 3 };

// One pick at a time for the whole program.
struct RegionPick {
  int state;
  HWND dialog, pane;
  ImageRecord *record;
  RECT box;      // pane client coordinates, right and bottom exclusive
  POINT anchor;  // where the drag or the move began
  RECT moved;    // the box when a move began
  bool held;     // the left button is down
  bool drawn;    // the box is on the screen
  int32_t tool;  // the tool current before
  RECT place;    // the dialog's place on the screen
} s_pick;

bool InBox(const RECT &r) { return r.right > r.left && r.bottom > r.top; }

void DrawPickBox(HDC given) {
  if (s_pick.record && InBox(s_pick.box)) DrawPaneBox(s_pick.record, given, s_pick.box);
}

void ShowPickBox(bool show) {
  if (s_pick.drawn == show) return;
  DrawPickBox(nullptr);
  s_pick.drawn = show;
}

// Ends the pick: the box erased, the tool, capture and dialog back, and the
// dialog told with command 6090 whether region holds the box (inclusive,
// rows from the top).
void EndPick(bool take) {
  RegionPick &p = s_pick;
  if (p.state == PickIdle) return;
  ShowPickBox(false);
  RECT area{};
  const bool have = take && p.state == PickShown && InBox(p.box) && p.record &&
                    WindowToImageRect(p.record, &p.box, &area) && p.record->Height > 0;
  HWND dialog = p.dialog, pane = p.pane;
  ImageRecord *record = p.record;
  p.state = PickIdle;
  ThreadOptions().words[OB_TOOL] = p.tool;
  if (GetCapture() == pane) ReleaseCapture();
  StatusPrintf(pane, "%s", "");
  ParkWindow(dialog, 1);
  p.dialog = nullptr;
  if (!dialog || !IsWindow(dialog)) return;
  // The image counts its rows from the bottom; the region from the top.
  const int32_t h = have ? record->Height : 0;
  const RECT region{std::min(area.left, area.right), h - 1 - std::max(area.top, area.bottom),
                    std::max(area.left, area.right), h - 1 - std::min(area.top, area.bottom)};
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_RESIZE_PICKED, have ? 1 : 0), have ? (LPARAM)&region : 0);
}

void StartPick(HWND dialog, HWND pane, const int32_t region[4]) {
  RegionPick &p = s_pick;
  EndPick(false);
  ImageRecord *r = WindowRecord(pane);
  if (!r) return;
  p = RegionPick{};
  p.dialog = dialog, p.pane = pane, p.record = r;
  // The region before, when it lies on the image, is the first box.
  if (region[0] >= 0 && region[1] >= 0 && region[2] >= region[0] && region[3] >= region[1] && region[2] < r->Width &&
      region[3] < r->Height) {
    POINT a{region[0], r->Height - 1 - region[1]}, b{region[2], r->Height - 1 - region[3]};
    ImageToWindowInPlace(r, &a);
    ImageToWindowInPlace(r, &b);
    p.box = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
  }
  p.state = InBox(p.box) ? PickShown : PickDragging;
  p.tool = ThreadOptions().words[OB_TOOL];
  ThreadOptions().words[OB_TOOL] = ResizePickMode;
  GetWindowRect(dialog, &p.place);
  // Out of sight, so that the whole image window can be reached; its keys
  // still come to it, and its OK and Cancel end the pick.
  ParkWindow(dialog, 0);
  SetCapture(pane);
  SetCursor(LoadCursorA(nullptr, IDC_CROSS));
  ShowPickBox(true);
  StatusPrintf(pane, "%s", GetResString(IDS_STATUS_DRAGBOX));
}

void PickPress(POINT at) {
  RegionPick &p = s_pick;
  p.held = true;
  p.anchor = at;
  if (p.state == PickShown && PtInRect(&p.box, at)) {
    p.state = PickMoving, p.moved = p.box;
    return;
  }
  ShowPickBox(false);
  p.state = PickDragging;
  p.box = RECT{at.x, at.y, at.x, at.y};
}

void PickMove(POINT at) {
  RegionPick &p = s_pick;
  if (p.record) StatusShowCursorInfo(p.record, at, SR_WINDOWCOORDS);
  if (!p.held) return;
  RECT next = p.box;
  if (p.state == PickMoving)
    next = p.moved, OffsetRect(&next, at.x - p.anchor.x, at.y - p.anchor.y);
  else if (p.state == PickDragging)
    next = RECT{std::min(p.anchor.x, at.x), std::min(p.anchor.y, at.y), std::max(p.anchor.x, at.x),
                std::max(p.anchor.y, at.y)};
  if (EqualRect(&next, &p.box)) return;
  ShowPickBox(false);
  p.box = next;
  ShowPickBox(true);
}

void PickRelease(POINT at) {
  RegionPick &p = s_pick;
  if (!p.held) return;
  PickMove(at);
  p.held = false;
  // A box dragged open or moved stays and can be moved; an empty one is dragged anew.
  p.state = InBox(p.box) ? PickShown : PickDragging;
}

// ---- The dialog

// The dialog's copy of the settings, the image it was opened over and the
// resolution that image had (Reset goes back to it).
ResizeRotateSettings s_copy;
HWND s_pane;
int32_t s_sourceDpi;
int32_t s_sourceBefore;  // the source checked before a pick began
RECT s_place;
bool s_filling;  // the controls are being set: their notifications change nothing

// Units per inch of a size shown in units; 0 for pixels.
double UnitFactor(int32_t units) {
  switch (units) {
    case RR_UNITS_INCHES: return 1.0;
    case RR_UNITS_MM: return 25.4;
    case RR_UNITS_POINTS: return 72.0;
    default: return 0.0;
  }
}

int32_t Widest() { return g_MaxImageWidth > 0 ? g_MaxImageWidth : 32767; }

// A size control: pixels as whole numbers, other units with their decimals.
void SetSizeSpin(HWND dlg, int id, int32_t pixels) {
  const double f = UnitFactor(s_copy.units), dpi = s_copy.dpi > 0 ? s_copy.dpi : 1;
  if (f == 0.0) {
    SetWholeSpin(dlg, id, 1, Widest(), pixels);
    return;
  }
  const int decimals = s_copy.units == RR_UNITS_INCHES ? 2 : 1;
  SetDecimalSpin(dlg, id, f / dpi, Widest() * f / dpi, decimals, pixels * f / dpi);
  const double step = s_copy.units == RR_UNITS_INCHES ? 0.01 : 0.1;
  SendDlgItemMessageA(dlg, id, NCM_STEP, 8, (LPARAM)&step);
}

// A size control's value in pixels.
int32_t SizeSpinPixels(HWND dlg, int id) {
  const double f = UnitFactor(s_copy.units);
  if (f == 0.0) return SpinWhole(dlg, id);
  return (int32_t)std::trunc(s_copy.dpi * SpinDecimal(dlg, id) / f);
}

void SetStep(HWND dlg, int id, double step) { SendDlgItemMessageA(dlg, id, NCM_STEP, 8, (LPARAM)&step); }

void ShowSource(HWND dlg) {
  char text[96];
  if (s_copy.source)
    snprintf(text, sizeof text, GetResString(IDS_RESIZE_SOURCE), s_copy.sourceWidth, s_copy.sourceHeight);
  else
    snprintf(text, sizeof text, "%s", GetResString(IDS_RESIZE_NOSOURCE));
  SetDlgItemTextA(dlg, IDC_RESIZE_SOURCETEXT, text);
  CheckRadioButton(dlg, IDC_RESIZE_FULL, IDC_RESIZE_FILE, s_copy.source ? s_copy.source : 0);
}

// Every value shown but the one being typed into (setting it would move the
// caret under the user's keys).
void ShowValues(HWND dlg, int typed = 0) {
  ResizeRotateSettings &s = s_copy;
  s_filling = true;
  if (typed != IDC_RESIZE_SCALEX) SetSpinValue(dlg, IDC_RESIZE_SCALEX, s.scaleX);
  if (typed != IDC_RESIZE_SCALEY) SetSpinValue(dlg, IDC_RESIZE_SCALEY, s.scaleY);
  if (typed != IDC_RESIZE_WIDTH) SetSizeSpin(dlg, IDC_RESIZE_WIDTH, s.width);
  if (typed != IDC_RESIZE_HEIGHT) SetSizeSpin(dlg, IDC_RESIZE_HEIGHT, s.height);
  if (typed != IDC_RESIZE_CANVASW) SetSizeSpin(dlg, IDC_RESIZE_CANVASW, s.canvasWidth);
  if (typed != IDC_RESIZE_CANVASH) SetSizeSpin(dlg, IDC_RESIZE_CANVASH, s.canvasHeight);
  if (typed != IDC_RESIZE_DPI) SetSpinValue(dlg, IDC_RESIZE_DPI, s.dpi);
  if (typed != IDC_RESIZE_DEGREES) SetSpinValue(dlg, IDC_RESIZE_DEGREES, PasteAngle(s.angle) / 10.0);
  if (typed != IDC_RESIZE_PROPORTION) SetSpinValue(dlg, IDC_RESIZE_PROPORTION, s.proportion / 100.0);
  for (int i = 0; i < 4; i++)
    if (typed != IDC_RESIZE_LEFT + i) SetSpinValue(dlg, IDC_RESIZE_LEFT + i, s.borders[i]);
  const int button = s.angle == 0      ? RR_ANGLE_0
                     : s.angle == 900  ? RR_ANGLE_90
                     : s.angle == 1800 ? RR_ANGLE_180
                     : s.angle == 2700 ? RR_ANGLE_270
                                       : 0;
  s.angleButton = button;
  CheckRadioButton(dlg, IDC_RESIZE_ANGLE0, IDC_RESIZE_ANGLE270, button);
  CheckRadioButton(dlg, IDC_RESIZE_PIXELS, IDC_RESIZE_POINTS, s.units);
  CheckDlgButton(dlg, IDC_RESIZE_LOCKPROP, s.flags & RR_LOCKPROPORTION ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dlg, IDC_RESIZE_LOCKSIZE, s.flags & RR_LOCKSIZE ? BST_CHECKED : BST_UNCHECKED);
  EnableWindow(GetDlgItem(dlg, IDC_RESIZE_PROPORTION), (s.flags & RR_LOCKPROPORTION) != 0);
  // The pixel lock keeps the size: the scales cannot change it.
  for (int id : {IDC_RESIZE_SCALEX, IDC_RESIZE_SCALEY, IDC_RESIZE_MIRRORX, IDC_RESIZE_INVERTY})
    EnableWindow(GetDlgItem(dlg, id), !(s.flags & RR_LOCKSIZE));
  char text[64];
  snprintf(text, sizeof text, GetResString(IDS_RESIZE_CANVASMEMORY),
           CanvasKilobytes(s.canvasWidth, s.canvasHeight, s.bytesPerPixel, g_VMBlockSize));
  SetDlgItemTextA(dlg, IDC_RESIZE_CANVASTEXT, text);
  s_filling = false;
}

void Fill(HWND dlg) {
  ResizeRotateSettings &s = s_copy;
  s_filling = true;
  const bool image = WindowRecord(s_pane) != nullptr;
  EnableWindow(GetDlgItem(dlg, IDC_RESIZE_FULL), image);
  EnableWindow(GetDlgItem(dlg, IDC_RESIZE_WINDOW), image);
  EnableWindow(GetDlgItem(dlg, IDC_RESIZE_CLIPBOARD), ClipboardHoldsImage());
  SetDecimalSpin(dlg, IDC_RESIZE_SCALEX, -9999.99, 9999.99, 2, s.scaleX);
  SetDecimalSpin(dlg, IDC_RESIZE_SCALEY, -9999.99, 9999.99, 2, s.scaleY);
  SetStep(dlg, IDC_RESIZE_SCALEX, 0.1), SetStep(dlg, IDC_RESIZE_SCALEY, 0.1);
  SetDecimalSpin(dlg, IDC_RESIZE_DEGREES, 0, 359.99, 2, 0);
  SetStep(dlg, IDC_RESIZE_DEGREES, 0.1);
  SetDecimalSpin(dlg, IDC_RESIZE_PROPORTION, 0, 99.99, 2, 1);
  SetStep(dlg, IDC_RESIZE_PROPORTION, 0.1);
  SetWholeSpin(dlg, IDC_RESIZE_DPI, 1, 9999, s.dpi);
  for (int i = 0; i < 4; i++) SetWholeSpin(dlg, IDC_RESIZE_LEFT + i, 0, 32768, s.borders[i]);
  for (int id : {IDC_RESIZE_SCALEQ, IDC_RESIZE_ROTATEQ}) {
    SendDlgItemMessageA(dlg, id, CB_RESETCONTENT, 0, 0);
    for (const char *q : {"Low", "Med", "High"}) SendDlgItemMessageA(dlg, id, CB_ADDSTRING, 0, (LPARAM)q);
    const int quality = id == IDC_RESIZE_SCALEQ ? s.scaleQuality : s.rotateQuality;
    SendDlgItemMessageA(dlg, id, CB_SETCURSEL, (WPARAM)(quality >= 1 && quality <= 3 ? quality - 1 : 1), 0);
  }
  s_filling = false;
  ShowSource(dlg);
  ShowValues(dlg);
}

// A new scale (1 X, 2 Y): the other follows under the lock, then the size
// and the canvas.
void ScaleChanged(HWND dlg, int which, int typed) {
  ResizeRotateSettings &s = s_copy;
  const double p = s.proportion > 0 ? s.proportion : 100;
  const bool locked = (s.flags & RR_LOCKPROPORTION) != 0;
  if (locked) {
    if (which == 1)
      s.scaleY = s.scaleX * 100.0 / p;
    else
      s.scaleX = p * s.scaleY * 0.01;
  }
  SizeFromScale(&s, locked ? 3 : which);
  UpdateCanvas(&s);
  ShowValues(dlg, typed);
}

// A new width (1) or height (2) in pixels.
void SizeChanged(HWND dlg, int which, int32_t pixels, int typed) {
  ResizeRotateSettings &s = s_copy;
  int32_t &size = which == 1 ? s.width : s.height;
  if (pixels < 1 || pixels == size) return;
  if ((s.flags & RR_LOCKSIZE) && UnitFactor(s.units) != 0.0) {
    // The pixels stay: the inches typed give the resolution.
    (which == 1 ? s.widthInches : s.heightInches) =
        SpinDecimal(dlg, which == 1 ? IDC_RESIZE_WIDTH : IDC_RESIZE_HEIGHT) / UnitFactor(s.units);
    DPIFromInches(&s, which);
    InchesFromSize(&s);
    ShowValues(dlg, typed);
    return;
  }
  size = pixels;
  const bool locked = (s.flags & RR_LOCKPROPORTION) != 0;
  if (locked) KeepProportion(&s, which);
  InchesFromSize(&s);
  ScaleFromSize(&s, locked ? 3 : which);
  UpdateCanvas(&s);
  ShowValues(dlg, typed);
}

// A source button: its size and kind taken, the size from the scales. A
// file is asked for first; cancelled or unreadable, the source stays.
void SourceChosen(HWND dlg, int id) {
  ResizeRotateSettings &s = s_copy;
  const ResizeRotateSettings before = s;
  if (id == RR_SOURCE_FILE) {
    char path[MAX_PATH];
    int format = -1;
    if (SelectImageFile(dlg, "Select Image File", path, &format) != 1) {
      ShowSource(dlg);
      return;
    }
    CopyText(s.fileName, sizeof s.fileName, path);
    s.fileType = format, s.imageNumber = 0;
  }
  s.source = id;
  int32_t dpi = 0;
  if (!ResizeTakeSource(s, WindowRecord(s_pane), &dpi)) {
    s = before;
    ShowSource(dlg);
    return;
  }
  if (dpi > 0) s.dpi = dpi;
  SizeFromScale(&s, 3);
  UpdateCanvas(&s);
  ShowSource(dlg);
  ShowValues(dlg);
}

bool Command(HWND dlg, int id, int code, LPARAM lParam) {
  ResizeRotateSettings &s = s_copy;
  switch (id) {
    case IDC_RESIZE_FULL:
    case IDC_RESIZE_CLIPBOARD:
      if (code == BN_CLICKED && IsDlgButtonChecked(dlg, id) == BST_CHECKED) SourceChosen(dlg, id);
      return true;
    case IDC_RESIZE_FILE:
      // Asked again at every press, even when a file is the source already.
      if (code == BN_CLICKED) SourceChosen(dlg, id);
      return true;
    case IDC_RESIZE_WINDOW:
      if (code != BN_CLICKED || s_pick.state != PickIdle || !WindowRecord(s_pane)) return true;
      s_sourceBefore = s.source;
      {
        // A region picked before is the first box; the whole image is not,
        // else no press on it could start a new one.
        const int32_t none[4] = {-1, -1, -1, -1};
        StartPick(dlg, s_pane, s.source == RR_SOURCE_WINDOW ? s.region : none);
      }
      return true;
    case IDC_RESIZE_PICKED:
      if (code == 1 && lParam) {
        const RECT &box = *(const RECT *)lParam;
        const int32_t keep[4] = {s.region[0], s.region[1], s.region[2], s.region[3]};
        s.region[0] = box.left, s.region[1] = box.top, s.region[2] = box.right, s.region[3] = box.bottom;
        s.source = RR_SOURCE_WINDOW;
        if (ResizeTakeSource(s, WindowRecord(s_pane))) {
          SizeFromScale(&s, 3);
          UpdateCanvas(&s);
        } else {
          for (int i = 0; i < 4; i++) s.region[i] = keep[i];
          s.source = s_sourceBefore;
        }
      } else {
        s.source = s_sourceBefore;
      }
      ShowSource(dlg);
      ShowValues(dlg);
      return true;
    case IDC_RESIZE_SCALEX:
    case IDC_RESIZE_SCALEY:
      if (code != NCN_CHANGED) return false;
      (id == IDC_RESIZE_SCALEX ? s.scaleX : s.scaleY) = SpinDecimal(dlg, id);
      ScaleChanged(dlg, id == IDC_RESIZE_SCALEX ? 1 : 2, id);
      return true;
    case IDC_RESIZE_MIRRORX:
    case IDC_RESIZE_INVERTY:
      (id == IDC_RESIZE_MIRRORX ? s.scaleX : s.scaleY) *= -1;
      ShowValues(dlg);
      return true;
    case IDC_RESIZE_WIDTH:
    case IDC_RESIZE_HEIGHT:
      if (code != NCN_CHANGED) return false;
      SizeChanged(dlg, id == IDC_RESIZE_WIDTH ? 1 : 2, SizeSpinPixels(dlg, id), id);
      return true;
    case IDC_RESIZE_DEGREES:
      if (code != NCN_CHANGED) return false;
      s.angle = (int32_t)std::lround(SpinDecimal(dlg, id) * 10.0) % 3600;
      UpdateCanvas(&s);
      ShowValues(dlg, id);
      return true;
    case IDC_RESIZE_ANGLE0:
    case IDC_RESIZE_ANGLE90:
    case IDC_RESIZE_ANGLE180:
    case IDC_RESIZE_ANGLE270:
      if (code != BN_CLICKED) return true;
      s.angle = (id - IDC_RESIZE_ANGLE0) * 900;
      UpdateCanvas(&s);
      ShowValues(dlg);
      return true;
    case IDC_RESIZE_LEFT:
    case IDC_RESIZE_RIGHT:
    case IDC_RESIZE_TOP:
    case IDC_RESIZE_BOTTOM:
      if (code != NCN_CHANGED) return false;
      s.borders[id - IDC_RESIZE_LEFT] = SpinWhole(dlg, id);
      UpdateCanvas(&s);
      ShowValues(dlg, id);
      return true;
    case IDC_RESIZE_CANVASW:
    case IDC_RESIZE_CANVASH: {
      if (code != NCN_CHANGED) return false;
      const int32_t pixels = SizeSpinPixels(dlg, id);
      CenterBorders(&s, id == IDC_RESIZE_CANVASW ? pixels : s.canvasWidth,
                    id == IDC_RESIZE_CANVASH ? pixels : s.canvasHeight);
      ShowValues(dlg, id);
      return true;
    }
    case IDC_RESIZE_PIXELS:
    case IDC_RESIZE_INCHES:
    case IDC_RESIZE_MM:
    case IDC_RESIZE_POINTS:
      if (code != BN_CLICKED) return true;
      s.units = id;
      ShowValues(dlg);
      return true;
    case IDC_RESIZE_DPI:
      if (code != NCN_CHANGED) return false;
      s.dpi = std::max<int32_t>(1, SpinWhole(dlg, id));
      InchesFromSize(&s);
      ShowValues(dlg, id);
      return true;
    case IDC_RESIZE_DPI50:
    case IDC_RESIZE_DPI75:
    case IDC_RESIZE_DPI150:
    case IDC_RESIZE_DPI300: {
      static const int32_t kDpi[] = {50, 75, 150, 300};
      s.dpi = kDpi[id - IDC_RESIZE_DPI50];
      InchesFromSize(&s);
      ShowValues(dlg);
      return true;
    }
    case IDC_RESIZE_LOCKPROP:
    case IDC_RESIZE_LOCKSIZE: {
      const uint32_t bit = id == IDC_RESIZE_LOCKPROP ? RR_LOCKPROPORTION : RR_LOCKSIZE;
      s.flags = IsDlgButtonChecked(dlg, id) == BST_CHECKED ? s.flags | bit : s.flags & ~bit;
      ShowValues(dlg);
      return true;
    }
    case IDC_RESIZE_PROPORTION:
      if (code != NCN_CHANGED) return false;
      s.proportion = std::max<int32_t>(1, (int32_t)std::lround(SpinDecimal(dlg, id) * 100.0));
      return true;
    case IDC_RESIZE_SCALEQ:
    case IDC_RESIZE_ROTATEQ: {
      if (code != CBN_SELCHANGE) return false;
      const int at = (int)SendDlgItemMessageA(dlg, id, CB_GETCURSEL, 0, 0);
      if (at >= 0) (id == IDC_RESIZE_SCALEQ ? s.scaleQuality : s.rotateQuality) = at + 1;
      return true;
    }
    case IDC_RESIZE_RESET:
      ResetResizeRotate(&s, s_sourceDpi);
      ShowValues(dlg);
      return true;
    default: return false;
  }
}

INT_PTR CALLBACK ResizeRotateDlgProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      PlaceWindow(dlg, &s_place);
      Fill(dlg);
      return TRUE;
    case WM_DESTROY:
      if (s_pick.state != PickIdle) {
        // Gone during a pick: its place is the one before, and no answer comes back.
        s_place = s_pick.place;
        s_pick.dialog = nullptr;
        EndPick(false);
      } else {
        GetWindowRect(dlg, &s_place);
      }
      return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // While the pick runs, OK and Cancel are its Enter and Esc.
      if (s_pick.state != PickIdle && (id == IDOK || id == IDCANCEL)) {
        EndPick(id == IDOK);
        return TRUE;
      }
      if (id == IDOK)
        for (int q : {IDC_RESIZE_SCALEQ, IDC_RESIZE_ROTATEQ}) {
          const int at = (int)SendDlgItemMessageA(dlg, q, CB_GETCURSEL, 0, 0);
          if (at >= 0) (q == IDC_RESIZE_SCALEQ ? s_copy.scaleQuality : s_copy.rotateQuality) = at + 1;
        }
      if (OptionsDialogButton(dlg, id, IDD_RESIZEROTATE)) return TRUE;
      if (s_filling) return FALSE;
      return Command(dlg, id, HIWORD(wParam), lParam) ? TRUE : FALSE;
    }
    default: return FALSE;
  }
}

}  // namespace

int RunResizeRotateDialog(HWND window, ResizeRotateSettings *settings, int32_t sourceDpi) {
  Locked<CritSec> lock(g_dialogLock);
  s_copy = *settings;
  s_pane = window;
  s_sourceDpi = sourceDpi;
  const INT_PTR answer = RunDialogParam(g_instance, IDD_RESIZEROTATE, g_frame, ResizeRotateDlgProc, 0);
  if (answer != 1) return 2;
  *settings = s_copy;
  return 1;
}

int ResizeRotatePickHook(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
  RegionPick &p = s_pick;
  if (p.state == PickIdle || pane != p.pane) return 1;
  const POINT at{(short)LOWORD(lParam), (short)HIWORD(lParam)};
  switch (message) {
    case WM_PAINT:
      // The paint covered the box where it painted: drawn there again.
      if (p.drawn && wParam) DrawPickBox((HDC)wParam);
      return 0;
    case WM_MOUSEMOVE:
      SetCursor(LoadCursorA(nullptr, IDC_CROSS));
      PickMove(at);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: PickPress(at); return 0;
    case WM_LBUTTONUP: PickRelease(at); return 0;
    case WM_CHAR:
      if (wParam == 13) EndPick(true);
      if (wParam == 27) EndPick(false);
      return 0;
    case WM_CAPTURECHANGED: EndPick(false); return 0;
    default: return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST ? 0 : 1;
  }
}

void StartRegionPick(HWND dialog, HWND pane, const int32_t region[4]) { StartPick(dialog, pane, region); }

void EndRegionPick(bool take, bool tell) {
  if (!tell) s_pick.dialog = nullptr;
  EndPick(take);
}

bool RegionPickActive() { return s_pick.state != PickIdle; }
