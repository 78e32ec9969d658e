// The library's X bitmap codec: pbmtoxbm (X11 and X10) and ImageMagick files
// read as xbmtopbm and ImageMagick read them, our files read back by both,
// cut and damaged files.
#include "tests/native/libcodec_harness.h"

namespace {

// Drives the codec through kLibXbm in three ways: decoding files made by command-line tools,
// encoding pictures that the tools and the decoder then read, and decoding hand-written text with
// a set result code. Pictures from the different readers are compared as three-channel RGB, where
// a bitmap holds only 0 and 255. Text supplies the bytes of the hand-written cases, and
// LastValueEnd bounds the truncation check. ASSERT ends a test where later lines need the result,
// while EXPECT lets the remaining cases run.
std::vector<uint8_t> Text(const std::string &s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Where the last value of the bits array ends: a cut before it loses bits.
size_t LastValueEnd(const std::vector<uint8_t> &f) {
  // Steps back over the closing brace, semicolon and line end: in "0x01 };" it stops just after
  // the 1. Without any hex digit the result is 0.
  size_t end = f.size();
  while (end > 0 && !isxdigit(f[end - 1])) end--;
  return end;
}

TEST(Xbm, ToolFilesReadAsTheToolsReadThem) {
  ASSERT_TRUE(HaveTools({"pbmtoxbm", "xbmtopbm", "convert"}));
  TempFolder dir("xbm");
  const char *makers[] = {"pbmtoxbm -x11 %s", "pbmtoxbm -x10 %s", "convert %s xbm:-"};
  // Widths 13, 1 and 17 leave a row's last byte partly filled, while 16 and 40 end on a byte
  // boundary. Width 17 also needs a second 16-bit word in the X10 form.
  const int sizes[][2] = {{13, 7}, {1, 1}, {16, 3}, {17, 5}, {40, 2}};
  int seed = 0;
  for (const char *make : makers)
    for (auto &s : sizes) {
      PnmImage src = MakeTestImage(s[0], s[1], 1, 2, ++seed);
      std::string name = std::string(make).substr(0, 12) + "-" + std::to_string(s[0]) + "x" + std::to_string(s[1]);
      std::string in = dir.path("in.pbm"), out = dir.path("f" + std::to_string(seed) + ".xbm");
      ASSERT_TRUE(WritePnm(in, src, true));
      std::string cmd = make;
      // Each maker string must contain %s: if find came back with npos, replace would throw.
      cmd.replace(cmd.find("%s"), 2, in);
      ASSERT_EQ(RunCommand(cmd + " > " + out), 0) << name;
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(ReadFileBytes(out, &bytes));
      EXPECT_TRUE(kLibXbm.probe(bytes.data(), bytes.size(), (int64_t)bytes.size())) << name;
      LibDecoded d = LibDecode(kLibXbm, bytes);
      ASSERT_EQ(d.code, 0) << name << ": " << CodecErrorText();
      ASSERT_EQ(d.fault, "") << name;
      PnmImage netpbm, magick;
      ASSERT_TRUE(ToolRead("xbmtopbm %s", out, &netpbm)) << name;
      ASSERT_TRUE(MagickReadRgb("xbm:", out, &magick)) << name;
      EXPECT_EQ(Difference(d.image, ToRgb(netpbm)), "") << name << " against xbmtopbm";
      EXPECT_EQ(Difference(d.image, magick), "") << name << " against ImageMagick";
      if (s[0] == 13 || s[0] == 17) ExpectTruncationsFail(kLibXbm, bytes, LastValueEnd(bytes), name);
    }
}

TEST(Xbm, OurFilesReadBackByTheTools) {
  ASSERT_TRUE(HaveTools({"xbmtopbm", "convert"}));
  TempFolder dir("xbm");
  struct Case {
    const char *name;
    int form;
    uint8_t first[3], second[3];  // the palette; the darker is black
  };
  const Case cases[] = {{"white-black", LPF_INDEX, {255, 255, 255}, {0, 0, 0}},
                        {"black-white", LPF_INDEX, {0, 0, 0}, {255, 255, 255}},
                        {"light-dark", LPF_INDEX, {200, 180, 10}, {20, 40, 90}},
                        {"grey", LPF_GREY, {}, {}}};
  int seed = 0;
  for (const Case &c : cases)
    for (int w : {1, 8, 21, 100}) {
      std::string name = std::string(c.name) + "-" + std::to_string(w);
      LibPicture p = MakeLibPicture(w, 5, c.form, 1, 2, ++seed);
      PnmImage want;
      want.width = w, want.height = 5, want.channels = 3;
      if (c.form == LPF_INDEX) {
        memcpy(p.info.palette[0], c.first, 3);
        memcpy(p.info.palette[1], c.second, 3);
        // The entry with the smaller channel sum is expected as black, and index 1 wins a tie. For
        // light-dark, 20+40+90 = 150 is below 200+180+10 = 390, so index 1 is black.
        const int black = c.second[0] + c.second[1] + c.second[2] <= c.first[0] + c.first[1] + c.first[2] ? 1 : 0;
        for (uint8_t v : p.pixels) want.pixels.insert(want.pixels.end(), 3, v == black ? 0 : 255);
      } else {
        // Spreads the samples to 30 and 200, one on each side of the threshold of 128 that the
        // expected picture uses.
        for (auto &v : p.pixels) v = v & 1 ? 200 : 30;
        for (uint8_t v : p.pixels) want.pixels.insert(want.pixels.end(), 3, v < 128 ? 0 : 255);
      }
      int code;
      std::vector<uint8_t> bytes = LibEncode(kLibXbm, p, 0, &code);
      ASSERT_EQ(code, 0) << name << ": " << CodecErrorText();
      std::string path = dir.path(name + ".xbm");
      ASSERT_TRUE(WriteFileBytes(path, bytes));
      PnmImage netpbm, magick;
      ASSERT_TRUE(ToolRead("xbmtopbm %s", path, &netpbm)) << name;
      ASSERT_TRUE(MagickReadRgb("xbm:", path, &magick)) << name;
      EXPECT_EQ(Difference(ToRgb(netpbm), want), "") << name << " by xbmtopbm";
      EXPECT_EQ(Difference(magick, want), "") << name << " by ImageMagick";
      LibDecoded d = LibDecode(kLibXbm, bytes);
      ASSERT_EQ(d.code, 0) << name;
      EXPECT_EQ(Difference(d.image, want), "") << name << " by our reader";
    }
  // A palette of one colour: black or white throughout.
  for (uint8_t level : {0, 255}) {
    LibPicture one = MakeLibPicture(9, 2, LPF_INDEX, 1, 1, 1);
    memset(one.info.palette[0], level, 3);
    int code;
    // LibEncode runs first as an argument, so code is already set when the next line checks it.
    LibDecoded d = LibDecode(kLibXbm, LibEncode(kLibXbm, one, 0, &code));
    ASSERT_EQ(code, 0);
    EXPECT_EQ(d.image.pixels, std::vector<uint8_t>(9 * 2 * 3, level)) << (int)level;
  }
  LibPicture rgb = MakeLibPicture(3, 3, LPF_RGB, 24, 0, 1);
  int code;
  LibEncode(kLibXbm, rgb, 0, &code);
  EXPECT_EQ(code, ZE_UNSUPPORTED);
}

TEST(Xbm, DamagedText) {
  struct Case {
    const char *name, *text;
    int code;
  };
  // A missing, zero or oversized dimension is ZE_UNSUPPORTED, while bits that stop early or can't
  // be read are ZE_EOF. Width 8 and height 2 need two bytes, so a single 0x01 is too few. The
  // ten-digit number is refused for its length, although its value is just 1.
  const Case cases[] = {
      {"no height", "#define a_width 8\nstatic char a_bits[] = { 0x01 };", ZE_UNSUPPORTED},
      {"zero width", "#define a_width 0\n#define a_height 1\nstatic char a_bits[] = { 0x01 };", ZE_UNSUPPORTED},
      {"huge width", "#define a_width 99999999999\n#define a_height 1\nstatic char a_bits[] = {0};", ZE_UNSUPPORTED},
      {"no brace", "#define a_width 8\n#define a_height 1\n", ZE_EOF},
      {"too few values", "#define a_width 8\n#define a_height 2\nstatic char a_bits[] = { 0x01 };", ZE_EOF},
      {"a word in the bits", "#define a_width 8\n#define a_height 2\nstatic char a_bits[] = { 0x01, zz };", ZE_EOF},
      {"a long number", "#define a_width 8\n#define a_height 1\nstatic char a_bits[] = { 0x0000000001 };", ZE_EOF},
      {"decimal values", "#define a_width 3\n#define a_height 2\nstatic char a_bits[] = { 5, 2 };", 0},
  };
  for (const Case &c : cases) {
    LibDecoded d = LibDecode(kLibXbm, Text(c.text));
    EXPECT_EQ(d.code, c.code) << c.name << ": " << CodecErrorText();
    EXPECT_EQ(d.fault, "") << c.name;
  }
  // Index 7 is the decimal case, so a case inserted before it shifts this lookup.
  LibDecoded d = LibDecode(kLibXbm, Text(cases[7].text));
  // A set bit is black, so 5 gives 0, 255, 0 and 2 gives 255, 0, 255. Each row starts a new byte,
  // which leaves five bits of each unused.
  const uint8_t want[] = {0, 255, 0, 255, 0, 255};  // 5 = 101, 2 = 010, low bit first
  for (int i = 0; i < 6; i++) EXPECT_EQ(d.image.pixels[3 * i], want[i]) << i;
}

}  // namespace
