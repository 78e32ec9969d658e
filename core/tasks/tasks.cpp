// Background tasks: starting a task's thread (or running it inline while a
// queue plays in the caller's thread), the task thread's steps, band threads,
// priorities, and pausing, resuming and cancelling a running task.
#include "core/tasks/tasks.h"
#include "core/tasks/blockrun.h"
#include "core/app/app.h"
#include "core/settings/settings.h"
#include "core/memory/vimem.h"
#include "core/windows/imagewin.h"
#include "queue/queue.h"
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// A thread started by StartTask or StartLassoTask. The entry lives from the
// thread's creation to the end of its routine; it owns its two handles.
struct RunningTask {
  DWORD threadId = 0;
  UniqueHandle thread;          // for priorities
  ImageRecord *hold = nullptr;  // the record that shows this thread as its task (compared, never read here)
  HANDLE holdHandle = nullptr;  // the duplicate put into that record's TaskThread
  // A task thread launched on hold that has not yet taken its image's
  // mutex: the image is held from the launch, so a command taken meanwhile
  // does not find it free and then lose it to the task.
  bool takingImage = false;
  UniqueHandle resume;  // manual-reset event, signalled while not paused
  std::atomic<int> paused{0};
  bool queueReady = false;     // the thread has its message queue (Esc can be posted)
  bool cancelPending = false;  // a kill came before that
};

struct Launch {
  LPTHREAD_START_ROUTINE routine;
  void *record;
  RunningTask *entry;
};

CritSec s_tasksLock;  // the entries and the records' TaskThread fields
std::vector<RunningTask *> s_tasks;
thread_local RunningTask *t_self;

// The lParam of a released Esc key (repeat 1, previous state down, released).
constexpr LPARAM kEscapeUp = (LPARAM)0xC0010001u;

// The image whose record shows the calling queue thread as its holder.
bool IsQueueTarget(const ImageRecord *r) {
  QueueContext *q = TC().queue;
  return q && q->target && WindowRecord(q->target) == r;
}

RunningTask *FindTask(const ImageRecord *r) {
  DWORD id = r ? r->TaskThreadId : 0;
  if (!id) return nullptr;
  for (RunningTask *e : s_tasks)
    if (e->threadId == id) return e;
  return nullptr;
}

void CloseHandleRoutine(void *h) { CloseHandle((HANDLE)h); }

// The user-interface thread reads TaskThread to wait on a copy of it (close
// all): the handle is closed there, so it never goes while being copied.
void CloseOnUiThread(HANDLE h) {
  if (h) RunOnFrameThread(CloseHandleRoutine, h);
}

void SetSuspendedFlag(ImageRecord *r, bool on) {
  Locked<CritSec> lock(g_imageMemoryLock);
  if (on)
    r->WindowState |= WST_TASKSUSPENDED;
  else
    r->WindowState &= ~WST_TASKSUSPENDED;
}

void RefreshTaskManager() {
  if (g_tools.taskManager) PostMessageA(g_tools.taskManager, WM_TIMER, 100, 0);
}

// The record no longer shows the calling thread: its handle and id are
// cleared (when it is still ours; a later task may have taken its place) and
// our duplicate is closed.
void ReleaseHold(ImageRecord *r) {
  HANDLE close = nullptr;
  bool ours = false;
  {
    Locked<CritSec> lock(s_tasksLock);
    RunningTask *e = t_self;
    ours = r->TaskThreadId == GetCurrentThreadId();
    if (e && e->hold == r) {
      close = e->holdHandle;
      e->hold = nullptr;
      e->holdHandle = nullptr;
    } else if (ours) {
      close = r->TaskThread;  // a hold made outside StartTask
    }
    // A load run inline on a queue's thread ends with the image still the
    // queue's: the image keeps showing that thread, so Edit Cancel still
    // reaches the queue between the load and its next line.
    if (ours && IsQueueTarget(r)) {
      r->TaskThread = nullptr;
      ours = false;
    } else if (ours) {
      r->TaskThread = nullptr;
      r->TaskThreadId = 0;
    }
  }
  if (ours) SetSuspendedFlag(r, false);
  CloseOnUiThread(close);
}

