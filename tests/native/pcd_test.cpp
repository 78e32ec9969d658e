// Photo CD image packs: packs written by ImageMagick read at each base
// resolution and compared with ImageMagick's own decode; the resolutions a
// cut pack still holds; the tone curve and the adjustments against the
// published PhotoYCC formulas; the image-format library's codec 39.
#include "codecs/library/libcore.h"
#include "codecs/photocd/pcdcodec.h"
#include "tests/native/pnm_util.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>

namespace {

// A smooth picture of many colours (ImageMagick's decode interpolates the
// half-size chroma as we do only where colours change slowly).
PnmImage Smooth(int w, int h) {
  PnmImage p;
  p.width = w, p.height = h, p.channels = 3;
  p.pixels.resize((size_t)w * h * 3);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint8_t *s = p.row(y) + x * 3;
      // Dividing by w - 1 makes the last column exactly 255: at width 768, x = 767 gives 767 * 255
      // / 767. The width and height must therefore be greater than 1.
      s[0] = (uint8_t)(x * 255 / (w - 1));
      s[1] = (uint8_t)(y * 255 / (h - 1));
      // The wave stays within 28..228, so blue is never clipped and keeps changing slowly.
      s[2] = (uint8_t)(128 + 100 * std::sin(x / 60.0) * std::cos(y / 45.0));
    }
  return p;
}

// Writes binary PPM with the pixel bytes appended as they are held, so the image must have three
// channels and no padding between rows.
bool WritePpm(const std::string &path, const PnmImage &p) {
  std::string head = "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
  std::vector<uint8_t> b(head.begin(), head.end());
  b.insert(b.end(), p.pixels.begin(), p.pixels.end());
  return WriteFileBytes(path, b);
}

// What one read delivered. Set w before reading: Collect takes the length of each row from it, as
// the callback is told only the row number and its bytes.
struct Collected {
  int w;
  std::vector<uint8_t> ycc;  // top row first
  std::vector<int> rows;
};

int Collect(void *ctx, int32_t y, const uint8_t *row) {
  Collected *c = (Collected *)ctx;
  c->rows.push_back(y);
  c->ycc.insert(c->ycc.end(), row, row + (size_t)c->w * 3);
  return 0;
}

MemoryFile Load(const std::string &path) {
  MemoryFile m;
  ReadFileBytes(path, &m.bytes);
  return m;
}

// The pack is made once and shared by the fixture's tests. Without ImageMagick's convert tool, dir
// stays null, and each test takes that as its sign to skip.
class PcdPack : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!HaveTool("convert")) return;
    dir = new TempFolder("pcdtest");
    // 768 by 512 is the Base size, so the pack's largest picture has the dimensions of the source.
    ASSERT_TRUE(WritePpm(dir->path("in.ppm"), Smooth(768, 512)));
    ASSERT_EQ(RunCommand("convert " + dir->path("in.ppm") + " PCD:" + dir->path("x.pcd")), 0);
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  static TempFolder *dir;
};
TempFolder *PcdPack::dir = nullptr;

