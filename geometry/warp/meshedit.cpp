// The warp tool's arithmetic on a mesh (see meshedit.h). Integer positions,
// divisions rounded by half the divisor on either side of zero, so that a
// drag left moves as far as the same drag right.
#include "geometry/warp/meshedit.h"
#include <algorithm>
#include <cstdlib>

namespace {

// Divisor zero gives 0, and a negative divisor passes its sign to the dividend. 7 / 2 gives 4 and
// -7 / 2 gives -4. Unlike its namesake in grid.cpp it does not limit the result, which must fit 32
// bits.
int32_t RoundDiv(int64_t a, int64_t b) {
  if (b == 0) return 0;
  if (b < 0) a = -a, b = -b;
  return (int32_t)(a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b));
}

// Corners count from 1 in the frame's order: top-left, bottom-left, bottom-right, top-right. The
// reference lets callers write the corner as well as read it.
int32_t &CornerX(WarpMesh &m, int corner) { return m.frame[2 * (corner - 1)]; }
int32_t &CornerY(WarpMesh &m, int corner) { return m.frame[2 * (corner - 1) + 1]; }

bool IsLeft(int corner) { return corner == FRAME_TOPLEFT || corner == FRAME_BOTTOMLEFT; }
bool IsTop(int corner) { return corner == FRAME_TOPLEFT || corner == FRAME_TOPRIGHT; }
// The corner on the same vertical side, and on the same horizontal side.
int SameSide(int corner) { return corner == 1 ? 2 : corner == 2 ? 1 : corner == 3 ? 4 : 3; }
// Pairs 1 with 4 and 2 with 3, the corners that share a top or bottom edge.
int SameTopBottom(int corner) { return 5 - corner; }
// Pairs 1 with 3 and 2 with 4, the diagonals.
int Opposite(int corner) { return corner <= 2 ? corner + 2 : corner - 2; }

// The flag and the selection list say the same thing twice; the selection functions below change
// both together.
bool Selected(const WarpMesh &m, int index) { return (m.pointInfo[index].flags & 0x01) != 0; }

// The point's image position from its mesh position, kept inside target.
void PlacePoint(WarpMesh &m, int index) {
  int32_t x, y;
  MapWarpMeshPoint(&m, m.points[index].x, m.points[index].y, &x, &y);
  // The inner maximum keeps the upper bound from falling below the lower one, which std::clamp
  // does not allow.
  m.pointInfo[index].x = std::clamp(x, m.target[0], std::max(m.target[0], m.target[2]));
  m.pointInfo[index].y = std::clamp(y, m.target[1], std::max(m.target[1], m.target[3]));
}

// Every point again on the frame: positions from the dragged mesh pair,
// curve parameters from the grid pair.
void PlaceAllPoints(WarpMesh &m) {
  const int n = MeshPointCount(m);
  for (int i = 0; i < n; ++i) {
    PlacePoint(m, i);
    // The curve parameters are not clamped to target, unlike the positions PlacePoint sets.
    MapWarpMeshPoint(&m, m.points[i].scaledX, m.points[i].scaledY, &m.pointInfo[i].u, &m.pointInfo[i].v);
  }
}

// After a perspective drag no corner need be the outermost on both axes, so each side is taken
// over all four.
void FrameBounds(const WarpMesh &m, int32_t r[4]) {
  r[0] = std::min({m.frame[0], m.frame[2], m.frame[4], m.frame[6]});
  r[1] = std::min({m.frame[1], m.frame[3], m.frame[5], m.frame[7]});
  r[2] = std::max({m.frame[0], m.frame[2], m.frame[4], m.frame[6]});
  r[3] = std::max({m.frame[1], m.frame[3], m.frame[5], m.frame[7]});
}

}  // namespace

// Missing arrays count as no points, so loops over the result do nothing on an unallocated mesh.
int MeshPointCount(const WarpMesh &m) { return m.pointInfo && m.points ? WarpPointCount(m.columns, m.rows) : 0; }

