// Spill files: the files that bands of row stores are paged to when image
// memory runs short (one for images, one for undo, one for the clipboard).
// Layout: an 18-byte zero header, then slots of VMBlockSize bytes; which slot
// holds which band is known only from the band records in memory.
#pragma once
#include "core/runtime/runtime.h"

// Everything here runs under the image-memory lock (its callers take it).
enum { SPILL_HEADER = 18 };

struct SpillFile {
  char *name;        // the name buffer (MAX_PATH), full path once created
  HANDLE handle;     // INVALID_HANDLE_VALUE while closed (re-opened by name on use)
  uint8_t *slotMap;  // one bit per slot, slot 0 the top bit of byte 0
  int32_t slotCount;
  int32_t slotSize = 0;  // VMBlockSize when the file was created
  int32_t freeHint = 0;  // no slot below this one is free
};

// What differs between the three files: base name, settings and messages.
struct SpillFileKind {
  const char *baseName;  // "VUKSPILL", "VUKUNDO", "VUKCLIPB"
  char *folder;          // the folder setting (MAX_PATH), written back
  int32_t *minSize, *maxSize, *removeAtExit;
  const char *tooLargeText;  // shown when the pre-allocated size cannot be set
  const char *noMapText;     // shown when the slot map cannot be allocated
};

// Creates (or re-opens and re-sizes) the file; 0, or an error already shown.
int CreateSpillFile(SpillFile &file, const SpillFileKind &kind);
// Closes it; deletes it when the kind's setting says so, else keeps it.
void DeleteSpillFile(SpillFile &file, const SpillFileKind &kind);
// Moves the pointer to length, sets the end of file there, closes the handle.
int TruncateAndCloseFile(HANDLE handle, int64_t length);

// The image and undo spill files (start-up creates them when VMMType is 0).
int CreateImageSpillFile();
int CreateUndoSpillFile();
void DeleteImageSpillFile();
void DeleteUndoSpillFile();
SpillFile &ImageSpillFile();
SpillFile &UndoSpillFile();
// The clipboard spill file, where the internal clipboard's bands are paged
// (start-up opens it when VMMType is 0, exit closes it).
int OpenClipboardSpillFile();
void CloseClipboardSpillFile();
SpillFile &ClipboardSpillFile();

// Slot map and band input/output of the spill file a store is bound to.
// Offsets are byte offsets of slots in the file (18 + slot x slot size).
struct RowStore;
int FindFreeSpillSlot(RowStore *store);                // slot index, -1 when full
void FreeSpillSlot(RowStore *store, uint32_t offset);  // offsets below 18 are ignored
int SpillBand(RowStore *store, int band);
int ReadSpillSlot(RowStore *store, uint32_t offset, uint8_t *data, int band, unsigned flags);
int ReadSpillRows(RowStore *store, uint32_t offset, uint8_t *dest, int x0, int x1, int rowInBand);
int WriteSpillRows(RowStore *store, uint32_t offset, const uint8_t *src, int x0, int x1, int rowInBand);
// Grows whenever a slot's contents change or it is freed: a copy of a slot
// taken at one generation is still the slot's contents at the same generation.
uint32_t SpillGeneration();
