// Targa files through the whole program path: the twin's zconv.exe, run under
// wine, reads files that netpbm and ImageMagick write at test time through the
// registry, driver table, image-file layer and row store, and must give what
// tgatoppm gives; tgatoppm must read back what zconv writes at every depth;
// broken files end with a message; a picture several times the image memory
// goes through a spilling row store, fast open and file backing unchanged.
#include "codecs/tgacodec.h"
#include "tests/native/pnm_util.h"
#include "tests/native/zconv_util.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using zconv::FileExists;
using zconv::From31;
using zconv::Quote;
using zconv::SamePicture;

bool HaveNetpbm() { return HaveTool("tgatoppm") && HaveTool("ppmtotga") && HaveTool("pamtotga"); }
bool HaveMagick() { return RunCommand("test -x /usr/bin/convert") == 0; }

const std::pair<int, int> kSizes[] = {{1, 1}, {7, 5}, {33, 17}, {257, 3}};

// Runs of one colour of many lengths (across row ends and beyond 128) between
// stretches of noise, from a few dozen colours; grey when channels is 1.
PnmImage Picture(int w, int h, int channels, uint32_t seed) {
  PnmImage img = MakeTestImage(w, h, channels, 40, seed);
  static const int lengths[] = {1, 3, 130, 2, 1, 7, 300, 1, 5};
  size_t n = (size_t)w * h, i = 0;
  for (int seg = 0; i < n; seg++) {
    size_t len = (size_t)lengths[seg % 9];
    if (seg % 2)
      for (size_t k = 1; k < len && i + k < n; k++)
        memcpy(&img.pixels[(i + k) * channels], &img.pixels[i * channels], channels);
    i += len;
  }
  return img;
}

struct Fixture {
  std::string tga, what;
  bool bits5 = false;
};

// Makes every fixture and reads it with tgatoppm, then with zconv, and
// compares.
void ReadAllAsTgatoppmDoes(const TempFolder &t, const std::vector<Fixture> &fixtures,
                           const std::vector<std::string> &makers) {
  std::vector<std::string> commands;
  std::vector<zconv::Conversion> reads;
  for (size_t i = 0; i < fixtures.size(); i++) {
    const std::string &f = fixtures[i].tga;
    commands.push_back(makers[i] + " && tgatoppm " + Quote(f) + " > " + Quote(f + ".ref.ppm") + " 2>/dev/null");
    reads.push_back({f, {f, f + ".z.ppm"}});
  }
  ASSERT_TRUE(RunCommandsParallel(commands, t.dir));
  ASSERT_TRUE(zconv::RunAll(reads, t.dir));
  for (const Fixture &f : fixtures) {
    SCOPED_TRACE(f.what);
    zconv::Result z = zconv::ResultOf(f.tga);
    ASSERT_EQ(z.rc, 0) << z.err;
    PnmImage ours, ref;
    ASSERT_TRUE(ReadPnm(f.tga + ".ref.ppm", &ref));
    ASSERT_TRUE(ReadPnm(f.tga + ".z.ppm", &ours));
    EXPECT_TRUE(SamePicture(ours, ref, f.bits5));
  }
}

}  // namespace