TEST_F(PcdPack, EachBaseResolutionMatchesImageMagicksDecode) {
  if (!dir) GTEST_SKIP() << "no ImageMagick";
  MemoryFile m = Load(dir->path("x.pcd"));
  uint32_t mask = 0;
  ASSERT_EQ(PcdProbe(m.io(), &mask), ZE_OK);
  // Bit n of the mask stands for resolution code n: 0xE is bits 1, 2 and 3.
  EXPECT_EQ(mask, 0xEu);  // Base/16, Base/4 and Base; never the coded ones
  PcdRender plain;
  PcdDefaultRender(&plain);
  // ImageMagick names the resolutions by scene: 1 Base/16, 2 Base/4, 3 Base.
  for (int code : {PCD_BASE16, PCD_BASE4, PCD_BASE}) {
    SCOPED_TRACE(code);
    int32_t w = 0, h = 0;
    ASSERT_TRUE(PcdResolutionSize(code, &w, &h));
    std::string ppm;
    // The single quotes keep a shell from taking the bracketed scene number as a file name
    // pattern.
    ASSERT_TRUE(RunCapture("convert '" + dir->path("x.pcd") + "[" + std::to_string(code) + "]' ppm:-", &ppm));
    PnmImage ref;
    ASSERT_TRUE(ParsePnm(std::vector<uint8_t>(ppm.begin(), ppm.end()), &ref));
    ASSERT_EQ(ref.width, w);
    ASSERT_EQ(ref.height, h);
    Collected c{w, {}, {}};
    // The probe and the earlier rounds share this memory file, so its position goes back to the
    // start before each read.
    m.pos = 0;
    ASSERT_EQ(PcdReadYcc(m.io(), code, 0, h, Collect, &c), ZE_OK);
    ASSERT_EQ((int)c.rows.size(), h);
    std::vector<uint8_t> rgb((size_t)w * h * 3);
    PcdYccToColour(c.ycc.data(), rgb.data(), 3, (size_t)w * h, &plain);
    int worst = 0;
    for (size_t i = 0; i < rgb.size(); i++) worst = std::max(worst, std::abs(rgb[i] - ref.pixels[i]));
    printf("resolution %d (%dx%d): largest difference from ImageMagick %d\n", code, w, h, worst);
    // The two decoders may round and interpolate chroma differently, so a channel may be off by up
    // to 3 levels.
    EXPECT_LE(worst, 3);
  }
}

TEST_F(PcdPack, RowsOfABandAndCutPacks) {
  if (!dir) GTEST_SKIP() << "no ImageMagick";
  MemoryFile whole = Load(dir->path("x.pcd"));
  Collected all{384, {}, {}}, band{384, {}, {}};
  ASSERT_EQ(PcdReadYcc(whole.io(), PCD_BASE4, 0, 256, Collect, &all), ZE_OK);
  whole.pos = 0;
  // A band past the end is cut to the picture.
  ASSERT_EQ(PcdReadYcc(whole.io(), PCD_BASE4, 250, 300, Collect, &band), ZE_OK);
  ASSERT_EQ(band.rows, (std::vector<int>{250, 251, 252, 253, 254, 255}));
  // Row 250 starts at byte 250 * 384 * 3 = 288000 of the full read. A band must give the same
  // bytes as the whole picture, even where its first row has neighbours outside the band.
  EXPECT_TRUE(std::equal(band.ycc.begin(), band.ycc.end(), all.ycc.begin() + 250 * 384 * 3));
  // Cut packs hold the resolutions whose bytes are all there.
  struct Case {
    size_t size;
    // The sizes sit on the limits: 0xB000 bytes still hold Base/16 and one byte less holds
    // nothing; 0xC0000 still hold Base and one byte less leaves the two smaller ones.
    uint32_t mask;
  } cases[] = {{0xB000, 0x2}, {0xAFFF, 0}, {0x2F800, 0x6}, {0xC0000, 0xE}, {0xBFFFF, 0x6}};
  for (const Case &k : cases) {
    MemoryFile cut;
    cut.bytes.assign(whole.bytes.begin(), whole.bytes.begin() + (ptrdiff_t)k.size);
    // The odd start value shows that the probe writes the mask even when the answer is 0.
    uint32_t mask = 1234;
    // A pack cut too short for any resolution is still recognised as a pack: the status is ZE_OK
    // and only the mask is empty.
    EXPECT_EQ(PcdProbe(cut.io(), &mask), ZE_OK) << k.size;
    EXPECT_EQ(mask, k.mask) << k.size;
    Collected c{768, {}, {}};
    cut.pos = 0;
    // Bit 8 is code 3, Base, so only the 0xC0000 cut can be read here.
    EXPECT_EQ(PcdReadYcc(cut.io(), PCD_BASE, 0, 512, Collect, &c), k.mask & 8 ? ZE_OK : ZE_UNSUPPORTED);
  }
  // These codes are refused even though the pack is whole.
  for (int code : {0, 4, 5, 6, 7}) {
    whole.pos = 0;
    Collected c{768, {}, {}};
    EXPECT_EQ(PcdReadYcc(whole.io(), code, 0, 10, Collect, &c), ZE_UNSUPPORTED) << code;
  }
}

