// The program's own file dialogs and save options in the whole program,
// driven as a user would: File Open's format filter and its extra controls,
// the name checks before Open or Save As may close (missing files, BAK, the
// image's own name, an extension foreign to the chosen type, the replace
// question), the TIFF and Targa save options written into the files (read
// back by libtiff's tiffinfo and a plain Targa footer reader) and shown on
// the information sheet, and the File Info dialog of a file that is no image.
#include "tests/support/filedialogs.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/support/tgafiles.h"
#include "resources/resource.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <commctrl.h>
#include <dlgs.h>
#include <fstream>
#include <iterator>

namespace {

using libfiles::ReadAll;
using libfiles::ReadWithNetpbm;
using program::CommandOpensDialog;
using program::Running;
using program::StartIn;
using program::WaitImageChild;

std::vector<std::string> OfferedTypes(HWND dlg) { return ui::ListItems(ui::FindChild(dlg, {.id = cmb1})); }

// The message box the program shows over the file dialog now; answered with button.
ui::MessageBoxInfo AnswerBox(const Running &r, HWND owner, int button) {
  HWND box = ui::WaitDialog(r.app.pid, owner);
  ui::MessageBoxInfo said = box ? ui::ReadMessageBox(box) : ui::MessageBoxInfo{};
  if (box) {
    ui::PressButton(box, button);
    ui::WaitGone(box);
  }
  return said;
}

// What tiffinfo says about a file.
std::string TiffInfo(const std::string &file) {
  const std::string out = file + ".info";
  if (!hostcmd::Run("tiffinfo '" + hostcmd::HostPath(file) + "'", out)) return "";
  return ReadAll(out);
}

// Opens the picture's window from the command line and waits for its pixels.
Running StartOnTga(const char *folder, const char *name, const tgafiles::Picture &p, std::string *dir, HWND *child) {
  *dir = ui::MakeZadiriFolder(folder);
  if (!libfiles::MakeTarga(p, ui::JoinPath(*dir, name))) return {};
  Running r = StartIn(*dir, name);
  if (!r.frame) return r;
  *child = WaitImageChild(r, (std::string(name) + " (1:1)").c_str());
  if (*child)
    ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(ui::FindChild(*child, {.cls = "CHILDIMAGECLASS"}), p); });
  return r;
}

}  // namespace

