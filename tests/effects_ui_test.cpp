// The colour apply as a user reaches it: pictures made by netpbm opened from
// the command line, the calculate mode picked from the menu, Edit > Apply
// Full answered at its question, and the result read from the screen and from
// the file Save As writes (read back by netpbm's tgatoppm): the calculate
// modes' formulas, undo and redo, the same bytes from every band count, and
// Esc leaving the picture as it was.
#include "tests/support/filedialogs.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "resources/resource.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using libfiles::ReadAll;
using libfiles::ReadWithNetpbm;
using program::Running;
using tgafiles::Picture;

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

// ZADIRI started on a picture made by netpbm, in a folder of its own; made,
// when given, is that picture's file made before, copied rather than made
// again.
Running StartOn(const char *folder, const Picture &p, const std::string &ini, const std::string &made = "") {
  Running r;
  r.dir = ui::MakeZadiriFolder(folder);
  if (r.dir.empty()) return r;
  std::ofstream(ui::JoinPath(r.dir, "ZADIRI.INI")) << ini << "FileOpenMode, 1\nUndoEnabled, 1\n" << kColourSetting;
  const std::string file = ui::JoinPath(r.dir, "picture.tga");
  if (made.empty() ? !libfiles::MakeTarga(p, file) : !CopyFileA(made.c_str(), file.c_str(), FALSE)) return r;
  return program::StartOnFile(r.dir, "picture.tga");
}

// The picture file of a test's first start, for the starts after it.
std::string MadePicture(const Running &first) { return ui::JoinPath(first.dir, "picture.tga"); }

// Edit > Apply Full, its question answered OK; the box's text in *question.
bool ApplyFull(const Running &r, std::string *question = nullptr, const std::string &shot = "") {
  HWND box = program::PickUntilDialog(r, CMD_EditApplyFull);
  if (!box) return false;
  ui::WaitUntil([&] { return !ui::ReadMessageBox(box).text.empty(); });
  if (question) *question = ui::ReadMessageBox(box).text;
  if (!shot.empty()) ui::Screenshot(box, shot);
  return ui::PressButton(box, IDOK) && ui::WaitGone(box);
}

// Save As to name (a Targa file), the dialog answered as a user types; the
// file as netpbm reads it in *back.
bool SaveAs(const Running &r, const std::string &name, Picture *back = nullptr) {
  HWND dlg = program::PickUntilDialog(r, CMD_FileSaveAs, "Save Image File");
  Picture read;
  const bool saved = dlg && filedialogs::AnswerFileDialog(r.app.pid, "Save Image File", name) &&
                     ui::WaitUntil(
                         [&] {
                           if (ui::FileExists(name)) read = ReadWithNetpbm(name);
                           return read.w > 0;
                         },
                         ui::kStartWait);  // pictures of ten million pixels
  if (back) *back = read;
  return saved;
}

TEST(EffectsUi, ApplyFullGivesEachCalculateModesPixelsAndUndoRedoRestore) {
  const Picture start = Noise(41, 29, 2110);
  Running r = StartOn("efx_calc", start, "ProcessorsInSystem, 1\n");
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, start); }));

  Picture now = start, before = start;
  const int kModes[] = {
      CMD_CalculateNormal,        CMD_CalculateAdd,     CMD_CalculateDarker,   CMD_CalculateDifference,
      CMD_CalculateDouble,        CMD_CalculateLighter, CMD_CalculateMultiply, CMD_CalculateSubtractSource,
      CMD_CalculateSubtractTarget};
  for (int mode : kModes) {
    // The mode is taken only while no task holds the picture.
    ASSERT_TRUE(program::WaitPictureFree(r));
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
      ADD_FAILURE() << mode << " " << bad << " pixels differ, first " << first << " seen " << (int)seen.px[first] << ","
                    << (int)seen.px[first + 1] << "," << (int)seen.px[first + 2] << " want " << (int)now.px[first]
                    << "," << (int)now.px[first + 1] << "," << (int)now.px[first + 2] << " was "
                    << (int)before.px[first] << "," << (int)before.px[first + 1] << "," << (int)before.px[first + 2]
                    << " size " << seen.w << "x" << seen.h;
    }
  }
  // Undo gives back the picture before the last apply exactly; redo the one after it.
  ASSERT_TRUE(program::WaitPictureFree(r));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditUndo));
  EXPECT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, before); }));
  ASSERT_TRUE(program::WaitPictureFree(r));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditRedo));
  EXPECT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, now); }));

  const std::string out = ui::JoinPath(r.dir, "out.tga");
  Picture back;
  ASSERT_TRUE(SaveAs(r, out, &back));
  EXPECT_TRUE(tgafiles::SameColours(back, now));
  program::ExitDiscarding(r);
}