TEST(PcdCodec, NotAPackIsRefused) {
  for (size_t n : {0, 100, 2054, 5000}) {
    MemoryFile m;
    m.bytes.assign(n, 'P');
    uint32_t mask = 7;
    EXPECT_EQ(PcdProbe(m.io(), &mask), ZE_UNSUPPORTED);
    // A refusal also clears the mask, here from 7 to 0.
    EXPECT_EQ(mask, 0u);
  }
}

// The published PhotoYCC to RGB levels (0..360 scale) of one triple.
void Levels(const uint8_t *t, double sat, double out[3]) {
  // Saturation scales the chroma terms only. With neutral chroma, as in (100, 156, 137), both
  // vanish and all three levels are 135.84.
  const double y = 1.3584 * t[0], c1 = 2.2179 * (t[1] - 156) * sat, c2 = 1.8215 * (t[2] - 137) * sat;
  out[0] = y + c2, out[1] = y - 0.194 * c1 - 0.509 * c2, out[2] = y + c1;
}

TEST(PcdCodec, CurveAndAdjustmentsFollowTheFormulas) {
  std::vector<uint8_t> ycc;
  for (int y = 0; y < 256; y += 15)
    for (int c1 = 60; c1 < 256; c1 += 45)
      for (int c2 = 40; c2 < 256; c2 += 45) ycc.insert(ycc.end(), {(uint8_t)y, (uint8_t)c1, (uint8_t)c2});
  const size_t n = ycc.size() / 3;
  PcdRender r;
  PcdDefaultRender(&r);
  r.hasCurve = 1;
  // A falling curve cannot be mistaken for a plain rising one: level 0 gives 255, level 180 gives
  // 255 - 127 = 128 and level 360 gives 0.
  for (int i = 0; i < kPcdCurveSize; i++) r.curve[i] = (uint8_t)(255 - i * 255 / 360);
  // Saturation 64 means a factor of (256 + 64) / 256 = 1.25. Red gets 10 - 20 = -10 in all, green
  // and blue get 10.
  r.brightness = 10, r.red = -20, r.saturation = 64, r.showGamut = 0;
  std::vector<uint8_t> bgra(n * 4);
  PcdYccToColour(ycc.data(), bgra.data(), 4, n, &r);
  for (size_t i = 0; i < n; i++) {
    double l[3];
    Levels(&ycc[i * 3], (256 + 64) / 256.0, l);
    const int add[3] = {10 - 20, 10, 10};
    for (int c = 0; c < 3; c++) {
      // The order matters: round, clamp to 0..360, look up the curve, add the adjustment, clamp to
      // 0..255. A level of 400 becomes 360, the curve gives 0, and the result is 0 for red but 10
      // for green and blue.
      const int at = std::min(360, std::max(0, (int)std::lround(l[c])));
      const int want = std::min(255, std::max(0, 255 - at * 255 / 360 + add[c]));
      // The output is in blue, green, red order, so channel 0, red, is at offset 2.
      ASSERT_EQ(bgra[i * 4 + 2 - c], want) << i << " channel " << c;
    }
    ASSERT_EQ(bgra[i * 4 + 3], 255);
  }
  // Out-of-gamut pixels show black when asked.
  r.showGamut = 1;
  PcdYccToColour(ycc.data(), bgra.data(), 4, n, &r);
  int black = 0;
  for (size_t i = 0; i < n; i++) {
    double l[3];
    Levels(&ycc[i * 3], (256 + 64) / 256.0, l);
    bool outside = false;
    // The test is on the rounded level before clamping: 360.4 is still inside, 360.6 is outside.
    for (double v : l) outside |= std::lround(v) < 0 || std::lround(v) > 360;
    if (outside) {
      black++;
      // The adjustments alone could not give this black, as brightness keeps green and blue at 10
      // or more.
      EXPECT_EQ(bgra[i * 4] | bgra[i * 4 + 1] | bgra[i * 4 + 2], 0) << i;
    }
  }
  // Makes sure the sampled triples did include some out of gamut, or the check above would prove
  // nothing.
  EXPECT_GT(black, 0);
}

