// Custom brush set files: a set written by a Python writer from the file's
// layout reads as the writer meant it and saves back byte for byte; the
// set's slot rules; files that are not brush files leave the set as it was;
// the older Targa form, plain, run-length and colour-mapped, made by
// netpbm.
#include "paint/brushes/brushfile.h"
#include "tests/native/pnm_util.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

std::unique_ptr<CustomBrushSet> NewSet() { return std::make_unique<CustomBrushSet>(); }

int Read(const std::vector<uint8_t> &bytes, CustomBrushSet *set, bool append = false) {
  MemoryFile f;
  f.bytes = bytes;
  return ReadBrushFile(f.io(), set, append);
}

std::vector<uint8_t> Write(const CustomBrushSet &set) {
  MemoryFile f;
  EXPECT_EQ(WriteBrushFile(f.io(), set), ZE_OK);
  return f.bytes;
}

// A brush of w x h whose pixels all hold tag.
void Fill(CustomBrush *b, int id, int w, int h, uint8_t tag) {
  memset(b->words, 0, sizeof b->words);
  b->words[BW_ID] = id, b->words[BW_MODE] = 2832, b->words[BW_WIDTH] = w, b->words[BW_HEIGHT] = h;
  b->words[BW_BITS] = 32, b->words[BW_ROWBYTES] = 4 * w, b->words[BW_PIXELBYTES] = 4, b->words[BW_PLANE] = 31001;
  b->bitmap.assign((size_t)w * h * 4, tag);
}

// The file of brushes of the given tags, each 2 x 3.
std::vector<uint8_t> FileOf(std::initializer_list<uint8_t> tags) {
  auto set = NewSet();
  int i = 0;
  for (uint8_t t : tags) Fill(&set->slot[i], 2721 + i, 2, 3, t), i++;
  return Write(*set);
}

void PutWord(std::vector<uint8_t> *b, size_t at, int32_t v) {
  for (int i = 0; i < 4; i++) (*b)[at + i] = (uint8_t)((uint32_t)v >> (8 * i));
}

std::string Tags(const CustomBrushSet &set) {
  std::string s;
  for (const CustomBrush &b : set.slot) s += b.used() ? (char)b.bitmap[0] : '.';
  return s;
}

}  // namespace

TEST(BrushFile, APythonWrittenSetReadsAsWrittenAndSavesBackByteForByte) {
  ASSERT_TRUE(HaveTools({"python3"}));
  TempFolder dir("brushfile");
  const std::string path = dir.path("set.bru");
  ASSERT_EQ(RunCommand("python3 " ZADIRI_SOURCE_ROOT "/tests/tools/brushfile.py " + path), 0);
  std::vector<uint8_t> file;
  ASSERT_TRUE(ReadFileBytes(path, &file));
  auto set = NewSet();
  ASSERT_EQ(Read(file, set.get()), ZE_OK);
  const int kinds[][4] = {{2831, 31001, 40, 10}, {2832, 31003, 10, 40}, {2833, 31001, 10, 40}, {2834, 31003, 40, 10}};
  for (int k = 0; k < 4; k++) {
    const CustomBrush &b = set->slot[k];
    const int w = kinds[k][2], h = kinds[k][3];
    ASSERT_TRUE(b.used()) << k;
    EXPECT_EQ(b.words[BW_ID], 2721 + k);
    EXPECT_EQ(b.words[BW_MODE], kinds[k][0]);
    EXPECT_EQ(b.words[BW_PLANE], kinds[k][1]);
    EXPECT_EQ(b.words[BW_WIDTH], w);
    EXPECT_EQ(b.words[BW_HEIGHT], h);
    EXPECT_EQ(b.words[2], 100 + k);
    EXPECT_EQ(b.words[15], 500 + k);
    EXPECT_EQ(b.words[BW_STROKEW], w + k);
    ASSERT_EQ(b.bitmap.size(), (size_t)w * h * 4);
    int bad = 0;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const uint8_t *p = &b.bitmap[((size_t)y * w + x) * 4];
        const uint8_t want[4] = {(uint8_t)(x * 7 + y * 3 + k), (uint8_t)(x * y + 11 * k), (uint8_t)(255 - x * 5 - k),
                                 (uint8_t)(y * 13 + x)};
        bad += memcmp(p, want, 4) != 0;
      }
    EXPECT_EQ(bad, 0) << k;
  }
  EXPECT_EQ(Tags(*set).substr(4), std::string(96, '.'));
  // Saved, and saved again, the set is the file it came from.
  EXPECT_EQ(Write(*set), file);
  EXPECT_EQ(Write(*set), file);
}

