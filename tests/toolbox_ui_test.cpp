// The Toolbox in the whole program at the settings of a first start: its
// buttons choose the tool exactly as the menu does and the tool then acts on
// a netpbm picture; its place and roll-up outlive a restart, and a saved
// place off the screen is ignored coordinate by coordinate.
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "resources/resource.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using program::Running;

std::string IniValue(const std::string &dir, const std::string &key) {
  std::ifstream f(ui::JoinPath(dir, "ZADIRI.INI"));
  std::string line, value = "(missing)";
  while (std::getline(f, line))
    if (line.rfind(key + ",", 0) == 0) {
      value = line.substr(key.size() + 1, line.find(';') - key.size() - 1);
      value.erase(0, value.find_first_not_of(' '));
      value.erase(value.find_last_not_of(" \r") + 1);
    }
  return value;
}

// Replaces the value of key in the settings file.
void SetIniValue(const std::string &dir, const std::string &key, const std::string &value) {
  const std::string path = ui::JoinPath(dir, "ZADIRI.INI");
  std::ifstream in(path);
  std::stringstream out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + ",", 0) == 0) line = key + "," + value + "\r";
    out << line << "\n";
  }
  in.close();
  std::ofstream(path, std::ios::binary) << out.str();
}

// A first start's settings and a 40 x 30 picture by netpbm.
std::string MakeFolder(const char *name) {
  const std::string dir = program::FirstStartFolder(name);
  if (dir.empty()) return dir;
  if (!hostcmd::Run("ppmmake rgb:40/80/c0 40 30", ui::JoinPath(dir, "pic.ppm"))) return "";
  if (!hostcmd::Run("pnmtotiff '" + hostcmd::HostPath(ui::JoinPath(dir, "pic.ppm")) + "'",
                    ui::JoinPath(dir, "pic.tif")))
    return "";
  return dir;
}

HWND FindToolbox(const Running &r) {
  return ui::WaitTop({.cls = "Toolbox Class", .pid = r.app.pid, .visible = true}, ui::kStartWait);
}

// The point of w shows w (nothing over it), so that a click reaches it: the
// frame given the focus back comes over its tool windows for a moment under
// wine.
bool Reachable(HWND w, int x, int y) {
  const auto shows = [&] { return WindowFromPoint(ui::ToScreen(w, x, y)) == w; };
  if (!ui::WaitUntil(shows)) return false;
  ui::Pause(400);
  return ui::WaitUntil(shows);
}
bool ClickAt(HWND w, int x, int y) { return Reachable(w, x, y) && ui::Click(w, x, y); }

bool Pressed(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// A tool chosen by a click on its button: the button stays pressed.
bool ChooseTool(HWND toolbox, int id) {
  HWND b = ui::FindChild(toolbox, {.id = id});
  return b && ClickAt(b, 15, 14) && ui::WaitUntil([&] { return Pressed(b); });
}

// The mask bits and hot spot of a cursor, to tell cursors apart across
// processes.
std::vector<uint8_t> CursorBits(HCURSOR c) {
  std::vector<uint8_t> bits;
  ICONINFO info = {};
  if (!c || !GetIconInfo(c, &info)) return bits;
  BITMAP bm = {};
  if (info.hbmMask && GetObjectA(info.hbmMask, sizeof bm, &bm)) {
    bits.resize((size_t)bm.bmWidthBytes * bm.bmHeight);
    GetBitmapBits(info.hbmMask, (LONG)bits.size(), bits.data());
  }
  bits.push_back((uint8_t)info.xHotspot);
  bits.push_back((uint8_t)info.yHotspot);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  return bits;
}

// The cursor shown now, as the cursor of that name in ZADIRI.EXE.
::testing::AssertionResult ShowsCursor(const char *name) {
  HMODULE exe = LoadLibraryExA(ui::ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  const std::vector<uint8_t> want = CursorBits(exe ? LoadCursorA(exe, name) : nullptr);
  if (exe) FreeLibrary(exe);
  if (want.size() < 3) return ::testing::AssertionFailure() << "no cursor " << name << " in ZADIRI.EXE";
  const bool same = ui::WaitUntil([&] {
    CURSORINFO ci = {};
    ci.cbSize = sizeof ci;
    return GetCursorInfo(&ci) && CursorBits(ci.hCursor) == want;
  });
  return same ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the cursor is not " << name;
}

void Key(WORD vk, bool down) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &in, sizeof in);
}

}  // namespace