TEST(TgaFilesThroughZconv, ReadsNetpbmFilesAsTgatoppmDoes) {
  if (!HaveNetpbm()) GTEST_SKIP() << "netpbm is missing";
  REQUIRE_WINE();
  TempFolder t("zadiri-tgafiles");
  struct Mode {
    const char *tool, *options;
    bool grey;
  } modes[] = {
      {"ppmtotga", "-rgb", false},    {"ppmtotga", "-rgb -norle", false},
      {"ppmtotga", "-cmap", false},   {"ppmtotga", "-cmap -norle", false},
      {"ppmtotga", "-mono", false},   {"ppmtotga", "-mono -norle", false},
      {"ppmtotga", "", true},         {"ppmtotga", "-norle", true},
      {"pamtotga", "-cmap16", false}, {"pamtotga", "-cmap16 -norle", false},
  };
  std::vector<Fixture> fixtures;
  std::vector<std::string> makers;
  for (auto [w, h] : kSizes)
    for (const Mode &m : modes) {
      std::string n = std::to_string(fixtures.size());
      std::string in = t.path("in" + n + (m.grey ? ".pgm" : ".ppm")), tga = t.path("n" + n + ".tga");
      ASSERT_TRUE(WritePnm(in, Picture(w, h, m.grey ? 1 : 3, (uint32_t)(w * 31 + h))));
      makers.push_back(std::string(m.tool) + " " + m.options + " " + Quote(in) + " > " + Quote(tga) + " 2>/dev/null");
      fixtures.push_back({tga,
                          std::string(m.tool) + " " + m.options + " " + std::to_string(w) + "x" + std::to_string(h),
                          strstr(m.options, "cmap16") != nullptr});
    }
  ReadAllAsTgatoppmDoes(t, fixtures, makers);
}

// Debian's ImageMagick writes rows top first under a bottom-left header: the
// header is what counts, as tgatoppm reads it.
TEST(TgaFilesThroughZconv, ReadsImageMagickFilesAsTgatoppmDoes) {
  if (!HaveNetpbm() || !HaveMagick()) GTEST_SKIP() << "netpbm or ImageMagick is missing";
  REQUIRE_WINE();
  TempFolder t("zadiri-tgafiles");
  struct Variant {
    const char *options;
    int channels;
    bool bits5;
  } variants[] = {
      {"", 3, false},
      {"-compress RLE", 3, false},
      {"-type palette", 3, false},
      {"-type palette -compress RLE", 3, false},
      {"-colorspace gray", 1, false},
      {"-colorspace gray -compress RLE", 1, false},
      {"", 4, false},
      {"-compress RLE", 4, false},
      {"-depth 5", 3, true},
      {"-depth 5 -compress RLE", 3, true},
  };
  std::vector<Fixture> fixtures;
  std::vector<std::string> makers;
  for (auto [w, h] : kSizes)
    for (const Variant &v : variants) {
      std::string n = std::to_string(fixtures.size());
      std::string in = t.path("in" + n + (v.channels == 4 ? ".pam" : v.channels == 1 ? ".pgm" : ".ppm"));
      std::string tga = t.path("m" + n + ".tga");
      ASSERT_TRUE(WritePnm(in, Picture(w, h, v.channels, (uint32_t)(w + 7 * h))));
      makers.push_back("/usr/bin/convert " + Quote(in) + " " + v.options + " " + Quote(tga) + " 2>/dev/null");
      fixtures.push_back({tga,
                          std::string("convert ") + v.options + " " + std::to_string(v.channels) + " channels " +
                              std::to_string(w) + "x" + std::to_string(h),
                          v.bits5});
    }
  ReadAllAsTgatoppmDoes(t, fixtures, makers);
}

