// The warp tool's mesh arithmetic against positions worked out by hand from
// the tool's rules: hits, selection, drag limits, moves, frame sizing and
// perspective, and the mesh space's growth.
#include "geometry/warp/meshedit.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

// A regular grid laid by plain code: columns x rows cells over the inclusive
// rectangle, the frame and both start rectangles on it, scale pairs 1:1
// (extents: right minus left, bottom minus top).
struct Mesh {
  WarpMesh m{};
  std::vector<WarpPointInfo> info;
  std::vector<WarpMeshPoint> points;
  std::vector<WarpPointInfo *> selection;
  int32_t count = 0;

  Mesh(int columns, int rows, int32_t l, int32_t t, int32_t r, int32_t b)
      : info((columns + 1) * (rows + 1)), points(info.size()), selection(info.size()) {
    m.columns = columns, m.rows = rows;
    m.pointInfo = info.data(), m.points = points.data(), m.selection = selection.data();
    for (int row = 0; row <= rows; ++row)
      for (int c = 0; c <= columns; ++c) {
        const int32_t x = l + (r - l) * c / columns, y = t + (b - t) * row / rows;
        WarpPointInfo &p = info[row * (columns + 1) + c];
        p.x = p.u = x, p.y = p.v = y;
        p.column = (uint8_t)c, p.row = (uint8_t)row;
        points[row * (columns + 1) + c] = WarpMeshPoint{x, y, x, y};
      }
    const int32_t f[8] = {l, t, l, b, r, b, r, t};
    std::copy(f, f + 8, m.frame);
    std::copy(f, f + 8, m.frameStart);
    const int32_t rect[4] = {l, t, r, b};
    std::copy(rect, rect + 4, m.target);
    std::copy(rect, rect + 4, m.targetStart);
    const int32_t edges[6] = {r - l, r - l, b - t, b - t, b - t, r - l};
    std::copy(edges, edges + 6, m.frameEdges);
    m.flags = 0x62;
  }
  int At(int column, int row) const { return row * (m.columns + 1) + column; }
  void Select(std::initializer_list<int> indexes) {
    for (int i : indexes) SelectHitPoint(m, &count, i, 1);
  }
};

TEST(MeshEdit, HitsTakeTheFirstPointAndCornerInOrder) {
  Mesh k(2, 2, 10, 20, 30, 40);  // points at x 10, 20, 30 and y 20, 30, 40
  struct Case {
    int32_t x, y, rx, ry;
    int point, corner;
  };
  const Case cases[] = {
      {10, 20, 0, 0, 0, 1},    // exactly on the top-left
      {13, 17, 3, 3, 0, 1},    // within the radius both ways
      {14, 20, 3, 3, -1, -1},  // one pixel too far across
      {10, 24, 3, 3, -1, -1},  // one pixel too far down
      {25, 30, 5, 5, 4, -1},   // between the centre and its right neighbour: the lower index wins
      {30, 40, 2, 2, 8, 3},    // bottom-right point and corner
      {10, 40, 2, 2, 6, 2},    // bottom-left
      {30, 20, 2, 2, 2, 4},    // top-right
      {20, 30, 100, 100, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " r " << c.rx);
    EXPECT_EQ(HitTestWarpPoint(k.m, c.x, c.y, c.rx, c.ry), c.point);
    EXPECT_EQ(HitTestFrameCorner(k.m, c.x, c.y, c.rx, c.ry), c.corner);
  }
  // Window radii become image radii by the zoom, rounded half up.
  struct Zoom {
    int32_t radius, num, den, image;
  };
  for (const Zoom &z : {Zoom{5, 1, 1, 5}, Zoom{5, 1, 2, 3}, Zoom{3, 4, 1, 12}, Zoom{5, 2, 3, 3}, Zoom{0, 3, 1, 0}})
    EXPECT_EQ(ZoomedRadius(z.radius, z.num, z.den), z.image) << z.radius << " " << z.num << "/" << z.den;
}

