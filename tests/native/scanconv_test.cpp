// The scan converter against pictures drawn by hand: edges of either slope,
// even-odd pairing and per-contour fills, clipping, flat outlines, pen
// strokes, 4 x 4 coverage, the line buffer of each fill kind, and the row
// protocol against the whole conversion. In every picture y runs down: the
// first string is row 0, the smallest y the converter sees.
#include "objects/render/scanconv.h"
#include "geometry/calibration/colortables.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Contours = std::vector<std::vector<ObjPoint>>;

// A target whose renderers record what reached each pixel: '#' a solid
// span, 'T' a transparent one, 'B' a bitmap span, or the coverage count.
struct Canvas {
  int width, height;
  std::vector<int> value, writes;
  std::vector<char> order;          // the renderer of each call, in turn
  std::vector<uint8_t> firstPixel;  // the line buffer's first pixel of the first call
  int pixelBytes = 4;
  Canvas(int w, int h) : width(w), height(h), value((size_t)(w * h), 0), writes((size_t)(w * h), 0) {}
  void Put(int x, int row, int v) {
    ASSERT_TRUE(x >= 0 && x < width && row >= 0 && row < height) << x << "," << row;
    value[(size_t)(row * width + x)] = v;
    writes[(size_t)(row * width + x)]++;
  }
  void Seen(const uint8_t *pixels, char kind) {
    if (firstPixel.empty()) firstPixel.assign(pixels, pixels + pixelBytes);
    order.push_back(kind);
  }
  std::vector<std::string> Picture() const {
    std::vector<std::string> rows;
    for (int y = 0; y < height; y++) {
      std::string s;
      for (int x = 0; x < width; x++) {
        const int v = value[(size_t)(y * width + x)];
        s += v == 0 ? '.' : v < 16 ? (char)('a' + v - 1) : v == 16 ? '#' : (char)v;
      }
      rows.push_back(s);
    }
    return rows;
  }
  std::vector<int> Row(int y) const {
    return std::vector<int>(value.begin() + y * width, value.begin() + (y + 1) * width);
  }
  int MostWrites() const { return *std::max_element(writes.begin(), writes.end()); }
};

int Span(Canvas *c, uint8_t *pixels, int x0, int x1, int row, char kind) {
  c->Seen(pixels, kind);
  for (int x = x0; x <= x1; x++) c->Put(x, row, kind == '#' ? 16 : kind);
  return 0;
}

int Coverage(Canvas *c, uint8_t *pixels, const uint8_t *coverage, int x0, int x1, int row, char kind) {
  c->Seen(pixels, kind);
  for (int x = x0; x <= x1; x++) {
    EXPECT_LE(coverage[x - x0], 16) << x << "," << row;
    if (coverage[x - x0]) c->Put(x, row, coverage[x - x0]);
  }
  return 0;
}

ScanTarget TargetFor(Canvas *canvas) {
  ScanTarget t{};
  t.pixelBytes = 4;
  t.context = canvas;
  t.solidSpan = [](void *c, uint8_t *p, int x0, int x1, int row) { return Span((Canvas *)c, p, x0, x1, row, '#'); };
  t.transparentSpan = [](void *c, uint8_t *p, int x0, int x1, int row) {
    return Span((Canvas *)c, p, x0, x1, row, 'T');
  };
  t.bitmapSpan = [](void *c, uint8_t *p, int x0, int x1, int row) { return Span((Canvas *)c, p, x0, x1, row, 'B'); };
  t.coverageRow = [](void *c, uint8_t *p, const uint8_t *cov, int x0, int x1, int row) {
    return Coverage((Canvas *)c, p, cov, x0, x1, row, 'c');
  };
  t.bitmapCoverageRow = [](void *c, uint8_t *p, const uint8_t *cov, int x0, int x1, int row) {
    return Coverage((Canvas *)c, p, cov, x0, x1, row, 'b');
  };
  t.contourRow = [](void *c, uint8_t *p, const uint8_t *cov, int x0, int x1, int row) {
    return Coverage((Canvas *)c, p, cov, x0, x1, row, 'k');
  };
  return t;
}

