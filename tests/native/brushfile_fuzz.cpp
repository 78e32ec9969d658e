// Fuzz target of the custom brush file reader: any bytes, read into a set
// holding one brush, replacing or appending. A refused file leaves the set
// as it was, whatever the refusal; every brush read has a bitmap of its
// record's size.
#include "paint/brushes/brushfile.h"
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  auto set = std::make_unique<CustomBrushSet>();
  CustomBrush &kept = set->slot[7];
  kept.words[BW_WIDTH] = kept.words[BW_HEIGHT] = 1, kept.words[BW_ROWBYTES] = 4;
  kept.bitmap.assign(4, 9);
  MemoryView view;
  view.data = data, view.size = size;
  const bool append = size % 2 == 1;
  const int rc = ReadBrushFile(view.io(), set.get(), append);
  if (rc != ZE_OK && !(set->slot[7].used() && set->slot[7].bitmap[0] == 9)) __builtin_trap();
  if (append && !set->slot[7].used()) __builtin_trap();
  for (const CustomBrush &b : set->slot)
    if (b.used() && b.bitmap.size() != (size_t)b.words[BW_HEIGHT] * (size_t)b.words[BW_ROWBYTES]) __builtin_trap();
  return 0;
}
