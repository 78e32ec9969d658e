// Fuzz target of the glyph converter: any bytes as a native glyph outline.
// A refused outline leaves an empty record; an accepted one has closed
// contours of at least one node, at most 255 of them, bounds that hold every
// node, and copies and scales without reading outside its arrays.
#include "objects/text/glyphpath.h"
// Compiled in for the fuzzer's coverage marks (see tga_fuzz.cpp).
#include "objects/text/glyphpath.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  GlyphRecord g = {};
  if (!GlyphToPath(data, size, 'g', &g)) {
    if (g.contours || g.contourCount) __builtin_trap();
    return 0;
  }
  if (g.contourCount > GLYPH_MAXCONTOURS) __builtin_trap();
  const GlyphScale scale = {100, 64, 150, 7680};
  for (int32_t i = 0; i < g.contourCount; i++) {
    const GlyphContour &c = g.contours[i];
    if (c.count < 1) __builtin_trap();
    for (int32_t k = 0; k < c.count; k++) {
      PathPoint p = c.points[k];
      if (p.x < g.bounds.left || p.x > g.bounds.right || p.y < g.bounds.top || p.y > g.bounds.bottom) __builtin_trap();
      GlyphToObjectUnits(scale, &p.x, &p.y);
      GlyphToObjectUnits(scale, &p.outX, &p.outY);
    }
  }
  GlyphRecord copy = {};
  if (GlyphCopy(&copy, &g) && copy.contourCount != g.contourCount) __builtin_trap();
  GlyphFree(&copy);
  GlyphFree(&g);
  return 0;
}