ObjAttributes FillOnly() {
  ObjAttributes a{};
  a.fillKind = FILLKIND_COLOR;
  a.transparency = 255;
  a.edgePlacement = 1;
  a.stops[0].color = ColorSwatch{10, 20, 30, 255, 0, 0, 0, 0, 40, 50, 60, 70, 255, {0, 0, 0}};
  a.edgeColor = ColorSwatch{1, 2, 3, 255, 0, 0, 0, 0, 4, 5, 6, 7, 255, {0, 0, 0}};
  return a;
}

ObjAttributes EdgeOnly(int opacity = 255) {
  ObjAttributes a = FillOnly();
  a.openOutline = 1;
  a.edgeStyle = OBJEDGE_OVAL;
  a.edgeTransparency = opacity;
  return a;
}

struct List {
  std::vector<ObjContour> entries;
  explicit List(Contours &c) {
    for (auto &points : c) entries.push_back({(int32_t)points.size(), points.data()});
    entries.push_back({0, nullptr});
  }
};

struct Job {
  Contours contours;
  ObjAttributes attributes = FillOnly();
  const ScanPen *pen = nullptr;
  int antiAlias = 0, perContour = 0;
  PixelRect clip{INT32_MIN, 0, 0, 0};  // INT32_MIN: the whole canvas
};

int Draw(Canvas &canvas, Job job, int byRows = 0, ScanTarget target = ScanTarget{}) {
  if (!target.context) target = TargetFor(&canvas);
  PixelRect clip = job.clip.left == INT32_MIN ? PixelRect{0, 0, canvas.width - 1, canvas.height - 1} : job.clip;
  List list(job.contours);
  ScanConversion conv{};
  if (!byRows)
    return FillPolygonContours(&conv, list.entries.data(), &job.attributes, job.pen, job.antiAlias, &clip, SCAN_WHOLE,
                               job.perContour, &target);
  const int begun = FillPolygonContours(&conv, list.entries.data(), &job.attributes, job.pen, job.antiAlias, &clip,
                                        SCAN_BEGIN, job.perContour, &target);
  if (begun != SCAN_DONE) return begun;
  for (int row = conv.firstRow; row <= conv.lastRow; row++)
    EXPECT_EQ(FillPolygonContours(&conv, nullptr, nullptr, nullptr, 0, nullptr, SCAN_ROW, 0, nullptr), SCAN_DONE);
  EXPECT_EQ(FillPolygonContours(&conv, nullptr, nullptr, nullptr, 0, nullptr, SCAN_END, 0, nullptr), SCAN_DONE);
  EXPECT_EQ(conv.work, nullptr);
  return begun;
}

const Contours kSquare = {{{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}}};
const Contours kTwoSquares = {{{0, 0}, {0, 4}, {4, 4}, {4, 0}}, {{2, 2}, {2, 6}, {6, 6}, {6, 2}}};

