// The library's PICT reader: ppmtopict (indexed pixel maps) and ImageMagick
// (direct 32-bit, palette and bitmap) files read as ImageMagick reads them
// (netpbm's picttoppm is not in Debian); pictures without the 512-byte file
// header; cut and damaged files, and opcodes walked before the bitmap.
#include "tests/native/libcodec_harness.h"

namespace {

TEST(Pict, ToolFilesReadAsImageMagickReadsThem) {
  ASSERT_TRUE(HaveTools({"ppmtopict", "convert"}));
  TempFolder dir("pict");
  struct Fixture {
    const char *make;
    int channels, colors;
  };
  const Fixture fixtures[] = {{"ppmtopict %s", 3, 2},
                              {"ppmtopict %s", 3, 14},
                              {"ppmtopict %s", 3, 200},
                              {"ppmtopict %s", 1, 0},
                              {"convert %s pict:-", 3, 0},
                              {"convert %s -type palette pict:-", 3, 30},
                              {"convert %s -type bilevel pict:-", 1, 2},
                              {"convert %s pict:-", 1, 0}};
  const int sizes[][2] = {{13, 7}, {8, 1}, {300, 40}, {61, 33}};  // ppmtopict takes 8 pixels wide or more
  int seed = 0;
  for (const Fixture &f : fixtures)
    for (auto &s : sizes) {
      seed++;
      std::string name = std::string(f.make) + " " + std::to_string(f.colors) + " " + std::to_string(s[0]) + "x" +
                         std::to_string(s[1]);
      std::string in = dir.path("in.ppm"), out = dir.path("f" + std::to_string(seed) + ".pct");
      ASSERT_TRUE(WritePnm(in, ToRgb(MakeTestImage(s[0], s[1], f.channels, f.colors, seed))));
      std::string cmd = f.make;
      cmd.replace(cmd.find("%s"), 2, in);
      ASSERT_EQ(RunCommand(cmd + " > " + out + " 2>/dev/null"), 0) << name;
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(ReadFileBytes(out, &bytes));
      EXPECT_TRUE(kLibPict.probe(bytes.data(), bytes.size(), (int64_t)bytes.size())) << name;
      LibDecoded d = LibDecode(kLibPict, bytes);
      ASSERT_EQ(d.code, 0) << name << ": " << CodecErrorText();
      ASSERT_EQ(d.fault, "") << name;
      PnmImage magick;
      ASSERT_TRUE(MagickReadRgb("pict:", out, &magick)) << name;
      EXPECT_EQ(Difference(d.image, magick), "") << name << " against ImageMagick";
      // Without the file header, as pictures come from resources.
      std::vector<uint8_t> bare(bytes.begin() + 512, bytes.end());
      LibDecoded b = LibDecode(kLibPict, bare);
      ASSERT_EQ(b.code, 0) << name << " without the file header: " << CodecErrorText();
      EXPECT_EQ(Difference(b.image, d.image), "") << name << " without the file header";
      if (s[0] == 13 || s[0] == 300) ExpectTruncationsFail(kLibPict, bytes, bytes.size() - 3, name);  // less EndPic
    }
}

// A version 2 picture made by hand: opcodes of every length rule before an
// unpacked 4-bit pixel map whose colour table names its values.
TEST(Pict, OpcodesBeforeTheBitmap) {
  std::vector<uint8_t> p(512, 0);
  auto w16 = [&](uint16_t v) { p.push_back((uint8_t)(v >> 8)), p.push_back((uint8_t)v); };
  auto w32 = [&](uint32_t v) { w16((uint16_t)(v >> 16)), w16((uint16_t)v); };
  w16(0), w16(0), w16(0), w16(2), w16(4);  // size, frame 4 x 2
  w16(0x11), w16(0x2ff);                   // version 2
  w16(0x0c00);
  for (int i = 0; i < 12; i++) w16(0);  // header opcode: 24 bytes
  w16(0x1e);                            // DefHilite: nothing
  w16(0x01), w16(10), w32(0), w32(0);   // clip region of 10 bytes
  w16(0xa1), w16(100), w16(3), p.push_back(1), p.push_back(2), p.push_back(3), p.push_back(0);  // long comment, padded
  w16(0x1a), w16(1), w16(2), w16(3);                                                            // RGB foreground colour
  w16(0x8201), w32(5);
  for (int i = 0; i < 6; i++) p.push_back(9);       // 0x8100 and up: a 32-bit length, then aligned
  w16(0x90);                                        // BitsRect
  w16(0x8000 | 2), w16(0), w16(0), w16(2), w16(4);  // pixel map, 2 bytes a row, 4 x 2
  w16(0), w16(0), w32(0), w32(72 << 16), w32(72 << 16), w16(0), w16(4), w16(1), w16(4), w32(0), w32(0), w32(0);
  w32(0), w16(0), w16(1);                                                  // colour table: 2 entries by value
  w16(3), w16(0xffff), w16(0), w16(0);                                     // value 3 red
  w16(9), w16(0), w16(0), w16(0xffff);                                     // value 9 blue
  w16(0), w16(0), w16(2), w16(4), w16(0), w16(0), w16(2), w16(4), w16(0);  // source, destination, mode
  p.push_back(0x39), p.push_back(0x93);                                    // row 0: 3 9 9 3
  p.push_back(0x00), p.push_back(0x3f);                                    // row 1: 0 0 3 15
  w16(0xff);
  LibDecoded d = LibDecode(kLibPict, p);
  ASSERT_EQ(d.code, 0) << CodecErrorText();
  ASSERT_EQ(d.fault, "");
  const uint8_t red[8] = {255, 0, 0, 255, 0, 0, 255, 0};  // values without an entry are black
  const uint8_t blue[8] = {0, 255, 255, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(d.image.pixels[i * 3], red[i]) << i;
    EXPECT_EQ(d.image.pixels[i * 3 + 2], blue[i]) << i;
  }
  EXPECT_EQ(d.info.xDpi, 72);
  // A pixel pattern opcode is not walked; a picture of no bitmap says so.
  std::vector<uint8_t> pattern(p.begin(), p.begin() + 512 + 10 + 4 + 26);
  pattern.push_back(0), pattern.push_back(0x12);
  EXPECT_EQ(LibDecode(kLibPict, pattern).code, ZE_UNSUPPORTED);
  std::vector<uint8_t> empty(p.begin(), p.begin() + 512 + 10 + 4 + 26);
  empty.push_back(0), empty.push_back(0xff);
  EXPECT_EQ(LibDecode(kLibPict, empty).code, ZE_UNSUPPORTED);
}

}  // namespace
