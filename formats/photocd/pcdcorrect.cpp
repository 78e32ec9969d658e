// Photo CD colour correction: the PhotoCD Color Correction dialog (7920) with
// its five sliders, two switches, stock curves, the curve editor's graph and
// the curve files, over a live preview of the pack at 128 x 192. It holds the
// Photo CD mutex for its whole run; OK keeps the adjustments and the curve
// for every later Photo CD read.
#include "formats/photocd/photocd.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "formats/photocd/pcdcurves.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"
#include <commdlg.h>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Runs the colour correction dialog over one open Photo CD handle. The state lies in s_c and in
// the block from PcdEditorCurves, which the graph, the curve list and the curve files share.
// Sliders and switches write s_c.work, dragging a point changes the curve, and PCDUpdatePreview
// then converts the pixels it kept from the first read instead of reading the pack again.
// DoPCDColorCorrect must set the handle and take a curve snapshot before the dialog starts; the
// saved adjustments and curve number are written only on OK.
constexpr int kSliders[5] = {IDC_PCD_BRIGHTNESS, IDC_PCD_RED, IDC_PCD_GREEN, IDC_PCD_BLUE, IDC_PCD_SATURATION};
constexpr COLORREF kSliderColours[5] = {RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
                                        RGB(0, 0, 0)};
// The test is strictly less: 4 units off both ways is 32 and hits, 6 units off one way is 36 and
// misses.
constexpr int kHitDistance = 33;  // squared, in curve units
const char kGraphProperty[] = "ZAN_PCD_GRAPH";

// The dialog's state: one dialog at a time (the dialog lock), user-interface thread only.
struct Correction {
  PCDHANDLE handle = nullptr;
  PCDAdjustments work{};
  int curve = 0;  // the current curve number
  // While false, EN_CHANGE from the number fields is ignored, so filling them during set-up does
  // not count as input.
  bool initialised = false;
  bool changed = false;  // since the last left press (a right click undoes)
  // Serves two purposes: the state a right click goes back to, and the custom curve kept while a
  // stock curve fills the editor.
  PcdCurveBlock snapshot{};
  // One buffer with two parts: 3 bytes per pixel as read, then 4 bytes per pixel for display.
  std::vector<uint8_t> preview;
  int pw = 0, ph = 0;
  WNDPROC oldGraphProc = nullptr;
  // drag is the index of the held point, -1 for none; lastY is the mouse row already applied to
  // it.
  int drag = -1, lastY = 0;
  RECT rect{};
};
Correction s_c;

// The order must match kSliders, because callers use one index for both. The pointer leads into
// the caller's struct, and i must be 0 to 4.
int16_t *AdjustmentField(PCDAdjustments &a, int i) {
  int16_t *f[5] = {&a.brightness, &a.red, &a.green, &a.blue, &a.saturation};
  return f[i];
}

void SnapshotPCDCurve(bool save) {
  if (save)
    s_c.snapshot = *PcdEditorCurves();
  else
    *PcdEditorCurves() = s_c.snapshot;
}

// The preview: with init, the pack's 128 x 192 PhotoYCC read once with no
// adjustments and no curve; then every call converts it under the working
// adjustments and current curve into the picture box.
void PCDUpdatePreview(HWND dlg, bool init) {
  const PcdLibrary *lib = PCDLibrary();
  if (!lib) return;
  PCDHANDLE h = s_c.handle;
  if (init) {
    s_c.preview.clear();
    const PCDAdjustments none{};
    // The kept pixels must be free of corrections, since each later conversion starts from them
    // and applies the working adjustments itself.
    lib->PCDSetAdjustments(h, &none);
    int status = 0;
    PCDRect r{};
    if (lib->PCDSetResolution(h, 1) != 0)
      status = 3;
    else if (lib->PCDSetFormat(h, PCD_FORMAT_YCC) != 0)
      status = 4;
    else if (lib->PCDSetPlaneColumn(h, 1, 3) != 0 || lib->PCDPrepareRead(h, 0) != 0 || lib->PCDGetSize(h, &r) != 0)
      status = 5;
    if (!status) {
      s_c.pw = r.right - r.left, s_c.ph = r.bottom - r.top;
      // At 128 x 192 this is 24576 pixels: 73728 bytes as read and 98304 for display, 172032
      // together.
      s_c.preview.assign((size_t)7 * s_c.pw * s_c.ph, 0);
      SetPCDStockLut(h, 0);
      if (lib->PCDReadPreview(h, 0, s_c.preview.data(), 3 * s_c.pw) != 0) status = 9, s_c.preview.clear();
      // Puts the chosen curve back whether or not the read succeeded.
      SetPCDStockLut(h, s_c.curve);
    }
    if (status) {
      PCDReportError(status);
      return;
    }
  }
  // A failed first read leaves the buffer empty, so later changes to the controls end here without
  // a picture.
  if (s_c.preview.empty()) return;
  lib->PCDSetAdjustments(h, &s_c.work);
  uint8_t *display = s_c.preview.data() + (size_t)3 * s_c.pw * s_c.ph;
  lib->PCDConvertPixels(h, s_c.preview.data(), 1, 3, display, 1, 4, s_c.pw * s_c.ph);
  PictureBoxImage pic{nullptr, 0, PBF_PIXELS | PBF_CENTRE, display, 32, s_c.pw, s_c.ph, 0, 0, 0};
  SendDlgItemMessageA(dlg, IDC_PCD_PREVIEW, PBM_SETPICTURE, 0, (LPARAM)&pic);
}

