// The rulers' and guides' arithmetic: the origin's unit forms, a guide's
// value in a unit and back, the scale's step, tick levels and labels, the
// guide lists' rules, rescaling, hit and snap; guides files written by a
// Python writer from the file's layout (tests/tools/gudfile.py) read as
// meant and written back byte for byte, and the files that must be refused.
// Expected values are worked by hand from one inch = 100, 254 and 720 in
// the inch, millimetre and point forms.
#include "panels/grid/guidescalc.h"
#include "tests/native/pnm_util.h"
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<GuidesRecord> Record(int32_t units = RULER_PIXELS, int32_t dpi = 300) {
  auto g = std::make_unique<GuidesRecord>();
  InitGuidesRecord(g.get());
  g->RulerUnits = units, g->RulerDpi[0] = g->RulerDpi[1] = dpi;
  return g;
}

std::vector<int32_t> Origin(const GuidesRecord &g, int axis) {
  return {g.origin[0][axis], g.origin[1][axis], g.origin[2][axis], g.origin[3][axis]};
}

std::vector<int32_t> List(const GuidesRecord &g, int list) {
  return std::vector<int32_t>(g.guides[list], g.guides[list] + g.count[list]);
}

int Parse(const std::string &text, GuidesFile *f) {
  return ParseGuidesFile((const uint8_t *)text.data(), text.size(), f);
}

// Loads (or merges) text into g: the reader's steps without questions,
// every cut accepted.
int Load(const std::string &text, GuidesRecord *g, int merge = 0) {
  GuidesFile f;
  const int result = Parse(text, &f);
  if (result) return result;
  int32_t start[2], fit[2], placed[2];
  FitGuides(*g, f, merge, start, fit);
  PlaceGuides(g, f, start, fit, placed);
  return 0;
}

// The files the Python writer makes of each JSON description, in one run.
std::vector<std::string> Python(const std::vector<std::string> &jsons) {
  TempFolder dir("guides");
  std::string command = "python3 " ZADIRI_SOURCE_ROOT "/tests/tools/gudfile.py write";
  for (size_t i = 0; i < jsons.size(); i++) command += " " + dir.path(std::to_string(i)) + " '" + jsons[i] + "'";
  EXPECT_EQ(RunCommand(command), 0);
  std::vector<std::string> files;
  for (size_t i = 0; i < jsons.size(); i++) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadFileBytes(dir.path(std::to_string(i)), &bytes)) << jsons[i];
    files.emplace_back(bytes.begin(), bytes.end());
  }
  return files;
}

const char kHead[] = "ZAN Ruler Guides\r\nVersion 5.00\r\n";

}  // namespace

TEST(RulerUnits, OriginFormsFollowTheEnteredOneAndTheResolutionByUnit) {
  struct Case {
    int32_t units, entered, dpi;
    std::vector<int32_t> forms;  // pixels, in/100, mm/10, pt/10
  } cases[] = {
      {RULER_PIXELS, 100, 300, {100, 33, 85, 240}},
      {RULER_PIXELS + 2, 254, 300, {300, 100, 254, 720}},
      {RULER_PIXELS + 3, 720, 300, {300, 100, 254, 720}},
      {RULER_PIXELS + 1, 50, 0, {150, 50, 127, 360}},  // no resolution: 300
  };
  for (const Case &c : cases) {
    auto g = Record(c.units, c.dpi);
    g->RulerOrigin[0] = c.entered, g->RulerOrigin[1] = 7;
    RulerConvertUnits(g.get(), RULER_CONVERT | RULER_CONVERT_ORIGIN_X);
    EXPECT_EQ(Origin(*g, 0), c.forms) << c.entered << " in " << c.units;
    EXPECT_EQ(Origin(*g, 1), std::vector<int32_t>(4, 0)) << "y not asked for";
    EXPECT_EQ(g->RulerDpi[1], 300);
  }
  // A new resolution keeps inches with inch units, pixels with pixel units.
  auto inches = Record(RULER_PIXELS + 1, 300), pixels = Record(RULER_PIXELS, 300);
  inches->RulerOrigin[0] = inches->RulerOrigin[1] = 50;
  pixels->RulerOrigin[0] = pixels->RulerOrigin[1] = 150;
  RulerConvertUnits(inches.get(), RULER_CONVERT_ALL);
  RulerConvertUnits(pixels.get(), RULER_CONVERT_ALL);
  const int32_t dpi[2] = {600, 300};
  RulerSetResolution(inches.get(), dpi);
  RulerSetResolution(pixels.get(), dpi);
  EXPECT_EQ(Origin(*inches, 0), (std::vector<int32_t>{300, 50, 127, 360}));
  EXPECT_EQ(Origin(*pixels, 0), (std::vector<int32_t>{150, 25, 64, 180}));
  EXPECT_EQ(Origin(*pixels, 1), (std::vector<int32_t>{150, 50, 127, 360})) << "y's resolution did not change";
  // Without bit 0 the entered words take the current unit's forms.
  inches->RulerOrigin[0] = 0;
  RulerConvertUnits(inches.get(), 0);
  EXPECT_EQ(inches->RulerOrigin[0], 50);
}

