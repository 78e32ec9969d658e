// The objects' commands in the command table: the lasso files (load, merge,
// save, save the selected) on the image's lasso set and its user layers, and
// the objects files of draw mode (open, merge, save, save as, save the
// selected), whose reading and writing the objects hook does. What the
// subsystem does not do yet says so.
#include "objects/objects.h"
#include "objects/dialogs/edgesdlg.h"
#include "objects/dialogs/shadowdlg.h"
#include "core/commands/commandprocs.h"
#include "core/commands/notavailable.h"
#include "core/memory/imagerec.h"
#include "core/runtime/options.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/status/status.h"
#include "core/windows/imagewin.h"
#include "formats/dialogs/filedialogs.h"
#include "objects/fills/bitmapfill.h"
#include "objects/file/disk.h"
#include "objects/model/model.h"
#include "objects/tools/drawtools.h"
#include "panels/panels.h"
#include "queue/language/qlang.h"
#include "resources/resource.h"

namespace {

// The image's object layer, made on first use with the set of its mode active.
ObjLayerRecord *LayerOf(ImageRecord *r, bool draw) {
  if (!r->ObjLayer) r->ObjLayer = ObjNewLayer(draw ? 0 : 1, &g_objState);
  return r->ObjLayer;
}

int LassoFileCommand(CommandCall &c) {
  if (!c.record) return 0;
  ImageRecord *r = c.record;
  if (!CommandGate(c)) {
    // A queue's save says why it writes nothing: an apply took the lassos
    // away (Lasso Last brings them back).
    const bool saving = c.command == CMD_LassoSave || c.command == CMD_LassoSaveSelected;
    if (QueuePlaying() && saving && !ObjAnyFillable(r))
      ErrorBox(nullptr, GetResString(IDS_QUEUE_ERROR), MB_OK | MB_ICONEXCLAMATION, "%s",
               "There Are No Lassos to Save.");
    return 0;
  }
  OptionBlock &o = ThreadOptions();
  // Played from a queue the line's FILENAME= names the file; else the user does.
  if (!QueuePlaying()) {
    char chosen[MAX_PATH];
    if (ObjectsFileDialog(chosen, c.command) != 1) return 0;
    CopyText(o.lassoFileName, sizeof o.lassoFileName, chosen);
  }
  ObjLayerRecord *layer = LayerOf(r, c.draw);
  if (!layer) return 0;
  ObjEndDrawPath(r);
  const bool active = layer->lassoSetActive != 0;
  ObjSetBlock &set = active ? layer->active : layer->storedLasso;
  LayerList **layers = active ? &r->Layers : &r->OtherLayers;
  int rc = ZE_OK;
  switch (c.command) {
    case CMD_LassoLoad:
    case CMD_LassoMerge:
      rc = LoadObjectsFile(c.pane, o.lassoFileName, c.command == CMD_LassoMerge, &set.objects, layers, nullptr);
      if (rc == ZE_OK && active) g_objState.selectedCount = 0, g_objState.primary = nullptr;
      break;
    case CMD_LassoSave:
    case CMD_LassoSaveSelected:
      rc = SaveObjectsFile(o.lassoFileName, *layers, &set.objects, c.command == CMD_LassoSaveSelected, nullptr);
      break;
  }
  if (rc != ZE_OK) return 0;
  InvalidateRect(c.pane, nullptr, FALSE);
  UpdateToolbarStates(r);
  RecordCommand(c, c.command);
  return 1;
}

// The objects file a draw-mode file command works on, into path: the draw
// objects' own file for Save Objects; the one the queue line names, else the
// one the user chooses, for the others. 0 when there is none.
int ObjectsFilePath(CommandCall &c, ObjLayerRecord *layer, char *path, size_t size) {
  OptionBlock &o = ThreadOptions();
  if (c.command == CMD_FileSaveObjs && layer->path[0]) {
    CopyText(path, size, layer->path);
  } else if (QueuePlaying() && c.command != CMD_FileSaveObjs) {
    CopyText(path, size, o.objectsName);
  } else if (!QueuePlaying()) {
    char chosen[MAX_PATH];
    if (ObjectsFileDialog(chosen, c.command == CMD_FileSaveObjs ? CMD_FileSaveObjsAs : c.command) != 1) return 0;
    CopyText(o.objectsName, sizeof o.objectsName, chosen);
    CopyText(path, size, chosen);
  } else {
    path[0] = 0;
  }
  if (!path[0]) {
    ErrorBox(nullptr, GetResString(IDS_QUEUE_ERROR), MB_OK | MB_ICONEXCLAMATION, "%s",
             "Objects File Name is Missing or Blank");
    return 0;
  }
  return 1;
}

int ObjectsFileCommand(CommandCall &c) {
  if (!CommandGate(c) || !c.record) return 0;
  ImageRecord *r = c.record;
  ObjLayerRecord *layer = LayerOf(r, c.draw);
  if (!layer) return 0;
  const bool saving =
      c.command == CMD_FileSaveObjs || c.command == CMD_FileSaveObjsAs || c.command == CMD_FileSaveSelObjs;
  if (c.command == CMD_FileSaveObjs && layer->path[0] && !QueuePlaying() && (g_WarningFlags & 4)) {
    const std::string name = ObjectsDisplayName(r);
    if (ErrorBox(c.pane, name.c_str(), MB_OKCANCEL | MB_ICONQUESTION, "%s", "Save These Objects?") != IDOK) return 0;
  }
  char path[MAX_PATH];
  if (!ObjectsFilePath(c, layer, path, sizeof path)) return 0;
  int hookCommand = c.command;
  if (c.command == CMD_FileSaveObjs || c.command == CMD_FileSaveObjsAs) {
    // Saved under a new name, the objects go by it from now on.
    CopyText(layer->path, sizeof layer->path, path);
    hookCommand = CMD_FileSaveObjs;
  }
  StatusPrintf(c.pane, saving ? "Saving Objects '%s'..." : "Reading Objects '%s'...", path);
  const int result = (int)ObjChildMessage(c.pane, WM_COMMAND, (WPARAM)hookCommand, (LPARAM)path);
  StatusPrintf(c.pane, "%s", "");
  RetitleImageWindow(c.child);
  UpdateToolbarStates(r);
  if (result == 0) RecordCommand(c, c.command);
  return result;
}

}  // namespace

