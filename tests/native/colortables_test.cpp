// CMYK tables and monitor calibration: known pixels, a bit-exact cross-check
// of the conversion against the formulas written out again here, the
// tables' shapes, and the files (round trips, hand-made bad ones).
#include "geometry/calibration/colortables.h"
#include "tests/native/pnm_util.h"
#include <gtest/gtest.h>
#include <cmath>
#include <fstream>
#include <memory>
#include <random>

namespace {

std::unique_ptr<CMYKTables> Defaults() {
  auto t = std::make_unique<CMYKTables>();
  DefaultCMYKTables(t.get());
  return t;
}

void WriteText(const std::string &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

// ---- the conversion's formulas, written out once more

// An overflowing ink (over 255, or below 0 going back) spills onto the
// smaller (larger) of the two others in proportion to their distance.
struct Inks {
  int y, m, c;
};

void SpillUp(int &over, int &a, int &b) {  // over > 255: the larger of a, b moves towards the smaller
  if (over <= 255) return;
  if (a > b)
    a = a + (b - a) * (over - 255) / (over - b);
  else
    b = b + (a - b) * (over - 255) / (over - a);
  over = 255;
}
void SpillDown(int &under, int &a, int &b) {  // under < 0
  if (under >= 0) return;
  if (a < b)
    a = a + (a - b) * under / (b - under);
  else
    b = b + (b - a) * under / (a - under);
  under = 0;
}

void ToRgb(const CMYKTables &t, const uint8_t *in, int bpp, uint8_t *out) {
  auto T = [&](int k, int i) { return (int)t.tables[k][i]; };
  int y = in[0], m = in[1], c = in[2];
  const int k = in[3], y0 = y, m0 = m, c0 = c;
  m += T(0, c0) + T(5, y0);
  SpillUp(m, c, y);
  y += T(1, c0) + T(2, m0);
  SpillUp(y, c, m);
  c += T(3, m0) + T(4, y0);
  SpillUp(c, y, m);
  const int b = T(7, k);
  for (int *v : {&c, &m, &y}) *v = *v + ((255 - *v) * b + 255) / 256;
  int v[3] = {c, m, y};
  int lo = std::min({c, m, y});
  int order[3] = {0, 1, 2};
  std::sort(order, order + 3, [&](int a, int b2) { return v[a] < v[b2]; });
  int most = order[2], mid = order[1];
  v[most] = std::max(0, v[most] - T(6, v[most] - lo));
  v[mid] = std::max(0, v[mid] - T(6, v[mid] - lo));
  c = T(8, v[0]), m = T(8, v[1]), y = T(8, v[2]);
  out[0] = (uint8_t)(255 - y), out[1] = (uint8_t)(255 - m), out[2] = (uint8_t)(255 - c);
  out[3] = bpp == 5 ? in[4] : 0;
}

void ToCmyk(const CMYKTables &t, const uint8_t *in, int bpp, int threshold, uint8_t *out) {
  auto T = [&](int k, int i) { return (int)t.tables[k][i]; };
  int y = 255 - in[0], m = 255 - in[1], c = 255 - in[2];
  const int k = std::min({y, m, c});
  int black = 0;
  if (k > threshold) y -= k, m -= k, c -= k, black = std::min(255, k + k * 25 / 100);
  const int y0 = y, m0 = m, c0 = c;
  m -= T(0, c0) + T(5, y0);
  SpillDown(m, c, y);
  y -= T(2, m0) + T(1, c0);
  SpillDown(y, c, m);
  c -= T(3, m0) + T(4, y0);
  SpillDown(c, y, m);
  out[0] = (uint8_t)y, out[1] = (uint8_t)m, out[2] = (uint8_t)c, out[3] = (uint8_t)black;
  if (bpp == 5) out[4] = in[3];
}

}  // namespace

TEST(CMYK, KnownPixels) {
  auto t = Defaults();
  uint8_t px[5] = {0, 0, 0, 0, 77};
  ConvertCMYKRow(*t, px, 1, 5, 1, 0);  // no ink is white paper, the extra byte kept
  EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}), (std::vector<int>{255, 255, 255, 77}));
  uint8_t white[5] = {255, 255, 255, 9, 0};
  ConvertCMYKRow(*t, white, 1, 5, 0, 0);
  EXPECT_EQ((std::vector<int>{white[0], white[1], white[2], white[3], white[4]}), (std::vector<int>{0, 0, 0, 0, 9}));
  for (int g : {0, 1, 50, 51, 100, 254}) {
    uint8_t grey[4] = {(uint8_t)g, (uint8_t)g, (uint8_t)g, 0};
    ConvertCMYKRow(*t, grey, 1, 4, 0, 0);
    const int k = 255 - g;
    EXPECT_EQ((std::vector<int>{grey[0], grey[1], grey[2], grey[3]}),
              (std::vector<int>{0, 0, 0, std::min(255, k + k * 25 / 100)}))
        << "grey " << g;
  }
  // Without hue errors and with the neutral black and gain, full cyan is cyan.
  t->settings[0] = t->settings[1] = t->settings[2] = t->settings[6] = 0;
  BuildCMYKTables(t.get());
  uint8_t cyan[4] = {0, 0, 255, 0};
  ConvertCMYKRow(*t, cyan, 1, 4, 1, 0);
  EXPECT_EQ((std::vector<int>{cyan[0], cyan[1], cyan[2]}), (std::vector<int>{255, 255, 0}));
}

