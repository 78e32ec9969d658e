// Thumbnails: the size a picture gets in a box by the aspects, the sampled
// pixels against a plain reference of the stepping rule, rows delivered from
// the last up, stopping halfway; the catalog file's bytes, its reader against
// hostile tables, the currency rule and where a catalog lives.
#include "queue/thumbnails/thumbsample.h"
#include "queue/thumbnails/catalogfile.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- Sampling

struct PlanCase {
  int W, H, boxW, boxH, ai, as, w, h;
};

TEST(ThumbnailPlan, SizesByTheAspects) {
  // Worked by hand from the rule: w = min(box, W); h = Ai w H / (As W) to the
  // nearest; a height over the box is bounded (by H when the box is higher
  // than the picture) and w follows; every side at least one pixel.
  const PlanCase cases[] = {
      {1, 1, 80, 60, 100, 100, 1, 1},          // one pixel
      {1, 500, 80, 60, 100, 100, 1, 60},       // a column: width rounds to 0, kept at 1
      {500, 1, 80, 60, 100, 100, 80, 1},       // a row: height rounds to 0, kept at 1
      {20000, 10, 80, 60, 100, 100, 80, 1},    // very wide
      {40, 30, 80, 60, 100, 100, 40, 30},      // smaller than the box keeps its width
      {40, 30, 80, 60, 200, 100, 40, 60},      // ... its height follows the aspects
      {200, 100, 80, 60, 100, 100, 80, 40},    // equal aspects keep the proportions
      {200, 100, 80, 60, 200, 100, 60, 60},    // tall pixels: bounded by the box's height
      {200, 100, 80, 60, 0, 0, 80, 40},        // aspect 0 reads as 100
      {100, 10, 80, 60, 1000, 100, 10, 10},    // bounded, box higher than the picture: h = H
      {3000, 2000, 94, 72, 100, 100, 94, 63},  // the preview box
      {2000, 3000, 94, 72, 100, 100, 48, 72}, {32767, 1 << 24, 80, 60, 32767, 50, 1, 60},  // products beyond 32 bits
  };
  for (const PlanCase &c : cases) {
    ThumbnailPlan p{};
    ASSERT_TRUE(PlanThumbnail(c.W, c.H, c.boxW, c.boxH, c.ai, c.as, &p)) << c.W << "x" << c.H;
    EXPECT_EQ(p.width, c.w) << c.W << "x" << c.H << " aspect " << c.ai;
    EXPECT_EQ(p.height, c.h) << c.W << "x" << c.H << " aspect " << c.ai;
  }
  ThumbnailPlan p{};
  EXPECT_FALSE(PlanThumbnail(0, 5, 80, 60, 100, 100, &p));
  EXPECT_FALSE(PlanThumbnail(5, 5, 0, 60, 100, 100, &p));
}

// The source index of every output position of one axis, by the rule as the
// text gives it: the larger term over the smaller gives a step and a 1/256
// fraction; an accumulator that starts at the fraction carries whole steps.
std::vector<int64_t> AxisIndexes(int64_t target, int64_t source, int64_t sourceCount, int outCount) {
  const bool shrink = target < source;
  const int64_t num = shrink ? source : target, den = shrink ? target : source;
  const int64_t step = num / den, frac = ((num % den) * 256 + den / 2) / den;
  int64_t acc = frac;
  auto run = [&] {
    int64_t n = step - 1;
    if (acc >= 256) acc -= 256, n = step;
    acc += frac;
    return n;
  };
  std::vector<int64_t> at;
  int64_t s = 0;
  while ((int)at.size() < outCount) {
    if (shrink) {
      at.push_back(s);
      s = std::min(s + 1 + run(), sourceCount - 1);
    } else {
      at.push_back(s);
      for (int64_t n = run(); n > 0 && (int)at.size() < outCount; n--) at.push_back(s);
      s = std::min(s + 1, sourceCount - 1);
    }
  }
  return at;
}

uint32_t Pixel(int64_t x, int64_t y) { return (uint32_t)((y & 0xFFF) << 12 | (x & 0xFFF)); }

