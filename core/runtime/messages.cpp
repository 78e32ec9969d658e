// Texts and messages: string-table texts through the per-thread ring, message
// boxes (or the playing queue's log), error reports and the program's name.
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

enum { ERRORBOX_TEXT = 1072 };

// Cuts the text to size - 1 characters and always terminates it; null text gives an empty string.
// The two buffers must not overlap, since memcpy does the copying.
char *CopyText(char *out, size_t size, const char *text) {
  if (!out || size == 0) return out;
  if (!text) text = "";
  size_t n = strlen(text);
  if (n >= size) n = size - 1;
  memcpy(out, text, n);
  out[n] = 0;
  return out;
}

int FormatText(char *out, size_t size, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(out, size, format, ap);
  va_end(ap);
  if (n < 0 && size) out[0] = 0;
  // vsnprintf returns the length the full text would have had; this returns what was stored, so 20
  // characters into a 16-byte buffer give 15.
  return n < 0 ? 0 : (n >= (int)size ? (int)size - 1 : n);
}

// Hands out the thread's four buffers in turn, so a text from GetResString or ErrorText is
// overwritten by the fourth such call after it on the same thread. Copy whatever must live longer.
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

// For "Open: Opens a file", mode 1 gives "Open" and mode 2 "Opens a file". Without a colon, or in
// another mode, the whole text comes back, less its leading spaces. The result points into the
// ring and lives no longer than its buffer.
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

static char s_programName[256] = "ZAN";

void LoadProgramName() {
  // Loaded into a local buffer first, so a failed load leaves the current name in place.
  char name[256];
  if (LoadStringA(GetModuleHandleA(nullptr), IDS_PROGRAMNAME, name, sizeof name) > 0)
    CopyText(s_programName, sizeof s_programName, name);
}

const char *ProgramName() { return s_programName; }

// An OK-style box while the thread plays a queue with logging goes to the
// queue's log; with boxes suppressed nothing is shown.
static bool LogInsteadOfBox(UINT style, const char *text, const char *caption, int *result) {
  // The low four bits hold the button set. Boxes that ask a question are not logged, because their
  // answer has to come from somebody.
  if ((style & 0xF) != MB_OK || !QueuePlaying()) return false;
  QueueContext *q = TC().queue;
  QueueLog(q, 2, text, caption);
  // The error is logged and flagged even when the box is still shown; only QF_NOBOXES makes the
  // caller skip it.
  q->errorFlag = 1;
  if (q->flags & QF_NOBOXES) {
    *result = IDOK;
    return true;
  }
  return false;
}

static MessageSinkProc s_messageSink;

// One sink serves all threads; null brings the real boxes back.
void SetMessageSink(MessageSinkProc sink) { s_messageSink = sink; }

static thread_local HeldBoxes *t_heldBoxes;

// Only the outermost object on a thread collects. A nested one stays inactive, and its Release
// does nothing.
HeldBoxes::HeldBoxes() {
  if (t_heldBoxes) return;
  t_heldBoxes = this;
  active_ = true;
}

static int ShowBox(HWND owner, const char *caption, UINT style, const char *text);

void HeldBoxes::Release() {
  if (!active_) return;
  active_ = false;
  // Must be cleared before the loop below, or ShowBox would hand each box straight back to Keep
  // instead of showing it.
  t_heldBoxes = nullptr;
  std::vector<Box> boxes;
  boxes.swap(boxes_);
  for (const Box &b : boxes) ShowBox(b.owner, b.caption.c_str(), b.style, b.text.c_str());
}

// Returns 0 when the box was not kept, and ShowBox then goes on to show it; IDOK is nonzero, so it
// doubles as the sign of success. Only OK-style boxes can wait, as their answer is known
// beforehand.
int HeldBoxes::Keep(HWND owner, const char *caption, UINT style, const char *text) {
  HeldBoxes *held = t_heldBoxes;
  if (!held || (style & 0xF) != MB_OK) return 0;
  try {
    held->boxes_.push_back({owner, caption, text, style});
  } catch (const std::bad_alloc &) {
    return 0;
  }
  return IDOK;
}

// A count rather than a flag, so that nested scopes stay silent until the outermost one ends.
static thread_local int t_silentBoxes;

SilentBoxes::SilentBoxes() { t_silentBoxes++; }
SilentBoxes::~SilentBoxes() { t_silentBoxes--; }

// What a box says when nobody may see it: the answer that goes no further.
static int SilentAnswer(UINT style) {
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
  }
}