DWORD WINAPI TaskThreadStart(void *param) {
  Launch launch = *(Launch *)param;
  delete (Launch *)param;
  RunningTask *e = launch.entry;
  // A thread has no message queue until it asks for one; Esc is posted to it.
  MSG m;
  PeekMessageA(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  {
    Locked<CritSec> lock(s_tasksLock);
    e->queueReady = true;
    if (e->cancelPending) PostThreadMessageA(GetCurrentThreadId(), WM_KEYUP, VK_ESCAPE, kEscapeUp);
  }
  t_self = e;
  DWORD result = launch.routine(launch.record);
  t_self = nullptr;
  HANDLE leftover = nullptr;
  {
    Locked<CritSec> lock(s_tasksLock);
    s_tasks.erase(std::remove(s_tasks.begin(), s_tasks.end(), e), s_tasks.end());
    leftover = e->holdHandle;  // a routine that never released its hold
  }
  CloseOnUiThread(leftover);
  delete e;
  return result;
}

// Makes the thread suspended, records it, and starts it: a task that ends at
// once still finds its handle and id in the record, to clear them.
HANDLE LaunchThread(ImageRecord *held, SIZE_T stackSize, LPTHREAD_START_ROUTINE routine, void *record,
                    DWORD creationFlags, DWORD *threadId, bool listed) {
  RunningTask *e = new (std::nothrow) RunningTask;
  Launch *launch = new (std::nothrow) Launch{routine, record, e};
  if (e) e->resume.reset(CreateEventA(nullptr, TRUE, TRUE, nullptr));
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  DWORD id = 0;
  HANDLE h = (e && launch && e->resume)
                 ? CreateThread(&sa, stackSize, TaskThreadStart, launch, creationFlags | CREATE_SUSPENDED, &id)
                 : nullptr;
  if (!h) {
    SaveLastError(0);
    delete launch;
    delete e;
    return nullptr;
  }
  DebugPrintf("Task thread %lu made", (unsigned long)id);
  HANDLE self = GetCurrentProcess();
  e->threadId = id;
  HANDLE own = nullptr;
  DuplicateHandle(self, h, self, &own, 0, FALSE, DUPLICATE_SAME_ACCESS);
  e->thread.reset(own);
  HANDLE holdHandle = nullptr;
  if (held) DuplicateHandle(self, h, self, &holdHandle, THREAD_ALL_ACCESS, TRUE, 0);
  {
    Locked<CritSec> lock(s_tasksLock);
    s_tasks.push_back(e);
    if (held && holdHandle) {
      e->hold = held;
      e->takingImage = routine == TaskThreadProc && held->Mutex;
      e->holdHandle = holdHandle;
      held->TaskThread = holdHandle;
      held->TaskThreadId = id;
    }
  }
  if (threadId) *threadId = id;
  if (listed && held && held->Pane) TaskListAdd(GetParent(held->Pane));
  SetTaskPriority(h, 0);
  if (!(creationFlags & CREATE_SUSPENDED)) ResumeThread(h);
  return h;
}

// The record StartTask marks as held: the task's image for the task thread
// routine, else the window's record.
ImageRecord *HeldRecord(HWND window, LPTHREAD_START_ROUTINE routine, void *record) {
  if (routine == TaskThreadProc) return record ? ((TaskRecord *)record)->Image : nullptr;
  return WindowRecord(window);
}

bool AllocTaskRows() {
  ThreadContext &tc = TC();
  size_t n = g_MaxImageWidth > 0 ? (size_t)g_MaxImageWidth * 5 : 0;
  tc.taskRow1 = n ? (uint8_t *)calloc(n, 1) : nullptr;
  tc.taskRow2 = n ? (uint8_t *)calloc(n, 1) : nullptr;
  if (tc.taskRow1 && tc.taskRow2) return true;
  free(tc.taskRow1);
  free(tc.taskRow2);
  tc.taskRow1 = tc.taskRow2 = nullptr;
  return false;
}

void FreeTaskRows() {
  ThreadContext &tc = TC();
  free(tc.taskRow1);
  free(tc.taskRow2);
  tc.taskRow1 = tc.taskRow2 = nullptr;
}

void PostToFrame(UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_frame) PostMessageA(g_frame, message, wParam, lParam);
}

