// Queue playback: the run copy and its task on a phantom window, the executor
// with its loop stack and result handling, the log, the error program, stop,
// and the list of running queues.
#include "queue/queue.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/commands/cmdstate.h"
#include "core/commands/command.h"
#include "core/memory/rowstore.h"
#include "core/memory/vimem.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/windows/imagewin.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "resource.h"
#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

namespace {

CritSec s_runningLock;
std::vector<QueueContext *> s_running;  // newest last

// What the executor keeps beside the run copy: the queue thread and the
// duplicate of the target's mutex it holds (valid after the window is gone).
struct RunExtra {
  UniqueHandle thread;
  UniqueHandle heldMutex;
  // Set by QueueStop from another thread, read by the executor before each
  // line: a posted Esc would be taken by the Esc polls of the command the
  // queue is running (a load, an effect) and cancel that command instead.
  volatile LONG stopRequested = 0;
};

RunExtra *Extra(QueueContext *q) { return (RunExtra *)q->runExtra; }

}  // namespace

HANDLE QueueThread(QueueContext *q) { return q && q->runExtra ? Extra(q)->thread.get() : nullptr; }

namespace {

void ReleaseTarget(QueueContext *q) {
  RunExtra *x = Extra(q);
  if (x && x->heldMutex) {
    ReleaseMutex(x->heldMutex.get());
    x->heldMutex.reset();
  }
}

void HoldTarget(QueueContext *q) {
  RunExtra *x = Extra(q);
  ImageRecord *r = q->target && IsWindow(q->target) ? WindowRecord(q->target) : nullptr;
  if (!x || !r || !r->Mutex) return;
  HANDLE dup = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), r->Mutex, GetCurrentProcess(), &dup, SYNCHRONIZE | MUTEX_MODIFY_STATE,
                       FALSE, 0))
    return;
  UniqueHandle held(dup);
  WaitForSingleObject(held.get(), INFINITE);
  x->heldMutex = std::move(held);
  // The image shows as held by the queue's thread (Edit Cancel then reaches it).
  r->TaskThreadId = GetCurrentThreadId();
}

// The target lets go of the queue's thread's mark (while its window lives).
void UnmarkTarget(QueueContext *q) {
  ImageRecord *r = q->target && IsWindow(q->target) ? WindowRecord(q->target) : nullptr;
  if (r && r->TaskThreadId == GetCurrentThreadId() && !r->TaskThread) r->TaskThreadId = 0;
}

// The message of a line error: the text, the offending text in quotes, and the line.
void LineError(QueueContext *q, UINT id, bool withLine) {
  const char *line = q->currentLine < q->lineCount ? q->lines[q->currentLine] : "";
  if (withLine)
    ErrorBox(nullptr, GetResString(IDS_QUEUE_ERROR), MB_OK | MB_ICONEXCLAMATION, "%s\n\"%s\"\nQueue Line:\n%.200s",
             GetResString(id), q->errorText, line);
  else
    ErrorBox(nullptr, GetResString(IDS_QUEUE_ERROR), MB_OK | MB_ICONEXCLAMATION, "%s\n\"%s\"", GetResString(id),
             q->errorText);
}

void RunErrorProgram(QueueContext *q) {
  if (!q->errorProgram[0]) return;
  UserProgram p = {};
  CopyText(p.program, sizeof p.program, q->errorProgram);
  CopyText(p.args, sizeof p.args, q->errorArgs[0] ? q->errorArgs : q->errorText);
  CopyText(p.path, sizeof p.path, q->errorPath);
  CopyText(p.flags, sizeof p.flags, q->errorFlags);
  ExecUserProgram(q->target, &p);
}

int64_t Clamp32(int64_t v) { return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v; }

// [LOOPEND] at the current line: true when play goes on after it.
void LoopEnd(QueueContext *q) {
  if (q->loopDepth < 0) {
    q->currentLine++;
    return;
  }
  q->flags |= QF_NEXTMATCH | QF_NEXTNUMBER | QF_NEXTLIST;
  QueueLoop &l = q->loops[q->loopDepth];
  l.lastLine = q->currentLine;
  int64_t next = (int64_t)l.counter + l.increment;
  bool done = l.increment >= 0 ? l.end <= next : l.end >= next;
  if (done || next != Clamp32(next)) {
    q->loopDepth--;
    q->currentLine++;
    return;
  }
  l.counter = (int32_t)next;
  q->currentLine = l.firstLine;
}

