// TIFF, BMP, IFF ILBM, "DRAS A" and Scitex CT files, and the image-format
// library's GIF, PCX and Sun raster files, through the whole program path: the twin's zconv.exe, run under wine, reads
// files that libtiff-tools, netpbm and ImageMagick write at test time and must give what those tools read; the tools
// must read back what zconv writes; broken files end with a message; big pictures read through a small image memory by
// row and span.
#include "tests/native/zconv_util.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace zconv;

namespace {

bool HaveTools() {
  for (const char *t :
       {"tiffcp", "tifftopnm", "tiffinfo", "pnmtotiff", "ppmtobmp", "bmptopnm", "ppmtoilbm", "ilbmtoppm", "pamtopnm"})
    if (!HaveTool(t)) return false;
  return RunCommand("test -x /usr/bin/convert") == 0;
}
const std::string kMagick = "/usr/bin/convert";

::testing::AssertionResult SameBytes(const std::string &ours, const std::string &ref) {
  std::vector<uint8_t> a, b;
  if (!ReadFileBytes(ours, &a) || !ReadFileBytes(ref, &b)) return ::testing::AssertionFailure() << "missing output";
  if (a.size() != b.size()) return ::testing::AssertionFailure() << a.size() << " bytes vs " << b.size();
  for (size_t i = 0; i < a.size(); i++)
    if (a[i] != b[i]) return ::testing::AssertionFailure() << "byte " << i << ": " << (int)a[i] << " vs " << (int)b[i];
  return ::testing::AssertionSuccess();
}

// The grey of a colour picture as the program makes it: (b + g + r + 2) / 3.
PnmImage GreyOf(const PnmImage &rgb) {
  PnmImage g;
  g.width = rgb.width, g.height = rgb.height, g.channels = 1;
  for (size_t i = 0; i < (size_t)rgb.width * rgb.height; i++) {
    const uint8_t *p = &rgb.pixels[i * 3];
    g.pixels.push_back((uint8_t)((p[0] + p[1] + p[2] + 2) / 3));
  }
  return g;
}

// The source pictures of one size, written beside `stem`: random colours
// (rgb.ppm), 40, 12, 4 and 2 colours, random grey and black and white.
void MakeSources(const std::string &stem, int w, int h, uint32_t seed) {
  ASSERT_TRUE(WritePnm(stem + "rgb.ppm", MakeTestImage(w, h, 3, 0, seed)));
  ASSERT_TRUE(WritePnm(stem + "c40.ppm", MakeTestImage(w, h, 3, 40, seed + 1)));
  ASSERT_TRUE(WritePnm(stem + "c12.ppm", MakeTestImage(w, h, 3, 12, seed + 2)));
  ASSERT_TRUE(WritePnm(stem + "c4.ppm", MakeTestImage(w, h, 3, 4, seed + 3)));
  ASSERT_TRUE(WritePnm(stem + "grey.pgm", MakeTestImage(w, h, 1, 0, seed + 4)));
  PnmImage bw = MakeTestImage(w, h, 1, 2, seed + 5);
  for (auto &v : bw.pixels) v = v < 128 ? 0 : 255;
  ASSERT_TRUE(WritePnm(stem + "bw.pbm", bw, true));
}

struct Fixture {
  std::string file, make;  // the fixture and the command that makes it
  std::string reader;      // the command whose output is the reference ("IN" the fixture)
  bool cmyk = false;       // compared as raw CMYK bytes
};

std::string Sub(std::string cmd, const std::string &in) {
  for (size_t at; (at = cmd.find("IN")) != std::string::npos;) cmd.replace(at, 2, Quote(in));
  return cmd;
}

const char kNetpbmTiff[] = "tifftopnm IN";
const char kNetpbmBmp[] = "bmptopnm IN";
const char kNetpbmIlbm[] = "ilbmtoppm IN";
const char kMagickPnm[] = "/usr/bin/convert IN ppm:-";
const char kMagickCmyk[] = "/usr/bin/convert IN -depth 8 cmyk:-";

// Every fixture of one size; `all` adds every combination of the TIFF
// layouts (compression, byte order, planar setting, strip size).
void AddFixtures(const std::string &s, bool all, std::vector<Fixture> *out) {
  auto add = [&](const std::string &name, const std::string &make, const char *reader, bool cmyk = false) {
    out->push_back({s + name, make, reader, cmyk});
  };
  auto q = [&](const std::string &n) { return Quote(s + n); };
  add("base.tif", "pnmtotiff -truecolor " + q("rgb.ppm") + " > " + q("base.tif"), kNetpbmTiff);
  std::vector<std::string> comps = {"none", "lzw", "lzw:2", "packbits"}, orders = {"-L", "-B"},
                           planars = {"contig", "separate"}, strips = {"1", "3"};
  int n = 0;
  for (const std::string &c : comps)
    for (const std::string &o : orders)
      for (const std::string &p : planars)
        for (const std::string &r : strips) {
          if (!all && (n++ % 5) != 0) continue;
          std::string name = "rgb_" + c.substr(0, 3) + (c == "lzw:2" ? "p" : "") + o + p + r + ".tif";
          add(name, "tiffcp -c " + c + " " + o + " -p " + p + " -r " + r + " " + q("base.tif") + " " + q(name),
              kNetpbmTiff);
        }
  // Grey, palette (8 and 4 bits) and bilevel files, plain and compressed.
  struct Kind {
    const char *name, *src, *opts, *comps;
  } kinds[] = {{"grey", "grey.pgm", "", "none lzw:2 packbits"},
               {"pal8", "c40.ppm", "", "none lzw packbits"},
               {"pal4", "c12.ppm", "-indexbits 4", "none lzw"},
               {"bw", "bw.pbm", "", "none lzw packbits"}};
  for (const Kind &k : kinds) {
    std::string base = std::string(k.name) + ".tif";
    add(base, std::string("pnmtotiff ") + k.opts + " " + q(k.src) + " > " + q(base), kNetpbmTiff);
    std::string list = k.comps;
    for (size_t a = 0, b; a < list.size(); a = b + 1) {
      b = list.find(' ', a);
      if (b == std::string::npos) b = list.size();
      std::string c = list.substr(a, b - a), name = std::string(k.name) + "_" + c.substr(0, 3) + ".tif";
      add(name, "tiffcp -B -c " + c + " " + q(base) + " " + q(name), kNetpbmTiff);
    }
  }
  // ImageMagick's TIFF files: LZW, CMYK, and a two-page file whose first page opens.
  add("im_lzw.tif", kMagick + " " + q("rgb.ppm") + " -compress LZW " + q("im_lzw.tif"), kMagickPnm);
  add("im_cmyk.tif", kMagick + " " + q("rgb.ppm") + " -colorspace CMYK " + q("im_cmyk.tif"), kMagickCmyk, true);
  add("pages.tif", kMagick + " " + q("c40.ppm") + " " + q("rgb.ppm") + " -adjoin " + q("pages.tif"),
      "tifftopnm IN | pnmtopnm");
  // Bitmaps: every depth of ppmtobmp with Windows and OS/2 headers, and ImageMagick's.
  add("nb24.bmp", "ppmtobmp -bpp 24 " + q("rgb.ppm") + " > " + q("nb24.bmp"), kNetpbmBmp);
  add("nb8.bmp", "ppmtobmp -bpp 8 " + q("c40.ppm") + " > " + q("nb8.bmp"), kNetpbmBmp);
  add("nb4.bmp", "ppmtobmp -bpp 4 " + q("c12.ppm") + " > " + q("nb4.bmp"), kNetpbmBmp);
  add("nb1.bmp", "ppmtobmp -bpp 1 " + q("bw.pbm") + " > " + q("nb1.bmp"), kNetpbmBmp);
  add("os24.bmp", "ppmtobmp -os2 -bpp 24 " + q("rgb.ppm") + " > " + q("os24.bmp"), kNetpbmBmp);
  add("os8.bmp", "ppmtobmp -os2 -bpp 8 " + q("c40.ppm") + " > " + q("os8.bmp"), kNetpbmBmp);
  add("im3.bmp", kMagick + " " + q("rgb.ppm") + " BMP3:" + q("im3.bmp"), kMagickPnm);
  add("im5.bmp", kMagick + " " + q("rgb.ppm") + " " + q("im5.bmp"), kMagickPnm);
  // ImageMagick reads its own one-colour palette bitmap as black; bmptopnm reads it right.
  add("impal.bmp", kMagick + " " + q("c40.ppm") + " -type Palette -compress None BMP3:" + q("impal.bmp"), kNetpbmBmp);
  // ILBM: colour maps of 1, 2, 4 and 6 planes, deep files, grey, compressed and not.
  add("cmap6.iff", "ppmtoilbm " + q("c40.ppm") + " > " + q("cmap6.iff"), kNetpbmIlbm);
  add("cmap6n.iff", "ppmtoilbm -nocompress " + q("c40.ppm") + " > " + q("cmap6n.iff"), kNetpbmIlbm);
  add("cmap4.iff", "ppmtoilbm " + q("c12.ppm") + " > " + q("cmap4.iff"), kNetpbmIlbm);
  add("cmap2.iff", "ppmtoilbm " + q("c4.ppm") + " > " + q("cmap2.iff"), kNetpbmIlbm);
  add("cmap1.iff", "pnmtopnm " + q("bw.pbm") + " | ppmtoilbm > " + q("cmap1.iff"), kNetpbmIlbm);
  add("deep.iff", "ppmtoilbm -24force " + q("rgb.ppm") + " > " + q("deep.iff"), kNetpbmIlbm);
  add("deepn.iff", "ppmtoilbm -24force -nocompress " + q("rgb.ppm") + " > " + q("deepn.iff"), kNetpbmIlbm);
  add("grey.iff", "ppmtoilbm " + q("grey.pgm") + " > " + q("grey.iff"), kNetpbmIlbm);
  // The image-format library's formats, which zconv reads as the program does.
  add("pal.gif", "pamtogif " + q("c40.ppm") + " > " + q("pal.gif"), "giftopnm IN");
  add("grey.gif", "pamtogif " + q("grey.pgm") + " > " + q("grey.gif"), "giftopnm IN");
  add("p24.pcx", "ppmtopcx -24bit " + q("rgb.ppm") + " > " + q("p24.pcx"), "pcxtoppm IN");
  add("pal.pcx", "ppmtopcx " + q("c40.ppm") + " > " + q("pal.pcx"), "pcxtoppm IN");
  add("rgb.ras", "pnmtorast " + q("rgb.ppm") + " > " + q("rgb.ras"), "rasttopnm IN");
}

const std::pair<int, int> kSizes[] = {{1, 1}, {7, 5}, {33, 17}, {61, 3}};

// Makes the fixtures, each group's in order (later ones start from earlier
// ones) and the groups side by side, then runs the reference reader of each,
// then zconv.
void MakeAndRead(const TempFolder &t, const std::vector<std::vector<Fixture>> &groups) {
  std::vector<std::string> commands;
  for (const std::vector<Fixture> &group : groups) {
    std::string script = "exec 2>/dev/null\n";
    for (const Fixture &f : group) script += f.make + " || exit 1\n";
    commands.push_back(script);
  }
  ASSERT_TRUE(RunCommandsParallel(commands, t.dir)) << commands[0];
  commands.clear();
  std::vector<Conversion> reads;
  for (const std::vector<Fixture> &group : groups)
    for (const Fixture &f : group) {
      const char *ext = f.cmyk ? ".cmyk" : ".ppm";
      // Each run reads its own copy: the program holds the files it reads to itself.
      std::string own = f.file + ".own" + f.file.substr(f.file.rfind('.'));
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(ReadFileBytes(f.file, &bytes) && WriteFileBytes(own, bytes)) << own;
      reads.push_back({f.file, {own, f.file + ".z" + ext}});
      commands.push_back(Sub(f.reader, f.file) + " > " + Quote(f.file + ".ref" + (f.cmyk ? ".cmyk" : ".pnm")) +
                         " 2>/dev/null");
    }
  ASSERT_TRUE(RunCommandsParallel(commands, t.dir));
  ASSERT_TRUE(RunAll(reads, t.dir));
}

void ExpectReadAsTheTool(const Fixture &f) {
  SCOPED_TRACE(f.file);
  Result z = ResultOf(f.file);
  ASSERT_EQ(z.rc, 0) << z.err;
  if (f.cmyk) {
    EXPECT_TRUE(SameBytes(f.file + ".z.cmyk", f.file + ".ref.cmyk"));
    return;
  }
  PnmImage ours, ref;
  ASSERT_TRUE(ReadPnm(f.file + ".z.ppm", &ours));
  ASSERT_TRUE(ReadPnm(f.file + ".ref.pnm", &ref));
  EXPECT_TRUE(SamePicture(ours, ref));
}

}  // namespace