struct Source {
  int64_t W, H;
  std::vector<int64_t> asked;
  int stopAfter = -1;  // rows read before the stop request
  static int Read(void *ctx, int64_t index, uint32_t *row) {
    Source *s = (Source *)ctx;
    s->asked.push_back(index);
    for (int64_t x = 0; x < s->W; x++) row[x] = Pixel(x, index);
    return 0;
  }
  static int Stop(void *ctx) {
    Source *s = (Source *)ctx;
    return s->stopAfter >= 0 && (int)s->asked.size() >= s->stopAfter;
  }
};

struct SampleCase {
  int W, H, boxW, boxH, ai;
  bool bottomUp;
};

TEST(ThumbnailSample, EveryPixelIsTheReferencesNearestSource) {
  const SampleCase cases[] = {
      {1, 1, 80, 60, 100, false},      {1, 37, 80, 60, 100, false},    {53, 1, 80, 60, 100, false},
      {20000, 10, 80, 60, 100, false}, {13, 7, 80, 60, 100, false},    {13, 7, 80, 60, 200, false},
      {200, 100, 80, 60, 200, false},  {301, 199, 94, 72, 100, false}, {301, 199, 94, 72, 100, true},
      {7, 300, 80, 60, 100, true},     {3, 2, 80, 60, 100, false},     {640, 480, 80, 60, 0, false},
  };
  for (const SampleCase &c : cases) {
    ThumbnailPlan plan{};
    ASSERT_TRUE(PlanThumbnail(c.W, c.H, c.boxW, c.boxH, c.ai, 100, &plan));
    Source src{c.W, c.H, {}};
    ThumbnailRows rows{&src, Source::Read, nullptr, nullptr, nullptr};
    std::vector<uint32_t> row(c.W), out((size_t)plan.width * plan.height, 0xDEADBEEF);
    ASSERT_EQ(SampleThumbnail(plan, c.W, c.H, c.bottomUp, rows, row.data(), out.data()), 0);
    const auto xs = AxisIndexes(plan.hTarget, plan.hSource, c.W, plan.width);
    const auto ys = AxisIndexes(plan.vTarget, plan.vSource, c.H, plan.height);
    for (int y = 0; y < plan.height; y++)
      for (int x = 0; x < plan.width; x++) {
        // From the last row up, both the output and the source count from their ends.
        const int oy = c.bottomUp ? plan.height - 1 - y : y;
        const int64_t sy = c.bottomUp ? c.H - 1 - ys[y] : ys[y];
        ASSERT_EQ(out[(size_t)oy * plan.width + x], Pixel(xs[x], sy)) << c.W << "x" << c.H << " at " << x << "," << oy;
      }
  }
}

TEST(ThumbnailSample, HandWorkedSteps) {
  // 4 to 2 takes sources 0 and 2; 2 to 3 repeats the second; equal is 1:1.
  EXPECT_EQ(AxisIndexes(2, 4, 4, 2), (std::vector<int64_t>{0, 2}));
  EXPECT_EQ(AxisIndexes(3, 2, 2, 3), (std::vector<int64_t>{0, 1, 1}));
  const uint32_t src[4] = {10, 11, 12, 13};
  uint32_t out[3] = {};
  SampleThumbnailRow(src, 4, out, 2, MakeThumbnailAxis(2, 4));
  EXPECT_EQ(out[0], 10u);
  EXPECT_EQ(out[1], 12u);
  SampleThumbnailRow(src, 2, out, 3, MakeThumbnailAxis(3, 2));
  EXPECT_EQ(out[0], 10u);
  EXPECT_EQ(out[1], 11u);
  EXPECT_EQ(out[2], 11u);
}

TEST(ThumbnailSample, StopHalfwayKeepsTheRowsDone) {
  ThumbnailPlan plan{};
  ASSERT_TRUE(PlanThumbnail(40, 40, 40, 40, 100, 100, &plan));
  Source src{40, 40, {}};
  src.stopAfter = 20;
  ThumbnailRows rows{&src, Source::Read, nullptr, Source::Stop, nullptr};
  std::vector<uint32_t> row(40), out(40 * 40, 0xDEADBEEF);
  EXPECT_EQ(SampleThumbnail(plan, 40, 40, false, rows, row.data(), out.data()), -1);
  EXPECT_EQ(src.asked.size(), 20u);
  EXPECT_EQ(out[19 * 40 + 5], Pixel(5, 19));
  EXPECT_EQ(out[20 * 40 + 5], 0xDEADBEEFu);
}