TEST(EffectsUi, EveryBandCountWritesTheSingleThreadBytes) {
  // 101 rows: no band count above 1 divides them.
  const Picture start = Noise(53, 101, 21);
  const Picture want = Applied(start, CMD_CalculateMultiply);
  std::string made;  // the picture's file, made for the first start
  for (int processors : {1, 2, 3, 4, 8}) {
    char folder[32], ini[64];
    snprintf(folder, sizeof folder, "efx_bands%d", processors);
    snprintf(ini, sizeof ini, "ProcessorsInSystem, %d\nWarningFlags, 0\n", processors);
    Running r = StartOn(folder, start, ini, made);
    if (made.empty()) made = MadePicture(r);
    ASSERT_TRUE(r.pane) << processors;
    ASSERT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, start); }));
    ASSERT_TRUE(program::WaitPictureFree(r));
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_CalculateMultiply));
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditApplyFull));
    EXPECT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, want); })) << processors;
    const std::string out = ui::JoinPath(r.dir, "out.tga");
    Picture back;
    ASSERT_TRUE(SaveAs(r, out, &back)) << processors;
    EXPECT_TRUE(tgafiles::SameColours(back, want)) << processors;
    program::ExitDiscarding(r);
  }
}

TEST(EffectsUi, EscCancelsTheApplyWithThePictureUnchanged) {
  const Picture start = Noise(4000, 2500, 7);
  std::string made;  // the picture's file, made for the first start
  for (int processors : {1, 3}) {
    char folder[32], ini[64];
    snprintf(folder, sizeof folder, "efx_esc%d", processors);
    snprintf(ini, sizeof ini, "ProcessorsInSystem, %d\nWarningFlags, 0\n", processors);
    Running r = StartOn(folder, start, ini, made);
    if (made.empty()) made = MadePicture(r);
    ASSERT_TRUE(r.pane);
    // The picture is read whole before the apply (Save As comes once it is).
    const std::string first = ui::JoinPath(r.dir, "first.tga");
    ASSERT_TRUE(SaveAs(r, first));
    ASSERT_TRUE(program::WaitPictureFree(r));
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_CalculateDifference));
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditApplyFull));
    // Esc pressed again and again on the window while the apply runs: keys
    // for a busy window go to its task.
    for (int i = 0; i < 300; i++) {
      ui::PostKey(r.child, VK_ESCAPE);
      ui::Pause(5);
    }
    const std::string out = ui::JoinPath(r.dir, "out.tga");
    Picture back;
    ASSERT_TRUE(SaveAs(r, out, &back));
    int changed = 0;
    for (int y = 0; y < back.h && back.w == start.w; y++)
      changed += memcmp(back.row(y), start.row(y), (size_t)start.w * 4) != 0;
    EXPECT_TRUE(tgafiles::SameColours(back, start)) << processors << " processors: " << changed << " rows changed";
    program::ExitDiscarding(r);
  }
}

TEST(EffectsUi, ColourPlaneWithGreenOffLeavesGreenUntouched) {
  const Picture start = Noise(45, 27, 3144);
  Running r = StartOn("efx_plane", start, "ProcessorsInSystem, 2\nWarningFlags, 0\n");
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, start); }));
  ASSERT_TRUE(program::WaitPictureFree(r));
  HWND dlg = program::PickUntilDialog(r, CMD_ImageColorPlane);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(ui::Text(dlg), "Color Plane Options");
  HWND green = ui::FindChild(dlg, {.id = IDC_PLANE_CHECK2});
  ASSERT_TRUE(green);
  EXPECT_EQ(ui::Text(green), "&Grn");
  EXPECT_EQ(SendMessageA(green, BM_GETCHECK, 0, 0), BST_CHECKED);  // every plane on at first
  ui::Screenshot(dlg, ui::JoinPath(ui::TestsDir(), "efx_colorplane.bmp"));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_PLANE_CHECK2));
  ASSERT_TRUE(ui::WaitUntil([&] { return SendMessageA(green, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditApplyFull));
  Picture want = start;
  for (size_t i = 0; i < want.px.size(); i += 4) want.px[i] = kColour[0], want.px[i + 2] = kColour[2];
  EXPECT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, want); }));
  const std::string out = ui::JoinPath(r.dir, "out.tga");
  Picture back;
  ASSERT_TRUE(SaveAs(r, out, &back));
  EXPECT_TRUE(tgafiles::SameColours(back, want));
  program::ExitDiscarding(r);
}