// Every TIFF layout tiffcp writes (compression, byte order, planar setting,
// strip size), grey, palette, bilevel and CMYK files, bitmaps of every depth
// and header, and ILBM files of every plane count the tools write, each at
// odd sizes: zconv gives exactly what the tools read.
TEST(OwnFilesThroughZconv, ToolFilesReadAsTheToolsReadThem) {
  if (!HaveTools()) GTEST_SKIP() << "libtiff-tools, netpbm or ImageMagick is missing";
  REQUIRE_WINE();
  TempFolder t("zadiri-ownfiles");
  std::vector<std::vector<Fixture>> sizes;  // each size's fixtures made apart from the others'
  uint32_t seed = 1;
  for (auto [w, h] : kSizes) {
    std::string stem = t.path(std::to_string(w) + "x" + std::to_string(h) + "_");
    MakeSources(stem, w, h, seed += 10);
    AddFixtures(stem, w == 33, &sizes.emplace_back());
  }
  MakeAndRead(t, sizes);
  for (const std::vector<Fixture> &fixtures : sizes)
    for (const Fixture &f : fixtures) ExpectReadAsTheTool(f);
}

// What zconv writes, from a bitmap: TIFF plain, LZW and PackBits at 24 and 8
// bits and a 16-bit image as three samples; bitmaps bottom-up and top-down;
// ILBM deep and grey; DRAS at 24 and 32 bits; Scitex CT from a CMYK TIFF;
// through the image-format library GIF grey and in the colour cube, PCX at 24
// and 8 bits.
// The tools read exactly the picture (or its grey), tiffinfo has nothing to
// say, and zconv reads its own files back the same.
TEST(OwnFilesThroughZconv, OurFilesReadBackInTheTools) {
  if (!HaveTools()) GTEST_SKIP() << "libtiff-tools, netpbm or ImageMagick is missing";
  REQUIRE_WINE();
  TempFolder t("zadiri-ownwrite");
  enum Keeps { kAll, kGrey, kCube };  // the picture, its grey, or colours of the 6x6x6 cube
  struct Out {
    std::string name;
    std::vector<std::string> options;
    std::string reader;
    Keeps keeps;
  };
  const Out outs[] = {
      {"plain.tif", {"-plain"}, kNetpbmTiff, kAll},
      {"lzw.tif", {"-rle"}, kNetpbmTiff, kAll},
      {"grey.tif", {"-depth", "8"}, kNetpbmTiff, kGrey},
      {"packbits.tif", {"-depth", "8", "-rle"}, kNetpbmTiff, kGrey},
      {"d16.tif", {"-depth", "16"}, kNetpbmTiff, kAll},
      {"rgba.tif", {"-depth", "32"}, kMagickPnm, kAll},
      {"b24.bmp", {}, kNetpbmBmp, kAll},
      {"grey.bmp", {"-depth", "8"}, kNetpbmBmp, kGrey},
      {"top.bmp", {"-top"}, kMagickPnm, kAll},
      {"cube.bmp", {"-depth", "8", "-cube"}, kNetpbmBmp, kCube},
      {"diffuse.bmp", {"-depth", "8", "-cube", "-dither"}, kNetpbmBmp, kCube},
      {"deep.iff", {}, kNetpbmIlbm, kAll},
      {"grey.iff", {"-depth", "8"}, kNetpbmIlbm, kGrey},
      {"cube.iff", {"-depth", "8", "-cube"}, kNetpbmIlbm, kCube},
      {"d24.dra", {}, "", kAll},
      {"d32.dra", {"-depth", "32"}, "", kAll},
      {"grey.gif", {"-depth", "8"}, "giftopnm IN", kGrey},
      {"cube.gif", {"-depth", "8", "-cube"}, "giftopnm IN", kCube},
      {"p24.pcx", {}, "pcxtoppm IN", kAll},
      {"grey.pcx", {"-depth", "8"}, "pcxtoppm IN", kGrey},
  };
  for (auto [w, h] : {std::pair<int, int>{1, 1}, {33, 17}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    std::string stem = t.path(std::to_string(w) + "_");
    PnmImage rgb = MakeTestImage(w, h, 3, 0, (uint32_t)w);
    ASSERT_TRUE(WritePnm(stem + "rgb.ppm", rgb));
    ASSERT_EQ(
        RunCommand("ppmtobmp -bpp 24 " + Quote(stem + "rgb.ppm") + " > " + Quote(stem + "src.bmp") + " && " + kMagick +
                   " " + Quote(stem + "rgb.ppm") + " -colorspace CMYK " + Quote(stem + "cmyk.tif") + " 2>/dev/null"),
        0);
    std::vector<std::string> commands;
    std::vector<Conversion> writes, reads;
    for (const Out &o : outs) {
      std::string src = stem + o.name + ".src.bmp";
      commands.push_back("cp " + Quote(stem + "src.bmp") + " " + Quote(src));
      writes.push_back({stem + o.name, o.options});
      writes.back().args.insert(writes.back().args.end(), {src, stem + o.name});
    }
    commands.push_back("cp " + Quote(stem + "cmyk.tif") + " " + Quote(stem + "c.tif"));
    writes.push_back({stem + "ct.sct", {stem + "c.tif", stem + "ct.sct"}});
    writes.push_back({stem + "tif.cmyk", {stem + "cmyk.tif", stem + "tif.cmyk"}});
    ASSERT_TRUE(RunCommandsParallel(commands, t.dir));
    ASSERT_TRUE(RunAll(writes, t.dir));
    commands.clear();
    for (const Out &o : outs) {
      std::string f = stem + o.name;
      if (!o.reader.empty()) commands.push_back(Sub(o.reader, f) + " > " + Quote(f + ".ref.pnm") + " 2>/dev/null");
      if (o.name.find(".tif") != std::string::npos)
        commands.push_back("tiffinfo " + Quote(f) + " > /dev/null 2> " + Quote(f + ".tiffinfo"));
      const std::string own = f + ".own" + o.name.substr(o.name.rfind('.'));
      commands.push_back("cp " + Quote(f) + " " + Quote(own));
      reads.push_back({f + ".back", {own, f + ".back.ppm"}});
    }
    std::string sct = stem + "ct.sct";
    commands.push_back(Sub(kMagickCmyk, sct) + " > " + Quote(sct + ".ref.cmyk") + " 2>/dev/null");
    commands.push_back("cp " + Quote(sct) + " " + Quote(sct + ".own.sct"));
    reads.push_back({sct + ".back", {sct + ".own.sct", sct + ".back.cmyk"}});
    ASSERT_TRUE(RunCommandsParallel(commands, t.dir));
    ASSERT_TRUE(RunAll(reads, t.dir));

    const PnmImage grey = GreyOf(rgb);
    for (const Out &o : outs) {
      SCOPED_TRACE(o.name);
      std::string f = stem + o.name;
      Result z = ResultOf(f);
      ASSERT_EQ(z.rc, 0) << z.err;
      PnmImage back;
      Result zb = ResultOf(f + ".back");
      ASSERT_EQ(zb.rc, 0) << zb.err;
      ASSERT_TRUE(ReadPnm(f + ".back.ppm", &back));
      if (o.keeps == kCube) {
        // Dithered: every sample a level of the cube, and the tool reads what zconv reads.
        for (size_t i = 0; i < back.pixels.size(); i++)
          if (back.pixels[i] % 51) {
            ADD_FAILURE() << "sample " << i << " is " << (int)back.pixels[i] << ", not a level of the cube";
            break;
          }
        // ... and near the picture: a step of the cube is 51, and random samples dither to
        // within a third of one on average (a lone pixel may be a whole step off).
        double error = 0;
        for (size_t i = 0; i < back.pixels.size(); i++) error += std::abs(back.pixels[i] - rgb.pixels[i]);
        if (w * h > 100) EXPECT_LT(error / (double)back.pixels.size(), 20.0) << "mean error against the picture";
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadFileBytes(f, &bytes));
        if (o.name.find(".bmp") != std::string::npos) {
          ASSERT_GT(bytes.size(), 54u);
          EXPECT_EQ(bytes[46] | bytes[47] << 8, 256) << "colours used";
          EXPECT_EQ(bytes[50] | bytes[51] << 8, 216) << "colours important";
        } else if (o.name.find(".iff") != std::string::npos) {
          EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin("CMAP\0\0\3\0"), std::end("CMAP\0\0\3\0") - 1),
                    bytes.end())
              << "a CMAP of 768 bytes";
        }
      } else {
        EXPECT_TRUE(SamePicture(back, o.keeps == kGrey ? grey : rgb)) << "zconv reading its own file";
      }
      if (!o.reader.empty()) {
        PnmImage ref;
        ASSERT_TRUE(ReadPnm(f + ".ref.pnm", &ref)) << o.reader;
        EXPECT_TRUE(SamePicture(o.keeps == kCube   ? back
                                : o.keeps == kGrey ? grey
                                                   : rgb,
                                ref))
            << o.reader << " reading our file";
      }
      if (o.name.find(".tif") != std::string::npos) {
        std::vector<uint8_t> said;
        ASSERT_TRUE(ReadFileBytes(f + ".tiffinfo", &said));
        EXPECT_TRUE(said.empty()) << "tiffinfo: " << std::string(said.begin(), said.end());
      }
    }
    Result zs = ResultOf(sct);
    ASSERT_EQ(zs.rc, 0) << zs.err;
    EXPECT_TRUE(SameBytes(sct + ".ref.cmyk", stem + "tif.cmyk")) << "ImageMagick reading our Scitex CT file";
    EXPECT_TRUE(SameBytes(sct + ".back.cmyk", stem + "tif.cmyk")) << "zconv reading its Scitex CT file";
  }
}

