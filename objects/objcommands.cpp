// The objects' commands in the command table: the lasso files (load, merge,
// save, save the selected) on the image's lasso set and its user layers.
// What the subsystem does not do yet says so.
#include "objects/objects.h"
#include "core/commands/commandprocs.h"
#include "core/memory/imagerec.h"
#include "core/runtime/options.h"
#include "core/runtime/runtime.h"
#include "formats/dialogs/filedialogs.h"
#include "objects/objfileio.h"
#include "objects/objmodel.h"
#include "panels/panels.h"
#include "resources/resource.h"

namespace {

// The image's object layer, made on first use with the set of its mode active.
ObjLayerRecord *LayerOf(ImageRecord *r, bool draw) {
  if (!r->ObjLayer) r->ObjLayer = ObjNewLayer(draw ? 0 : 1, &g_objState);
  return r->ObjLayer;
}

int LassoFileCommand(CommandCall &c) {
  if (!CommandGate(c) || !c.record) return 0;
  ImageRecord *r = c.record;
  OptionBlock &o = ThreadOptions();
  // Played from a queue the line's FILENAME= names the file; else the user does.
  if (!QueuePlaying()) {
    char chosen[MAX_PATH];
    if (ObjectsFileDialog(chosen, c.command) != 1) return 0;
    CopyText(o.lassoFileName, sizeof o.lassoFileName, chosen);
  }
  ObjLayerRecord *layer = LayerOf(r, c.draw);
  if (!layer) return 0;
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

}  // namespace

int ObjectsCommand(CommandCall &c) {
  switch (c.command) {
    case CMD_LassoLoad:
    case CMD_LassoMerge:
    case CMD_LassoSave:
    case CMD_LassoSaveSelected: return LassoFileCommand(c);
    case CMD_RenderObjects: return CmdRenderObjects(c);
  }
  return CmdOwnerStandIn(c);
}
