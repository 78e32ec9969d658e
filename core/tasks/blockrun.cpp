// Jobs split in blocks, open to the band workers: a worker asked to join
// takes the open job under the lock, runs blocks from the job's counter until
// none is left, and leaves. The caller closes its job only once every block
// has ended and every worker that joined has left, so no worker touches a
// job after its caller returned; a worker asked late finds no job, or a
// later one, and joins that.
#include "core/tasks/blockrun.h"
#include "core/tasks/tasks.h"
#include "platform/handles.h"
#include <algorithm>
#include <atomic>
#include <memory>

struct BlockRun {
  int blocks = 0;
  BlockWork work = nullptr;
  void *data = nullptr;
  std::atomic<int> next{0};
  std::unique_ptr<std::atomic<bool>[]> ended;
  std::atomic<int> joined{0};  // workers inside the run
  bool open = false;           // workers may join (under the lock)
};

namespace {

CritSec s_blockLock;  // the open job
BlockRun *s_job;

void Pause(int *spins) {
  if (++*spins < 64)
    YieldProcessor();
  else
    SwitchToThread();
}

}  // namespace

BlockRun *StartBlocks(int blocks, BlockWork work, void *data, int helpers) {
  BlockRun *run = new BlockRun;
  run->blocks = blocks > 0 ? blocks : 0, run->work = work, run->data = data;
  run->ended.reset(new std::atomic<bool>[(size_t)run->blocks]);
  for (int i = 0; i < run->blocks; i++) run->ended[i].store(false, std::memory_order_relaxed);
  helpers = std::min(helpers, run->blocks - 1);
  if (helpers <= 0) return run;
  {
    Locked<CritSec> lock(s_blockLock);
    if (s_job) return run;  // the workers are another job's
    run->open = true;
    s_job = run;
  }
  LendBandWorkers(helpers);
  return run;
}

void JoinBlocks() {
  BlockRun *run = nullptr;
  {
    Locked<CritSec> lock(s_blockLock);
    if (!s_job || !s_job->open) return;
    run = s_job;
    run->joined.fetch_add(1);
  }
  while (RunNextBlock(run)) {}
  run->joined.fetch_sub(1, std::memory_order_release);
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
  if (run->open) {
    {
      Locked<CritSec> lock(s_blockLock);
      run->open = false;
      s_job = nullptr;
    }
    int spins = 0;
    while (run->joined.load(std::memory_order_acquire) > 0) Pause(&spins);
  }
  delete run;
}

void RunBlocks(int blocks, BlockWork work, void *data, int helpers) {
  EndBlocks(StartBlocks(blocks, work, data, helpers));
}
