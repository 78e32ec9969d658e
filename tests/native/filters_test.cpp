// The neighbourhood filters and erode against references written out plainly
// here (every output pixel from its whole window, edges repeated), on random
// images with alpha; Smear beside ImageMagick's median; a run split into
// bands equal to one run; the sizes that wrap in 32 bits.
#include "effects/filters/kernels.h"
#include "core/runtime/results.h"
#include "tests/native/pnm_util.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <map>
#include <random>

namespace {

// A picture of pb-byte pixels, row 0 the bottom row as image memory counts
// them; reads outside repeat the edges.
struct Pic {
  int w, h, pb;
  std::vector<uint8_t> px;
  // Coordinates outside the picture are clamped, so x = -3 reads column 0 and y = h reads row h -
  // 1. The byte index b is not clamped and must stay within 0..pb - 1.
  int at(int x, int y, int b) const {
    x = std::clamp(x, 0, w - 1), y = std::clamp(y, 0, h - 1);
    return px[((size_t)y * w + x) * pb + b];
  }
};

// The same seed gives the same picture, so a failure can be repeated. With fewer levels the bytes
// are multiples of 40: 4 levels give 0, 40, 80 and 120. The last byte of each pixel is alpha, set
// to 0 and to 255 in two of every seven pixels.
Pic Random(int w, int h, int pb, uint32_t seed, int levels = 256) {
  std::mt19937 rng(seed);
  Pic p{w, h, pb, std::vector<uint8_t>((size_t)w * h * pb)};
  for (size_t i = 0; i < p.px.size(); i++) p.px[i] = (uint8_t)(levels == 256 ? rng() : (rng() % levels) * 40);
  // Alpha 0, 255 and between.
  for (size_t i = 0; i < p.px.size() / pb; i++)
    if (i % 7 == 0)
      p.px[i * pb + pb - 1] = 0;
    else if (i % 7 == 1)
      p.px[i * pb + pb - 1] = 255;
  return p;
}

// The context that FetchRow gets through its void pointer: the picture, which it does not own, and
// the first and last column of the span being filtered.
struct Fetch {
  const Pic *pic;
  int x0, x1;
};
// Fills dest with x1 - x0 + 1 + 2 * reach pixels, the first one being column x0 - reach. For
// columns 3..9 and a reach of 2 that is 11 pixels, columns 1..11. Both y and the columns may lie
// outside the picture, since Pic::at repeats the edges.
int FetchRow(void *context, uint8_t *dest, int y, int reach) {
  const Fetch &f = *(const Fetch *)context;
  const Pic &p = *f.pic;
  for (int x = f.x0 - reach, i = 0; x <= f.x1 + reach; x++, i++)
    for (int b = 0; b < p.pb; b++) dest[(size_t)i * p.pb + b] = (uint8_t)p.at(x, y, b);
  return ZE_OK;
}

// Our rows y0..y1 over columns x0..x1, each band (rows per band) a fresh run.
Pic Filtered(const Pic &p, const FilterOptions &options, int x0, int x1, int y0, int y1, int bandRows = 0) {
  // Row 0 and column 0 of the result are row y0 and column x0 of the picture, so a result can be
  // compared byte for byte with a Reference made for the same span.
  const int n = x1 - x0 + 1;
  Pic out{n, y1 - y0 + 1, p.pb, std::vector<uint8_t>((size_t)n * (y1 - y0 + 1) * p.pb)};
  FilterWork w;
  Fetch f{&p, x0, x1};
  for (int y = y0; y <= y1; y++) {
    // The same work object is set up again at each band start, so nothing gathered for earlier
    // rows may be needed after it. Bands of 4 over 11 rows start at rows 0, 4 and 8; bandRows 0
    // sets up once.
    if (y == y0 || (bandRows && (y - y0) % bandRows == 0)) EXPECT_EQ(FilterWorkSetup(w, options, n, p.pb), ZE_OK);
    EXPECT_EQ(FilterComputeRow(w, y, &out.px[(size_t)(y - y0) * n * p.pb], FetchRow, &f), ZE_OK);
  }
  return out;
}

// Takes 64 bits so that the limit is applied before the value is narrowed to int.
int Clamp(int64_t v) { return (int)std::clamp<int64_t>(v, 0, 255); }

// The reference: every output byte from its window.
Pic Reference(const Pic &p, const FilterOptions &s, int x0, int x1, int y0, int y1) {
  const int n = x1 - x0 + 1;
  Pic out{n, y1 - y0 + 1, p.pb, std::vector<uint8_t>((size_t)n * (y1 - y0 + 1) * p.pb)};
  const int rx = s.radiusX, ry = s.radiusY;
  // A custom kernel brings its own width and height, which may be even; the other filters have an
  // odd window of 2 * radius + 1.
  const int kw = s.command == FILTER_CUSTOM ? s.kernelW : 2 * rx + 1;
  const int kh = s.command == FILTER_CUSTOM ? s.kernelH : 2 * ry + 1;
  const int64_t A = (int64_t)kw * kh;
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) {
      uint8_t *o = &out.px[((size_t)(y - y0) * n + (x - x0)) * p.pb];
      for (int b = 0; b < p.pb; b++) {
        const int64_t c = p.at(x, y, b);
        std::vector<int> win;
        int64_t S = 0;
        // For even sizes the extra row lies at the higher y and the extra column at the lower x: a
        // 2x2 window covers rows y..y + 1 and columns x - 1..x. Odd sizes are centred.
        for (int j = y - (kh - 1) / 2; j <= y + kh / 2; j++)
          for (int i = x - kw / 2; i < x - kw / 2 + kw; i++) S += p.at(i, j, b), win.push_back(p.at(i, j, b));
        // Starting from the centre byte is what leaves alpha as it was in the filters that change
        // colour bytes only.
        int v = (int)c;
        const bool colour = b < p.pb - 1;
        switch (s.command) {
          case FILTER_BLUR: v = (int)(S / A); break;
          // The weight exceeds the window's area by exactly 1 << shift, so a flat area keeps its
          // value. In a 3x3 window with centre 100 and neighbours 90, S is 820: level 1 gives
          // (1300 - 820) >> 2 = 120, level 3 gives 1000 - 820 = 180.
          case FILTER_SHARPEN: {
            const int64_t weight = A + (s.level == 2 ? 2 : s.level == 3 ? 1 : 4);
            const int shift = s.level == 2 ? 1 : s.level == 3 ? 0 : 2;
            v = Clamp((c * weight - S) >> shift);
            break;
          }
          // A flat window gives 0. Alpha goes through the same sum, so even alpha becomes 0 too.
          case FILTER_EDGES: v = (int)std::min<int64_t>(255, std::llabs(c * A - S)); break;
          case FILTER_UNSHARP: {
            // The divisor is 9 whatever the window's area. The centre is added before the division
            // and taken off after it, which decides the rounding: with c = 100, A = 9 and S = 905,
            // 895 / 9 is 99 and d is -1, where (c * A - S) / 9 would give 0.
            int64_t d = (c * (A + 9) - S) / 9 - c;
            if (s.choice1 != 100) d = d * s.choice1 / 100;
            // The limit comes after the percent and pulls the difference towards zero without
            // crossing it: with a limit of 10, a difference of 15 becomes 5 and one of -8 becomes
            // 0.
            if (d > 0)
              d = std::max<int64_t>(0, d - s.level);
            else if (d < 0)
              d = std::min<int64_t>(0, d + s.level);
            v = Clamp(c + d);
            break;
          }
          case FILTER_CUSTOM: {
            int64_t sum = 0;
            // Line j of the kernel, its first line on top: j rows below the
            // window's top row y + kh/2.
            for (int j = 0; j < kh; j++)
              for (int i = 0; i < kw; i++)
                sum += (int64_t)s.kernel[j * kw + i] * p.at(x - kw / 2 + i, y + kh / 2 - j, b);
            // A divisor of 0 counts as 1.
            const int64_t d = s.divisor == 0 ? 1 : s.divisor;
            if (d != 1) sum /= d;
            // The sign is looked at after the division, so a negative divisor turns it round: a
            // sum of -7 over -2 is 3 and is kept as it is, while 7 over -2 is -3, which becomes 3
            // with absolute set and 0 without.
            if (sum < 0) sum = s.absolute ? -sum : 0;
            v = (int)std::min<int64_t>(sum, 255);
            break;
          }
          // The median of each colour byte by itself, so the result can be a colour that no pixel
          // of the window has. The window's size is odd, so there is one middle value.
          case FILTER_SMEAR:
            if (colour) {
              std::sort(win.begin(), win.end());
              v = win[win.size() / 2];
            }
            break;
          case FILTER_OIL:
            if (colour) {
              std::map<int, int> count;
              for (int u : win) count[u]++;
              int best = -1, most = 0;
              // The most frequent value wins, and ties depend on the column: the first column of
              // the span keeps the lowest tied value, the others take the highest. With 40 and 80
              // found four times each, column x0 gives 40 and the next columns 80. A span's result
              // is therefore not always a cut from the whole picture's result.
              for (auto &[value, k] : count)  // ascending
                if (x == x0 ? k > most : k >= most) best = value, most = k;
              v = best;
            }
            break;
          case FILTER_RELIEF: {
            // The pixel is compared with a single one, a corner of the window: RELIEF_45 takes the
            // one at lower x and lower y, and RELIEF_225 the opposite corner.
            const int dy = (s.choice1 == RELIEF_135 || s.choice1 == RELIEF_225) ? ry : -ry;
            const int dx = (s.choice1 == RELIEF_225 || s.choice1 == RELIEF_315) ? rx : -rx;
            // Equal pixels give 127 here, in the alpha byte too.
            if (s.choice2 == RELIEF_NATURAL) {
              v = Clamp(c - p.at(x + dx, y + dy, b) + 127);
            } else if (colour) {
              // Largest plus smallest of the first three bytes, 0..510. With 5-byte pixels the
              // fourth colour byte has no part in it.
              auto light = [&](int xx, int yy) {
                const int q0 = p.at(xx, yy, 0), q1 = p.at(xx, yy, 1), q2 = p.at(xx, yy, 2);
                return std::max({q0, q1, q2}) + std::min({q0, q1, q2});
              };
              // Equal light gives L = 255, and (colour * 255 + 255) >> 8 is the colour itself, for
              // example 10455 >> 8 = 40. L can reach 765, hence the limit at 255 below.
              const int L = std::max(0, light(x, y) - light(x + dx, y + dy) + 255);
              v = std::min(255, (s.reliefColour[b] * L + 255) >> 8);
            }
            break;
          }
          default: break;
        }
        o[b] = (uint8_t)v;
      }
    }
  return out;
}

