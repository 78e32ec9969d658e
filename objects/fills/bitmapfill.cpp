// Bitmap fills of objects: the frame's mapping of the base rectangle, taken
// exactly (no truncation per step, so a 1:1 fill lands pixel for pixel), gives
// the target pixels of the picture's corners; the paste's resamplers render
// the picture there a strip of rows at a time.
#include "objects/fills/bitmapfill.h"
#include "paint/bitmaps/render.h"
#include "paint/rowkernels.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// A body point through the frame into document units, as FrameTransformPoint
// without its truncations.
void Through(const ObjFrame *f, double sine, double cosine, double bx, double by, double *ox, double *oy) {
  double x = bx - f->centerX, y = by - f->centerY;
  if (f->skew && f->baseHeight) x += y * f->skew / f->baseHeight;
  if (f->baseWidth) x = x * f->width / f->baseWidth;
  if (f->baseHeight) y = y * f->height / f->baseHeight;
  if (f->rotation) {
    const double x0 = x, y0 = y;
    x = x0 * cosine + y0 * sine;
    y = y0 * cosine - x0 * sine;
  }
  *ox = x + f->offsetX + f->centerX;
  *oy = y + f->offsetY + f->centerY;
}

// The masking ids by the mode's low two bits.
const int32_t kMaskings[4] = {BITMAPMASK_NONE, BITMAPMASK_CLEAR, 28206, 28205};
// The calculate modes' bits above them, 6431 .. 6438.
const uint32_t kCalcBits[8] = {0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800, 0x1000};

// A strip of about this many bytes is rendered at once.
constexpr size_t kStripBytes = (size_t)16 << 20;

}  // namespace

uint32_t ObjBitmapIdsToMode(int32_t masking, int32_t calc) {
  uint32_t mode = 0;
  for (uint32_t i = 0; i < 4; i++)
    if (kMaskings[i] == masking) mode = i;
  if (calc > CALC_NORMAL && calc <= CALC_NORMAL + 8) mode |= kCalcBits[calc - CALC_NORMAL - 1];
  return mode;
}

void ObjBitmapModeToIds(uint32_t mode, int32_t *masking, int32_t *calc) {
  *masking = kMaskings[mode & 3];
  *calc = CALC_NORMAL;
  for (int i = 0; i < 8; i++)
    if (mode & kCalcBits[i]) {
      *calc = CALC_NORMAL + 1 + i;
      break;
    }
}

