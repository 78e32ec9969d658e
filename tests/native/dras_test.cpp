// The "DRAS A" codec and the line-planar engine under it: the header and row
// layout byte by byte, round trips at every depth and pixel size, header
// errors with the format's own codes, the end of the file, random access and
// in-place writes against a model, and truncated files.
#include "codecs/drascodec.h"
#include "tests/native/lineplanar_util.h"
#include "tests/native/pnm_util.h"
#include <gtest/gtest.h>

namespace {

// Writes a picture of `callerBytes` per pixel (rows top row first).
std::vector<uint8_t> EncodeDras(int w, int h, int bits, int callerBytes, const std::vector<uint8_t> &pixels) {
  MemoryFile m;
  LinePlanarWriter wr;
  uint64_t size = 0;
  EXPECT_EQ(DrasCreateWrite(&wr, m.io(), w, h, bits, callerBytes, &size), ZE_OK) << CodecErrorText();
  return WriteLinePlanarPicture(&wr, m, w, h, callerBytes, pixels, size);
}

struct Decoded {
  int code = 0;
  DrasInfo info;
  std::vector<uint8_t> pixels;  // top row first, at the delivered size
  int bytes = 0;
};

Decoded DecodeDras(const std::vector<uint8_t> &file, int want) {
  Decoded d;
  MemoryFile m;
  m.bytes = file;
  LinePlanarFile f;
  if ((d.code = DrasOpenRead(&f, &d.info, m.io(), want)) != 0) return d;
  d.bytes = f.wantBytes;
  d.code = ReadLinePlanarRows(&f, d.info.width, d.info.height, d.bytes, &d.pixels);
  return d;
}

// The program's pixel at another size: grey (b + g + r + 2) / 3, added bytes 0.
std::vector<uint8_t> Convert(const std::vector<uint8_t> &px, int from, int to) {
  std::vector<uint8_t> out(px.size() / from * to);
  CodecConvertPixels(px.data(), from, out.data(), to, px.size() / from);
  return out;
}

}  // namespace

// The header and rows as laid out: signature, sizes, channels, the fixed
// bytes kept by the writer, and each row's red, green, blue and alpha lines
// of width + 1 bytes.
TEST(DrasLayout, HeaderAndLinesByteByByte) {
  // Two pixels wide, two high, with alpha: pixel (x, y) = blue 10y+x, green 20+, red 40+, alpha 60+.
  std::vector<uint8_t> px;
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 2; x++)
      px.insert(px.end(), {(uint8_t)(10 * y + x), (uint8_t)(20 + 10 * y + x), (uint8_t)(40 + 10 * y + x),
                           (uint8_t)(60 + 10 * y + x)});
  std::vector<uint8_t> f = EncodeDras(2, 2, 32, 4, px);
  ASSERT_EQ(f.size(), 145u + 2 * 12);
  const std::vector<uint8_t> start = {'D', 'R', 'A', 'S', ' ', 'A', 0, 0, 0, 0, 2, 0, 2, 0, 2, 0, 4, 0, 0, 14, 0x61, 0};
  EXPECT_TRUE(std::equal(start.begin(), start.end(), f.begin()));
  for (int i = 22; i < 128; i++) ASSERT_EQ(f[i], 0) << i;
  const std::vector<uint8_t> tail = {1, 0, 255, 0, 2, 0, 255, 0, 3, 0, 255, 0, 2, 0, 255, 0, 255};
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), f.begin() + 128));
  // Rows top first: red line, green line, blue line, alpha line, each ending in an unused 0.
  const std::vector<uint8_t> rows = {40, 41, 0, 20, 21, 0, 0,  1,  0, 60, 61, 0,
                                     50, 51, 0, 30, 31, 0, 10, 11, 0, 70, 71, 0};
  EXPECT_TRUE(std::equal(rows.begin(), rows.end(), f.begin() + 145));

  // Three channels: data at 141, rows of 3 x (width + 1); 100 wide gives 303.
  std::vector<uint8_t> f3 = EncodeDras(100, 3, 24, 3, Noise(100 * 3 * 3, 1));
  EXPECT_EQ(f3.size(), 141u + 3 * 303);
  EXPECT_EQ(f3[16], 3);
  EXPECT_EQ(f3[19], 0);
  EXPECT_EQ(f3[140], 0);
  MemoryFile m;
  m.bytes = f3;
  LinePlanarFile lp;
  DrasInfo info;
  ASSERT_EQ(DrasOpenRead(&lp, &info, m.io(), 0), ZE_OK);
  EXPECT_EQ(info.layout.rowBytes, 303u);
  EXPECT_EQ(info.layout.dataStart, 141);
  EXPECT_EQ(info.bits, 24);
  EXPECT_EQ(info.imageFlags, (uint32_t)IF_TOPFIRST);
  EXPECT_EQ(lp.wantBytes, 3);
}

