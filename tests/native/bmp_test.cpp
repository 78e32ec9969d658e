// The bitmap codec: files written by ppmtobmp and ImageMagick read as bmptopnm
// and ImageMagick read them, our files read back exactly by those tools,
// headerless and packed DIBs, random access and in-place updates, the colour
// cube and its dithers, and broken files that must end in an error code.
#include "codecs/bmpcodec.h"
#include "tests/native/pnm_util.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>

namespace {

struct Decoded {
  int code = 0;
  BmpInfo info{};
  PnmImage img;  // RGB, top row first
};

// Reads a whole bitmap through the sequential entry points, as the image-file
// layer does, and turns it into an RGB picture top row first.
Decoded DecodeBmp(const std::vector<uint8_t> &bytes, int wantBytes = 3) {
  Decoded d;
  MemoryFile m;
  m.bytes = bytes;
  BmpReader r;
  if ((d.code = BmpOpenRead(&r, m.io(), wantBytes)) != 0) return d;
  d.info = r.info;
  const int w = r.info.width, h = r.info.height, bytesPerPixel = r.wantBytes;
  d.img.width = w, d.img.height = h, d.img.channels = bytesPerPixel == 4 ? 4 : 3;
  d.img.pixels.assign((size_t)w * h * d.img.channels, 0);
  if ((d.code = BmpBeginRead(&r)) != 0) return d;
  for (int i = 0; i < h; i++) {
    uint8_t *row = nullptr;
    if ((d.code = BmpReadNextRow(&r, &row)) != 0) return d;
    FromCodecRow(row, bytesPerPixel, w, d.img.row(r.info.imageFlags & IF_TOPFIRST ? i : h - 1 - i), d.img.channels);
  }
  return d;
}

struct Size {
  int w, h;
};
constexpr Size kSizes[] = {{1, 1}, {7, 5}, {33, 17}, {257, 3}};

// Writes a picture through our writer; the rows are given RGB top row first.
std::vector<uint8_t> EncodeBmp(const PnmImage &rgb, BmpWriteParams params) {
  MemoryFile m;
  BmpWriter w;
  params.width = rgb.width, params.height = rgb.height;
  EXPECT_EQ(BmpCreateWrite(&w, m.io(), params), ZE_OK) << CodecErrorText();
  for (int i = 0; i < rgb.height; i++) {
    ToCodecRow(rgb.row(params.topFirst ? i : rgb.height - 1 - i), rgb.channels, rgb.width, BmpWriteBuffer(&w),
               params.callerBytes, [i](int x) { return (uint8_t)(x * 7 + i); });
    EXPECT_EQ(BmpWriteNextRow(&w), ZE_OK);
  }
  EXPECT_EQ(BmpFinishWrite(&w), ZE_OK);
  EXPECT_EQ(m.bytes.size(), w.fileSize);
  return m.bytes;
}

uint32_t Le32At(const std::vector<uint8_t> &b, size_t at) {
  return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}
void Put32At(std::vector<uint8_t> &b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = (uint8_t)(v >> (8 * i));
}

}  // namespace

