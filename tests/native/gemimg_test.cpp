// The library's GEM raster reader: pbmtogem files (solid runs, patterns, bit
// strings, replicated lines) read as gemtopnm reads them; cut and damaged
// files, and hand-made lines with every kind of run.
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
  const uint8_t lines[] = {0, 0, 0xff, 2, 0, 3, 0xa5,  // lines 1-2: A5 A5 A5
                           0x81, 0x80, 2, 0x0f, 0xf0,  // line 3: FF 0F F0
                           0x7f,                       // line 4: 127 white bytes, clamped to 3
                           0, 0, 0xff, 9, 0x83};       // line 5 (and beyond): FF FF FF
  f.insert(f.end(), lines, lines + sizeof lines);
  LibDecoded d = LibDecode(kLibGemImg, f);
  ASSERT_EQ(d.code, 0) << CodecErrorText();
  ASSERT_EQ(d.fault, "");
  const uint8_t want[5][3] = {{0xa5, 0xa5, 0xa5}, {0xa5, 0xa5, 0xa5}, {0xff, 0x0f, 0xf0}, {0, 0, 0}, {0xff, 0xff, 0xff}};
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
  } cases[] = {{"four planes", Header(4, 1, 8, 1), ZE_UNSUPPORTED},
               {"pattern of 9 bytes", Header(1, 9, 8, 1), ZE_UNSUPPORTED},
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

}  // namespace