// choice1 is the percent for unsharp and the direction for relief. The four relief colours differ,
// so bytes taken in the wrong order show up. The kernel pointer starts null and must be set by the
// caller for FILTER_CUSTOM.
FilterOptions Options(int command, int rx, int ry, int level = 1, int c1 = 100, int c2 = RELIEF_NATURAL) {
  FilterOptions s = {};
  s.command = command, s.radiusX = rx, s.radiusY = ry, s.level = level, s.choice1 = c1, s.choice2 = c2;
  s.reliefColour[0] = 40, s.reliefColour[1] = 200, s.reliefColour[2] = 250, s.reliefColour[3] = 255;
  return s;
}

// Returns an empty string when the bytes are equal, otherwise the place of the first difference,
// so that a failed test names the pixel. Coordinates count from the start of the compared span,
// not from the picture's corner.
std::string Where(const Pic &a, const Pic &b) {
  for (size_t i = 0; i < a.px.size() && i < b.px.size(); i++)
    if (a.px[i] != b.px[i])
      return "pixel " + std::to_string(i / a.pb % a.w) + "," + std::to_string(i / a.pb / a.w) + " byte " +
             std::to_string(i % a.pb) + ": " + std::to_string(a.px[i]) + " want " + std::to_string(b.px[i]);
  return a.px.size() == b.px.size() ? "" : "sizes differ";
}

}  // namespace