void PCDColorControls(HWND dlg) {
  for (int i = 0; i < 5; i++) {
    int32_t v = *AdjustmentField(s_c.work, i);
    SendDlgItemMessageA(dlg, kSliders[i], SBM_SETCOLOR, kSliderColours[i], RGB(255, 255, 255));
    SendDlgItemMessageA(dlg, kSliders[i], NCM_SETVALUE, 4, (LPARAM)&v);
    // Each slider's number field has the id after the slider's own. Once the dialog is set up,
    // this call raises EN_CHANGE, which stores the same value again.
    SetDlgItemInt(dlg, kSliders[i] + 1, (UINT)v, TRUE);
  }
  CheckDlgButton(dlg, IDC_PCD_GAMUT, s_c.work.showGamut ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dlg, IDC_PCD_SCENEBALANCE, s_c.work.noSceneBalance ? BST_CHECKED : BST_UNCHECKED);
}

// The editor's curve becomes the current one (number 10).
void PCDResetCurve(HWND dlg) {
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the list's own handling, which saves and restores the
  // snapshot, does not run and the edited curve stays as it is.
  s_c.curve = kPcdCurveCustom;
  SendDlgItemMessageA(dlg, IDC_PCD_CURVES, CB_SETCURSEL, kPcdCurveCustom, 0);
  SetPCDStockLut(s_c.handle, kPcdCurveCustom);
  PCDUpdatePreview(dlg, false);
}

// For curve numbers other than 10: the library's current curve (stock curve
// 4 when it has none) into the editor's first channel, with default points.
void LoadPCDLibraryCurve() {
  PcdCurveBlock *b = PcdEditorCurves();
  const PcdLibrary *lib = PCDLibrary();
  HGLOBAL m = nullptr;
  int16_t count = 0;
  if (lib) lib->PCDGetCurve(s_c.handle, &m, &count);
  const uint8_t *v = m ? (const uint8_t *)GlobalLock(m) : nullptr;
  const uint8_t *from = v ? v : PcdCurveValues(4);
  // The library's count is held to 0..kPcdLevels so that the copy cannot run past the channel.
  memcpy(b->curve[0], from, (size_t)std::clamp<int>(v ? count : kPcdLevels, 0, kPcdLevels));
  if (v) GlobalUnlock(m);
  if (m) GlobalFree(m);
  b->count = 0;
  SetDefaultPCDPoints(b, 0);
}

// Graph geometry: W, H are the client size less 3.
struct GraphSize {
  int w, h;
};
GraphSize GraphOf(HWND graph) {
  RECT c;
  GetClientRect(graph, &c);
  // At least 1 each way, because the conversions below divide by these.
  return {std::max<int>(c.right - 3, 1), std::max<int>(c.bottom - 3, 1)};
}
// The y axis is turned over, as the curve grows upwards. In a 180 x 180 graph, client (90, 90)
// gives x = 32490 / 180 = 180 and y = 255 - 128 = 127; CurveToClient takes that back to (90, 90).
POINT ClientToCurve(GraphSize g, int x, int y) { return {(g.w / 2 + 360 * x) / g.w, 255 - (g.h / 2 + 255 * y) / g.h}; }
POINT CurveToClient(GraphSize g, int x, int y) { return {(x * g.w + 180) / 360, g.h - (y * g.h + 127) / 255}; }

