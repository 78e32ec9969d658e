// Dialogs and windows: modal dialogs with the tool windows disabled, property
// sheets, placement on the screen, and the shared system-colour objects.
#include "core/runtime/runtime.h"
#include "core/app/app.h"
#include "core/app/ctllib.h"
#include "core/app/frame.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "core/tasks/tasks.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

static int s_toolDisable, s_frameDisable;

static void SetDisabledStyle(HWND w, bool disable) {
  if (!w || !IsWindow(w)) return;
  LONG_PTR style = GetWindowLongPtrA(w, GWL_STYLE);
  style = disable ? (style | WS_DISABLED) : (style & ~(LONG_PTR)WS_DISABLED);
  SetWindowLongPtrA(w, GWL_STYLE, style);
}

// A nesting count: a disable acts only from 0, an enable only once back at 0.
static bool CountDisable(int &count, int enable) {
  const bool act = enable ? --count <= 0 : count++ == 0;
  if (act) count = enable ? 0 : 1;
  return act;
}

void EnableToolWindows(int enable) {
  if (!CountDisable(s_toolDisable, enable)) return;
  for (HWND w : {g_tools.toolbox, g_tools.lassoBox, g_tools.brushToolbox, g_tools.taskManager, g_tools.layersPalette})
    SetDisabledStyle(w, !enable);
}

void EnableFrameWindow(int enable) {
  if (CountDisable(s_frameDisable, enable)) SetDisabledStyle(g_frame, !enable);
}

// ---- Modal boxes and sheets

// Modal boxes and sheets up now, on any thread, and holds of the frame off
// (a plug-in's run, whose module may show dialogs of its own).
static volatile LONG s_modalDepth, s_frameHolds;

void HoldFrameDisabled(int hold) {
  LONG holds = hold ? InterlockedIncrement(&s_frameHolds) : InterlockedDecrement(&s_frameHolds);
  if (g_frame && IsWindow(g_frame)) EnableWindow(g_frame, holds <= 0 && s_modalDepth <= 0);
}

HWND ModalOwner(HWND asked) {
  HWND root = asked && IsWindow(asked) ? GetAncestor(asked, GA_ROOT) : nullptr;
  if (root) return root;
  return g_frame && IsWindow(g_frame) ? g_frame : nullptr;
}

// The uppermost box still up over the frame: a shown, enabled dialog box
// (not a tool window) that the frame owns.
static BOOL CALLBACK FindWaitingBox(HWND w, LPARAM found) {
  HWND *out = (HWND *)found;
  char cls[16] = "";
  GetClassNameA(w, cls, sizeof cls);
  if (GetWindow(w, GW_OWNER) != out[1] || strcmp(cls, "#32770") || !IsWindowVisible(w) || !IsWindowEnabled(w))
    return TRUE;
  out[0] = w;
  return FALSE;
}

static HWND WaitingBox(HWND frame) {
  HWND found[2] = {nullptr, frame};
  EnumWindows(FindWaitingBox, (LPARAM)found);
  return found[0];
}

ModalScope::ModalScope() { InterlockedIncrement(&s_modalDepth); }

ModalScope::ModalScope(UINT helpContext) : dialog_(true), keepHelp_(g_helpContext) {
  InterlockedIncrement(&s_modalDepth);
  g_helpContext = helpContext;
  EnableToolWindows(0);
}