TEST(CMYK, ConversionMatchesTheFormulasOnRandomPixels) {
  std::mt19937 rng(3);
  for (int round = 0; round < 6; round++) {
    auto t = Defaults();
    if (round) {
      for (int k = 0; k < 7; k++) t->settings[k] = (int)(rng() % 91);
      t->settings[7] = 1 + (int)(rng() % 500), t->settings[8] = 1 + (int)(rng() % 500);
      BuildCMYKTables(t.get());
    }
    if (round == 5)  // an edited balance table above its diagonal
      for (int i = 0; i < 256; i++) t->tables[6][i] = 255;
    for (int bpp : {4, 5}) {
      std::vector<uint8_t> row(1000 * 5), want(1000 * 5);
      for (auto &b : row) b = (uint8_t)rng();
      std::vector<uint8_t> work = row;
      ConvertCMYKRow(*t, work.data(), 1000, bpp, 1, 0);
      for (int i = 0; i < 1000; i++) {
        uint8_t out[4];
        ToRgb(*t, &row[(size_t)i * bpp], bpp, out);
        ASSERT_EQ(0, memcmp(out, &work[(size_t)i * 4], 4)) << "round " << round << " pixel " << i;
      }
      const int threshold = round == 2 ? 40 : 0;
      work = row;
      ConvertCMYKRow(*t, work.data(), 1000, bpp, 0, threshold);
      for (int i = 0; i < 1000; i++) {
        uint8_t out[5];
        ToCmyk(*t, &row[(size_t)i * 4], bpp, threshold, out);
        ASSERT_EQ(0, memcmp(out, &work[(size_t)i * bpp], (size_t)bpp)) << "round " << round << " pixel " << i;
      }
    }
  }
}

TEST(CMYK, PlainConversionUsesComplementsAndTheCommonInk) {
  uint8_t px[5] = {10, 200, 30, 100, 5};
  ConvertCMYKBufferPlain(px, 1, 5, 1);
  EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}), (std::vector<int>{155, 55, 155, 5}));
  uint8_t rgb[5] = {255, 55, 155, 7, 0};
  ConvertCMYKBufferPlain(rgb, 1, 5, 0);
  EXPECT_EQ((std::vector<int>{rgb[0], rgb[1], rgb[2], rgb[3], rgb[4]}), (std::vector<int>{0, 200, 100, 0, 7}));
}

