// Runtime services: string-table texts, message boxes and error reports, file
// wrappers, dialog wrappers and placement, system-colour objects, the mutex
// probe and the debug trace.
#include "core/runtime/runtime.h"
#include "core/app/app.h"
#include "core/app/ctllib.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "core/tasks/tasks.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

// Turns string-table ids, result codes and format strings into text, shows or logs that text, and
// wraps files, dialogs and system-colour objects. Loaded texts land in the calling thread's ring
// of buffers; ReportError copies one out and hands it to ShowBox, which picks the queue's log, the
// message sink or a real box. A failed system call goes through SaveLastError into the thread
// context, where ErrorText finds it for ZE_SYSTEM and ReportError clears it. Dialog runs share one
// help context and a nested disable count. The colour brushes and pens are null until
// BroadcastSysColorChange has run once.
enum { ERRORBOX_TEXT = 1072 };

// Cuts text to fit and always terminates it: "abcdef" into size 4 gives "abc". Null text counts as
// empty; the two buffers must not overlap, because of the memcpy.
char *CopyText(char *out, size_t size, const char *text) {
  if (!out || size == 0) return out;
  if (!text) text = "";
  size_t n = strlen(text);
  if (n >= size) n = size - 1;
  memcpy(out, text, n);
  out[n] = 0;
  return out;
}

// Returns the characters stored, not the length vsnprintf wanted: a 20-character result in a
// 10-byte buffer returns 9. DebugPrintf relies on this to append at the returned offset.
int FormatText(char *out, size_t size, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(out, size, format, ap);
  va_end(ap);
  if (n < 0 && size) out[0] = 0;
  return n < 0 ? 0 : (n >= (int)size ? (int)size - 1 : n);
}

// Four buffers per thread are used in turn, so a returned text survives three more requests on its
// thread and is overwritten by the fourth. Copy anything that must live longer.
static char *NextRingBuffer() {
  ThreadContext &tc = TC();
  char *b = tc.ring[tc.ringIndex & 3];
  tc.ringIndex = (tc.ringIndex + 1) & 3;
  return b;
}

const char *GetResString(UINT id) {
  char *b = NextRingBuffer();
  // Strings are cut at 254 characters: the load gets a 255-character buffer.
  if (LoadStringA(GetModuleHandleA(nullptr), id, b, 255) <= 0) b[0] = 0;
  return b;
}

// For "Open: Opens a file", mode 1 gives "Open" and mode 2 gives "Opens a file"; another mode, or
// a text without a colon, gives the whole. The result points into the ring buffer and is as
// short-lived.
const char *SplitCommandHelp(UINT id, int mode) {
  const char *s = GetResString(id);
  const char *colon = strchr(s, ':');
  const char *from = s;
  char *b = const_cast<char *>(s);  // our own ring buffer
  if (colon && mode == 1) {
    b[colon - s] = 0;
  } else if (colon && mode == 2) {
    from = colon + 1;
  }
  while (*from == ' ') from++;
  return from;
}

const char *ProgramName() {
  static char name[256];
  if (!name[0]) {
    char tmp[256];
    if (LoadStringA(GetModuleHandleA(nullptr), IDS_PROGRAMNAME, tmp, sizeof tmp) <= 0) CopyText(tmp, sizeof tmp, "ZAN");
    CopyText(name, sizeof name, tmp);  // same value from any thread
  }
  return name;
}

// An OK-style box while the thread plays a queue with logging goes to the
// queue's log; with boxes suppressed nothing is shown.
static bool LogInsteadOfBox(UINT style, const char *text, const char *caption, int *result) {
  QueueContext *q = TC().queue;
  // The low four style bits hold the button set. A box that asks a question needs a real answer,
  // so it is never diverted here.
  if ((style & 0xF) != MB_OK || !q || !(q->flags & QF_PLAYING)) return false;
  QueueLog(q, 2, text, caption);
  q->errorFlag = 1;
  // Without QF_NOBOXES the message is logged and the box still appears; result is set only when
  // true is returned.
  if (q->flags & QF_NOBOXES) {
    *result = IDOK;
    return true;
  }
  return false;
}

static MessageSinkProc s_messageSink;

// The sink replaces MessageBoxA and its return value becomes the box's answer; null brings the
// real boxes back.
void SetMessageSink(MessageSinkProc sink) { s_messageSink = sink; }

