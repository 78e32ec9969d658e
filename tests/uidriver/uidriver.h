// UI driver for the tests under wine: starts programs, finds their windows,
// types and clicks, answers message boxes, hosts the debug trace window and
// takes screenshots. Every wait polls with a timeout; nothing waits forever.
// All functions are for the test's main thread unless said otherwise.
#pragma once
#include "platform/win.h"
#include "tests/support/testthread.h"
#include <functional>
#include <string>
#include <vector>

namespace ui {

// Timeouts in milliseconds. Starting a program under wine takes seconds, and
// on a loaded machine (a CI run shares its processors with twice as many
// programs) many times that: a wait ends as soon as what it waits for shows,
// so its deadline is generous and costs time only when a test fails.
enum : DWORD { kShortWait = 2000, kWait = 60000, kStartWait = 120000 };
// How long a test watches for what must not come (a second message box, a
// file a refused line must not write): a fixed time, not a deadline.
enum : DWORD { kAbsentWait = 10000 };

// Polls cond every pollMs until it holds or timeoutMs has passed; returns its
// last answer. Messages sent or posted to this thread are handled meanwhile.
bool WaitUntil(const std::function<bool()> &cond, DWORD timeoutMs = kWait, DWORD pollMs = 20);
// Waits ms while handling this thread's messages.
void Pause(DWORD ms);

// ---- Folders and files. Paths are Windows paths without a trailing '\'.

std::string EnvVar(const char *name);  // empty when unset
// A host path ("/work/x") as a Windows path ("Z:\work\x"); others unchanged.
std::string WinPath(const std::string &path);
std::string JoinPath(const std::string &folder, const std::string &name);
std::string BinDir();    // ZADIRI_BIN: the folder holding ZADIRI.EXE and ZARAZ.DLL
std::string SrcDir();    // ZADIRI_SRC: the source tree
std::string TestsDir();  // the folder of the running test program
std::string CurrentDir();
std::string ProgramPath();  // BinDir()\ZADIRI.EXE
bool FileExists(const std::string &path);
bool RemoveTree(const std::string &path);  // a file or a folder with all it holds
// A fresh, empty folder named name inside the current folder (emptied when it
// exists) holding copies of files (full paths); "" when a copy fails.
std::string MakeProgramFolder(const std::string &name, const std::vector<std::string> &files);
// The same with ZADIRI.EXE and, when withDll, ZARAZ.DLL from BinDir().
std::string MakeZadiriFolder(const std::string &name, bool withDll = true);

// ---- Processes

// A started program. Move-only; the destructor kills it when still running.
struct Process {
  HANDLE handle = nullptr;
  DWORD pid = 0;
  DWORD tid = 0;  // the first thread, which runs WinMain

  Process() = default;
  Process(Process &&other) noexcept;
  Process &operator=(Process &&other) noexcept;
  Process(const Process &) = delete;
  Process &operator=(const Process &) = delete;
  ~Process();