// The window UM_IMAGECHANGED names: the task's window when it is an image
// window, else the image's pane.
HWND ChangedWindow(const TaskRecord *t) {
  if (WindowRecord(t->Window)) return t->Window;
  return t->Image && t->Image->Pane ? t->Image->Pane : t->Window;
}

void RunFinish(void *record) {
  TaskRecord *t = (TaskRecord *)record;
  t->Finish(t);
}

// Hands the record to its finish routine on the user-interface thread (at
// once when asked to during inline playback, or when there is no frame).
void FinishTask(TaskRecord *t, bool threaded, uintptr_t flags) {
  if (!t->Finish) {
    MemFree(t);
    return;
  }
  if (!threaded && (flags & TF_FINISHINLINE)) {
    t->Finish(t);
    return;
  }
  if (!g_frame || !PostMessageA(g_frame, UM_RUNONUITHREAD, (WPARAM)t, (LPARAM)(UiThreadRoutine)RunFinish)) t->Finish(t);
}

}  // namespace

// ---- Starting tasks ----

HANDLE StartTask(HWND window, intptr_t, SIZE_T stackSize, LPTHREAD_START_ROUTINE routine, void *record,
                 DWORD creationFlags, DWORD *threadId) {
  if (!routine) return nullptr;
  ImageRecord *held = HeldRecord(window, routine, record);
  if (QueuePlaying()) {
    // The image shows as held by the queue's thread while the task runs inline.
    QueueContext *q = TC().queue;
    ImageRecord *target = q->target ? WindowRecord(q->target) : nullptr;
    if (held && target && target != held) {
      Locked<CritSec> lock(s_tasksLock);
      held->TaskThread = target->TaskThread;
      held->TaskThreadId = target->TaskThreadId;
    }
    routine(record);
    return nullptr;
  }
  return LaunchThread(held, stackSize, routine, record, creationFlags, threadId, true);
}

HANDLE StartLassoTask(HWND window, intptr_t, SIZE_T stackSize, LPTHREAD_START_ROUTINE routine, void *record,
                      DWORD creationFlags, DWORD *threadId) {
  if (!routine) return nullptr;
  return LaunchThread(WindowRecord(window), stackSize, routine, record, creationFlags, threadId, false);
}

int StartTaskRecord(TaskRecord *t, const char *name) {
  UniqueHandle h(StartTask(t->Window, 0, 0, TaskThreadProc, t, 0, nullptr));
  if (h || QueuePlaying()) return ZE_OK;
  MemFree(t->Data);
  MemFree(t);
  ReportError(ZE_SYSTEM, name);
  return ZE_REPORTED;
}

TaskRecord *NewTaskRecord(HWND window, ImageRecord *r, TaskWorkerProc worker, TaskFinishProc finish, int command,
                          void *data, const char *name) {
  TaskRecord *t = (TaskRecord *)MemCalloc(1, sizeof(TaskRecord));
  if (!t) {
    MemFree(data);
    ReportError(ZE_NOMEM, name);
    return nullptr;
  }
  t->Worker = worker;
  t->Window = window;
  t->Image = r;
  t->CommandId = command;
  t->Data = data;
  t->Finish = finish;
  return t;
}

