// The objects hook's commands: each image's object layer answers the
// commands that draw mode hands it and the internal ones the image windows,
// the apply tasks and the Layers palette send (the overlay, the active set
// following the mode, user layers changed), reads and writes objects files
// into the active set, and keeps the set's undo snapshot. On a pane's paint
// it draws the objects (objects/render/display.cpp) and the XOR overlay.
#include "objects/objects.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/display/view.h"
#include "core/commands/cmdstate.h"
#include "core/commands/commandprocs.h"
#include "core/commands/notavailable.h"
#include "core/memory/imagerec.h"
#include "core/runtime/options.h"
#include "core/runtime/runtime.h"
#include "core/windows/imagewin.h"
#include "objects/model/layers.h"
#include "objects/render/display.h"
#include "objects/file/disk.h"
#include "objects/model/model.h"
#include "objects/tools/nodes.h"
#include "objects/tools/pick.h"
#include "objects/text/texttool.h"
#include "objects/tools/drawtools.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "resources/resource.h"
#include <cstring>
#include <utility>

namespace {

// What every snapshot covers when the whole set may change: the document's
// extent and more.
const PixelRect kEverything = {-32768, -32768, 32768, 32768};

ObjLayerRecord *LayerOf(ImageRecord *r) {
  if (!r->ObjLayer) r->ObjLayer = ObjNewLayer(InDrawMode(r) ? 0 : 1, &g_objState);
  return r->ObjLayer;
}

void Repaint(ImageRecord *r) {
  if (r->Pane) InvalidateRect(r->Pane, nullptr, FALSE);
}

void Deselect(ObjLayerRecord *layer) {
  ObjClearSelectedMarks(&layer->active.objects);
  g_objState.selectedCount = 0;
  g_objState.primary = nullptr;
}

// Objects of layers that can no longer be edited leave the selection.
void DeselectIfUnusable(ImageRecord *r, ObjLayerRecord *layer) {
  int count = 0;
  ObjectNode *primary = nullptr;
  for (ObjectNode *node = layer->active.objects.head; node; node = node->next) {
    if (node->selected && !LayerIsUsable(r->Layers, (uint32_t)node->layerId)) node->selected = 0;
    if (node->selected) count++, primary = node;
  }
  if (g_objState.primary && !g_objState.primary->selected) g_objState.primary = primary;
  g_objState.selectedCount = count;
}

bool ObjectToolCurrent() {
  const OptionBlock &o = ThreadOptions();
  switch (o.words[OB_TOOL]) {
    case CMD_ToolsDraw:
    case CMD_ToolsNodes:
    case CMD_ToolsPick:
    case CMD_ToolsOval:
    case CMD_ToolsRect:
    case CMD_ToolsText: return true;
  }
  return o.words[OB_SUBMODE] == SUBMODE_PASTEFRAME;
}

// The active set follows the image's mode: the lasso set in paint mode, the
// draw set in draw mode, each with its own user layers.
void FollowDrawMode(ImageRecord *r, ObjLayerRecord *layer) {
  const int lassoMode = InDrawMode(r) ? 0 : 1;
  if (layer->geometryFrozen || layer->lassoSetActive == lassoMode) return;
  Deselect(layer);
  layer->overlayHidden = 1;
  SwapLayerLists(&r->Layers, &r->OtherLayers);
  if (lassoMode)
    ObjStoreDrawSetUseLasso(layer, &g_objState);
  else
    ObjStoreLassoSetUseDraw(layer, &g_objState);
  RefreshLayersPalette(r);
  if (!lassoMode || ObjectToolCurrent()) layer->overlayHidden = 0;
  Repaint(r);
}

// The draw set's file from the lasso set too: the sets change places for
// the call, the selection kept.
int WriteDrawSet(ImageRecord *r, ObjLayerRecord *layer, const char *path, int selectedOnly) {
  const bool swapped = layer->lassoSetActive != 0;
  const int32_t count = g_objState.selectedCount;
  ObjectNode *primary = g_objState.primary;
  if (swapped) {
    SwapLayerLists(&r->Layers, &r->OtherLayers);
    ObjStoreLassoSetUseDraw(layer, &g_objState);
  }
  const int rc = WriteObjectsFile(r, path, selectedOnly);
  if (swapped) {
    SwapLayerLists(&r->Layers, &r->OtherLayers);
    ObjStoreDrawSetUseLasso(layer, &g_objState);
    g_objState.selectedCount = count, g_objState.primary = primary;
  }
  return rc;
}

// The object critical section: the view geometry the layer keeps is written
// under it and the overlay painted under it, so a render task reading it
// never meets a half-written copy.
struct GeometryLock {
  static CRITICAL_SECTION &Section() {
    static CRITICAL_SECTION section;
    static const bool made = (InitializeCriticalSection(&section), true);
    (void)made;
    return section;
  }
  GeometryLock() { EnterCriticalSection(&Section()); }
  ~GeometryLock() { LeaveCriticalSection(&Section()); }
  GeometryLock(const GeometryLock &) = delete;
  GeometryLock &operator=(const GeometryLock &) = delete;
};

bool ToolMessage(UINT message) {
  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_SETCURSOR:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_TIMER:
    case WM_CAPTURECHANGED:
    case UM_FINISHGESTURE: return true;
  }
  return message >= WM_MOUSEFIRST && message <= WM_MBUTTONDBLCLK;
}

