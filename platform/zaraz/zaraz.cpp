// ZARAZ.DLL entry: registers the five control classes while the library is
// loaded, keeps the shared colour snapshot and the list of live controls, and
// holds the four exported functions.
#include "platform/zaraz/internal.h"
#include <algorithm>
#include <atomic>

namespace zaraz {
namespace {

// Registers the window classes at load, maps a window back to its class, and holds state the
// controls share. Painting takes its colours through CurrentColours, which fills the snapshot on
// first use; ZARAZUpdateSystemColors replaces it and then repaints the tracked controls. One lock
// guards the snapshot and the control list, and both are handed out as copies, so callers need not
// hold it while they paint or send messages. CrackCCMessage and EnableGroupButton act on a
// caller's child windows, using KindOf to tell the library's controls from others.
struct ClassEntry {
  const char *name;
  WNDPROC proc;
  UINT style;
};
// Rows must stand in the order of the KIND_ constants, because KindOf returns the row index.
const ClassEntry kClasses[KIND_COUNT] = {
    {CC_BITMAPBUTTON, BitmapButtonProc, 0},
    {CC_SPINBUTTON, SpinButtonProc, 0},
    {CC_SLIDERBAR, SliderbarProc, 0},
    {CC_PICTUREBOX, PictureBoxProc, CS_DBLCLKS},
    {CC_CAPTIONBAR, CaptionBarProc, CS_DBLCLKS},
};
ATOM gAtoms[KIND_COUNT];
HINSTANCE gModule;

CritSec gLock;  // guards the colour snapshot and the control list
Colours gColours;
bool gColoursValid = false;
std::vector<HWND> gControls;
// Atomic, so RowBandLimit reads it without taking gLock.
std::atomic<int> gRowBand{50};

void ReadColours(Colours &c) {
  c.face = GetSysColor(COLOR_BTNFACE);
  c.light = GetSysColor(COLOR_3DLIGHT);
  c.highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  c.shadow = GetSysColor(COLOR_BTNSHADOW);
  c.darkShadow = GetSysColor(COLOR_3DDKSHADOW);
  c.frame = GetSysColor(COLOR_WINDOWFRAME);
  c.text = GetSysColor(COLOR_BTNTEXT);
  c.grayText = GetSysColor(COLOR_GRAYTEXT);
  c.window = GetSysColor(COLOR_WINDOW);
  c.windowText = GetSysColor(COLOR_WINDOWTEXT);
  c.activeCaption = GetSysColor(COLOR_ACTIVECAPTION);
  c.activeCaptionText = GetSysColor(COLOR_CAPTIONTEXT);
  c.inactiveCaption = GetSysColor(COLOR_INACTIVECAPTION);
  c.inactiveCaptionText = GetSysColor(COLOR_INACTIVECAPTIONTEXT);
  NONCLIENTMETRICSA ncm{};
  ncm.cbSize = sizeof ncm;
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) {
    c.captionFont = ncm.lfSmCaptionFont;
    c.captionFont.lfWeight = std::max<LONG>(c.captionFont.lfWeight, FW_BOLD);  // tool captions read bold
  } else {
    c.captionFont = LOGFONTA{};
    c.captionFont.lfHeight = -11;
    c.captionFont.lfWeight = FW_BOLD;
    lstrcpynA(c.captionFont.lfFaceName, "MS Sans Serif", sizeof c.captionFont.lfFaceName);
  }
  c.captionHeight = std::max(10, GetSystemMetrics(SM_CYSMCAPTION));
}

void UnregisterAll() {
  for (int k = 0; k < KIND_COUNT; ++k) {
    if (gAtoms[k]) UnregisterClassA(kClasses[k].name, gModule);
    gAtoms[k] = 0;
  }
}

bool RegisterAll() {
  for (int k = 0; k < KIND_COUNT; ++k) {
    WNDCLASSA wc{};
    // CS_GLOBALCLASS lets other modules in the process, such as the program with its dialog
    // templates, create these classes by name.
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW | kClasses[k].style;
    wc.lpfnWndProc = kClasses[k].proc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = gModule;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kClasses[k].name;
    gAtoms[k] = RegisterClassA(&wc);
    if (!gAtoms[k]) {
      // All or nothing: the zero atoms make UnregisterAll skip the classes not yet registered.
      UnregisterAll();
      return false;
    }
  }
  return true;
}

}  // namespace

Colours CurrentColours() {
  Locked<CritSec> l(gLock);
  if (!gColoursValid) {
    ReadColours(gColours);
    gColoursValid = true;
  }
  return gColours;
}

void RefreshColours() {
  // Read into a local first, so gLock is held just for the copy.
  Colours c;
  ReadColours(c);
  Locked<CritSec> l(gLock);
  gColours = c;
  gColoursValid = true;
}

// Returns the KIND_ index, or -1 for a null, destroyed or foreign window. Class atoms are
// compared, which needs no name lookup.
int KindOf(HWND w) {
  if (!w) return -1;
  ATOM a = static_cast<ATOM>(GetClassWord(w, GCW_ATOM));
  if (!a) return -1;
  for (int k = 0; k < KIND_COUNT; ++k)
    if (gAtoms[k] == a) return k;
  return -1;
}

