// The library's PSD codec: ImageMagick files (grey, indexed, RGB, RGB with
// alpha, CMYK; raw and RLE; with its layer section) read as ImageMagick
// reads their composite; our files read back by ImageMagick; cut and
// damaged files.
#include "tests/native/libcodec_harness.h"

namespace {

// ImageMagick's composite ([0]) with its alpha (255 when it gives none).
bool MagickRgba(const std::string &path, PnmImage *img) {
  // PAM can carry an alpha channel, so a composite with alpha arrives here with four channels and
  // is passed on as it is.
  if (!ToolRead("convert 'psd:%s[0]' -depth 8 pam:-", path, img)) return false;
  if (img->channels == 4) return true;
  // Brings any other result to three channels first, because the loop below steps through the
  // samples in threes. The copy in rgb must outlive the clear of img->pixels, which is then
  // refilled from it.
  PnmImage rgb = ToRgb(*img);
  *img = rgb;
  img->channels = 4;
  img->pixels.clear();
  for (size_t i = 0; i < rgb.pixels.size(); i += 3) {
    img->pixels.insert(img->pixels.end(), &rgb.pixels[i], &rgb.pixels[i + 3]);
    img->pixels.push_back(255);
  }
  return true;
}

// Any PNM or PAM picture as RGB and alpha.
PnmImage ToRgba(const PnmImage &img) {
  PnmImage out;
  out.width = img.width, out.height = img.height, out.channels = 4;
  for (size_t i = 0; i < (size_t)img.width * img.height; i++) {
    const uint8_t *p = &img.pixels[i * img.channels];
    // One or two channels mean grey, three or four mean colour, and an even count ends in alpha. A
    // grey and alpha pixel (100, 128) becomes (100, 100, 100, 128); a plain grey 100 becomes (100,
    // 100, 100, 255).
    const bool colour = img.channels >= 3;
    for (int c = 0; c < 3; c++) out.pixels.push_back(p[colour ? c : 0]);
    out.pixels.push_back(img.channels == 2 ? p[1] : img.channels == 4 ? p[3] : 255);
  }
  return out;
}

// Gives a decoded picture an alpha of 255 where it has none. Anything without four channels must
// already be RGB triples, since unlike ToRgba this doesn't spread grey samples.
PnmImage Rgba(const LibDecoded &d) {
  PnmImage out = d.image;
  if (out.channels == 4) return out;
  out.channels = 4;
  out.pixels.clear();
  for (size_t i = 0; i < d.image.pixels.size(); i += 3) {
    out.pixels.insert(out.pixels.end(), &d.image.pixels[i], &d.image.pixels[i + 3]);
    out.pixels.push_back(255);
  }
  return out;
}

// Our CMYK rows (0 no ink) against ImageMagick's CMYK samples of the file.
std::string CmykDifference(const std::vector<uint8_t> &file, const std::string &path) {
  struct Ctx {
    std::vector<uint8_t> px;
  } ctx;
  // The first callback returns 0 for CMYK alone. A nonzero result of the read, whatever its cause,
  // is reported below as "not read as CMYK".
  LibImageSink sink{&ctx, [](void *, const LibImageInfo *info) { return info->form == LPF_CMYK ? 0 : -1; },
                    [](void *c, int32_t, const uint8_t *p) {
                      Ctx *x = (Ctx *)c;
                      // The row number is ignored, so rows are kept in the order they arrive and
                      // must come from the top down to match. The picture has to be 9 pixels wide:
                      // each row adds 36 bytes, and the 9 x 4 test picture makes 144.
                      x->px.insert(x->px.end(), p, p + 4 * 9);  // rows of 9 pixels
                      return 0;
                    }};
  MemoryFile m;
  m.bytes = file;
  LibReadOptions opt{};
  if (kLibPsd.read(m.io(), &opt, &sink) != 0) return "not read as CMYK";
  std::string raw;
  // The cmyk: output is bare interleaved samples without a header, so it can be compared byte for
  // byte with the collected rows.
  if (!RunCapture("convert 'psd:" + path + "[0]' -depth 8 cmyk:-", &raw)) return "ImageMagick failed";
  if (raw.size() != ctx.px.size()) return "sizes differ";
  for (size_t i = 0; i < raw.size(); i++)
    if ((uint8_t)raw[i] != ctx.px[i]) return "sample " + std::to_string(i) + " differs";
  // An empty text means no difference, which is what the caller expects.
  return "";
}

TEST(Psd, MagickFilesReadAsImageMagickReadsThem) {
  ASSERT_TRUE(HaveTools({"convert"}));
  TempFolder dir("psd");
  // A nonzero colors value or a set alpha also decides the reference used below: such files are
  // compared with the picture given to ImageMagick, the others with its reading of the file.
  struct Fixture {
    const char *options;
    int channels, colors;
    bool alpha;
  };
  const Fixture fixtures[] = {{"", 3, 0, false},
                              {"-type palette", 3, 50, false},
                              {"-type grayscale", 1, 0, false},
                              {"", 3, 0, true},
                              {"-type grayscalealpha", 1, 0, true}};
  // An RLE packet covers at most 128 bytes, so a row of 200 needs more than one; 1 x 1 is the
  // smallest picture there is.
  const int sizes[][2] = {{13, 7}, {1, 1}, {200, 31}};
  int seed = 0;
  for (const Fixture &f : fixtures)
    for (const char *compress : {"-compress none", "-compress rle"})
      for (auto &s : sizes) {
        // The seed changes the picture and also names the PSD, so each of the 30 combinations has
        // its own output file, while in.pnm is overwritten every time.
        seed++;
        std::string name = std::string(f.options) + (f.alpha ? " alpha " : " ") + compress + " " +
                           std::to_string(s[0]) + "x" + std::to_string(s[1]);
        PnmImage src = MakeTestImage(s[0], s[1], f.channels, f.colors, seed);
        std::string in = dir.path("in.pnm"), out = dir.path("f" + std::to_string(seed) + ".psd");
        ASSERT_TRUE(WritePnm(in, src));
        // The alpha depends on the column alone: 0, 0.4, 0.8 and again, or 0, 102, 204 in 8 bits.
        // The 1 x 1 picture is therefore wholly transparent. +channel ends the restriction to
        // alpha before the type and compression options follow.
        std::string cmd = "convert " + in + (f.alpha ? " -alpha set -channel A -fx '(i%3)*0.4' +channel " : " ") +
                          f.options + " " + compress + " psd:" + out;
        ASSERT_EQ(RunCommand(cmd + " 2>/dev/null"), 0) << name;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadFileBytes(out, &bytes));
        EXPECT_TRUE(kLibPsd.probe(bytes.data(), bytes.size(), (int64_t)bytes.size())) << name;
        LibDecoded d = LibDecode(kLibPsd, bytes);
        ASSERT_EQ(d.code, 0) << name << ": " << CodecErrorText();
        ASSERT_EQ(d.fault, "") << name;
        PnmImage magick;
        if (f.colors || f.alpha) {
          // ImageMagick 6.9.11 refuses its own indexed documents ("improper
          // image header"), and reads the composite of its own documents with
          // alpha as if blended with white, which it does not write (100 at
          // half alpha comes back as 201): the picture it was given is the
          // reference.
          ASSERT_TRUE(ToolRead("convert " + in + (f.alpha ? " -alpha set -channel A -fx '(i%3)*0.4' +channel " : " ") +
                                   f.options + " -depth 8 pam:-",
                               "", &magick));
          // The reference was made with the same alpha and type options as the PSD, so both went
          // through the same conversion. ToRgba is needed because the reference may come as grey
          // with alpha.
          EXPECT_EQ(Difference(Rgba(d), ToRgba(magick)), "") << name << " against the picture given";
        } else {
          ASSERT_TRUE(MagickRgba(out, &magick)) << name;
          EXPECT_EQ(Difference(Rgba(d), magick), "") << name << " against ImageMagick";
        }
        if (s[0] == 13) ExpectTruncationsFail(kLibPsd, bytes, bytes.size(), name);
      }
  // CMYK comes as CMYK.
  ASSERT_TRUE(WritePnm(dir.path("c.ppm"), MakeTestImage(9, 4, 3, 0, 77)));
  for (const char *compress : {"none", "rle"}) {
    ASSERT_EQ(RunCommand("convert " + dir.path("c.ppm") + " -colorspace cmyk -compress " + compress +
                         " psd:" + dir.path("c.psd")),
              0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(dir.path("c.psd"), &bytes));
    EXPECT_EQ(CmykDifference(bytes, dir.path("c.psd")), "") << compress;
  }
}

