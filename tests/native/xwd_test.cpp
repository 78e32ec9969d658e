// The library's X window dump codec: pnmtoxwd and ImageMagick files at every
// visual and depth they write read as xwdtopnm and ImageMagick read them, our
// files read back by both, either byte order, cut and damaged files.
#include "tests/native/libcodec_harness.h"

namespace {

// xwdtopnm gives 16-bit samples for some visuals; pamdepth brings them to 8.
const char kNetpbm[] = "xwdtopnm %s 2>/dev/null | pamdepth 255";

// One row of the table below: make is a shell command whose %s gives way to the input's path, and
// the two flags choose which reference readers the decoded picture is held against.
struct Fixture {
  const char *make;
  int channels, colors;  // of the source (colors 2 with one channel: a bitmap)
  bool netpbm;           // xwdtopnm reads it (not ImageMagick's direct colour without ramps)
  bool magick;           // ImageMagick reads it (not static grey of more than one bit)
};

TEST(Xwd, ToolFilesReadAsTheToolsReadThem) {
  ASSERT_TRUE(HaveTools({"pnmtoxwd", "xwdtopnm", "pamdepth", "convert"}));
  TempFolder dir("xwd");
  const Fixture fixtures[] = {
      {"pnmtoxwd %s", 1, 2, true, true},
      {"pnmtoxwd %s", 1, 0, true, false},
      {"pnmtoxwd %s", 3, 60, true, true},
      {"pnmtoxwd %s", 3, 0, true, true},
      {"pnmtoxwd -directcolor %s", 3, 9, true, true},
      {"pnmtoxwd -pseudodepth 4 %s", 3, 0, true, true},
      {"convert %s xwd:-", 3, 0, false, true},
      {"convert %s -type palette xwd:-", 3, 20, true, true},
      {"convert %s xwd:-", 1, 0, false, true},
  };
  // Widths 13 and 31 end partway through a byte at one bit a pixel, so a reader that confuses the
  // row's length in pixels with its stored length shows up; 1x1 is the smallest picture.
  const int sizes[][2] = {{13, 7}, {1, 1}, {31, 20}};
  int seed = 0;
  for (const Fixture &f : fixtures)
    for (auto &s : sizes) {
      // The seed also numbers the output file, so each of the 27 runs writes its own dump, while
      // in.pbm and in.pnm are written over from run to run.
      seed++;
      PnmImage src = MakeTestImage(s[0], s[1], f.channels, f.colors, seed);
      std::string name = std::string(f.make) + " " + std::to_string(f.channels) + "/" + std::to_string(f.colors) + " " +
                         std::to_string(s[0]) + "x" + std::to_string(s[1]);
      const bool bitmap = f.channels == 1 && f.colors == 2;
      std::string in = dir.path(bitmap ? "in.pbm" : "in.pnm"), out = dir.path("f" + std::to_string(seed) + ".xwd");
      ASSERT_TRUE(WritePnm(in, src, bitmap));
      std::string cmd = f.make;
      // Only the first %s is replaced, and a command without one would make replace throw, since
      // find then returns npos.
      cmd.replace(cmd.find("%s"), 2, in);
      ASSERT_EQ(RunCommand(cmd + " > " + out + " 2>/dev/null"), 0) << name;
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(ReadFileBytes(out, &bytes));
      EXPECT_TRUE(kLibXwd.probe(bytes.data(), bytes.size(), (int64_t)bytes.size())) << name;
      LibDecoded d = LibDecode(kLibXwd, bytes);
      // Fatal, because comparing the picture of a failed decode would only bury the error text
      // under pixel differences.
      ASSERT_EQ(d.code, 0) << name << ": " << CodecErrorText();
      ASSERT_EQ(d.fault, "") << name;
      PnmImage netpbm, magick;
      if (f.netpbm) {
        ASSERT_TRUE(ToolRead(kNetpbm, out, &netpbm)) << name;
        EXPECT_EQ(Difference(d.image, ToRgb(netpbm)), "") << name << " against xwdtopnm";
      }
      if (f.magick) {
        ASSERT_TRUE(MagickReadRgb("xwd:", out, &magick)) << name;
        EXPECT_EQ(Difference(d.image, magick), "") << name << " against ImageMagick";
      }
      // The last row's padding (up to 3 bytes) is not a pixel.
      if (s[0] == 13) ExpectTruncationsFail(kLibXwd, bytes, bytes.size() - 3, name);
    }
}

TEST(Xwd, OurFilesReadBackByTheTools) {
  ASSERT_TRUE(HaveTools({"xwdtopnm", "pamdepth", "convert"}));
  TempFolder dir("xwd");
  struct Case {
    const char *name;
    int form, fileBits, colors;
  };
  // The two full-byte palettes differ in fill: 77 colours leave part of the 8-bit index range
  // unused, 256 use all of it.
  const Case cases[] = {{"bitmap", LPF_INDEX, 1, 2},
                        {"palette", LPF_INDEX, 8, 77},
                        {"palette-full", LPF_INDEX, 8, 256},
                        {"grey", LPF_GREY, 8, 0},
                        {"rgb", LPF_RGB, 24, 0}};
  int seed = 0;
  // None of the widths is a multiple of 8, so bitmap rows end inside a byte: 9 pixels need 2 bytes
  // and 70 need 9.
  for (const Case &c : cases)
    for (int w : {1, 9, 70}) {
      std::string name = std::string(c.name) + "-" + std::to_string(w);
      LibPicture p = MakeLibPicture(w, 5, c.form, c.fileBits, c.colors, ++seed);
      int code;
      std::vector<uint8_t> bytes = LibEncode(kLibXwd, p, 0, &code);
      ASSERT_EQ(code, 0) << name << ": " << CodecErrorText();
      std::string path = dir.path(name + ".xwd");
      ASSERT_TRUE(WriteFileBytes(path, bytes));
      // The expected pixels come from the source picture and not from the encoded bytes, so a
      // mistake that our writer and reader share still fails against the two tools.
      PnmImage want = LibPictureRgb(p), netpbm, magick;
      ASSERT_TRUE(ToolRead(kNetpbm, path, &netpbm)) << name;
      EXPECT_EQ(Difference(ToRgb(netpbm), want), "") << name << " by xwdtopnm";
      ASSERT_TRUE(MagickReadRgb("xwd:", path, &magick)) << name;
      EXPECT_EQ(Difference(magick, want), "") << name << " by ImageMagick";
      LibDecoded d = LibDecode(kLibXwd, bytes);
      ASSERT_EQ(d.code, 0) << name;
      EXPECT_EQ(Difference(d.image, want), "") << name << " by our reader";
    }
  // A picture with alpha must be refused with this code; the bytes returned are ignored.
  LibPicture rgba = MakeLibPicture(3, 3, LPF_RGBA, 32, 0, 1);
  int code;
  LibEncode(kLibXwd, rgba, 0, &code);
  EXPECT_EQ(code, ZE_UNSUPPORTED);
}

// A dump written on a little-endian machine: header, colour entries and
// pixels in that order, 16-bit pixels through 5-5-5 masks (equal channel
// sizes: xwdtopnm scales them to 8 bits directly), and 4-bit ones.
std::vector<uint8_t> LittleEndianDump(uint32_t bpp, uint32_t depth, uint32_t visual, uint32_t w, uint32_t h,
                                      const std::vector<uint8_t> &pixels, uint32_t ncolors) {
  // Rows are rounded up to whole bytes only, not to the 32-bit pad the header names: 3 pixels of 4
  // bits take 2 bytes, 3 of 16 bits take 6. The caller's pixels must hold h rows of this length,
  // as nothing here checks them.
  const uint32_t bpl = (w * bpp + 7) / 8;
  // The order is that of the XWD version 7 header, and DamagedHeaders overwrites entries by their
  // index here. The 25 words make 100 bytes, and the one-byte window name after them brings the
  // header size to 101. The zero at index 7 declares the pixels least significant byte first.
  const uint32_t f[25] = {101,
                          7,
                          2,
                          depth,
                          w,
                          h,
                          0,
                          0,
                          32,
                          0,
                          32,
                          bpp,
                          bpl,
                          visual,
                          visual >= 4 ? 0x7c00u : 0,
                          visual >= 4 ? 0x3e0u : 0,
                          visual >= 4 ? 0x1fu : 0,
                          8,
                          ncolors,
                          ncolors,
                          w,
                          h,
                          0,
                          0,
                          0};
  std::vector<uint8_t> b;
  // The shift is by 8 * k, so the low byte goes first: 101 becomes 65 00 00 00 in hex.
  for (uint32_t v : f)
    for (int k = 0; k < 4; k++) b.push_back((uint8_t)(v >> 8 * k));
  // The empty window name's terminating NUL, counted in the header size; without it the colour
  // entries would start a byte early.
  b.push_back(0);
  // Each entry takes 12 bytes: a 4-byte pixel value, three 2-byte samples, the flags (7 marks red,
  // green and blue as set) and a pad byte.
  for (uint32_t i = 0; i < ncolors; i++) {
    // 4369 is 0x1111, so entries 0 to 15 run over the whole 16-bit range: entry 1 has red 0x1111
    // and green 0xeeee, entry 15 red 0xffff and green 0. From entry 16 on the values would wrap.
    const uint16_t rgb[3] = {(uint16_t)(i * 4369), (uint16_t)(65535 - i * 4369), 0x8080};
    for (int k = 0; k < 4; k++) b.push_back((uint8_t)(i >> 8 * k));
    for (uint16_t c : rgb) b.push_back((uint8_t)c), b.push_back((uint8_t)(c >> 8));
    b.push_back(7), b.push_back(0);
  }
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// ImageMagick takes every header as big-endian; xwdtopnm reads both.
TEST(Xwd, LittleEndianDumpsAsNetpbmReadsThem) {
  ASSERT_TRUE(HaveTools({"xwdtopnm", "pamdepth"}));
  TempFolder dir("xwd");
  // Low byte first: pixel 0 is 03 09, or 0x0903, which the masks split into red 2, green 8 and
  // blue 3. Pixel 3 has its top bit set, which lies outside all three masks and must not affect
  // its colour.
  std::vector<uint8_t> px16;
  for (int i = 0; i < 3 * 2; i++) px16.push_back((uint8_t)(i * 77 + 3)), px16.push_back((uint8_t)(i * 51 + 9));
  std::vector<uint8_t> px4 = {0x12, 0x3f, 0xa5, 0x60};  // 3 pixels a row in 2 bytes
  const struct {
    const char *name;
    std::vector<uint8_t> file;
  } cases[] = {{"16-bit true colour", LittleEndianDump(16, 16, 4, 3, 2, px16, 0)},
               {"4-bit pseudo colour", LittleEndianDump(4, 4, 3, 3, 2, px4, 16)}};
  for (auto &c : cases) {
    LibDecoded d = LibDecode(kLibXwd, c.file);
    ASSERT_EQ(d.code, 0) << c.name << ": " << CodecErrorText();
    ASSERT_TRUE(WriteFileBytes(dir.path("le.xwd"), c.file));
    PnmImage netpbm;
    ASSERT_TRUE(ToolRead(kNetpbm, dir.path("le.xwd"), &netpbm)) << c.name;
    EXPECT_EQ(Difference(d.image, ToRgb(netpbm)), "") << c.name;
  }
}

TEST(Xwd, DamagedHeaders) {
  // Two rows of two 8-bit pixels, whose values 0 to 3 each have an entry in the four-colour map.
  std::vector<uint8_t> good = LittleEndianDump(8, 8, 3, 2, 2, {0, 1, 2, 3}, 4);
  // The undamaged file has to decode first, or the refusals below would prove nothing about the
  // field each case changes.
  ASSERT_EQ(LibDecode(kLibXwd, good).code, 0) << CodecErrorText();
  struct Case {
    const char *name;
    int field;
    uint32_t value;
  };
  // Several cases are wrong only beside the other fields: depth 9 exceeds the 8 bits a pixel, and
  // a row of 1 byte cannot hold two 8-bit pixels. The colour count of 1048576 would need about 12
  // MB of entries that the file does not have.
  const Case cases[] = {{"version 6", 1, 6},       {"header size 50", 0, 50}, {"header size 1 MB", 0, 1u << 20},
                        {"zero width", 4, 0},      {"3 bits a pixel", 11, 3}, {"depth above bits", 3, 9},
                        {"rows too short", 12, 1}, {"visual 9", 13, 9},       {"a million colours", 19, 1u << 20},
                        {"two bit planes", 2, 1},  {"format 7", 2, 7}};
  for (const Case &c : cases) {
    // A fresh copy for each case, so that exactly one field is wrong at a time.
    std::vector<uint8_t> bad = good;
    // Field n starts at byte 4n, so the row length, field 12, is bytes 48 to 51, written low byte
    // first like the rest of the header.
    for (int k = 0; k < 4; k++) bad[c.field * 4 + k] = (uint8_t)(c.value >> 8 * k);
    LibDecoded d = LibDecode(kLibXwd, bad);
    EXPECT_EQ(d.code, ZE_UNSUPPORTED) << c.name << ": " << CodecErrorText();
    EXPECT_EQ(d.fault, "") << c.name;
  }
}

}  // namespace
