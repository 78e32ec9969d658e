// The toolbar in the whole program: the buttons a first start shows across
// the frame above the pictures, which greys what cannot run, sends its
// commands as the menu does, wraps on a narrow frame, plays a queue button's
// file and keeps its layout in the settings file.
#include "tests/support/program.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <fstream>
#include <string>
#include <vector>

namespace {

using program::IniValue;
using program::Running;

HWND FindToolbar(const Running &r) { return ui::WaitChild(r.frame, {.cls = "ZAN Toolbar Class", .visible = true}); }

std::vector<HWND> Buttons(HWND toolbar) { return ui::ChildWindows(toolbar, {.cls = CC_BITMAPBUTTON}); }

// The MDI client's top in the frame's client: what the toolbar leaves it.
int ClientTop(const Running &r) {
  const RECT mdi = ui::WindowRect(r.mdi);
  POINT p = {mdi.left, mdi.top};
  ScreenToClient(r.frame, &p);
  return p.y;
}

bool WriteFile(const std::string &path, const std::string &text) {
  std::ofstream f(path, std::ios::binary);
  return f.write(text.data(), (std::streamsize)text.size()) && f.flush();
}

// A 24 x 24 24-bit bitmap file of one colour.
bool WriteBmp(const std::string &path, COLORREF colour) {
  const int s = 24, row = s * 3, size = 54 + row * s;
  std::string b(size, '\0');
  const auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = (char)(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, size), put32(10, 54), put32(14, 40), put32(18, s), put32(22, s);
  b[26] = 1, b[28] = 24;
  for (int i = 54; i < size; i += 3)
    b[i] = (char)GetBValue(colour), b[i + 1] = (char)GetGValue(colour), b[i + 2] = (char)GetRValue(colour);
  return WriteFile(path, b);
}

}  // namespace

