// The control library ZARAZ.DLL: the custom controls of dialogs, panels and
// tool windows, and four functions. Shared by the library and its callers;
// callers bind the functions at run time (the program loads the library).
#pragma once
#include "platform/win.h"
#include <cstdint>

#define ZARAZ_DLL_NAME "ZARAZ.DLL"

// Window classes the library registers (CS_GLOBALCLASS) when it is loaded and
// unregisters when it is freed, so dialog templates of the program name them.
// Every control lives on the thread that created it; notifications are
// WM_COMMAND(MAKEWPARAM(control id, code), control handle) sent to the parent.
// Programmatic changes (messages below) never notify, so a parent that sets a
// control from its own notification handler cannot loop; the one exception is
// the caption bar's rolling, whose notifications keep the parent's state.
// A control whose parent destroys it from a notification stops at once.
#define CC_BITMAPBUTTON "Bitmap Button Class"
#define CC_SLIDERBAR "Sliderbar Class"
#define CC_SPINBUTTON "Spin Button Class"
#define CC_PICTUREBOX "Picture Box Class"
#define CC_CAPTIONBAR "Tiny Caption Bar Class"
// Caption bar text: "<menu resource> <popup index> <title>" (see the caption
// bar below); this prefix takes popup 4 of the menu "CaptionBarMenus".
#define CC_CAPTION_PREFIX "CaptionBarMenus 4 "

// ---------------------------------------------------------------------------
// Bitmap button. The window text names a bitmap resource of the module that
// created the button (the hInstance given to CreateWindow; for a dialog
// template the dialog's module; failing that the program's), "#123" for a
// numbered one; "text:..." shows that text instead (with & mnemonics).
// Changing the window text reloads the face. Light grey (192,192,192), dark
// grey (128,128,128) and (223,223,223) pixels of the bitmap take the
// button-face, shadow and light system colours unless BBS_NOCOLORMAP. A disabled button shows its face embossed in
// grey. BM_GETCHECK/BM_SETCHECK report and set the pressed state (BST_CHECKED or BST_UNCHECKED); BM_CLICK clicks it as
// the mouse would.
enum : UINT {
  BBM_SETBITMAP = 1124,  // wParam 0: lParam names a bitmap resource of the button's module
                         // (or MAKEINTRESOURCE id; null removes the face). wParam BBSB_HANDLE,
                         // or style BBS_HBITMAP: lParam is an HBITMAP, not selected into a DC,
                         // whose pixels are copied (the caller keeps and frees it). Returns TRUE
                         // when a face was loaded; FALSE leaves the face as it was.
  BBM_PRESS = 1125,      // shows the button pressed (BM_GETCHECK 1); returns the previous state
  BBM_RELEASE = 1126,    // shows it released; returns the previous state
  BBM_DISABLE = 1127,    // EnableWindow(FALSE): greyed, ignores mouse and keys
  BBM_ENABLE = 1128,     // EnableWindow(TRUE)
  BBM_SETTEXT = 1129,    // WM_USER + 105, lParam: text shown on the button (copied; null clears);
                         // drawn beside the bitmap, or centred when there is none
};
enum : WPARAM { BBSB_HANDLE = 1 };
// Bitmap button styles (low word of the window style).
enum : DWORD {
  BBS_PUSH = 0x0000,        // pops back after a click
  BBS_TOGGLE = 0x0001,      // stays pressed until released by a message or a click
  BBS_RADIO = 0x0002,       // stays pressed; EnableGroupButton releases the others
  BBS_ARROW = 0x0004,       // has a flyout arrow in its lower-right corner: a press there
                            // sends BBN_ARROW (and no click)
  BBS_NOFOCUS = 0x0010,     // a click leaves the keyboard focus where it is (toolbars)
  BBS_FRAME = 0x0200,       // a one-pixel window-frame line around the 3-D edge
  BBS_REPEAT = 0x1000,      // auto-repeat (scroll arrows): BBN_ARROW at the press, and after
                            // 0.4 s every 60 ms while held over it; a click also sends
                            // BBN_CLICK; the button never stays pressed
  BBS_HBITMAP = 0x2000,     // BBM_SETBITMAP takes an HBITMAP
  BBS_NOCOLORMAP = 0x8000,  // keep the bitmap's own colours (no system-colour mapping)
};
// Notifications, as WM_COMMAND codes to the parent.
enum : UINT {
  BBN_CLICK = 1000,         // left button released over the button, or space/Enter, or BM_CLICK
  BBN_SECOND = 1001,        // right button pressed and released over the button
  BBN_PRESSCHANGED = 1002,  // a toggle or radio click changed the pressed state (sent before 1000)
  BBN_ARROW = 1003,         // arrow corner pressed (BBS_ARROW) or repeat tick (BBS_REPEAT)
};