// zconv writes every depth, plain and run-length, bottom-up and top first;
// tgatoppm reads each back as the source's picture at that depth, zconv reads
// each back as tgatoppm does, and a second write of a bottom-up file from
// itself gives the same bytes.
TEST(TgaFilesThroughZconv, WritesEveryDepthThatTgatoppmAndZconvReadBack) {
  if (!HaveNetpbm() || !HaveMagick()) GTEST_SKIP() << "netpbm or ImageMagick is missing";
  REQUIRE_WINE();
  TempFolder t("zadiri-tgafiles");
  struct Source {
    std::string tga;
    bool alpha;
  };
  std::vector<Source> sources;
  std::vector<std::string> commands;
  {
    std::string colour = t.path("colour.ppm"), rgba = t.path("rgba.pam"), grey = t.path("grey.pgm");
    ASSERT_TRUE(WritePnm(colour, Picture(61, 29, 3, 5)));
    ASSERT_TRUE(WritePnm(rgba, Picture(40, 21, 4, 6)));
    ASSERT_TRUE(WritePnm(grey, Picture(17, 33, 1, 7)));
    sources = {{t.path("s0.tga"), false}, {t.path("s1.tga"), true}, {t.path("s2.tga"), false}};
    commands = {"ppmtotga -rgb -norle " + Quote(colour) + " > " + Quote(sources[0].tga),
                "/usr/bin/convert " + Quote(rgba) + " -compress RLE " + Quote(sources[1].tga),
                "ppmtotga " + Quote(grey) + " > " + Quote(sources[2].tga)};
  }
  ASSERT_TRUE(RunCommandsParallel(commands, t.dir));
  commands.clear();
  for (const Source &s : sources)
    commands.push_back("tgatoppm -alphaout=" + Quote(s.tga + ".alpha.pgm") + " " + Quote(s.tga) + " > " +
                       Quote(s.tga + ".ref.ppm") + " 2>/dev/null");
  struct Output {
    const Source *src;
    int depth;
    bool rle, top;
    std::string tga;
  };
  std::vector<Output> outputs;
  std::vector<zconv::Conversion> writes, reads;
  for (const Source &s : sources)
    for (int depth : {8, 16, 24, 32})
      for (bool rle : {false, true})
        for (bool top : {false, true}) {
          std::string tga = t.path("o" + std::to_string(outputs.size()) + ".tga");
          outputs.push_back({&s, depth, rle, top, tga});
          // Each run reads its own copy: the program holds the files it reads to itself.
          std::string own = tga + ".src.tga";
          commands.push_back("cp " + Quote(s.tga) + " " + Quote(own));
          std::vector<std::string> args = {"-depth", std::to_string(depth), rle ? "-rle" : "-plain"};
          if (top) args.push_back("-top");
          args.insert(args.end(), {own, tga});
          writes.push_back({tga, args});
          // read back by zconv, and written again from the file written
          reads.push_back({tga + ".read", {tga, tga + ".z.ppm"}});
          reads.push_back({tga + ".again", {tga, tga + ".again.tga"}});
        }
  ASSERT_TRUE(RunCommandsParallel(commands, t.dir));
  ASSERT_TRUE(zconv::RunAll(writes, t.dir));
  commands.clear();
  for (const Output &o : outputs)
    commands.push_back("tgatoppm -alphaout=" + Quote(o.tga + ".alpha.pgm") + " " + Quote(o.tga) + " > " +
                       Quote(o.tga + ".ref.ppm") + " 2>/dev/null; true");
  ASSERT_TRUE(RunCommandsParallel(commands, t.dir));
  ASSERT_TRUE(zconv::RunAll(reads, t.dir));

  for (const Output &o : outputs) {
    SCOPED_TRACE(o.tga + " from " + o.src->tga + " at " + std::to_string(o.depth) + (o.rle ? " run-length" : " plain") +
                 (o.top ? " top first" : " bottom-up"));
    zconv::Result w = zconv::ResultOf(o.tga), r = zconv::ResultOf(o.tga + ".read"),
                  again = zconv::ResultOf(o.tga + ".again");
    ASSERT_EQ(w.rc, 0) << w.err;
    ASSERT_EQ(r.rc, 0) << r.err;
    ASSERT_EQ(again.rc, 0) << again.err;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(o.tga, &bytes));
    ASSERT_GE(bytes.size(), 18u);
    EXPECT_EQ(bytes[2], (o.rle ? 10 : 2) + (o.depth == 8 ? 1 : 0)) << "image type";
    EXPECT_EQ(bytes[16], o.depth);
    EXPECT_EQ(bytes[17], (o.depth == 32 ? 8 : 0) | (o.top ? 0x20 : 0)) << "descriptor";

    PnmImage src, srcAlpha, back, backAlpha, ours;
    ASSERT_TRUE(ReadPnm(o.src->tga + ".ref.ppm", &src));
    ASSERT_TRUE(ReadPnm(o.src->tga + ".alpha.pgm", &srcAlpha));
    ASSERT_TRUE(ReadPnm(o.tga + ".ref.ppm", &back));
    ASSERT_TRUE(ReadPnm(o.tga + ".z.ppm", &ours));
    ASSERT_EQ(back.width, src.width);
    ASSERT_EQ(back.height, src.height);
    // What the depth keeps of the source: grey (b + g + r + 2) / 3, five bits, or all.
    bool bad = false;
    for (int y = 0; y < src.height && !bad; y++)
      for (int x = 0; x < src.width && !bad; x++)
        for (int c = 0; c < 3 && !bad; c++) {
          const uint8_t *s = src.row(y) + x * 3;
          int want = o.depth == 8 ? (s[0] + s[1] + s[2] + 2) / 3 : o.depth == 16 ? s[c] >> 3 : s[c];
          int got = o.depth == 16 ? From31(back.row(y)[x * 3 + c]) : back.row(y)[x * 3 + c];
          if (want != got) {
            ADD_FAILURE() << "tgatoppm reads " << got << " at " << x << "," << y << " channel " << c << ", source "
                          << want;
            bad = true;
          }
        }
    if (o.depth == 32) {
      ASSERT_TRUE(ReadPnm(o.tga + ".alpha.pgm", &backAlpha));
      EXPECT_EQ(backAlpha.pixels, srcAlpha.pixels) << "alpha";
    }
    EXPECT_TRUE(SamePicture(ours, back, o.depth == 16)) << "zconv reading its own file";
    if (!o.top) {
      std::vector<uint8_t> again2;
      ASSERT_TRUE(ReadFileBytes(o.tga + ".again.tga", &again2));
      EXPECT_EQ(again2, bytes) << "a second write from the written file";
    }
  }
}

