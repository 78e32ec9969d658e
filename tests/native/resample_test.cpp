// The resampling engine against a plain reference written here from the
// arithmetic it promises (whole intermediate images, source positions
// computed directly instead of rings and bands), against exact area means,
// against ImageMagick's Keys cubic, and banded against one band.
#include "geometry/resize/resample.h"
#include "core/runtime/results.h"
#include "tests/native/zconv_util.h"
#include <gtest/gtest.h>
#include <cmath>
#include <array>
#include <random>
#include <thread>

namespace {

struct Block {
  int w = 0, h = 0, bpp = 0;
  std::vector<uint8_t> px;
  Block() = default;
  Block(int w_, int h_, int bpp_) : w(w_), h(h_), bpp(bpp_), px((size_t)w_ * h_ * bpp_) {}
  uint8_t &at(int x, int y, int c) { return px[((size_t)y * w + x) * bpp + c]; }
  uint8_t at(int x, int y, int c) const { return px[((size_t)y * w + x) * bpp + c]; }
};

Block Random(int w, int h, int bpp, unsigned seed) {
  Block b(w, h, bpp);
  std::mt19937 rng(seed);
  for (auto &v : b.px) v = (uint8_t)rng();
  return b;
}

// Smooth content: a cubic interpolates it closely, whatever its alignment.
Block Smooth(int w, int h, int bpp) {
  Block b(w, h, bpp);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int c = 0; c < bpp; c++)
        b.at(x, y, c) = (uint8_t)(128 + 100 * std::sin(x * 0.07 + c) * std::cos(y * 0.05 - c * 0.5));
  return b;
}

Block Resampled(const Block &src, int w, int h, int bands = 1, int factor = 75, int *rc = nullptr) {
  Block out(w, h, src.bpp);
  const int r = ResampleBlock(factor, ResampleSize{src.w, src.h}, src.px.data(), ResampleSize{w, h}, out.px.data(),
                              src.bpp, bands);
  if (rc)
    *rc = r;
  else
    EXPECT_EQ(r, ZE_OK);
  return out;
}

// ---- the reference

int Clamp(int64_t v, int hi) { return (int)std::max<int64_t>(0, std::min<int64_t>(v, hi)); }

struct Steps {
  int whole, frac, div;  // area
  int P, E, e;           // cubic
};
Steps StepsOf(double s) {
  Steps r{};
  const double t = 1.0 / s;
  r.whole = (int)std::trunc(t), r.frac = (int)std::trunc((t - std::trunc(t)) * 256 + 0.5);
  r.div = (int)std::trunc(t * 256 + 0.5);
  r.P = (int)std::trunc(256 / s), r.E = (int)std::trunc(s * 256), r.e = (int)std::trunc((256 - r.P * s) * 256);
  return r;
}

uint8_t Filter(const uint16_t *w, int p, int prev, int cur, int next, int next2) {
  // w is row 3's start; rows 0 and 3 are the outer lobes
  const int v = cur * w[p - 256] + next * w[p - 512] - prev * w[p] - next2 * w[p - 768];
  return v < 0 ? 0 : (uint8_t)std::min(v / 256, 255);
}

// One row by area average: per output, the shares of the source pixels it
// covers (the pixel at each border split by (share x value + 128) / 256).
std::vector<uint64_t> AreaRow(const uint8_t *row, int sw, int tw, int bpp, const Steps &st) {
  std::vector<uint64_t> out((size_t)tw * bpp);
  for (int c = 0; c < bpp; c++) {
    uint64_t carry = 0;
    int x = 0, s = st.frac + 256;
    for (int j = 0; j < tw; j++) {
      int n = st.whole - 1;
      if (s > 256) s -= 256, n++;
      for (int k = 0; k < n; k++) {
        carry += row[(size_t)x * bpp + c];
        x = std::min(x + 1, sw - 1);
      }
      const uint64_t v = row[(size_t)x * bpp + c], part = (s * v + 128) / 256;
      out[(size_t)j * bpp + c] = carry + part;
      carry = v - part;
      x = std::min(x + 1, sw - 1);
      s += st.frac;
    }
  }
  return out;
}

