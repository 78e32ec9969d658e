// Runtime services every module calls: string-table texts, message boxes and
// error reports, the file-handle wrappers, dialog wrappers and placement, the
// system-colour objects, the mutex probe and the optional debug trace.
// All may be called from any thread; per-thread state lives in the ThreadContext.
#pragma once
#include "platform/win.h"
#include "platform/handles.h"  // the owners of handles, DCs and GDI objects, and the locks
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "core/runtime/results.h"

// Strings. The result lives in the calling thread's ring of four buffers.
const char *GetResString(UINT id);
const char *SplitCommandHelp(UINT id, int mode);
const char *ProgramName();
// Takes the program's name from the string table. Start-up calls it once,
// before any other thread runs; until then the built-in name stands.
void LoadProgramName();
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
// Holds back this thread's message boxes while it holds a lock that the
// interface thread needs to paint (a box that cannot be painted could not be
// answered): boxes that ask nothing (OK alone) are kept and shown in order
// when the hold is released or ends; a question is shown at once. A hold
// inside another changes nothing.
struct HeldBoxes {
  HeldBoxes();
  ~HeldBoxes() { Release(); }
  HeldBoxes(const HeldBoxes &) = delete;
  HeldBoxes &operator=(const HeldBoxes &) = delete;
  void Release();
  // Keeps a box for the thread's hold: IDOK, as its OK would answer; 0 when
  // the thread holds nothing back or the box asks something.
  static int Keep(HWND owner, const char *caption, UINT style, const char *text);

 private:
  struct Box {
    HWND owner;
    std::string caption, text;
    UINT style;
  };
  std::vector<Box> boxes_;
  bool active_ = false;
};
// Keeps this thread's message boxes off the screen while held, for work
// that must stay silent (a thumbnail of a file its reader refuses): each box
// goes to the debug trace and is answered as its Cancel, No or OK would
// answer it. Holds nest.
struct SilentBoxes {
  SilentBoxes();
  ~SilentBoxes();
  SilentBoxes(const SilentBoxes &) = delete;
  SilentBoxes &operator=(const SilentBoxes &) = delete;
};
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
// Whether Esc was released: a task's thread takes the first key message
// waiting for window (any of its windows when null), the user's thread only
// a release of Esc waiting first among the key releases.
int EscapePressed(HWND window);
// A paint that stops at a release of Esc may begin while the Esc whose press
// it shows (a text ended, a tool left) is still down: that key's release is
// no Esc pressed to stop it. held: EscapeDown() as the paint began; cleared
// by that release, which EscapeReleasedAfter takes and answers 0 for.
bool EscapeDown();
int EscapeReleasedAfter(bool *held);

// Dialogs and windows.
// The owner of every modal box, sheet and common dialog: the top-level window
// of the one asked for (the frame for an image window or its pane), or the
// frame when none is given. Owned by it, the box disables it and stays above it.
HWND ModalOwner(HWND asked);
// Held around every modal loop (any thread): while one is still up when
// another ends, the frame stays disabled and the waiting box comes forward.
// A dialog's scope (user-interface thread) also disables the tool windows
// and sets the help context for its run.
struct ModalScope {
  ModalScope();
  explicit ModalScope(UINT helpContext);
  ~ModalScope();
  ModalScope(const ModalScope &) = delete;
  ModalScope &operator=(const ModalScope &) = delete;

 private:
  bool dialog_ = false;
  UINT keepHelp_ = 0;
};
// Keeps the frame disabled while held (hold 1, released with 0), for work
// that may show windows of its own; a box up when the hold ends keeps it off.
void HoldFrameDisabled(int hold);
// Both run the box owned by ModalOwner (owner) (the sheet by ModalOwner of
// its hwndParent), with the tool windows disabled.
INT_PTR RunDialogParam(HINSTANCE instance, UINT templateId, HWND owner, DLGPROC proc, LPARAM param);
INT_PTR RunPropertySheet(PROPSHEETHEADERA *header, UINT helpContext);
// The Help button of the program's dialogs.
constexpr int kHelpButton = 6820;
// The closing buttons of an options dialog run by RunDialogParam, for its
// WM_COMMAND: OK ends it with 1 (the caller has taken its fields before),
// Cancel with 2, Help shows helpContext. True when id was one of them.
bool OptionsDialogButton(HWND dlg, int id, UINT helpContext);
void EnableToolWindows(int enable);
// The same nesting count for the frame window, around a popup tool window.
void EnableFrameWindow(int enable);
void PlaceWindow(HWND window, RECT *rect);
// A box that has no place of its own yet: centred over the frame (over the
// screen while there is none), kept whole on the screen.
void CentreOnFrame(HWND window);

// System services.
void BroadcastSysColorChange();
HBRUSH SysColorBrush(int index);  // 0..20
// Whether a thread holds the mutex now. The probe takes and gives the mutex
// back, so another thread probing at the same moment also reads "busy".
int IsMutexBusy(HANDLE mutex);
// Whether a thread keeps the mutex: held longer than any probe holds it. For
// commands that refuse an image a task holds, where a probe by the tool
// windows must not read as that task.
int IsMutexHeld(HANDLE mutex);
FARPROC GetProcFromModule(const char *module, const char *procedure);

// Debug trace to a "ZAN Debugging Window" when one runs.
void DebugConnect();
void DebugDisconnect();
void DebugPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
