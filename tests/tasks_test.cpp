// Background tasks over real row stores: the task thread's steps and the
// frame messages in order, tasks on one image taking turns and on two images
// running together, cancelling by Esc and killing, pausing only where no lock
// is held, inline running during queue playback, band threads, priorities and
// the busy-image test.
#include "core/windows/imagewin.h"
#include "queue/queue.h"
#include "tests/support/taskimages.h"
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <map>
#include <memory>

using namespace taskimages;

namespace {

// What a test's worker shares with the test.
struct Job {
  std::atomic<int> started{0}, rows{0}, ended{0};
  std::atomic<DWORD> thread{0};
  std::atomic<DWORD> heldId{0};  // the record's TaskThreadId as the worker saw it
  std::atomic<bool> heldHandle{false};
  HANDLE go = nullptr;     // a worker that waits for it
  Job *partner = nullptr;  // a worker that waits for its partner to start
  std::atomic<int> sawPartner{0};
  int result = 0;
  int finished = 0;  // set by the finish routine (user-interface thread)
  intptr_t finishedResult = 99;
  DWORD finishThread = 0;
  const char *name = "";
};

Job *JobOf(TaskRecord *t) { return (Job *)t->Data; }

int QuickWorker(TaskRecord *t) {
  Job *j = JobOf(t);
  j->thread = GetCurrentThreadId();
  j->heldId = t->Image ? t->Image->TaskThreadId : 0;
  j->heldHandle = t->Image && t->Image->TaskThread;
  j->started = 1;
  if (j->go) WaitForSingleObject(j->go, 10000);
  if (j->partner) {
    for (int i = 0; i < 500 && !j->partner->started; i++) Sleep(10);
    j->sawPartner = j->partner->started.load();
  }
  j->ended = 1;
  return j->result;
}

// Reads every row, inverting it into a buffer, and polls Esc between rows;
// the image is written only when all rows are done.
int RowWorker(TaskRecord *t) {
  Job *j = JobOf(t);
  ImageRecord *r = t->Image;
  j->thread = GetCurrentThreadId();
  j->started = 1;
  StatusBlock *s = r->Status;
  CopyText(s->message, sizeof s->message, "Working");
  s->total = r->Height;
  std::vector<uint8_t> out((size_t)r->Width * 4 * r->Height);
  for (int y = 0; y < r->Height; y++) {
    if (EscapePressed(nullptr)) return ReportError(ZE_CANCELLED, r->FileName);
    uint8_t *row = &out[(size_t)y * r->Width * 4];
    int rc = GetImageRows(t->Window, row, 0, r->Width - 1, y, GR_NOUNDO);
    if (rc) return ReportError(rc, r->FileName);
    for (int i = 0; i < r->Width * 4; i++) row[i] = (uint8_t)~row[i];
    j->rows++;
    s->done = y + 1;
    Sleep(15);
  }
  for (int y = 0; y < r->Height; y++) PutImageRows(t->Window, &out[(size_t)y * r->Width * 4], 0, r->Width - 1, y, 0);
  s->message[0] = 0;
  return 0;
}

void JobFinish(TaskRecord *t) {
  Job *j = JobOf(t);
  j->finished++;
  j->finishedResult = t->Result;
  j->finishThread = GetCurrentThreadId();
  Events().push_back(std::string("finish ") + j->name);
  MemFree(t);
}

bool WaitFinished(const Job &j, DWORD ms = ui::kWait) {
  return ui::WaitUntil([&] { return j.finished > 0; }, ms);
}

class Tasks : public ::testing::Test {
 protected:
  SpillSetup spill_{"tasks_spill"};
  std::deque<Image> images_;  // references stay valid as images are added
  Image &Add(int width, int height, const char *name = "test image") {
    images_.push_back(MakeImage(width, height, 0, name));
    return images_.back();
  }
  void SetUp() override {
    EnsureFrame();
    Events().clear();
  }
  void TearDown() override {
    ui::Pause(50);  // closes posted to this thread
    for (Image &im : images_) DestroyImage(im);
  }
};

}  // namespace

// ---- The task thread's steps ----