TEST(Filters, EveryFilterEqualsItsReferenceEdgesIncluded) {
  // The options hold a pointer to the coefficients, so the arrays must outlive them. The
  // coefficients are not symmetric: a kernel applied mirrored or upside down gives other results.
  static const int32_t kKernel3x2[] = {1, -2, 3, -4, 5, 2};
  static const int32_t kKernel2x2[] = {-1, 1, 2, -1};
  struct Case {
    FilterOptions options;
    const char *name;
  } cases[] = {
      {Options(FILTER_BLUR, 1, 1), "blur 1"},
      {Options(FILTER_BLUR, 3, 1), "blur 3x1"},
      {Options(FILTER_BLUR, 0, 2), "blur 0x2"},
      {Options(FILTER_BLUR, 6, 4), "blur 6x4"},
      {Options(FILTER_SHARPEN, 1, 1, 1), "sharpen low"},
      {Options(FILTER_SHARPEN, 2, 1, 2), "sharpen medium"},
      {Options(FILTER_SHARPEN, 1, 2, 3), "sharpen high"},
      {Options(FILTER_UNSHARP, 1, 1, 0, 100), "unsharp shortcut"},
      {Options(FILTER_UNSHARP, 2, 2, 10, 100), "unsharp limit 10"},
      {Options(FILTER_UNSHARP, 1, 1, 0, 250), "unsharp 250%"},
      {Options(FILTER_UNSHARP, 2, 1, 5, 37), "unsharp 37% limit 5"},
      {Options(FILTER_UNSHARP, 2, 2, 0, 50), "unsharp 50%"},
      {Options(FILTER_UNSHARP, 6, 5, 255, 500), "unsharp 500% limit 255"},
      {Options(FILTER_EDGES, 1, 1), "edges"},
      {Options(FILTER_EDGES, 2, 3), "edges 2x3"},
      {Options(FILTER_SMEAR, 1, 1), "smear 1"},
      {Options(FILTER_SMEAR, 2, 1), "smear 2x1"},
      {Options(FILTER_SMEAR, 3, 3), "smear 3"},
      {Options(FILTER_OIL, 1, 1), "oil 1"},
      {Options(FILTER_OIL, 2, 2), "oil 2"},
      {Options(FILTER_RELIEF, 1, 1, 1, RELIEF_45), "relief 45"},
      {Options(FILTER_RELIEF, 2, 1, 1, RELIEF_135), "relief 135"},
      {Options(FILTER_RELIEF, 1, 2, 1, RELIEF_225), "relief 225"},
      {Options(FILTER_RELIEF, 3, 1, 1, RELIEF_315), "relief 315"},
      {Options(FILTER_RELIEF, 2, 2, 1, RELIEF_45, RELIEF_PALETTE), "relief palette"},
      {Options(FILTER_RELIEF, 1, 1, 1, RELIEF_225, RELIEF_PALETTE), "relief palette 225"},
  };
  FilterOptions custom = Options(FILTER_CUSTOM, 0, 0);
  custom.kernel = kKernel3x2, custom.kernelW = 3, custom.kernelH = 2, custom.divisor = 3, custom.absolute = 0;
  FilterOptions customAbs = custom;
  customAbs.absolute = 1, customAbs.divisor = -2;
  FilterOptions customEven = Options(FILTER_CUSTOM, 0, 0);
  customEven.kernel = kKernel2x2, customEven.kernelW = 2, customEven.kernelH = 2, customEven.divisor = 1;
  customEven.absolute = 1;
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back({custom, "custom 3x2 / 3"});
  all.push_back({customAbs, "custom abs / -2"});
  all.push_back({customEven, "custom 2x2 abs"});
  // 4-byte pixels have three colour bytes and alpha, 5-byte pixels four and alpha.
  for (int pb : {4, 5})
    for (const Case &c : all) {
      // Few levels make Oil's ties and Smear's equal values common.
      const Pic p = Random(13, 11, pb, (uint32_t)(pb * 977 + c.options.command + c.options.radiusX * 7),
                           c.options.command == FILTER_OIL ? 4 : 256);
      const Pic want = Reference(p, c.options, 0, p.w - 1, 0, p.h - 1);
      EXPECT_EQ(Where(Filtered(p, c.options, 0, p.w - 1, 0, p.h - 1), want), "") << c.name << " pb " << pb;
      // A span inside the row and rows inside the picture read their
      // neighbours from beyond the span.
      const Pic part = Reference(p, c.options, 3, 9, 2, 8);
      // The reference is computed afresh for the span instead of cut from the whole result,
      // because Oil's tie rule depends on where the span begins.
      EXPECT_EQ(Where(Filtered(p, c.options, 3, 9, 2, 8), part), "") << c.name << " span, pb " << pb;
      // Bands of 4 rows over 11 (a band count that does not divide them).
      EXPECT_EQ(Where(Filtered(p, c.options, 0, p.w - 1, 0, p.h - 1, 4), want), "") << c.name << " bands, pb " << pb;
    }
}

