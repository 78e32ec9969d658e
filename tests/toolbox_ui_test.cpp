// The Toolbox in the whole program at the settings of a first start: its
// caption shows its title, its buttons choose the tool exactly as the menu
// does and the tool then acts on a netpbm picture; the lasso box comes from
// its command.
#include "tests/support/hostcmd.h"
#include "tests/support/program.h"
#include "resources/resource.h"
#include "platform/zaraz/zaraz.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using program::IniValue;
using program::Running;

// A first start's settings and a 40 x 30 picture by netpbm.
std::string MakeFolder(const char *name) { return program::FirstStartWithTiff(name, 40, 30); }

HWND FindToolbox(const Running &r) {
  // The lasso box is of the same class.
  return ui::WaitTop({.cls = "Toolbox Class", .title = "Tools", .pid = r.app.pid, .visible = true}, ui::kStartWait);
}

// The point of w shows w, or what covers it is said.
bool Reachable(HWND w, int x, int y) {
  if (ui::WaitReachable(w, x, y)) return true;
  HWND over = WindowFromPoint(ui::ToScreen(w, x, y));
  ADD_FAILURE() << "covered by " << ui::ClassName(over) << " \"" << ui::Text(over) << "\"";
  return false;
}
bool ClickAt(HWND w, int x, int y) { return Reachable(w, x, y) && ui::Click(w, x, y); }

bool Pressed(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// A tool chosen by a click on its button: the button stays pressed.
bool ChooseTool(HWND toolbox, int id) {
  HWND b = ui::FindChild(toolbox, {.id = id});
  return b && ClickAt(b, 15, 14) && ui::WaitUntil([&] { return Pressed(b); });
}

// Whether window shows text whole in the tool captions' font (the small caption
// font, bold): the text drawn here, each pixel inked or not, is found at
// some place of its picture, whose commonest colour is taken for its ground.
bool ShowsText(HWND window, const std::string &text) {
  const ui::Picture shot = ui::Capture(window, true);
  NONCLIENTMETRICSA ncm{};
  ncm.cbSize = sizeof ncm;
  if (shot.width <= 0 || !SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) return false;
  LOGFONTA lf = ncm.lfSmCaptionFont;
  lf.lfWeight = std::max<LONG>(lf.lfWeight, FW_BOLD);
  HFONT font = CreateFontIndirectA(&lf);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), (int)text.size(), &size);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = size.cx, bi.bmiHeader.biHeight = -size.cy;
  bi.bmiHeader.biPlanes = 1, bi.bmiHeader.biBitCount = 32;
  void *bits = nullptr;
  HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<bool> ink;
  if (dib && bits) {
    HGDIOBJ oldBitmap = SelectObject(dc, dib);
    std::fill_n((uint32_t *)bits, (size_t)size.cx * size.cy, 0xFFFFFFu);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutA(dc, 0, 0, text.c_str(), (int)text.size());
    GdiFlush();
    for (int i = 0; i < size.cx * size.cy; i++) ink.push_back((((uint32_t *)bits)[i] & 0xFFFFFF) != 0xFFFFFF);
    SelectObject(dc, oldBitmap);
  }
  if (dib) DeleteObject(dib);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(font);
  // Only the inked box: the font's cell may be higher than the caption.
  int left = size.cx, right = -1, top = size.cy, bottom = -1;
  for (int y = 0; y < size.cy && !ink.empty(); y++)
    for (int x = 0; x < size.cx; x++)
      if (ink[(size_t)y * size.cx + x])
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  if (right < 0) return false;
  std::map<COLORREF, int> counts;
  for (int y = 0; y < shot.height; y++)
    for (int x = 0; x < shot.width; x++) counts[shot.At(x, y)]++;
  const COLORREF ground =
      std::max_element(counts.begin(), counts.end(), [](auto &a, auto &b) { return a.second < b.second; })->first;
  const int w = right - left + 1, h = bottom - top + 1;
  for (int oy = 0; oy + h <= shot.height; oy++)
    for (int ox = 0; ox + w <= shot.width; ox++) {
      bool same = true;
      for (int y = 0; y < h && same; y++)
        for (int x = 0; x < w && same; x++)
          same = ink[(size_t)(top + y) * size.cx + left + x] == (shot.At(ox + x, oy + y) != ground);
      if (same) return true;
    }
  return false;
}

