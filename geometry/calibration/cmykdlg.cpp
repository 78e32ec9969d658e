// "CMYK Calibration" (29000): a working copy of the CMYK tables edited with
// the nine settings' sliders or as curves through control points in the
// curve editor, a sample box picked in the image and shown through the
// copy, the CLT and CLC files and a preview on the current image window.
// The whole dialog runs under the options lock; user-interface thread.
#include "geometry/calibration/cmykcurve.h"
#include "geometry/calibration/colordlg.h"
#include "core/app/app.h"
#include "core/app/ctllib.h"
#include "core/display/view.h"
#include "core/memory/imagerec.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/windows/imagewin.h"
#include "effects/effects.h"
#include "effects/preview/preview.h"
#include "formats/dialogs/filedialogs.h"
#include "platform/zaraz/numericvalue.h"
#include "resources/resource.h"
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The tables, curves and point count at the last left press in the editor.
struct CurveSnapshot {
  uint8_t tables[kCMYKTableCount][256];
  CMYKCurvePoint curves[kCMYKTableCount][kCMYKMaxPoints];
  int32_t pointCount;
};

// The sample pick's states: off; a box to drag open ("Move Cursor and
// Click, Cancel to Quit", then "Drag Open a Box and Release" while the
// button is held); a box that follows the pointer until a click or Enter
// takes it ("Move Box and Click, Cancel to Re-size").
enum : int { PickOff = 0, PickDragging = 1, PickMoving = 2 };

struct CMYKDialog {
  std::unique_ptr<CMYKTables> copy;
  std::unique_ptr<CurveSnapshot> undo;  // null without memory: no right-button undo
  bool undoable;                        // the curves changed since the snapshot
  HWND dialog, pane;
  WNDPROC editorProc;
  WNDPROC fieldProcs[kCMYKTableCount];  // the setting spins' edit fields' own procedures
  bool dragging;
  int selected, lastY;
  // The sample: its image rectangle and its pixels as read (the image's
  // own layout), fitted to the sample picture.
  bool haveSample;
  PixelRect sampleArea;
  std::vector<uint8_t> sample;
  SIZE sampleSize;
  // The first layout: the dialog's size and the child controls' places.
  bool laidOut;
  RECT firstWindow;
  SIZE firstClient;
  SIZE grown;  // the growth the controls were laid out for
  int childCount;
  struct Child {
    HWND w;
    RECT r;
  } children[40];
  // The pick.
  int pick;
  RECT box;      // pane client coordinates, right and bottom exclusive
  POINT anchor;  // the drag's start, or the pointer's place in the box
  bool drawn;
  int32_t tool;  // the tool word before the pick
};

CMYKDialog *s_dialog;  // the one dialog up, for the image pane's hook

constexpr int32_t kAllChanged = 0x1000 | 0x2000;

int TableOf(int id) { return id >= IDC_CMYK_EDIT1 ? id - IDC_CMYK_EDIT1 : id - IDC_CMYK_SLIDER1; }
bool IsSetting(int id) {
  return (id >= IDC_CMYK_SLIDER1 && id < IDC_CMYK_SLIDER1 + kCMYKTableCount) ||
         (id >= IDC_CMYK_EDIT1 && id < IDC_CMYK_EDIT1 + kCMYKTableCount);
}

bool ShownInCMYK(const ImageRecord *r) {
  return r && (r->ColorModel == COLORMODEL_CMYK || (r->ImageFlags & IF_CMYK) || r->PixelBytes == 5);
}

CurveField FieldOf(HWND editor) {
  RECT r{};
  GetClientRect(editor, &r);
  return {std::max<int32_t>(4, r.right), std::max<int32_t>(4, r.bottom)};
}

// ---- The curve editor's picture

