// Stand-ins of the vector objects until they are built: no image has object
// layers, so nothing is selected, fillable or undoable, and the draw-mode
// hook handles nothing. The subsystem replaces this file with its own modules.
#include "objects/objects.h"
#include "core/commands/commandprocs.h"

int TextTypingActive;

void ObjApplyPreferences() {}
LRESULT ObjChildMessage(HWND, UINT, WPARAM, LPARAM) { return 1; }
int ObjAnySelected(ImageRecord *) { return 0; }
int ObjCanUndo(ImageRecord *) { return 0; }
int ObjCanPaste(ImageRecord *) { return 0; }
int ObjLayerHasObjects(ImageRecord *) { return 0; }
int ObjHasSelection(ImageRecord *) { return 0; }
int ObjMultipleSelected(ImageRecord *) { return 0; }
int ObjSingleSelected(ImageRecord *) { return 0; }
int ObjSelectedIsText(ImageRecord *) { return 0; }
int ObjSelectedIsGroup(ImageRecord *) { return 0; }
int ObjSelectedIsJoined(ImageRecord *) { return 0; }
int ObjSelectedIsClipped(ImageRecord *) { return 0; }
int ObjCanCrop(ImageRecord *) { return 0; }
int ObjAnyFillable(ImageRecord *) { return 0; }
int IsOutlineView(ImageRecord *) { return 0; }
int LassoCanUndo(ImageRecord *) { return 0; }
int LassoClipboardHasPaths(ImageRecord *) { return 0; }
int LassoLastAvailable(ImageRecord *) { return 0; }

// Until the subsystem is built its commands say so.
int ObjectsCommand(CommandCall &call) { return CmdOwnerStandIn(call); }
// No image has a lasso yet: nothing to render.
int ObjMaskBegin(PixelRect *, ImageRecord *) { return 0; }
int ObjMaskRow(uint8_t *, ImageRecord *) { return 0; }
void ObjMaskEnd(ImageRecord *) {}
