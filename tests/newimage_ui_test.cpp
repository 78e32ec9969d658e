// The New Image dialog in the whole program, driven by mouse and keys at the
// settings of a first start: centred over the frame, presets, proportions, orientation, units, the
// memory estimate, the size check, and the image File New then makes, whose
// size the saved Targa file's header gives.
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "resources/resource.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

using program::CommandOpensDialog;
using program::Running;
using program::StartIn;

HWND Item(HWND dlg, int id) { return ui::FindChild(dlg, {.id = id}); }

// A drop-down list chosen as a user does by keys: its label's mnemonic
// (Alt and the letter), then the entry's first letter (none: Home, the first
// entry).
bool Choose(HWND dlg, int id, const std::string &typed, const std::string &entry) {
  HWND combo = Item(dlg, id);
  const char mnemonic = id == IDC_NEWIMAGE_PRESETS ? 'P' : id == IDC_NEWIMAGE_PROPORTION ? 'O' : 'U';
  if (!combo || !ui::Foreground(dlg) || !ui::SendKey((UINT)mnemonic, ui::kAlt)) return false;
  if (!ui::WaitUntil([&] { return ui::FocusOf(dlg) == combo; })) return false;
  if (typed.empty())
    ui::SendKey(VK_HOME);
  else
    ui::SendText(typed);
  return ui::WaitUntil([&] { return ui::Text(combo) == entry; });
}

bool TypeSize(HWND dlg, int id, const std::string &text) {
  HWND edit = ui::FindChild(Item(dlg, id), {.cls = "Edit"});
  return edit && ui::Foreground(dlg) && ui::TypeInto(edit, text);
}

// Waits for the two size fields to read width and height.
::testing::AssertionResult Shows(HWND dlg, const std::string &width, const std::string &height) {
  if (ui::WaitUntil([&] {
        return ui::Text(Item(dlg, IDC_NEWIMAGE_WIDTH)) == width && ui::Text(Item(dlg, IDC_NEWIMAGE_HEIGHT)) == height;
      }))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "shows " << ui::Text(Item(dlg, IDC_NEWIMAGE_WIDTH)) << " x "
                                       << ui::Text(Item(dlg, IDC_NEWIMAGE_HEIGHT)) << ", not " << width << " x "
                                       << height;
}

::testing::AssertionResult Estimates(HWND dlg, const std::string &text) {
  HWND box = Item(dlg, IDC_NEWIMAGE_SIZEBOX);
  if (ui::WaitUntil([&] { return ui::Text(box) == text; })) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the estimate reads " << ui::Text(box);
}

void ClickCentre(HWND w) {
  const RECT c = ui::ClientRect(w);
  ui::Click(w, c.right / 2, c.bottom / 2);
}

// The new image, saved through Save As under name, as ImageMagick reads it:
// "width height".
std::string SavedSize(const Running &r, const std::string &name) {
  HWND child = ui::WaitChild(r.mdi, {.cls = "CHILDCLASS", .prefix = "(untitled) (", .visible = true}, ui::kStartWait);
  if (!child || !CommandOpensDialog(r, CMD_FileSaveAs, "Save Image File")) return "no window";
  const std::string path = ui::JoinPath(r.dir, name);
  if (!filedialogs::AnswerFileDialog(r.app.pid, "Save Image File", path)) return "not saved";
  if (!ui::WaitUntil([&] { return ui::Text(child).rfind(name + " (", 0) == 0; }, ui::kStartWait)) return "not saved";
  PostMessageA(child, WM_CLOSE, 0, 0);
  ui::WaitGone(child);
  // The Targa header's width and height (ImageMagick's policy refuses a
  // 40000-row picture).
  const std::string tga = libfiles::ReadAll(path);
  if (tga.size() < 18) return "unreadable";
  const auto word = [&](size_t at) { return (unsigned char)tga[at] | (unsigned char)tga[at + 1] << 8; };
  return std::to_string(word(12)) + " " + std::to_string(word(14));
}

}  // namespace