// One row by cubic: output j sits at phase p past source pixel k, both from
// the phase and error recurrences; output 0 and phase-0 outputs are copies.
std::vector<uint8_t> CubicRow(const uint8_t *row, int sw, int tw, int bpp, const Steps &st, const uint16_t *w) {
  std::vector<uint8_t> out((size_t)tw * bpp);
  auto px = [&](int64_t x, int c) { return row[(size_t)Clamp(x, sw - 1) * bpp + c]; };
  int64_t k = 0, err = st.e;
  int p = st.P;
  for (int c = 0; c < bpp; c++) out[c] = row[c];
  for (int j = 1; j < tw; j++) {
    for (int c = 0; c < bpp; c++)
      out[(size_t)j * bpp + c] = Filter(w, p, px(k - 1, c), px(k, c), px(k + 1, c), px(k + 2, c));
    p += st.P, err += st.e;
    if (err > st.E) p++, err -= st.E;
    if (p >= 256) {
      p -= 256, k++;
      if (p == 0) {
        if (++j < tw)
          for (int c = 0; c < bpp; c++) out[(size_t)j * bpp + c] = px(k, c);
        p = st.P;
      }
    }
  }
  return out;
}

Block Reference(const Block &src, int tw, int th, const uint16_t *w) {
  const double hs = (double)tw / src.w, vs = (double)th / src.h;
  Block out(tw, th, src.bpp);
  const size_t n = (size_t)tw * src.bpp;
  const Steps sx = StepsOf(hs), sy = StepsOf(vs);
  const uint8_t *rows = src.px.data();
  const size_t rowBytes = (size_t)src.w * src.bpp;
  if (vs < 1.0) {
    // horizontal pass into whole rows of sums, then the vertical area walk
    std::vector<std::vector<uint64_t>> H((size_t)src.h);
    for (int y = 0; y < src.h; y++) {
      const uint8_t *r = rows + rowBytes * y;
      if (hs < 1.0) {
        H[y] = AreaRow(r, src.w, tw, src.bpp, sx);
      } else {
        const std::vector<uint8_t> b =
            sx.P == 256 ? std::vector<uint8_t>(r, r + n) : CubicRow(r, src.w, tw, src.bpp, sx, w);
        H[y].assign(b.begin(), b.end());
      }
    }
    const int64_t D = (int64_t)std::trunc((hs < 1.0 ? (1 / vs) * (1 / hs) : 1 / vs) * 256 + 0.5);
    auto row = [&](int64_t y) -> const std::vector<uint64_t> & { return H[(size_t)Clamp(y, src.h - 1)]; };
    std::vector<uint64_t> A = row(0);
    int64_t y = 1;
    int a = sy.frac;
    for (int t = 0; t < th; t++) {
      int more = sy.whole - 1;
      if (a > 256) more += (a - 1) / 256, a -= (a - 1) / 256 * 256;
      for (int k = 0; k < more; k++, y++)
        for (size_t i = 0; i < n; i++) A[i] += row(y)[i];
      const std::vector<uint64_t> &B = row(y++);
      for (size_t i = 0; i < n; i++) {
        out.px[(size_t)t * n + i] = (uint8_t)std::min<uint64_t>(255, (A[i] * 256 + a * B[i] + D / 2) / D);
        A[i] = B[i] - (a * B[i] + 128) / 256;
      }
      a += sy.frac;
    }
    return out;
  }
  // horizontal pass into whole rows of bytes, then the vertical cubic walk
  std::vector<std::vector<uint8_t>> H((size_t)src.h);
  for (int y = 0; y < src.h; y++) {
    const uint8_t *r = rows + rowBytes * y;
    if (hs <= 1.0) {
      std::vector<uint64_t> s = hs == 1.0 ? std::vector<uint64_t>(r, r + n) : AreaRow(r, src.w, tw, src.bpp, sx);
      H[y].resize(n);
      for (size_t i = 0; i < n; i++)
        H[y][i] = hs == 1.0 ? (uint8_t)s[i] : (uint8_t)std::min<uint64_t>(255, (s[i] * 256 + sx.div / 2) / sx.div);
    } else {
      H[y] = CubicRow(r, src.w, tw, src.bpp, sx, w);
    }
  }
  auto row = [&](int64_t y) -> const std::vector<uint8_t> & { return H[(size_t)Clamp(y, src.h - 1)]; };
  std::copy(row(0).begin(), row(0).end(), out.px.begin());
  int64_t k = 0, err = sy.e;
  int p = sy.P, t = 1;
  while (t < th) {
    if (p != 256) {
      for (size_t i = 0; i < n; i++)
        out.px[(size_t)t * n + i] = Filter(w, p, row(k - 1)[i], row(k)[i], row(k + 1)[i], row(k + 2)[i]);
      t++;
      p += sy.P, err += sy.e;
      if (err >= sy.E) p++, err -= sy.E;
    }
    if (p >= 256) {
      p -= 256, k++;
      if (p == 0) {
        if (t < th) std::copy(row(k).begin(), row(k).end(), out.px.begin() + (ptrdiff_t)((size_t)t * n)), t++;
        p = sy.P;
      }
    }
  }
  return out;
}