  explicit operator bool() const { return handle != nullptr; }
  bool Running() const;
  // True once the process has ended (within timeoutMs).
  bool WaitExit(DWORD timeoutMs = kWait) const;
  // The exit code; STILL_ACTIVE (259) while running, ~0u without a process.
  DWORD ExitCode() const;
  // Terminates the process when it still runs (exit code 1) and waits for it.
  void Kill();
  // A visible top-level window of class cls owned by this process, or null.
  HWND WaitFrame(const char *cls, DWORD timeoutMs = kStartWait) const;
};

// Starts exe with the command line "exe" args in folder (the current folder
// when empty), with env entries "NAME=value" added to (or replacing those of)
// this process's environment. On failure the result is empty (test it with
// bool) and GetLastError tells why. Started programs end with the test
// process, even when it crashes. Under wine the first start also makes the
// windows of programs started from now on unmanaged (see uidriver.cpp).
Process Start(const std::string &exe, const std::string &args = "", const std::string &folder = "",
              const std::vector<std::string> &env = {});
// Starts exe with args as Start does and waits for its end: true when it
// ended within timeoutMs with exit code 0.
bool RunAndWait(const std::string &exe, const std::string &args = "", DWORD timeoutMs = kStartWait);

// ---- Windows

// What to look for; unset fields match anything. Class and title compare
// without regard to case, as Windows compares class names.
struct Find {
  const char *cls = nullptr;     // class name
  const char *title = nullptr;   // whole title
  const char *prefix = nullptr;  // title starts with
  DWORD pid = 0;                 // owned by this process
  HWND owner = nullptr;          // top-level windows: owned by this window
  int id = -1;                   // child windows: control id
  bool visible = false;          // only visible windows
};
std::vector<HWND> TopWindows(const Find &f);
std::vector<HWND> ChildWindows(HWND parent, const Find &f);  // all descendants
HWND FindTop(const Find &f);
HWND FindChild(HWND parent, const Find &f);
HWND WaitTop(const Find &f, DWORD timeoutMs = kWait);
HWND WaitChild(HWND parent, const Find &f, DWORD timeoutMs = kWait);
bool WaitGone(HWND w, DWORD timeoutMs = kWait);
// The client point x, y of w shows w, so that a click there reaches it, and
// still does a moment later: the frame given the focus back comes over its
// tool windows for a moment under wine. Without a window manager wine may
// leave it there on a loaded machine, where a user's window manager keeps
// tool windows on top: w's top-level window is then put back on top.
bool WaitReachable(HWND w, int x, int y);

// WM_GETTEXT, which works across processes (also for edit controls).
std::string Text(HWND w);
std::string ClassName(HWND w);
RECT WindowRect(HWND w);               // screen coordinates
RECT ClientRect(HWND w);               // client coordinates: left and top are 0
POINT ToScreen(HWND w, int x, int y);  // a client point in screen coordinates
bool IsShown(HWND w);                  // visible, with all its parents
bool IsEnabled(HWND w);
HWND ParentOf(HWND w);  // null for top-level windows
HWND OwnerOf(HWND w);
DWORD ProcessOf(HWND w);
DWORD ThreadOf(HWND w);
int ControlId(HWND w);
// The items of a list box or combo box of any process; empty when it has none.
std::vector<std::string> ListItems(HWND w);
int ListSelection(HWND w);  // LB_ERR (-1) when none

// ---- Input. Coordinates are client coordinates of the window given.

// A menu or accelerator command, as the frame receives it (WM_COMMAND, notify 0).
bool PostCommand(HWND w, int id);
// Posts the command again every retryMs until done() holds (or timeoutMs has
// passed): for a command the program refuses without a word while the image
// is busy, as it may still be for a moment after its pixels show. Only for
// commands that change nothing once they have taken effect.
bool PostCommandUntil(HWND w, int id, const std::function<bool()> &done, DWORD timeoutMs = kWait, DWORD retryMs = 1000);
// Two round trips to w's thread: what was posted to it before has been
// fetched and handled (or waits in a box it opened). False when the thread
// did not answer in time.
bool Settle(HWND w, DWORD timeoutMs = kStartWait);
// What reached w's thread before, real input included, has been read: a
// thread answers a sent message (Settle) before its posted messages and
// those before its input, so a command posted after a click or a drag can
// overtake them; a paint comes only once none of them is left. One pixel of
// w (its client's top-left) is made to need a paint, and the paint waited
// for. False when none came in time.
bool InputRead(HWND w, DWORD timeoutMs = kWait);

enum : unsigned { kShift = 1, kCtrl = 2, kAlt = 4 };
// Posts key down and up (WM_SYSKEY* with kAlt) with the lParam a keyboard
// gives; TranslateMessage in the target makes the WM_CHAR, which therefore
// arrives after the key up (with SendKey it comes between). Modifier keys are
// posted around it, but they do not change the target's key state, so the
// target's TranslateAccelerator only sees accelerators without modifiers:
// use SendKey for those.
bool PostKey(HWND w, UINT vk, unsigned mods = 0);
bool PostChars(HWND w, const std::string &text);  // one WM_CHAR per character
// Real keyboard input (SendInput) to the focus window of the foreground
// window: make the target foreground first (Foreground). Accelerators work.
bool SendKey(UINT vk, unsigned mods = 0);
bool SendText(const std::string &text);  // characters, typed as their keys
// The modifier keys of mods pressed (down) or let go, as SendKey presses
// them, and left so for the input that follows, as a hand holds them.
bool SendModifiers(unsigned mods, bool down);
// Waits until w's thread has read the modifier keys of mods down, pressing
// again any it does not hold: what that thread's GetKeyState answers, which
// its next input is handled with. Wine lets held keys go when the pointer
// moves or a window shows, and a key sent while no window of the program
// was in front never reaches it. Not while a mouse button is held: the
// thread's other keys and buttons read as up afterwards.
bool ModifiersRead(HWND w, unsigned mods, DWORD timeoutMs = kWait);
// A menu command as the keyboard chooses it: Alt and the menu's letter on
// frame, then the item's letter once the menu shows; true when the menu has
// closed and frame has handled what it posted.
bool ChooseMenuByKeys(HWND frame, char menu, char item);

enum MouseButton { kLeft, kRight };
// Posted mouse messages straight to w: no capture, focus or activation change.
bool PostClick(HWND w, int x, int y, MouseButton b = kLeft);
bool PostDoubleClick(HWND w, int x, int y);
bool PostDrag(HWND w, POINT from, POINT to, int steps = 8);
// Real mouse input (cursor moved, SendInput): the window under the point gets
// it, as under a user's hand, so w must be on top there. As with a real
// mouse, moves the target has not yet read merge into one.
bool Click(HWND w, int x, int y, MouseButton b = kLeft);
bool DoubleClick(HWND w, int x, int y);
// The pointer moved onto a client point of w and left there.
bool Hover(HWND w, int x, int y);
bool Drag(HWND w, POINT from, POINT to, int steps = 8);
// The same, with held() called at the end point before the button is let go.
bool Drag(HWND w, POINT from, POINT to, int steps, const std::function<void()> &held);
// A press at the path's first point, the pointer moved through the others in
// turn, a release at the last (held() called there first, when given).
bool DragAlong(HWND w, const std::vector<POINT> &path, const std::function<void()> &held = nullptr);
// While it lives, w's thread is stopped, as a program too busy to read its
// input: what the hand does meanwhile waits in the queue and is read late,
// with the pointer already somewhere else. False when it could not be
// stopped.
class Busy {
 public:
  explicit Busy(HWND w);
  ~Busy();
  Busy(const Busy &) = delete;
  Busy &operator=(const Busy &) = delete;
  explicit operator bool() const { return stopped_; }