// Started on the picture of a new folder, the picture moved clear of the
// Toolbox: the Toolbox, or null when any step failed.
std::pair<Running, HWND> StartClearOfToolbox(const char *name) {
  const std::string dir = MakeFolder(name);
  if (dir.empty()) return {};
  Running r = program::StartIn(dir, "pic.tif");
  HWND child = program::WaitImageChild(r, "pic.tif (1:1)");
  HWND toolbox = child ? FindToolbox(r) : nullptr;
  if (!toolbox || !program::MoveRightOfToolbox(r, child, 200, 150)) toolbox = nullptr;
  return {std::move(r), toolbox};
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
  // Its caption shows its title whole, however narrow the box.
  HWND caption = ui::FindChild(toolbox, {.cls = "Tiny Caption Bar Class"});
  ASSERT_TRUE(caption);
  EXPECT_TRUE(ui::WaitUntil([&] { return ShowsText(caption, "Tools"); }));
  // Out of the way of the picture, which sits at the client's top-left.
  ASSERT_TRUE(program::MoveRightOfToolbox(r, child, 200, 150));

  // Zoom: a click on the picture doubles it.
  ASSERT_TRUE(ChooseTool(toolbox, CMD_ToolsZoom));
  ASSERT_TRUE(ClickAt(pane, 10, 10));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(child) == "pic.tif (2:1)"; })) << ui::Text(child);
  // The eyedropper puts the pixel into the primary well.
  ASSERT_TRUE(ChooseTool(toolbox, CMD_ToolsEyedropper));
  HWND zoom = ui::FindChild(toolbox, {.id = CMD_ToolsZoom});
  EXPECT_TRUE(ui::WaitUntil([&] { return !Pressed(zoom); }));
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

// The lasso box comes from its command, below the caption bar eight
// buttons; under a lasso tool New Lasso asks for a path that fills; the
// eyedropper, a tool of no lassos, greys every one.
TEST(ToolboxUi, TheLassoBoxServesTheLassoTools) {
  auto started = StartClearOfToolbox("toolbox_lassobox");
  Running &r = started.first;
  HWND toolbox = started.second;
  ASSERT_TRUE(toolbox);
  EXPECT_EQ(IniValue(r.dir, "LassoEditVisible"), "0");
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

  // Under a lasso tool New Lasso needs a path that fills: open paths alone
  // give none, a closed one inside a group does (files loaded by LASSO:LOAD).
  const auto write = [&](const std::string &name, const std::string &paths) {
    const std::string path = ui::JoinPath(r.dir, name);
    return hostcmd::Run("python3 '" + hostcmd::HostPath(ui::JoinPath(ui::SrcDir(), "tests\\tools\\zaofile.py")) +
                            "' lassos '" + hostcmd::HostPath(path) + "' " + paths,
                        path + ".txt")
               ? path
               : "";
  };
  const std::string open = write("open.zao", "'open 0,0 6400,0' 'open 0,0 0,6400 6400,6400'"),
                    grouped = write("grouped.zao", "group 'open 0,0 6400,0' '0,0 6400,0 6400,6400'");
  ASSERT_FALSE(open.empty() || grouped.empty());
  ASSERT_TRUE(ChooseTool(toolbox, CMD_ToolsRect));
  const auto lassoNew = [&] {
    const std::vector<int> on = enabled();
    return std::find(on.begin(), on.end(), CMD_LassoNew) != on.end();
  };
  const auto load = [&](const std::string &path) {
    return program::PlayMacro(r, "LASSO:LOAD FILENAME=\"" + path + "\"\r\n");
  };
  ASSERT_TRUE(load(grouped));
  EXPECT_TRUE(ui::WaitUntil(lassoNew)) << "a closed path in a group";
  ASSERT_TRUE(load(open));
  EXPECT_TRUE(ui::WaitUntil([&] { return !lassoNew(); })) << "open paths only";

  ASSERT_TRUE(ChooseTool(toolbox, CMD_ToolsEyedropper));
  EXPECT_TRUE(ui::WaitUntil([&] { return enabled().empty(); }));
  program::ExitDiscarding(r);
}

