// The library's GEM raster reader: pbmtogem files (solid runs, patterns, bit
// strings, replicated lines) read as gemtopnm reads them; four colour planes;
// cut and damaged files, and hand-made lines with every kind of run.
#include "tests/native/bitmap_util.h"
#include "tests/native/libcodec_harness.h"

namespace {

TEST(GemImg, ToolFilesReadAsTheToolsReadThem) {
  ASSERT_TRUE(HaveTools({"pbmtogem", "gemtopnm"}));
  TempFolder dir("gem");
  const int sizes[][2] = {{13, 7}, {1, 1}, {301, 45}, {640, 400}, {16, 3}};
  int seed = 0;
  for (auto &s : sizes)
    for (bool structured : {false, true}) {
      seed++;
      std::string name = std::to_string(s[0]) + "x" + std::to_string(s[1]) + (structured ? " structured" : " noise");
      PnmImage src = structured ? StructuredBitmap(s[0], s[1], seed) : MakeTestImage(s[0], s[1], 1, 2, seed);
      std::string in = dir.path("in.pbm"), out = dir.path("f" + std::to_string(seed) + ".img");
      ASSERT_TRUE(WritePnm(in, src, true));
      ASSERT_EQ(RunCommand("pbmtogem " + in + " > " + out + " 2>/dev/null"), 0) << name;
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(ReadFileBytes(out, &bytes));
      EXPECT_TRUE(kLibGemImg.probe(bytes.data(), bytes.size(), (int64_t)bytes.size())) << name;
      LibDecoded d = LibDecode(kLibGemImg, bytes);
      ASSERT_EQ(d.code, 0) << name << ": " << CodecErrorText();
      ASSERT_EQ(d.fault, "") << name;
      PnmImage netpbm;
      ASSERT_TRUE(ToolRead("gemtopnm %s", out, &netpbm)) << name;
      EXPECT_EQ(Difference(d.image, ToRgb(netpbm)), "") << name << " against gemtopnm";
      if (s[0] == 13 || s[0] == 301) ExpectTruncationsFail(kLibGemImg, bytes, bytes.size(), name);
    }
}

std::vector<uint8_t> Header(uint16_t planes, uint16_t patternLength, uint16_t w, uint16_t h) {
  const uint16_t words[8] = {1, 8, planes, patternLength, 85, 85, w, h};
  std::vector<uint8_t> b;
  for (uint16_t v : words) b.push_back((uint8_t)(v >> 8)), b.push_back((uint8_t)v);
  return b;
}

TEST(GemImg, EveryKindOfRunAndDamage) {
  // 24 pixels wide (3 bytes a line), 5 lines: a replicated line of a pattern
  // run (two lines), a solid black run then a bit string, a solid run that
  // overruns its line (clamped), and a replication that passes the last row.
  std::vector<uint8_t> f = Header(1, 1, 24, 5);
  const uint8_t lines[] = {0,    0,    0xff, 2,    0,    3, 0xa5,  // lines 1-2: A5 A5 A5
                           0x81, 0x80, 2,    0x0f, 0xf0,           // line 3: FF 0F F0
                           0x7f,                                   // line 4: 127 white bytes, clamped to 3
                           0,    0,    0xff, 9,    0x83};          // line 5 (and beyond): FF FF FF
  f.insert(f.end(), lines, lines + sizeof lines);
  LibDecoded d = LibDecode(kLibGemImg, f);
  ASSERT_EQ(d.code, 0) << CodecErrorText();
  ASSERT_EQ(d.fault, "");
  const uint8_t want[5][3] = {
      {0xa5, 0xa5, 0xa5}, {0xa5, 0xa5, 0xa5}, {0xff, 0x0f, 0xf0}, {0, 0, 0}, {0xff, 0xff, 0xff}};
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 24; x++) {
      const bool black = want[y][x / 8] >> (7 - x % 8) & 1;
      EXPECT_EQ(d.image.row(y)[3 * x], black ? 0 : 255) << x << "," << y;
    }
  EXPECT_EQ(d.info.xDpi, 299);  // 85 microns a pixel
  const struct {
    const char *name;
    std::vector<uint8_t> file;
    int code;
  } cases[] = {{"pattern of 9 bytes", Header(1, 9, 8, 1), ZE_UNSUPPORTED},
               {"zero width", Header(1, 1, 0, 1), ZE_UNSUPPORTED},
               {"no lines", Header(1, 1, 8, 1), ZE_EOF}};
  for (auto &c : cases) {
    LibDecoded e = LibDecode(kLibGemImg, c.file);
    EXPECT_EQ(e.code, c.code) << c.name << ": " << CodecErrorText();
  }
  // Replication inside a line is corrupt.
  std::vector<uint8_t> g = Header(1, 1, 16, 1);
  for (uint8_t b : {0x81, 0, 0, 0xff, 2, 0x81}) g.push_back(b);
  EXPECT_EQ(LibDecode(kLibGemImg, g).code, ZE_EOF);
}