TEST(EffectsUi, WindowLinkThenApplyFullGivesTheSourcesPixels) {
  const Picture source = Noise(39, 21, 3106), target = Noise(39, 21, 61);
  Running r;
  r.dir = ui::MakeZadiriFolder("efx_link");
  ASSERT_FALSE(r.dir.empty());
  std::ofstream(ui::JoinPath(r.dir, "ZADIRI.INI")) << "FileOpenMode, 1\nUndoEnabled, 1\nWarningFlags, 0\n"
                                                   << kColourSetting;
  ASSERT_TRUE(libfiles::MakeTarga(source, ui::JoinPath(r.dir, "source.tga")));
  ASSERT_TRUE(libfiles::MakeTarga(target, ui::JoinPath(r.dir, "target.tga")));
  r = program::StartIn(r.dir, "source.tga target.tga");
  ASSERT_TRUE(r.frame);
  HWND mdi = r.mdi;
  ASSERT_TRUE(ui::WaitChild(mdi, {.cls = "CHILDCLASS", .prefix = "source.tga (", .visible = true}, ui::kStartWait));
  r.child = ui::WaitChild(mdi, {.cls = "CHILDCLASS", .prefix = "target.tga (", .visible = true}, ui::kStartWait);
  ASSERT_TRUE(r.child);
  r.pane = ui::FindChild(r.child, {.cls = "CHILDIMAGECLASS"});
  // The two loads run at once, so either window may end up in front: Window >
  // Next Window until the target is the active one, as a user would.
  for (int tries = 0; tries < 10 && (HWND)SendMessageA(mdi, WM_MDIGETACTIVE, 0, 0) != r.child; tries++) {
    ui::PostCommand(r.frame, CMD_WindowNext);
    ui::WaitUntil([&] { return (HWND)SendMessageA(mdi, WM_MDIGETACTIVE, 0, 0) == r.child; }, ui::kShortWait);
  }
  ASSERT_EQ((HWND)SendMessageA(mdi, WM_MDIGETACTIVE, 0, 0), r.child);
  ASSERT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, target); }));
  ASSERT_TRUE(program::WaitPictureFree(r));

  // Window > Link: the other picture offered as the source, Image->Image.
  HWND dlg = program::PickUntilDialog(r, CMD_WindowLink);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(ui::Text(dlg), "Link Options");
  EXPECT_EQ(ui::Text(ui::FindChild(dlg, {.id = IDC_LINK_TARGET})), "target.tga");
  EXPECT_EQ(ui::ListItems(ui::FindChild(dlg, {.id = IDC_LINK_SOURCE})), std::vector<std::string>{"source.tga"});
  ASSERT_TRUE(ui::PressButton(dlg, IDC_LINK_IMAGETOIMAGE));
  HWND imageToImage = ui::FindChild(dlg, {.id = IDC_LINK_IMAGETOIMAGE});
  ASSERT_TRUE(ui::WaitUntil([&] { return SendMessageA(imageToImage, BM_GETCHECK, 0, 0) == BST_CHECKED; }));
  ui::Screenshot(dlg, ui::JoinPath(ui::TestsDir(), "efx_link.bmp"));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(r.child).find("<source.tga>") != std::string::npos; }))
      << ui::Text(r.child);

  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditApplyFull));
  EXPECT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, source); }));
  const std::string out = ui::JoinPath(r.dir, "out.tga");
  Picture back;
  ASSERT_TRUE(SaveAs(r, out, &back));
  EXPECT_TRUE(tgafiles::SameColours(back, source));

  // Unlinked, the colour applies again.
  ASSERT_TRUE(program::WaitPictureFree(r));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_WindowUnlink));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(r.child).find("<source.tga>") == std::string::npos; }));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditApplyFull));
  EXPECT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, Applied(source, CMD_CalculateNormal)); }));
  program::ExitDiscarding(r);
}

// ---- Alpha masks

// A picture with alpha as netpbm's pamtotga writes it (32 bits, top row first).
bool WriteAlphaWithNetpbm(const Picture &p, const std::string &path) {
  const std::string pam = path + ".pam";
  {
    std::ofstream f(pam, std::ios::binary | std::ios::trunc);
    f << "P7\nWIDTH " << p.w << "\nHEIGHT " << p.h << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (int y = p.h - 1; y >= 0; y--)
      for (int x = 0; x < p.w; x++) {
        const uint8_t *s = p.row(y) + x * 4;
        const char px[4] = {(char)s[2], (char)s[1], (char)s[0], (char)s[3]};
        f.write(px, 4);
      }
    if (!f) return false;
  }
  const bool made = hostcmd::Run("pamtotga '" + hostcmd::HostPath(pam) + "'", path);
  DeleteFileA(pam.c_str());
  return made;
}

// w x h bytes, row 0 the bottom row, written by netpbm: as an 8-bit grey
// Targa file (ppmtotga -mono) or as a 24-bit colour one of grey pixels.
bool WriteMaskWithNetpbm(const std::vector<uint8_t> &m, int w, int h, const std::string &path, bool colour) {
  const std::string pgm = path + ".pgm";
  {
    std::ofstream f(pgm, std::ios::binary | std::ios::trunc);
    f << "P5\n" << w << " " << h << "\n255\n";
    for (int y = h - 1; y >= 0; y--) f.write((const char *)&m[(size_t)y * w], w);
    if (!f) return false;
  }
  const std::string cmd = colour ? "pgmtoppm white '" + hostcmd::HostPath(pgm) + "' | ppmtotga -rgb"
                                 : "ppmtotga -mono '" + hostcmd::HostPath(pgm) + "'";
  const bool made = hostcmd::Run(cmd, path);
  DeleteFileA(pgm.c_str());
  return made;
}

// The bytes of a grey picture or of a Targa file's alpha as netpbm reads
// them, row 0 the bottom row (empty when it cannot).
std::vector<uint8_t> ReadPgm(const std::string &pgmPath, int w, int h) {
  const std::string pgm = ReadAll(pgmPath);
  int fw = 0, fh = 0, max = 0, used = 0;
  if (sscanf(pgm.c_str(), "P5 %d %d %d%n", &fw, &fh, &max, &used) != 3 || fw != w || fh != h || max != 255) return {};
  const size_t start = (size_t)used + 1;
  if (pgm.size() < start + (size_t)w * h) return {};
  std::vector<uint8_t> m((size_t)w * h);
  for (int y = 0; y < h; y++) memcpy(&m[(size_t)y * w], pgm.data() + start + (size_t)(h - 1 - y) * w, (size_t)w);
  return m;
}
std::vector<uint8_t> AlphaByNetpbm(const std::string &tga, int w, int h) {
  const std::string out = tga + ".alpha.pgm", sink = tga + ".sink";
  if (!hostcmd::Run("tgatoppm -alphaout='" + hostcmd::HostPath(out) + "' '" + hostcmd::HostPath(tga) +
                        "' > /dev/null && cat '" + hostcmd::HostPath(out) + "'",
                    sink))
    return {};
  return ReadPgm(sink, w, h);
}
std::vector<uint8_t> GreyByNetpbm(const std::string &tga, int w, int h) {
  const std::string out = tga + ".grey.pgm";
  if (!hostcmd::Run("tgatoppm '" + hostcmd::HostPath(tga) + "' | ppmtopgm", out)) return {};
  return ReadPgm(out, w, h);
}