// LassoNew: the lassos move aside with their undo state, kept for LassoLast.
void RemoveAllLassos(ImageRecord *r, ObjLayerRecord *layer) {
  ObjFreeSavedLists(layer);
  Deselect(layer);  // before they go, so that none comes back marked
  layer->removedLassos = layer->active;
  layer->active = {};
  Repaint(r);
  UpdateLassoBox(r);
}

// Set while ObjSyncFillPanel sends ApplyTransparency only to show the value.
int s_showTransparencyOnly = 0;

// After the selection changed in the draw set: the panel's fill and
// transparency show the primary object's, and a press of the fill it shows
// applies nothing again.
void ObjSyncFillPanel(ImageRecord *r) {
  const ObjectNode *primary = g_objState.primary;
  if (!r || !r->ObjLayer || r->ObjLayer->lassoSetActive || !g_objState.selectedCount || !primary) return;
  const ObjAttributes &a = *primary->attributes;
  int command = 0;
  switch (a.fillKind) {
    case FILLKIND_NONE: g_objState.fillMode = FILLKIND_NONE, command = CMD_ApplyNone; break;
    case FILLKIND_COLOR: g_objState.fillMode = FILLKIND_COLOR, command = CMD_ApplyColor; break;
    case FILLKIND_BITMAP: g_objState.fillMode = FILLKIND_BITMAP, command = CMD_ApplyBitmapToolbox; break;
    default:
      // Ramps: only the panel's ramp button is pressed; the ramp apply is not run.
      g_objState.fillMode = 7;
      ThreadOptions().words[OB_OBJFILLKIND] = CMD_ApplyRamps;
      SetToolboxGroup(CMD_ApplyColor, CMD_ApplyEfx, CMD_ApplyRamps);
      break;
  }
  if (command && g_frame) SendMessageA(g_frame, WM_COMMAND, command, 0);
  ThreadOptions().words[OB_TRANSPARENCY] = a.transparency;
  s_showTransparencyOnly = 1;
  if (g_frame) SendMessageA(g_frame, WM_COMMAND, CMD_ApplyTransparency, 0);
  s_showTransparencyOnly = 0;
}