 private:
  HANDLE thread_;
  bool stopped_;
};
// A left click with the modifier keys (kShift ...) held: the pointer moved
// there, the keys pressed as SendKey presses them and waited for until w's
// thread has read them (ModifiersRead), then the click and the keys' release
// in one batch of input.
bool ClickWith(HWND w, int x, int y, unsigned mods);
// Turns the wheel by notches (positive: away from the user) with the cursor
// at a client point of w, the modifier keys (kShift ...) held meanwhile. The
// wheel's message goes to the focus window, as a real wheel's does.
bool Wheel(HWND w, int x, int y, int notches, unsigned mods = 0);
// Makes w's top-level window the foreground window; true once it is. A
// program busy on a loaded machine takes its activation late: the wait is
// long, and a failure tells on stderr what held the foreground.
bool Foreground(HWND w, DWORD timeoutMs = kWait);
// The window with the keyboard focus in w's thread (null when none): where
// posted keys should go to reach what a user would type into.
HWND FocusOf(HWND w);
// Types text into an edit field as a user would: a click into it, everything
// selected with Home and Shift+End (keys, queued behind the click, so the
// click's caret cannot land after a selection made first), the text typed.
// Again only when the field never took the focus or the text never came:
// typing again goes through other intermediate values, and fields that
// follow others may depend on that path.
// shows: what the field shows once it took the text, when not the text
// itself (a field that holds typed values to its range).
bool TypeInto(HWND field, const std::string &text, const std::string &shows = {});

// ---- Dialogs and message boxes

struct Button {
  HWND hwnd = nullptr;
  int id = 0;
  std::string text;  // as shown, with '&' removed
};
struct MessageBoxInfo {
  HWND hwnd = nullptr;
  std::string caption;
  std::string text;  // the static control 0xFFFF
  std::vector<Button> buttons;
};
// A visible dialog (class "#32770") of process pid, owned by owner when given.
HWND FindDialog(DWORD pid, HWND owner = nullptr);
HWND WaitDialog(DWORD pid, HWND owner = nullptr, DWORD timeoutMs = kWait);
MessageBoxInfo ReadMessageBox(HWND dlg);
std::vector<Button> Buttons(HWND dlg);
// Presses a button as a click would (BM_CLICK, posted): by id, or by its text
// (case and '&' ignored). Without such a button, an id is sent as WM_COMMAND
// to the dialog, as the Escape key sends IDCANCEL. False when nothing fits.
bool PressButton(HWND dlg, int id);
bool PressButton(HWND dlg, const std::string &text);

// ---- Menus. Under wine a menu handle is private to its process: reading
// another process's menu fails (ReadMenu answers false).

struct MenuItem {
  std::string text;  // with '&' and the "\t" accelerator part
  UINT id = 0;       // command; 0 for popups and separators
  UINT state = 0;    // MFS_CHECKED, MFS_GRAYED ...
  bool separator = false;
  std::vector<MenuItem> items;  // a popup's items
};
bool ReadMenu(HWND w, std::vector<MenuItem> &items);

// ---- Debug trace host

// The trace window the program writes to: class "ZAN Debug Class", title
// "ZAN Debugging Window", a list box as its first child, answering message
// 0x1400 with a running line number. It runs on a thread of its own with its
// own message loop, so it answers while the test thread waits. Create it
// before starting the program: the program looks for it at start-up.
struct DebugWindow {
  HWND hwnd = nullptr;
  HWND list = nullptr;