// The first start's toolbar: 13 buttons and 6 separators on one row of 30
// pixels with the pictures below; Save greyed until a picture opens; the
// pointer resting on Open shows its tip, and a click there still opens the
// dialog; a narrow frame takes two rows.
TEST(ToolbarUi, DefaultButtonsSendTheirCommandsAndWrap) {
  const std::string dir = program::FirstStartWithTiff("toolbar_default", 40, 30);
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(IniValue(dir, "ToolbarActive"), "1");
  EXPECT_EQ(IniValue(dir, "QuickTipsShow"), "1");
  ASSERT_TRUE(program::SetIniValue(dir, "QuickTipsDelay", "0"));
  Running r = program::StartIn(dir);
  ASSERT_TRUE(r.frame);
  HWND bar = FindToolbar(r);
  ASSERT_TRUE(bar);
  EXPECT_EQ(Buttons(bar).size(), 13u);
  const RECT barRect = ui::WindowRect(bar);
  EXPECT_EQ(barRect.bottom - barRect.top, 30);
  // The pictures go below the bar once the frame has laid it out.
  EXPECT_TRUE(ui::WaitUntil([&] { return ClientTop(r) == 29; })) << ClientTop(r);
  // Buttons by the layout: Open first after a separator, 1:1 ending at 372.
  HWND open = ui::FindChild(bar, {.id = CMD_FileOpen});
  HWND oneToOne = ui::FindChild(bar, {.id = CMD_View1to1});
  ASSERT_TRUE(open && oneToOne);
  const auto at = [&](HWND b) {
    const RECT w = ui::WindowRect(b);
    POINT p = {w.left, w.top};
    ScreenToClient(bar, &p);
    return std::vector<int>{(int)p.x, (int)p.y, (int)(w.right - w.left), (int)(w.bottom - w.top)};
  };
  EXPECT_EQ(at(open), (std::vector<int>{10, 2, 24, 24}));
  EXPECT_EQ(at(oneToOne), (std::vector<int>{348, 2, 24, 24}));
  ui::Screenshot(bar, "toolbar.bmp");

  HWND save = ui::FindChild(bar, {.id = CMD_FileSave}), page = ui::FindChild(bar, {.id = CMD_ViewPage});
  ASSERT_TRUE(save && page);
  EXPECT_FALSE(ui::IsEnabled(save));
  EXPECT_FALSE(ui::IsEnabled(page));
  // The tip of Open, below the resting pointer, sized for its text as
  // ARIAL 15 wraps it in 200 pixels.
  ASSERT_TRUE(ui::Foreground(r.frame));
  ASSERT_TRUE(ui::Hover(open, 12, 12));
  HWND tip = ui::WaitTop({.cls = "QTWindowClass", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(tip) << "no tip over Open";
  EXPECT_EQ(ui::Text(tip), "Open an existing image");
  HDC dc = GetDC(nullptr);
  HFONT font = CreateFontA(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           PROOF_QUALITY, DEFAULT_PITCH, "ARIAL");
  HGDIOBJ old = SelectObject(dc, font);
  RECT text = {0, 0, 200, 0};
  DrawTextA(dc, "Open an existing image", -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  const RECT tipRect = ui::WindowRect(tip);
  EXPECT_EQ(tipRect.right - tipRect.left, text.right + 8);
  EXPECT_EQ(tipRect.bottom - tipRect.top, text.bottom + 4);
  EXPECT_EQ(tipRect.top, ui::ToScreen(open, 12, 12).y + 22);
  EXPECT_EQ(ui::PixelAt(tip, 1, 0), RGB(255, 255, 225));
  // A click hides it and reaches Open, whose dialog comes up.
  ASSERT_TRUE(ui::Click(open, 12, 12));
  EXPECT_TRUE(ui::WaitUntil([&] { return !ui::IsShown(tip); }));
  HWND dlg = ui::WaitDialog(r.app.pid);
  ASSERT_TRUE(dlg) << "the Open button opened nothing";
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));
  // The button pops back after its click.
  EXPECT_NE(SendMessageA(open, BM_GETCHECK, 0, 0), BST_CHECKED);

  // A picture: what its commands allow comes up on the buttons; Save waits
  // for a change.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileOpen));
  ASSERT_TRUE(filedialogs::AnswerFileDialog(r.app.pid, "Open Image File", "pic.tif"));
  ASSERT_TRUE(program::WaitImageChild(r, "pic.tif (1:1)"));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(page); }));
  EXPECT_FALSE(ui::IsEnabled(save));

  // A frame narrower than the 372 pixels of buttons: two rows.
  const RECT frame = ui::WindowRect(r.frame), client = ui::ClientRect(r.frame);
  const int edges = (frame.right - frame.left) - client.right;
  MoveWindow(r.frame, frame.left, frame.top, 300 + edges, frame.bottom - frame.top, TRUE);
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::WindowRect(bar).bottom - ui::WindowRect(bar).top == 59; }))
      << ui::WindowRect(bar).bottom - ui::WindowRect(bar).top;
  EXPECT_EQ(ClientTop(r), 58);
  EXPECT_EQ(at(oneToOne)[1], 28 + 2);

  // Window > Toolbar hides it and gives the pictures the room.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_WindowShowToolbar));
  EXPECT_TRUE(ui::WaitUntil([&] { return !ui::IsShown(bar); }));
  EXPECT_TRUE(ui::WaitUntil([&] { return ClientTop(r) == 0; }));
  program::ExitDiscarding(r);
  EXPECT_EQ(IniValue(dir, "ToolbarActive"), "0");
  EXPECT_EQ(IniValue(dir, "ToolbarItems"), "\"00020104001800292a2c003b3a002526003f40\"");
}