// Black and gain at their neutral setting are one above identity (the curve
// reaches 255 one step early): kept as the tables have always been.
TEST(CMYK, TablesFollowTheirSettings) {
  auto t = Defaults();
  for (int i = 0; i < 256; i++) {
    EXPECT_EQ(t->tables[0][i], i * 30 / 100);
    EXPECT_EQ(t->tables[6][i], i * 22 / 100);
    const int neutral = i == 0 ? 0 : std::min(i + 1, 255);
    EXPECT_EQ(t->tables[7][i], neutral) << i;
    EXPECT_EQ(t->tables[8][i], neutral) << i;
  }
  EXPECT_EQ(t->pointCount, 3);
  EXPECT_EQ(t->curves[2][1].x, 128);
  EXPECT_EQ(t->curves[2][1].y, t->tables[2][128]);
  EXPECT_FLOAT_EQ(t->curves[2][1].slope, (t->tables[2][129] - t->tables[2][127]) / 2.0f);
}

TEST(CMYK, FilesRoundTripAndBadOnesChangeNothing) {
  TempFolder dir("cmykfiles");
  const std::string clt = dir.path("T.CLT");
  char clc[300];
  CMYKCurvePath(clt.c_str(), clc, sizeof clc);
  EXPECT_EQ(std::string(clc), dir.path("T.CLC"));

  auto t = Defaults();
  t->settings[3] = 45;
  t->tables[3][7] = 99;
  ASSERT_EQ(WriteCMYKFiles(clt.c_str(), clc, *t), 0);
  auto back = Defaults();
  ASSERT_EQ(ReadCMYKFiles(clt.c_str(), clc, back.get()), 0);
  EXPECT_EQ(0, memcmp(back->tables, t->tables, sizeof t->tables));
  EXPECT_EQ(0, memcmp(back->settings, t->settings, sizeof t->settings));
  EXPECT_EQ(back->pointCount, 3);
  EXPECT_EQ(back->curves[3][2].x, 255);

  // A table file of 100 numbers: the rest is identity, the curves defaults.
  std::string hundred;
  for (int i = 0; i < 100; i++) hundred += " 300";  // out of range: clamped
  WriteText(dir.path("S.CLT"), hundred);
  auto s = Defaults();
  ASSERT_EQ(ReadCMYKFiles(dir.path("S.CLT").c_str(), clc, s.get()), 0);
  EXPECT_EQ(s->tables[0][99], 255);
  EXPECT_EQ(s->tables[0][100], 100);
  EXPECT_EQ(s->tables[8][7], 7);
  EXPECT_EQ(s->pointCount, 3);

  // A curve file whose last line is cut keeps the complete lines.
  std::string line;
  for (int k = 0; k < 9; k++) line += "   0   5";
  std::string mid, last;
  for (int k = 0; k < 9; k++) mid += " 100  50", last += " 255 255";
  WriteText(dir.path("C.CLC"), line + "\n" + mid + "\n" + last + "\n" + "   7   7   8\n");
  auto c = Defaults();
  ASSERT_EQ(ReadCMYKFiles(clt.c_str(), dir.path("C.CLC").c_str(), c.get()), 0);
  EXPECT_EQ(c->pointCount, 3);
  EXPECT_EQ(c->curves[4][1].x, 100);
  EXPECT_EQ(c->curves[4][1].y, 50);

  // More points than a curve holds, or an x beyond 0-255: refused, nothing changed.
  std::string many;
  for (int j = 0; j < 129; j++) {
    for (int k = 0; k < 9; k++) many += " " + std::to_string(j) + " 1";
    many += "\n";
  }
  WriteText(dir.path("M.CLC"), many);
  std::string wide = mid + "\n";
  wide.replace(0, 4, " 300");
  WriteText(dir.path("W.CLC"), line + "\n" + wide);
  for (const char *bad : {"M.CLC", "W.CLC"}) {
    auto b = Defaults();
    const auto before = *b;
    EXPECT_EQ(ReadCMYKFiles(clt.c_str(), dir.path(bad).c_str(), b.get()), -2) << bad;
    EXPECT_EQ(0, memcmp(&before, b.get(), sizeof before)) << bad;
  }
  EXPECT_EQ(ReadCMYKFiles(dir.path("none.CLT").c_str(), clc, t.get()), -2);
}