uint32_t Rgb(int r, int g, int b) { return 0xFF000000u | (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b; }

uint32_t PenOf(int k) {
  static const uint32_t kPens[kCMYKTableCount] = {Rgb(255, 0, 255), Rgb(223, 223, 0), Rgb(223, 223, 0),
                                                  Rgb(0, 223, 223), Rgb(0, 223, 223), Rgb(255, 0, 255),
                                                  Rgb(255, 95, 0),  Rgb(0, 0, 0),     Rgb(127, 127, 127)};
  return kPens[k];
}

// The field, rows from the top; a pen mixes by AND, so the grid shows
// through where a curve crosses it.
struct Canvas {
  CurveField f;
  std::vector<uint32_t> pixels;
  void Mask(int x, int y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= f.width || y >= f.height) return;
    uint32_t &p = pixels[(size_t)(f.height - 1 - y) * f.width + x];  // the picture's rows count from the bottom
    p = (p & colour) | 0xFF000000u;
  }
};

void DrawCurve(Canvas &c, const CMYKTables &t, int k) {
  const uint32_t pen = PenOf(k);
  int lastX = -1, lastY = 0;
  for (int x = 0; x < 256; x++) {
    int px, py;
    CurveFieldPoint(c.f, x, t.tables[k][x], &px, &py);
    if (px == lastX && py == lastY) continue;
    const int from = lastX < 0 ? py : lastY;
    for (int y = std::min(from, py); y <= std::max(from, py); y++) c.Mask(px, y, pen);
    lastX = px, lastY = py;
  }
  for (int j = 0; j < std::clamp<int32_t>(t.pointCount, 0, kCMYKMaxPoints); j++) {
    int px, py;
    CurveFieldPoint(c.f, t.curves[k][j].x, t.curves[k][j].y, &px, &py);
    for (int dy = -1; dy <= 1; dy++)
      for (int dx = -1; dx <= 1; dx++) c.Mask(px + dx, py + dy, pen);
  }
}

// The editor painted: a white field with a grid every 32 values and the
// curves of the mask.
void DrawEditor(const CMYKDialog &d) {
  HWND editor = GetDlgItem(d.dialog, IDC_CMYK_CURVES);
  Canvas c{FieldOf(editor), {}};
  c.pixels.assign((size_t)c.f.width * c.f.height, Rgb(255, 255, 255));
  for (int v = 0; v <= 256; v += 32) {
    int px, py;
    CurveFieldPoint(c.f, std::min(v, 255), std::min(v, 255), &px, &py);
    for (int i = 0; i < std::max(c.f.width, c.f.height); i++)
      c.Mask(px, i, Rgb(208, 208, 208)), c.Mask(i, py, Rgb(208, 208, 208));
  }
  for (int k = 0; k < kCMYKTableCount; k++)
    if ((d.copy->curveMask >> k) & 1) DrawCurve(c, *d.copy, k);
  ShowBoxPixels(editor, c.pixels.data(), c.f.width, c.f.height);
}

// ---- The sample

// The sample's pixels through the copy's tables, shown centred: CMYK pixels
// converted to RGB; RGB ones to CMYK and back.
void ShowSample(const CMYKDialog &d) {
  HWND box = GetDlgItem(d.dialog, IDC_CMYK_SAMPLE);
  const ImageRecord *r = WindowRecord(d.pane);
  const size_t n = (size_t)d.sampleSize.cx * (size_t)d.sampleSize.cy;
  if (!d.haveSample || !r || !n) {
    SendMessageA(box, PBM_SETPICTURE, 0, 0);
    return;
  }
  const int pb = r->PixelBytes == 5 ? 5 : 4, threshold = ThreadOptions().cmykBlackThreshold;
  std::vector<uint8_t> rgb(d.sample.begin(), d.sample.begin() + (ptrdiff_t)std::min(d.sample.size(), n * pb));
  rgb.resize(n * pb);
  if (!ShownInCMYK(r)) ConvertCMYKRow(*d.copy, rgb.data(), (int)n, 4, 0, threshold);
  ConvertCMYKRow(*d.copy, rgb.data(), (int)n, ShownInCMYK(r) ? pb : 4, 1, threshold);
  PictureBoxImage picture{};
  picture.flags = PBF_PIXELS | PBF_CENTRE;
  picture.pixels = rgb.data();
  picture.bitsPerPixel = 32;
  picture.width = d.sampleSize.cx, picture.height = d.sampleSize.cy;
  SendMessageA(box, PBM_SETPICTURE, 0, (LPARAM)&picture);
}