::testing::AssertionResult SameBlock(const Block &a, const Block &b) {
  if (a.w != b.w || a.h != b.h || a.bpp != b.bpp) return ::testing::AssertionFailure() << "sizes differ";
  for (int y = 0; y < a.h; y++)
    for (int x = 0; x < a.w; x++)
      for (int c = 0; c < a.bpp; c++)
        if (a.at(x, y, c) != b.at(x, y, c))
          return ::testing::AssertionFailure() << "(" << x << "," << y << ") channel " << c << ": "
                                               << (int)a.at(x, y, c) << " vs " << (int)b.at(x, y, c);
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(Resample, WeightsHaveUnitGainAndFollowTheCubic) {
  for (int factor : {1, 30, 75, 100}) {
    const uint16_t *w = ResampleWeights(factor);
    const double c = -factor * 0.01;
    for (int p = 0; p < 256; p++) {
      EXPECT_EQ(w[p - 256] + w[p - 512] - w[p] - w[p - 768], 256) << "factor " << factor << " phase " << p;
      // next (row 1) and next2 (row 0) against the cubic itself, within the gain's units
      const double x1 = 1.0 - p / 256.0, x0 = 2.0 - p / 256.0;
      const double inner = ((c + 2) * x1 - (c + 3)) * x1 * x1 + 1, outer = c * (((x0 - 5) * x0 + 8) * x0 - 4);
      EXPECT_NEAR(w[p - 512], std::fabs(inner) * 256, 3) << factor << " " << p;
      EXPECT_NEAR(w[p - 768], std::fabs(outer) * 256, 3) << factor << " " << p;
    }
  }
}

TEST(Resample, ATableIsBuiltOncePerSharpness) {
  const Block src = Random(40, 30, 3, 1);
  const int before = ResampleWeightBuilds();
  Resampled(src, 97, 61, 1, 44);
  EXPECT_EQ(ResampleWeightBuilds(), before + 1);
  Resampled(src, 97, 61, 1, 44);
  EXPECT_EQ(ResampleWeightBuilds(), before + 1);  // unchanged: not built again
  Resampled(src, 97, 61, 1, 45);
  EXPECT_EQ(ResampleWeightBuilds(), before + 2);
  // a negative sharpness is the default's
  EXPECT_EQ(ResampleWeights(-5), ResampleWeights(75));
}

TEST(Resample, SameSizeIsTheIdentity) {
  for (int bpp : {1, 3, 4, 5}) {
    const Block src = Random(37, 23, bpp, bpp);
    EXPECT_TRUE(SameBlock(Resampled(src, 37, 23), src)) << bpp;
  }
}

TEST(Resample, ASingleRowOrColumnEnlargesFlat) {
  Block row(1, 1, 3);
  row.at(0, 0, 0) = 10, row.at(0, 0, 1) = 200, row.at(0, 0, 2) = 255;
  for (auto [w, h] : {std::pair{9, 1}, std::pair{1, 7}, std::pair{13, 11}}) {
    const Block out = Resampled(row, w, h);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        for (int c = 0; c < 3; c++) ASSERT_EQ(out.at(x, y, c), row.at(0, 0, c)) << w << "x" << h;
  }
  Block col(1, 5, 1);
  for (int y = 0; y < 5; y++) col.at(0, y, 0) = (uint8_t)(40 * y);
  const Block wide = Resampled(col, 8, 5);  // every row flat, rows as the source's
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 8; x++) ASSERT_EQ(wide.at(x, y, 0), col.at(0, y, 0));
}

