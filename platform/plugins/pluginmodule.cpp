// A plug-in module inside the process that calls it: loading it, reading its
// descriptions from its resources, calling its entry point under the
// exception guard with the host callback suites, and unloading it. Shared by
// the program's in-process transport and the plug-in server program, so it
// needs nothing of the program but Win32 and the hooks its host sets.
#include "platform/plugins/pluginwire.h"
#include <cstdio>
#include <cstring>

// As a global this starts out zeroed: without a progress hook the reports are dropped, and frame
// is read anew at each plug-in call, so the host should set it before the first one.
PluginModuleHooks g_pluginHooks;

// ---- The exception guard
//
// mingw has no __try: a vectored handler sees the exception first, and when
// the faulting thread is inside RunGuarded it resumes that thread in
// GuardEscape, which jumps back to RunGuarded's saved point. Works the same
// on the 32-bit product and the 64-bit twin, and under wine.

namespace {

// One frame lives on the stack of each active RunGuarded, and previous links it to the enclosing
// one, so guarded calls can nest. code is volatile because the handler writes it behind the
// compiler's back, and it is read after the jump.
struct GuardFrame {
  void *jump[5];
  volatile int code;
  GuardFrame *previous;
};
// The handler is process-wide but runs on the thread that faulted. A null here tells it that this
// thread is outside any guarded call.
thread_local GuardFrame *t_guard;

int ExceptionCode(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return PLR_ACCESSVIOLATION;
    case EXCEPTION_FLT_DENORMAL_OPERAND: return PLR_FLTDENORMAL;
    case EXCEPTION_FLT_DIVIDE_BY_ZERO: return PLR_FLTDIVIDEBYZERO;
    case EXCEPTION_FLT_INEXACT_RESULT: return PLR_FLTINEXACT;
    case EXCEPTION_FLT_INVALID_OPERATION: return PLR_FLTINVALID;
    case EXCEPTION_FLT_OVERFLOW: return PLR_FLTOVERFLOW;
    case EXCEPTION_FLT_STACK_CHECK: return PLR_FLTSTACKCHECK;
    case EXCEPTION_FLT_UNDERFLOW: return PLR_FLTUNDERFLOW;
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return PLR_INTDIVIDEBYZERO;
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_ILLEGAL_INSTRUCTION: return PLR_UNKNOWN;
    default: return 0;  // not ours: breakpoints, C++ throws, stack overflow
  }
}

// It needs an address of its own to be resumed at, hence noinline. It runs as ordinary thread code
// after the handler has returned, and __builtin_longjmp accepts only 1 as its second argument.
__attribute__((noinline, noreturn)) void GuardEscape() { __builtin_longjmp(t_guard->jump, 1); }