// File Open shows the program's image dialog, centred over the frame: the format filter from the
// registry (correctly spelt), All Images and All Files, Fastopen, Use as
// Spill, Preview (an empty picture box until a file is chosen) and Info. A file clicked
// in the list enables Fastopen, and Info shows its size. Choosing the Targa
// entry and a file netpbm wrote opens it and shows its pixels; the type
// chosen is the one the next Open starts on.
TEST(FileDialogsUi, OpenShowsTheFormatFilterAndAChosenFormatOpens) {
  const std::string dir = ui::MakeZadiriFolder("fdlg_open");
  tgafiles::Picture p = tgafiles::MakePicture(53, 37, 4);
  const std::string path = ui::JoinPath(dir, "made by netpbm.tga");
  ASSERT_TRUE(libfiles::MakeTarga(p, path, true));  // plain: its rows can be read from it as needed
  Running r = StartIn(dir, "");
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(program::MoveFrameOffCentre(r));
  HWND dlg = CommandOpensDialog(r, CMD_FileOpen, "Open Image File");
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(program::CentredOnFrame(r, dlg));
  // A loaded machine shows the dialog before it has filled its list.
  ui::Settle(dlg);
  std::vector<std::string> types;
  ui::WaitUntil([&] { return !(types = OfferedTypes(dlg)).empty(); });
  std::string shown;
  for (const std::string &t : types) shown += t + " | ";
  for (const char *want : {"Targa (*.TGA)", "Tiff (*.TIF)", "Windows Bitmap (*.BMP)", "Multiple PCX (*.DCX)"})
    EXPECT_NE(std::find(types.begin(), types.end(), want), types.end()) << want << " in " << shown;
  EXPECT_EQ(shown.find("Mutiple"), std::string::npos) << shown;
  ASSERT_GE(types.size(), 2u);
  EXPECT_EQ(types[types.size() - 2].rfind("All Images", 0), 0u) << shown;
  EXPECT_EQ(types.back(), "All Files (*.*)");
  EXPECT_EQ(ui::ListSelection(ui::FindChild(dlg, {.id = cmb1})), (int)types.size() - 2) << "starts on All Images";
  struct Control {
    int id;
    const char *text;
  } controls[] = {{2006, "Fastopen"}, {2008, "Use as Spill"}, {2012, "Preview"}, {2016, "Info..."}, {2010, ""}};
  for (const Control &c : controls) {
    HWND w = ui::FindChild(dlg, {.id = c.id});
    ASSERT_TRUE(w) << c.id;
    std::string text = ui::Text(w);
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    EXPECT_EQ(text, c.text);
    EXPECT_TRUE(ui::IsShown(w)) << c.text;
  }
  EXPECT_FALSE(ui::IsEnabled(ui::FindChild(dlg, {.id = 2006}))) << "nothing chosen yet";
  ui::SettledCapture(dlg);  // painted before the picture is taken
  ui::Screenshot(dlg, "filedialogs_open.bmp");
  ASSERT_TRUE(filedialogs::ChooseType(dlg, "Targa"));
  // A click on the one Targa file: Fastopen follows the file's probe (a
  // plain file can be read as needed), and Info shows what the file holds.
  HWND list = ui::FindChild(dlg, {.cls = "SysListView32"});
  ASSERT_TRUE(list);
  ASSERT_TRUE(ui::Foreground(dlg));
  ASSERT_TRUE(ui::WaitUntil([&] { return SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) == 1; }));
  ASSERT_TRUE(ui::Click(list, 40, 8));
  HWND fast = ui::FindChild(dlg, {.id = 2006});
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(fast); }));
  EXPECT_EQ(SendMessageA(fast, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_FALSE(ui::IsEnabled(ui::FindChild(dlg, {.id = 2008}))) << "Use as Spill is not offered yet";
  PostMessageA(ui::FindChild(dlg, {.id = 2016}), BM_CLICK, 0, 0);
  HWND info = ui::WaitTop({.title = "File Information", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(info);
  std::string rows;
  for (HWND w : ui::ChildWindows(info, {.cls = "Static"})) rows += ui::Text(w) + "|";
  EXPECT_NE(rows.find("Dimensions:|53 cols, 37 rows|"), std::string::npos) << rows;
  ui::PressButton(info, IDOK);
  ASSERT_TRUE(ui::WaitGone(info));
  ASSERT_TRUE(filedialogs::TypeNameAndOk(dlg, path));
  ASSERT_TRUE(ui::WaitGone(dlg));
  HWND child = WaitImageChild(r, "made by netpbm.tga (1:1)");
  ASSERT_TRUE(child);
  EXPECT_TRUE(
      ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(ui::FindChild(child, {.cls = "CHILDIMAGECLASS"}), p); }));
  // The next Open starts on the type chosen.
  dlg = CommandOpensDialog(r, CMD_FileOpen, "Open Image File");
  ASSERT_TRUE(dlg);
  types = OfferedTypes(dlg);
  const int sel = ui::ListSelection(ui::FindChild(dlg, {.id = cmb1}));
  ASSERT_GE(sel, 0);
  EXPECT_EQ(types[sel], "Targa (*.TGA)");
  ui::PressButton(dlg, IDCANCEL);
  EXPECT_TRUE(ui::WaitGone(dlg));
  EXPECT_FALSE(ui::FindDialog(r.app.pid)) << "cancelling says nothing";
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileExit));
  EXPECT_TRUE(r.app.WaitExit());
}