TEST(Resample, IntegerReductionsAreExactAreaMeans) {
  struct Case {
    int kx, ky, bpp;
  } cases[] = {{2, 1, 3},
               {2, 2, 3},
               {3, 3, 1},
               {4, 4, 4},
               {5, 5, 3},
               {2, 3, 3},
               {4, 2, 1},
               // pairs of four-byte pixels, whose blocks of 2^k pixels take the vector form
               {2, 1, 4},
               {2, 2, 4},
               {2, 3, 4},
               {2, 128, 4}};
  for (const Case &k : cases) {
    const int tw = 11, th = 7;
    Block src = Random(tw * k.kx, th * k.ky, k.bpp, (unsigned)(k.kx * 10 + k.ky));
    // The largest sum a block can have, in the first block.
    for (int j = 0; j < k.ky; j++)
      for (int i = 0; i < k.kx; i++)
        for (int c = 0; c < k.bpp; c++) src.at(i, j, c) = 255;
    const Block out = Resampled(src, tw, th);
    for (int y = 0; y < th; y++)
      for (int x = 0; x < tw; x++)
        for (int c = 0; c < k.bpp; c++) {
          int sum = 0;
          for (int j = 0; j < k.ky; j++)
            for (int i = 0; i < k.kx; i++) sum += src.at(x * k.kx + i, y * k.ky + j, c);
          const int n = k.kx * k.ky;  // rounded half up, as (sum x 256 + n x 128) / (n x 256)
          ASSERT_EQ(out.at(x, y, c), (sum * 256 + n * 128) / (n * 256))
              << k.kx << "x" << k.ky << " at (" << x << "," << y << ")";
        }
  }
  // halving a width is ((p1 + p2) x 256 + 256) / 512
  Block two(2, 1, 1);
  two.at(0, 0, 0) = 3, two.at(1, 0, 0) = 4;
  EXPECT_EQ(Resampled(two, 1, 1).at(0, 0, 0), (7 * 256 + 256) / 512);
}

TEST(Resample, MatchesThePlainReferenceByteForByte) {
  const uint16_t *w = ResampleWeights(75);
  struct Case {
    int sw, sh, tw, th, bpp;
  } cases[] = {
      {50, 40, 123, 97, 3},  // up both ways
      {50, 40, 19, 13, 3},   // down both ways, uneven steps
      {64, 48, 150, 20, 1},  // wider, shorter
      {64, 48, 21, 111, 4},  // narrower, taller
      {30, 30, 30, 71, 3},   // same width, taller
      {30, 30, 71, 30, 3},   // wider, same height
      {30, 30, 29, 17, 5},   // just below 1:1, five bytes a pixel
      {7, 3, 40, 1, 3},      // target height 1 from a one-row band: rows 0 only
      {9, 1, 25, 1, 3},      // one row enlarged
      {3, 2, 1000, 700, 1},  // steep enlargement: phase steps of 0 and 1
      {997, 13, 2, 5, 3},    // steep reduction
  };
  for (const Case &k : cases) {
    const Block src = Random(k.sw, k.sh, k.bpp, (unsigned)(k.sw * 31 + k.th));
    EXPECT_TRUE(SameBlock(Resampled(src, k.tw, k.th), Reference(src, k.tw, k.th, w)))
        << k.sw << "x" << k.sh << " to " << k.tw << "x" << k.th;
  }
}

TEST(Resample, TargetHeightOneWritesOnlyTheFirstRowResampled) {
  const Block src = Random(31, 1, 3, 9);
  const Block out = Resampled(src, 80, 1);
  EXPECT_TRUE(SameBlock(out, Reference(src, 80, 1, ResampleWeights(75))));
  EXPECT_EQ(out.at(0, 0, 1), src.at(0, 0, 1));
}

