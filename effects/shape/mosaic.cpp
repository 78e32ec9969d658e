// Mosaic's tiles: their outlines and masks, the cell rows that lay them and
// the rows they are stamped into, one output row at a time from a small
// cache of the cell rows whose band reaches it.
#include "effects/shape/mosaic.h"
#include "core/runtime/results.h"
#include "objects/model/flatten.h"
#include "objects/model/model.h"
#include "paint/rotatepoint.h"
#include "paint/rowkernels.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Bounds D * D in MosaicSetup and each finished mask in MakeMosaicTile, so D can reach 16384 at
// most.
constexpr int64_t kMostSurface = int64_t(1) << 28;  // the drawing surface's pixels
constexpr int64_t kMostBand = int64_t(1) << 30;     // one band of image rows, in bytes
constexpr int kTableSize = 8192;                    // the random table's entries

struct Pt {
  int32_t x, y;
};

// For a positive b this rounds toward minus infinity, where plain division would round toward
// zero: -1 / 10 gives -((1 + 9) / 10) = -1. Cell rows with negative numbers depend on it.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// With no generator set each draw is 0 and the stream's position stays where it was.
int Random(MosaicWork &w, int *position, int n, int sign) {
  return w.random ? w.random(w.randomContext, position, n, sign) : 0;
}

int RoundAway(double v) { return (int)(v + (v < 0 ? -0.5 : 0.5)); }

