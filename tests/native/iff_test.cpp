// The IFF ILBM codec: ppmtoilbm's files in its modes read as ilbmtoppm reads
// them, hand-made files of the kinds ppmtoilbm does not write (no colour map,
// a mask plane, short maps, odd chunks), ByteRun1, our files read back exactly
// by ilbmtoppm, random access, and broken files ending in an error code.
#include "codecs/iffcodec.h"
#include "tests/native/pnm_util.h"
#include <gtest/gtest.h>

namespace {

struct Decoded {
  int code = 0;
  IffInfo info;
  PnmImage img;  // RGB, top row first
};

Decoded DecodeIff(const std::vector<uint8_t> &bytes, int wantBytes = 3) {
  Decoded d;
  MemoryFile m;
  m.bytes = bytes;
  IffReader r;
  if ((d.code = IffOpenRead(&r, m.io(), wantBytes)) != 0) return d;
  d.info = r.info;
  const int w = r.info.width, h = r.info.height, bpp = r.wantBytes;
  d.img.width = w, d.img.height = h, d.img.channels = 3;
  d.img.pixels.assign((size_t)w * h * 3, 0);
  for (int y = 0; y < h; y++) {
    uint8_t *row = nullptr;
    if ((d.code = IffReadNextRow(&r, &row)) != 0) return d;
    FromCodecRow(row, bpp, w, d.img.row(y), 3);
  }
  return d;
}

// Building files by hand, independently of the codec.
std::vector<uint8_t> Be32(uint32_t v) {
  return {(uint8_t)(v >> 24), (uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v};
}
std::vector<uint8_t> Chunk(const char *id, const std::vector<uint8_t> &data) {
  std::vector<uint8_t> c(id, id + 4);
  auto size = Be32((uint32_t)data.size());
  c.insert(c.end(), size.begin(), size.end());
  c.insert(c.end(), data.begin(), data.end());
  if (data.size() % 2) c.push_back(0);
  return c;
}
std::vector<uint8_t> Form(const char *type, const std::vector<std::vector<uint8_t>> &chunks) {
  std::vector<uint8_t> body(type, type + 4);
  for (const auto &c : chunks) body.insert(body.end(), c.begin(), c.end());
  return Chunk("FORM", body);
}
struct Bmhd {
  int w, h, planes, masking = 0, compression = 0, xAspect = 1, yAspect = 1;
};
std::vector<uint8_t> BmhdData(const Bmhd &b) {
  return {(uint8_t)(b.w >> 8),
          (uint8_t)b.w,
          (uint8_t)(b.h >> 8),
          (uint8_t)b.h,
          0,
          3,
          0,
          4,
          (uint8_t)b.planes,
          (uint8_t)b.masking,
          (uint8_t)b.compression,
          0,
          0,
          0,
          (uint8_t)b.xAspect,
          (uint8_t)b.yAspect,
          (uint8_t)(b.w >> 8),
          (uint8_t)b.w,
          (uint8_t)(b.h >> 8),
          (uint8_t)b.h};
}
// Plane rows of pixel values (top row first); a mask plane of alternate bits when asked.
std::vector<uint8_t> Body(const std::vector<int> &pixels, int w, int h, int planes, bool maskPlane = false) {
  const size_t rowBytes = 2 * (((size_t)w + 15) / 16);
  std::vector<uint8_t> out;
  for (int y = 0; y < h; y++)
    for (int p = 0; p < planes + maskPlane; p++) {
      std::vector<uint8_t> row(rowBytes, 0);
      for (int x = 0; x < w; x++) {
        bool bit = p < planes ? (pixels[(size_t)y * w + x] >> p & 1) : (x & 1);
        if (bit) row[x / 8] |= (uint8_t)(0x80 >> (x % 8));
      }
      out.insert(out.end(), row.begin(), row.end());
    }
  return out;
}
std::vector<int> Pattern(int w, int h, int planes) {
  std::vector<int> v((size_t)w * h);
  for (int i = 0; i < w * h; i++) v[i] = (int)((i * 2654435761u) >> 7) & ((1 << planes) - 1);
  return v;
}

// The picture ilbmtoppm makes of a file; false when it refuses it.
bool Ilbmtoppm(const TempFolder &dir, const std::vector<uint8_t> &file, PnmImage *out) {
  static int n = 0;
  std::string base = dir.path("i" + std::to_string(n++));
  return WriteFileBytes(base + ".iff", file) &&
         RunCommand("ilbmtoppm " + base + ".iff > " + base + ".pnm 2>/dev/null") == 0 && ReadPnm(base + ".pnm", out);
}

std::vector<uint8_t> EncodeIff(const PnmImage &src, IffWriteParams params) {
  MemoryFile m;
  IffWriter w;
  params.width = src.width, params.height = src.height;
  EXPECT_EQ(IffCreateWrite(&w, m.io(), params), ZE_OK) << CodecErrorText();
  for (int y = 0; y < src.height; y++) {
    ToCodecRow(src.row(y), src.channels, src.width, IffWriteBuffer(&w), params.callerBytes,
               [](int) { return (uint8_t)0x55; });
    EXPECT_EQ(IffWriteNextRow(&w), ZE_OK);
  }
  EXPECT_EQ(IffFinishWrite(&w), ZE_OK);
  EXPECT_EQ(m.bytes.size(), w.fileSize);
  return m.bytes;
}

struct Size {
  int w, h;
};
constexpr Size kSizes[] = {{1, 1}, {7, 5}, {33, 17}, {257, 3}};

}  // namespace

// ppmtoilbm's files: 1 to 8 planes and more with colour maps (four-colour
// files among them), deep 24-plane files, compressed and not, read exactly as
// ilbmtoppm reads them and as the picture that went in.
TEST(IffRead, PpmtoilbmFilesReadAsIlbmtoppmReadsThem) {
  if (!HaveTool("ppmtoilbm") || !HaveTool("ilbmtoppm")) GTEST_SKIP() << "netpbm is not installed";
  struct Case {
    const char *options;
    int colors;
    int planes;  // 0: as many as the colours need
  };
  const Case cases[] = {{"", 2, 1},
                        {"-nocompress", 2, 1},
                        {"", 4, 2},
                        {"-nocompress", 4, 2},
                        {"", 16, 4},
                        {"", 32, 5},
                        {"-fixplanes 6", 20, 6},
                        {"-maxplanes 8", 200, 0},
                        {"-maxplanes 8 -nocompress", 256, 0},
                        {"-maxplanes 16", 0, 0},
                        {"-maxplanes 16 -nocompress", 0, 0},
                        {"-24force", 0, 24},
                        {"-24force -nocompress", 0, 24}};
  TempFolder dir("zadiri-iff");
  std::vector<std::string> commands;
  std::vector<PnmImage> sources;
  int n = 0;
  for (const Case &c : cases)
    for (const Size &s : kSizes) {
      PnmImage src = MakeTestImage(s.w, s.h, 3, c.colors, (uint32_t)(40 + n));
      std::string base = dir.path("p" + std::to_string(n++));
      ASSERT_TRUE(WritePnm(base + ".ppm", src));
      commands.push_back("ppmtoilbm " + std::string(c.options) + " " + base + ".ppm > " + base +
                         ".iff 2>/dev/null && ilbmtoppm " + base + ".iff > " + base + ".pnm 2>/dev/null");
      sources.push_back(src);
    }
  ASSERT_TRUE(RunCommandsParallel(commands, dir.dir));
  n = 0;
  for (const Case &c : cases)
    for (const Size &s : kSizes) {
      SCOPED_TRACE(std::string(c.options) + " " + std::to_string(c.colors) + " colours " + std::to_string(s.w) + "x" +
                   std::to_string(s.h));
      std::string base = dir.path("p" + std::to_string(n));
      std::vector<uint8_t> bytes;
      PnmImage reference;
      ASSERT_TRUE(ReadFileBytes(base + ".iff", &bytes));
      ASSERT_TRUE(ReadPnm(base + ".pnm", &reference));
      Decoded d = DecodeIff(bytes);
      ASSERT_EQ(d.code, ZE_OK) << CodecErrorText();
      if (c.planes && s.w * s.h >= c.colors) EXPECT_EQ(d.info.planes, c.planes);
      EXPECT_EQ(d.info.compression, strstr(c.options, "-nocompress") ? 0 : 1);
      EXPECT_EQ(Difference(d.img, ToRgb(reference)), "");
      EXPECT_EQ(Difference(d.img, sources[n]), "");
      n++;
    }
}

// Files without a colour map are grey over the planes' range; a mask plane
// after the colour planes is passed over; a short colour map gives black past
// its end. ilbmtoppm reads the first two the same way.
TEST(IffRead, HandMadeFilesReadAsIlbmtoppmReadsThem) {
  const int w = 13, h = 4;
  TempFolder dir("zadiri-iff");
  const bool tool = HaveTool("ilbmtoppm");
  for (int planes : {1, 2, 3, 4, 6, 8}) {
    SCOPED_TRACE(std::to_string(planes) + " grey planes");
    std::vector<int> px = Pattern(w, h, planes);
    std::vector<uint8_t> f =
        Form("ILBM", {Chunk("BMHD", BmhdData({w, h, planes})), Chunk("BODY", Body(px, w, h, planes))});
    Decoded d = DecodeIff(f, 1);
    ASSERT_EQ(d.code, ZE_OK) << CodecErrorText();
    const int top = (1 << planes) - 1;
    for (int i = 0; i < w * h; i++) ASSERT_EQ(d.img.pixels[3 * i], (px[i] * 255 + top / 2) / top) << i;
    if (tool) {
      PnmImage ref;
      ASSERT_TRUE(Ilbmtoppm(dir, f, &ref));
      EXPECT_EQ(Difference(d.img, ToRgb(ref)), "");
    }
  }
  {
    SCOPED_TRACE("mask plane");
    std::vector<int> px = Pattern(w, h, 2);
    std::vector<uint8_t> cmap = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    Bmhd b{w, h, 2};
    b.masking = 1;
    std::vector<uint8_t> f =
        Form("ILBM", {Chunk("BMHD", BmhdData(b)), Chunk("CMAP", cmap), Chunk("BODY", Body(px, w, h, 2, true))});
    Decoded d = DecodeIff(f);
    ASSERT_EQ(d.code, ZE_OK) << CodecErrorText();
    for (int i = 0; i < w * h; i++)
      for (int c = 0; c < 3; c++) ASSERT_EQ(d.img.pixels[3 * i + c], cmap[3 * px[i] + c]);
    if (tool) {
      PnmImage ref;
      ASSERT_TRUE(Ilbmtoppm(dir, f, &ref));
      EXPECT_EQ(Difference(d.img, ToRgb(ref)), "");
    }
  }
  {
    SCOPED_TRACE("short colour map");
    std::vector<int> px = Pattern(w, h, 5);
    std::vector<uint8_t> cmap = {200, 100, 50, 1, 2, 3, 9};  // two entries and a stray byte
    std::vector<uint8_t> f =
        Form("ILBM", {Chunk("BMHD", BmhdData({w, h, 5})), Chunk("CMAP", cmap), Chunk("BODY", Body(px, w, h, 5))});
    Decoded d = DecodeIff(f, 4);
    ASSERT_EQ(d.code, ZE_OK) << CodecErrorText();
    EXPECT_EQ(d.info.cmapEntries, 2);
    for (int i = 0; i < w * h; i++) {
      const uint8_t *o = &d.img.pixels[3 * i];
      if (px[i] < 2)
        ASSERT_TRUE(o[0] == cmap[3 * px[i]] && o[1] == cmap[3 * px[i] + 1] && o[2] == cmap[3 * px[i] + 2]);
      else
        ASSERT_TRUE(o[0] == 0 && o[1] == 0 && o[2] == 0) << "index " << px[i];
    }
  }
}

// The chunk walk: other chunks skipped with their pad byte, ids in any case,
// a BODY before the BMHD passed over, and a FORM of another type not read
// as an ILBM even when it holds BMHD and BODY.
TEST(IffRead, ChunkWalk) {
  const int w = 3, h = 2;
  std::vector<int> px = {0, 1, 1, 1, 0, 1};
  std::vector<uint8_t> cmap = {0, 0, 0, 255, 255, 255};
  auto body = Chunk("BODY", Body(px, w, h, 1));
  std::vector<uint8_t> f =
      Form("ILBM", {Chunk("ANNO", {'a', 'b', 'c'}), Chunk("body", {9, 9, 9}), Chunk("bmhd", BmhdData({w, h, 1})),
                    Chunk("XTRA", {1}), Chunk("Cmap", cmap), Chunk("CAMG", {0, 0, 0x80, 4}), body});
  Decoded d = DecodeIff(f);
  ASSERT_EQ(d.code, ZE_OK) << CodecErrorText();
  EXPECT_EQ(d.info.camg, 0x8004u);
  for (int i = 0; i < w * h; i++) EXPECT_EQ(d.img.pixels[3 * i], px[i] ? 255 : 0);
  // A PBM form with the same chunks: the walk runs to the end.
  std::vector<uint8_t> pbm = Form("PBM ", {Chunk("BMHD", BmhdData({w, h, 1})), Chunk("CMAP", cmap), body});
  EXPECT_EQ(DecodeIff(pbm).code, ZE_UNSUPPORTED);
  // The same chunks after the PBM, in an ILBM form, are found.
  std::vector<uint8_t> both = pbm;
  std::vector<uint8_t> ilbm = Form("ILBM", {Chunk("BMHD", BmhdData({w, h, 1})), Chunk("CMAP", cmap), body});
  both.insert(both.end(), ilbm.begin(), ilbm.end());
  EXPECT_EQ(DecodeIff(both).code, ZE_OK);
}

// The image flags and what else the header gives the record.
TEST(IffRead, FlagsAndAspect) {
  struct Case {
    int planes;
    bool cmap;
    int compression;
    uint32_t flags;
  };
  const Case cases[] = {{1, true, 0, 0x60A}, {1, false, 0, 0x708},  {4, false, 0, 0x20608}, {8, false, 0, 0x20408},
                        {8, true, 0, 0x60A}, {24, false, 0, 0x408}, {8, true, 1, 0x60B},    {24, false, 1, 0x609}};
  for (const Case &c : cases) {
    const int w = 4, h = 2;
    std::vector<int> px = Pattern(w, h, c.planes == 24 ? 8 : c.planes);
    std::vector<uint8_t> data = Body(px, w, h, c.planes);
    if (c.compression) {
      // ByteRun1: each row as one literal run.
      std::vector<uint8_t> packed;
      const size_t rowBytes = data.size() / h;
      for (int y = 0; y < h; y++) {
        packed.push_back((uint8_t)(rowBytes - 1));
        packed.insert(packed.end(), data.begin() + y * rowBytes, data.begin() + (y + 1) * rowBytes);
      }
      data = packed;
    }
    Bmhd b{w, h, c.planes};
    b.compression = c.compression, b.xAspect = 10, b.yAspect = 11;
    std::vector<std::vector<uint8_t>> chunks = {Chunk("BMHD", BmhdData(b))};
    if (c.cmap) chunks.push_back(Chunk("CMAP", std::vector<uint8_t>(3 << c.planes, 7)));
    chunks.push_back(Chunk("BODY", data));
    Decoded d = DecodeIff(Form("ILBM", chunks));
    ASSERT_EQ(d.code, ZE_OK) << c.planes << ": " << CodecErrorText();
    EXPECT_EQ(d.info.imageFlags, c.flags) << c.planes << (c.cmap ? " with map" : "");
    EXPECT_EQ(d.info.aspect[0], 110);
    EXPECT_EQ(d.info.aspect[1], 100);
    EXPECT_EQ(d.info.origin[0], 3);
    EXPECT_EQ(d.info.origin[1], 4);
  }
}

// ByteRun1 rows: literals, repeats, the no-op -128, runs clamped to the row
// (the rest of a long literal consumed, so the next row stays in step), and
// the end of the data inside a row.
TEST(IffByteRun1, RowsDecodeAndStayInStep) {
  struct Case {
    std::vector<uint8_t> in;
    size_t rowBytes;
    std::vector<uint8_t> rows;  // the rows that decode, one after another; the next one meets the end
  };
  const Case cases[] = {
      {{2, 1, 2, 3, 0xFE, 9}, 6, {1, 2, 3, 9, 9, 9}},
      {{0x80, 0x80, 1, 5, 6, 0x80}, 2, {5, 6}},
      {{0xFF, 7, 0, 8}, 3, {7, 7, 8}},
      {{0xF9, 4, 0xFF, 5}, 3, {4, 4, 4}},                       // a repeat of 8 clamped to the row of 3
      {{4, 1, 2, 3, 4, 5, 2, 6, 7, 8}, 3, {1, 2, 3, 6, 7, 8}},  // a literal of 5 consumed whole
      {{5, 1, 2}, 6, {}},
      {{}, 1, {}},
  };
  for (const Case &c : cases) {
    MemoryFile m;
    m.bytes = c.in;
    CodecReader in;
    in.init(m.io(), 16);
    std::vector<uint8_t> row(c.rowBytes);
    for (size_t at = 0; at < c.rows.size(); at += c.rowBytes) {
      ASSERT_EQ(ByteRun1DecodeRow(in, row.data(), row.size()), ZE_OK);
      EXPECT_TRUE(std::equal(row.begin(), row.end(), c.rows.begin() + at));
    }
    EXPECT_EQ(ByteRun1DecodeRow(in, row.data(), row.size()), ZE_EOF);
  }
}

// Our files read back exactly by ilbmtoppm: 24 planes as the picture, 8-bit
// grey by (b + g + r + 2) / 3, and the cube (ordered and diffused) as our
// reader reads it; the header holds what the writer was given.
TEST(IffWrite, IlbmtoppmReadsOurFilesExactly) {
  if (!HaveTool("ilbmtoppm")) GTEST_SKIP() << "netpbm is not installed";
  struct Case {
    const char *name;
    int bits;
    bool grey, diffuse;
    int callerBytes;
  };
  const Case cases[] = {{"24", 24, false, false, 4},  {"24-from-3", 24, false, false, 3},
                        {"grey", 8, true, false, 4},  {"grey-from-1", 8, true, false, 1},
                        {"cube", 8, false, false, 4}, {"cube-diffused", 8, false, true, 3}};
  TempFolder dir("zadiri-iff");
  std::vector<std::string> commands;
  std::vector<PnmImage> expected;
  int n = 0;
  for (const Case &c : cases)
    for (const Size &s : kSizes) {
      PnmImage src = MakeTestImage(s.w, s.h, c.callerBytes == 1 ? 1 : 3, 0, (uint32_t)(500 + n));
      IffWriteParams params;
      params.bits = c.bits, params.grey = c.grey, params.diffuse = c.diffuse, params.callerBytes = c.callerBytes;
      std::vector<uint8_t> bytes = EncodeIff(src, params);
      Decoded ours = DecodeIff(bytes);
      ASSERT_EQ(ours.code, ZE_OK) << CodecErrorText();
      EXPECT_EQ(ours.info.planes, c.bits);
      EXPECT_EQ(ours.info.compression, 0);
      EXPECT_EQ(ours.info.cmapEntries, c.bits == 8 ? 256 : 0);
      PnmImage want;
      ASSERT_EQ(WrittenPicture(src, ours.img, c.grey, c.bits == 8 && !c.grey, c.diffuse, &want), "") << c.name;
      EXPECT_EQ(Difference(ours.img, want), "") << c.name;
      std::string base = dir.path("w" + std::to_string(n++));
      ASSERT_TRUE(WriteFileBytes(base + ".iff", bytes));
      commands.push_back("ilbmtoppm " + base + ".iff > " + base + ".pnm 2>/dev/null");
      expected.push_back(want);
    }
  ASSERT_TRUE(RunCommandsParallel(commands, dir.dir));
  for (size_t i = 0; i < expected.size(); i++) {
    PnmImage ref;
    ASSERT_TRUE(ReadPnm(dir.path("w" + std::to_string(i) + ".pnm"), &ref)) << i;
    EXPECT_EQ(Difference(ToRgb(ref), expected[i]), "") << i;
  }
}

TEST(IffWrite, HeaderFields) {
  IffWriteParams params;
  params.bits = 8;
  params.origin[0] = -2, params.origin[1] = 9;
  params.aspect[0] = 200, params.aspect[1] = 100;
  std::vector<uint8_t> f = EncodeIff(MakeTestImage(9, 3, 3, 0, 1), params);
  ASSERT_GT(f.size(), 48u + 776);
  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "FORM");
  EXPECT_EQ((uint32_t)(f[4] << 24 | f[5] << 16 | f[6] << 8 | f[7]), f.size() - 8);
  EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 16), "ILBMBMHD");
  const uint8_t *b = &f[20];
  EXPECT_EQ(b[1], 9);
  EXPECT_EQ(b[3], 3);
  EXPECT_EQ((int16_t)(b[4] << 8 | b[5]), -2);
  EXPECT_EQ(b[7], 9);
  EXPECT_EQ(b[8], 8);   // planes
  EXPECT_EQ(b[10], 0);  // no compression
  EXPECT_EQ(b[14], 100);
  EXPECT_EQ(b[15], 200);
  EXPECT_EQ(b[17], 9);
  EXPECT_EQ(std::string(f.begin() + 40, f.begin() + 44), "CMAP");
  // Cube entry 36 x 1 + 6 x 2 + 3 is red 153, green 102, blue 51; entries past 215 black.
  EXPECT_EQ(f[48 + 3 * 51], 153);
  EXPECT_EQ(f[48 + 3 * 51 + 1], 102);
  EXPECT_EQ(f[48 + 3 * 51 + 2], 51);
  EXPECT_EQ(f[48 + 3 * 216], 0);
  EXPECT_EQ(std::string(f.begin() + 816, f.begin() + 820), "CAMG");
  EXPECT_EQ(std::string(f.begin() + 828, f.begin() + 832), "BODY");
  // Aspect bytes keep the ratio within a byte.
  struct Aspect {
    int num, den, x, y;
  };
  for (const Aspect &a :
       {Aspect{100, 100, 100, 100}, Aspect{300, 100, 85, 255}, Aspect{1, 1000, 100, 1}, Aspect{0, 0, 100, 100}}) {
    int x, y;
    IffAspectBytes(a.num, a.den, &x, &y);
    EXPECT_EQ(x, a.x) << a.num << "/" << a.den;
    EXPECT_EQ(y, a.y) << a.num << "/" << a.den;
  }
  MemoryFile m;
  IffWriter w;
  IffWriteParams bad;
  bad.width = 5, bad.height = 70000;
  EXPECT_EQ(IffCreateWrite(&w, m.io(), bad), ZE_UNSUPPORTED);  // BMHD holds 16 bits
  bad.height = 5, bad.bits = 32;
  EXPECT_EQ(IffCreateWrite(&w, m.io(), bad), ZE_UNSUPPORTED);
}

