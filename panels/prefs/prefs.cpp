// The Preferences window: a modeless host with an owner-drawn list of tabs
// and one page at a time, the binding that carries each bound control's text
// to a pending text per settings record and, on OK, into the setting, the
// side effects of changed settings (also for queue lines), the Tab ring and
// the window's opening from a queue's task. User-interface thread, except
// OpenPreferencesFromTask and the queue hook.
#include "panels/prefs/prefs.h"
#include "core/app/ctllib.h"
#include "core/app/frame.h"
#include "core/commands/accel.h"
#include "core/display/screencache.h"
#include "core/memory/imagerec.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/windows/imagewin.h"
#include "objects/objects.h"
#include "paint/paint.h"
#include "platform/zaraz/zaraz.h"
#include "queue/language/qlang.h"
#include "queue/queue.h"
#include "resources/prefsids.h"
#include "resources/resource.h"
#include <cstring>

namespace {

// A task's request to open the window: the window closes, then done is set.
struct TaskRequest {
  HWND window;
  int command;
  int result;  // 1 after OK, else 2
  HANDLE done;
};

struct PrefsWindow {
  HWND host, page;
  int current;         // the page shown (0 at start)
  int command = 6028;  // the command that opened the window, recorded on OK
  bool firstDisplay;
  HWND focusBefore;  // the focus before a page switch
  RECT rect;         // kept until the program ends
  PrefsTabRing ring;
  HHOOK hook;
  HWND activeBefore;  // the active window around a page's modal box
  int result;         // 1 after OK
  bool enabledBack;   // the tool windows and the frame are enabled again
  UINT helpContext;
  TaskRequest *request;  // the task waiting for the window to close
} s_prefs;

PrefsPending s_pending;
PrefsBatch s_objectsBatch{0, 9}, s_overlayBatch{0, 4};
// One task at a time asks for the window; each waits on its own request.
CritSec s_taskOrder;

const SettingsRecord *Record(int index) { return index >= 0 ? &g_settingsTable[index] : nullptr; }

int PageOfCommand(int command) {
  for (int i = 0; i < PREFS_PAGES; i++)
    if (g_prefsPages[i].command == command) return i;
  return -1;
}

std::string WindowText(HWND control) {
  int n = GetWindowTextLengthA(control);
  if (n > 81920) n = 81920;
  std::string text((size_t)(n > 0 ? n : 0) + 1, '\0');
  n = GetWindowTextA(control, text.data(), (int)text.size());
  text.resize(n > 0 ? (size_t)n : 0);
  return text;
}

bool ControlInRing(int control, void *page) {
  HWND w = GetDlgItem((HWND)page, control);
  // A hidden edit that carries a value is not a place for the focus. (The
  // control's own style: the window may not be shown yet.)
  return w && IsWindowEnabled(w) && (GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE);
}

// The direct child of parent that holds w (w itself when it is one), or null.
HWND ChildOf(HWND parent, HWND w) {
  while (w && GetParent(w) != parent) w = GetParent(w);
  return w;
}

LRESULT CALLBACK DialogKeyHookProc(int code, WPARAM key, LPARAM info) {
  if (code < 0) return CallNextHookEx(s_prefs.hook, code, key, info);
  // A key only looked at (HC_NOREMOVE) is acted on when it is taken.
  if (code != HC_ACTION || (info & 0x80000000) || !s_prefs.host) return 0;
  HWND focus = GetFocus();
  switch (key) {
    case VK_TAB: {
      const bool back = GetKeyState(VK_SHIFT) < 0;
      HWND onHost = ChildOf(s_prefs.host, focus);
      HWND onPage = s_prefs.page ? ChildOf(s_prefs.page, focus) : nullptr;
      int to = 0;
      if (onPage)
        to = NextTabStop(s_prefs.ring, GetDlgCtrlID(onPage), false, back);
      else if (onHost && onHost != s_prefs.page)
        to = NextTabStop(s_prefs.ring, GetDlgCtrlID(onHost), true, back);
      if (!to) return 0;
      const bool host = to == PREFS_TABS || to == PREFS_OK || to == PREFS_CANCEL;
      SetFocus(GetDlgItem(host ? s_prefs.host : s_prefs.page, to));
      return 1;
    }
    case VK_RETURN: {
      char cls[16] = "";
      if (focus) GetClassNameA(focus, cls, sizeof cls);
      if (focus && lstrcmpiA(cls, "BUTTON") == 0 && GetParent(focus) != s_prefs.host) return 0;
      PostMessageA(s_prefs.host, WM_COMMAND, IDOK, 0);
      return 1;
    }
    case VK_ESCAPE: PostMessageA(s_prefs.host, WM_COMMAND, IDCANCEL, 0); return 1;
  }
  return 0;
}

void InstallKeyHook(bool on) {
  if (on && !s_prefs.hook)
    s_prefs.hook = SetWindowsHookExA(WH_KEYBOARD, DialogKeyHookProc, nullptr, GetCurrentThreadId());
  if (!on && s_prefs.hook) {
    UnhookWindowsHookEx(s_prefs.hook);
    s_prefs.hook = nullptr;
  }
}

// Refused numbers are told once the box cannot catch the key hook's keys.
const std::string *ValidatePrefsNumber(HWND page, int index, std::string &text) {
  const SettingsRecord &r = g_settingsTable[index];
  HWND control = GetDlgItem(page, r.control);
  switch (r.type) {
    case ST_SWITCH: text.assign(1, IsDlgButtonChecked(page, r.control) == BST_CHECKED ? '1' : '0'); return &text;
    case ST_CHOICE: {
      LRESULT sel = SendMessageA(control, CB_GETCURSEL, 0, 0);
      text = std::to_string((int32_t)(sel == CB_ERR ? 0 : sel) + r.minimum);
      return &text;
    }
    case ST_COUNT:
    case ST_SHORTCOUNT: {
      const int32_t *v = (const int32_t *)SendMessageA(control, NCM_GETVALUE, 4, 0);
      text = std::to_string(v ? *v : 0);
      return &text;
    }
    default: break;
  }
  text = TrimPrefsText(r, WindowText(control));
  if (!PrefsTypeIsNumber(r.type) || PrefsNumberInRange(r, text.c_str())) return &text;
  EnableFrameForModal(1);
  ErrorBox(s_prefs.host, nullptr, MB_OK | MB_ICONSTOP, "%s", PrefsRangeMessage(r).c_str());
  EnableFrameForModal(0);
  if (IsWindow(control) && IsWindowVisible(control)) SetFocus(control);
  return nullptr;
}

void SetPrefsControl(HWND page, const SettingsRecord &r, const std::string &text) {
  HWND control = GetDlgItem(page, r.control);
  if (!control) return;
  switch (r.type) {
    case ST_SWITCH: CheckDlgButton(page, r.control, atoi(text.c_str()) ? BST_CHECKED : BST_UNCHECKED); break;
    case ST_CHOICE: SendMessageA(control, CB_SETCURSEL, (WPARAM)(atoi(text.c_str()) - r.minimum), 0); break;
    case ST_COUNT:
    case ST_SHORTCOUNT: {
      int32_t lo = r.minimum, hi = r.maximum, v = atoi(text.c_str());
      SendMessageA(control, NCM_SETMIN, 4, (LPARAM)&lo);
      SendMessageA(control, NCM_SETMAX, 4, (LPARAM)&hi);
      SendMessageA(control, NCM_SETVALUE, 4, (LPARAM)&v);
      break;
    }
    default: SetWindowTextA(control, text.c_str()); break;
  }
}

// The variables as the calling thread's options hold them, and back after a
// change. The palette stays the block's own: the settings keep none of it.
struct OptionsExchanged {
  Locked<CritSec> lock{g_optionsLock};
  OptionBlock *block = TC().options;
  std::vector<uint8_t> palette;
  OptionsExchanged() {
    if (block) palette.assign((uint8_t *)block->palette, (uint8_t *)block->palette + sizeof block->palette);
    ExchangeOptionGlobals(0);
  }
  ~OptionsExchanged() {
    ExchangeOptionGlobals(1);
    if (block) memcpy(block->palette, palette.data(), palette.size());
  }
  OptionsExchanged(const OptionsExchanged &) = delete;
  OptionsExchanged &operator=(const OptionsExchanged &) = delete;
};

void RepaintOverlay() {
  ImageRecord *r = GetActiveImageRecord();
  if (!r || IsMutexBusy(r->Mutex)) return;
  if (r->MaskMode != MASK_BUILD && !(r->WindowState & WST_FILLOVERLAY)) return;
  InvalidateScreenCache(r);
  if (r->Pane) InvalidateRect(r->Pane, nullptr, FALSE);
}

void ApplyPrefsSetting(const SettingsRecord &r, int *first) {
  switch (r.control) {
    case IDC_PREFS_CANVAS: SendMessageA(g_frame, WM_COMMAND, MAKEWPARAM(CMD_ColorCanvas, COLORWELL_SET), 0); break;
    case IDC_PREFS_CACHEROWS: SetCCRowCacheLimit(g_VICacheRows); break;
    case IDC_PREFS_QTIPS: SendMessageA(g_frame, WM_COMMAND, CMD_QuickTips, 0); break;
    case IDC_PREFS_TABLETQUEUE: TabletSetQueueSize(&g_TabletPacketQueueSize); break;
    case 3360:
    case 3361:
    case 3362:
    case 3363:
    case 3365:
    case 3366:
    case 3367:
    case 3368:
    case 3371:
      if (StepPrefsBatch(s_objectsBatch, first)) ObjApplyPreferences();
      break;
    case 3406:
    case 3407:
    case 3408:
    case 3409:
      if (StepPrefsBatch(s_overlayBatch, first)) RepaintOverlay();
      break;
    case IDC_PREFS_KEYS: SetAcceleratorsFromString(g_AcceleratorKeys); break;
    default: break;
  }
}

void EnableToolsAndFrame(bool on) {
  if (on == s_prefs.enabledBack) return;
  s_prefs.enabledBack = on;
  EnableToolWindows(on);
  EnableFrameWindow(on);
}

void SwitchPage(int index) {
  if (index < 0 || index >= PREFS_PAGES) return;
  if (index == s_prefs.current && !s_prefs.firstDisplay) return;
  s_prefs.focusBefore = GetFocus();
  if (s_prefs.page) {
    HWND old = s_prefs.page;
    s_prefs.page = nullptr;
    if (g_modelessDialog == old) g_modelessDialog = nullptr;
    DestroyWindow(old);
  }
  s_prefs.firstDisplay = false;
  s_prefs.current = index;
  PrefsPage &p = g_prefsPages[index];
  // The page is made before it is known as the current one: its set-up
  // focuses its first control and sets the ring through s_prefs.page.
  HWND page = CreateDialogParamA(g_instance, MAKEINTRESOURCEA(p.dialog), s_prefs.host, p.proc, 0);
  if (!page) return;
  RECT list;
  GetWindowRect(GetDlgItem(s_prefs.host, IDC_PREFS_TABS), &list);
  MapWindowPoints(nullptr, s_prefs.host, (POINT *)&list, 2);
  SetWindowPos(page, HWND_TOP, list.right + 6, list.top, 0, 0, SWP_NOSIZE);
  s_prefs.page = page;
  g_modelessDialog = page;
  s_prefs.helpContext = (UINT)p.command;
  g_helpContext = s_prefs.helpContext;
  ShowWindow(page, SW_SHOW);
  UpdateWindow(page);
  SetPrefsTabRing(p.controls, p.count);
}

void DrawTab(const DRAWITEMSTRUCT *d) {
  if (d->itemID == (UINT)-1) return;
  const bool selected = d->itemState & ODS_SELECTED;
  FillRect(d->hDC, &d->rcItem, SysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  if (HBITMAP bitmap = (HBITMAP)d->itemData) {
    BITMAP b = {};
    GetObjectA(bitmap, sizeof b, &b);
    MemoryDC memory(d->hDC);
    SelectGuard keep(memory, bitmap);
    const int x = d->rcItem.left + (d->rcItem.right - d->rcItem.left - b.bmWidth) / 2;
    BitBlt(d->hDC, x, d->rcItem.top + 6, b.bmWidth, b.bmHeight, memory, 0, 0, SRCCOPY);
  }
  char title[64] = "";
  SendMessageA(d->hwndItem, LB_GETTEXT, d->itemID, (LPARAM)title);
  RECT r = d->rcItem;
  r.bottom -= 6;
  SetBkMode(d->hDC, TRANSPARENT);
  SetTextColor(d->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  DrawTextA(d->hDC, title, -1, &r, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
}

void EndWindow(bool ok) {
  g_modelessDialog = nullptr;
  if (s_prefs.page) {
    HWND page = s_prefs.page;
    s_prefs.page = nullptr;
    DestroyWindow(page);
  }
  if (ok) {
    CommitPrefsEdits(0);
    s_prefs.result = 1;
    QueueContext *q = TC().queue;
    if (q && (q->flags & QF_RECORDING)) QueueRecord(s_prefs.host, q, nullptr, s_prefs.command, 3);
  } else {
    DiscardPrefsEdits();
  }
  EnableToolsAndFrame(true);
  DestroyWindow(s_prefs.host);
}

INT_PTR CALLBACK PrefsHostProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      s_prefs.host = dlg;
      PlaceWindow(dlg, &s_prefs.rect);
      s_prefs.firstDisplay = true;
      HWND list = GetDlgItem(dlg, IDC_PREFS_TABS);
      for (PrefsPage &p : g_prefsPages) {
        p.bitmap = LoadBitmapA(g_instance, p.bitmapName);
        LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)p.title);
        if (at >= 0) SendMessageA(list, LB_SETITEMDATA, (WPARAM)at, (LPARAM)p.bitmap);
      }
      SetFocus(list);
      SendMessageA(list, LB_SETCURSEL, (WPARAM)s_prefs.current, 0);
      SwitchPage(s_prefs.current);
      s_prefs.helpContext = (UINT)g_prefsPages[s_prefs.current].command;
      g_helpContext = s_prefs.helpContext;
      InstallKeyHook(true);
      return FALSE;  // the focus is set
    }
    case WM_MEASUREITEM:
      if (wParam == IDC_PREFS_TABS) {
        ((MEASUREITEMSTRUCT *)lParam)->itemWidth = 64;
        ((MEASUREITEMSTRUCT *)lParam)->itemHeight = 64;
        return TRUE;
      }
      return FALSE;
    case WM_DRAWITEM:
      if (wParam == IDC_PREFS_TABS) {
        DrawTab((const DRAWITEMSTRUCT *)lParam);
        return TRUE;
      }
      return FALSE;
    case WM_ACTIVATE:
      // The page is the current modeless dialog: its own keys stay in it,
      // while the host's buttons and list get theirs undisturbed.
      if (LOWORD(wParam) != WA_INACTIVE)
        g_modelessDialog = s_prefs.page ? s_prefs.page : dlg;
      else if (g_modelessDialog == dlg || (g_modelessDialog && g_modelessDialog == s_prefs.page))
        g_modelessDialog = nullptr;
      return FALSE;
    case WM_MOVE:
      if (!IsIconic(dlg)) GetWindowRect(dlg, &s_prefs.rect);
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_PREFS_TABS:
          if (HIWORD(wParam) == LBN_SELCHANGE) {
            LRESULT sel = SendMessageA((HWND)lParam, LB_GETCURSEL, 0, 0);
            if (sel != LB_ERR) SwitchPage((int)sel);
          }
          return TRUE;
        case IDOK: EndWindow(true); return TRUE;
        case IDCANCEL: EndWindow(false); return TRUE;
        case kHelpButton: ShowHelpContext(s_prefs.helpContext); return TRUE;
      }
      return FALSE;
    case WM_CLOSE: EndWindow(false); return TRUE;
    case WM_DESTROY: {
      if (s_prefs.page) {  // destroyed without OK or Cancel: its edits stay pending
        HWND page = s_prefs.page;
        s_prefs.page = nullptr;
        g_modelessDialog = nullptr;
        DestroyWindow(page);
      }
      for (PrefsPage &p : g_prefsPages) {
        if (p.bitmap) DeleteObject(p.bitmap);
        p.bitmap = nullptr;
      }
      if (g_modelessDialog == dlg) g_modelessDialog = nullptr;
      InstallKeyHook(false);
      EnableToolsAndFrame(true);
      s_prefs.host = nullptr;
      g_dialogLock.unlock();
      NotifyImageChanged(GetActiveImageWindow());
      if (TaskRequest *t = s_prefs.request) {
        s_prefs.request = nullptr;
        t->result = s_prefs.result;
        SetEvent(t->done);
      }
      return FALSE;
    }
  }
  return FALSE;
}

