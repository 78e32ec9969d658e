// The lasso mask rows against plain inside tests of the lasso shapes, and
// the row renderers against the compose formulas: coverage to alpha, the
// shape mask's union and (inverted) clip, rows into the image. Pictures run
// top-down: the first string is the image's top row.
#include "objects/render/renderers.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Box {
  int left, top, right, bottom;
  bool In(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
  bool On(int x, int y) const { return In(x, y) && (x == left || x == right || y == top || y == bottom); }
  std::vector<ObjPoint> Points(int scale = 1, int extra = 0) const {
    return {{left * scale, top * scale},
            {left * scale, bottom * scale + extra},
            {right * scale + extra, bottom * scale + extra},
            {right * scale + extra, top * scale}};
  }
};

struct Lassos {
  std::vector<std::vector<ObjPoint>> points;
  std::vector<ObjContour> list;
  explicit Lassos(std::vector<std::vector<ObjPoint>> p) : points(std::move(p)) {
    for (auto &c : points) list.push_back({(int32_t)c.size(), c.data()});
    list.push_back({0, nullptr});
  }
};

// Every mask row of the rectangle, the row buffer exactly its width.
std::vector<std::vector<uint8_t>> MaskRows(LassoMask &mask, const PixelRect &extent) {
  std::vector<std::vector<uint8_t>> rows;
  for (int y = extent.top; y <= extent.bottom; y++) {
    std::vector<uint8_t> row((size_t)(extent.right - extent.left + 1), 77);
    EXPECT_EQ(LassoMaskRow(&mask, row.data()), 1);
    rows.push_back(row);
  }
  LassoMaskEnd(&mask);
  return rows;
}

TEST(LassoMask, OverlappingLassosLeaveAHoleInsideAndOut) {
  // Even-odd with both outlines' own pixels inside: the overlap's interior
  // is the hole.
  const Box a{2, 2, 8, 6}, b{5, 4, 12, 8};
  const int width = 20, height = 11, margin = 1;
  Lassos lassos({a.Points(), b.Points()});
  auto inside = [&](int x, int y) { return a.On(x, y) || b.On(x, y) || (a.In(x, y) != b.In(x, y)); };
  for (int mode : {LASSO_INSIDE, LASSO_OUTSIDE}) {
    LassoMask mask;
    PixelRect extent;
    ASSERT_EQ(LassoMaskBegin(&mask, lassos.list.data(), width, height, margin, 0, mode, &extent), SCAN_DONE);
    if (mode == LASSO_INSIDE) {  // the lassos' box grown by twice the margin
      EXPECT_EQ(std::vector<int>({extent.left, extent.top, extent.right, extent.bottom}),
                std::vector<int>({0, 0, 14, 10}));
    } else {  // the image grown by the margin
      EXPECT_EQ(std::vector<int>({extent.left, extent.top, extent.right, extent.bottom}),
                std::vector<int>({-1, -1, 20, 11}));
    }
    const auto rows = MaskRows(mask, extent);
    for (int y = extent.top; y <= extent.bottom; y++)
      for (int x = extent.left; x <= extent.right; x++) {
        const bool in = inside(x, y);
        const int want = mode == LASSO_INSIDE ? (in ? 255 : 0) : (in ? 0 : 255);
        EXPECT_EQ(rows[(size_t)(y - extent.top)][(size_t)(x - extent.left)], want) << mode << ": " << x << "," << y;
      }
  }
}

TEST(LassoMask, AntiAliasedEdges) {
  // Quarter pixels: x 2..13 half covers pixels 0 and 3; y 0..7 covers rows
  // 0 and 1 whole.
  Lassos lassos({{{2, 0}, {2, 7}, {13, 7}, {13, 0}}});
  LassoMask mask;
  PixelRect extent;
  ASSERT_EQ(LassoMaskBegin(&mask, lassos.list.data(), 6, 3, 0, 1, LASSO_INSIDE, &extent), SCAN_DONE);
  EXPECT_EQ(std::vector<int>({extent.left, extent.top, extent.right, extent.bottom}), std::vector<int>({0, 0, 3, 1}));
  const auto rows = MaskRows(mask, extent);
  const std::vector<uint8_t> edge{128, 255, 255, 128};
  EXPECT_EQ(rows, std::vector<std::vector<uint8_t>>({edge, edge}));
}

TEST(LassoMask, SmallLassoOnAWideImageWritesOnlyItsRows) {
  // Rows as wide as the mask rectangle, not the image: AddressSanitizer sees
  // any byte beyond them.
  Lassos lassos({Box{500, 10, 502, 12}.Points()});
  LassoMask mask;
  PixelRect extent;
  ASSERT_EQ(LassoMaskBegin(&mask, lassos.list.data(), 4000, 30, 2, 0, LASSO_INSIDE, &extent), SCAN_DONE);
  EXPECT_EQ(extent.right - extent.left + 1, 3 + 8);
  for (int y = extent.top; y <= extent.bottom; y++) {
    std::vector<uint8_t> row((size_t)(extent.right - extent.left + 1));
    ASSERT_EQ(LassoMaskRow(&mask, row.data()), 1);
    EXPECT_EQ(row[5], y >= 10 && y <= 12 ? 255 : 0) << y;
  }
  LassoMaskEnd(&mask);
  // A lasso wholly off the image: nothing to mask.
  Lassos away({Box{-50, 0, -20, 9}.Points()});
  EXPECT_EQ(LassoMaskBegin(&mask, away.list.data(), 100, 30, 2, 0, LASSO_INSIDE, &extent), SCAN_NOTHING);
}

// ---- The renderers