bool TargetGone(QueueContext *q) { return q->target && !IsWindow(q->target); }

void Forget(QueueContext *q) {
  if (TargetGone(q)) {
    // The window went with its record; its mutex goes with our duplicate.
    q->target = nullptr;
    ReleaseTarget(q);
  }
}

void Suspend(QueueContext *q);

}  // namespace

// ---- Running list

int IsQueueRunning() {
  Locked<CritSec> lock(s_runningLock);
  return !s_running.empty();
}

QueueContext *FindRunningQueue(uint32_t flag) {
  Locked<CritSec> lock(s_runningLock);
  for (auto it = s_running.rbegin(); it != s_running.rend(); ++it)
    if (!flag || ((*it)->flags & flag)) return *it;
  return nullptr;
}

bool IsQueueFilePlaying(const char *fullPath) {
  Locked<CritSec> lock(s_runningLock);
  for (const QueueContext *q : s_running)
    if (!lstrcmpiA(q->name, fullPath)) return true;
  return false;
}

int IsQueueSuspended() { return FindRunningQueue(QF_SUSPENDED) != nullptr; }

// ---- Log

int QueueLog(QueueContext *q, int count, ...) {
  if (!q || !(q->flags & QF_NOBOXES) || !q->logName[0]) return 0;
  char line[QUEUE_LINE_MAX + 1];
  int n = FormatText(line, sizeof line, "(%d) ", (int)q->currentLine);
  if (q->flags & QF_TIMESTAMP) {
    time_t now = time(nullptr);
    const char *t = ctime(&now);
    n += FormatText(line + n, sizeof line - n, "%.24s : ", t ? t : "");
  }
  n += FormatText(line + n, sizeof line - n, "\"");
  va_list ap;
  va_start(ap, count);
  for (int i = 0; i < count; i++) {
    const char *text = va_arg(ap, const char *);
    if (!text) continue;
    size_t need = strlen(text) + (i ? 1 : 0);
    if (n + need + 3 >= sizeof line) break;
    n += FormatText(line + n, sizeof line - n, "%s%s", i ? " " : "", text);
  }
  va_end(ap);
  FormatText(line + n, sizeof line - n, "\"\n");
  for (char *p = line; p[0] && p[1]; p++)
    if (*p == '\n' || *p == '\r') *p = ' ';
  FILE *f = fopen(q->logName, "at");
  if (!f) return QR_PROCESS;
  fputs(line, f);
  fclose(f);
  return 0;
}

int QueueOpenLog(QueueContext *q) {
  FILE *f = fopen(q->logName, "wt");
  if (!f) {
    SaveLastError(ZE_SYSTEM);
    char name[QUEUE_NAME];
    CopyText(name, sizeof name, q->logName);
    q->logName[0] = 0;
    q->flags &= ~(QF_NOBOXES | QF_LOGLINES | QF_TIMESTAMP);
    Beep(500, 125);
    ReportError(ZE_SYSTEM, name);
    return QR_PROCESS;
  }
  fclose(f);
  q->flags |= QF_NOBOXES;
  QueueLog(q, 1, q->logName);
  return 0;
}

// ---- Starting

