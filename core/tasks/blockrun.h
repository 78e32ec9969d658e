// Short jobs of the user-interface thread (a pane's first paint) split in
// blocks over workers that live between jobs: under some systems starting a
// thread costs more than the whole paint, so the workers are started by the
// first job, wait between jobs, and are ended at exit. One job at a time has
// the workers; a job that finds them busy (another window's paint, a paint
// within a paint) runs every block on its own thread. The band workers of
// tasks.h are for applies' bands: each has a window and an image hold of its
// own and takes Esc by message, which a paint's blocks of rows need not pay.
#pragma once

struct BlockRun;
using BlockWork = void (*)(void *data, int block);

// Starts work(data, block) for blocks 0..blocks-1 on up to `helpers` workers
// beside the calling thread, which takes its share with RunNextBlock. Never
// null: without workers every block is the caller's.
BlockRun *StartBlocks(int blocks, BlockWork work, void *data, int helpers);
// Runs the next block nobody has begun on the calling thread; false when none is left.
bool RunNextBlock(BlockRun *run);
// Whether block has ended (its work is seen by the caller).
bool BlockEnded(const BlockRun *run, int block);
// Waits for block to end, running blocks nobody has begun meanwhile.
void WaitBlock(BlockRun *run, int block);
// Runs what is left, waits for every block and for the workers to leave the
// run, and frees it.
void EndBlocks(BlockRun *run);
// All of it at once: the blocks on the caller and up to `helpers` workers.
void RunBlocks(int blocks, BlockWork work, void *data, int helpers);

// The workers started so far (for tests).
int BlockWorkersMade();
// Ends the workers (also done at exit); a later job starts them again.
void EndBlockWorkers();
