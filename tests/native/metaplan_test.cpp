// Metafile import's arithmetic: the placeable header (refusing short files
// and 0 units per inch), target sizes in percent and by the aspect rule, the
// strips of an anti-aliased rendering and the 4 x 4 mean, each against plain
// formulas; a placeable file's size in pixels and which Windows metafiles
// hold records that can be played.
#include "formats/metafiles/metaplan.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<uint8_t> Header(int l, int t, int r, int b, int units) {
  std::vector<uint8_t> h = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0};
  for (int v : {l, t, r, b, units}) h.push_back((uint8_t)(v & 255)), h.push_back((uint8_t)((v >> 8) & 255));
  h.insert(h.end(), {0, 0, 0, 0, 0, 0});
  return h;
}

TEST(Metaplan, PlaceableHeader) {
  PlaceableHeader h{};
  std::vector<uint8_t> b = Header(-10, 5, 300, 205, 1440);
  ASSERT_EQ(b.size(), kPlaceableHeaderSize);
  EXPECT_EQ(ParsePlaceableHeader(b.data(), b.size(), &h), 1);
  EXPECT_EQ(h.left, -10);
  EXPECT_EQ(h.right - h.left, 310);
  EXPECT_EQ(h.bottom - h.top, 200);
  EXPECT_EQ(h.unitsPerInch, 1440);
  // 0 units per inch would divide by zero; a file cut inside the header would
  // be read past its end.
  b = Header(0, 0, 100, 100, 0);
  EXPECT_EQ(ParsePlaceableHeader(b.data(), b.size(), &h), -1);
  b = Header(0, 0, 100, 100, 96);
  for (size_t n : {4, 10, 21}) EXPECT_EQ(ParsePlaceableHeader(b.data(), n, &h), -1) << n;
  EXPECT_EQ(ParsePlaceableHeader(b.data(), 3, &h), 0);
  b[0] = 1;
  EXPECT_EQ(ParsePlaceableHeader(b.data(), b.size(), &h), 0);
}

TEST(Metaplan, TargetSizes) {
  EXPECT_EQ(MetafileTargetPixels(-50, 301), 151);
  EXPECT_EQ(MetafileTargetPixels(-200, 301), 602);
  EXPECT_EQ(MetafileTargetPixels(77, 301), 77);
  struct Case {
    int w, h, nw, nh, a, ww, wh;
  } cases[] = {
      {0, 0, 301, 150, 100, 301, 150},    // both missing: natural
      {100, 0, 300, 150, 100, 100, 50},   // height from width
      {0, 75, 300, 150, 100, 150, 75},    // width from height
      {100, 0, 300, 150, 200, 100, 100},  // aspect 200 doubles the height
      {0, 100, 300, 150, 200, 100, 100}, {-50, 0, 301, 151, 100, 151, 76},
      {10, 10, 300, 150, 100, 10, 10},  // both given: as given
  };
  for (const Case &k : cases) {
    MetafileOptions o{};
    o.width = k.w, o.height = k.h, o.naturalWidth = k.nw, o.naturalHeight = k.nh, o.aspect = k.a;
    ASSERT_TRUE(ResolveMetafileTarget(&o));
    EXPECT_EQ(o.width, k.ww) << k.w << "x" << k.h;
    EXPECT_EQ(o.height, k.wh) << k.w << "x" << k.h;
  }
  // A natural size of 0 (empty frame, no placeable size) has nothing to scale
  // from: refused, never a division by zero.
  for (int nw : {0, 5})
    for (int nh : {0, 5}) {
      if (nw && nh) continue;
      MetafileOptions o{};
      o.width = 0, o.height = 10, o.naturalWidth = nw, o.naturalHeight = nh, o.aspect = 100;
      EXPECT_FALSE(ResolveMetafileTarget(&o));
      EXPECT_FALSE(KeepMetafileAspect(&o, false));
      EXPECT_FALSE(KeepMetafileAspect(&o, true));
    }
  MetafileOptions o{};
  o.naturalWidth = o.naturalHeight = 10, o.height = 5, o.aspect = 0;
  EXPECT_FALSE(KeepMetafileAspect(&o, false));
}

TEST(Metaplan, Strips) {
  struct Case {
    int64_t budget, rowBytes;
    int rows4, rows, count;
  } cases[] = {
      {4194304, 1200, 400, 400, 1},   // all in one
      {1200 * 10, 1200, 400, 8, 50},  // 10 rows, cut to 8
      {100, 1200, 400, 4, 100},       // below four rows: four rows
      {1200 * 13, 1200, 40, 12, 4},   // the last strip shorter (4 rows)
  };
  for (const Case &k : cases) {
    MetafileStrips s{};
    ASSERT_TRUE(PlanMetafileStrips(k.budget, k.rowBytes, k.rows4, &s));
    EXPECT_EQ(s.rows, k.rows) << k.budget;
    EXPECT_EQ(s.count, k.count) << k.budget;
  }
}