TEST(BrushFile, SlotsFillInOrderAndAppendingFillsTheFreeOnes) {
  // An empty set saves as 12 bytes with a count of 0, which empties a set.
  auto empty = NewSet(), set = NewSet();
  const std::vector<uint8_t> none = Write(*empty);
  ASSERT_EQ(none.size(), 12u);
  EXPECT_EQ(none[8] | none[9] | none[10] | none[11], 0);
  ASSERT_EQ(Read(FileOf({'a'}), set.get()), ZE_OK);
  ASSERT_EQ(Read(none, set.get()), ZE_OK);
  EXPECT_EQ(Tags(*set), std::string(100, '.'));
  // Slots 0 and 5 save as two records and load into slots 0 and 1.
  Fill(&set->slot[0], 2721, 2, 2, 'x');
  Fill(&set->slot[5], 2726, 3, 1, 'y');
  const std::vector<uint8_t> two = Write(*set);
  EXPECT_EQ(two.size(), 12u + 2 * 64 + 16 + 12);
  auto back = NewSet();
  ASSERT_EQ(Read(two, back.get()), ZE_OK);
  EXPECT_EQ(Tags(*back).substr(0, 7), "xy.....");
  // Appending three brushes to slots 0-97 fills 98 and 99 and drops the third.
  auto full = NewSet();
  for (int i = 0; i < 98; i++) Fill(&full->slot[i], 2721 + i, 1, 1, 'o');
  ASSERT_EQ(Read(FileOf({'a', 'b', 'c'}), full.get(), true), ZE_OK);
  EXPECT_EQ(Tags(*full), std::string(98, 'o') + "ab");
  // A full set takes no more and stays as it was.
  EXPECT_EQ(Read(FileOf({'d'}), full.get(), true), BRU_NOSLOTS);
  EXPECT_EQ(Tags(*full), std::string(98, 'o') + "ab");
  // Appending into gaps: the free slots in order.
  auto gaps = NewSet();
  Fill(&gaps->slot[1], 2722, 1, 1, 'o');
  ASSERT_EQ(Read(FileOf({'a', 'b'}), gaps.get(), true), ZE_OK);
  EXPECT_EQ(Tags(*gaps).substr(0, 4), "aob.");
  // The fourth byte is not looked at.
  std::vector<uint8_t> other = FileOf({'q'});
  other[3] = 'Z';
  ASSERT_EQ(Read(other, set.get()), ZE_OK);
  EXPECT_EQ(Tags(*set).substr(0, 2), "q.");
  // A count of 100 over fewer records ends quietly at the last one.
  std::vector<uint8_t> hundred = FileOf({'m', 'n'});
  PutWord(&hundred, 8, 100);
  ASSERT_EQ(Read(hundred, set.get()), ZE_OK);
  EXPECT_EQ(Tags(*set).substr(0, 3), "mn.");
}

// A memory file that remembers the largest read asked of it.
struct WatchedFile {
  MemoryFile file;
  CodecIO inner;
  size_t largestRead = 0;
  static WatchedFile *Of(void *ctx) { return (WatchedFile *)ctx; }
  CodecIO io() {
    inner = file.io();
    CodecIO io = inner;
    io.ctx = this;
    io.read = [](void *ctx, void *buf, size_t n) {
      Of(ctx)->largestRead = std::max(Of(ctx)->largestRead, n);
      return Of(ctx)->inner.read(Of(ctx)->inner.ctx, buf, n);
    };
    io.seek = [](void *ctx, int64_t pos) { return Of(ctx)->inner.seek(Of(ctx)->inner.ctx, pos); };
    io.tell = [](void *ctx) { return Of(ctx)->inner.tell(Of(ctx)->inner.ctx); };
    io.size = [](void *ctx) { return Of(ctx)->inner.size(Of(ctx)->inner.ctx); };
    return io;
  }
};

