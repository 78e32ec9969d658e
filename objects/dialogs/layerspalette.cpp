// The Layers palette: a floating window listing the active image's user
// layers, each row with its three state icons (active, editable, visible)
// that a click toggles, a name field that renames, add and delete buttons,
// and rows dragged to another place; its commands and its options dialog.
// User-interface thread only: calls from a queue's thread are sent over.
#include "objects/objects.h"
#include "objects/model/layers.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/commands/commandprocs.h"
#include "core/memory/imagemem.h"
#include "core/windows/imagewin.h"
#include "panels/tools/toolwin.h"
#include "core/settings/settings.h"
#include "platform/zaraz/zaraz.h"
#include "queue/language/qlang.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

enum {
  kRowHeight = 16,
  kIconSize = 14,
  kIconStep = 15,  // an icon and the pixel after it
  kIconsLeft = 2,
  kTextLeft = kIconsLeft + 3 * kIconStep + 2,
  kExtentExtra = 47,   // the icons' width beside the widest text
  kMarkerMargin = 14,  // left of the list: room for the drop marker
  kMarkerSize = 12,
  kWidth = 190,
  kRows = 7,
  kButtonSize = 24,
  kScrollUpTimer = 1,
  kScrollDownTimer = 2,
  kScrollMs = 50,
};
enum : UINT {
  kShowPosted = WM_APP + 1,  // the first show, once start-up is done
  kCallSent,                 // a call from another thread (wParam: which, lParam: the image)
};
enum { kRefresh, kUpdate, kForget };

// The state bitmaps, in column order: (set, clear) for each column's flag.
struct Column {
  uint32_t flag;
  int set, clear;
};
const Column kColumns[3] = {{LAYER_ACTIVE, BMP_LAYERS_ACTIVE, BMP_LAYERS_INACTIVE},
                            {LAYER_EDITABLE, BMP_LAYERS_EDIT, BMP_LAYERS_NOEDIT},
                            {LAYER_VISIBLE, BMP_LAYERS_VISIBLE, BMP_LAYERS_INVISIBLE}};

const char kPaletteClass[] = "Layers Class";  // the template's class
HWND s_palette, s_list, s_name, s_caption;
WNDPROC s_listProc;                  // the list box's own procedure, under our subclass
GdiObject<HBITMAP> s_bitmaps[3][2];  // [column][0 set, 1 clear]
HCURSOR s_dropCursor, s_noDropCursor;
HICON s_marker;
ImageRecord *s_shown;  // the image whose layers the list shows
// The rows as last filled: painting reads these, never the image's list,
// which a queue's thread may replace meanwhile.
std::vector<LayerRecord> s_rows;
int s_dragSource = -1;
POINT s_press;
RECT s_markerRect;  // in palette client coordinates; empty when none is drawn
bool s_nameEdited, s_filling;

void KeepAbove() { KeepToolWindowAbove(s_palette); }

LayerList *ShownLayers() { return s_shown ? s_shown->Layers : nullptr; }

int SelectedRow() {
  LRESULT sel = s_list ? SendMessageA(s_list, LB_GETCURSEL, 0, 0) : LB_ERR;
  return sel == LB_ERR ? -1 : (int)sel;
}

// The name of the selected layer into the field, as it is (not an edit).
void FillName() {
  const int row = SelectedRow();
  s_filling = true;
  SetWindowTextA(s_name, row >= 0 && row < (int)s_rows.size() ? s_rows[(size_t)row].name : "");
  s_filling = false;
  s_nameEdited = false;
}

void RowText(int index, char *text, size_t size) {
  FormatText(text, size, "%d:%s", (int)s_rows.size() - index, s_rows[(size_t)index].name);
}

// The shown image's rows into the palette's copy, names ended.
void CopyRows() {
  {
    std::lock_guard<std::mutex> hold(LayerListsLock());
    const LayerList *l = ShownLayers();
    if (l && l->count > 0)
      s_rows.assign(l->records, l->records + l->count);
    else
      s_rows.clear();
  }
  for (LayerRecord &row : s_rows) row.name[LAYER_NAMESIZE - 1] = 0;
}