// Rounds to nearest: radius 5 at 3 to 2 gives (15 + 1) / 2 = 8. A ratio with a zero or negative
// part leaves the radius as it is.
int32_t ZoomedRadius(int32_t radius, int32_t numerator, int32_t denominator) {
  if (numerator <= 0 || denominator <= 0) return radius;
  return (int32_t)(((int64_t)numerator * radius + denominator / 2) / denominator);
}

// Tests image positions against a box that includes its edges. Where points overlap, the first in
// row order wins.
int HitTestWarpPoint(const WarpMesh &m, int32_t x, int32_t y, int32_t rx, int32_t ry) {
  const int n = MeshPointCount(m);
  for (int i = 0; i < n; ++i)
    if (std::abs(m.pointInfo[i].x - x) <= rx && std::abs(m.pointInfo[i].y - y) <= ry) return i;
  return -1;
}

// Returns the corner number 1 to 4, the lowest when several are in reach, or -1.
int HitTestFrameCorner(const WarpMesh &m, int32_t x, int32_t y, int32_t rx, int32_t ry) {
  for (int c = 1; c <= 4; ++c)
    if (std::abs(m.frame[2 * (c - 1)] - x) <= rx && std::abs(m.frame[2 * (c - 1) + 1] - y) <= ry) return c;
  return -1;
}

// The flags must be cleared while the count still covers the entries. The old pointers stay in the
// array, beyond the count.
void ClearWarpSelection(WarpMesh &m, int32_t *count) {
  for (int32_t i = 0; i < *count && m.selection; ++i)
    if (m.selection[i]) m.selection[i]->flags &= ~0x01;
  *count = 0;
}

// Returns 1 when the selection changed. A plain click replaces the selection, a toggle adds or
// removes one point.
int SelectHitPoint(WarpMesh &m, int32_t *count, int index, int toggle) {
  if (index < 0 || index >= MeshPointCount(m) || !m.selection) return 0;
  WarpPointInfo *p = &m.pointInfo[index];
  if (toggle && (p->flags & 0x01)) {
    int32_t at = 0;
    while (at < *count && m.selection[at] != p) ++at;
    // Closes the gap, keeping the others in the order they were selected.
    for (; at + 1 < *count; ++at) m.selection[at] = m.selection[at + 1];
    if (*count > 0) --*count;
    p->flags &= ~0x01;
    return 1;
  }
  // A plain click on a point already selected leaves the whole group selected.
  if (p->flags & 0x01) return 0;
  if (!toggle) ClearWarpSelection(m, count);
  // The list has one slot for each mesh point. It cannot overflow as long as flags and list agree,
  // because a flagged point is never added again.
  m.selection[(*count)++] = p;
  p->flags |= 0x01;
  return 1;
}

// Adds to the selection without clearing it, so a caller that wants a new one calls
// ClearWarpSelection first. The edges are included, and left and top must not exceed right and
// bottom.
int SelectPointsInRect(WarpMesh &m, int32_t *count, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const int n = MeshPointCount(m);
  if (!m.selection) return 0;
  int added = 0;
  for (int i = 0; i < n; ++i) {
    WarpPointInfo &p = m.pointInfo[i];
    if ((p.flags & 0x01) || p.x < left || p.x > right || p.y < top || p.y > bottom) continue;
    p.flags |= 0x01;
    m.selection[(*count)++] = &p;
    ++added;
  }
  return added;
}

// Limits are in mesh units: left, top, right, bottom. They start as the whole mesh box, and each
// direct neighbour that is not selected tightens its side. A selected neighbour sets no limit,
// since it moves by the same amount.
void PointDragLimits(const WarpMesh &m, int index, int32_t limits[4]) {
  std::copy(m.targetStart, m.targetStart + 4, limits);
  const int across = m.columns + 1, column = index % across, row = index / across;
  if (column > 0 && !Selected(m, index - 1)) limits[0] = m.points[index - 1].x;
  if (column < m.columns && !Selected(m, index + 1)) limits[2] = m.points[index + 1].x;
  if (row > 0 && !Selected(m, index - across)) limits[1] = m.points[index - across].y;
  if (row < m.rows && !Selected(m, index + across)) limits[3] = m.points[index + across].y;
}