TEST(ThumbnailSample, RowsWidenedMirroredAndFromCMYK) {
  // Grey, 3 and 4 bytes widen to blue, green, red, 0; mirrored rows reverse.
  std::vector<uint8_t> grey = {7, 9, 0, 0, 0, 0, 0, 0};
  WidenThumbnailRow(grey.data(), 2, 1, false, nullptr, true);
  EXPECT_EQ(grey, (std::vector<uint8_t>{9, 9, 9, 0, 7, 7, 7, 0}));
  std::vector<uint8_t> bgr = {1, 2, 3, 4, 5, 6, 0, 0};
  WidenThumbnailRow(bgr.data(), 2, 3, false, nullptr, false);
  EXPECT_EQ(bgr, (std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 0}));
  // CMYK without tables: each channel is 255 - max(ink, black).
  std::vector<uint8_t> cmyk = {10, 20, 30, 5, 99};  // yellow, magenta, cyan, black, extra
  WidenThumbnailRow(cmyk.data(), 1, 5, true, nullptr, false);
  EXPECT_EQ(cmyk[0], 245);
  EXPECT_EQ(cmyk[1], 235);
  EXPECT_EQ(cmyk[2], 225);
  EXPECT_EQ(cmyk[3], 0);
}

// ---- The catalog file

void Put32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; i++) b[at + i] = (uint8_t)(v >> (8 * i));
}
uint32_t Get32(const std::vector<uint8_t> &b, size_t at) {
  return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

struct Items {
  std::vector<std::string> names;
  std::vector<std::vector<uint32_t>> pixels;  // empty: none
  std::vector<int> w, h;
  static void Item(void *ctx, int i, CatalogWriteItem *out) {
    Items *s = (Items *)ctx;
    out->name = s->names[i].c_str();
    out->writeTime = 0x01D0000000000000ull + (uint64_t)i;
    out->width = s->w[i], out->height = s->h[i];
    out->pixels = s->pixels[i].empty() ? nullptr : s->pixels[i].data();
  }
};

TEST(CatalogFile, WrittenBytesFollowTheLayoutAndReadBack) {
  Items items;
  items.names = {"a.tga", "b.bmp", "c.pcx"};
  items.pixels = {{0x00112233, 0x00445566, 0x00778899, 0x00AABBCC, 0x00DDEEFF, 0x00010203}, {}, {0x00FF0000}};
  items.w = {3, 0, 1}, items.h = {2, 0, 1};
  MemoryFile m;
  ASSERT_EQ(WriteCatalogFile(m.io(), CatalogWriteSource{&items, 3, Items::Item, nullptr}), ZE_OK);
  const std::vector<uint8_t> &b = m.bytes;
  ASSERT_GE(b.size(), 44u + 180u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "CNTZ");
  const uint32_t head[11] = {0, 44, 100, 60, 0, 3, 0, 3, 0, 44 + 180, 0};
  for (int i = 1; i < 11; i++) EXPECT_EQ(Get32(b, i * 4), head[i]) << "header word " << i;
  // The first record's data follows the table: name, zero, pixels at 24 bits.
  EXPECT_EQ(Get32(b, 44), 224u);
  EXPECT_EQ(std::string((const char *)&b[224]), "a.tga");
  EXPECT_EQ(Get32(b, 44 + 8), 0u);
  EXPECT_EQ(Get32(b, 44 + 12), 0x01D00000u);
  EXPECT_EQ(Get32(b, 44 + 16), 3u);
  EXPECT_EQ(Get32(b, 44 + 20), 2u);
  EXPECT_EQ(Get32(b, 44 + 32), 24u);
  EXPECT_EQ(Get32(b, 44 + 36), 230u);
  EXPECT_EQ(b[230], 0x33);
  EXPECT_EQ(b[231], 0x22);
  EXPECT_EQ(b[232], 0x11);
  // A record without thumbnail is all zeros.
  for (int i = 0; i < 60; i++) EXPECT_EQ(b[44 + 60 + i], 0) << i;
  EXPECT_EQ(Get32(b, 44 + 120), 230u + 18u);
  EXPECT_EQ(b.size(), 230u + 18u + 6u + 3u);

  CatalogHeader h{};
  std::vector<CatalogFileRecord> recs;
  m.pos = 0;
  ASSERT_EQ(ReadCatalogTable(m.io(), &h, &recs), ZE_OK);
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0].name, "a.tga");
  EXPECT_EQ(recs[1].name, "");
  EXPECT_EQ(recs[0].writeTime, 0x01D0000000000000ull);
  std::vector<uint32_t> px;
  ASSERT_TRUE(ReadCatalogPixels(m.io(), recs[0], &px));
  EXPECT_EQ(px, items.pixels[0]);
  EXPECT_FALSE(ReadCatalogPixels(m.io(), recs[1], &px));
  ASSERT_TRUE(ReadCatalogPixels(m.io(), recs[2], &px));
  EXPECT_EQ(px, items.pixels[2]);
}

