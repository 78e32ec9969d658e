// The library's X pixmap codec: ppmtoxpm and ImageMagick files (one and two
// characters a pixel, colour names, #hex forms, None) read as xpmtoppm and
// ImageMagick read them, our files read back by both, cut and damaged files.
#include "tests/native/libcodec_harness.h"

namespace {

// Compares decoded X pixmaps with what the command-line tools make of the same file, then sends
// encoded pictures back through those tools and the decoder. Colours are compared as RGB, while
// transparency is checked apart, through ImageMagick's alpha channel and the decoder's
// transparentIndex, where -1 stands for none. Text and LastStringEnd prepare bytes and cut limits,
// and NamedPicture mixes colours with well-known names into the sources. Files go into a
// TempFolder, and a test first asserts that the tools it runs are there.
std::vector<uint8_t> Text(const std::string &s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Gives the offset just past the last double quote, or 0 if there is none. A cut before it leaves
// the last string open, while a later cut loses only the punctuation after the strings.
size_t LastStringEnd(const std::vector<uint8_t> &f) {
  size_t end = f.size();
  while (end > 0 && f[end - 1] != '"') end--;
  return end;
}

// A picture of `colors` random colours with some that the tools write by
// name: black, white, red, green, blue, yellow, cyan and grey 127.
PnmImage NamedPicture(int w, int h, int colors, uint32_t seed) {
  PnmImage img = MakeTestImage(w, h, 3, colors, seed);
  const uint8_t named[][3] = {{0, 0, 0},   {255, 255, 255}, {255, 0, 0},   {0, 255, 0},
                              {0, 0, 255}, {255, 255, 0},   {0, 255, 255}, {127, 127, 127}};
  // Every third pixel takes the next table entry, starting at seed % 8: with seed 3, pixel 0 is
  // green, pixel 3 blue and pixel 6 yellow. The picture can therefore hold up to eight colours
  // more than asked for.
  for (int i = 0; i < w * h; i += 3) memcpy(&img.pixels[(size_t)i * 3], named[(i / 3 + seed) % 8], 3);
  return img;
}

TEST(Xpm, ToolFilesReadAsTheToolsReadThem) {
  ASSERT_TRUE(HaveTools({"ppmtoxpm", "xpmtoppm", "convert"}));
  TempFolder dir("xpm");
  struct Fixture {
    const char *make;
    int colors, channels;
  };
  const Fixture fixtures[] = {{"ppmtoxpm %s", 5, 3},     {"ppmtoxpm %s", 150, 3},    {"ppmtoxpm -hexonly %s", 40, 3},
                              {"ppmtoxpm %s", 2, 1},     {"convert %s xpm:-", 6, 3}, {"convert %s xpm:-", 120, 3},
                              {"convert %s xpm:-", 0, 1}};
  const int sizes[][2] = {{13, 7}, {1, 1}, {30, 11}};
  int seed = 0;
  for (const Fixture &f : fixtures)
    for (auto &s : sizes) {
      // The seed also names the output file, so the 21 results stay apart while in.pnm is
      // overwritten each time.
      seed++;
      PnmImage src =
          f.channels == 1 ? MakeTestImage(s[0], s[1], 1, f.colors, seed) : NamedPicture(s[0], s[1], f.colors, seed);
      std::string name = std::string(f.make) + " " + std::to_string(f.colors) + " colours " + std::to_string(s[0]) +
                         "x" + std::to_string(s[1]);
      std::string in = dir.path("in.pnm"), out = dir.path("f" + std::to_string(seed) + ".xpm");
      ASSERT_TRUE(WritePnm(in, src));
      std::string cmd = f.make;
      cmd.replace(cmd.find("%s"), 2, in);
      ASSERT_EQ(RunCommand(cmd + " > " + out + " 2>/dev/null"), 0) << name;
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(ReadFileBytes(out, &bytes));
      EXPECT_TRUE(kLibXpm.probe(bytes.data(), bytes.size(), (int64_t)bytes.size())) << name;
      LibDecoded d = LibDecode(kLibXpm, bytes);
      ASSERT_EQ(d.code, 0) << name << ": " << CodecErrorText();
      ASSERT_EQ(d.fault, "") << name;
      PnmImage netpbm, magick;
      // xpmtoppm refuses ImageMagick's "static const char" declaration.
      if (f.make[0] == 'p') {
        ASSERT_TRUE(ToolRead("xpmtoppm %s", out, &netpbm)) << name;
        EXPECT_EQ(Difference(ToRgb(d.image), ToRgb(netpbm)), "") << name << " against xpmtoppm";
      }
      // ppmtoxpm gives a one-colour picture no characters a pixel, which
      // ImageMagick refuses.
      if (d.info.paletteSize > 1 || f.make[0] == 'c') {
        ASSERT_TRUE(MagickReadRgb("xpm:", out, &magick)) << name;
        EXPECT_EQ(Difference(ToRgb(d.image), magick), "") << name << " against ImageMagick";
      }
      // Only the 13 by 7 pictures go through the cuts, one for each fixture.
      if (s[0] == 13) ExpectTruncationsFail(kLibXpm, bytes, LastStringEnd(bytes), name);
    }
}

// None: ImageMagick writes it for transparent pixels; they come as the
// transparent index, and the others keep their colours.
TEST(Xpm, NoneIsTheTransparentIndex) {
  ASSERT_TRUE(HaveTools({"convert"}));
  TempFolder dir("xpm");
  PnmImage src = NamedPicture(9, 5, 4, 3);
  src.channels = 4;
  std::vector<uint8_t> rgba;
  // This copy must be taken while pixels still holds three bytes each. It keeps the plain colours
  // for the final comparison after src.pixels is replaced by the four-channel data.
  PnmImage rgb = src;
  rgb.channels = 3;
  for (int i = 0; i < 45; i++) {
    rgba.insert(rgba.end(), &src.pixels[(size_t)i * 3], &src.pixels[(size_t)i * 3 + 3]);
    // Pixels 1, 5, 9 and so on up to 41 become transparent, 11 of the 45.
    rgba.push_back(i % 4 == 1 ? 0 : 255);
  }
  src.pixels = rgba;
  ASSERT_TRUE(WritePnm(dir.path("in.pam"), src));
  ASSERT_EQ(RunCommand("convert " + dir.path("in.pam") + " xpm:" + dir.path("a.xpm")), 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadFileBytes(dir.path("a.xpm"), &bytes));
  LibDecoded d = LibDecode(kLibXpm, bytes);
  ASSERT_EQ(d.code, 0) << CodecErrorText();
  ASSERT_EQ(d.info.form, LPF_INDEX);
  ASSERT_GE(d.info.transparentIndex, 0);
  PnmImage magick;
  // Read as PAM to keep the alpha channel, which shows where the file really has None.
  ASSERT_TRUE(ToolRead("convert xpm:%s -depth 8 pam:-", dir.path("a.xpm"), &magick));
  ASSERT_EQ(magick.channels, 4);
  const std::string pixels(bytes.begin(), bytes.end());
  for (int i = 0; i < 45; i++) {
    const bool clear = magick.pixels[(size_t)i * 4 + 3] == 0;
    EXPECT_EQ(clear, i % 4 == 1) << i;
    // None carries no colour of its own, so only opaque pixels are compared with the source.
    if (!clear) EXPECT_EQ(0, memcmp(&d.image.pixels[(size_t)i * 3], &rgb.pixels[(size_t)i * 3], 3)) << i;
  }
}

// Names and forms of colour values, read as ImageMagick reads them. Where
// netpbm's dictionary differs from the X colour names ("Gray", "orange",
// "maroon") ImageMagick and the X names are followed; xpmtoppm would give
// grey 174 for "Gray", a colour that ppmtoxpm writes for grey 128.
TEST(Xpm, ColourValuesAsImageMagickReadsThem) {
  ASSERT_TRUE(HaveTools({"convert"}));
  // The list mixes letter case, names with a space, which must be read past their first word, and
  // hex values of one, two and four digits a channel.
  const char *values[] = {"Gray",    "gray",          "Green",   "maroon",          "orange",        "#abc",
                          "#123456", "#123456789abc", "Gray50",  "light goldenrod", "DarkSlateGray", "navy blue",
                          "WHITE",   "#FfEeDd",       "SkyBlue", "PapayaWhip"};
  const int n = sizeof values / sizeof values[0];
  // The sixteen values give the header "16 1 16 1": a single row of 16 pixels, 16 colours, one
  // character a pixel. Keys run from a to p, and since the row lists them in order, pixel i shows
  // values[i].
  std::string text = "/* XPM */\nstatic char *x[] = {\n\"" + std::to_string(n) + " 1 " + std::to_string(n) + " 1\",\n";
  std::string row;
  for (int i = 0; i < n; i++) {
    text += "\"" + std::string(1, (char)('a' + i)) + " c " + values[i] + "\",\n";
    row.push_back((char)('a' + i));
  }
  text += "\"" + row + "\"\n};\n";
  TempFolder dir("xpm");
  ASSERT_TRUE(WriteFileBytes(dir.path("n.xpm"), Text(text)));
  LibDecoded d = LibDecode(kLibXpm, Text(text));
  ASSERT_EQ(d.code, 0) << CodecErrorText();
  PnmImage magick;
  ASSERT_TRUE(MagickReadRgb("xpm:", dir.path("n.xpm"), &magick));
  for (int i = 0; i < n; i++)
    EXPECT_EQ(0, memcmp(&d.image.pixels[(size_t)i * 3], &magick.pixels[(size_t)i * 3], 3))
        << values[i] << ": " << (int)d.image.pixels[i * 3] << " against " << (int)magick.pixels[i * 3];
}

TEST(Xpm, OurFilesReadBackByTheTools) {
  ASSERT_TRUE(HaveTools({"xpmtoppm", "convert"}));
  TempFolder dir("xpm");
  struct Case {
    const char *name;
    int form, colors, transparent;
  };
  // The 256 colours outnumber the printable ASCII characters, so that file needs more than one
  // character a pixel.
  const Case cases[] = {{"two", LPF_INDEX, 2, -1},
                        {"ninety", LPF_INDEX, 90, -1},
                        {"full", LPF_INDEX, 256, -1},
                        {"with-none", LPF_INDEX, 16, 3},
                        {"grey", LPF_GREY, 0, -1}};
  int seed = 0;
  for (const Case &c : cases)
    for (int w : {1, 17, 64}) {
      std::string name = std::string(c.name) + "-" + std::to_string(w);
      LibPicture p = MakeLibPicture(w, 6, c.form, 8, c.colors, ++seed);
      // Has to be set before LibEncode, which gets the index only through the picture.
      p.info.transparentIndex = c.transparent;
      int code;
      std::vector<uint8_t> bytes = LibEncode(kLibXpm, p, 0, &code);
      ASSERT_EQ(code, 0) << name << ": " << CodecErrorText();
      std::string path = dir.path(name + ".xpm");
      ASSERT_TRUE(WriteFileBytes(path, bytes));
      PnmImage want = LibPictureRgb(p), netpbm, magick, alpha;
      if (c.transparent >= 0)  // xpmtoppm shows None as black
        for (size_t i = 0; i < p.pixels.size(); i++)
          if (p.pixels[i] == c.transparent) memset(&want.pixels[i * 3], 0, 3);
      ASSERT_TRUE(ToolRead("xpmtoppm %s", path, &netpbm)) << name;
      EXPECT_EQ(Difference(ToRgb(netpbm), want), "") << name << " by xpmtoppm";
      ASSERT_TRUE(ToolRead("convert xpm:%s -depth 8 pam:-", path, &magick)) << name;
      if (c.transparent >= 0) {
        ASSERT_EQ(magick.channels, 4) << name;
        for (size_t i = 0; i < p.pixels.size(); i++) {
          // Alpha is checked both ways: 0 for index 3 in the with-none case and 255 for every
          // other index.
          EXPECT_EQ(magick.pixels[i * 4 + 3], p.pixels[i] == c.transparent ? 0 : 255) << name << " " << i;
          if (p.pixels[i] != c.transparent) EXPECT_EQ(0, memcmp(&magick.pixels[i * 4], &want.pixels[i * 3], 3));
        }
      } else {
        EXPECT_EQ(Difference(ToRgb(magick), want), "") << name << " by ImageMagick";
      }
      LibDecoded d = LibDecode(kLibXpm, bytes);
      ASSERT_EQ(d.code, 0) << name;
      // The index must come back as the same number, so the place of None in the colour table has
      // to survive. That holds even at width 1, where six pixels can use at most six of the 16
      // entries.
      EXPECT_EQ(d.info.transparentIndex, c.transparent) << name;
      // The expected picture had its transparent pixels blackened above, so the decoder must show
      // None as black too.
      EXPECT_EQ(Difference(ToRgb(d.image), want), "") << name << " by our reader";
    }
  LibPicture rgb = MakeLibPicture(3, 3, LPF_RGB, 24, 0, 1);
  int code;
  LibEncode(kLibXpm, rgb, 0, &code);
  EXPECT_EQ(code, ZE_UNSUPPORTED);
}

TEST(Xpm, DamagedText) {
  struct Case {
    const char *name, *text;
    int code;
  };
  const std::string head = "/* XPM */\nstatic char *x[] = {\n";
  // Text that runs out is ZE_EOF, while text that is present but wrong is ZE_UNSUPPORTED. So a row
  // of two characters where three are due is unsupported, but a second row that never comes is an
  // early end, as is a comment that swallows the rest. "#12345" fails because five digits don't
  // divide into three channels. The last case must decode although no closing brace follows its
  // strings.
  const Case cases[] = {
      {"no values", "/* XPM */\n", ZE_EOF},
      {"bad values", "\"1 1 x 1\",\"a c red\",\"a\"", ZE_UNSUPPORTED},
      {"nine characters a pixel", "\"1 1 1 9\",\"aaaaaaaaa c red\",\"aaaaaaaaa\"", ZE_UNSUPPORTED},
      {"unknown name", "\"1 1 1 1\",\"a c notacolour\",\"a\"", ZE_UNSUPPORTED},
      {"bad hex", "\"1 1 1 1\",\"a c #12345\",\"a\"", ZE_UNSUPPORTED},
      {"pixel not in the table", "\"2 1 1 1\",\"a c red\",\"ab\"", ZE_UNSUPPORTED},
      {"short row", "\"3 1 1 1\",\"a c red\",\"aa\"", ZE_UNSUPPORTED},
      {"missing row", "\"1 2 1 1\",\"a c red\",\"a\"", ZE_EOF},
      {"unclosed comment", "\"1 1 1 1\",/* \"a c red\",\"a\"", ZE_EOF},
      {"mono only", "\"2 1 2 2\",\"aa m white\",\"bb m black\",\"bbaa\"", 0},
  };
  for (const Case &c : cases) {
    LibDecoded d = LibDecode(kLibXpm, Text(head + c.text));
    EXPECT_EQ(d.code, c.code) << c.name << ": " << CodecErrorText();
    EXPECT_EQ(d.fault, "") << c.name;
  }
  // Index 9 is the mono only case and depends on the order of the table. With two characters a
  // pixel, "bbaa" splits into bb, black, and aa, white, so the red bytes at offsets 0 and 3 are 0
  // and 255.
  LibDecoded d = LibDecode(kLibXpm, Text(head + cases[9].text));
  EXPECT_EQ(d.image.pixels[0], 0);
  EXPECT_EQ(d.image.pixels[3], 255);
}

}  // namespace
