// Shared by the control-library tests: the loaded library's functions, the
// host window that records notifications, the fixture, pixel read-back and
// synthetic input helpers.
#pragma once
#include "platform/zaraz/zaraz.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace zaraz_test {

// The library's functions, bound at run time as the program binds them.
extern ZARAZUpdateSystemColorsProc pUpdateColours;
extern SetCCRowCacheLimitProc pSetRowLimit;
extern EnableGroupButtonProc pEnableGroup;
extern CrackCCMessageProc pCrack;
extern HMODULE gLib;

// What the host window (or the test dialog) received.
struct Note {
  int id;
  UINT code;
  LPARAM lp;       // as sent
  LPARAM cracked;  // after CrackCCMessage
};
extern std::vector<Note> gNotes;
extern std::vector<UINT> gSysCommands, gMenuCommands;
extern std::vector<HMENU> gInitMenus;
extern std::vector<UINT> gInitFirst;  // first item of each menu shown
extern std::function<void(HWND, const Note &)> gOnNote;
extern std::function<void(HWND, HMENU)> gOnInitMenu;
// One host window serves every test (destroying an active window costs wine
// seconds); each test starts with it empty, enabled, at its place and size.
extern HWND gHost;

// Records a message of the host or the dialog after CrackCCMessage; true when handled.
bool Record(HWND w, UINT msg, WPARAM wp, LPARAM lp, LRESULT &result);

// A control's own painting, read back through WM_PRINTCLIENT (0xRRGGBB).
struct Shot {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF; }
  int count(uint32_t c) const {
    return static_cast<int>(std::count_if(px.begin(), px.end(), [&](uint32_t v) { return (v & 0xFFFFFF) == c; }));
  }
};
Shot Snap(HWND c);

inline uint32_t Sys(int index) {
  COLORREF c = GetSysColor(index);
  return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}
inline int Red(uint32_t v) { return (v >> 16) & 255; }
inline int Green(uint32_t v) { return (v >> 8) & 255; }
inline int Blue(uint32_t v) { return v & 255; }
inline bool Near(uint32_t a, uint32_t b, int tolerance) {
  return abs(Red(a) - Red(b)) <= tolerance && abs(Green(a) - Green(b)) <= tolerance &&
         abs(Blue(a) - Blue(b)) <= tolerance;
}
inline uint32_t Half(uint32_t v, uint32_t face) { return ((v >> 1) & 0x7F7F7F) + ((face >> 1) & 0x7F7F7F); }

// A picture in the caller's layout: 32-bit, bottom row first. `rows` lists the
// visual rows from the top.
std::vector<uint32_t> BottomUp(const std::vector<std::vector<uint32_t>> &rows);
PictureBoxImage Image(const std::vector<uint32_t> &px, int w, int h, uint32_t flags);
void Pump();

// ------------------------------------------------------------------ fixture

class Zaraz : public ::testing::Test {
 protected:
  HWND host = nullptr;
  void SetUp() override {
    ASSERT_NE(gLib, nullptr);
    gNotes.clear();
    gSysCommands.clear();
    gMenuCommands.clear();
    gInitMenus.clear();
    gInitFirst.clear();
    if (!gHost)
      gHost = CreateWindowExA(0, "ZarazTestHost", "host", WS_POPUP | WS_BORDER | WS_VISIBLE | WS_CLIPCHILDREN, 60, 60,
                              420, 320, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(gHost, nullptr);
    host = gHost;
    EnableWindow(host, TRUE);
    SetWindowPos(host, nullptr, 60, 60, 420, 320, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void TearDown() override {
    gOnNote = nullptr;
    gOnInitMenu = nullptr;
    ReleaseCapture();
    while (HWND c = GetWindow(host, GW_CHILD)) DestroyWindow(c);
    Pump();
  }
  HWND Make(const char *cls, const char *text, DWORD style, int x, int y, int w, int h, int id, HWND parent = nullptr) {
    return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent ? parent : host,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), GetModuleHandleA(nullptr), nullptr);
  }
  std::vector<UINT> Codes() const {
    std::vector<UINT> c;
    for (const Note &n : gNotes) c.push_back(n.code);
    return c;
  }
};

inline LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }
inline void Down(HWND w, int x, int y) { SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y)); }
inline void Move(HWND w, int x, int y) { SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, At(x, y)); }
inline void Up(HWND w, int x, int y) { SendMessageA(w, WM_LBUTTONUP, 0, At(x, y)); }
inline void Click(HWND w, int x, int y) {
  Down(w, x, y);
  Up(w, x, y);
}
inline void Key(HWND w, WPARAM key) {
  SendMessageA(w, WM_KEYDOWN, key, 1);
  SendMessageA(w, WM_KEYUP, key, 0xC0000001);
}

// Values of the numeric controls by address.
inline int32_t GetInt(HWND w) { return *reinterpret_cast<const int32_t *>(SendMessageA(w, NCM_GETVALUE, 4, 0)); }
inline double GetDouble(HWND w) { return *reinterpret_cast<const double *>(SendMessageA(w, NCM_GETVALUE, 8, 0)); }
inline void SetInt(HWND w, UINT msg, int32_t v) { SendMessageA(w, msg, 4, reinterpret_cast<LPARAM>(&v)); }
inline void SetDouble(HWND w, UINT msg, double v) { SendMessageA(w, msg, 8, reinterpret_cast<LPARAM>(&v)); }

inline std::string TextOf(HWND w) {
  char buf[256] = "";
  GetWindowTextA(w, buf, sizeof buf);
  return buf;
}

}  // namespace zaraz_test
