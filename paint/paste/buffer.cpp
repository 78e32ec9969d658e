/*
 * Scales a block of pixels and lays the result on a quadrilateral in another block, row by row.
 * ResampleRows drives the work through two callbacks: ReadBlockRow points it into the source
 * without copying, and PutQuadRow passes scaled rows on to PasteQuadRow. PasteQuadBegin comes
 * before the rows and PasteQuadEnd after them, skipped if resampling failed.
 */
#include "paint/paste/buffer.h"
#include "paint/paste/quad.h"
#include "geometry/resize/resample.h"
#include "core/runtime/results.h"
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

struct Block {
  const uint8_t *pixels;
  size_t rowBytes;
};

int ReadBlockRow(void *source, int y, const uint8_t **row) {
  const Block &b = *(const Block *)source;
  *row = b.pixels + b.rowBytes * (size_t)y;
  return ZE_OK;
}

struct Target {
  PasteQuad *quad;
  PasteStrip *strip;
};

int PutQuadRow(void *target, int t, const uint8_t *row) {
  Target &to = *(Target *)target;
  PasteQuadRow(to.quad, to.strip, t, row);
  return ZE_OK;
}

}  // namespace

int ResampleToBuffer(const uint8_t *src, int w, int h, int bpp, const int32_t corners[4][2], int scaleKind, int quality,
                     const uint16_t *weights, uint8_t *dst, int dstW, int dstH) {
  // Null or empty input counts as nothing to do: success, with dst untouched.
  if (!src || !dst || w < 1 || h < 1 || bpp < 1 || dstW < 1 || dstH < 1) return ZE_OK;
  if (!weights) weights = ResampleWeights(-1);
  int32_t tw = 0, th = 0;
  PasteTargetSize(&tw, &th, corners);
  PasteQuad quad;
  int rc = PasteQuadInit(&quad, corners, tw, th, quality, bpp, true, weights);
  if (rc == ZE_UNSUPPORTED) return ZE_OK;  // a flat quadrilateral covers nothing
  if (rc != ZE_OK) return rc;
  std::vector<int32_t> first, last;
  try {
    // Each destination row starts as an empty range, first above last.
    first.assign((size_t)dstH, INT32_MAX), last.assign((size_t)dstH, INT32_MIN);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  PasteStrip strip{{0, 0, dstW - 1, dstH - 1}, dst, first.data(), last.data()};
  // Rows are packed without padding: 10 pixels of 3 bytes make 30 bytes a row.
  Block block{src, (size_t)w * (size_t)bpp};
  Target target{&quad, &strip};
  PasteQuadBegin(&quad);
  rc = ResampleRows(scaleKind, ResampleSize{w, h}, ResampleSize{tw, th}, bpp, weights,
                    ResampleStream{ReadBlockRow, &block, PutQuadRow, &target});
  if (rc == ZE_OK) PasteQuadEnd(&quad, &strip);
  return rc;
}