// ---- monitor calibration

TEST(Calibration, TablesFollowTheSettings) {
  MonitorCalibration m;
  DefaultMonitorCalibration(&m);
  for (int c = 0; c < 3; c++)
    for (int i = 0; i < 256; i++) ASSERT_EQ(m.lut[c][i], i);
  m.greyGamma = 200;
  BuildCalibrationLUT(&m, 1);
  for (int i = 0; i < 256; i++) EXPECT_EQ(m.lut[1][i], (int)std::trunc(255 * std::pow(i / 255.0, 0.5) + 0.5)) << i;
  m.black[0] = 255;
  BuildCalibrationLUT(&m, 0);
  EXPECT_EQ(m.lut[0][0], 255);
  EXPECT_EQ(m.lut[0][1], 255);  // the dark end lifted, clamped
  EXPECT_EQ(m.lut[0][255], 255);
  // rows: byte 0 blue, 1 green, 2 red; the fourth stays
  uint8_t px[8] = {10, 10, 10, 10, 0, 0, 0, 99};
  CalibrateRow(m, px, 2, 4);
  EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3], px[6], px[7]}),
            (std::vector<int>{10, m.lut[1][10], m.lut[0][10], 10, 255, 99}));
}

TEST(Calibration, FileFormatsRoundTripAndBadFilesLeaveTheRecord) {
  TempFolder dir("calfiles");
  EXPECT_EQ(CalibrationFormatFromName("a\\b.lut", 0), CAL_FORMAT_TEXT);
  EXPECT_EQ(CalibrationFormatFromName("x..AgP", 0), CAL_FORMAT_CONVERTED);
  EXPECT_EQ(CalibrationFormatFromName("y.ZCP", 0), CAL_FORMAT_TABLE);
  EXPECT_EQ(CalibrationFormatFromName("lut.txt", 7), 7);

  MonitorCalibration m;
  DefaultMonitorCalibration(&m);
  m.greyGamma = 90;  // at or below 118 the converted format's word is negative
  m.gammaOffset[0] = -20, m.gammaOffset[2] = 35;
  m.black[1] = 12, m.white[2] = 240;
  for (int c = 0; c < 3; c++) BuildCalibrationLUT(&m, c);
  for (int32_t format : {CAL_FORMAT_TABLE, CAL_FORMAT_TEXT, CAL_FORMAT_CONVERTED}) {
    m.fileFormat = format;
    const std::string path = dir.path("cal" + std::to_string(format));
    ASSERT_EQ(WriteCalibrationFile(m, path.c_str()), 0);
    MonitorCalibration back;
    DefaultMonitorCalibration(&back);
    back.fileFormat = format;
    ASSERT_EQ(ReadCalibrationFile(&back, path.c_str()), 0) << format;
    EXPECT_EQ(0, memcmp(back.lut, m.lut, sizeof m.lut)) << format;
    if (format == CAL_FORMAT_TEXT) {
      EXPECT_EQ(back.greyGamma, 100);
      continue;
    }
    EXPECT_EQ(back.black[1], 12) << format;
    EXPECT_EQ(back.white[2], 240) << format;
    EXPECT_NEAR(back.greyGamma, 90, 1) << format;  // the converted format keeps it to its rounding
    EXPECT_NEAR(back.gammaOffset[2], 35, 1) << format;
  }
  // Cut short, missing, or a text file with fewer than 768 numbers: the
  // record stays as it was.
  std::vector<uint8_t> zcp;
  ASSERT_TRUE(ReadFileBytes(dir.path("cal32419"), &zcp));
  zcp.resize(400);
  ASSERT_TRUE(WriteFileBytes(dir.path("cut.zcp"), zcp));
  WriteText(dir.path("few.lut"), "1 2 3 4\n");
  struct Bad {
    const char *name;
    int32_t format;
    int result;
  } bad[] = {{"cut.zcp", CAL_FORMAT_TABLE, -15}, {"none.zcp", CAL_FORMAT_TABLE, -2}, {"few.lut", CAL_FORMAT_TEXT, -2}};
  for (const Bad &b : bad) {
    MonitorCalibration r;
    DefaultMonitorCalibration(&r);
    r.greyGamma = 150;
    r.fileFormat = b.format;
    const MonitorCalibration before = r;
    EXPECT_EQ(ReadCalibrationFile(&r, dir.path(b.name).c_str()), b.result) << b.name;
    EXPECT_EQ(0, memcmp(&before, &r, sizeof r)) << b.name;
  }
  // Text values beyond a byte are clamped, never wrapped.
  std::string text;
  for (int i = 0; i < 768; i++) text += i == 5 ? " 999" : i == 6 ? " -4" : " 1";
  WriteText(dir.path("clamp.lut"), text);
  MonitorCalibration c;
  DefaultMonitorCalibration(&c);
  c.fileFormat = CAL_FORMAT_TEXT;
  ASSERT_EQ(ReadCalibrationFile(&c, dir.path("clamp.lut").c_str()), 0);
  EXPECT_EQ(c.lut[0][5], 255);
  EXPECT_EQ(c.lut[0][6], 0);
}