// Unsharp's rows go eight bytes at a time where the processor allows: black,
// white and middle grey put the window sums and the centre at and near their
// extremes, in rows long enough for many such steps and a rest, with and
// without percent and limit, on kernels up to past the largest the fast form takes.
TEST(Filters, UnsharpAtTheExtremesEqualsItsReference) {
  for (const FilterOptions &o : {Options(FILTER_UNSHARP, 2, 2, 0, 100), Options(FILTER_UNSHARP, 2, 2, 0, 500),
                                 Options(FILTER_UNSHARP, 1, 3, 7, 37), Options(FILTER_UNSHARP, 14, 14, 255, 500),
                                 Options(FILTER_UNSHARP, 9, 3, 0, 0), Options(FILTER_UNSHARP, 40, 1, 3, 250)}) {
    // 67 pixels of 4 bytes make rows of 268 bytes: 33 steps of eight and 4 bytes over. The radius
    // of 40 makes a window 81 wide, wider than the picture itself.
    Pic p = Random(67, 9, 4, (uint32_t)(o.radiusX * 31 + o.choice1));
    // Each byte is mapped by its remainder, alpha included; an alpha of 255 is divisible by 3 and
    // so becomes 0.
    for (uint8_t &v : p.px) v = v % 3 == 0 ? 0 : v % 3 == 1 ? 127 : 255;
    EXPECT_EQ(Where(Filtered(p, o, 0, p.w - 1, 0, p.h - 1), Reference(p, o, 0, p.w - 1, 0, p.h - 1)), "")
        << o.radiusX << "x" << o.radiusY << " " << o.choice1 << "% limit " << o.level;
  }
}

