// The Scitex CT codec: the header's text fields and number format, the row
// layout, resolutions, our files and hand-made ones read by ImageMagick as we
// read them, header faults with the format's own codes, zero and negative
// sizes, the end of the file, and random access.
#include "codecs/sctcodec.h"
#include "tests/native/lineplanar_util.h"
#include "tests/native/pnm_util.h"
#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> EncodeSct(int w, int h, int callerBytes, const std::vector<uint8_t> &pixels, int res = 300) {
  MemoryFile m;
  LinePlanarWriter wr;
  SctWriteParams params;
  params.name = "PICTURE.SCT";
  params.width = w, params.height = h, params.callerBytes = callerBytes;
  params.resolution[0] = params.resolution[1] = res;
  uint64_t size = 0;
  EXPECT_EQ(SctCreateWrite(&wr, m.io(), params, &size), ZE_OK) << CodecErrorText();
  return WriteLinePlanarPicture(&wr, m, w, h, callerBytes, pixels, size);
}

struct Decoded {
  int code = 0;
  SctInfo info;
  std::vector<uint8_t> pixels;  // 5 bytes per pixel, top row first
};

Decoded DecodeSct(const std::vector<uint8_t> &file, int want = 5) {
  Decoded d;
  MemoryFile m;
  m.bytes = file;
  LinePlanarFile f;
  if ((d.code = SctOpenRead(&f, &d.info, m.io(), want)) != 0) return d;
  EXPECT_EQ(f.wantBytes, kSctPixelBytes);
  d.code = ReadLinePlanarRows(&f, d.info.width, d.info.height, kSctPixelBytes, &d.pixels);
  return d;
}

// A header made by hand from the layout: sizes as text fields.
std::vector<uint8_t> Header(int units, int separations, const char *sizes) {
  std::vector<uint8_t> h(kSctHeaderBytes, 0);
  memset(h.data(), ' ', 80);
  memcpy(h.data(), "HAND", 4);
  h[80] = 'C', h[81] = 'T';
  h[1024] = (uint8_t)units;
  h[1025] = (uint8_t)separations;
  h[1027] = 15;
  memcpy(&h[1028], sizes, strlen(sizes));
  return h;
}

std::vector<uint8_t> ShortHeader() {
  std::vector<uint8_t> h = Header(1, 4, "+.20000000E+01+.25000000E+01+00000000002+00000000002");
  h.resize(2000);
  return h;
}

}  // namespace

TEST(SctNumber, FourteenCharacters) {
  struct Case {
    double value;
    const char *text;
  };
  const Case cases[] = {{2.5, "+.25000000E+01"},       {0, "+.00000000E+00"},         {0.01, "+.10000000E-01"},
                        {-3.25, "-.32500000E+01"},     {1234.5678, "+.12345678E+04"}, {0.999999999, "+.10000000E+01"},
                        {2.0 / 300, "+.66666667E-02"}, {1e150, "+.99999999E+99"},     {1e-150, "+.00000000E+00"}};
  for (const Case &c : cases) {
    char out[15];
    FormatScitexNumber(c.value, out);
    EXPECT_STREQ(out, c.text) << c.value;
  }
}

