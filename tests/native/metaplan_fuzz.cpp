// Fuzz target of the placeable metafile header and the sizes taken from it,
// and of the Windows metafile's record walk.
#include "formats/metafiles/metaplan.h"
#include "formats/metafiles/metaplan.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  (void)WindowsMetafilePlayable(data, size);
  PlaceableHeader h;
  if (ParsePlaceableHeader(data, size, &h) != 1) return 0;
  if (h.unitsPerInch == 0 || size < kPlaceableHeaderSize) __builtin_trap();
  MetafileOptions o{};
  o.naturalWidth = h.right - h.left, o.naturalHeight = h.bottom - h.top;
  o.width = size > 22 ? -(int32_t)data[22] : 0, o.aspect = size > 23 ? data[23] : 100;
  if (ResolveMetafileTarget(&o) && (o.width < 1 || o.height < 1)) __builtin_trap();
  return 0;
}