TEST(NewImageUi, PresetsProportionAndOrientationMakeTheImage) {
  const std::string dir = program::FirstStartFolder("newimage_presets");
  ASSERT_FALSE(dir.empty());
  Running r = StartIn(dir);
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(program::MoveFrameOffCentre(r));
  HWND dlg = CommandOpensDialog(r, CMD_FileNew, "New Image");
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(program::CentredOnFrame(r, dlg));
  // No picture and empty clipboards: only the presets that need neither.
  EXPECT_EQ(ui::ListItems(Item(dlg, IDC_NEWIMAGE_PRESETS)),
            (std::vector<std::string>{"None", "Default", "Screen", "2k", "4k", "8k", "16k"}));
  EXPECT_EQ(ui::Text(Item(dlg, IDC_NEWIMAGE_PRESETS)), "Default");
  EXPECT_TRUE(Shows(dlg, "1024", "768"));
  EXPECT_TRUE(Estimates(dlg, "Image size: 3072k"));

  ASSERT_TRUE(Choose(dlg, IDC_NEWIMAGE_PRESETS, "2", "2k"));
  EXPECT_TRUE(Shows(dlg, "2048", "2048"));
  ASSERT_TRUE(Choose(dlg, IDC_NEWIMAGE_PROPORTION, "4", "4x5"));
  EXPECT_TRUE(Shows(dlg, "1536", "2048"));
  ClickCentre(Item(dlg, IDC_NEWIMAGE_ORIENTATION));
  EXPECT_TRUE(Shows(dlg, "2048", "1536"));
  EXPECT_TRUE(Estimates(dlg, "Image size: 12288k"));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  EXPECT_EQ(SavedSize(r, "wide.tga"), "2048 1536");

  // Typing a size leaves the preset and the proportion; Square then makes
  // both sides the longer.
  dlg = CommandOpensDialog(r, CMD_FileNew, "New Image");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(ui::Text(Item(dlg, IDC_NEWIMAGE_PRESETS)), "2k");
  EXPECT_TRUE(Shows(dlg, "2048", "1536"));
  ASSERT_TRUE(TypeSize(dlg, IDC_NEWIMAGE_WIDTH, "1000"));
  ASSERT_TRUE(TypeSize(dlg, IDC_NEWIMAGE_HEIGHT, "600"));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(Item(dlg, IDC_NEWIMAGE_PRESETS)) == "None"; }));
  EXPECT_EQ(ui::Text(Item(dlg, IDC_NEWIMAGE_PROPORTION)), "Default");
  ASSERT_TRUE(Choose(dlg, IDC_NEWIMAGE_PROPORTION, "S", "Square"));
  EXPECT_TRUE(Shows(dlg, "1000", "1000"));
  EXPECT_TRUE(Estimates(dlg, "Image size: 3906k"));
  ClickCentre(Item(dlg, IDC_NEWIMAGE_CMYK));
  EXPECT_TRUE(Estimates(dlg, "Image size: 4882k"));
  ClickCentre(Item(dlg, IDC_NEWIMAGE_RGB));
  EXPECT_TRUE(Estimates(dlg, "Image size: 3906k"));
  // In inches at the default 300 dpi, to two decimals; back in pixels the
  // size is what it was.
  ASSERT_TRUE(Choose(dlg, IDC_NEWIMAGE_UNITS, "I", "Inches"));
  EXPECT_TRUE(Shows(dlg, "3.33", "3.33"));
  ASSERT_TRUE(Choose(dlg, IDC_NEWIMAGE_UNITS, "", "Pixels"));
  EXPECT_TRUE(Shows(dlg, "1000", "1000"));

  // A width above MaxImageWidth typed and Enter pressed is refused, the
  // focus back on the width; a height above it is not.
  ASSERT_TRUE(TypeSize(dlg, IDC_NEWIMAGE_WIDTH, "16385"));
  ASSERT_TRUE(ui::Foreground(dlg));
  ui::SendKey(VK_RETURN);
  HWND box = ui::WaitDialog(r.app.pid, dlg);
  ASSERT_TRUE(box);
  EXPECT_EQ(ui::ReadMessageBox(box).text, "Image height and width must be between 1 and 16384.");
  ui::PressButton(box, IDOK);
  ASSERT_TRUE(ui::WaitGone(box));
  HWND widthEdit = ui::FindChild(Item(dlg, IDC_NEWIMAGE_WIDTH), {.cls = "Edit"});
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::FocusOf(dlg) == widthEdit; }));
  ASSERT_TRUE(TypeSize(dlg, IDC_NEWIMAGE_WIDTH, "10"));
  ASSERT_TRUE(TypeSize(dlg, IDC_NEWIMAGE_HEIGHT, "40000"));
  ASSERT_TRUE(ui::Foreground(dlg));
  ui::SendKey(VK_RETURN);
  ASSERT_TRUE(ui::WaitGone(dlg));
  EXPECT_EQ(SavedSize(r, "tall.tga"), "10 40000");

  // Cancel makes nothing.
  const size_t windows = program::ImageWindows(r.frame).size();
  dlg = CommandOpensDialog(r, CMD_FileNew, "New Image");
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));
  ui::Settle(r.frame);
  EXPECT_EQ(program::ImageWindows(r.frame).size(), windows);
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileExit));
  EXPECT_TRUE(r.app.WaitExit());
}

// With a picture on the system clipboard its two presets come, and turning
// a copy of it is refused.
TEST(NewImageUi, ACopyOfTheSystemClipboardKeepsItsOrientation) {
  const std::string dir = program::FirstStartFolder("newimage_clipboard");
  ASSERT_FALSE(dir.empty());
  Running r = StartIn(dir);
  ASSERT_TRUE(r.frame);
  {
    BITMAPINFOHEADER h = {sizeof h, 30, 20, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, sizeof h + 30 * 20 * 4);
    ASSERT_TRUE(data);
    memcpy(GlobalLock(data), &h, sizeof h);
    GlobalUnlock(data);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    ASSERT_TRUE(SetClipboardData(CF_DIB, data));
    CloseClipboard();
  }
  HWND dlg = CommandOpensDialog(r, CMD_FileNew, "New Image");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(ui::ListItems(Item(dlg, IDC_NEWIMAGE_PRESETS)),
            (std::vector<std::string>{"None", "Default", "Screen", "System Clipboard", "Copy System Clipbd", "2k", "4k",
                                      "8k", "16k"}));
  ASSERT_TRUE(Choose(dlg, IDC_NEWIMAGE_PRESETS, "C", "Copy System Clipbd"));
  EXPECT_TRUE(Shows(dlg, "30", "20"));
  ClickCentre(Item(dlg, IDC_NEWIMAGE_ORIENTATION));
  HWND box = ui::WaitDialog(r.app.pid, dlg);
  ASSERT_TRUE(box);
  EXPECT_EQ(ui::ReadMessageBox(box).text,
            "Changing Orientation with 'Copy System Clipbd' Preset Is Not Allowed.\nSelect The 'System Clipboard' "
            "Preset Instead.");
  ui::PressButton(box, IDOK);
  ASSERT_TRUE(ui::WaitGone(box));
  EXPECT_TRUE(Shows(dlg, "30", "20"));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  EXPECT_EQ(SavedSize(r, "copy.tga"), "30 20");
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileExit));
  EXPECT_TRUE(r.app.WaitExit());
}