// The header as written: blank-padded name, "CT", units, separations, mask
// and the four size fields; lines padded to even length, rows of 4 lines.
TEST(SctLayout, HeaderAndLines) {
  std::vector<uint8_t> px = {10, 20, 30, 40, 0, 11, 21, 31, 41, 0, 12, 22, 32, 42, 0};  // 3 x 1
  std::vector<uint8_t> f = EncodeSct(3, 1, 5, px);
  ASSERT_EQ(f.size(), 2048u + 16);
  EXPECT_EQ(std::string(f.begin(), f.begin() + 80), std::string("PICTURE.SCT") + std::string(69, ' '));
  EXPECT_EQ(f[80], 'C');
  EXPECT_EQ(f[81], 'T');
  EXPECT_EQ(f[1024], 1);
  EXPECT_EQ(f[1025], 4);
  EXPECT_EQ(f[1026], 0);
  EXPECT_EQ(f[1027], 15);
  EXPECT_EQ(std::string(f.begin() + 1028, f.begin() + 1080), "+.33333333E-02+.10000000E-01+00000000001+00000000003");
  for (int i = 1080; i < 2048; i++) ASSERT_EQ(f[i], 0) << i;
  // Cyan line = 255 - byte 2, magenta 255 - byte 1, yellow 255 - byte 0, black 255 - byte 3, each padded to 4.
  const std::vector<uint8_t> row = {225, 224, 223, 0, 235, 234, 233, 0, 245, 244, 243, 0, 215, 214, 213, 0};
  EXPECT_TRUE(std::equal(row.begin(), row.end(), f.begin() + 2048));
  Decoded d = DecodeSct(f);
  ASSERT_EQ(d.code, ZE_OK);
  EXPECT_EQ(d.pixels, px);
  EXPECT_EQ(d.info.layout.lineBytes, 4u);
  EXPECT_EQ(d.info.layout.rowBytes, 16u);
  EXPECT_EQ(d.info.imageFlags, (uint32_t)(IF_CMYK | IF_TOPFIRST));
  EXPECT_EQ(d.info.bits, 32);
  EXPECT_EQ(d.info.resolution[0], 300);
  EXPECT_EQ(d.info.resolution[1], 300);
}

// Resolution from the physical size by its unit; nothing from a zero,
// negative or unknown one.
TEST(SctHeader, Resolution) {
  struct Case {
    int units;
    const char *sizes;
    int resX, resY;
  };
  const Case cases[] = {
      {0, "+.12700000E+03+.25400000E+03+00000000500+00000001000", 100, 100},  // millimetres
      {1, "+.20000000E+01+.25000000E+01+00000000300+00000000450", 180, 150},
      {1, "+.00000000E+00+.50000000E+01+00000000300+00000000450", 90, 0},
      {1, "-.20000000E+01+.25000000E+01+00000000300+00000000450", 180, 0},
      {7, "+.20000000E+01+.25000000E+01+00000000300+00000000450", 0, 0},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> f = Header(c.units, 4, c.sizes);
    MemoryFile m;
    m.bytes = f;
    CodecReader in;
    in.init(m.io());
    SctInfo info;
    ASSERT_EQ(SctReadHeader(in, &info), ZE_OK) << c.sizes << ": " << CodecErrorText();
    EXPECT_EQ(info.resolution[0], c.resX) << c.sizes;
    EXPECT_EQ(info.resolution[1], c.resY) << c.sizes;
  }
}

// Header faults: not a CT file, other separation counts, unreadable, zero or
// negative sizes (which must never reach a division) are refused with -5; a
// short header is the end of the file.
TEST(SctHeader, FaultsAreRefused) {
  struct Case {
    const char *what;
    std::vector<uint8_t> file;
    int code;
  };
  std::vector<uint8_t> noCt = Header(1, 4, "+.20000000E+01+.25000000E+01+00000000002+00000000002");
  noCt[80] = 'L', noCt[81] = 'W';
  const Case cases[] = {
      {"line work", noCt, ZE_UNSUPPORTED},
      {"one separation", Header(1, 1, "+.20000000E+01+.25000000E+01+00000000002+00000000002"), ZE_UNSUPPORTED},
      {"zero width", Header(1, 4, "+.20000000E+01+.25000000E+01+00000000002+00000000000"), ZE_UNSUPPORTED},
      {"zero height", Header(1, 4, "+.20000000E+01+.25000000E+01+00000000000+00000000002"), ZE_UNSUPPORTED},
      {"negative width", Header(1, 4, "+.20000000E+01+.25000000E+01+00000000002-00000000005"), ZE_UNSUPPORTED},
      {"width too large", Header(1, 4, "+.20000000E+01+.25000000E+01+00000000002+00000040000"), ZE_UNSUPPORTED},
      {"no digits", Header(1, 4, "+.20000000E+01+.25000000E+01+0000000000x+abcdefghijk"), ZE_UNSUPPORTED},
      {"blank fields", Header(1, 4, ""), ZE_UNSUPPORTED},
      {"no rows", Header(1, 4, "+.20000000E+01+.25000000E+01+00000000002+00000000002"), ZE_EOF},
      {"short header", ShortHeader(), ZE_EOF},
      {"empty", {}, ZE_EOF},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> f = c.file;
    if (c.code == ZE_EOF && f.size() == kSctHeaderBytes) {
      // A header without the rows it announces.
    } else if (f.size() == kSctHeaderBytes) {
      f.resize(f.size() + 64, 0);
    }
    CodecClearError();
    EXPECT_EQ(DecodeSct(f).code, c.code) << c.what;
    EXPECT_STRNE(CodecErrorText(), "") << c.what;
  }
  MemoryFile m;
  LinePlanarFile lp;
  SctInfo info;
  m.bytes = EncodeSct(2, 2, 5, Noise(20, 1));
  EXPECT_EQ(SctOpenRead(&lp, &info, m.io(), 6), ZE_UNSUPPORTED);
  LinePlanarWriter w;
  SctWriteParams bad;
  bad.width = 0, bad.height = 3;
  EXPECT_EQ(SctCreateWrite(&w, m.io(), bad, nullptr), ZE_UNSUPPORTED);
  bad.width = 3, bad.callerBytes = 3;
  EXPECT_EQ(SctCreateWrite(&w, m.io(), bad, nullptr), ZE_UNSUPPORTED);
}