TEST(ScanConvert, WholePixelRowsByHand) {
  struct Case {
    const char *name;
    Contours contours;
    int perContour;
    std::vector<std::string> picture;
  } kCases[] = {
      {"square, both sides' pixels inside", kSquare, 0, {"#####", "#####", "#####", "#####", "#####"}},
      {"y-major diagonal", {{{0, 0}, {4, 4}, {0, 4}}}, 0, {"#....", "##...", "###..", "####.", "#####"}},
      // (0,0)-(8,2) steps right while its Bresenham error allows: 0-2, 3-6, 7-8.
      {"x-major edge", {{{0, 0}, {8, 2}, {0, 2}}}, 0, {"###......", "#######..", "#########"}},
      // The inner square's own edge pixels belong to the spans: the hole is
      // its interior alone, and the second span starts past the first.
      {"nested squares pair even-odd",
       {{{0, 0}, {0, 6}, {6, 6}, {6, 0}}, {{2, 2}, {2, 4}, {4, 4}, {4, 2}}},
       0,
       {"#######", "#######", "#######", "###.###", "#######", "#######", "#######"}},
      {"overlap cuts a hole even-odd",
       kTwoSquares,
       0,
       {"#####..", "#####..", "#######", "###.###", "#######", "..#####", "..#####"}},
      {"overlap fills per contour",
       kTwoSquares,
       1,
       {"kkkkk..", "kkkkk..", "kkkkkkk", "kkkkkkk", "kkkkkkk", "..kkkkk", "..kkkkk"}},
  };
  for (const Case &c : kCases) {
    int width = 0, height = 0;
    for (auto &contour : c.contours)
      for (auto &p : contour) width = std::max(width, p.x + 1), height = std::max(height, p.y + 1);
    Canvas canvas(width, height);
    Job job;
    job.contours = c.contours;
    job.perContour = c.perContour;
    EXPECT_EQ(Draw(canvas, job), SCAN_DONE) << c.name;
    std::vector<std::string> picture = canvas.Picture();
    if (c.perContour)  // per-contour rows arrive as full coverage
      for (auto &row : picture) std::replace(row.begin(), row.end(), '#', 'k');
    EXPECT_EQ(picture, c.picture) << c.name;
    EXPECT_EQ(canvas.MostWrites(), 1) << c.name << ": a pixel drawn twice";
  }
}

TEST(ScanConvert, ClipStartsEdgesAtTheirRow) {
  // A triangle whose slanted edge must arrive at the clip top already
  // stepped: the clipped picture is the whole one's rows inside the clip.
  const Contours triangle = {{{1, 0}, {11, 13}, {0, 13}}};
  Canvas whole(12, 14), clipped(12, 14);
  Job job;
  job.contours = triangle;
  ASSERT_EQ(Draw(whole, job), SCAN_DONE);
  job.clip = {3, 6, 9, 11};
  ASSERT_EQ(Draw(clipped, job), SCAN_DONE);
  for (int y = 0; y < 14; y++)
    for (int x = 0; x < 12; x++) {
      const bool inside = x >= 3 && x <= 9 && y >= 6 && y <= 11;
      EXPECT_EQ(clipped.value[(size_t)(y * 12 + x)], inside ? whole.value[(size_t)(y * 12 + x)] : 0) << x << "," << y;
    }
  EXPECT_EQ(Draw(clipped, job, 1), SCAN_DONE);
}

TEST(ScanConvert, NothingToDrawAnswersTwo) {
  static const PenRow plus[] = {{0, 0}, {1, 1}, {0, 0}};
  const ScanPen pen{3, 1, plus};
  struct Case {
    const char *name;
    Contours contours;
    PixelRect clip;
    int edge;
  } kCases[] = {
      {"left of the clip", kSquare, {5, 0, 9, 9}, 0},
      {"right of the clip", kSquare, {-9, 0, -1, 9}, 0},
      {"above the clip", kSquare, {0, 5, 9, 9}, 0},
      {"below the clip", kSquare, {0, -9, 9, -1}, 0},
      {"one point", {{{2, 2}}}, {0, 0, 9, 9}, 0},
      {"the pen's reach short of the clip", kSquare, {6, 0, 9, 9}, 1},
      {"the pen below the clip", kSquare, {0, 6, 9, 9}, 1},
  };
  for (const Case &c : kCases) {
    Canvas canvas(1, 1);
    Job job;
    job.contours = c.contours;
    job.clip = c.clip;
    if (c.edge) job.attributes = EdgeOnly(), job.pen = &pen;
    for (int byRows = 0; byRows < 2; byRows++) EXPECT_EQ(Draw(canvas, job, byRows), SCAN_NOTHING) << c.name;
    EXPECT_EQ(canvas.MostWrites(), 0) << c.name;
  }
  // The pen reaches one column past the square: that column is drawn.
  Canvas canvas(7, 5);
  Job job;
  job.contours = kSquare;
  job.attributes = EdgeOnly(), job.pen = &pen;
  job.clip = {5, 0, 6, 4};
  EXPECT_EQ(Draw(canvas, job), SCAN_DONE);
  EXPECT_EQ(canvas.Picture(), std::vector<std::string>(5, ".....#."));
}