TEST_F(Tasks, FrameMessagesComeInTheOrderTheFlagsAsk) {
  struct Case {
    uintptr_t flags;
    std::vector<std::string> events;
  } cases[] = {
      {0, {"changed", "changed", "finish job"}},
      {TF_CHANGEDAFTERFINISH, {"changed", "finish job", "changed"}},
      {TF_NOCHANGED, {"finish job"}},
      {TF_NOCHANGED | TF_CHANGEDAFTERFINISH, {"finish job"}},
  };
  Image &im = Add(8, 8);
  for (const Case &c : cases) {
    Events().clear();
    Job job;
    job.name = "job";
    job.result = 7;
    Start(NewTask(QuickWorker, im, JobFinish, c.flags, &job));
    ASSERT_TRUE(WaitFinished(job)) << c.flags;
    ui::Pause(100);
    EXPECT_EQ(Events(), c.events) << "flags " << c.flags;
    EXPECT_EQ(job.finishedResult, 7);
    EXPECT_NE(job.thread.load(), GetCurrentThreadId()) << "the worker runs on a thread of its own";
    EXPECT_EQ(job.finishThread, GetCurrentThreadId()) << "the finish routine runs on the user-interface thread";
    EXPECT_EQ(job.heldId.load(), job.thread.load()) << "the record names the task's thread while it works";
    EXPECT_TRUE(job.heldHandle);
    EXPECT_EQ(im.r->TaskThread, nullptr);
    EXPECT_EQ(im.r->TaskThreadId, 0u);
    EXPECT_EQ(IsMutexBusy(im.r->Mutex), 0);
  }
}

namespace {
WNDPROC g_debugProc;
LRESULT CALLBACK SlowDebugProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == 0x1400) Sleep(400);  // the trace line of a new task thread takes its time
  return CallWindowProcA(g_debugProc, w, m, wp, lp);
}
}  // namespace

// The thread is made suspended and starts only once the record names it: a
// task that ends at once finds its handle and id there to clear, and the
// record never keeps a stale handle. The trace line written between making
// the thread and recording it is slowed down to give a running thread the
// time to end first.
TEST_F(Tasks, ARecordNeverKeepsTheHandleOfATaskThatEnded) {
  ui::DebugWindow trace;
  ASSERT_TRUE(trace.hwnd);
  g_debugProc = (WNDPROC)SetWindowLongPtrA(trace.hwnd, GWLP_WNDPROC, (LONG_PTR)SlowDebugProc);
  Image &im = Add(8, 8);
  for (int i = 0; i < 2; i++) {
    Job job;
    DWORD id = 0;
    HANDLE h = StartTask(im.child, 0, 0, TaskThreadProc, NewTask(QuickWorker, im, JobFinish, 0, &job), 0, &id);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0) << "the handle returned is the caller's own";
    CloseHandle(h);
    ASSERT_TRUE(WaitFinished(job));
    EXPECT_EQ(job.thread.load(), id);
    EXPECT_EQ(job.heldId.load(), id) << "the task ran before the record named it";
    EXPECT_EQ(im.r->TaskThread, nullptr) << "a stale handle stays in the record";
    EXPECT_EQ(im.r->TaskThreadId, 0u);
  }
  EXPECT_NE(trace.WaitLine("Task thread", 2000), "");
  SetWindowLongPtrA(trace.hwnd, GWLP_WNDPROC, (LONG_PTR)g_debugProc);
}

TEST_F(Tasks, TasksOnOneImageTakeTurnsAndOnTwoImagesRunTogether) {
  Image &a = Add(8, 8, "a");
  Image &b = Add(8, 8, "b");
  {
    Job first, second;
    first.name = "first";
    second.name = "second";
    first.go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD firstId = Start(NewTask(QuickWorker, a, JobFinish, TF_NOCHANGED, &first));
    ASSERT_TRUE(ui::WaitUntil([&] { return first.started > 0; }));
    DWORD secondId = Start(NewTask(QuickWorker, a, JobFinish, TF_NOCHANGED, &second));
    EXPECT_EQ(a.r->TaskThreadId, secondId) << "the record shows the task started last";
    ui::Pause(300);
    EXPECT_EQ(second.started, 0) << "the second task ran while the first held the image";
    EXPECT_EQ(IsMutexBusy(a.r->Mutex), 1);
    SetEvent(first.go);
    ASSERT_TRUE(WaitFinished(first) && WaitFinished(second));
    // Both finish; their order is not the turn order: the first task's thread
    // lets go of the image before it posts its finish, so the second, quick
    // one may post its own first.
    std::vector<std::string> events = Events();
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"finish first", "finish second"}));
    EXPECT_NE(firstId, secondId);
    EXPECT_EQ(a.r->TaskThread, nullptr);
    EXPECT_EQ(a.r->TaskThreadId, 0u);
    CloseHandle(first.go);
  }
  {
    Job onA, onB;
    onA.partner = &onB;
    onB.partner = &onA;
    Start(NewTask(QuickWorker, a, JobFinish, TF_NOCHANGED, &onA));
    Start(NewTask(QuickWorker, b, JobFinish, TF_NOCHANGED, &onB));
    ASSERT_TRUE(WaitFinished(onA, 15000) && WaitFinished(onB, 15000));
    EXPECT_TRUE(onA.sawPartner && onB.sawPartner) << "tasks on two images did not run at the same time";
  }
}

// ---- Cancelling, pausing, killing ----

