// Runtime services every module calls: string-table texts, message boxes and
// error reports, the file-handle wrappers, dialog wrappers and placement, the
// system-colour objects, the mutex probe and the optional debug trace.
// All may be called from any thread; per-thread state lives in the ThreadContext.
#pragma once
#include "platform/win.h"
#include <cstdarg>
#include <cstdint>

#include "core/runtime/results.h"

// Strings. The result lives in the calling thread's ring of four buffers.
const char *GetResString(UINT id);
const char *SplitCommandHelp(UINT id, int mode);
const char *ProgramName();
// The program file's own version from its version block ("1.2.3" gives 1
// and 23); 1, or 0 with both 0 when there is none. ParseFileVersion is the
// splitting of the text.
int GetOwnFileVersion(int *major, int *minor);
int ParseFileVersion(const char *text, int *major, int *minor);

// Messages. Every text is formatted into a bounded buffer.
int ErrorBox(HWND owner, const char *caption, UINT style, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
int ErrorBoxV(HWND owner, const char *caption, UINT style, const char *format, va_list ap);
// Where message boxes go instead of the screen, for programs that run
// without a user (command-line tools): the sink's answer is the box's result.
// Null (the default) shows boxes.
typedef int (*MessageSinkProc)(const char *caption, UINT style, const char *text);
void SetMessageSink(MessageSinkProc sink);
int ReportError(int code, const char *name);
int SaveLastError(int code);
int ReportAssertAt(const char *file, int line);
#define ReportAssert() ReportAssertAt(__FILE__, __LINE__)
// The text ReportError would show for a code (for logs and tests); into the ring.
const char *ErrorText(int code);
// Bounded formatting: always terminates, never writes past size.
int FormatText(char *out, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));
// Bounded copy; returns out.
char *CopyText(char *out, size_t size, const char *text);

// Files: Windows handles in and out; failures leave GetLastError for SaveLastError.
enum : unsigned { ZF_WRONLY = 0x001, ZF_RDWR = 0x002, ZF_CREAT = 0x100, ZF_TRUNC = 0x200 };
enum : unsigned { ZS_DENYNONE_READ = 0x100, ZS_DENYNONE_WRITE = 0x080 };
HANDLE OpenFileHandle(const char *name, unsigned openFlags, unsigned shareFlags);
void CloseFileHandle(HANDLE h);
DWORD ReadFileBytes(HANDLE h, void *buffer, DWORD count);
DWORD WriteFileBytes(HANDLE h, const void *buffer, DWORD count);
int64_t SeekFile(HANDLE h, int64_t offset, int origin);
int64_t TellFile(HANDLE h);
// Makes sure the file can reach `size` bytes: checks the free space, or with
// FileSavePreAlloc extends the file to that size; the position is kept.
int PreallocateFile(const char *path, HANDLE h, int64_t size);

// Input.
int EscapePressed(HWND window);

// Dialogs and windows.
INT_PTR RunDialog(HINSTANCE instance, UINT templateId, HWND owner, DLGPROC proc);
INT_PTR RunDialogParam(HINSTANCE instance, UINT templateId, HWND owner, DLGPROC proc, LPARAM param);
INT_PTR RunPropertySheet(PROPSHEETHEADERA *header, UINT helpContext);
void EnableToolWindows(int enable);
void EnableFrameWindow(int enable);
void PlaceWindow(HWND window, RECT *rect);
void PlaceDialogWindow(HWND window, RECT *rect, int mode);

// System services.
void BroadcastSysColorChange();
HBRUSH SysColorBrush(int index);   // 0..20
HPEN SysColorPen(int index);       // 0..20
HPEN GreyPen();
int IsMutexBusy(HANDLE mutex);
FARPROC GetProcFromModule(const char *module, const char *procedure);

// Debug trace to a "ZAN Debugging Window" when one runs.
void DebugConnect();
void DebugDisconnect();
void DebugPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// RAII for handles and GDI objects; move-only so no handle is closed twice.
struct UniqueHandle {
  HANDLE h = nullptr;
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE v) : h(v == INVALID_HANDLE_VALUE ? nullptr : v) {}
  UniqueHandle(const UniqueHandle &) = delete;
  UniqueHandle &operator=(const UniqueHandle &) = delete;
  UniqueHandle(UniqueHandle &&o) noexcept : h(o.h) { o.h = nullptr; }
  UniqueHandle &operator=(UniqueHandle &&o) noexcept { if (this != &o) { reset(); h = o.h; o.h = nullptr; } return *this; }
  ~UniqueHandle() { reset(); }
  void reset(HANDLE v = nullptr) { if (h) CloseHandle(h); h = (v == INVALID_HANDLE_VALUE) ? nullptr : v; }
  HANDLE release() { HANDLE v = h; h = nullptr; return v; }
  explicit operator bool() const { return h != nullptr; }
  HANDLE get() const { return h; }
};

template <class T> struct GdiObject {
  T h = nullptr;
  GdiObject() = default;
  explicit GdiObject(T v) : h(v) {}
  GdiObject(const GdiObject &) = delete;
  GdiObject &operator=(const GdiObject &) = delete;
  GdiObject(GdiObject &&o) noexcept : h(o.h) { o.h = nullptr; }
  GdiObject &operator=(GdiObject &&o) noexcept { if (this != &o) { reset(); h = o.h; o.h = nullptr; } return *this; }
  ~GdiObject() { reset(); }
  void reset(T v = nullptr) { if (h) DeleteObject(h); h = v; }
  T get() const { return h; }
  explicit operator bool() const { return h != nullptr; }
};

// Selects an object into a DC and puts the previous one back.
struct SelectGuard {
  HDC dc; HGDIOBJ old;
  SelectGuard(HDC d, HGDIOBJ o) : dc(d), old(SelectObject(d, o)) {}
  SelectGuard(const SelectGuard &) = delete;
  SelectGuard &operator=(const SelectGuard &) = delete;
  ~SelectGuard() { if (old) SelectObject(dc, old); }
};

// A window DC, released with the window it came from.
struct WindowDC {
  HWND wnd; HDC dc;
  explicit WindowDC(HWND w) : wnd(w), dc(GetDC(w)) {}
  WindowDC(const WindowDC &) = delete;
  WindowDC &operator=(const WindowDC &) = delete;
  ~WindowDC() { if (dc) ReleaseDC(wnd, dc); }
  operator HDC() const { return dc; }
};

struct MemoryDC {
  HDC dc;
  explicit MemoryDC(HDC ref) : dc(CreateCompatibleDC(ref)) {}
  MemoryDC(const MemoryDC &) = delete;
  MemoryDC &operator=(const MemoryDC &) = delete;
  ~MemoryDC() { if (dc) DeleteDC(dc); }
  operator HDC() const { return dc; }
};

// A critical section with a scoped lock.
struct CritSec {
  CRITICAL_SECTION cs;
  CritSec() { InitializeCriticalSection(&cs); }
  ~CritSec() { DeleteCriticalSection(&cs); }
  CritSec(const CritSec &) = delete;
  CritSec &operator=(const CritSec &) = delete;
  void lock() { EnterCriticalSection(&cs); }
  void unlock() { LeaveCriticalSection(&cs); }
};
template <class L> struct Locked {
  L &l;
  explicit Locked(L &x) : l(x) { l.lock(); }
  ~Locked() { l.unlock(); }
  Locked(const Locked &) = delete;
  Locked &operator=(const Locked &) = delete;
};
