// The fill tools' flood against a plain breadth-first flood of the same
// inside test, pixel for pixel, on random pictures, seeds and all three kinds.
#include "paint/fill/flood.h"
#include "core/runtime/results.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

namespace {

struct Picture {
  int w, h, pb;
  std::vector<uint8_t> pixels;  // row y at y * w * pb
  const uint8_t *At(int x, int y) const { return &pixels[((size_t)y * w + x) * pb]; }
};

// The inside test written out pixel by pixel from its definition.
bool PlainInside(const FloodTest &t, const uint8_t *p) {
  const int colour = t.pixelBytes - 1;
  if (t.kind == FLOOD_SEED) {
    for (int k = 0; k < colour; k++)
      if (p[k] != t.target[k]) return false;
    return true;
  }
  if (t.kind == FLOOD_SMART) {
    int64_t s = 0;
    for (int k = 0; k < colour; k++) s += (int64_t)(p[k] - t.target[k]) * (p[k] - t.target[k]);
    return s <= t.limit2;
  }
  uint8_t q[8];
  for (int k = 0; k < t.pixelBytes; k++) q[k] = p[k];
  if (t.target[colour])
    for (int k = 0; k < colour; k++) q[k] = 0;
  else
    q[colour] = 0;
  for (int k = 0; k < t.pixelBytes; k++)
    if (q[k] != t.target[k]) return true;
  return false;
}

// Breadth-first, 4-connected, from the seed; a failing seed starts from its
// right neighbour instead (the flood's first span starts there).
std::vector<uint8_t> Reference(const Picture &p, const FloodTest &t, int x, int y) {
  std::vector<uint8_t> in((size_t)p.w * p.h, 0);
  auto inside = [&](int cx, int cy) { return PlainInside(t, p.At(cx, cy)); };
  if (!inside(x, y)) {
    if (x + 1 >= p.w || !inside(x + 1, y)) return in;
    x++;
  }
  std::deque<std::pair<int, int>> q{{x, y}};
  in[(size_t)y * p.w + x] = 1;
  while (!q.empty()) {
    auto [cx, cy] = q.front();
    q.pop_front();
    const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
    for (int k = 0; k < 4; k++) {
      int nx = cx + dx[k], ny = cy + dy[k];
      if (nx < 0 || ny < 0 || nx >= p.w || ny >= p.h || in[(size_t)ny * p.w + nx] || !inside(nx, ny)) continue;
      in[(size_t)ny * p.w + nx] = 1;
      q.push_back({nx, ny});
    }
  }
  return in;
}

// The flood over plain buffers: visited bits one row of bytes per image row.
// Windowed, as the program binds it: a load copies only the columns asked
// (widened to 8-column bounds) into one row buffer whose other columns read
// as inside and unvisited, and the visited bytes go back to their row when
// another row is loaded (and at Done), so a read outside the columns loaded
// fills what it must not.
struct Harness {
  const Picture &p;
  const bool windowed;
  std::vector<std::vector<uint8_t>> bits;
  std::vector<uint8_t> filled;  // what the fill calls covered, one byte a pixel
  int fillCalls = 0, overlap = 0, outside = 0;
  int64_t columnsLoaded = 0;
  std::vector<uint8_t> row, rowBits, poison;
  int y = -1, lo = 0, hi = -1;
  Harness(const Picture &pic, const FloodTest &t, bool window = false)
      : p(pic),
        windowed(window),
        bits((size_t)pic.h, std::vector<uint8_t>((size_t)(pic.w + 7) / 8 + 1, 0)),
        filled((size_t)pic.w * pic.h, 0),
        row((size_t)pic.w * pic.pb),
        rowBits(bits[0].size()),
        poison(t.target, t.target + pic.pb) {
    // A pixel that passes the test: the target colour, or for a border anything but the border.
    if (t.kind == FLOOD_BORDER)
      for (auto &b : poison) b = (uint8_t)~b;
  }
  void Copy(int x0, int x1) {
    memcpy(&row[(size_t)x0 * p.pb], p.At(x0, y), (size_t)(x1 - x0 + 1) * p.pb);
    memcpy(&rowBits[(size_t)x0 >> 3], &bits[(size_t)y][(size_t)x0 >> 3], (size_t)(x1 >> 3) - (x0 >> 3) + 1);
    columnsLoaded += x1 - x0 + 1;
  }
  void Done() {
    if (windowed && y >= 0 && lo <= hi)
      memcpy(&bits[(size_t)y][(size_t)lo >> 3], &rowBits[(size_t)lo >> 3], (size_t)(hi >> 3) - (lo >> 3) + 1);
  }
  static int Load(void *c, int y, int *wantFirst, int *wantLast, const uint8_t **pixels, uint8_t **visited) {
    Harness &h = *(Harness *)c;
    int x0 = *wantFirst, x1 = *wantLast;
    if (x0 < 0 || x1 >= h.p.w || x0 > x1) return ZE_UNSUPPORTED;
    if (!h.windowed) {
      // Only what was asked counts: a kernel asking for whole rows shows in the count.
      h.columnsLoaded += x1 - x0 + 1;
      *pixels = h.p.At(0, y);
      *visited = h.bits[(size_t)y].data();
      *wantFirst = 0, *wantLast = h.p.w - 1;
      return 0;
    }
    x0 &= ~7, x1 = std::min(x1 | 7, h.p.w - 1);
    if (y != h.y) {
      h.Done();
      for (int x = 0; x < h.p.w; x++) memcpy(&h.row[(size_t)x * h.p.pb], h.poison.data(), (size_t)h.p.pb);
      std::fill(h.rowBits.begin(), h.rowBits.end(), 0);
      h.y = y, h.lo = x0, h.hi = x1;
      h.Copy(x0, x1);
    } else {
      if (x0 < h.lo) h.Copy(x0, h.lo - 1), h.lo = x0;
      if (x1 > h.hi) h.Copy(h.hi + 1, x1), h.hi = x1;
    }
    *pixels = h.row.data();
    *visited = h.rowBits.data();
    *wantFirst = h.lo, *wantLast = h.hi;
    return 0;
  }
  static int Fill(void *c, int x0, int x1, int y) {
    Harness &h = *(Harness *)c;
    h.fillCalls++;
    if (h.windowed && (y != h.y || x0 < h.lo || x1 > h.hi)) h.outside++;
    for (int x = x0; x <= x1; x++) {
      uint8_t &f = h.filled[(size_t)y * h.p.w + x];
      h.overlap += f;
      f = 1;
    }
    return 0;
  }
  FloodIO IO(size_t limit = 0) { return {this, 0, p.w - 1, 0, p.h - 1, Load, Fill, nullptr, limit}; }
  std::vector<uint8_t> Mask() const {
    std::vector<uint8_t> m((size_t)p.w * p.h, 0);
    for (int y = 0; y < p.h; y++)
      for (int x = 0; x < p.w; x++) m[(size_t)y * p.w + x] = (bits[(size_t)y][(size_t)x >> 3] >> (7 - (x & 7))) & 1;
    return m;
  }
};

Picture RandomPicture(std::mt19937 &rng, int w, int h, int pb, int levels) {
  Picture p{w, h, pb, std::vector<uint8_t>((size_t)w * h * pb)};
  std::uniform_int_distribution<int> v(0, levels - 1);
  for (auto &b : p.pixels) b = (uint8_t)(v(rng) * 7);
  return p;
}

TEST(FloodFill, EqualsBreadthFirstOnRandomPictures) {
  std::mt19937 rng(1234);
  const int kinds[] = {FLOOD_SEED, FLOOD_BORDER, FLOOD_SMART};
  const int sizes[][2] = {{1, 1}, {1, 7}, {9, 1}, {8, 8}, {17, 5}, {33, 40}, {300, 200}};
  for (auto &sz : sizes)
    for (int kind : kinds)
      for (int pb : {1, 4, 5})
        for (int trial = 0; trial < (sz[0] * sz[1] > 10000 ? 3 : 12); trial++) {
          // Few levels make large areas; the border fill wants walls in between.
          Picture p = RandomPicture(rng, sz[0], sz[1], pb, kind == FLOOD_BORDER ? 3 : 2);
          const int x = (int)(rng() % (unsigned)p.w), y = (int)(rng() % (unsigned)p.h);
          FloodTest t{kind, pb, (int64_t)(rng() % 3) * 49 * (int64_t)(rng() % 3), {}};
          for (int k = 0; k < pb; k++) t.target[k] = p.At(x, y)[k];
          t.target[pb - 1] = kind == FLOOD_BORDER && rng() % 4 == 0 ? 7 : 0;  // sometimes an alpha border
          if (kind == FLOOD_BORDER && t.target[pb - 1] == 0)
            for (int k = 0; k < pb - 1; k++) t.target[k] = (uint8_t)(7 * (rng() % 3));
          const auto want = Reference(p, t, x, y);
          for (bool windowed : {false, true}) {
            Harness h(p, t, windowed);
            ASSERT_EQ(FloodFill(t, h.IO(), x, y), ZE_OK);
            h.Done();
            ASSERT_EQ(h.Mask(), want) << "kind " << kind << " size " << p.w << "x" << p.h << " pb " << pb << " seed "
                                      << x << "," << y << " windowed " << windowed;
            EXPECT_EQ(h.filled, want);
            EXPECT_EQ(h.overlap, 0) << "a pixel filled twice";
            EXPECT_EQ(h.outside, 0) << "a span filled outside the columns loaded";
          }
          // Over the visited bits alone: the pixels failing the test marked
          // visited first, the flood fills the same spans.
          for (bool windowed : {false, true}) {
            Harness h(p, t, windowed);
            for (int row = 0; row < p.h; row++) FloodMarkOutside(t, p.At(0, row), p.w, h.bits[(size_t)row].data(), 0);
            const auto outside = h.Mask();
            const FloodTest open{FLOOD_OPEN, pb, 0, {}};
            ASSERT_EQ(FloodFill(open, h.IO(), x, y), ZE_OK);
            h.Done();
            auto reached = h.Mask();
            for (size_t i = 0; i < reached.size(); i++) reached[i] &= (uint8_t)!outside[i];
            ASSERT_EQ(reached, want) << "open: kind " << kind << " size " << p.w << "x" << p.h << " pb " << pb
                                     << " seed " << x << "," << y << " windowed " << windowed;
            EXPECT_EQ(h.filled, want);
            EXPECT_EQ(h.overlap, 0) << "a pixel filled twice";
            EXPECT_EQ(h.outside, 0) << "a span filled outside the columns loaded";
          }
        }
}

// A large picture of mostly one colour with scattered other pixels: one huge,
// ragged area. The stack lives on the heap, so depth is no matter.
TEST(FloodFill, HugeRaggedAreaEqualsBreadthFirst) {
  std::mt19937 rng(77);
  const int w = 1201, h = 999;
  Picture p{w, h, 2, std::vector<uint8_t>((size_t)w * h * 2, 0)};
  for (size_t i = 0; i < (size_t)w * h; i++) p.pixels[i * 2] = rng() % 100 < 35 ? 9 : 0;
  p.pixels[0] = 0;
  const FloodTest t{FLOOD_SEED, 2, 0, {0, 0}};
  Harness h2(p, t, true);
  ASSERT_EQ(FloodFill(t, h2.IO(), 0, 0), ZE_OK);
  h2.Done();
  EXPECT_EQ(h2.Mask(), Reference(p, t, 0, 0));
  EXPECT_EQ(h2.overlap, 0);
}

// A seed on the border whose right neighbour lies inside fills from the
// neighbour rightward only: the wall column at x = 2 keeps the left side out.
TEST(FloodFill, SeedFailingWithMatchingRightNeighbour) {
  Picture p{5, 3, 2, std::vector<uint8_t>(30, 0)};
  for (int y = 0; y < 3; y++) p.pixels[((size_t)y * 5 + 2) * 2] = 9;  // the border colour
  const FloodTest t{FLOOD_BORDER, 2, 0, {9, 0}};
  Harness h(p, t);
  ASSERT_EQ(FloodFill(t, h.IO(), 2, 1), ZE_OK);
  const auto m = h.Mask();
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 5; x++) EXPECT_EQ(m[(size_t)y * 5 + x], x >= 3 ? 1 : 0) << x << "," << y;
}