// Open's "Read only" box: a picture opened with it ticked is read-only (the
// information sheet says so; a change could only be saved with Save As), and
// the next Open starts with the box as it was left.
TEST(FileDialogsUi, OpenReadOnlyKeepsTheFileAndSaveBecomesSaveAs) {
  const std::string dir = ui::MakeZadiriFolder("fdlg_readonly");
  const std::string path = ui::JoinPath(dir, "kept.tga");
  const tgafiles::Picture p = tgafiles::MakePicture(21, 13, 8);
  ASSERT_TRUE(libfiles::MakeTarga(p, path, true));
  const std::string before = ReadAll(path);
  Running r = StartIn(dir, "");
  ASSERT_TRUE(r.frame);
  HWND dlg = CommandOpensDialog(r, CMD_FileOpen, "Open Image File");
  ASSERT_TRUE(dlg);
  HWND box = ui::FindChild(dlg, {.id = chx1});
  ASSERT_TRUE(box);
  EXPECT_TRUE(ui::IsShown(box));
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  PostMessageA(box, BM_CLICK, 0, 0);
  ASSERT_TRUE(ui::WaitUntil([&] { return SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }));
  ASSERT_TRUE(filedialogs::TypeNameAndOk(dlg, path));
  ASSERT_TRUE(ui::WaitGone(dlg));
  HWND child = WaitImageChild(r, "kept.tga (1:1)");
  ASSERT_TRUE(child);
  EXPECT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(program::PaneOf(child), p); }));
  // The information sheet says so (the load may still hold the picture at first).
  HWND sheet = CommandOpensDialog(r, CMD_WindowShowImageInfo, "Image Information");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(ui::Text(ui::FindChild(sheet, {.id = 9931})), path);
  EXPECT_EQ(ui::Text(ui::FindChild(sheet, {.id = 9932})), "Read Only");
  ui::PressButton(sheet, IDOK);
  EXPECT_TRUE(ui::WaitGone(sheet));
  EXPECT_EQ(ReadAll(path), before);

  dlg = CommandOpensDialog(r, CMD_FileOpen, "Open Image File");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(SendMessageA(ui::FindChild(dlg, {.id = chx1}), BM_GETCHECK, 0, 0), BST_CHECKED);
  ui::PressButton(dlg, IDCANCEL);
  EXPECT_TRUE(ui::WaitGone(dlg));
  program::Exit(r);
}

