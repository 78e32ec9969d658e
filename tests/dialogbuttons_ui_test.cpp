// The closing buttons of the options dialogs as a user meets them, on two
// pictures made by netpbm opened from the command line: Help tells that the
// help cannot be shown and leaves the dialog open, Cancel closes it and keeps
// nothing of what was changed in it (the dialog opened again shows the old
// state), OK closes it. One row per dialog. The Alpha Mask dialog's action
// buttons grey its closing buttons while their task runs.
#include "resources/resource.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <fstream>

namespace {

struct DialogCase {
  int command;
  const char *title;  // null: the image information, titled by its image
  int changed;        // a check box or radio button clicked before Cancel; 0: none
};

const DialogCase kDialogs[] = {
    {CMD_LassoOptions, "Lasso Options", IDC_LASSO_ANTIALIAS},        // Anti-alias
    {CMD_ImageColorPlane, "Color Plane Options", IDC_PLANE_CHECK2},  // the green plane
    {CMD_DensitometerOptions, "Densitometer Options", 2934},         // top display CMYK
    {CMD_WindowLink, "Link Options", IDC_LINK_IMAGETOIMAGE},         // Image->Image
    {CMD_WindowShowImageInfo, nullptr, 0},
};

const char kNoHelp[] = "Help Cannot Be Shown.\nThe Help Files Need WinHelp, Which This System Does Not Have.";

// Picks the command until its dialog comes (a command is refused while the
// load still holds the picture).
HWND Opens(const program::Running &r, const DialogCase &c) { return program::PickUntilDialog(r, c.command, c.title); }

// The message box the program shows over dlg, read and answered OK.
std::string BoxOver(const program::Running &r, HWND dlg) {
  HWND box = nullptr;
  ui::WaitUntil([&] {
    for (HWND w : ui::TopWindows({.cls = "#32770", .pid = r.app.pid, .visible = true}))
      if (w != dlg) box = w;
    return box && !ui::ReadMessageBox(box).text.empty();
  });
  if (!box) return "";
  const std::string text = ui::ReadMessageBox(box).text;
  ui::PressButton(box, IDOK);
  ui::WaitGone(box);
  return text;
}

LRESULT Check(HWND dlg, int id) { return SendMessageA(ui::FindChild(dlg, {.id = id}), BM_GETCHECK, 0, 0); }

}  // namespace

TEST(DialogButtonsUi, HelpTellsCancelKeepsNothingOkCloses) {
  const std::string dir = ui::MakeZadiriFolder("dlgbuttons");
  ASSERT_FALSE(dir.empty());
  std::ofstream(ui::JoinPath(dir, "ZADIRI.INI")) << "FileOpenMode, 1\nWarningFlags, 0\n";
  ASSERT_TRUE(libfiles::MakeTarga(libfiles::MakeColours(21, 13, 0, 1), ui::JoinPath(dir, "a.tga")));
  ASSERT_TRUE(libfiles::MakeTarga(libfiles::MakeColours(21, 13, 0, 2), ui::JoinPath(dir, "b.tga")));
  program::Running r = program::StartIn(dir, "a.tga b.tga");
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(program::WaitImageChild(r, "a.tga (1:1)"));
  ASSERT_TRUE(program::WaitImageChild(r, "b.tga (1:1)"));
  for (const DialogCase &c : kDialogs) {
    SCOPED_TRACE(c.title ? c.title : "image information");
    HWND dlg = Opens(r, c);
    ASSERT_TRUE(dlg);
    LRESULT before = 0;
    if (c.changed) {
      before = Check(dlg, c.changed);
      ASSERT_TRUE(ui::PressButton(dlg, c.changed));
      ASSERT_TRUE(ui::WaitUntil([&] { return Check(dlg, c.changed) != before; }));
    }
    // Help: the box says why no help comes; the dialog stays.
    ASSERT_TRUE(ui::PressButton(dlg, kHelpButton));
    EXPECT_EQ(BoxOver(r, dlg), kNoHelp);
    EXPECT_TRUE(ui::IsShown(dlg));
    if (!c.changed) {
      // Only OK closes the information.
      ASSERT_TRUE(ui::PressButton(dlg, IDOK));
      EXPECT_TRUE(ui::WaitGone(dlg));
      continue;
    }
    ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
    ASSERT_TRUE(ui::WaitGone(dlg));
    // Opened again it shows what it showed before the change.
    dlg = Opens(r, c);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(Check(dlg, c.changed), before);
    ASSERT_TRUE(ui::PressButton(dlg, IDOK));
    EXPECT_TRUE(ui::WaitGone(dlg));
  }
  program::ExitDiscarding(r);
}