// ppmtobmp's Windows and OS/2 files at every depth it writes and several odd
// sizes read exactly as bmptopnm reads them, and as the picture that went in.
TEST(BmpRead, PpmtobmpFilesReadAsBmptopnmReadsThem) {
  if (!HaveTools({"ppmtobmp", "bmptopnm"})) GTEST_SKIP() << "netpbm is not installed";
  struct Case {
    const char *options;
    int colors;
    int bits;
  };
  const Case cases[] = {{"-windows -bpp 24", 0, 24}, {"-os2 -bpp 24", 0, 24},    {"-windows -bpp 8", 200, 8},
                        {"-os2 -bpp 8", 150, 8},     {"-windows -bpp 4", 12, 4}, {"-os2 -bpp 4", 16, 4},
                        {"-windows -bpp 1", 2, 1},   {"-os2 -bpp 1", 2, 1}};
  TempFolder dir("zadiri-bmp");
  std::vector<std::string> commands;
  std::vector<PnmImage> sources;
  int n = 0;
  for (const Case &c : cases)
    for (const Size &s : kSizes) {
      PnmImage src = MakeTestImage(s.w, s.h, 3, c.colors, (uint32_t)n);
      std::string base = dir.path("f" + std::to_string(n));
      ASSERT_TRUE(WritePnm(base + ".ppm", src));
      commands.push_back("ppmtobmp " + std::string(c.options) + " " + base + ".ppm > " + base +
                         ".bmp 2>/dev/null && bmptopnm " + base + ".bmp > " + base + ".pnm 2>/dev/null");
      sources.push_back(src);
      n++;
    }
  ASSERT_TRUE(RunCommandsParallel(commands, dir.dir));
  n = 0;
  for (const Case &c : cases)
    for (const Size &s : kSizes) {
      SCOPED_TRACE(std::string(c.options) + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
      std::string base = dir.path("f" + std::to_string(n));
      std::vector<uint8_t> bytes;
      PnmImage reference;
      ASSERT_TRUE(ReadFileBytes(base + ".bmp", &bytes));
      ASSERT_TRUE(ReadPnm(base + ".pnm", &reference));
      Decoded d = DecodeBmp(bytes);
      ASSERT_EQ(d.code, ZE_OK) << CodecErrorText();
      EXPECT_EQ(d.info.bits, c.bits);
      EXPECT_EQ(d.info.core, strstr(c.options, "-os2") != nullptr);
      EXPECT_EQ(Difference(d.img, ToRgb(reference)), "");
      EXPECT_EQ(Difference(d.img, sources[n]), "");
      n++;
    }
}

// ImageMagick's bitmaps: the old 12-byte header, BMP3, the V5 header, palettes
// of 1, 4 and 8 bits, and 32-bit bit fields whose fourth byte is the alpha.
TEST(BmpRead, ImageMagickFilesReadAsImageMagickReadsThem) {
  if (!HaveTools({"convert"})) GTEST_SKIP() << "ImageMagick is not installed";
  struct Case {
    const char *options;
    int colors;
    int bits;
    bool alpha;
  };
  const Case cases[] = {{"BMP3:", 0, 24, false},
                        {"BMP2:", 0, 24, false},
                        {"BMP:", 0, 24, false},
                        {"-type palette -compress None BMP3:", 200, 8, false},
                        {"-type palette -compress None BMP3:", 11, 4, false},
                        {"-type palette -compress None BMP3:", 2, 1, false},
                        {"-type palette -compress None BMP2:", 100, 8, false},
                        {"BMP:", 0, 32, true},
                        // 16-bit pixels by bit fields in a long header.
                        {"-define bmp:subtype=RGB555 BMP:", 0, 16, false},
                        {"-define bmp:subtype=RGB565 BMP:", 0, 16, false}};
  TempFolder dir("zadiri-bmp");
  std::vector<std::string> commands;
  int n = 0;
  for (const Case &c : cases)
    for (const Size &s : kSizes) {
      if (s.w * s.h < c.colors) continue;
      PnmImage src = MakeTestImage(s.w, s.h, c.alpha ? 4 : 3, c.colors, (uint32_t)(100 + n));
      std::string base = dir.path("m" + std::to_string(n));
      ASSERT_TRUE(WritePnm(base + (c.alpha ? ".pam" : ".ppm"), src));
      commands.push_back("convert " + base + (c.alpha ? ".pam " : ".ppm ") + c.options + base + ".bmp && convert " +
                         base + ".bmp -depth 8 " + (c.alpha ? "RGBA:" : "RGB:") + base + ".raw");
      n++;
    }
  ASSERT_TRUE(RunCommandsParallel(commands, dir.dir));
  n = 0;
  for (const Case &c : cases)
    for (const Size &s : kSizes) {
      if (s.w * s.h < c.colors) continue;
      SCOPED_TRACE(std::string(c.options) + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
      std::string base = dir.path("m" + std::to_string(n++));
      std::vector<uint8_t> bytes, raw;
      ASSERT_TRUE(ReadFileBytes(base + ".bmp", &bytes));
      ASSERT_TRUE(ReadFileBytes(base + ".raw", &raw));
      Decoded d = DecodeBmp(bytes, c.alpha ? 4 : 3);
      ASSERT_EQ(d.code, ZE_OK) << CodecErrorText();
      if (c.colors != 2) EXPECT_EQ(d.info.bits, c.bits);  // a two-colour picture may come out as 1 bit or more
      PnmImage reference;
      reference.width = s.w, reference.height = s.h, reference.channels = c.alpha ? 4 : 3;
      reference.pixels = raw;
      EXPECT_EQ(Difference(d.img, reference), "");
    }
}

// Run-length bitmaps (8 and 4 bits) are refused cleanly with their own text.
TEST(BmpRead, RunLengthBitmapsAreRefused) {
  if (!HaveTools({"convert"})) GTEST_SKIP() << "ImageMagick is not installed";
  TempFolder dir("zadiri-bmp");
  ASSERT_TRUE(WritePnm(dir.path("a.ppm"), MakeTestImage(33, 17, 3, 200, 1)));
  ASSERT_TRUE(WritePnm(dir.path("b.ppm"), MakeTestImage(33, 17, 3, 10, 2)));
  ASSERT_EQ(RunCommand("convert " + dir.path("a.ppm") + " -type palette -compress RLE BMP3:" + dir.path("a.bmp") +
                       " && convert " + dir.path("b.ppm") + " -type palette -compress RLE BMP3:" + dir.path("b.bmp")),
            0);
  for (const char *name : {"a.bmp", "b.bmp"}) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(dir.path(name), &bytes));
    ASSERT_TRUE(Le32At(bytes, 30) == 1 || Le32At(bytes, 30) == 2) << "ImageMagick wrote no run-length bitmap";
    EXPECT_EQ(DecodeBmp(bytes).code, ZE_UNSUPPORTED);
    EXPECT_NE(strstr(CodecErrorText(), "Run-length"), nullptr) << CodecErrorText();
  }
}

// Top-down bitmaps (negative height) are read top row first and say so; the
// same rows flipped in a bottom-up file give the same picture.
TEST(BmpRead, NegativeHeightIsTopRowFirst) {
  PnmImage src = MakeTestImage(9, 6, 3, 0, 7);
  BmpWriteParams params;
  params.bits = 24;
  std::vector<uint8_t> bottomUp = EncodeBmp(src, params);
  params.topFirst = true;
  std::vector<uint8_t> topDown = EncodeBmp(src, params);
  EXPECT_EQ((int32_t)Le32At(topDown, 22), -6);
  Decoded a = DecodeBmp(bottomUp), b = DecodeBmp(topDown);
  ASSERT_EQ(a.code, ZE_OK);
  ASSERT_EQ(b.code, ZE_OK);
  EXPECT_FALSE(a.info.imageFlags & IF_TOPFIRST);
  EXPECT_TRUE(b.info.imageFlags & IF_TOPFIRST);
  EXPECT_EQ(Difference(a.img, src), "");
  EXPECT_EQ(Difference(b.img, src), "");
  if (HaveTools({"bmptopnm"})) {
    TempFolder dir("zadiri-bmp");
    ASSERT_TRUE(WriteFileBytes(dir.path("t.bmp"), topDown));
    ASSERT_EQ(RunCommand("bmptopnm " + dir.path("t.bmp") + " > " + dir.path("t.ppm") + " 2>/dev/null"), 0);
    PnmImage ref;
    ASSERT_TRUE(ReadPnm(dir.path("t.ppm"), &ref));
    EXPECT_EQ(Difference(ToRgb(ref), src), "");
  }
}

