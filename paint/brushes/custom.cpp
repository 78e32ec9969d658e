/*
 * Turns a stored custom brush into the pixels and coverage mask of one dab, at a requested size
 * and angle. The sizes come first: the stored shape is fitted into a square, then widened to the
 * box its turned corners need. Rendering copies the brush into a scratch buffer in the picture's
 * colour model, scales or turns that into the caller's pixels, and reads the mask from the result.
 * Nothing is kept between calls.
 */
#include "paint/brushes/custom.h"
#include "paint/paste/buffer.h"
#include "paint/paste/quad.h"
#include "geometry/resize/resample.h"
#include "core/runtime/results.h"
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Angles are in tenths of a degree. The remainder keeps the sign of a negative angle, so -450
// gives -450 and then 3150.
int NormalAngle(int angle) {
  angle %= 3600;
  return angle < 0 ? angle + 3600 : angle;
}

}  // namespace

// The longer side becomes the size and the other follows, rounded to nearest. For size 100 and a
// stored 50 x 200, the first try gives a height of 400, over the limit, so the height is set to
// 100 and the width becomes 25. Zero or negative inputs count as 1, and no side falls below 1.
void FitCustomBrushSize(int size, int storedW, int storedH, int32_t *width, int32_t *height) {
  const int64_t s = std::max(size, 1), w = std::max(storedW, 1), h = std::max(storedH, 1);
  int64_t fw = s, fh = (s * h + w / 2) / w;
  if (fh > s) fh = s, fw = (s * w + h / 2) / h;
  *width = (int32_t)std::max<int64_t>(fw, 1), *height = (int32_t)std::max<int64_t>(fh, 1);
}

void RotateCustomBrushSize(int angle, int32_t *width, int32_t *height) {
  angle = NormalAngle(angle);
  if (angle == 0) return;
  // Only slanted angles get the two extra pixels; quarter turns keep the exact size, with the
  // sides swapped at 900 and 2700.
  if (angle % 900) *width += 2, *height += 2;
  int32_t corners[4][2];
  QuadBox box;
  CalcTransformedCorners(*width, *height, angle, 1, 1, 0, 0, &box, corners);
  *width = box.right - box.left + 1, *height = box.bottom - box.top + 1;
}

// The fifth byte is alpha after four inks. A brush used as alpha needs no inks, so it stays at
// four bytes even on a CMYK picture.
int CustomBrushPixelBytes(const CustomBrush &b, bool cmykImage) {
  return cmykImage && b.words[BW_MODE] != BRUSH_IMAGEASALPHA ? 5 : 4;
}

int ResampleCustomBrush(const uint8_t *src, int w, int h, int bpp, uint8_t *dst, int width, int height) {
  if (w == width && h == height) {
    memcpy(dst, src, (size_t)w * h * bpp);
    return ZE_OK;
  }
  return ResampleBlock(-1, ResampleSize{w, h}, src, ResampleSize{width, height}, dst, bpp, 1);
}

int RenderRotatedCustomBrush(const uint8_t *src, int w, int h, int bpp, int fitW, int fitH, int angle,
                             const uint16_t *weights, uint8_t *dst, int width, int height) {
  angle = NormalAngle(angle);
  // Pixels the turned brush doesn't reach keep alpha 0, and so end up with a mask of 0.
  memset(dst, 0, (size_t)width * height * bpp);
  int32_t corners[4][2];
  QuadBox box;
  CalcTransformedCorners(fitW, fitH, angle, 1, 1, 0, 0, &box, corners);
  // Centred in the box the stroke made for it.
  const int dx = (width - (box.right - box.left + 1)) / 2, dy = (height - (box.bottom - box.top + 1)) / 2;
  for (auto &c : corners) c[0] += dx, c[1] += dy;
  // Right angles map pixels exactly; others are sampled by the cubic.
  const bool right = angle % 900 == 0;
  return ResampleToBuffer(src, w, h, bpp, corners, right ? RESAMPLE_LINEAR : RESAMPLE_CUBIC, right ? 2 : 3, weights,
                          dst, width, height);
}

// The caller sizes pixels as width x height x CustomBrushPixelBytes, and mask as width x height.
// On failure the mask is not written.
int RenderCustomBrush(const CustomBrush &b, const CustomBrushRequest &q, uint8_t *pixels, uint8_t *mask) {
  const int w = b.words[BW_WIDTH], h = b.words[BW_HEIGHT], mode = b.words[BW_MODE];
  const int bpp = CustomBrushPixelBytes(b, q.cmykImage);
  const bool brushCMYK = b.words[BW_PLANE] == BRUSH_PLANE_CMYK, wantCMYK = bpp == 5;
  std::vector<uint8_t> src;
  try {
    src.resize((size_t)w * h * bpp);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  // The brush's rows in the picture's model. Four CMYK bytes are inks
  // alone: such a brush is opaque.
  for (int y = 0; y < h; y++) {
    const uint8_t *in = b.bitmap.data() + (size_t)y * b.words[BW_ROWBYTES];
    uint8_t *out = src.data() + (size_t)y * w * bpp;
    if (brushCMYK == wantCMYK || (brushCMYK && !q.convert)) {
      for (int x = 0; x < w; x++) memcpy(out + (size_t)x * bpp, in + (size_t)x * 4, 4);
      if (brushCMYK)
        for (int x = 0; x < w; x++) out[(size_t)x * bpp + bpp - 1] = 255;
    } else if (brushCMYK) {
      memcpy(out, in, (size_t)w * 4);
      q.convert(out, w, 4, 1);
      for (int x = 0; x < w; x++) out[(size_t)x * 4 + 3] = 255;
    } else {
      // The row starts packed at four bytes a pixel in space for five, and the converter works in
      // place.
      memcpy(out, in, (size_t)w * 4);
      if (q.convert) q.convert(out, w, 5, 0);
    }
    // An image-only brush is opaque; turned, only the turned brush is.
    if (mode == BRUSH_IMAGEONLY)
      for (int x = 0; x < w; x++) out[(size_t)x * bpp + bpp - 1] = 255;
  }
  const int rc = NormalAngle(q.angle) == 0 ? ResampleCustomBrush(src.data(), w, h, bpp, pixels, q.width, q.height)
                                           : RenderRotatedCustomBrush(src.data(), w, h, bpp, q.fitWidth, q.fitHeight,
                                                                      q.angle, q.weights, pixels, q.width, q.height);
  if (rc != ZE_OK) return rc;
  const size_t n = (size_t)q.width * q.height;
  for (size_t i = 0; i < n; i++) {
    const uint8_t *p = pixels + i * bpp;
    // Brightness as alpha takes the strongest of the three colour bytes: 10, 200, 30 gives 200.
    mask[i] = mode == BRUSH_IMAGEASALPHA ? std::max({p[0], p[1], p[2]}) : p[bpp - 1];
  }
  return ZE_OK;
}