namespace {

void FreeRun(QueueContext *q) {
  FreeQueueLines(q);
  delete Extra(q);
  free(q);
}

QueueContext *CopyRun(const QueueContext *from) {
  QueueContext *q = (QueueContext *)calloc(1, sizeof(QueueContext));
  if (!q) return nullptr;
  memcpy(q, from, sizeof *q);
  q->lines = nullptr;
  q->lineCount = q->lineCapacity = 0;
  q->runExtra = new (std::nothrow) RunExtra();
  if (!q->runExtra) {
    free(q);
    return nullptr;
  }
  for (int i = 0; i < from->lineCount; i++)
    if (AddQueueLine(q, from->lines[i], i, strlen(from->lines[i]))) {
      FreeRun(q);
      return nullptr;
    }
  return q;
}

// The active image window, when no task or queue holds its image.
HWND ActiveFreeImageWindow() {
  HWND active = GetActiveImageWindow();
  ImageRecord *r = WindowRecord(active);
  if (!r || !r->Mutex) return active;
  if (WaitForSingleObject(r->Mutex, 0) != WAIT_OBJECT_0) return nullptr;
  ReleaseMutex(r->Mutex);
  return active;
}

void PlayDone(TaskRecord *t) {
  QueueContext *q = (QueueContext *)t->Data;
  {
    Locked<CritSec> lock(s_runningLock);
    auto at = std::find(s_running.begin(), s_running.end(), q);
    if (at != s_running.end()) s_running.erase(at);
  }
  HWND show = q->target && IsWindow(q->target) ? q->target : ActiveFreeImageWindow();
  if (show) {
    InvalidateRect(show, nullptr, FALSE);
    // The brush or fill tool starts again on the active image as the queue
    // left it.
    ImageRecord *r = WindowRecord(show);
    if (r && r->Pane && (r->WindowState & WST_ACTIVEIMAGE)) {
      const int tool = ThreadOptions().words[OB_TOOL];
      if (tool == CMD_ToolsBrush)
        ToolEffectSetup(r->Pane, &g_brushStroke, 1);
      else if (tool == CMD_ToolsFills)
        FillState(r->Pane, 1);
    }
  }
  PlayWarningSound();
  HWND phantom = q->phantom;
  FreeRun(q);
  MemFree(t);
  if (phantom && IsWindow(phantom)) DestroyWindow(phantom);
  StatusPrintf(nullptr, "%s", "");
  StatusRefresh(nullptr);  // the queue pane says no queue plays any more
}

}  // namespace

int QueueExecute(TaskRecord *t);
void QueuePlayDone(TaskRecord *t) { PlayDone(t); }

int QueuePlay(HWND window, QueueContext *queue) {
  InitQueueLanguage();
  if (!queue) return 0;
  if (queue->flags & QF_TESTMODE) {
    // Inline: in the caller's thread, without dispatching.
    ThreadContext &tc = TC();
    OptionBlock *keep = tc.options;
    QueueContext *keepQueue = tc.queue;
    queue->target = window;
    SnapshotQueueOptions(1, queue);
    TaskRecord t = {};
    t.Data = queue;
    QueueExecute(&t);
    SnapshotOptions(0);
    tc.options = keep;
    tc.queue = keepQueue;
    return 0;
  }
  queue->flags &= ~QF_RECORDING;
  TaskRecord *t = (TaskRecord *)MemCalloc(1, sizeof(TaskRecord));
  QueueContext *run = t ? CopyRun(queue) : nullptr;
  HWND phantom = run ? CreatePhantomWindow(g_frame) : nullptr;
  if (!phantom) {
    if (run) FreeRun(run);
    MemFree(t);
    ReportError(ZE_NOMEM, nullptr);
    return ZE_REPORTED;
  }
  run->target = window;
  run->phantom = phantom;
  run->flags &= ~(QF_RECORDING | QF_PLAYING | QF_SHOWDIALOG | QF_SUSPENDED);
  ImageRecord *pr = WindowRecord(phantom);
  pr->QueuePlayback = run;
  {
    Locked<CritSec> lock(s_runningLock);
    s_running.push_back(run);
  }
  t->Worker = QueueExecute;
  t->Window = phantom;
  t->Image = pr;
  t->CommandId = CMD_EditQueuePlay;
  t->Data = run;
  t->Finish = QueuePlayDone;
  t->Flags = TF_NOCHANGED;
  const bool nested = QueuePlaying();  // a queue's command plays another in its own thread
  UniqueHandle h(StartTask(phantom, 0, 0, TaskThreadProc, t, 0, nullptr));
  if (!h && !nested) {
    // No thread: nothing plays, and nothing is left listed.
    {
      Locked<CritSec> lock(s_runningLock);
      s_running.erase(std::remove(s_running.begin(), s_running.end(), run), s_running.end());
    }
    FreeRun(run);
    MemFree(t);
    DestroyWindow(phantom);
    ReportError(ZE_NOMEM, nullptr);
    return ZE_REPORTED;
  }
  return 0;
}

// ---- Target