// Open refuses, each with its message, and stays open: a file that is not
// there, and a file named with the extension BAK whatever the type chosen.
// Info on a file that is no image shows the File Info dialog with its name,
// date and size.
TEST(FileDialogsUi, OpenRefusesMissingAndBakFilesAndInfoShowsAPlainFile) {
  const std::string dir = ui::MakeZadiriFolder("fdlg_refuse");
  const std::string bak = ui::JoinPath(dir, "old.bak"), text = ui::JoinPath(dir, "notes.txt");
  ASSERT_TRUE(libfiles::MakeTarga(tgafiles::MakePicture(9, 7, 1), bak));
  std::ofstream(text, std::ios::binary) << std::string(1234, 'x');
  Running r = StartIn(dir, "");
  ASSERT_TRUE(r.frame);
  HWND dlg = CommandOpensDialog(r, CMD_FileOpen, "Open Image File");
  ASSERT_TRUE(dlg);
  struct Case {
    const char *type;
    std::string name, said;
  } cases[] = {
      {"All Images", ui::JoinPath(dir, "nothing.tga"),
       "'" + ui::JoinPath(dir, "nothing.tga") + "'\nFile Not Found.\nPlease Verify The Correct File Name Was Given."},
      {"Targa", bak,
       "The Extension 'bak' Is NOT Allowed on Image Names.\nRename This File to Another Name to Open It."},
      {"All Files", bak,
       "The Extension 'bak' Is NOT Allowed on Image Names.\nRename This File to Another Name to Open It."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(filedialogs::ChooseType(dlg, c.type));
    ASSERT_TRUE(filedialogs::TypeNameAndOk(dlg, c.name));
    EXPECT_EQ(AnswerBox(r, dlg, IDOK).text, c.said);
    EXPECT_TRUE(ui::IsShown(dlg)) << "the dialog stays";
  }
  // Info on the text file: it is no image, so only its name, date and size.
  ASSERT_TRUE(filedialogs::ChooseType(dlg, "All Files"));
  HWND edit = nullptr;
  for (HWND w : ui::ChildWindows(dlg, {.cls = "Edit"}))
    if (ui::IsShown(w)) edit = w;
  ASSERT_TRUE(edit);
  // The file named in the name box, then Info, as a user would.
  SendMessageA(edit, WM_SETTEXT, 0, (LPARAM)text.c_str());
  HWND infoButton = ui::FindChild(dlg, {.id = 2016});
  ASSERT_TRUE(infoButton);
  PostMessageA(infoButton, BM_CLICK, 0, 0);
  HWND info = ui::WaitTop({.title = "File Info", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(info);
  EXPECT_EQ(ui::Text(ui::FindChild(info, {.id = 9961})), text);
  EXPECT_EQ(ui::Text(ui::FindChild(info, {.id = 9963})), "1234 bytes");
  WIN32_FILE_ATTRIBUTE_DATA a = {};
  ASSERT_TRUE(GetFileAttributesExA(text.c_str(), GetFileExInfoStandard, &a));
  FILETIME local;
  SYSTEMTIME t;
  FileTimeToLocalFileTime(&a.ftLastWriteTime, &local);
  FileTimeToSystemTime(&local, &t);
  char when[64];
  snprintf(when, sizeof when, "%d/%d/%d (%d:%d:%d)", t.wMonth, t.wDay, t.wYear, t.wHour, t.wMinute, t.wSecond);
  EXPECT_EQ(ui::Text(ui::FindChild(info, {.id = 9962})), when);
  ui::SettledCapture(info);  // painted before the picture is taken
  ui::Screenshot(info, "filedialogs_fileinfo.bmp");
  ui::PressButton(info, IDOK);
  EXPECT_TRUE(ui::WaitGone(info));
  ui::PressButton(dlg, IDCANCEL);
  EXPECT_TRUE(ui::WaitGone(dlg));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileExit));
  EXPECT_TRUE(r.app.WaitExit());
}

// After a BMP is opened, Open starts on its type; a file of another format
// typed by its bare name while that type stays chosen opens with the reader
// that takes it, found by the file's extension (a JPEG named .jpg) or else
// by its first bytes (a JPEG named .dat), and shows djpeg's pixels; a file
// no reader takes gets the BMP reader's refusal.
TEST(FileDialogsUi, AFileOfAnotherFormatThanTheChosenTypeOpensWithItsReader) {
  const std::string dir = program::FirstStartFolder("fdlg_othertype");
  ASSERT_FALSE(dir.empty());
  const tgafiles::Picture p = tgafiles::MakePicture(45, 31, 6);
  ASSERT_TRUE(libfiles::MakeWithTool("ppmtobmp SRC", p, ui::JoinPath(dir, "first.bmp")));
  const std::string jpg = ui::JoinPath(dir, "other.jpg");
  ASSERT_TRUE(libfiles::MakeWithTool("cjpeg -quality 90 SRC", p, jpg));
  ASSERT_TRUE(CopyFileA(jpg.c_str(), ui::JoinPath(dir, "photo.dat").c_str(), FALSE));
  std::ofstream(ui::JoinPath(dir, "junk.dat"), std::ios::binary) << std::string(3000, 'j');
  const tgafiles::Picture decoded = libfiles::ReadWithTool("djpeg -dct int IN", jpg);
  ASSERT_EQ(decoded.w, p.w);
  Running r = StartIn(dir, "");
  ASSERT_TRUE(r.frame);
  auto open = [&](const char *name) {
    HWND dlg = CommandOpensDialog(r, CMD_FileOpen, "Open Image File");
    if (!dlg) return false;
    ui::Settle(dlg);
    return filedialogs::TypeNameAndOk(dlg, name) && ui::WaitGone(dlg);
  };
  auto shows = [&](const char *name, const tgafiles::Picture &want) {
    HWND child = program::WaitFileChild(r, name);
    return child && ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(program::PaneOf(child), want); });
  };
  HWND dlg = CommandOpensDialog(r, CMD_FileOpen, "Open Image File");
  ASSERT_TRUE(dlg);
  ui::Settle(dlg);
  ASSERT_TRUE(filedialogs::ChooseType(dlg, "Windows Bitmap"));
  ASSERT_TRUE(filedialogs::TypeNameAndOk(dlg, "first.bmp"));
  ASSERT_TRUE(ui::WaitGone(dlg));
  ASSERT_TRUE(shows("first.bmp", p));
  for (const char *name : {"other.jpg", "photo.dat"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(open(name));
    if (HWND box = ui::WaitDialog(r.app.pid, nullptr, ui::kShortWait)) {
      ADD_FAILURE() << ui::ReadMessageBox(box).text;
      ui::PressButton(box, IDOK);
      ui::WaitGone(box);
      continue;
    }
    EXPECT_TRUE(shows(name, decoded));
  }
  // The type chosen is still the BMP one, and a file no reader takes is its reader's to refuse.
  dlg = CommandOpensDialog(r, CMD_FileOpen, "Open Image File");
  ASSERT_TRUE(dlg);
  ui::Settle(dlg);
  const std::vector<std::string> types = OfferedTypes(dlg);
  const int sel = ui::ListSelection(ui::FindChild(dlg, {.id = cmb1}));
  ASSERT_GE(sel, 0);
  EXPECT_EQ(types[sel], "Windows Bitmap (*.BMP)");
  ASSERT_TRUE(filedialogs::TypeNameAndOk(dlg, "junk.dat"));
  ASSERT_TRUE(ui::WaitGone(dlg));
  HWND box = ui::WaitDialog(r.app.pid);
  ASSERT_TRUE(box);
  const std::string said = ui::ReadMessageBox(box).text;
  EXPECT_NE(said.find("This Is Not a BMP Type Image"), std::string::npos) << said;
  ui::PressButton(box, IDOK);
  ASSERT_TRUE(ui::WaitGone(box));
  EXPECT_EQ(program::ImageWindows(r.frame).size(), 3u);
  program::ExitDiscarding(r);
}