// The largest difference of a sample between two pictures of one size; -1
// when their sizes differ.
int LargestDifference(const PnmImage &a, const PnmImage &b) {
  if (a.width != b.width || a.height != b.height || a.channels != b.channels) return -1;
  int worst = 0;
  for (size_t i = 0; i < a.pixels.size(); i++) worst = std::max(worst, std::abs(a.pixels[i] - b.pixels[i]));
  return worst;
}

// The lossy and the rendered formats a user converts with zconv: JPEG read
// beside djpeg and written for djpeg, and a Photo CD pack at the resolution
// asked beside ImageMagick's decode; each within a few levels.
TEST(OwnFilesThroughZconv, JpegAndPhotoCdReadAndWrittenAsTheToolsDo) {
  if (!HaveTools() || !HaveTool("cjpeg") || !HaveTool("djpeg")) GTEST_SKIP() << "a tool is missing";
  REQUIRE_WINE();
  TempFolder t("zadiri-ownlossy");
  // A smooth picture, as photographs are.
  PnmImage p;
  p.width = 768, p.height = 512, p.channels = 3;
  for (int y = 0; y < p.height; y++)
    for (int x = 0; x < p.width; x++)
      for (int c = 0; c < 3; c++)
        p.pixels.push_back((uint8_t)(c == 0 ? x * 255 / 767 : c == 1 ? y * 255 / 511 : 128 + 100 * std::sin(x / 60.0)));
  ASSERT_TRUE(WritePnm(t.path("smooth.ppm"), p));
  auto q = [&](const std::string &n) { return Quote(t.path(n)); };
  ASSERT_EQ(RunCommand("cjpeg -quality 90 " + q("smooth.ppm") + " > " + q("in.jpg") + " && djpeg -dct int " +
                       q("in.jpg") + " > " + q("in.jpg.ref.ppm") + " && ppmtobmp " + q("smooth.ppm") + " > " +
                       q("src.bmp") + " && " + kMagick + " " + q("smooth.ppm") + " PCD:" + q("pack.pcd") + " && " +
                       kMagick + " " + q("pack.pcd") + "'[3]' " + q("pack.ref.ppm") + " && " + kMagick + " " +
                       q("pack.pcd") + "'[1]' " + q("small.ref.ppm") + " 2>/dev/null"),
            0);
  ASSERT_EQ(RunCommand("cp " + q("pack.pcd") + " " + q("pack2.pcd")), 0);
  ASSERT_TRUE(RunAll({{t.path("in.jpg"), {t.path("in.jpg"), t.path("in.jpg.ppm")}},
                      {t.path("out.jpg"), {"-quality", "95", t.path("src.bmp"), t.path("out.jpg")}},
                      {t.path("pack"), {t.path("pack.pcd"), t.path("pack.ppm")}},
                      {t.path("small"), {"-page", "2", t.path("pack2.pcd"), t.path("small.ppm")}}},
                     t.dir));
  ASSERT_EQ(RunCommand("djpeg -dct int " + q("out.jpg") + " > " + q("out.jpg.ppm")), 0);
  struct Case {
    const char *tag, *ours, *ref;
    int tolerance;
  } cases[] = {{"in.jpg", "in.jpg.ppm", "in.jpg.ref.ppm", 2},
               {"out.jpg", "out.jpg.ppm", "smooth.ppm", 12},
               {"pack", "pack.ppm", "pack.ref.ppm", 3},
               {"small", "small.ppm", "small.ref.ppm", 3}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.tag);
    Result z = ResultOf(t.path(k.tag));
    ASSERT_EQ(z.rc, 0) << z.err;
    PnmImage ours, ref;
    ASSERT_TRUE(ReadPnm(t.path(k.ours), &ours));
    ASSERT_TRUE(ReadPnm(t.path(k.ref), &ref));
    const int worst = LargestDifference(ours, ref);
    EXPECT_GE(worst, 0) << ours.width << "x" << ours.height << " vs " << ref.width << "x" << ref.height;
    EXPECT_LE(worst, k.tolerance);
  }
}

