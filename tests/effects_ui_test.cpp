// The colour apply as a user reaches it: pictures made by netpbm opened from
// the command line, the calculate mode picked from the menu, Edit > Apply
// Full answered at its question, and the result read from the screen and from
// the file Save As writes (read back by netpbm's tgatoppm): the calculate
// modes' formulas, undo and redo, the same bytes from every band count, and
// Esc leaving the picture as it was.
#include "tests/support/hostcmd.h"
#include "tests/support/tgafiles.h"
#include "resources/resource.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tgafiles::Picture;

struct Running {
  ui::Process app;
  HWND frame = nullptr, child = nullptr, pane = nullptr;
  std::string dir;
};

// The primary colour of the tests: red 224, green 160, blue 48.
const uint8_t kColour[3] = {48, 160, 224};  // blue, green, red
const char kColourSetting[] = "PrimaryColor, 30A0E0FF000000000000000000000000\n";

// Seeded colours, every byte value likely somewhere.
Picture Noise(int w, int h, uint32_t seed) {
  Picture p;
  p.w = w, p.h = h;
  p.px.resize((size_t)w * h * 4);
  uint32_t s = seed;
  for (size_t i = 0; i < p.px.size(); i++) {
    s = s * 1664525u + 1013904223u;
    p.px[i] = (i % 4 == 3) ? 255 : (uint8_t)(s >> 24);
  }
  return p;
}

std::string ReadAll(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The picture as a 24-bit Targa file written by netpbm's ppmtotga.
bool WriteWithNetpbm(const Picture &p, const std::string &path) {
  const std::string ppm = path + ".ppm";
  {
    std::ofstream f(ppm, std::ios::binary | std::ios::trunc);
    f << "P6\n" << p.w << " " << p.h << "\n255\n";
    std::vector<char> row((size_t)p.w * 3);
    for (int y = p.h - 1; y >= 0; y--) {  // PPM is top row first
      for (int x = 0; x < p.w; x++) {
        const uint8_t *s = p.row(y) + x * 4;
        row[(size_t)x * 3] = (char)s[2], row[(size_t)x * 3 + 1] = (char)s[1], row[(size_t)x * 3 + 2] = (char)s[0];
      }
      f.write(row.data(), (std::streamsize)row.size());
    }
    if (!f) return false;
  }
  const bool made = hostcmd::Run("ppmtotga -rgb '" + hostcmd::HostPath(ppm) + "'", path);
  DeleteFileA(ppm.c_str());
  return made;
}

// A Targa file as netpbm's tgatoppm reads it (w 0 when it cannot).
Picture ReadWithNetpbm(const std::string &file) {
  const std::string out = file + ".read.ppm";
  Picture p;
  if (!hostcmd::Run("tgatoppm '" + hostcmd::HostPath(file) + "'", out, ui::kWait)) return p;
  const std::string ppm = ReadAll(out);
  int w = 0, h = 0, max = 0, used = 0;
  if (sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used) != 3 || max != 255) return p;
  const size_t start = (size_t)used + 1;
  if (ppm.size() < start + (size_t)w * h * 3) return p;
  p.w = w, p.h = h;
  p.px.resize((size_t)w * h * 4);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const unsigned char *s = (const unsigned char *)ppm.data() + start + ((size_t)(h - 1 - y) * w + x) * 3;
      uint8_t *d = p.row(y) + x * 4;
      d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = 255;
    }
  return p;
}

// The calculate modes' formulas, with e the colour's byte and t the image's.
int Formula(int mode, int e, int t) {
  switch (mode) {
    case CMD_CalculateAdd: return std::min(255, e + t);
    case CMD_CalculateDarker: return std::min(e, t);
    case CMD_CalculateDifference: return std::abs(e - t);
    case CMD_CalculateDouble: return (((255 - t) * e + 255) >> 8) + t;
    case CMD_CalculateLighter: return std::max(e, t);
    case CMD_CalculateMultiply: return t - (((255 - e) * t + 255) >> 8);
    case CMD_CalculateSubtractSource: return std::max(t - e, 0);
    case CMD_CalculateSubtractTarget: return std::max(e - t, 0);
    default: return e;
  }
}

Picture Applied(const Picture &before, int mode) {
  Picture p = before;
  for (size_t i = 0; i < p.px.size(); i += 4)
    for (int k = 0; k < 3; k++) p.px[i + k] = (uint8_t)Formula(mode, kColour[k], before.px[i + k]);
  return p;
}