// Round trips at odd sizes from 4- and 5-byte pixels; the fifth byte reads 0.
// An odd width may lack its very last padding byte; an even one may not.
TEST(SctRoundTrip, SizesAndTheEndOfTheFile) {
  const int sizes[][2] = {{1, 1}, {7, 5}, {33, 17}, {256, 3}};
  for (int caller : {4, 5})
    for (auto &s : sizes) {
      const int w = s[0], h = s[1];
      std::vector<uint8_t> src = Noise((size_t)w * h * caller, (uint32_t)(w + caller));
      std::vector<uint8_t> f = EncodeSct(w, h, caller, src);
      std::vector<uint8_t> want((size_t)w * h * 5);
      CodecConvertPixels(src.data(), caller, want.data(), 5, (size_t)w * h);
      for (size_t i = 4; i < want.size(); i += 5) want[i] = 0;  // the file keeps no fifth byte
      for (int wantBytes : {0, 4, 5}) {
        Decoded d = DecodeSct(f, wantBytes);
        ASSERT_EQ(d.code, ZE_OK) << CodecErrorText();
        EXPECT_EQ(d.pixels, want) << w << "x" << h;
      }
      std::vector<uint8_t> less1(f.begin(), f.end() - 1), less2(f.begin(), f.end() - 2);
      Decoded d1 = DecodeSct(less1);
      EXPECT_EQ(d1.code, w % 2 ? ZE_OK : ZE_EOF) << w;
      if (w % 2) EXPECT_EQ(d1.pixels, want);
      EXPECT_EQ(DecodeSct(less2).code, ZE_EOF);
    }
}