TEST_F(Tasks, EscCancelsBetweenRowsAndLeavesTheImageAsItWas) {
  Image &im = Add(16, 60);
  std::vector<uint8_t> before = Pixels(im);
  Job job;
  DWORD id = Start(NewTask(RowWorker, im, JobFinish, 0, &job));
  ASSERT_TRUE(ui::WaitUntil([&] { return job.rows >= 3; }));
  // What the image window does with a key while a task holds its image.
  PostThreadMessageA(id, WM_KEYUP, VK_ESCAPE, (LPARAM)0xC0010001u);
  EXPECT_EQ(AnswerTaskBox(), "Cancelled By User");
  ASSERT_TRUE(WaitFinished(job));
  EXPECT_EQ(job.finishedResult, ZE_CANCELLED);
  EXPECT_LT(job.rows, im.height);
  EXPECT_EQ(Pixels(im), before);
}

TEST_F(Tasks, APausedTaskStopsBetweenRowsAndCanBeResumedOrKilled) {
  Image &im = Add(16, 400);
  Job job;
  Start(NewTask(RowWorker, im, JobFinish, 0, &job));
  ASSERT_TRUE(ui::WaitUntil([&] { return job.rows >= 2; }));
  EXPECT_EQ(SuspendTask(im.r), 1);
  EXPECT_EQ(SuspendTask(im.r), 0) << "already paused";
  EXPECT_TRUE(im.r->WindowState & WST_TASKSUSPENDED);
  ui::Pause(100);
  int held = job.rows;
  ui::Pause(400);
  EXPECT_EQ(job.rows, held) << "a paused task went on working";
  EXPECT_EQ(ResumeTask(im.r), 1);
  EXPECT_FALSE(im.r->WindowState & WST_TASKSUSPENDED);
  ASSERT_TRUE(ui::WaitUntil([&] { return job.rows > held + 2; }));
  EXPECT_EQ(SuspendTask(im.r), 1);
  ui::Pause(100);
  EXPECT_EQ(KillTask(im.r), 1);
  EXPECT_EQ(AnswerTaskBox(), "Cancelled By User");
  ASSERT_TRUE(WaitFinished(job));
  EXPECT_EQ(job.finishedResult, ZE_CANCELLED);
  EXPECT_FALSE(im.r->WindowState & WST_TASKSUSPENDED);
  EXPECT_EQ(im.r->TaskThreadId, 0u);
}

namespace {
// Where a worker spends nearly all its time, as a task paging rows, copying
// options or allocating does; each kind is also what the probe below does
// from another thread.
enum class Inside { ImageMemoryLock, OptionsLock, Heap };

void Touch(Inside where) {
  switch (where) {
    case Inside::ImageMemoryLock: {
      Locked<CritSec> lock(g_imageMemoryLock);
      break;
    }
    case Inside::OptionsLock: {
      Locked<CritSec> lock(g_optionsLock);
      break;
    }
    case Inside::Heap: free(malloc(1000)); break;
  }
}

Inside g_inside;

// Spends about 3 ms per row inside the lock (or allocating) and polls Esc
// between its rows.
int LockHeavyWorker(TaskRecord *t) {
  Job *j = JobOf(t);
  j->started = 1;
  for (;;) {
    DWORD start = GetTickCount();
    if (g_inside == Inside::Heap) {
      unsigned n = 1;
      while (GetTickCount() - start < 3) {
        n = n * 1103515245u + 12345u;
        free(malloc(16 + (n >> 20) % 8000));
      }
    } else {
      Locked<CritSec> lock(g_inside == Inside::OptionsLock ? g_optionsLock : g_imageMemoryLock);
      volatile unsigned spin = 0;
      while (GetTickCount() - start < 3) spin = spin + 1;
    }
    j->rows++;
    if (EscapePressed(nullptr)) return ZE_CANCELLED;
  }
}

// True when another thread can take what the worker uses within two
// seconds. The probe runs on a thread of its own so that a stuck one cannot
// stop the test: it gets through once the task goes on.
bool OthersGetThrough(Inside where) {
  HANDLE probe = CreateThread(
      nullptr, 0,
      [](void *p) -> DWORD {
        Touch((Inside)(intptr_t)p);
        return 0;
      },
      (void *)(intptr_t)where, 0, nullptr);
  if (!probe) return false;
  bool through = WaitForSingleObject(probe, 2000) == WAIT_OBJECT_0;
  CloseHandle(probe);
  return through;
}
}  // namespace