// Every depth written from every pixel size reads back as the program's
// conversions say, at every delivered size.
TEST(DrasRoundTrip, DepthsAndPixelSizes) {
  const int sizes[][2] = {{1, 1}, {7, 5}, {33, 17}, {257, 3}};
  for (int bits : {24, 32})
    for (int caller : {1, 3, 4})
      for (auto &s : sizes) {
        SCOPED_TRACE(std::to_string(bits) + " bits from " + std::to_string(caller) + " bytes, " + std::to_string(s[0]) +
                     "x" + std::to_string(s[1]));
        const int w = s[0], h = s[1];
        std::vector<uint8_t> src = Noise((size_t)w * h * caller, (uint32_t)(w * 31 + bits + caller));
        std::vector<uint8_t> file = EncodeDras(w, h, bits, caller, src);
        // What the file holds, as 4-byte pixels: alpha only from 4-byte pixels into 32 bits.
        std::vector<uint8_t> held = Convert(src, caller, 4);
        if (bits == 24)
          for (size_t i = 3; i < held.size(); i += 4) held[i] = 0;
        for (int want : {0, 1, 3, 4}) {
          Decoded d = DecodeDras(file, want);
          ASSERT_EQ(d.code, ZE_OK) << CodecErrorText();
          EXPECT_EQ(d.info.channels, bits / 8);
          EXPECT_EQ(d.pixels, Convert(held, 4, want ? want : bits / 8)) << "want " << want;
        }
      }
}

// Header faults give the format's own codes and a text, not a system error:
// a wrong signature and unknown channel counts are refused (-5), a short
// header is the end of the file (-15), zero or negative sizes are refused.
TEST(DrasHeader, FaultsGiveTheFormatsOwnCodes) {
  const std::vector<uint8_t> good = EncodeDras(5, 4, 32, 4, Noise(80, 3));
  struct Case {
    const char *what;
    size_t at;
    std::vector<uint8_t> bytes;
    int code;
  };
  const Case cases[] = {
      {"signature", 0, {'D', 'R', 'A', 'S', ' ', 'B'}, ZE_UNSUPPORTED},
      {"no zero after the signature", 6, {' '}, ZE_UNSUPPORTED},
      {"5 channels", 16, {5, 0}, ZE_UNSUPPORTED},
      {"0 channels", 16, {0, 0}, ZE_UNSUPPORTED},
      {"1 channel", 16, {1, 0}, ZE_UNSUPPORTED},
      {"zero width", 10, {0, 0}, ZE_UNSUPPORTED},
      {"negative width", 10, {0xFB, 0xFF}, ZE_UNSUPPORTED},
      {"zero height", 12, {0, 0}, ZE_UNSUPPORTED},
      {"negative height", 12, {0x00, 0x80}, ZE_UNSUPPORTED},
      {"taller than the data", 12, {9, 0}, ZE_EOF},
      {"width unread at 14", 14, {0xFF, 0xFF}, ZE_OK},
      {"3 channels in a 4-channel file", 16, {3, 0}, ZE_OK},  // reads, differently
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> f = good;
    std::copy(c.bytes.begin(), c.bytes.end(), f.begin() + c.at);
    CodecClearError();
    Decoded d = DecodeDras(f, 4);
    EXPECT_EQ(d.code, c.code) << c.what;
    if (c.code) EXPECT_STRNE(CodecErrorText(), "") << c.what;
  }
  for (size_t len : {0, 5, 7, 100, 140, 143}) {
    std::vector<uint8_t> f(good.begin(), good.begin() + len);
    EXPECT_EQ(DecodeDras(f, 4).code, ZE_EOF) << len;
  }
  // The writer refuses what the header cannot hold.
  MemoryFile m;
  LinePlanarWriter w;
  EXPECT_EQ(DrasCreateWrite(&w, m.io(), 5, 5, 16, 4, nullptr), ZE_UNSUPPORTED);
  EXPECT_EQ(DrasCreateWrite(&w, m.io(), 5, 40000, 24, 4, nullptr), ZE_UNSUPPORTED);
  EXPECT_EQ(DrasCreateWrite(&w, m.io(), 0, 5, 24, 4, nullptr), ZE_UNSUPPORTED);
  EXPECT_EQ(DrasCreateWrite(&w, m.io(), 5, 5, 24, 5, nullptr), ZE_UNSUPPORTED);
  // Fewer rows than the height are an error at the finish.
  ASSERT_EQ(DrasCreateWrite(&w, m.io(), 5, 5, 24, 4, nullptr), ZE_OK);
  EXPECT_EQ(LinePlanarFinishWrite(&w), ZE_EOF);
}