DWORD WINAPI TaskThreadProc(void *param) {
  TaskRecord *t = (TaskRecord *)param;
  if (!t) return 0;
  bool threaded = !QueuePlaying();
  ImageRecord *img = t->Image;
  uintptr_t flags = t->Flags;
  HWND changed = ChangedWindow(t);
  if (threaded) {
    bool options = SnapshotOptions(1) != 0;
    if (!options || !AllocTaskRows()) {
      // The task ends before it touches the image; its finish routine still
      // learns of it and frees the record.
      if (options) SnapshotOptions(0);
      ReportError(ZE_NOMEM, nullptr);
      if (img) {
        if (img->Pane) TaskListRemove(GetParent(img->Pane));
        ReleaseHold(img);
      }
      t->Result = ZE_REPORTED;
      FinishTask(t, true, flags);
      return 0;
    }
  }
  if (img && img->Mutex) WaitForSingleObject(img->Mutex, INFINITE);
  if (t_self) {
    Locked<CritSec> lock(s_tasksLock);
    t_self->takingImage = false;
  }
  if (!(flags & TF_NOCHANGED)) PostToFrame(UM_IMAGECHANGED, 0, (LPARAM)changed);

  int result = t->Worker ? t->Worker(t) : 0;
  t->Result = result;

  if (img) {
    if (threaded) {
      if (img->Pane) TaskListRemove(GetParent(img->Pane));
      ReleaseHold(img);
    } else if (!IsQueueTarget(img)) {
      Locked<CritSec> lock(s_tasksLock);
      img->TaskThread = nullptr;
      img->TaskThreadId = 0;
    }
    if (img->Mutex) ReleaseMutex(img->Mutex);
  }
  // From here on the image may be gone: only handles and copies are used.
  if (!(flags & (TF_NOCHANGED | TF_CHANGEDAFTERFINISH))) PostToFrame(UM_IMAGECHANGED, 0, (LPARAM)changed);
  FinishTask(t, threaded, flags);
  if ((flags & TF_CHANGEDAFTERFINISH) && !(flags & TF_NOCHANGED)) PostToFrame(UM_IMAGECHANGED, 0, (LPARAM)changed);
  if (threaded) {
    FreeTaskRows();
    SnapshotOptions(0);
  }
  return (DWORD)result;
}

DWORD WINAPI LassoTaskThreadProc(void *param) {
  TaskRecord *band = (TaskRecord *)param;
  if (!band) return 0;
  ImageRecord *own = WindowRecord(band->Window);  // the band's hidden window
  HANDLE mutex = own ? own->Mutex : nullptr;
  if (mutex) WaitForSingleObject(mutex, INFINITE);
  QueueContext *queue = band->Image ? band->Image->QueuePlayback : nullptr;
  bool options = (queue ? SnapshotQueueOptions(1, queue) : SnapshotOptions(1)) != 0;
  int result = 0;
  if (options && AllocTaskRows()) {
    band->Image = own;
    result = band->Worker ? band->Worker(band) : 0;
    band->Result = result;
    FreeTaskRows();
  } else {
    ReportError(ZE_NOMEM, nullptr);
    result = ZE_REPORTED;  // the band's rows were not applied: its master must not count it done
  }
  if (options) SnapshotOptions(0);
  if (own) ReleaseHold(own);
  MemFree(band);
  if (mutex) ReleaseMutex(mutex);
  return (DWORD)result;
}

// ---- Band workers ----

namespace {

struct BandWorker {
  HANDLE thread = nullptr;
  DWORD id = 0;
  HWND phantom = nullptr;  // made on the worker's thread; given to each run of bands
  HANDLE wake = nullptr;   // auto-reset: a job of blocks is open (set under the lock, while idle)
  UniqueHandle ready;      // the worker's message queue is made
  UniqueHandle done;       // manual reset: the worker has no band of the run left
};

// The worker's messages: a run (wParam the worker, lParam the run), the end.
constexpr UINT kRunBands = WM_APP + 0x3B0, kEndWorker = WM_APP + 0x3B1;
// An idle worker makes its window now, for bands about to come (it touches
// no record).
constexpr UINT kMakeWindow = WM_APP + 0x3B2;

CritSec s_bandLock;  // the idle workers and the counts
std::vector<BandWorker *> s_idleWorkers;
int s_workersMade, s_workersLive;
HANDLE s_readying;  // the thread readying workers for a paste (under s_bandLock)

// The workers kept: one fewer than the processors, at least one.
size_t WorkersKept() { return (size_t)std::max(1, ProcessorsAvailable() - 1); }

}  // namespace

int ProcessorsAvailable() {
  DWORD_PTR process = 0, system = 0;
  int n = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
    for (; process; process &= process - 1) n++;
  if (n == 0) {
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    n = (int)si.dwNumberOfProcessors;
  }
  return n > 0 ? n : 1;
}

int ProcessorsToUse() { return std::max(1, std::min<int>(g_ProcessorsInSystem, ProcessorsAvailable())); }

struct BandRun {
  std::vector<TaskRecord *> bands;
  std::atomic<int> next{0};
  std::atomic<int> failed{0};
  std::atomic<int> stopped{0};
  std::vector<BandWorker *> workers;
  std::vector<HANDLE> done;
};

