// The one way every writer of a document (the format drivers, the outside
// image-format library, plug-in formats) puts a file under the user's name:
// it writes under a name of its own beside the target and swaps that file in
// only once it is complete. Any thread; the names in use are shared.
#pragma once
#include "core/memory/imagerec.h"
#include <string>

// One save's names. The written file is a temporary of this process
// ("zan<process id>-<number>") or the backup name, created empty and
// reserved against other saves until EndSaveSwap.
struct SaveSwap {
  std::string target;   // the user's name
  std::string written;  // where the writer writes; empty when none could be had
  bool swapped = false;
  // The old file stays under the written name as the backup (Save through
  // the backup name with backups kept); else it goes once the swap is done.
  bool keepPrevious = false;
};

// Picks, creates and reserves the written name: the backup name of target
// (throughBackup) or a temporary beside it. Refuses a read-only target
// (its folder would let it be replaced but the user said it must stay) and
// reports why. ZE_OK or ZE_REPORTED.
int BeginSaveSwap(SaveSwap *swap, const std::string &target, bool throughBackup, bool keepPrevious);
// Puts the complete written file under the target's name: the old file goes,
// or stays under the written name as the backup. A failure is reported with
// the name that could not be moved and leaves the user's file as it was.
// ZE_OK or ZE_REPORTED.
int CompleteSaveSwap(SaveSwap *swap);
// Removes the written file unless it was swapped in (or holds the backup)
// and frees the reservation. Safe to call more than once.
void EndSaveSwap(SaveSwap *swap);

// Whether a Save As may write over name; after saying why not (owner for the
// message box) false: another window's file, or a read-only file.
bool SaveTargetAllowed(HWND owner, const std::string &name, const ImageRecord *saving);

// Removes what saves of processes that no longer run left in folder (their
// temporaries); a running process's files are left alone.
void RemoveSaveLeftovers(const std::string &folder);

// What a saved image's record takes over from its new file, written under
// the image-memory lock: readers page rows through the record meanwhile.
struct SavedFile {
  const char *path;
  const char *name;  // null: the image keeps its name
  int32_t format;
  int32_t bits;
  uint32_t flags;      // the whole ImageFlags word
  bool replaceDriver;  // close and free the driver state, taking driverState
  void *driverState;
  const int32_t *offset;  // the origin pair, or null to keep it
};
void AdoptSavedFile(ImageRecord *image, const SavedFile &file);

// Runs fn on the image under the image-memory lock, unless a task holds the
// image (its rows and driver state are the task's then). 1 when it ran.
int WithIdleImage(ImageRecord *image, void (*fn)(ImageRecord *image, void *context), void *context);
