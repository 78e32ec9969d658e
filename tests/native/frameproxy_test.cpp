// The frame proxy's pixels against plain references written here: the
// picture indexed top-down by the source pixel under each target pixel's
// centre (scaled, mirrored, inverted, turned by quarter turns by index
// arithmetic, and at any angle and skew by the frame's own affine map in
// floating point); its compose over the screen; the shift of a pure move.
#include "paint/paste/proxybuild.h"
#include "paint/rowkernels.h"
#include "core/runtime/results.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct Pic {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  Pic(int w_, int h_) : w(w_), h(h_), px((size_t)w_ * h_ * 4) {}
  uint8_t *at(int x, int y) { return px.data() + ((size_t)y * w + x) * 4; }
  const uint8_t *at(int x, int y) const { return px.data() + ((size_t)y * w + x) * 4; }
};

// Every pixel opaque and its own: blue and green the column, red the row.
Pic Pattern(int w, int h) {
  Pic p(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint8_t *q = p.at(x, y);
      q[0] = (uint8_t)x, q[1] = (uint8_t)(x >> 8), q[2] = (uint8_t)y, q[3] = 255;
    }
  return p;
}

// The picture as a source read a row at a time from the top; records the
// rows and columns asked for.
struct Reader {
  explicit Reader(const Pic *p) : pic(p) {}
  const Pic *pic;
  std::vector<uint8_t> row;
  int reads = 0, minFirst = 1 << 30, maxLast = -1;
  bool cancelAt = false;
};
int Read(void *c, int y, int first, int last, const uint8_t **out) {
  Reader &r = *(Reader *)c;
  EXPECT_GE(y, 0);
  EXPECT_LT(y, r.pic->h);
  EXPECT_GE(first, 0);
  EXPECT_LT(last, r.pic->w);
  r.row.assign((size_t)r.pic->w * 4, 0xEE);  // columns not asked for are not to be used
  memcpy(r.row.data() + (size_t)first * 4, r.pic->at(first, y), (size_t)(last - first + 1) * 4);
  r.reads++, r.minFirst = std::min(r.minFirst, first), r.maxLast = std::max(r.maxLast, last);
  *out = r.row.data();
  return ZE_OK;
}
bool Cancelled(void *c) { return ((Reader *)c)->cancelAt; }

// The source column (row) under the centre of target column t of n.
int Under(int t, int source, int n) { return std::min(source - 1, (int)std::floor((t + 0.5) * source / n)); }

void Rect(int32_t c[4][2], int l, int t, int r, int b) {
  const int32_t k[4][2] = {{l, t}, {l, b}, {r, b}, {r, t}};
  memcpy(c, k, sizeof k);
}

// Compares the proxy with want(x, y) (null: clear) over its rectangle.
template <class Want>
int Compare(FrameProxy &p, Want want, const char *what) {
  int wrong = 0;
  for (int y = p.rect.top; y <= p.rect.bottom; y++)
    for (int x = p.rect.left; x <= p.rect.right; x++) {
      const uint8_t *got = p.proxyRow(y - p.rect.top) + (size_t)(x - p.rect.left) * 4;
      const uint8_t *w = want(x, y);
      static const uint8_t clear[4] = {0, 0, 0, 0};
      if (memcmp(got, w ? w : clear, 4) != 0 && wrong++ < 3)
        ADD_FAILURE() << what << ": (" << x << "," << y << ") " << (int)got[0] << "," << (int)got[1] << ","
                      << (int)got[2] << "," << (int)got[3];
    }
  return wrong;
}