// Cut and damaged files: zconv ends with status 1 and the program's message,
// never a crash, and leaves no output file.
TEST(TgaFilesThroughZconv, BrokenFilesEndWithAMessage) {
  if (!HaveNetpbm() || !HaveMagick()) GTEST_SKIP() << "netpbm or ImageMagick is missing";
  REQUIRE_WINE();
  TempFolder t("zadiri-tgafiles");
  std::string ppm = t.path("p.ppm");
  ASSERT_TRUE(WritePnm(ppm, Picture(33, 17, 3, 9)));
  // plain, run-length, colour-mapped run-length, 16-bit run-length
  std::vector<std::string> originals, commands;
  for (int i = 0; i < 4; i++) originals.push_back(t.path("good" + std::to_string(i) + ".tga"));
  commands = {"ppmtotga -rgb -norle " + Quote(ppm) + " > " + Quote(originals[0]),
              "ppmtotga -rgb " + Quote(ppm) + " > " + Quote(originals[1]),
              "ppmtotga -cmap " + Quote(ppm) + " > " + Quote(originals[2]),
              "/usr/bin/convert " + Quote(ppm) + " -depth 5 -compress RLE " + Quote(originals[3])};
  ASSERT_TRUE(RunCommandsParallel(commands, t.dir));
  commands.clear();

  struct Broken {
    std::string path, what;
    bool header;  // refused by its header: "not a TGA"
  };
  std::vector<Broken> broken;
  for (size_t i = 0; i < originals.size(); i++) {
    std::vector<uint8_t> good;
    ASSERT_TRUE(ReadFileBytes(originals[i], &good));
    ASSERT_GT(good.size(), 60u);
    size_t first = 18 + good[0] + (size_t)(good[5] | good[6] << 8) * ((good[7] + 7) / 8);
    for (size_t cut : {(size_t)0, (size_t)1, (size_t)17, (size_t)18, first - 1, first, first + 1,
                       (first + good.size()) / 2, good.size() - 1}) {
      if (cut >= good.size()) continue;
      std::string p = t.path("cut" + std::to_string(i) + "_" + std::to_string(cut) + ".tga");
      ASSERT_TRUE(WriteFileBytes(p, std::vector<uint8_t>(good.begin(), good.begin() + cut)));
      broken.push_back({p, originals[i] + " cut at " + std::to_string(cut), false});
    }
  }
  // Headers the program refuses: image types, colour-map types, depths,
  // sizes, colour-mapped files without a usable map.
  struct Patch {
    int at, value;
    const char *what;
  } patches[] = {{2, 0, "type 0"},
                 {2, 4, "type 4"},
                 {2, 33, "type 33"},
                 {1, 2, "colour-map type 2"},
                 {16, 12, "depth 12"},
                 {16, 0, "depth 0"},
                 {12, 0, "width 0 (low byte)"},
                 {14, 0, "height 0 (low byte)"}};
  for (const Patch &p : patches) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(originals[0], &bytes));
    bytes[p.at] = (uint8_t)p.value;
    if (p.at == 12 || p.at == 14) bytes[p.at + 1] = 0;
    std::string path = t.path(std::string("hdr") + std::to_string(&p - patches) + ".tga");
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    broken.push_back({path, p.what, true});
  }
  {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(originals[2], &bytes));  // colour-mapped
    bytes[5] = bytes[6] = 0;                           // no entries
    std::string path = t.path("nomap.tga");
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    broken.push_back({path, "colour-mapped without entries", true});
  }
  std::vector<zconv::Conversion> reads;
  for (const Broken &b : broken) reads.push_back({b.path, {b.path, b.path + ".ppm"}});
  ASSERT_TRUE(zconv::RunAll(reads, t.dir));
  for (const Broken &b : broken) {
    SCOPED_TRACE(b.what);
    zconv::Result z = zconv::ResultOf(b.path);
    EXPECT_EQ(z.rc, 1) << z.err;
    if (b.header)
      EXPECT_NE(z.err.find(std::string(kTgaNotTgaText) + " "), std::string::npos) << z.err;
    else
      EXPECT_TRUE(z.err.find("Unexpected End of File") != std::string::npos ||
                  z.err.find(kTgaNotTgaText) != std::string::npos)
          << z.err;
    EXPECT_FALSE(FileExists(b.path + ".ppm"));
  }
}