int HitTestPCDPoint(POINT c) {
  const PcdCurveBlock *b = PcdEditorCurves();
  for (int i = 0; i < b->count; i++) {
    const int dx = b->points[0][i].x - c.x, dy = b->points[0][i].y - c.y;
    if (dx * dx + dy * dy < kHitDistance) return i;
  }
  return -1;
}

void AddPCDPoint(POINT c) {
  PcdCurveBlock *b = PcdEditorCurves();
  if (b->count >= kPcdMaxPoints || c.x < 0 || c.x > 360) return;
  c.y = std::clamp<LONG>(c.y, 0, 255);
  // Finds the last point at or left of the click. A new point is accepted only between two
  // existing ones and not at an x already taken, so the end points stay at the ends.
  int after = -1;
  for (int i = 0; i < b->count; i++)
    if (b->points[0][i].x <= c.x) after = i;
  if (after < 0 || after == b->count - 1 || b->points[0][after].x == c.x) return;
  const uint8_t *curve = b->curve[0];
  // The click must be within 4 units of the curve in height.
  if (std::abs(curve[c.x] - c.y) > 4) return;
  for (int ch = 0; ch < kPcdChannels; ch++) {
    PcdPoint *p = b->points[ch];
    // With 5 points and after = 1, the 3 points from index 2 move up one place. Every channel gets
    // its point at the same index and x, because they share one count.
    memmove(p + after + 2, p + after + 1, sizeof(PcdPoint) * (size_t)(b->count - after - 1));
    const int x = (int)c.x;
    // The height comes from each channel's curve and not from the click, and the slope from the
    // curve one step to either side, held to 0..360 at the ends.
    p[after + 1] = {
        x, b->curve[ch][x],
        (float)TwoPointSlope(x - 1, b->curve[ch][std::max(x - 1, 0)], x + 1, b->curve[ch][std::min(x + 1, 360)])};
  }
  b->count++;
}

void DeletePCDPoint(int i) {
  PcdCurveBlock *b = PcdEditorCurves();
  // The two end points cannot be deleted, and at least three points remain.
  if (b->count < 4 || i <= 0 || i >= b->count - 1) return;
  for (int ch = 0; ch < kPcdChannels; ch++)
    memmove(b->points[ch] + i, b->points[ch] + i + 1, sizeof(PcdPoint) * (size_t)(b->count - i - 1));
  b->count--;
}

void MovePCDPoint(GraphSize g, int i, int dy) {
  PcdCurveBlock *b = PcdEditorCurves();
  // Rows grow downwards, so a move down lowers the value: 10 pixels in a graph 180 high give (90 +
  // 2550) / 180 = 14, a change of -14.
  const int change = -((g.h / 2 + 255 * dy) / g.h);
  // The recomputation is given two points on either side, cut off at the ends. Only y changes, so
  // the points stay in order of x.
  const int lo = std::max(i - 2, 0), hi = std::min(i + 2, b->count - 1);
  PcdPoint &p = b->points[0][i];
  p.y = std::clamp(p.y + change, 0, 255);
  RecomputePCDCurve(b, lo, hi, 0);
}

