// The tool cursors in this process: for every tool and every state of Shift,
// Ctrl and Alt the cursor set is the program's own resource the table names,
// and the cursor pictures are each distinct.
#include "panels/panels.h"
#include "core/app/app.h"
#include "core/settings/settings.h"
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

// Each tool with its plain cursor and the one other modifier state that has a
// name; every tool also has the punch cursor for Ctrl+Shift.
enum Keys { kShift = 1, kCtrl = 2, kAlt = 4 };
struct CursorRow {
  int tool;
  const char *plain;
  int keys;  // the other state's keys, 0 for none
  const char *other;
};
const CursorRow kRows[] = {
    {2104, "IDC_BRUSHEMPTY", kCtrl | kAlt, "IDC_SIZE_NS"},
    {2101, "IDC_MOVERHAND", 0, nullptr},
    {2102, "IDC_EYEDROPPER", 0, nullptr},
    {2103, "IDC_ZOOMIN", kShift, "IDC_ZOOMOUT"},
    {2121, "IDC_TOOLNODES", kCtrl, "IDC_CROSSHAIR"},
    {2105, "IDC_TOOLFILLS", kCtrl, "IDC_CROSSHAIR"},
    {2117, "IDC_TOOLMAGIC", kCtrl, "IDC_CROSSHAIR"},
    {2120, "IDC_TOOLPICK", 0, nullptr},
    {2122, "IDC_TOOLDRAW", 0, nullptr},
    {2106, "IDC_OVALCROSS", 0, nullptr},
    {2108, "IDC_RECTCROSS", 0, nullptr},
    {2109, "IDC_TOOLTEXT", kCtrl, "IDC_CROSSHAIR"},
    {2118, "IDC_FILL_BORDER", kCtrl, "IDC_CROSSHAIR"},
    {2123, "IDC_CROSSHAIR", 0, nullptr},
    {2124, "IDC_DOUBLECROSS", 0, nullptr},
    {2125, "IDC_POINT", 0, nullptr},
};

// The cursor a row shows with these keys down: the states are tried in the
// order Ctrl+Alt, Ctrl+Shift, Alt+Shift, Shift, Ctrl, Alt, each when it has a
// name and all its keys are down; otherwise the plain one.
const char *Expected(const CursorRow &row, int down) {
  for (int state : {kCtrl | kAlt, kCtrl | kShift, kAlt | kShift, +kShift, +kCtrl, +kAlt}) {
    if ((down & state) != state) continue;
    if (state == (kCtrl | kShift)) return "IDC_PUNCH";
    if (row.keys == state) return row.other;
  }
  return row.plain;
}

void HoldKeys(int down) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_SHIFT] = down & kShift ? 0x80 : 0;
  keys[VK_CONTROL] = down & kCtrl ? 0x80 : 0;
  keys[VK_MENU] = down & kAlt ? 0x80 : 0;
  SetKeyboardState(keys);
}

// A cursor's picture: its mask and colour bitmaps' bits.
std::vector<BYTE> Picture(HCURSOR c) {
  std::vector<BYTE> bits;
  ICONINFO info = {};
  if (!GetIconInfo(c, &info)) return bits;
  HDC dc = GetDC(nullptr);
  for (HBITMAP b : {info.hbmMask, info.hbmColor}) {
    if (!b) continue;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    GetDIBits(dc, b, 0, 0, nullptr, &bi, DIB_RGB_COLORS);
    const int w = bi.bmiHeader.biWidth, h = std::abs(bi.bmiHeader.biHeight);
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<BYTE> px(size_t(w) * h * 4);
    GetDIBits(dc, b, 0, h, px.data(), &bi, DIB_RGB_COLORS);
    bits.insert(bits.end(), px.begin(), px.end());
    DeleteObject(b);
  }
  ReleaseDC(nullptr, dc);
  return bits;
}

}  // namespace

TEST(ToolCursors, EveryToolAndModifierStateSetsItsOwnCursor) {
  if (!g_instance) g_instance = GetModuleHandleA(nullptr);
  BYTE saved[256];
  GetKeyboardState(saved);
  const int drawCursor = g_ObjectDrawCursor;
  g_ObjectDrawCursor = 0;
  for (const CursorRow &row : kRows) {
    for (int down = 0; down < 8; down++) {
      HoldKeys(down);
      const char *name = Expected(row, down);
      HCURSOR want = LoadCursorA(g_instance, name);
      ASSERT_TRUE(want) << name << " is not among the program's resources";
      SetCursor(nullptr);
      // The draw tool's other looks are reached through its own setting.
      const int tool = row.tool > 2122 ? 2122 : row.tool;
      if (row.tool >= 2122 && row.tool <= 2125) g_ObjectDrawCursor = row.tool - 2122;
      EXPECT_EQ(SetToolCursor(tool), want) << row.tool << " keys " << down << " want " << name;
      EXPECT_EQ(GetCursor(), want) << row.tool << " keys " << down;
      g_ObjectDrawCursor = 0;
    }
  }
  // A draw-cursor setting out of its range shows the plain draw cursor; a
  // tool without cursors sets none and leaves the one shown.
  HoldKeys(0);
  g_ObjectDrawCursor = 7;
  EXPECT_EQ(SetToolCursor(2122), LoadCursorA(g_instance, "IDC_TOOLDRAW"));
  HCURSOR shown = GetCursor();
  EXPECT_EQ(SetToolCursor(2107), nullptr);
  EXPECT_EQ(GetCursor(), shown);
  g_ObjectDrawCursor = drawCursor;
  SetKeyboardState(saved);
}

TEST(ToolCursors, EachCursorPictureIsItsOwn) {
  if (!g_instance) g_instance = GetModuleHandleA(nullptr);
  std::set<std::string> names = {"IDC_PUNCH"};
  for (const CursorRow &row : kRows) {
    names.insert(row.plain);
    if (row.other) names.insert(row.other);
  }
  ASSERT_EQ(names.size(), 19u);
  std::set<std::vector<BYTE>> pictures;
  for (const std::string &name : names) {
    HCURSOR c = LoadCursorA(g_instance, name.c_str());
    ASSERT_TRUE(c) << name;
    std::vector<BYTE> p = Picture(c);
    ASSERT_FALSE(p.empty()) << name;
    EXPECT_TRUE(pictures.insert(p).second) << name << " looks like another tool cursor";
  }
}
