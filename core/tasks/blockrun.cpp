// Workers for short jobs split in blocks: each waits on its own event, takes
// the job the pool holds, runs blocks from the job's counter until none is
// left, and leaves. The caller closes its job only once every block has ended
// and every worker that joined has left, so no worker touches a job after its
// caller returned.
#include "core/tasks/blockrun.h"
#include "platform/handles.h"
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

struct BlockRun {
  int blocks = 0;
  BlockWork work = nullptr;
  void *data = nullptr;
  std::atomic<int> next{0};
  std::unique_ptr<std::atomic<bool>[]> ended;
  std::atomic<int> joined{0};  // workers inside the run
  bool open = false;           // workers may join (under the pool's lock)
  bool pooled = false;         // the run has the pool
};

namespace {

struct Worker {
  HANDLE thread = nullptr;
  HANDLE wake = nullptr;  // auto-reset: a job is there, or the end
  bool end = false;       // under the pool's lock
};

struct Pool {
  CritSec lock;  // the workers, the job and the end
  std::vector<Worker *> workers;
  BlockRun *job = nullptr;
  bool exitHook = false;
  int made = 0;
} s_pool;

DWORD WINAPI WorkerProc(void *param) {
  Worker *w = (Worker *)param;
  for (;;) {
    WaitForSingleObject(w->wake, INFINITE);
    BlockRun *run = nullptr;
    {
      Locked<CritSec> lock(s_pool.lock);
      if (w->end) return 0;
      if (s_pool.job && s_pool.job->open) {
        run = s_pool.job;
        run->joined.fetch_add(1);
      }
    }
    if (!run) continue;  // woken for a job that ended before it came
    while (RunNextBlock(run)) {}
    run->joined.fetch_sub(1, std::memory_order_release);
  }
}

void Pause(int *spins) {
  if (++*spins < 64)
    YieldProcessor();
  else
    SwitchToThread();
}

void EndAtExit() { EndBlockWorkers(); }

}  // namespace

BlockRun *StartBlocks(int blocks, BlockWork work, void *data, int helpers) {
  BlockRun *run = new BlockRun;
  run->blocks = blocks > 0 ? blocks : 0, run->work = work, run->data = data;
  run->ended.reset(new std::atomic<bool>[(size_t)run->blocks]);
  for (int i = 0; i < run->blocks; i++) run->ended[i].store(false, std::memory_order_relaxed);
  helpers = std::min(helpers, run->blocks - 1);
  if (helpers <= 0) return run;
  std::vector<HANDLE> wake;
  {
    Locked<CritSec> lock(s_pool.lock);
    if (s_pool.job) return run;  // the workers are another job's
    if (!s_pool.exitHook) s_pool.exitHook = atexit(EndAtExit) == 0;
    while ((int)s_pool.workers.size() < helpers) {
      Worker *w = new Worker;
      w->wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
      if (w->wake)
        w->thread = CreateThread(nullptr, 64 * 1024, WorkerProc, w, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
      if (!w->thread) {
        if (w->wake) CloseHandle(w->wake);
        delete w;
        break;
      }
      s_pool.workers.push_back(w);
      s_pool.made++;
    }
    const int n = std::min<int>(helpers, (int)s_pool.workers.size());
    if (n <= 0) return run;
    run->open = run->pooled = true;
    s_pool.job = run;
    for (int i = 0; i < n; i++) wake.push_back(s_pool.workers[(size_t)i]->wake);
  }
  for (HANDLE h : wake) SetEvent(h);
  return run;
}

bool RunNextBlock(BlockRun *run) {
  const int i = run->next.fetch_add(1);
  if (i >= run->blocks) return false;
  run->work(run->data, i);
  run->ended[i].store(true, std::memory_order_release);
  return true;
}

bool BlockEnded(const BlockRun *run, int block) { return run->ended[block].load(std::memory_order_acquire); }

void WaitBlock(BlockRun *run, int block) {
  int spins = 0;
  while (!BlockEnded(run, block))
    if (!RunNextBlock(run)) Pause(&spins);
}

void EndBlocks(BlockRun *run) {
  if (!run) return;
  for (int i = 0; i < run->blocks; i++) WaitBlock(run, i);
  int spins = 0;
  if (run->pooled) {
    {
      Locked<CritSec> lock(s_pool.lock);
      run->open = false;
      s_pool.job = nullptr;
    }
    while (run->joined.load(std::memory_order_acquire) > 0) Pause(&spins);
  }
  delete run;
}

void RunBlocks(int blocks, BlockWork work, void *data, int helpers) {
  EndBlocks(StartBlocks(blocks, work, data, helpers));
}

int BlockWorkersMade() {
  Locked<CritSec> lock(s_pool.lock);
  return s_pool.made;
}

void EndBlockWorkers() {
  std::vector<Worker *> workers;
  {
    Locked<CritSec> lock(s_pool.lock);
    if (s_pool.job) return;  // a job runs (a paint within exit): its workers stay until the process ends
    workers.swap(s_pool.workers);
    for (Worker *w : workers) w->end = true;
  }
  for (Worker *w : workers) SetEvent(w->wake);
  for (Worker *w : workers) {
    // One that does not end in time keeps its record: it may still read it.
    const bool ended = WaitForSingleObject(w->thread, 2000) == WAIT_OBJECT_0;
    CloseHandle(w->thread);
    if (!ended) continue;
    CloseHandle(w->wake);
    delete w;
  }
}
