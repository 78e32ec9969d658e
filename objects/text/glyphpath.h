// Glyph outlines as path nodes: the native outline a font gives for one
// character (polygon headers with line and quadratic-spline records, 16.16
// fixed point, as GetGlyphOutline's native format lays them out) converted
// into closed contours of PathPoints in glyph units (1/64 of a device unit
// of a font 120 units high), and glyph units scaled into object units.
// Portable: no windows.h. Every record count and size is checked against
// the buffer, so a broken outline gives 0, never a read outside it.
#pragma once
#include "objects/model/model.h"
#include <cstddef>
#include <cstdint>

enum : int32_t { GLYPH_MAXCONTOURS = 255 };

struct GlyphContour {
  PathPoint *points;  // owned
  int32_t count;
};

// One character's outline. bounds: minimum x (left), minimum y (top),
// maximum x (right), maximum y (bottom), glyph units; y runs up.
struct GlyphRecord {
  int32_t code;     // the character
  int32_t advance;  // bounds.right - bounds.left
  PixelRect bounds;
  int32_t contourCount;
  GlyphContour *contours;  // owned, contourCount entries
};

// Converts size bytes of a native outline into out (which is freed first).
// An empty buffer leaves a record without contours. 1, or 0 when memory ran
// out, a record runs past the buffer or the glyph has more than
// GLYPH_MAXCONTOURS contours (out is then empty).
int GlyphToPath(const uint8_t *buffer, size_t size, int32_t code, GlyphRecord *out);
// A deep copy of src into dst (freed first). 0 when memory ran out.
int GlyphCopy(GlyphRecord *dst, const GlyphRecord *src);
void GlyphFree(GlyphRecord *glyph);

// How glyph units become object units: pixelSize the type's size in image
// pixels, layerScale the object units of one image pixel, width the width
// percentage and height the font's height in glyph units (its bounds'
// extent), which maps onto pixelSize.
struct GlyphScale {
  int32_t pixelSize, layerScale, width, height;
};
// The type's size in image pixels: trunc(resolution x points / 72), with
// 1/72 as the single-precision constant the size was always taken with.
int32_t GlyphPixelSize(int32_t resolution, int32_t points);
// x := trunc(x P L width / (H 100)), y := trunc(y P L / H), in 64 bits.
// A scale whose height is not positive leaves the point 0.
void GlyphToObjectUnits(const GlyphScale &scale, int32_t *x, int32_t *y);
