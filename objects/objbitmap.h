// Bitmap fills of objects: the fill's picture laid over the object's base
// rectangle and carried by its frame, read back one target row at a time
// through the inverse of that mapping (nearest pixel). Portable: no
// windows.h; the pixels come from the caller.
#pragma once
#include "objects/objmodel.h"
#include <cstdint>

// A fill's picture as 4-byte pixels (blue, green, red, alpha), row 0 its
// bottom row, as the bitmap table keeps it.
struct ObjBitmapPixels {
  const uint8_t *pixels;
  int32_t width, height;
};

// A fill placed for one draw: target point (x, y) in target units maps to
// picture column u = m[0] x + m[1] y + m[2], row v = m[3] x + m[4] y + m[5].
struct ObjBitmapRaster {
  ObjBitmapPixels picture;
  double m[6];
  int32_t unitsPerPixel;  // target units a whole pixel spans (4 anti-aliased)
};

// Places picture over the base rectangle of frame (its centre and base
// size, the picture's top row at the rectangle's top), through the frame
// into document units and by unitsPerDoc into target units. False when the
// picture is empty or the frame flattens it to nothing.
bool ObjBitmapPlace(ObjBitmapRaster *raster, const ObjBitmapPixels &picture, const ObjFrame *frame, double unitsPerDoc,
                    int antiAlias);

// Target pixels x0..x1 of row (whole pixels, y up) as the picture's pixels
// at their centres; a pixel whose centre falls outside the picture is clear.
void ObjBitmapFillRow(const ObjBitmapRaster *raster, uint8_t *pixels, int x0, int x1, int row);

// ---- The program's table of bitmap fills (objects/objbitmaptable.cpp)

struct ObjFileBitmapFills;
// The table as objects files read and write it: a fill found by its path or
// loaded whole (its file gone: -1, so the object keeps its colour).
const ObjFileBitmapFills *ProgramBitmapFills();
// The picture of the table's entry index, its pixels kept until the program
// ends: ObjDrawContext's bitmapPixels. Any thread.
bool ProgramBitmapPixels(void *context, int32_t index, ObjBitmapPixels *out);
