// The render tasks: an objects file rendered into the image's pixels
// (RENDER:OBJECTS) and the final render of the image's drawing objects
// (command 6703). Each reads objects the user-interface thread does not
// change meanwhile and keeps its geometry and masks to itself: the image's
// object layer is never swapped or changed under the painting of its window.
#include "objects/objects.h"
#include "core/commands/cmdstate.h"
#include "core/commands/command.h"
#include "core/commands/commandprocs.h"
#include "core/memory/vimem.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/tasks/tasks.h"
#include "formats/dialogs/filedialogs.h"
#include "objects/model/layers.h"
#include "objects/file/disk.h"
#include "objects/render/pixels.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "resources/resource.h"

namespace {

// The tools after which the object display is rebuilt.
bool ObjectToolAfter(const TaskRecord *t) {
  const int lasso = (int)t->Mode, sub = (int)t->Page;
  return lasso == CMD_ToolsDraw || lasso == CMD_ToolsNodes || lasso == CMD_ToolsPick || lasso == CMD_ToolsOval ||
         lasso == CMD_ToolsRect || lasso == CMD_ToolsText || sub == SUBMODE_PASTEFRAME;
}

// The finish routines read the tools of the options the task ran with.
void KeepTools(TaskRecord *t) {
  if (OptionBlock *o = Options()) t->Mode = o->words[OB_LASSOTOOL], t->Page = o->words[OB_SUBMODE];
}

int StartRenderTask(HWND window, ImageRecord *r, TaskWorkerProc worker, TaskFinishProc finish, int command,
                    void *data) {
  TaskRecord *t = NewTaskRecord(window, r, worker, finish, command, data, nullptr);
  if (!t) return ZE_REPORTED;
  KeepTools(t);
  // A queue's next line must find the image as the render leaves it: back
  // in paint mode, its save a picture's and not an objects file's.
  if (QueuePlaying() && command == CMD_EditFinalRender) t->Flags |= TF_FINISHINLINE;
  return StartTaskRecord(t, nullptr);
}

// ---- RENDER:OBJECTS

int RenderFileWork(TaskRecord *t) {
  const char *path = (const char *)t->Data;
  ObjList objects{};
  LayerList *layers = NewLayerList();
  if (!layers) {
    ReportError(ZE_NOMEM, nullptr);
    return ZE_REPORTED;
  }
  StatusPrintf(t->Window, "Reading Objects '%s'...", path);
  int rc = LoadObjectsFile(t->Window, path, 0, &objects, &layers, nullptr);
  StatusPrintf(t->Window, "%s", "");
  if (rc == ZE_OK) rc = RenderObjectsInStrips(t->Window, &objects, layers, GetVIMemoryBudget());
  ObjListFree(&objects);
  FreeLayerList(layers);
  return rc;
}

void RenderFileDone(TaskRecord *t) {
  PlayWarningSound();
  ImageRecord *r = IsWindow(t->Window) ? WindowRecord(t->Window) : nullptr;
  if (r && r->Pane && ObjectToolAfter(t)) ObjChildMessage(r->Pane, WM_COMMAND, CMD_ObjOverlayShown, 0);
  MemFree(t->Data);
  MemFree(t);
}

// ---- The final render

// The drawing objects and their layers, wherever the active set is.
const ObjList *DrawObjects(const ImageRecord *r, const LayerList **layers) {
  const ObjLayerRecord *layer = r->ObjLayer;
  if (!layer) return nullptr;
  *layers = layer->lassoSetActive ? r->OtherLayers : r->Layers;
  return layer->lassoSetActive ? &layer->storedDraw.objects : &layer->active.objects;
}

int ObjectsRenderWork(TaskRecord *t) {
  if (t->CommandId != CMD_EditFinalRender) return ZE_OK;
  ImageRecord *r = WindowRecord(t->Window);
  if (!r) return ZE_OK;
  const LayerList *layers = nullptr;
  const ObjList *objects = DrawObjects(r, &layers);
  return objects ? RenderObjectsInStrips(t->Window, objects, layers, GetVIMemoryBudget()) : ZE_OK;
}

void ObjectsRenderDone(TaskRecord *t) {
  if (t->CommandId == CMD_EditFinalRender) {
    PlayWarningSound();
    ImageRecord *r = IsWindow(t->Window) ? WindowRecord(t->Window) : nullptr;
    // What was rendered no longer asks to be rendered before leaving draw mode.
    if (r && t->Result == ZE_OK && r->ObjLayer && !r->ObjLayer->lassoSetActive) r->WindowState &= ~WST_OBJSUNRENDERED;
    if (r && r->Pane) {
      if (t->Result != ZE_OK || !g_ReturnToPaintAfterRender) {
        // Staying in draw mode, the objects show as outlines over what was
        // rendered.
        if (r->ObjLayer) r->ObjLayer->outlineMode = 1;
        ObjChildMessage(r->Pane, WM_COMMAND, CMD_ObjOverlayShown, 0);
      } else
        DoCommand(r->Pane, WM_COMMAND, CMD_FilePaint, 0);
    }
  }
  MemFree(t);
}

}  // namespace

int StartRenderObjectsFile(HWND window, ImageRecord *record, const char *path) {
  char *copy = (char *)MemAlloc(MAX_PATH);
  if (!copy) {
    ReportError(ZE_NOMEM, nullptr);
    return ZE_REPORTED;
  }
  CopyText(copy, MAX_PATH, path);
  return StartRenderTask(window, record, RenderFileWork, RenderFileDone, CMD_RenderObjects, copy);
}

int StartObjectsRender(ImageRecord *record, int command) {
  if (command != CMD_EditFinalRender || !record || !record->Pane) return ZE_OK;
  return StartRenderTask(record->Pane, record, ObjectsRenderWork, ObjectsRenderDone, command, nullptr);
}

int CmdRenderObjects(CommandCall &c) {
  if (!CommandGate(c) || !c.record) return 0;
  // Only an image no task holds and nothing floats over.
  if (ImageBusyForUser(c.record) || GetFloatingState(c.record)) return 0;
  OptionBlock &o = ThreadOptions();
  // Played from a queue the line's FILENAME= names the file; else the user does.
  if (!QueuePlaying()) {
    char chosen[MAX_PATH];
    if (ObjectsFileDialog(chosen, c.command) != 1) return 0;
    CopyText(o.objectsName, sizeof o.objectsName, chosen);
  }
  if (StartRenderObjectsFile(c.pane, c.record, o.objectsName) != ZE_OK) return 0;
  // A [DIALOG] line showed what the render asked ("Missing Bitmap").
  ClearShowDialog();
  RecordCommand(c, c.command);
  return 1;
}