static int ShowBox(HWND owner, const char *caption, UINT style, const char *text) {
  if (!caption || !*caption) caption = ProgramName();
  int result;
  // The queue comes before the sink, so a box the queue suppresses never reaches the sink.
  if (LogInsteadOfBox(style, text, caption, &result)) return result;
  if (s_messageSink) return s_messageSink(caption, style, text);
  if (!owner) owner = (g_frame && IsWindow(g_frame)) ? g_frame : nullptr;
  return MessageBoxA(owner, text, caption, style);
}

// Formats first, so log, sink and box all get the same finished text, cut at 1071 characters. The
// caller still owns ap and must end it.
int ErrorBoxV(HWND owner, const char *caption, UINT style, const char *format, va_list ap) {
  char text[ERRORBOX_TEXT];
  if (vsnprintf(text, sizeof text, format ? format : "", ap) < 0) text[0] = 0;
  return ShowBox(owner, caption, style, text);
}

int ErrorBox(HWND owner, const char *caption, UINT style, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  int r = ErrorBoxV(owner, caption, style, format, ap);
  va_end(ap);
  return r;
}

static void SystemErrorText(DWORD error, char *out, size_t size) {
  // System messages may hold inserts such as %1; no arguments are passed for them, so they must be
  // left unexpanded.
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                           MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), out, (DWORD)size, nullptr);
  if (n == 0) {
    FormatText(out, size, "System error %lu", (unsigned long)error);
    return;
  }
  while (n > 0 && (out[n - 1] == '\n' || out[n - 1] == '\r' || out[n - 1] == ' ')) out[--n] = 0;
}

// Result codes and the string-table texts ReportError shows for them.
static const struct { int code; UINT id; } kErrorStrings[] = {
    {ZE_CANCELLED, IDS_ERR_CANCELLED},   {ZE_NOMEM, IDS_ERR_OUTOFMEMORY},     {ZE_UNSUPPORTED, IDS_ERR_UNKNOWNTYPE},
    {ZE_SPILLFULL, IDS_ERR_SPILLFULL},   {ZE_VMFULL, IDS_ERR_VIRTUALMEMORY},  {ZE_UNDOROW, IDS_ERR_UNDOROW},
    {ZE_UNDOFULL, IDS_ERR_UNDOFULL},     {ZE_CLIPFULL, IDS_ERR_CLIPSPILLFULL}, {ZE_TEMPBUF, IDS_ERR_TEMPBUFFER},
    {ZE_DISKFULL, IDS_ERR_DISKFULL},     {ZE_NODRIVER, IDS_ERR_NOFILEINFO},   {ZE_EOF, IDS_ERR_UNEXPECTEDEOF},
};

// Returns 0 for a code without a table entry, which sends ErrorText on to its system-error
// branches.
static UINT ErrorStringId(int code) {
  for (const auto &e : kErrorStrings)
    if (e.code == code) return e.id;
  return 0;
}

const char *ErrorText(int code) {
  char *b = NextRingBuffer();
  b[0] = 0;
  if (code == 0 || code == ZE_REPORTED) return b;
  if (UINT id = ErrorStringId(code)) {
    if (LoadStringA(GetModuleHandleA(nullptr), id, b, 255) <= 0) FormatText(b, 256, "Error %d", code);
  } else if (code == ZE_SYSTEM) {
    // The saved error is used because later calls may have changed GetLastError; when none was
    // saved, the C library's errno supplies the text.
    DWORD e = TC().lastError;
    if (e)
      SystemErrorText(e, b, 256);
    else
      CopyText(b, 256, strerror(errno));
  } else {
    // A code outside the table is taken as a Windows error number, so 5 gives the system's
    // access-denied text.
    SystemErrorText((DWORD)code, b, 256);
  }
  return b;
}

// Returns the code unchanged, so a caller can report and return in one statement. The name becomes
// the box's caption, or the program name when null or empty.
int ReportError(int code, const char *name) {
  if (code != 0 && code != ZE_REPORTED) {
    char text[ERRORBOX_TEXT];
    // A message box dispatches messages while open, and handlers on this thread may cycle the
    // ring, so the text is copied out first.
    CopyText(text, sizeof text, ErrorText(code));
    UINT icon = code == ZE_CANCELLED ? MB_ICONEXCLAMATION : MB_ICONSTOP;
    ShowBox(g_frame, name, MB_OK | icon, text);
  }
  // Cleared even when nothing was shown, so an old system error cannot be reported for a later
  // failure.
  TC().lastError = 0;
  return code;
}