TEST(Filters, RadiusZeroLeavesThePictureAsItWas) {
  const Pic p = Random(9, 7, 4, 11);
  // With a window of one pixel S equals the centre and A is 1: Sharpen gives (5c - c) >> 2 = c,
  // and Unsharp's difference is 0. Edges and Relief are not in the list, since they turn equal
  // pixels into 0 and 127.
  for (int command : {FILTER_BLUR, FILTER_SHARPEN, FILTER_SMEAR, FILTER_OIL, FILTER_UNSHARP, FILTER_EXPLODE})
    EXPECT_EQ(Where(Filtered(p, Options(command, 0, 0, 1, 100), 0, 8, 0, 6), p), "") << command;
}

TEST(Filters, EdgesSaturatesAtWhite) {
  // A dark pixel among bright ones: 9 x 0 - 8 x 250 = -2000, at most 255.
  Pic p{3, 3, 4, std::vector<uint8_t>(36, 250)};
  // Pixel 4 of the nine is the centre, at 1,1.
  for (int b = 0; b < 4; b++) p.px[4 * 4 + b] = 0;
  const Pic out = Filtered(p, Options(FILTER_EDGES, 1, 1), 1, 1, 1, 1);
  EXPECT_EQ(out.px, std::vector<uint8_t>(4, 255));
}

TEST(Filters, ExplodePicksWholePixelsOfItsWindow) {
  const Pic p = Random(12, 10, 4, 3);
  const FilterOptions s = Options(FILTER_EXPLODE, 2, 1);
  const Pic out = Filtered(p, s, 0, 11, 0, 9);
  int moved = 0;
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 12; x++) {
      const uint8_t *o = &out.px[((size_t)y * 12 + x) * 4];
      bool found = false;
      // The choice cannot be predicted here, so the test asks that all four bytes come from one
      // and the same pixel of the 5x3 window. Mixing bytes of two pixels would fail.
      for (int j = y - 1; j <= y + 1 && !found; j++)
        for (int i = x - 2; i <= x + 2 && !found; i++)
          found = o[0] == p.at(i, j, 0) && o[1] == p.at(i, j, 1) && o[2] == p.at(i, j, 2) && o[3] == p.at(i, j, 3);
      EXPECT_TRUE(found) << x << "," << y;
      moved += memcmp(o, &p.px[((size_t)y * 12 + x) * 4], 4) != 0;
    }
  // A filter that returned the picture unchanged would pass the window check, so more than half of
  // the 120 pixels must differ from their source.
  EXPECT_GT(moved, 60);
  // Bands make the same choices as one run.
  EXPECT_EQ(Where(Filtered(p, s, 0, 11, 0, 9, 3), out), "");
}