void OpenPreferencesCallback(void *record) {
  TaskRequest *t = (TaskRequest *)record;
  OpenPreferences(t->window, t->command);
  if (s_prefs.host && !s_prefs.request) {
    s_prefs.request = t;
  } else {
    t->result = 2;
    SetEvent(t->done);
  }
}

}  // namespace

// ---- The binding

std::string ShowPrefsValue(HWND page, int control) {
  const int index = FindSettingByControl(g_settingsTable, g_settingsCount, control);
  if (index < 0) return "";
  const SettingsRecord &r = g_settingsTable[index];
  const std::string *pending = page ? GetPending(s_pending, (size_t)index) : nullptr;
  std::string text = pending ? *pending : FormatPrefsValue(r);
  if (page) SetPrefsControl(page, r, text);
  return text;
}

void ReadPrefsControl(HWND page, int control) {
  const int index = FindSettingByControl(g_settingsTable, g_settingsCount, control);
  if (index < 0 || !GetDlgItem(page, control)) return;
  std::string text;
  if (const std::string *read = ValidatePrefsNumber(page, index, text)) SetPending(s_pending, (size_t)index, *read);
}

void InitPrefsPage(const int *controls, HWND page, int mode) {
  if (!controls || !page) return;
  if (mode == 1) {
    {
      Locked<CritSec> lock(g_optionsLock);
      for (const int *c = controls; *c; c++)
        if (GetDlgItem(page, *c)) ShowPrefsValue(page, *c);
    }
    const bool fromTabs = s_prefs.focusBefore && s_prefs.focusBefore == GetDlgItem(s_prefs.host, IDC_PREFS_TABS);
    if (!fromTabs)
      for (const int *c = controls; *c; c++)
        if (ControlInRing(*c, page)) {
          SetFocus(GetDlgItem(page, *c));
          break;
        }
    return;
  }
  for (const int *c = controls; *c; c++) ReadPrefsControl(page, *c);
}