// What the header says about the image: flags by depth, resolution and the
// aspect pair from the pixels per metre.
TEST(BmpRead, FlagsResolutionAndAspect) {
  struct Case {
    int bits;
    bool grey;
    uint32_t flags;
  };
  const Case cases[] = {
      {24, false, 0},
      {32, false, 0},
      {8, false, IF_COLORMAPPED | IF_NOBACKING | IF_NOINPLACE},
      {8, true, IF_COLORMAPPED | IF_NOBACKING | IF_NOINPLACE},
  };
  for (const Case &c : cases) {
    BmpWriteParams params;
    params.bits = c.bits;
    params.grey = c.grey;
    params.resolution[0] = 300;
    params.resolution[1] = 150;
    Decoded d = DecodeBmp(EncodeBmp(MakeTestImage(5, 3, 3, 0, 1), params));
    ASSERT_EQ(d.code, ZE_OK);
    EXPECT_EQ(d.info.imageFlags, c.flags) << c.bits;
    EXPECT_EQ(d.info.resolution[0], 300);
    EXPECT_EQ(d.info.resolution[1], 150);
    EXPECT_EQ(d.info.aspect[0], 200);
    EXPECT_EQ(d.info.aspect[1], 100);
  }
  // Depths below 8 from ppmtobmp: 1 bit is monochrome as well.
  if (HaveTools({"ppmtobmp"})) {
    TempFolder dir("zadiri-bmp");
    ASSERT_TRUE(WritePnm(dir.path("a.ppm"), MakeTestImage(9, 4, 3, 2, 3)));
    ASSERT_TRUE(WritePnm(dir.path("b.ppm"), MakeTestImage(9, 4, 3, 9, 3)));
    ASSERT_EQ(
        RunCommand("ppmtobmp -bpp 1 " + dir.path("a.ppm") + " > " + dir.path("a.bmp") +
                   " 2>/dev/null && ppmtobmp -bpp 4 " + dir.path("b.ppm") + " > " + dir.path("b.bmp") + " 2>/dev/null"),
        0);
    std::vector<uint8_t> a, b;
    ASSERT_TRUE(ReadFileBytes(dir.path("a.bmp"), &a));
    ASSERT_TRUE(ReadFileBytes(dir.path("b.bmp"), &b));
    EXPECT_EQ(DecodeBmp(a).info.imageFlags, IF_COLORMAPPED | IF_NOBACKING | IF_NOINPLACE | IF_MONOCHROME);
    EXPECT_EQ(DecodeBmp(b).info.imageFlags, IF_COLORMAPPED | IF_NOBACKING | IF_NOINPLACE);
    EXPECT_EQ(DecodeBmp(b).info.resolution[0], 0);  // no pixels per metre: the caller's default
    EXPECT_EQ(DecodeBmp(b).info.aspect[0], 0);
  }
}

// A DIB without the file header, as the clipboard holds one, reads like the
// file it came from: 40-byte and 12-byte headers, and 32-bit rows whose bit
// field masks follow a 40-byte header.
TEST(BmpRead, HeaderlessDibsReadLikeTheirFiles) {
  PnmImage src = MakeTestImage(11, 7, 3, 40, 5);
  std::vector<std::vector<uint8_t>> files;
  for (int bits : {8, 24, 32}) {
    BmpWriteParams params;
    params.bits = bits;
    params.grey = bits == 8;
    files.push_back(EncodeBmp(src, params));
  }
  // The same 24-bit picture with a core header, built by hand.
  {
    const std::vector<uint8_t> &f = files[1];
    std::vector<uint8_t> core = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0, 12, 0, 0, 0, 11, 0, 7, 0, 1, 0, 24, 0};
    core.insert(core.end(), f.begin() + 54, f.end());
    Put32At(core, 2, (uint32_t)core.size());
    files.push_back(core);
  }
  // A 32-bit DIB with compression 3 and the plain masks after its 40-byte header.
  {
    const std::vector<uint8_t> &f = files[2];
    std::vector<uint8_t> fields(f.begin() + 14, f.begin() + 54);
    Put32At(fields, 16, 3);
    for (uint32_t mask : {0xFF0000u, 0xFF00u, 0xFFu}) {
      fields.resize(fields.size() + 4);
      Put32At(fields, fields.size() - 4, mask);
    }
    fields.insert(fields.end(), f.begin() + 54, f.end());
    files.push_back(fields);
  }
  for (size_t i = 0; i < files.size(); i++) {
    SCOPED_TRACE(i);
    std::vector<uint8_t> dib = files[i];
    if (i < 4) dib.erase(dib.begin(), dib.begin() + 14);
    Decoded whole = DecodeBmp(files[i]), bare = DecodeBmp(dib);
    ASSERT_EQ(whole.code, ZE_OK) << CodecErrorText();
    ASSERT_EQ(bare.code, ZE_OK) << CodecErrorText();
    EXPECT_FALSE(bare.info.fileHeader);
    EXPECT_EQ(Difference(bare.img, whole.img), "");
    if (i != 0) EXPECT_EQ(Difference(bare.img, src), "");
  }
}

