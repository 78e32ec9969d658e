// The begin and end of an image that a reader delivers on a task thread.
#include "core/windows/delivered.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/display/screencache.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "core/util/paths.h"
#include "queue/queue.h"
#include "resources/resource.h"

namespace {

// The queue's window now, when a queue plays on this thread.
HWND QueueWindowNow() {
  const QueueContext *q = QueuePlaying() ? TC().queue : nullptr;
  return q ? q->target : nullptr;
}

void Begin(DeliveredImage *d, HWND child, unsigned how, int progressSteps) {
  ImageRecord *r = WindowRecord(child);
  d->child = child;
  d->record = r;
  if (!r->TaskThread) {
    RecordTaskThread(r);
    // A paint between the window's record and now found the image held by a
    // task not yet known as its load, and left the pane unpainted (its rows
    // wait for the task's end, after any error box): now it paints as a load.
    InvalidateRect(r->Pane, nullptr, FALSE);
  }
  NotifyImageChanged(r->Pane);
  SetWindowTextA(child, UpdateImageTitle(child));
  if (how & DI_READING) {
    char desc[64];
    DescribeImage(r, desc, 61);
    StatusPrintf(child, GetResString(IDS_STATUS_READING), r->FileName, desc);
  }
  // After the status: the task manager drops a window that has none.
  d->listed = !QueuePlaying();
  if (d->listed) TaskListAdd(child);
  if (how & DI_FILLCACHE) {
    UpdateScreenCache(r, SCU_BEGIN | SCU_FLUSHEVERY, r->PaneDC, g_VICacheRows);
    d->filling = true;
  }
  if (progressSteps > 0) {
    StatusProgress(child, progressSteps);
    d->progress = true;
  }
}

}  // namespace

void RecordTaskThread(ImageRecord *r) {
  HANDLE self = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, THREAD_ALL_ACCESS, TRUE, 0);
  r->TaskThread = self;
  r->TaskThreadId = GetCurrentThreadId();
}

void BeginDelivery(DeliveredImage *d, HWND child, unsigned how, int progressSteps) {
  d->previous = SetQueueWindow((HWND)GetWindowLongPtrA(child, GWLP_PANE));
  Begin(d, child, how, progressSteps);
}

ImageRecord *BeginDeliveredImage(DeliveredImage *d, const NewImageRequest &q, const char *path, const char *name,
                                 uint32_t flags, unsigned how, int progressSteps) {
  // The new window becomes a playing queue's window as it is made: the one
  // before it is what a failed read gives back.
  d->previous = QueueWindowNow();
  HWND child = CreateImageWindow(g_frame, &q, 0);
  ImageRecord *r = child ? WindowRecord(child) : nullptr;
  if (!r) return nullptr;
  if (path) CopyText(r->FilePath, sizeof r->FilePath, path);
  if (name || path) CopyText(r->FileName, sizeof r->FileName, name ? name : PathFileName(path).c_str());
  r->ImageFlags |= flags;
  Begin(d, child, how, progressSteps);
  return r;
}

void EndDeliveredImage(DeliveredImage *d, bool ok, TaskRecord *t) {
  ImageRecord *r = d->record;
  if (!r) return;
  if (d->filling) UpdateScreenCache(r, SCU_END, r->PaneDC, 0);
  if (d->progress) StatusProgress(d->child, 0);
  StatusPrintf(d->child, "%s", "");
  if (d->listed) TaskListRemove(d->child);
  DropPaneDC(r);
  ReleaseTaskHold(r);
  if (r->Mutex) ReleaseMutex(r->Mutex);
  if (ok) {
    if (t) t->Window = r->Pane, t->Image = r;
    // Free now: the tool windows greyed while it was held wake for it.
    NotifyImageChanged(r->Pane);
  } else {
    SendMessageA(g_mdiClient, WM_MDIDESTROY, (WPARAM)d->child, 0);  // frees the record
    SetQueueWindow(d->previous);
    if (t) t->Window = nullptr, t->Image = nullptr;
  }
  *d = DeliveredImage{};
}