// A file that is not a whole brush file is refused and the set stays as it
// was, whatever was read before the fault.
TEST(BrushFile, FilesThatAreNotBrushFilesLeaveTheSetAsItWas) {
  const std::vector<uint8_t> good = FileOf({'a', 'b'});
  struct Case {
    const char *what;
    size_t at;  // word to change (offset into the file); SIZE_MAX: cut the file to `value` bytes
    int32_t value;
    int result;
  };
  const size_t second = 12 + 64 + 2 * 3 * 4;  // the second record
  const Case cases[] = {
      {"another version", 4, 0x30303630, BRU_INVALID},
      {"a negative count", 8, -1, BRU_INVALID},
      {"width 0", 12 + 4 * BW_WIDTH, 0, BRU_INVALID},
      {"negative height", 12 + 4 * BW_HEIGHT, -3, BRU_INVALID},
      {"3 bytes a pixel", 12 + 4 * BW_PIXELBYTES, 3, BRU_INVALID},
      {"row bytes not 4 x width", 12 + 4 * BW_ROWBYTES, 12, BRU_INVALID},
      {"row bytes that wrap", 12 + 4 * BW_ROWBYTES, (int32_t)0x80000008, BRU_INVALID},
      {"too big", 12 + 4 * BW_HEIGHT, 1 << 30, BRU_INVALID},
      {"a bad second record", second + 4 * BW_WIDTH, -1, BRU_INVALID},
      {"header cut short", SIZE_MAX, 10, ZE_EOF},
      {"not a brush file at all", SIZE_MAX, 2, BRU_INVALID},
      {"the first record cut short", SIZE_MAX, 12 + 40, ZE_EOF},
      {"the second record cut short", SIZE_MAX, (int32_t)second + 63, ZE_EOF},
      {"the first bitmap cut short", SIZE_MAX, 12 + 64 + 23, ZE_EOF},
      {"the last bitmap cut short", SIZE_MAX, (int32_t)good.size() - 5, ZE_EOF},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> bytes = good;
    if (c.at == SIZE_MAX)
      bytes.resize((size_t)c.value);
    else
      PutWord(&bytes, c.at, c.value);
    auto set = NewSet();
    Fill(&set->slot[3], 2724, 1, 1, 'k');
    EXPECT_EQ(Read(bytes, set.get()), c.result) << c.what;
    EXPECT_EQ(Tags(*set), std::string(3, '.') + "k" + std::string(96, '.')) << c.what;
  }
  // A record claiming a bitmap of 4096 x 4096 pixels (64 MB) in a file of a
  // few bytes is refused before anything is read (or allocated) for it.
  WatchedFile big;
  big.file.bytes = good;
  PutWord(&big.file.bytes, 12 + 4 * BW_WIDTH, 4096);
  PutWord(&big.file.bytes, 12 + 4 * BW_HEIGHT, 4096);
  PutWord(&big.file.bytes, 12 + 4 * BW_ROWBYTES, 4 * 4096);
  auto set = NewSet();
  Fill(&set->slot[3], 2724, 1, 1, 'k');
  EXPECT_EQ(ReadBrushFile(big.io(), set.get(), false), ZE_EOF);
  EXPECT_LE(big.largestRead, good.size());
  EXPECT_EQ(Tags(*set), std::string(3, '.') + "k" + std::string(96, '.'));
}