// Call it directly after the failing system call, before another call replaces the error; the code
// passes through for use in a return statement.
int SaveLastError(int code) {
  TC().lastError = GetLastError();
  return code;
}

// Strips the folders, so "src/a.cpp" shows as "a.cpp" in the caption, then reports and returns
// ZE_NOMEM.
int ReportAssertAt(const char *file, int line) {
  char caption[300];
  const char *base = file ? file : "";
  for (const char *p = base; *p; p++)
    if (*p == '/' || *p == '\\') base = p + 1;
  FormatText(caption, sizeof caption, "File: '%s', Line: %d", base, line);
  return ReportError(ZE_NOMEM, caption);
}

// ---- Files ----

HANDLE OpenFileHandle(const char *name, unsigned openFlags, unsigned shareFlags) {
  DWORD access = (openFlags & ZF_WRONLY) ? GENERIC_WRITE : (openFlags & ZF_RDWR) ? (GENERIC_READ | GENERIC_WRITE) : GENERIC_READ;
  // ZF_CREAT wins over ZF_TRUNC and empties an existing file. Windows allows TRUNCATE_EXISTING
  // only with write access, so ZF_TRUNC has no effect on a read-only open.
  DWORD disposition = (openFlags & ZF_CREAT) ? CREATE_ALWAYS
                      : ((openFlags & ZF_TRUNC) && (access & GENERIC_WRITE)) ? TRUNCATE_EXISTING
                                                                             : OPEN_EXISTING;
  // With neither share flag the file is opened exclusively.
  DWORD share = 0;
  if (shareFlags & ZS_DENYNONE_READ) share |= FILE_SHARE_READ;
  if (shareFlags & ZS_DENYNONE_WRITE) share |= FILE_SHARE_WRITE;
  DWORD attrs = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN;
  if ((access & GENERIC_WRITE) && g_FileSaveWriteThrough == 1) attrs |= FILE_FLAG_WRITE_THROUGH;
  // Failure gives INVALID_HANDLE_VALUE, not null; CloseFileHandle accepts both.
  return CreateFileA(name, access, share, nullptr, disposition, attrs, nullptr);
}

