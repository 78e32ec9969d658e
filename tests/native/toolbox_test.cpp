// The toolbox's rules: which buttons each state enables, the grid every tool
// window lays its buttons in, and where a saved place is taken.
#include "panels/tools/toolboxcalc.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <set>
#include <string>

namespace {

// The ids of the state table's disabled rows.
std::set<int> Disabled(const ToolboxState &s) {
  bool enabled[TOOLBOX_STATE_ROWS];
  ToolboxEnabledStates(s, enabled);
  std::set<int> off;
  for (int i = 0; i < TOOLBOX_STATE_ROWS; i++)
    if (!enabled[i]) off.insert(kToolboxStateIds[i]);
  return off;
}

std::set<int> All() { return std::set<int>(kToolboxStateIds, kToolboxStateIds + TOOLBOX_STATE_ROWS); }

std::set<int> AllBut(std::set<int> keep) {
  std::set<int> s = All();
  for (int id : keep) s.erase(id);
  return s;
}

}  // namespace

TEST(Toolbox, StatesEnableTheButtonsTheyServe) {
  const int brush = 2104, magic = 2117;
  const struct {
    const char *what;
    ToolboxState state;
    std::set<int> disabled;
  } cases[] = {
      {"no image, paint mode", {false, false, false, brush, 0, 0}, {6014, 2123, 2125, 2126}},
      {"image, paint mode", {true, false, false, brush, 0, 0}, {2123, 2125, 2126}},
      {"draw mode", {true, false, true, 2106, 0, 0}, {2102, 2104, 2117, 2105}},
      {"busy image", {true, true, false, brush, 0, 0}, All()},
      {"magic tool", {true, false, false, magic, 0, 0}, {2123, 2125, 2126, 2111, 2112}},
      {"floating paste 1", {true, false, false, brush, 0, 1}, AllBut({2101, 2103, 2105, 2113, 2110, 2111, 2112})},
      {"floating paste 2", {true, false, false, brush, 0, 2}, AllBut({2101, 2103, 2117, 2113, 2110, 2111, 2112})},
      {"paste frame", {true, false, false, brush, 2200, 0}, AllBut({2101, 2103, 2120, 2113, 2110, 2111, 2112})},
      {"warp", {true, false, false, brush, 2201, 0}, AllBut({2101, 2103, 2120, 2121, 2113, 2110, 2111, 2112})},
  };
  for (const auto &c : cases) EXPECT_EQ(Disabled(c.state), c.disabled) << c.what;
  // The table: 2 modes, 12 tools, transparency, 6 apply buttons, each once.
  EXPECT_EQ(All().size(), (size_t)TOOLBOX_STATE_ROWS);
}

TEST(Toolbox, GridLaysRowsAndStopsAtItsRows) {
  const int w[16] = {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30};
  const int h[16] = {28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28};
  int at[32], width = -1, height = -1;
  // The toolbox's modes and tools: 7 rows of 2, the last two left out.
  EXPECT_EQ(GridLayout(w, h, 16, 0, 20, 2, 7, at, &width, &height), 14);
  EXPECT_EQ(width, 60);
  EXPECT_EQ(height, 196);
  EXPECT_EQ(at[0], 0);
  EXPECT_EQ(at[1], 20);
  EXPECT_EQ(at[2], 30);
  EXPECT_EQ(at[3], 20);
  EXPECT_EQ(at[26], 30);
  EXPECT_EQ(at[27], 20 + 6 * 28);
  // A short last row; the widest row sets the width.
  const int mixed[3] = {20, 40, 20};
  EXPECT_EQ(GridLayout(mixed, h, 3, 5, 0, 2, 9, at, &width, &height), 3);
  EXPECT_EQ(width, 60);
  EXPECT_EQ(height, 56);
  EXPECT_EQ(at[4], 5);
  EXPECT_EQ(at[5], 28);
  // Three in a row.
  EXPECT_EQ(GridLayout(mixed, h, 3, 0, 0, 3, 1, at, &width, &height), 3);
  EXPECT_EQ(width, 80);
  EXPECT_EQ(height, 28);
}