// Save As, centred over the frame, checks the name before it closes: BAK is
// refused, so is the image's own name; an existing file asks whether to replace it and No leaves it as
// it was; a name whose extension the chosen type does not use asks first.
TEST(FileDialogsUi, SaveAsRefusesBakAndItsOwnNameAndAsksBeforeReplacing) {
  std::string dir;
  HWND child = nullptr;
  tgafiles::Picture p = tgafiles::MakePicture(21, 13, 5);
  Running r = StartOnTga("fdlg_saveas", "pic.tga", p, &dir, &child);
  ASSERT_TRUE(child);
  const std::string other = ui::JoinPath(dir, "other.tga");
  ASSERT_TRUE(libfiles::MakeTarga(tgafiles::MakePicture(5, 4, 9), other));
  const std::string before = ReadAll(other);
  ASSERT_TRUE(program::MoveFrameOffCentre(r));
  HWND dlg = CommandOpensDialog(r, CMD_FileSaveAs, "Save Image File");
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(program::CentredOnFrame(r, dlg));
  ui::SettledCapture(dlg);  // painted before the picture is taken
  ui::Screenshot(dlg, "filedialogs_saveas.bmp");
  EXPECT_FALSE(ui::IsShown(ui::FindChild(dlg, {.id = 2006}))) << "no Fastopen when saving";
  struct Case {
    const char *type;
    std::string name, said;
    int answer;
  } cases[] = {
      {"Targa", ui::JoinPath(dir, "pic.bak"), "The Extension 'bak' Is NOT Allowed on Image Names.", IDOK},
      {"All Images", ui::JoinPath(dir, "PIC.TGA"),
       "Cannot 'Save As' pic.tga\nTo Same Name As Current Image.\nUse 'Save' Instead.", IDOK},
      {"Targa", other, "'" + other + "' Already Exists.\nDo You Want To Replace It?", IDNO},
      {"Targa", ui::JoinPath(dir, "odd.bmp"),
       "The File Extension 'bmp' Is Normally Not\nUsed With 'Targa (*.TGA)' Files.\n\nClick OK to Save the File "
       "With This Extension, else CANCEL.",
       IDCANCEL},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(filedialogs::ChooseType(dlg, c.type));
    ASSERT_TRUE(filedialogs::TypeNameAndOk(dlg, c.name));
    EXPECT_EQ(AnswerBox(r, dlg, c.answer).text, c.said);
    EXPECT_TRUE(ui::IsShown(dlg)) << "the dialog stays";
  }
  ui::PressButton(dlg, IDCANCEL);
  EXPECT_TRUE(ui::WaitGone(dlg));
  EXPECT_TRUE(ReadAll(other) == before) << "No leaves the file as it was";
  EXPECT_FALSE(ui::FileExists(ui::JoinPath(dir, "pic.bak")));
  EXPECT_FALSE(ui::FileExists(ui::JoinPath(dir, "odd.bmp")));
  EXPECT_EQ(ui::Text(child), "pic.tga (1:1)");
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileExit));
  EXPECT_TRUE(r.app.WaitExit());
}