bool OnPaletteThread() { return GetWindowThreadProcessId(s_palette, nullptr) == GetCurrentThreadId(); }

// Fills the list from the shown image's layers: one row a layer with its
// name and, as item data, its id; the row given (clamped) is selected.
void FillList(int select) {
  if (!s_list) return;
  SendMessageA(s_list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(s_list, LB_RESETCONTENT, 0, 0);
  CopyRows();
  const int count = (int)s_rows.size();
  int widest = 0;
  WindowDC dc(s_list);
  SelectGuard font(dc, (HFONT)SendMessageA(s_list, WM_GETFONT, 0, 0));
  for (int i = 0; i < count; i++) {
    const LayerRecord &row = s_rows[(size_t)i];
    LRESULT at = SendMessageA(s_list, LB_ADDSTRING, 0, (LPARAM)row.name);
    if (at >= 0) SendMessageA(s_list, LB_SETITEMDATA, (WPARAM)at, (LPARAM)row.id);
    char text[LAYER_NAMESIZE + 16];
    RowText(i, text, sizeof text);
    SIZE size = {};
    if (dc && GetTextExtentPoint32A(dc, text, (int)strlen(text), &size)) widest = std::max(widest, (int)size.cx);
  }
  SendMessageA(s_list, LB_SETHORIZONTALEXTENT, (WPARAM)(widest + kExtentExtra), 0);
  if (count > 0) SendMessageA(s_list, LB_SETCURSEL, (WPARAM)std::clamp(select, 0, count - 1), 0);
  SendMessageA(s_list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(s_list, nullptr, TRUE);
  FillName();
  HWND del = GetDlgItem(s_palette, IDC_LAYERS_DELETE);
  if (del) SendMessageA(del, count >= 2 ? BBM_ENABLE : BBM_DISABLE, 0, 0);
}

// Tells the image's objects what changed, with the layer's record (or, for
// a deleted layer, its id).
void NotifyLayerChange(ImageRecord *r, int command, LPARAM detail) {
  if (r && r->Pane) ObjChildMessage(r->Pane, WM_COMMAND, (WPARAM)command, detail);
}

LPARAM RecordOf(const LayerList *l, int index) {
  return l && index >= 0 && index < l->count ? (LPARAM)&l->records[index] : 0;
}

void FocusImage() {
  ImageRecord *r = GetActiveImageRecord();
  HWND child = r && r->Pane ? GetParent(r->Pane) : nullptr;
  if (child) SetFocus(child);
  KeepAbove();
}

// The name typed into the field becomes the selected layer's.
void CommitName() {
  if (!s_nameEdited) return;
  s_nameEdited = false;
  LayerList *l = ShownLayers();
  const int row = SelectedRow();
  char name[LAYER_NAMESIZE] = "";
  GetWindowTextA(s_name, name, sizeof name);
  if (!RenameLayer(l, row, name)) return;
  FillList(row);
}

// A click on a row's state column.
void ColumnClick(int row, int x) {
  LayerList *l = ShownLayers();
  if (!l || row < 0 || row >= l->count || x < kIconsLeft) return;
  const uint32_t flags = l->records[row].flags;
  switch ((x - kIconsLeft) / kIconStep) {
    case 0: ActivateLayer(l, l->records[row].id); break;
    case 1:
      SetLayerEditable(l, row, !(flags & LAYER_EDITABLE));
      NotifyLayerChange(s_shown, CMD_ObjLayerUnusable, RecordOf(l, row));
      break;
    case 2:
      SetLayerVisible(l, row, !(flags & LAYER_VISIBLE));
      NotifyLayerChange(s_shown, CMD_ObjLayersChanged, RecordOf(l, row));
      break;
    default: return;
  }
  CopyRows();
  InvalidateRect(s_list, nullptr, FALSE);
}

void AddClicked() {
  LayerList *l = ShownLayers();
  if (!l) return;
  if (AddLayer(l, nullptr, LAYER_DEFAULTFLAGS) != ZE_OK) {
    ReportError(ZE_NOMEM, "Object Layers");
    return;
  }
  FillList(0);
  NotifyLayerChange(s_shown, CMD_ObjLayerAdded, RecordOf(l, 0));
}

void DeleteClicked() {
  LayerList *l = ShownLayers();
  const int row = SelectedRow();
  if (!l || row < 0 || row >= l->count) return;
  int answer = g_LayersDeleteOption == IDC_LAYERS_DELETEOBJECTS ? IDYES
               : g_LayersDeleteOption == IDC_LAYERS_MOVEOBJECTS ? IDNO
                                                                : 0;
  if (!answer)
    answer = ErrorBox(s_palette, "Object Layers", MB_YESNOCANCEL | MB_ICONQUESTION, "%s",
                      "Delete All Objects in Layer?\n\nClick Yes to Delete Layer and Objects.\nClick No to Delete "
                      "Layer and Keep Objects\n    (objects will move to active layer).");
  if (answer != IDYES && answer != IDNO) return;
  const int64_t id = LayerIdAt(l, row);
  // Undo gives the layer back with its objects, in one step.
  if (l->count < 2 || !s_shown || !ObjSaveUndoAll(s_shown)) return;
  if (!DeleteLayer(l, row)) return;
  FillList(std::min(row, l->count - 1));
  NotifyLayerChange(s_shown, answer == IDYES ? CMD_ObjLayerDeleted : CMD_ObjLayerMerged, (LPARAM)id);
}

// ---- Dragging a row to another place ----

void EraseMarker() {
  if (IsRectEmpty(&s_markerRect)) return;
  InvalidateRect(s_palette, &s_markerRect, TRUE);
  UpdateWindow(s_palette);
  SetRectEmpty(&s_markerRect);
}

void StopScrolling() {
  KillTimer(s_list, kScrollUpTimer);
  KillTimer(s_list, kScrollDownTimer);
}

// The row a point of the list lies on: the row after the last for a point
// below the rows, -1 outside the list.
int DropRow(POINT p) {
  RECT rc;
  GetClientRect(s_list, &rc);
  if (!PtInRect(&rc, p)) return -1;
  const int count = (int)SendMessageA(s_list, LB_GETCOUNT, 0, 0);
  const int top = (int)SendMessageA(s_list, LB_GETTOPINDEX, 0, 0);
  return std::min(top + (int)(p.y / kRowHeight), count);
}

void DrawMarker(int row) {
  const int top = (int)SendMessageA(s_list, LB_GETTOPINDEX, 0, 0);
  POINT at = {0, (row - top) * kRowHeight};
  MapWindowPoints(s_list, s_palette, &at, 1);
  RECT r = {at.x - kMarkerSize - 1, at.y - kMarkerSize / 2, at.x - 1, at.y + kMarkerSize / 2};
  if (EqualRect(&r, &s_markerRect)) return;
  EraseMarker();
  WindowDC dc(s_palette);
  if (dc && s_marker) DrawIconEx(dc, r.left, r.top, s_marker, kMarkerSize, kMarkerSize, 0, nullptr, DI_NORMAL);
  s_markerRect = r;
}

void DragMove(POINT p) {
  RECT rc;
  GetClientRect(s_list, &rc);
  const bool inside = PtInRect(&rc, p);
  SetCursor(inside ? s_dropCursor : s_noDropCursor);
  if (inside) {
    StopScrolling();
    DrawMarker(DropRow(p));
    return;
  }
  EraseMarker();
  if (p.y < rc.top) {
    KillTimer(s_list, kScrollDownTimer);
    SetTimer(s_list, kScrollUpTimer, kScrollMs, nullptr);
  } else if (p.y >= rc.bottom) {
    KillTimer(s_list, kScrollUpTimer);
    SetTimer(s_list, kScrollDownTimer, kScrollMs, nullptr);
  } else {
    StopScrolling();
  }
}

// The release: on the row pressed, a click on its state column; elsewhere
// in the list the layer moves to before the row under the pointer (the end
// of the list after the last).
void DragEnd(int source, POINT p) {
  StopScrolling();
  EraseMarker();
  const int drop = DropRow(p);
  LayerList *l = ShownLayers();
  if (source < 0 || drop < 0 || !l) return;
  const int target = drop > source ? drop - 1 : drop;
  if (drop == source) {
    ColumnClick(source, s_press.x);
    FocusImage();
    return;
  }
  // The snapshot comes before the move, so that undo puts the layer back.
  if (target == source || !s_shown || !ObjSaveUndoAll(s_shown)) return;
  if (!MoveLayer(l, source, target)) return;
  FillList(target);
  NotifyLayerChange(s_shown, CMD_ObjLayersReordered, RecordOf(l, target));
}

LRESULT CALLBACK ListProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  POINT p = {(short)LOWORD(lp), (short)HIWORD(lp)};
  switch (m) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const int count = (int)SendMessageA(w, LB_GETCOUNT, 0, 0);
      const int row = DropRow(p);
      if (row < 0 || row >= count) break;
      SetFocus(w);  // a name being typed goes to the row selected until now
      SendMessageA(w, LB_SETCURSEL, (WPARAM)row, 0);
      FillName();
      s_dragSource = row;
      s_press = p;
      SetCapture(w);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s_dragSource >= 0 && GetCapture() == w) {
        DragMove(p);
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (s_dragSource >= 0 && GetCapture() == w) {
        const int source = s_dragSource;
        s_dragSource = -1;  // the release of the capture below ends no drag
        ReleaseCapture();
        DragEnd(source, p);
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      if (s_dragSource >= 0) {  // taken away mid-drag: nothing moves
        s_dragSource = -1;
        StopScrolling();
        EraseMarker();
      }
      break;
    case WM_TIMER:
      if (wp == kScrollUpTimer || wp == kScrollDownTimer) {
        const int top = (int)SendMessageA(w, LB_GETTOPINDEX, 0, 0);
        SendMessageA(w, LB_SETTOPINDEX, (WPARAM)std::max(0, top + (wp == kScrollUpTimer ? -1 : 1)), 0);
        return 0;
      }
      break;
  }
  return CallWindowProcA(s_listProc, w, m, wp, lp);
}

void DrawRow(const DRAWITEMSTRUCT *d) {
  if (d->itemID == (UINT)-1) return;
  const bool selected = d->itemState & ODS_SELECTED;
  FillRect(d->hDC, &d->rcItem, SysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  if (d->itemState & ODS_FOCUS) DrawFocusRect(d->hDC, &d->rcItem);
  const int index = (int)d->itemID;
  if (index >= (int)s_rows.size()) return;
  const LayerRecord &layer = s_rows[(size_t)index];
  MemoryDC mem(d->hDC);
  const int y = d->rcItem.top + (kRowHeight - kIconSize) / 2;
  for (int c = 0; c < 3; c++) {
    HBITMAP b = s_bitmaps[c][(layer.flags & kColumns[c].flag) ? 0 : 1].get();
    if (!mem || !b) continue;
    SelectGuard chosen(mem, b);
    BitBlt(d->hDC, d->rcItem.left + kIconsLeft + c * kIconStep, y, kIconSize, kIconSize, mem, 0, 0, SRCCOPY);
  }
  char text[LAYER_NAMESIZE + 16];
  RowText(index, text, sizeof text);
  SetBkMode(d->hDC, TRANSPARENT);
  SetTextColor(d->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT rc = d->rcItem;
  rc.left += kTextLeft;
  DrawTextA(d->hDC, text, -1, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void Layout(HWND dlg) {
  const int caption = GetSystemMetrics(SM_CYSMCAPTION);
  const int listHeight = kRows * kRowHeight + 2 * GetSystemMetrics(SM_CYEDGE) + GetSystemMetrics(SM_CYHSCROLL) + 2;
  MoveWindow(s_caption, 0, 0, kWidth, caption, FALSE);
  const int listTop = caption + 2;
  MoveWindow(s_list, kMarkerMargin, listTop, kWidth - kMarkerMargin - 2, listHeight, FALSE);
  const int row = listTop + listHeight + 3;
  const int buttons = kWidth - 2 * kButtonSize - 4;
  MoveWindow(s_name, kMarkerMargin, row + 1, buttons - kMarkerMargin - 4, kButtonSize - 2, FALSE);
  MoveWindow(GetDlgItem(dlg, IDC_LAYERS_ADD), buttons, row, kButtonSize, kButtonSize, FALSE);
  MoveWindow(GetDlgItem(dlg, IDC_LAYERS_DELETE), buttons + kButtonSize + 2, row, kButtonSize, kButtonSize, FALSE);
  RECT r = {0, 0, kWidth, row + kButtonSize + 3};
  AdjustWindowRectEx(&r, (DWORD)GetWindowLongPtrA(dlg, GWL_STYLE), FALSE, (DWORD)GetWindowLongPtrA(dlg, GWL_EXSTYLE));
  SetWindowPos(dlg, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// At the frame's right edge below its menu, or where it was last.
void Place(HWND dlg) {
  RECT frame = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (g_frame) GetWindowRect(g_frame, &frame);
  RECT w;
  GetWindowRect(dlg, &w);
  const int width = w.right - w.left, height = w.bottom - w.top;
  POINT at = {frame.right - GetSystemMetrics(SM_CXFRAME) - width - 4,
              frame.top + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU) + 40};
  if (g_LayersToolboxPosition[0] != -1 || g_LayersToolboxPosition[1] != -1)
    at = PlaceOnScreen(g_LayersToolboxPosition[0], g_LayersToolboxPosition[1], width, height);
  SetWindowPos(dlg, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void KeepPlace(HWND dlg) {
  RECT w;
  GetWindowRect(dlg, &w);
  g_LayersToolboxPosition[0] = w.left, g_LayersToolboxPosition[1] = w.top;
}

void LoadArt() {
  for (int c = 0; c < 3; c++) {
    s_bitmaps[c][0].reset(LoadBitmapA(g_instance, MAKEINTRESOURCEA(kColumns[c].set)));
    s_bitmaps[c][1].reset(LoadBitmapA(g_instance, MAKEINTRESOURCEA(kColumns[c].clear)));
  }
  s_dropCursor = LoadCursorA(g_instance, "IDC_DROPLAYER");
  // The old shell has no no-entry cursor of its own.
  s_noDropCursor = IsNewShell() ? LoadCursorA(nullptr, IDC_NO) : LoadCursorA(g_instance, "IDC_NODROP");
  s_marker = (HICON)LoadImageA(g_instance, "SMALLARROW2_ICON", IMAGE_ICON, 16, 16, 0);
}

void FreeArt() {
  for (auto &pair : s_bitmaps)
    for (auto &b : pair) b.reset();
  if (s_marker) DestroyIcon(s_marker);
  s_marker = nullptr;
}

void ForgetImage(ImageRecord *r);

INT_PTR CALLBACK PaletteProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      s_palette = dlg;
      SetWindowTextA(dlg, "Layers");  // the title, for the task list; the caption bar shows it
      s_caption = GetDlgItem(dlg, IDC_LAYERS_CAPTION);
      s_list = GetDlgItem(dlg, IDC_LAYERS_LIST);
      s_name = GetDlgItem(dlg, IDC_LAYERS_NAME);
      SendMessageA(s_name, EM_LIMITTEXT, LAYER_NAMESIZE - 1, 0);
      s_listProc = (WNDPROC)SetWindowLongPtrA(s_list, GWLP_WNDPROC, (LONG_PTR)ListProc);
      LoadArt();
      Layout(dlg);
      Place(dlg);
      return FALSE;
    case WM_MEASUREITEM: {
      auto *m = (MEASUREITEMSTRUCT *)lParam;
      if (m->CtlID != IDC_LAYERS_LIST) break;
      m->itemHeight = kRowHeight;
      SetWindowLongPtrA(dlg, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    case WM_DRAWITEM:
      if (wParam != IDC_LAYERS_LIST) break;
      DrawRow((const DRAWITEMSTRUCT *)lParam);
      SetWindowLongPtrA(dlg, DWLP_MSGRESULT, TRUE);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (id == IDC_LAYERS_NAME && code == EN_CHANGE && !s_filling) s_nameEdited = true;
      if (id == IDC_LAYERS_NAME && code == EN_KILLFOCUS) CommitName();
      if (id == IDOK && GetFocus() == s_name) CommitName();            // Enter in the field
      if (id == IDC_LAYERS_LIST && code == LBN_SELCHANGE) FillName();  // keys move the selection
      if (id == IDC_LAYERS_ADD && code == BBN_CLICK) AddClicked();
      if (id == IDC_LAYERS_DELETE && code == BBN_CLICK) DeleteClicked();
      return TRUE;
    }
    case WM_ACTIVATE: TrackModelessDialog(dlg, wParam); break;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        HideLayersPalette();
        SetWindowLongPtrA(dlg, DWLP_MSGRESULT, 0);
        return TRUE;
      }
      break;
    case WM_CLOSE: HideLayersPalette(); return TRUE;
    case kShowPosted:
      if (g_LayersToolboxVisible == 1) KeepAbove();
      return TRUE;
    case kCallSent: {
      auto *r = (ImageRecord *)lParam;
      if (wParam == kForget)
        ForgetImage(r);
      else if (wParam == kUpdate)
        UpdateLayersPalette(r);
      else
        RefreshLayersPalette(r);
      return TRUE;
    }
    case WM_TIMER:
      if (ToolWindowRaiseTimer(dlg, wParam)) return TRUE;
      break;
    case WM_DESTROY:
      KeepPlace(dlg);
      if (s_caption) g_LayersToolboxRolledUp = SendMessageA(s_caption, TCM_ISROLLEDUP, 0, 0) ? 1 : 0;
      if (s_list && s_listProc) SetWindowLongPtrA(s_list, GWLP_WNDPROC, (LONG_PTR)s_listProc);
      if (g_modelessDialog == dlg) g_modelessDialog = nullptr;
      FreeArt();
      s_palette = s_list = s_name = s_caption = nullptr;
      s_listProc = nullptr;
      s_shown = nullptr;
      s_rows.clear();
      s_dragSource = -1;
      break;
  }
  return FALSE;
}

// An image going away is forgotten by the list that shows it.
void ForgetImage(ImageRecord *r) {
  if (s_palette && !OnPaletteThread()) {
    SendMessageA(s_palette, kCallSent, kForget, (LPARAM)r);
    return;
  }
  if (r != s_shown) return;
  s_shown = nullptr;
  FillList(0);
}
void ForgetClosingImage(ImageRecord *r, HWND) { ForgetImage(r); }

const ImageHooks kImageHooks = {nullptr, ForgetImage, ForgetClosingImage};
[[maybe_unused]] const bool s_hooksRegistered = (RegisterImageHooks(&kImageHooks), true);

bool PaletteShown() { return s_palette && IsWindowVisible(s_palette); }

// The radio buttons of the options dialog, in order.
const int kDeleteChoices[] = {IDC_LAYERS_ASK, IDC_LAYERS_DELETEOBJECTS, IDC_LAYERS_MOVEOBJECTS};
RECT s_optionsRect;  // kept while the program runs

INT_PTR CALLBACK OptionsProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  auto *choice = (int32_t *)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      choice = (int32_t *)lParam;
      CheckRadioButton(dlg, IDC_LAYERS_ASK, IDC_LAYERS_MOVEOBJECTS,
                       std::clamp<int32_t>(*choice, IDC_LAYERS_ASK, IDC_LAYERS_MOVEOBJECTS));
      PlaceWindow(dlg, &s_optionsRect);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == IDOK)
        for (int b : kDeleteChoices)
          if (IsDlgButtonChecked(dlg, b) == BST_CHECKED) *choice = b;
      if (id == IDOK || id == IDCANCEL) GetWindowRect(dlg, &s_optionsRect);
      if (OptionsDialogButton(dlg, id, IDD_LAYERSOPTIONS)) return TRUE;
      break;
    }
  }
  return FALSE;
}

}  // namespace

void ShowLayersPalette() {
  if (!s_palette) {
    // A class of its own: a palette is no dialog box to wait for or answer.
    WNDCLASSA wc = {};
    if (!GetClassInfoA(g_instance, kPaletteClass, &wc)) {
      wc.lpfnWndProc = DefDlgProcA;
      wc.cbWndExtra = DLGWINDOWEXTRA;
      wc.hInstance = g_instance;
      wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
      wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
      wc.lpszClassName = kPaletteClass;
      if (!RegisterClassA(&wc)) return;
    }
    HWND dlg = CreateDialogParamA(g_instance, MAKEINTRESOURCEA(IDD_LAYERS), g_frame, PaletteProc, 0);
    if (!dlg) return;
    g_tools.layersPalette = dlg;
    if (g_LayersToolboxRolledUp == 1 && s_caption) SendMessageA(s_caption, TCM_ROLLUP, 0, 0);
    UpdateLayersPalette(nullptr);
    // Made (at start-up) in paint mode it waits hidden: it serves draw mode,
    // and its command shows it. In draw mode it is shown once the messages
    // flow, else it would come up under the frame that start-up activates.
    if (InDrawMode(GetActiveImageRecord())) PostMessageA(dlg, kShowPosted, 0, 0);
    return;
  }
  if (g_LayersToolboxVisible != 1) return;
  ShowWindow(s_palette, SW_SHOWNOACTIVATE);
  KeepAbove();
}

void HideLayersPalette() {
  if (s_palette) ShowWindow(s_palette, SW_HIDE);
  g_LayersToolboxVisible = 0;
}

void DestroyLayersPalette() {
  if (!s_palette) return;
  HWND dlg = s_palette;
  g_tools.layersPalette = nullptr;
  DestroyWindow(dlg);
}

void RefreshLayersPalette(ImageRecord *r) {
  if (s_palette && !OnPaletteThread()) {
    SendMessageA(s_palette, kCallSent, kRefresh, (LPARAM)r);
    return;
  }
  if (!r) r = GetActiveImageRecord();
  if (!s_palette || !r || !r->Layers) return;
  s_shown = r;
  FillList(0);
}

void UpdateLayersPalette(ImageRecord *r) {
  if (s_palette && !OnPaletteThread()) {
    SendMessageA(s_palette, kCallSent, kUpdate, (LPARAM)r);
    return;
  }
  if (!r) r = GetActiveImageRecord();
  if (!s_palette || r == s_shown) return;
  s_shown = r && r->Layers ? r : nullptr;
  FillList(0);
  KeepAbove();
}

int LayersOptionsDialog(HWND owner, int32_t *deleteOption) {
  if (!deleteOption) return 2;
  Locked<CritSec> lock(g_dialogLock);
  int32_t choice = *deleteOption;
  const INT_PTR result = RunDialogParam(g_instance, IDD_LAYERSOPTIONS, owner, OptionsProc, (LPARAM)&choice);
  KeepAbove();
  if (result != 1) return 2;
  *deleteOption = choice;
  return 1;
}

int CmdLayersOptions(CommandCall &c) {
  if (!QueueSkipsDialog() && LayersOptionsDialog(g_frame, &g_LayersDeleteOption) != 1) return 0;
  ClearShowDialog();
  RecordCommand(c, c.command);
  return 0;
}

int LayersShowQueueHook(HWND, QueueContext *, int mode) {
  return ShowLineHook(mode, &g_LayersToolboxVisible, PaletteShown());
}

int CmdShowLayers(CommandCall &c) {
  return ToggleToolWindow(c, PaletteShown(), &g_LayersToolboxVisible, ShowLayersPalette, HideLayersPalette);
}
