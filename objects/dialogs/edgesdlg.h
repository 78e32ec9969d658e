// The Edge Options dialog of draw mode (ApplyEdges, 2123): the dot that
// strokes an object's edge, its size, angle, transparency, softness and
// placement, with a live preview of the dot.
#pragma once
#include "objects/objectrecs.h"
#include "objects/model/model.h"
#include "platform/win.h"

// Runs the dialog on a copy of block under the dialog lock: 1 after OK with
// block holding the dialog's values, else 2 with block as it was.
int EdgeOptionsDialog(HWND owner, EdgeOptions *block);
// The dot of e fitted into the rectangle (left, top, right, bottom; right
// and bottom exclusive) as a polygon: both axes 2/3 of the rectangle's
// smaller side, the smaller size's axis shrunk in proportion, turned by the
// angle about the rectangle's centre. out->points from malloc. 1; 0 for
// style None (out empty) or when memory ran out.
int DotShapeOutline(int32_t left, int32_t top, int32_t right, int32_t bottom, const EdgeOptions &e, ObjContour *out);
// Draws that polygon with dc's pen and brush. 1, or 0 when memory ran out.
int DrawDotShape(const RECT &rect, const EdgeOptions &e, HDC dc);
// The preview's blur radius for a w x h picture: the softness as a share of
// the dot's larger size, at most the dot's 2/3 of the smaller side.
int32_t EdgePreviewBlurRadius(int w, int h, const EdgeOptions &e);