// Every band count gives the one-band bytes, on heights no count divides.
TEST(Resample, BandsGiveTheOneBandResult) {
  struct Case {
    int sw, sh, tw, th;
  } cases[] = {{301, 203, 97, 61}, {97, 61, 301, 203}, {120, 90, 77, 143}, {200, 211, 200, 211}};
  for (const Case &k : cases) {
    const Block src = Random(k.sw, k.sh, 3, (unsigned)k.th);
    const Block one = Resampled(src, k.tw, k.th, 1);
    for (int bands : {2, 3, 4, 8, 13})
      EXPECT_TRUE(SameBlock(Resampled(src, k.tw, k.th, bands), one)) << k.sw << "x" << k.sh << " bands " << bands;
  }
}

// Reductions of random sizes, whole steps among them (a half, a third, a
// step whose fraction rounds away) and tiny or odd widths, at every common
// pixel size: the fast block path and the walk's multiplied division give
// the reference's bytes, banded or not.
TEST(Resample, RandomReductionsMatchTheReferenceInAnyBands) {
  std::mt19937 rng(36);
  const uint16_t *w = ResampleWeights(75);
  for (int i = 0; i < 120; i++) {
    const int bpp = (int[]){1, 3, 4}[i % 3];
    const int fx = 1 + (int)(rng() % 6), fy = 1 + (int)(rng() % 6);
    const int tw = 1 + (int)(rng() % 23), th = 1 + (int)(rng() % 9);
    // Whole steps, steps a little past whole, or any smaller size.
    int sw = tw * fx, sh = th * fy;
    if (i % 4 == 1) sw += (int)(rng() % 2), sh += (int)(rng() % 2);
    if (i % 4 == 2) sw += (int)(rng() % (unsigned)sw), sh += (int)(rng() % (unsigned)sh);
    if (sw == tw && sh == th) sh++;
    const Block src = Random(sw, sh, bpp, (unsigned)i);
    const Block want = Reference(src, tw, std::min(th, sh), w);
    for (int bands : {1, 3})
      ASSERT_TRUE(SameBlock(Resampled(src, tw, std::min(th, sh), bands), want))
          << sw << "x" << sh << " to " << tw << "x" << th << " bpp " << bpp << " bands " << bands;
  }
}

// Reductions of more than 256 times each way: the sums and their x 256 need
// more than 32 bits.
TEST(Resample, HugeReductionsDoNotOverflow) {
  for (auto [n, v] : {std::pair{600, 255}, std::pair{5000, 200}}) {
    Block src(n, n, 1);
    std::fill(src.px.begin(), src.px.end(), (uint8_t)v);
    const Block out = Resampled(src, 2, 1, 2);
    EXPECT_EQ(out.at(0, 0, 0), v) << n;
    EXPECT_EQ(out.at(1, 0, 0), v) << n;
  }
}

TEST(Resample, SizesBelowOnePixelAreRefusedAndNullPointersDoNothing) {
  std::vector<uint8_t> a(64, 7), b(64, 1);
  for (auto [sw, sh, tw, th] : {std::array{0, 4, 4, 4}, std::array{4, 0, 4, 4}, std::array{4, 4, 0, 4},
                                std::array{4, 4, 4, 0}, std::array{-4, 4, 4, 4}})
    EXPECT_EQ(ResampleBlock(75, {sw, sh}, a.data(), {tw, th}, b.data(), 1, 1), ZE_UNSUPPORTED);
  EXPECT_EQ(ResampleBlock(75, {4, 4}, nullptr, {2, 2}, b.data(), 1, 1), ZE_OK);
  EXPECT_EQ(ResampleBlock(75, {4, 4}, a.data(), {2, 2}, nullptr, 1, 1), ZE_OK);
  EXPECT_EQ(b[0], 1);
}

// Threads filtering with different sharpness values at once each get their
// own table's result.
TEST(Resample, ThreadsWithOtherSharpnessValuesDoNotDisturbEachOther) {
  const Block src = Random(60, 40, 3, 5);
  const Block want20 = Resampled(src, 150, 100, 1, 20), want90 = Resampled(src, 150, 100, 1, 90);
  bool ok20 = true, ok90 = true;
  std::thread a([&] {
    for (int i = 0; i < 20; i++) ok20 = ok20 && SameBlock(Resampled(src, 150, 100, 1, 20), want20);
  });
  std::thread b([&] {
    for (int i = 0; i < 20; i++) ok90 = ok90 && SameBlock(Resampled(src, 150, 100, 1, 90), want90);
  });
  a.join(), b.join();
  EXPECT_TRUE(ok20);
  EXPECT_TRUE(ok90);
}