// ---------------------------------------------------------------------------
// Spin button and slider bar. Values travel by address; wParam gives the
// value's size (4 = 32-bit integer, 8 = double; any other size reads 4).
// Every value is clamped into [min, max]; setting a minimum above the maximum
// raises the maximum to it (and a maximum below the minimum lowers the
// minimum), so limits may be set in any order. Whole-number mode (the
// default, range 0..100, step 1) rounds every value to an integer.
// Both notify NCN_CHANGED only when the user changes the value (mouse, keys,
// wheel, typing); NCM_SETVALUE and the other messages never notify.
// The spin button is an edit field with up and down arrows at its right: the
// user types (the value follows each keystroke, clamped; the text is tidied
// when the field loses the focus), clicks an arrow (auto-repeat while held),
// drags up or down from an arrow (one step per pixel), uses the arrow keys,
// Page Up/Down (ten steps) or the wheel. WM_SETTEXT sets the value from text
// and WM_GETTEXT reads the field; EM_SETSEL selects in the field; the
// focus given to the spin goes to its field. WM_SETFONT sets the field's font.
// The slider bar is horizontal, or vertical (minimum at the bottom) when its
// window is taller than wide: a click takes the focus, moves the thumb to the
// pointer (unless it hit the thumb) and drags it; arrow keys step, Page Up/Down move a tenth of the range, Home/End
// go to the ends, the wheel steps.
enum : UINT {
  NCM_SETMAX = 1323,    // wParam size, lParam address of the maximum; returns TRUE
  NCM_SETMIN = 1324,    // wParam size, lParam address of the minimum; returns TRUE
  NCM_SETVALUE = 1325,  // wParam size, lParam address of the value (clamped); returns TRUE
  NCM_GETVALUE = 1326,  // returns the address of the current value: an int32_t in whole-number
                        // mode, a double in decimal mode (wParam 4 or 8 asks for that form
                        // whatever the mode). The address stays valid while the control lives.
  NCM_DISABLE = 1327,   // EnableWindow(FALSE)
  NCM_ENABLE = 1328,    // EnableWindow(TRUE)
  NCM_WHOLE = 1330,     // whole numbers; lParam 0 or the address of {min, max} (int32_t pair,
                        // double pair when wParam is 8)
  NCM_DECIMAL = 1331,   // decimal numbers; lParam 0 or the address of double {min, max}
                        // (int32_t pair when wParam is 4)
  NCM_DECIMALS = 1332,  // wParam: decimals shown (0-9)
  NCM_STEP = 1333,      // wParam size, lParam: address of the step (> 0; else ignored)
  SBM_SETCOLOR = 1424,  // slider: wParam colour of the track's far end (COLORREF),
                        // lParam colour of its near end (COLORREF); the track shows a ramp
                        // between them. Near is the minimum end (left, or bottom).
                        // Returns TRUE.
};
enum : UINT { NCN_CHANGED = 1001 };

