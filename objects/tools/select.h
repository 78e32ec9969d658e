// The selection of the active object set and its frame: the frame that
// carries the selected objects, its handles and their hit test, the drag
// arithmetic (move, scale, rotate, skew, flip) and how a finished drag is
// handed to the objects; selecting by click and band; and the list work of
// the object clipboards (cut, copy, paste, dupe). Portable: no windows.h.
// Object units throughout (y up) except where a routine says window units.
//
// Threads: user-interface thread only, as the draw state is.
#pragma once
#include "objects/model/layers.h"
#include "objects/model/model.h"

// Drag modes.
enum : int32_t { OBJDRAG_NONE = 0, OBJDRAG_MOVE = 1, OBJDRAG_ROTATE = 2, OBJDRAG_SCALE = 3 };

// The frame round the selection (one for the program).
struct SelectionFrame {
  PixelRect rect;       // one object: its body bounds; several: the union of their extents
  ObjFrame frame;       // maps rect into the image: the object's own, or FrameFromRect of the union
  ObjFrame pressFrame;  // the frame when the drag started
  ObjPoint corners[4];  // rect's corners through frame: 1 (min x, min y), 2 (max, max), 3 (min, max), 4 (max, min)
  int32_t handle;       // the handle being dragged (OBJHANDLE_*), 0 none
  int32_t xSign, ySign;
  int32_t axis;         // 0 both, 1 only y changes, 2 only x changes
  int32_t skewSign;     // +1 the handle on edge 3-2, -1 on edge 1-4
  ObjPoint hinge;       // rect's centre through frame: what rotation turns about
  ObjPoint pivot;       // the frame's centre plus its offset
  int32_t startAngle;   // tenths of a degree, taken when a rotate drag starts
  PixelRect changed;    // the selected extents grown by their attribute margins
  PixelRect selection;  // the selected extents, at least the minimum size
  int32_t dragMode;     // OBJDRAG_*
  int32_t rotateMode;   // 1: corners rotate and the top and bottom handles skew
  int32_t constrain;    // Ctrl held
};
extern SelectionFrame g_selFrame;

// Handles in the order the hit test tries them.
enum : int32_t {
  OBJHANDLE_CORNER2 = 1,
  OBJHANDLE_CORNER4,
  OBJHANDLE_CORNER1,
  OBJHANDLE_CORNER3,
  OBJHANDLE_LEFT,    // middle of edge 3-1 (not in rotate mode)
  OBJHANDLE_RIGHT,   // middle of edge 4-2 (not in rotate mode)
  OBJHANDLE_TOP,     // middle of edge 3-2
  OBJHANDLE_BOTTOM,  // middle of edge 1-4
  OBJHANDLE_COUNT = 8
};
// Where a handle lies, from the frame's corners (object or window units alike).
ObjPoint ObjHandlePoint(const ObjPoint corners[4], int handle);

// The object's extent from its outline through its frame (stored in the
// node). 1, or 0 when memory ran out (the extent is then the frame's box).
int ObjUpdateExtent(ObjectNode *node);

// Recounts the selection of the list (count and primary kept in state: the
// primary stays when still selected, else the last selected) and sets up
// the frame from it: rectangles, frame, corners, hinge and pivot. minSize is
// the least width and height of the selection rectangle (10 window pixels
// in object units). The count.
int ObjComputeFrame(SelectionFrame *f, ObjList *objects, ObjSelectionState *state, int32_t minSize);

// Sets the frame up for rect placed by frame: corners, hinge and pivot (the
// rectangles of the selection and of the change are the caller's).
void ObjFrameSetUp(SelectionFrame *f, const PixelRect &rect, const ObjFrame &frame);