namespace {

// The next band not yet taken, or null; a stopped run's bands are dropped.
TaskRecord *NextBand(BandRun *run, bool drop) {
  for (;;) {
    const int i = run->next.fetch_add(1);
    if (i >= (int)run->bands.size()) return nullptr;
    TaskRecord *band = run->bands[(size_t)i];
    if (!run->stopped.load() && !drop) return band;
    MemFree(band->Data);
    MemFree(band);
    run->failed++;
  }
}

// Takes the run's bands one after another until none is left.
void RunBands(BandRun *run, BandWorker *w) {
  ImageRecord *own = WindowRecord(w->phantom);
  for (;;) {
    TaskRecord *band = NextBand(run, !own);
    if (!band) return;
    band->Window = w->phantom;
    if (const ImageRecord *image = band->Image)
      own->Width = image->Width, own->Height = image->Height, own->PixelBytes = image->PixelBytes;
    if (LassoTaskThreadProc(band) != 0) run->failed++;
  }
}

DWORD WINAPI BandWorkerProc(void *param) {
  BandWorker *w = (BandWorker *)param;
  MSG m;
  PeekMessageA(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // its queue, for runs and Esc
  const HANDLE wake = w->wake;                               // the worker's own: closed as it ends
  SetEvent(w->ready.get());
  // Only a run's message may touch w: an idle worker's record is freed as
  // its end is posted.
  HWND phantom = nullptr;
  for (;;) {
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == kEndWorker && !m.hwnd) {
        if (phantom) DestroyWindow(phantom);
        CloseHandle(wake);
        return 0;
      }
      if (m.hwnd) {
        DispatchMessageA(&m);
      } else if (m.message == kMakeWindow) {
        if (!phantom) phantom = CreatePhantomWindow(HWND_MESSAGE);
      } else if (m.message == kRunBands) {
        BandWorker *self = (BandWorker *)m.wParam;
        // A worker that only joined jobs of blocks has no window yet. One
        // that cannot make it takes no band: the apply's own thread takes them.
        if (!phantom) phantom = CreatePhantomWindow(HWND_MESSAGE);
        self->phantom = phantom;
        if (phantom) RunBands((BandRun *)m.lParam, self);
        SetEvent(self->done.get());
      }
      // Anything else here, an Esc above all, came after the bands it was meant for.
    }
    // A job of blocks wakes the worker by its event, which costs less than a
    // message: a paint's blocks are short.
    if (MsgWaitForMultipleObjects(1, &wake, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0) JoinBlocks();
  }
}

void EndBandWorker(BandWorker *w, bool wait) {
  PostThreadMessageA(w->id, kEndWorker, 0, 0);
  // A worker ending the workers (a job's block at exit) does not wait for itself.
  if (wait && w->id != GetCurrentThreadId()) WaitForSingleObject(w->thread, 5000);
  CloseHandle(w->thread);
  delete w;
  Locked<CritSec> lock(s_bandLock);
  s_workersLive--;
}

// Up to n workers whose threads take messages (fewer when no more could be
// started). Their threads start together: under some systems each takes as
// long to start as a small band.
std::vector<BandWorker *> MakeBandWorkers(int n) {
  std::vector<BandWorker *> made;
  try {
    made.reserve((size_t)std::max(n, 0));
  } catch (const std::bad_alloc &) {
    return made;
  }
  for (int i = 0; i < n; i++) {
    BandWorker *w = new (std::nothrow) BandWorker;
    if (!w) break;
    w->ready.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    w->done.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    w->wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (w->ready && w->done && w->wake) w->thread = CreateThread(nullptr, 0, BandWorkerProc, w, 0, &w->id);
    if (!w->thread) {
      SaveLastError(0);
      if (w->wake) CloseHandle(w->wake);
      delete w;
      break;
    }
    made.push_back(w);
  }
  for (BandWorker *w : made) {
    WaitForSingleObject(w->ready.get(), INFINITE);
    DebugPrintf("Band worker %lu made", (unsigned long)w->id);
  }
  Locked<CritSec> lock(s_bandLock);
  s_workersMade += (int)made.size(), s_workersLive += (int)made.size();
  return made;
}

}  // namespace

