// The control library ZARAZ.DLL: the custom controls of dialogs, panels and
// tool windows, and four functions. Shared by the library and its callers;
// callers bind the functions at run time (the program loads the library).
#pragma once
#include "platform/win.h"
#include <cstdint>

#define ZARAZ_DLL_NAME "ZARAZ.DLL"

// Window classes the library registers when it is loaded.
#define CC_BITMAPBUTTON "Bitmap Button Class"
#define CC_SLIDERBAR "Sliderbar Class"
#define CC_SPINBUTTON "Spin Button Class"
#define CC_PICTUREBOX "Picture Box Class"
#define CC_CAPTIONBAR "Tiny Caption Bar Class"
#define CC_CAPTION_PREFIX "CaptionBarMenus 4 "

// Bitmap button. The window text names a bitmap resource of the module that
// created the button; "text:..." shows text instead. BM_GETCHECK/BM_SETCHECK
// report and set the pressed state.
enum : UINT {
  BBM_SETBITMAP = 1124,  // lParam: resource name (or MAKEINTRESOURCE id)
  BBM_PRESS = 1125,
  BBM_RELEASE = 1126,
  BBM_DISABLE = 1127,
  BBM_ENABLE = 1128,
  BBM_SETTEXT = 1129,    // WM_USER + 105, lParam: text shown on the button
};
// Bitmap button styles (low word of the window style).
enum : DWORD {
  BBS_PUSH = 0x0000,      // pops back after a click
  BBS_TOGGLE = 0x0001,    // stays pressed until released by a message or a click
  BBS_RADIO = 0x0002,     // stays pressed; EnableGroupButton releases the others
  BBS_ARROW = 0x0004,     // has a flyout arrow in its lower-right corner
};
// Notifications, as WM_COMMAND codes to the parent.
enum : UINT { BBN_CLICK = 1000, BBN_SECOND = 1001, BBN_PRESSCHANGED = 1002, BBN_ARROW = 1003 };

// Spin button and slider bar. Values travel by address; wParam gives the
// value's size (4 = 32-bit integer, 8 = double in decimal mode).
enum : UINT {
  NCM_SETMAX = 1323,
  NCM_SETMIN = 1324,
  NCM_SETVALUE = 1325,
  NCM_GETVALUE = 1326,   // returns the address of the current value
  NCM_DISABLE = 1327,
  NCM_ENABLE = 1328,
  NCM_WHOLE = 1330,      // whole numbers; lParam 0 or the address of {min, max}
  NCM_DECIMAL = 1331,    // decimal numbers; lParam 0 or the address of double {min, max}
  NCM_DECIMALS = 1332,   // wParam: decimals shown
  NCM_STEP = 1333,       // lParam: address of the step
  SBM_SETCOLOR = 1424,   // slider: wParam colour of the track's far end (COLORREF),
                         // lParam colour of its near end (COLORREF)
};
enum : UINT { NCN_CHANGED = 1001 };

// Picture box. Message 1424 takes a ten-word picture description; the box
// copies what it needs.
enum : UINT { PBM_SETPICTURE = 1424 };
struct PictureBoxImage {
  const char *resourceName;  // bitmap resource of the caller's module, or null
  intptr_t reserved0;
  uint32_t flags;            // PBF_* below
  const void *pixels;        // 32-bit pixels, bottom row first
  int32_t bitsPerPixel;      // 32
  int32_t width, height;
  int32_t reserved1, reserved2, reserved3;
};
enum : uint32_t {
  PBF_PIXELS = 0x001,    // pixels are given
  PBF_SCALE = 0x002,     // scaled to fit the box, keeping its proportions
  PBF_CMYK = 0x010,      // pixels are CMYK (yellow, magenta, cyan, black bytes)
  PBF_CENTRE = 0x040,    // centred in the box
  PBF_FRAME = 0x080,     // a sunken frame around the box
  PBF_PENDING = 0x200,   // the picture is still being read
};
enum : UINT {
  PBN_PRESS = 2424, PBN_CONTEXT = 2427, PBN_RELEASE = 2428, PBN_DOUBLE = 2431, PBN_MOVE = 2435,
};

// Tiny caption bar. Window text: CC_CAPTION_PREFIX then the title. It drags,
// rolls up and closes its parent (the floating window).
enum : UINT { TCM_ROLLUP = 1224, TCM_ROLLDOWN = 1225, TCM_ISROLLEDUP = 1227 };
enum : UINT { TCN_ROLLEDUP = 1000, TCN_UNROLLED = 1001 };

// Functions (exported undecorated, stdcall on 32-bit).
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