// A mask command's file dialog answered: the Targa type chosen when saving,
// the name typed, OK.
bool MaskFileDialog(const Running &r, int command, const char *title, const std::string &name) {
  HWND dlg = program::PickUntilDialog(r, command, title);
  if (!dlg) return false;
  if (command == CMD_FileAlphaSave && !filedialogs::ChooseType(dlg, "Targa")) return false;
  return filedialogs::TypeNameAndOk(dlg, name) && ui::WaitGone(dlg) &&
         (command != CMD_FileAlphaSave || filedialogs::AcceptSaveOptions(r.app.pid));
}

int Combine(int command, int m, int a) {
  switch (command) {
    case CMD_FileAlphaMerge:
      return a == 0 ? m : (m == 255 || a == 255) ? 255 : m == 0 ? a : 255 - (((255 - m) * (255 - a) + 127) >> 8);
    case CMD_FileAlphaSubtract: return m == 255 ? 0 : m == 0 ? a : (a * (255 - m) + 255) >> 8;
    case CMD_FileAlphaIntersect: return m == 0 ? 0 : m == 255 ? a : (a * m + 255) >> 8;
    default: return m;
  }
}

TEST(EffectsUi, AlphaMaskFilesSaveAsNetpbmReadsAndCombineByTheirFormulas) {
  const int w = 37, h = 19;
  Picture p = Noise(w, h, 3105);
  std::vector<uint8_t> alpha((size_t)w * h);
  for (int i = 0; i < w * h; i++) {
    const int kEdges[] = {0, 255, 128, 1};
    const uint8_t a = i % 7 < 4 ? (uint8_t)kEdges[i % 7] : p.px[(size_t)i * 4];
    p.px[(size_t)i * 4 + 3] = alpha[(size_t)i] = a;
  }
  Running r;
  r.dir = ui::MakeZadiriFolder("efx_alpha");
  ASSERT_FALSE(r.dir.empty());
  std::ofstream(ui::JoinPath(r.dir, "ZADIRI.INI")) << "FileOpenMode, 1\nUndoEnabled, 1\n";
  const std::string in = ui::JoinPath(r.dir, "in.tga");
  ASSERT_TRUE(WriteAlphaWithNetpbm(p, in));
  ASSERT_EQ(AlphaByNetpbm(in, w, h), alpha);  // the fixture's alpha as netpbm reads it
  r = program::StartIn(r.dir, "in.tga");
  ASSERT_TRUE(r.frame);
  HWND mdi = r.mdi;
  ASSERT_TRUE(ui::WaitChild(mdi, {.cls = "CHILDCLASS", .prefix = "in.tga (", .visible = true}, ui::kStartWait));

  int n = 0;
  auto saveAndRead = [&]() {
    const std::string out = ui::JoinPath(r.dir, "saved" + std::to_string(n++) + ".tga");
    EXPECT_TRUE(MaskFileDialog(r, CMD_FileAlphaSave, "Save Alpha Mask", out));
    std::vector<uint8_t> got;
    ui::WaitUntil([&] { return ui::FileExists(out) && !(got = GreyByNetpbm(out, w, h)).empty(); });
    return got;
  };
  // The saved mask is the picture's alpha.
  EXPECT_EQ(saveAndRead(), alpha);

  // Each mask file combined into the alpha by its formula, then saved and read back.
  std::vector<uint8_t> m((size_t)w * h);
  for (int i = 0; i < w * h; i++) {
    const int kEdges[] = {0, 255, 128, 200};
    m[(size_t)i] = i % 5 < 4 ? (uint8_t)kEdges[(i / 5) % 4] : (uint8_t)(i * 37);
  }
  const std::string maskFile = ui::JoinPath(r.dir, "m.tga");
  ASSERT_TRUE(WriteMaskWithNetpbm(m, w, h, maskFile, false));
  for (int command : {CMD_FileAlphaMerge, CMD_FileAlphaSubtract, CMD_FileAlphaIntersect}) {
    ASSERT_TRUE(MaskFileDialog(r, command, "Load Alpha Mask", maskFile)) << command;
    for (size_t i = 0; i < alpha.size(); i++) alpha[i] = (uint8_t)Combine(command, m[i], alpha[i]);
    EXPECT_EQ(saveAndRead(), alpha) << command;
  }

  // A colour mask file larger than the picture loads its grey over the
  // overlapping rows and columns only.
  const int bw = w + 9, bh = h + 4;
  std::vector<uint8_t> big((size_t)bw * bh);
  for (size_t i = 0; i < big.size(); i++) big[i] = (uint8_t)(i * 13 + 5);
  const std::string bigFile = ui::JoinPath(r.dir, "big.tga");
  ASSERT_TRUE(WriteMaskWithNetpbm(big, bw, bh, bigFile, true));
  ASSERT_TRUE(MaskFileDialog(r, CMD_FileAlphaLoad, "Load Alpha Mask", bigFile));
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) alpha[(size_t)y * w + x] = big[(size_t)y * bw + x];
  EXPECT_EQ(saveAndRead(), alpha);

  // Invert gives 255 minus each alpha, twice the alpha again; Erase clears
  // it and Wipe sets it to the mask level (255, as an image starts).
  auto edit = [&](int command) {
    EXPECT_TRUE(program::WaitPictureFree(r));
    EXPECT_TRUE(ui::PostCommand(r.frame, command));
  };
  edit(CMD_MaskInvert);
  std::vector<uint8_t> inverted = alpha;
  for (uint8_t &a : inverted) a = (uint8_t)(255 - a);
  EXPECT_EQ(saveAndRead(), inverted);
  edit(CMD_MaskInvert);
  EXPECT_EQ(saveAndRead(), alpha);
  edit(CMD_MaskErase);
  EXPECT_EQ(saveAndRead(), std::vector<uint8_t>(alpha.size(), 0));
  edit(CMD_MaskWipe);
  EXPECT_EQ(saveAndRead(), std::vector<uint8_t>(alpha.size(), 255));
  program::ExitDiscarding(r);
}