TEST(Psd, OurFilesReadBackByImageMagick) {
  ASSERT_TRUE(HaveTools({"convert"}));
  TempFolder dir("psd");
  struct Case {
    const char *name;
    int form, colors;
  };
  const Case cases[] = {{"palette", LPF_INDEX, 100},
                        {"grey", LPF_GREY, 0},
                        {"rgb", LPF_RGB, 0},
                        {"rgb-runs", LPF_RGB, 3},
                        {"rgba", LPF_RGBA, 0}};
  int seed = 0;
  for (const Case &c : cases)
    for (int compression : {0, 1})
      for (int w : {1, 17, 300}) {
        // The writer's option runs opposite to the compression word in the file: option 0 gives
        // RLE and 1 gives raw, whereas the file stores 0 for raw and 1 for RLE.
        std::string name = std::string(c.name) + (compression ? " raw " : " rle ") + std::to_string(w);
        LibPicture p = MakeLibPicture(w, 6, c.form, 8, c.colors, ++seed);
        int code;
        std::vector<uint8_t> bytes = LibEncode(kLibPsd, p, compression, &code);
        ASSERT_EQ(code, 0) << name << ": " << CodecErrorText();
        std::string path = dir.path("o" + std::to_string(seed) + ".psd");
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        PnmImage want = LibPictureRgb(p), magick;
        // Wraps the expected picture as a decoded one just to let Rgba add the opaque alpha.
        if (want.channels == 3) {
          LibDecoded fake;
          fake.image = want;
          want = Rgba(fake);
        }
        if (c.form != LPF_INDEX && c.form != LPF_RGBA) {  // which ImageMagick cannot read (see above)
          ASSERT_TRUE(MagickRgba(path, &magick)) << name;
          EXPECT_EQ(Difference(magick, want), "") << name << " by ImageMagick";
        }
        LibDecoded d = LibDecode(kLibPsd, bytes);
        ASSERT_EQ(d.code, 0) << name;
        EXPECT_EQ(Difference(Rgba(d), want), "") << name << " by our reader";
        EXPECT_EQ(d.info.compressed, compression == 0) << name;
      }
}