// Takes ownership of the contour's points: they are freed on every return, a failed one too, so
// the caller must not touch c.points afterwards.
bool FromContour(ObjContour &c, std::vector<Pt> &out) {
  std::unique_ptr<ObjPoint, void (*)(void *)> own(c.points, free);
  if (!c.points) return false;
  try {
    for (int i = 0; i < c.count; i++) out.push_back({c.points[i].x, c.points[i].y});
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

// Pentagon, hexagon and octagon on the box (0, 0, x1, y1), y downward; the
// horizontal scale x1 / y1 stretches them to the box.
void RegularPolygon(int x1, int y1, int corners, std::vector<Pt> &v) {
  // Corners are turned on a circle of the box's height and only then stretched sideways by f, so
  // y1 must not be 0; TileOutline sends heights of one pixel elsewhere.
  const double cx = x1 * 0.5, cy = y1 * 0.5, f = (double)x1 / y1;
  auto turn = [&](double sx, double sy, double degrees) {
    double x = sx, y = sy;
    if (degrees != 0) RotatePointAbout(&x, &y, degrees * 0.01745329, cx, cy);
    x = (x - cx) * f + cx;
    return Pt{RoundAway(x), RoundAway(y)};
  };
  // One half is computed and the other mirrored from it, so rounding can't make the two sides
  // differ.
  auto mirror = [&](Pt p) { return Pt{x1 - p.x, p.y}; };
  const int mid = x1 / 2;
  v.assign((size_t)corners + 1, Pt{0, 0});
  if (corners == 5) {
    v[0] = {mid, 0};
    v[1] = turn(mid, 0, 72), v[2] = turn(mid, 0, 144);
    v[4] = mirror(v[1]), v[3] = mirror(v[2]);
    // A regular pentagon's base doesn't reach the bottom of its circle: on a box 100 high the
    // turned corners land near 90. They are pulled down to fill the box.
    v[2].y = v[3].y = y1;
  } else if (corners == 6) {
    v[0] = {mid, 0}, v[3] = {mid, y1};
    v[1] = turn(mid, 0, 60), v[2] = turn(mid, 0, 120);
    v[5] = mirror(v[1]), v[4] = mirror(v[2]);
    // Rounding can leave the two ends of a side a pixel apart; taking the outer column for both
    // keeps the side upright.
    v[1].x = v[2].x = std::max(v[1].x, v[2].x);
    v[4].x = v[5].x = std::min(v[4].x, v[5].x);
  } else {
    // Half an octagon's side is the half height times tan 22.5 degrees. On a box 200 x 100 that is
    // 21, so the first corner starts at 121 and the stretch by 2 moves it to 142.
    const double sx = mid + (int)(cy * 0.41421 + 0.5);
    for (int k = 0; k < 4; k++) v[(size_t)k] = turn(sx, 0, 45.0 * k);
    for (int k = 0; k < 4; k++) v[(size_t)(7 - k)] = mirror(v[(size_t)k]);
    v[1].x = v[2].x = std::max(v[1].x, v[2].x);
    v[5].x = v[6].x = std::min(v[5].x, v[6].x);
    v[3] = {v[0].x, y1}, v[4] = {v[7].x, y1};
  }
  // The first corner is repeated at the end: the loops over the outline take pairs i, i + 1 and
  // need it closed.
  v[(size_t)corners] = v[0];
}

// The tile's outline in drawing units (x right, y down), moved so that its
// box starts at (0, 0); the box's width and height. False when memory ran out.
bool TileOutline(MosaicWork &w, const MosaicParams &q, int scale, bool odd, int *position, std::vector<Pt> &v,
                 int64_t *width, int64_t *height) {
  const int32_t tw = q.width * scale, th = q.height * scale;
  const int32_t cx = tw / 2, cy = th / 2;
  int angle = q.angle + (odd ? 180 : 0);
  // Folds any angle into 0..359, negative ones too: -90 becomes 270.
  angle = (angle % 360 + 360) % 360;
  try {
    v.clear();
    if (q.shape == MOSAIC_TRIANGLE) {
      v = {{0, th - 1}, {(tw - 1) / 2, 0}, {tw - 1, th - 1}, {0, th - 1}};
    } else if (q.shape >= MOSAIC_TRIANGLE + 2 && q.shape <= MOSAIC_TRIANGLE + 4 && th > 1) {
      RegularPolygon(tw - 1, th - 1, q.shape == MOSAIC_TRIANGLE + 2 ? 5 : q.shape == MOSAIC_TRIANGLE + 3 ? 6 : 8, v);
    } else {
      // A polygon one pixel high has no scale: it is drawn as its rectangle.
      ObjContour c{};
      // Shapes not matched above end here, and whatever isn't the oval is drawn as a rectangle.
      const int ok =
          q.shape == MOSAIC_OVAL ? OvalToPoints(0, 0, tw - 1, th - 1, &c) : RectToPoints(0, 0, tw - 1, th - 1, &c);
      if (!ok || !FromContour(c, v)) return false;
    }
  } catch (const std::bad_alloc &) {
    return false;
  }
  if (v.empty()) return false;
  if (q.flags & MZ_RANDSHAPE) {
    // The last point is left out of the draws and copied from the first, otherwise the moved
    // outline would no longer close. Offsets are multiplied by scale so that the range means the
    // same in the enlarged drawing.
    for (size_t i = 0; i + 1 < v.size(); i++) {
      v[i].x += scale * Random(w, position, q.shapeRange, 1);
      v[i].y += scale * Random(w, position, q.shapeRange, 1);
    }
    v.back() = v.front();
  }
  if (angle) {
    double sine = 0, cosine = 1;
    AngleSinCos(angle * 10, &sine, &cosine);
    for (Pt &p : v) {
      // The rotation works on integers, so offsets from the centre are carried in hundredths of a
      // unit and cut back afterwards; the angle is passed in tenths of a degree, 90 as 900.
      int32_t x = (p.x - cx) * 100, y = (p.y - cy) * 100;
      FrameRotatePoint(angle * 10, &x, &y, sine, cosine);
      p.x = x / 100 + cx, p.y = y / 100 + cy;
    }
  }
  // The box is measured after jitter and rotation, since both can push points below 0. Both end
  // columns count: 0..9 is 10 wide.
  int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
  for (const Pt &p : v) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  for (Pt &p : v) p.x -= minX, p.y -= minY;
  *width = (int64_t)maxX - minX + 1, *height = (int64_t)maxY - minY + 1;
  return true;
}

// The polygon filled with its outline, as a one-pixel pen of the fill's
// colour draws it: a pixel is set when its centre lies inside or a line
// between two vertices passes through it. Rows top-down as drawn.
void FillOutline(const std::vector<Pt> &v, int width, int height, std::vector<uint8_t> &out) {
  out.assign((size_t)width * (size_t)height, 0);
  std::vector<double> xs;
  for (int y = 0; y < height; y++) {
    xs.clear();
    for (size_t i = 0; i + 1 < v.size(); i++) {
      const Pt &a = v[i], &b = v[i + 1];
      // An edge counts for the rows from its upper end up to, but not including, its lower one:
      // from y 2 to 6 it crosses rows 2..5. A corner shared by two edges is thus not counted twice
      // on the way down, and level edges, which would divide by zero below, drop out.
      if ((a.y <= y) == (b.y <= y)) continue;
      xs.push_back(a.x + (double)(y - a.y) * (b.x - a.x) / (double)(b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    uint8_t *row = out.data() + (size_t)y * (size_t)width;
    // Crossings are filled in pairs, so where a jittered outline crosses itself the doubly
    // enclosed part stays empty. Crossings at 2.3 and 6.8 set pixels 3..6.
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
      const int64_t s = std::max<int64_t>(0, (int64_t)std::ceil(xs[k]));
      const int64_t e = std::min<int64_t>(width - 1, (int64_t)std::floor(xs[k + 1]));
      for (int64_t x = s; x <= e; x++) row[x] = 255;
    }
  }
  // Traces each edge in integer steps, adding the border pixels the scan leaves out, such as the
  // outline's lowest row. Each point is tested against the surface because the outline may be
  // larger than it.
  for (size_t i = 0; i + 1 < v.size(); i++) {
    int x = v[i].x, y = v[i].y;
    const int x1 = v[i + 1].x, y1 = v[i + 1].y;
    const int dx = std::abs(x1 - x), dy = -std::abs(y1 - y), sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      if (x >= 0 && x < width && y >= 0 && y < height) out[(size_t)y * (size_t)width + (size_t)x] = 255;
      if (x == x1 && y == y1) break;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x += sx;
      if (e2 <= dx) err += dx, y += sy;
    }
  }
}

// Changes q in place, so the caller passes a copy made for one tile. Equal limits draw nothing and
// leave the stream where it is.
void VaryTile(MosaicWork &w, MosaicParams &q, int *sizeStream, int *angleStream) {
  if (q.sizeOptions & 1) {
    const int d = q.sizeMax - q.sizeMin;
    const int r = d ? Random(w, sizeStream, std::abs(d), 0) : 0;
    // The limits may come in either order. With 50 and 150 and a draw of 30 the tile gets 80
    // percent: a width of 40 becomes 32. A small tile can shrink to 0, which MakeMosaicTile turns
    // into an empty mask.
    const int64_t pct = std::min(q.sizeMin, q.sizeMax) + r;
    q.width = (int32_t)(q.width * pct / 100), q.height = (int32_t)(q.height * pct / 100);
  }
  if (q.angleOptions & 1) {
    const int d = q.angleMax - q.angleMin;
    const int r = d ? Random(w, angleStream, std::abs(d), 0) : 0;
    q.angle += std::min(q.angleMin, q.angleMax) + r;
    if (q.angle < 0) q.angle += 360;
  }
}

// Where cell row k's five streams start in the random table: set by its
// number alone, so that a band thread starting at any row draws it alike.
void StartStreams(int64_t k, int *streams) {
  // Negative row numbers are folded into the table first: -1 counts as 8191. Row 1 starts its
  // streams at 1237, 2846, 4455, 6064 and 7673.
  for (int i = 0; i < MOSAIC_STREAMS; i++)
    streams[i] = (int)(((FloorDiv(k, 1) % kTableSize + kTableSize) * 1237 + i * 1609) % kTableSize);
}

// Reads the image once for the whole cell row, then walks the cells from left to right, giving
// each its mask, its colour or pixels and its place. The draws must keep their order, as each one
// moves its stream on for the tiles after it.
int BuildCellRow(MosaicWork &w, CellRow &row, int x0, int x1, int minX, int maxX, TileFetch fetch, void *context) {
  const MosaicParams &p = w.p;
  const int pb = w.pixelBytes, n = x1 - x0 + 1;
  const int64_t k = row.number;
  // Without alignment the band is centred on k * V: with E 30 and V 20, row 2 covers image rows
  // 25..54.
  row.top = w.align ? w.areaTop + k * w.V : k * w.V - w.E / 2;
  // An aligned row that would pass the area's end is kept without tiles, and still counts as
  // built.
  if (w.align && row.top + w.E - 1 > w.areaBottom) return ZE_OK;
  const bool odd = (p.flags & MZ_ODDTURN) && (k & 1);
  int streams[MOSAIC_STREAMS];
  StartStreams(k, streams);
  int &outline = streams[0], &sizeStream = streams[1], &angleStream = streams[2], &offset = streams[3],
      &stacking = streams[4];
  const bool fill = (p.flags & MZ_FILLIMAGE) != 0;
  int rc;
  const int64_t sampleRow = row.top + w.E / 2;
  if (!fill) {
    if ((rc = fetch(context, w.read.data(), minX, maxX, (int)sampleRow)) != ZE_OK) return rc;
  } else {
    // The band buffer was sized in MosaicSetup from its width argument, so the span x0..x1 must
    // not be wider than that.
    for (int r = 0; r < w.E; r++)
      if ((rc = fetch(context, w.band.data() + (size_t)r * n * pb, x0, x1, (int)(row.top + r))) != ZE_OK) return rc;
  }
  // Centres are counted from x0. Unaligned, the grid is tied to image column 0: with x0 25 and S
  // 10 the first centre is at -5, which is column 20.
  int64_t cx = w.align ? w.S / 2 : -(int64_t)(x0 % w.S);
  cx += (int64_t)w.S * p.offset[(k & 1) ? 1 : 0] / 100;
  if (w.align) cx += w.B / 2;
  const int cy = w.E / 2;
  // The loop ends at the first tile that no longer fits on the right; it gets there because
  // MosaicSetup keeps S at 1 or more.
  for (;; cx += w.S) {
    PlacedTile tile{};
    tile.pixels = -1;
    tile.mask = -1;
    // A centre outside the readable columns takes the colour of the nearest one.
    const int64_t column = std::clamp<int64_t>(x0 + cx, minX, maxX);
    if (!fill) memcpy(tile.colour, w.read.data() + (size_t)(column - minX) * pb, (size_t)pb);
    MosaicParams q = p;
    if (q.sizeOptions || q.angleOptions) VaryTile(w, q, &sizeStream, &angleStream);
    const TileMask *mask = &w.shared[odd];
    if (w.randomMode) {
      try {
        row.masks.emplace_back();
      } catch (const std::bad_alloc &) {
        return ZE_NOMEM;
      }
      if ((rc = MakeMosaicTile(w, q, odd, &outline, row.masks.back())) != ZE_OK) return rc;
      // The tile keeps an index, not a pointer, because adding further masks can move the earlier
      // ones.
      tile.mask = (int32_t)row.masks.size() - 1;
      mask = &row.masks.back();
    } else if (mask->width == 0 && mask->cover.empty()) {
      // Made at the first tile that needs it and then shared by later cell rows. Nothing random
      // enters it, as random outlines, sizes and angles all set randomMode.
      if ((rc = MakeMosaicTile(w, q, odd, &outline, w.shared[odd])) != ZE_OK) return rc;
    }
    const int wt = mask->width, ht = mask->height;
    if (fill && wt > 0 && ht > 0) {
      // The image under the tile's unmoved place, the canvas outside the band.
      int64_t sx0 = cx - wt / 2, sy0 = cy - ht / 2, sx1 = sx0 + wt, sy1 = sy0 + ht;
      // Slides the source box back inside the band without changing its size: a box from -3 to 17
      // becomes 0 to 20.
      if (p.flags & MZ_ALIGN) {
        if (sx0 < 0) sx1 -= sx0, sx0 = 0;
        if (sx1 > n) sx0 -= sx1 - n, sx1 = n;
        if (sy0 < 0) sy1 -= sy0, sy0 = 0;
        if (sy1 > w.E) sy0 -= sy1 - w.E, sy1 = w.E;
      }
      const size_t at = row.pixels.size();
      try {
        row.pixels.resize(at + (size_t)wt * ht * pb);
      } catch (const std::bad_alloc &) {
        return ZE_NOMEM;
      }
      // Taken after the resize, which may have moved the storage; for the same reason the tile
      // stores an offset.
      uint8_t *px = row.pixels.data() + at;
      for (int t = 0; t < ht; t++) {
        // sy0 and sy1 count from the band's far end, so rows are turned round here, matching
        // tile.top below. With E 30, a box 10..30 reads band rows 0..19.
        const int64_t br = w.E - sy1 + t;
        for (int c = 0; c < wt; c++, px += pb) {
          const int64_t bc = sx0 + c;
          if (br >= 0 && br < w.E && bc >= 0 && bc < n)
            memcpy(px, w.band.data() + ((size_t)br * n + (size_t)bc) * pb, (size_t)pb);
          else
            memcpy(px, w.canvas, (size_t)pb);
          // The mask's coverage replaces the image's alpha, so StampTile can copy these pixels as
          // they are.
          px[pb - 1] = mask->cover[(size_t)t * wt + c];
        }
      }
      tile.pixels = (int64_t)at;
    }
    int64_t tx = cx, ty = cy;
    // Only the tile's place moves; its colour or pixels were already taken at the unmoved one.
    if (p.positionOptions & 1) {
      tx += Random(w, &offset, p.positionRange, 1);
      ty += Random(w, &offset, p.positionRange, 1);
    }
    const int64_t left = tx - wt / 2, bottom = ty - ht / 2;
    // Aligned tiles must fit whole: in a span of 100, a tile 20 wide may start at 80 but not at
    // 81. Others need only start inside the span.
    const bool fits = (p.flags & MZ_ALIGN) ? left + wt - 1 < n : left < n;
    if (!fits) break;
    // Drawn before the skip below, so a tile hidden off the left edge still uses up its draw and
    // the later ones keep theirs.
    tile.under = (p.flags & MZ_OVERUNDER) ? Random(w, &stacking, 0, 0) & 1 : 0;
    if (wt <= 0 || ht <= 0 || left + wt <= 0) continue;
    tile.left = (int32_t)left;
    tile.top = (int32_t)(w.E - (bottom + ht));
    try {
      row.tiles.push_back(tile);
    } catch (const std::bad_alloc &) {
      return ZE_NOMEM;
    }
  }
  return ZE_OK;
}

// The tile's row on band row r into out (span pixels 0..n-1).
void StampTile(MosaicWork &w, const CellRow &row, const PlacedTile &tile, int64_t r, int n, uint8_t *out) {
  // An index of -1 means the shared mask, picked by the same odd-row test as in BuildCellRow.
  const TileMask &m =
      tile.mask < 0 ? w.shared[(w.p.flags & MZ_ODDTURN) && (row.number & 1)] : row.masks[(size_t)tile.mask];
  const int64_t t = r - tile.top;
  if (t < 0 || t >= m.height) return;
  // Clips the tile to the span: with left -5 and width 20, columns 0..14 are written from mask
  // columns 5..19.
  const int first = std::max(0, tile.left), last = (int)std::min<int64_t>(n - 1, (int64_t)tile.left + m.width - 1);
  if (first > last) return;
  const int pb = w.pixelBytes, count = last - first + 1;
  uint8_t *s = w.stamp.data();
  if (tile.pixels >= 0) {
    memcpy(s, row.pixels.data() + tile.pixels + ((size_t)t * m.width + (size_t)(first - tile.left)) * pb,
           (size_t)count * pb);
  } else {
    const uint8_t *cover = m.cover.data() + (size_t)t * m.width + (first - tile.left);
    for (int c = 0; c < count; c++, s += pb) {
      memcpy(s, tile.colour, (size_t)pb - 1);
      s[pb - 1] = cover[c];
    }
  }
  uint8_t *target = out + (size_t)first * pb;
  // Under: the tile keeps out of where earlier tiles lie.
  if (tile.under) MultiplyRowAlpha(target, w.stamp.data(), count, 1, pb);
  CompositeRowAlpha(w.stamp.data(), target, count, pb, 1);
}

}  // namespace

// Draws the outline, at four times the size when antialiased, and reduces it to coverage bytes. An
// empty tile is no error: it returns ZE_OK with width 0, and callers must check for that.
int MakeMosaicTile(MosaicWork &w, const MosaicParams &q, bool odd, int *position, TileMask &m) {
  m.width = m.height = 0;
  m.cover.clear();
  if (q.width < 1 || q.height < 1) return ZE_OK;
  const bool aa = (q.flags & MZ_ANTIALIAS) != 0;
  std::vector<Pt> v;
  int64_t width, height;
  if (!TileOutline(w, q, aa ? 4 : 1, odd, position, v, &width, &height)) return ZE_NOMEM;
  // The drawing surface is D x D: what lies beyond it is not drawn.
  int64_t dw = std::min(width, w.D), dh = std::min(height, w.D);
  // Rounded up to whole blocks of 4, so the averaging below stays inside the drawing: 42 becomes
  // 44 and gives 11 mask columns.
  if (aa) dw = std::min((dw + 3) / 4 * 4, w.D), dh = std::min((dh + 3) / 4 * 4, w.D);
  if (dw <= 0 || dh <= 0) return ZE_OK;
  std::vector<uint8_t> drawn;
  try {
    FillOutline(v, (int)dw, (int)dh, drawn);
    const int64_t mw = aa ? dw / 4 : width, mh = aa ? dh / 4 : height;
    // Without antialiasing the mask keeps the outline's full size, which D doesn't limit, so it
    // needs its own check. What lies beyond the drawing stays 0.
    if (mw * mh > kMostSurface) return ZE_NOMEM;
    m.cover.assign((size_t)(mw * mh), 0);
    m.width = (int32_t)mw, m.height = (int32_t)mh;
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  // The mask's first row is the drawing's last: the tile is seen upside down
  // from how it is drawn, a triangle's apex at the bottom.
  for (int t = 0; t < m.height; t++) {
    uint8_t *dst = m.cover.data() + (size_t)t * m.width;
    if (!aa) {
      const int64_t dr = m.height - 1 - t;
      if (dr >= dh) continue;
      const uint8_t *src = drawn.data() + (size_t)dr * dw;
      for (int c = 0; c < m.width && c < dw; c++) dst[c] = src[c];
      continue;
    }
    for (int c = 0; c < m.width; c++) {
      int sum = 0;
      // Each mask pixel averages a 4 x 4 block, with blocks counted from the drawing's last row.
      // Ten set pixels give 2550 / 16 = 159, all sixteen give 255.
      for (int64_t dy = dh - 4 * t - 4; dy < dh - 4 * t; dy++)
        for (int dx = 4 * c; dx < 4 * c + 4; dx++) sum += drawn[(size_t)dy * dw + dx] ? 255 : 0;
      dst[c] = (uint8_t)(sum / 16);
    }
  }
  return ZE_OK;
}

int MosaicSetup(MosaicWork &w, const MosaicParams &p, int width, int pixelBytes, const uint8_t *canvas,
                TileRandom random, void *randomContext) {
  w.p = p;
  w.p.flags &= ~MZ_ODDROW;
  w.pixelBytes = pixelBytes == 5 ? 5 : 4;
  memset(w.canvas, 0, sizeof w.canvas);
  if (canvas) memcpy(w.canvas, canvas, (size_t)w.pixelBytes);
  // The canvas has alpha 0, so that only tiles leave alpha in the output.
  w.canvas[w.pixelBytes - 1] = 0;
  w.random = random, w.randomContext = randomContext;
  // Random positions aren't listed: they move a tile but leave its mask alone, so the shared masks
  // still serve.
  w.randomMode = p.sizeOptions || p.angleOptions || (p.flags & MZ_RANDSHAPE);
  w.align = (p.flags & MZ_ALIGN) != 0;
  const int64_t tw = std::max(1, p.width), th = std::max(1, p.height), m = std::max(tw, th);
  const int64_t P = std::max(p.sizeMin, p.sizeMax);
  int64_t E = p.sizeOptions && P >= 100 ? P * m / 100 : m;
  // Leaves room for a turned rectangle: a square of 40 has a diagonal of about 57, and the band
  // becomes 60.
  if (p.shape == MOSAIC_RECTANGLE) E += m / 2;
  if (p.positionOptions) E += 2 * (int64_t)p.positionRange;
  // L is the overlap of neighbouring bands, which makes their distance V the tile's height plus
  // its border. With E 60, height 30 and a border of 10 percent, L is 27 and V 33.
  int64_t L = E - th - th * p.border[1] / 100;
  // A border wider than the spare room makes L negative; the band grows by that amount instead, so
  // the bands still meet without a gap.
  if (L < 0) E -= L, L = 0;
  if (L >= E) L = E > 1 ? 1 : 0;
  int64_t D = p.sizeOptions ? P * m / 100 : m;
  if (p.flags & MZ_RANDSHAPE) D += 2 * (int64_t)p.shapeRange;
  D *= (p.flags & MZ_ANTIALIAS) ? 8 : 2;
  const int64_t fillBand = (p.flags & MZ_FILLIMAGE) ? E * std::max(width, 1) * w.pixelBytes : 0;
  // Tested in 64 bits before the values are narrowed below.
  if (E > INT32_MAX / 4 || D * D > kMostSurface || fillBand > kMostBand) return ZE_NOMEM;
  w.E = (int32_t)E, w.L = (int32_t)L, w.V = (int32_t)std::max<int64_t>(1, E - L);
  w.S = (int32_t)std::max<int64_t>(1, tw + tw * p.border[0] / 100);
  // BuildCellRow adds half of B to the first aligned centre, so the border also appears before the
  // first tile: width 40 with 10 percent gives a centre at 24 and a left edge at 4.
  w.B = p.border[0] > 0 ? (int32_t)(tw * p.border[0] / 100) : 0;
  w.D = D;
  w.first = true;
  w.rows.clear();
  for (TileMask &s : w.shared) s = TileMask{};
  try {
    w.band.assign((size_t)fillBand, 0);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  return ZE_OK;
}

// Takes effect only with MZ_ALIGN, and must come before the first row is computed, because cached
// cell rows keep the top they were built with.
void MosaicAlignTo(MosaicWork &w, int64_t areaTop, int64_t areaBottom) {
  w.areaTop = areaTop, w.areaBottom = areaBottom;
}

// Cell rows are cached by number alone, so x0, x1, minX, maxX and the image must stay the same
// between calls unless first is set again. Output rows may come in any order.
int MosaicComputeRow(MosaicWork &w, int s, int x0, int x1, int minX, int maxX, uint8_t *out, TileFetch fetch,
                     void *context) {
  const int pb = w.pixelBytes, n = x1 - x0 + 1;
  if (n <= 0) return ZE_OK;
  try {
    if (w.read.size() < (size_t)(maxX - minX + 1) * pb) w.read.resize((size_t)(maxX - minX + 1) * pb);
    if (w.stamp.size() < (size_t)n * pb) w.stamp.resize((size_t)n * pb);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  if (w.first) w.rows.clear(), w.first = false;
  // The cell rows whose band holds row s, topmost first.
  int64_t lo, hi;
  if (w.align) {
    lo = std::max<int64_t>(0, FloorDiv(s - w.areaTop - w.E + w.V, w.V));
    hi = FloorDiv(s - w.areaTop, w.V);
  } else {
    // With E 30 and V 20, row 50 gives lo = 55 / 20 = 2 and hi = 65 / 20 = 3: the bands 25..54 and
    // 45..74 both hold it.
    lo = FloorDiv((int64_t)s + w.E / 2 - w.E + w.V, w.V);
    hi = FloorDiv((int64_t)s + w.E / 2, w.V);
  }
  while (!w.rows.empty() && w.rows.front().number < lo) w.rows.pop_front();
  while (!w.rows.empty() && w.rows.back().number > hi) w.rows.pop_back();
  for (int64_t k = lo; k <= hi; k++) {
    auto at =
        std::lower_bound(w.rows.begin(), w.rows.end(), k, [](const CellRow &c, int64_t v) { return c.number < v; });
    if (at != w.rows.end() && at->number == k) continue;
    CellRow row;
    row.number = k;
    int rc = BuildCellRow(w, row, x0, x1, minX, maxX, fetch, context);
    if (rc != ZE_OK) return rc;
    try {
      // Inserted at its sorted place, so overlapping tiles are stamped in the same order whichever
      // way the rows are requested. A cell row that failed never gets here and is built anew on
      // the next call.
      w.rows.insert(at, std::move(row));
    } catch (const std::bad_alloc &) {
      return ZE_NOMEM;
    }
  }
  // What lies between the tiles, its alpha 0 so that the alpha marks the tiles.
  if (w.p.background == MOSAIC_IMAGE) {
    int rc = fetch(context, out, x0, x1, s);
    if (rc != ZE_OK) return rc;
  } else {
    for (int k = 0; k < n; k++) memcpy(out + (size_t)k * pb, w.canvas, (size_t)pb);
  }
  // Must come after the background is written, as fetched image pixels bring their own alpha.
  SetRowAlpha(out, n, 0, pb);
  for (const CellRow &row : w.rows) {
    const int64_t r = s - row.top;
    if (r < 0 || r >= w.E) continue;
    for (const PlacedTile &tile : row.tiles) StampTile(w, row, tile, r, n, out);
  }
  return ZE_OK;
}