int DragSelectedPoints(WarpMesh &m, int32_t count, int32_t dx, int32_t dy) {
  const int n = MeshPointCount(m);
  if (!n || !m.selection || count <= 0) return 0;
  // Image pixels to mesh units through the frame's scale pairs.
  if (m.frameEdges[0] > 0) dx = RoundDiv((int64_t)dx * m.frameEdges[1], m.frameEdges[0]);
  // With a mesh height of 100 shown over 200 pixels, a drag of 30 pixels becomes 15 mesh units.
  if (m.frameEdges[2] > 0) dy = RoundDiv((int64_t)dy * m.frameEdges[3], m.frameEdges[2]);
  // The group moves by one common offset, so the ranges of all its points are intersected. If one
  // point can go 10 left and another only 5 right, a drag of 15 to the right moves both by 5. This
  // pass ends before any point moves, because the limits read neighbouring positions.
  int64_t loX = INT32_MIN, hiX = INT32_MAX, loY = INT32_MIN, hiY = INT32_MAX;
  for (int32_t s = 0; s < count; ++s) {
    const int i = (int)(m.selection[s] - m.pointInfo);
    if (i < 0 || i >= n) continue;
    int32_t lim[4];
    PointDragLimits(m, i, lim);
    loX = std::max<int64_t>(loX, (int64_t)lim[0] - m.points[i].x);
    hiX = std::min<int64_t>(hiX, (int64_t)lim[2] - m.points[i].x);
    loY = std::max<int64_t>(loY, (int64_t)lim[1] - m.points[i].y);
    hiY = std::min<int64_t>(hiY, (int64_t)lim[3] - m.points[i].y);
  }
  // A point already outside its limits may not move further out; it stays.
  dx = loX > hiX ? 0 : (int32_t)std::clamp<int64_t>(dx, std::min<int64_t>(loX, 0), std::max<int64_t>(hiX, 0));
  // Each axis is limited on its own, so a group blocked vertically can still slide sideways.
  dy = loY > hiY ? 0 : (int32_t)std::clamp<int64_t>(dy, std::min<int64_t>(loY, 0), std::max<int64_t>(hiY, 0));
  if (dx == 0 && dy == 0) return 0;
  for (int32_t s = 0; s < count; ++s) {
    // The index comes from the pointer's distance to the start of pointInfo; entries outside the
    // mesh are skipped in both passes.
    const int i = (int)(m.selection[s] - m.pointInfo);
    if (i < 0 || i >= n) continue;
    m.points[i].x += dx, m.points[i].y += dy;
    // Only the image position follows the drag; u and v keep their place on the grid.
    PlacePoint(m, i);
  }
  return 1;
}

// Bounds in image pixels of points first to last and their neighbours one row and column out,
// whose cells change with them. With 5 points to a row, point 12 alone covers rows 1 to 3 and
// columns 1 to 3. With nothing to cover, the rectangle stays inverted, left greater than right.
void WarpPointsBounds(const WarpMesh &m, int first, int last, int32_t rect[4]) {
  const int n = MeshPointCount(m);
  rect[0] = rect[1] = INT32_MAX, rect[2] = rect[3] = INT32_MIN;
  if (!n || first > last) return;
  const int across = m.columns + 1;
  first = std::clamp(first, 0, n - 1), last = std::clamp(last, 0, n - 1);
  int c0 = m.columns, c1 = 0;
  // A run that wraps into the next row widens the columns: points 4 and 5 of 5 to a row span
  // columns 0 to 4.
  for (int i = first; i <= last; ++i) c0 = std::min(c0, i % across), c1 = std::max(c1, i % across);
  c0 = std::max(0, c0 - 1), c1 = std::min(m.columns, c1 + 1);
  const int r0 = std::max(0, first / across - 1), r1 = std::min(m.rows, last / across + 1);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const WarpPointInfo &p = m.pointInfo[r * across + c];
      rect[0] = std::min(rect[0], p.x), rect[1] = std::min(rect[1], p.y);
      rect[2] = std::max(rect[2], p.x), rect[3] = std::max(rect[3], p.y);
    }
}