// Stopping a thread wherever it is (SuspendThread) catches it inside a lock
// or the heap nearly every time and freezes whoever needs it next, the user
// interface among them; holding the image-memory lock while suspending only
// spares that one lock.
TEST_F(Tasks, APausedTaskHoldsNoLockTheUserInterfaceNeeds) {
  const struct {
    Inside where;
    const char *name;
  } cases[] = {{Inside::ImageMemoryLock, "the image-memory lock"},
               {Inside::OptionsLock, "the options lock"},
               {Inside::Heap, "the heap"}};
  Image &im = Add(8, 8);
  for (const auto &c : cases) {
    g_inside = c.where;
    Job job;
    Start(NewTask(LockHeavyWorker, im, JobFinish, TF_NOCHANGED, &job));
    ASSERT_TRUE(ui::WaitUntil([&] { return job.rows > 5; }));
    for (int cycle = 0; cycle < 5; cycle++) {
      ASSERT_EQ(SuspendTask(im.r), 1);
      int seen = -1;
      ASSERT_TRUE(ui::WaitUntil(
          [&] {
            int now = job.rows;
            bool still = now == seen;
            seen = now;
            return still;
          },
          5000, 100));
      EXPECT_TRUE(OthersGetThrough(c.where)) << "the paused task holds " << c.name << " (cycle " << cycle << ")";
      ASSERT_EQ(ResumeTask(im.r), 1);
      int resumedAt = job.rows;
      ASSERT_TRUE(ui::WaitUntil([&] { return job.rows > resumedAt + 3; }));
    }
    KillTask(im.r);
    ASSERT_TRUE(WaitFinished(job));
    EXPECT_EQ(job.finishedResult, ZE_CANCELLED);
    ASSERT_TRUE(ui::WaitUntil([&] { return IsMutexBusy(im.r->Mutex) == 0; }));
  }
}

// A task that has not run yet has no message queue to post to: a kill, or
// the user's Esc on its window, is kept for it.
TEST_F(Tasks, AKillBeforeTheThreadRunsIsNotLost) {
  for (bool key : {false, true}) {
    SCOPED_TRACE(key ? "Esc on the window" : "KillTask");
    Image &im = Add(16, 40);
    Job job;
    DWORD id = 0;
    HANDLE h =
        StartTask(im.child, 0, 0, TaskThreadProc, NewTask(RowWorker, im, JobFinish, 0, &job), CREATE_SUSPENDED, &id);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(im.r->TaskThreadId, id);
    if (key)
      ImageChildWndProc(im.child, WM_KEYUP, VK_ESCAPE, (LPARAM)0xC0010001u);  // the program's image window
    else
      EXPECT_EQ(KillTask(im.r), 1);
    ResumeThread(h);
    CloseHandle(h);
    EXPECT_EQ(AnswerTaskBox(), "Cancelled By User");
    ASSERT_TRUE(WaitFinished(job));
    EXPECT_EQ(job.rows, 0);
  }
}