TEST(ScanConvert, FlatOutlineDrawsOnlyInAWholePixelWholeConversion) {
  const Contours flat = {{{1, 2}, {5, 2}, {3, 2}}};
  Canvas canvas(7, 4);
  Job job;
  job.contours = flat;
  EXPECT_EQ(Draw(canvas, job), SCAN_NOTHING);
  EXPECT_EQ(canvas.Picture(), (std::vector<std::string>{".......", ".......", ".#####.", "......."}));
  Canvas rows(7, 4), antiAliased(7, 4);
  EXPECT_EQ(Draw(rows, job, 1), SCAN_NOTHING);
  job.antiAlias = 1;
  EXPECT_EQ(Draw(antiAliased, job), SCAN_NOTHING);
  EXPECT_EQ(rows.MostWrites() + antiAliased.MostWrites(), 0);
  // An empty list: nothing to begin, and a whole conversion is done.
  Contours none = {{}};
  job.contours = none;
  EXPECT_EQ(Draw(rows, job, 1), SCAN_NOTHING);
  EXPECT_EQ(Draw(rows, job), SCAN_DONE);
}

TEST(ScanConvert, PenStrokes) {
  // A plus-shaped pen: its top and bottom rows reach no further than the
  // centre, its middle row one pixel each way.
  const PenRow plus[] = {{0, 0}, {1, 1}, {0, 0}};
  const PenRow dot[] = {{0, 0}};
  struct Case {
    const char *name;
    Contours contours;
    const PenRow *rows;
    int height;
    std::vector<std::string> picture;
  } kCases[] = {
      {"two points: one segment with its caps",
       {{{2, 2}, {6, 2}}},
       plus,
       3,
       {".........", "..#####..", ".#######.", "..#####..", "........."}},
      {"closed rectangle",
       {{{1, 1}, {1, 3}, {4, 3}, {4, 1}, {1, 1}}},
       dot,
       1,
       {"......", ".####.", ".#..#.", ".####.", "......"}},
      {"an unclosed outline's last-to-first segment is not stroked",
       {{{1, 1}, {1, 3}, {4, 3}, {4, 1}}},
       dot,
       1,
       {"......", ".#..#.", ".#..#.", ".####.", "......"}},
      {"a diagonal swept by the plus",
       {{{1, 1}, {3, 3}}},
       plus,
       3,
       {".#....", "###...", ".###..", "..###.", "...#..", "......"}},
  };
  for (const Case &c : kCases) {
    Canvas canvas((int)c.picture[0].size(), (int)c.picture.size());
    const ScanPen pen{c.height, 1, c.rows};
    Job job;
    job.contours = c.contours;
    job.attributes = EdgeOnly();
    job.pen = &pen;
    EXPECT_EQ(Draw(canvas, job), SCAN_DONE) << c.name;
    EXPECT_EQ(canvas.Picture(), c.picture) << c.name;
    EXPECT_EQ(canvas.MostWrites(), 1) << c.name << ": a pixel drawn twice";
  }
}