LRESULT CALLBACK PCDGraphWndProc(HWND graph, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND dlg = GetParent(graph);
  const GraphSize g = GraphOf(graph);
  // The short casts keep coordinates negative when a captured drag leaves the graph to the left or
  // top. The 1 taken off matches the 1 that DrawPCDCurve adds to the line.
  const int mx = (short)LOWORD(lParam) - 1, my = (short)HIWORD(lParam) - 1;
  switch (message) {
    case WM_LBUTTONDOWN: {
      // A press with Shift held deletes a point just as a double click does.
      if (wParam & MK_SHIFT) return PCDGraphWndProc(graph, WM_LBUTTONDBLCLK, wParam, lParam);
      const POINT c = ClientToCurve(g, mx, my);
      int hit = HitTestPCDPoint(c);
      if (hit < 0) {
        // With Ctrl held, a press only picks up existing points and adds none.
        if (wParam & MK_CONTROL) return 0;
        AddPCDPoint(c);
        // AddPCDPoint does not say whether it added a point, so the hit test is repeated. The
        // point sits on the curve: 4 units from the click is 16 squared, under 33.
        hit = HitTestPCDPoint(c);
        InvalidateRect(graph, nullptr, TRUE);
        if (hit < 0) return 0;
      }
      // With the capture, moves and the button's release still arrive here when the mouse leaves
      // the graph.
      SetCapture(graph);
      s_c.drag = hit, s_c.lastY = my;
      // A right click undoes what the drag from here changes.
      SnapshotPCDCurve(true);
      s_c.changed = false;
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s_c.drag >= 0 && my != s_c.lastY) {
        MovePCDPoint(g, s_c.drag, my - s_c.lastY);
        s_c.lastY = my;
        s_c.changed = true;
        InvalidateRect(graph, nullptr, TRUE);
        PCDResetCurve(dlg);
      }
      return 0;
    case WM_LBUTTONUP:
      if (s_c.drag >= 0) ReleaseCapture();
      s_c.drag = -1;
      return 0;
    case WM_LBUTTONDBLCLK: {
      const int hit = HitTestPCDPoint(ClientToCurve(g, mx, my));
      if (hit >= 0) {
        DeletePCDPoint(hit);
        // The first press of a double click took its snapshot with the point still there, so a
        // right click can bring it back.
        s_c.changed = true;
        InvalidateRect(graph, nullptr, TRUE);
      }
      return 0;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      if (s_c.changed) {
        SnapshotPCDCurve(false);
        InvalidateRect(graph, nullptr, TRUE);
        PCDResetCurve(dlg);
      }
      s_c.changed = false;
      return 0;
  }
  return CallWindowProcA(s_c.oldGraphProc, graph, message, wParam, lParam);
}

void SubclassPCDGraph(HWND graph, bool on) {
  if (on) {
    SetPropA(graph, kGraphProperty, (HANDLE)s_c.handle);
    s_c.oldGraphProc = (WNDPROC)SetWindowLongPtrA(graph, GWLP_WNDPROC, (LONG_PTR)PCDGraphWndProc);
  } else if (s_c.oldGraphProc) {
    SetWindowLongPtrA(graph, GWLP_WNDPROC, (LONG_PTR)s_c.oldGraphProc);
    RemovePropA(graph, kGraphProperty);
    s_c.oldGraphProc = nullptr;
  }
}

void DrawPCDCurve(const DRAWITEMSTRUCT *d) {
  const RECT r = d->rcItem;
  FillRect(d->hDC, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
  FrameRect(d->hDC, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
  const GraphSize g = GraphOf(d->hwndItem);
  const PcdCurveBlock *b = PcdEditorCurves();
  std::vector<POINT> line;
  int lastColumn = -1;
  for (int x = 0; x <= 360; x++) {
    const POINT c = CurveToClient(g, x, b->curve[0][x]);
    // Several curve positions can fall on one pixel column, and only the first is drawn. A graph
    // 180 wide has about two positions per column.
    if (c.x == lastColumn) continue;
    lastColumn = c.x;
    line.push_back({c.x + 1, c.y + 1});
  }
  GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
  // Declared after the pen, the guard is destroyed before it; a pen must not be deleted while it
  // is selected.
  SelectGuard guard(d->hDC, pen.get());
  Polyline(d->hDC, line.data(), (int)line.size());
  for (int i = 0; i < b->count; i++) {
    const POINT c = CurveToClient(g, b->points[0][i].x, b->points[0][i].y);
    RECT h = {c.x, c.y, c.x + 4, c.y + 4};
    FillRect(d->hDC, &h, (HBRUSH)GetStockObject(BLACK_BRUSH));
  }
}

// Load (false) or Save (true) through the common file dialog; 0, an error
// code, or 1 when the user cancelled.
int LoadSavePCDCurveButton(HWND dlg, bool save) {
  char path[MAX_PATH] = "";
  OPENFILENAMEA of = {};
  of.lStructSize = sizeof of;
  of.hwndOwner = dlg;
  // The literal's own terminator after the last \0 gives the double null that ends the filter
  // list.
  of.lpstrFilter = "PhotoCD Luts (*.PLT)\0*.plt\0All Files (*.*)\0*.*\0";
  of.lpstrFile = path;
  of.nMaxFile = sizeof path;
  of.lpstrTitle = GetResString(save ? IDS_SAVEPCDLUT : IDS_LOADPCDLUT);
  of.lpstrDefExt = "plt";
  of.Flags = OFN_HIDEREADONLY | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  // A false return also covers a failure of the file dialog itself, which gives 1 like a cancel,
  // without a message.
  if (!(save ? GetSaveFileNameA(&of) : GetOpenFileNameA(&of))) return 1;
  const int rc = LoadSavePCDLuts(path, save ? 1 : 0);
  if (rc) ReportError(rc, path);
  return rc;
}

INT_PTR CALLBACK PCDColorCorrectDlgProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      HWND graph = GetDlgItem(dlg, IDC_PCD_GRAPH);
      RECT r;
      GetWindowRect(graph, &r);
      MapWindowPoints(nullptr, dlg, (POINT *)&r, 2);
      // Makes the graph square and centres it in its width: 300 x 200 becomes 200 x 200, moved 50
      // to the right.
      const int side = std::min(r.right - r.left, r.bottom - r.top);
      SetWindowPos(graph, nullptr, r.left + (r.right - r.left - side) / 2, r.top, side, side, SWP_NOZORDER);
      SubclassPCDGraph(graph, true);
      s_c.work = g_pcdSavedAdjust;
      s_c.curve = g_pcdSavedCurve;
      const int32_t range[2] = {-255, 255};
      for (int id : kSliders) SendDlgItemMessageA(dlg, id, NCM_WHOLE, 0, (LPARAM)range);
      PCDColorControls(dlg);
      // Filling the list in the order of the ids makes the index of an entry its curve number,
      // which CB_SETCURSEL and CB_GETCURSEL rely on.
      for (int id = IDS_PCDCURVE_NONE; id <= IDS_PCDCURVE_CUSTOM; id++)
        SendDlgItemMessageA(dlg, IDC_PCD_CURVES, CB_ADDSTRING, 0, (LPARAM)GetResString(id));
      SendDlgItemMessageA(dlg, IDC_PCD_CURVES, CB_SETCURSEL, s_c.curve, 0);
      // Needs the handle, the adjustments and the curve number in s_c, so it comes after they are
      // set.
      PCDUpdatePreview(dlg, true);
      PlaceWindow(dlg, &s_c.rect);
      s_c.initialised = true;
      return TRUE;
    }
    case WM_DRAWITEM:
      if (wParam == IDC_PCD_GRAPH) {
        DrawPCDCurve((const DRAWITEMSTRUCT *)lParam);
        return TRUE;
      }
      return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      for (int i = 0; i < 5; i++) {
        // A moved slider only updates its number field; the EN_CHANGE this raises stores the value
        // and redraws the preview.
        if (id == kSliders[i] && code == NCN_CHANGED) {
          const int32_t *v = (const int32_t *)SendDlgItemMessageA(dlg, id, NCM_GETVALUE, 4, 0);
          if (v) SetDlgItemInt(dlg, id + 1, (UINT)*v, TRUE);
          return TRUE;
        }
        if (id == kSliders[i] + 1 && code == EN_CHANGE && s_c.initialised) {
          BOOL ok = FALSE;
          int32_t v = std::clamp((int)GetDlgItemInt(dlg, id, &ok, TRUE), -255, 255);
          // Text that is no number, such as a lone minus sign while typing, leaves the old value
          // in force. A number like 300 is stored as 255.
          if (!ok) return TRUE;
          *AdjustmentField(s_c.work, i) = (int16_t)v;
          SendDlgItemMessageA(dlg, kSliders[i], NCM_SETVALUE, 4, (LPARAM)&v);
          PCDUpdatePreview(dlg, false);
          return TRUE;
        }
      }
      switch (id) {
        case IDC_PCD_GAMUT:
          s_c.work.showGamut = IsDlgButtonChecked(dlg, id) == BST_CHECKED;
          PCDUpdatePreview(dlg, false);
          return TRUE;
        case IDC_PCD_SCENEBALANCE:
          s_c.work.noSceneBalance = IsDlgButtonChecked(dlg, id) == BST_CHECKED;
          PCDUpdatePreview(dlg, false);
          return TRUE;
        case IDC_PCD_CURVES:
          if (code == CBN_SELCHANGE) {
            const int chosen = (int)SendDlgItemMessageA(dlg, id, CB_GETCURSEL, 0, 0);
            if (chosen < 0) return TRUE;
            // Leaving the custom curve saves it, and returning restores it, because
            // LoadPCDLibraryCurve overwrites the editor's first channel. Choosing custom again
            // while it is current saves and restores the same block.
            if (s_c.curve == kPcdCurveCustom) SnapshotPCDCurve(true);
            s_c.curve = chosen;
            if (chosen == kPcdCurveCustom) SnapshotPCDCurve(false);
            // Must come before LoadPCDLibraryCurve, which reads back the curve now current in the
            // library.
            SetPCDStockLut(s_c.handle, chosen);
            if (chosen != kPcdCurveCustom) LoadPCDLibraryCurve();
            InvalidateRect(GetDlgItem(dlg, IDC_PCD_GRAPH), nullptr, TRUE);
            PCDUpdatePreview(dlg, false);
          }
          return TRUE;
        case IDC_PCD_RESET:
          // With Ctrl held everything goes to zero, otherwise to the values last accepted with OK.
          // The curve is not touched.
          s_c.work = (GetKeyState(VK_CONTROL) < 0) ? PCDAdjustments{} : g_pcdSavedAdjust;
          PCDColorControls(dlg);
          PCDUpdatePreview(dlg, false);
          return TRUE;
        case IDC_PCD_LOAD:
          if (LoadSavePCDCurveButton(dlg, false) == 0) {
            InvalidateRect(GetDlgItem(dlg, IDC_PCD_GRAPH), nullptr, TRUE);
            PCDResetCurve(dlg);
          }
          return TRUE;
        case IDC_PCD_SAVE: LoadSavePCDCurveButton(dlg, true); return TRUE;
        case IDOK:
          g_pcdSavedAdjust = s_c.work;
          g_pcdSavedCurve = s_c.curve;
          EndDialog(dlg, IDOK);
          return TRUE;
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
        case IDC_PCD_HELP: ShowHelpContext((UINT)-1); return TRUE;
      }
      return FALSE;
    }
    // The child windows still exist at this point, so the graph can get its old procedure back.
    // s_c outlives the dialog, so the flag is cleared and the position kept for the next opening.
    case WM_DESTROY:
      s_c.preview.clear();
      SubclassPCDGraph(GetDlgItem(dlg, IDC_PCD_GRAPH), false);
      GetWindowRect(dlg, &s_c.rect);
      s_c.initialised = false;
      return FALSE;
  }
  return FALSE;
}

}  // namespace