// From its launch, before its thread has run to take the mutex: a command
// that found the image free then would be lost to the task a moment later.
TEST_F(Tasks, AnImageIsHeldFromItsTasksLaunch) {
  Image &im = Add(16, 40);
  Job job;
  HANDLE h =
      StartTask(im.child, 0, 0, TaskThreadProc, NewTask(RowWorker, im, JobFinish, 0, &job), CREATE_SUSPENDED, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(IsMutexBusy(im.r->Mutex), 0);
  EXPECT_TRUE(ImageHeldByTask(im.r));
  ResumeThread(h);
  CloseHandle(h);
  ASSERT_TRUE(WaitFinished(job));
  EXPECT_TRUE(ui::WaitUntil([&] { return !ImageHeldByTask(im.r); }));
}

// ---- Inline during queue playback, failures ----

TEST_F(Tasks, WhileAQueuePlaysInTheCallingThreadTasksRunInline) {
  Image &target = Add(8, 8, "target");
  Image &other = Add(8, 8, "other");
  QueueContext queue = {};
  queue.flags = QF_PLAYING;
  queue.target = target.child;
  target.r->TaskThreadId = GetCurrentThreadId();  // the queue's thread holds its target
  QueueContext *saved = TC().queue;
  TC().queue = &queue;
  for (uintptr_t flags : {(uintptr_t)0, (uintptr_t)TF_FINISHINLINE}) {
    Job job;
    EXPECT_TRUE(QueuePlaying());
    EXPECT_EQ(
        StartTask(other.child, 0, 0, TaskThreadProc, NewTask(QuickWorker, other, JobFinish, flags, &job), 0, nullptr),
        nullptr);
    EXPECT_EQ(job.thread.load(), GetCurrentThreadId());
    EXPECT_EQ(job.heldId.load(), GetCurrentThreadId()) << "the image shows the queue's thread as its holder";
    EXPECT_EQ(job.finished, flags ? 1 : 0) << "flag 0x4 finishes at once";
    EXPECT_EQ(other.r->TaskThreadId, 0u);
    EXPECT_EQ(target.r->TaskThreadId, GetCurrentThreadId()) << "the queue still holds its target";
    ASSERT_TRUE(WaitFinished(job));
  }
  TC().queue = saved;
  target.r->TaskThreadId = 0;
}

TEST_F(Tasks, ATaskThatCannotGetItsRowBuffersEndsWithoutTouchingTheImage) {
  Image &im = Add(8, 8);
  g_MaxImageWidth = -1;  // no row buffer can be had (restored by the spill setup)
  Job job;
  Start(NewTask(QuickWorker, im, JobFinish, 0, &job));
  EXPECT_EQ(AnswerTaskBox(), "Out Of Memory");
  ASSERT_TRUE(WaitFinished(job)) << "the record was never handed back";
  EXPECT_EQ(job.started, 0);
  EXPECT_EQ(job.finishedResult, ZE_REPORTED) << "the failure came back as success";
  EXPECT_EQ(im.r->TaskThreadId, 0u);
  EXPECT_EQ(IsMutexBusy(im.r->Mutex), 0);
}

// ---- Band threads ----

namespace {
struct BandSeen {
  std::atomic<ImageRecord *> image{nullptr};
  std::atomic<DWORD> heldId{0};
};
BandSeen g_band;
int BandWorker(TaskRecord *t) {
  g_band.image = t->Image;
  g_band.heldId = t->Image ? t->Image->TaskThreadId : 0;
  return 5;
}
}  // namespace

TEST_F(Tasks, ABandRunsOnItsOwnWindowHoldingItsMutex) {
  Image &image = Add(8, 8, "image");
  Image &band = Add(8, 8, "band");
  TaskRecord *rec = NewTask(BandWorker, band, nullptr);
  rec->Image = image.r;                   // the band starts with the real image and works on its own window
  WaitForSingleObject(band.r->Mutex, 0);  // the band waits until its window is free
  DWORD id = 0;
  HANDLE h = StartLassoTask(band.child, 0, 0, LassoTaskThreadProc, rec, 0, &id);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(band.r->TaskThreadId, id);
  EXPECT_EQ(WaitForSingleObject(h, 300), (DWORD)WAIT_TIMEOUT);
  ReleaseMutex(band.r->Mutex);
  ASSERT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(h, &code);
  CloseHandle(h);
  EXPECT_EQ(code, 5u);
  EXPECT_EQ(g_band.image.load(), band.r);
  EXPECT_EQ(g_band.heldId.load(), id);
  EXPECT_EQ(band.r->TaskThread, nullptr);
  EXPECT_EQ(band.r->TaskThreadId, 0u);
  EXPECT_EQ(IsMutexBusy(band.r->Mutex), 0);
}

// A band thread's own objects (the row scratch of the screen update, the
// lasso's coverage ring) are destroyed as the thread ends. Destroyed after
// the runtime had given their storage back, a vector there freed whatever
// the heap had meanwhile handed another thread: a band starting beside it
// lost its task record.
namespace {
struct Sentinel {
  uint8_t bytes[64];
  Sentinel() { memset(bytes, 0xA5, sizeof bytes); }
  ~Sentinel();
};
std::atomic<int> g_sentinelsIntact{0}, g_sentinelsDamaged{0};
Sentinel::~Sentinel() {
  const bool intact = std::all_of(std::begin(bytes), std::end(bytes), [](uint8_t b) { return b == 0xA5; });
  (intact ? g_sentinelsIntact : g_sentinelsDamaged)++;
}
thread_local Sentinel t_sentinel;
int SentinelWorker(TaskRecord *) { return t_sentinel.bytes[0] == 0xA5 ? 0 : 1; }
}  // namespace

TEST_F(Tasks, ABandThreadsOwnObjectsAreDestroyedWhileTheirStorageIsStillTheirs) {
  Image &image = Add(8, 8, "image");
  Image &band = Add(8, 8, "band");
  const int runs = 4;
  for (int i = 0; i < runs; i++) {
    TaskRecord *rec = NewTask(SentinelWorker, band, nullptr);
    rec->Image = image.r;
    DWORD id = 0;
    HANDLE h = StartLassoTask(band.child, 0, 0, LassoTaskThreadProc, rec, 0, &id);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);  // ended: its thread-local objects are gone
    DWORD code = 1;
    GetExitCodeThread(h, &code);
    CloseHandle(h);
    EXPECT_EQ(code, 0u);
  }
  EXPECT_EQ(g_sentinelsDamaged.load(), 0) << "destroyed after its storage was freed";
  EXPECT_EQ(g_sentinelsIntact.load(), runs);
}