TEST(ScanConvert, DotPens) {
  struct Case {
    const char *name;
    int style, sizeX, sizeY, angle;
    std::vector<std::pair<int, int>> rows;  // left and right reach, top row first
    int halfWidth;
  } kCases[] = {
      {"one by one", OBJEDGE_OVAL, 1, 1, 0, {{0, 0}}, 0},
      {"two high", OBJEDGE_RECT, 2, 2, 0, {{0, 0}, {0, 0}}, 0},
      {"rectangle", OBJEDGE_RECT, 5, 3, 0, {{2, 2}, {2, 2}, {2, 2}}, 2},
      {"rectangle turned a right angle", OBJEDGE_RECT, 5, 3, 900, {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}, 1},
      // A thin rectangle at 45 degrees: a diagonal band, one or two pixels a row.
      {"turned 45 degrees", OBJEDGE_RECT, 9, 1, 450, {{-3, 3}, {-2, 2}, {-1, 1}, {0, 0}, {1, -1}, {2, -2}, {3, -3}}, 3},
  };
  for (const Case &c : kCases) {
    ScanPen pen;
    ASSERT_EQ(MakeDotOutline(c.style, c.sizeX, c.sizeY, c.angle, &pen), 1) << c.name;
    std::vector<std::pair<int, int>> rows;
    for (int k = 0; k < pen.height; k++) rows.push_back({pen.rows[k].left, pen.rows[k].right});
    EXPECT_EQ(rows, c.rows) << c.name;
    EXPECT_EQ(pen.halfWidth, c.halfWidth) << c.name;
    free((void *)pen.rows);
  }
  // A round dot of radius 10 reaches, row by row, as far as the circle (within
  // a pixel and a half: its oval polygon truncates).
  ScanPen pen;
  ASSERT_EQ(MakeDotOutline(OBJEDGE_OVAL, 21, 21, 0, &pen), 1);
  ASSERT_EQ(pen.height, 21);
  EXPECT_EQ(pen.halfWidth, 10);
  for (int k = 0; k < 21; k++) {
    const double reach = std::sqrt(100.0 - (k - 10) * (k - 10));
    EXPECT_NEAR(pen.rows[k].left, reach, 1.5) << k;
    EXPECT_NEAR(pen.rows[k].right, reach, 1.5) << k;
  }
  free((void *)pen.rows);
}

TEST(ScanConvert, PassOrderAndRenderers) {
  // The edge is blended when its opacity is below 255; the edge placement
  // decides which pass comes first.
  const PenRow dot[] = {{0, 0}};
  const ScanPen pen{1, 0, dot};
  for (int placement = 0; placement < 2; placement++) {
    Canvas canvas(5, 5);
    Job job;
    job.contours = kSquare;
    job.attributes.edgeStyle = OBJEDGE_RECT;
    job.attributes.edgeTransparency = 128;
    job.attributes.edgePlacement = (uint8_t)placement;
    job.pen = &pen;
    EXPECT_EQ(Draw(canvas, job), SCAN_DONE);
    EXPECT_EQ(canvas.order.front(), placement ? '#' : 'T');
    EXPECT_EQ(canvas.order.back(), placement ? 'T' : '#');
    if (placement) EXPECT_EQ(canvas.Picture()[2], "T###T");
  }
  // In the row mode (a mask being built) an edge is never blended.
  Canvas canvas(5, 5);
  ScanTarget target = TargetFor(&canvas);
  target.rowMode = 1;
  Job job;
  job.contours = kSquare;
  job.attributes = EdgeOnly(128);
  const ScanPen pen1{1, 0, dot};
  job.pen = &pen1;
  EXPECT_EQ(Draw(canvas, job, 0, target), SCAN_DONE);
  EXPECT_EQ(canvas.Picture()[1], "#...#");
  // Fill kinds: the blend flag and a bitmap fill choose their renderers.
  for (auto [kind, blend, want] : {std::tuple{FILLKIND_COLOR, 1, 'T'}, std::tuple{FILLKIND_BITMAP, 0, 'B'}}) {
    Canvas c(5, 5);
    Job r;
    r.contours = kSquare;
    r.attributes.fillKind = kind;
    r.attributes.blend = (uint8_t)blend;
    EXPECT_EQ(Draw(c, r), SCAN_DONE);
    EXPECT_EQ(c.order, std::vector<char>(5, want));
  }
}