TEST(EffectsUi, AlphaMaskDialogUseOutsideLimitsTheColourByTheMask) {
  const int w = 33, h = 17;
  Picture p = Noise(w, h, 30900);
  for (size_t i = 0; i < p.px.size(); i += 4) {
    const uint8_t kEdges[] = {0, 255, 128};
    if ((i / 4) % 4 < 3) p.px[i + 3] = kEdges[(i / 4) % 4];
  }
  Running r;
  r.dir = ui::MakeZadiriFolder("efx_maskdlg");
  ASSERT_FALSE(r.dir.empty());
  std::ofstream(ui::JoinPath(r.dir, "ZADIRI.INI")) << "FileOpenMode, 1\nUndoEnabled, 1\nWarningFlags, 0\n"
                                                   << kColourSetting;
  const std::string in = ui::JoinPath(r.dir, "in.tga");
  ASSERT_TRUE(WriteAlphaWithNetpbm(p, in));
  r = program::StartIn(r.dir, "in.tga");
  ASSERT_TRUE(r.frame);
  HWND mdi = r.mdi;
  r.child = ui::WaitChild(mdi, {.cls = "CHILDCLASS", .prefix = "in.tga (", .visible = true}, ui::kStartWait);
  ASSERT_TRUE(r.child);
  ASSERT_TRUE(program::WaitPictureFree(r));

  HWND dlg = program::PickUntilDialog(r, CMD_ImageAlphaMask);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(ui::Text(dlg), "Alpha Mask Options");
  HWND outside = ui::FindChild(dlg, {.id = IDC_MASK_OUTSIDE});
  EXPECT_FALSE(ui::IsEnabled(outside));  // no placement while the mask is off
  ASSERT_TRUE(ui::PressButton(dlg, IDC_MASK_USE));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(outside); }));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_MASK_OUTSIDE));
  ASSERT_TRUE(ui::WaitUntil([&] { return SendMessageA(outside, BM_GETCHECK, 0, 0) == BST_CHECKED; }));
  ui::Screenshot(dlg, ui::JoinPath(ui::TestsDir(), "efx_alphamask.bmp"));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));

  ASSERT_TRUE(program::WaitPictureFree(r));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditApplyFull));
  // Outside the mask: the colour by 255 minus each alpha; the mask unchanged.
  Picture want = p;
  for (size_t i = 0; i < want.px.size(); i += 4) {
    const int k = 255 - p.px[i + 3];
    for (int b = 0; b < 3; b++)
      want.px[i + b] = (uint8_t)(k == 0     ? p.px[i + b]
                                 : k == 255 ? kColour[b]
                                            : (p.px[i + b] * (255 - k) + kColour[b] * k + 255) >> 8);
  }
  const std::string out = ui::JoinPath(r.dir, "out.tga");
  ASSERT_TRUE(program::WaitPictureFree(r));
  Picture back;
  ASSERT_TRUE(SaveAs(r, out, &back));
  EXPECT_TRUE(tgafiles::SameColours(back, want));
  std::vector<uint8_t> alpha((size_t)w * h);
  for (int i = 0; i < w * h; i++) alpha[(size_t)i] = p.px[(size_t)i * 4 + 3];
  EXPECT_EQ(AlphaByNetpbm(out, w, h), alpha);
  program::ExitDiscarding(r);
}

// A value of the settings file as the program wrote it ("key, value").
std::string SettingValue(const std::string &ini, const std::string &key) {
  std::istringstream in(ReadAll(ini));
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, key.size() + 1, key + ",") == 0) {
      std::string v = line.substr(key.size() + 1);
      const size_t a = v.find_first_not_of(" \t"), b = v.find_first_of(" \t\r;/", a);
      return a == std::string::npos ? "" : v.substr(a, b == std::string::npos ? b : b - a);
    }
  return "";
}

