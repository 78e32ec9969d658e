// The Arrange commands on an object list: the stacking order of the
// selected objects (front, back, one step up or down, within the usable
// user layers) and compounds made and split (group, crop, drill, join,
// union; ungroup, uncrop, break, a text broken into its characters).
// Portable: no windows.h. The caller takes the undo snapshot first and
// redraws after; each answers 1, or 0 when nothing was done or memory ran
// out (reported through the model's hooks, "objarrng" and a line), the list
// then as it was.
#pragma once
#include "objects/model/layers.h"
#include "objects/model/model.h"

int ObjArrangeFront(ObjList *objects, const LayerList *layers);
int ObjArrangeBack(ObjList *objects, const LayerList *layers);
// Each selected object one place up (down) past the next (previous) object
// of a usable layer, taking that object's layer; the list is sorted by layer
// first.
int ObjArrangePull(ObjList *objects, const LayerList *layers);
int ObjArrangePush(ObjList *objects, const LayerList *layers);
// The selected objects (two at least) as the children of a new compound of
// the type (OBJ_GROUP, OBJ_CLIPPED) and kind word, put after the primary
// with its attributes; the compound becomes the selection.
int ObjCombineSelection(ObjList *objects, const LayerList *layers, ObjSelectionState *state, int type, int32_t kind);
// The selected objects (two at least) as one joined object (kind 0 join, 1
// union): compounds and texts among them dissolved into their simple
// objects, each placed by the frames above it; blanks dropped.
int ObjArrangeJoinUnion(ObjList *objects, const LayerList *layers, ObjSelectionState *state, int32_t kind);
// The primary object, a compound of the type, replaced in place by its
// children, each placed by the compound's frame and selected (a joined
// compound's children take its attributes).
int ObjSplitCompound(ObjList *objects, ObjSelectionState *state, int type);
// The primary object, a text, replaced in place by its characters, each
// placed by the text's frame with the text's attributes and selected;
// blanks and empty joined characters are dropped.
int ObjBreakText(ObjList *objects, ObjSelectionState *state);