// The sample area read again, fitted to the sample picture as it is now.
void ReadSample(CMYKDialog &d) {
  if (!d.haveSample) return;
  if (DrawPreviewImage(d.pane, d.dialog, &d.sampleArea, &d.sample, &d.sampleSize) != ZE_OK) d.haveSample = false;
  ShowSample(d);
}

// ---- Settings, curves

void ShowSettings(HWND dialog, const CMYKTables &t) {
  for (int k = 0; k < kCMYKTableCount; k++) {
    const int32_t low = k >= 7 ? 1 : 0, high = k >= 7 ? 500 : 90;
    SetWholeSpin(dialog, IDC_CMYK_SLIDER1 + k, low, high, t.settingsPtr[k]);
    SetWholeSpin(dialog, IDC_CMYK_EDIT1 + k, low, high, t.settingsPtr[k]);
  }
}

// Table k from a new setting: the ramp, or the power curve between the
// table's ends; its curve's points follow the table.
void SettingChanged(CMYKDialog &d, int id) {
  CMYKTables &t = *d.copy;
  const int k = TableOf(id);
  const int32_t value = SpinWhole(d.dialog, id);
  if (t.settingsPtr[k] == value) return;
  t.settingsPtr[k] = value;
  SetSpinValue(d.dialog, id >= IDC_CMYK_EDIT1 ? IDC_CMYK_SLIDER1 + k : IDC_CMYK_EDIT1 + k, value);
  BuildCMYKTable(&t, k);
  BuildCMYKCurve(&t, k);
  t.flags |= kAllChanged;
  // The curve shown is the one whose setting moved.
  t.curveMask = 1 << k, t.curve = k;
  DrawEditor(d);
  ShowSample(d);
}

void TakeSnapshot(CMYKDialog &d) {
  d.undoable = false;
  if (!d.undo) return;
  memcpy(d.undo->tables, d.copy->tables, sizeof d.undo->tables);
  memcpy(d.undo->curves, d.copy->curves, sizeof d.undo->curves);
  d.undo->pointCount = d.copy->pointCount;
}

void RestoreSnapshot(CMYKDialog &d) {
  if (!d.undo || !d.undoable) return;
  memcpy(d.copy->tables, d.undo->tables, sizeof d.undo->tables);
  memcpy(d.copy->curves, d.undo->curves, sizeof d.undo->curves);
  d.copy->pointCount = d.undo->pointCount;
  d.undoable = false;
  DrawEditor(d);
  ShowSample(d);
}

// The editor's mouse; the picture box has the rest.
LRESULT CALLBACK EditorProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam) {
  CMYKDialog *d = s_dialog;
  if (!d || !d->editorProc) return DefWindowProcA(editor, message, wParam, lParam);
  CMYKTables &t = *d->copy;
  const CurveField f = FieldOf(editor);
  int x, y, curve = 0;
  CurveFieldValue(f, (short)LOWORD(lParam), (short)HIWORD(lParam), &x, &y);
  switch (message) {
    case WM_LBUTTONDOWN: {
      if (wParam & MK_SHIFT) return EditorProc(editor, WM_LBUTTONDBLCLK, wParam, lParam);
      // The state before the press, inserted point and all, is what a right
      // click brings back.
      TakeSnapshot(*d);
      int hit = HitCMYKPoint(t, x, y, &curve);
      if (hit < 0 && !(wParam & MK_CONTROL) && InsertCMYKPoint(&t, x, y) >= 0) {
        d->undoable = true;
        DrawEditor(*d);
        hit = HitCMYKPoint(t, x, y, &curve);
      }
      if (hit < 0) return 0;
      SetCapture(editor);
      d->dragging = true, d->selected = hit, d->lastY = (short)HIWORD(lParam);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!d->dragging) return 0;
      const int delta = CurveDragDelta(f, (short)HIWORD(lParam) - d->lastY);
      // The pixels left over count towards the next move.
      if (!delta) return 0;
      d->lastY = (short)HIWORD(lParam);
      MoveCMYKPoint(&t, d->selected, delta);
      d->undoable = true;
      DrawEditor(*d);
      ShowSample(*d);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (d->dragging) {
        d->dragging = false;
        if (message == WM_LBUTTONUP) ReleaseCapture();
      }
      return 0;
    case WM_LBUTTONDBLCLK: {
      TakeSnapshot(*d);
      const int hit = HitCMYKPoint(t, x, y, &curve);
      if (hit >= 0 && DeleteCMYKPoint(&t, hit)) {
        d->undoable = true;
        DrawEditor(*d);
      }
      return 0;
    }
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: RestoreSnapshot(*d); return 0;
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: return 0;
  }
  return CallWindowProcA(d->editorProc, editor, message, wParam, lParam);
}