// The last row may lack its closing byte, which is no pixel; any more missing
// is the end of the file, and what was not read is never left from an older
// row. Every cut of a small file ends in an error code.
TEST(DrasEnd, ShortFilesAndTheClosingByte) {
  const int w = 6, h = 3;
  std::vector<uint8_t> src = Noise((size_t)w * h * 4, 5);
  std::vector<uint8_t> file = EncodeDras(w, h, 32, 4, src);
  std::vector<uint8_t> less1(file.begin(), file.end() - 1);
  Decoded d = DecodeDras(less1, 4);
  ASSERT_EQ(d.code, ZE_OK);
  EXPECT_EQ(d.pixels, src);
  for (size_t cut = 2; cut <= 4 * (w + 1); cut++) {
    std::vector<uint8_t> f(file.begin(), file.end() - cut);
    MemoryFile m;
    m.bytes = f;
    LinePlanarFile lp;
    DrasInfo info;
    ASSERT_EQ(DrasOpenRead(&lp, &info, m.io(), 4), ZE_OK);
    uint8_t *row;
    ASSERT_EQ(LinePlanarReadNextRow(&lp, &row), ZE_OK);
    ASSERT_EQ(LinePlanarReadNextRow(&lp, &row), ZE_OK);
    EXPECT_EQ(LinePlanarReadNextRow(&lp, &row), ZE_EOF) << cut;
    std::vector<uint8_t> span(4 * w);
    EXPECT_EQ(LinePlanarReadRows(&lp, span.data(), 0, w - 1, 0), ZE_EOF);   // the file's last row
    EXPECT_EQ(LinePlanarWriteRows(&lp, span.data(), 0, w - 1, 0), ZE_EOF);  // is not made by writing
    EXPECT_EQ(LinePlanarWriteRows(&lp, nullptr, 0, 0, 0), ZE_OK);
    EXPECT_EQ(m.bytes.size(), f.size());
    EXPECT_EQ(LinePlanarReadRows(&lp, span.data(), 0, 1, 0), cut > (size_t)(w + 1) - 2 ? ZE_EOF : ZE_OK);
  }
  for (size_t len = 0; len + 1 < file.size(); len++) {
    std::vector<uint8_t> f(file.begin(), file.begin() + len);
    CodecClearError();
    EXPECT_NE(DecodeDras(f, 4).code, ZE_OK) << len;
    EXPECT_STRNE(CodecErrorText(), "") << len;
  }
}

// A null row pointer skips a row (sequential and raw reading alike); reading
// past the last row is the end.
TEST(DrasRead, NullRowPointerSkips) {
  const int w = 4, h = 5;
  std::vector<uint8_t> src = Noise((size_t)w * h * 3, 6);
  MemoryFile m;
  m.bytes = EncodeDras(w, h, 24, 3, src);
  LinePlanarFile f;
  DrasInfo info;
  ASSERT_EQ(DrasOpenRead(&f, &info, m.io(), 3), ZE_OK);
  uint8_t *row;
  ASSERT_EQ(LinePlanarReadNextRow(&f, nullptr), ZE_OK);
  ASSERT_EQ(LinePlanarReadNextRow(&f, nullptr), ZE_OK);
  ASSERT_EQ(LinePlanarReadNextRow(&f, &row), ZE_OK);
  EXPECT_TRUE(std::equal(row, row + w * 3, src.begin() + 2 * w * 3));
  ASSERT_EQ(LinePlanarReadNextRow(&f, nullptr), ZE_OK);
  ASSERT_EQ(LinePlanarReadNextRow(&f, nullptr), ZE_OK);
  EXPECT_EQ(LinePlanarReadNextRow(&f, nullptr), ZE_EOF);
  ASSERT_EQ(LinePlanarBeginRead(&f), ZE_OK);
  ASSERT_EQ(LinePlanarReadNextRow(&f, &row), ZE_OK);
  EXPECT_TRUE(std::equal(row, row + w * 3, src.begin()));
}