int LoadSavePCDLuts(const char *path, int save) {
  char companion[MAX_PATH];
  PcdCompanionPath(path, companion, sizeof companion);
  const int rc = save ? WritePCDLutFile(path, companion, PcdEditorCurves(), "w")
                      : ReadPCDLutFile(path, companion, PcdEditorCurves());
  return rc ? SaveLastError(ZE_SYSTEM) : 0;
}

int DoPCDColorCorrect(const char *path) {
  Locked<CritSec> lock(g_dialogLock);
  HANDLE m = PCDCreateMutex();
  // A busy mutex ends the call at once with 2, so the user interface does not stand waiting for
  // another reader.
  if (!m || IsMutexBusy(m)) return 2;
  const PcdLibrary *lib = PCDLibrary();
  if (!lib) return 2;
  WaitForSingleObject(m, INFINITE);
  PCDHANDLE h = nullptr;
  if (lib->PCDOpen(path, &h) != 0) {
    PCDReportError(1);
    ReleaseMutex(m);
    return 2;
  }
  s_c.handle = h;
  s_c.changed = false;
  // Gives the snapshot a valid curve from the start, so that choosing the custom entry before any
  // edit brings back what the editor held on opening.
  SnapshotPCDCurve(true);
  const INT_PTR rc = RunDialogParam(g_instance, IDD_PCDCOLORCORRECT, g_frame, PCDColorCorrectDlgProc, (LPARAM)h);
  // Every resolution is read through the Photo CD library from now on, so
  // that the correction applies.
  if (rc == IDOK) g_PhotoCDuseKodakDLL = 127;
  // The handle is closed after the dialog has ended and while the mutex is still held.
  lib->PCDClose(h);
  s_c.handle = nullptr;
  ReleaseMutex(m);
  return rc == IDOK ? 1 : 2;
}
