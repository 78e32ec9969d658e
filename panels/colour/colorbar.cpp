// The colour bar: a strip along the bottom of the frame, above the status
// bar, showing the current palette as square patches between two scroll
// arrows. A click on a patch makes it the primary colour, with Alt the
// secondary and with Ctrl the canvas colour. User-interface thread.
#include "panels/panels.h"
#include "panels/grid/gridcalc.h"
#include "panels/tools/toolwin.h"
#include "core/app/app.h"
#include "core/app/ctllib.h"
#include "core/app/frame.h"
#include "core/commands/commandprocs.h"
#include "core/memory/imagerec.h"
#include "core/runtime/options.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"
#include <new>
#include <vector>

namespace {

// Builds a bar window holding two arrow buttons and a picture strip, and turns their notifications
// into scrolling and colour picks. The file-scope handles and the index of the first entry tie the
// functions together: layout moves the children and then has the strip redrawn, scrolling changes
// the index and redraws, and a pick maps the click back through the same index. The handles must
// be stored before the first layout, because layout and refresh return at once without them.
// Hiding destroys the window; showing creates it again and the frame is sent a size message to
// make room.
const char kBarClass[] = "PALETTEBARCLASS";
// The bar is one pixel higher than a patch: row 0 holds the dividing line and the children start
// at row 1.
const int PATCH = 18, BAR_HEIGHT = 19;

bool s_registered;
HWND s_left, s_right, s_strip;
// Forget leaves this alone, so a bar hidden and shown again starts from the same entry.
int32_t s_first;      // the first palette entry shown
int32_t s_shown = 1;  // patches the strip showed at its last repaint

// Drops the handles without destroying anything; a null s_strip then turns refresh, scroll and
// pick into no-ops.
void Forget() { g_tools.colorBar = s_left = s_right = s_strip = nullptr; }

// The status bar's share of the frame's client height, 0 without it.
int StatusBarTaken() {
  RECT r;
  if (!g_tools.statusBar || !IsWindowVisible(g_tools.statusBar) || !GetWindowRect(g_tools.statusBar, &r)) return 0;
  return r.bottom - r.top - 1;
}

// Creating or destroying the bar does not change the frame's size, so Windows sends no WM_SIZE by
// itself; this sends one with the present client size.
void RelayoutFrameNow() {
  if (!g_frame) return;
  RECT r;
  GetClientRect(g_frame, &r);
  SendMessageA(g_frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
}

LRESULT CALLBACK ColorBarWndProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
  UINT m = message;
  WPARAM w = wParam;
  LPARAM l = lParam;
  // Works on copies, so DefWindowProcA below still gets the message as it arrived.
  if (CrackCCMessage(bar, &m, &w, &l)) return 0;
  switch (m) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(bar, &ps);
      if (ps.rcPaint.top == 0) {
        RECT line = {ps.rcPaint.left, 0, ps.rcPaint.right, 1};
        FillRect(dc, &line, GetSysColorBrush(COLOR_WINDOWFRAME));
      }
      EndPaint(bar, &ps);
      return 0;
    }
    case WM_COMMAND: {
      const int id = LOWORD(w), code = HIWORD(w);
      if (id == IDC_COLORBAR_LEFT && code == BBN_ARROW) ScrollColorBar(s_strip, 1);
      if (id == IDC_COLORBAR_RIGHT && code == BBN_ARROW) ScrollColorBar(s_strip, -1);
      // The low word is widened through short so that an x left of the strip stays negative.
      if (id == IDC_COLORBAR_STRIP && code == PBN_PRESS) PickColorBarPatch(s_strip, (short)LOWORD(l));
      return 0;
    }
    case WM_DESTROY:
      // A bar destroyed halfway through CreateColorBar was never recorded, so its end must not
      // clear the handles.
      if (g_tools.colorBar == bar) Forget();
      break;
  }
  return DefWindowProcA(bar, message, wParam, lParam);
}