// An OS/2 2.x bitmap (64-byte header) of 8 and 4 bits, built here from a
// picture top row first: its colour table has 4-byte entries as the format
// says, or 3-byte ones as some writers give it, which the data offset's room
// tells; either way the picture's own colours come out. Without a file
// header, the entries are 4 bytes.
TEST(BmpRead, Os2Version2BitmapsReadTheirOwnColours) {
  for (int bits : {8, 4})
    for (int entryBytes : {4, 3})
      for (bool fileHeader : {true, false}) {
        if (!fileHeader && entryBytes == 3) continue;
        SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(entryBytes) + "-byte entries" +
                     (fileHeader ? "" : ", no file header"));
        const int w = 37, h = 9, colours = 1 << bits;
        const PnmImage src = MakeTestImage(w, h, 3, colours, (uint32_t)(bits * 10 + entryBytes));
        // The table: the picture's colours in the order met, the rest grey.
        std::vector<std::vector<uint8_t>> table;
        std::vector<int> index((size_t)w * h);
        for (size_t i = 0; i < index.size(); i++) {
          const std::vector<uint8_t> c(src.pixels.begin() + i * 3, src.pixels.begin() + i * 3 + 3);
          size_t k = std::find(table.begin(), table.end(), c) - table.begin();
          if (k == table.size()) table.push_back(c);
          index[i] = (int)k;
        }
        ASSERT_LE(table.size(), (size_t)colours);
        while (table.size() < (size_t)colours) table.push_back({(uint8_t)table.size(), 77, 99});
        std::vector<uint8_t> f(14 + 64, 0);
        f[0] = 'B', f[1] = 'M';
        Put32At(f, 14, 64), Put32At(f, 18, w), Put32At(f, 22, h);
        f[26] = 1, f[28] = (uint8_t)bits;
        Put32At(f, 38, 2835), Put32At(f, 42, 2835);  // colours used 0: all of them
        for (const auto &c : table) {
          f.insert(f.end(), {c[2], c[1], c[0]});
          if (entryBytes == 4) f.push_back(0);
        }
        Put32At(f, 10, (uint32_t)f.size());
        const size_t rowBytes = ((size_t)w * bits + 31) / 32 * 4;
        for (int y = h - 1; y >= 0; y--) {  // bottom row first
          std::vector<uint8_t> row(rowBytes, 0);
          for (int x = 0; x < w; x++) {
            const int v = index[(size_t)y * w + x];
            if (bits == 8)
              row[x] = (uint8_t)v;
            else
              row[x / 2] |= (uint8_t)(x % 2 ? v : v << 4);
          }
          f.insert(f.end(), row.begin(), row.end());
        }
        Put32At(f, 2, (uint32_t)f.size());
        if (!fileHeader) f.erase(f.begin(), f.begin() + 14);
        const Decoded d = DecodeBmp(f);
        ASSERT_EQ(d.code, ZE_OK) << CodecErrorText();
        EXPECT_EQ(d.info.bits, bits);
        EXPECT_EQ(Difference(d.img, src), "");
      }
}

// The packed DIB for the bitmap loaders: a 40-byte header, four-byte colour
// entries and rows bottom row first, whatever the file's header and order.
TEST(BmpPackedDib, HeaderTableAndRowsInWindowsOrder) {
  PnmImage src = MakeTestImage(5, 4, 3, 0, 9);
  BmpWriteParams params;
  params.bits = 24;
  std::vector<uint8_t> bottomUp = EncodeBmp(src, params);
  params.topFirst = true;
  std::vector<uint8_t> topDown = EncodeBmp(src, params);
  for (const auto *file : {&bottomUp, &topDown}) {
    MemoryFile m;
    m.bytes = *file;
    std::vector<uint8_t> dib;
    ASSERT_EQ(BmpReadPackedDib(m.io(), &dib), ZE_OK);
    ASSERT_EQ(dib.size(), 40u + 16 * 4);
    EXPECT_EQ(Le32At(dib, 0), 40u);
    EXPECT_EQ((int32_t)Le32At(dib, 8), 4);  // positive: bottom row first
    EXPECT_EQ(Le32At(dib, 16), 0u);
    EXPECT_EQ(Le32At(dib, 20), 64u);
    EXPECT_TRUE(std::equal(dib.begin() + 40, dib.end(), bottomUp.begin() + 54));
  }
  // A core header's three-byte entries are widened to four.
  std::vector<uint8_t> core = {'B', 'M', 0, 0, 0, 0, 0, 0, 0,  0,  32, 0,  0,  0,  12,   0, 0, 0,
                               3,   0,   1, 0, 1, 0, 1, 0, 10, 20, 30, 40, 50, 60, 0x40, 0, 0, 0};
  MemoryFile m;
  m.bytes = core;
  std::vector<uint8_t> dib;
  ASSERT_EQ(BmpReadPackedDib(m.io(), &dib), ZE_OK) << CodecErrorText();
  ASSERT_EQ(dib.size(), 40u + 8 + 4);
  EXPECT_EQ(Le32At(dib, 32), 2u);
  EXPECT_EQ(std::vector<uint8_t>(dib.begin() + 40, dib.end()),
            (std::vector<uint8_t>{10, 20, 30, 0, 40, 50, 60, 0, 0x40, 0, 0, 0}));
  uint8_t table[1024];
  DibDefaultPalette(table);
  EXPECT_EQ(table[4 * 9 + 2], 32);  // red runs fastest
  EXPECT_EQ(table[4 * 9 + 1], 32);  // then green
  EXPECT_EQ(table[4 * 255 + 0], 192);
}

// Indexes past the colours the table holds read as black, never past the table.
TEST(BmpRead, IndexesPastTheColourTableAreBlack) {
  // 8 bits, two colours, pixels using indexes 0, 1, 2 and 255.
  std::vector<uint8_t> f(54 + 8 + 4, 0);
  f[0] = 'B', f[1] = 'M';
  Put32At(f, 2, (uint32_t)f.size());
  Put32At(f, 10, 62);
  Put32At(f, 14, 40);
  Put32At(f, 18, 4);
  Put32At(f, 22, 1);
  f[26] = 1, f[28] = 8;
  Put32At(f, 46, 2);
  const uint8_t table[8] = {1, 2, 3, 0, 200, 210, 220, 0};
  memcpy(&f[54], table, 8);
  const uint8_t pixels[4] = {0, 1, 2, 255};
  memcpy(&f[62], pixels, 4);
  Decoded d = DecodeBmp(f);
  ASSERT_EQ(d.code, ZE_OK) << CodecErrorText();
  EXPECT_EQ(d.info.colors, 2);
  EXPECT_EQ(std::vector<uint8_t>(d.img.pixels.begin(), d.img.pixels.end()),
            (std::vector<uint8_t>{3, 2, 1, 220, 210, 200, 0, 0, 0, 0, 0, 0}));
}

