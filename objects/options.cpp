// The objects' option records in a new option block: the object shadow
// settings, the edge options, the current ramp and the text settings start
// from the program's defaults.
#include "objects/objects.h"
#include "objects/text/layout.h"

void InitObjectOptions(OptionBlock *block) {
  ShadowSettings &s = block->shadow;
  s.cast = SHADOW_NONE;
  s.offset = 10;
  s.angle = 135.0;
  s.softness = 2;
  s.transparency = 255;
  s.color = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, {}};  // black
  s.flags = 0;
  EdgeOptions &e = block->edges;
  e = {};
  e.style = EDGE_OVAL;
  e.sizeX = e.sizeY = 2;
  e.place = EDGE_OVER;
  e.transparency = 255;
  // A linear ramp over the palette's first 31 colours.
  RampSettings &r = block->ramp;
  r = {};
  r.type = RAMP_LINE;
  r.centerX = r.centerY = 500;
  r.start = 1, r.end = 31;
  const ColorSwatch black = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, {}};
  const ColorSwatch white = {255, 255, 255, 255, 0, 255, 0, 255, 0, 0, 0, 0, 255, {}};
  for (int i = 0; i < 5; i++) r.stops[i] = i % 2 ? white : black;
  TextDefaultBlock(&block->text);
}