TEST(MeshEdit, SelectionTogglesKeepsAGroupAndTakesAMarquee) {
  Mesh k(2, 2, 0, 0, 20, 20);
  k.Select({0, 4, 8});
  ASSERT_EQ(k.count, 3);
  // Shift on a selected point takes it out, the later ones moving down.
  EXPECT_EQ(SelectHitPoint(k.m, &k.count, 4, 1), 1);
  ASSERT_EQ(k.count, 2);
  EXPECT_EQ(k.selection[0], &k.info[0]);
  EXPECT_EQ(k.selection[1], &k.info[8]);
  EXPECT_EQ(k.info[4].flags & 1, 0);
  // A plain click on a selected point keeps the group for the drag.
  EXPECT_EQ(SelectHitPoint(k.m, &k.count, 8, 0), 0);
  EXPECT_EQ(k.count, 2);
  // A plain click elsewhere makes that point the only one.
  EXPECT_EQ(SelectHitPoint(k.m, &k.count, 5, 0), 1);
  ASSERT_EQ(k.count, 1);
  EXPECT_EQ(k.selection[0], &k.info[5]);
  EXPECT_EQ(k.info[0].flags & 1, 0);
  EXPECT_EQ(k.info[8].flags & 1, 0);
  // The marquee adds what lies inside (edges included) and not yet chosen.
  EXPECT_EQ(SelectPointsInRect(k.m, &k.count, 10, 0, 20, 10), 3);  // 1, 2 and 4; 5 is at (20, 10) already in
  EXPECT_EQ(k.count, 4);
  int flagged = 0;
  for (const WarpPointInfo &p : k.info) flagged += p.flags & 1;
  EXPECT_EQ(flagged, 4);
  ClearWarpSelection(k.m, &k.count);
  EXPECT_EQ(k.count, 0);
  for (const WarpPointInfo &p : k.info) EXPECT_EQ(p.flags & 1, 0);
}