// The button's text is "#" and the bitmap's resource number. Both arrows are created at the left
// edge; LayoutColorBar moves the right one into place.
HWND MakeArrow(HWND bar, int id, int bitmap) {
  char face[16];
  wsprintfA(face, "#%d", bitmap);
  return CreateWindowA(CC_BITMAPBUTTON, face, WS_CHILD | WS_VISIBLE | BBS_TOGGLE | BBS_NOFOCUS | BBS_REPEAT, 0, 1,
                       PATCH, PATCH, bar, (HMENU)(INT_PTR)id, g_instance, nullptr);
}

}  // namespace

// Answers -1 when the class cannot be registered, 0 when a window cannot be created, else the
// bar's height; ShowHideColorBar takes 0 and below as failure.
int CreateColorBar(HWND frame) {
  if (!s_registered) {
    WNDCLASSA wc = {};
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ColorBarWndProc;
    wc.hInstance = g_instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kBarClass;
    if (!RegisterClassA(&wc)) {
      char format[256];
      CopyText(format, sizeof format, GetResString(IDS_ERR_REGISTERCLASS));
      ErrorBox(frame, nullptr, MB_OK | MB_ICONSTOP, format, kBarClass);
      return -1;
    }
    s_registered = true;
  }
  RECT client = {};
  GetClientRect(frame, &client);
  HWND bar = CreateWindowA(kBarClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0,
                           client.bottom - BAR_HEIGHT, client.right, BAR_HEIGHT, frame, nullptr, g_instance, nullptr);
  HWND left = bar ? MakeArrow(bar, IDC_COLORBAR_LEFT, BMP_PALBAR_LFARROW) : nullptr;
  HWND right = bar ? MakeArrow(bar, IDC_COLORBAR_RIGHT, BMP_PALBAR_RTARROW) : nullptr;
  HWND strip = bar ? CreateWindowA(CC_PICTUREBOX, "", WS_CHILD | WS_VISIBLE, 0, 1, PATCH, PATCH, bar,
                                   (HMENU)(INT_PTR)IDC_COLORBAR_STRIP, g_instance, nullptr)
                   : nullptr;
  // Destroying the bar also destroys whichever children were created, so one call undoes a partial
  // build.
  if (!bar || !left || !right || !strip) {
    ErrorBox(frame, nullptr, MB_OK | MB_ICONSTOP, "%s", GetResString(IDS_ERR_CREATEWINDOW));
    if (bar) DestroyWindow(bar);
    return 0;
  }
  g_tools.colorBar = bar, s_left = left, s_right = right, s_strip = strip;
  // The strip shows once it holds the patches for its width.
  ShowWindow(strip, SW_HIDE);
  // The height passed is the bar's bottom edge. With a client 600 high and a status bar window 21
  // high, StatusBarTaken gives 20, the edge is 580 and the bar's top 561.
  LayoutColorBar(frame, client.right, client.bottom - StatusBarTaken());
  ShowWindow(strip, SW_SHOWNA);
  return BAR_HEIGHT;
}

// Moves the windows without repainting and then redraws them once. At width 800 the strip gets 764
// pixels from x 18 and the right arrow starts at 782. The refresh comes last because it measures
// the strip's new size.
int LayoutColorBar(HWND, int width, int height) {
  HWND bar = g_tools.colorBar;
  if (!bar) return 0;
  MoveWindow(bar, 0, height - BAR_HEIGHT, width, BAR_HEIGHT, FALSE);
  MoveWindow(s_left, 0, 1, PATCH, PATCH, FALSE);
  MoveWindow(s_right, width - PATCH, 1, PATCH, PATCH, FALSE);
  MoveWindow(s_strip, PATCH, 1, width - 2 * PATCH, PATCH, FALSE);
  RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  RefreshColorBar();
  return BAR_HEIGHT;
}