// Lassos a colour applied inside took away come back by Last Lasso with
// the undo they had: a lasso drawn where there was none can be undone (back
// to none) before, and again once it is back.
TEST(ToolboxUi, LastLassoBringsTheLassosBackWithTheirUndo) {
  auto started = StartClearOfToolbox("toolbox_lassolast");
  Running &r = started.first;
  HWND toolbox = started.second;
  ASSERT_TRUE(toolbox);
  HWND pane = program::PaneOf(program::WaitImageChild(r, "pic.tif (1:1)"));
  ASSERT_TRUE(pane);
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_WindowShowLassoEdit));
  HWND lassos = ui::WaitTop({.cls = "Toolbox Class", .title = "Lassos", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(lassos);
  const auto on = [&](int id) { return ui::IsEnabled(ui::FindChild(lassos, {.id = id})); };
  ASSERT_TRUE(ChooseTool(toolbox, CMD_ToolsRect));
  ASSERT_TRUE(ui::PostDrag(pane, {5, 5}, {25, 20}));
  ASSERT_TRUE(ui::WaitUntil([&] { return on(CMD_LassoNew); })) << "a rectangle lasso";
  EXPECT_TRUE(on(CMD_LassoUndo));
  ASSERT_TRUE(program::PlayMacro(r, "EDIT:APPLY-TOOL\r\n"));
  ASSERT_TRUE(ui::WaitUntil([&] { return on(CMD_LassoLast) && !on(CMD_LassoNew); })) << "the lasso goes";
  EXPECT_FALSE(on(CMD_LassoUndo));
  ASSERT_TRUE(program::PlayMacro(r, "LASSO:LAST\r\n"));
  ASSERT_TRUE(ui::WaitUntil([&] { return on(CMD_LassoNew) && !on(CMD_LassoLast); })) << "the lasso comes back";
  ASSERT_TRUE(on(CMD_LassoUndo)) << "with its undo";
  // Which still gives back no lasso.
  HWND undo = ui::FindChild(lassos, {.id = CMD_LassoUndo});
  ASSERT_TRUE(ClickAt(undo, 10, 10));
  EXPECT_TRUE(ui::WaitUntil([&] { return !on(CMD_LassoNew); })) << "the undo takes the lasso away";
  program::ExitDiscarding(r);
}

namespace {

// The window's top-left corner as the settings file writes it.
std::string Corner(HWND w) {
  const RECT r = ui::WindowRect(w);
  return std::to_string(r.left) + "," + std::to_string(r.top);
}

// A point of a caption bar's title, between its menu box and its roll box.
POINT TitlePoint(HWND caption) {
  const RECT c = ui::ClientRect(caption);
  const int s = std::max<int>(4, c.bottom - 2);
  return {(1 + s + c.right - 3 - 2 * s) / 2, c.bottom / 2};
}

HWND CaptionOf(HWND box) { return ui::FindChild(box, {.cls = "Tiny Caption Bar Class"}); }

bool RolledUp(HWND toolbox) { return SendMessageA(CaptionOf(toolbox), TCM_ISROLLEDUP, 0, 0) != 0; }

// A tool window dragged by its caption's title: it then lies dx, dy away.
// Dragged again only while it has not moved at all once its thread has
// answered: the program drops the mouse input waiting when its start-up
// arms the hover tips, after the tool windows show, so a press on a box
// shown in time can be lost on a loaded machine.
bool DragBy(HWND box, int dx, int dy) {
  HWND caption = CaptionOf(box);
  const RECT before = ui::WindowRect(box);
  const POINT title = caption ? TitlePoint(caption) : POINT{};
  const auto there = [&] {
    const RECT now = ui::WindowRect(box);
    return now.left == before.left + dx && now.top == before.top + dy;
  };
  const auto unmoved = [&] {
    const RECT now = ui::WindowRect(box);
    return now.left == before.left && now.top == before.top;
  };
  for (int tries = 0; tries < 3; tries++) {
    if (!caption || !Reachable(caption, title.x, title.y) || !ui::Drag(caption, title, {title.x + dx, title.y + dy}))
      return false;
    if (!ui::Settle(caption) || !unmoved()) break;
  }
  return ui::WaitUntil(there);
}

}  // namespace

// Dragged by their captions, the toolbox and the lasso box come back where
// they were left, the toolbox rolled up as it was; a saved corner off the
// screen is ignored on its own.
TEST(ToolboxUi, PlacesAndRollUpOutliveARestart) {
  const std::string dir = program::FirstStartFolder("toolbox_places");
  ASSERT_FALSE(dir.empty());
  Running r = program::StartIn(dir);
  HWND toolbox = FindToolbox(r);
  ASSERT_TRUE(toolbox);
  const RECT first = ui::WindowRect(toolbox);
  ASSERT_TRUE(DragBy(toolbox, 120, 90));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_WindowShowLassoEdit));
  HWND lassos = ui::WaitTop({.cls = "Toolbox Class", .title = "Lassos", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(lassos);
  ASSERT_TRUE(DragBy(lassos, -200, 60));  // leftward: the box starts near the screen's right edge
  const POINT title = TitlePoint(CaptionOf(toolbox));
  ASSERT_TRUE(Reachable(CaptionOf(toolbox), title.x, title.y));
  ASSERT_TRUE(ui::DoubleClick(CaptionOf(toolbox), title.x, title.y));
  ASSERT_TRUE(ui::WaitUntil([&] { return RolledUp(toolbox); }));
  const std::string toolboxAt = Corner(toolbox), lassosAt = Corner(lassos);
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileExit));
  ASSERT_TRUE(r.app.WaitExit());
  EXPECT_EQ(IniValue(dir, "ToolboxPosition"), toolboxAt);
  EXPECT_EQ(IniValue(dir, "LassoEditPosition"), lassosAt);
  EXPECT_EQ(IniValue(dir, "ToolboxRolledUp"), "1");

  r = program::StartIn(dir);
  toolbox = FindToolbox(r);
  ASSERT_TRUE(toolbox);
  EXPECT_EQ(Corner(toolbox), toolboxAt);
  EXPECT_TRUE(RolledUp(toolbox));
  lassos = ui::WaitTop({.cls = "Toolbox Class", .title = "Lassos", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(lassos);
  EXPECT_EQ(Corner(lassos), lassosAt);
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileExit));
  ASSERT_TRUE(r.app.WaitExit());

  // Past the screen's right edge: the left comes from the first start, the top stays.
  ASSERT_TRUE(program::SetIniValue(dir, "ToolboxPosition", "99999," + std::to_string(first.top + 90)));
  r = program::StartIn(dir);
  toolbox = FindToolbox(r);
  ASSERT_TRUE(toolbox);
  EXPECT_EQ(ui::WindowRect(toolbox).left, first.left);
  EXPECT_EQ(ui::WindowRect(toolbox).top, first.top + 90);
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileExit));
  EXPECT_TRUE(r.app.WaitExit());
}

