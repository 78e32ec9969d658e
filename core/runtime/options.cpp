// The option block and the per-thread context: creation on the user-interface
// thread, snapshots for tasks, copies back, and the exchange with the settings.
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include <cstdlib>
#include <cstring>
#include "objects/objects.h"
#include "geometry/geometry.h"
#include "paint/paint.h"

OptionBlock *g_optionBlock;
QueueContext *g_queueContext;
CritSec g_optionsLock;

ThreadContext &TC() {
  static thread_local ThreadContext context;
  return context;
}

OptionBlock &ThreadOptions() {
  ThreadContext &tc = TC();
  if (tc.options) return *tc.options;
  static thread_local OptionBlock own;
  static thread_local bool repointed;
  if (!repointed) {
    RepointOptionBlock(&own);
    repointed = true;
  }
  return own;
}

bool QueuePlaying() {
  const QueueContext *q = TC().queue;
  return q && (q->flags & QF_PLAYING);
}

void RepointOptionBlock(OptionBlock *b) {
  b->palettePtr = b->palette;
  b->palettePtr2 = b->palette;
  b->customFilterPtr = &b->customFilter;
  // The current filter is found again by the command of the block it named;
  // a pointer into another block is read before that block goes away.
  int command = b->currentFilter ? b->currentFilter->words[FP_COMMAND] : 0;
  int index = (command >= FILTER_FIRST && command <= FILTER_LAST) ? command - FILTER_FIRST : FILTER_BLOCKS - 1;
  b->currentFilter = &b->filters[index];
}

static OptionBlock *NewBlock() { return (OptionBlock *)calloc(1, sizeof(OptionBlock)); }

// Copies a whole block; the copy's internal pointers name the copy only.
static void CopyBlock(OptionBlock *to, const OptionBlock *from) {
  memcpy(to, from, sizeof *to);
  RepointOptionBlock(to);  // reads the command through the source, still alive here
}

// The shared block and queue record, and the calling thread's use of them.
static void UseSharedBlock(ThreadContext &tc, OptionBlock *b, QueueContext *q) {
  g_optionBlock = b;
  g_queueContext = q;
  tc.options = b;
  tc.queue = q;
}

int InitThreadOptions(int create) {
  ThreadContext &tc = TC();
  if (create) {
    OptionBlock *b = NewBlock();
    QueueContext *q = (QueueContext *)calloc(1, sizeof(QueueContext));
    if (!b || !q) {
      free(b);
      free(q);
      return 0;
    }
    for (int i = 0; i < FILTER_BLOCKS - 1; i++) b->filters[i].words[FP_COMMAND] = FILTER_FIRST + i;
    b->currentFilter = &b->filters[0];
    b->words[OB_TRANSPARENCY] = 255;  // opaque until the toolbox's transparency panel sets it
    InitObjectOptions(b);
    InitGeometryOptions(b);
    InitPasteOptions(&b->paste);
    UseSharedBlock(tc, b, q);
    ExchangeOptionGlobals(1);
    RepointOptionBlock(b);
    g_currentPalette[0] = g_currentPalette[1] = b->palette;
    return 1;
  }
  if (g_optionBlock) {
    tc.options = g_optionBlock;
    ExchangeOptionGlobals(0);
  }
  g_currentPalette[0] = g_currentPalette[1] = g_defaultPalette;
  free(g_optionBlock);
  free(g_queueContext);
  UseSharedBlock(tc, nullptr, nullptr);
  return 1;
}

// A block of a thread's own: a copy of the queue's block when it has one,
// else of the shared block, else the settings' values; null without memory.
static OptionBlock *NewBlockFrom(const QueueContext *queue) {
  OptionBlock *b = NewBlock();
  if (!b) return nullptr;
  Locked<CritSec> lock(g_optionsLock);
  const OptionBlock *from = (queue && queue->options) ? queue->options : g_optionBlock;
  if (from)
    CopyBlock(b, from);
  else
    RepointOptionBlock(b);
  return b;
}

int SnapshotOptions(int create) {
  ThreadContext &tc = TC();
  if (!create) {
    if (tc.options && tc.options != g_optionBlock) free(tc.options);
    tc.options = nullptr;
    return 1;
  }
  OptionBlock *b = NewBlockFrom(nullptr);
  if (!b) return 0;
  tc.options = b;
  tc.queue = g_queueContext;
  // The interface thread's idle context never plays; writing its flags only
  // when needed keeps this thread from racing that thread's recording flag.
  if (g_queueContext && (g_queueContext->flags & QF_PLAYING)) g_queueContext->flags &= ~QF_PLAYING;
  return 1;
}

int SnapshotQueueOptions(int create, QueueContext *queue) {
  ThreadContext &tc = TC();
  if (!create) return SnapshotOptions(0);
  OptionBlock *b = NewBlockFrom(queue);
  if (!b) return 0;
  tc.options = b;
  tc.queue = queue;
  return 1;
}

void RestoreOptions(OptionBlock *block) {
  if (!block || block == g_optionBlock || !g_optionBlock) return;
  Locked<CritSec> lock(g_optionsLock);
  CopyBlock(g_optionBlock, block);
}

void CloneOptionBlock(OptionBlock *block) {
  if (!block || block == g_optionBlock || !g_optionBlock) return;
  Locked<CritSec> lock(g_optionsLock);
  CopyBlock(block, g_optionBlock);
}

// Option values that persist between runs live in the settings' globals; this
// moves them between those globals and the calling thread's block.
void ExchangeOptionGlobals(int direction) {
  OptionBlock *b = TC().options;
  if (!b) return;
  ExchangeValue(direction, b->fileOpenMode, g_FileOpenMode);
  ExchangeValue(direction, b->fileSaveMode, g_FileSaveMode);
  ExchangeValue(direction, b->primary, g_PrimaryColor);
  ExchangeValue(direction, b->secondary, g_SecondaryColor);
  ExchangeValue(direction, b->canvas, g_CanvasColor);
  if (direction) memcpy(b->palette, g_defaultPalette, sizeof b->palette);
  ExchangePageSetupSettings(b, direction);
  ExchangeNewImageSettings(b, direction);
  ExchangeTraceSettings(b, direction);
  ExchangeEffectSettings(b, direction);
}

void GetProcessorCount() {
  if (g_ProcessorsInSystem < 1) {
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    g_ProcessorsInSystem = si.dwNumberOfProcessors ? (int32_t)si.dwNumberOfProcessors : 1;
  }
}
