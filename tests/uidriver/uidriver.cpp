// UI driver for the tests under wine: processes, window queries, posted and
// real input, message boxes, menus, the debug trace host and screenshots.
#include "tests/uidriver/uidriver.h"
#include "core/util/paths.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace ui {

namespace {

// Milliseconds since start-up; compared by differences, which survive the wrap.
DWORD Now() { return GetTickCount(); }

// SendMessageTimeout: a hung or busy target never blocks the test for long.
bool SendWait(HWND w, UINT msg, WPARAM wp, LPARAM lp, DWORD_PTR *result, DWORD timeoutMs = kShortWait) {
  DWORD_PTR r = 0;
  if (!SendMessageTimeoutA(w, msg, wp, lp, SMTO_ABORTIFHUNG, timeoutMs, &r)) return false;
  if (result) *result = r;
  return true;
}

std::string StripAmpersands(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '&' && i + 1 < s.size())
      i++;
    else if (s[i] == '&')
      continue;
    out += s[i];
  }
  return out;
}

std::string Narrow(const WCHAR *w) {
  int n = WideCharToMultiByte(CP_ACP, 0, w, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return "";
  std::string s(size_t(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, w, -1, s.data(), n, nullptr, nullptr);
  s.pop_back();
  return s;
}

bool SameText(const char *a, const std::string &b) { return lstrcmpiA(a, b.c_str()) == 0; }

// The window text as Windows keeps it; for another process's window this
// reads the stored caption without sending any message.
std::string StoredText(HWND w) {
  char buf[1024];
  int n = GetWindowTextA(w, buf, sizeof buf);
  return std::string(buf, n > 0 ? n : 0);
}

bool Matches(HWND w, const Find &f, bool topLevel) {
  if (f.visible && !IsWindowVisible(w)) return false;
  if (f.pid && ProcessOf(w) != f.pid) return false;
  if (topLevel && f.owner && GetWindow(w, GW_OWNER) != f.owner) return false;
  if (!topLevel && f.id != -1) {
    int id = ControlId(w);
    // Dialog templates keep ids as 16-bit words: 0xFFFF may come back as -1.
    if (f.id <= 0xFFFF ? (id & 0xFFFF) != (f.id & 0xFFFF) : id != f.id) return false;
  }
  if (f.cls && !SameText(f.cls, ClassName(w))) return false;
  if (f.title || f.prefix) {
    std::string t = StoredText(w);
    if (f.title && !SameText(f.title, t)) return false;
    if (f.prefix) {
      size_t n = strlen(f.prefix);
      if (t.size() < n ||
          CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, f.prefix, int(n), t.c_str(), int(n)) != CSTR_EQUAL)
        return false;
    }
  }
  return true;
}

struct EnumState {
  const Find *find;
  bool topLevel;
  std::vector<HWND> found;
};

BOOL CALLBACK EnumMatch(HWND w, LPARAM lp) {
  auto *s = reinterpret_cast<EnumState *>(lp);
  if (Matches(w, *s->find, s->topLevel)) s->found.push_back(w);
  return TRUE;
}

bool IsExtendedKey(UINT vk) {
  switch (vk) {
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_DIVIDE:
    case VK_NUMLOCK:
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
    case VK_SNAPSHOT: return true;
  }
  return false;
}

// lParam of a keyboard message: repeat 1, scan code, extended flag, Alt
// context, previous state and transition bits for key up.
LPARAM KeyLParam(UINT vk, bool up, bool alt) {
  DWORD l = 1 | (MapVirtualKeyA(vk, MAPVK_VK_TO_VSC) & 0xFF) << 16;
  if (IsExtendedKey(vk)) l |= 1u << 24;
  if (alt) l |= 1u << 29;
  if (up) l |= 3u << 30;
  return LPARAM(l);
}

const UINT kModifierKeys[][2] = {{kCtrl, VK_CONTROL}, {kShift, VK_SHIFT}, {kAlt, VK_MENU}};

INPUT KeyInput(UINT vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = WORD(vk);
  in.ki.wScan = WORD(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtendedKey(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
  return in;
}

// Where the last MoveTo put the cursor: every later button event names it
// again. A button event without a place lands wherever the cursor is when
// wine handles it, and a stale pointer motion from the X server, handled
// late on a loaded machine, can have put it back at an earlier point.
POINT g_mouseAt{};

// A mouse event at screen point p: absolute coordinates normalised to 0..65535
// over the primary screen, rounded up so that the screen's pixel comes back
// exactly from x * width / 65536.
INPUT MouseInput(DWORD flags, POINT p) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  const LONG w = std::max(GetSystemMetrics(SM_CXSCREEN), 1), h = std::max(GetSystemMetrics(SM_CYSCREEN), 1);
  in.mi.dx = LONG(((LONGLONG)p.x * 65536 + w - 1) / w);
  in.mi.dy = LONG(((LONGLONG)p.y * 65536 + h - 1) / h);
  return in;
}

// Puts the cursor on a screen point and reports a move there, so that the
// window under it sees WM_MOUSEMOVE as from a real mouse.
bool MoveTo(POINT p) {
  if (!SetCursorPos(p.x, p.y)) return false;
  g_mouseAt = p;
  INPUT in = MouseInput(0, p);
  return SendInput(1, &in, sizeof in) == 1;
}

bool SendButton(MouseButton b, bool up) {
  DWORD flags = b == kLeft ? (up ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN)
                           : (up ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_RIGHTDOWN);
  INPUT in = MouseInput(flags, g_mouseAt);
  return SendInput(1, &in, sizeof in) == 1;
}

bool PostMouse(HWND w, UINT msg, WPARAM keys, int x, int y) {
  return PostMessageA(w, msg, keys, MAKELPARAM(x, y)) != 0;
}

struct DcDeleter {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
using MemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;
struct ScreenDc {
  HDC dc = GetDC(nullptr);
  ~ScreenDc() {
    if (dc) ReleaseDC(nullptr, dc);
  }
  ScreenDc() = default;
  ScreenDc(const ScreenDc &) = delete;
  ScreenDc &operator=(const ScreenDc &) = delete;
};
struct GdiDeleter {
  void operator()(HGDIOBJ o) const { DeleteObject(o); }
};
using GdiObject = std::unique_ptr<std::remove_pointer_t<HGDIOBJ>, GdiDeleter>;

}  // namespace

// ---- Waiting

void Pause(DWORD ms) {
  DWORD start = Now();
  for (;;) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    DWORD passed = Now() - start;
    if (passed >= ms) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - passed, QS_ALLINPUT);
  }
}