namespace {

// The flyout panel holding the control of id (panels have no title).
HWND WaitPanel(const Running &r, int id, bool shown = true) {
  HWND found = nullptr;
  ui::WaitUntil([&] {
    for (HWND w : ui::TopWindows({.cls = "Toolbox Class", .pid = r.app.pid}))
      if (ui::FindChild(w, {.id = id}) && ui::IsShown(w) == shown) found = w;
    return found != nullptr;
  });
  return found;
}

bool RightClickButton(HWND toolbox, int id) {
  HWND b = ui::FindChild(toolbox, {.id = id});
  return b && Reachable(b, 15, 14) && ui::Click(b, 15, 14, ui::kRight);
}

bool ClickButton(HWND panel, int id) {
  HWND b = ui::FindChild(panel, {.id = id});
  const RECT c = ui::ClientRect(b);
  return b && Reachable(b, c.right / 2, c.bottom / 2) && ui::Click(b, c.right / 2, c.bottom / 2);
}

bool TypeValue(HWND panel, int id, const std::string &text) {
  HWND field = ui::FindChild(panel, {.id = id});
  if (field && ui::ClassName(field) != "Edit") field = ui::FindChild(field, {.cls = "Edit"});
  if (!field) return false;
  SendMessageA(field, EM_SETSEL, 0, -1);
  return ui::PostChars(field, text) && ui::WaitUntil([&] { return ui::Text(field) == text; });
}

}  // namespace