// Random spans read through ReadRows equal the rows read in sequence, for
// bottom-up and top-down files of every depth and delivered size.
TEST(BmpRandomAccess, SpansMatchSequentialRows) {
  PnmImage src = MakeTestImage(37, 9, 3, 60, 11);
  for (int bits : {8, 24, 32})
    for (bool topFirst : {false, true})
      for (int want : {1, 3, 4}) {
        SCOPED_TRACE(std::to_string(bits) + (topFirst ? " top-down" : "") + " want " + std::to_string(want));
        BmpWriteParams params;
        params.bits = bits;
        params.grey = bits == 8;
        params.topFirst = topFirst;
        MemoryFile m;
        m.bytes = EncodeBmp(src, params);
        BmpReader r;
        ASSERT_EQ(BmpOpenRead(&r, m.io(), want), ZE_OK);
        std::vector<std::vector<uint8_t>> rows(r.info.height);
        for (int i = 0; i < r.info.height; i++) {
          uint8_t *row;
          ASSERT_EQ(BmpReadNextRow(&r, &row), ZE_OK);
          int imageRow = topFirst ? r.info.height - 1 - i : i;
          rows[imageRow].assign(row, row + (size_t)r.info.width * want);
        }
        uint32_t seed = 1;
        for (int k = 0; k < 60; k++) {
          seed = seed * 1103515245 + 12345;
          int row = (int)(seed >> 8) % r.info.height, a = (int)(seed >> 12) % 37, b = (int)(seed >> 20) % 37;
          if (a > b) std::swap(a, b);
          std::vector<uint8_t> span((size_t)(b - a + 1) * want);
          ASSERT_EQ(BmpReadRows(&r, span.data(), a, b, row), ZE_OK);
          EXPECT_TRUE(std::equal(span.begin(), span.end(), rows[row].begin() + (size_t)a * want));
        }
        std::vector<uint8_t> span(4 * 40);
        EXPECT_EQ(BmpReadRows(&r, span.data(), 0, 37, 0), ZE_UNSUPPORTED);
        EXPECT_EQ(BmpReadRows(&r, span.data(), 0, 3, r.info.height), ZE_UNSUPPORTED);
        // A null row pointer skips; past the last row is the end.
        BmpBeginRead(&r);
        for (int i = 0; i < r.info.height; i++) EXPECT_EQ(BmpReadNextRow(&r, nullptr), ZE_OK);
        EXPECT_EQ(BmpReadNextRow(&r, nullptr), ZE_EOF);
      }
}

// In-place writes of spans go to the right bytes, are seen by later reads,
// and the file stays readable by bmptopnm; palette files are not written.
TEST(BmpRandomAccess, InPlaceWritesAgainstAModel) {
  PnmImage src = MakeTestImage(23, 11, 3, 0, 13);
  for (bool topFirst : {false, true})
    for (int bits : {24, 32}) {
      SCOPED_TRACE(std::to_string(bits) + (topFirst ? " top-down" : ""));
      BmpWriteParams params;
      params.bits = bits;
      params.topFirst = topFirst;
      MemoryFile m;
      m.bytes = EncodeBmp(src, params);
      BmpReader r;
      ASSERT_EQ(BmpOpenRead(&r, m.io(), 4), ZE_OK);
      const int w = r.info.width, h = r.info.height;
      // The model: every image row at 4 bytes per pixel (the fourth byte as the file keeps it).
      std::vector<uint8_t> model((size_t)w * h * 4);
      for (int row = 0; row < h; row++) ASSERT_EQ(BmpReadRows(&r, &model[(size_t)row * w * 4], 0, w - 1, row), ZE_OK);
      uint32_t seed = 99;
      auto next = [&] { return seed = seed * 1664525 + 1013904223, seed >> 9; };
      for (int step = 0; step < 200; step++) {
        int row = (int)(next() % h), a = (int)(next() % w), b = (int)(next() % w);
        if (a > b) std::swap(a, b);
        std::vector<uint8_t> span((size_t)(b - a + 1) * 4);
        if (next() % 2) {
          for (auto &v : span) v = (uint8_t)next();
          if (bits == 24)
            for (size_t i = 3; i < span.size(); i += 4) span[i] = 0;  // no fourth byte in the file
          ASSERT_EQ(BmpWriteRows(&r, span.data(), a, b, row), ZE_OK);
          memcpy(&model[((size_t)row * w + a) * 4], span.data(), span.size());
        } else {
          ASSERT_EQ(BmpReadRows(&r, span.data(), a, b, row), ZE_OK);
          ASSERT_TRUE(std::equal(span.begin(), span.end(), &model[((size_t)row * w + a) * 4])) << "step " << step;
        }
      }
      ASSERT_EQ(BmpWriteRows(&r, nullptr, 0, 0, 0), ZE_OK);
      Decoded d = DecodeBmp(m.bytes, 4);
      ASSERT_EQ(d.code, ZE_OK);
      for (int row = 0; row < h; row++)
        for (int x = 0; x < w; x++) {
          const uint8_t *p = &model[((size_t)row * w + x) * 4];
          const uint8_t *q = d.img.row(h - 1 - row) + (size_t)x * 4;
          ASSERT_TRUE(q[0] == p[2] && q[1] == p[1] && q[2] == p[0]) << x << "," << row;
        }
    }
  BmpWriteParams params;
  params.bits = 8;
  MemoryFile m;
  m.bytes = EncodeBmp(src, params);
  BmpReader r;
  ASSERT_EQ(BmpOpenRead(&r, m.io(), 4), ZE_OK);
  uint8_t span[8] = {};
  EXPECT_EQ(BmpWriteRows(&r, span, 0, 1, 0), ZE_UNSUPPORTED);
  // A file cut short is not grown by writes into the rows it lacks.
  params.bits = 24;
  params.topFirst = true;
  MemoryFile cut;
  cut.bytes = EncodeBmp(src, params);
  cut.bytes.resize(cut.bytes.size() - 10);
  const size_t size = cut.bytes.size();
  BmpReader rc;
  ASSERT_EQ(BmpOpenRead(&rc, cut.io(), 4), ZE_OK);
  EXPECT_EQ(BmpWriteRows(&rc, span, 21, 22, 0), ZE_EOF);
  EXPECT_EQ(BmpWriteRows(&rc, span, 0, 1, 0), ZE_OK);
  EXPECT_EQ(BmpWriteRows(&rc, span, 0, 1, 5), ZE_OK);
  EXPECT_EQ(BmpWriteRows(&rc, nullptr, 0, 0, 0), ZE_OK);
  EXPECT_EQ(cut.bytes.size(), size);
}