// Enlargements by 3 and 5 against ImageMagick's Keys cubic (b 0, c 0.75). Its
// output pixel j + (s - 1) / 2 sits where ours j does (it centres pixels),
// so the interior must agree within two levels.
TEST(Resample, EnlargementsAgreeWithImageMagicksKeysCubic) {
  if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick is missing";
  TempFolder tmp("resample");
  const Block src = Smooth(60, 45, 3);
  PnmImage in{src.w, src.h, 3, std::vector<uint8_t>(src.px)};
  ASSERT_TRUE(WritePnm(tmp.path("in.ppm"), in));
  for (int s : {3, 5}) {
    const std::string out = tmp.path("im" + std::to_string(s) + ".ppm");
    ASSERT_EQ(RunCommand("convert '" + tmp.path("in.ppm") +
                         "' -filter Cubic -define filter:b=0 -define filter:c=0.75 "
                         "-resize " +
                         std::to_string(s * 100) + "% '" + out + "'"),
              0);
    PnmImage im;
    ASSERT_TRUE(ReadPnm(out, &im));
    ASSERT_EQ(im.width, src.w * s);
    const Block ours = Resampled(src, src.w * s, src.h * s);
    const int shift = (s - 1) / 2, margin = 3 * s;
    int worst = 0;
    for (int y = margin; y < ours.h - margin; y++)
      for (int x = margin; x < ours.w - margin; x++)
        for (int c = 0; c < 3; c++)
          worst = std::max(worst, std::abs(ours.at(x, y, c) - im.row(y + shift)[(x + shift) * 3 + c]));
    EXPECT_LE(worst, 2) << "enlarged " << s << " times";
  }
}

// What a user of zconv gets: a TIFF made by netpbm, scaled by `zconv -resize`
// under wine, is the reference's picture, up and down.
TEST(Resample, ZconvScalesAPictureThroughTheEngine) {
  const std::string why = zconv::WineReady();
  if (!why.empty()) GTEST_SKIP() << why;
  if (!HaveTool("pnmtotiff")) GTEST_SKIP() << "netpbm is missing";
  TempFolder tmp("resample_zconv");
  const Block src = Random(83, 57, 3, 77);
  ASSERT_TRUE(WritePnm(tmp.path("in.ppm"), PnmImage{src.w, src.h, 3, src.px}));
  ASSERT_EQ(RunCommand("pnmtotiff -lzw '" + tmp.path("in.ppm") + "' > '" + tmp.path("in.tif") + "' 2>/dev/null"), 0);
  const std::pair<int, int> sizes[] = {{200, 131}, {31, 20}, {83, 120}};
  std::vector<zconv::Conversion> runs;
  for (auto [w, h] : sizes) {
    const std::string name = "out" + std::to_string(w) + "x" + std::to_string(h);
    runs.push_back({tmp.path(name),
                    {"-resize", std::to_string(w), std::to_string(h), tmp.path("in.tif"), tmp.path(name + ".ppm")}});
  }
  // a size below one pixel is refused with a message, and nothing is written
  runs.push_back({tmp.path("zero"), {"-resize", "0", "5", tmp.path("in.tif"), tmp.path("z.ppm")}});
  ASSERT_TRUE(zconv::RunAll(runs, tmp.dir));
  for (auto [w, h] : sizes) {
    const std::string name = "out" + std::to_string(w) + "x" + std::to_string(h);
    const zconv::Result r = zconv::ResultOf(tmp.path(name));
    ASSERT_EQ(r.rc, 0) << r.err;
    PnmImage got;
    ASSERT_TRUE(ReadPnm(tmp.path(name + ".ppm"), &got));
    Block ours(got.width, got.height, 3);
    ours.px = got.pixels;
    EXPECT_TRUE(SameBlock(ours, Reference(src, w, h, ResampleWeights(75)))) << w << "x" << h;
  }
  EXPECT_NE(zconv::ResultOf(tmp.path("zero")).rc, 0);
  EXPECT_FALSE(zconv::FileExists(tmp.path("z.ppm")));
}