// The fills and transparency panels open beside their buttons while the
// frame waits disabled, set the tool's kind and value, and hand what changed
// to the frame when they close: a recording queue gets those lines, and a
// panel closed unchanged adds none. A press on the frame's caption closes an
// open panel.
TEST(ToolboxUi, FlyoutPanelsSetTheToolsAndTheFrameRecordsWhatChanged) {
  ui::DebugWindow trace;
  auto started = StartClearOfToolbox("toolbox_panels");
  Running &r = started.first;
  HWND toolbox = started.second;
  ASSERT_TRUE(toolbox);
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditQueueRecord));

  // Fills: beside the Toolbox, level with the Fills button.
  ASSERT_TRUE(RightClickButton(toolbox, CMD_ToolsFills));
  HWND fills = WaitPanel(r, CMD_FillsSmart);
  ASSERT_TRUE(fills);
  EXPECT_EQ(ui::WindowRect(fills).left, ui::WindowRect(toolbox).right);
  EXPECT_EQ(ui::WindowRect(fills).top, ui::WindowRect(ui::FindChild(toolbox, {.id = CMD_ToolsFills})).top);
  EXPECT_TRUE(ui::WaitUntil([&] { return !ui::IsEnabled(r.frame); }));
  EXPECT_TRUE(Pressed(ui::FindChild(fills, {.id = CMD_FillsSeed})));
  EXPECT_FALSE(ui::IsEnabled(ui::FindChild(fills, {.id = CMD_FillsLimit})));
  // Smart keeps the panel open for its limit.
  ASSERT_TRUE(ClickButton(fills, CMD_FillsSmart));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(ui::FindChild(fills, {.id = CMD_FillsLimit})); }));
  EXPECT_TRUE(ui::IsShown(fills));
  ASSERT_TRUE(TypeValue(fills, CMD_FillsLimit, "17"));
  ASSERT_TRUE(ClickButton(fills, IDC_PANEL_CLOSE));
  EXPECT_TRUE(ui::WaitUntil([&] { return !ui::IsShown(fills) && ui::IsEnabled(r.frame); }));
  EXPECT_NE(trace.WaitLine("Queue recorded: FillsSmart LIMIT=17"), "");
  // Another kind closes the panel at once.
  ASSERT_TRUE(RightClickButton(toolbox, CMD_ToolsFills));
  ASSERT_TRUE(WaitPanel(r, CMD_FillsSmart));
  EXPECT_TRUE(Pressed(ui::FindChild(fills, {.id = CMD_FillsSmart})));
  ASSERT_TRUE(ClickButton(fills, CMD_FillsBorder));
  EXPECT_TRUE(ui::WaitUntil([&] { return !ui::IsShown(fills); }));
  EXPECT_NE(trace.WaitLine("Queue recorded: FillsBorder"), "");

  // Transparency: closed unchanged it records nothing; a typed value is
  // recorded once, when the panel closes.
  ASSERT_TRUE(ClickButton(toolbox, CMD_ToolsTransparency));
  HWND trans = WaitPanel(r, CMD_ApplyTransparency);
  ASSERT_TRUE(trans);
  ASSERT_TRUE(ClickButton(trans, IDC_PANEL_CLOSE));
  ASSERT_TRUE(ui::WaitUntil([&] { return !ui::IsShown(trans); }));
  ASSERT_TRUE(ClickButton(toolbox, CMD_ToolsTransparency));
  ASSERT_TRUE(WaitPanel(r, CMD_ApplyTransparency));
  ASSERT_TRUE(TypeValue(trans, IDC_TRANS_EDIT, "100"));
  ASSERT_TRUE(ClickButton(trans, IDC_PANEL_CLOSE));
  EXPECT_NE(trace.WaitLine("Queue recorded: ApplyTransparency TRANS=100"), "");
  const std::vector<std::string> lines = trace.Lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string &l) { return l.find("Queue recorded: ApplyTransparency") != l.npos; }),
            1)
      << ::testing::PrintToString(lines);

  // A press on the frame's caption closes the open panel. (That the press
  // goes no further shows nowhere here: let through, it moves no frame under
  // wine either.)
  ASSERT_TRUE(RightClickButton(toolbox, CMD_ToolsFills));
  ASSERT_TRUE(WaitPanel(r, CMD_FillsSmart));
  const RECT frame = ui::WindowRect(r.frame);
  POINT caption = {(frame.left + frame.right) / 2,
                   frame.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
  ScreenToClient(r.frame, &caption);
  ASSERT_TRUE(ui::Click(r.frame, caption.x, caption.y));
  EXPECT_TRUE(ui::WaitUntil([&] { return !ui::IsShown(fills) && ui::IsEnabled(r.frame); }));
  program::ExitDiscarding(r);
}

