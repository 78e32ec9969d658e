// An image a reader delivers row by row on a task thread (the load task, the
// outside image-format library, Photo CD, plug-in reads and acquires): the
// one way its window is begun (task thread, title, status, task list, queue
// window, screen-cache fill, progress) and ended (all of it undone, and on
// failure the window destroyed). The task thread that delivers only.
#pragma once
#include "core/memory/imagerec.h"
#include "core/windows/imagewin.h"

struct DeliveredImage {
  HWND child = nullptr;
  ImageRecord *record = nullptr;
  HWND previous = nullptr;  // a playing queue's window before this one
  bool listed = false;      // in the task manager's list
  bool filling = false;     // the screen cache is being filled
  bool progress = false;    // the progress meter runs
};

enum : unsigned {
  DI_FILLCACHE = 1,  // fill the screen cache as rows arrive
  DI_READING = 2,    // "Reading '%s' %s..." with the file's name and description
};

// Makes the window (held, CreateImageWindow) for a request, named after path
// (name: the title's name, null for path's own), with flags added to its
// ImageFlags, and begins delivering into
// it: DI_ flags, a progress meter of progressSteps (0: none). Null after
// saying why.
ImageRecord *BeginDeliveredImage(DeliveredImage *d, const NewImageRequest &request, const char *path, const char *name,
                                 uint32_t flags, unsigned how, int progressSteps);
// Records the calling thread as the image's task: closing its window waits
// for it (the handle goes with ReleaseTaskHold).
void RecordTaskThread(ImageRecord *record);
// Begins delivering into a window made and held by the caller (the load task).
void BeginDelivery(DeliveredImage *d, HWND child, unsigned how, int progressSteps);
// Ends the delivery: what the begin did is undone, the window's DC, the
// image's task thread and its mutex are let go. ok: the task record (if any)
// gets the pane and the record; else the window goes, the queue's window is
// given back and the task record's are cleared.
void EndDeliveredImage(DeliveredImage *d, bool ok, TaskRecord *task);