TEST(ToolboxUi, ButtonsChooseTheToolThatThenActsOnThePicture) {
  const std::string dir = MakeFolder("toolbox_tools");
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(IniValue(dir, "ToolboxVisible"), "1");
  Running r = program::StartIn(dir, "pic.tif");
  HWND child = program::WaitImageChild(r, "pic.tif (1:1)");
  ASSERT_TRUE(child);
  HWND pane = program::PaneOf(child);
  HWND toolbox = FindToolbox(r);
  ASSERT_TRUE(toolbox);
  ui::Screenshot(toolbox, "toolbox.bmp");
  // Placed below the frame's top-left corner, clear of the frame's edges.
  const RECT frame = ui::WindowRect(r.frame), box = ui::WindowRect(toolbox);
  EXPECT_EQ(box.left, frame.left + 15);
  EXPECT_GT(box.top, frame.top + 35);
  // Out of the way of the picture, which sits at the client's top-left.
  const RECT mdi = ui::WindowRect(r.mdi);
  MoveWindow(child, box.right - mdi.left + 10, 0, 200, 150, TRUE);

  // Zoom: a click on the picture doubles it.
  ASSERT_TRUE(ChooseTool(toolbox, CMD_ToolsZoom));
  ASSERT_TRUE(ClickAt(pane, 10, 10));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(child) == "pic.tif (2:1)"; })) << ui::Text(child);
  // Its cursor over the picture: zoom in, with Shift out, with Ctrl+Shift the punch.
  const POINT over = ui::ToScreen(pane, 20, 20);
  SetCursorPos(over.x, over.y);
  SetCursorPos(over.x + 1, over.y);
  EXPECT_TRUE(ShowsCursor("IDC_ZOOMIN"));
  Key(VK_SHIFT, true);
  SetCursorPos(over.x, over.y);
  EXPECT_TRUE(ShowsCursor("IDC_ZOOMOUT"));
  Key(VK_CONTROL, true);
  SetCursorPos(over.x + 1, over.y);
  EXPECT_TRUE(ShowsCursor("IDC_PUNCH"));
  Key(VK_CONTROL, false);
  Key(VK_SHIFT, false);
  SetCursorPos(over.x, over.y);
  EXPECT_TRUE(ShowsCursor("IDC_ZOOMIN"));

  // The eyedropper puts the pixel into the primary well.
  ASSERT_TRUE(ChooseTool(toolbox, CMD_ToolsEyedropper));
  EXPECT_FALSE(Pressed(ui::FindChild(toolbox, {.id = CMD_ToolsZoom})));
  ASSERT_TRUE(ClickAt(pane, 12, 12));
  HWND primary = ui::FindChild(toolbox, {.id = CMD_ColorPrimary});
  ASSERT_TRUE(primary);
  const RECT well = ui::ClientRect(primary);
  EXPECT_TRUE(ui::WaitUntil([&] {
    return ui::PixelAt(primary, well.right / 2, well.bottom / 2) == RGB(0x40, 0x80, 0xc0);
  })) << std::hex
      << ui::PixelAt(primary, well.right / 2, well.bottom / 2);

  // Paint mode has no object buttons; the draw-mode button waits for a picture.
  for (int id : {CMD_ApplyEdges, CMD_ApplyBitmap, CMD_ApplyNone})
    EXPECT_FALSE(ui::IsEnabled(ui::FindChild(toolbox, {.id = id}))) << id;
  EXPECT_TRUE(ui::IsEnabled(ui::FindChild(toolbox, {.id = CMD_FileDraw})));
  EXPECT_TRUE(Pressed(ui::FindChild(toolbox, {.id = CMD_FilePaint})));

  // Window > Toolbox hides it and shows it again.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_WindowShowToolbox));
  EXPECT_TRUE(ui::WaitUntil([&] { return !ui::IsShown(toolbox); }));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_WindowShowToolbox));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::IsShown(toolbox); }));
  program::ExitDiscarding(r);
}