int ObjectsCommand(CommandCall &c) {
  switch (c.command) {
    case CMD_FileOpenObjs:
    case CMD_FileMergeObjs:
    case CMD_FileSaveObjs:
    case CMD_FileSaveObjsAs:
    case CMD_FileSaveSelObjs: return ObjectsFileCommand(c);
    case CMD_LassoLoad:
    case CMD_LassoMerge:
    case CMD_LassoSave:
    case CMD_LassoSaveSelected: return LassoFileCommand(c);
    case CMD_RenderObjects: return CmdRenderObjects(c);
    case CMD_ApplyBitmapMenu: return CmdApplyBitmapMenu(c);
    case CMD_ApplyEdges:
    case CMD_ApplyShadow:
      // Each dialog starts from the primary object's settings; a queue's
      // line took them already (its hook) and sets its own over them.
      if (!CommandGate(c)) return 0;
      if (!QueueSkipsDialog()) {
        OptionBlock &o = ThreadOptions();
        if (c.command == CMD_ApplyEdges) {
          ObjChildMessage(c.pane, WM_COMMAND, CMD_ObjGetEdges, (LPARAM)&o.edges);
          if (EdgeOptionsDialog(c.pane, &o.edges) != 1) return 0;
        } else {
          ObjChildMessage(c.pane, WM_COMMAND, CMD_ObjTakeShadow, (LPARAM)&o.shadow);
          if (ShadowOptionsDialog(c.pane, &o.shadow) != 1) return 0;
        }
      }
      ObjChildMessage(c.pane, WM_COMMAND, (WPARAM)c.command, 0);
      RecordCommand(c, c.command);
      return 0;
  }
  return CmdOwnerStandIn(c);
}

namespace {

// A queue's APPLY:EDGES and APPLY:SHADOW line in draw mode starts from the
// primary object's settings, which the line's own values then change.
int TakeForQueueLine(HWND window, QueueContext *queue, int mode, int command) {
  if (mode != QH_TOKEN || !queue || !queue->options || !(queue->flags & QF_PLAYING)) return QR_DISPATCH;
  const ImageRecord *r = window ? WindowRecord(window) : nullptr;
  OptionBlock &o = *queue->options;
  void *block = command == CMD_ObjGetEdges ? (void *)&o.edges : (void *)&o.shadow;
  if (r && r->Pane && InDrawMode(r)) ObjChildMessage(r->Pane, WM_COMMAND, (WPARAM)command, (LPARAM)block);
  return QR_DISPATCH;
}

}  // namespace

int QueueApplyEdges(HWND window, QueueContext *queue, int mode) {
  return TakeForQueueLine(window, queue, mode, CMD_ObjGetEdges);
}

int QueueApplyShadow(HWND window, QueueContext *queue, int mode) {
  return TakeForQueueLine(window, queue, mode, CMD_ObjTakeShadow);
}