HWND SetQueueWindow(HWND window) {
  if (!QueuePlaying()) return nullptr;
  QueueContext *q = TC().queue;
  HWND previous = q->target;
  if (window == previous) return previous;
  if (!(q->flags & QF_TESTMODE)) {
    if (previous && IsWindow(previous))
      if (ImageRecord *r = WindowRecord(previous)) r->QueuePlayback = nullptr;
    UnmarkTarget(q);
    ReleaseTarget(q);
  }
  q->target = window;
  if (!(q->flags & QF_TESTMODE)) {
    HoldTarget(q);
    if (ImageRecord *r = window ? WindowRecord(window) : nullptr) r->QueuePlayback = q;
  }
  return previous;
}

// ---- Stop

int QueueStop(ImageRecord *record) {
  QueueContext *q = nullptr;
  if (record && record->QueuePlayback) q = record->QueuePlayback;
  if (!q) q = FindRunningQueue(0);
  if (!q) return 0;
  RunExtra *x = Extra(q);
  if (!x) return 0;
  // The current command completes; the executor stops before the next line.
  InterlockedExchange(&x->stopRequested, 1);
  return 1;
}

void QueueCloseAll() {
  std::vector<QueueContext *> running;
  {
    Locked<CritSec> lock(s_runningLock);
    running = s_running;
  }
  for (QueueContext *q : running)
    if (q->flags & QF_SUSPENDED) QueueSuspendResume(q, CMD_EditQueueCancel);
}

// ---- The executor

