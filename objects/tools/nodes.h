// The node tool on an image pane: the selected object's paths placed as
// working copies (the node selection), the node marks and handles drawn in
// XOR, clicks, drags and boxes on them, and the node commands (delete, add,
// break, join, node and segment kinds) as one undo step each. The node box
// asks the predicates of objects/objects.h. User-interface thread; one node
// selection for the program.
#pragma once
#include "core/memory/imagerec.h"
#include "objects/model/model.h"

// The node tool's handler of a pane message (mouse, right button). 1 always.
LRESULT ObjNodeToolMouse(HWND pane, ImageRecord *r, UINT message, WPARAM wParam, LPARAM lParam);
// A node command (CMD_LassoNodeDelete .. CMD_LassoNodeCurv) on the image's
// node selection: 1 when command is one of them (the edit done, or nothing
// to do).
int ObjNodeCommand(ImageRecord *r, int command);
// The node display as the overlay paints it on dc while the node tool is current.
void ObjPaintNodes(ImageRecord *r, HDC dc);
// Drops the node selection (the object selection or the objects changed).
void NodeSelectionFree();
// The object the frame reset leaves in place: an identity frame centred on
// its outline's bounds, the outline rebuilt.
void ObjResetFrame(ObjectNode *node);
// Takes member out of the joined compound and frees it; with one member
// left, that member takes the compound's place in objects (freed), selected
// as the primary. 1 when member was in compound.
int ObjCompoundRemoveMember(ObjList *objects, ObjectNode *compound, ObjectNode *member, ObjSelectionState *state);
