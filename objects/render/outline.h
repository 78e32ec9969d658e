// Objects as outline contours: each object's body flattened (rectangle,
// oval, path) and placed through its frame, composed through the groups,
// joined and clipped compounds and text lines above it, into contour lists
// for the scan converter: the collect mode of drawing objects, which the
// objects-as-mask path uses. Portable: no windows.h.
#pragma once
#include "objects/model/model.h"
#include <cstdint>

// A growing contour list that owns its points. entries[count] is always the
// closing entry (points null), so entries is a contour list as it stands.
struct ContourList {
  ObjContour *entries;
  int32_t count, capacity;
};
// Frees every contour's points and the entries; the list becomes empty.
void ContourListFree(ContourList *list);

// Adds the outline of node, placed by its frame seen through outer (null:
// the node's frame alone), in image units: closed outlines to closed, open
// paths to open (null: left out). Compounds and texts add their members'.
// Lists grow as far as memory allows (no count limit). 1, or 0 when memory
// ran out (what was added stays in the lists).
int ObjCollectContours(const ObjectNode *node, const ObjFrame *outer, ContourList *closed, ContourList *open);

// A box that holds the outline of a rectangle, oval or path as its frame
// places it, without flattening: the frame's image of the body's box (a
// path's controls included, which hold its curves). A unit of rounding
// either way is in it. 1 with *box set; 0 for the other types (no box).
int ObjOutlineBox(const ObjectNode *node, PixelRect *box);

// Every point of the list times k, rounded half away from zero.
void ContourListScale(ContourList *list, double k);