ModalScope::~ModalScope() {
  if (dialog_) {
    EnableToolWindows(1);
    g_helpContext = keepHelp_;
  }
  const LONG depth = InterlockedDecrement(&s_modalDepth);
  HWND frame = g_frame;
  if (!frame || !IsWindow(frame)) return;
  if (depth <= 0) {
    // The last box gone: the frame is enabled unless a hold keeps it off,
    // also when a hold that began before the box ended under it.
    EnableWindow(frame, s_frameHolds <= 0);
    return;
  }
  // A box or sheet ending enables its owner whatever was up before it (a
  // sheet always does): a box still waiting keeps the frame disabled and
  // comes back above it.
  EnableWindow(frame, FALSE);
  HWND waiting = WaitingBox(frame);
  if (!waiting) return;
  SetWindowPos(waiting, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (GetWindowThreadProcessId(waiting, nullptr) == GetCurrentThreadId())
    SetActiveWindow(waiting);
  else
    SetForegroundWindow(waiting);
}

INT_PTR RunDialogParam(HINSTANCE instance, UINT templateId, HWND owner, DLGPROC proc, LPARAM param) {
  ModalScope modal(templateId);
  return DialogBoxParamA(instance, MAKEINTRESOURCEA(templateId), ModalOwner(owner), proc, param);
}

bool OptionsDialogButton(HWND dlg, int id, UINT helpContext) {
  switch (id) {
    case IDOK: EndDialog(dlg, 1); return true;
    case IDCANCEL: EndDialog(dlg, 2); return true;
    case kHelpButton: ShowHelpContext(helpContext); return true;
  }
  return false;
}

INT_PTR RunPropertySheet(PROPSHEETHEADERA *header, UINT helpContext) {
  ModalScope modal(helpContext);
  header->hwndParent = ModalOwner(header->hwndParent);
  return PropertySheetA(header);
}

void PlaceWindow(HWND window, RECT *rect) {
  int c = GetSystemMetrics(SM_CYCAPTION);
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  RECT &r = *rect;
  if (r.right - r.left >= 1 && r.bottom - r.top >= 1 && r.right - 2 * c > 0 && r.top + c > 0 && r.left + 2 * c < sw &&
      r.top + c < sh) {
    SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    return;
  }
  RECT w;
  GetWindowRect(window, &w);
  int width = w.right - w.left, height = w.bottom - w.top;
  int x = (sw - width) / 2, y = (sh - height) / 2;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOREDRAW);
  r = RECT{x, y, x + width, y + height};
}

void CentreOnFrame(HWND window) {
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  RECT over = {0, 0, sw, sh}, w;
  if (g_frame && IsWindow(g_frame) && IsWindowVisible(g_frame) && !IsIconic(g_frame)) GetWindowRect(g_frame, &over);
  GetWindowRect(window, &w);
  const int width = w.right - w.left, height = w.bottom - w.top;
  const int x = std::clamp<int>((over.left + over.right - width) / 2, 0, std::max(0, sw - width));
  const int y = std::clamp<int>((over.top + over.bottom - height) / 2, 0, std::max(0, sh - height));
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
}

// ---- System colours ----

enum { SYSCOLORS = 21 };
static HBRUSH s_sysBrush[SYSCOLORS];
static bool s_sysColorsBuilt;

static void FreeSysColorObjects() {
  for (int i = 0; i < SYSCOLORS; i++) {
    if (s_sysBrush[i]) DeleteObject(s_sysBrush[i]);
    s_sysBrush[i] = nullptr;
  }
}

static BOOL CALLBACK SendSysColorChange(HWND w, LPARAM) {
  SendMessageA(w, WM_SYSCOLORCHANGE, 0, 0);
  return TRUE;
}

void BroadcastSysColorChange() {
  FreeSysColorObjects();
  for (int i = 0; i < SYSCOLORS; i++) {
    COLORREF c = GetSysColor(i);
    s_sysBrush[i] = CreateSolidBrush(c);
  }
  if (!s_sysColorsBuilt) {
    s_sysColorsBuilt = true;
    atexit(FreeSysColorObjects);
    return;
  }
  ZARAZUpdateSystemColors();
  const ToolWindows &t = g_tools;
  for (HWND w : {g_frame, t.toolbox, t.lassoBox, t.brushPanel, t.fillsPanel, t.magicPanel, t.brushToolbox,
                 t.densitometer, t.transparencyPanel, t.nodeBox})
    if (w && IsWindow(w)) EnumChildWindows(w, SendSysColorChange, 0);
}

HBRUSH SysColorBrush(int index) { return index >= 0 && index < SYSCOLORS ? s_sysBrush[index] : nullptr; }