TEST(Filters, SmearRadiusOneIsImageMagicksMedian) {
  if (!HaveTools({"convert"})) GTEST_SKIP() << "ImageMagick missing";
  TempFolder dir("filters");
  const Pic p = Random(23, 17, 4, 99);
  PnmImage in;
  in.width = p.w, in.height = p.h, in.channels = 3;
  // Row 0 goes first into the file, which turns the picture upside down for the tool. The result
  // is read back in the same order, and a median over a symmetric window is the same either way.
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++)
      for (int k = 0; k < 3; k++) in.pixels.push_back((uint8_t)p.at(x, y, 2 - k));  // RGB from BGR
  ASSERT_TRUE(WritePnm(dir.path("in.ppm"), in));
  ASSERT_EQ(
      RunCommand("convert " + dir.path("in.ppm") + " -virtual-pixel edge -statistic Median 3x3 " + dir.path("out.ppm")),
      0);
  PnmImage im;
  ASSERT_TRUE(ReadPnm(dir.path("out.ppm"), &im));
  const Pic ours = Filtered(p, Options(FILTER_SMEAR, 1, 1), 0, p.w - 1, 0, p.h - 1);
  int differ = 0;
  // Alpha is left out, as the PNM image has three channels; 2 - k swaps the byte order back.
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++)
      for (int k = 0; k < 3; k++) differ += ours.px[((size_t)y * p.w + x) * 4 + (2 - k)] != im.row(y)[x * 3 + k];
  EXPECT_EQ(differ, 0);
}

TEST(Filters, LargeKernelsSumInSixtyFourBits) {
  // 255 x 65535 x 131 passes 2^31: white stays white under Blur, and
  // Sharpen of white stays white.
  Pic white{6, 5, 4, std::vector<uint8_t>(120, 255)};
  EXPECT_EQ(Filtered(white, Options(FILTER_BLUR, 32767, 65), 0, 5, 0, 1).px, std::vector<uint8_t>(48, 255));
  // Level 3 multiplies the centre by A + 1, so both the product and the sum pass 2^31 before their
  // difference comes back to 255.
  EXPECT_EQ(Filtered(white, Options(FILTER_SHARPEN, 32767, 65, 3), 0, 5, 0, 0).px, std::vector<uint8_t>(24, 255));
  // Custom: coefficient x pixel beyond 32 bits, summed and clamped.
  static const int32_t kHuge[] = {2000000000, 2000000000, -2000000000};
  FilterOptions s = Options(FILTER_CUSTOM, 0, 0);
  // The large factors cancel to 2 * (a + b - c) for the three neighbouring bytes: 10, 20 and 5
  // give 50. Many results thus stay inside 0..255, where a wrapped sum would show.
  s.kernel = kHuge, s.kernelW = 3, s.kernelH = 1, s.divisor = 1000000000, s.absolute = 0;
  const Pic p = Random(7, 3, 4, 5);
  EXPECT_EQ(Where(Filtered(p, s, 0, 6, 0, 2), Reference(p, s, 0, 6, 0, 2)), "");
}

TEST(Filters, SizesBeyondMemoryAreRefusedNotWrapped) {
  FilterWork w;
  // In 32 bits 2 * 2147483647 + 1 would wrap to -1, and the area of a 65535 x 65535 window passes
  // 2^31. The last call shows that the same work object can be set up after a refusal.
  EXPECT_EQ(FilterWorkSetup(w, Options(FILTER_BLUR, 2147483647, 2147483647), 100, 4), ZE_NOMEM);
  EXPECT_EQ(FilterWorkSetup(w, Options(FILTER_SMEAR, 32767, 32767), 100, 4), ZE_NOMEM);
  EXPECT_EQ(FilterWorkSetup(w, Options(FILTER_BLUR, 2, 2), 100, 4), ZE_OK);
}

// ---- Erode

namespace {

// Stage 1 and 2 written out: alpha survives where the whole (2e+1) square
// is non-zero, zero beyond the span; then the (2s+1) box mean.
Pic ErodeReference(const Pic &p, int s, int e, int x0, int x1, int y0, int y1) {
  const int n = x1 - x0 + 1;
  // A column outside the span counts as 0 even where the picture has pixels, but the erosion
  // square of a column inside it does read them. In an opaque picture with s = 1 and e = 0, column
  // x0 thus gets 6 * 255 / 9 = 170. Rows have no such limit.
  auto stage = [&](int xs, int c) -> int {  // xs: column of the image
    if (xs < x0 || xs > x1) return 0;
    for (int j = c - e; j <= c + e; j++)
      for (int i = xs - e; i <= xs + e; i++)
        if (p.at(i, j, p.pb - 1) == 0) return 0;
    // What survives is the pixel's own alpha, not the smallest in the square.
    return p.at(xs, c, p.pb - 1);
  };
  Pic out{n, y1 - y0 + 1, p.pb, std::vector<uint8_t>((size_t)n * (y1 - y0 + 1) * p.pb)};
  const int kw = 2 * s + 1;
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) {
      uint8_t *o = &out.px[((size_t)(y - y0) * n + (x - x0)) * p.pb];
      for (int b = 0; b < p.pb; b++) o[b] = (uint8_t)p.at(x, y, b);
      int sum = 0;
      for (int j = y - s; j <= y + s; j++)
        for (int i = x - s; i <= x + s; i++) sum += stage(i, j);
      // Replaces the alpha copied just above; the colour bytes stay as they were.
      o[p.pb - 1] = (uint8_t)(sum / (kw * kw));
    }
  return out;
}