TEST(ScanConvert, CoverageCounts) {
  // Quarter units: x 2..13 covers half of pixel 0, pixels 1 and 2 whole and
  // half of pixel 3, on every quarter row of pixel rows 0 and 1.
  Canvas canvas(5, 3);
  Job job;
  job.contours = {{{2, 0}, {2, 7}, {13, 7}, {13, 0}}};
  job.antiAlias = 1;
  EXPECT_EQ(Draw(canvas, job), SCAN_DONE);
  const std::vector<int> half{8, 16, 16, 8, 0};
  EXPECT_EQ(canvas.Row(0), half);
  EXPECT_EQ(canvas.Row(1), half);
  EXPECT_EQ(canvas.Row(2), std::vector<int>(5, 0));
  // Rows 2..5 of quarter rows half cover pixel row 0 and row 1 vertically.
  Canvas vertical(2, 2);
  job.contours = {{{0, 2}, {0, 5}, {3, 5}, {3, 2}}};
  EXPECT_EQ(Draw(vertical, job), SCAN_DONE);
  EXPECT_EQ(vertical.Row(0), (std::vector<int>{8, 0}));
  EXPECT_EQ(vertical.Row(1), (std::vector<int>{8, 0}));
  // Two overlapping squares per contour: the overlap counts 16, not 32.
  Canvas overlap(3, 1);
  job.contours = {{{0, 0}, {0, 3}, {7, 3}, {7, 0}}, {{4, 0}, {4, 3}, {11, 3}, {11, 0}}};
  job.perContour = 1;
  EXPECT_EQ(Draw(overlap, job), SCAN_DONE);
  EXPECT_EQ(overlap.Row(0), (std::vector<int>{16, 16, 16}));
}

TEST(ScanConvert, CrossingSpansSaturateTheCoverage) {
  // Thin parallelograms one quarter apart, each nearly flat: on every quarter
  // row their pairs' spans overlap over most of the row, so the middle
  // pixels gather far more than 255 counts. They stay full coverage.
  Contours slivers;
  for (int s = 0; s < 150; s++) slivers.push_back({{s, 0}, {s + 1, 0}, {s + 401, 3}, {s + 400, 3}});
  Canvas canvas(140, 1);
  Job job;
  job.contours = slivers;
  job.antiAlias = 1;
  EXPECT_EQ(Draw(canvas, job), SCAN_DONE);
  for (int x = 40; x < 100; x++) EXPECT_EQ(canvas.value[(size_t)x], 16) << x;
}

TEST(ScanConvert, RowCallsEqualTheWholeConversion) {
  const PenRow round[] = {{1, 1}, {2, 2}, {2, 2}, {2, 2}, {1, 1}};
  const ScanPen pen{5, 2, round};
  const Contours star = {{{10, 2}, {13, 18}, {2, 8}, {18, 8}, {6, 18}, {10, 2}}, {{8, 9}, {12, 9}, {10, 13}}};
  Contours starQuarter = star;
  for (auto &contour : starQuarter)
    for (auto &p : contour) p.x = p.x * 4 + 1, p.y = p.y * 4 + 2;
  struct Case {
    const char *name;
    int antiAlias, perContour, edge;
    PixelRect clip;
  } kCases[] = {
      {"even-odd", 0, 0, 0, {INT32_MIN, 0, 0, 0}},     {"per contour", 0, 1, 0, {INT32_MIN, 0, 0, 0}},
      {"anti-aliased", 1, 0, 0, {INT32_MIN, 0, 0, 0}}, {"anti-aliased per contour", 1, 1, 0, {INT32_MIN, 0, 0, 0}},
      {"stroked", 0, 0, 1, {INT32_MIN, 0, 0, 0}},      {"anti-aliased stroke", 1, 0, 1, {INT32_MIN, 0, 0, 0}},
      {"clipped stroke", 0, 0, 1, {3, 5, 15, 16}},     {"clipped anti-aliased", 1, 0, 0, {3, 5, 15, 16}},
  };
  for (const Case &c : kCases) {
    Canvas whole(21, 21), rows(21, 21);
    Job job;
    job.contours = c.antiAlias ? starQuarter : star;
    job.antiAlias = c.antiAlias, job.perContour = c.perContour, job.clip = c.clip;
    if (c.edge) {
      job.attributes.edgeStyle = OBJEDGE_OVAL;
      job.attributes.edgeTransparency = 200;
      job.pen = &pen;
    }
    EXPECT_EQ(Draw(whole, job), SCAN_DONE) << c.name;
    EXPECT_EQ(Draw(rows, job, 1), SCAN_DONE) << c.name;
    EXPECT_EQ(rows.value, whole.value) << c.name;
    EXPECT_EQ(rows.writes, whole.writes) << c.name;
    EXPECT_GT(std::count(whole.value.begin(), whole.value.end(), 0), 0) << c.name;
    EXPECT_LT(std::count(whole.value.begin(), whole.value.end(), 0), 21 * 21) << c.name;
  }
}