// Band workers: the threads of one apply's bands serve the next apply. A
// band that fails or is stopped counts against its run, bands not begun are
// dropped, and an Esc that reaches a worker after its bands have ended stops
// nothing of the next run.
namespace {
enum BandAct { BAND_OK, BAND_FAIL, BAND_UNTILESC, BAND_POLLING };
struct BandPlan {
  std::atomic<int> act[4];
  std::atomic<ImageRecord *> seen[4];
  std::atomic<DWORD> thread[4];
  std::atomic<bool> onPhantom[4];
  std::atomic<int> ran{0};
};
BandPlan g_plan;
int PlannedBand(TaskRecord *t) {
  const int i = (int)t->CommandId;
  g_plan.seen[i] = t->Image;
  g_plan.thread[i] = GetCurrentThreadId();
  g_plan.onPhantom[i] = t->Image && (t->Image->WindowState & WST_PHANTOM);
  g_plan.ran++;
  switch (g_plan.act[i].load()) {
    case BAND_FAIL: return 1;
    case BAND_UNTILESC:
    case BAND_POLLING: {
      // Polls Esc until it comes, or until the test lets a polling band end.
      EscapePoll escape;
      for (int k = 0; k < 1000; k++) {
        if (escape()) return ZE_CANCELLED;
        if (g_plan.act[i] == BAND_OK) return 0;
        Sleep(10);
      }
      return 0;
    }
    default: return 0;
  }
}

// EndBandTasks once the run's bands have ended, waited for as an apply's
// thread does: polling, and answering meanwhile what a band sends this
// thread (a band's box is owned by the frame). A band that never ends fails
// the case instead of holding the program; -1 then.
int EndRun(BandRun *r) {
  if (!ui::WaitUntil([&] { return WaitBandTasks(r, 0); }, ui::kStartWait)) {
    ADD_FAILURE() << "the run's bands never ended";
    return -1;
  }
  return EndBandTasks(r);
}
}  // namespace

TEST_F(Tasks, BandWorkersServeTheNextApplyAndStopOnlyTheirOwnRun) {
  Image &image = Add(8, 8, "image");
  auto run = [&](std::initializer_list<int> acts) {
    std::vector<TaskRecord *> bands;
    int i = 0;
    for (int act : acts) {
      g_plan.act[i] = act, g_plan.seen[i] = nullptr, g_plan.thread[i] = 0, g_plan.onPhantom[i] = false;
      TaskRecord *t = NewTask(PlannedBand, image, nullptr);
      t->Window = nullptr;
      t->CommandId = i++;
      bands.push_back(t);
    }
    g_plan.ran = 0;
    BandRun *r = StartBandTasks(bands.data(), (int)bands.size());
    EXPECT_NE(r, nullptr);
    return r;
  };
  // Two runs: each band on a thread of a phantom window, with that window's
  // record, never the image's; the second run makes no thread.
  BandRun *r = run({BAND_OK, BAND_OK, BAND_OK});
  ASSERT_TRUE(r);
  EXPECT_EQ(EndRun(r), 0);
  EXPECT_EQ(g_plan.ran.load(), 3);
  const int made = BandWorkersMade();
  EXPECT_GT(made, 0);
  for (int i = 0; i < 3; i++) {
    EXPECT_NE(g_plan.thread[i].load(), GetCurrentThreadId()) << i;
    EXPECT_NE(g_plan.seen[i].load(), nullptr);
    EXPECT_NE(g_plan.seen[i].load(), image.r) << i;
    EXPECT_TRUE(g_plan.onPhantom[i]) << i;
  }
  EXPECT_EQ(IsMutexBusy(image.r->Mutex), 0);
  r = run({BAND_OK, BAND_OK, BAND_OK});
  ASSERT_TRUE(r);
  EXPECT_EQ(EndRun(r), 0);
  EXPECT_EQ(BandWorkersMade(), made) << "the second apply made threads of its own";

  // A failing band and two that run until Esc: stopped, every band counts
  // as failed (run or dropped), and the run ends.
  r = run({BAND_FAIL, BAND_UNTILESC, BAND_UNTILESC});
  ASSERT_TRUE(r);
  ui::WaitUntil([&] { return g_plan.ran > 1 || WaitBandTasks(r, 0); }, 2000);
  StopBandTasks(r);
  EXPECT_TRUE(WaitBandTasks(r, ui::kWait)) << "Esc did not stop the bands";
  // Esc again, now that every band has ended: it reaches idle workers only.
  StopBandTasks(r);
  EXPECT_EQ(EndRun(r), 3);
  // The next run is not stopped by that Esc: a band that finds none waiting runs on.
  r = run({BAND_POLLING, BAND_POLLING, BAND_POLLING});
  ASSERT_TRUE(r);
  ui::Pause(100);
  for (int i = 0; i < 3; i++) g_plan.act[i] = BAND_OK;
  EXPECT_EQ(EndRun(r), 0) << "a stale Esc stopped a band of the next run";
  EXPECT_EQ(g_plan.ran.load(), 3);

  // The threads a run may have (the processors setting's, less the
  // caller's): of four bands that wait to be let go, two run at once.
  {
    std::vector<TaskRecord *> bands;
    for (int i = 0; i < 4; i++) {
      g_plan.act[i] = BAND_POLLING;
      TaskRecord *t = NewTask(PlannedBand, image, nullptr);
      t->Window = nullptr;
      t->CommandId = i;
      bands.push_back(t);
    }
    g_plan.ran = 0;
    r = StartBandTasks(bands.data(), (int)bands.size(), 2);
    ASSERT_TRUE(r);
    if (ProcessorsAvailable() > 2) {
      ui::WaitUntil([&] { return g_plan.ran >= 2; }, 2000);
      ui::Pause(200);
      EXPECT_EQ(g_plan.ran.load(), 2) << "more bands ran at once than the run's threads";
    }
    for (int i = 0; i < 4; i++) g_plan.act[i] = BAND_OK;
    EXPECT_EQ(EndRun(r), 0);
    EXPECT_EQ(g_plan.ran.load(), 4);
  }

  // A band that cannot get its row buffers says so and never runs: it
  // counts as failed, so its master does not take its rows for done.
  g_MaxImageWidth = -1;  // restored by the spill setup
  r = run({BAND_OK});
  ASSERT_TRUE(r);
  EXPECT_EQ(AnswerTaskBox(), "Out Of Memory");
  EXPECT_EQ(EndRun(r), 1);
  EXPECT_EQ(g_plan.ran.load(), 0);
}