int ObjCommand(ImageRecord *r, ObjLayerRecord *layer, int command, LPARAM lParam) {
  const bool draw = !layer->lassoSetActive;
  if (command == CMD_ApplyTransparency && s_showTransparencyOnly) return 0;
  // A pending path is finished before anything else happens to the set:
  // a drawing object is left open where the user stopped.
  if (g_objState.drawCount > 0) {
    if (command == CMD_ToolsDraw && g_objState.currentTool == CMD_ToolsDraw) return 0;
    if (draw)
      ObjEndDrawPath(r);
    else
      ObjFinishDrawPath(r);
  }
  if (ObjTextCommand(r, command)) return 0;
  if (ObjNodeCommand(r, command)) return 0;
  // Anything else may change the objects or the selection under the node tool.
  NodeSelectionFree();
  int result = 0;
  if (ObjEditCommand(r, layer, command, lParam, &result)) {
    // A selection made by command brings its fill to the panel as a click
    // does: else the panel's state, left from other objects (even of an
    // image since closed), would keep a fill press from applying.
    if (command == CMD_EditSelectAll || command == CMD_EditSelectNext || command == CMD_EditSelectPrev)
      ObjSyncFillPanel(r);
    return result;
  }
  if (ObjPickUpCommand(r, layer, command, lParam, &result)) return result;
  switch (command) {
    case CMD_ToolsOval:
    case CMD_ToolsRect:
    case CMD_ToolsDraw:
    case CMD_ToolsPick:
    case CMD_ToolsNodes:
    case CMD_ToolsText:
      ObjToolReset(r);
      if (layer->overlayHidden) {
        layer->overlayHidden = 0;
        Repaint(r);
      }
      g_objState.currentTool = command;
      UpdateLassoBox(r);
      return 0;
    // The fill and attribute commands act on drawing objects only
    // (objects/tools/apply.cpp); lassos have none.
    case CMD_ApplyColor:
    case CMD_ApplyNone:
    case CMD_ApplyRamps:
    case CMD_ApplyEdges:
    case CMD_ApplySoftness:
    case CMD_ApplyShadow:
    case CMD_ApplyTransparency: return 0;
    case CMD_FileOpen:
    case CMD_FileOpenObjs:
    case CMD_FileMergeObjs:
      if (!lParam) return 1;
      return ReadObjectsFile(r, (const char *)lParam, command == CMD_FileMergeObjs) == ZE_OK ? 0 : 1;
    case CMD_FileSaveObjs:
    case CMD_FileSaveObjsAs: {
      char path[sizeof layer->path];
      CopyText(path, sizeof path, layer->path);
      return WriteDrawSet(r, layer, path, 0) == ZE_OK ? 0 : 1;
    }
    case CMD_FileSaveSelObjs:
      if (!lParam) return 1;
      return WriteDrawSet(r, layer, (const char *)lParam, 1) == ZE_OK ? 0 : 1;
    case CMD_EditUndo:
      if (layer->active.undoAvailable) ObjEditUndo(r);
      return 0;
    case CMD_EditApplyFull:
    case CMD_EditFinalRender:
      Deselect(layer);
      StartObjectsRender(r, CMD_EditFinalRender);
      return 0;
    case CMD_EditPreviewRender: ObjPreviewRender(r); return 0;
    case CMD_EditText: ObjEditText(r); return 0;
    case CMD_ObjTakeTextOptions: ObjTextSettingsFromSelected(r); return 0;
    case CMD_ObjOverlayShown:
      layer->overlayHidden = 0;
      Repaint(r);
      UpdateLassoBox(r);
      return 0;
    case CMD_ObjOverlayHidden:
      // In the lasso set the floating paste's frame goes with the overlay.
      if (!draw && g_objState.frameEditMode) ObjFrameUpdate(nullptr, r);
      if (draw) Deselect(layer);
      layer->overlayHidden = 1;
      Repaint(r);
      UpdateLassoBox(r);
      return 0;
    case CMD_ObjRemoveAllLassos:
      if (draw) return 0;
      RemoveAllLassos(r, layer);
      return 0;
    case CMD_FileNew:
      // One undo step gives everything back; without it nothing changes.
      if (!ObjSaveUndoAll(r)) return 0;
      if (!draw) {
        RemoveAllLassos(r, layer);
        return 0;
      }
      Deselect(layer);
      ObjListFree(&layer->active.objects);
      r->WindowState &= ~(WST_OBJSCHANGED | WST_OBJSUNRENDERED);
      InitActiveLayers(r, 1);
      RefreshLayersPalette(r);
      Repaint(r);
      return 0;
    case CMD_LassoLast:
      if (draw || !layer->removedLassos.objects.head) return 0;
      ObjListFree(&layer->active.objects);
      ObjListFree(&layer->active.undo);
      // Undo is as it was when they were removed: a snapshot of no lassos
      // is an undo too, though its copy is empty.
      layer->active = layer->removedLassos;
      layer->removedLassos = {};
      layer->overlayHidden = 0;
      Repaint(r);
      UpdateLassoBox(r);
      return 0;
    case CMD_ObjLeaveSelection:
      if (draw) Deselect(layer);
      UpdateLassoBox(r);
      return 0;
    case CMD_ObjShowOverlay:
    case CMD_ObjHideOverlay:
      layer->overlayHidden = command == CMD_ObjHideOverlay;
      UpdateLassoBox(r);
      g_objState.currentTool = ThreadOptions().words[OB_TOOL];
      return 0;
    case CMD_ObjFollowDrawMode:
      FollowDrawMode(r, layer);
      UpdateLassoBox(r);
      g_objState.currentTool = ThreadOptions().words[OB_TOOL];
      return 0;
    case CMD_ObjLayersChanged:
    case CMD_ObjLayerUnusable:
      DeselectIfUnusable(r, layer);
      Repaint(r);
      return 0;
    case CMD_ObjLayerDeleted:
      Deselect(layer);
      ObjDeleteLayerObjects(&layer->active.objects, (int32_t)lParam);
      Repaint(r);
      return 0;
    case CMD_ObjLayerMerged: {
      const int64_t current = LayerIdAt(r->Layers, ActiveLayerIndex(r->Layers));
      if (current >= 0) ObjMoveLayerObjects(&layer->active.objects, (int32_t)lParam, (int32_t)current);
      ObjSortByLayer(&layer->active.objects, r->Layers);
      Repaint(r);
      return 0;
    }
    case CMD_ObjLayersReordered:
      ObjSortByLayer(&layer->active.objects, r->Layers);
      Repaint(r);
      return 0;
  }
  return 0;
}

}  // namespace

