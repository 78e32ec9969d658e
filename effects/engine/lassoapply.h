// Inside the effects subsystem: what the row loops, the lasso apply tasks and
// the window links share.
#pragma once
#include "core/memory/imagerec.h"
#include "core/util/pixels.h"
#include "effects/effects.h"

// Reads rows of the step before the current one when `previous`, else of the current one.
int UndoReadPreviousRows(HWND window, uint8_t *dest, int x0, int x1, int y, unsigned flags, bool previous);

// One effect's run as the effect table settles it for the row loop.
struct EffectRun {
  uint32_t access;          // the table's RowAccessProcs flags
  const PixelRect *bounds;  // the calling thread's bounds rectangle
  void *params;             // the parameter block the procedures read
  EffectRowProc row;
  const PixelRect *coverage;  // the rectangle the coverage spans, or null
  const char *caption;        // the status text before "Press <Esc> ..."
  bool undoNeighbours;        // neighbour rows always from the undo step (displace)
};
// The row loop over an effect's row procedure (the colour's loop, shared);
// results as ApplyEffect. buffer: buffer mode's readers and writer, or null.
int ApplyEffectRows(HWND window, const PixelRect *rect, uint32_t flags, const EffectRun &run,
                    const ApplyBuffer *buffer);