BandRun *StartBandTasks(TaskRecord *const *bands, int count, int workers) {
  if (!bands || count <= 0) return nullptr;
  BandRun *run = new (std::nothrow) BandRun;
  if (!run) return nullptr;
  const int most = (int)WorkersKept();
  const int want = std::min(count, workers >= 1 ? std::min(workers, most) : most);
  try {
    run->bands.assign(bands, bands + count);
    run->workers.reserve((size_t)want);
    run->done.reserve((size_t)want);
  } catch (const std::bad_alloc &) {
    delete run;
    return nullptr;
  }
  {
    Locked<CritSec> lock(s_bandLock);
    while ((int)run->workers.size() < want && !s_idleWorkers.empty()) {
      run->workers.push_back(s_idleWorkers.back());
      s_idleWorkers.pop_back();
    }
  }
  // Those still wanted start together; each makes its window on its own
  // thread as its bands begin (ReadyBandWorkers makes both ahead).
  if ((int)run->workers.size() < want)
    for (BandWorker *w : MakeBandWorkers(want - (int)run->workers.size())) run->workers.push_back(w);
  std::vector<BandWorker *> started;
  for (BandWorker *w : run->workers) {
    SetTaskPriority(w->thread, 0);
    ResetEvent(w->done.get());
    if (PostThreadMessageA(w->id, kRunBands, (WPARAM)w, (LPARAM)run)) {
      started.push_back(w);
      run->done.push_back(w->done.get());
    } else {
      EndBandWorker(w, true);  // a worker that takes no message is of no more use
    }
  }
  run->workers.swap(started);
  if (run->workers.empty()) {
    delete run;
    return nullptr;
  }
  return run;
}

TaskRecord *TakeBandTask(BandRun *run) { return run ? NextBand(run, false) : nullptr; }

bool WaitBandTasks(BandRun *run, DWORD ms) {
  if (!run) return true;
  return WaitForMultipleObjects((DWORD)run->done.size(), run->done.data(), TRUE, ms) != WAIT_TIMEOUT;
}

void StopBandTasks(BandRun *run) {
  if (!run) return;
  run->stopped.store(1);
  for (BandWorker *w : run->workers) PostThreadMessageA(w->id, WM_KEYUP, VK_ESCAPE, kEscapeUp);
}

int EndBandTasks(BandRun *run) {
  if (!run) return 0;
  WaitForMultipleObjects((DWORD)run->done.size(), run->done.data(), TRUE, INFINITE);
  const int failed = run->failed.load();
  const size_t keep = WorkersKept();
  std::vector<BandWorker *> extra;
  {
    Locked<CritSec> lock(s_bandLock);
    for (BandWorker *w : run->workers)
      if (s_idleWorkers.size() < keep)
        s_idleWorkers.push_back(w);
      else
        extra.push_back(w);
  }
  for (BandWorker *w : extra) EndBandWorker(w, false);
  delete run;
  return failed;
}

int BandWorkersMade() {
  Locked<CritSec> lock(s_bandLock);
  return s_workersMade;
}

int LendBandWorkers(int most) {
  int lent = 0, make = 0;
  {
    Locked<CritSec> lock(s_bandLock);
    for (size_t i = s_idleWorkers.size(); i-- > 0 && lent < most; lent++) SetEvent(s_idleWorkers[i]->wake);
    make = std::min(most - lent, std::min(most, (int)WorkersKept()) - s_workersLive);
  }
  // The first job (a first paint before any apply) makes the workers, which
  // then serve applies and later jobs alike. Workers busy with an apply's
  // bands are not made again for a paint beside it: it runs on fewer.
  for (BandWorker *w : MakeBandWorkers(make)) {
    Locked<CritSec> lock(s_bandLock);
    s_idleWorkers.push_back(w);
    SetEvent(w->wake);
    lent++;
  }
  return lent;
}

