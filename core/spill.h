// Spill files: the files that bands of row stores are paged to when image
// memory runs short (one for images, one for undo, one for the clipboard).
// Layout: an 18-byte zero header, then slots of VMBlockSize bytes.
#pragma once
#include "core/runtime.h"

enum { SPILL_HEADER = 18 };

struct SpillFile {
  char *name;          // the name buffer (MAX_PATH), full path once created
  HANDLE handle;       // INVALID_HANDLE_VALUE while closed
  uint8_t *slotMap;    // one bit per slot, slot 0 the top bit of byte 0
  int32_t slotCount;
};

// What differs between the three files: base name, settings and messages.
struct SpillFileKind {
  const char *baseName;     // "VUKSPILL", "VUKUNDO", "VUKCLIPB"
  char *folder;             // the folder setting (MAX_PATH), written back
  int32_t *minSize, *maxSize, *removeAtExit;
  const char *tooLargeText; // shown when the pre-allocated size cannot be set
  const char *noMapText;    // shown when the slot map cannot be allocated
};

// Creates (or re-opens and re-sizes) the file; 0, or an error already shown.
int CreateSpillFile(SpillFile &file, const SpillFileKind &kind);
// Closes it; deletes it when the kind's setting says so, else keeps it.
void DeleteSpillFile(SpillFile &file, const SpillFileKind &kind);
// Moves the pointer to length, sets the end of file there, closes the handle.
int TruncateAndCloseFile(HANDLE handle, int64_t length);
