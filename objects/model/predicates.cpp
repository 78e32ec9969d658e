// What an image's object layer allows, for the command state, the edit
// commands and the lasso box: the image's layer and the draw state asked
// through objects/model/query.cpp. Each answers 0 for an image without a layer.
#include "objects/objects.h"
#include "objects/model/model.h"
#include "core/memory/imagerec.h"

namespace {

// Turns an image record into yes-or-no answers for commands. Layer maps both a null record and a
// record without a layer to null, so the functions built on it need no check of their own before
// asking the query module. Selection answers combine that layer with the program-wide draw state,
// whose count and primary object are not kept per image.
const ObjLayerRecord *Layer(const ImageRecord *record) { return record ? record->ObjLayer : nullptr; }
int Selected(const ImageRecord *record) { return ObjSelectedCount(Layer(record), &g_objState); }

}  // namespace

int ObjAnySelected(ImageRecord *record) { return Selected(record) > 0; }
int ObjHasSelection(ImageRecord *record) { return Selected(record) > 0; }
int ObjMultipleSelected(ImageRecord *record) { return Selected(record) >= 2; }
int ObjSingleSelected(ImageRecord *record) { return Selected(record) == 1; }
// Only the primary object's type counts: with a text and a rectangle selected, the answer depends
// on which of them is primary.
int ObjSelectedIsText(ImageRecord *record) { return ObjPrimaryIs(Layer(record), &g_objState, OBJ_TEXT); }
int ObjSelectedIsGroup(ImageRecord *record) { return ObjPrimaryIs(Layer(record), &g_objState, OBJ_GROUP); }
int ObjSelectedIsJoined(ImageRecord *record) { return ObjPrimaryIs(Layer(record), &g_objState, OBJ_JOINED); }
int ObjSelectedIsClipped(ImageRecord *record) { return ObjPrimaryIs(Layer(record), &g_objState, OBJ_CLIPPED); }
int ObjCanCrop(ImageRecord *record) { return ObjSetCanCrop(Layer(record), &g_objState); }
int ObjAnyFillable(ImageRecord *record) { return ObjSetAnyFillable(Layer(record), &g_objState); }
int ObjCanPaste(ImageRecord *record) { return ObjSetCanPaste(Layer(record), &g_objState); }
int ObjLayerHasObjects(ImageRecord *record) { return ObjDrawSetNotEmpty(Layer(record)); }

// Reads the active set's mark, so while lassos are active it speaks of their snapshot;
// LassoCanUndo can therefore share it. An exchange leaves the mark set, which keeps redo
// available.
int ObjCanUndo(ImageRecord *record) {
  const ObjLayerRecord *layer = Layer(record);
  return layer && layer->active.undoAvailable;
}
int LassoCanUndo(ImageRecord *record) { return ObjCanUndo(record); }
// The clipboard belongs to the program, so the image is ignored and may be null.
int LassoClipboardHasPaths(ImageRecord *) { return g_objState.lassoClipboard.head != nullptr; }

int LassoLastAvailable(ImageRecord *record) {
  const ObjLayerRecord *layer = Layer(record);
  return layer && layer->removedLassos.objects.head;
}

int IsOutlineView(ImageRecord *record) {
  const ObjLayerRecord *layer = Layer(record);
  return layer && layer->outlineMode;
}
