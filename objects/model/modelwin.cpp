// The object model on the Windows side: each image's object layer is freed
// with its memory, the model's allocation failures are reported as every
// module's are, and the object preferences' working copies come from the
// settings, the text defaults from the options.
#include "objects/objects.h"
#include "objects/model/layers.h"
#include "objects/model/model.h"
#include "objects/tools/nodes.h"
#include "objects/text/texttool.h"
#include "core/memory/imagemem.h"
#include "core/memory/imagerec.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/windows/imagewin.h"

namespace {

void FreeObjectLayer(ImageRecord *record) {
  // The node selection points into the layer's objects.
  NodeSelectionFree();
  // So may the text being typed or edited there.
  TextForgetImage(record);
  ObjFreeLayer(record->ObjLayer, &g_objState);
  record->ObjLayer = nullptr;
}

const ImageHooks kImageHooks = {nullptr, FreeObjectLayer, nullptr};
const ObjModelHooks kModelHooks = {ReportAssertAt, nullptr, FreeLayerList};
// New drawing objects are filled with the primary colour until a fill
// command says otherwise.
[[maybe_unused]] const bool s_registered =
    (RegisterImageHooks(&kImageHooks), SetObjModelHooks(&kModelHooks), g_objState.fillMode = FILLKIND_COLOR, true);

}  // namespace

void ObjApplyPreferences() {
  ObjPreferences &p = g_objState.prefs;
  p.nodeMarkerRadius = g_ObjectNodeMarkerRadius;
  p.minFindRadius = g_ObjectMinFindRadius;
  p.minNodeDistance = g_ObjectMinNodeDistance;
  p.dupeOffsetX = g_ObjectDupeOffsetX;
  p.dupeOffsetY = g_ObjectDupeOffsetY;
  p.dragOutline = !g_ObjectDragDisplay;
  p.drawMode = g_ObjectDrawMode;
  p.editMode = g_ObjectEditMode;
  TextApplyDefaults();
  // Open pictures in draw mode show their objects as the edit mode now says:
  // outlines, or all attributes.
  for (HWND child : ListImageWindows()) {
    ImageRecord *r = WindowRecord(child);
    ObjLayerRecord *layer = r ? r->ObjLayer : nullptr;
    if (!layer || layer->lassoSetActive || layer->outlineMode == !p.editMode) continue;
    layer->outlineMode = !p.editMode;
    if (r->Pane) InvalidateRect(r->Pane, nullptr, FALSE);
  }
}