// Cut and damaged files of every format: zconv ends with status 1 and a
// message, never a crash, and leaves no output; every refusal names its
// reason, never "Image Type Is Not Supported or Is Unknown".
TEST(OwnFilesThroughZconv, BrokenFilesEndWithAMessage) {
  if (!HaveTools()) GTEST_SKIP() << "libtiff-tools, netpbm or ImageMagick is missing";
  REQUIRE_WINE();
  TempFolder t("zadiri-ownbroken");
  MakeSources(t.path(""), 33, 17, 77);
  const std::string m = kMagick + " ";
  // Good files of each format and layout; DRAS and Scitex CT come from zconv.
  ASSERT_EQ(RunCommand("cd " + Quote(t.dir) + " && pnmtotiff -truecolor rgb.ppm > plain.tif && " +
                       "tiffcp -c lzw:2 -r 3 plain.tif lzw.tif && tiffcp -c packbits -p separate plain.tif pb.tif && " +
                       "ppmtobmp -bpp 24 rgb.ppm > b24.bmp && ppmtobmp -bpp 8 c40.ppm > b8.bmp && " +
                       "ppmtoilbm c40.ppm > c.iff && ppmtoilbm -24force -nocompress rgb.ppm > n.iff && " +
                       "ppmtoilbm -ham6 rgb.ppm > ham.iff && " +
                       "pnmtotiff bw.pbm > bw.tif && tiffcp -c g4 bw.tif g4.tif && tiffcp -c g3 bw.tif g3.tif && " + m +
                       "rgb.ppm -depth 16 d16.tif && " + m + "rgb.ppm -compress Zip zip.tif && " + m +
                       "c40.ppm -type Palette -compress RLE BMP3:rle.bmp && " + m +
                       "rgb.ppm -colorspace CMYK cmyk.tif 2>/dev/null"),
            0);
  ASSERT_TRUE(RunAll({{t.path("mkdra"), {t.path("b24.bmp"), t.path("x.dra")}},
                      {t.path("mksct"), {t.path("cmyk.tif"), t.path("x.sct")}}},
                     t.dir));
  ASSERT_EQ(ResultOf(t.path("mkdra")).rc, 0) << ResultOf(t.path("mkdra")).err;
  ASSERT_EQ(ResultOf(t.path("mksct")).rc, 0) << ResultOf(t.path("mksct")).err;

  struct Broken {
    std::string path, what, says;  // says: part of the message, or "" for any
  };
  std::vector<Broken> broken;
  const char kNotSupported[] = "Image Type Is Not Supported or Is Unknown";
  for (const char *good : {"plain.tif", "lzw.tif", "pb.tif", "b24.bmp", "b8.bmp", "c.iff", "n.iff", "x.dra", "x.sct"}) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(t.path(good), &bytes));
    ASSERT_GT(bytes.size(), 200u);
    // A TIFF file's tail may be tag data the image does not need; the others end in pixels.
    const bool tiff = std::string(good).find(".tif") != std::string::npos;
    for (size_t cut : {(size_t)0, (size_t)1, (size_t)9, (size_t)100, bytes.size() / 2, bytes.size() - 3}) {
      if (tiff && cut == bytes.size() - 3) continue;
      std::string p = t.path("cut_" + std::to_string(cut) + "_" + good);
      ASSERT_TRUE(WriteFileBytes(p, std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut)));
      broken.push_back({p, std::string(good) + " cut at " + std::to_string(cut), ""});
    }
  }
  // Refused by their headers, with the reason.
  auto patched = [&](const char *good, const char *name, size_t at, const std::vector<uint8_t> &with) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadFileBytes(t.path(good), &bytes));
    if (at + with.size() <= bytes.size()) std::copy(with.begin(), with.end(), bytes.begin() + at);
    EXPECT_TRUE(WriteFileBytes(t.path(name), bytes));
    return t.path(name);
  };
  broken.push_back({t.path("g4.tif"), "Group 4 fax", "Fax Group 4"});
  broken.push_back({t.path("g3.tif"), "Group 3 fax", "Fax Group 3"});
  broken.push_back({t.path("zip.tif"), "Deflate", "Not Supported"});
  broken.push_back({t.path("d16.tif"), "16 bits per sample", "16 bits per sample"});
  broken.push_back(
      {patched("plain.tif", "nottif.tif", 0, {'I', 'X'}), "no TIFF header", "This Is Not a TIF Type Image"});
  broken.push_back({patched("b24.bmp", "no.bmp", 14, {99, 0, 0, 0}), "header size 99", "This Is Not a BMP Type Image"});
  broken.push_back({t.path("rle.bmp"), "run-length bitmap", "Run-length compressed bitmaps are not supported"});
  broken.push_back({patched("b24.bmp", "bits.bmp", 28, {13, 0}), "13 bits", "Bitmaps of 13 bits per pixel"});
  // The strip's first code stays Clear (256); the next is 511, which a fresh table lacks.
  broken.push_back({patched("lzw.tif", "badlzw.tif", 9, {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
                    "a corrupt LZW strip", "LZW code 511"});
  broken.push_back({t.path("ham.iff"), "hold-and-modify", "Hold-and-modify ILBM pictures are not supported"});
  broken.push_back({patched("c.iff", "form.iff", 8, {'P', 'B', 'M', ' '}), "a PBM form", "No ILBM picture"});
  broken.push_back({patched("x.dra", "sig.dra", 0, {'D', 'R', 'A', 'Z'}), "DRAS signature", "\"DRAS A\""});
  broken.push_back({patched("x.dra", "five.dra", 16, {5, 0}), "DRAS with 5 channels", "DRAS files with 5 channels"});
  broken.push_back({patched("x.dra", "wide.dra", 10, {0, 0}), "DRAS width 0", "The DRAS image's size 0x17"});
  broken.push_back({patched("x.sct", "ct.sct", 80, {'X', 'T'}), "no CT mark", "not a Scitex CT file"});
  broken.push_back({patched("x.sct", "zero.sct", 1068, std::vector<uint8_t>(12, '0')), "Scitex width 0", "Scitex CT"});
  broken.push_back({patched("x.sct", "neg.sct", 1056, {'-', '0', '0', '0', '0', '0', '0', '0', '0', '0', '1', '7'}),
                    "Scitex height -17", "Scitex CT"});

  std::vector<Conversion> reads;
  for (const Broken &b : broken) reads.push_back({b.path, {b.path, b.path + ".ppm"}});
  ASSERT_TRUE(RunAll(reads, t.dir));
  for (const Broken &b : broken) {
    SCOPED_TRACE(b.what);
    Result z = ResultOf(b.path);
    EXPECT_EQ(z.rc, 1) << z.err;
    EXPECT_FALSE(z.err.empty());
    // The message itself names the reason: zconv's closing "detail:" line does not count.
    const std::string message = z.err.substr(0, z.err.find("\ndetail: "));
    if (!b.says.empty()) EXPECT_NE(message.find(b.says), std::string::npos) << z.err;
    EXPECT_EQ(message.find(kNotSupported), std::string::npos) << z.err;
    EXPECT_EQ(z.err.find("System Error"), std::string::npos) << z.err;
    EXPECT_FALSE(FileExists(b.path + ".ppm"));
  }
}

// Pictures several times the image memory read with fast open: the file backs
// the image and rows come by random access (whole rows and spans); every
// format gives the picture it holds.
TEST(OwnFilesThroughZconv, LargePicturesThroughASmallBudget) {
  if (!HaveTools()) GTEST_SKIP() << "libtiff-tools, netpbm or ImageMagick is missing";
  REQUIRE_WINE();
  TempFolder t("zadiri-ownlarge");
  ASSERT_TRUE(WritePnm(t.path("big.ppm"), MakeTestImage(1000, 777, 3, 0, 5)));
  ASSERT_EQ(RunCommand("cd " + Quote(t.dir) + " && pnmtotiff -truecolor big.ppm > t0.tif && " +
                       "tiffcp -c none -r 16 t0.tif plain.tif && tiffcp -p separate -B t0.tif planar.tif && " +
                       "ppmtobmp -bpp 24 big.ppm > big.bmp && ppmtoilbm -24force -nocompress big.ppm > big.iff && " +
                       kMagick + " big.ppm -colorspace CMYK cmyk.tif 2>/dev/null && cp cmyk.tif cmyk2.tif"),
            0);
  ASSERT_TRUE(RunAll({{t.path("mkdra"), {t.path("big.bmp"), t.path("big.dra")}},
                      {t.path("mksct"), {t.path("cmyk.tif"), t.path("big.sct")}},
                      {t.path("mkref"), {t.path("cmyk2.tif"), t.path("ref.cmyk")}}},
                     t.dir));
  for (const char *mk : {"mkdra", "mksct", "mkref"}) ASSERT_EQ(ResultOf(t.path(mk)).rc, 0) << ResultOf(t.path(mk)).err;
  const char *files[] = {"plain.tif", "planar.tif", "big.bmp", "big.iff", "big.dra", "big.sct"};
  std::vector<std::string> commands;
  std::vector<Conversion> reads;
  for (const char *f : files) {
    std::string p = t.path(f), ext = std::string(f).substr(std::string(f).rfind('.'));
    std::string out = p + (ext == ".sct" ? ".fast.cmyk" : ".fast.ppm");
    commands.push_back("cp " + Quote(p) + " " + Quote(p + ".src" + ext));
    reads.push_back({p, {"-budget", "1", "-fast", p + ".src" + ext, out}});
  }
  ASSERT_TRUE(RunCommandsParallel(commands, t.dir));
  ASSERT_TRUE(RunAll(reads, t.dir));
  PnmImage ref;
  ASSERT_TRUE(ReadPnm(t.path("big.ppm"), &ref));
  for (const char *f : files) {
    SCOPED_TRACE(f);
    std::string p = t.path(f);
    Result z = ResultOf(p);
    ASSERT_EQ(z.rc, 0) << z.err;
    if (std::string(f).find(".sct") != std::string::npos) {
      EXPECT_TRUE(SameBytes(p + ".fast.cmyk", t.path("ref.cmyk")));
      continue;
    }
    PnmImage ours;
    ASSERT_TRUE(ReadPnm(p + ".fast.ppm", &ours));
    EXPECT_TRUE(SamePicture(ours, ref));
  }
}

// zconv writes as the program saves, into a new file that takes the output's
// name only when complete: a conversion the output's format refuses leaves
// an older file of that name as it was and says why, and a picture read with
// fast open (its file backing the image) may be written over its own file.
TEST(OwnFilesThroughZconv, AFailedConversionLeavesTheOutputAsItWasAndTheInputMayBeTheOutput) {
  if (!HaveTools()) GTEST_SKIP() << "libtiff-tools, netpbm or ImageMagick is missing";
  REQUIRE_WINE();
  TempFolder t("zadiri-ownkeep");
  ASSERT_TRUE(WritePnm(t.path("big.ppm"), MakeTestImage(1000, 777, 3, 0, 9)));
  ASSERT_EQ(
      RunCommand("cd " + Quote(t.dir) + " && pnmtotiff -truecolor big.ppm > t0.tif && " +
                 "tiffcp -c none -r 16 t0.tif same.tif && ppmtobmp -bpp 24 big.ppm > same.bmp && " +
                 "ppmtobmp -bpp 24 big.ppm > rgb.bmp && " + kMagick + " big.ppm -colorspace CMYK cmyk.tif 2>/dev/null"),
      0);
  const std::vector<uint8_t> older = {'a', 'n', ' ', 'o', 'l', 'd', 'e', 'r', ' ', 'f', 'i', 'l', 'e'};
  struct Refused {
    const char *in, *out, *says;
  } refused[] = {
      {"cmyk.tif", "keep.bmp", "Rows of 5 bytes per pixel cannot be written to a bitmap"},
      {"rgb.bmp", "keep.sct", "Scitex CT files hold CMYK images only"},
  };
  std::vector<Conversion> runs;
  for (const Refused &c : refused) {
    ASSERT_TRUE(WriteFileBytes(t.path(c.out), older));
    runs.push_back({t.path(c.out), {t.path(c.in), t.path(c.out)}});
  }
  for (const char *same : {"same.tif", "same.bmp"})
    runs.push_back({t.path(same), {"-budget", "1", "-fast", t.path(same), t.path(same)}});
  ASSERT_TRUE(RunAll(runs, t.dir));

  for (const Refused &c : refused) {
    SCOPED_TRACE(c.out);
    Result z = ResultOf(t.path(c.out));
    EXPECT_EQ(z.rc, 1) << z.err;
    const std::string message = z.err.substr(0, z.err.find("\ndetail: "));
    EXPECT_NE(message.find(c.says), std::string::npos) << z.err;
    EXPECT_EQ(message.find("Image Type Is Not Supported or Is Unknown"), std::string::npos) << z.err;
    std::vector<uint8_t> now;
    ASSERT_TRUE(ReadFileBytes(t.path(c.out), &now)) << "the older file is gone";
    EXPECT_EQ(now, older);
  }
  PnmImage ref;
  ASSERT_TRUE(ReadPnm(t.path("big.ppm"), &ref));
  for (const char *same : {"same.tif", "same.bmp"}) {
    SCOPED_TRACE(same);
    Result z = ResultOf(t.path(same));
    ASSERT_EQ(z.rc, 0) << z.err;
    const std::string reader = std::string(same).find(".tif") != std::string::npos ? "tifftopnm " : "bmptopnm ";
    ASSERT_EQ(RunCommand(reader + Quote(t.path(same)) + " > " + Quote(t.path(same) + ".ppm") + " 2>/dev/null"), 0);
    PnmImage back;
    ASSERT_TRUE(ReadPnm(t.path(same) + ".ppm", &back));
    EXPECT_TRUE(SamePicture(back, ref));
  }
  // Nothing of the runs' own is left beside the outputs.
  EXPECT_NE(RunCommand("ls " + Quote(t.dir) + " | grep -q '^~zcv'"), 0);
}

// Every Orientation gives the picture tifftopnm gives: 5 to 8 exchange rows
// and columns (a 61x37 picture shows 37 wide and 61 high), whether rows are
// read in turn or with fast open (the picture then never pages from its file).
// tifftopnm reads row by row (-byrow): its whole-picture path scrambles
// pictures whose rows and columns are exchanged, where ImageMagick's
// -auto-orient agrees with -byrow.
TEST(OwnFilesThroughZconv, EveryOrientationReadsAsTifftopnmReadsIt) {
  if (!HaveTools() || !HaveTool("tiffset")) GTEST_SKIP() << "libtiff-tools, netpbm or ImageMagick is missing";
  REQUIRE_WINE();
  TempFolder t("zadiri-ownorient");
  ASSERT_TRUE(WritePnm(t.path("rgb.ppm"), MakeTestImage(61, 37, 3, 0, 21)));
  ASSERT_TRUE(WritePnm(t.path("grey.pgm"), MakeTestImage(61, 37, 1, 0, 22)));
  ASSERT_EQ(RunCommand("cd " + Quote(t.dir) + " && pnmtotiff -truecolor rgb.ppm > rgb.tif && " +
                       "tiffcp -c lzw -r 5 rgb.tif lzw.tif && pnmtotiff grey.pgm > grey.tif"),
            0);
  std::vector<std::string> commands, names;
  std::vector<Conversion> reads;
  for (const char *base : {"rgb", "lzw", "grey"})
    for (int n = 1; n <= 8; n++) {
      const std::string name = std::string(base) + std::to_string(n) + ".tif", p = t.path(name);
      names.push_back(name);
      // The run with fast open reads a copy of its own: the program holds the files it reads to itself.
      commands.push_back("cp " + Quote(t.path(std::string(base) + ".tif")) + " " + Quote(p) + " && tiffset -s 274 " +
                         std::to_string(n) + " " + Quote(p) + " && tifftopnm -byrow " + Quote(p) + " > " +
                         Quote(p + ".ref") + " 2>/dev/null && cp " + Quote(p) + " " + Quote(p + ".own.tif"));
      reads.push_back({p, {p, p + ".ppm"}});
      reads.push_back({p + ".fast", {"-fast", "-budget", "1", p + ".own.tif", p + ".fast.ppm"}});
    }
  ASSERT_TRUE(RunCommandsParallel(commands, t.dir));
  ASSERT_TRUE(RunAll(reads, t.dir));
  for (const std::string &name : names) {
    SCOPED_TRACE(name);
    const std::string p = t.path(name);
    PnmImage ref;
    ASSERT_TRUE(ReadPnm(p + ".ref", &ref));
    const bool turned = name[name.size() - 5] >= '5';
    EXPECT_EQ(ref.width, turned ? 37 : 61);
    for (const std::string &tag : {p, p + ".fast"}) {
      Result z = ResultOf(tag);
      ASSERT_EQ(z.rc, 0) << z.err;
      PnmImage ours;
      ASSERT_TRUE(ReadPnm(tag + ".ppm", &ours));
      EXPECT_TRUE(SamePicture(ours, ref)) << tag;
    }
  }
}