void CommitPrefsEdits(int mode) {
  std::vector<int> done;
  if (mode == 0) {
    {
      OptionsExchanged exchanged;
      done = ConvertPendingEdits(s_pending, g_settingsTable, g_settingsCount, false);
    }
    for (int i : done) ApplyPrefsSetting(g_settingsTable[i], nullptr);
    return;
  }
  // The settings writer: tasks read these variables under the options lock.
  Locked<CritSec> lock(g_optionsLock);
  ConvertPendingEdits(s_pending, g_settingsTable, g_settingsCount, true);
}

void DiscardPrefsEdits() { DiscardPendingEdits(s_pending, g_settingsTable, g_settingsCount); }

void TrackPrefsChanges(const int *controls, int mode) {
  if (mode == 1) {
    Locked<CritSec> lock(g_optionsLock);
    SnapshotPendingEdits(s_pending, g_settingsTable, g_settingsCount, controls);
    return;
  }
  std::vector<int> changed;
  {
    Locked<CritSec> lock(g_optionsLock);
    changed = ChangedPendingEdits(s_pending, g_settingsTable, g_settingsCount, controls);
  }
  int first = 1;
  for (int i : changed) {
    ApplyPrefsSetting(g_settingsTable[i], &first);
    DropPending(s_pending, (size_t)i);
  }
}