// A setting's edit field: taking the focus (a click into it) shows its curve.
LRESULT CALLBACK SettingFieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam) {
  CMYKDialog *d = s_dialog;
  const int k = TableOf(GetDlgCtrlID(GetParent(field)));
  if (!d || k < 0 || k >= kCMYKTableCount || !d->fieldProcs[k]) return DefWindowProcA(field, message, wParam, lParam);
  if (message == WM_SETFOCUS) SelectCMYKCurve(d->dialog, IDC_CMYK_EDIT1 + k);
  return CallWindowProcA(d->fieldProcs[k], field, message, wParam, lParam);
}

// ---- The sample pick

void DrawBox(HDC given) {
  CMYKDialog *d = s_dialog;
  const ImageRecord *r = d ? WindowRecord(d->pane) : nullptr;
  if (r && d->box.right > d->box.left && d->box.bottom > d->box.top) DrawPaneBox(r, given, d->box);
}
void ShowBox(CMYKDialog &d, bool show) {
  if (d.drawn == show) return;
  DrawBox(nullptr);
  d.drawn = show;
}

void Prompt(const CMYKDialog &d, UINT text) { StatusPrintf(d.pane, "%s", text ? GetResString(text) : ""); }

void StartPick(CMYKDialog &d) {
  if (d.pick != PickOff || !WindowRecord(d.pane)) return;
  d.pick = PickDragging, d.box = RECT{}, d.drawn = false;
  int32_t &tool = ThreadOptions().words[OB_TOOL];
  d.tool = tool;
  tool = CMYKPickMode;
  // Out of sight, so that the whole image window can be reached; its keys
  // still come to it, and its OK and Cancel end the pick.
  ParkWindow(d.dialog, 0);
  // Enter is OK's, whichever button was pressed last.
  SetFocus(GetDlgItem(d.dialog, IDOK));
  SetCapture(d.pane);
  SetCursor(LoadCursorA(nullptr, IDC_CROSS));
  Prompt(d, IDS_STATUS_MOVECURSOR);
}

// Ends the pick; with take, the box's pixels become the sample.
void EndPick(CMYKDialog &d, bool take) {
  if (d.pick == PickOff) return;
  const bool moving = d.pick == PickMoving;
  ShowBox(d, false);
  d.pick = PickOff;
  ThreadOptions().words[OB_TOOL] = d.tool;
  if (GetCapture() == d.pane) ReleaseCapture();
  Prompt(d, 0);
  ParkWindow(d.dialog, 1);
  const ImageRecord *r = WindowRecord(d.pane);
  RECT area{};
  if (!take || !moving || !r || !WindowToImageRect(r, &d.box, &area)) return;
  const PixelRect a{(int32_t)std::max(0L, std::min(area.left, area.right)),
                    (int32_t)std::max(0L, std::min(area.top, area.bottom)),
                    (int32_t)std::min((LONG)r->Width - 1, std::max(area.left, area.right)),
                    (int32_t)std::min((LONG)r->Height - 1, std::max(area.top, area.bottom))};
  if (a.right < a.left || a.bottom < a.top) return;
  CMYKTables &t = *d.copy;
  t.dialogRects[0] = a.left, t.dialogRects[1] = a.top, t.dialogRects[2] = a.right, t.dialogRects[3] = a.bottom;
  t.flags = (t.flags | 4 | 0x80) & ~0x100;
  d.sampleArea = a, d.haveSample = true;
  ReadSample(d);
}