// ImageMagick reads our files with the inks we meant, and reads hand-made
// files with the same inks our reader gives: the pixel holds yellow,
// magenta, cyan and black, and the file keeps 255 less each.
TEST(SctImageMagick, ReadsOurFilesAsWeDo) {
  if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  TempFolder dir("zadiri-sct");
  const int sizes[][2] = {{1, 1}, {7, 5}, {33, 17}, {257, 3}};
  std::vector<std::string> commands;
  std::vector<std::vector<uint8_t>> inks;
  int n = 0;
  for (auto &s : sizes) {
    const int w = s[0], h = s[1];
    std::vector<uint8_t> src = Noise((size_t)w * h * 5, (uint32_t)(90 + n));
    std::vector<uint8_t> f = EncodeSct(w, h, 5, src, 150 + n);
    std::string base = dir.path("s" + std::to_string(n++));
    ASSERT_TRUE(WriteFileBytes(base + ".sct", f));
    // The name field may begin like another format's magic ("PICT"), so the format is named.
    commands.push_back("convert SCT:" + base + ".sct -depth 8 CMYK:" + base +
                       ".raw && identify -format '%x %y' SCT:" + base + ".sct > " + base + ".res");
    std::vector<uint8_t> cmyk;
    for (size_t i = 0; i < (size_t)w * h; i++)
      cmyk.insert(cmyk.end(), {src[5 * i + 2], src[5 * i + 1], src[5 * i], src[5 * i + 3]});
    inks.push_back(cmyk);
  }
  // A hand-made file with an odd width, in millimetres.
  {
    std::vector<uint8_t> f = Header(0, 4, "+.12700000E+02+.12700000E+02+00000000004+00000000005");
    std::vector<uint8_t> rows = Noise(4 * 4 * 6, 77);
    f.insert(f.end(), rows.begin(), rows.end());
    Decoded d = DecodeSct(f);
    ASSERT_EQ(d.code, ZE_OK) << CodecErrorText();
    EXPECT_EQ(d.info.resolution[0], 10);  // 5 pixels over half an inch
    EXPECT_EQ(d.info.resolution[1], 8);
    std::string base = dir.path("s" + std::to_string(n++));
    ASSERT_TRUE(WriteFileBytes(base + ".sct", f));
    commands.push_back("convert SCT:" + base + ".sct -depth 8 CMYK:" + base + ".raw");
    std::vector<uint8_t> cmyk;
    for (size_t i = 0; i < 20; i++)
      cmyk.insert(cmyk.end(), {d.pixels[5 * i + 2], d.pixels[5 * i + 1], d.pixels[5 * i], d.pixels[5 * i + 3]});
    inks.push_back(cmyk);
  }
  ASSERT_TRUE(RunCommandsParallel(commands, dir.dir));
  for (size_t i = 0; i < inks.size(); i++) {
    std::vector<uint8_t> raw;
    ASSERT_TRUE(ReadFileBytes(dir.path("s" + std::to_string(i) + ".raw"), &raw));
    EXPECT_EQ(raw, inks[i]) << i;
    if (i < 4) {
      std::vector<uint8_t> res;
      ASSERT_TRUE(ReadFileBytes(dir.path("s" + std::to_string(i) + ".res"), &res));
      double x = 0, y = 0;
      ASSERT_EQ(sscanf(std::string(res.begin(), res.end()).c_str(), "%lf %lf", &x, &y), 2);
      EXPECT_NEAR(x, 150.0 + i, 0.001);  // the physical size keeps eight digits
      EXPECT_NEAR(y, 150.0 + i, 0.001);
    }
  }
}

// Random access through the same engine as "DRAS A": spans against the rows
// read in sequence, and in-place writes read back.
TEST(SctRandomAccess, SpansAndInPlaceWrites) {
  const int w = 19, h = 6;
  std::vector<uint8_t> src = Noise((size_t)w * h * 5, 3);
  for (size_t i = 4; i < src.size(); i += 5) src[i] = 0;
  MemoryFile m;
  m.bytes = EncodeSct(w, h, 5, src);
  LinePlanarFile f;
  SctInfo info;
  ASSERT_EQ(SctOpenRead(&f, &info, m.io(), 5), ZE_OK);
  for (int row = 0; row < h; row++)
    for (auto span : {std::pair<int, int>{0, w - 1}, {3, 5}, {w - 1, w - 1}, {2, 16}}) {
      std::vector<uint8_t> out((size_t)(span.second - span.first + 1) * 5);
      ASSERT_EQ(LinePlanarReadRows(&f, out.data(), span.first, span.second, row), ZE_OK);
      EXPECT_TRUE(std::equal(out.begin(), out.end(), src.begin() + ((size_t)(h - 1 - row) * w + span.first) * 5));
    }
  std::vector<uint8_t> patch = {1, 2, 3, 4, 0, 5, 6, 7, 8, 0};
  ASSERT_EQ(LinePlanarWriteRows(&f, patch.data(), 17, 18, 0), ZE_OK);
  std::vector<uint8_t> back(10);
  ASSERT_EQ(LinePlanarReadRows(&f, back.data(), 17, 18, 0), ZE_OK);
  EXPECT_EQ(back, patch);
  ASSERT_EQ(LinePlanarWriteRows(&f, nullptr, 0, 0, 0), ZE_OK);
  Decoded d = DecodeSct(m.bytes);
  ASSERT_EQ(d.code, ZE_OK);
  EXPECT_TRUE(std::equal(patch.begin(), patch.end(), d.pixels.begin() + ((size_t)(h - 1) * w + 17) * 5));
}