TEST(RulerUnits, GuideValuesToAUnitAndBack) {
  struct Case {
    int unit;
    int32_t pixels, dpi, form;
  } cases[] = {
      {0, 150, 300, 150}, {1, 150, 300, 50},  // 150 px at 300 dpi: half an inch
      {2, 150, 300, 127}, {3, 150, 300, 360}, {1, 100, 300, 33}, {2, 100, 72, 353},
  };
  for (const Case &c : cases) {
    auto g = Record(RULER_PIXELS + c.unit, c.dpi);
    EXPECT_EQ(GuideUnitConvert(*g, c.pixels, c.unit, 5), c.form) << c.unit << " " << c.pixels;
    EXPECT_EQ(GuideUnitConvert(*g, c.pixels, c.unit, 6), c.form);
  }
  // Back through rounded hundredths of an inch: 127 mm/10 = 50 in/100 = 150 px.
  auto g = Record(RULER_PIXELS, 300);
  g->RulerDpi[1] = 100;
  EXPECT_EQ(GuideUnitConvert(*g, 50, 1, 1), 150);
  EXPECT_EQ(GuideUnitConvert(*g, 50, 1, 2), 50) << "mode 2 takes the y resolution";
  EXPECT_EQ(GuideUnitConvert(*g, 127, 2, 1), 150);
  EXPECT_EQ(GuideUnitConvert(*g, 360, 3, 1), 150);
  EXPECT_EQ(GuideUnitConvert(*g, 1, 2, 1), 0) << "0.39 in/100 rounds to 0 before pixels";
  EXPECT_EQ(RulerUnitsToPixels(*Record(RULER_PIXELS + 1), 50, 300), 150);
  EXPECT_EQ(RulerUnitsToPixels(*Record(RULER_PIXELS + 2), 254, 300), 300);
  EXPECT_EQ(RulerUnitsToPixels(*Record(RULER_PIXELS), 77, 300), 77);
}

TEST(RulerScale, StepTicksAndLabels) {
  struct StepCase {
    int32_t units, pane;
    int k;
    int32_t step;
  } steps[] = {
      {1000, 600, 0, 5},       // 3000 px at 300 dpi in inches: 200 ticks 2 pixels apart
      {3000, 600, 2, 50},      // 600 and 300 ticks are too dense
      {0, 600, 0, 5},          // nothing visible
      {100000, 100, 3, 3200},  // step 100 doubled until ticks lie 2 pixels apart
      {-1000, 600, 0, 5},      // a span is a span
  };
  for (const StepCase &c : steps) {
    int32_t step = 0;
    EXPECT_EQ(RulerStepChoice(c.units, c.pane, &step), c.k) << c.units << " in " << c.pane;
    EXPECT_EQ(step, c.step) << c.units << " in " << c.pane;
  }
  struct LevelCase {
    int32_t offset;
    int k, level;
  } levels[] = {{0, 0, 3},    {5, 0, 0},   {10, 0, 1}, {50, 0, 2},  {100, 0, 3},
                {-150, 0, 2}, {205, 0, 0}, {20, 1, 1}, {150, 2, 2}, {3200, 3, 3}};
  for (const LevelCase &c : levels) EXPECT_EQ(RulerTickLevel(c.offset, c.k), c.level) << c.offset;
  EXPECT_EQ(RulerLabel(100, 0), "100") << "pixel origin 50 labels x = 150";
  EXPECT_EQ(RulerLabel(100, 1), "1''");
  EXPECT_EQ(RulerLabel(-150, 2), "-15mm");
  EXPECT_EQ(RulerLabel(25, 3), "2pt") << "truncated toward zero";
  EXPECT_EQ(RulerLabel(-25, 3), "-2pt");
}