// A picture several times the image memory: read into a spilling row store,
// with fast open (the file backs the image) and written back; every way gives
// tgatoppm's picture, and the written file holds the source's pixel bytes.
TEST(TgaFilesThroughZconv, LargePictureThroughASmallBudget) {
  if (!HaveNetpbm()) GTEST_SKIP() << "netpbm is missing";
  REQUIRE_WINE();
  TempFolder t("zadiri-tgafiles");
  std::string ppm = t.path("big.ppm"), plain = t.path("plain.tga"), rle = t.path("rle.tga");
  ASSERT_TRUE(WritePnm(ppm, Picture(1000, 777, 3, 11)));  // 3 MB in the row store, budget 1 MB
  ASSERT_TRUE(RunCommandsParallel(
      {"ppmtotga -rgb -norle " + Quote(ppm) + " > " + Quote(plain), "ppmtotga -rgb " + Quote(ppm) + " > " + Quote(rle)},
      t.dir));
  // Each run reads its own copy: the program holds the files it reads to itself.
  std::vector<std::string> commands;
  std::vector<zconv::Conversion> runs;
  for (const std::string &f : {plain, rle}) {
    commands.push_back("tgatoppm " + Quote(f) + " > " + Quote(f + ".ref.ppm"));
    for (const char *kind : {".read", ".fast", ".copy", ".fastcopy"}) {
      const std::string own = f + kind + ".src.tga";
      commands.push_back("cp " + Quote(f) + " " + Quote(own));
      std::vector<std::string> args = {"-budget", "1"};
      if (strstr(kind, "fast")) args.push_back("-fast");
      args.insert(args.end(), {own, f + (strcmp(kind, ".read") == 0   ? ".z.ppm"
                                         : strcmp(kind, ".fast") == 0 ? ".fast.ppm"
                                                                      : std::string(kind) + ".tga")});
      runs.push_back({f + kind, args});
    }
  }
  ASSERT_TRUE(RunCommandsParallel(commands, t.dir));
  ASSERT_TRUE(zconv::RunAll(runs, t.dir));
  commands.clear();
  for (const std::string &f : {plain, rle})
    for (const char *kind : {".copy", ".fastcopy"}) {
      std::string copy = f + kind + ".tga";
      commands.push_back("tgatoppm " + Quote(copy) + " > " + Quote(copy + ".ref.ppm") + " 2>/dev/null; true");
    }
  ASSERT_TRUE(RunCommandsParallel(commands, t.dir));
  for (const std::string &f : {plain, rle}) {
    SCOPED_TRACE(f);
    PnmImage ref;
    ASSERT_TRUE(ReadPnm(f + ".ref.ppm", &ref));
    for (const char *kind : {".read", ".fast"}) {
      zconv::Result z = zconv::ResultOf(f + kind);
      ASSERT_EQ(z.rc, 0) << kind << ": " << z.err;
      PnmImage ours;
      ASSERT_TRUE(ReadPnm(f + (std::string(kind) == ".read" ? ".z.ppm" : ".fast.ppm"), &ours));
      EXPECT_TRUE(SamePicture(ours, ref, false)) << kind;
    }
    std::vector<uint8_t> source;
    ASSERT_TRUE(ReadFileBytes(f, &source));
    for (const char *kind : {".copy", ".fastcopy"}) {
      zconv::Result z = zconv::ResultOf(f + kind);
      ASSERT_EQ(z.rc, 0) << kind << ": " << z.err;
      std::vector<uint8_t> copy;
      ASSERT_TRUE(ReadFileBytes(f + kind + ".tga", &copy));
      ASSERT_GE(source.size(), 19u);
      ASSERT_GE(copy.size(), 18u);
      EXPECT_EQ(source[2], copy[2]) << kind;
      PnmImage back;
      ASSERT_TRUE(ReadPnm(f + kind + ".tga.ref.ppm", &back));
      EXPECT_TRUE(SamePicture(back, ref, false)) << kind << ": tgatoppm reading the copy";
      // ppmtotga's files carry a one-byte image id, ours none; uncompressed
      // pixel data is the same bytes (packets may be cut otherwise).
      if (source[2] == 2)
        EXPECT_TRUE(std::equal(source.begin() + 18 + source[0], source.end(), copy.begin() + 18, copy.end()))
            << kind << ": the pixel data differs";
    }
  }
}