void CloseFileHandle(HANDLE h) {
  if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

// Zero means either failure or end of file; a short count is normal near the end.
DWORD ReadFileBytes(HANDLE h, void *buffer, DWORD count) {
  DWORD done = 0;
  if (!ReadFile(h, buffer, count, &done, nullptr)) return 0;
  return done;
}

DWORD WriteFileBytes(HANDLE h, const void *buffer, DWORD count) {
  DWORD done = 0;
  if (!WriteFile(h, buffer, count, &done, nullptr)) return 0;
  return done;
}

// Origin 1 is the current position, 2 the end, anything else the beginning; -1 reports failure.
int64_t SeekFile(HANDLE h, int64_t offset, int origin) {
  LARGE_INTEGER d, pos;
  d.QuadPart = offset;
  DWORD method = origin == 1 ? FILE_CURRENT : origin == 2 ? FILE_END : FILE_BEGIN;
  if (!SetFilePointerEx(h, d, &pos, method)) return -1;
  return pos.QuadPart;
}

int64_t TellFile(HANDLE h) { return SeekFile(h, 0, 1); }

// The folder of a path with its trailing backslash ("" when it has none).
static void PathFolder(const char *path, char *out, size_t size) {
  CopyText(out, size, path);
  char *cut = nullptr;
  for (char *p = out; *p; p++)
    if (*p == '\\' || *p == '/' || *p == ':') cut = p;
  // "C:\pics\a.tif" leaves "C:\pics\", "C:a.tif" leaves "C:", and a bare name leaves an empty
  // string.
  if (cut) cut[1] = 0; else out[0] = 0;
}

// With the setting at 1 the space is really reserved; otherwise free space is only compared with
// the need, and another writer may still use it up.
int PreallocateFile(const char *path, HANDLE h, int64_t size) {
  if (g_FileSavePreAlloc != 1) {
    char folder[MAX_PATH];
    PathFolder(path, folder, sizeof folder);
    ULARGE_INTEGER freeToCaller, total, totalFree;
    // An empty folder asks about the current directory's disk. If the query itself fails, saving
    // goes ahead instead of reporting a full disk.
    if (!GetDiskFreeSpaceExA(folder[0] ? folder : nullptr, &freeToCaller, &total, &totalFree)) return ZE_OK;
    // The file occupies whole clusters.
    DWORD spc = 0, bps = 0, fc = 0, tc = 0;
    uint64_t cluster = 4096;
    char root[4] = {path[0], ':', '\\', 0};
    if (path[0] && path[1] == ':' && GetDiskFreeSpaceA(root, &spc, &bps, &fc, &tc)) cluster = (uint64_t)spc * bps;
    if (!cluster) cluster = 1;
    // Rounds up to whole clusters: 10000 bytes with 4096-byte clusters need 3 clusters, 12288
    // bytes. A negative size counts as 0.
    uint64_t need = ((uint64_t)(size < 0 ? 0 : size) + cluster - 1) / cluster * cluster;
    return freeToCaller.QuadPart >= need ? ZE_OK : ZE_DISKFULL;
  }
  // Extend the file to its final size, then come back: the space is reserved
  // before any row is written.
  int64_t here = TellFile(h);
  if (here < 0) return SaveLastError(ZE_SYSTEM);
  if (size > 0) {
    uint8_t zero = 0;
    // The seek is relative to the current position: from 0 with size 1000 the zero byte lands at
    // offset 999, and SetEndOfFile then ends the file at 1000.
    if (SeekFile(h, size - 1, 1) < 0) return SaveLastError(ZE_SYSTEM);
    if (WriteFileBytes(h, &zero, 1) != 1) return SaveLastError(ZE_SYSTEM);
    if (!SetEndOfFile(h)) return SaveLastError(ZE_SYSTEM);
  }
  // Without this the caller's first write would start at the end of the reserved space.
  if (SeekFile(h, here, 0) < 0) return SaveLastError(ZE_SYSTEM);
  return ZE_OK;
}

int EscapePressed(HWND window) {
  TaskPausePoint();  // a paused task waits here, between rows, holding no lock
  MSG m;
  // Takes at most one key message per call, whichever key it is, and discards it. Only the release
  // of Escape counts; its key-down is removed with a result of 0, and a later call sees the
  // release.
  if (!PeekMessageA(&m, window, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) return 0;
  return m.message == WM_KEYUP && m.wParam == VK_ESCAPE;
}

// ---- Dialogs and windows ----

static int s_toolDisable, s_frameDisable;

// Changes only the style bit, without the WM_ENABLE message EnableWindow would send.
static void SetDisabledStyle(HWND w, bool disable) {
  if (!w || !IsWindow(w)) return;
  LONG_PTR style = GetWindowLongPtrA(w, GWL_STYLE);
  style = disable ? (style | WS_DISABLED) : (style & ~(LONG_PTR)WS_DISABLED);
  SetWindowLongPtrA(w, GWL_STYLE, style);
}

// Calls nest: two disables followed by two enables count 1, 2, 1, 0, and only the first and the
// last touch the windows. A closing inner dialog thus leaves them disabled for the outer one.
void EnableToolWindows(int enable) {
  bool act;
  if (!enable) {
    act = s_toolDisable++ == 0;
  } else {
    act = --s_toolDisable <= 0;
  }
  if (!act) return;
  for (HWND w : {g_tools.toolbox, g_tools.lassoBox, g_tools.brushToolbox, g_tools.taskManager, g_tools.layersPalette})
    SetDisabledStyle(w, !enable);
  // Brings the count back to 0 after a surplus enable had made it negative; otherwise the next
  // disable would not act.
  s_toolDisable = enable ? 0 : 1;
}

void EnableFrameWindow(int enable) {
  bool act;
  if (!enable) {
    act = s_frameDisable++ == 0;
  } else {
    act = --s_frameDisable <= 0;
  }
  if (!act) return;
  SetDisabledStyle(g_frame, !enable);
  s_frameDisable = enable ? 0 : 1;
}

// The template id doubles as the help context while the dialog runs. The former context is put
// back afterwards, so nested dialogs each return to their owner's.
INT_PTR RunDialogParam(HINSTANCE instance, UINT templateId, HWND owner, DLGPROC proc, LPARAM param) {
  UINT keep = g_helpContext;
  g_helpContext = templateId;
  EnableToolWindows(0);
  INT_PTR r = DialogBoxParamA(instance, MAKEINTRESOURCEA(templateId), owner, proc, param);
  EnableToolWindows(1);
  g_helpContext = keep;
  return r;
}

INT_PTR RunDialog(HINSTANCE instance, UINT templateId, HWND owner, DLGPROC proc) {
  return RunDialogParam(instance, templateId, owner, proc, 0);
}

INT_PTR RunPropertySheet(PROPSHEETHEADERA *header, UINT helpContext) {
  UINT keep = g_helpContext;
  g_helpContext = helpContext;
  EnableToolWindows(0);
  INT_PTR r = PropertySheetA(header);
  EnableToolWindows(1);
  g_helpContext = keep;
  return r;
}

void PlaceWindow(HWND window, RECT *rect) {
  int c = GetSystemMetrics(SM_CYCAPTION);
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  RECT &r = *rect;
  // Accepts the stored rectangle only if it is not empty and its caption stays within reach on the
  // primary screen. With a width of 1920 and a caption height of 23, left 1880 fails, as 1880 + 46
  // exceeds 1920.
  if (r.right - r.left >= 1 && r.bottom - r.top >= 1 && r.right - 2 * c > 0 && r.top + c > 0 && r.left + 2 * c < sw &&
      r.top + c < sh) {
    SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    return;
  }
  // Keeps the window's present size, centres it, and writes the result back so the caller's
  // rectangle matches the screen.
  RECT w;
  GetWindowRect(window, &w);
  int width = w.right - w.left, height = w.bottom - w.top;
  int x = (sw - width) / 2, y = (sh - height) / 2;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOREDRAW);
  r = RECT{x, y, x + width, y + height};
}

// Here rect holds left and top in pixels, but right and bottom hold the width and height in dialog
// units. Mode 1 stores the window's placement; any other mode applies it.
void PlaceDialogWindow(HWND window, RECT *rect, int mode) {
  LONG base = GetDialogBaseUnits();
  int bx = LOWORD(base) ? LOWORD(base) : 8, by = HIWORD(base) ? HIWORD(base) : 16;
  RECT w;
  GetWindowRect(window, &w);
  if (mode == 1) {
    rect->left = w.left;
    rect->top = w.top;
    // A dialog unit is a quarter of the base width and an eighth of the base height: 400 pixels at
    // base 8 store as 200, and 200 * 8 / 4 restores 400.
    rect->right = (w.right - w.left) * 4 / bx;
    rect->bottom = (w.bottom - w.top) * 8 / by;
    return;
  }
  int c = GetSystemMetrics(SM_CYCAPTION);
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  int width = rect->right * bx / 4, height = rect->bottom * by / 8;
  if (width >= 1 && height >= 1 && rect->left + 2 * c < sw && rect->top + c < sh) {
    SetWindowPos(window, nullptr, rect->left, rect->top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  // An empty size or an off-screen position ends here: the window keeps its size, is centred, and
  // rect is refilled in the same mixed units.
  width = w.right - w.left;
  height = w.bottom - w.top;
  int x = (sw - width) / 2, y = (sh - height) / 2;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
  rect->left = x;
  rect->top = y;
  rect->right = width * 4 / bx;
  rect->bottom = height * 8 / by;
}

// ---- System colours ----

enum { SYSCOLORS = 21 };
static HBRUSH s_sysBrush[SYSCOLORS];
static HPEN s_sysPen[SYSCOLORS];
static HPEN s_greyPen;
static bool s_sysColorsBuilt;

// Nulls each handle after deleting it, so it can run on every rebuild and again at exit.
static void FreeSysColorObjects() {
  for (int i = 0; i < SYSCOLORS; i++) {
    if (s_sysBrush[i]) DeleteObject(s_sysBrush[i]);
    if (s_sysPen[i]) DeleteObject(s_sysPen[i]);
    s_sysBrush[i] = nullptr;
    s_sysPen[i] = nullptr;
  }
  if (s_greyPen) DeleteObject(s_greyPen);
  s_greyPen = nullptr;
}

static BOOL CALLBACK SendSysColorChange(HWND w, LPARAM) {
  SendMessageA(w, WM_SYSCOLORCHANGE, 0, 0);
  return TRUE;
}

// The first call only builds the objects and registers their release at exit; later calls also
// notify the windows. Each rebuild deletes the old brushes and pens, so callers must fetch them
// anew and not keep them.
void BroadcastSysColorChange() {
  FreeSysColorObjects();
  for (int i = 0; i < SYSCOLORS; i++) {
    COLORREF c = GetSysColor(i);
    s_sysBrush[i] = CreateSolidBrush(c);
    s_sysPen[i] = CreatePen(PS_SOLID, 1, c);
  }
  s_greyPen = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  if (!s_sysColorsBuilt) {
    s_sysColorsBuilt = true;
    atexit(FreeSysColorObjects);
    return;
  }
  ZARAZUpdateSystemColors();
  const ToolWindows &t = g_tools;
  // Windows sends WM_SYSCOLORCHANGE to top-level windows only, so their child controls are told
  // here.
  for (HWND w : {g_frame, t.toolbox, t.lassoBox, t.brushPanel, t.fillsPanel, t.magicPanel, t.brushToolbox,
                 t.densitometer, t.transparencyPanel, t.nodeBox})
    if (w && IsWindow(w)) EnumChildWindows(w, SendSysColorChange, 0);
}

// The handle stays owned by this table and must not be deleted by the caller; an index outside the
// table gives null.
HBRUSH SysColorBrush(int index) { return index >= 0 && index < SYSCOLORS ? s_sysBrush[index] : nullptr; }
HPEN SysColorPen(int index) { return index >= 0 && index < SYSCOLORS ? s_sysPen[index] : nullptr; }
HPEN GreyPen() { return s_greyPen; }

int IsMutexBusy(HANDLE mutex) {
  // A zero wait takes the mutex if it is free, so it must be released at once; an abandoned one is
  // acquired too. The answer can be out of date on return, and a mutex the calling thread already
  // holds reads as not busy.
  DWORD r = WaitForSingleObject(mutex, 0);
  if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) {
    ReleaseMutex(mutex);
    return 0;
  }
  return r == WAIT_TIMEOUT ? 1 : 0;
}

// Looks only in modules already loaded; it neither loads one nor holds a reference to it.
FARPROC GetProcFromModule(const char *module, const char *procedure) {
  HMODULE m = GetModuleHandleA(module);
  return m ? GetProcAddress(m, procedure) : nullptr;
}

// ---- Debug trace ----

static HWND s_debugWindow, s_debugList;
static CritSec s_debugLock;  // the line buffer is shared by all threads

void DebugConnect() {
  HWND w = FindWindowA("ZAN Debug Class", "ZAN Debugging Window");
  HWND list = w ? GetWindow(w, GW_CHILD) : nullptr;
  if (!w || !list) return;
  s_debugWindow = w;
  s_debugList = list;
  DebugPrintf("Application %s started.", "ZADIRI");
}

void DebugDisconnect() {
  s_debugWindow = nullptr;
  s_debugList = nullptr;
}

void DebugPrintf(const char *format, ...) {
  Locked<CritSec> lock(s_debugLock);
  // The debug window may have closed since the last line; dropping the stale handles lets the
  // search below find a new one.
  if (s_debugWindow && !IsWindow(s_debugWindow)) DebugDisconnect();
  if (!s_debugWindow) {
    HWND w = FindWindowA("ZAN Debug Class", "ZAN Debugging Window");
    HWND list = w ? GetWindow(w, GW_CHILD) : nullptr;
    if (!w || !list) return;
    s_debugWindow = w;
    s_debugList = list;
  }
  static char line[1200];
  // Stays 0 if the window does not answer in time; otherwise its reply becomes the number that
  // starts the line.
  DWORD_PTR number = 0;
  // A hung debug window must not hang the program.
  SendMessageTimeoutA(s_debugWindow, 0x1400, 0, 0, SMTO_ABORTIFHUNG, 2000, &number);
  SYSTEMTIME t;
  GetSystemTime(&t);
  int n = FormatText(line, sizeof line, "%04ld [%02u:%02u] ", (long)number, t.wMinute, t.wSecond);
  va_list ap;
  va_start(ap, format);
  // Appends after the prefix, so prefix and message share the 1200 bytes and a long message is
  // cut.
  vsnprintf(line + n, sizeof line - n, format, ap);
  va_end(ap);
  DWORD_PTR r = 0;
  SendMessageTimeoutA(s_debugList, LB_ADDSTRING, 0, (LPARAM)line, SMTO_ABORTIFHUNG, 2000, &r);
  // A full list box is emptied and the line added again, so the newest line is kept at the cost of
  // the older ones.
  if ((LRESULT)r == LB_ERRSPACE) {
    SendMessageTimeoutA(s_debugList, LB_RESETCONTENT, 0, 0, SMTO_ABORTIFHUNG, 2000, &r);
    SendMessageTimeoutA(s_debugList, LB_ADDSTRING, 0, (LPARAM)line, SMTO_ABORTIFHUNG, 2000, &r);
  }
  // r is the index of the line just added; selecting it scrolls it into view.
  SendMessageTimeoutA(s_debugList, LB_SETCURSEL, r, 0, SMTO_ABORTIFHUNG, 2000, nullptr);
}