TEST(GuideLists, AddRemoveClearRescale) {
  auto g = Record();
  for (int32_t v : {10, 20, 30}) EXPECT_EQ(AddGuide(g.get(), GUIDE_VERTICAL, v), 1);
  RemoveGuide(g.get(), GUIDE_VERTICAL, 0);
  EXPECT_EQ(List(*g, 0), (std::vector<int32_t>{30, 20})) << "the last guide takes the slot";
  EXPECT_EQ(g->guides[0][2], -1);
  for (int i = 2; i < GUIDES_MAX; i++) AddGuide(g.get(), GUIDE_VERTICAL, i);
  EXPECT_EQ(AddGuide(g.get(), GUIDE_VERTICAL, 999), 0) << "256 at most";
  EXPECT_EQ(g->count[0], GUIDES_MAX);
  ClearGuides(g.get());
  EXPECT_EQ(g->count[0], 0);
  EXPECT_EQ(g->guides[0][255], -1);
  // Made for 1000 x 500, shown on 2000 x 1000: every position doubles.
  AddGuide(g.get(), GUIDE_VERTICAL, 500), AddGuide(g.get(), GUIDE_VERTICAL, 333);
  AddGuide(g.get(), GUIDE_HORIZONTAL, 250);
  g->imageSize[0] = 1000, g->imageSize[1] = 500;
  const int32_t first[2] = {0, 0}, all[2] = {2, 1};
  EXPECT_EQ(RescaleGuideRanges(g.get(), 2000, 1000, first, all), 0);
  EXPECT_EQ(List(*g, 0), (std::vector<int32_t>{1000, 666}));
  EXPECT_EQ(List(*g, 1), (std::vector<int32_t>{500}));
  // A size of 0 would divide by zero: refused, nothing changed.
  g->imageSize[0] = 0;
  EXPECT_EQ(RescaleGuideRanges(g.get(), 3000, 1000, first, all), -5);
  EXPECT_EQ(List(*g, 0), (std::vector<int32_t>{1000, 666}));
}

TEST(GuideLists, HitAndSnap) {
  auto g = Record();
  for (int32_t v : {100, 103, 200}) AddGuide(g.get(), GUIDE_VERTICAL, v);
  AddGuide(g.get(), GUIDE_HORIZONTAL, 50);
  const int32_t reach[2] = {3, 3};
  struct Case {
    int32_t x, y;
    uint32_t hit;
  } cases[] = {
      {102, 0, 0 | 1u << 16},   // the first in list order, not the nearer 103
      {106, 10, 1 | 1u << 16},  // 103 + 3
      {150, 47, 0 | 2u << 16},  // horizontal
      {201, 52, 2 | 1u << 16},  // both: the vertical is nearer
      {198, 50, 0 | 2u << 16},  // both: the horizontal is nearer
      {150, 150, GUIDE_NONE | 2u << 16},
  };
  for (const Case &c : cases) EXPECT_EQ(HitTestGuideList(*g, c.x, c.y, reach), c.hit) << c.x << "," << c.y;
  // Tolerance 24 (radius 3 at 1:4): the first guide nearer than it.
  const int32_t t[2] = {24, 24};
  int32_t x = 120, y = 73;
  EXPECT_EQ(SnapPointToGuides(*g, t, &x, &y), 3);
  EXPECT_EQ(x, 100) << "the first in list order";
  EXPECT_EQ(y, 50);
  x = 177, y = 26;
  EXPECT_EQ(SnapPointToGuides(*g, t, &x, &y), 1) << "24 away is not nearer than 24";
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 26);
}