// ZADIRI started on a picture made by netpbm, in a folder of its own.
Running StartOn(const char *folder, const Picture &p, const std::string &ini) {
  Running r;
  r.dir = ui::MakeZadiriFolder(folder);
  if (r.dir.empty()) return r;
  std::ofstream(ui::JoinPath(r.dir, "ZADIRI.INI")) << ini << "FileOpenMode, 1\nUndoEnabled, 1\n" << kColourSetting;
  if (!WriteWithNetpbm(p, ui::JoinPath(r.dir, "picture.tga"))) return r;
  r.app = ui::Start(ui::JoinPath(r.dir, "ZADIRI.EXE"), "picture.tga", r.dir);
  if (!r.app) return r;
  r.frame = r.app.WaitFrame("FRAMECLASS");
  HWND mdi = r.frame ? ui::FindChild(r.frame, {.cls = "MDICLIENT"}) : nullptr;
  r.child = mdi ? ui::WaitChild(mdi, {.cls = "CHILDCLASS", .prefix = "picture.tga (", .visible = true}, ui::kStartWait)
                : nullptr;
  r.pane = r.child ? ui::FindChild(r.child, {.cls = "CHILDIMAGECLASS"}) : nullptr;
  return r;
}

// Picks a command until the window it opens (a dialog or message box) comes:
// a command is refused while a task still holds the image, as a user sees.
HWND CommandOpens(const Running &r, int command) {
  for (int tries = 0; tries < 20; tries++) {
    if (!ui::PostCommand(r.frame, command)) return nullptr;
    if (HWND box = ui::WaitDialog(r.app.pid, nullptr, ui::kShortWait)) return box;
  }
  return nullptr;
}

// Waits until no task holds the picture, as a user sees it: Save As opens
// its dialog only then. The dialog is cancelled.
bool WaitIdle(const Running &r) {
  for (int tries = 0; tries < 20; tries++) {
    ui::PostCommand(r.frame, CMD_FileSaveAs);
    if (HWND dlg = ui::WaitTop({.title = "Save Image File", .pid = r.app.pid, .visible = true}, ui::kShortWait))
      return ui::PressButton(dlg, IDCANCEL) && ui::WaitGone(dlg);
  }
  return false;
}

// Edit > Apply Full, its question answered OK; the box's text in *question.
bool ApplyFull(const Running &r, std::string *question = nullptr, const std::string &shot = "") {
  HWND box = CommandOpens(r, CMD_EditApplyFull);
  if (!box) return false;
  ui::WaitUntil([&] { return !ui::ReadMessageBox(box).text.empty(); });
  if (question) *question = ui::ReadMessageBox(box).text;
  if (!shot.empty()) ui::Screenshot(box, shot);
  return ui::PressButton(box, IDOK) && ui::WaitGone(box);
}

// Save As to name (a Targa file), the dialog answered as a user types.
bool SaveAs(const Running &r, const std::string &name) {
  HWND dlg = nullptr;
  for (int tries = 0; tries < 20 && !dlg; tries++) {
    ui::PostCommand(r.frame, CMD_FileSaveAs);
    dlg = ui::WaitTop({.title = "Save Image File", .pid = r.app.pid, .visible = true}, ui::kShortWait);
  }
  if (!dlg) return false;
  HWND edit = nullptr;
  for (HWND w : ui::ChildWindows(dlg, {.cls = "Edit"}))
    if (ui::IsShown(w)) {
      edit = w;
      break;
    }
  if (!edit) return false;
  SendMessageA(edit, WM_SETTEXT, 0, (LPARAM)name.c_str());
  return ui::PressButton(dlg, IDOK) && ui::WaitGone(dlg) &&
         ui::WaitUntil([&] { return ui::FileExists(name) && ReadWithNetpbm(name).w > 0; });
}

void Exit(Running &r) {
  ui::PostCommand(r.frame, CMD_FileExit);
  // Leaving asks whether to save the changed picture: No.
  if (HWND box = ui::WaitDialog(r.app.pid, nullptr, ui::kShortWait)) ui::PressButton(box, IDNO);
  r.app.WaitExit();
}