// Esc: a box being moved goes, and a new one is dragged; else the pick ends.
void CancelPick(CMYKDialog &d) {
  if (d.pick != PickMoving) {
    EndPick(d, false);
    return;
  }
  ShowBox(d, false);
  d.pick = PickDragging, d.box = RECT{};
  Prompt(d, IDS_STATUS_MOVECURSOR);
}

// ---- Layout

BOOL CALLBACK NoteChild(HWND child, LPARAM param) {
  CMYKDialog &d = *(CMYKDialog *)param;
  if (GetParent(child) != d.dialog || d.childCount >= 40) return TRUE;
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, d.dialog, (POINT *)&r, 2);
  d.children[d.childCount++] = {child, r};
  return TRUE;
}

// Every control moves right and down by the dialog's growth; the sample
// stays where it is and grows by it.
void Relayout(CMYKDialog &d, int cx, int cy) {
  if (!d.laidOut) return;
  const int dx = std::max(0, cx - (int)d.firstClient.cx), dy = std::max(0, cy - (int)d.firstClient.cy);
  if (dx == d.grown.cx && dy == d.grown.cy) return;
  d.grown = {dx, dy};
  HWND sample = GetDlgItem(d.dialog, IDC_CMYK_SAMPLE);
  for (int i = 0; i < d.childCount; i++) {
    const RECT &r = d.children[i].r;
    if (d.children[i].w == sample)
      SetWindowPos(sample, nullptr, r.left, r.top, r.right - r.left + dx, r.bottom - r.top + dy, SWP_NOZORDER);
    else
      SetWindowPos(d.children[i].w, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  }
  // The dialog's background is erased under its children: they are painted again too.
  RedrawWindow(d.dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  ReadSample(d);
}

// ---- Files

const char kCurveFilter[] = "CMYK Calib Luts (*.CLT)\0*.clt\0All Files (*.*)\0*.*\0";

void LoadOrSave(CMYKDialog &d, bool save) {
  char path[MAX_PATH] = "", curves[MAX_PATH];
  int filter = 1;
  if (FileDialog(d.dialog, path, nullptr, "CLT", save ? FDLG_SAVE : FDLG_OPEN,
                 GetResString(save ? IDS_SAVELUTFILE : IDS_LOADLUTFILE), kCurveFilter, &filter) != 1)
    return;
  CMYKCurvePath(path, curves, sizeof curves);
  CMYKTables &t = *d.copy;
  if (save) {
    if (WriteCMYKFiles(path, curves, t) != 0) ReportError(SaveLastError(ZE_SYSTEM), path);
    return;
  }
  if (const int rc = ReadCMYKFiles(path, curves, &t)) {
    // The table file read, so its curve file is the one at fault.
    ReportColourFile(rc, GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ? curves : path);
    return;
  }
  t.settingsPtr = t.settings;
  t.flags |= kAllChanged;
  ShowSettings(d.dialog, t);
  DrawEditor(d);
  ShowSample(d);
}

// ---- The dialog

void InitDialog(HWND dialog, CMYKDialog &d) {
  d.dialog = dialog;
  HMENU menu = GetSystemMenu(dialog, FALSE);
  if (menu) {
    DeleteMenu(menu, 7, MF_BYPOSITION);
    DeleteMenu(menu, SC_TASKLIST, MF_BYCOMMAND);
    DeleteMenu(menu, SC_MINIMIZE, MF_BYCOMMAND);
  }
  static const COLORREF kSliders[kCMYKTableCount] = {RGB(255, 0, 255), RGB(223, 223, 0), RGB(223, 223, 0),
                                                     RGB(0, 223, 223), RGB(0, 223, 223), RGB(255, 0, 255),
                                                     RGB(255, 95, 0),  RGB(0, 0, 0),     RGB(127, 127, 127)};
  for (int k = 0; k < kCMYKTableCount; k++) {
    SendDlgItemMessageA(dialog, IDC_CMYK_SLIDER1 + k, SBM_SETCOLOR, kSliders[k], RGB(255, 255, 255));
    HWND field = FindWindowExA(GetDlgItem(dialog, IDC_CMYK_EDIT1 + k), nullptr, "Edit", nullptr);
    if (field) d.fieldProcs[k] = (WNDPROC)SetWindowLongPtrA(field, GWLP_WNDPROC, (LONG_PTR)SettingFieldProc);
  }
  HWND editor = GetDlgItem(dialog, IDC_CMYK_CURVES);
  if (editor) d.editorProc = (WNDPROC)SetWindowLongPtrA(editor, GWLP_WNDPROC, (LONG_PTR)EditorProc);
  ShowSettings(dialog, *d.copy);
  // The first layout, then the place and size kept from the last time.
  GetWindowRect(dialog, &d.firstWindow);
  RECT client{};
  GetClientRect(dialog, &client);
  d.firstClient = {client.right, client.bottom};
  EnumChildWindows(dialog, NoteChild, (LPARAM)&d);
  d.laidOut = true;
  RECT place{g_CMYKCalibDlgRect[0], g_CMYKCalibDlgRect[1], g_CMYKCalibDlgRect[2], g_CMYKCalibDlgRect[3]};
  if (place.right > place.left && place.bottom > place.top)
    PlaceWindow(dialog, &place);
  else
    CentreOnFrame(dialog);
  EnableWindow(GetDlgItem(dialog, IDC_CMYK_PREVIEWBUTTON), ShownInCMYK(WindowRecord(d.pane)));
  // A sample picked before, when it still lies on the image, is shown again.
  const CMYKTables &t = *d.copy;
  const ImageRecord *r = WindowRecord(d.pane);
  if (r && (t.flags & 0x80) && t.dialogRects[2] >= t.dialogRects[0] && t.dialogRects[3] >= t.dialogRects[1] &&
      t.dialogRects[0] >= 0 && t.dialogRects[1] >= 0 && t.dialogRects[2] < r->Width && t.dialogRects[3] < r->Height) {
    d.sampleArea = {t.dialogRects[0], t.dialogRects[1], t.dialogRects[2], t.dialogRects[3]};
    d.haveSample = true;
  }
  ReadSample(d);
  DrawEditor(d);
}

bool Command(CMYKDialog &d, int id, int code) {
  CMYKTables &t = *d.copy;
  if (IsSetting(id)) {
    if (code != NCN_CHANGED) return false;
    SettingChanged(d, id);
  } else if (id == IDC_CMYK_SAMPLE) {
    // A second press soon after the first comes as a double click.
    if (code == PBN_PRESS || code == PBN_DOUBLE) StartPick(d);
  } else if (id == IDC_CMYK_LOAD || id == IDC_CMYK_SAVE) {
    if (code == BN_CLICKED) LoadOrSave(d, id == IDC_CMYK_SAVE);
  } else if (id == IDC_CMYK_PREVIEWBUTTON) {
    if (code != BN_CLICKED) return true;
    RedrawCMYKWindows(d.pane, 0);
    t.flags = (t.flags | 0x800) & ~0x1000;
  } else {
    return false;
  }
  return true;
}

INT_PTR CALLBACK CMYKCalibrationDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (CrackCCMessage(dialog, &message, &wParam, &lParam)) return TRUE;
  CMYKDialog *d = s_dialog;
  if (!d) return FALSE;
  switch (message) {
    case WM_INITDIALOG: InitDialog(dialog, *d); return TRUE;
    case WM_GETMINMAXINFO:
      if (d->laidOut) {
        MINMAXINFO *mm = (MINMAXINFO *)lParam;
        mm->ptMinTrackSize.x = d->firstWindow.right - d->firstWindow.left;
        mm->ptMinTrackSize.y = d->firstWindow.bottom - d->firstWindow.top;
      }
      return TRUE;
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) Relayout(*d, LOWORD(lParam), HIWORD(lParam));
      return TRUE;
    case WM_DESTROY:
      if (d->pick != PickOff) EndPick(*d, false);
      if (!IsIconic(dialog)) {
        RECT r{};
        GetWindowRect(dialog, &r);
        g_CMYKCalibDlgRect[0] = r.left, g_CMYKCalibDlgRect[1] = r.top;
        g_CMYKCalibDlgRect[2] = r.right, g_CMYKCalibDlgRect[3] = r.bottom;
      }
      return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      // While the pick runs, OK and Cancel are its Enter and Esc.
      if (d->pick != PickOff && (id == IDOK || id == IDCANCEL)) {
        if (id == IDOK)
          EndPick(*d, true);
        else
          CancelPick(*d);
        return TRUE;
      }
      if (OptionsDialogButton(dialog, id, IDD_CMYKCALIB)) return TRUE;
      return Command(*d, id, code) ? TRUE : FALSE;
    }
    default: return FALSE;
  }
}

}  // namespace