LONG CALLBACK GuardHandler(EXCEPTION_POINTERS *e) {
  GuardFrame *g = t_guard;
  if (!g) return EXCEPTION_CONTINUE_SEARCH;
  const int code = ExceptionCode(e->ExceptionRecord->ExceptionCode);
  if (!code) return EXCEPTION_CONTINUE_SEARCH;
  // The code must be stored before the thread resumes, because RunGuarded returns it after the
  // jump.
  g->code = code;
  CONTEXT *c = e->ContextRecord;
  // Resume below the faulting frame, aligned as at a call.
#if defined(_WIN64)
  c->Rsp = ((c->Rsp - 512) & ~(DWORD64)15) - 8;
  // The thread wakes as if GuardEscape had just been called. No return address is pushed, and none
  // is needed because the function never returns.
  c->Rip = (DWORD64)(uintptr_t)&GuardEscape;
#else
  // Subtracting 4 imitates the return address a call pushes after 16-byte alignment. For example,
  // Esp 0x0012F8A4 less 512 is 0x0012F6A4, rounds down to 0x0012F6A0 and ends as 0x0012F69C.
  c->Esp = ((c->Esp - 512) & ~(DWORD)15) - 4;
  c->Eip = (DWORD)(uintptr_t)&GuardEscape;
#endif
  // Windows reloads the edited context and asks no further handler. Nothing is unwound, so
  // destructors and cleanup code in the frames being skipped do not run.
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

// Zero can only come from call itself, since each caught exception has a non-zero code. A call
// that returns non-zero values of its own cannot be told apart from a fault.
__attribute__((noinline)) int RunGuarded(int (*call)(void *), void *argument) {
  // The static initialiser registers the handler once, at the first guarded call. The argument 1
  // puts it ahead of the vectored handlers already registered.
  static PVOID handler = AddVectoredExceptionHandler(1, GuardHandler);
  (void)handler;
  GuardFrame frame = {};
  frame.previous = t_guard;
  // This yields 0 when the point is saved and 1 when GuardEscape jumps back. The second time, the
  // outer frame is restored first so that a later fault goes to the right guard.
  if (__builtin_setjmp(frame.jump)) {
    t_guard = frame.previous;
    return frame.code;
  }
  // The guard is armed only after the jump buffer is filled; in the other order a fault could jump
  // through an empty buffer.
  t_guard = &frame;
  const int result = call(argument);
  t_guard = frame.previous;
  return result;
}

// ---- Host callbacks

namespace {

// The progress callback has no window argument, so CallPluginModule leaves the window here for the
// duration of the entry call.
thread_local HWND t_progressWindow;
PIPlatformData s_platform;
LONG s_hostCounter;
intptr_t s_hostHeld;

PIBoolean HostAbort() { return 0; }
void HostProgress(int32_t done, int32_t total) {
  if (t_progressWindow && total > 0 && g_pluginHooks.progress) g_pluginHooks.progress(t_progressWindow, done, total);
}
// Keeps one word for plug-ins, each handing back the one before. Starting from nothing held,
// selector 1 with A stores A and answers count 1; then B stores B, returns A in data[1] and
// answers 2. Selector 2 with A in data[1] puts A back, clears data[1] and answers 1. data[2] is
// set to 1 when a request was carried out.
void HostProc(int16_t selector, intptr_t *data) {
  if (!data) return;
  if (selector == 1 && data[0]) {
    if (s_hostHeld) data[1] = s_hostHeld;
    s_hostHeld = data[0];
    data[2] = 1;
    // data[0] is both the input word and the answer, so it may be overwritten only after it has
    // been stored.
    data[0] = InterlockedIncrement(&s_hostCounter);
  } else if (selector == 2) {
    s_hostHeld = data[1];
    data[1] = 0;
    data[2] = 1;
    data[0] = InterlockedDecrement(&s_hostCounter);
  }
}
int32_t HostSpace() { return 0x7FFFFFF0; }
void HostProcessEvent(void *) {}
int16_t HostDisplayPixels(const void *, const void *, int32_t, int32_t, void *) { return 0; }

// A negative size is refused before the cast, which would turn it into a huge unsigned one. The id
// is a movable memory handle, not an address, so the plug-in must lock it to reach the zeroed
// bytes.
int16_t BufferAllocate(int32_t size, PIBufferID *id) {
  if (!id) return PI_MEMFULL;
  *id = size < 0 ? nullptr : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)size);
  return *id ? 0 : PI_MEMFULL;
}
void *BufferLock(PIBufferID id, PIBoolean) { return id ? GlobalLock((HGLOBAL)id) : nullptr; }
void BufferUnlock(PIBufferID id) {
  if (id) GlobalUnlock((HGLOBAL)id);
}
void BufferFree(PIBufferID id) {
  if (id) GlobalFree((HGLOBAL)id);
}
int32_t BufferSpace() { return 0x7FFFFFFF; }

PIHandle HandleNew(int32_t size) {
  return size < 0 ? nullptr : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)size);
}
void HandleDispose(PIHandle h) {
  if (h) GlobalFree((HGLOBAL)h);
}
// GlobalSize may report more than was asked for, because the system can round an allocation up.
int32_t HandleGetSize(PIHandle h) { return h ? (int32_t)GlobalSize((HGLOBAL)h) : 0; }
int16_t HandleSetSize(PIHandle h, int32_t size) {
  if (!h || size < 0) return PI_MEMFULL;
  // The plug-in has no way to learn of a new handle, so only an unchanged one counts as success.
  // If the call fails, the old block and its contents remain.
  return GlobalReAlloc((HGLOBAL)h, (SIZE_T)size, GMEM_MOVEABLE | GMEM_ZEROINIT) == h ? 0 : PI_MEMFULL;
}
void *HandleLock(PIHandle h, PIBoolean) { return h ? GlobalLock((HGLOBAL)h) : nullptr; }
void HandleUnlock(PIHandle h) {
  if (h) GlobalUnlock((HGLOBAL)h);
}

