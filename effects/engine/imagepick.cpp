// Pick mode of the options dialogs: entered from a button, the dialog holds
// the mouse; over the active image window the densitometer reads the pixel
// under the cursor, marked by a crosshair, over the dialog's own preview
// picture the preview's source pixel there, and a left click hands the
// reading to the dialog.
#include "effects/preview/preview.h"
#include "core/app/app.h"
#include "core/windows/imagewin.h"
#include "paint/paint.h"
#include "panels/colour/swatch.h"
#include "platform/zaraz/zaraz.h"
#include <algorithm>

namespace {

// One pick at a time for the whole program.
struct ImagePick {
  HWND dialog, button;
  int buttonId;
  WNDPROC oldProc;
  HWND crossWindow;  // the image window the crosshair is drawn on, or null
  POINT cross;       // its point, pane client coordinates
} s_pick;

// The crosshair moved to point of window's pane, or taken away (window null).
void MoveCrosshair(HWND window, POINT point) {
  ImagePick &k = s_pick;
  if (k.crossWindow == window && (!window || (k.cross.x == point.x && k.cross.y == point.y))) return;
  if (k.crossWindow)
    if (ImageRecord *was = WindowRecord(k.crossWindow)) DrawCrosshair(was, nullptr, k.cross);
  k.crossWindow = nullptr;
  ImageRecord *r = window ? WindowRecord(window) : nullptr;
  if (!r) return;
  DrawCrosshair(r, nullptr, point);
  k.crossWindow = window, k.cross = point;
}

// The swatch of one pixel of the image's own layout (4 or 5 bytes).
ColorSwatch SwatchOf(const uint8_t *px, int pixelBytes) {
  ColorSwatch s{};
  if (pixelBytes == 5) {
    s.yellow = px[0], s.magenta = px[1], s.cyan = px[2], s.black = px[3];
    s.alpha = s.alpha2 = s.alpha3 = px[4];
    ConvertSwatchColor(&s, 2);
  } else {
    s.blue = px[0], s.green = px[1], s.red = px[2];
    s.alpha = s.alpha2 = s.alpha3 = px[3];
    ConvertSwatchColor(&s, 0);
  }
  return s;
}

// Over the dialog's preview picture: the source pixel at the cursor's
// fractions of the picture's width and height. 1 when the point is on it.
int ReadPreview(HWND dialog, POINT screen, ColorSwatch *swatch) {
  const PreviewInfo *p = DialogPreview(dialog);
  RECT picture{}, client{};
  if (!p || !p->picture || !p->source || p->width < 1 || p->height < 1) return 0;
  POINT q = screen;
  ScreenToClient(p->picture, &q);
  GetClientRect(p->picture, &client);
  if (!PtInRect(&client, q) || !SendMessageA(p->picture, PBM_GETPICTURERECT, 0, (LPARAM)&picture)) return 0;
  const int w = picture.right - picture.left, h = picture.bottom - picture.top;
  if (w < 1 || h < 1) return 0;
  // Negative fractions (left of or above the picture) count as 0.
  const int x = std::clamp((int)((int64_t)std::max(0L, q.x - picture.left) * p->width / w), 0, p->width - 1);
  const int y = std::clamp((int)((int64_t)std::max(0L, q.y - picture.top) * p->height / h), 0, p->height - 1);
  // The buffer's row 0 is the picture's bottom row.
  const uint8_t *px = p->source + ((size_t)(p->height - 1 - y) * p->width + x) * p->pixelBytes;
  *swatch = SwatchOf(px, p->pixelBytes);
  return 1;
}

// The reading at a point of the dialog's client area: 1 with *swatch set.
// show: the densitometer readout follows the cursor over the image.
int ReadAt(HWND dialog, POINT point, ColorSwatch *swatch, bool show) {
  POINT screen = point;
  ClientToScreen(dialog, &screen);
  if (ReadPreview(dialog, screen, swatch)) {
    if (show) MoveCrosshair(nullptr, POINT{});
    return 1;
  }
  HWND window = GetActiveImageWindow();
  ImageRecord *r = WindowRecord(window);
  POINT q = screen;
  RECT client{};
  if (r && r->Pane) {
    ScreenToClient(r->Pane, &q);
    GetClientRect(r->Pane, &client);
  }
  if (!r || !r->Pane || !PtInRect(&client, q)) {
    if (show) MoveCrosshair(nullptr, POINT{});
    return 0;
  }
  if (show) {
    MoveCrosshair(window, q);
    UpdateDensitometer(r, MAKELPARAM(q.x, q.y));
  }
  DensitometerParams params = CurrentDensitometerParams();
  return SampleImageColor(r, &params, swatch, &q);
}

LRESULT CALLBACK ImagePickSubclassProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

void EndPick() {
  if (!s_pick.dialog) return;
  MoveCrosshair(nullptr, POINT{});
  ImagePick pick = s_pick;
  s_pick = ImagePick{};
  if ((WNDPROC)GetWindowLongPtrA(pick.dialog, GWLP_WNDPROC) == ImagePickSubclassProc)
    SetWindowLongPtrA(pick.dialog, GWLP_WNDPROC, (LONG_PTR)pick.oldProc);
  else
    s_pick.oldProc = pick.oldProc;  // subclassed over since: this procedure stays a pass-through
  if (GetCapture() == pick.dialog) ReleaseCapture();
  if (pick.button) SendMessageA(pick.button, BBM_RELEASE, 0, 0);
}

LRESULT CALLBACK ImagePickSubclassProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const WNDPROC old = s_pick.oldProc;
  if (!s_pick.dialog) return CallWindowProcA(old, dialog, message, wParam, lParam);
  const POINT point{(short)LOWORD(lParam), (short)HIWORD(lParam)};
  switch (message) {
    case WM_SETCURSOR: SetCursor(LoadCursorA(nullptr, IDC_CROSS)); return TRUE;
    case WM_MOUSEMOVE: {
      SetCursor(LoadCursorA(nullptr, IDC_CROSS));
      ColorSwatch s;
      ReadAt(dialog, point, &s, true);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      ColorSwatch s;
      if (ReadAt(dialog, point, &s, false)) SendMessageA(dialog, UM_IMAGEPICKED, (WPARAM)s_pick.buttonId, (LPARAM)&s);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN: return 0;
    case WM_RBUTTONUP:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: EndPick(); return 0;
    case WM_COMMAND:
      EndPick();
      // OK and Cancel (Enter and Esc in a dialog) only end the pick.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) return 0;
      break;
    case WM_CAPTURECHANGED:
      if ((HWND)lParam != dialog) EndPick();
      break;
    case WM_DESTROY: EndPick(); break;
  }
  return CallWindowProcA(old, dialog, message, wParam, lParam);
}

}  // namespace

int DlgImagePickProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COMMAND || !dialog || s_pick.dialog || s_pick.oldProc) return 0;
  s_pick.dialog = dialog;
  s_pick.buttonId = LOWORD(wParam);
  s_pick.button = lParam ? (HWND)lParam : GetDlgItem(dialog, LOWORD(wParam));
  s_pick.oldProc = (WNDPROC)SetWindowLongPtrA(dialog, GWLP_WNDPROC, (LONG_PTR)ImagePickSubclassProc);
  if (!s_pick.oldProc) {
    s_pick = ImagePick{};
    return 0;
  }
  if (s_pick.button) SendMessageA(s_pick.button, BBM_PRESS, 0, 0);
  // Keys come to the dialog itself, where any ends the pick.
  SetFocus(dialog);
  SetCapture(dialog);
  SetCursor(LoadCursorA(nullptr, IDC_CROSS));
  return 1;
}