// Mesh positions, targetStart and the scale pairs need no change, because mapping onto the moved
// frame gives the same points shifted by dx and dy.
void TranslateWarpMesh(WarpMesh &m, int32_t dx, int32_t dy) {
  for (int k = 0; k < 8; k += 2) m.frame[k] += dx, m.frame[k + 1] += dy;
  m.target[0] += dx, m.target[2] += dx, m.target[1] += dy, m.target[3] += dy;
  const int n = MeshPointCount(m);
  for (int i = 0; i < n; ++i) {
    WarpPointInfo &p = m.pointInfo[i];
    p.x += dx, p.y += dy, p.u += dx, p.v += dy;
  }
}

// Moves one corner, limits it, carries the neighbouring corners along unless the mode is
// perspective, then places every point again. Returns 0 for an invalid corner or when the corner
// ends where it was.
int ScaleWarpMesh(WarpMesh &m, int corner, int32_t dx, int32_t dy, int mode) {
  if (corner < 1 || corner > 4) return 0;
  const int side = SameSide(corner), level = SameTopBottom(corner), opposite = Opposite(corner);
  int32_t x = CornerX(m, corner) + dx, y = CornerY(m, corner) + dy;
  if (mode == FRAME_PROPORTIONAL && m.frameEdges[4] > 0 && m.frameEdges[5] > 0) {
    // The larger movement drives; the other side keeps the aspect of the
    // last growth (height, width).
    const int32_t ox = CornerX(m, opposite), oy = CornerY(m, opposite);
    const int32_t h = m.frameEdges[4], w = m.frameEdges[5];
    // Cross-multiplied, this compares dx / w with dy / h without dividing. For an aspect of 200
    // wide by 100 high, a drag of (20, 5) gives 2000 against 1000, so the width leads; if it
    // becomes 220, the height is set to 110.
    if (std::abs(dx) * (int64_t)h >= std::abs(dy) * (int64_t)w) {
      const int32_t height = RoundDiv((int64_t)std::abs(x - ox) * h, w);
      y = IsTop(corner) ? oy - height : oy + height;
    } else {
      const int32_t width = RoundDiv((int64_t)std::abs(y - oy) * w, h);
      x = IsLeft(corner) ? ox - width : ox + width;
    }
  }
  // Never onto or across the opposite side: one pixel short of both of its
  // corners.
  const int farX1 = IsLeft(corner) ? (corner == 1 ? 4 : 3) : (corner == 4 ? 1 : 2), farX2 = Opposite(corner);
  // Each pair names both corners of the facing side: for the top-left corner, 4 and 3 bound x, and
  // 2 and 3 bound y.
  const int farY1 = IsTop(corner) ? (corner == 1 ? 2 : 3) : (corner == 2 ? 1 : 4), farY2 = Opposite(corner);
  // The facing corners may differ here, so the nearer of the two sets the limit.
  if (mode == FRAME_PERSPECTIVE) {
    if (IsLeft(corner))
      x = std::min(x, std::min(CornerX(m, farX1), CornerX(m, farX2)) - 1);
    else
      x = std::max(x, std::max(CornerX(m, farX1), CornerX(m, farX2)) + 1);
    if (IsTop(corner))
      y = std::min(y, std::min(CornerY(m, farY1), CornerY(m, farY2)) - 1);
    else
      y = std::max(y, std::max(CornerY(m, farY1), CornerY(m, farY2)) + 1);
  } else {
    // A rectangle: the opposite corner bounds both axes.
    const int32_t ox = CornerX(m, opposite), oy = CornerY(m, opposite);
    x = IsLeft(corner) ? std::min(x, ox - 1) : std::max(x, ox + 1);
    y = IsTop(corner) ? std::min(y, oy - 1) : std::max(y, oy + 1);
  }
  if (x == CornerX(m, corner) && y == CornerY(m, corner)) return 0;
  CornerX(m, corner) = x, CornerY(m, corner) = y;
  // Both neighbours follow, so a rectangular frame stays rectangular.
  if (mode != FRAME_PERSPECTIVE) {
    CornerX(m, side) = x;   // the corner above or below
    CornerY(m, level) = y;  // the corner beside
  }
  // The target must be current before PlaceAllPoints, which clamps to it. Slots 4 and 5 of
  // frameEdges are left alone, so repeated proportional drags keep one aspect instead of picking
  // up each step's rounding.
  FrameBounds(m, m.target);
  m.frameEdges[0] = m.target[2] - m.target[0];
  m.frameEdges[1] = m.targetStart[2] - m.targetStart[0];
  m.frameEdges[2] = m.target[3] - m.target[1];
  m.frameEdges[3] = m.targetStart[3] - m.targetStart[1];
  PlaceAllPoints(m);
  return 1;
}