namespace {

// Handles one line's result; returns a result still to handle ([DIALOG]), or -1.
int Handle(HWND__ *&, QueueContext *q, int result, bool &stop) {
  const bool inlinePlay = q->flags & QF_TESTMODE;
  switch (result) {
    case QR_DISPATCH: {
      const QueueCommand *c = q->command;
      if (!inlinePlay && c && c->id && !(c->flags & QC_KEYWORD)) {
        if (!q->target && !(c->flags & QC_FRAME) && CommandNeedsImage(c->id)) {
          // No window to send it to (its picture was closed): the command
          // would be refused without a word.
          CopyText(q->errorText, sizeof q->errorText, c->token);
          LineError(q, IDS_QUEUE_NOIMAGE, true);
          return Handle(q->target, q, QR_PROCESS, stop);
        }
        if (c->flags & QC_FRAME)
          SendMessageA(g_frame, UM_POSTCOMMAND, (WPARAM)c->id, (LPARAM)q);
        else
          DoCommand(q->target, WM_COMMAND, (WPARAM)c->id, 0);
        Forget(q);
        if (q->errorFlag) return Handle(q->target, q, QR_PROCESS, stop);
        if (q->flags & QF_SHOWDIALOG) {
          stop = true;
          return -1;
        }
      }
      q->currentLine++;
      return -1;
    }
    case QR_DONE: q->currentLine++; return -1;
    case QR_RESTART:
      if (q->flags & QF_NEWSEARCH) CloseQueueFiles(q);
      q->currentLine++;
      return -1;
    case QR_LOOP: {
      if (q->loopDepth + 1 >= QUEUE_LOOPS) {
        const char *line = q->lines[q->currentLine];
        ErrorBox(nullptr, GetResString(IDS_QUEUE_ERROR), MB_OK | MB_ICONEXCLAMATION, "%s\nQueue Line:\n%s",
                 GetResString(IDS_QUEUE_NESTING), line);
        RunErrorProgram(q);
        stop = true;
        return -1;
      }
      QueueLoop &l = q->loops[++q->loopDepth];
      l.start = q->loopStart;
      l.times = q->loopTimes;
      l.increment = q->loopIncrement;
      // START + TIMES x INCR in 64 bits: the default TIMES would overflow 32.
      l.end = (int32_t)Clamp32((int64_t)q->loopStart + (int64_t)q->loopTimes * q->loopIncrement);
      l.counter = q->loopStart;
      l.firstLine = q->currentLine + 1;
      l.lastLine = q->lineCount - 1;
      q->currentLine++;
      return -1;
    }
    case QR_STOP:
      if (q->target && IsWindow(q->target)) StatusPrintf(q->target, "%s", "");
      stop = true;
      return -1;
    case QR_PROCESS:
      if ((q->flags & QF_STOPPROCESS) && !inlinePlay) stop = true;
      RunErrorProgram(q);
      q->currentLine++;
      return -1;
    case QR_UNKNOWN:
      LineError(q, IDS_QUEUE_UNKNOWNCOMMAND, false);
      if (q->flags & QF_STOPCOMMAND) stop = true;
      RunErrorProgram(q);
      q->currentLine++;
      return -1;
    case QR_SYNTAX:
    case QR_RANGE:
    case QR_MISSING: {
      UINT id = result == QR_SYNTAX ? IDS_QUEUE_SYNTAX : result == QR_RANGE ? IDS_QUEUE_RANGE : IDS_QUEUE_MISSINGVALUE;
      LineError(q, id, true);
      if (q->flags & (result == QR_RANGE ? QF_STOPRANGE : QF_STOPSYNTAX)) stop = true;
      RunErrorProgram(q);
      q->currentLine++;
      return -1;
    }
    case QR_LOOPEND: LoopEnd(q); return -1;
    case QR_LEAVELOOP: {
      if (q->loopDepth < 0) {
        // No loop to leave (an empty [LIST] outside a loop): parsing the
        // line again would give the same answer for ever.
        return Handle(q->target, q, QR_PROCESS, stop);
      }
      QueueLoop &l = q->loops[q->loopDepth];
      l.counter = (int32_t)Clamp32((int64_t)l.end - l.increment);
      q->currentLine = l.lastLine;
      LoopEnd(q);
      return -1;
    }
    case QR_DIALOG: {
      char *rest = q->parseCursor && q->parseCursor < q->paramEnd ? q->parseCursor : nullptr;
      while (rest && *rest == ' ') rest++;
      if (!rest || !*rest) {
        CopyText(q->errorText, sizeof q->errorText, GetResString(IDS_QUEUE_DIALOGLINE));
        return QR_SYNTAX;
      }
      q->flags |= QF_SHOWDIALOG;
      memmove(q->lineBuffer, rest, strlen(rest) + 1);
      return ParseQueueLine(q->target, q);
    }
    case QR_UPDATE:
      RestoreOptions(q->options);
      q->currentLine++;
      return -1;
    case QR_SUSPEND:
      if (!inlinePlay) {
        q->flags &= ~QF_SHOWDIALOG;
        Suspend(q);
        if (q->flags & QF_SHOWDIALOG) {
          stop = true;
          return -1;
        }
      }
      q->currentLine++;
      return -1;
  }
  q->currentLine++;
  return -1;
}

void Suspend(QueueContext *q) {
  if (q->suspendTime) {
    Sleep((DWORD)q->suspendTime);
    q->flags &= ~QF_SUSPENDED;
    return;
  }
  if (q->flags & QF_SUSPENDUPDATE) RestoreOptions(q->options);
  if (q->target && IsWindow(q->target))
    if (ImageRecord *r = WindowRecord(q->target)) r->QueuePlayback = nullptr;
  UnmarkTarget(q);
  ReleaseTarget(q);
  // The frame suspends this thread; the send returns on resume.
  SendMessageA(g_frame, UM_POSTCOMMAND, CMD_EditQueueSuspend, (LPARAM)q);
  q->target = GetActiveImageWindow();
  HoldTarget(q);
  if (q->flags & QF_SUSPENDUPDATE) CloneOptionBlock(q->options);
  if (q->target) NotifyImageChanged(q->target);
}

}  // namespace

