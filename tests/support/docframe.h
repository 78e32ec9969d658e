// A frame and MDI client whose image windows are the program's own classes
// (CHILDCLASS, CHILDIMAGECLASS), for tests and benchmarks that open, paint
// and save images in their own process. Header only.
#pragma once
#include "core/app/app.h"
#include "core/windows/imagewin.h"

namespace docframe {

inline LRESULT CALLBACK FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case UM_RUNONUITHREAD:
      if (lp) ((UiThreadRoutine)lp)((void *)wp);
      return 0;
    case UM_IMAGECHANGED: SetImageCursor((HWND)lp); return 0;
  }
  return DefFrameProcA(w, g_mdiClient, m, wp, lp);
}

inline void Register(const char *name, WNDPROC proc) {
  WNDCLASSA have;
  if (GetClassInfoA(GetModuleHandleA(nullptr), name, &have)) return;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = 16;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

// Made once per process and kept.
inline void Ensure(int width = 900, int height = 700) {
  if (g_frame && IsWindow(g_frame)) return;
  HINSTANCE inst = GetModuleHandleA(nullptr);
  g_instance = inst;
  Register("ZDOCFRAME", FrameProc);
  Register(CHILDCLASS, ImageChildWndProc);
  Register(CHILDIMAGECLASS, ImagePaneWndProc);
  g_frame = CreateWindowA("ZDOCFRAME", "Documents", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, width,
                          height, nullptr, nullptr, inst, nullptr);
  CLIENTCREATESTRUCT ccs = {nullptr, FIRST_MDI_CHILD_ID};
  RECT c;
  GetClientRect(g_frame, &c);
  g_mdiClient = CreateWindowA("MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, c.right, c.bottom,
                              g_frame, nullptr, inst, &ccs);
}

inline void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

}  // namespace docframe