namespace {

// Whether tool stands above the frame as a user sees it: later than the
// frame in the z-order's walk from the top, and a click at its centre
// lands on it or on one of its controls.
::testing::AssertionResult AboveFrame(const Running &r, HWND tool) {
  bool above = false;
  for (HWND w = GetWindow(r.frame, GW_HWNDPREV); w && !above; w = GetWindow(w, GW_HWNDPREV)) above = w == tool;
  const RECT c = ui::ClientRect(tool);
  HWND hit = WindowFromPoint(ui::ToScreen(tool, c.right / 2, c.bottom / 2));
  if (above && hit && GetAncestor(hit, GA_ROOT) == tool) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << (above ? "" : "below the frame; ") << "its centre shows "
                                       << ui::ClassName(hit) << " \"" << ui::Text(hit) << "\"";
}

}  // namespace

// Edit > Crop makes a new picture window; the Toolbox and the Brushes
// palette stay above the frame, where a click still reaches them.
TEST(ToolboxUi, ToolWindowsStayAboveTheFrameWhenACropMakesAWindow) {
  const std::string dir = program::FirstStartWithTiff("toolbox_crop", 120, 90);
  ASSERT_FALSE(dir.empty());
  Running r = program::StartOnFile(dir, "pic.tif");
  ASSERT_TRUE(r.pane);
  HWND toolbox = FindToolbox(r);
  ASSERT_TRUE(toolbox);
  HWND brushes = ui::FindTop({.cls = "Toolbox Class", .title = "Brushes", .pid = r.app.pid, .visible = true});
  if (!brushes) {
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_WindowShowBrushes));
  }
  brushes = ui::WaitTop({.cls = "Toolbox Class", .title = "Brushes", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(brushes);
  for (HWND tool : {toolbox, brushes}) ASSERT_TRUE(ui::WaitUntil([&] { return bool(AboveFrame(r, tool)); }));

  // A rectangle dragged on the picture, then Edit > Crop by the menu's keys.
  ASSERT_TRUE(ChooseTool(toolbox, CMD_ToolsRect));
  ASSERT_TRUE(Reachable(r.pane, 10, 8));
  ASSERT_TRUE(ui::Drag(r.pane, {10, 8}, {60, 50}, 5));
  ASSERT_TRUE(ui::Settle(r.pane));
  ASSERT_TRUE(ui::ChooseMenuByKeys(r.frame, 'E', 'O'));
  ASSERT_TRUE(ui::WaitUntil([&] { return program::ImageWindows(r.frame).size() == 2; }));
  HWND crop = nullptr;
  for (HWND w : program::ImageWindows(r.frame))
    if (w != r.child) crop = w;
  // The crop is done when the toolbar wakes for its picture. (No box is
  // opened to learn it: the frame active again would raise its tool windows.)
  HWND bar = ui::WaitChild(r.frame, {.cls = "ZAN Toolbar Class", .visible = true});
  HWND print = bar ? ui::FindChild(bar, {.id = CMD_FilePrint}) : nullptr;
  ASSERT_TRUE(print);
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(print); }));
  ASSERT_TRUE(ui::Settle(r.frame));
  ui::Screenshot(nullptr, "toolbox_crop.bmp");
  // The pointer brought over each as a user's hand brings it: under wine
  // the window under it is taken for the top one there.
  for (HWND tool : {toolbox, brushes}) {
    SCOPED_TRACE(ui::Text(tool));
    const RECT c = ui::ClientRect(tool);
    ASSERT_TRUE(ui::Hover(tool, c.right / 2, c.bottom / 2));
    ASSERT_TRUE(ui::Settle(r.frame));
    EXPECT_TRUE(ui::WaitUntil([&] { return bool(AboveFrame(r, tool)); })) << AboveFrame(r, tool);
  }
  EXPECT_TRUE(ui::IsShown(crop));
  program::ExitDiscarding(r);
}
