// Fuzz target of the guides file reader: any bytes loaded and merged into a
// record holding guides; a refused file leaves it whole, an accepted one
// keeps each list within 256, rescales to another image and writes a file
// that reads back with the same counts.
#include "panels/grid/guidescalc.h"
#include <cstring>
// Compiled in for the fuzzer's coverage marks (see tga_fuzz.cpp).
#include "panels/grid/guidescalc.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static GuidesRecord g, before;
  InitGuidesRecord(&g);
  g.RulerUnits = RULER_PIXELS + 2;
  for (int i = 0; i < 200; i++) AddGuide(&g, GUIDE_VERTICAL, i);
  AddGuide(&g, GUIDE_HORIZONTAL, 5);
  before = g;
  GuidesFile f;
  if (ParseGuidesFile(data, size, &f) != 0) {
    if (std::memcmp(&g, &before, sizeof g) != 0) __builtin_trap();
    return 0;
  }
  for (int merge = 1; merge >= 0; merge--) {
    int32_t start[2], fit[2], placed[2];
    FitGuides(g, f, merge, start, fit);
    PlaceGuides(&g, f, start, fit, placed);
    for (int list = 0; list < 2; list++)
      if (g.count[list] < 0 || g.count[list] > GUIDES_MAX || placed[list] > fit[list]) __builtin_trap();
    RescaleGuideRanges(&g, 640, 480, start, placed);
  }
  const std::string text = FormatGuidesFile(g);
  GuidesFile back;
  if (!text.empty() && (ParseGuidesFile((const uint8_t *)text.data(), text.size(), &back) != 0 ||
                        back.count[0] != g.count[0] || back.count[1] != g.count[1]))
    __builtin_trap();
  return 0;
}