TEST(Metaplan, MeanOfSixteen) {
  const int w = 3, p = 3, stride = 4 * w * p + 2;
  std::vector<uint8_t> rows(4 * stride);
  for (int r = 0; r < 4; r++)
    for (int i = 0; i < 4 * w * p; i++) rows[r * stride + i] = (uint8_t)((r * 71 + i * 13) % 256);
  std::vector<uint8_t> out(w * p);
  // From the last row upward, as bottom-up memory is read.
  AverageMetafileRow(rows.data() + 3 * stride, -stride, w, p, out.data());
  for (int x = 0; x < w; x++)
    for (int c = 0; c < p; c++) {
      int sum = 0;
      for (int r = 0; r < 4; r++)
        for (int k = 0; k < 4; k++) sum += rows[r * stride + (x * 4 + k) * p + c];
      EXPECT_EQ(out[x * p + c], sum / 16) << x << "," << c;
    }
}

// A placeable file's box in inches at the screen's resolution, to the
// nearest pixel: at its own resolution the box itself.
TEST(Metaplan, PlaceablePixels) {
  struct Case {
    int w, h, units, dpiX, dpiY, wantW, wantH;
  } cases[] = {{600, 400, 96, 96, 96, 600, 400}, {2880, 1440, 1440, 96, 96, 192, 96},
               {200, 100, 1440, 96, 96, 13, 7},  {301, 3, 600, 120, 96, 60, 0},
               {-32768, 0, 1, 96, 96, 0, 0},     {32767, 32767, 1, 4000, 4000, 131068000, 131068000}};
  for (const Case &k : cases) {
    PlaceableHeader h{0, 0, k.w, k.h, k.units};
    int32_t w = -1, ht = -1;
    PlaceablePixels(h, k.dpiX, k.dpiY, &w, &ht);
    EXPECT_EQ(w, k.wantW) << k.w << " at " << k.units;
    EXPECT_EQ(ht, k.wantH) << k.h << " at " << k.units;
  }
}

// A Windows metafile: header, records and the end record.
std::vector<uint8_t> Wmf(const std::vector<std::vector<uint16_t>> &records, uint16_t type = 1,
                         uint16_t version = 0x300) {
  std::vector<uint8_t> b;
  auto put16 = [&](uint32_t v) { b.push_back((uint8_t)v), b.push_back((uint8_t)(v >> 8)); };
  for (uint32_t v : {(uint32_t)type, 9u, (uint32_t)version, 0u, 0u, 0u, 0u, 0u, 0u}) put16(v);
  for (const auto &r : records)
    for (uint16_t v : r) put16(v);
  return b;
}

TEST(Metaplan, WindowsMetafileRecords) {
  const std::vector<uint16_t> rect = {7, 0, 0x041B, 10, 20, 1, 2}, eof = {3, 0, 0};
  struct Case {
    const char *name;
    std::vector<uint8_t> bytes;
    bool playable;
  } cases[] = {
      {"whole", Wmf({rect, eof}), true},
      {"disk metafile of version 1", Wmf({rect, eof}, 2, 0x100), true},
      {"bytes after the end record",
       [&] {
         auto b = Wmf({eof});
         b.insert(b.end(), 9, 0xEE);
         return b;
       }(),
       true},
      {"no end record", Wmf({rect}), false},
      {"record of no length", Wmf({{0, 0, 0x041B}, eof}), false},
      {"record of two words", Wmf({{2, 0, 0x041B}, eof}), false},
      {"record past the end", Wmf({{0x4000, 0, 0x041B}, eof}), false},
      {"record past the end by one word", Wmf({{8, 0, 0x041B, 10, 20, 1, 2}}), false},
      {"record of 2^31 words", Wmf({{0, 0x8000, 0x041B}, eof}), false},
      {"end record cut",
       [&] {
         auto b = Wmf({rect, eof});
         b.resize(b.size() - 1);
         return b;
       }(),
       false},
      {"type 3", Wmf({eof}, 3), false},
      {"version 0x200", Wmf({eof}, 1, 0x200), false},
      {"header only", Wmf({}), false},
      {"shorter than the header", std::vector<uint8_t>(17, 0), false},
  };
  for (const Case &k : cases) EXPECT_EQ(WindowsMetafilePlayable(k.bytes.data(), k.bytes.size()), k.playable) << k.name;
  EXPECT_FALSE(WindowsMetafilePlayable(nullptr, 0));
}

}  // namespace