  DebugWindow();
  ~DebugWindow();
  DebugWindow(const DebugWindow &) = delete;
  DebugWindow &operator=(const DebugWindow &) = delete;

  std::vector<std::string> Lines() const;
  int Count() const;
  // The first line containing part, or "" when none came within timeoutMs.
  std::string WaitLine(const std::string &part, DWORD timeoutMs = kWait) const;
  void Clear();

 private:
  TestThread thread_;
};

// ---- Screenshots

// Pixels copied from the screen: rows top-down, 3 bytes (blue, green, red)
// per pixel, no padding.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<BYTE> bgr;
  COLORREF At(int x, int y) const;  // CLR_INVALID outside
};
// What the screen shows of w (its whole window, or only the client area), or
// the whole screen for a null w: w must not be covered by other windows.
Picture Capture(HWND w = nullptr, bool clientOnly = false);
bool SaveBmp(const Picture &p, const std::string &path);  // 24-bit BMP
bool Screenshot(HWND w, const std::string &path, bool clientOnly = false);
COLORREF PixelAt(HWND w, int x, int y);  // a client pixel, from the screen
// What w's client area shows once it stops changing (two looks a quarter
// second apart agree), or as it is after timeoutMs: a paint that follows a
// command is over by then, without a sign of its own to wait for.
Picture SettledCapture(HWND w, DWORD timeoutMs = kWait);
// What w's client area shows once the paints asked of it before are over,
// as it settles: a settled look alone can come before a paint the program
// has not yet begun on a loaded machine. The paint pending has begun when
// one InputRead returns and is over when a second one's begins.
Picture PaintedCapture(HWND w, DWORD timeoutMs = kWait);

}  // namespace ui