Pic ErodeRun(const Pic &p, int s, int e, int x0, int x1, int y0, int y1, int bandRows = 0) {
  const int n = x1 - x0 + 1;
  Pic out{n, y1 - y0 + 1, p.pb, std::vector<uint8_t>((size_t)n * (y1 - y0 + 1) * p.pb)};
  ErodeWork w;
  Fetch f{&p, x0, x1};
  for (int y = y0; y <= y1; y++) {
    if (y == y0 || (bandRows && (y - y0) % bandRows == 0)) EXPECT_EQ(ErodeWorkSetup(w, s, e, n, p.pb), ZE_OK);
    EXPECT_EQ(ErodeComputeRow(w, y, &out.px[(size_t)(y - y0) * n * p.pb], FetchRow, &f), ZE_OK);
  }
  return out;
}

}  // namespace

TEST(Erode, OpaqueSquareErodesAndSoftens) {
  // An opaque square with a ragged alpha border inside a transparent field.
  Pic p{24, 20, 4, std::vector<uint8_t>(24 * 20 * 4, 0)};
  std::mt19937 rng(7);
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 24; x++) {
      uint8_t *q = &p.px[((size_t)y * 24 + x) * 4];
      q[0] = (uint8_t)rng(), q[1] = (uint8_t)rng(), q[2] = (uint8_t)rng();
      // The ragged values run from 1 to 254, so they count as present for the erosion and are told
      // from 255 only by the averaging.
      if (x >= 5 && x < 19 && y >= 4 && y < 16) q[3] = (x == 5 || y == 15) ? (uint8_t)(1 + rng() % 254) : 255;
    }
  // The radius of the softening, then that of the erosion. With 5 and 5 the 14 x 12 square shrinks
  // to columns 10..13 and rows 9..10 before it is softened.
  struct Case {
    int s, e;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {1, 3}, {0, 2}, {3, 0}, {5, 5}};
  for (const Case &c : cases) {
    EXPECT_EQ(Where(ErodeRun(p, c.s, c.e, 0, 23, 0, 19), ErodeReference(p, c.s, c.e, 0, 23, 0, 19)), "")
        << c.s << " " << c.e;
    // The span ends at column 17, inside the opaque square, so the zeros beyond the span enter the
    // softening there.
    EXPECT_EQ(Where(ErodeRun(p, c.s, c.e, 4, 17, 3, 12), ErodeReference(p, c.s, c.e, 4, 17, 3, 12)), "")
        << "span " << c.s << " " << c.e;
    EXPECT_EQ(Where(ErodeRun(p, c.s, c.e, 0, 23, 0, 19, 7), ErodeReference(p, c.s, c.e, 0, 23, 0, 19)), "")
        << "bands " << c.s << " " << c.e;
  }
}

TEST(Erode, ByteCountsHoldTheSquareTo255) {
  // ks = 2e + 1 counted in bytes: 261 would wrap to 5 and keep alpha that
  // the square does not allow; e is held to 127.
  Pic p{300, 3, 4, std::vector<uint8_t>(300 * 3 * 4, 255)};
  p.px[(size_t)(1 * 300 + 150) * 4 + 3] = 0;  // one transparent pixel
  // The run is asked for 130 and the reference for 127; they agree only if the setup lowers the
  // radius. Column 20 tells the two apart, as a square of 130 would just reach the hole at column
  // 150.
  const Pic held = ErodeRun(p, 0, 130, 0, 299, 1, 1);
  const Pic want = ErodeReference(p, 0, 127, 0, 299, 1, 1);
  EXPECT_EQ(Where(held, want), "");
  EXPECT_EQ(held.px[(size_t)30 * 4 + 3], 0);    // 120 from the hole: eroded
  EXPECT_EQ(held.px[(size_t)20 * 4 + 3], 255);  // 130 away: beyond 127
}

