// The drawing objects shown with all their attributes on an image pane
// (objects/render/display.cpp). User-interface thread.
#pragma once
#include "core/memory/imagerec.h"
#include "objects/model/model.h"

// Draws the active set's objects of the visible layers over the part of
// paint (window units) that shows the picture, on the pixels the pane shows
// there, at the view's zoom; antiAlias draws in quarter pixels (the preview
// render). A released Escape stops it, keeping what was drawn. 1, or 0 when
// stopped or failed (a failure reported).
int ObjPaintLayer(ImageRecord *r, HDC dc, const RECT *paint, int antiAlias);
// The render strip ObjPaintLayer draws in, this thread's: shown on the
// paint's device context over rect (window units, right and bottom
// inclusive; null: all of it), under MaskUse and MaskBuild only where the
// mask shown lets the pixels through (outside it when the mask is placed
// outside); nothing without a strip of r or for a minimised window. Freed
// with the grid and guides drawn again over it.
void ShowRenderStrip(ImageRecord *r, const RECT *rect);
void FreeRenderStrip(ImageRecord *r);
// Repaints the pane where a document rectangle (null: the whole pane) lies.
void ObjInvalidate(ImageRecord *r, const PixelRect *doc);