// The resolution resource both ways, as ImageMagick writes and reads it.
TEST(Psd, ResolutionBothWays) {
  ASSERT_TRUE(HaveTools({"convert", "identify"}));
  TempFolder dir("psd");
  ASSERT_TRUE(WritePnm(dir.path("in.ppm"), MakeTestImage(5, 3, 3, 0, 5)));
  const struct {
    const char *density;
    int x, y;
  } cases[] = {{"-density 300 -units PixelsPerInch", 300, 300},
               {"-density 72x150 -units PixelsPerInch", 72, 150},
               {"-density 40 -units PixelsPerCentimeter", 102, 102}};
  for (auto &c : cases) {
    ASSERT_EQ(RunCommand("convert " + dir.path("in.ppm") + " " + c.density + " psd:" + dir.path("r.psd")), 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(dir.path("r.psd"), &bytes));
    LibDecoded d = LibDecode(kLibPsd, bytes, 0, true);
    EXPECT_EQ(d.code, 0) << CodecErrorText();
    // The third case converts units: 40 per centimetre x 2.54 = 101.6, which must be rounded to
    // 102, not cut to 101.
    EXPECT_EQ(d.info.xDpi, c.x) << c.density;
    EXPECT_EQ(d.info.yDpi, c.y) << c.density;
  }
  LibPicture p = MakeLibPicture(4, 2, LPF_RGB, 24, 0, 3);
  // Unequal values, so that exchanged axes would show.
  p.info.xDpi = 240, p.info.yDpi = 96;
  int code;
  ASSERT_TRUE(WriteFileBytes(dir.path("w.psd"), LibEncode(kLibPsd, p, 0, &code)));
  ASSERT_EQ(code, 0);
  std::string out;
  ASSERT_TRUE(RunCapture("identify -format '%x %y %U' " + dir.path("w.psd"), &out));
  int x = 0, y = 0;
  ASSERT_EQ(sscanf(out.c_str(), "%d %d", &x, &y), 2) << out;
  EXPECT_EQ(x, 240) << out;
  EXPECT_EQ(y, 96) << out;
  // The unit matters as much as the numbers: 240 and 96 per centimetre would print the same two
  // figures.
  EXPECT_NE(out.find("PixelsPerInch"), std::string::npos) << out;
}