LRESULT ObjChildMessage(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!pane) return 1;
  ImageRecord *r = WindowRecord(pane);
  if (!r) return 1;
  ObjLayerRecord *layer = LayerOf(r);
  if (!layer) return 1;
  if (message == WM_PAINT) {
    const PAINTSTRUCT *ps = (const PAINTSTRUCT *)lParam;
    if (layer->geometryFrozen || !ps) return 1;
    // A floating paste's preview goes under the frame's outline.
    RedrawProxyPaste(r);
    // A box the paint raises (out of memory) waits until the lock is let
    // go: its message loop would hold the lock against a task (a save)
    // that waits for it.
    HeldBoxes held;
    GeometryLock lock;
    ObjSyncViewGeometry(r);
    // Drawing objects show with all their attributes unless the outlines
    // are asked for, then the overlay: lassos while a draw tool is current,
    // drawing objects' outlines and the tools' feedback always.
    if (!layer->lassoSetActive && !layer->outlineMode && !layer->overlayHidden)
      ObjPaintLayer(r, ps->hdc, &ps->rcPaint, 0);
    if (!layer->lassoSetActive || ObjectToolCurrent()) ObjPaintOverlay(r, ps->hdc, &ps->rcPaint);
    ObjPaintPasteFrame(r, ps->hdc);
    return 1;
  }
  if (ToolMessage(message)) {
    if (!ObjectToolCurrent()) return 1;
    // An object picked with the mouse brings its fill and transparency to
    // the panel.
    const ObjectNode *primary = g_objState.primary;
    const int tool = ThreadOptions().words[OB_TOOL];
    const LRESULT result = ObjToolMouse(pane, message, wParam, lParam);
    if (tool == CMD_ToolsPick && r->ObjLayer == layer && g_objState.primary != primary) ObjSyncFillPanel(r);
    return result;
  }
  if (message != WM_COMMAND) return 1;
  ObjSyncViewGeometry(r);
  return ObjCommand(r, layer, LOWORD(wParam), lParam);
}

void ObjSyncViewGeometry(ImageRecord *r) {
  ObjLayerRecord *layer = r ? r->ObjLayer : nullptr;
  if (!layer || layer->geometryFrozen) return;
  GeometryLock lock;
  const int32_t scale = DocScaleOf(r->Width, r->Height);
  layer->visibleRect = {r->VisX0, r->VisY0, r->VisX1, r->VisY1};
  ObjViewGeometry &v = layer->view;
  v.imageWidth = r->Width, v.imageHeight = r->Height;
  v.scrollX = r->OriginX * 4096, v.scrollY = r->OriginY * 4096;
  v.zoomX = r->ZoomXDen ? (int32_t)((int64_t)r->ZoomXNum * 4096 / r->ZoomXDen) : 4096;
  v.zoomY = r->ZoomYDen ? (int32_t)((int64_t)r->ZoomYNum * 4096 / r->ZoomYDen) : 4096;
  v.scale = scale, v.scale4096 = scale / 4096;
}

