// The undo store as the row store sees it: the ring's entries, each a row
// store bound to the undo spill file, and the capture and free operations.
// The undo module owns the ring's logic (begin, read back, undo and redo).
#pragma once
#include "core/imagerec.h"

// Entry flags.
enum : uint32_t { UE_INUSE = 0x04 };

struct UndoEntry {
  RowStore Store;   // the image's geometry, bound to the undo spill file
  uint32_t Flags;   // UE_*
};

// UndoSaveRows flags.
enum : unsigned { US_DIRECTSPILL = 0x04, US_BLANK = 0x100 };
// Saves pixels x0..x1 of row y into the current entry (src may be null with
// US_BLANK); 0 or an error. Takes the image-memory lock.
int UndoSaveRows(HWND window, const uint8_t *src, int x0, int x1, int y, unsigned flags);
// Frees the entry at index, or all entries when index < 0.
void FreeUndoEntries(ImageRecord *record, int index);
