// The control library ZARAZ.DLL as the program binds it: loaded after the
// frame exists, its four functions looked up once. The calls do nothing while
// the library is not loaded (tests that run without it).
#pragma once
#include "platform/handles.h"
#include "platform/zaraz/zaraz.h"

struct ControlLibrary {
  ModuleHandle module;
  ZARAZUpdateSystemColorsProc updateSystemColors;
  SetCCRowCacheLimitProc setRowCacheLimit;
  EnableGroupButtonProc enableGroupButton;
  CrackCCMessageProc crackMessage;
};
extern ControlLibrary g_controlLibrary;

int LoadControlLibrary();  // 1 loaded, 0 missing (nothing shown)
void FreeControlLibrary();

void ZARAZUpdateSystemColors();
void SetCCRowCacheLimit(int32_t rows);
void EnableGroupButton(HWND window, int first, int last, int chosen);
BOOL CrackCCMessage(HWND window, UINT *message, WPARAM *wParam, LPARAM *lParam);
