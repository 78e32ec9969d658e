// Objects into an image's pixels: the strip render that the background
// render of an objects file (RENDER:OBJECTS) and the final render of the
// draw set share. Runs on the task thread that holds the image; reads the
// objects and layers it is given and changes neither.
#pragma once
#include "core/runtime/runtime.h"
#include "objects/model/model.h"

struct ImageRecord;
struct LayerList;

// Renders the objects of the visible layers into the image of window,
// anti-aliased at 1:1, top to bottom in strips of as many rows as budget
// bytes hold (a third of it when the edit keeps undo, else half), as one
// undoable step. A budget too small for one row is reported (ReportAssert,
// "objmisc.c") before anything changes; a failed or cancelled strip puts
// every row drawn back. cancelled (polled before each object; null: an Esc
// released) ends the render. ZE_OK, ZE_CANCELLED, or ZE_REPORTED after the
// message.
int RenderObjectsInStrips(HWND window, const ObjList *objects, const LayerList *layers, int64_t budget,
                          int (*cancelled)(void *) = nullptr, void *cancelContext = nullptr);

// A ramp row of the object being drawn (the row target context's shading)
// from the effect engine's shading: the converter's shadeLine.
int ObjShadeRow(void *context, int kind, uint8_t *pixels, int x0, int x1, int row);

// The background render of an objects file (command 6415): reads path on a
// task thread into objects and layers of the task's own and renders them
// into the image; the image's own object layer is not touched. ZE_OK when
// the task was started (or, in a queue, ran), else ZE_REPORTED.
int StartRenderObjectsFile(HWND window, ImageRecord *record, const char *path);