TEST(ToolboxUi, ItsPlaceAndRollUpOutliveARestart) {
  const std::string dir = MakeFolder("toolbox_place");
  ASSERT_FALSE(dir.empty());
  RECT placed;
  {
    Running r = program::StartIn(dir);
    ASSERT_TRUE(r.frame);
    HWND toolbox = FindToolbox(r);
    ASSERT_TRUE(toolbox);
    HWND bar = ui::FindChild(toolbox, {.id = 2199});
    ASSERT_TRUE(bar);
    const RECT at = ui::WindowRect(toolbox), c = ui::ClientRect(bar);
    ASSERT_TRUE(Reachable(bar, 10, c.bottom / 2));
    ASSERT_TRUE(ui::Drag(bar, {10, c.bottom / 2}, {10 + 150, c.bottom / 2 + 40}));
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::WindowRect(toolbox).left > at.left + 100; }));
    placed = ui::WindowRect(toolbox);
    // Rolled up by a double click on its caption.
    ASSERT_TRUE(ui::DoubleClick(bar, 10, c.bottom / 2));
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::WindowRect(toolbox).bottom - ui::WindowRect(toolbox).top < 40; }));
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileExit));
    ASSERT_TRUE(r.app.WaitExit());
  }
  EXPECT_EQ(IniValue(dir, "ToolboxPosition"), std::to_string(placed.left) + "," + std::to_string(placed.top));
  EXPECT_EQ(IniValue(dir, "ToolboxRolledUp"), "1");
  {
    Running r = program::StartIn(dir);
    HWND toolbox = FindToolbox(r);
    ASSERT_TRUE(toolbox);
    const RECT again = ui::WindowRect(toolbox);
    EXPECT_EQ(again.left, placed.left);
    EXPECT_EQ(again.top, placed.top);
    EXPECT_LT(again.bottom - again.top, 40) << "still rolled up";
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileExit));
    ASSERT_TRUE(r.app.WaitExit());
  }
  // A place off the screen counts for neither coordinate that lies off it.
  SetIniValue(dir, "ToolboxPosition", "60000,77");
  SetIniValue(dir, "ToolboxRolledUp", "0");
  {
    Running r = program::StartIn(dir);
    HWND toolbox = FindToolbox(r);
    ASSERT_TRUE(toolbox);
    const RECT frame = ui::WindowRect(r.frame), at = ui::WindowRect(toolbox);
    EXPECT_EQ(at.left, frame.left + 15);
    EXPECT_EQ(at.top, 77);
    EXPECT_GT(at.bottom - at.top, 200) << "rolled down";
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileExit));
    ASSERT_TRUE(r.app.WaitExit());
  }
}

// The lasso box's buttons serve the lasso tools: a lasso drawn with the
// rectangle tool chosen on the Toolbox enables LassoNew; the eyedropper, a
// tool of no lassos, greys every button whatever the lassos.
TEST(ToolboxUi, TheLassoBoxServesTheLassoTools) {
  const std::string dir = MakeFolder("toolbox_lassobox");
  ASSERT_FALSE(dir.empty());
  Running r = program::StartIn(dir, "pic.tif");
  HWND child = program::WaitImageChild(r, "pic.tif (1:1)");
  ASSERT_TRUE(child);
  HWND pane = program::PaneOf(child);
  HWND toolbox = FindToolbox(r);
  ASSERT_TRUE(toolbox);
  const RECT box = ui::WindowRect(toolbox), mdi = ui::WindowRect(r.mdi);
  MoveWindow(child, box.right - mdi.left + 10, 0, 200, 150, TRUE);
  EXPECT_EQ(IniValue(dir, "LassoEditVisible"), "0");
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_WindowShowLassoEdit));
  HWND lassos = ui::WaitTop({.cls = "Toolbox Class", .title = "Lassos", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(lassos);
  ui::Screenshot(lassos, "lassobox.bmp");
  const auto enabled = [&] {
    std::vector<int> on;
    for (int id = CMD_LassoUndo; id <= CMD_LassoLast; id++)
      if (ui::IsEnabled(ui::FindChild(lassos, {.id = id}))) on.push_back(id);
    return on;
  };
  EXPECT_EQ(enabled(), std::vector<int>{});

  ASSERT_TRUE(ChooseTool(toolbox, CMD_ToolsRect));
  ASSERT_TRUE(Reachable(pane, 4, 4));
  ASSERT_TRUE(ui::Drag(pane, {4, 4}, {30, 24}));
  EXPECT_TRUE(ui::WaitUntil([&] {
    const std::vector<int> on = enabled();
    return std::find(on.begin(), on.end(), CMD_LassoNew) != on.end();
  }));
  ASSERT_TRUE(ChooseTool(toolbox, CMD_ToolsEyedropper));
  EXPECT_TRUE(ui::WaitUntil([&] { return enabled().empty(); }));
  program::ExitDiscarding(r);
}