TEST(MeshEdit, DragsStopAtUnselectedNeighboursAndTheStartRectangle) {
  struct Case {
    const char *what;
    std::vector<int> selected;  // indexes on a 2 x 2 grid over 0..20
    int32_t dx, dy;
    int32_t centreX, centreY;  // where point 4 ends (mesh and image alike)
    int moved;
  };
  const Case cases[] = {
      {"free move", {4}, 3, -4, 13, 6, 1},
      {"stops at the right neighbour", {4}, 50, 0, 20, 10, 1},
      {"stops at the upper neighbour", {4}, 0, -50, 10, 0, 1},
      {"right neighbour selected too: the edge stops it", {4, 5}, 50, 0, 10, 10, 0},
      {"left neighbour selected: the right neighbour limits the group", {3, 4}, 50, 0, 20, 10, 1},
      {"left neighbour on the edge cannot go left", {3, 4}, -5, 0, 10, 10, 0},
      {"a group down the middle column", {1, 4, 7}, 6, 0, 16, 10, 1},
      {"zero delta does nothing", {4}, 0, 0, 10, 10, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Mesh k(2, 2, 0, 0, 20, 20);
    for (int i : c.selected) SelectHitPoint(k.m, &k.count, i, 1);
    EXPECT_EQ(DragSelectedPoints(k.m, k.count, c.dx, c.dy), c.moved);
    EXPECT_EQ(k.points[4].x, c.centreX);
    EXPECT_EQ(k.points[4].y, c.centreY);
    EXPECT_EQ(k.info[4].x, c.centreX);
    EXPECT_EQ(k.info[4].y, c.centreY);
    // The grid parameters never follow a point drag.
    EXPECT_EQ(k.info[4].u, 10);
    EXPECT_EQ(k.info[4].v, 10);
    for (size_t i = 0; i < k.info.size(); ++i) {
      EXPECT_GE(k.points[i].x, 0);
      EXPECT_LE(k.points[i].x, 20);
    }
  }
  // Limits: the start rectangle, narrowed by unselected neighbours.
  Mesh k(2, 2, 0, 0, 20, 20);
  int32_t lim[4];
  PointDragLimits(k.m, 4, lim);
  EXPECT_EQ(std::vector<int32_t>(lim, lim + 4), (std::vector<int32_t>{0, 0, 20, 20}));
  k.points[3].x = 4, k.points[1].y = 3;
  PointDragLimits(k.m, 4, lim);
  EXPECT_EQ(std::vector<int32_t>(lim, lim + 4), (std::vector<int32_t>{4, 3, 20, 20}));
  k.Select({3});
  PointDragLimits(k.m, 4, lim);
  EXPECT_EQ(lim[0], 0);
}

TEST(MeshEdit, DragsThroughAnEnlargedFrameAndAPerspective) {
  // The frame twice the mesh space: 10 image pixels are 5 mesh units, and
  // the point lands where the frame carries it.
  Mesh k(2, 2, 0, 0, 20, 20);
  ASSERT_EQ(ScaleWarpMesh(k.m, FRAME_BOTTOMRIGHT, 20, 20, FRAME_RECTANGLE), 1);
  EXPECT_EQ(std::vector<int32_t>(k.m.target, k.m.target + 4), (std::vector<int32_t>{0, 0, 40, 40}));
  EXPECT_EQ(k.m.frameEdges[0], 40);
  EXPECT_EQ(k.m.frameEdges[1], 20);
  EXPECT_EQ(k.info[4].x, 20);
  EXPECT_EQ(k.info[4].u, 20);
  k.Select({4});
  DragSelectedPoints(k.m, k.count, 10, -10);
  EXPECT_EQ(k.points[4].x, 15);  // (10 x 20 + 20) / 40 = 5 units
  EXPECT_EQ(k.points[4].y, 5);   // -5 units, rounded alike either way
  EXPECT_EQ(k.info[4].x, 30);
  EXPECT_EQ(k.info[4].y, 10);
  // A perspective: the top-right corner pulled down by 20; the point at mesh
  // (15, 5) lies a quarter down between the top edge, now at y 20 on the
  // right, and the bottom edge.
  ASSERT_EQ(ScaleWarpMesh(k.m, FRAME_TOPRIGHT, 0, 20, FRAME_PERSPECTIVE), 1);
  EXPECT_EQ(std::vector<int32_t>(k.m.frame, k.m.frame + 8), (std::vector<int32_t>{0, 0, 0, 40, 40, 40, 40, 20}));
  // top edge at x 30: y = 20 x 30 / 40 = 15; bottom 40; a quarter down: 15 + 25 / 4 = 21.25
  EXPECT_EQ(k.info[4].x, 30);
  EXPECT_EQ(k.info[4].y, 21);
}

TEST(MeshEdit, FrameCornersNeverCrossTheOppositeSide) {
  struct Case {
    const char *what;
    int corner, mode;
    int32_t dx, dy;
    std::vector<int32_t> frame;
  };
  const Case cases[] = {
      {"rectangle: the bottom-right grows, its neighbours follow",
       FRAME_BOTTOMRIGHT,
       FRAME_RECTANGLE,
       10,
       5,
       {0, 0, 0, 25, 30, 25, 30, 0}},
      {"rectangle: the top-left dragged past the bottom-right stops a pixel short",
       FRAME_TOPLEFT,
       FRAME_RECTANGLE,
       50,
       50,
       {19, 19, 19, 20, 20, 20, 20, 19}},
      {"perspective: only the corner moves", FRAME_BOTTOMLEFT, FRAME_PERSPECTIVE, 5, 3, {0, 0, 5, 23, 20, 20, 20, 0}},
      {"perspective: the top-left pulled across the right side",
       FRAME_TOPLEFT,
       FRAME_PERSPECTIVE,
       40,
       40,
       {19, 19, 0, 20, 20, 20, 20, 0}},
      {"perspective: the bottom-right pulled above the top",
       FRAME_BOTTOMRIGHT,
       FRAME_PERSPECTIVE,
       -3,
       -40,
       {0, 0, 0, 20, 17, 1, 20, 0}},
      // width 40: height round(40 x 11 / 21) = 21 from the held aspect
      {"proportional: the wider move drives, the height follows the aspect",
       FRAME_BOTTOMRIGHT,
       FRAME_PROPORTIONAL,
       20,
       1,
       {0, 0, 0, 21, 40, 21, 40, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Mesh k(2, 2, 0, 0, 20, 20);
    if (c.mode == FRAME_PROPORTIONAL) k.m.frameEdges[4] = 11, k.m.frameEdges[5] = 21;  // height : width
    ScaleWarpMesh(k.m, c.corner, c.dx, c.dy, c.mode);
    EXPECT_EQ(std::vector<int32_t>(k.m.frame, k.m.frame + 8), c.frame);
    // The target is the frame's bounds; every point inside it.
    const int32_t *f = k.m.frame;
    EXPECT_EQ(k.m.target[0], std::min({f[0], f[2], f[4], f[6]}));
    EXPECT_EQ(k.m.target[3], std::max({f[1], f[3], f[5], f[7]}));
    for (const WarpPointInfo &p : k.info) {
      EXPECT_GE(p.x, k.m.target[0]);
      EXPECT_LE(p.x, k.m.target[2]);
      EXPECT_GE(p.y, k.m.target[1]);
      EXPECT_LE(p.y, k.m.target[3]);
    }
    // The frame's corners carry the mesh's corners.
    EXPECT_EQ(k.info[0].x, f[0]);
    EXPECT_EQ(k.info[0].y, f[1]);
    EXPECT_EQ(k.info[8].x, f[4]);
    EXPECT_EQ(k.info[8].y, f[5]);
  }
}

TEST(MeshEdit, MovingAndGrowingKeepThePicture) {
  Mesh k(3, 2, 10, 10, 40, 30);
  k.Select({5});
  DragSelectedPoints(k.m, k.count, 4, 3);
  TranslateWarpMesh(k.m, -15, 7);
  EXPECT_EQ(std::vector<int32_t>(k.m.target, k.m.target + 4), (std::vector<int32_t>{-5, 17, 25, 37}));
  EXPECT_EQ(k.m.frame[0], -5);
  EXPECT_EQ(k.m.frame[7], 17);
  // Point 5 (column 1, row 1) was at (20, 20), dragged to (24, 23), moved by (-15, 7).
  EXPECT_EQ(k.info[5].x, 9);
  EXPECT_EQ(k.info[5].y, 30);
  EXPECT_EQ(k.info[5].u, 5);
  EXPECT_EQ(k.info[5].v, 27);
  // Its mesh position still maps to where it is shown.
  int32_t x, y;
  MapWarpMeshPoint(&k.m, k.points[5].x, k.points[5].y, &x, &y);
  EXPECT_EQ(x, 9);
  EXPECT_EQ(y, 30);

  // Sized to three times and grown: mesh space becomes the target, and no
  // point moves on the picture.
  ScaleWarpMesh(k.m, FRAME_BOTTOMRIGHT, 60, 40, FRAME_RECTANGLE);
  std::vector<WarpPointInfo> before = k.info;
  GrowMeshSpace(k.m);
  EXPECT_EQ(std::vector<int32_t>(k.m.targetStart, k.m.targetStart + 4),
            std::vector<int32_t>(k.m.target, k.m.target + 4));
  EXPECT_EQ(k.m.frameEdges[4], k.m.target[3] - k.m.target[1]);
  EXPECT_EQ(k.m.frameEdges[5], k.m.target[2] - k.m.target[0]);
  EXPECT_EQ(k.m.frameEdges[0], k.m.frameEdges[1]);
  for (size_t i = 0; i < k.info.size(); ++i) {
    MapWarpMeshPoint(&k.m, k.points[i].x, k.points[i].y, &x, &y);
    EXPECT_NEAR(x, before[i].x, 1) << i;
    EXPECT_NEAR(y, before[i].y, 1) << i;
  }
  // A drag of 3 pixels is now 3 mesh units.
  const int32_t was = k.points[5].x;
  DragSelectedPoints(k.m, k.count, 3, 0);
  EXPECT_EQ(k.points[5].x, was + 3);
}

TEST(MeshEdit, BoxCornersAreClampedAndNormalised) {
  struct Case {
    int32_t x, y;
    std::vector<int32_t> box;
  };
  const int32_t start[2] = {30, 20};
  const Case cases[] = {
      {40, 25, {30, 20, 40, 25}}, {10, 5, {10, 5, 30, 20}},   {-8, 200, {0, 20, 30, 49}},
      {99, -1, {30, 0, 63, 20}},  {30, 20, {30, 20, 30, 20}},
  };
  for (const Case &c : cases) {
    int32_t current[2], box[4];
    DragBoxCorner(start, c.x, c.y, 64, 50, current, box);
    EXPECT_EQ(std::vector<int32_t>(box, box + 4), c.box) << c.x << "," << c.y;
  }
}

}  // namespace
