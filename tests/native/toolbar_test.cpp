// The toolbar's rules: the ToolbarItems string both ways, the rows its
// buttons take, the button table and a queue button's tip.
#include "panels/tools/toolbarcalc.h"
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<int> Parse(const char *text) {
  int list[TOOLBAR_MAX_ITEMS];
  const int n = ParseToolbarItems(text, list);
  return std::vector<int>(list, list + n);
}

}  // namespace

TEST(Toolbar, ItemsStringsGiveASaneList) {
  struct Case {
    const char *text;
    std::vector<int> list;
  } cases[] = {
      {"00020104001800292A2C003B3A002526003F40", {0, 2, 1, 4, 0, 24, 0, 41, 42, 44, 0, 59, 58, 0, 37, 38, 0, 63, 64}},
      {"-1", {}},
      {"-10102", {}},  // "-1" first means empty, whatever follows
      {"", {}},
      {"0102c1c0", {1, 2, 192}},  // 193 and above are dropped
      {"01zz02", {1, 2}},         // a pair that is not a number costs only itself
      {"010", {1}},               // an odd last digit is ignored
      {"0A0b", {10, 11}},         // either case
  };
  for (const Case &c : cases) EXPECT_EQ(Parse(c.text), c.list) << c.text;
  std::string many;
  for (int i = 0; i < 250; i++) many += "01";
  EXPECT_EQ(Parse(many.c_str()).size(), 200u);
}

TEST(Toolbar, ListsSaveAsLowerCaseHexAndComeBack) {
  const int list[] = {0, 2, 42, 192};
  EXPECT_EQ(FormatToolbarItems(list, 4), "00022ac0");
  EXPECT_EQ(FormatToolbarItems(list, 0), "-1");
  EXPECT_EQ(Parse(FormatToolbarItems(list, 4).c_str()), std::vector<int>(list, list + 4));
}

TEST(Toolbar, DefaultButtonsFillOneRowAndWrapWhenNarrow) {
  const std::vector<int> list = Parse("00020104001800292A2C003B3A002526003F40");
  ToolbarPlace at[TOOLBAR_MAX_ITEMS];
  // 6 separators and 13 buttons: 372 pixels.
  EXPECT_EQ(LayoutToolbarItems(list.data(), (int)list.size(), 373, at), 1);
  EXPECT_EQ(at[18].x + TOOLBAR_BUTTON_SIZE, 372);
  EXPECT_EQ(at[1].x, 10);
  EXPECT_EQ(at[1].y, 2);  // centred in the 28-pixel row
  // At 372 the last button reaches the edge and starts the second row.
  EXPECT_EQ(LayoutToolbarItems(list.data(), (int)list.size(), 372, at), 2);
  EXPECT_EQ(at[18].x, 0);
  EXPECT_EQ(at[18].y, TOOLBAR_ROW_HEIGHT + 2);
  EXPECT_EQ(LayoutToolbarItems(list.data(), (int)list.size(), 100, at), 5);
  // Nothing on the toolbar is still one (empty) row.
  EXPECT_EQ(LayoutToolbarItems(nullptr, 0, 500, at), 1);
}

TEST(Toolbar, TableKeepsItsIndexes) {
  std::set<std::string> words;
  std::vector<int> macros;
  for (int i = 1; i < TOOLBAR_BUTTONS; i++) {
    ASSERT_NE(kToolbarButtons[i].word, nullptr) << i;
    EXPECT_TRUE(words.insert(kToolbarButtons[i].word).second) << kToolbarButtons[i].word;
    if (kToolbarButtons[i].flags & TOOLBAR_MACRO) macros.push_back(kToolbarButtons[i].command);
  }
  EXPECT_EQ(kToolbarButtons[0].word, nullptr);
  // Indexes written in settings files: spot checks at each block's edges.
  const struct {
    int index, command;
  } fixed[] = {{1, 6000},   {19, 6064},  {36, 6013},  {37, 6100},   {62, 6125},  {64, 6201},
               {91, 6404},  {100, 6607}, {118, 6801}, {129, 2926},  {130, 4001}, {149, 4020},
               {152, 6032}, {153, 4021}, {167, 4035}, {168, 30906}, {192, 6033}};
  for (auto f : fixed) EXPECT_EQ(kToolbarButtons[f.index].command, f.command) << f.index;
  ASSERT_EQ(macros.size(), 35u);
  for (int n = 0; n < 35; n++) EXPECT_EQ(macros[n], 4001 + n);
}

TEST(Toolbar, QueueTipComesFromAnRemFirstLine) {
  const struct {
    const char *line, *tip;
  } cases[] = {
      {"[REM] Blur twice\n", "Blur twice"},
      {"[rem]\t  Sharpen it\r\n", "Sharpen it"},
      {"[REM]\n", "MACRO_1.QUE"},  // nothing after it: the name
      {"[REMARK] x", "MACRO_1.QUE"},
      {"FILTER:BLUR", "MACRO_1.QUE"},
      {"", "MACRO_1.QUE"},
  };
  for (auto c : cases) EXPECT_EQ(QueueTipFromLine(c.line, "MACRO_1.QUE"), c.tip) << c.line;
}

TEST(Toolbar, TipsStayOnTheScreen) {
  const struct {
    int x, y, wantX, wantY;
  } cases[] = {
      {100, 100, 100, 122},  // below the pointer
      {100, 570, 100, 530},  // near the bottom: above it
      {790, 100, 690, 122},  // near the right: ends 10 before the edge
      {100, 10, 100, 82},    // high up: pushed below the top
  };
  for (auto c : cases) {
    int x = c.x, y = c.y;
    PlaceTip(&x, &y, 100, 40, 800, 600);
    EXPECT_EQ(x, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(y, c.wantY) << c.x << "," << c.y;
  }
}