int QueueExecute(TaskRecord *t) {
  QueueContext *q = (QueueContext *)t->Data;
  ThreadContext &tc = TC();
  QueueContext *keepQueue = tc.queue;
  const bool inlinePlay = q->flags & QF_TESTMODE;
  q->options = tc.options;
  tc.queue = q;
  HANDLE self = nullptr;
  if (!inlinePlay && Extra(q) &&
      DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, THREAD_SUSPEND_RESUME, FALSE,
                      0))
    Extra(q)->thread.reset(self);
  MSG m;
  PeekMessageA(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // Esc is posted to this thread
  q->flags |= QF_PLAYING | QF_STOPPROCESS | QF_STOPCOMMAND | QF_STOPSYNTAX | QF_STOPRANGE | QF_NEWSEARCH |
              QF_NEWNUMBER | QF_LISTREOPEN;
  q->flags &= ~(QF_RECORDING | QF_NEXTMATCH | QF_NEXTNUMBER | QF_NEXTLIST | QF_NOBOXES | QF_LOGLINES);
  q->search = nullptr;
  q->fileList = nullptr;
  q->listFile = nullptr;
  q->listName[0] = q->errorProgram[0] = q->logName[0] = 0;
  q->loopDepth = -1;
  q->currentLine = 0;
  if (!inlinePlay) {
    HoldTarget(q);
    if (q->target) NotifyImageChanged(q->target);
  }
  bool stop = false;
  int pending = -1;
  while (q->currentLine < q->lineCount) {
    if (stop) break;
    if (pending < 0 && ((Extra(q) && Extra(q)->stopRequested) || EscapePressed(nullptr))) break;
    Forget(q);
    ImageRecord *r = !inlinePlay && q->target ? WindowRecord(q->target) : nullptr;
    if (r) {
      r->QueuePlayback = q;
      // A load run inline let go of its own hold: the image stays the queue's.
      if (!r->TaskThreadId) r->TaskThreadId = GetCurrentThreadId();
    }
    q->errorFlag = 0;
    int result = pending;
    if (pending < 0) {
      const char *line = q->lines[q->currentLine];
      DebugPrintf("Queue line %d: %s", (int)q->currentLine, line);
      if (inlinePlay) QueueEditShowLine(q);
      if (q->flags & QF_LOGLINES) QueueLog(q, 1, line);
      size_t n = strlen(line);
      if (n > QUEUE_LINE_MAX) {
        // Cut, the rest would play as a command of its own.
        FormatText(q->errorText, sizeof q->errorText, "%.40s... (%u characters; 1024 at most)", line, (unsigned)n);
        result = QR_SYNTAX;
      } else {
        memcpy(q->lineBuffer, line, n + 1);
        result = ParseQueueLine(q->target, q);
      }
    }
    pending = Handle(q->target, q, result, stop);
    if (!inlinePlay && q->target && IsWindow(q->target))
      if (ImageRecord *tr = WindowRecord(q->target)) tr->QueuePlayback = nullptr;
    if (pending < 0) q->flags &= ~QF_SHOWDIALOG;
    if (pending < 0 && q->currentLine >= q->lineCount && !stop && q->loopDepth >= 0) {
      // An unclosed loop extends to the end of the queue.
      q->currentLine = q->lineCount - 1;
      LoopEnd(q);
    }
  }
  CloseQueueFiles(q);
  if (!inlinePlay) {
    Forget(q);
    UnmarkTarget(q);
    ReleaseTarget(q);
    if (q->target) NotifyImageChanged(q->target);
  }
  q->flags &= ~(QF_NOBOXES | QF_LOGLINES | QF_PLAYING);
  tc.queue = keepQueue;
  return 0;
}

// ---- Running programs

UserProgram g_userProgram;

int ExecUserProgram(HWND window, const UserProgram *p) {
  if (!p || !p->program[0]) return 0;
  if (strchr(p->flags, 'Q') &&
      ErrorBox(window, p->program, MB_OKCANCEL | MB_ICONQUESTION, "%s", GetResString(IDS_ASK_RUNPROGRAM)) != IDOK)
    return 0;
  // "M" and a number n: n KB of image memory taken and given back at once,
  // so that the program starts with the image memory purged that far.
  if (const char *m = strchr(p->flags, 'M')) {
    const long kb = strtol(m + 1, nullptr, 10);
    if (kb > 0) {
      size_t size = (size_t)kb * 1024;
      if (void *block = AllocImageBlocks(window, &size, nullptr, 0, VIM_GLOBALALT)) FreeVIMemory(block);
    }
  }
  // The program path in quotes: a folder with blanks would split it.
  char line[600];
  FormatText(line, sizeof line, "\"%s\" %s", p->program, p->args);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  DWORD flags = NORMAL_PRIORITY_CLASS | (strchr(p->flags, 'V') ? CREATE_SEPARATE_WOW_VDM : 0);
  if (!CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, flags, nullptr, p->path[0] ? p->path : nullptr, &si,
                      &pi)) {
    SaveLastError(ZE_SYSTEM);
    ReportError(ZE_SYSTEM, "EXEC:USER");
    return 0;
  }
  UniqueHandle process(pi.hProcess), thread(pi.hThread);
  if (strchr(p->flags, 'W')) WaitForSingleObject(process.get(), INFINITE);
  return 1;
}