// The spin's edit field, typed into as a user types.
bool TypeIntoSpin(HWND dlg, int id, const std::string &text) {
  return ui::TypeInto(ui::FindChild(ui::FindChild(dlg, {.id = id}), {.cls = "Edit"}), text);
}

TEST(EffectsUi, LassoOptionsOkStoresTheSettingsAndCancelChangesNothing) {
  const Picture start = Noise(16, 12, 2601);
  Running r = StartOn("efx_lassoopts", start, "WarningFlags, 0\nLassoSoftness, 3\nMaxEfxSize, 50\n");
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(program::WaitPictureFree(r));
  HWND dlg = program::PickUntilDialog(r, CMD_LassoOptions);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(ui::Text(dlg), "Lasso Options");
  HWND inside = ui::FindChild(dlg, {.id = IDC_LASSO_INSIDE}), outside = ui::FindChild(dlg, {.id = IDC_LASSO_OUTSIDE});
  HWND antiAlias = ui::FindChild(dlg, {.id = IDC_LASSO_ANTIALIAS});
  HWND softness = ui::FindChild(ui::FindChild(dlg, {.id = IDC_LASSO_SOFTNESS}), {.cls = "Edit"});
  ASSERT_TRUE(inside && outside && antiAlias && softness);
  EXPECT_EQ(SendMessageA(inside, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(antiAlias, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(ui::Text(softness), "3");

  // Load... asks for the lasso file; cancelled, the dialog comes back.
  ASSERT_TRUE(ui::PressButton(dlg, IDC_LASSO_LOAD));
  HWND box = ui::WaitTop({.title = "Open Lasso File", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(box);
  ASSERT_TRUE(ui::PressButton(box, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(box));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(dlg); }));
  ui::Screenshot(dlg, ui::JoinPath(ui::TestsDir(), "efx_lassoopts.bmp"));  // painted whole by now

  ASSERT_TRUE(ui::PressButton(dlg, IDC_LASSO_OUTSIDE));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_LASSO_ANTIALIAS));
  ASSERT_TRUE(ui::WaitUntil([&] {
    return SendMessageA(outside, BM_GETCHECK, 0, 0) == BST_CHECKED &&
           SendMessageA(antiAlias, BM_GETCHECK, 0, 0) == BST_CHECKED;
  }));
  ASSERT_TRUE(TypeIntoSpin(dlg, IDC_LASSO_SOFTNESS, "12"));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));

  // Opened again it shows what OK stored; Cancel throws new choices away.
  dlg = program::PickUntilDialog(r, CMD_LassoOptions);
  ASSERT_TRUE(dlg);
  outside = ui::FindChild(dlg, {.id = IDC_LASSO_OUTSIDE}), antiAlias = ui::FindChild(dlg, {.id = IDC_LASSO_ANTIALIAS});
  softness = ui::FindChild(ui::FindChild(dlg, {.id = IDC_LASSO_SOFTNESS}), {.cls = "Edit"});
  EXPECT_EQ(SendMessageA(outside, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(antiAlias, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(ui::Text(softness), "12");
  ASSERT_TRUE(ui::PressButton(dlg, IDC_LASSO_INSIDE));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_LASSO_ANTIALIAS));
  ASSERT_TRUE(TypeIntoSpin(dlg, IDC_LASSO_SOFTNESS, "7"));
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));
  program::ExitDiscarding(r);

  const std::string ini = ui::JoinPath(r.dir, "ZADIRI.INI");
  EXPECT_EQ(SettingValue(ini, "LassoFillMode"), "1");
  EXPECT_EQ(SettingValue(ini, "LassoAntiAlias"), "1");
  EXPECT_EQ(SettingValue(ini, "LassoSoftness"), "12");
}

TEST(EffectsUi, LassoOptionsQueueLineSetsTheSettings) {
  Running r;
  r.dir = ui::MakeZadiriFolder("efx_lassoque");
  ASSERT_FALSE(r.dir.empty());
  std::ofstream(ui::JoinPath(r.dir, "ZADIRI.INI")) << "WarningFlags, 0\nMaxEfxSize, 40\n";
  const std::string que = ui::JoinPath(r.dir, "lasso.que");
  std::ofstream(que) << "LASSO:OPTIONS FILL=OUTSIDE ANTIALIAS=YES SOFTNESS=9\n";
  r = program::StartIn(r.dir, "\"" + que + "\"");
  ASSERT_TRUE(r.frame);
  // The queue plays while its hidden window lives under the frame.
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::FindChild(r.frame, {.cls = "PHANTOMCLASS"}) == nullptr; }, 4 * ui::kWait));
  EXPECT_FALSE(ui::FindTop({.cls = "#32770", .pid = r.app.pid, .visible = true}));  // no dialog while it plays
  ui::PostCommand(r.frame, CMD_FileExit);
  ASSERT_TRUE(r.app.WaitExit());
  const std::string ini = ui::JoinPath(r.dir, "ZADIRI.INI");
  EXPECT_EQ(SettingValue(ini, "LassoFillMode"), "1");
  EXPECT_EQ(SettingValue(ini, "LassoAntiAlias"), "1");
  EXPECT_EQ(SettingValue(ini, "LassoSoftness"), "9");
}

// ---- The filters, from the Filter menu with their stored settings