// Random access reads uncompressed rows (row 0 the bottom row) and refuses
// compressed ones; a null row pointer skips, compressed rows too.
TEST(IffRandomAccess, SpansMatchSequentialRows) {
  const int w = 29, h = 7;
  std::vector<int> px = Pattern(w, h, 5);
  std::vector<uint8_t> cmap(96);
  for (size_t i = 0; i < cmap.size(); i++) cmap[i] = (uint8_t)(i * 37);
  std::vector<uint8_t> f =
      Form("ILBM", {Chunk("BMHD", BmhdData({w, h, 5})), Chunk("CMAP", cmap), Chunk("BODY", Body(px, w, h, 5))});
  for (int want : {1, 3, 4}) {
    MemoryFile m;
    m.bytes = f;
    IffReader r;
    ASSERT_EQ(IffOpenRead(&r, m.io(), want), ZE_OK);
    std::vector<std::vector<uint8_t>> rows;
    uint8_t *row;
    for (int y = 0; y < h; y++) {
      ASSERT_EQ(IffReadNextRow(&r, &row), ZE_OK);
      rows.emplace_back(row, row + (size_t)w * want);
    }
    for (int k = 0; k < 50; k++) {
      int y = k % h, a = (k * 7) % w, b = a + (k * 3) % (w - a);
      std::vector<uint8_t> span((size_t)(b - a + 1) * want);
      ASSERT_EQ(IffReadRows(&r, span.data(), a, b, y), ZE_OK);
      EXPECT_TRUE(std::equal(span.begin(), span.end(), rows[h - 1 - y].begin() + (size_t)a * want));
    }
    ASSERT_EQ(IffBeginRead(&r), ZE_OK);
    ASSERT_EQ(IffReadNextRow(&r, nullptr), ZE_OK);
    ASSERT_EQ(IffReadNextRow(&r, &row), ZE_OK);
    EXPECT_TRUE(std::equal(rows[1].begin(), rows[1].end(), row));
  }
  PnmImage src = MakeTestImage(w, h, 3, 0, 4);
  if (HaveTool("ppmtoilbm")) {
    TempFolder dir("zadiri-iff");
    ASSERT_TRUE(WritePnm(dir.path("a.ppm"), src));
    ASSERT_EQ(RunCommand("ppmtoilbm -24force " + dir.path("a.ppm") + " > " + dir.path("a.iff") + " 2>/dev/null"), 0);
    MemoryFile m;
    ASSERT_TRUE(ReadFileBytes(dir.path("a.iff"), &m.bytes));
    IffReader r;
    ASSERT_EQ(IffOpenRead(&r, m.io(), 3), ZE_OK);
    ASSERT_EQ(r.info.compression, 1);
    uint8_t span[3];
    EXPECT_EQ(IffReadRows(&r, span, 0, 0, 0), ZE_UNSUPPORTED);
    uint8_t *row;
    for (int y = 0; y < h - 1; y++) ASSERT_EQ(IffReadNextRow(&r, nullptr), ZE_OK);
    ASSERT_EQ(IffReadNextRow(&r, &row), ZE_OK);  // the last row, after skipping the others
    for (int x = 0; x < w; x++) EXPECT_EQ(row[3 * x + 2], src.row(h - 1)[3 * x]);
  }
}

