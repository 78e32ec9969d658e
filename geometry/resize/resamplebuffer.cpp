// The resampling engine as brushes, paste and compose call it: the sharpness
// of the settings, one band on the caller's thread.
#include "geometry/geometry.h"
#include "core/settings/settings.h"

int ResampleBuffer(const ResampleSize *srcSize, const uint8_t *src, const ResampleSize *dstSize, uint8_t *dst,
                   int bytesPerPixel) {
  if (!src || !dst || !srcSize || !dstSize) return 0;
  return ResampleBlock(g_VizadEvadFactor, *srcSize, src, *dstSize, dst, bytesPerPixel, 1);
}