struct Sunk {
  LibImageInfo info{};
  int rows = 0;
};

TEST_F(PcdPack, LibraryCodecPicksTheResolutionAsked) {
  if (!dir) GTEST_SKIP() << "no ImageMagick";
  MemoryFile m = Load(dir->path("x.pcd"));
  EXPECT_TRUE(kLibPcd.probe(m.bytes.data(), 4096, (int64_t)m.bytes.size()));
  EXPECT_EQ(kLibPcd.code, 39);
  struct Case {
    // The smallest resolution covering both limits is chosen: 193 is one more than 192, so it
    // takes 384 by 256 although a height of 10 would fit the smaller one. Limits of 0, or beyond
    // Base, give Base.
    int32_t maxW, maxH, w, h;
  } cases[] = {
      {0, 0, 768, 512}, {100, 100, 192, 128}, {193, 10, 384, 256}, {400, 10, 768, 512}, {5000, 5000, 768, 512}};
  for (const Case &k : cases) {
    Sunk s;
    LibImageSink sink{&s,
                      [](void *c, const LibImageInfo *i) {
                        ((Sunk *)c)->info = *i;
                        return 0;
                      },
                      [](void *c, int32_t, const uint8_t *) {
                        ((Sunk *)c)->rows++;
                        return 0;
                      }};
    LibReadOptions opt{0, k.maxW, k.maxH, 0};
    m.pos = 0;
    ASSERT_EQ(kLibPcd.read(m.io(), &opt, &sink), ZE_OK);
    EXPECT_EQ(s.info.width, k.w);
    EXPECT_EQ(s.info.height, k.h);
    EXPECT_EQ(s.info.form, LPF_RGB);
    EXPECT_EQ(s.rows, k.h);
  }
}

// The library's own entry, which finds the codec by the file's content and
// takes the page as the resolution index the user chose; the resolutions
// this reader does not decode are refused.
TEST_F(PcdPack, LibraryReadsThePackAtTheResolutionIndexGivenAsPage) {
  if (!dir) GTEST_SKIP() << "no ImageMagick";
  MemoryFile m = Load(dir->path("x.pcd"));
  struct Case {
    // Pages count down from the largest, the reverse of the codes: page 0 is Base (code 3) and
    // page 2 is Base/16 (code 1).
    int32_t page, w, h;
    bool read;
  } cases[] = {{0, 768, 512, true}, {1, 384, 256, true}, {2, 192, 128, true}, {3, 0, 0, false}, {5, 0, 0, false}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.page);
    struct Got {
      int32_t w = 0, h = 0, rows = 0;
    } got;
    LibReadCallbacks cb{&got,
                        [](void *c, const ImportLibHeader *h) {
                          ((Got *)c)->w = h->width, ((Got *)c)->h = h->height;
                          return 0;
                        },
                        [](void *c, const uint8_t *, int32_t, int32_t) {
                          ((Got *)c)->rows++;
                          return 0;
                        }};
    m.pos = 0;
    const int32_t status = LibReadFile(m.io(), k.page, cb);
    if (!k.read) {
      // Any nonzero status counts as a refusal; the exact error is left open.
      EXPECT_NE(status, 0);
      continue;
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(got.w, k.w);
    EXPECT_EQ(got.h, k.h);
    EXPECT_EQ(got.rows, k.h);
  }
}

}  // namespace