// Enlarges the mesh space to the target's size on each axis where the target is larger. It never
// shrinks it, so a frame made smaller keeps its finer mesh positions.
void GrowMeshSpace(WarpMesh &m) {
  m.frameEdges[4] = m.target[3] - m.target[1];
  m.frameEdges[5] = m.target[2] - m.target[0];
  const int n = MeshPointCount(m);
  const int32_t tw = m.target[2] - m.target[0], th = m.target[3] - m.target[1];
  const int32_t mw = m.targetStart[2] - m.targetStart[0], mh = m.targetStart[3] - m.targetStart[1];
  // The mesh space is rescaled onto the target's extent and moved to its
  // origin, so each point keeps its place on the frame.
  if (tw > mw && mw > 0) {
    for (int i = 0; i < n; ++i) {
      WarpMeshPoint &p = m.points[i];
      // Reads the old targetStart, which is why that is replaced only after both loops. With a
      // mesh of 0 to 100 and a target of 50 to 350, position 40 becomes 50 + 40 * 300 / 100 = 170.
      p.x = m.target[0] + RoundDiv((int64_t)(p.x - m.targetStart[0]) * tw, mw);
      p.scaledX = m.target[0] + RoundDiv((int64_t)(p.scaledX - m.targetStart[0]) * tw, mw);
    }
    m.frameStart[0] = m.frameStart[2] = m.target[0];
    m.frameStart[4] = m.frameStart[6] = m.target[2];
  }
  if (th > mh && mh > 0) {
    for (int i = 0; i < n; ++i) {
      WarpMeshPoint &p = m.points[i];
      p.y = m.target[1] + RoundDiv((int64_t)(p.y - m.targetStart[1]) * th, mh);
      p.scaledY = m.target[1] + RoundDiv((int64_t)(p.scaledY - m.targetStart[1]) * th, mh);
    }
    m.frameStart[1] = m.frameStart[7] = m.target[1];
    m.frameStart[3] = m.frameStart[5] = m.target[3];
  }
  // Taken from frameStart, so an axis that did not grow keeps its former range.
  m.targetStart[0] = std::min({m.frameStart[0], m.frameStart[2], m.frameStart[4], m.frameStart[6]});
  m.targetStart[1] = std::min({m.frameStart[1], m.frameStart[3], m.frameStart[5], m.frameStart[7]});
  m.targetStart[2] = std::max({m.frameStart[0], m.frameStart[2], m.frameStart[4], m.frameStart[6]});
  m.targetStart[3] = std::max({m.frameStart[1], m.frameStart[3], m.frameStart[5], m.frameStart[7]});
  // DragSelectedPoints converts pixels with these, so they must match the new mesh box.
  m.frameEdges[1] = m.targetStart[2] - m.targetStart[0];
  m.frameEdges[3] = m.targetStart[3] - m.targetStart[1];
}

// Only the moving corner is held inside the picture; start is used as given. From (80,20) to
// (-5,60) in a 100 by 100 picture, current is (0,60) and the box 0, 20, 80, 60, ordered as
// SelectPointsInRect needs it.
void DragBoxCorner(const int32_t start[2], int32_t x, int32_t y, int32_t width, int32_t height, int32_t current[2],
                   int32_t box[4]) {
  current[0] = std::clamp(x, 0, std::max(0, width - 1));
  current[1] = std::clamp(y, 0, std::max(0, height - 1));
  box[0] = std::min(start[0], current[0]), box[2] = std::max(start[0], current[0]);
  box[1] = std::min(start[1], current[1]), box[3] = std::max(start[1], current[1]);
}