namespace {

DWORD WINAPI ReadyWorkersProc(void *param) {
  const int count = (int)(intptr_t)param;
  int missing;
  {
    Locked<CritSec> lock(s_bandLock);
    missing = count - s_workersLive;
  }
  const std::vector<BandWorker *> made = MakeBandWorkers(missing);
  std::vector<BandWorker *> extra;
  {
    // An apply that began meanwhile may have made its own.
    Locked<CritSec> lock(s_bandLock);
    for (BandWorker *w : made)
      if (s_idleWorkers.size() < WorkersKept())
        s_idleWorkers.push_back(w);
      else
        extra.push_back(w);
    int windows = count;
    for (size_t i = s_idleWorkers.size(); i-- > 0 && windows-- > 0;)
      PostThreadMessageA(s_idleWorkers[i]->id, kMakeWindow, 0, 0);
  }
  for (BandWorker *w : extra) EndBandWorker(w, true);
  return 0;
}

}  // namespace

void ReadyBandWorkers(int processors) {
  const int count = std::min(processors - 1, (int)WorkersKept());
  if (count < 1) return;
  Locked<CritSec> lock(s_bandLock);
  // One readying at a time; a new one once the last has ended.
  if (s_readying && WaitForSingleObject(s_readying, 0) != WAIT_OBJECT_0) return;
  if (s_readying) CloseHandle(s_readying);
  s_readying = CreateThread(nullptr, 0, ReadyWorkersProc, (void *)(intptr_t)count, 0, nullptr);
}

void EndBandWorkers() {
  HANDLE readying;
  {
    Locked<CritSec> lock(s_bandLock);
    readying = s_readying;
    s_readying = nullptr;
  }
  if (readying) {
    WaitForSingleObject(readying, INFINITE);
    CloseHandle(readying);
  }
  std::vector<BandWorker *> idle;
  {
    Locked<CritSec> lock(s_bandLock);
    idle.swap(s_idleWorkers);
  }
  for (BandWorker *w : idle) EndBandWorker(w, true);
}

// ---- Priorities ----

int SetTaskPriority(HANDLE thread, int step) {
  if (!thread) return 0;
  int now = GetThreadPriority(thread);
  if (now == THREAD_PRIORITY_ERROR_RETURN) return 0;
  static const int ladder[] = {THREAD_PRIORITY_IDLE, THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_BELOW_NORMAL,
                               THREAD_PRIORITY_NORMAL};
  const int rungs = (int)(sizeof ladder / sizeof ladder[0]);
  int rung = -1;
  for (int i = 0; i < rungs; i++)
    if (ladder[i] == now) rung = i;
  int next = g_PriorityDefaultThread;
  if (step > 0 && rung >= 0)
    next = ladder[std::min(rung + 1, rungs - 1)];
  else if (step < 0 && rung >= 0)
    next = ladder[std::max(rung - 1, 0)];
  else if (step < 0 && now == THREAD_PRIORITY_ABOVE_NORMAL)
    next = THREAD_PRIORITY_NORMAL;
  SetThreadPriority(thread, next);
  RefreshTaskManager();
  return 1;
}

int TaskPriorityOf(ImageRecord *r) {
  Locked<CritSec> lock(s_tasksLock);
  RunningTask *e = FindTask(r);
  return e && e->thread ? GetThreadPriority(e->thread.get()) : THREAD_PRIORITY_ERROR_RETURN;
}

int StepTaskPriority(ImageRecord *r, int step) {
  Locked<CritSec> lock(s_tasksLock);
  RunningTask *e = FindTask(r);
  return e ? SetTaskPriority(e->thread.get(), step) : 0;
}

// ---- Pausing and cancelling ----

int SuspendTask(ImageRecord *r) {
  if (!r) return 0;
  {
    Locked<CritSec> lock(s_tasksLock);
    RunningTask *e = FindTask(r);
    if (!e || e->paused.load()) return 0;
    ResetEvent(e->resume.get());
    e->paused.store(1);
  }
  SetSuspendedFlag(r, true);
  RefreshTaskManager();
  return 1;
}

int ResumeTask(ImageRecord *r) {
  if (!r) return 0;
  {
    Locked<CritSec> lock(s_tasksLock);
    RunningTask *e = FindTask(r);
    if (!e || !e->paused.load()) return 0;
    e->paused.store(0);
    SetEvent(e->resume.get());
  }
  SetSuspendedFlag(r, false);
  RefreshTaskManager();
  return 1;
}