int ObjSaveUndo(const PixelRect *rect, ImageRecord *r) {
  ObjLayerRecord *layer = r ? LayerOf(r) : nullptr;
  if (!layer) return 0;
  const bool draw = !layer->lassoSetActive;
  if (!ObjSnapshotSet(layer, rect, draw ? r->Layers : nullptr)) return 0;
  if (draw) r->WindowState |= WST_OBJSCHANGED | WST_OBJSUNRENDERED;
  return 1;
}

int ObjSaveUndoAll(ImageRecord *r) { return ObjSaveUndo(&kEverything, r); }

void ObjEditUndo(ImageRecord *r) {
  ObjLayerRecord *layer = r ? r->ObjLayer : nullptr;
  if (!layer || !layer->active.undoAvailable) return;
  Deselect(layer);
  const bool draw = !layer->lassoSetActive;
  ObjExchangeSnapshot(layer, draw ? &r->Layers : nullptr);
  if (draw) {
    r->WindowState |= WST_OBJSCHANGED | WST_OBJSUNRENDERED;
    RefreshLayersPalette(r);
  }
  Repaint(r);
  if (r->Pane) RetitleImageWindow(GetParent(r->Pane));
}

int ReadObjectsFile(ImageRecord *r, const char *path, int merge) {
  ObjLayerRecord *layer = r ? LayerOf(r) : nullptr;
  if (!layer || !path) return ZE_REPORTED;
  const bool draw = !layer->lassoSetActive;
  // Read beside the set, so that a refused file changes nothing.
  LayerList *layers = CopyLayerList(r->Layers);
  if (!layers) {
    ReportError(ZE_NOMEM, path);
    return ZE_REPORTED;
  }
  ObjList read = {};
  if (LoadObjectsFile(r->Pane, path, merge, &read, &layers, nullptr) != ZE_OK) {
    FreeLayerList(layers);
    if (draw && !merge) layer->path[0] = 0;
    return ZE_REPORTED;
  }
  // One undo step gives back the objects and layers as they were.
  if (!ObjSaveUndoAll(r)) {
    ObjListFree(&read);
    FreeLayerList(layers);
    if (draw && !merge) layer->path[0] = 0;
    ReportError(ZE_NOMEM, path);
    return ZE_REPORTED;
  }
  Deselect(layer);
  FreeLayerList(ExchangeLayerList(&r->Layers, layers));
  if (merge) {
    // Merged objects come selected where they can be picked up at once.
    const int tool = ThreadOptions().words[OB_TOOL];
    const bool select = draw || tool == CMD_ToolsPick || tool == CMD_ToolsNodes;
    while (ObjectNode *node = read.head) {
      ObjListUnlink(&read, node);
      ObjListAppend(&layer->active.objects, node);
      if (select) {
        node->selected = 1;
        g_objState.selectedCount++;
        g_objState.primary = node;
      }
    }
  } else {
    ObjListFree(&layer->active.objects);
    layer->active.objects = read;
    if (draw) {
      CopyText(layer->path, sizeof layer->path, path);
      r->WindowState &= ~WST_OBJSCHANGED;
    }
  }
  RefreshLayersPalette(r);
  Repaint(r);
  if (r->Pane) RetitleImageWindow(GetParent(r->Pane));
  UpdateLassoBox(r);
  return ZE_OK;
}

int WriteObjectsFile(ImageRecord *r, const char *path, int selectedOnly) {
  const ObjLayerRecord *layer = r ? r->ObjLayer : nullptr;
  const int rc =
      SaveObjectsFile(path, r ? r->Layers : nullptr, layer ? &layer->active.objects : nullptr, selectedOnly, nullptr);
  if (rc == ZE_OK && layer && !layer->lassoSetActive && !selectedOnly) r->WindowState &= ~WST_OBJSCHANGED;
  return rc;
}