// Both suites are filled by position, so the order must follow the struct, and the second number
// must equal the count of functions after it.
PIBufferProcs s_bufferProcs = {2, 5, BufferAllocate, BufferLock, BufferUnlock, BufferFree, BufferSpace};
PIHandleProcs s_handleProcs = {1, 6, HandleNew, HandleDispose, HandleGetSize, HandleSetSize, HandleLock, HandleUnlock};

// A template because the records have these field names in common but at different offsets, with
// no shared base type.
template <typename R>
void FillCommon(R &r) {
  r.abortProc = HostAbort;
  r.progressProc = HostProgress;
  r.hostProc = HostProc;
  r.platformData = &s_platform;
  r.bufferProcs = &s_bufferProcs;
  r.processEvent = HostProcessEvent;
  r.displayPixels = HostDisplayPixels;
  r.handleProcs = &s_handleProcs;
}

// The addresses belong to the process that runs the module, so they are written before each entry
// call. The kind picks the union member; a wrong kind would put pointers at the wrong offsets.
void InitPluginCallbacks(PluginRequest *b) {
  s_platform.hwnd = (intptr_t)g_pluginHooks.frame;
  switch (b->record.kind) {
    case PLK_ACQUIRE:
      FillCommon(b->params.acquire);
      b->params.acquire.spaceProc = HostSpace;
      break;
    case PLK_EXPORT: FillCommon(b->params.exportRecord); break;
    case PLK_FILTER: FillCommon(b->params.filter); break;
    case PLK_FORMAT:
      FillCommon(b->params.format);
      b->params.format.hostNewHdl = HandleNew;
      b->params.format.hostDisposeHdl = HandleDispose;
      break;
    default: break;
  }
}

// ---- The in-process transport

struct Description {
  PluginRequest *block;
};

// One resource "#n" of a type as bytes, or null.
const uint8_t *ModuleResource(HMODULE module, const char *name, const char *type, DWORD *size) {
  // Windows reads a name such as "#3" as the integer identifier 3. The bytes belong to the module,
  // so they are not freed and must not be used after it is unloaded.
  HRSRC r = FindResourceA(module, name, type);
  HGLOBAL g = r ? LoadResource(module, r) : nullptr;
  *size = r ? SizeofResource(module, r) : 0;
  return g ? (const uint8_t *)LockResource(g) : nullptr;
}

// Copies a zero-ended text of at most room-1 characters out of limit bytes;
// the bytes it took, or -1 without an end.
int TakeText(const uint8_t *from, DWORD limit, char *to, size_t room) {
  for (DWORD i = 0; i < limit; i++)
    if (!from[i]) {
      // The copy may be cut to fit, but the return value counts the whole source text with its
      // zero: "Blur" gives 5, so the caller can step to what follows.
      snprintf(to, room, "%s", (const char *)from);
      return (int)i + 1;
    }
  return -1;
}