// ---------------------------------------------------------------------------
// Picture box. Message 1424 takes a ten-word picture description; the box
// copies what it needs, so the caller frees its pixels after the message.
// The window text, when it names a bitmap resource of the creating module,
// is shown (centred) from creation on. The box takes the keyboard focus only
// when given it (tab stop, SetFocus); then it reports keys.
enum : UINT {
  PBM_SETPICTURE = 1424,      // lParam: const PictureBoxImage * (null clears); returns TRUE
                              // when the picture was taken, FALSE when refused (the old stays)
  PBM_GETPOINT = 1425,        // returns MAKELRESULT(x, y) of the last notification's pointer
                              // position (box client coordinates, signed 16 bits) and fills the
                              // POINT at lParam when not null
  PBM_GETKEY = 1426,          // returns the virtual-key code of the last PBN_KEY/PBN_ENTER
  PBM_GETPICTURERECT = 1427,  // fills the RECT at lParam with where the picture is drawn
                              // (client coordinates); returns FALSE when none is shown
};
struct PictureBoxImage {
  const char *resourceName;  // bitmap resource of the caller's module, or null
  intptr_t reserved0;
  uint32_t flags;        // PBF_* below
  const void *pixels;    // 32-bit pixels, bottom row first
  int32_t bitsPerPixel;  // 32
  int32_t width, height;
  int32_t reserved1, reserved2, reserved3;
};
// Pixels are used when given (non-null, 32 bits, 1..32767 each way, at most
// 64M pixels); else the resource is loaded from the module of the box
// (GWLP_HINSTANCE), then from the program; with neither the box is emptied.
// Unknown flag bits are ignored.
// Geometry: a picture is drawn 1:1 from the box's top-left corner, cut at the
// box's edges; PBF_CENTRE centres it in each direction in which it is smaller
// than the box (a longer strip keeps its start visible).
enum : uint32_t {
  PBF_PIXELS = 0x001,   // pixels are given
  PBF_SCALE = 0x002,    // scaled to the box's height, keeping its proportions (a picture as
                        // high as the box stays 1:1, so a strip keeps its patch positions)
  PBF_FIT = 0x004,      // scaled to fit inside the box both ways, keeping its proportions
  PBF_CMYK = 0x010,     // pixels are CMYK (yellow, magenta, cyan, black bytes); shown as
                        // red = 255 - max(cyan, black), likewise green and blue
  PBF_CENTRE = 0x040,   // centred in the box
  PBF_FRAME = 0x080,    // a sunken frame around the box
  PBF_PENDING = 0x200,  // the picture is still being read: shown faded
};
// Notifications (WM_COMMAND codes; lParam is the box). The pointer position
// of the event is read with PBM_GETPOINT, the key with PBM_GETKEY, or both
// come cracked into lParam by CrackCCMessage. A left press captures the
// mouse until the release.
enum : UINT {
  PBN_PRESS = 2424,        // left button down
  PBN_RPRESS = 2426,       // right button down
  PBN_CONTEXT = 2427,      // right button up (context menu)
  PBN_RELEASE = 2428,      // left button up after a press
  PBN_MPRESS = 2429,       // middle button down
  PBN_MRELEASE = 2430,     // middle button up
  PBN_DOUBLE = 2431,       // left double click (in place of the second press)
  PBN_RDOUBLE = 2432,      // right double click
  PBN_ENTER = 2433,        // Enter pressed while the box has the focus
  PBN_KEY = 2434,          // another key pressed while the box has the focus
  PBN_MOVE = 2435,         // pointer moved while the left button is held
  PBN_CAPTURELOST = 2436,  // the capture of a press was taken away before the release
  PBN_KILLFOCUS = 2437,
  PBN_SETFOCUS = 2438,
};