// Our files read back exactly by bmptopnm and ImageMagick at every depth we
// write: 24 and 32 bits as the picture, grey as (b + g + r + 2) / 3, and the
// colour cube (ordered and diffused) as our own reader reads the indexes.
TEST(BmpWrite, ToolsReadOurFilesExactly) {
  if (!HaveTools({"bmptopnm", "convert"})) GTEST_SKIP() << "netpbm or ImageMagick is not installed";
  struct Case {
    const char *name;
    int bits;
    bool grey, diffuse, topFirst;
    int callerBytes;
  };
  const Case cases[] = {{"24", 24, false, false, false, 4},          {"24-from-3", 24, false, false, false, 3},
                        {"32", 32, false, false, false, 4},          {"24-topdown", 24, false, false, true, 4},
                        {"grey", 8, true, false, false, 4},          {"grey-from-1", 8, true, false, false, 1},
                        {"cube-ordered", 8, false, false, false, 4}, {"cube-diffused", 8, false, true, false, 3}};
  TempFolder dir("zadiri-bmp");
  std::vector<std::string> commands;
  std::vector<PnmImage> expected;
  int n = 0;
  for (const Case &c : cases)
    for (const Size &s : kSizes) {
      PnmImage src = MakeTestImage(s.w, s.h, c.callerBytes == 1 ? 1 : 3, 0, (uint32_t)(300 + n));
      BmpWriteParams params;
      params.bits = c.bits, params.grey = c.grey, params.diffuse = c.diffuse, params.topFirst = c.topFirst;
      params.callerBytes = c.callerBytes;
      std::vector<uint8_t> bytes = EncodeBmp(src, params);
      Decoded ours = DecodeBmp(bytes);
      ASSERT_EQ(ours.code, ZE_OK);
      PnmImage want;
      ASSERT_EQ(WrittenPicture(src, ours.img, c.grey, c.bits == 8 && !c.grey, c.diffuse, &want), "") << c.name;
      EXPECT_EQ(Difference(ours.img, want), "") << c.name;
      std::string base = dir.path("w" + std::to_string(n));
      ASSERT_TRUE(WriteFileBytes(base + ".bmp", bytes));
      commands.push_back("bmptopnm " + base + ".bmp > " + base + ".pnm 2>/dev/null && convert " + base +
                         ".bmp -depth 8 RGB:" + base + ".raw");
      expected.push_back(want);
      n++;
    }
  ASSERT_TRUE(RunCommandsParallel(commands, dir.dir));
  n = 0;
  for (const Case &c : cases)
    for (const Size &s : kSizes) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
      std::string base = dir.path("w" + std::to_string(n));
      PnmImage netpbm, magick;
      ASSERT_TRUE(ReadPnm(base + ".pnm", &netpbm));
      magick.width = s.w, magick.height = s.h, magick.channels = 3;
      ASSERT_TRUE(ReadFileBytes(base + ".raw", &magick.pixels));
      EXPECT_EQ(Difference(ToRgb(netpbm), expected[n]), "");
      EXPECT_EQ(Difference(magick, expected[n]), "");
      n++;
    }
}

// The header the writer makes: sizes, the cube's table and counts, 4-byte
// rows for a one-pixel-wide picture, and the file size field.
TEST(BmpWrite, HeaderFields) {
  BmpWriteParams params;
  params.bits = 24;
  std::vector<uint8_t> one = EncodeBmp(MakeTestImage(1, 3, 3, 0, 1), params);
  EXPECT_EQ(one.size(), 54u + 3 * 4);
  EXPECT_EQ(Le32At(one, 2), one.size());
  EXPECT_EQ(Le32At(one, 10), 54u);
  EXPECT_EQ(Le32At(one, 34), 12u);
  params.bits = 8;
  std::vector<uint8_t> cube = EncodeBmp(MakeTestImage(6, 2, 3, 0, 1), params);
  EXPECT_EQ(Le32At(cube, 10), 54u + 1024);
  EXPECT_EQ(Le32At(cube, 46), 256u);
  EXPECT_EQ(Le32At(cube, 50), 216u);
  // Entry 36 x 1 + 6 x 2 + 3: blue 51, green 102, red 153; entries past 215 black.
  EXPECT_EQ(cube[54 + 4 * 51], 51);
  EXPECT_EQ(cube[54 + 4 * 51 + 1], 102);
  EXPECT_EQ(cube[54 + 4 * 51 + 2], 153);
  EXPECT_EQ(cube[54 + 4 * 215], 255);
  EXPECT_EQ(cube[54 + 4 * 216], 0);
  params.grey = true;
  std::vector<uint8_t> grey = EncodeBmp(MakeTestImage(6, 2, 3, 0, 1), params);
  EXPECT_EQ(Le32At(grey, 50), 0u);
  EXPECT_EQ(grey[54 + 4 * 77 + 1], 77);
  // Sizes and depths the writer refuses.
  MemoryFile m;
  BmpWriter w;
  BmpWriteParams bad;
  bad.width = 0, bad.height = 5;
  EXPECT_EQ(BmpCreateWrite(&w, m.io(), bad), ZE_UNSUPPORTED);
  bad.width = 5, bad.bits = 16;
  EXPECT_EQ(BmpCreateWrite(&w, m.io(), bad), ZE_UNSUPPORTED);
  bad.bits = 24, bad.callerBytes = 2;
  EXPECT_EQ(BmpCreateWrite(&w, m.io(), bad), ZE_UNSUPPORTED);
  // Fewer rows than the height end with an error, not a quiet short file.
  BmpWriteParams part;
  part.width = 3, part.height = 4;
  ASSERT_EQ(BmpCreateWrite(&w, m.io(), part), ZE_OK);
  ASSERT_EQ(BmpWriteNextRow(&w), ZE_OK);
  EXPECT_EQ(BmpFinishWrite(&w), ZE_EOF);
}