// Workers readied ahead (before a paste into a new window) are there, their
// windows made, when the bands come: the run makes no thread of its own.
// One processor readies none.
TEST_F(Tasks, WorkersReadiedAheadServeTheNextRun) {
  Image &image = Add(8, 8, "image");
  EndBandWorkers();
  const int before = BandWorkersMade();
  ReadyBandWorkers(1);
  ui::Pause(100);
  EXPECT_EQ(BandWorkersMade(), before);
  const int processors = std::min(3, ProcessorsAvailable()), want = std::max(processors - 1, 0);
  ReadyBandWorkers(processors);
  EXPECT_TRUE(ui::WaitUntil([&] { return BandWorkersMade() == before + want; }, ui::kStartWait));
  ui::Pause(100);
  EXPECT_EQ(BandWorkersMade(), before + want) << "readied more workers than the processors want";
  std::vector<TaskRecord *> bands;
  for (int i = 0; i < want; i++) {
    g_plan.act[i] = BAND_OK, g_plan.onPhantom[i] = false;
    TaskRecord *t = NewTask(PlannedBand, image, nullptr);
    t->Window = nullptr;
    t->CommandId = i;
    bands.push_back(t);
  }
  g_plan.ran = 0;
  if (want > 0) {
    BandRun *r = StartBandTasks(bands.data(), (int)bands.size(), want);
    ASSERT_TRUE(r);
    EXPECT_EQ(EndRun(r), 0);
    EXPECT_EQ(g_plan.ran.load(), want);
    for (int i = 0; i < want; i++) EXPECT_TRUE(g_plan.onPhantom[i]) << i;
  }
  EXPECT_EQ(BandWorkersMade(), before + want) << "the run made threads of its own";
}

// ---- Priorities and busy images ----