// ---------------------------------------------------------------------------
// Tiny caption bar: a small caption along the top of a floating tool window
// (its parent), GetSystemMetrics(SM_CYSMCAPTION) pixels high. Window text
// "<menu resource> <n> <title>": the menu box at its left opens popup n of the
// named menu resource of the creating module (or the menu given with
// TCM_SETMENU); when there is no such menu it opens the standard menu (Move,
// Roll Up or Roll Down, Close). Text of another form is all title.
// The menu is tracked with the parent as owner, so the parent gets
// WM_INITMENUPOPUP; a chosen system command (SC_MOVE, SC_CLOSE, ...) goes to
// the parent as WM_SYSCOMMAND, any other id as WM_COMMAND(id, 0, 0).
// At its right a roll-up button and a close button (WM_SYSCOMMAND SC_CLOSE to
// the parent). Dragging the title moves the parent, a double click on it
// rolls the parent up or down, the right button opens the menu.
// It looks active while the parent is enabled and a window of its thread is
// active, unless TCM_SETACTIVE forces a look.
enum : UINT {
  TCM_ROLLUP = 1224,      // shrinks the parent to end below the bar, keeping its old height;
                          // when it was not rolled up, notifies TCN_ROLLEDUP first (TCM_ISROLLEDUP
                          // already answers 1) and then resizes the parent; returns TRUE
  TCM_ROLLDOWN = 1225,    // gives the parent its old height back, notifying TCN_UNROLLED first
  TCM_SETMENU = 1226,     // wParam 0: lParam names a menu resource of the bar's module whose
                          // first popup becomes the bar's menu; wParam 1: lParam is an HMENU
                          // popup the caller keeps; lParam 0: back to the text's menu.
                          // Returns FALSE when the named menu is missing.
  TCM_ISROLLEDUP = 1227,  // returns 1 when rolled up, else 0
  TCM_SETACTIVE = 1228,   // wParam 0 inactive look, 1 active look, 2 automatic (the default)
};
enum : UINT { TCN_ROLLEDUP = 1000, TCN_UNROLLED = 1001 };

// ---------------------------------------------------------------------------
// Functions (exported undecorated, stdcall on 32-bit). User-interface thread.
//
// ZARAZUpdateSystemColors: takes a new snapshot of the system colours and
//   caption metrics the controls draw with and repaints every control of the
//   library. (A control that receives WM_SYSCOLORCHANGE does the same.)
// SetCCRowCacheLimit(rows): picture boxes scale and draw their
//   pictures in bands of at most this many rows, so painting never needs more
//   scratch memory than rows x box width pixels. 1-16384; below 1 means the
//   default of 50, above 16384 means 16384.
// EnableGroupButton(window, first, last, chosen): of the direct children of
//   window whose ids lie in first..last (either order), presses the chosen one
//   and releases the others (bitmap buttons: BBM_PRESS/BBM_RELEASE; other
//   controls: BM_SETCHECK). A chosen id outside the range releases them all.
//   Sends no notifications.
// CrackCCMessage(window, &message, &wParam, &lParam): every dialog and panel
//   procedure calls it first with its own window and message.
//   - WM_COMMAND from a picture box child (lParam the box, code a PBN_ event):
//     lParam is replaced by the event's data: MAKELPARAM(x, y) of the pointer
//     in box client coordinates for the pointer events (2424-2432, 2435, 2436),
//     the virtual-key code for PBN_KEY and PBN_ENTER, 0 for the focus events.
//     The id stays in wParam (GetDlgItem gives the box). Returns FALSE.
//   - WM_SYSCOLORCHANGE: sent on to every library control among the window's
//     descendants. Returns FALSE (the caller handles it too).
//   - WM_ACTIVATE, WM_NCACTIVATE, WM_ENABLE: repaints the caption bars among
//     the window's children so they show the window's state. Returns FALSE.
//   - WM_MOUSEWHEEL with the pointer over a slider or spin button among the
//     window's descendants that does not have the focus: sent to that control.
//     Returns TRUE: the message is handled, the caller returns at once (0 from
//     a window procedure, TRUE from a dialog procedure).
//   - Anything else, or a null pointer: left alone, returns FALSE.
typedef void(WINAPI *ZARAZUpdateSystemColorsProc)(void);
typedef void(WINAPI *SetCCRowCacheLimitProc)(int32_t rows);
typedef void(WINAPI *EnableGroupButtonProc)(HWND window, int first, int last, int chosen);
typedef BOOL(WINAPI *CrackCCMessageProc)(HWND window, UINT *message, WPARAM *wParam, LPARAM *lParam);

#ifdef ZARAZ_BUILDING
extern "C" {
__declspec(dllexport) void WINAPI ZARAZUpdateSystemColors(void);
__declspec(dllexport) void WINAPI SetCCRowCacheLimit(int32_t rows);
__declspec(dllexport) void WINAPI EnableGroupButton(HWND window, int first, int last, int chosen);
__declspec(dllexport) BOOL WINAPI CrackCCMessage(HWND window, UINT *message, WPARAM *wParam, LPARAM *lParam);
}
#endif