// ---- Custom kernel files

TEST(CustomFilterFile, HeadersAndValues) {
  struct Case {
    const char *text;
    int ok, width, height, divisor, flags;
    std::vector<int32_t> kernel;
  } cases[] = {
      {"3 3 0\n1 2 3\n4 5 6\n7 8 9\n", 1, 3, 3, 1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"2 1 4 1 99\n-5 6", 1, 2, 1, 4, CUSTOM_ABSOLUTE, {-5, 6}},
      {"1 2 -3 0\n  7\n\n\t-8 trailing", 1, 1, 2, -3, 0, {7, -8}},
      {"3 3\n1 2 3 4 5 6 7 8 9\n", 0, 0, 0, 0, 0, {}},    // two header values
      {"", 0, 0, 0, 0, 0, {}},                            // no line
      {"2 2 1 0\n1 2 3\n", 0, 0, 0, 0, 0, {}},            // a value missing
      {"2 2 1 0\n1 2 x 4\n", 0, 0, 0, 0, 0, {}},          // malformed
      {"2 1 1 0\n1 4294967296\n", 0, 0, 0, 0, 0, {}},     // beyond 32 bits
      {"0 3 1 0\n", 0, 0, 0, 0, 0, {}},                   // no area
      {"100000 100000 1 0\n1 2 3\n", 0, 0, 0, 0, 0, {}},  // more than the file holds
      {"1 1 1 0                                                                                 \n5\n",
       1,
       1,
       1,
       1,
       0,
       {5}},
  };
  for (const Case &c : cases) {
    CustomFilterRecord r = {};
    // The record and the kernel start with values the failing texts do not produce, so a parser
    // that stored something before finding the fault would be noticed.
    r.width = 2, r.height = 2, r.divisor = 6, r.grid[0] = 42, r.flags = 0;
    const CustomFilterRecord before = r;
    std::vector<int32_t> kernel = {11};
    EXPECT_EQ(ParseCustomFilter(c.text, strlen(c.text), &r, &kernel), c.ok) << c.text;
    if (!c.ok) {
      // Nothing of a malformed file is kept.
      EXPECT_EQ(memcmp(&r, &before, sizeof r), 0) << c.text;
      EXPECT_EQ(kernel, std::vector<int32_t>{11}) << c.text;
      continue;
    }
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.height, c.height);
    EXPECT_EQ(r.divisor, c.divisor);
    EXPECT_EQ(r.flags, c.flags);
    EXPECT_EQ(kernel, c.kernel) << c.text;
    // The grid has a fixed stride of 7 with the kernel in its first rows and columns and zeros
    // elsewhere: in the 3x3 case the value 4 lands at index 7, not 3.
    for (int y = 0; y < 7; y++)
      for (int x = 0; x < 7; x++)
        EXPECT_EQ(r.grid[y * 7 + x], x < c.width && y < c.height ? c.kernel[(size_t)y * c.width + x] : 0);
  }
}

TEST(CustomFilterFile, LargeKernelLivesInItsFileAndWidthsRoundTrip) {
  std::vector<int32_t> k(81);
  // The values stay below 100000 in size, with every third one negative, so numbers of one to five
  // digits, with and without a sign, go through the text.
  for (int i = 0; i < 81; i++) k[(size_t)i] = (i % 3 ? 1 : -1) * (i * 1237 % 100000);
  k[0] = 1000, k[1] = 1000, k[2] = -9999, k[3] = 99999;
  const std::string text = FormatCustomFilter(9, 9, 10000, 1, k.data());
  // 10000 takes five digits, yet a space still parts it from its neighbours; without it the parser
  // would read one longer number.
  EXPECT_EQ(text.substr(0, 20), "   9    9 10000    1");
  CustomFilterRecord r = {};
  std::vector<int32_t> back;
  ASSERT_EQ(ParseCustomFilter(text.data(), text.size(), &r, &back), 1);
  EXPECT_EQ(back, k);
  // 9 x 9 values do not fit the record's 7 x 7 grid, so the flag marks the kernel as held outside
  // it and the grid stays zero.
  EXPECT_EQ(r.flags, CUSTOM_ABSOLUTE | CUSTOM_FILEONLY);
  EXPECT_EQ(r.divisor, 10000);
  for (int i = 0; i < 49; i++) EXPECT_EQ(r.grid[i], 0);
}
