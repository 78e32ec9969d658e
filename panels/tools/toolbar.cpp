// The toolbar: a strip of bitmap buttons across the top of the frame, each
// sending its menu command to the frame; which buttons, and in which order,
// is the ToolbarItems setting. Queue buttons play MACRO_x.QUE and take their
// face and tip from the queue folder.
#include "panels/panels.h"
#include "panels/tools/toolbarcalc.h"
#include "panels/tools/toolwin.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/commands/cmdstate.h"
#include "core/commands/commandprocs.h"
#include "core/memory/imagerec.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "formats/files/dib.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"
#include <cstdio>
#include <string>

namespace {

// Keeps a child window of the frame in step with s_list, the table indices of its items in display
// order, where 0 is a separator. ShowHideToolbar creates the window on first use; WM_CREATE parses
// the setting into s_list, LayoutToolbar creates, moves or detaches buttons to match, and
// WM_DESTROY writes the list back. A click reaches OnCommand, which passes the command to the
// frame as a menu would. In the other direction the Update functions gather the facts of the
// active image and enable or disable the buttons, on the toolbar's own thread.
const char kToolbarClass[] = "ZAN Toolbar Class";
enum : UINT { kUpdatePosted = WM_APP + 1 };

// What the toolbar keeps of each table button while it is on the toolbar.
struct ButtonState {
  // Null while the button is not on the toolbar; LayoutToolbar tells by this whether to move or to
  // create.
  HWND window;
  // Owned here. DetachButton deletes it, after the window that shows it.
  HBITMAP macroBitmap;
  std::string tip;
};

HWND s_toolbar;
bool s_registered;
int s_list[TOOLBAR_MAX_ITEMS];
int s_count;
// Set by LayoutToolbar; the WM_SIZE handler and ResizeToolbar work out the height from it.
int s_rows = 1;
ButtonState s_buttons[TOOLBAR_BUTTONS];

bool OnList(int index) {
  for (int i = 0; i < s_count; i++)
    if (s_list[i] == index) return true;
  return false;
}

// The queue file of a queue button, in the queue folder.
std::string QueueFilePath(int command, const char *extension) {
  std::string name = SplitCommandHelp((UINT)command, 1);
  if (extension) {
    const size_t dot = name.rfind('.');
    // A given extension replaces the name's own: "A.QUE" with ".BMP" becomes "A.BMP", and a name
    // without a dot just gets it added.
    name = (dot == std::string::npos ? name : name.substr(0, dot)) + extension;
  }
  // Joined without a separator, so g_QueueFilePath has to end with its backslash.
  return std::string(g_QueueFilePath) + name;
}

void DetachButton(int index) {
  ButtonState &b = s_buttons[index];
  if (kToolbarButtons[index].flags & TOOLBAR_MACRO) QueueButtonTip(index, 0);
  if (b.window) DestroyWindow(b.window);
  b.window = nullptr;
  if (b.macroBitmap) DeleteObject(b.macroBitmap);
  b.macroBitmap = nullptr;
}

void CreateButton(int index, int x, int y) {
  const ToolbarButton &t = kToolbarButtons[index];
  ButtonState &b = s_buttons[index];
  DWORD style = WS_CHILD | WS_VISIBLE | BBS_TOGGLE | BBS_NOFOCUS | BBS_FRAME;
  int depth = 0;
  // A queue picture is used as the face from 8 bits per pixel up. With a lower depth, or no
  // picture, the button keeps the BMP_TLBAR_ resource named by its text.
  if ((t.flags & TOOLBAR_MACRO) && LoadQueueButtonBitmap(index, &depth, 0) && depth >= 8)
    style |= BBS_HBITMAP | BBS_NOCOLORMAP;
  const std::string face = std::string("BMP_TLBAR_") + t.word;
  b.window = CreateWindowA(CC_BITMAPBUTTON, face.c_str(), style, x, y, TOOLBAR_BUTTON_SIZE, TOOLBAR_BUTTON_SIZE,
                           s_toolbar, (HMENU)(INT_PTR)t.command, g_instance, nullptr);
  // The slot's window stays null after a failure, so the next layout tries again.
  if (!b.window) return;
  if (style & BBS_HBITMAP) SendMessageA(b.window, BBM_SETBITMAP, BBSB_HANDLE, (LPARAM)b.macroBitmap);
  if (t.flags & TOOLBAR_MACRO) QueueButtonTip(index, 1);
}

int FrameClientWidth() {
  RECT r = {};
  if (g_frame) GetClientRect(g_frame, &r);
  return r.right;
}

void OnCommand(HWND from, int code) {
  for (int index = 1; index < TOOLBAR_BUTTONS; index++) {
    if (s_buttons[index].window != from) continue;
    if (code != BBN_CLICK) return;
    // The buttons are toggles and would stay pressed after a click. This comes before the command,
    // which may itself rebuild the toolbar and destroy the button.
    SendMessageA(from, BBM_RELEASE, 0, 0);
    if (g_frame) SendMessageA(g_frame, WM_COMMAND, (WPARAM)kToolbarButtons[index].command, 0);
    return;
  }
}

LRESULT CALLBACK ToolbarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: s_count = ParseToolbarItems(g_ToolbarItems, s_list); return 0;
    case WM_DESTROY: {
      // The list is saved before anything is torn down, so the next WM_CREATE brings back the same
      // toolbar.
      const std::string items = FormatToolbarItems(s_list, s_count);
      CopyText(g_ToolbarItems, sizeof g_ToolbarItems, items.c_str());
      s_toolbar = g_tools.toolbar = nullptr;
      for (int index = 1; index < TOOLBAR_BUTTONS; index++) {
        // Nulled first, so DetachButton does not destroy the window itself but still frees the
        // bitmap and the tip.
        s_buttons[index].window = nullptr;  // children go with the toolbar
        DetachButton(index);
      }
      return 0;
    }
    case WM_SIZE:
      // lParam is the frame's client size when ResizeToolbar sends this. MoveWindow then causes a
      // WM_SIZE with the toolbar's own client height, which the border makes one pixel less than
      // s_rows * TOOLBAR_ROW_PITCH, so this test ends the recursion. At -1, -1 and two pixels
      // wider than the frame, the left, top and right borders lie out of sight and only the bottom
      // one shows.
      if (HIWORD(lParam) >= s_rows * TOOLBAR_ROW_PITCH)
        MoveWindow(window, -1, -1, LOWORD(lParam) + 2, s_rows * TOOLBAR_ROW_PITCH + 1, TRUE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      if (ps.rcPaint.top == 0) {
        RECT r;
        GetClientRect(window, &r);
        r.bottom = 1;
        FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
      }
      EndPaint(window, &ps);
      return 0;
    }
    case WM_SYSCOLORCHANGE: InvalidateRect(window, nullptr, TRUE); return 0;
    case WM_COMMAND:
      // lParam is the sending control's window, and is zero for a command that no control sent.
      if (lParam) OnCommand((HWND)lParam, HIWORD(wParam));
      return 0;
    case WM_LBUTTONDBLCLK:
      if (g_frame) SendMessageA(g_frame, WM_COMMAND, CMD_PreferencesToolbar, 0);
      return 0;
    // Now on the toolbar's thread. The post carries no record, so the one active at this moment is
    // used.
    case kUpdatePosted: UpdateToolbarStates(nullptr); return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Registers the class and makes the toolbar; 0 after saying why not.
int CreateToolbar(HWND frame) {
  if (!s_registered) {
    WNDCLASSA wc = {};
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ToolbarWndProc;
    wc.cbWndExtra = sizeof(void *);
    wc.hInstance = g_instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpszClassName = kToolbarClass;
    if (!RegisterClassA(&wc)) {
      char format[256];
      CopyText(format, sizeof format, GetResString(IDS_ERR_REGISTERCLASS));
      ErrorBox(frame, nullptr, MB_OK | MB_ICONSTOP, format, kToolbarClass);
      g_ToolbarActive = 0;
      return 0;
    }
    s_registered = true;
  }
  RECT r = {};
  GetClientRect(frame, &r);
  // Created hidden and one row high. WM_CREATE has filled s_list by the time this returns, so
  // LayoutToolbar can place the buttons; the height is set later, since ResizeToolbar does nothing
  // until the window is visible.
  s_toolbar = CreateWindowA(kToolbarClass, "", WS_CHILD | WS_BORDER | WS_CLIPSIBLINGS, -1, -1, r.right + 2,
                            TOOLBAR_ROW_PITCH + 1, frame, nullptr, g_instance, nullptr);
  if (!s_toolbar) {
    UnregisterClassA(kToolbarClass, g_instance);
    s_registered = false;
    ErrorBox(frame, nullptr, MB_OK | MB_ICONSTOP, "%s", GetResString(IDS_ERR_CREATEWINDOW));
    // Cleared on failure so that the setting does not claim a toolbar that is not there.
    g_ToolbarActive = 0;
    return 0;
  }
  g_tools.toolbar = s_toolbar;
  LayoutToolbar(0);
  return 1;
}

}  // namespace