TEST(ScanConvert, LineBufferByFillKind) {
  // The fill colour: blue 10, green 20, red 30; yellow 40, magenta 50, cyan
  // 60, black 70; opacity 99.
  uint8_t cmykPreview[4] = {40, 50, 60, 70};
  ConvertCMYKBufferPlain(cmykPreview, 1, 4, 1);
  struct Case {
    const char *name;
    int pixelBytes, intoImage, kind, shadeResult;
    std::vector<uint8_t> pixel;
  } kCases[] = {
      {"colour", 4, 0, FILLKIND_COLOR, 0, {10, 20, 30, 99}},
      {"colour on a grey image", 1, 1, FILLKIND_COLOR, 0, {10, 20, 30, 99}},
      {"CMYK into the image", 5, 1, FILLKIND_COLOR, 0, {40, 50, 60, 70, 99}},
      {"CMYK on the screen", 5, 0, FILLKIND_COLOR, 0, {cmykPreview[0], cmykPreview[1], cmykPreview[2], 99}},
      {"a ramp that could not be shaded is opaque grey", 4, 0, FILLKIND_LINEAR, 0, {0x77, 0x77, 0x77, 0xFF}},
      {"a shaded ramp", 4, 0, FILLKIND_RAMP4, 1, {1, 2, 3, 4}},
  };
  for (const Case &c : kCases) {
    Canvas canvas(5, 5);
    canvas.pixelBytes = (int)c.pixel.size();
    ScanTarget target = TargetFor(&canvas);
    target.pixelBytes = c.pixelBytes, target.intoImage = c.intoImage;
    target.cmykToRGB = ConvertCMYKBufferPlain;
    static int shadeResult;
    shadeResult = c.shadeResult;
    target.shadeLine = [](void *, int, uint8_t *pixels, int x0, int x1, int) {
      for (int x = x0; x <= x1; x++, pixels += 4) pixels[0] = 1, pixels[1] = 2, pixels[2] = 3, pixels[3] = 4;
      return shadeResult;
    };
    Job job;
    job.contours = kSquare;
    job.attributes.fillKind = c.kind;
    job.attributes.transparency = 99;
    EXPECT_EQ(Draw(canvas, job, 0, target), SCAN_DONE) << c.name;
    EXPECT_EQ(canvas.firstPixel, c.pixel) << c.name;
  }
}

