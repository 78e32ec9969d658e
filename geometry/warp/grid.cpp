// The mesh's arrays, the regular grid a new mesh starts from, moving and
// scaling a whole mesh onto a rectangle, and what a settings change asks of
// a mesh on a window.
#include "geometry/warp/warp.h"
#include "core/runtime/results.h"
#include <cstdlib>

namespace {

// Positions far outside any picture stay representable: mapping a point of
// a tiny mesh space onto a large frame multiplies.
int32_t Narrow(int64_t v) { return (int32_t)(v < -(1 << 30) ? -(1 << 30) : v > (1 << 30) ? (1 << 30) : v); }

// n / d rounded by half the divisor, symmetric about zero (d > 0).
int32_t RoundDiv(int64_t n, int64_t d) { return Narrow(n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d)); }

// Positions of count + 1 lines from first to last, the remainder spread
// evenly over the steps.
void GridLines(int32_t first, int32_t last, int count, std::vector<int32_t> &at) {
  // Splits the length into count whole steps and carries the remainder in acc, which starts at
  // half of count so that the wider steps are spread out and not bunched at one end. From 0 to 10
  // in 4 steps, each step is 2 with remainder 2, and the lines fall at 0, 3, 5, 8, 10. When the
  // extent is smaller than count, neighbouring lines share a position.
  const int32_t extent = last - first;
  at.assign((size_t)count + 1, first);
  int32_t x = first, acc = count >> 1;
  for (int i = 1; i <= count; i++) {
    x += extent / count;
    acc += extent % count;
    if (acc >= count) x += 1, acc -= count;
    at[(size_t)i] = x > last ? last : x;
  }
  at[(size_t)count] = last;
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// Zero doubles as the answer for a grid outside 1 to 999 cells on a side, and the functions below
// use it as their validity test. A grid of 4 by 3 cells has 5 * 4 = 20 points.
int WarpPointCount(int columns, int rows) {
  if (columns < 1 || columns > 999 || rows < 1 || rows > 999) return 0;
  return (columns + 1) * (rows + 1);
}

// The selection holds pointers into pointInfo, so the arrays go together. The pointers are
// cleared, which makes a second call harmless.
void FreeWarpArrays(WarpMesh *mesh) {
  std::free(mesh->pointInfo);
  std::free(mesh->selection);
  std::free(mesh->points);
  mesh->pointInfo = nullptr, mesh->selection = nullptr, mesh->points = nullptr;
}

// The old arrays are released first, so a failure leaves the mesh with none. Afterwards either all
// three arrays exist, zeroed, or none does; a grid size out of range also reports ZE_NOMEM.
int AllocWarpArrays(WarpMesh *mesh) {
  FreeWarpArrays(mesh);
  const size_t n = (size_t)WarpPointCount(mesh->columns, mesh->rows);
  if (n == 0) return ZE_NOMEM;
  mesh->pointInfo = (WarpPointInfo *)std::calloc(n, sizeof(WarpPointInfo));
  mesh->points = (WarpMeshPoint *)std::calloc(n, sizeof(WarpMeshPoint));
  mesh->selection = (WarpPointInfo **)std::calloc(n, sizeof(WarpPointInfo *));
  if (mesh->pointInfo && mesh->points && mesh->selection) return 0;
  FreeWarpArrays(mesh);
  return ZE_NOMEM;
}

// The arrays must already be allocated for the current columns and rows. A rectangle less than 2
// wide or high leaves the mesh untouched, with no report to the caller.
void InitWarpMeshGrid(WarpMesh *mesh, const int32_t rect[4]) {
  const int32_t left = rect[0], top = rect[1], right = rect[2], bottom = rect[3];
  const int columns = mesh->columns, rows = mesh->rows;
  if (!mesh->pointInfo || !mesh->points || WarpPointCount(columns, rows) == 0) return;
  if (right - left < 2 || bottom - top < 2) return;
  std::vector<int32_t> xs, ys;
  GridLines(left, right, columns, xs);
  GridLines(top, bottom, rows, ys);
  for (int r = 0; r <= rows; r++)
    for (int c = 0; c <= columns; c++) {
      // Points are stored row by row, columns + 1 to a row; the neighbour lookups in meshedit.cpp
      // depend on this order.
      const int i = r * (columns + 1) + c;
      WarpPointInfo &p = mesh->pointInfo[i];
      p = {};
      p.x = p.u = xs[(size_t)c];
      p.y = p.v = ys[(size_t)r];
      p.column = (uint8_t)c, p.row = (uint8_t)r;
      // One bit for each border the point lies on, so the top-left corner gets 0x12. Bit 0x01, the
      // selection mark, starts clear.
      p.flags =
          (uint8_t)((r == 0 ? 0x10 : 0) | (c == 0 ? 0x02 : 0) | (c == columns ? 0x04 : 0) | (r == rows ? 0x08 : 0));
      mesh->points[i] = {p.x, p.y, p.x, p.y};
    }
  mesh->flags |= WARP_POINTSSET;
  // Corner order is top-left, bottom-left, bottom-right, top-right, as x, y pairs.
  // MapWarpMeshPoint and the corner numbers 1 to 4 in meshedit.cpp rely on it.
  const int32_t corners[8] = {left, top, left, bottom, right, bottom, right, top};
  for (int k = 0; k < 8; k++) mesh->frame[k] = mesh->frameStart[k] = corners[k];
  const int32_t w = right - left, h = bottom - top;
  // Slots 0 and 1 pair the frame's width with the mesh's, 2 and 3 the heights; 4 and 5 keep the
  // height and width used as the aspect for proportional scaling.
  const int32_t edges[6] = {w, w, h, h, h, w};
  for (int k = 0; k < 6; k++) mesh->frameEdges[k] = edges[k];
  // With the target, its start and the frame all equal to the rectangle, mesh units begin as image
  // pixels and MapWarpMeshPoint returns each grid point unchanged.
  for (int k = 0; k < 4; k++) mesh->target[k] = mesh->targetStart[k] = rect[k];
}

// Bilinear mapping from the mesh box targetStart onto the four frame corners. With a box of 0 to
// 100 both ways and corners (0,0), (0,100), (200,100), (100,0), the point (50,50) gives 50 on the
// top edge and 100 on the bottom, hence (75,50). A point outside the box is extrapolated.
void MapWarpMeshPoint(const WarpMesh *mesh, int32_t meshX, int32_t meshY, int32_t *x, int32_t *y) {
  const int32_t *s = mesh->targetStart, *f = mesh->frame;
  // A box without extent divides by 1 instead of 0.
  const int64_t dw = s[2] - s[0] > 0 ? s[2] - s[0] : 1, dh = s[3] - s[1] > 0 ? s[3] - s[1] : 1;
  const int64_t ax = meshX - s[0], ay = meshY - s[1];
  // Along the top (top-left to top-right) and the bottom (bottom-left to
  // bottom-right), then down between the two.
  const int64_t topX = f[0] + (int64_t)RoundDiv((int64_t)(f[6] - f[0]) * ax, dw);
  const int64_t topY = f[1] + (int64_t)RoundDiv((int64_t)(f[7] - f[1]) * ax, dw);
  const int64_t botX = f[2] + (int64_t)RoundDiv((int64_t)(f[4] - f[2]) * ax, dw);
  const int64_t botY = f[3] + (int64_t)RoundDiv((int64_t)(f[5] - f[3]) * ax, dw);
  *x = Narrow(topX + RoundDiv((botX - topX) * ay, dh));
  *y = Narrow(topY + RoundDiv((botY - topY) * ay, dh));
}

void RemapWarpMesh(WarpMesh *mesh, const int32_t rect[4]) {
  const int n = WarpPointCount(mesh->columns, mesh->rows);
  if (!mesh->pointInfo || n == 0 || rect[2] - rect[0] < 2) return;
  int32_t *t = mesh->target;
  // The move comes first, so that the scaling below can work from the rectangle's own origin. The
  // mesh positions in points and targetStart stay as they are, because only the image side moves.
  const int32_t dx = rect[0] - t[0], dy = rect[1] - t[1];
  for (int k = 0; k < 8; k += 2) mesh->frame[k] += dx, mesh->frame[k + 1] += dy;
  t[0] += dx, t[2] += dx, t[1] += dy, t[3] += dy;
  for (int i = 0; i < n; i++) {
    WarpPointInfo &p = mesh->pointInfo[i];
    p.x += dx, p.u += dx, p.y += dy, p.v += dy;
  }
  const int32_t oldW = t[2] - t[0], oldH = t[3] - t[1], newW = rect[2] - rect[0], newH = rect[3] - rect[1];
  // At an unchanged size the move is enough, and no position is rounded again.
  if ((oldW != newW || oldH != newH) && oldW > 0 && oldH > 0) {
    // Scales about the new left edge: with rect[0] = 10 and a width going from 100 to 150, 60
    // becomes 10 + 50 * 150 / 100 = 85.
    auto sx = [&](int32_t v) { return Narrow(rect[0] + (int64_t)RoundDiv((int64_t)(v - rect[0]) * newW, oldW)); };
    auto sy = [&](int32_t v) { return Narrow(rect[1] + (int64_t)RoundDiv((int64_t)(v - rect[1]) * newH, oldH)); };
    // The frame has to be scaled before the points, since MapWarpMeshPoint reads it below.
    for (int k = 0; k < 8; k += 2) mesh->frame[k] = sx(mesh->frame[k]), mesh->frame[k + 1] = sy(mesh->frame[k + 1]);
    for (int k = 0; k < 4; k++) t[k] = rect[k];
    const int32_t *s = mesh->targetStart;
    mesh->frameEdges[0] = newW, mesh->frameEdges[1] = s[2] - s[0];
    mesh->frameEdges[2] = newH, mesh->frameEdges[3] = s[3] - s[1];
    for (int i = 0; i < n; i++) {
      WarpPointInfo &p = mesh->pointInfo[i];
      p.u = sx(p.u), p.v = sy(p.v);
      // Mapping from the stored mesh position keeps rounding from building up in x and y over
      // repeated remaps. Without mesh positions the current image position is scaled instead.
      if (mesh->points) {
        MapWarpMeshPoint(mesh, mesh->points[i].x, mesh->points[i].y, &p.x, &p.y);
        p.x = Clamp(p.x, t[0], t[2]), p.y = Clamp(p.y, t[1], t[3]);
      } else {
        p.x = sx(p.x), p.y = sy(p.y);
      }
    }
  }
  mesh->flags |= WARP_POINTSSET;
}

// Gives 3 when a direction flag changed, whatever else did, 2 when only masking, transparency or
// shading settings changed, and 0 when none of the compared settings differ.
int CompareWarpSettings(const WarpMesh *before, const WarpMesh *after) {
  const uint32_t d = before->flags ^ after->flags;
  if (d & (WARP_HORZ | WARP_VERT)) return 3;
  int value = (before->masking != after->masking || (d & WARP_TRANSPARENTPROXY)) ? 2 : 0;
  // Reads the fields from transparency to shadeType as one run of 32-bit words; the assertion
  // stops the build if a field added between them changes the distance.
  const int32_t *a = &before->transparency, *b = &after->transparency;
  static_assert(offsetof(WarpMesh, shadeType) - offsetof(WarpMesh, transparency) == 10 * sizeof(int32_t),
                "eleven words from the transparency to the shading type");
  for (int k = 0; k < 11; k++)
    if (a[k] != b[k]) value |= 2;
  if (d & (WARP_SHADE | WARP_SHADEREVERSE | WARP_SHADEONLY)) value |= 2;
  return value;
}