// Save As to TIFF asks bits and compression in "TIF Save Options", and the
// file has what was chosen: tiffinfo reads the compression and the samples
// back, tifftopnm the pixels. A Targa image of 24 bits offers 8, 16, 24 and
// 32 bits; photometrics and dithering only count at 8 bits.
TEST(FileDialogsUi, SaveAsTiffAsksBitsAndCompressionAndWritesThem) {
  std::string dir;
  HWND child = nullptr;
  tgafiles::Picture p = tgafiles::MakePicture(29, 17, 7);
  Running r = StartOnTga("fdlg_tiff", "pic.tga", p, &dir, &child);
  ASSERT_TRUE(child);
  struct Case {
    const char *typed, *written;
    int compression;
    const char *scheme;
  } cases[] = {
      {"lzw", "lzw.tif", 32102, "Compression Scheme: LZW"},
      {"plain", "plain.tif", 32101, "Compression Scheme: None"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    HWND dlg = CommandOpensDialog(r, CMD_FileSaveAs, "Save Image File");
    ASSERT_TRUE(dlg);
    ASSERT_TRUE(filedialogs::ChooseType(dlg, "Tiff"));
    ASSERT_TRUE(filedialogs::TypeNameAndOk(dlg, ui::JoinPath(dir, c.typed)));
    HWND opts = ui::WaitTop({.title = "TIF Save Options", .pid = r.app.pid, .visible = true});
    ASSERT_TRUE(opts);
    program::ExpectAboveDisabledFrame(r, opts, "the TIF Save Options dialog");
    EXPECT_TRUE(ui::WaitGone(dlg, ui::kShortWait));
    HWND bits24 = ui::FindChild(opts, {.id = 32105});
    ASSERT_TRUE(bits24);
    EXPECT_EQ(SendMessageA(bits24, BM_GETCHECK, 0, 0), BST_CHECKED) << "the image's own depth";
    for (int id : {32103, 32104, 32105, 32106}) EXPECT_TRUE(ui::IsEnabled(ui::FindChild(opts, {.id = id}))) << id;
    for (int id : {32107, 32108, 32109, 32110, 32111})
      EXPECT_FALSE(ui::IsEnabled(ui::FindChild(opts, {.id = id}))) << id << " only at 8 bits";
    if (&c == &cases[0]) {
      // At 8 bits photometrics count, and dithering with colour.
      ASSERT_TRUE(ui::PressButton(opts, 32103));
      EXPECT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(ui::FindChild(opts, {.id = 32107})); }));
      ui::SettledCapture(opts);  // painted before the picture is taken
      ui::Screenshot(opts, "filedialogs_tifoptions.bmp");
      ASSERT_TRUE(ui::PressButton(opts, 32105));
      EXPECT_TRUE(ui::WaitUntil([&] { return !ui::IsEnabled(ui::FindChild(opts, {.id = 32107})); }));
    }
    ASSERT_TRUE(ui::PressButton(opts, c.compression));
    ASSERT_TRUE(ui::WaitUntil(
        [&] { return SendMessageA(ui::FindChild(opts, {.id = c.compression}), BM_GETCHECK, 0, 0) == BST_CHECKED; }));
    ASSERT_TRUE(ui::PressButton(opts, IDOK));
    EXPECT_TRUE(ui::WaitGone(opts));
    const std::string written = ui::JoinPath(dir, c.written);
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(child).rfind(std::string(c.written) + " (", 0) == 0; }))
        << ui::Text(child);
    const std::string info = TiffInfo(written);
    EXPECT_NE(info.find(c.scheme), std::string::npos) << info;
    EXPECT_NE(info.find("Bits/Sample: 8"), std::string::npos) << info;
    EXPECT_NE(info.find("Samples/Pixel: 3"), std::string::npos) << info;
    EXPECT_TRUE(tgafiles::SameColours(ReadWithNetpbm(written, "tifftopnm"), p));
  }
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileExit));
  EXPECT_TRUE(r.app.WaitExit());
}

