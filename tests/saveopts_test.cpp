// The save options in the test's own process, format by format: which dialog
// each target asks (by its title), what it lets the user choose, the block
// it hands back on OK, and that Cancel leaves the caller's block as it was.
// The dialogs run on the test's thread as the program runs them; a driver
// thread answers them as a user would.
#include "formats/dialogs/saveopts.h"
#include "core/app/app.h"
#include "tests/uidriver/uidriver.h"
#include "tests/support/testthread.h"
#include <gtest/gtest.h>
#include <commctrl.h>
#include <atomic>
#include <cstring>
#include <functional>

namespace {

void Ensure() {
  if (!g_instance) g_instance = GetModuleHandleA(nullptr);
  InitCommonControls();
}

FileFormatRecord Block(int format, int bits, int color, uint32_t flags = 0) {
  FileFormatRecord so = {};
  so.FormatId = format;
  so.MaxBits = bits;
  so.Color = color;
  so.Flags = flags;
  return so;
}

HWND WaitOwnTop(const char *title, DWORD ms = ui::kWait) {
  return ui::WaitTop({.title = title, .pid = GetCurrentProcessId(), .visible = true}, ms);
}

// Runs ImageSaveOptions here while user() answers on a thread of its own;
// a user that gets stuck, or a dialog still up a deadline after the user is
// done, has every dialog cancelled so that the call returns (and the case
// fails) rather than hanging the program.
int RunWithUser(FileFormatRecord *so, const std::function<bool()> &user) {
  std::atomic<bool> done{false};
  TestThread t([&] {
    const bool answered = user();
    if (answered) ui::WaitUntil([&] { return done.load(); });
    while (!done) {
      for (HWND w : ui::TopWindows({.cls = "#32770", .pid = GetCurrentProcessId(), .visible = true}))
        PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
      ui::Pause(200);
    }
  });
  int rc = ImageSaveOptions(nullptr, so);
  done = true;
  t.join();
  return rc;
}

bool Checked(HWND dlg, int id) {
  return SendMessageA(ui::FindChild(dlg, {.id = id}), BM_GETCHECK, 0, 0) == BST_CHECKED;
}
bool Enabled(HWND dlg, int id) { return ui::IsEnabled(ui::FindChild(dlg, {.id = id})); }

}  // namespace

// Each target format's adjustment and dialog: the title the user sees, the
// choices it offers, and the block OK gives back.
TEST(SaveOptions, EachFormatAsksItsOwnQuestionsAndGivesBackTheChoice) {
  Ensure();
  struct Case {
    const char *name;
    FileFormatRecord in;
    const char *title;              // null: nothing is asked
    std::function<bool(HWND)> act;  // the user's choices before OK
    int bits, color, compression, jpeg;
  } cases[] = {
      {"16-bit image as TIFF offers 24", Block(FMT_TIFF, 16, 1), "TIF Save Options",
       [](HWND d) { return Checked(d, 32105) && ui::PressButton(d, 32102); }, 24, 1, SO_COMPRESSED | SO_LZW, 0},
      {"CMYK TIFF: only the two plane choices", Block(FMT_TIFF, 32, 2), "CMYK Save Options",
       [](HWND d) { return Checked(d, 32118) && !ui::FindChild(d, {.id = 32103}) && ui::PressButton(d, 32119); }, 40, 1,
       0, 0},
      {"BMP at 8 bits: grey", Block(FMT_BMP, 32, 1), "Image Save Options",
       [](HWND d) {
         return Checked(d, 32105) && !Enabled(d, 32107) && ui::PressButton(d, 32103) &&
                ui::WaitUntil([&] { return Enabled(d, 32107) && Enabled(d, 32111); }) && ui::PressButton(d, 32107) &&
                ui::WaitUntil([&] { return !Enabled(d, 32111); });
       },
       8, 0, 0, 0},
      {"JPEG quality typed", Block(FMT_JPEG, 32, 1), "JPEG Quality",
       [](HWND d) {
         SetWindowTextA(ui::FindChild(d, {.id = 32115}), "83");
         return ui::WaitUntil([&] { return SendMessageA(ui::FindChild(d, {.id = 32112}), TBM_GETPOS, 0, 0) == 83; });
       },
       24, 1, 0, 83},
      {"GIF asks no depth", Block(FMT_GIF, 24, 1), "Image Save Options",
       [](HWND d) { return !ui::FindChild(d, {.id = 32105}) && Enabled(d, 32107); }, 8, 1, 0, 0},
      {"mask as Targa asks compression", Block(FMT_TARGA, 8, 0, SO_MASKFILE), "Alpha Save Options",
       [](HWND d) { return ui::PressButton(d, 32117); }, 8, 0, SO_COMPRESSED, 0},
      {"mask as BMP asks nothing", Block(FMT_BMP, 24, 1, SO_MASKFILE), nullptr, nullptr, 8, 0, 0, 0},
      {"PSD asks nothing, 24 bits", Block(FMT_PSD, 32, 0), nullptr, nullptr, 24, 1, 0, 0},
      {"DRAS: 24 and 32 only", Block(FMT_DRAS, 8, 1), "DRAS Save Options",
       [](HWND d) {
         HWND page = ui::WaitChild(d, {.id = 32106});
         page = page ? ui::ParentOf(page) : nullptr;
         return page && !Enabled(page, 32103) && !Enabled(page, 32104) && Enabled(page, 32105) &&
                Enabled(page, 32106) && ui::PressButton(page, 32106);
       },
       32, 1, 0, 0},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.name);
    FileFormatRecord so = c.in;
    int rc = RunWithUser(&so, [&] {
      if (!c.title) return true;
      HWND d = WaitOwnTop(c.title);
      if (!d) return false;
      // No picture of the dialog is taken: this thread's read of the screen
      // beside the dialog thread's own X calls deadlocked wine's X library.
      ui::Pause(200);
      return c.act(d) && ui::PressButton(d, IDOK) && ui::WaitGone(d);
    });
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(so.MaxBits, c.bits);
    EXPECT_EQ(so.Color, c.color);
    EXPECT_EQ(so.Quality, c.compression);
    if (c.jpeg) {
      EXPECT_EQ(SaveJpegQuality(so), c.jpeg);
    }
  }
}