TEST(TaskPriority, StepsMoveAlongTheLadder) {
  int32_t savedDefault = g_PriorityDefaultThread;
  g_PriorityDefaultThread = THREAD_PRIORITY_LOWEST;
  struct Case {
    int from, step, to;
  } cases[] = {
      {THREAD_PRIORITY_NORMAL, 1, THREAD_PRIORITY_NORMAL},
      {THREAD_PRIORITY_BELOW_NORMAL, 1, THREAD_PRIORITY_NORMAL},
      {THREAD_PRIORITY_LOWEST, 1, THREAD_PRIORITY_BELOW_NORMAL},
      {THREAD_PRIORITY_IDLE, 1, THREAD_PRIORITY_LOWEST},
      {THREAD_PRIORITY_IDLE, -1, THREAD_PRIORITY_IDLE},
      {THREAD_PRIORITY_NORMAL, -1, THREAD_PRIORITY_BELOW_NORMAL},
      {THREAD_PRIORITY_LOWEST, -1, THREAD_PRIORITY_IDLE},
      {THREAD_PRIORITY_ABOVE_NORMAL, -1, THREAD_PRIORITY_NORMAL},
      {THREAD_PRIORITY_ABOVE_NORMAL, 1, THREAD_PRIORITY_LOWEST},
      {THREAD_PRIORITY_HIGHEST, 1, THREAD_PRIORITY_LOWEST},
      {THREAD_PRIORITY_TIME_CRITICAL, -1, THREAD_PRIORITY_LOWEST},
      {THREAD_PRIORITY_NORMAL, 0, THREAD_PRIORITY_LOWEST},
  };
  HANDLE t = CreateThread(
      nullptr, 0, [](void *) -> DWORD { return 0; }, nullptr, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(t, nullptr);
  for (const Case &c : cases) {
    ASSERT_TRUE(SetThreadPriority(t, c.from));
    EXPECT_EQ(SetTaskPriority(t, c.step), 1);
    EXPECT_EQ(GetThreadPriority(t), c.to) << "from " << c.from << " step " << c.step;
  }
  EXPECT_EQ(SetTaskPriority(nullptr, 1), 0);
  ResumeThread(t);
  WaitForSingleObject(t, 5000);
  CloseHandle(t);
  g_PriorityDefaultThread = savedDefault;
}

TEST_F(Tasks, NewTasksStartAtTheDefaultPriority) {
  int32_t savedDefault = g_PriorityDefaultThread;
  g_PriorityDefaultThread = THREAD_PRIORITY_IDLE;
  Image &im = Add(8, 8);
  Job job;
  job.go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  Start(NewTask(QuickWorker, im, JobFinish, 0, &job));
  EXPECT_EQ(TaskPriorityOf(im.r), THREAD_PRIORITY_IDLE);
  EXPECT_EQ(StepTaskPriority(im.r, 1), 1);
  EXPECT_EQ(TaskPriorityOf(im.r), THREAD_PRIORITY_LOWEST);
  SetEvent(job.go);
  ASSERT_TRUE(WaitFinished(job));
  EXPECT_EQ(TaskPriorityOf(im.r), THREAD_PRIORITY_ERROR_RETURN);
  CloseHandle(job.go);
  g_PriorityDefaultThread = savedDefault;
}

namespace {
// Holds a mutex on a thread of its own until released.
struct Holder {
  HANDLE mutex, release, held, thread;
  explicit Holder(HANDLE m) : mutex(m) {
    release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread = CreateThread(
        nullptr, 0,
        [](void *p) -> DWORD {
          Holder *h = (Holder *)p;
          WaitForSingleObject(h->mutex, INFINITE);
          SetEvent(h->held);
          WaitForSingleObject(h->release, INFINITE);
          ReleaseMutex(h->mutex);
          return 0;
        },
        this, 0, nullptr);
    WaitForSingleObject(held, 5000);
  }
  ~Holder() {
    SetEvent(release);
    WaitForSingleObject(thread, 5000);
    CloseHandle(thread);
    CloseHandle(held);
    CloseHandle(release);
  }
};
}  // namespace

// The two senses of a busy image: held by any task, or busy for the user,
// which a queue playing on the image is not.
TEST_F(Tasks, HeldByATaskAndBusyForTheUserDifferOnlyWhileAQueuePlaysOnTheImage) {
  Image &a = Add(8, 8, "a");
  QueueContext q = {};
  struct Case {
    bool held, queue;
    bool heldByTask, busyForUser;
  } cases[] = {
      {false, false, false, false},
      {true, false, true, true},
      {true, true, true, false},
      {false, true, false, false},
  };
  for (const Case &c : cases) {
    std::unique_ptr<Holder> hold(c.held ? new Holder(a.r->Mutex) : nullptr);
    a.r->QueuePlayback = c.queue ? &q : nullptr;
    EXPECT_EQ(ImageHeldByTask(a.r), c.heldByTask) << "held " << c.held << ", queue " << c.queue;
    EXPECT_EQ(ImageBusyForUser(a.r), c.busyForUser) << "held " << c.held << ", queue " << c.queue;
  }
  a.r->QueuePlayback = nullptr;
  EXPECT_FALSE(ImageHeldByTask(nullptr));
  EXPECT_FALSE(ImageBusyForUser(nullptr));
}

TEST_F(Tasks, AnImageIsBusyWhileItsMutexIsHeldUnlessAQueuePlaysOnTheOneAsked) {
  Image &a = Add(8, 8, "a");
  Image &b = Add(8, 8, "b");
  EXPECT_EQ(IsAnyImageBusy(nullptr), 0);
  {
    Holder hold(a.r->Mutex);
    EXPECT_EQ(IsAnyImageBusy(nullptr), 1);
    EXPECT_EQ(IsAnyImageBusy(a.r), 1) << "no queue plays on it";
    QueueContext q = {};
    a.r->QueuePlayback = &q;
    EXPECT_EQ(IsAnyImageBusy(a.r), 0);
    EXPECT_EQ(IsAnyImageBusy(b.r), 1);
    {
      Holder holdB(b.r->Mutex);
      EXPECT_EQ(IsAnyImageBusy(a.r), 1);
    }
    a.r->QueuePlayback = nullptr;
  }
  // Only image windows count.
  HWND pane = b.pane;
  ImageRecord *paneRecord = WindowRecord(pane);
  EXPECT_EQ(paneRecord, b.r);
  {
    Holder hold(b.r->Mutex);
    SetWindowLongPtrA(b.child, GWLP_RECORD, 0);
    EXPECT_EQ(IsAnyImageBusy(nullptr), 0);
    SetWindowLongPtrA(b.child, GWLP_RECORD, (LONG_PTR)b.r);
  }
}