void DestroyToolbar() {
  if (s_toolbar) DestroyWindow(s_toolbar);  // its buttons are detached as it goes
  // A class can be unregistered only once its windows are gone, hence after DestroyWindow.
  if (s_registered) UnregisterClassA(kToolbarClass, g_instance);
  s_registered = false;
}

// Returns the height the toolbar takes from the top of the frame, 0 when it is hidden or absent.
// The frame's size is sent as a WM_SIZE, and the window procedure does the moving.
int ResizeToolbar() {
  if (!s_toolbar || !IsWindowVisible(s_toolbar) || !g_frame) return 0;
  RECT r;
  GetClientRect(g_frame, &r);
  SendMessageA(s_toolbar, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
  return s_rows * TOOLBAR_ROW_PITCH;
}

// Mode 0 just places the buttons, 1 also repaints at once, and 2 also sends the frame a WM_SIZE so
// that it can fit the rest around a changed number of rows.
int LayoutToolbar(int mode) {
  if (!s_toolbar) return 0;
  for (int index = 1; index < TOOLBAR_BUTTONS; index++)
    if (s_buttons[index].window && !OnList(index)) DetachButton(index);
  ToolbarPlace at[TOOLBAR_MAX_ITEMS];
  s_rows = LayoutToolbarItems(s_list, s_count, FrameClientWidth(), at);
  for (int i = 0; i < s_count; i++) {
    const int index = s_list[i];
    if (index == 0) continue;
    // Buttons that stay are only moved, so they keep their enabled state and bitmap. An index
    // listed twice has one window, which ends up at the last of its places.
    if (s_buttons[index].window)
      SetWindowPos(s_buttons[index].window, nullptr, at[i].x, at[i].y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    else
      CreateButton(index, at[i].x, at[i].y);
  }
  const int height = ResizeToolbar();
  if (mode >= 1)
    RedrawWindow(s_toolbar, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  if (mode == 2 && g_frame) {
    RECT r;
    GetClientRect(g_frame, &r);
    SendMessageA(g_frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
  }
  return height;
}

void ShowHideToolbar(HMENU) {
  if (g_ToolbarActive) {
    CheckMenus(CMD_WindowShowToolbar, true);
    if (!s_toolbar && !CreateToolbar(g_frame)) {
      // The menu check was set in advance and is taken back when creation fails.
      CheckMenus(CMD_WindowShowToolbar, false);
      return;
    }
    UpdateToolbarStates(GetActiveImageRecord());
    ShowWindow(s_toolbar, SW_SHOWNA);
  } else {
    CheckMenus(CMD_WindowShowToolbar, false);
    if (s_toolbar) ShowWindow(s_toolbar, SW_HIDE);
  }
  if (g_frame) {
    RECT r;
    GetClientRect(g_frame, &r);
    SendMessageA(g_frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
  }
}

// Returns a bitmap that is the caller's to delete; nothing is kept in s_buttons. A queue picture
// that is missing or cannot be loaded gives way to the resource.
HBITMAP LoadToolbarFace(int index) {
  if (index <= 0 || index >= TOOLBAR_BUTTONS) return nullptr;
  if (kToolbarButtons[index].flags & TOOLBAR_MACRO) {
    const std::string path = QueueFilePath(kToolbarButtons[index].command, ".BMP");
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
      if (HBITMAP b = LoadBmpFile(path.c_str(), nullptr)) return b;
  }
  const std::string face = std::string("BMP_TLBAR_") + kToolbarButtons[index].word;
  return LoadBitmapA(g_instance, face.c_str());
}

void StoreToolbarPageItems(const int *list, int count) {
  CopyText(g_ToolbarItems, sizeof g_ToolbarItems, FormatToolbarItems(list, count).c_str());
  if (!s_toolbar) return;  // made from the setting when it is shown
  // Parsed back from the text instead of copied, so the toolbar shows exactly what the setting
  // will bring back next time.
  s_count = ParseToolbarItems(g_ToolbarItems, s_list);
  LayoutToolbar(2);
}

// Returns the position in s_list, not the table index: the first match, or -1. Separators have no
// command and are passed over.
int FindToolbarItem(int controlId) {
  for (int i = 0; i < s_count; i++)
    if (s_list[i] > 0 && kToolbarButtons[s_list[i]].command == controlId) return i;
  return -1;
}

// Takes a command id, or a table index with TOOLBAR_BY_INDEX. Either of the two low bits of flags
// disables. For example 6005 with flags 1 finds table index 4, SAVE, and disables it. Returns 0
// when the item is not on the toolbar.
int SetToolbarButtonState(int idOrIndex, int flags) {
  int index = idOrIndex;
  if (!(flags & TOOLBAR_BY_INDEX)) {
    const int at = FindToolbarItem(idOrIndex);
    if (at < 0) return 0;
    index = s_list[at];
  }
  if (index <= 0 || index >= TOOLBAR_BUTTONS || !OnList(index)) return 0;
  if (HWND b = s_buttons[index].window) SendMessageA(b, (flags & 3) ? BBM_DISABLE : BBM_ENABLE, 0, 0);
  return 1;
}

// A task's thread holds its image while it asks: sending to the buttons from
// there would wait for the interface thread, which may be waiting for that
// image. Off the toolbar's thread the update is posted to it: true then.
static bool UpdatePostedToToolbarThread() {
  HWND bar = s_toolbar;
  if (!bar || GetWindowThreadProcessId(bar, nullptr) == GetCurrentThreadId()) return false;
  PostMessageA(bar, kUpdatePosted, 0, 0);
  return true;
}

void UpdateToolbarStates(ImageRecord *record) {
  if (UpdatePostedToToolbarThread()) return;
  // Without a window the buttons follow the active one, as the menus do.
  ImageRecord *active = GetActiveImageRecord();
  if (!record) record = active;
  // The buttons describe the active window, so a change in another image is ignored.
  if (!s_toolbar || record != active) return;
  // The facts once for all buttons, and no record held past them: a window
  // closed while they were gathered must not be read for the next button.
  const StateFacts facts = GatherStateFacts(record);
  for (int i = 0; i < s_count; i++) {
    const int index = s_list[i];
    if (index <= 0) continue;
    SetToolbarButtonState(index,
                          TOOLBAR_BY_INDEX | (EvaluateCommandState(facts, kToolbarButtons[index].command) ? 0 : 1));
  }
}

// Refreshes just the given commands; those not on the toolbar are skipped by
// SetToolbarButtonState. Called from another thread, the list is not passed along, but the posted
// update covers every button.
void UpdateToolbarCommands(ImageRecord *record, int count, const int *commands) {
  if (UpdatePostedToToolbarThread()) return;
  ImageRecord *active = GetActiveImageRecord();
  if (!record) record = active;
  if (!s_toolbar || record != active) return;
  const StateFacts facts = GatherStateFacts(record);
  for (int i = 0; i < count; i++) SetToolbarButtonState(commands[i], EvaluateCommandState(facts, commands[i]) ? 0 : 1);
}

// With keep 0 the bitmap is stored in the button's slot in place of the earlier one. Nonzero only
// tests that the file loads and reports its depth, then deletes the bitmap. On a return of 0,
// depth is left as it was.
int LoadQueueButtonBitmap(int index, int *depth, int keep) {
  if (index <= 0 || index >= TOOLBAR_BUTTONS || !(kToolbarButtons[index].flags & TOOLBAR_MACRO)) return 0;
  const std::string path = QueueFilePath(kToolbarButtons[index].command, ".BMP");
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
  HBITMAP bitmap = LoadBmpFile(path.c_str(), nullptr);
  if (!bitmap) return 0;
  BITMAP info = {};
  GetObjectA(bitmap, sizeof info, &info);
  if (depth) *depth = info.bmBitsPixel;
  if (keep) {
    DeleteObject(bitmap);
    return 1;
  }
  if (s_buttons[index].macroBitmap) DeleteObject(s_buttons[index].macroBitmap);
  s_buttons[index].macroBitmap = bitmap;
  return 1;
}

void QueueButtonTip(int index, int attach) {
  if (index <= 0 || index >= TOOLBAR_BUTTONS) return;
  std::string &tip = s_buttons[index].tip;
  tip.clear();
  if (!attach) return;
  const int command = kToolbarButtons[index].command;
  char line[1025] = "";
  if (FILE *f = fopen(QueueFilePath(command, nullptr).c_str(), "rt")) {
    // An empty file leaves nothing usable in the buffer. Like a missing file it counts as an empty
    // line, for which QueueTipFromLine returns the queue's name.
    if (!fgets(line, sizeof line, f)) line[0] = 0;
    fclose(f);
  }
  tip = QueueTipFromLine(line, SplitCommandHelp((UINT)command, 1));
}

// Points into the button's stored tip, so copy it before the button is detached or its tip is read
// again. A button not on the toolbar gives "".
const char *ToolbarButtonTip(int command) {
  for (int index = 1; index < TOOLBAR_BUTTONS; index++)
    if (kToolbarButtons[index].command == command && s_buttons[index].window) return s_buttons[index].tip.c_str();
  return "";
}

const char *ToolbarCommandText(int command, int part) { return SplitCommandHelp((UINT)command, part); }

int CmdShowToolbar(CommandCall &c) {
  const bool shown = s_toolbar && IsWindowVisible(s_toolbar);
  return ToggleToolWindow(
      c, shown, &g_ToolbarActive, [] { ShowHideToolbar(g_mainMenu); },
      [] {
        // ShowHideToolbar acts on this flag, so it has to be cleared before the call.
        g_ToolbarActive = 0;
        ShowHideToolbar(g_mainMenu);
      });
}