// Which windows redraw after a change of the CMYK tables or the calibration:
// every case of the decision, written out as a table.
TEST(Redraw, CMYKChangeByResultAndFlags) {
  struct Case {
    int32_t edited;
    int result;
    int32_t want;  // redraw bits set in the live flags
  } cases[] = {
      {0x1000, 1, 0x400}, {0x2000, 1, 0x200}, {0x3000, 1, 0x600}, {0x800, 1, 0},
      {0x800, 2, 0x400},  {0x3000, 2, 0},     {0, 1, 0},          {0x3800, 2, 0x400},
  };
  for (const Case &c : cases) {
    auto edited = std::make_unique<CMYKTables>(), live = std::make_unique<CMYKTables>();
    DefaultCMYKTables(edited.get());
    DefaultCMYKTables(live.get());
    edited->flags = c.edited, live->flags = 1;
    ApplyCMYKRedraw(*edited, live.get(), c.result);
    EXPECT_EQ(live->flags, 1 | c.want) << std::hex << c.edited << " result " << c.result;
  }
}

TEST(Redraw, CalibrationChangeByStatesResultAndFlags) {
  struct Case {
    int before, after;
    int32_t edited;
    int result;
    int32_t want;
  } cases[] = {
      {0, 1, 0, 1, 16 | 4}, {0, 1, 2, 1, 16},      {0, 1, 2 | 8, 1, 16 | 4}, {0, 1, 0, 2, 16 | 4}, {1, 1, 8, 1, 4},
      {1, 1, 32, 1, 16},    {1, 1, 8 | 32, 1, 20}, {1, 1, 2, 1, 0},          {1, 1, 2, 2, 4},      {1, 1, 8 | 32, 2, 0},
      {1, 0, 0, 1, 4 | 16}, {1, 0, 0, 2, 4 | 16},  {0, 0, 2, 1, 4},          {0, 0, 8 | 32, 1, 0}, {0, 0, 0, 2, 0},
  };
  for (const Case &c : cases) {
    MonitorCalibration edited, live;
    DefaultMonitorCalibration(&edited);
    DefaultMonitorCalibration(&live);
    edited.flags = c.edited, live.flags = 1, live.state = c.after;
    ApplyCalibrationRedraw(c.before, edited, &live, c.result);
    EXPECT_EQ(live.flags, 1 | c.want) << c.before << "->" << c.after << " edited " << c.edited << " result "
                                      << c.result;
  }
}
