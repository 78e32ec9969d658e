// Image memory: an image's row store and companion tables, and the row
// operations through which all image pixel access goes. The memory blocks,
// spill files and row stores underneath have headers of their own.
#pragma once
#include "core/memory/imagerec.h"
#include "core/memory/rowstore.h"
#include "core/memory/spill.h"
#include "core/memory/vimem.h"
#include <vector>

// GetImageRows flags: GR_DIRECTFILE, GR_DIRECTSPILL, GR_NOUNDO, GR_UNDOBLANK,
// GR_FIXEDBLOCK (rowstore.h). PutImageRows flags:
enum : unsigned {
  PR_DIRECTSPILL = 0x02,  // write into a spilled band straight in the spill file
  PR_SHOWONLY = 0x20,     // store nothing, only show the row
  PR_NOSCREEN = 0x40,     // do not update the screen cache
  PR_COPYROW = 0x80,      // accepted; rows of images paged from their file are stored like any other
  PR_NOMODIFY = 0x100,    // do not mark the row or the image modified
};

// Pixels x0..x1 of image row y (row 0 the bottom row) into dest; dest may be
// null (the row is then only made present and captured for undo). window is
// an image window (its record in window long 0). 0 or an error code. A row
// the image's file holds is read from it outside the image-memory lock (one
// reader of a file at a time), unless the caller holds that lock.
int GetImageRows(HWND window, uint8_t *dest, int x0, int x1, int y, unsigned flags);
// Pixels x0..x1 of image row y from src. 0 or an error code.
int PutImageRows(HWND window, const uint8_t *src, int x0, int x1, int y, unsigned flags);

// While it lives, the calling thread's row and undo operations on window take
// record for its record instead of asking the window for it: a row loop's
// reads and writes asked each time, and under wine every ask takes a lock all
// threads share. The caller keeps the window's record as it is meanwhile (it
// holds the image); scopes nest.
struct RowRecordScope {
  HWND window;
  ImageRecord *record;
  RowRecordScope *outer;
  RowRecordScope(HWND window, ImageRecord *record);
  ~RowRecordScope();
  RowRecordScope(const RowRecordScope &) = delete;
  RowRecordScope &operator=(const RowRecordScope &) = delete;
};
// The window's record: the calling thread's scope's, else the window's own.
ImageRecord *RowRecord(HWND window);

// Pixels x0..x1 of image row y changed by edit (count pixels at span) as
// GetImageRows(readFlags) and then PutImageRows(writeFlags) around it would:
// the row is captured for undo before its first change, marked and shown.
// A row resident in its band is edited where it lies, under the image-memory
// lock (edit must not touch the image memory); any other row (blank, in the
// file, spilled) through a copy. record may be null (looked up from window).
// 0 or an error code.
typedef void (*ImageRowEdit)(uint8_t *span, int count, void *context);
int EditImageRow(HWND window, ImageRecord *record, int x0, int x1, int y, unsigned readFlags, unsigned writeFlags,
                 ImageRowEdit edit, void *context);

// create 1: the image's store, row flags, band table, undo ring (UndoLevels
// entries), zoom tables, palette, screen cache, status record, mutex, then
// each registered hook's opening (grid, guides, object layers ...); 0 or -3
// (shown), ZE_REPORTED for a refused geometry. create 0 frees all of it, each
// hook's freeing first. Not called under the image-memory lock.
int CreateImageMemory(ImageRecord *record, int create);
// The image pane's teardown: frees everything the record holds, calls each
// registered hook's closing, and frees the record.
void DestroyImageMemory(HWND window);

// Image hooks: a subsystem that keeps state of its own on an image (its file
// and driver, links, grid, object layers, fill records ...) registers one
// record, and the image memory calls it, so that this layer never names a
// subsystem. Any member may be null. opening runs after CreateImageMemory has
// made the memory (ZE_OK, or a failure that makes the creation fail); freeing
// when the memory is freed (also after a failed creation); closing when the
// image's pane is destroyed, before the record is freed (pane: the pane).
// A subsystem registers at start-up from its own module (a static
// registration, so test programs that link the module get it too); the same
// record registered again is kept once. Hooks run in the order registered
// and must not depend on one another.
struct ImageHooks {
  int (*opening)(ImageRecord *record);
  void (*freeing)(ImageRecord *record);
  void (*closing)(ImageRecord *record, HWND pane);
};
void RegisterImageHooks(const ImageHooks *hooks);
// The image's own file, for rows kept there (IS_HASFILE): the subsystem that
// gives images their files supplies these, each 0 or an error code; without
// them rows cannot be read from files (ZE_NODRIVER).
struct ImageFileAccess {
  int (*reopen)(ImageRecord *record);
  int (*close)(ImageRecord *record);
  int (*readRows)(ImageRecord *record, uint8_t *dest, int x0, int x1, int row);
  // The same through `file`, a handle of the caller's own on the image's
  // file, changing nothing of the image's reader; a null dest only asks
  // whether the image's rows can be read so (ZE_UNSUPPORTED when not).
  int (*readRowsFrom)(ImageRecord *record, HANDLE file, uint8_t *dest, int x0, int x1, int row);
};
void RegisterImageFileAccess(const ImageFileAccess *access);
// For the scope's life, rows of the image's file that the calling thread
// reads come through a handle of its own, at their places, rather than in
// turns through the image's reader: threads that each hold one read at once.
// Where the file cannot be opened again or its format keeps no rows at fixed
// places, rows are read as before (active() false). The image's file must not
// change meanwhile: its mutex is held.
struct OwnFileReads {
  ImageRecord *record = nullptr;
  HANDLE file = INVALID_HANDLE_VALUE;
  OwnFileReads *outer = nullptr;
  explicit OwnFileReads(ImageRecord *record);
  ~OwnFileReads();
  OwnFileReads(const OwnFileReads &) = delete;
  OwnFileReads &operator=(const OwnFileReads &) = delete;
  bool active() const { return file != INVALID_HANDLE_VALUE; }
};
// The image windows (CHILDCLASS) of the MDI client, in its order.
std::vector<HWND> ImageWindows();
// Every band of the image's own store back to empty.
void FreeImageBands(ImageRecord *record);
// After a save to the image's file: no band dirty, no row modified, image unchanged.
void ResetRowBlockFlags(ImageRecord *record);
// Closes, through its driver, the file of the first other image window whose
// file is open and that no task and no row reader is using; 1 when one was closed.
int CloseOneImageFileHandle(HWND window);
// Holds the file of an image that has one (IS_HASFILE) open for reading,
// shared for reading only, so that no other program replaces, writes or
// deletes it while the image's rows may be read from it; a hold already kept
// is let go first. ReleaseImageFileHold lets go (before the program itself
// writes or moves the file, and when the image closes). Any thread.
void HoldImageFile(const ImageRecord *record);
void ReleaseImageFileHold(const ImageRecord *record);
// Shows image row y's columns x0..x1 through the zoom tables in the screen cache.
void UpdateScreenRow(HWND window, const uint8_t *src, int x0, int x1, int y);
// Bisection over a non-decreasing table: *index is the probed index; the
// result is table[*index] - value (0 when found). count must be at least 1.
int SearchZoomTable(const uint32_t *table, int count, int value, int *index);
// pixels pixels of the image's paper colour (blank rows).
void FillPaperColor(const ImageRecord *record, uint8_t *dest, int pixels);
