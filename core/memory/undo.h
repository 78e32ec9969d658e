// The undo store: each image's ring of steps, each step a row store bound to
// the undo spill file holding the earlier contents of the rows an edit
// touched; opening a step, saving and reading back rows, and the undo and
// redo task that swaps a step's rows with the image's.
#pragma once
#include "core/memory/imagerec.h"

struct TaskRecord;

// Entry flags.
enum : uint32_t { UE_INUSE = 0x04 };

// In an entry's row flags RF_PRESENT (0x01) means the row is saved in this
// step and RF_BLANK (0x08) that it was blank (paper colour) when saved;
// UR_PACKED that only the bytes an edit changed are saved: the row's slot
// starts with an UndoPackedRow, then for each pixel first..last the bytes of
// the planes it names, in order (the row's other bytes are the image's), or
// with UP_ONEVALUE those bytes of one pixel, which every pixel had. Its band
// flags are the row store's (BF_DIRTY: the band holds data).
enum : uint8_t { UR_PACKED = 0x10 };
enum : uint32_t { UP_PLANES = 0xFF, UP_ONEVALUE = 0x100 };
struct UndoPackedRow {
  int32_t first, last;  // the pixels saved
  uint32_t planes;      // bit b: byte b of each pixel is saved; UP_ONEVALUE
};
static_assert(sizeof(UndoPackedRow) == 12, "packed undo row header");
struct UndoEntry {
  RowStore Store;  // the image's geometry, bound to the undo spill file
  uint32_t Flags;  // UE_*
};

// Opens a new step before a tool or effect changes the image; every step that
// could still be redone is dropped. 1 when undo is active for the image, 0
// when not (undo disabled, no ring, or IS_UNDOOFF). Takes the image-memory lock.
int UndoBeginEdit(HWND window);

// UndoSaveRows and UndoReadRows flags.
enum : unsigned { US_DIRECTSPILL = 0x04, US_BLANK = 0x100 };
// Saves pixels x0..x1 of row y into the current step (src may be null with
// US_BLANK); 0 or an error. Takes the image-memory lock.
int UndoSaveRows(HWND window, const uint8_t *src, int x0, int x1, int y, unsigned flags);
// Saves for undo what a writer is about to change in pixels x0..x1 of row y,
// `before` as the image holds them and `after` as they will be: nothing when
// they are alike; else only the pixels from the first changed one to the last
// and only the bytes of the pixel that differ there, when that is less than
// the row; else the whole row as a read with readFlags saves it. The row is
// read (readFlags | GR_NOUNDO) into `before` just before. Takes the
// image-memory lock.
int UndoSaveChange(HWND window, const uint8_t *before, const uint8_t *after, int x0, int x1, int y, unsigned readFlags);
// Copies the saved pixels x0..x1 of row y of the current step into dest: 0;
// ZE_UNDOROW (-8) when the row is not saved in this step (the caller reads the
// image row instead); 0 without touching dest when the image has no ring;
// ZE_REPORTED without a record; or an allocation or file error. Safe from
// band threads: takes the lock for the row.
int UndoReadRows(HWND window, uint8_t *dest, int x0, int x1, int y, unsigned flags);
// The same from the step `back` steps before the current one (wrapping round
// the ring), for the read only.
int UndoReadRowsBack(HWND window, uint8_t *dest, int x0, int x1, int y, unsigned flags, int back);
// How many steps the ring holds.
int UndoStepsHeld(const ImageRecord *record);
// Frees the entry at index, or all entries when index < 0 (then nothing is
// left to undo or redo).
void FreeUndoEntries(ImageRecord *record, int index);

// Whether the image has an undo ring.
bool HasUndoRing(const ImageRecord *record);
// Whether the image's changes are saved for undo now: undo enabled, a ring,
// and undo not switched off for the image.
bool UndoCapturing(const ImageRecord *record);
// Undoes (redo 0) or redoes (redo 1) one step of window's image r by swapping
// the step's rows with the image's: 1 when a step was swapped, 0 when there
// was none to swap, ZE_REPORTED when the swap failed (reported). On the task
// thread that holds the image's mutex.
int SwapUndoStep(HWND window, ImageRecord *r, int redo);