// A catalog of one record naming "x" with a 2 x 1 thumbnail, to be damaged.
std::vector<uint8_t> OneRecord() {
  std::vector<uint8_t> b(44 + 60 + 2 + 6, 0);
  std::memcpy(b.data(), "CNTZ", 4);
  Put32(b, 4, 44), Put32(b, 8, 100), Put32(b, 12, 60), Put32(b, 20, 1), Put32(b, 28, 1), Put32(b, 36, 104);
  Put32(b, 44, 104), Put32(b, 44 + 16, 2), Put32(b, 44 + 20, 1), Put32(b, 44 + 32, 24), Put32(b, 44 + 36, 106);
  b[104] = 'x';
  return b;
}

TEST(CatalogFile, HostileTablesAreRefusedOrCut) {
  struct Damage {
    const char *what;
    size_t at;
    uint32_t value;
    int table;    // ZE_OK or ZE_UNSUPPORTED
    bool pixels;  // the record's pixels read
  };
  const Damage cases[] = {
      {"as written", 0, 0, ZE_OK, true},
      {"wrong magic", 0, 0x5A544E44, ZE_UNSUPPORTED, false},
      {"header size 4", 4, 4, ZE_UNSUPPORTED, false},
      {"header size 43", 4, 43, ZE_UNSUPPORTED, false},
      {"record size 59", 12, 59, ZE_UNSUPPORTED, false},
      {"count 0", 28, 0, ZE_UNSUPPORTED, false},
      {"huge count", 28, 0xFFFFFFFF, ZE_OK, true},
      {"name past the end", 44, 5000, ZE_UNSUPPORTED, false},
      {"0 bits", 44 + 32, 0, ZE_OK, false},
      {"8 bits", 44 + 32, 8, ZE_OK, false},
      {"32 bits", 44 + 32, 32, ZE_OK, false},
      {"64 bits", 44 + 32, 64, ZE_OK, false},
      {"wrapping width", 44 + 16, 0x40000001, ZE_OK, false},
      {"negative height", 44 + 20, 0xFFFFFFFF, ZE_OK, false},
      {"pixels past the end", 44 + 36, 108, ZE_OK, false},
      {"pixels far past", 44 + 36, 0xFFFFFFF0, ZE_OK, false},
  };
  for (const Damage &d : cases) {
    std::vector<uint8_t> b = OneRecord();
    if (d.at || d.value) Put32(b, d.at, d.value);
    MemoryFile m;
    m.bytes = b;
    std::vector<CatalogFileRecord> recs;
    ASSERT_EQ(ReadCatalogTable(m.io(), nullptr, &recs), d.table) << d.what;
    if (d.table != ZE_OK) continue;
    ASSERT_EQ(recs.size(), 1u) << d.what;
    std::vector<uint32_t> px;
    EXPECT_EQ(ReadCatalogPixels(m.io(), recs[0], &px), d.pixels) << d.what;
  }
  // Short files are no catalog.
  for (size_t n : {0, 3, 4, 43, 103}) {
    const std::vector<uint8_t> whole = OneRecord();
    MemoryFile m;
    m.bytes.assign(whole.begin(), whole.begin() + n);
    std::vector<CatalogFileRecord> recs;
    EXPECT_EQ(ReadCatalogTable(m.io(), nullptr, &recs), ZE_UNSUPPORTED) << n;
  }
}