// Builds a 26-byte PSD header plus three zero 4-byte section lengths, 38 bytes in all. Numbers are
// big-endian and height comes before width. The result ends where the compression word should
// follow, so callers append that and the data themselves.
std::vector<uint8_t> Header(uint16_t version, uint16_t channels, uint32_t h, uint32_t w, uint16_t depth,
                            uint16_t mode) {
  std::vector<uint8_t> b = {'8', 'B', 'P', 'S', (uint8_t)(version >> 8), (uint8_t)version, 0, 0, 0, 0, 0, 0};
  b.push_back((uint8_t)(channels >> 8)), b.push_back((uint8_t)channels);
  for (uint32_t v : {h, w})
    for (int s = 24; s >= 0; s -= 8) b.push_back((uint8_t)(v >> s));
  b.push_back((uint8_t)(depth >> 8)), b.push_back((uint8_t)depth);
  b.push_back((uint8_t)(mode >> 8)), b.push_back((uint8_t)mode);
  for (int i = 0; i < 12; i++) b.push_back(0);  // empty mode data, resources, layers
  return b;
}

TEST(Psd, DamagedFiles) {
  // The first six headers are to be refused for what they declare. The last one is acceptable and
  // simply stops, so it must give ZE_EOF, which shows that the reader got past the header.
  const struct {
    const char *name;
    std::vector<uint8_t> file;
    int code;
  } cases[] = {
      {"large document (version 2)", Header(2, 3, 4, 4, 8, 3), ZE_UNSUPPORTED},
      {"16 bits", Header(1, 3, 4, 4, 16, 3), ZE_UNSUPPORTED},
      {"Lab", Header(1, 3, 4, 4, 8, 9), ZE_UNSUPPORTED},
      {"two channels of RGB", Header(1, 2, 4, 4, 8, 3), ZE_UNSUPPORTED},
      {"indexed without a table", Header(1, 1, 4, 4, 8, 2), ZE_UNSUPPORTED},
      {"width 40000", Header(1, 3, 4, 40000, 8, 3), ZE_UNSUPPORTED},
      {"no compression word", Header(1, 3, 4, 4, 8, 3), ZE_EOF},
  };
  for (auto &c : cases) {
    LibDecoded d = LibDecode(kLibPsd, c.file);
    EXPECT_EQ(d.code, c.code) << c.name << ": " << CodecErrorText();
  }
  // RLE: a row table longer than the file, a run past its row (clamped),
  // and ZIP.
  std::vector<uint8_t> big = Header(1, 1, 30000, 30000, 8, 1);
  // Compression word 1 is RLE, which puts a 2-byte length for each row before the data. 30000 rows
  // call for 60000 bytes of table, but the file ends after this word.
  big.push_back(0), big.push_back(1);
  EXPECT_EQ(LibDecode(kLibPsd, big).code, ZE_EOF);
  std::vector<uint8_t> run = Header(1, 1, 1, 3, 8, 1);
  // Word 1 selects RLE, 2 is the row's packed length, and 0x81 is 129, meaning 257 - 129 = 128
  // copies of the next byte. The row is only 3 pixels wide, so the other 125 copies must be
  // dropped.
  for (uint8_t b : {0, 1, 0, 2, 0x81, 200}) run.push_back(b);  // one row of 2 bytes: 128 copies of 200
  LibDecoded d = LibDecode(kLibPsd, run);
  ASSERT_EQ(d.code, 0) << CodecErrorText();
  // Three grey pixels come back as RGB, hence nine samples of 200.
  EXPECT_EQ(d.image.pixels, std::vector<uint8_t>(9, 200));
  std::vector<uint8_t> zip = Header(1, 1, 1, 3, 8, 1);
  // Word 2 is ZIP. The header matches the one that decoded just above, so the refusal comes from
  // the compression alone.
  zip.push_back(0), zip.push_back(2);
  EXPECT_EQ(LibDecode(kLibPsd, zip).code, ZE_UNSUPPORTED);
}

}  // namespace