TEST(GuidesFile, PythonWrittenFilesReadAsMeantAndWriteBackByteForByte) {
  ASSERT_TRUE(HaveTools({"python3"}));
  struct Case {
    const char *json;
    int32_t units;
    std::vector<int32_t> v, h;  // pixels at 300 dpi
  } cases[] = {
      {R"({"v": [50, 100], "h": [7], "size": [1000, 500], "unit": 1})", RULER_PIXELS + 1, {150, 300}, {21}},
      {R"({"v": [150], "h": [], "size": [640, 480], "unit": 0})", RULER_PIXELS, {150}, {}},
      {R"({"v": [], "h": [127, 254], "size": [9, 9], "unit": 2})", RULER_PIXELS + 2, {}, {150, 300}},
      {R"({"v": [360], "h": [720], "size": [9, 9], "unit": 3})", RULER_PIXELS + 3, {150}, {300}},
  };
  // Two more files: a first line in lower case, and only the header's beginning.
  const char *const heads[] = {"zan ruler guides", "ZAN Rul"};
  std::vector<std::string> jsons;
  for (const Case &c : cases) jsons.push_back(c.json);
  for (const char *head : heads) jsons.push_back(std::string(R"({"v": [5], "header": ")") + head + "\"}");
  const std::vector<std::string> files = Python(jsons);
  ASSERT_EQ(files.size(), 6u);
  int n = 0;
  for (const Case &c : cases) {
    const std::string &text = files[n++];
    auto g = Record(c.units);
    ASSERT_EQ(Load(text, g.get()), 0) << c.json;
    EXPECT_EQ(List(*g, 0), c.v) << c.json;
    EXPECT_EQ(List(*g, 1), c.h) << c.json;
    EXPECT_EQ(FormatGuidesFile(*g), text) << c.json;
  }
  for (const char *head : heads) {
    auto g = Record();
    EXPECT_EQ(Load(files[n++], g.get()), 0) << head;
    EXPECT_EQ(List(*g, 0), std::vector<int32_t>{5}) << head;
  }
  EXPECT_EQ(FormatGuidesFile(*Record()), "") << "no guides: nothing to write";
}

TEST(GuidesFile, CountsCutsAndRefusals) {
  // 10 announced, 7 present: 7 load.
  auto g = Record();
  ASSERT_EQ(Load(std::string(kHead) + "10 1 9 9 0\r\n1 2 3 4 5 6 7 ", g.get()), 0);
  EXPECT_EQ(g->count[0], 7);
  EXPECT_EQ(g->count[1], 0);
  // 200 merged into 100: 156 fit, and the cut is reported for the question.
  g = Record();
  for (int i = 0; i < 100; i++) AddGuide(g.get(), GUIDE_VERTICAL, i);
  std::string two = std::string(kHead) + "200 0 9 9 0\r\n";
  for (int i = 0; i < 200; i++) two += std::to_string(1000 + i) + " ";
  GuidesFile f;
  ASSERT_EQ(Parse(two, &f), 0);
  int32_t start[2], fit[2], placed[2];
  EXPECT_EQ(FitGuides(*g, f, 1, start, fit), 1);
  EXPECT_EQ(start[0], 100);
  EXPECT_EQ(fit[0], 156);
  PlaceGuides(g.get(), f, start, fit, placed);
  EXPECT_EQ(g->count[0], 256);
  EXPECT_EQ(g->guides[0][100], 1000);
  EXPECT_EQ(g->guides[0][255], 1155);
  // A list cut to fit: its surplus is skipped, never read as the other list.
  auto h = Record();
  for (int i = 0; i < 250; i++) AddGuide(h.get(), GUIDE_VERTICAL, i);
  ASSERT_EQ(Load(std::string(kHead) + "10 2 9 9 0\r\n1 2 3 4 5 6 7 8 9 10 \r\n77 88 \r\n", h.get(), 1), 0);
  EXPECT_EQ(h->count[0], 256);
  EXPECT_EQ(h->guides[0][255], 6);
  EXPECT_EQ(List(*h, 1), (std::vector<int32_t>{77, 88}));
  // Refused files: -5 and nothing read.
  const std::string refused[] = {
      "",
      "\r\nVersion 5.00\r\n1 0 9 9 0\r\n5 \r\n\r\n",  // an empty first line is no header
      "ZAN Ruler Guides!\r\nVersion 5.00\r\n1 0 9 9 0\r\n5 \r\n\r\n",
      "ZAN Ruler Guides\r\nVersion 6.00\r\n1 0 9 9 0\r\n5 \r\n\r\n",
      std::string(kHead) + "-1 0 9 9 0\r\n5 \r\n",  // a negative count
      std::string(kHead) + "1 -3 9 9 0\r\n5 \r\n",
      std::string(kHead) + "1 0 9 9 4\r\n5 \r\n",  // no unit 4
      std::string(kHead) + "1 0 9 9 -1\r\n5 \r\n",
      std::string(kHead) + "1 0 9 9\r\n",  // four numbers
  };
  for (const std::string &text : refused) {
    GuidesFile r;
    EXPECT_EQ(Parse(text, &r), -5) << text;
  }
  // A huge count costs no memory: only the values present are kept.
  GuidesFile big;
  ASSERT_EQ(Parse(std::string(kHead) + "2147483647 0 9 9 0\r\n1 2 ", &big), 0);
  EXPECT_EQ(big.values[0].size(), 2u);
}