TEST(BrushFile, OlderTargaFormsReadAsSquareBrushesTopFirst) {
  ASSERT_TRUE(HaveTools({"ppmtotga"}));
  TempFolder dir("brushtga");
  // Three 16 x 16 squares of grey, stacked: grey 20 + column + 2 x row, +70 a square.
  PnmImage grey, rgb;
  grey.width = rgb.width = 16, grey.height = rgb.height = 48, grey.channels = 1, rgb.channels = 3;
  for (int y = 0; y < 48; y++)
    for (int x = 0; x < 16; x++) {
      const uint8_t v = (uint8_t)(20 + 70 * (y / 16) + x + 2 * (y % 16));
      grey.pixels.push_back(v);
      rgb.pixels.insert(rgb.pixels.end(), 3, v);
    }
  const std::string pgm = dir.path("grey.pgm"), ppm = dir.path("grey.ppm");
  ASSERT_TRUE(WritePnm(pgm, grey));
  ASSERT_TRUE(WritePnm(ppm, rgb));
  // Grey, plain and run-length, and colour-mapped (8-bit indexes into a map
  // of 24-bit entries), plain and run-length, by netpbm.
  const struct {
    const char *name, *command;
  } forms[] = {{"plain", "ppmtotga -mono -norle grey.pgm > plain.tga"},
               {"runlength", "ppmtotga -mono grey.pgm > runlength.tga"},
               {"mapped", "ppmtotga -cmap -norle grey.ppm > mapped.tga"},
               {"mappedrunlength", "ppmtotga -cmap grey.ppm > mappedrunlength.tga"}};
  for (const auto &f : forms) {
    const std::string tga = dir.path(std::string(f.name) + ".tga");
    ASSERT_EQ(RunCommand("cd " + dir.dir + " && " + f.command + " 2>/dev/null"), 0) << f.name;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(tga, &bytes));
    auto set = NewSet();
    ASSERT_EQ(Read(bytes, set.get()), ZE_OK) << f.name;
    for (int k = 0; k < 3; k++) {
      const CustomBrush &b = set->slot[k];
      ASSERT_TRUE(b.used()) << f.name << k;
      EXPECT_EQ(b.words[BW_ID], 2721 + k);
      EXPECT_EQ(b.words[BW_MODE], 2833) << f.name;  // one byte a pixel: alpha only
      EXPECT_EQ(b.words[BW_WIDTH], 16);
      EXPECT_EQ(b.words[BW_HEIGHT], 16);
      int bad = 0;
      for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
          const uint8_t v = (uint8_t)(20 + 70 * k + x + 2 * y), *p = &b.bitmap[((size_t)y * 16 + x) * 4];
          bad += p[0] != v || p[1] != v || p[2] != v || p[3] != v;
        }
      EXPECT_EQ(bad, 0) << f.name << " square " << k;
    }
    EXPECT_FALSE(set->slot[3].used());
  }
  // A colour picture gives image-only brushes; a width of 0 is no picture.
  const std::string colour = dir.path("c.ppm"), tga = dir.path("c.tga");
  ASSERT_TRUE(WritePnm(colour, MakeTestImage(8, 16, 3, 0, 5)));
  ASSERT_EQ(RunCommand("ppmtotga -rgb -norle " + colour + " > " + tga + " 2>/dev/null"), 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadFileBytes(tga, &bytes));
  auto set = NewSet();
  ASSERT_EQ(Read(bytes, set.get()), ZE_OK);
  EXPECT_EQ(set->slot[0].words[BW_MODE], 2832);
  EXPECT_TRUE(set->slot[1].used());
  bytes[12] = bytes[13] = 0;  // width
  EXPECT_EQ(Read(bytes, set.get()), BRU_INVALID);
  EXPECT_TRUE(set->slot[1].used());
  // A header claiming 8593 x 41216 pixels (1.4 GB decoded) in a short file
  // is refused before anything is allocated for it.
  bytes[12] = 0x91, bytes[13] = 0x21, bytes[14] = 0x00, bytes[15] = 0xA1;
  EXPECT_EQ(Read(bytes, set.get()), BRU_INVALID);
  EXPECT_TRUE(set->slot[1].used());
}