// The order of the tests matters: a silenced box never reaches the queue's log, a box the queue
// suppresses is not held, and a held box reaches the sink only on release.
static int ShowBox(HWND owner, const char *caption, UINT style, const char *text) {
  if (!caption || !*caption) caption = ProgramName();
  if (t_silentBoxes > 0) {
    DebugPrintf("not shown: %s: %s", caption, text);
    return SilentAnswer(style);
  }
  int result;
  if (LogInsteadOfBox(style, text, caption, &result)) return result;
  if (int held = HeldBoxes::Keep(owner, caption, style, text)) return held;
  if (s_messageSink) return s_messageSink(caption, style, text);
  // This form only counts the box as modal and leaves the tool windows alone; its destructor sets
  // the frame's enabled state again after the box closes.
  ModalScope modal;
  return MessageBoxA(ModalOwner(owner), text, caption, style);
}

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
  // Inserts are ignored because system texts may contain markers such as %1 and no arguments are
  // passed for them.
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                           MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), out, (DWORD)size, nullptr);
  if (n == 0) {
    FormatText(out, size, "System error %lu", (unsigned long)error);
    return;
  }
  while (n > 0 && (out[n - 1] == '\n' || out[n - 1] == '\r' || out[n - 1] == ' ')) out[--n] = 0;
}

// Result codes and the string-table texts ReportError shows for them.
static const struct {
  int code;
  UINT id;
} kErrorStrings[] = {
    {ZE_CANCELLED, IDS_ERR_CANCELLED}, {ZE_NOMEM, IDS_ERR_OUTOFMEMORY},      {ZE_UNSUPPORTED, IDS_ERR_UNKNOWNTYPE},
    {ZE_SPILLFULL, IDS_ERR_SPILLFULL}, {ZE_VMFULL, IDS_ERR_VIRTUALMEMORY},   {ZE_UNDOROW, IDS_ERR_UNDOROW},
    {ZE_UNDOFULL, IDS_ERR_UNDOFULL},   {ZE_CLIPFULL, IDS_ERR_CLIPSPILLFULL}, {ZE_TEMPBUF, IDS_ERR_TEMPBUFFER},
    {ZE_DISKFULL, IDS_ERR_DISKFULL},   {ZE_NODRIVER, IDS_ERR_NOFILEINFO},    {ZE_EOF, IDS_ERR_UNEXPECTEDEOF},
};

static UINT ErrorStringId(int code) {
  for (const auto &e : kErrorStrings)
    if (e.code == code) return e.id;
  return 0;
}

// Looks in the table first, then takes ZE_SYSTEM as the thread's saved Windows error, or errno
// when none is saved. Any other code is read as a Windows error number itself.
const char *ErrorText(int code) {
  char *b = NextRingBuffer();
  b[0] = 0;
  if (code == 0 || code == ZE_REPORTED) return b;
  if (UINT id = ErrorStringId(code)) {
    if (LoadStringA(GetModuleHandleA(nullptr), id, b, 255) <= 0) FormatText(b, 256, "Error %d", code);
  } else if (code == ZE_SYSTEM) {
    DWORD e = TC().lastError;
    if (e)
      SystemErrorText(e, b, 256);
    else
      CopyText(b, 256, strerror(errno));
  } else {
    SystemErrorText((DWORD)code, b, 256);
  }
  return b;
}

int ReportError(int code, const char *name) {
  if (code != 0 && code != ZE_REPORTED) {
    char text[ERRORBOX_TEXT];
    // Copied out of the ring because a box runs a message loop, and texts fetched on this thread
    // meanwhile could reuse the buffer.
    CopyText(text, sizeof text, ErrorText(code));
    UINT icon = code == ZE_CANCELLED ? MB_ICONEXCLAMATION : MB_ICONSTOP;
    ShowBox(g_frame, name, MB_OK | icon, text);
  }
  // Cleared even when nothing was shown, so that a later ZE_SYSTEM doesn't report this old error.
  TC().lastError = 0;
  return code;
}

// Call it straight after the failing call, before another Windows call can change the error. It
// returns the code unchanged, so it fits in a return statement.
int SaveLastError(int code) {
  TC().lastError = GetLastError();
  return code;
}

// The caption keeps only the name after the last slash: "core/a.cpp" and 12 give "File: 'a.cpp',
// Line: 12". The box shows the out-of-memory text, and ZE_NOMEM is returned.
int ReportAssertAt(const char *file, int line) {
  char caption[300];
  const char *base = file ? file : "";
  for (const char *p = base; *p; p++)
    if (*p == '/' || *p == '\\') base = p + 1;
  FormatText(caption, sizeof caption, "File: '%s', Line: %d", base, line);
  return ReportError(ZE_NOMEM, caption);
}