// Scaled, mirrored and inverted frames, whole and cut by the visible
// rectangle, equal the picture sampled under each pixel's centre; only the
// rows and columns the visible part needs are read.
TEST(FrameProxy, AxisAlignedFramesSampleTheSourceUnderEachPixel) {
  const Pic src = Pattern(37, 23);
  struct Case {
    const char *what;
    int l, t, w, h;
    bool mirror, invert;
    QuadBox visible;
  };
  const Case cases[] = {
      {"move", 5, 9, 37, 23, false, false, {0, 0, 99, 99}},
      {"enlarge", -3, 2, 101, 61, false, false, {0, 0, 99, 99}},
      {"reduce", 10, 4, 13, 9, false, false, {0, 0, 99, 99}},
      {"mirror", 1, 1, 50, 23, true, false, {0, 0, 99, 99}},
      {"invert", 1, 1, 37, 40, false, true, {0, 0, 99, 99}},
      {"both, cut", 20, 15, 74, 46, true, true, {30, 20, 60, 40}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Reader rd(&src);
    ProxyPlacement pl{};
    Rect(pl.corners, k.l, k.t, k.l + k.w - 1, k.t + k.h - 1);
    pl.mirror = k.mirror, pl.invert = k.invert;
    FrameProxy p{};
    ASSERT_EQ(BuildProxyPixels(&p, ProxySource{src.w, src.h, Read, &rd, Cancelled}, pl, k.visible), 1);
    EXPECT_EQ(p.rect.left, std::max(k.l, k.visible.left));
    EXPECT_EQ(p.rect.bottom, std::min(k.t + k.h - 1, k.visible.bottom));
    EXPECT_EQ(p.state & PROXY_TURNED, 0u);
    EXPECT_EQ(Compare(
                  p,
                  [&](int x, int y) {
                    const int tx = k.mirror ? k.w - 1 - (x - k.l) : x - k.l,
                              ty = k.invert ? k.h - 1 - (y - k.t) : y - k.t;
                    return src.at(Under(tx, src.w, k.w), Under(ty, src.h, k.h));
                  },
                  k.what),
              0);
    EXPECT_LE(rd.reads, p.height);
    EXPECT_LE(rd.maxLast - rd.minFirst + 1, std::max(src.w * p.width / k.w + 2, 1));
  }
}

// Turned frames: quarter turns equal the picture turned by index; any angle
// and skew equals the frame's affine map sampled at each pixel's centre,
// and every pixel inside the quadrilateral is made (no gaps).
TEST(FrameProxy, TurnedFramesEqualTheTurnedPictureWithoutGaps) {
  const Pic src = Pattern(29, 17);
  for (int quarters = 1; quarters < 4; quarters++) {
    SCOPED_TRACE(quarters);
    ProxyPlacement pl{};
    CalcTransformedCorners(src.w, src.h, quarters * 900, 1, 1, 3, 4, nullptr, pl.corners);
    pl.turned = true;
    Reader rd(&src);
    FrameProxy p{};
    ASSERT_EQ(BuildProxyPixels(&p, ProxySource{src.w, src.h, Read, &rd, nullptr}, pl, QuadBox{0, 0, 60, 60}), 1);
    EXPECT_EQ(p.state & PROXY_TURNED, (uint32_t)PROXY_TURNED);
    EXPECT_EQ(Compare(
                  p,
                  [&](int x, int y) {
                    const int X = x - 3, Y = y - 4;  // clockwise on the screen
                    const int sx = quarters == 1 ? Y : quarters == 2 ? src.w - 1 - X : src.w - 1 - Y;
                    const int sy = quarters == 1 ? src.h - 1 - X : quarters == 2 ? src.h - 1 - Y : X;
                    return sx >= 0 && sx < src.w && sy >= 0 && sy < src.h && X >= 0 && Y >= 0 ? src.at(sx, sy)
                                                                                              : nullptr;
                  },
                  "quarter turn"),
              0);
  }
  // 30 degrees with a skew, enlarged 3 x 2, the visible part only.
  ProxyPlacement pl{};
  PasteCorners(87, 34, 300, 150, 10, 5, pl.corners);
  pl.turned = true;
  int32_t tw, th;
  PasteTargetSize(&tw, &th, pl.corners);
  const QuadBox visible{20, 10, 90, 80};
  Reader rd(&src);
  FrameProxy p{};
  ASSERT_EQ(BuildProxyPixels(&p, ProxySource{src.w, src.h, Read, &rd, nullptr}, pl, visible), 1);
  const double dux = (pl.corners[3][0] - pl.corners[0][0]) / double(tw - 1),
               duy = (pl.corners[3][1] - pl.corners[0][1]) / double(tw - 1),
               dvx = (pl.corners[1][0] - pl.corners[0][0]) / double(th - 1),
               dvy = (pl.corners[1][1] - pl.corners[0][1]) / double(th - 1), det = dux * dvy - duy * dvx;
  int inside = 0, wrong = 0, gaps = 0;
  for (int y = p.rect.top; y <= p.rect.bottom; y++)
    for (int x = p.rect.left; x <= p.rect.right; x++) {
      const double X = x - pl.corners[0][0], Y = y - pl.corners[0][1];
      const double u = (X * dvy - Y * dvx) / det, v = (Y * dux - X * duy) / det;
      const uint8_t *got = p.proxyRow(y - p.rect.top) + (size_t)(x - p.rect.left) * 4;
      // Clear of the edges and of rounding ties: decided either way by the map.
      const double fu = u - std::floor(u), fv = v - std::floor(v);
      if (u < 0 || v < 0 || u > tw - 1 || v > th - 1 || std::fabs(fu - 0.5) < 0.02 || std::fabs(fv - 0.5) < 0.02)
        continue;
      inside++;
      if (got[3] == 0) {
        gaps++;
        continue;
      }
      const int col = (int)std::floor(u + 0.5), row = (int)std::floor(v + 0.5);
      if (memcmp(got, src.at(Under(col, src.w, tw), Under(row, src.h, th)), 4) != 0) wrong++;
    }
  EXPECT_GT(inside, 2000);
  EXPECT_EQ(gaps, 0);
  EXPECT_EQ(wrong, 0);
}

TEST(FrameProxy, MissesAndCancels) {
  const Pic src = Pattern(8, 8);
  Reader rd(&src);
  ProxyPlacement pl{};
  Rect(pl.corners, 50, 50, 57, 57);
  FrameProxy p{};
  // Wholly outside what is seen: nothing built, nothing read.
  EXPECT_EQ(BuildProxyPixels(&p, ProxySource{8, 8, Read, &rd, Cancelled}, pl, QuadBox{0, 0, 49, 99}), 0);
  EXPECT_TRUE(p.pixels.empty());
  EXPECT_EQ(rd.reads, 0);
  // Esc: no proxy left behind.
  rd.cancelAt = true;
  EXPECT_EQ(BuildProxyPixels(&p, ProxySource{8, 8, Read, &rd, Cancelled}, pl, QuadBox{0, 0, 99, 99}), ZE_CANCELLED);
  EXPECT_TRUE(p.pixels.empty());
}

// A pure move shifts the built proxy, pixels untouched, while what then
// shows lies within what was built; a new size, a turned frame, or a move
// that brings unbuilt parts into view needs a new build.
TEST(FrameProxy, APureMoveShiftsTheProxyWithoutRebuilding) {
  const Pic src = Pattern(20, 10);
  Reader rd(&src);
  ProxyPlacement pl{};
  Rect(pl.corners, 10, 10, 29, 19);
  FrameProxy p{};
  ASSERT_EQ(BuildProxyPixels(&p, ProxySource{20, 10, Read, &rd, nullptr}, pl, QuadBox{0, 0, 99, 99}), 1);
  const std::vector<uint8_t> before = p.pixels;
  EXPECT_EQ(ShiftProxy(&p, QuadBox{17, 5, 36, 14}, QuadBox{0, 0, 99, 99}), 1);
  EXPECT_EQ(p.rect.left, 17);
  EXPECT_EQ(p.rect.top, 5);
  EXPECT_EQ(p.pixels, before);
  EXPECT_EQ(ShiftProxy(&p, QuadBox{17, 5, 37, 14}, QuadBox{0, 0, 99, 99}), 0);  // scaled
  // Built cut at the visible edge, moved inward: the cut part would show.
  ASSERT_EQ(BuildProxyPixels(&p, ProxySource{20, 10, Read, &rd, nullptr}, pl, QuadBox{0, 0, 19, 99}), 1);
  EXPECT_EQ(ShiftProxy(&p, QuadBox{0, 10, 19, 19}, QuadBox{0, 0, 19, 99}), 0);
  EXPECT_EQ(ShiftProxy(&p, QuadBox{15, 10, 34, 19}, QuadBox{0, 0, 19, 99}), 1);  // outward: still covered
  pl.turned = true;
  ASSERT_EQ(BuildProxyPixels(&p, ProxySource{20, 10, Read, &rd, nullptr}, pl, QuadBox{0, 0, 99, 99}), 1);
  EXPECT_EQ(ShiftProxy(&p, QuadBox{11, 10, 30, 19}, QuadBox{0, 0, 99, 99}), 0);
}

// The transparent proxy is the mean of screen and proxy where the proxy has
// alpha, with the proxy's alpha; alpha 0 leaves the screen. The normal
// compose lays an opaque proxy over the screen, keeping the screen's alpha,
// and leaves the screen where the proxy is clear.
TEST(FrameProxy, ComposeOverTheScreen) {
  const uint8_t proxy[3][4] = {{200, 100, 51, 255}, {9, 8, 7, 0}, {30, 40, 250, 128}};
  const uint8_t screen[3][4] = {{10, 20, 31, 77}, {90, 91, 92, 93}, {255, 0, 100, 200}};
  uint8_t s[3][4];
  memcpy(s, screen, sizeof s);
  ComposeProxyRowTransparent(&proxy[0][0], &s[0][0], 3);
  for (int i = 0; i < 3; i++)
    for (int k = 0; k < 4; k++) {
      const int want = proxy[i][3] == 0 ? screen[i][k] : k == 3 ? proxy[i][3] : (screen[i][k] + proxy[i][k]) >> 1;
      EXPECT_EQ(s[i][k], want) << i << " " << k;
    }
  memcpy(s, screen, sizeof s);
  uint8_t masked[12], saved[12];
  ComposeProxyRow(&proxy[0][0], &s[0][0], 3, 255, (uint32_t)CF_STRAIGHT | (uint32_t)PROXY_KEEPALPHA, -1, masked, saved);
  EXPECT_EQ(0, memcmp(s[0], "\xC8\x64\x33\x4D", 4));  // the proxy's colour, the screen's alpha
  EXPECT_EQ(0, memcmp(s[1], screen[1], 4));
  // Half opacity: halfway between the screen and the proxy.
  memcpy(s, screen, sizeof s);
  ComposeProxyRow(&proxy[0][0], &s[0][0], 1, 128, (uint32_t)CF_STRAIGHT | (uint32_t)PROXY_KEEPALPHA, -1, masked, saved);
  for (int k = 0; k < 3; k++) EXPECT_NEAR(s[0][k], (proxy[0][k] + screen[0][k]) / 2, 1) << k;
}

TEST(FrameProxy, FlipRowsAndTrimTheMargin) {
  uint8_t rows[3][2] = {{1, 2}, {3, 4}, {5, 6}};
  FlipRowsVertical(&rows[0][0], 2, 3);
  EXPECT_EQ(rows[0][0], 5);
  EXPECT_EQ(rows[2][1], 2);
  EXPECT_EQ(rows[1][0], 3);
  const Pic src = Pattern(10, 10);
  Reader rd(&src);
  ProxyPlacement pl{};
  Rect(pl.corners, 0, 0, 9, 9);
  pl.margin = 2;
  FrameProxy p{};
  ASSERT_EQ(BuildProxyPixels(&p, ProxySource{10, 10, Read, &rd, nullptr}, pl, QuadBox{0, 0, 99, 99}), 1);
  EXPECT_EQ(p.width, 14);
  TrimProxyMargin(&p, 2);
  EXPECT_EQ(p.width, 10);
  EXPECT_EQ(p.rect.left, 0);
  EXPECT_EQ(Compare(
                p, [&](int x, int y) { return src.at(x, y); }, "trimmed"),
            0);
}

}  // namespace
