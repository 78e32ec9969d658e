// A bitmap object's picture into a buffer through the paste's resamplers.
// An upright, unmirrored placement is a pure scaling (ResampleRows, each
// scaled row copied to its place); any other goes through the rasteriser
// of the turned paste, as a paste at those corners does.
#include "paint/bitmaps/render.h"
#include "core/runtime/results.h"
#include "geometry/resize/resample.h"
#include "paint/rowkernels.h"
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

struct Source {
  const BitmapRenderRequest *q;
  std::vector<uint8_t> row;
  int held;
};

// Source row y from the top, with the masking's alpha.
int ReadRow(void *ctx, int y, const uint8_t **out) {
  Source &s = *(Source *)ctx;
  *out = s.row.data();
  if (y == s.held) return ZE_OK;
  const BitmapRenderRequest &q = *s.q;
  memcpy(s.row.data(), q.pixels + (size_t)(q.height - 1 - y) * (size_t)q.width * 4, (size_t)q.width * 4);
  ApplyPasteAlphaMode(s.row.data(), q.width, q.masking, 4, q.key);
  s.held = y;
  return ZE_OK;
}

struct Poll {
  int (*cancelled)(void *);
  void *context;
  bool operator()() const { return cancelled && cancelled(context); }
};

// Pure scaling: scaled row t is target row top + t from column left; the
// part inside the clip goes to the output (clip's box).
struct Scaled {
  int left, top;
  QuadBox clip, inside;
  uint8_t *out;
  size_t stride;
  Poll poll;
};

int PutScaled(void *ctx, int t, const uint8_t *row) {
  Scaled &s = *(Scaled *)ctx;
  const int y = s.top + t;
  if (y > s.inside.bottom) return 1;
  if (y < s.inside.top) return ZE_OK;
  if (s.poll()) return ZE_CANCELLED;
  memcpy(s.out + (size_t)(y - s.clip.top) * s.stride + (size_t)(s.inside.left - s.clip.left) * 4,
         row + (size_t)(s.inside.left - s.left) * 4, (size_t)(s.inside.right - s.inside.left + 1) * 4);
  return ZE_OK;
}

struct Turned {
  PasteQuad *quad;
  PasteStrip *strip;
  int lastNeeded;
  bool all;
  Poll poll;
};

int PutTurned(void *ctx, int t, const uint8_t *row) {
  Turned &s = *(Turned *)ctx;
  if (s.poll()) return ZE_CANCELLED;
  PasteQuadRow(s.quad, s.strip, t, row);
  if (t == s.quad->h - 1) s.all = true;
  return t >= s.lastNeeded && t < s.quad->h - 1 ? 1 : ZE_OK;
}

int Kind(int quality) { return quality <= 1 ? RESAMPLE_NEAREST : quality >= 3 ? RESAMPLE_CUBIC : RESAMPLE_LINEAR; }

}  // namespace

int RenderBitmapStrips(const BitmapRenderRequest &q, const QuadBox &clip, uint8_t *out, size_t stride,
                       int (*cancelled)(void *), void *cancelContext) {
  if (!out || clip.right < clip.left || clip.bottom < clip.top) return ZE_OK;
  const size_t clipBytes = (size_t)(clip.right - clip.left + 1) * 4;
  for (int y = clip.top; y <= clip.bottom; y++) memset(out + (size_t)(y - clip.top) * stride, 0, clipBytes);
  if (!q.pixels || q.width < 1 || q.height < 1) return ZE_OK;
  const QuadBox b = QuadBounds(q.corners);
  if (b.left > clip.right || b.right < clip.left || b.top > clip.bottom || b.bottom < clip.top) return ZE_OK;
  Source src{&q, {}, -1};
  try {
    src.row.resize((size_t)q.width * 4);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  const Poll poll{cancelled, cancelContext};
  const int32_t(*c)[2] = q.corners;
  // Upright and unmirrored: top-left above bottom-left, left of top-right.
  const bool upright = c[0][0] == c[1][0] && c[0][1] == c[3][1] && c[3][0] == c[2][0] && c[1][1] == c[2][1] &&
                       c[3][0] >= c[0][0] && c[1][1] >= c[0][1];
  if (upright) {
    const int tw = c[3][0] - c[0][0] + 1, th = c[1][1] - c[0][1] + 1;
    const QuadBox inside{std::max(b.left, clip.left), std::max(b.top, clip.top), std::min(b.right, clip.right),
                         std::min(b.bottom, clip.bottom)};
    Scaled s{c[0][0], c[0][1], clip, inside, out, stride, poll};
    return ResampleRows(Kind(q.scaleQuality), ResampleSize{q.width, q.height}, ResampleSize{tw, th}, 4, q.weights,
                        ResampleStream{ReadRow, &src, PutScaled, &s});
  }
  int32_t tw = 0, th = 0;
  PasteTargetSize(&tw, &th, q.corners);
  PasteQuad quad;
  int rc = PasteQuadInit(&quad, q.corners, tw, th, q.rotateQuality, 4, true, q.weights);
  if (rc == ZE_UNSUPPORTED) return ZE_OK;  // a flat quadrilateral covers nothing
  if (rc != ZE_OK) return rc;
  // As a paste: only the pixels within the corners' bounds.
  const QuadBox in{std::max(b.left, clip.left), std::max(b.top, clip.top), std::min(b.right, clip.right),
                   std::min(b.bottom, clip.bottom)};
  out += (size_t)(in.top - clip.top) * stride + (size_t)(in.left - clip.left) * 4;
  const size_t inBytes = (size_t)(in.right - in.left + 1) * 4;
  const int rows = in.bottom - in.top + 1;
  std::vector<int32_t> first, last;
  try {
    first.assign((size_t)rows, INT32_MAX), last.assign((size_t)rows, INT32_MIN);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  // The strip is the output itself when its rows are packed; else a copy.
  std::vector<uint8_t> packed;
  uint8_t *pixels = out;
  if (stride != inBytes) {
    try {
      packed.assign(inBytes * (size_t)rows, 0);
    } catch (const std::bad_alloc &) {
      return ZE_NOMEM;
    }
    pixels = packed.data();
  }
  PasteStrip strip{in, pixels, first.data(), last.data()};
  int j0 = 0, j1 = -1;
  PasteQuadRows(quad, strip.box, &j0, &j1);
  if (j1 < j0) return ZE_OK;
  PasteQuadBegin(&quad);
  Turned t{&quad, &strip, j1, false, poll};
  rc = ResampleRows(Kind(q.scaleQuality), ResampleSize{q.width, q.height}, ResampleSize{tw, th}, 4, q.weights,
                    ResampleStream{ReadRow, &src, PutTurned, &t});
  if (rc == ZE_OK && t.all) PasteQuadEnd(&quad, &strip);
  if (rc != ZE_OK) return rc;
  // Only the pixels the rasteriser made: the rest of each row stays clear.
  for (int y = 0; y < rows; y++) {
    uint8_t *row = out + (size_t)y * stride;
    const uint8_t *made = pixels + (size_t)y * inBytes;
    if (first[(size_t)y] > last[(size_t)y]) {
      memset(row, 0, inBytes);
      continue;
    }
    const size_t a = (size_t)(first[(size_t)y] - in.left) * 4, z = (size_t)(last[(size_t)y] - in.left + 1) * 4;
    if (made != row) memcpy(row + a, made + a, z - a);
    memset(row, 0, a), memset(row + z, 0, inBytes - z);
  }
  return ZE_OK;
}