// Every prefix of small files ends in an error code with a text; files with a
// broken field are refused with their own message.
TEST(IffBroken, TruncatedFilesEndWithAnError) {
  const int w = 11, h = 3;
  std::vector<int> px = Pattern(w, h, 3);
  std::vector<uint8_t> cmap(24, 99);
  std::vector<uint8_t> data = Body(px, w, h, 3), packed;
  for (size_t i = 0; i < data.size(); i += 2) packed.insert(packed.end(), {1, data[i], data[i + 1]});
  Bmhd c{w, h, 3};
  c.compression = 1;
  const std::vector<std::vector<uint8_t>> files = {
      Form("ILBM",
           {Chunk("BMHD", BmhdData({w, h, 3})), Chunk("CMAP", cmap), Chunk("CAMG", {0, 0, 0, 0}), Chunk("BODY", data)}),
      Form("ILBM", {Chunk("BMHD", BmhdData(c)), Chunk("CMAP", cmap), Chunk("BODY", packed)})};
  for (const auto &whole : files) {
    ASSERT_EQ(DecodeIff(whole).code, ZE_OK) << CodecErrorText();
    for (size_t len = 0; len < whole.size(); len++) {
      std::vector<uint8_t> cut(whole.begin(), whole.begin() + len);
      CodecClearError();
      int code = DecodeIff(cut).code;
      // Without only the pad byte after an odd BODY the picture is whole.
      if (len + 1 == whole.size() && &whole == &files[1] && packed.size() % 2) {
        EXPECT_EQ(code, ZE_OK);
        continue;
      }
      EXPECT_TRUE(code == ZE_EOF || code == ZE_UNSUPPORTED) << "length " << len;
      EXPECT_STRNE(CodecErrorText(), "") << "length " << len;
    }
  }
}