// Save As to Targa shows the "TGA Save Options" sheet; the author and comment
// lines typed on its Information page, with "Include Information in file"
// ticked, go into the file's extension area (read back by plain code from the
// footer) and show on the image information sheet of the saved image, where
// they can be edited and saved again; a file's sheet only shows them.
TEST(FileDialogsUi, SaveAsTargaWritesAuthorAndCommentsAndTheSheetShowsThem) {
  std::string dir;
  HWND child = nullptr;
  tgafiles::Picture p = tgafiles::MakePicture(19, 11, 3);
  Running r = StartOnTga("fdlg_targa", "pic.tga", p, &dir, &child);
  ASSERT_TRUE(child);
  HWND dlg = CommandOpensDialog(r, CMD_FileSaveAs, "Save Image File");
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(filedialogs::ChooseType(dlg, "Targa"));
  ASSERT_TRUE(filedialogs::TypeNameAndOk(dlg, ui::JoinPath(dir, "signed")));
  HWND sheet = ui::WaitTop({.title = "TGA Save Options", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(sheet);
  program::ExpectAboveDisabledFrame(r, sheet, "the TGA Save Options sheet");
  HWND include = ui::WaitChild(sheet, {.id = 15907});
  ASSERT_TRUE(include);
  if (SendMessageA(include, BM_GETCHECK, 0, 0) != BST_CHECKED) {
    ASSERT_TRUE(ui::PressButton(ui::ParentOf(include), 15907));
  }
  ASSERT_TRUE(ui::PressButton(ui::ParentOf(include), 32114));  // run-length compression
  ui::SettledCapture(sheet);                                   // painted before the picture is taken
  ui::Screenshot(sheet, "filedialogs_tgaoptions.bmp");
  SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
  HWND author = ui::WaitChild(sheet, {.id = 15901, .visible = true});
  ASSERT_TRUE(author);
  EXPECT_TRUE(ui::IsEnabled(author));
  const char *const texts[] = {"Ada Lovelace", "first comment line", "second, with a comma", "", "fourth"};
  for (int i = 0; i < 5; i++) SendMessageA(ui::FindChild(sheet, {.id = 15901 + i}), WM_SETTEXT, 0, (LPARAM)texts[i]);
  SendMessageA(ui::FindChild(sheet, {.id = 15906}), WM_SETTEXT, 0, (LPARAM) "job 42");
  ui::SettledCapture(sheet);  // painted before the picture is taken
  ui::Screenshot(sheet, "filedialogs_tgainfo.bmp");
  ASSERT_TRUE(ui::PressButton(sheet, IDOK));
  EXPECT_TRUE(ui::WaitGone(sheet));
  const std::string written = ui::JoinPath(dir, "signed.tga");
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::Text(child).rfind("signed.tga (", 0) == 0; })) << ui::Text(child);
  const std::string bytes = ReadAll(written);
  ASSERT_GT(bytes.size(), 18u);
  EXPECT_EQ(bytes[2], 10) << "run-length colour image";
  tgafiles::TgaTexts t = tgafiles::ReadTgaTexts(bytes);
  ASSERT_TRUE(t.found);
  EXPECT_EQ(t.author, "Ada Lovelace");
  EXPECT_EQ(t.comments[0], "first comment line");
  EXPECT_EQ(t.comments[1], "second, with a comma");
  EXPECT_EQ(t.comments[2], "");
  EXPECT_EQ(t.comments[3], "fourth");
  EXPECT_EQ(t.job, "job 42");
  EXPECT_TRUE(tgafiles::SameColours(ReadWithNetpbm(written, "tgatoppm"), p));

  // The information sheet of the saved image shows them; for the open image
  // they can be edited, and Save writes the edited author into the file.
  HWND info = CommandOpensDialog(r, CMD_WindowShowImageInfo, "Image Information");
  ASSERT_TRUE(info);
  SendMessageA(info, PSM_SETCURSEL, 1, 0);
  HWND shown = ui::WaitChild(info, {.id = 15901, .visible = true});
  ASSERT_TRUE(shown);
  EXPECT_EQ(ui::Text(shown), "Ada Lovelace");
  EXPECT_EQ(ui::Text(ui::FindChild(info, {.id = 15902})), "first comment line");
  EXPECT_EQ(ui::Text(ui::FindChild(info, {.id = 15905})), "fourth");
  EXPECT_FALSE(GetWindowLongA(shown, GWL_STYLE) & ES_READONLY);
  SendMessageA(shown, WM_SETTEXT, 0, (LPARAM) "Grace Hopper");
  ASSERT_TRUE(ui::PressButton(info, IDOK));
  EXPECT_TRUE(ui::WaitGone(info));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileSave));
  // Save over the image's own file asks first (the ask-before-save warning
  // is on by default), captioned with the file's path.
  const ui::MessageBoxInfo asked = AnswerBox(r, nullptr, IDOK);
  EXPECT_EQ(asked.text, "Save This Image?");
  EXPECT_EQ(_stricmp(asked.caption.c_str(), written.c_str()), 0) << asked.caption;
  const std::string backup = ui::JoinPath(dir, "signed.BAK");
  // The save runs as a task: under load it may take longer than a dialog.
  ASSERT_TRUE(
      ui::WaitUntil([&] { return tgafiles::ReadTgaTexts(ReadAll(written)).author == "Grace Hopper"; }, ui::kStartWait))
      << tgafiles::ReadTgaTexts(ReadAll(written)).author;
  t = tgafiles::ReadTgaTexts(ReadAll(written));
  EXPECT_EQ(t.comments[0], "first comment line");
  EXPECT_EQ(t.job, "job 42");
  EXPECT_TRUE(tgafiles::SameColours(ReadWithNetpbm(written, "tgatoppm"), p));

  // A file's sheet (Info in the Open dialog) shows the texts and cannot edit them.
  HWND dlg2 = CommandOpensDialog(r, CMD_FileOpen, "Open Image File");
  ASSERT_TRUE(dlg2);
  HWND edit = nullptr;
  for (HWND w : ui::ChildWindows(dlg2, {.cls = "Edit"}))
    if (ui::IsShown(w) && !edit) edit = w;
  ASSERT_TRUE(edit);
  SendMessageA(edit, WM_SETTEXT, 0, (LPARAM)written.c_str());
  PostMessageA(ui::FindChild(dlg2, {.id = 2016}), BM_CLICK, 0, 0);
  HWND fileSheet = ui::WaitTop({.title = "File Information", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(fileSheet);
  SendMessageA(fileSheet, PSM_SETCURSEL, 1, 0);
  HWND fileAuthor = ui::WaitChild(fileSheet, {.id = 15901, .visible = true});
  ASSERT_TRUE(fileAuthor);
  EXPECT_EQ(ui::Text(fileAuthor), "Grace Hopper");
  EXPECT_TRUE(GetWindowLongA(fileAuthor, GWL_STYLE) & ES_READONLY);
  ui::PressButton(fileSheet, IDCANCEL);
  EXPECT_TRUE(ui::WaitGone(fileSheet));
  ui::PressButton(dlg2, IDCANCEL);
  EXPECT_TRUE(ui::WaitGone(dlg2));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileExit));
  EXPECT_TRUE(r.app.WaitExit());
}