const char *GetSettingDescription(int control) {
  const SettingsRecord *r = Record(FindSettingByControl(g_settingsTable, g_settingsCount, control));
  return r && r->description ? r->description : "";
}

void SetPrefsTabRing(const int *list, int count) { SetTabRing(s_prefs.ring, list, count, ControlInRing, s_prefs.page); }

void EnableFrameForModal(int on) {
  static bool frameWasEnabled;
  if (on) {
    s_prefs.activeBefore = GetActiveWindow();
    InstallKeyHook(false);
    frameWasEnabled = g_frame && IsWindowEnabled(g_frame);
    for (HWND w : {s_prefs.host, s_prefs.page, g_frame})
      if (w) EnableWindow(w, FALSE);
    return;
  }
  // The frame stays as it was: disabled while the window is open.
  for (HWND w : {s_prefs.host, s_prefs.page})
    if (w) EnableWindow(w, TRUE);
  if (g_frame && frameWasEnabled) EnableWindow(g_frame, TRUE);
  if (s_prefs.host) InstallKeyHook(true);
  if (s_prefs.activeBefore && IsWindow(s_prefs.activeBefore)) SetActiveWindow(s_prefs.activeBefore);
}

UINT PrefsHelpContext() { return s_prefs.helpContext; }

// The Personality page's "Apply effects when selected".
int IsAutoApplyOn() { return g_PersonalityApplyEfxOnSel != 0; }

