// A bitmap object's picture resampled into a memory buffer: the paste's
// request (where the picture's corners land, the scale and rotate qualities,
// the masking) through the paste's resamplers and rasteriser, written
// straight into the buffer over a clip rectangle. Portable: no windows.h.
#pragma once
#include "paint/paste/quad.h"
#include <cstddef>
#include <cstdint>

struct BitmapRenderRequest {
  // The picture: 4-byte pixels (blue, green, red, alpha), row 0 its bottom row.
  const uint8_t *pixels;
  int32_t width, height;
  // Target pixels (x right, y down) where the picture's top-left,
  // bottom-left, bottom-right and top-right pixels land.
  int32_t corners[4][2];
  int32_t scaleQuality, rotateQuality;  // 1 nearest, 2 interpolation, 3 sharpened cubic
  const uint16_t *weights;              // ResampleWeights' table for quality 3
  int32_t masking;                      // ApplyPasteAlphaMode's id (others keep the alpha)
  uint8_t key[16];                      // Clear masking's colour
};

// The pixels of clip (inclusive target pixels) that the picture covers, into
// out (clip's size, its top row first, stride bytes a row); pixels it does not
// cover are clear (all bytes 0). 0, ZE_NOMEM, or ZE_CANCELLED when cancelled
// (polled once a scaled row) says so.
int RenderBitmapStrips(const BitmapRenderRequest &request, const QuadBox &clip, uint8_t *out, size_t stride,
                       int (*cancelled)(void *) = nullptr, void *cancelContext = nullptr);
