// Colour ramps as shaded facets: the vertices a ramp of an attribute block
// (four- and five-point, circular, linear) is laid out with over a box, and
// the rows rendered from the triangles between them, every channel dithered
// by its carried remainder. Portable: no windows.h and no globals, so band
// threads each build and render their own at once.
#pragma once
#include "core/util/pixels.h"
#include "objects/model/model.h"
#include <cstdint>

// Shading positions of the table ramps run from 0 (the range's first entry)
// to RAMP_POSITION_ONE (its last).
enum : int32_t { RAMP_POSITION_BITS = 19, RAMP_POSITION_ONE = 1 << RAMP_POSITION_BITS };
// The ring of a circular ramp is flattened at this depth, whatever the
// object preferences say.
enum : int { RAMP_RING_DEPTH = 5 };
// Facets built for rows keep their vertices in sixteenths of a pixel.
enum : int { RAMP_SUBPIXEL_SHIFT = 4 };

// A vertex: its place, its shading position (table ramps) and its colour
// (corner ramps).
struct RampVertex {
  int32_t x, y;
  int32_t position;
  ColorSwatch color;
};

// One ramp's facets, one block from malloc (free() lets it go), in the
// order the renderer walks them: the four corners, the first again and the
// centre (kinds 2, 3); the centre and the ring (kind 5); two vertices a stop,
// one on each long side (kind 7).
struct RampFacets {
  int32_t kind;   // FILLKIND_RAMP4, FILLKIND_RAMP5, FILLKIND_CIRCULAR, FILLKIND_LINEAR
  int32_t count;  // vertices
  int32_t shift;  // vertex coordinates are pixels times 2^shift
  RampVertex vertices[1];
};

inline bool FillKindIsRamp(int32_t kind) {
  return kind == FILLKIND_RAMP4 || kind == FILLKIND_RAMP5 || kind == FILLKIND_CIRCULAR || kind == FILLKIND_LINEAR;
}

// The box a ramp over rect spans: rect grown by a twentieth of its width on
// the left and right and of its height at the top and bottom, at least a
// pixel each; with onlyTableKinds, kinds 2 and 3 keep rect as it is.
PixelRect RampBox(const PixelRect &rect, int32_t kind, int onlyTableKinds);

// The facets of the ramp of a over rect (coordinates with y up, or rows
// counted from the bottom: rect.top <= rect.bottom), flag as RampBox's, the
// vertices in units of 2^-shift of rect's (shift 0..8). A table ramp (kinds
// 5, 7) needs a's table. Null for another kind, or when memory ran out.
RampFacets *BuildRampFacets(const PixelRect &rect, const ObjAttributes &a, int flag, int shift = RAMP_SUBPIXEL_SHIFT);

// Every vertex moved through map (body coordinates into the target's, in
// units of 2^-shift pixel), so that a ramp turns, skews and scales with the
// frame that places it.
void RampFacetsMap(RampFacets *facets, void (*map)(void *context, int32_t *x, int32_t *y), void *context, int shift);

// Row y of the facets into row: the pixels of columns x0..x1, pixelBytes
// each (4: blue, green, red, alpha; 5: yellow, magenta, cyan, black, alpha,
// from the colours' CMYK bytes), the alpha scaled by a's transparency
// unless it is 255. Pixels no facet covers are left as they were. 1, or 0
// when memory ran out.
int RampRenderRow(const RampFacets &facets, const ObjAttributes &a, int32_t y, uint8_t *row, int32_t x0, int32_t x1,
                  int pixelBytes);