// A write that falls short is reported, not taken as success.
TEST(BmpWrite, ShortWritesAreReported) {
  struct Sink {
    size_t room;
    static size_t Write(void *ctx, const void *, size_t n) {
      Sink *s = (Sink *)ctx;
      size_t take = n < s->room ? n : s->room;
      s->room -= take;
      return take;
    }
  };
  for (size_t room : {(size_t)10, (size_t)2000, (size_t)70000}) {
    Sink sink{room};
    CodecIO io{&sink, nullptr, Sink::Write, nullptr, nullptr, nullptr};
    BmpWriter w;
    BmpWriteParams params;
    params.width = 300, params.height = 100;
    int code = BmpCreateWrite(&w, io, params);
    for (int i = 0; code == ZE_OK && i < params.height; i++) code = BmpWriteNextRow(&w);
    if (code == ZE_OK) code = BmpFinishWrite(&w);
    EXPECT_EQ(code, ZE_SYSTEM) << room;
  }
}

// Every prefix of small files, and files with one header field broken, end
// in an error code with a text (or read), never in a crash.
TEST(BmpBroken, TruncatedFilesEndWithEof) {
  std::vector<std::vector<uint8_t>> files;
  for (int bits : {8, 24}) {
    BmpWriteParams params;
    params.bits = bits;
    files.push_back(EncodeBmp(MakeTestImage(7, 5, 3, 0, 3), params));
  }
  // An OS/2 4-bit file by hand: header, 16 three-byte entries, 2 rows of 4 bytes.
  std::vector<uint8_t> core = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 74, 0, 0, 0, 12, 0, 0, 0, 5, 0, 2, 0, 1, 0, 4, 0};
  for (int i = 0; i < 48; i++) core.push_back((uint8_t)(i * 5));
  for (int i = 0; i < 8; i++) core.push_back((uint8_t)(0x12 * i));
  files.push_back(core);
  for (const auto &whole : files) {
    ASSERT_EQ(DecodeBmp(whole).code, ZE_OK) << CodecErrorText();
    for (size_t len = 0; len < whole.size(); len++) {
      std::vector<uint8_t> cut(whole.begin(), whole.begin() + len);
      CodecClearError();
      Decoded d = DecodeBmp(cut);
      // Short of the first byte, every cut is noticed: as the end of the file,
      // or, cut inside the file header, as a DIB that is not one.
      EXPECT_TRUE(d.code == ZE_EOF || (len < 18 && d.code == ZE_UNSUPPORTED)) << "length " << len << ": " << d.code;
      EXPECT_STRNE(CodecErrorText(), "") << "length " << len;
    }
  }
}

TEST(BmpBroken, CorruptHeaderFieldsAreRefused) {
  BmpWriteParams params;
  params.bits = 8;
  params.grey = true;
  const std::vector<uint8_t> good = EncodeBmp(MakeTestImage(7, 5, 3, 0, 3), params);
  struct Case {
    const char *what;
    size_t at;
    uint32_t value;
    int code;  // of the open, or of reading the rows
  };
  const Case cases[] = {
      {"header size 20", 14, 20, ZE_UNSUPPORTED},
      {"header size 0", 14, 0, ZE_UNSUPPORTED},
      {"2 bits", 28, 2, ZE_UNSUPPORTED},
      {"RLE8", 30, 1, ZE_UNSUPPORTED},
      {"RLE4", 30, 2, ZE_UNSUPPORTED},
      {"bit fields on 8 bits", 30, 3, ZE_UNSUPPORTED},
      {"JPEG", 30, 4, ZE_UNSUPPORTED},
      {"width 0", 18, 0, ZE_UNSUPPORTED},
      {"negative width", 18, (uint32_t)-7, ZE_UNSUPPORTED},
      {"huge width", 18, 0x7FFFFFFF, ZE_UNSUPPORTED},
      {"height 0", 22, 0, ZE_UNSUPPORTED},
      {"most negative height", 22, 0x80000000u, ZE_UNSUPPORTED},
      {"data offset inside the header", 10, 20, ZE_UNSUPPORTED},
      {"data offset past the end", 10, 100000, ZE_EOF},
      {"huge colour count", 46, 0xFFFFFFFFu, ZE_OK},
      {"taller than the data", 22, 50, ZE_EOF},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> f = good;
    if (c.at == 28 || c.at == 26)
      f[c.at] = (uint8_t)c.value, f[c.at + 1] = (uint8_t)(c.value >> 8);
    else
      Put32At(f, c.at, c.value);
    CodecClearError();
    Decoded d = DecodeBmp(f);
    EXPECT_EQ(d.code, c.code) << c.what;
    if (c.code) EXPECT_STRNE(CodecErrorText(), "") << c.what;
  }
  // Wanted sizes the reader does not deliver.
  MemoryFile m;
  m.bytes = good;
  BmpReader r;
  EXPECT_EQ(BmpOpenRead(&r, m.io(), 2), ZE_UNSUPPORTED);
}

// The colour cube and its dithers, which the writers of palette files share.
TEST(ColorCube, OrderedDither) {
  DitherTables t;
  InitDitherTables(&t);
  int low = 0, high = 0;
  for (int y = 0; y < 16; y++) {
    std::vector<uint8_t> row(16 * 4);
    for (int x = 0; x < 16; x++) row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 128;
    DitherRowOrdered(&t, row.data(), 16, 0, y);
    for (int x = 0; x < 16; x++) {
      // Mid-grey (level 2, remainder 26) steps up to level 3 where the threshold is below 26.
      const int expected = DitherThreshold(x, y) < 26 ? 3 : 2;
      EXPECT_EQ(row[x], 43 * expected);
      (expected == 3 ? high : low)++;
      EXPECT_GE(DitherThreshold(x, y), 0);
      EXPECT_LE(DitherThreshold(x, y), 50);
    }
  }
  EXPECT_EQ(high + low, 256);
  EXPECT_GT(high, 100);  // about half the pixels each way
  EXPECT_GT(low, 100);
  // Cube colours, white and black stay what they are on every pixel.
  for (int y = 0; y < 16; y++) {
    std::vector<uint8_t> row;
    for (int i = 0; i < 216; i++) {
      const uint8_t b = (uint8_t)(i / 36 * 51), g = (uint8_t)(i / 6 % 6 * 51), r = (uint8_t)(i % 6 * 51);
      row.insert(row.end(), {b, g, r, 0});
    }
    DitherRowOrdered(&t, row.data(), 216, y * 3, y);
    for (int i = 0; i < 216; i++) ASSERT_EQ(row[i], i);
  }
}