// Brings the window into line with g_PaletteWindowVisible, which the caller sets first, and the
// menu check with the outcome.
void ShowHideColorBar() {
  if (!g_PaletteWindowVisible) {
    if (g_tools.colorBar) DestroyWindow(g_tools.colorBar);
    Forget();
    CheckMenus(CMD_WindowShowColorBar, false);
    return;
  }
  if (!g_tools.colorBar && g_frame && CreateColorBar(g_frame) <= 0) {
    CheckMenus(CMD_WindowShowColorBar, false);
    return;
  }
  if (g_tools.colorBar) ShowWindow(g_tools.colorBar, SW_SHOWNA);
  CheckMenus(CMD_WindowShowColorBar, true);
}

void RefreshColorBar() {
  if (!s_strip) return;
  RECT c;
  GetClientRect(s_strip, &c);
  const int patch = c.bottom > 0 ? c.bottom : PATCH;
  // Takes s_first by address and may move it. The loop below reads palette[s_first + i] unchecked,
  // so it relies on the range this call leaves.
  const int n = ColorBarFit(&s_first, c.right, patch);
  const ColorSwatch *palette = g_currentPalette[0];
  if (!palette || n <= 0) return;
  ImageRecord *active = GetActiveImageRecord();
  const bool cmyk = SwatchColorModel(active) == COLORMODEL_CMYK;
  std::vector<uint32_t> pixels;
  try {
    pixels.resize((size_t)n * patch * patch);
  } catch (const std::bad_alloc &) {
    return;  // the strip keeps its old picture
  }
  for (int i = 0; i < n; i++) {
    const ColorSwatch &s = palette[s_first + i];
    // Blue or yellow goes in the lowest byte: red 255, green 128, blue 0 gives 0x00FF8000. Black
    // takes the top byte, which stays 0 for RGB.
    const uint32_t value =
        cmyk ? (uint32_t)s.yellow | (uint32_t)s.magenta << 8 | (uint32_t)s.cyan << 16 | (uint32_t)s.black << 24
             : (uint32_t)s.blue | (uint32_t)s.green << 8 | (uint32_t)s.red << 16;
    for (int y = 0; y < patch; y++)
      for (int x = 0; x < patch; x++) pixels[(size_t)y * n * patch + (size_t)i * patch + x] = value;
  }
  PictureBoxImage image{};
  image.flags = PBF_PIXELS | (cmyk ? (uint32_t)PBF_CMYK : 0u);
  image.pixels = pixels.data();
  image.bitsPerPixel = 32;
  image.width = n * patch, image.height = patch;
  // The count changes only when the strip accepts the picture, so scrolling goes by what is really
  // on show.
  if (SendMessageA(s_strip, PBM_SETPICTURE, 0, (LPARAM)&image)) s_shown = n;
}

void ScrollColorBar(HWND strip, int direction) {
  if (!strip) return;
  s_first = ColorBarScroll(s_first, s_shown, g_StatusPalettePatchIncr, direction);
  RefreshColorBar();
}

// Uses the same patch side as RefreshColorBar, the strip's height or else PATCH; the two must
// agree or clicks would land on the wrong entry.
void PickColorBarPatch(HWND strip, int x) {
  if (!strip) return;
  RECT c;
  GetClientRect(strip, &c);
  const ColorSwatch *palette = g_currentPalette[0];
  if (!palette) return;
  const ColorSwatch picked = palette[ColorBarPatchAt(s_first, x, c.bottom > 0 ? c.bottom : PATCH)];
  // The keys as they were at the click choose the well.
  PutPickedColor(picked, GetKeyState);
}

// Whether the bar is shown is asked of the window, not of the setting. The hiding callback clears
// the setting before ShowHideColorBar, which reads it to decide between destroying and creating.
int CmdShowColorBar(CommandCall &c) {
  const bool shown = g_tools.colorBar && IsWindowVisible(g_tools.colorBar);
  return ToggleToolWindow(
      c, shown, &g_PaletteWindowVisible,
      [] {
        ShowHideColorBar();
        RelayoutFrameNow();
      },
      [] {
        g_PaletteWindowVisible = 0;
        ShowHideColorBar();
        RelayoutFrameNow();
      });
}