// Help in a dialog opened from another (Shade Options from Warp Options):
// once its box is answered, that dialog is the active window again, over
// the one below it and the frame, which both wait for it.
TEST(DialogButtonsUi, HelpInADialogOverADialogLeavesItActive) {
  const std::string dir = program::FirstStartFolder("dlgbuttons_nested");
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(libfiles::MakeTarga(libfiles::MakeColours(21, 13, 0, 1), ui::JoinPath(dir, "a.tga")));
  program::Running r = program::StartIn(dir, "a.tga");
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(program::WaitImageChild(r, "a.tga (1:1)"));
  HWND warp = program::PickUntilDialog(r, CMD_ImageWarp, "Warp Options");
  ASSERT_TRUE(warp);
  ASSERT_TRUE(ui::PressButton(warp, IDC_WARP_SHADEOPTIONS));
  HWND shade = ui::WaitTop({.title = "Shade Options", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(shade);
  ASSERT_TRUE(ui::WaitUntil([&] { return GetForegroundWindow() == shade; }));
  ASSERT_TRUE(ui::PressButton(shade, kHelpButton));
  HWND box = nullptr;
  ASSERT_TRUE(ui::WaitUntil([&] {
    for (HWND w : ui::TopWindows({.cls = "#32770", .pid = r.app.pid, .visible = true}))
      if (w != warp && w != shade) box = w;
    return box != nullptr;
  }));
  EXPECT_EQ(ui::ReadMessageBox(box).text, kNoHelp);
  ASSERT_TRUE(ui::PressButton(box, IDOK));
  ASSERT_TRUE(ui::WaitGone(box));
  EXPECT_TRUE(ui::WaitUntil([&] { return GetForegroundWindow() == shade; }))
      << "the foreground is " << ui::Text(GetForegroundWindow());
  EXPECT_FALSE(ui::IsEnabled(r.frame));
  ASSERT_TRUE(ui::PressButton(shade, IDCANCEL) && ui::WaitGone(shade));
  ASSERT_TRUE(ui::PressButton(warp, IDCANCEL) && ui::WaitGone(warp));
  program::ExitDiscarding(r);
}

// The Alpha Mask dialog's action buttons act at once, as a task on the
// picture: the actions, OK and Show are greyed until it ends. Wipe writes the
// dialog's level, while the picture keeps its own: cancelled and opened
// again, the dialog shows the picture's level as it was.
TEST(DialogButtonsUi, AlphaMaskActionsGreyOkAndShowWhileTheyRunAndKeepThePicturesLevel) {
  const std::string dir = ui::MakeZadiriFolder("dlgbuttons_mask");
  ASSERT_FALSE(dir.empty());
  // Large enough that its wipe is seen running.
  ASSERT_TRUE(hostcmd::Run("ppmmake rgb:80/40/20 2400 1600 | ppmtotga -rgb", ui::JoinPath(dir, "big.tga")));
  program::Running r = program::StartIn(dir, "big.tga");  // the settings of a first start
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(program::WaitFileChild(r, "big.tga"));
  const DialogCase mask = {CMD_ImageAlphaMask, "Alpha Mask Options", 0};
  HWND dlg = Opens(r, mask);
  ASSERT_TRUE(dlg);
  HWND level = ui::FindChild(dlg, {.id = IDC_MASK_LEVELTEXT});
  HWND ok = ui::FindChild(dlg, {.id = IDOK}), show = ui::FindChild(dlg, {.id = IDC_MASK_SHOW});
  HWND wipe = ui::FindChild(dlg, {.id = IDC_MASK_WIPE});
  ASSERT_TRUE(level && ok && show && wipe);
  EXPECT_EQ(ui::Text(level), "255");
  SendMessageA(level, WM_SETTEXT, 0, (LPARAM) "100");
  ASSERT_TRUE(ui::PressButton(dlg, IDC_MASK_WIPE));
  EXPECT_TRUE(
      ui::WaitUntil([&] { return !ui::IsEnabled(ok) && !ui::IsEnabled(show) && !ui::IsEnabled(wipe); }, ui::kWait, 1));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(ok) && ui::IsEnabled(show) && ui::IsEnabled(wipe); }));
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));
  dlg = Opens(r, mask);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(ui::Text(ui::FindChild(dlg, {.id = IDC_MASK_LEVELTEXT})), "255");
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));
  program::ExitDiscarding(r);
}