// The handle within radius of (x, y) on both axes, corners first; corners
// given in the same units as the point. 0 when none.
int ObjFrameHandleAt(const ObjPoint corners[4], int32_t x, int32_t y, int32_t radius, int rotateMode);
// Arms a drag from a handle (0: a move when inside is set, else no drag):
// the signs, axis and skew sign, the frame at press and, for a rotation, the
// start angle. The drag mode.
int ObjFrameArm(SelectionFrame *f, int handle, int inside);
// A point in object units lies in the frame (a rotated frame: its
// rectangle, the point taken back through it; else the selection rectangle).
int ObjFrameContains(const SelectionFrame *f, ObjPoint p);

// The angle of (dx, dy) in tenths of a degree, counter-clockwise from +x,
// -1800 to 1800 (0 for the null vector).
int32_t ObjPointerAngle(double dx, double dy);
// The frame a drag gives: the frame at press moved, scaled, rotated or
// skewed by the drag (delta from the press, pointer where it is now, both in
// object units); proportional keeps a corner drag's aspect.
void ObjFrameDrag(const SelectionFrame *f, int32_t dx, int32_t dy, ObjPoint pointer, int proportional, ObjFrame *out);
// Mirrors the frame: horizontally (vertical 0) about the left (hinge 0),
// the middle (1) or the right (2) edge; vertically about the top (0), the
// centre (1) or the bottom (2).
void ObjFlipFrame(ObjFrame *frame, int vertical, int hinge);
// The frame a selected object takes from a drag: one object the dragged
// frame, each of several the dragged frame composed with its own.
void ObjDraggedFrameOf(const ObjectNode *node, int selectedCount, const ObjFrame *dragged, ObjFrame *out);
// Gives the selected objects the dragged frame: one object takes it, each of
// several takes it composed with its own. Outlines rebuilt, extents updated.
// The count changed.
int ObjApplyFrame(ObjList *objects, int selectedCount, const ObjFrame *dragged);

// The topmost object of a usable layer at p: with outlines, the first
// (skipping texts and compounds) whose outline passes within t of p, else
// the first whose extent grown by t holds p. Null when none.
ObjectNode *ObjFindAt(ObjList *objects, const LayerList *layers, ObjPoint p, int32_t t, int outlines);
// Every object of a usable layer wholly inside the band gets selected
// (toggle: its mark flipped). The count touched.
int ObjMarkInBand(ObjList *objects, const LayerList *layers, const PixelRect *band, int toggle);
// Selects the objects of usable layers (next or previous of the primary,
// wrapping, or all). The state's count and primary follow.
void ObjSelectAllUsable(ObjList *objects, const LayerList *layers, ObjSelectionState *state);
void ObjSelectStep(ObjList *objects, const LayerList *layers, ObjSelectionState *state, int forward);

// The union of the selected extents grown by each object's attribute
// margin; false when nothing is selected.
bool ObjSelectedChangedRect(const ObjList *objects, PixelRect *out);
// Copies of the selected objects appended to to, unselected, in list
// order. 1, or 0 when one could not be made (those made stay).
int ObjCopySelected(const ObjList *from, ObjList *to);
// Takes the selected objects out of from: appended to to, unselected, or
// freed when to is null. The count.
int ObjTakeSelected(ObjList *from, ObjList *to);
// Copies of every object of from appended to to, selected and in layer
// layerId (the originals take it too). The last copy, null when none was
// made; *made counts them; 0 in *failed unless a copy failed.
ObjectNode *ObjPasteCopies(ObjList *from, ObjList *to, int32_t layerId, int *made, int *failed);
// Duplicates of the selected objects moved by (dx, dy), appended selected
// (the originals deselected). The last copy, null when none.
ObjectNode *ObjDupeSelected(ObjList *objects, int32_t dx, int32_t dy, int *made);
// Calls visit with the attributes of every selected object, the primary's
// first, then the others from the tail up; a compound's children (at any
// depth) instead of its own. The count of selected objects visited.
int ObjForEachSelected(ObjList *objects, ObjectNode *primary, void (*visit)(ObjAttributes *, void *), void *context);
// Moves an object by (dx, dy): its frame offset and its extent.
void ObjMoveBy(ObjectNode *node, int32_t dx, int32_t dy);