// A pixel byte of the picture, edges repeated.
int At(const Picture &p, int x, int y, int b) {
  x = std::clamp(x, 0, p.w - 1), y = std::clamp(y, 0, p.h - 1);
  return p.row(y)[x * 4 + b];
}

// Each filter written out plainly over the whole window of every pixel
// (rows counted from the bottom as the program counts them).
Picture Filtered(const Picture &p, int command, int rx, int ry, int level = 0, int choice = 0) {
  Picture out = p;
  const int w = 2 * rx + 1, h = 2 * ry + 1;
  const int64_t A = (int64_t)w * h;
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++)
      for (int b = 0; b < 4; b++) {
        const int64_t c = At(p, x, y, b);
        int64_t S = 0;
        std::vector<int> win;
        for (int j = 0; j < h; j++)
          for (int i = 0; i < w; i++) {
            const int v = At(p, x - w / 2 + i, y - h / 2 + j, b);
            S += v, win.push_back(v);
          }
        int64_t v = c;
        switch (command) {
          case CMD_FilterBlur: v = S / A; break;
          case CMD_FilterSharpen: v = (c * (A + 2) - S) >> 1; break;  // level 2
          case CMD_FilterUnsharp: {
            int64_t d = (c * (A + 9) - S) / 9 - c;
            d = d * choice / 100;
            d = d > 0 ? std::max<int64_t>(0, d - level) : std::min<int64_t>(0, d + level);
            v = c + d;
            break;
          }
          case CMD_FilterEdges: v = std::min<int64_t>(255, std::llabs(c * A - S)); break;
          case CMD_FilterSmear:
            if (b < 3) std::sort(win.begin(), win.end()), v = win[win.size() / 2];
            break;
          case CMD_FilterOil:
            if (b < 3) {
              int count[256] = {}, best = 0;
              for (int u : win) count[u]++;
              for (int m = 1; m < 256; m++)
                if (x == 0 ? count[m] > count[best] : count[m] >= count[best]) best = m;
              v = best;
            }
            break;
          case CMD_FilterRelief:  // 135 degrees, natural: the corner (x - rx, y + ry)
            v = c - At(p, x - rx, y + ry, b) + 127;
            break;
        }
        out.row(y)[x * 4 + b] = (uint8_t)std::clamp<int64_t>(v, 0, 255);
      }
  return out;
}

// Every output pixel of Explode is a whole pixel of its window.
bool ExplodedFrom(const Picture &out, const Picture &p, int rx, int ry) {
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) {
      bool found = false;
      for (int j = y - ry; j <= y + ry && !found; j++)
        for (int i = x - rx; i <= x + rx && !found; i++)
          found = At(p, i, j, 0) == out.row(y)[x * 4] && At(p, i, j, 1) == out.row(y)[x * 4 + 1] &&
                  At(p, i, j, 2) == out.row(y)[x * 4 + 2];
      if (!found) return false;
    }
  return true;
}

// The filter's menu command with its options dialog answered OK as it
// opens: the stored settings unchanged.
bool ChooseFilter(const Running &r, int command) {
  if (!ui::PostCommand(r.frame, command)) return false;
  HWND dlg = ui::WaitDialog(r.app.pid);
  return dlg && ui::Text(dlg).find("Filter Options") != std::string::npos && ui::PressButton(dlg, IDOK) &&
         ui::WaitGone(dlg);
}