// Request 4: the next description (n) of the module.
int ReadDescription(void *argument) {
  PluginRequest *b = ((Description *)argument)->block;
  PluginRecord &p = b->record;
  // The number goes up before the lookup, so each request moves to the next description; from 0
  // the first one read is "#1".
  const int n = ++p.descriptionNumber;
  char name[16];
  snprintf(name, sizeof name, "#%d", n);
  // The position in this table becomes the plug-in's kind, so the order must match PLK_ACQUIRE,
  // PLK_FORMAT, PLK_EXPORT, PLK_FILTER.
  static const char *const kTypes[] = {"_8BAM", "_8BIF", "_8BEM", "_8BFM"};
  DWORD size = 0;
  const uint8_t *data = nullptr;
  int kind = 0;
  // The loop still counts up after a hit: a match at index 1 leaves kind at 2, which the decrement
  // below corrects. Without a match the function returns before that.
  for (; kind < 4 && !data; kind++) data = ModuleResource(p.module, name, kTypes[kind], &size);
  if (!data || size < 3) return PLR_NOMOREINFO;
  kind--;
  int16_t version;
  memcpy(&version, data, 2);
  if (version != 3 || TakeText(data + 2, size - 2, p.name, sizeof p.name) < 0) return PLR_NOMOREINFO;
  p.kind = (int16_t)kind;
  const uint8_t *info = ModuleResource(p.module, name, "PiMI", &size);
  if (!info || size < 3) return PLR_NOMOREINFO;
  memcpy(&version, info, 2);
  if (version != 3) return PLR_NOMOREINFO;
  const DWORD limit = size < 2046 ? size : 2046;
  const int taken = TakeText(info + 2, limit - 2, p.category, sizeof p.category);
  if (taken < 0) return PLR_NOMOREINFO;
  const uint8_t *rest = info + 2 + taken;
  // Bytes left after the version word and the category. With limit 40 and "Blur" taking 5, left is
  // 33, so at most 17 bytes of kind data can follow the 16 fixed ones.
  const DWORD left = limit - 2 - (DWORD)taken;
  p.kindPartSize = 0;
  if (left >= 16) {
    memcpy(p.description, rest, 8);
    memcpy(&p.kindPartSize, rest + 8, 2);
    memcpy(&p.descriptionWord, rest + 10, 2);
    memcpy(p.hostSig, rest + 12, 4);
    // The stored size is only a claim, so it is held to the bytes present, to the room in kindPart
    // and to zero or more. A claim of 300 with 100 bytes left becomes 84.
    int part = p.kindPartSize;
    if (part > (int)(left - 16)) part = (int)(left - 16);
    if (part > (int)sizeof p.kindPart) part = (int)sizeof p.kindPart;
    if (part < 0) part = 0;
    p.kindPartSize = (int16_t)part;
    memcpy(p.kindPart, rest + 16, (size_t)part);
  } else {
    memcpy(p.hostSig, "    ", 4);
  }
  // The filter's copy flag is reduced to 0 or 1, and a filter without kind data counts as 1.
  if (kind == PLK_FILTER) p.kindPart[0] = p.kindPartSize ? (p.kindPart[0] ? 1 : 0) : 1;
  snprintf(p.entryName, sizeof p.entryName, "ENTRYPOINT%d", n);
  // The export carries the same number as the resource. A description without its entry point ends
  // the listing, just like a missing resource.
  return GetProcAddress(p.module, p.entryName) ? PLR_OK : PLR_NOMOREINFO;
}

struct EntryCall {
  PIEntryProc entry;
  int16_t selector;
  void *record;
  intptr_t *data;
  int16_t result;
};
int CallEntry(void *argument) {
  EntryCall *c = (EntryCall *)argument;
  c->entry(c->selector, c->record, c->data, &c->result);
  // The plug-in's own status stays in result, so a non-zero answer from RunGuarded here can only
  // mean a caught exception.
  return 0;
}

}  // namespace

// A format plug-in's image file: read-only for reading and file information,
// read-write for the write phases.
static void OpenFormatFile(PluginRequest *b) {
  PIFormatRecord &f = b->params.format;
  const int s = b->selector;
  if (f.dataFork ||
      !(s == FMT_READPREPARE || s == FMT_OPTIONSPREPARE || s == FMT_ESTIMATEPREPARE || s == FMT_WRITEPREPARE))
    return;
  const bool reading = s == FMT_READPREPARE;
  // Only FMT_READPREPARE opens for shared reading; the other three prepare steps ask for write
  // access and share with nobody. OPEN_EXISTING means the file must already be there.
  HANDLE h = CreateFileA(b->path, reading ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE, reading ? FILE_SHARE_READ : 0,
                         nullptr, OPEN_EXISTING, reading ? FILE_ATTRIBUTE_NORMAL : FILE_FLAG_WRITE_THROUGH, nullptr);
  // The failure value is -1, not 0, and would pass for an open file; leaving dataFork at 0 lets
  // the next prepare step try again.
  if (h != INVALID_HANDLE_VALUE) f.dataFork = (intptr_t)h;
}