// A seeded sequence of span reads and writes (narrow spans line by line,
// wide ones as whole rows) against a flat model, then the whole file read
// afresh; also across a close and reopen.
TEST(DrasRandomAccess, ReadsAndWritesAgainstAModel) {
  for (int bits : {24, 32})
    for (int want : {3, 4}) {
      SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(want) + " bytes");
      const int w = 41, h = 13;
      std::vector<uint8_t> src = Noise((size_t)w * h * 4, (uint32_t)bits);
      if (bits == 24)
        for (size_t i = 3; i < src.size(); i += 4) src[i] = 0;
      MemoryFile m;
      m.bytes = EncodeDras(w, h, bits, 4, src);
      LinePlanarFile f;
      DrasInfo info;
      ASSERT_EQ(DrasOpenRead(&f, &info, m.io(), want), ZE_OK);
      // The model by image row (row 0 the bottom row) at the delivered size.
      std::vector<uint8_t> model((size_t)w * h * want);
      std::vector<uint8_t> file4 = Convert(src, 4, want);
      for (int row = 0; row < h; row++)
        memcpy(&model[(size_t)row * w * want], &file4[(size_t)(h - 1 - row) * w * want], (size_t)w * want);
      uint32_t seed = 7;
      auto next = [&] { return seed = seed * 1664525 + 1013904223, seed >> 9; };
      for (int step = 0; step < 400; step++) {
        const int row = (int)(next() % h);
        int a = (int)(next() % w), b = (int)(next() % w);
        if (a > b) std::swap(a, b);
        if (step % 5 == 0) a = 0, b = w - 1;  // whole rows too
        std::vector<uint8_t> span((size_t)(b - a + 1) * want);
        uint8_t *at = &model[((size_t)row * w + a) * want];
        if (next() % 3 == 0) {
          for (auto &v : span) v = (uint8_t)next();
          if (bits == 24 && want == 4)
            for (size_t i = 3; i < span.size(); i += 4) span[i] = 0;
          ASSERT_EQ(LinePlanarWriteRows(&f, span.data(), a, b, row), ZE_OK);
          memcpy(at, span.data(), span.size());
        } else {
          ASSERT_EQ(LinePlanarReadRows(&f, span.data(), a, b, row), ZE_OK);
          ASSERT_TRUE(std::equal(span.begin(), span.end(), at))
              << "step " << step << " row " << row << " " << a << ".." << b;
        }
        if (step == 200) {
          // Close and reopen in the middle: what was gathered is written first.
          ASSERT_EQ(LinePlanarWriteRows(&f, nullptr, 0, 0, 0), ZE_OK);
          LinePlanarClose(&f);
          ASSERT_EQ(LinePlanarAttach(&f, m.io()), ZE_OK);
        }
      }
      ASSERT_EQ(LinePlanarWriteRows(&f, nullptr, 0, 0, 0), ZE_OK);
      Decoded d = DecodeDras(m.bytes, want);
      ASSERT_EQ(d.code, ZE_OK);
      for (int row = 0; row < h; row++)
        ASSERT_TRUE(std::equal(&model[(size_t)row * w * want], &model[(size_t)(row + 1) * w * want],
                               &d.pixels[(size_t)(h - 1 - row) * w * want]))
            << row;
      std::vector<uint8_t> span(4);
      EXPECT_EQ(LinePlanarReadRows(&f, span.data(), 0, w, 0), ZE_UNSUPPORTED);
      EXPECT_EQ(LinePlanarWriteRows(&f, span.data(), 0, 0, h), ZE_UNSUPPORTED);
    }
}
