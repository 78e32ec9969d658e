// ZARAZ.DLL entry and exported functions (controls are added by their modules).
#include "platform/zaraz/zaraz.h"

extern "C" {
void WINAPI ZARAZUpdateSystemColors(void) {}
void WINAPI SetCCRowCacheLimit(int32_t) {}
void WINAPI EnableGroupButton(HWND, int, int, int) {}
BOOL WINAPI CrackCCMessage(HWND, UINT *, WPARAM *, LPARAM *) { return FALSE; }
}
