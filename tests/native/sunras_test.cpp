// The library's Sun raster codec: files from pnmtorast and ImageMagick at
// every depth they write, plain and run-encoded, read as rasttopnm and
// ImageMagick read them; our files read back by both; cut and damaged files.
#include "tests/native/libcodec_harness.h"

namespace {

// A netpbm or ImageMagick fixture: how to make it from a PNM picture.
struct Fixture {
  const char *name;
  int channels, colors;  // of the source picture (1 with colors 2: a bitmap)
  const char *make;      // %s the source, %o the output
};

std::string Fill(std::string cmd, const std::string &in, const std::string &out) {
  cmd.replace(cmd.find("%s"), 2, "'" + in + "'");
  cmd.replace(cmd.find("%o"), 2, "'" + out + "'");
  return cmd;
}

// ImageMagick 6.9.11 reads run-encoded files' colour pixels red first and
// loses their row padding, against the format and rasttopnm: for those files
// netpbm alone is the reference.
bool RunEncoded(const std::vector<uint8_t> &file) { return file.size() >= 24 && file[23] == 2; }

const Fixture kFixtures[] = {
    {"pnmtorast-1bit", 1, 2, "pnmtorast -standard %s > %o"},
    {"pnmtorast-1bit-rle", 1, 2, "pnmtorast -rle %s > %o"},
    {"pnmtorast-grey", 1, 0, "pnmtorast -standard %s > %o"},
    {"pnmtorast-grey-rle", 1, 9, "pnmtorast -rle %s > %o"},
    {"pnmtorast-map", 3, 40, "pnmtorast -standard %s > %o"},
    {"pnmtorast-map-rle", 3, 7, "pnmtorast -rle %s > %o"},
    {"pnmtorast-24", 3, 0, "pnmtorast -standard %s > %o"},
    {"pnmtorast-24-rle", 3, 300, "pnmtorast -rle %s > %o"},
    {"magick-1bit", 1, 2, "convert %s -type bilevel sun:%o"},
    {"magick-grey", 1, 0, "convert %s sun:%o"},
    {"magick-map", 3, 30, "convert %s -type palette sun:%o"},
    {"magick-24", 3, 0, "convert %s -type truecolor sun:%o"},
    {"magick-32", 3, 0, "convert %s -alpha set -channel A -fx 0.5 +channel sun:%o"},
};

TEST(SunRaster, ToolFilesReadAsTheToolsReadThem) {
  ASSERT_TRUE(HaveTools({"pnmtorast", "rasttopnm", "convert"}));
  TempFolder dir("sunras");
  const int sizes[][2] = {{13, 7}, {1, 1}, {37, 9}, {8, 3}};  // 37x9 holds over 256 colours
  int made = 0;
  for (const Fixture &f : kFixtures)
    for (auto &s : sizes) {
      PnmImage src = MakeTestImage(s[0], s[1], f.channels, f.colors == 2 ? 2 : f.colors, made * 31 + 5);
      std::string name = std::string(f.name) + "-" + std::to_string(s[0]) + "x" + std::to_string(s[1]);
      std::string in = dir.path(name + (f.colors == 2 ? ".pbm" : ".pnm")), out = dir.path(name + ".ras");
      ASSERT_TRUE(WritePnm(in, src, f.colors == 2));
      ASSERT_EQ(RunCommand(Fill(f.make, in, out)), 0) << name;
      made++;
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(ReadFileBytes(out, &bytes));
      LibDecoded d = LibDecode(kLibSunRaster, bytes);
      ASSERT_EQ(d.code, 0) << name << ": " << CodecErrorText();
      ASSERT_EQ(d.fault, "") << name;
      PnmImage ours = ToRgb(d.image), netpbm, magick;
      ASSERT_TRUE(ToolRead("rasttopnm %s", out, &netpbm)) << name;
      EXPECT_EQ(Difference(ours, ToRgb(netpbm)), "") << name << " against rasttopnm";
      if (!RunEncoded(bytes)) {
        ASSERT_TRUE(MagickReadRgb("sun:", out, &magick)) << name;
        EXPECT_EQ(Difference(ours, magick), "") << name << " against ImageMagick";
      }
      if (s[0] == 13) ExpectTruncationsFail(kLibSunRaster, bytes, bytes.size(), name);
    }
}

struct WriteCase {
  const char *name;
  int form, fileBits, colors, compression;
};

TEST(SunRaster, OurFilesReadBackByTheTools) {
  ASSERT_TRUE(HaveTools({"rasttopnm", "convert"}));
  TempFolder dir("sunras");
  const WriteCase cases[] = {
      {"bw", LPF_INDEX, 1, 2, 0},      {"bw-rle", LPF_INDEX, 1, 2, 1},   {"two-colours", LPF_INDEX, 1, 2, 0},
      {"map", LPF_INDEX, 8, 200, 0},   {"map-rle", LPF_INDEX, 8, 5, 1},  {"grey", LPF_GREY, 8, 0, 0},
      {"grey-rle", LPF_GREY, 8, 3, 1}, {"rgb", LPF_RGB, 24, 0, 0},       {"rgb-rle", LPF_RGB, 24, 4, 1},
      {"rgba", LPF_RGBA, 32, 0, 0},    {"rgba-rle", LPF_RGBA, 32, 2, 1},
  };
  int seed = 1;
  for (const WriteCase &c : cases)
    for (int w : {1, 19, 130}) {
      std::string name = std::string(c.name) + "-" + std::to_string(w);
      LibPicture p = MakeLibPicture(w, 7, c.form, c.fileBits, c.colors, seed++);
      if (std::string(c.name).rfind("bw", 0) == 0) {
        memset(p.info.palette[0], seed % 2 ? 255 : 0, 3);  // white and black, either way round
        memset(p.info.palette[1], seed % 2 ? 0 : 255, 3);
      }
      int code;
      std::vector<uint8_t> bytes = LibEncode(kLibSunRaster, p, c.compression, &code);
      ASSERT_EQ(code, 0) << name << ": " << CodecErrorText();
      std::string path = dir.path(name + ".ras");
      ASSERT_TRUE(WriteFileBytes(path, bytes));
      PnmImage want = LibPictureRgb(p), netpbm, magick;
      ASSERT_TRUE(ToolRead("rasttopnm %s", path, &netpbm)) << name;
      EXPECT_EQ(Difference(ToRgb(netpbm), ToRgb(want)), "") << name << " by rasttopnm";
      if (c.compression) {
        // see RunEncoded
      } else if (c.form == LPF_RGBA) {
        ASSERT_TRUE(ToolRead("convert sun:%s -depth 8 pam:-", path, &magick)) << name;
        EXPECT_EQ(Difference(magick, want), "") << name << " by ImageMagick, with alpha";
      } else {
        ASSERT_TRUE(MagickReadRgb("sun:", path, &magick)) << name;
        EXPECT_EQ(Difference(magick, ToRgb(want)), "") << name << " by ImageMagick";
      }
      LibDecoded d = LibDecode(kLibSunRaster, bytes);
      ASSERT_EQ(d.code, 0) << name;
      EXPECT_EQ(Difference(ToRgb(d.image), ToRgb(want)), "") << name << " by our reader";
      EXPECT_EQ(d.info.compressed != 0, c.compression != 0) << name;
    }
}

TEST(SunRaster, DepthsItCannotWriteAreRefused) {
  LibPicture p = MakeLibPicture(4, 4, LPF_CMYK, 32, 0, 1);
  p.pixels.resize(64);
  int code;
  LibEncode(kLibSunRaster, p, 0, &code);
  EXPECT_EQ(code, ZE_UNSUPPORTED);
  p = MakeLibPicture(4, 4, LPF_INDEX, 8, 3, 1);
  p.info.paletteSize = 0;  // no palette for the indexes
  LibEncode(kLibSunRaster, p, 0, &code);
  EXPECT_EQ(code, ZE_UNSUPPORTED);
}

// Hand-made headers: faults end with an error; runs that pass the end of the
// picture, and indexes beyond the map, stay inside it.
std::vector<uint8_t> Header(uint32_t w, uint32_t h, uint32_t depth, uint32_t type, uint32_t mapType,
                            uint32_t mapLength) {
  std::vector<uint8_t> b;
  for (uint32_t v : {0x59a66a95u, w, h, depth, 0u, type, mapType, mapLength})
    for (int s = 24; s >= 0; s -= 8) b.push_back((uint8_t)(v >> s));
  return b;
}

TEST(SunRaster, DamagedHeadersAndRuns) {
  struct Case {
    const char *name;
    std::vector<uint8_t> file;
    int code;
  };
  std::vector<Case> cases = {
      {"depth 7", Header(4, 4, 7, 1, 0, 0), ZE_UNSUPPORTED},
      {"type 5", Header(4, 4, 8, 5, 0, 0), ZE_UNSUPPORTED},
      {"zero width", Header(0, 4, 8, 1, 0, 0), ZE_UNSUPPORTED},
      {"huge height", Header(4, 0x80000000u, 8, 1, 0, 0), ZE_UNSUPPORTED},
      {"map of 1000 bytes", Header(4, 4, 8, 1, 1, 999), ZE_UNSUPPORTED},
      {"map on 24 bits", Header(4, 4, 24, 1, 1, 6), ZE_UNSUPPORTED},
      {"no pixels", Header(4, 4, 8, 1, 0, 0), ZE_EOF},
  };
  // A run of 200 over a 3x2 picture, then nothing: the picture is complete.
  Case run{"long run", Header(3, 2, 8, 2, 0, 0), 0};
  for (uint8_t b : {0x80, 199, 77}) run.file.push_back(b);
  cases.push_back(run);
  // Indexes 0..5 over a map of two colours.
  Case beyond{"index beyond the map", Header(6, 1, 8, 1, 1, 6), 0};
  for (uint8_t b : {10, 20, 30, 40, 50, 60, 0, 1, 2, 3, 4, 5}) beyond.file.push_back(b);
  cases.push_back(beyond);
  for (const Case &c : cases) {
    LibDecoded d = LibDecode(kLibSunRaster, c.file);
    EXPECT_EQ(d.code, c.code) << c.name << ": " << CodecErrorText();
    EXPECT_EQ(d.fault, "") << c.name;
  }
  LibDecoded d = LibDecode(kLibSunRaster, cases[7].file);
  EXPECT_EQ(d.image.pixels, std::vector<uint8_t>(18, 77));
  d = LibDecode(kLibSunRaster, cases[8].file);
  const uint8_t wantRed[] = {10, 20, 10, 10, 10, 10};  // beyond the map: its first colour
  for (int x = 0; x < 6; x++) EXPECT_EQ(d.image.row(0)[3 * x], wantRed[x]) << x;
}

TEST(SunRaster, ProbeByContent) {
  std::vector<uint8_t> h = Header(4, 4, 8, 1, 0, 0);
  EXPECT_TRUE(kLibSunRaster.probe(h.data(), h.size(), (int64_t)h.size()));
  h[0] = 0x5a;
  EXPECT_FALSE(kLibSunRaster.probe(h.data(), h.size(), (int64_t)h.size()));
}

}  // namespace