// ---- Opening

void OpenPreferences(HWND owner, int command) {
  const int index = PageOfCommand(command);
  if (s_prefs.host) {  // one window at a time: it comes forward at the page asked for
    if (index >= 0) {
      s_prefs.command = command;
      SendDlgItemMessageA(s_prefs.host, IDC_PREFS_TABS, LB_SETCURSEL, (WPARAM)index, 0);
      SwitchPage(index);
    }
    SetForegroundWindow(s_prefs.host);
    return;
  }
  g_dialogLock.lock();
  if (index >= 0) s_prefs.current = index, s_prefs.command = command;
  s_prefs.result = 2;
  s_prefs.enabledBack = true;
  EnableToolsAndFrame(false);
  if (!CreateDialogParamA(g_instance, MAKEINTRESOURCEA(IDD_PREFS), owner, PrefsHostProc, 0)) {
    EnableToolsAndFrame(true);
    s_prefs.host = nullptr;
    g_dialogLock.unlock();
  }
}

void OpenPreferencesFromTask(HWND frame, int command) {
  Locked<CritSec> order(s_taskOrder);
  TaskRequest request{frame, command, 2, CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  if (!request.done) return;
  if (PostMessageA(frame, UM_RUNONUITHREAD, (WPARAM)&request, (LPARAM)OpenPreferencesCallback))
    WaitForSingleObject(request.done, INFINITE);
  CloseHandle(request.done);
  QueueContext *q = TC().queue;
  if (request.result == 1 && q) q->flags &= ~QF_SHOWDIALOG;
}

int PreferencesQueueHook(HWND, QueueContext *queue, int mode) {
  if ((mode != QH_TOKEN && mode != QH_PARSED) || !queue || (queue->flags & QF_SHOWDIALOG)) return 0;
  const int page = queue->command ? PageOfCommand(queue->command->id) : -1;
  const int command = page >= 0 ? g_prefsPages[page].command : 0;
  switch (command) {
    case 6022:
    case 6023:
    case 6024:
    case 6027:
    case 6028:
    case 6033: TrackPrefsChanges(g_prefsPages[page].controls, mode == QH_TOKEN ? 1 : 0); break;
  }
  return 0;
}