// A queue button plays MACRO_1.QUE from the queue folder (here hiding the
// Toolbox), shows the bitmap beside it and the queue's remark as its tip; a list the settings file spoils still gives a
// toolbar, and the layout goes back as the program reads it.
TEST(ToolbarUi, QueueButtonPlaysItsFileAndTheLayoutKeeps) {
  const std::string dir = program::FirstStartFolder("toolbar_macro");
  ASSERT_FALSE(dir.empty());
  const std::string queues = ui::JoinPath(dir, "QUEUES");
  CreateDirectoryA(queues.c_str(), nullptr);
  ASSERT_TRUE(WriteFile(ui::JoinPath(queues, "MACRO_1.QUE"), "[REM] Hide the tools\nSHOW:TOOLBOX VISIBLE=NO\n"));
  ASSERT_TRUE(WriteBmp(ui::JoinPath(queues, "MACRO_1.BMP"), RGB(255, 0, 0)));
  // Save, a pair that is no number, 1:1, an index past the table, the first
  // queue button, and an odd digit.
  ASSERT_TRUE(program::SetIniValue(dir, "ToolbarItems", "\"04zz40C1821\""));
  ASSERT_TRUE(program::SetIniValue(dir, "QuickTipsDelay", "0"));
  Running r = program::StartIn(dir);
  ASSERT_TRUE(r.frame);
  HWND toolbox = ui::WaitTop({.cls = "Toolbox Class", .title = "Tools", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(toolbox);
  HWND bar = FindToolbar(r);
  ASSERT_TRUE(bar);
  EXPECT_EQ(Buttons(bar).size(), 3u);
  HWND macro = ui::FindChild(bar, {.id = 4001});
  ASSERT_TRUE(macro);
  // The queue's own bitmap is its face.
  EXPECT_EQ(ui::PixelAt(macro, 12, 12), RGB(255, 0, 0));
  ASSERT_TRUE(ui::Foreground(r.frame));
  ASSERT_TRUE(ui::Hover(macro, 12, 12));
  HWND tip = ui::WaitTop({.cls = "QTWindowClass", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(tip) << "no tip over the queue button";
  EXPECT_EQ(ui::Text(tip), "Hide the tools");
  ASSERT_TRUE(ui::Click(macro, 12, 12));
  EXPECT_TRUE(ui::WaitUntil([&] { return !ui::IsShown(toolbox); }));
  ASSERT_TRUE(program::WaitQueueEnd(r.frame));
  program::Exit(r);
  EXPECT_EQ(IniValue(dir, "ToolbarItems"), "\"044082\"");

  // Nothing on the toolbar: a bare strip, saved as "-1".
  ASSERT_TRUE(program::SetIniValue(dir, "ToolbarItems", "\"-1\""));
  r = program::StartIn(dir);
  ASSERT_TRUE(r.frame);
  bar = FindToolbar(r);
  ASSERT_TRUE(bar);
  EXPECT_TRUE(Buttons(bar).empty());
  EXPECT_EQ(ClientTop(r), 29);
  program::Exit(r);
  EXPECT_EQ(IniValue(dir, "ToolbarItems"), "\"-1\"");
}

// While a queue plays the tool windows are set again now and then, not at
// each of its lines; once it has ended they show what it left: Page lit
// after a queue that opened a picture, greyed again after one that closed it.
TEST(ToolbarUi, AfterAQueueTheButtonsShowWhatItLeft) {
  const std::string dir = program::FirstStartWithTiff("toolbar_afterqueue", 40, 30);
  ASSERT_FALSE(dir.empty());
  const std::string que = ui::JoinPath(dir, "open.QUE");
  ASSERT_TRUE(WriteFile(que, "FILE:OPEN FILENAME=\"" + ui::JoinPath(dir, "pic.tif") +
                                 "\"\r\nCALCULATE:NORMAL\r\nCOLOR:PRIMARY RGB=240,220,190\r\n"));
  Running r = program::StartIn(dir, "\"" + que + "\"");
  ASSERT_TRUE(r.frame);
  HWND bar = FindToolbar(r);
  ASSERT_TRUE(bar);
  HWND page = ui::FindChild(bar, {.id = CMD_ViewPage});
  ASSERT_TRUE(page);
  ASSERT_TRUE(program::WaitFileChild(r, "pic.tif"));
  ASSERT_TRUE(program::WaitQueueEnd(r.frame));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(page); }));
  ASSERT_TRUE(program::PlayMacro(r, "FILE:CLOSE\r\n"));
  ASSERT_TRUE(ui::WaitUntil([&] { return !ui::FindChild(r.mdi, {.cls = "CHILDCLASS", .visible = true}); }));
  EXPECT_TRUE(ui::WaitUntil([&] { return !ui::IsEnabled(page); }));
  program::Exit(r);
}