// Adding twice or removing an unknown window does nothing, so a window is listed once at most.
void TrackControl(HWND w, bool live) {
  Locked<CritSec> l(gLock);
  auto it = std::find(gControls.begin(), gControls.end(), w);
  if (live && it == gControls.end()) gControls.push_back(w);
  if (!live && it != gControls.end()) gControls.erase(it);
}

std::vector<HWND> LiveControls() {
  Locked<CritSec> l(gLock);
  return gControls;
}

int RowBandLimit() { return gRowBand.load(); }

// The send returns only after the parent has handled the code, and the parent may destroy the
// control meanwhile; false tells the caller to stop using it.
bool Notify(HWND control, UINT code) {
  HWND parent = GetParent(control);
  if (parent) {
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
  }
  return IsWindow(control) != FALSE;
}

}  // namespace zaraz

using namespace zaraz;

namespace {

BOOL CALLBACK CollectChild(HWND w, LPARAM lp) {
  reinterpret_cast<std::vector<HWND> *>(lp)->push_back(w);
  return TRUE;
}

// Descendants of a window, depth first (EnumChildWindows walks them all).
std::vector<HWND> Descendants(HWND window) {
  std::vector<HWND> all;
  EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&all));
  return all;
}

bool IsButtonClass(HWND w) {
  // A longer class name is cut to 15 characters, which still cannot equal "Button".
  char name[16];
  return GetClassNameA(w, name, sizeof name) && lstrcmpiA(name, "Button") == 0;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      gModule = module;  // thread notifications stay on: the static runtime needs them
      // FALSE makes the load itself fail.
      return RegisterAll() ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
      // At process exit (reserved non-null) the classes go with the process.
      if (!reserved) UnregisterAll();
      break;
  }
  return TRUE;
}

void WINAPI ZARAZUpdateSystemColors(void) {
  RefreshColours();
  for (HWND w : LiveControls()) {
    // The list is a copy, so a window may have gone since; the repaint is only marked here and
    // comes with a later WM_PAINT.
    if (IsWindow(w)) RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
}

// 0 becomes 50 and 20000 becomes 16384.
void WINAPI SetCCRowCacheLimit(int32_t rows) {
  if (rows < 1) rows = 50;
  if (rows > 16384) rows = 16384;
  gRowBand.store(rows);
}

void WINAPI EnableGroupButton(HWND window, int first, int last, int chosen) {
  if (!window || !IsWindow(window)) return;
  if (first > last) std::swap(first, last);
  // Walks siblings only, so controls inside nested child windows are left alone.
  for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    int id = GetDlgCtrlID(c);
    if (id < first || id > last) continue;
    if (KindOf(c) == KIND_BUTTON) {
      SendMessageA(c, id == chosen ? BBM_PRESS : BBM_RELEASE, 0, 0);
    } else if (IsButtonClass(c)) {
      SendMessageA(c, BM_SETCHECK, id == chosen ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }
}

BOOL WINAPI CrackCCMessage(HWND window, UINT *message, WPARAM *wParam, LPARAM *lParam) {
  if (!window || !message || !wParam || !lParam) return FALSE;
  switch (*message) {
    case WM_COMMAND: {
      HWND box = reinterpret_cast<HWND>(*lParam);
      UINT code = HIWORD(*wParam);
      // Other controls may use the same codes, so the sender's class and parent are checked too;
      // menu commands drop out because their lParam is null.
      if (code < PBN_PRESS || code > PBN_SETFOCUS || !box || KindOf(box) != KIND_PICTURE || GetParent(box) != window)
        return FALSE;
      if (code == PBN_KEY || code == PBN_ENTER) {
        *lParam = SendMessageA(box, PBM_GETKEY, 0, 0);
      } else if (code == PBN_KILLFOCUS || code == PBN_SETFOCUS) {
        *lParam = 0;
      } else {
        *lParam = SendMessageA(box, PBM_GETPOINT, 0, 0);
      }
      return FALSE;
    }
    case WM_SYSCOLORCHANGE:
      // The list is complete before the first send; a window destroyed on the way gets -1 from
      // KindOf and is skipped.
      for (HWND c : Descendants(window))
        if (KindOf(c) >= 0) SendMessageA(c, WM_SYSCOLORCHANGE, 0, 0);
      return FALSE;
    case WM_ACTIVATE:
    case WM_NCACTIVATE:
    case WM_ENABLE:
      for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (KindOf(c) == KIND_CAPTION) InvalidateRect(c, nullptr, FALSE);
      return FALSE;
    case WM_MOUSEWHEEL: {
      POINT pt = MousePoint(*lParam);  // screen coordinates for this message
      HWND focus = GetFocus();
      for (HWND c : Descendants(window)) {
        int kind = KindOf(c);
        if (kind != KIND_SLIDER && kind != KIND_SPIN) continue;
        RECT r;
        if (!IsWindowVisible(c) || !GetWindowRect(c, &r) || !PtInRect(&r, pt)) continue;
        // A focused control gets the wheel anyway, so it is not sent again. IsChild covers a spin
        // button, whose focus sits in its edit field.
        if (focus && (focus == c || IsChild(c, focus))) return FALSE;
        SendMessageA(c, WM_MOUSEWHEEL, *wParam, *lParam);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

}  // extern "C"