int KillTask(ImageRecord *r) {
  if (!r || !r->TaskThreadId) return 0;
  bool wasPaused = false;
  {
    Locked<CritSec> lock(s_tasksLock);
    RunningTask *e = FindTask(r);
    DWORD id = r->TaskThreadId;
    if (!e) {
      // A task running inline in a queue's thread.
      if (!id || !PostThreadMessageA(id, WM_KEYUP, VK_ESCAPE, kEscapeUp)) return 0;
    } else {
      // The Esc goes first, so a paused task sees it as soon as it wakes.
      if (e->queueReady)
        PostThreadMessageA(id, WM_KEYUP, VK_ESCAPE, kEscapeUp);
      else
        e->cancelPending = true;
      if (e->paused.load()) {
        wasPaused = true;
        e->paused.store(0);
        SetEvent(e->resume.get());
      }
    }
  }
  if (wasPaused) SetSuspendedFlag(r, false);
  RefreshTaskManager();
  return 1;
}

void TaskPausePoint() {
  RunningTask *e = t_self;
  if (!e || !e->paused.load()) return;
  // Never stop while holding a lock that other threads, the user interface
  // among them, wait for; the next poll comes soon enough.
  if (g_imageMemoryLock.heldHere() || g_optionsLock.heldHere() || g_dialogLock.heldHere()) return;
  for (;;) {
    HANDLE resume = e->resume.get();
    DWORD r = MsgWaitForMultipleObjects(1, &resume, FALSE, INFINITE, QS_SENDMESSAGE);
    if (r != WAIT_OBJECT_0 + 1) break;  // resumed (a failed wait goes on rather than hang)
    MSG m;
    PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);  // answers what was sent
  }
}

bool EscapePoll::operator()() {
  DWORD now = GetTickCount();
  if (polled_ && now - last_ < (DWORD)kEscapePollMs) return false;
  polled_ = true;
  last_ = now;
  MSG m;
  if (keepKeys_) return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
  // The user's thread takes no keys but an Esc (see EscapePressed): one look.
  if (OnFrameThread()) return EscapePressed(nullptr) != 0;
  bool escape = false;
  do {
    escape = EscapePressed(nullptr) != 0;
  } while (!escape && PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
  return escape;
}

// ---- Holds seen by close all ----

void ReleaseTaskHold(ImageRecord *r) {
  if (r) ReleaseHold(r);
}

// Copied under the lock that guards the clearing, so the handle cannot be
// closed between reading and copying it.
UniqueHandle CopyTaskThread(const ImageRecord *r) {
  HANDLE copy = nullptr;
  Locked<CritSec> lock(s_tasksLock);
  if (r && r->TaskThread &&
      !DuplicateHandle(GetCurrentProcess(), r->TaskThread, GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE, 0))
    copy = nullptr;
  return UniqueHandle(copy);
}

std::vector<UniqueHandle> CopyRunningTaskThreads() {
  std::vector<UniqueHandle> copies;
  Locked<CritSec> lock(s_tasksLock);
  for (RunningTask *e : s_tasks) {
    HANDLE copy = nullptr;
    if (e->thread &&
        DuplicateHandle(GetCurrentProcess(), e->thread.get(), GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE, 0))
      copies.emplace_back(copy);
  }
  return copies;
}

// ---- Busy images ----

bool ImageHeldByTask(const ImageRecord *r) {
  if (!r || !r->Mutex) return false;
  if (!OnFrameThread()) return IsMutexHeld(r->Mutex) != 0;
  {
    Locked<CritSec> lock(s_tasksLock);
    for (const RunningTask *e : s_tasks)
      if (e->hold == r && e->takingImage) return true;
  }
  return IsMutexBusy(r->Mutex) != 0;
}

bool ImageBusyForUser(const ImageRecord *r) { return r && !r->QueuePlayback && ImageHeldByTask(r); }

int IsAnyImageBusy(ImageRecord *except) {
  if (!g_mdiClient) return 0;
  for (HWND w = GetWindow(g_mdiClient, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    char cls[32];
    if (!GetClassNameA(w, cls, sizeof cls) || lstrcmpiA(cls, CHILDCLASS)) continue;
    ImageRecord *r = WindowRecord(w);
    if (r == except ? ImageBusyForUser(r) : ImageHeldByTask(r)) return 1;
  }
  return 0;
}
