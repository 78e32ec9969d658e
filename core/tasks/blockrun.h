// Short jobs of the user-interface thread (a pane's first paint) split in
// blocks over the band workers of tasks.h: under some systems starting a
// thread costs more than the whole paint, and each thread kept costs memory,
// so the workers that run applies' bands also join these jobs between runs.
// One job at a time is open to them; a job that finds another open (another
// window's paint, a paint within a paint) runs every block on its own thread,
// as does one whose workers are busy with bands.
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
// A worker's part: runs blocks of the open job, if there is one, until none
// is left.
void JoinBlocks();