void SelectCMYKCurve(HWND dialog, int id) {
  CMYKDialog *d = s_dialog;
  const int k = id - IDC_CMYK_EDIT1;
  if (!d || d->dialog != dialog || k < 0 || k >= kCMYKTableCount || d->copy->curveMask == (1 << k)) return;
  d->copy->curveMask = 1 << k, d->copy->curve = k;
  DrawEditor(*d);
}

int CMYKPickHook(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
  CMYKDialog *d = s_dialog;
  if (!d || d->pick == PickOff || pane != d->pane) return 1;
  const POINT at{(short)LOWORD(lParam), (short)HIWORD(lParam)};
  switch (message) {
    case WM_PAINT:
      // The paint covered the box where it painted: drawn there again.
      if (d->drawn && wParam) DrawBox((HDC)wParam);
      return 0;
    case WM_MOUSEMOVE: {
      SetCursor(LoadCursorA(nullptr, IDC_CROSS));
      RECT next = d->box;
      if (d->pick == PickDragging && (wParam & MK_LBUTTON))
        next = RECT{std::min(d->anchor.x, at.x), std::min(d->anchor.y, at.y), std::max(d->anchor.x, at.x),
                    std::max(d->anchor.y, at.y)};
      else if (d->pick == PickMoving)
        OffsetRect(&next, at.x - d->anchor.x - next.left, at.y - d->anchor.y - next.top);
      if (!EqualRect(&next, &d->box)) {
        ShowBox(*d, false);
        d->box = next;
        ShowBox(*d, true);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (d->pick == PickMoving) {
        EndPick(*d, true);
        return 0;
      }
      ShowBox(*d, false);
      d->anchor = at, d->box = RECT{at.x, at.y, at.x, at.y};
      Prompt(*d, IDS_STATUS_DRAGBOX);
      return 0;
    case WM_LBUTTONUP:
      if (d->pick == PickDragging && d->box.right > d->box.left && d->box.bottom > d->box.top) {
        // The box now follows the pointer, held where the release was.
        d->pick = PickMoving;
        d->anchor = POINT{at.x - d->box.left, at.y - d->box.top};
        Prompt(*d, IDS_STATUS_MOVEBOX);
      } else if (d->pick == PickDragging) {
        Prompt(*d, IDS_STATUS_MOVECURSOR);
      }
      return 0;
    case WM_CHAR:
      if (wParam == 13) EndPick(*d, true);
      if (wParam == 27) CancelPick(*d);
      return 0;
    case WM_CAPTURECHANGED: EndPick(*d, false); return 0;
    default: return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST ? 0 : 1;
  }
}

int PreferencesCMYKDialog(HWND window, CMYKTables *live) {
  Locked<CritSec> lock(g_optionsLock);
  if (s_dialog) return 2;
  CMYKDialog d{};
  d.copy.reset(new (std::nothrow) CMYKTables(*live));
  if (!d.copy) {
    ReportAssert();
    return 2;
  }
  d.undo.reset(new (std::nothrow) CurveSnapshot{});
  d.pane = window;
  CMYKTables &t = *d.copy;
  t.settingsPtr = t.settings;
  t.tableCount = kCMYKTableCount;
  t.flags &= ~(kAllChanged | 0x800);
  s_dialog = &d;
  SetActiveCMYKTables(&t);
  const INT_PTR answer = RunDialogParam(g_instance, IDD_CMYKCALIB, g_frame, CMYKCalibrationDlgProc, 0);
  SetActiveCMYKTables(nullptr);
  s_dialog = nullptr;
  const int result = answer == 1 ? 1 : 2;
  if (result == 1) {
    *live = t;
    live->settingsPtr = live->settings;
  }
  ApplyCMYKRedraw(t, live, result);
  return result;
}