int CallPluginModule(PluginRequest *b) {
  if (!b) return PLR_NULLPOINTER;
  PluginRecord &p = b->record;
  switch (b->request) {
    case PRQ_LOAD:
      p.module = LoadLibraryA(p.path);
      if (!p.module) return PLR_LOADFAILED;
      // A module can be loaded before any entry name is known, in order to read its descriptions.
      // entryPoint is then null and PRQ_CALL answers PLR_NOENTRYPOINT.
      p.entryPoint = p.entryName[0] ? (PIEntryProc)(void *)GetProcAddress(p.module, p.entryName) : nullptr;
      return 0;
    case PRQ_UNLOAD:
      // The kind is tested first because params is a union: in another kind's record these bytes
      // hold something else and must not be closed as a handle.
      if (p.kind == PLK_FORMAT && b->params.format.dataFork) {
        CloseHandle((HANDLE)b->params.format.dataFork);
        b->params.format.dataFork = 0;
      }
      if (p.module) FreeLibrary(p.module);
      p.module = nullptr;
      p.entryPoint = nullptr;
      return 0;
    case PRQ_NEXTDESCRIPTION: {
      if (!p.module) return PLR_NOMOREINFO;
      Description d = {b};
      int rc = RunGuarded(ReadDescription, &d);
      // Any failure, a caught exception included, is reported as the end of the list.
      return rc ? PLR_NOMOREINFO : PLR_OK;
    }
    case PRQ_CALL: {
      if (!p.entryPoint) return PLR_NOENTRYPOINT;
      InitPluginCallbacks(b);
      EntryCall c = {p.entryPoint, (int16_t)b->selector, nullptr, &b->data, 0};
      if (b->selector == PI_ABOUT) {
        // The record's first word points at the platform data.
        b->params.about.platformData = &s_platform;
        c.record = &b->params;
      } else {
        c.record = &b->params;
        switch (p.kind) {
          case PLK_EXPORT: b->params.exportRecord.data = b->slotAddress[0]; break;
          case PLK_FILTER:
            b->params.filter.inData = b->slotAddress[0];
            b->params.filter.outData = b->slotAddress[1];
            b->params.filter.maskData = b->slotAddress[2];
            break;
          case PLK_FORMAT: OpenFormatFile(b); break;
          default: break;
        }
      }
      t_progressWindow = p.runWindow;
      int rc = RunGuarded(CallEntry, &c);
      // This also runs after a fault, because RunGuarded returns normally in that case.
      t_progressWindow = nullptr;
      if (rc) return rc;
      if (b->selector != PI_ABOUT) {
        // Acquire and format plug-ins choose their own buffer, so its address is picked up after
        // the call. A fault has already returned, leaving the slot as it was.
        if (p.kind == PLK_ACQUIRE) b->slotAddress[0] = (uint8_t *)b->params.acquire.data;
        if (p.kind == PLK_FORMAT) b->slotAddress[0] = (uint8_t *)b->params.format.data;
      }
      return c.result;
    }
    default: return PLR_UNKNOWNMESSAGE;
  }
}

int64_t DeliveredReach(const PIRect &rect, int loPlane, int hiPlane, int colBytes, int32_t rowBytes,
                       int32_t planeBytes) {
  // Rows may run either way, so a rectangle with top below bottom still counts; columns must run
  // from left to right.
  const int rows = rect.bottom > rect.top ? rect.bottom - rect.top : rect.top - rect.bottom;
  const int columns = rect.right - rect.left, planes = hiPlane - loPlane + 1;
  if (rows <= 0 || columns <= 0 || planes <= 0 || colBytes < 0 || rowBytes < 0 || planeBytes < 0) return 0;
  // Steps from the first byte to the last, plus one. Ten rows of 100 columns in planes 0 to 2,
  // with steps 300, 3 and 1, give 2700 + 297 + 2 + 1 = 3000. The 64-bit sum matters: 29999 row
  // steps of 100000 bytes already exceed 32 bits signed.
  return (int64_t)(rows - 1) * rowBytes + (int64_t)(columns - 1) * colBytes + (int64_t)(planes - 1) * planeBytes + 1;
}