// A maze of one-pixel corridors makes a segment for nearly every pixel: with
// the stack held small the flood ends with out of memory, keeping the spans
// it filled (each inside the true area), instead of failing silently.
TEST(FloodFill, StackThatCannotGrowEndsWithOutOfMemory) {
  const int w = 201, h = 201;
  Picture p{w, h, 2, std::vector<uint8_t>((size_t)w * h * 2, 50)};
  // Walls on odd rows with a gap alternating at the ends: a serpentine, plus
  // comb teeth hanging down from every corridor.
  for (int y = 1; y < h; y += 2)
    for (int x = 0; x < w; x++) {
      const bool gap = (y / 2) % 2 ? x == 0 : x == w - 1;
      if (!gap && x % 2 == 0) p.pixels[((size_t)y * w + x) * 2] = 0;
    }
  const FloodTest t{FLOOD_SEED, 2, 0, {50, 0}};
  const auto want = Reference(p, t, 0, 0);
  {
    Harness full(p, t);
    ASSERT_EQ(FloodFill(t, full.IO(), 0, 0), ZE_OK);
    ASSERT_EQ(full.Mask(), want);
  }
  Harness small(p, t);
  EXPECT_EQ(FloodFill(t, small.IO(16), 0, 0), ZE_NOMEM);
  auto m = small.Mask();
  size_t kept = 0;
  for (size_t i = 0; i < m.size(); i++) {
    EXPECT_LE(m[i], want[i]) << i;
    kept += m[i];
  }
  EXPECT_GT(kept, 0u);
  EXPECT_LT(kept, (size_t)std::count(want.begin(), want.end(), 1));
  EXPECT_EQ(small.filled, m);
}