// Runs reading one file at the same time all read it: a reader lets others
// read the file it has open (none may write it).
TEST(TgaFilesThroughZconv, RunsReadingOneFileAtOnceAllReadIt) {
  if (!HaveNetpbm()) GTEST_SKIP() << "netpbm is missing";
  REQUIRE_WINE();
  TempFolder t("zadiri-tgashared");
  const std::string ppm = t.path("one.ppm"), tga = t.path("one.tga");
  ASSERT_TRUE(WritePnm(ppm, Picture(300, 200, 3, 5)));
  ASSERT_TRUE(RunCommandsParallel({"ppmtotga -rgb -norle " + Quote(ppm) + " > " + Quote(tga)}, t.dir));
  std::vector<std::string> commands;
  for (int i = 0; i < 16; i++)
    commands.push_back(
        zconv::Command({t.path("run" + std::to_string(i)), {tga, t.path("out" + std::to_string(i) + ".ppm")}}));
  ASSERT_TRUE(RunCommandsParallel(commands, t.dir, 16));
  PnmImage ref;
  ASSERT_TRUE(ReadPnm(ppm, &ref));
  for (int i = 0; i < 16; i++) {
    SCOPED_TRACE(i);
    zconv::Result z = zconv::ResultOf(t.path("run" + std::to_string(i)));
    ASSERT_EQ(z.rc, 0) << z.err;
    PnmImage ours;
    ASSERT_TRUE(ReadPnm(t.path("out" + std::to_string(i) + ".ppm"), &ours));
    EXPECT_TRUE(zconv::SamePicture(ours, ref));
  }
}
