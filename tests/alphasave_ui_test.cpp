// Saving the alpha mask from the File menu of the real program: after the
// file dialog the mask file's options are asked; run-length compression
// chosen there writes a run-length grey Targa holding the picture's alpha (as
// ImageMagick extracts it), and Cancel there writes nothing.
#include "resources/resource.h"
#include "tests/support/filedialogs.h"
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using libfiles::ReadAll;

// A 32-bit Targa with alpha written by ImageMagick from a netpbm PAM picture,
// its rows top first with a header that says so (every reader agrees on it).
bool WriteRgbaTga(int w, int h, const std::vector<uint8_t> &rgba, const std::string &path) {
  const std::string pam = path + ".pam";
  {
    std::ofstream f(pam, std::ios::binary | std::ios::trunc);
    f << "P7\nWIDTH " << w << "\nHEIGHT " << h << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    f.write((const char *)rgba.data(), (std::streamsize)rgba.size());
    if (!f) return false;
  }
  const std::string plain = path + ".plain";
  const bool made = hostcmd::Run("pamtotga -norle -rgb '" + hostcmd::HostPath(pam) + "'", plain);
  DeleteFileA(pam.c_str());
  if (!made) return false;
  std::string b = ReadAll(plain);
  DeleteFileA(plain.c_str());
  const size_t head = b.empty() ? 0 : 18 + (uint8_t)b[0], row = (size_t)w * 4;
  if (b.size() < head + row * h || (uint8_t)b[16] != 32) return false;
  std::string top = b.substr(0, head);
  top[17] = 0x28;  // top-left origin, 8 alpha bits
  for (int y = h - 1; y >= 0; y--) top += b.substr(head + row * y, row);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << top + b.substr(head + row * h);
  return true;
}

using program::Running;

// File > Save Alpha Mask: the Targa type and the name given, OK; then the
// options dialog that follows (null when none came up).
HWND SaveMaskUpToOptions(const Running &r, const std::string &name) {
  HWND dlg = program::CommandOpensDialog(r, CMD_FileAlphaSave, "Save Alpha Mask");
  if (!dlg || !filedialogs::ChooseType(dlg, "Targa") || !filedialogs::TypeNameAndOk(dlg, name) || !ui::WaitGone(dlg))
    return nullptr;
  return ui::WaitTop({.title = "Alpha Save Options", .pid = r.app.pid, .visible = true});
}

// Picks a compression radio (32116 No, 32117 Yes), shows the dialog to
// `shot` when given, and presses OK.
bool ChooseCompressionAndOk(HWND options, int radio, const char *shot = nullptr) {
  HWND button = ui::FindChild(options, {.id = radio});
  if (!button || !ui::PressButton(options, radio)) return false;
  if (!ui::WaitUntil([&] { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; })) return false;
  if (shot) ui::Screenshot(options, ui::JoinPath(ui::TestsDir(), shot));
  return ui::PressButton(options, IDOK) && ui::WaitGone(options);
}

}  // namespace

TEST(AlphaSaveUi, OptionsDialogChoosesCompressionAndCancelWritesNothing) {
  const int w = 41, h = 23;
  std::vector<uint8_t> rgba((size_t)w * h * 4);
  uint32_t seed = 2105;
  for (auto &b : rgba) {
    seed = seed * 1664525u + 1013904223u;
    b = (uint8_t)(seed >> 24);
  }
  // Runs of one alpha beside noise, so that run-length packing has work.
  for (int i = 0; i < w * h; i++)
    if ((i / 9) % 2) rgba[(size_t)i * 4 + 3] = (uint8_t)((i / 9) % 3 ? 255 : 0);
  const std::string dir = ui::MakeZadiriFolder("alphasave");
  ASSERT_FALSE(dir.empty());
  std::ofstream(ui::JoinPath(dir, "ZADIRI.INI")) << "FileOpenMode, 1\nWarningFlags, 0\n";
  const std::string in = ui::JoinPath(dir, "in.tga");
  ASSERT_TRUE(WriteRgbaTga(w, h, rgba, in));
  const std::string extracted = ui::JoinPath(dir, "extract.pgm");
  ASSERT_TRUE(hostcmd::Run("convert '" + hostcmd::HostPath(in) + "' -alpha extract -depth 8 pgm:-", extracted));
  const std::vector<uint8_t> alpha = libfiles::PnmSamples(ReadAll(extracted), "P5", w, h);
  ASSERT_EQ(alpha.size(), (size_t)w * h);
  for (int i = 0; i < w * h; i++) ASSERT_EQ(alpha[(size_t)i], rgba[(size_t)i * 4 + 3]) << i;  // the fixture as made

  Running r = program::StartOnFile(dir, "in.tga");
  ASSERT_TRUE(r.app);
  ASSERT_TRUE(r.frame);
  HWND child = r.child;
  ASSERT_TRUE(child);
  const std::string title = ui::Text(child);

  // Run-length chosen in the options: image type 11, the alpha as extracted.
  const std::string packed = ui::JoinPath(dir, "packed.tga");
  HWND options = SaveMaskUpToOptions(r, packed);
  ASSERT_TRUE(options);
  ASSERT_TRUE(ChooseCompressionAndOk(options, 32117, "alphasave_options.bmp"));
  std::string bytes;
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::FileExists(packed) && (bytes = ReadAll(packed)).size() > 18; }));
  EXPECT_EQ(bytes[2], 11);
  EXPECT_EQ(libfiles::TgaGrey(packed, w, h), alpha);

  // Cancel in the options: no file; then a save with No compression, done
  // once its file is there, still finds none under the cancelled name.
  const std::string cancelled = ui::JoinPath(dir, "cancelled.tga");
  options = SaveMaskUpToOptions(r, cancelled);
  ASSERT_TRUE(options);
  ASSERT_TRUE(ui::PressButton(options, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(options));
  const std::string plain = ui::JoinPath(dir, "plain.tga");
  options = SaveMaskUpToOptions(r, plain);
  ASSERT_TRUE(options);
  ASSERT_TRUE(ChooseCompressionAndOk(options, 32116));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::FileExists(plain) && (bytes = ReadAll(plain)).size() > 18; }));
  EXPECT_EQ(bytes[2], 3);
  EXPECT_EQ(libfiles::TgaGrey(plain, w, h), alpha);
  EXPECT_FALSE(ui::FileExists(cancelled));
  EXPECT_FALSE(ui::FindTop({.cls = "#32770", .pid = r.app.pid, .visible = true}));  // no message left up
  EXPECT_EQ(ui::Text(child), title);                                                // the picture not marked changed
  program::Exit(r);
}