struct Buffer {
  PixelRect rect;
  std::vector<uint8_t> pixels, shape;
  Buffer(int w, int h, uint8_t fill)
      : rect{0, 0, w - 1, h - 1}, pixels((size_t)(w * h * 4), fill), shape((size_t)(w * h), 0) {}
  ObjRowTarget Target() {
    ObjRowTarget t{};
    t.pixelBytes = 4;
    t.buffer = pixels.data();
    t.bufferStride = (rect.right + 1) * 4;
    t.renderRect = rect;
    t.shape = shape.data();
    return t;
  }
  const uint8_t *At(int x, int y) const { return &pixels[(size_t)((y * (rect.right + 1) + x) * 4)]; }
};

// The straight blend of one byte by alpha a, as the compose kernels write it.
int Straight(int s, int d, int a) { return a == 255 ? s : (s * a + d * (255 - a) + 255) >> 8; }

TEST(ObjRows, CoverageBecomesAlpha) {
  Buffer buffer(4, 1, 200);
  ObjRowTarget t = buffer.Target();
  ScanTarget scan;
  ObjRowRenderers(&t, &scan);
  std::vector<uint8_t> line;
  for (int i = 0; i < 4; i++) line.insert(line.end(), {10, 20, 30, 240});
  const uint8_t coverage[4] = {16, 8, 0, 3};
  ASSERT_EQ(scan.coverageRow(scan.context, line.data(), coverage, 0, 3, 0), 0);
  const int alphas[4] = {240, 120, 0, 240 * 3 / 16};
  for (int x = 0; x < 4; x++) EXPECT_EQ(buffer.At(x, 0)[0], alphas[x] ? Straight(10, 200, alphas[x]) : 200) << x;
  EXPECT_EQ(line[7], 240);  // the coverage row scales a copy
  ObjRowTargetFree(&t);
}

TEST(ObjRows, ShapeMaskCollectsAndClips) {
  // A clip object collected into the shape mask over columns 2..4, then a
  // span over 0..6 drawn through it, and through its inverse.
  for (int invert = 0; invert < 2; invert++) {
    Buffer buffer(7, 1, 0);
    ObjRowTarget t = buffer.Target();
    ScanTarget scan;
    ObjRowRenderers(&t, &scan);
    std::vector<uint8_t> line;
    for (int i = 0; i < 7; i++) line.insert(line.end(), {90, 90, 90, 255});
    t.collect = 1;
    ASSERT_EQ(scan.solidSpan(scan.context, line.data() + 8, 2, 4, 0), 0);
    EXPECT_EQ(buffer.shape, std::vector<uint8_t>({0, 0, 255, 255, 255, 0, 0}));
    t.collect = 0, t.clip = 1, t.invertClip = invert;
    ASSERT_EQ(scan.solidSpan(scan.context, line.data(), 0, 6, 0), 0);
    std::string shown;
    for (int x = 0; x < 7; x++) shown += buffer.At(x, 0)[0] == 90 ? '#' : '.';
    EXPECT_EQ(shown, invert ? "##...##" : "..###..");
    ObjRowTargetFree(&t);
  }
  // Collecting a translucent row unites coverage: 128 over 128 gives 192.
  Buffer buffer(3, 1, 0);
  buffer.shape = {0, 128, 255};
  ObjRowTarget t = buffer.Target();
  t.collect = 1;
  ScanTarget scan;
  ObjRowRenderers(&t, &scan);
  std::vector<uint8_t> line{1, 1, 1, 128, 1, 1, 1, 128, 1, 1, 1, 128};
  ASSERT_EQ(scan.transparentSpan(scan.context, line.data(), 0, 2, 0), 0);
  EXPECT_EQ(buffer.shape, std::vector<uint8_t>({128, 192, 255}));
}

TEST(ObjRows, RowsIntoTheImage) {
  // Into the image, a transparent span goes to the row writer whole, at
  // opacity 255 with the calc flag and the mode bits; clipped, its alpha is
  // scaled by the shape mask first (columns outside the mask get none).
  struct Written {
    std::vector<uint8_t> pixels;
    int x0, x1, row, opacity;
    uint32_t flags;
  } written{};
  Buffer buffer(3, 1, 0);
  buffer.shape = {255, 128, 0};
  ObjRowTarget t = buffer.Target();
  t.buffer = nullptr;
  t.intoImage = 1, t.pixelBytes = 5, t.modeBits = 4;
  t.writer = &written;
  t.putRow = [](void *w, const uint8_t *pixels, int x0, int x1, int row, int opacity, uint32_t flags) {
    Written &out = *(Written *)w;
    out.pixels.assign(pixels, pixels + (x1 - x0 + 1) * 5);
    out.x0 = x0, out.x1 = x1, out.row = row, out.opacity = opacity, out.flags = flags;
    return 0;
  };
  ScanTarget scan;
  ObjRowRenderers(&t, &scan);
  std::vector<uint8_t> line;
  for (int i = 0; i < 4; i++) line.insert(line.end(), {1, 2, 3, 4, 200});
  ASSERT_EQ(scan.transparentSpan(scan.context, line.data(), 0, 3, 0), 0);
  EXPECT_EQ(std::vector<int>({written.x0, written.x1, written.row, written.opacity, (int)written.flags}),
            std::vector<int>({0, 3, 0, 255, 5}));
  EXPECT_EQ(written.pixels, line);
  t.clip = 1;
  ASSERT_EQ(scan.transparentSpan(scan.context, line.data(), 0, 3, 0), 0);
  const int alphas[4] = {200 * 255 >> 8, 200 * 128 >> 8, 0, 0};
  for (int i = 0; i < 4; i++) EXPECT_EQ(written.pixels[(size_t)(i * 5 + 4)], alphas[i]) << i;
  ObjRowTargetFree(&t);
}

}  // namespace
