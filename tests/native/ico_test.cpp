// The library's icon codec: ppmtowinicon (1, 4 and 8 bits, with AND masks,
// several images), pamtowinicon and ImageMagick (32 bits with alpha) files
// read as winicontoppm and ImageMagick read them, the largest image chosen,
// the mask or alpha as alpha; our files read back by both; cut and damaged
// files.
#include "tests/native/libcodec_harness.h"

namespace {

// ImageMagick's reading of one image of a file with its alpha (255 when it
// gives none).
bool MagickReadRgba(const std::string &path, int index, PnmImage *img) {
  // ImageMagick takes the image number, counted from 0, in brackets after the file name; the
  // single quotes keep the shell from reading the brackets as a pattern.
  if (!ToolRead("convert 'ico:%s[" + std::to_string(index) + "]' -depth 8 pam:-", path, img)) return false;
  if (img->channels == 4) return true;
  // The colours go into a picture of their own first, because img's pixels are cleared and rebuilt
  // below as four bytes a pixel.
  PnmImage rgb = ToRgb(*img);
  img->channels = 4;
  img->pixels.clear();
  for (size_t i = 0; i < rgb.pixels.size(); i += 3) {
    img->pixels.insert(img->pixels.end(), &rgb.pixels[i], &rgb.pixels[i + 3]);
    img->pixels.push_back(255);
  }
  return true;
}

// winicontoppm of netpbm 11.01 reads only icons whose every image has 8 bits
// a pixel: it fails with a read error on 1- and 4-bit images and refuses 24-
// and 32-bit ones ("abnormal bit per pixel value").
bool NetpbmReads(const std::vector<uint8_t> &ico) {
  // The image count is a little-endian word at bytes 4 and 5, read without a length check, so
  // callers must pass at least the six-byte header.
  const int count = ico[4] | ico[5] << 8;
  for (int i = 0; i < count; i++) {
    // Directory entries of 16 bytes follow the header: the first starts at byte 6, the second at
    // 22.
    const size_t entry = 6 + 16 * (size_t)i;
    if (entry + 16 > ico.size()) return false;
    // The bitmap's offset stands 12 bytes into the entry. Its fourth byte is left out, which holds
    // for files below 16 MB.
    const size_t at = ico[entry + 12] | ico[entry + 13] << 8 | ico[entry + 14] << 16;
    // The bit depth stands 14 bytes into the bitmap header. The length test comes first, so that a
    // bad offset gives false and no read past the end.
    if (at + 16 > ico.size() || ico[at + 14] != 8) return false;
  }
  return true;
}

// Makes a decoded picture comparable with MagickReadRgba's result. Pixels are taken three bytes at
// a time, so a picture without four channels must be RGB.
PnmImage WithAlpha(const PnmImage &img) {
  if (img.channels == 4) return img;
  PnmImage out = img;
  out.channels = 4;
  out.pixels.clear();
  for (size_t i = 0; i < img.pixels.size(); i += 3) {
    out.pixels.insert(out.pixels.end(), &img.pixels[i], &img.pixels[i + 3]);
    out.pixels.push_back(255);
  }
  return out;
}

// A mask picture: black (transparent) at random places.
PnmImage MaskPicture(int w, int h, uint32_t seed) {
  PnmImage m = MakeTestImage(w, h, 1, 0, seed);
  // An AND mask has one bit a pixel, so the grey values are cut to two levels: 89 becomes 0 and 90
  // becomes 255.
  for (auto &v : m.pixels) v = v < 90 ? 0 : 255;
  return m;
}

// Colour and alpha come from different seeds, so the alpha is no copy of a colour channel. Alpha
// is pushed to its ends outside 60 to 200: 59 becomes 0, 201 becomes 255, and 60 or 200 stay,
// which leaves room for clear, partial and opaque pixels in one picture.
PnmImage AlphaPicture(int w, int h, uint32_t seed) {
  PnmImage rgb = MakeTestImage(w, h, 3, 0, seed), a = MakeTestImage(w, h, 1, 0, seed + 1);
  PnmImage out;
  out.width = w, out.height = h, out.channels = 4;
  for (int i = 0; i < w * h; i++) {
    out.pixels.insert(out.pixels.end(), &rgb.pixels[(size_t)i * 3], &rgb.pixels[(size_t)i * 3 + 3]);
    out.pixels.push_back(a.pixels[i] < 60 ? 0 : a.pixels[i] > 200 ? 255 : a.pixels[i]);
  }
  return out;
}

// For each kind and size one tool writes an icon from generated pictures; our reader's result must
// then match what winicontoppm, where it can read the file, and ImageMagick make of the same
// bytes.
TEST(Ico, ToolFilesReadAsTheToolsReadThem) {
  ASSERT_TRUE(HaveTools({"ppmtowinicon", "pamtowinicon", "winicontoppm", "convert"}));
  TempFolder dir("ico");
  struct Fixture {
    const char *kind;
    int colors;
  };
  // The colour counts choose ppmtowinicon's depth: 2 fit 1 bit, 9 and 12 need 4 bits, 100 need 8.
  const Fixture fixtures[] = {
      {"ppmtowinicon", 2}, {"ppmtowinicon", 12},      {"ppmtowinicon", 100}, {"ppmtowinicon-mask", 9},
      {"pamtowinicon", 0}, {"pamtowinicon-alpha", 0}, {"magick", 0},         {"magick-alpha", 0},
      {"magick-oblong", 0}};
  int seed = 0;
  for (const Fixture &f : fixtures)
    for (int side : {13, 12, 32}) {  // ppmtowinicon pads the rows of some other sizes wrongly (1, 3, 7, 9)
      // The seed also names the output file, so every case keeps its own icon in the folder.
      seed++;
      const std::string kind = f.kind;
      // The oblong heights are 7, 7 and 17 for the sides 13, 12 and 32, so a reader that mixes up
      // width and height is caught.
      const int w = side, h = kind == "magick-oblong" ? side / 2 + 1 : side;
      std::string name = kind + " " + std::to_string(f.colors) + " " + std::to_string(w) + "x" + std::to_string(h);
      std::string in = dir.path("in.pnm"), mask = dir.path("mask.pgm"), pam = dir.path("in.pam");
      std::string out = dir.path("f" + std::to_string(seed) + ".ico");
      ASSERT_TRUE(WritePnm(in, MakeTestImage(w, h, 3, f.colors, seed)));
      ASSERT_TRUE(WritePnm(mask, MaskPicture(w, h, seed)));
      ASSERT_TRUE(WritePnm(pam, AlphaPicture(w, h, seed)));
      // The last branch serves both magick and magick-oblong, which differ only in the height of
      // the input picture.
      std::string cmd = kind == "ppmtowinicon"         ? "ppmtowinicon " + in
                        : kind == "ppmtowinicon-mask"  ? "ppmtowinicon -andpgms " + in + " " + mask
                        : kind == "pamtowinicon"       ? "pamtowinicon " + in
                        : kind == "pamtowinicon-alpha" ? "pamtowinicon " + pam
                        : kind == "magick-alpha"       ? "convert " + pam + " ico:-"
                                                       : "convert " + in + " ico:-";
      ASSERT_EQ(RunCommand(cmd + " > " + out + " 2>/dev/null"), 0) << name;
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(ReadFileBytes(out, &bytes));
      EXPECT_TRUE(kLibIco.probe(bytes.data(), bytes.size(), (int64_t)bytes.size())) << name;
      LibDecoded d = LibDecode(kLibIco, bytes);
      ASSERT_EQ(d.code, 0) << name << ": " << CodecErrorText();
      ASSERT_EQ(d.fault, "") << name;
      PnmImage netpbm, magick;
      if (w == h && NetpbmReads(bytes)) {  // and square ones only
        ASSERT_TRUE(ToolRead("winicontoppm -bestqual %s", out, &netpbm)) << name;
        EXPECT_EQ(Difference(ToRgb(d.image), ToRgb(netpbm)), "") << name << " against winicontoppm";
      }
      ASSERT_TRUE(MagickReadRgba(out, 0, &magick)) << name;
      if (kind == "pamtowinicon") {
        // pamtowinicon gives an opaque picture alpha 0 throughout and a clear
        // mask. An alpha of zero everywhere is no alpha (as Windows takes
        // it): the mask rules and the picture is opaque, where ImageMagick
        // makes it wholly transparent.
        EXPECT_EQ(d.info.form, LPF_RGB) << name;
        EXPECT_EQ(Difference(ToRgb(d.image), ToRgb(magick)), "") << name << " against ImageMagick";
      } else {
        EXPECT_EQ(Difference(WithAlpha(d.image), magick), "") << name << " against ImageMagick";
      }
      // Cuts are tried at one size for each fixture. At 13 pixels the rows need padding to four
      // bytes: 13 bytes become 16 at 8 bits, and 39 become 40 at 24 bits.
      if (side == 13) ExpectTruncationsFail(kLibIco, bytes, bytes.size(), name);
    }
}

// Several images: the largest is read, the deepest of equal sizes.
TEST(Ico, TheLargestImageIsRead) {
  ASSERT_TRUE(HaveTools({"ppmtowinicon", "winicontoppm", "convert"}));
  TempFolder dir("ico");
  // Here largest is an index into sides. The expected image stands first or in the middle; in the
  // second case two images of 16 differ in depth alone, and in the third the largest has the
  // fewest colours, so size must outrank depth.
  const struct {
    int sides[3], colors[3], largest;
  } cases[] = {{{8, 20, 16}, {10, 100, 2}, 1},
               {{16, 16, 4}, {2, 200, 12}, 1},
               {{24, 5, 9}, {3, 30, 40}, 0},
               {{10, 30, 12}, {100, 60, 200}, 1}};  // all 8 bits: winicontoppm reads it
  int seed = 0;
  for (auto &c : cases) {
    std::string cmd = "ppmtowinicon";
    for (int i = 0; i < 3; i++) {
      std::string in = dir.path("in" + std::to_string(i) + ".ppm");
      ASSERT_TRUE(WritePnm(in, MakeTestImage(c.sides[i], c.sides[i], 3, c.colors[i], ++seed)));
      // Inputs are added in the order of sides, and the ImageMagick check below relies on the icon
      // keeping that order when it uses largest as the image number.
      cmd += " " + in;
    }
    std::string out = dir.path("multi" + std::to_string(seed) + ".ico");
    ASSERT_EQ(RunCommand(cmd + " > " + out + " 2>/dev/null"), 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(out, &bytes));
    LibDecoded d = LibDecode(kLibIco, bytes);
    ASSERT_EQ(d.code, 0) << CodecErrorText();
    // The width cannot tell the two images of 16 apart; the pixel comparisons below do that.
    EXPECT_EQ(d.info.width, c.sides[c.largest]);
    PnmImage netpbm, magick;
    if (NetpbmReads(bytes)) {
      ASSERT_TRUE(ToolRead("winicontoppm -bestqual %s", out, &netpbm));
      EXPECT_EQ(Difference(ToRgb(d.image), ToRgb(netpbm)), "") << "against winicontoppm";
    }
    ASSERT_TRUE(MagickReadRgba(out, c.largest, &magick));
    EXPECT_EQ(Difference(WithAlpha(d.image), magick), "") << "against ImageMagick";
  }
}

// The opposite direction: our encoder writes a generated picture, and the outside readers and our
// own must each give back the source, not merely agree with one another.
TEST(Ico, OurFilesReadBackByTheTools) {
  ASSERT_TRUE(HaveTools({"winicontoppm", "convert"}));
  TempFolder dir("ico");
  struct Case {
    const char *name;
    int form, fileBits, colors, transparent;
  };
  // The last number is the palette index to be written as transparent, or -1 for none.
  const Case cases[] = {{"1-bit", LPF_INDEX, 1, 2, -1},   {"4-bit", LPF_INDEX, 4, 11, -1},
                        {"8-bit", LPF_INDEX, 8, 256, -1}, {"8-bit-transparent", LPF_INDEX, 8, 40, 5},
                        {"grey", LPF_GREY, 8, 0, -1},     {"rgb", LPF_RGB, 24, 0, -1},
                        {"rgba", LPF_RGBA, 32, 0, -1}};
  int seed = 0;
  for (const Case &c : cases)
    for (int side : {1, 15, 48, 256}) {
      std::string name = std::string(c.name) + "-" + std::to_string(side);
      LibPicture p = MakeLibPicture(side, side, c.form, c.fileBits, c.colors, ++seed);
      p.info.transparentIndex = c.transparent;
      if (c.form == LPF_RGBA)
        for (size_t i = 3; i < p.pixels.size(); i += 4) p.pixels[i] = p.pixels[i] < 80 ? 0 : p.pixels[i];
      int code;
      std::vector<uint8_t> bytes = LibEncode(kLibIco, p, 0, &code);
      ASSERT_EQ(code, 0) << name << ": " << CodecErrorText();
      std::string path = dir.path(name + ".ico");
      ASSERT_TRUE(WriteFileBytes(path, bytes));
      PnmImage want = WithAlpha(LibPictureRgb(p)), netpbm, magick;
      // An indexed picture has one byte a pixel, so pixel i has its expected alpha at byte i * 4 +
      // 3: pixel 2 at byte 11.
      if (c.transparent >= 0)
        for (size_t i = 0; i < p.pixels.size(); i++)
          if (p.pixels[i] == c.transparent) want.pixels[i * 4 + 3] = 0;
      if (NetpbmReads(bytes)) {
        ASSERT_TRUE(ToolRead("winicontoppm %s", path, &netpbm)) << name;
        EXPECT_EQ(Difference(ToRgb(netpbm), ToRgb(want)), "") << name << " by winicontoppm";
      }
      ASSERT_TRUE(MagickReadRgba(path, 0, &magick)) << name;
      EXPECT_EQ(Difference(magick, want), "") << name << " by ImageMagick";
      LibDecoded d = LibDecode(kLibIco, bytes);
      ASSERT_EQ(d.code, 0) << name;
      EXPECT_EQ(Difference(WithAlpha(d.image), want), "") << name << " by our reader";
    }
  // One pixel wider than the format can state, with a harmless height, so the width alone must
  // cause the refusal.
  LibPicture big = MakeLibPicture(257, 4, LPF_RGB, 24, 0, 1);
  int code;
  LibEncode(kLibIco, big, 0, &code);
  EXPECT_EQ(code, ZE_UNSUPPORTED);
}

// A directory entry pointing past the end is passed over; PNG images and
// bad bitmap headers are refused with a message.
TEST(Ico, DamagedDirectories) {
  // Builds a one-image icon whose directory takes 22 bytes, so offset 22 points straight at the
  // given header. The entry states 4 x 4 at 24 bits in every case; what varies is the offset and
  // the header.
  auto icon = [](uint32_t offset, const std::vector<uint8_t> &header) {
    std::vector<uint8_t> b = {0, 0, 1, 0, 1, 0, 4, 4, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0};
    for (int k = 0; k < 4; k++) b.push_back((uint8_t)(offset >> 8 * k));
    b.insert(b.end(), header.begin(), header.end());
    return b;
  };
  // The height field of an icon's bitmap counts the colour rows and the mask rows together, so 8
  // describes a picture 4 pixels high.
  auto bmp = [](int32_t w, int32_t h2, uint16_t bits, uint32_t compression) {
    std::vector<uint8_t> b(40, 0);
    b[0] = 40;
    memcpy(&b[4], &w, 4), memcpy(&b[8], &h2, 4);
    b[12] = 1, b[14] = (uint8_t)bits;
    memcpy(&b[16], &compression, 4);
    return b;
  };
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
  // Padded to the length of a bitmap header, so that the signature and not a short file is what
  // gets refused.
  png.resize(40);
  // Most cases spoil one thing in a 4 x 4 icon. With "pixels missing" the header is valid but the
  // file ends after 22 + 40 = 62 bytes, hence the end-of-file code where the others expect an
  // unsupported one.
  const struct {
    const char *name;
    std::vector<uint8_t> file;
    int code;
  } cases[] = {
      {"offset past the end", icon(5000, bmp(4, 8, 24, 0)), ZE_UNSUPPORTED},
      {"PNG image", icon(22, png), ZE_UNSUPPORTED},
      {"compressed bitmap", icon(22, bmp(4, 8, 8, 1)), ZE_UNSUPPORTED},
      {"16 bits", icon(22, bmp(4, 8, 16, 0)), ZE_UNSUPPORTED},
      {"odd doubled height", icon(22, bmp(4, 7, 24, 0)), ZE_UNSUPPORTED},
      {"huge width", icon(22, bmp(100000, 8, 24, 0)), ZE_UNSUPPORTED},
      {"pixels missing", icon(22, bmp(4, 8, 24, 0)), ZE_EOF},
      {"no images", {0, 0, 1, 0, 0, 0}, ZE_UNSUPPORTED},
  };
  for (auto &c : cases) {
    LibDecoded d = LibDecode(kLibIco, c.file);
    EXPECT_EQ(d.code, c.code) << c.name << ": " << CodecErrorText();
    EXPECT_EQ(d.fault, "") << c.name;
  }
}

}  // namespace