bool ObjBitmapPlace(ObjBitmapRaster *raster, const ObjBitmapPixels &picture, const ObjFrame *frame, double unitsPerDoc,
                    int antiAlias, uint32_t mode, const uint8_t *key, double grow) {
  if (!picture.pixels || picture.width <= 0 || picture.height <= 0 || !frame) return false;
  if (frame->baseWidth <= 0 || frame->baseHeight <= 0) return false;
  double sine = 0, cosine = 1;
  if (frame->rotation) AngleSinCos(frame->rotation, &sine, &cosine);
  // The growth in base units: the current size grows by grow on each side.
  const double gx = grow > 0 && frame->width ? grow * frame->baseWidth / std::fabs((double)frame->width) : 0;
  const double gy = grow > 0 && frame->height ? grow * frame->baseHeight / std::fabs((double)frame->height) : 0;
  // The base rectangle's corners: (left, bottom) is picture (0, 0), right
  // and top its far edges; all in whole target pixels.
  const double left = frame->centerX - frame->baseWidth / 2.0 - gx;
  const double bottom = frame->centerY - frame->baseHeight / 2.0 - gy;
  const double across = frame->baseWidth + 2 * gx, up = frame->baseHeight + 2 * gy;
  double ox, oy, rx, ry, tx, ty;
  Through(frame, sine, cosine, left, bottom, &ox, &oy);
  Through(frame, sine, cosine, left + across, bottom, &rx, &ry);
  Through(frame, sine, cosine, left, bottom + up, &tx, &ty);
  const double k = unitsPerDoc / (antiAlias ? 4 : 1);
  ox *= k, oy *= k, rx *= k, ry *= k, tx *= k, ty *= k;
  const double ax = rx - ox, ay = ry - oy, bx = tx - ox, by = ty - oy;
  const double det = ax * by - bx * ay, la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  if (!std::isfinite(det) || std::fabs(det) < 1e-12 || la < 1e-9 || lb < 1e-9) return false;
  // The corner pixels: half a pixel in from each edge corner along both
  // sides; pixel i spans i .. i + 1.
  const double hx = 0.5 * ax / la, hy = 0.5 * ay / la, vx = 0.5 * bx / lb, vy = 0.5 * by / lb;
  const double edge[4][2] = {{ox + bx, oy + by}, {ox, oy}, {ox + ax, oy + ay}, {ox + ax + bx, oy + ay + by}};
  const int sa[4] = {1, 1, -1, -1}, sb[4] = {-1, 1, 1, -1};
  for (int i = 0; i < 4; i++) {
    const double cx = edge[i][0] + sa[i] * hx + sb[i] * vx, cy = edge[i][1] + sa[i] * hy + sb[i] * vy;
    raster->corners[i][0] = (int32_t)std::lround(cx - 0.5);
    raster->corners[i][1] = -(int32_t)std::lround(cy - 0.5);
  }
  int32_t calc;
  ObjBitmapModeToIds(mode, &raster->masking, &calc);
  if (key)
    memcpy(raster->key, key, sizeof raster->key);
  else
    memset(raster->key, 0, sizeof raster->key);
  raster->picture = picture;
  raster->bounds = QuadBounds(raster->corners);
  raster->shadowOn = 0;
  raster->strip.clear();
  raster->stripTop = -1, raster->stripBottom = -2;
  raster->lastY = INT32_MIN;
  return true;
}

void ObjBitmapFillRow(const ObjBitmapRaster *raster, uint8_t *pixels, int x0, int x1, int row) {
  const ObjBitmapRaster &r = *raster;
  const QuadBox &b = r.bounds;
  const int y = -row;
  memset(pixels, 0, (size_t)(x1 - x0 + 1) * 4);
  if (y < b.top || y > b.bottom || x1 < b.left || x0 > b.right) return;
  const size_t width = (size_t)(b.right - b.left + 1);
  if (y < r.stripTop || y > r.stripBottom) {
    // A strip of rows onward in the direction the rows come in.
    const int32_t rows = (int32_t)std::max<size_t>(16, kStripBytes / (width * 4));
    const bool upward = y < r.lastY;
    QuadBox clip{b.left, upward ? std::max(b.top, y - rows + 1) : y, b.right,
                 upward ? y : std::min(b.bottom, y + rows - 1)};
    BitmapRenderRequest q{};
    q.pixels = r.picture.pixels, q.width = r.picture.width, q.height = r.picture.height;
    memcpy(q.corners, r.corners, sizeof q.corners);
    q.scaleQuality = r.picture.scaleQuality, q.rotateQuality = r.picture.rotateQuality;
    q.weights = r.picture.weights;
    q.masking = r.masking;
    memcpy(q.key, r.key, sizeof q.key);
    try {
      r.strip.resize(width * 4 * (size_t)(clip.bottom - clip.top + 1));
    } catch (const std::bad_alloc &) {
      r.stripTop = -1, r.stripBottom = -2;
      return;
    }
    if (RenderBitmapStrips(q, clip, r.strip.data(), width * 4) != 0) {
      r.stripTop = -1, r.stripBottom = -2;
      return;
    }
    r.stripTop = clip.top, r.stripBottom = clip.bottom;
  }
  r.lastY = y;
  const int from = std::max(x0, b.left), to = std::min(x1, b.right);
  uint8_t *out = pixels + (size_t)(from - x0) * 4;
  memcpy(out, r.strip.data() + ((size_t)(y - r.stripTop) * width + (size_t)(from - b.left)) * 4,
         (size_t)(to - from + 1) * 4);
  if (r.shadowOn)
    for (int i = 0; i <= to - from; i++) memcpy(out + (size_t)i * 4, r.shadowColor, 3);
}