TEST(ColorCube, DiffusionLevelsAndErrors) {
  DitherTables t;
  struct Case {
    int levels;
    std::vector<int> values;
  };
  const Case cases[] = {{6, {0, 51, 102, 153, 204, 255}},
                        {4, {0, 85, 170, 255}},
                        {5, {0, 63, 127, 191, 255}},  // the remainder spread so the top is white
                        {2, {0, 255}}};
  for (const Case &c : cases) {
    ASSERT_EQ(BuildDitherLevels(&t, 4, c.levels), ZE_OK);
    std::vector<int> seen;
    for (int v = 0; v < 256; v++) {
      if (seen.empty() || seen.back() != t.level[v].value) seen.push_back(t.level[v].value);
      EXPECT_EQ(t.level[v].error, v - t.level[v].value);
    }
    EXPECT_EQ(seen, c.values) << c.levels << " levels";
  }
  // Rows at exact levels diffuse no error and make no pattern; white maps to
  // the cube's white, 215.
  ASSERT_EQ(BuildDitherLevels(&t, 40, 6), ZE_OK);
  for (int v : {0, 51, 153, 255}) {
    for (int y = 0; y < 3; y++) {
      std::vector<uint8_t> row(40 * 4, (uint8_t)v);
      DitherRowDiffuse(&t, row.data(), 40, 4);
      MapRowToColorCube(row.data(), 40);
      for (int x = 0; x < 40; x++) ASSERT_EQ(row[x], 43 * (v / 51)) << v;
    }
  }
  // A mid-grey area keeps its mean after diffusion.
  ASSERT_EQ(BuildDitherLevels(&t, 64, 6), ZE_OK);
  long sum = 0;
  for (int y = 0; y < 64; y++) {
    std::vector<uint8_t> row(64 * 4, 128);
    DitherRowDiffuse(&t, row.data(), 64, 4);
    for (int x = 0; x < 64; x++) {
      ASSERT_TRUE(row[4 * x] == 102 || row[4 * x] == 153);
      sum += row[4 * x];
      ASSERT_EQ(row[4 * x + 3], 128);  // the fourth byte is left alone
    }
  }
  EXPECT_NEAR((double)sum / (64 * 64), 128.0, 1.5);
}

// Bit fields after a 40-byte header are applied, whatever their place in
// the pixel: 32-bit pixels with red, green and blue in the upper three bytes,
// 10-bit fields, and 16-bit pixels of 5-6-5 and of 5-5-5 without bit fields.
TEST(BmpRead, BitFieldsAreApplied) {
  struct Case {
    int bits;
    uint32_t compression, masks[3];
    uint32_t pixel;
    uint8_t bgr[3];
  };
  const Case cases[] = {
      {32, 3, {0xFF000000u, 0xFF0000u, 0xFF00u}, 0x11223344u, {0x33, 0x22, 0x11}},
      {32, 3, {0x3FF00000u, 0xFFC00u, 0x3FFu}, (1023u << 20) | (512u << 10) | 4u, {1, 128, 255}},
      {16, 3, {0xF800u, 0x07E0u, 0x001Fu}, (31u << 11) | (1u << 5) | 16u, {(16 << 3) | (16 >> 2), (1 << 2), 255}},
      {16, 0, {0, 0, 0}, (1u << 10) | (30u << 5) | 31u, {255, (30 << 3) | (30 >> 2), (1 << 3)}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits, pixel " + std::to_string(c.pixel));
    const int w = 3, bytes = c.bits / 8, stride = (w * bytes + 3) / 4 * 4;
    std::vector<uint8_t> dib(40, 0);
    Put32At(dib, 0, 40);
    Put32At(dib, 4, (uint32_t)w);
    Put32At(dib, 8, (uint32_t)-2);  // top row first
    dib[12] = 1, dib[14] = (uint8_t)c.bits;
    Put32At(dib, 16, c.compression);
    if (c.compression == 3)
      for (uint32_t m : c.masks) {
        dib.resize(dib.size() + 4);
        Put32At(dib, dib.size() - 4, m);
      }
    // Top row: the pixel three times; bottom row: zeros.
    std::vector<uint8_t> rows((size_t)stride * 2, 0);
    for (int x = 0; x < w; x++)
      for (int k = 0; k < bytes; k++) rows[(size_t)x * bytes + k] = (uint8_t)(c.pixel >> (8 * k));
    dib.insert(dib.end(), rows.begin(), rows.end());
    Decoded d = DecodeBmp(dib, 4);
    ASSERT_EQ(d.code, ZE_OK) << CodecErrorText();
    ASSERT_EQ(d.img.width, w);
    for (int x = 0; x < w; x++) {
      const uint8_t *top = d.img.row(0) + (size_t)x * 4, *bottom = d.img.row(1) + (size_t)x * 4;
      EXPECT_EQ(top[0], c.bgr[2]);  // the picture is RGB
      EXPECT_EQ(top[1], c.bgr[1]);
      EXPECT_EQ(top[2], c.bgr[0]);
      EXPECT_EQ(bottom[0] | bottom[1] | bottom[2], 0);
    }
  }
  // Bit fields on 24-bit pixels are refused.
  std::vector<uint8_t> dib(52, 0);
  Put32At(dib, 0, 40), Put32At(dib, 4, 1), Put32At(dib, 8, 1), dib[12] = 1, dib[14] = 24, Put32At(dib, 16, 3);
  dib.resize(dib.size() + 4);
  EXPECT_EQ(DecodeBmp(dib).code, ZE_UNSUPPORTED);
}
