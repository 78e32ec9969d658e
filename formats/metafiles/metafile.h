// Metafile import: Windows, placeable and enhanced metafiles played through
// GDI into a DIB section of the size the user chooses (anti-aliased at four
// times that size in strips of bounded memory) and copied into a new image.
#pragma once
#include "formats/files/drivers.h"
#include "formats/metafiles/metaplan.h"
#include "core/tasks/tasks.h"

// ZE_OK, or ZE_UNSUPPORTED when the file cannot be read as a metafile.
int MetafileFileInfo(const char *path, ImageFileInfo *info);

// The file as an enhanced metafile (Windows and placeable ones converted), or
// null after saying why on owner; a Windows metafile whose records cannot be
// played is no metafile. placeable gets the placeable header (0 units per
// inch for other files).
HENHMETAFILE LoadMetafile(const char *path, HWND owner, PlaceableHeader *placeable);
// The metafile's palette, or null when it has none.
HPALETTE CreateMetafilePalette(HENHMETAFILE metafile);
// Loads the file and fills the natural size and the frame in display pixels
// of o (its other words are the caller's). The metafile, or null.
HENHMETAFILE GetMetafileSize(const char *path, MetafileOptions *o);
void FreeMetafile(HENHMETAFILE metafile);
// Plays the metafile into the calling thread's rendering surface of
// width x height at bits (24 or 32) over the fill colour (blue, green, red in
// its low three bytes), into rectangle play. The bottom row of the pixels, or
// null after saying why. The surface stays until release is true, on the
// same thread.
void *RenderMetafile(HENHMETAFILE metafile, int width, int height, int bits, const RECT *play, uint32_t fill,
                     bool release);

// File Open of format 7: the Open Metafile dialog (unless a queue plays
// without dialogs), a new window of the target size and the read task.
// 1 started, 0 failed or cancelled.
int OpenMetafileFile(const char *path);
// The Open Metafile dialog (16100) on the options: IDOK with them changed.
INT_PTR OpenMetafileDialog(HWND owner, MetafileOptions *o);
int ReadMetafileTask(TaskRecord *task);

struct ThumbnailRecord;
// The file's thumbnail at the record's bound (its box's client size when it
// has one): 0 (pixels set, or none when rendering failed), -1 cancelled, -4
// failed.
int MetafileThumbnail(ThumbnailRecord *record, const char *path);
void FinishMetafileLoad(TaskRecord *task);
