// Fuzz target of the Illustrator reader: any bytes as a drawing. Every path
// made has the nodes its painting needs and no more than the limit, and
// every coordinate lies within the clamp.
#include "objects/file/aiparse.h"
// Compiled in for the fuzzer's coverage marks (see tga_fuzz.cpp).
#include "objects/file/aiparse.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  for (int switchOn : {0, 1}) {
    AIImport out;
    if (!ParseAIFile(data, size, switchOn, &out)) continue;
    for (const AIItem &item : out.items) {
      if (item.paths.empty() || (item.joined && item.paths.size() < 2)) __builtin_trap();
      for (const AIPath &p : item.paths) {
        const size_t need = (p.paint & AI_FILL) ? 3 : 2;
        if (p.nodes.size() < need || p.nodes.size() > (size_t)AI_MAXNODES || p.lineWidth < 1) __builtin_trap();
        for (const PathPoint &n : p.nodes)
          for (int32_t v : {n.x, n.y, n.inX, n.inY, n.outX, n.outY})
            if (v > (1 << 28) || v < -(1 << 28)) __builtin_trap();
      }
    }
  }
  return 0;
}