// Four planes of the 16 standard colours, as gemtopnm reads them: every
// pixel value, in literal strings, bit runs and a replicated line; and an
// XIMG palette for two planes.
TEST(GemImg, ColourPlanes) {
  ASSERT_TRUE(HaveTools({"gemtopnm"}));
  TempFolder dir("gem");
  std::vector<uint8_t> f = Header(4, 1, 16, 4);
  auto plane = [&](int p, int shift) {
    unsigned bits = 0;
    for (int x = 0; x < 16; x++)
      if (((x + shift) % 16 >> p) & 1) bits |= 1u << (15 - x);
    f.push_back(0x80), f.push_back(2), f.push_back((uint8_t)(bits >> 8)), f.push_back((uint8_t)bits);
  };
  for (int p = 0; p < 4; p++) plane(p, 0);
  f.push_back(0), f.push_back(0), f.push_back(0xff), f.push_back(2);  // the next line twice
  for (int p = 0; p < 4; p++) plane(p, 5);
  for (int p = 0; p < 4; p++) f.push_back(p % 2 ? 0x82 : 0x02);  // solid: planes 1 and 3 set: value 10
  ASSERT_TRUE(WriteFileBytes(dir.path("c.img"), f));
  LibDecoded d = LibDecode(kLibGemImg, f);
  ASSERT_EQ(d.code, 0) << CodecErrorText();
  ASSERT_EQ(d.fault, "");
  EXPECT_EQ(d.info.fileBits, 4);
  PnmImage netpbm;
  ASSERT_TRUE(ToolRead("gemtopnm %s | pamdepth 255", dir.path("c.img"), &netpbm));
  EXPECT_EQ(Difference(d.image, ToRgb(netpbm)), "") << "against gemtopnm";

  // Two planes with an XIMG palette: per-mille values.
  std::vector<uint8_t> x;
  const uint16_t words[] = {1, 23, 2, 1, 85, 85, 4, 1};
  for (uint16_t v : words) x.push_back((uint8_t)(v >> 8)), x.push_back((uint8_t)v);
  x.insert(x.end(), {'X', 'I', 'M', 'G', 0, 0});
  const uint16_t pal[12] = {1000, 1000, 1000, 1000, 0, 0, 0, 500, 0, 0, 0, 1};
  for (uint16_t v : pal) x.push_back((uint8_t)(v >> 8)), x.push_back((uint8_t)v);
  x.insert(x.end(), {0x80, 1, 0x50, 0x80, 1, 0x30});  // values 0 1 2 3 in the high nibble
  LibDecoded g = LibDecode(kLibGemImg, x);
  ASSERT_EQ(g.code, 0) << CodecErrorText();
  const uint8_t want[4][3] = {{255, 255, 255}, {255, 0, 0}, {0, 128, 0}, {0, 0, 0}};  // 500 per mille: 127.5
  for (int i = 0; i < 4; i++) EXPECT_EQ(0, memcmp(&g.image.pixels[(size_t)i * 3], want[i], 3)) << i;
  // Two planes and no palette.
  std::vector<uint8_t> none = Header(2, 1, 8, 1);
  none.insert(none.end(), {0x80, 1, 0, 0x80, 1, 0});
  EXPECT_EQ(LibDecode(kLibGemImg, none).code, ZE_UNSUPPORTED);
}

}  // namespace