TEST(Toolbox, SavedPlaceCountsOnlyOnTheScreen) {
  const struct {
    int64_t sx, sy;
    int ex, ey;
  } cases[] = {
      {100, 200, 100, 200},   {-1, -1, 15, 35},        {-1, 300, 15, 300},       {5000, 300, 15, 300},
      {100, 900, 100, 35},    {1024 - 40, 10, 15, 10}, {1024 - 41, 10, 983, 10}, {0, 0, 0, 0},
      {10, 768 - 20, 10, 35}, {10, 768 - 21, 10, 747},
  };
  for (const auto &c : cases) {
    int x = 15, y = 35;
    ApplySavedToolPos(c.sx, c.sy, 1024, 768, 20, &x, &y);
    EXPECT_EQ(x, c.ex) << c.sx << "," << c.sy;
    EXPECT_EQ(y, c.ey) << c.sx << "," << c.sy;
  }
}

TEST(Toolbox, CursorStateFollowsTheKeysHeld) {
  const char *zoom[CURSOR_STATES] = {"in", "out", nullptr, nullptr, nullptr, "punch", nullptr};
  const char *brush[CURSOR_STATES] = {"empty", nullptr, nullptr, nullptr, "size", "punch", nullptr};
  const char *none[CURSOR_STATES] = {};
  const struct {
    const char *const *row;
    bool shift, ctrl, alt;
    int state;
  } cases[] = {
      {zoom, false, false, false, CURSOR_PLAIN},   {zoom, true, false, false, CURSOR_SHIFT},
      {zoom, true, true, false, CURSOR_CTRLSHIFT}, {zoom, false, true, false, CURSOR_PLAIN},
      {zoom, true, false, true, CURSOR_SHIFT},     {zoom, true, true, true, CURSOR_CTRLSHIFT},
      {brush, false, true, true, CURSOR_CTRLALT},  {brush, true, true, true, CURSOR_CTRLALT},
      {brush, true, false, false, CURSOR_PLAIN},   {none, true, true, false, -1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ToolCursorState(c.row, c.shift, c.ctrl, c.alt), c.state) << c.shift << c.ctrl << c.alt;
}

// The node box's buttons by the selection's facts, in layout order: delete,
// add, break, join, cusp, flat, asymmetric, symmetric, line, curve.
TEST(Toolbox, NodeBoxShowsTheSelectionsKindsAndOffersWhatApplies) {
  struct Case {
    const char *what;
    NodeBoxFacts f;
    const char *pressed, *enabled;  // one character a button: 1 or 0
  } cases[] = {
      // A rectangle's corner: both controls on the node, a closed path.
      {"corner", {true, false, true, false, false, false, true, false, true}, "0000101000", "1110000001"},
      {"one symmetric curve node",
       {true, false, false, true, true, true, false, true, false},
       "0000010100",
       "1110111110"},
      {"symmetric and asymmetric mixed",
       {true, true, false, false, true, false, false, true, false},
       "0000010000",
       "1111111111"},
      {"cusps joined by curves",
       {true, false, false, true, true, false, true, false, true},
       "0000101000",
       "1110111110"},
  };
  for (const Case &c : cases) {
    bool pressed[NODEBOX_BUTTONS], enabled[NODEBOX_BUTTONS];
    NodeBoxStates(c.f, pressed, enabled);
    std::string p, e;
    for (int i = 0; i < NODEBOX_BUTTONS; i++) p += pressed[i] ? '1' : '0', e += enabled[i] ? '1' : '0';
    EXPECT_EQ(p, c.pressed) << c.what;
    EXPECT_EQ(e, c.enabled) << c.what;
  }
}

// Centred on the pointer, and moved fully onto the screen near its edges.
TEST(Toolbox, NodeBoxOpensAtThePointerOnTheScreen) {
  const struct {
    int px, py, x, y;
  } cases[] = {{400, 300, 370, 240}, {5, 5, 0, 0}, {1279, 1023, 1220, 904}, {1279, 3, 1220, 0}, {2, 1020, 0, 904}};
  for (const auto &c : cases) {
    int x = -1, y = -1;
    NodeBoxPlace(c.px, c.py, 60, 120, 1280, 1024, &x, &y);
    EXPECT_EQ(x, c.x) << c.px << "," << c.py;
    EXPECT_EQ(y, c.y) << c.px << "," << c.py;
  }
  int x = -1, y = -1;
  NodeBoxPlace(10, 10, 2000, 2000, 1280, 1024, &x, &y);  // larger than the screen: its corner shows
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}