// The old style (ExplorerStyleDlgs off) shows the program's own whole dialog
// with the same extra controls and the same checks: BAK refused on open, the
// image's own name refused on Save As, and a chosen file opens.
TEST(FileDialogsUi, OldStyleDialogHasTheSameControlsAndChecks) {
  const std::string dir = ui::MakeZadiriFolder("fdlg_old");
  std::ofstream(ui::JoinPath(dir, "ZADIRI.INI")) << "ExplorerStyleDlgs, 0\n";
  tgafiles::Picture p = tgafiles::MakePicture(23, 15, 8);
  const std::string path = ui::JoinPath(dir, "old style.tga"), bak = ui::JoinPath(dir, "old style.bak");
  ASSERT_TRUE(libfiles::MakeTarga(p, path, true));
  ASSERT_TRUE(libfiles::MakeTarga(p, bak, true));
  Running r = StartIn(dir, "");
  ASSERT_TRUE(r.frame);
  HWND dlg = CommandOpensDialog(r, CMD_FileOpen, "Open Image File");
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(ui::FindChild(dlg, {.id = lst1})) << "the old style's file list";
  for (int id : {2006, 2008, 2010, 2012, 2016}) EXPECT_TRUE(ui::IsShown(ui::FindChild(dlg, {.id = id}))) << id;
  ui::SettledCapture(dlg);  // painted before the picture is taken
  ui::Screenshot(dlg, "filedialogs_oldstyle.bmp");
  ASSERT_TRUE(filedialogs::TypeNameAndOk(dlg, bak));
  EXPECT_EQ(AnswerBox(r, dlg, IDOK).text,
            "The Extension 'bak' Is NOT Allowed on Image Names.\nRename This File to Another Name to Open It.");
  EXPECT_TRUE(ui::IsShown(dlg));
  ASSERT_TRUE(filedialogs::ChooseType(dlg, "Targa"));
  ASSERT_TRUE(filedialogs::TypeNameAndOk(dlg, path));
  ASSERT_TRUE(ui::WaitGone(dlg));
  HWND child = WaitImageChild(r, "old style.tga (1:1)");
  ASSERT_TRUE(child);
  EXPECT_TRUE(
      ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(ui::FindChild(child, {.cls = "CHILDIMAGECLASS"}), p); }));
  dlg = CommandOpensDialog(r, CMD_FileSaveAs, "Save Image File");
  ASSERT_TRUE(dlg);
  EXPECT_FALSE(ui::IsShown(ui::FindChild(dlg, {.id = 2006}))) << "no Fastopen when saving";
  ASSERT_TRUE(filedialogs::TypeNameAndOk(dlg, path));
  EXPECT_EQ(AnswerBox(r, dlg, IDOK).text,
            "Cannot 'Save As' old style.tga\nTo Same Name As Current Image.\nUse 'Save' Instead.");
  ui::PressButton(dlg, IDCANCEL);
  EXPECT_TRUE(ui::WaitGone(dlg));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileExit));
  EXPECT_TRUE(r.app.WaitExit());
}