bool WaitUntil(const std::function<bool()> &cond, DWORD timeoutMs, DWORD pollMs) {
  DWORD start = Now();
  for (;;) {
    if (cond()) return true;
    if (Now() - start >= timeoutMs) return false;
    Pause(pollMs);
  }
}

// ---- Folders and files

std::string EnvVar(const char *name) {
  char buf[32768];
  DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
  return n && n < sizeof buf ? std::string(buf, n) : std::string();
}

std::string WinPath(const std::string &path) {
  if (path.empty() || path[0] != '/') return path;
  // wine's own mapping knows every drive; Z: is the root by default.
  using ToDos = WCHAR *(CDECL *)(const char *);
  static auto toDos = reinterpret_cast<ToDos>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
  if (toDos) {
    if (WCHAR *w = toDos(path.c_str())) {
      char buf[MAX_PATH * 2];
      int n = WideCharToMultiByte(CP_ACP, 0, w, -1, buf, sizeof buf, nullptr, nullptr);
      HeapFree(GetProcessHeap(), 0, w);
      if (n > 0) return buf;
    }
  }
  std::string out = "Z:" + path;
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

std::string JoinPath(const std::string &folder, const std::string &name) {
  if (folder.empty()) return name;
  char last = folder.back();
  return last == '\\' || last == '/' ? folder + name : folder + "\\" + name;
}

static std::string TrimSlash(std::string s) {
  while (s.size() > 3 && (s.back() == '\\' || s.back() == '/')) s.pop_back();
  return s;
}

std::string BinDir() { return TrimSlash(WinPath(EnvVar("ZADIRI_BIN"))); }
std::string SrcDir() { return TrimSlash(WinPath(EnvVar("ZADIRI_SRC"))); }

std::string TestsDir() {
  char buf[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  std::string folder = PathFolder(std::string_view(buf, n < sizeof buf ? n : 0));
  return folder.empty() ? std::string(".") : TrimSlash(folder);
}

std::string CurrentDir() {
  char buf[MAX_PATH];
  DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
  return TrimSlash(std::string(buf, n < sizeof buf ? n : 0));
}

std::string ProgramPath() { return JoinPath(BinDir(), "ZADIRI.EXE"); }

bool FileExists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool RemoveTree(const std::string &path) {
  DWORD attr = GetFileAttributesA(path.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES) return true;
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!(attr & FILE_ATTRIBUTE_DIRECTORY)) return DeleteFileA(path.c_str()) != 0;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(JoinPath(path, "*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (strcmp(fd.cFileName, ".") && strcmp(fd.cFileName, "..")) RemoveTree(JoinPath(path, fd.cFileName));
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  return RemoveDirectoryA(path.c_str()) != 0;
}

std::string MakeProgramFolder(const std::string &name, const std::vector<std::string> &files) {
  std::string folder = JoinPath(CurrentDir(), name);
  if (!RemoveTree(folder) || !CreateDirectoryA(folder.c_str(), nullptr)) return "";
  for (const std::string &f : files) {
    if (!CopyFileA(WinPath(f).c_str(), JoinPath(folder, PathFileName(f)).c_str(), FALSE)) return "";
  }
  return folder;
}

std::string MakeZadiriFolder(const std::string &name, bool withDll) {
  std::vector<std::string> files{ProgramPath()};
  if (withDll) files.push_back(JoinPath(BinDir(), "ZARAZ.DLL"));
  // The image-format library goes beside the program as it does beside the product's.
  if (withDll && FileExists(JoinPath(BinDir(), "accuimr5.dll"))) files.push_back(JoinPath(BinDir(), "accuimr5.dll"));
  return MakeProgramFolder(name, files);
}

// ---- Processes

namespace {

// On Xvfb there is no window manager: wine then waits 2 s for each window it
// hides (every closed dialog, every program end) and draws no captions.
// Unmanaged windows avoid both. Programs read the option when they start, so
// it is set for the life of the test process, only when nobody has set it,
// and removed at exit to leave interactive runs in the same prefix alone.
struct UnmanagedWineWindows {
  bool created = false;
  UnmanagedWineWindows() {
    if (!GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version")) return;
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\X11 Driver", 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
      return;
    if (RegQueryValueExA(key, "Managed", nullptr, nullptr, nullptr, nullptr) == ERROR_FILE_NOT_FOUND)
      created = RegSetValueExA(key, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE *>("N"), 2) == ERROR_SUCCESS;
    RegCloseKey(key);
  }
  ~UnmanagedWineWindows() {
    HKEY key;
    if (created &&
        RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\X11 Driver", 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
      RegDeleteValueA(key, "Managed");
      RegCloseKey(key);
    }
  }
};

// Every started program joins a job that ends it when the test process ends,
// even by a crash or a ctest timeout: a program left running would take the
// next test's start as a second instance. The handle stays open until exit.
HANDLE KillOnExitJob() {
  static HANDLE job = [] {
    HANDLE j = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION li{};
    li.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (j && !SetInformationJobObject(j, JobObjectExtendedLimitInformation, &li, sizeof li)) {
      CloseHandle(j);
      j = nullptr;
    }
    return j;
  }();
  return job;
}

}  // namespace

Process::Process(Process &&o) noexcept : handle(o.handle), pid(o.pid), tid(o.tid) {
  o.handle = nullptr;
  o.pid = o.tid = 0;
}

Process &Process::operator=(Process &&o) noexcept {
  if (this != &o) {
    Kill();
    if (handle) CloseHandle(handle);
    handle = o.handle;
    pid = o.pid;
    tid = o.tid;
    o.handle = nullptr;
    o.pid = o.tid = 0;
  }
  return *this;
}

Process::~Process() {
  Kill();
  if (handle) CloseHandle(handle);
}

bool Process::Running() const { return handle && WaitForSingleObject(handle, 0) == WAIT_TIMEOUT; }

bool Process::WaitExit(DWORD timeoutMs) const {
  // Poll so that messages sent to this thread (the debug window is on another
  // thread, but the test may own windows too) are still handled.
  return handle && WaitUntil([&] { return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; }, timeoutMs);
}

DWORD Process::ExitCode() const {
  DWORD code = ~0u;
  if (!handle || !GetExitCodeProcess(handle, &code)) return ~0u;
  return code;
}

void Process::Kill() {
  if (!Running()) return;
  TerminateProcess(handle, 1);
  WaitForSingleObject(handle, kWait);
}

HWND Process::WaitFrame(const char *cls, DWORD timeoutMs) const {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        found = FindTop({.cls = cls, .pid = pid, .visible = true});
        return found || !Running();
      },
      timeoutMs, 50);
  return found;
}

Process Start(const std::string &exe, const std::string &args, const std::string &folder,
              const std::vector<std::string> &env) {
  static UnmanagedWineWindows unmanaged;
  std::string path = WinPath(exe);
  std::string line = "\"" + path + "\"";
  if (!args.empty()) line += " " + args;
  std::vector<char> cmd(line.begin(), line.end());
  cmd.push_back(0);

  std::vector<char> block;
  if (!env.empty()) {
    std::vector<std::string> vars;
    if (char *strings = GetEnvironmentStringsA()) {
      for (const char *p = strings; *p; p += strlen(p) + 1) vars.emplace_back(p);
      FreeEnvironmentStringsA(strings);
    }
    auto nameOf = [](const std::string &v) { return v.substr(0, v.find('=', 1)); };
    for (const std::string &e : env) {
      std::string name = nameOf(e);
      std::erase_if(vars, [&](const std::string &v) { return lstrcmpiA(nameOf(v).c_str(), name.c_str()) == 0; });
      vars.push_back(e);
    }
    std::sort(vars.begin(), vars.end(), [&](const std::string &a, const std::string &b) {
      return lstrcmpiA(nameOf(a).c_str(), nameOf(b).c_str()) < 0;
    });
    for (const std::string &v : vars) block.insert(block.end(), v.c_str(), v.c_str() + v.size() + 1);
    block.push_back(0);
  }

  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION pi{};
  std::string dir = WinPath(folder);
  Process p;
  // Suspended until it is in the job, so that nothing it starts escapes.
  if (!CreateProcessA(path.c_str(), cmd.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                      block.empty() ? nullptr : block.data(), dir.empty() ? nullptr : dir.c_str(), &si, &pi))
    return p;
  if (HANDLE job = KillOnExitJob()) AssignProcessToJobObject(job, pi.hProcess);
  ResumeThread(pi.hThread);
  CloseHandle(pi.hThread);
  p.handle = pi.hProcess;
  p.pid = pi.dwProcessId;
  p.tid = pi.dwThreadId;
  return p;
}

bool RunAndWait(const std::string &exe, const std::string &args, DWORD timeoutMs) {
  Process p = Start(exe, args);
  return p && p.WaitExit(timeoutMs) && p.ExitCode() == 0;
}

// ---- Windows

std::vector<HWND> TopWindows(const Find &f) {
  EnumState s{&f, true, {}};
  EnumWindows(EnumMatch, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

std::vector<HWND> ChildWindows(HWND parent, const Find &f) {
  EnumState s{&f, false, {}};
  if (parent) EnumChildWindows(parent, EnumMatch, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

HWND FindTop(const Find &f) {
  std::vector<HWND> v = TopWindows(f);
  return v.empty() ? nullptr : v.front();
}

HWND FindChild(HWND parent, const Find &f) {
  std::vector<HWND> v = ChildWindows(parent, f);
  return v.empty() ? nullptr : v.front();
}

HWND WaitTop(const Find &f, DWORD timeoutMs) {
  HWND w = nullptr;
  WaitUntil([&] { return (w = FindTop(f)) != nullptr; }, timeoutMs);
  return w;
}

HWND WaitChild(HWND parent, const Find &f, DWORD timeoutMs) {
  HWND w = nullptr;
  WaitUntil([&] { return (w = FindChild(parent, f)) != nullptr; }, timeoutMs);
  return w;
}

bool WaitReachable(HWND w, int x, int y) {
  const auto shows = [&] { return WindowFromPoint(ToScreen(w, x, y)) == w; };
  for (int i = 0; i < 2; i++) {
    if (WaitUntil(shows)) {
      Pause(400);  // past the moment the frame may still come over it
      if (WaitUntil(shows)) return true;
    }
    SetWindowPos(GetAncestor(w, GA_ROOT), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  return false;
}

bool WaitGone(HWND w, DWORD timeoutMs) {
  return WaitUntil([&] { return !IsWindow(w); }, timeoutMs);
}

std::string Text(HWND w) {
  DWORD_PTR len = 0;
  if (!SendWait(w, WM_GETTEXTLENGTH, 0, 0, &len)) return StoredText(w);
  // Room for a double-byte conversion of every character.
  std::vector<char> buf(len * 2 + 2);
  DWORD_PTR got = 0;
  if (!SendWait(w, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()), &got)) return StoredText(w);
  return std::string(buf.data(), std::min<size_t>(got, strnlen(buf.data(), buf.size())));
}

std::string ClassName(HWND w) {
  char buf[256];
  int n = GetClassNameA(w, buf, sizeof buf);
  return std::string(buf, n > 0 ? n : 0);
}

RECT WindowRect(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}

RECT ClientRect(HWND w) {
  RECT r{};
  GetClientRect(w, &r);
  return r;
}

POINT ToScreen(HWND w, int x, int y) {
  POINT p{x, y};
  ClientToScreen(w, &p);
  return p;
}

bool IsShown(HWND w) { return IsWindowVisible(w) != 0; }
bool IsEnabled(HWND w) { return IsWindowEnabled(w) != 0; }
HWND ParentOf(HWND w) { return (GetWindowLongPtrA(w, GWL_STYLE) & WS_CHILD) ? GetAncestor(w, GA_PARENT) : nullptr; }
HWND OwnerOf(HWND w) { return GetWindow(w, GW_OWNER); }

DWORD ProcessOf(HWND w) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  return pid;
}

DWORD ThreadOf(HWND w) { return GetWindowThreadProcessId(w, nullptr); }
int ControlId(HWND w) { return GetDlgCtrlID(w); }

// Combo boxes take CB_ messages; list boxes, a combo's "ComboLBox" too, LB_.
static bool IsComboBox(HWND w) {
  std::string c = ClassName(w);
  CharUpperA(c.data());
  return c.starts_with("COMBOBOX");
}

std::vector<std::string> ListItems(HWND w) {
  bool combo = IsComboBox(w);
  UINT getCount = combo ? CB_GETCOUNT : LB_GETCOUNT;
  UINT getLen = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
  UINT getText = combo ? CB_GETLBTEXT : LB_GETTEXT;
  std::vector<std::string> items;
  DWORD_PTR count = 0;
  if (!SendWait(w, getCount, 0, 0, &count) || LONG_PTR(count) <= 0) return items;
  for (DWORD_PTR i = 0; i < count; i++) {
    // Wide messages: wine hands an ANSI caller of another process the
    // list's UTF-16 text unconverted.
    DWORD_PTR len = 0;
    if (!SendMessageTimeoutW(w, getLen, i, 0, SMTO_ABORTIFHUNG, kShortWait, &len) || LONG_PTR(len) < 0) break;
    std::vector<WCHAR> buf(len + 1);
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(w, getText, i, reinterpret_cast<LPARAM>(buf.data()), SMTO_ABORTIFHUNG, kShortWait, &got) ||
        LONG_PTR(got) < 0)
      break;
    buf.back() = 0;
    items.push_back(Narrow(buf.data()));
  }
  return items;
}

int ListSelection(HWND w) {
  DWORD_PTR sel = DWORD_PTR(LB_ERR);
  SendWait(w, IsComboBox(w) ? CB_GETCURSEL : LB_GETCURSEL, 0, 0, &sel);
  return int(LONG_PTR(sel));
}

// ---- Input

bool PostCommand(HWND w, int id) { return PostMessageA(w, WM_COMMAND, MAKEWPARAM(id, 0), 0) != 0; }

bool Settle(HWND w, DWORD timeoutMs) {
  for (int i = 0; i < 2; i++) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(w, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result)) return false;
  }
  return true;
}

bool InputRead(HWND w, DWORD timeoutMs) {
  const RECT corner = {0, 0, 1, 1};
  if (!RedrawWindow(w, &corner, nullptr, RDW_INVALIDATE)) return false;
  return WaitUntil([&] { return !GetUpdateRect(w, nullptr, FALSE); }, timeoutMs);
}

bool PostCommandUntil(HWND w, int id, const std::function<bool()> &done, DWORD timeoutMs, DWORD retryMs) {
  const DWORD start = GetTickCount();
  do {
    if (!PostCommand(w, id)) return false;
    // Picked again only once the last pick was handled: a loaded machine
    // can take longer than retryMs to get to it.
    if (WaitUntil(done, retryMs) || (Settle(w) && WaitUntil(done, 200))) return true;
  } while (GetTickCount() - start < timeoutMs);
  return done();
}

bool ChooseMenuByKeys(HWND frame, char menu, char item) {
  DWORD pid = 0;
  GetWindowThreadProcessId(frame, &pid);
  if (!Foreground(frame)) return false;
  // The mouse on the caption: over the menu it would pick the item it points at.
  const RECT f = WindowRect(frame);
  SetCursorPos(f.left + 40, f.top + 4);
  if (!SendKey((UINT)menu, kAlt)) return false;
  // The item's key once the menu shows: before, it would go to the frame.
  const HWND popup = WaitTop({.cls = "#32768", .pid = pid, .visible = true});
  if (!popup || !SendKey((UINT)item)) return false;
  return WaitUntil([&] { return !IsWindow(popup) || !IsWindowVisible(popup); }) && Settle(frame);
}

bool PostKey(HWND w, UINT vk, unsigned mods) {
  bool alt = mods & kAlt;
  bool sys = (alt && !(mods & kCtrl)) || vk == VK_F10;
  bool ok = true;
  for (auto &m : kModifierKeys)
    if (mods & m[0])
      ok &= PostMessageA(w,
                         m[1] == VK_MENU ? WM_SYSKEYDOWN
                         : sys           ? WM_SYSKEYDOWN
                                         : WM_KEYDOWN,
                         m[1], KeyLParam(m[1], false, alt)) != 0;
  ok &= PostMessageA(w, sys ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, KeyLParam(vk, false, alt)) != 0;
  ok &= PostMessageA(w, sys ? WM_SYSKEYUP : WM_KEYUP, vk, KeyLParam(vk, true, alt)) != 0;
  for (int i = 2; i >= 0; i--) {
    auto &m = kModifierKeys[i];
    if (!(mods & m[0])) continue;
    // Releasing Alt ends the Alt context: its key up is a plain WM_KEYUP.
    bool altStill = alt && m[1] != VK_MENU;
    ok &= PostMessageA(w, altStill && sys ? WM_SYSKEYUP : WM_KEYUP, m[1], KeyLParam(m[1], true, altStill)) != 0;
  }
  return ok;
}

bool PostChars(HWND w, const std::string &text) {
  bool ok = true;
  for (unsigned char c : text) {
    SHORT scan = VkKeyScanA(char(c));
    UINT vk = scan == -1 ? 0 : LOBYTE(scan);
    ok &= PostMessageA(w, WM_CHAR, c, vk ? KeyLParam(vk, false, false) : 1) != 0;
  }
  return ok;
}

namespace {

// The modifiers of mods pressed, in the order of kModifierKeys.
std::vector<INPUT> ModifiersDown(unsigned mods) {
  std::vector<INPUT> in;
  for (auto &m : kModifierKeys)
    if (mods & m[0]) in.push_back(KeyInput(m[1], false));
  return in;
}

// The modifier keys of mods pressed and held for the input that follows.
// Wine lets a key go by itself when one of its X windows gets the pointer
// or the focus while X holds that key up, and X does: these keys are
// wine's, not X's. It does so as the window's thread reads the X events of
// a move or of a window just shown, which a loaded machine can put between
// a modifier and its key, so the key arrives without it. So the keys go
// down, the foreground window's thread reads all that came before, waits
// for more (reading its X events then) and reads again; a key it has let go
// meanwhile is pressed again.
bool PressModifiers(unsigned mods) {
  if (!mods) return true;
  for (int tries = 0; tries < 4; tries++) {
    std::vector<INPUT> in = ModifiersDown(mods);
    if (SendInput(UINT(in.size()), in.data(), sizeof(INPUT)) != in.size()) return false;
    if (HWND top = GetForegroundWindow()) {
      DWORD pid = 0;
      GetWindowThreadProcessId(top, &pid);
      // The long wait: a loaded machine takes seconds to read them, and a
      // check made before it has proves nothing.
      InputRead(top);
      if (HANDLE process = pid != GetCurrentProcessId()
                               ? OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid)
                               : nullptr) {
        WaitForInputIdle(process, kWait);
        CloseHandle(process);
      }
      InputRead(top);
    }
    bool held = true;
    for (auto &m : kModifierKeys)
      if ((mods & m[0]) && !(GetAsyncKeyState((int)m[1]) & 0x8000)) held = false;
    if (held) return true;
  }
  return false;
}

// The modifiers of mods let go, the last pressed first.
std::vector<INPUT> ModifiersUp(unsigned mods) {
  std::vector<INPUT> in;
  for (int i = 2; i >= 0; i--)
    if (mods & kModifierKeys[i][0]) in.push_back(KeyInput(kModifierKeys[i][1], true));
  return in;
}

}  // namespace

bool SendKey(UINT vk, unsigned mods) {
  if (!PressModifiers(mods)) return false;
  std::vector<INPUT> in{KeyInput(vk, false), KeyInput(vk, true)};
  for (const INPUT &up : ModifiersUp(mods)) in.push_back(up);
  return SendInput(UINT(in.size()), in.data(), sizeof(INPUT)) == in.size();
}

bool SendModifiers(unsigned mods, bool down) {
  // Held across a drag, as a hand holds them: the drag's own moves come
  // after, so waiting here for the window to read them gains nothing.
  std::vector<INPUT> in = down ? ModifiersDown(mods) : ModifiersUp(mods);
  return in.empty() || SendInput(UINT(in.size()), in.data(), sizeof(INPUT)) == in.size();
}

bool ModifiersRead(HWND w, unsigned mods, DWORD timeoutMs) {
  if (!mods) return true;
  const DWORD self = GetCurrentThreadId(), target = ThreadOf(w);
  if (!target) return false;
  // Another thread's key state is read only through its input, shared while
  // this thread is attached to it: GetKeyState here then answers what it
  // answers there. Wine clears that state as the threads attach, so the
  // keys are pressed again until the thread has read them.
  const bool attached = target != self && AttachThreadInput(self, target, TRUE);
  if (target != self && !attached) return false;
  const bool read = WaitUntil(
      [&] {
        if (!InputRead(w, kShortWait)) return false;
        std::vector<INPUT> missing;
        for (auto &m : kModifierKeys)
          if ((mods & m[0]) && !(GetKeyState((int)m[1]) & 0x8000)) missing.push_back(KeyInput(m[1], false));
        if (missing.empty()) return true;
        SendInput(UINT(missing.size()), missing.data(), sizeof(INPUT));
        return false;
      },
      timeoutMs, 50);
  if (attached) AttachThreadInput(self, target, FALSE);
  return read;
}

bool SendText(const std::string &text) {
  for (char c : text) {
    SHORT scan = VkKeyScanA(c);
    if (scan == -1) return false;
    // VkKeyScan's shift-state bits are kShift, kCtrl, kAlt.
    if (!SendKey(LOBYTE(scan), HIBYTE(scan) & 7)) return false;
  }
  return true;
}

bool PostClick(HWND w, int x, int y, MouseButton b) {
  UINT down = b == kLeft ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
  UINT up = b == kLeft ? WM_LBUTTONUP : WM_RBUTTONUP;
  return PostMouse(w, WM_MOUSEMOVE, 0, x, y) && PostMouse(w, down, b == kLeft ? MK_LBUTTON : MK_RBUTTON, x, y) &&
         PostMouse(w, up, 0, x, y);
}

bool PostDoubleClick(HWND w, int x, int y) {
  return PostMouse(w, WM_MOUSEMOVE, 0, x, y) && PostMouse(w, WM_LBUTTONDOWN, MK_LBUTTON, x, y) &&
         PostMouse(w, WM_LBUTTONUP, 0, x, y) && PostMouse(w, WM_LBUTTONDBLCLK, MK_LBUTTON, x, y) &&
         PostMouse(w, WM_LBUTTONUP, 0, x, y);
}

bool PostDrag(HWND w, POINT from, POINT to, int steps) {
  steps = std::max(steps, 1);
  bool ok = PostMouse(w, WM_MOUSEMOVE, 0, from.x, from.y) && PostMouse(w, WM_LBUTTONDOWN, MK_LBUTTON, from.x, from.y);
  for (int i = 1; i <= steps && ok; i++)
    ok = PostMouse(w, WM_MOUSEMOVE, MK_LBUTTON, from.x + (to.x - from.x) * i / steps,
                   from.y + (to.y - from.y) * i / steps);
  return ok && PostMouse(w, WM_LBUTTONUP, 0, to.x, to.y);
}

bool Click(HWND w, int x, int y, MouseButton b) {
  return MoveTo(ToScreen(w, x, y)) && SendButton(b, false) && SendButton(b, true);
}

bool Hover(HWND w, int x, int y) { return MoveTo(ToScreen(w, x, y)); }

bool DoubleClick(HWND w, int x, int y) {
  return MoveTo(ToScreen(w, x, y)) && SendButton(kLeft, false) && SendButton(kLeft, true) && SendButton(kLeft, false) &&
         SendButton(kLeft, true);
}

bool Drag(HWND w, POINT from, POINT to, int steps) { return Drag(w, from, to, steps, nullptr); }

bool Drag(HWND w, POINT from, POINT to, int steps, const std::function<void()> &held) {
  steps = std::max(steps, 1);
  std::vector<POINT> path = {from};
  for (int i = 1; i <= steps; i++)
    path.push_back({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
  return DragAlong(w, path, held);
}

bool DragAlong(HWND w, const std::vector<POINT> &path, const std::function<void()> &held) {
  if (path.empty()) return false;
  // The path is fixed on the screen where the press lands: a window the drag
  // moves (a caption dragging its box) must not carry the path along.
  const POINT origin = ToScreen(w, 0, 0);
  const auto at = [&](POINT p) { return POINT{origin.x + p.x, origin.y + p.y}; };
  bool ok = MoveTo(at(path.front())) && SendButton(kLeft, false);
  // The moves only once the window has read the press: a busy thread that
  // reads it late has not yet taken the mouse, and the moves sent meanwhile
  // go to whatever window lies under them.
  if (ok) Settle(w, kWait);
  for (size_t i = 1; i < path.size() && ok; i++) {
    // A moment per step, as a hand gives, so that most points are seen.
    Pause(10);
    ok = MoveTo(at(path[i]));
  }
  // The end point once more after a moment, so it is the last move the
  // window sees before the release: under wine a busy window's thread can
  // still report an earlier point of the drag after the last one (a scroll
  // bar's thumb then comes to rest one step short).
  if (ok) {
    Pause(20);
    ok = MoveTo(at(path.back()));
    Pause(10);
  }
  if (ok && held) held();
  // Release even after a failure: a button left down confuses every later test.
  return SendButton(kLeft, true) && ok;
}

Busy::Busy(HWND w) : thread_(OpenThread(THREAD_SUSPEND_RESUME, FALSE, ThreadOf(w))), stopped_(false) {
  stopped_ = thread_ && SuspendThread(thread_) != DWORD(-1);
}

Busy::~Busy() {
  if (stopped_) ResumeThread(thread_);
  if (thread_) CloseHandle(thread_);
}

bool ClickWith(HWND w, int x, int y, unsigned mods) {
  // The pointer there first: its move is what makes wine let keys go.
  if (!MoveTo(ToScreen(w, x, y))) return false;
  const bool held = PressModifiers(mods) && ModifiersRead(w, mods);
  std::vector<INPUT> in;
  if (held)
    in = {MouseInput(MOUSEEVENTF_LEFTDOWN, ToScreen(w, x, y)), MouseInput(MOUSEEVENTF_LEFTUP, ToScreen(w, x, y))};
  // The keys let go even when they were never read: a key left down
  // confuses every later test.
  for (const INPUT &up : ModifiersUp(mods)) in.push_back(up);
  const bool sent = in.empty() || SendInput(UINT(in.size()), in.data(), sizeof(INPUT)) == in.size();
  return held && sent;
}

bool Wheel(HWND w, int x, int y, int notches, unsigned mods) {
  if (!MoveTo(ToScreen(w, x, y)) || !PressModifiers(mods)) return false;
  INPUT turn = MouseInput(MOUSEEVENTF_WHEEL, ToScreen(w, x, y));
  turn.mi.mouseData = DWORD(notches * WHEEL_DELTA);
  std::vector<INPUT> in{turn};
  for (const INPUT &up : ModifiersUp(mods)) in.push_back(up);
  return SendInput(UINT(in.size()), in.data(), sizeof(INPUT)) == in.size();
}

HWND FocusOf(HWND w) {
  GUITHREADINFO gi{};
  gi.cbSize = sizeof gi;
  return GetGUIThreadInfo(ThreadOf(w), &gi) ? gi.hwndFocus : nullptr;
}

bool TypeInto(HWND field, const std::string &text, const std::string &shows) {
  HWND dlg = GetAncestor(field, GA_ROOT);
  if (!field || !dlg) return false;
  for (int tries = 0; tries < 4; tries++) {
    if (!Foreground(dlg)) continue;
    Click(field, 4, ClientRect(field).bottom / 2);
    if (!WaitUntil([&] { return FocusOf(dlg) == field; }, kShortWait)) continue;
    SendKey(VK_HOME);
    SendKey(VK_END, kShift);
    SendText(text);
    const std::string &want = shows.empty() ? text : shows;
    if (WaitUntil([&] { return Text(field) == want; }, kWait)) return true;
  }
  return false;
}

bool Foreground(HWND w, DWORD timeoutMs) {
  HWND top = GetAncestor(w, GA_ROOT);
  if (!top) return false;
  // Asked again while waiting: another program's window (a test running
  // beside this one) can take the foreground back in between.
  const bool got = WaitUntil(
      [&] {
        if (GetForegroundWindow() == top) return true;
        SetForegroundWindow(top);
        return false;
      },
      timeoutMs, 100);
  if (!got) {
    // What a failing test needs to know: what kept the foreground.
    HWND fg = GetForegroundWindow();
    fprintf(stderr,
            "uidriver: %s \"%s\" (process %lu) not made foreground in %lu ms: it is %s \"%s\" (process %lu)%s\n",
            ClassName(top).c_str(), Text(top).c_str(), (unsigned long)ProcessOf(top), (unsigned long)timeoutMs,
            fg ? ClassName(fg).c_str() : "no window", fg ? Text(fg).c_str() : "", (unsigned long)ProcessOf(fg),
            IsWindowEnabled(top) ? "" : "; the window is disabled");
  }
  return got;
}

// ---- Dialogs and message boxes

HWND FindDialog(DWORD pid, HWND owner) {
  return FindTop({.cls = "#32770", .pid = pid, .owner = owner, .visible = true});
}

HWND WaitDialog(DWORD pid, HWND owner, DWORD timeoutMs) {
  return WaitTop({.cls = "#32770", .pid = pid, .owner = owner, .visible = true}, timeoutMs);
}

std::vector<Button> Buttons(HWND dlg) {
  std::vector<Button> out;
  for (HWND b : ChildWindows(dlg, {.cls = "Button"})) out.push_back({b, ControlId(b), StripAmpersands(Text(b))});
  return out;
}

MessageBoxInfo ReadMessageBox(HWND dlg) {
  MessageBoxInfo info;
  info.hwnd = dlg;
  info.caption = Text(dlg);
  if (HWND text = FindChild(dlg, {.id = 0xFFFF})) info.text = Text(text);
  info.buttons = Buttons(dlg);
  return info;
}

bool PressButton(HWND dlg, int id) {
  for (const Button &b : Buttons(dlg))
    if (b.id == id) return PostMessageA(b.hwnd, BM_CLICK, 0, 0) != 0;
  if (id == IDCANCEL) return PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0) != 0;
  return false;
}

bool PressButton(HWND dlg, const std::string &text) {
  std::string want = StripAmpersands(text);
  for (const Button &b : Buttons(dlg))
    if (SameText(b.text.c_str(), want)) return PostMessageA(b.hwnd, BM_CLICK, 0, 0) != 0;
  return false;
}

// ---- Menus

static bool ReadMenuItems(HMENU menu, std::vector<MenuItem> &items, int depth) {
  int count = GetMenuItemCount(menu);
  if (count < 0 || depth > 8) return false;
  for (int i = 0; i < count; i++) {
    char buf[256] = "";
    MENUITEMINFOA mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_FTYPE | MIIM_STRING;
    mii.dwTypeData = buf;
    mii.cch = sizeof buf;
    if (!GetMenuItemInfoA(menu, UINT(i), TRUE, &mii)) return false;
    MenuItem item;
    item.separator = (mii.fType & MFT_SEPARATOR) != 0;
    item.text = item.separator ? "" : buf;
    item.id = mii.hSubMenu ? 0 : mii.wID;
    item.state = mii.fState;
    if (mii.hSubMenu && !ReadMenuItems(mii.hSubMenu, item.items, depth + 1)) return false;
    items.push_back(std::move(item));
  }
  return true;
}

bool ReadMenu(HWND w, std::vector<MenuItem> &items) {
  items.clear();
  HMENU menu = GetMenu(w);
  return menu && ReadMenuItems(menu, items, 0);
}

// ---- Debug trace host

namespace {

const char kDebugClass[] = "ZAN Debug Class";
const char kDebugTitle[] = "ZAN Debugging Window";
const UINT kLineNumberMessage = 0x1400;

LRESULT CALLBACK DebugProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kLineNumberMessage: {
      LONG_PTR n = GetWindowLongPtrA(w, GWLP_USERDATA) + 1;
      SetWindowLongPtrA(w, GWLP_USERDATA, n);
      return n;
    }
    case WM_SIZE:
      if (HWND list = GetWindow(w, GW_CHILD)) MoveWindow(list, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

}  // namespace

DebugWindow::DebugWindow() {
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  thread_ = TestThread([this, ready] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DebugProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kDebugClass;
    RegisterClassA(&wc);  // fails harmlessly when a previous window registered it
    // Hidden: a visible window could cover the program under test.
    HWND w = CreateWindowExA(0, kDebugClass, kDebugTitle, WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                             wc.hInstance, nullptr);
    HWND l = w ? CreateWindowExA(0, "LISTBOX", "",
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, 0, 0, 400,
                                 300, w, reinterpret_cast<HMENU>(1), wc.hInstance, nullptr)
               : nullptr;
    hwnd = w;
    list = l;
    SetEvent(ready);
    if (!w) return;
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  });
  WaitForSingleObject(ready, kWait);
  CloseHandle(ready);
}

DebugWindow::~DebugWindow() {
  if (hwnd) PostMessageA(hwnd, WM_CLOSE, 0, 0);
  if (thread_.joinable()) thread_.join();
}

std::vector<std::string> DebugWindow::Lines() const { return list ? ListItems(list) : std::vector<std::string>(); }

int DebugWindow::Count() const {
  DWORD_PTR n = 0;
  return list && SendWait(list, LB_GETCOUNT, 0, 0, &n) ? int(LONG_PTR(n)) : 0;
}

std::string DebugWindow::WaitLine(const std::string &part, DWORD timeoutMs) const {
  std::string found;
  WaitUntil(
      [&] {
        for (const std::string &l : Lines())
          if (l.find(part) != std::string::npos) return found = l, true;
        return false;
      },
      timeoutMs);
  return found;
}

void DebugWindow::Clear() {
  if (list) SendWait(list, LB_RESETCONTENT, 0, 0, nullptr);
}

// ---- Screenshots

COLORREF Picture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
  const BYTE *p = &bgr[(size_t(y) * width + x) * 3];
  return RGB(p[2], p[1], p[0]);
}

static Picture CaptureRect(RECT r) {
  Picture pic;
  RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (!IntersectRect(&r, &r, &screen)) return pic;
  int w = r.right - r.left, h = r.bottom - r.top;
  ScreenDc screenDc;
  MemoryDc mem(CreateCompatibleDC(screenDc.dc));
  if (!screenDc.dc || !mem) return pic;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = BI_RGB;
  void *bits = nullptr;
  GdiObject dib(CreateDIBSection(mem.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!dib || !bits) return pic;
  HGDIOBJ old = SelectObject(mem.get(), dib.get());
  BOOL ok = BitBlt(mem.get(), 0, 0, w, h, screenDc.dc, r.left, r.top, SRCCOPY | CAPTUREBLT);
  GdiFlush();
  SelectObject(mem.get(), old);
  if (!ok) return pic;
  size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
  pic.width = w;
  pic.height = h;
  pic.bgr.resize(size_t(w) * h * 3);
  for (int y = 0; y < h; y++)
    memcpy(&pic.bgr[size_t(y) * w * 3], static_cast<BYTE *>(bits) + y * stride, size_t(w) * 3);
  return pic;
}

Picture Capture(HWND w, bool clientOnly) {
  RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (w && clientOnly) {
    GetClientRect(w, &r);
    MapWindowPoints(w, nullptr, reinterpret_cast<POINT *>(&r), 2);
  } else if (w) {
    GetWindowRect(w, &r);
  }
  return CaptureRect(r);
}

bool SaveBmp(const Picture &p, const std::string &path) {
  if (p.width <= 0 || p.height <= 0) return false;
  size_t stride = (size_t(p.width) * 3 + 3) & ~size_t(3);
  BITMAPFILEHEADER fh{};
  BITMAPINFOHEADER ih{};
  fh.bfType = 0x4D42;  // "BM"
  fh.bfOffBits = sizeof fh + sizeof ih;
  fh.bfSize = DWORD(fh.bfOffBits + stride * p.height);
  ih.biSize = sizeof ih;
  ih.biWidth = p.width;
  ih.biHeight = p.height;  // bottom-up, as every reader expects
  ih.biPlanes = 1;
  ih.biBitCount = 24;
  ih.biCompression = BI_RGB;
  ih.biSizeImage = DWORD(stride * p.height);
  std::ofstream out(WinPath(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(&fh), sizeof fh);
  out.write(reinterpret_cast<const char *>(&ih), sizeof ih);
  std::vector<char> row(stride, 0);
  for (int y = p.height - 1; y >= 0; y--) {
    memcpy(row.data(), &p.bgr[size_t(y) * p.width * 3], size_t(p.width) * 3);
    out.write(row.data(), std::streamsize(stride));
  }
  return bool(out);
}

bool Screenshot(HWND w, const std::string &path, bool clientOnly) { return SaveBmp(Capture(w, clientOnly), path); }

Picture SettledCapture(HWND w, DWORD timeoutMs) {
  Picture last = Capture(w, true);
  const DWORD start = Now();
  while (Now() - start < timeoutMs) {
    Pause(250);
    Picture now = Capture(w, true);
    if (now.bgr == last.bgr && now.width == last.width) break;
    last = std::move(now);
  }
  return last;
}

Picture PaintedCapture(HWND w, DWORD timeoutMs) {
  InputRead(w, timeoutMs);
  InputRead(w, timeoutMs);
  return SettledCapture(w, timeoutMs);
}

COLORREF PixelAt(HWND w, int x, int y) {
  POINT p = ToScreen(w, x, y);
  return CaptureRect({p.x, p.y, p.x + 1, p.y + 1}).At(0, 0);
}

}  // namespace ui
