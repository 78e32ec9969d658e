// Objects files on disk: the portable codec (objects/file/codec.h) bound to the
// user's files, with the messages of a failed read or write. A read changes
// the set only when the whole file was sound; a save puts the new file under
// the user's name only once it is complete. User-interface thread.
#pragma once
#include "core/runtime/runtime.h"
#include "objects/file/codec.h"

// Reads path into an object set: *objects replaced (merge 0; the old objects
// freed) or added to at the end (merge 1), and *layers, the set's user
// layers, replaced by the list the file gives (merging, a new layer named
// after the file before version 7). A file that cannot be opened shows the
// system's error with its name; one that is not a sound objects file shows
// "Invalid Object or Lasso File:\n'<path>'"; the set and its layers are then
// as they were. ZE_OK or ZE_REPORTED.
int LoadObjectsFile(HWND owner, const char *path, int merge, ObjList *objects, LayerList **layers,
                    const ObjFileBitmapFills *fills);

// Writes the set as a whole file (objects null, as for an image without an
// object layer: the empty set; selectedOnly: the selected top-level objects)
// under a name of its own beside path, and swaps it in once complete: a
// failed save leaves the old file as it was. ZE_OK, or ZE_REPORTED after the
// message.
int SaveObjectsFile(const char *path, const LayerList *layers, const ObjList *objects, int selectedOnly,
                    const ObjFileBitmapFills *fills);

// An objects file into the image's active object set, replacing it (merge
// 0) or added at its end (merge 1, the merged objects selected in draw mode
// or with the pick and node tools), with its user layers, as one undo step;
// replacing the draw set names it after the file. A refused file changes
// nothing. ZE_OK, or ZE_REPORTED after the message.
int ReadObjectsFile(struct ImageRecord *record, const char *path, int merge);
// The image's active set (all objects, or the selected top-level ones) with
// its user layers as a whole file; an image without an object layer writes
// the empty set. Writing the whole draw set clears its changed-since-saved
// mark. ZE_OK, or ZE_REPORTED after the message.
int WriteObjectsFile(struct ImageRecord *record, const char *path, int selectedOnly);
// A list of objects from elsewhere (not an image's set) as a whole file,
// written as an image would write it: through a hidden placeholder image
// whose object layer holds the list and whose user layers are the default
// list. The list is the caller's again afterwards, unchanged. ZE_OK, or
// ZE_REPORTED after the message.
int WriteObjectListToFile(const char *path, ObjList *objects);