TEST(EffectsUi, EveryFilterFromItsMenuGivesItsReferencesPixelsInAnyBandCount) {
  // A 4 x 3 kernel unlike itself upside down or mirrored (even: it reaches
  // one column further left), summing to its divisor 1.
  const std::vector<int> kernel = {0, -1, 0, 0, -1, 4, -1, 1, 0, -2, 1, 0};
  // ImageMagick's Convolve turns its kernel round: the same kernel reversed,
  // its origin at column 1 and row 1 of the reversed kernel.
  std::string convolve = "4x3+1+1:";
  for (auto k = kernel.rbegin(); k != kernel.rend(); ++k) convolve += " " + std::to_string(*k);
  const Picture start = Noise(31, 23, 3120);
  Picture exploded;  // Explode seeds each row: every band count gives the first count's bytes
  std::string made;  // the picture's file, made for the first start
  for (int processors : {1, 3, 8}) {
    char folder[32], ini[640];
    snprintf(folder, sizeof folder, "efx_filters%d", processors);
    // The Blur radius from the file is held to MaxEfxSize (2): 9 by 2 runs as 2 by 2.
    snprintf(ini, sizeof ini,
             "ProcessorsInSystem, %d\nWarningFlags, 0\nMaxEfxSize, 2\nFilterBlurRadius, 9, 2\n"
             "FilterSharpenRadius, 1, 1\nFilterSharpenLevel, 2\nFilterUnsharpRadius, 2, 1\nFilterUnsharpLimit, 4\n"
             "FilterUnsharpPercent, 150\nFilterSmearRadius, 1, 2\nFilterOilRadius, 1, 1\nFilterExplodeRadius, 2, 1\n"
             "FilterEdgesRadius, 1, 1\nFilterReliefRadius, 2, 1\nFilterReliefAngle, 30822\nFilterReliefColor, 30825\n"
             "FilterCustomName, \"kernel.flt\"\nFilterCustomFlag, 4\n",
             processors);
    Running r = StartOn(folder, start, ini, made);
    if (made.empty()) made = MadePicture(r);
    ASSERT_TRUE(r.pane) << processors;
    {
      std::ofstream k(ui::JoinPath(r.dir, "kernel.flt"));
      k << "4 3 1 0\n";
      for (int j = 0; j < 3; j++) {
        for (int i = 0; i < 4; i++) k << kernel[(size_t)j * 4 + i] << " ";
        k << "\n";
      }
    }
    ASSERT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, start); }));
    Picture now = start;
    std::string last;  // the file saved after the last filter
    int n = 0;
    for (int command : {CMD_FilterBlur, CMD_FilterSharpen, CMD_FilterUnsharp, CMD_FilterSmear, CMD_FilterOil,
                        CMD_FilterExplode, CMD_FilterCustom, CMD_FilterEdges, CMD_FilterRelief}) {
      ASSERT_TRUE(program::WaitPictureFree(r)) << command;
      ASSERT_TRUE(ChooseFilter(r, command));
      ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditApplyFull));
      Picture want;
      switch (command) {
        case CMD_FilterBlur: want = Filtered(now, command, 2, 2); break;
        case CMD_FilterSharpen: want = Filtered(now, command, 1, 1, 2); break;
        case CMD_FilterUnsharp: want = Filtered(now, command, 2, 1, 4, 150); break;
        case CMD_FilterSmear: want = Filtered(now, command, 1, 2); break;
        case CMD_FilterOil: want = Filtered(now, command, 1, 1); break;
        case CMD_FilterCustom:
          // The kernel's first line on the row above, as ImageMagick applies
          // it to the last saved file read top row first.
          want = libfiles::ReadWithTool(
              "tgatoppm IN | convert ppm:- -virtual-pixel edge -morphology Convolve '" + convolve + "' ppm:-", last);
          ASSERT_EQ(want.w, start.w);
          break;
        case CMD_FilterEdges: want = Filtered(now, command, 1, 1); break;
        case CMD_FilterRelief: want = Filtered(now, command, 2, 1); break;
        default: break;
      }
      if (command == CMD_FilterBlur) {
        // What the user sees first: the blurred picture on the screen.
        EXPECT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, want); })) << processors;
      }
      last = ui::JoinPath(r.dir, "out" + std::to_string(n++) + ".tga");
      Picture back;
      ASSERT_TRUE(SaveAs(r, last, &back)) << command;
      if (command == CMD_FilterExplode) {
        if (exploded.w == 0) {
          EXPECT_TRUE(ExplodedFrom(back, now, 2, 1));
          EXPECT_FALSE(tgafiles::SameColours(back, now));
          exploded = back;
        } else {
          EXPECT_TRUE(tgafiles::SameColours(back, exploded)) << "Explode with " << processors << " processors";
        }
        for (size_t i = 0; i < back.px.size(); i += 4) memcpy(&now.px[i], &back.px[i], 3);  // alpha stays 255
        continue;
      }
      EXPECT_TRUE(tgafiles::SameColours(back, want)) << command << " with " << processors << " processors";
      now = want;
    }
    program::ExitDiscarding(r);
  }
}

TEST(EffectsUi, AnInvalidCustomFilterFileIsSaidAndChangesNothing) {
  const Picture start = Noise(21, 13, 3121);
  // In bands: the file is said to be invalid once, not by every band.
  Running r = StartOn("efx_badflt", start,
                      "ProcessorsInSystem, 3\nWarningFlags, 0\nFilterCustomName, \"bad.flt\"\nFilterCustomFlag, 4\n"
                      "FilterCustomSize, 1, 1\nFilterCustomDivisor, 1\n");
  ASSERT_TRUE(r.pane);
  // Two values in the header, then half a kernel.
  std::ofstream(ui::JoinPath(r.dir, "bad.flt")) << "3 3\n1 2 3\n4 5\n";
  ASSERT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, start); }));
  ASSERT_TRUE(program::WaitPictureFree(r));
  // The options dialog reads the named kernel as it opens and says it is invalid.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FilterCustom));
  HWND box = ui::WaitTop({.title = "Filters", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(box);
  ui::WaitUntil([&] { return !ui::ReadMessageBox(box).text.empty(); });
  const std::string text = ui::ReadMessageBox(box).text;
  EXPECT_NE(text.find("bad.flt Invalid Custom Filter File"), std::string::npos) << text;
  EXPECT_EQ(ui::Text(box), "Filters");
  ui::Screenshot(box, ui::JoinPath(ui::TestsDir(), "efx_badflt.bmp"));
  ASSERT_TRUE(ui::PressButton(box, IDOK) && ui::WaitGone(box));
  // Said once; the dialog, cancelled, leaves the picture as it was.
  HWND dlg = ui::WaitTop({.title = "Custom Filter Options", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(dlg);
  EXPECT_EQ(ui::FindTop({.title = "Filters", .pid = r.app.pid, .visible = true}), nullptr);
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL) && ui::WaitGone(dlg));
  const std::string out = ui::JoinPath(r.dir, "out.tga");
  Picture back;
  ASSERT_TRUE(SaveAs(r, out, &back));
  EXPECT_TRUE(tgafiles::SameColours(back, start));
  program::ExitDiscarding(r);
}

}  // namespace