TEST(IffBroken, CorruptFieldsAreRefused) {
  const int w = 6, h = 2;
  auto file = [&](Bmhd b, uint32_t camg, bool cmap) {
    std::vector<std::vector<uint8_t>> chunks = {Chunk("BMHD", BmhdData(b))};
    if (cmap) chunks.push_back(Chunk("CMAP", std::vector<uint8_t>(48, 1)));
    chunks.push_back(Chunk("CAMG", Be32(camg)));
    chunks.push_back(Chunk("BODY", std::vector<uint8_t>(16, 0)));  // two rows of 4 planes of 2 bytes
    return Form("ILBM", chunks);
  };
  struct Case {
    const char *what;
    Bmhd b;
    uint32_t camg;
    bool cmap;
    int code;
  };
  auto with = [&](int planes, int masking, int compression, int width = w, int height = h) {
    Bmhd b{width, height, planes};
    b.masking = masking, b.compression = compression;
    return b;
  };
  const Case cases[] = {
      {"zero planes", with(0, 0, 0), 0, true, ZE_UNSUPPORTED},
      {"zero width", with(4, 0, 0, 0), 0, true, ZE_UNSUPPORTED},
      {"zero height", with(4, 0, 0, w, 0), 0, true, ZE_UNSUPPORTED},
      {"compression 2", with(4, 0, 2), 0, true, ZE_UNSUPPORTED},
      {"masking 9", with(4, 9, 0), 0, true, ZE_UNSUPPORTED},
      {"hold and modify", with(6, 0, 0), 0x800, true, ZE_UNSUPPORTED},
      {"extra half-bright", with(6, 0, 0), 0x80, true, ZE_UNSUPPORTED},
      {"12 planes, no map", with(12, 0, 0), 0, false, ZE_UNSUPPORTED},
      {"20 planes", with(20, 0, 0), 0, true, ZE_UNSUPPORTED},
      {"32 planes", with(32, 0, 0), 0, false, ZE_UNSUPPORTED},
      {"25 planes", with(25, 0, 0), 0, false, ZE_UNSUPPORTED},
      {"BODY too short", with(24, 0, 0), 0, false, ZE_EOF},
      {"12 planes with a map", with(12, 0, 0), 0, true, ZE_EOF},  // readable, but the body is short
      {"4 planes", with(4, 0, 0), 0, true, ZE_OK},
  };
  for (const Case &c : cases) {
    CodecClearError();
    EXPECT_EQ(DecodeIff(file(c.b, c.camg, c.cmap)).code, c.code) << c.what;
    if (c.code) EXPECT_STRNE(CodecErrorText(), "") << c.what;
  }
  // A BMHD shorter than 20 bytes is refused, not read over the next chunk.
  std::vector<uint8_t> shortBmhd = BmhdData({w, h, 1});
  shortBmhd.resize(12);
  EXPECT_EQ(DecodeIff(Form("ILBM", {Chunk("BMHD", shortBmhd), Chunk("BODY", std::vector<uint8_t>(8))})).code,
            ZE_UNSUPPORTED);
  // A colour-map-only file (no planes, no BODY), as ppmtoilbm -cmaponly writes.
  EXPECT_EQ(DecodeIff(Form("ILBM", {Chunk("BMHD", BmhdData({0, 0, 0})), Chunk("CMAP", {1, 2, 3})})).code,
            ZE_UNSUPPORTED);
}