// Vertical corridors one pixel wide, joined alternately at the top and the
// bottom: a span for every pixel. A visit loads the columns around its span,
// not the row: the columns loaded stay a small multiple of the spans however
// wide the picture (a whole row a visit would be w = 1001 columns a span).
TEST(FloodFill, VisitLoadsAboutItsSpanNotTheRow) {
  const int w = 1001, h = 40;
  Picture p{w, h, 2, std::vector<uint8_t>((size_t)w * h * 2, 50)};
  for (int y = 0; y < h; y++)
    for (int x = 1; x < w; x += 2)
      if (x % 4 == 1 ? y != 0 : y != h - 1) p.pixels[((size_t)y * w + x) * 2] = 0;
  const FloodTest t{FLOOD_SEED, 2, 0, {50, 0}};
  for (bool windowed : {false, true}) {
    Harness m(p, t, windowed);
    ASSERT_EQ(FloodFill(t, m.IO(), 0, 0), ZE_OK);
    m.Done();
    ASSERT_EQ(m.Mask(), Reference(p, t, 0, 0));
    EXPECT_GT(m.fillCalls, w / 2 * (h - 2));
    EXPECT_LT(m.columnsLoaded, 160 * (int64_t)m.fillCalls) << "windowed " << windowed;
  }
}

}  // namespace