TEST(ScanConvert, SoftPassesGoToTheMaskRenderer) {
  // A soft fill or edge draws nothing: its spans ('M') or coverage rows go
  // to the mask renderer, for the soft-edge filter.
  const PenRow dot[] = {{0, 0}};
  const ScanPen pen{1, 0, dot};
  struct Case {
    const char *name;
    int antiAlias, edge;
    Contours contours;
    std::vector<std::string> picture;
  } kCases[] = {
      {"fill", 0, 0, kSquare, {"MMMMM", "MMMMM", "MMMMM", "MMMMM", "MMMMM"}},
      {"edge", 0, 1, kSquare, {"MMMMM", "M...M", "M...M", "M...M", "MMMMM"}},
      {"anti-aliased fill", 1, 0, {{{2, 0}, {2, 7}, {13, 7}, {13, 0}}}, {"h##h.", "h##h.", ".....", ".....", "....."}},
  };
  for (const Case &c : kCases) {
    Canvas canvas(5, 5);
    ScanTarget target = TargetFor(&canvas);
    target.maskSpan = [](void *context, const uint8_t *coverage, int x0, int x1, int row) {
      Canvas *canvas = (Canvas *)context;
      for (int x = x0; x <= x1; x++) canvas->Put(x, row, coverage ? coverage[x - x0] : 'M');
      return 0;
    };
    Job job;
    job.contours = c.contours;
    job.antiAlias = c.antiAlias;
    if (c.edge) {
      job.attributes = EdgeOnly();
      job.attributes.edgeSoftness = 3;
      job.pen = &pen;
    } else {
      job.attributes.softness = 2;
    }
    EXPECT_EQ(Draw(canvas, job, 0, target), SCAN_DONE) << c.name;
    EXPECT_EQ(canvas.Picture(), c.picture) << c.name;
    EXPECT_TRUE(canvas.order.empty()) << c.name;
  }
}

TEST(ScanConvert, AnEdgeAloneLeavesTheInsideOfAClosedOutlineEmpty) {
  // The square 8..56 x 8..40 stroked with a 4-pixel dot of either shape and
  // no fill, in whole pixels and quarters, run either way round: the same
  // band of the pen's reach along the sides, and nothing inside it.
  for (int style : {OBJEDGE_RECT, OBJEDGE_OVAL})
    for (int aa = 0; aa < 2; aa++) {
      const int m = aa ? 4 : 1;
      ScanPen pen;
      ASSERT_EQ(MakeDotOutline(style, 4 * m, 4 * m, 0, &pen), 1);
      std::vector<int> first;
      for (int way = 0; way < 2; way++) {
        std::vector<ObjPoint> square = {{8, 8}, {8, 40}, {56, 40}, {56, 8}, {8, 8}};
        if (way) std::reverse(square.begin(), square.end());
        for (ObjPoint &p : square) p.x *= m, p.y *= m;
        Canvas canvas(64, 48);
        Job job;
        job.contours = {square};
        job.attributes.fillKind = FILLKIND_NONE;
        job.attributes.edgeStyle = style;
        job.attributes.edgeTransparency = 255;
        job.antiAlias = aa;
        job.pen = &pen;
        const std::string name = std::string(style == OBJEDGE_OVAL ? "oval" : "rect") + (aa ? " quarters" : "") +
                                 (way ? " anticlockwise" : " clockwise");
        EXPECT_EQ(Draw(canvas, job), SCAN_DONE) << name;
        auto at = [&](int x, int y) { return canvas.value[(size_t)(y * 64 + x)]; };
        int inside = 0, gaps = 0;
        for (int y = 11; y <= 37; y++)
          for (int x = 11; x <= 53; x++) inside += at(x, y) != 0;
        for (int y = 9; y <= 39; y++) gaps += (at(8, y) != 16) + (at(56, y) != 16);
        for (int x = 9; x <= 55; x++) gaps += (at(x, 8) != 16) + (at(x, 40) != 16);
        EXPECT_EQ(inside, 0) << name << ": pixels drawn inside";
        EXPECT_EQ(gaps, 0) << name << ": pixels of the outline not covered";
        if (way)
          EXPECT_EQ(canvas.value, first) << name;
        else
          first = canvas.value;
      }
      free((void *)pen.rows);
    }
}

}  // namespace