TEST(EffectsUi, ApplyFullGivesEachCalculateModesPixelsAndUndoRedoRestore) {
  const Picture start = Noise(41, 29, 2110);
  Running r = StartOn("efx_calc", start, "ProcessorsInSystem, 1\n");
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, start); }));

  Picture now = start, before = start;
  const int kModes[] = {CMD_CalculateNormal,     CMD_CalculateAdd,    CMD_CalculateDarker,
                        CMD_CalculateDifference, CMD_CalculateDouble, CMD_CalculateLighter,
                        CMD_CalculateMultiply,   CMD_CalculateSubtractSource, CMD_CalculateSubtractTarget};
  for (int mode : kModes) {
    // The mode is taken only while no task holds the picture.
    ASSERT_TRUE(WaitIdle(r));
    ASSERT_TRUE(ui::PostCommand(r.frame, mode));
    std::string question;
    const std::string shot = mode == CMD_CalculateNormal ? ui::JoinPath(ui::TestsDir(), "efx_question.bmp") : "";
    ASSERT_TRUE(ApplyFull(r, &question, shot)) << mode;
    EXPECT_EQ(question, "Apply Color to Full Image?");
    before = now;
    now = Applied(now, mode);
    if (!ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, now); })) {
      const Picture seen = tgafiles::FromCapture(ui::Capture(r.pane, true));
      int bad = 0, first = -1;
      for (size_t i = 0; i < now.px.size() && seen.px.size() == now.px.size(); i += 4)
        if (memcmp(&seen.px[i], &now.px[i], 3)) {
          if (first < 0) first = (int)i;
          bad++;
        }
      ADD_FAILURE() << mode << " " << bad << " pixels differ, first " << first << " seen " << (int)seen.px[first]
                    << "," << (int)seen.px[first + 1] << "," << (int)seen.px[first + 2] << " want "
                    << (int)now.px[first] << "," << (int)now.px[first + 1] << "," << (int)now.px[first + 2]
                    << " was " << (int)before.px[first] << "," << (int)before.px[first + 1] << ","
                    << (int)before.px[first + 2] << " size " << seen.w << "x" << seen.h;
    }
  }
  // Undo gives back the picture before the last apply exactly; redo the one after it.
  ASSERT_TRUE(WaitIdle(r));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditUndo));
  EXPECT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, before); }));
  ASSERT_TRUE(WaitIdle(r));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditRedo));
  EXPECT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, now); }));

  const std::string out = ui::JoinPath(r.dir, "out.tga");
  ASSERT_TRUE(SaveAs(r, out));
  EXPECT_TRUE(tgafiles::SameColours(ReadWithNetpbm(out), now));
  Exit(r);
}

TEST(EffectsUi, EveryBandCountWritesTheSingleThreadBytes) {
  // 101 rows: no band count above 1 divides them.
  const Picture start = Noise(53, 101, 21);
  const Picture want = Applied(start, CMD_CalculateMultiply);
  for (int processors : {1, 2, 3, 4, 8}) {
    char folder[32], ini[64];
    snprintf(folder, sizeof folder, "efx_bands%d", processors);
    snprintf(ini, sizeof ini, "ProcessorsInSystem, %d\nWarningFlags, 0\n", processors);
    Running r = StartOn(folder, start, ini);
    ASSERT_TRUE(r.pane) << processors;
    ASSERT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, start); }));
    ASSERT_TRUE(WaitIdle(r));
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_CalculateMultiply));
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditApplyFull));
    EXPECT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, want); })) << processors;
    const std::string out = ui::JoinPath(r.dir, "out.tga");
    ASSERT_TRUE(SaveAs(r, out)) << processors;
    const Picture back = ReadWithNetpbm(out);
    EXPECT_TRUE(tgafiles::SameColours(back, want)) << processors;
    Exit(r);
  }
}

TEST(EffectsUi, EscCancelsTheApplyWithThePictureUnchanged) {
  const Picture start = Noise(2400, 1500, 7);
  for (int processors : {1, 3}) {
    char folder[32], ini[64];
    snprintf(folder, sizeof folder, "efx_esc%d", processors);
    snprintf(ini, sizeof ini, "ProcessorsInSystem, %d\nWarningFlags, 0\n", processors);
    Running r = StartOn(folder, start, ini);
    ASSERT_TRUE(r.pane);
    // The picture is read whole before the apply (Save As comes once it is).
    const std::string first = ui::JoinPath(r.dir, "first.tga");
    ASSERT_TRUE(SaveAs(r, first));
    ASSERT_TRUE(WaitIdle(r));
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_CalculateDifference));
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditApplyFull));
    // Esc pressed again and again on the window while the apply runs: keys
    // for a busy window go to its task.
    for (int i = 0; i < 150; i++) {
      ui::PostKey(r.child, VK_ESCAPE);
      ui::Pause(10);
    }
    const std::string out = ui::JoinPath(r.dir, "out.tga");
    ASSERT_TRUE(SaveAs(r, out));
    const Picture back = ReadWithNetpbm(out);
    EXPECT_TRUE(tgafiles::SameColours(back, start)) << processors;
    Exit(r);
  }
}

}  // namespace