TEST(CatalogFile, ANameFillingTheFieldIsEnded) {
  std::vector<uint8_t> b = OneRecord();
  b.resize(104);
  b.insert(b.end(), 300, 'n');  // no terminator anywhere
  MemoryFile m;
  m.bytes = b;
  std::vector<CatalogFileRecord> recs;
  ASSERT_EQ(ReadCatalogTable(m.io(), nullptr, &recs), ZE_OK);
  EXPECT_EQ(recs[0].name, std::string(259, 'n'));
}

// ---- Currency and place

TEST(CatalogFile, StoredTimeIsCurrentWithinTheMinute) {
  const CalendarStamp stored{2026, 12, 16, 10, 30, 20};
  struct {
    CalendarStamp file;
    bool current;
  } cases[] = {
      {{2026, 12, 16, 10, 30, 20}, true},  {{2026, 12, 16, 10, 30, 23}, true},  {{2026, 12, 16, 10, 30, 25}, true},
      {{2026, 12, 16, 10, 30, 26}, false}, {{2026, 12, 16, 10, 30, 14}, false}, {{2026, 12, 16, 10, 31, 20}, false},
      {{2026, 12, 16, 11, 30, 20}, false}, {{2026, 12, 17, 10, 30, 20}, false}, {{2025, 12, 16, 10, 30, 20}, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(IsStampCurrent(stored, c.file), c.current) << c.file.minute << ":" << c.file.second;
}

struct Drive {
  bool cdrom = false, ownNewer = false;
  std::vector<std::string> made;
  static bool Mirrored(void *ctx, const std::string &root, const std::string &) {
    return ((Drive *)ctx)->cdrom && root == "E:\\";
  }
  static std::string Label(void *, const std::string &) { return "PHOTOS"; }
  static bool Newer(void *ctx, const std::string &, const std::string &) { return ((Drive *)ctx)->ownNewer; }
  static void Make(void *ctx, const std::string &p) { ((Drive *)ctx)->made.push_back(p); }
  CatalogPlaceHost host() { return {this, Mirrored, Label, Newer, Make}; }
};

TEST(CatalogFile, CdromFoldersAreMirroredUnderTheCatalogFolder) {
  EXPECT_EQ(AppendBackslash("C:\\a"), "C:\\a\\");
  EXPECT_EQ(AppendBackslash("C:\\"), "C:\\");
  EXPECT_EQ(AppendBackslash("a"), "a");
  Drive fixed;
  EXPECT_EQ(CatalogFolderFor("C:\\pics", "C:\\Z\\TNCATLOG\\", true, true, fixed.host()), "C:\\pics\\");
  EXPECT_TRUE(fixed.made.empty());
  Drive cd;
  cd.cdrom = true;
  EXPECT_EQ(CatalogFolderFor("E:\\A\\B", "C:\\Z\\TNCATLOG\\", true, true, cd.host()),
            "C:\\Z\\TNCATLOG\\PHOTOS\\A\\B\\");
  EXPECT_EQ(cd.made, (std::vector<std::string>{"C:\\Z\\TNCATLOG\\", "C:\\Z\\TNCATLOG\\PHOTOS",
                                               "C:\\Z\\TNCATLOG\\PHOTOS\\A", "C:\\Z\\TNCATLOG\\PHOTOS\\A\\B"}));
  // Reading: the mirror, unless the CD's own catalog is not older.
  cd.made.clear();
  EXPECT_EQ(CatalogFolderFor("E:\\A\\B\\", "C:\\Z\\TNCATLOG", false, false, cd.host()),
            "C:\\Z\\TNCATLOG\\PHOTOS\\A\\B\\");
  EXPECT_TRUE(cd.made.empty());
  cd.ownNewer = true;
  EXPECT_EQ(CatalogFolderFor("E:\\A\\B", "C:\\Z\\TNCATLOG", false, false, cd.host()), "E:\\A\\B\\");
  EXPECT_EQ(CatalogFolderFor("E:\\A\\B", "C:\\Z\\TNCATLOG", true, false, cd.host()), "C:\\Z\\TNCATLOG\\PHOTOS\\A\\B\\");
  // The root of the CD keeps its backslash.
  EXPECT_EQ(CatalogFolderFor("E:\\", "C:\\T\\", true, false, cd.host()), "C:\\T\\PHOTOS\\");
}

}  // namespace