// Cancel gives 2 and leaves the caller's block as it was, in a dialog and in
// the Targa sheet.
TEST(SaveOptions, CancelLeavesTheBlockUnchanged) {
  Ensure();
  for (const char *title : {"TIF Save Options", "TGA Save Options"}) {
    SCOPED_TRACE(title);
    FileFormatRecord so = Block(title[1] == 'I' ? FMT_TIFF : FMT_TARGA, 16, 1);
    const FileFormatRecord before = so;
    int rc = RunWithUser(&so, [&] {
      HWND d = WaitOwnTop(title);
      if (!d) return false;
      HWND bits8 = ui::WaitChild(d, {.id = 32103});
      return bits8 && ui::PressButton(ui::ParentOf(bits8), 32103) && ui::PressButton(d, IDCANCEL) && ui::WaitGone(d);
    });
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(memcmp(&so, &before, sizeof so), 0);
  }
}

// The Targa sheet's Options page: dithering at 16 bits offers None and
// Diffusion, at 8 bits Fixed and Diffusion, at 24 nothing; with "Include
// Information in file" cleared the Information page's texts cannot be edited,
// and OK hands back the choices and the header block with the flag cleared.
TEST(SaveOptions, TargaSheetFollowsDepthAndTheInformationSwitch) {
  Ensure();
  FileFormatRecord so = Block(FMT_TARGA, 16, 1);
  bool fieldsOff = false, sixteen = false, eight = false, twentyFour = false;
  int rc = RunWithUser(&so, [&] {
    HWND sheet = WaitOwnTop("TGA Save Options");
    HWND include = sheet ? ui::WaitChild(sheet, {.id = 15907}) : nullptr;
    if (!include) return false;
    HWND page = ui::ParentOf(include);
    sixteen = Checked(page, 32104) && Enabled(page, 32109) && !Enabled(page, 32110) && Enabled(page, 32111);
    if (!ui::PressButton(page, 32103)) return false;
    eight = ui::WaitUntil([&] { return !Enabled(page, 32109) && Enabled(page, 32110) && Enabled(page, 32111); });
    if (!ui::PressButton(page, 32105)) return false;
    twentyFour = ui::WaitUntil([&] { return !Enabled(page, 32109) && !Enabled(page, 32110) && !Enabled(page, 32111); });
    if (SendMessageA(include, BM_GETCHECK, 0, 0) == BST_CHECKED && !ui::PressButton(page, 15907)) return false;
    SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
    HWND author = ui::WaitChild(sheet, {.id = 15901, .visible = true});
    fieldsOff = author && ui::WaitUntil([&] { return !ui::IsEnabled(author); });
    return ui::PressButton(sheet, IDOK) && ui::WaitGone(sheet);
  });
  EXPECT_EQ(rc, 1);
  EXPECT_TRUE(sixteen);
  EXPECT_TRUE(eight);
  EXPECT_TRUE(twentyFour);
  EXPECT_TRUE(fieldsOff);
  EXPECT_EQ(so.MaxBits, 24);
  ASSERT_TRUE(so.Extra);
  TgaHeaderBlock *block = (TgaHeaderBlock *)so.Extra;
  EXPECT_EQ(block->extFlag, 0);
  delete block;
}
