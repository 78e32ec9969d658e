// Opening, seeing and saving images in the whole program, driven as a user
// would: a picture named on the command line opens in its window and shows
// its pixels, Save As and Save through the common dialogs and the backup,
// images refused with their messages, and the recent-file list kept in the
// settings file.
#include "tests/support/filedialogs.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/support/tgafiles.h"
#include "resources/resource.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <dlgs.h>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using libfiles::ReadAll;
using libfiles::ReadWithNetpbm;
using program::CommandOpensDialog;
using program::Running;
using program::StartIn;
using program::WaitImageChild;

using tgafiles::ShowsAtFullSize;

// Zoomed out, each pane pixel is one of the picture's pixels near where the
// ratio puts it (the nearest sample, within a pixel of rounding).
int MismatchedSamples(HWND pane, const tgafiles::Picture &p) {
  ui::Picture shot = ui::Capture(pane, true);
  if (shot.width <= 0 || shot.height <= 0) return -1;
  int bad = 0;
  for (int y = 0; y < shot.height; y += 7)
    for (int x = 0; x < shot.width; x += 7) {
      const int ix = (int)((x + 0.5) * p.w / shot.width), iy = (int)((y + 0.5) * p.h / shot.height);
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; dy++)
        for (int dx = -1; dx <= 1 && !found; dx++) {
          int cx = ix + dx, cy = iy + dy;
          if (cx < 0 || cy < 0 || cx >= p.w || cy >= p.h) continue;
          const uint8_t *s = p.row(p.h - 1 - cy) + cx * 4;
          found = shot.At(x, y) == RGB(s[2], s[1], s[0]);
        }
      if (!found) bad++;
    }
  return bad;
}

// The file types an open or save dialog offers, as its type list shows them.
std::vector<std::string> OfferedTypes(HWND dlg) { return ui::ListItems(ui::FindChild(dlg, {.id = cmb1})); }

bool AcceptSaveOptions(const Running &r) { return filedialogs::AcceptSaveOptions(r.app.pid); }
bool AnswerFileDialog(const Running &r, const std::string &title, const std::string &name, int type = -1,
                      bool replace = false) {
  return filedialogs::AnswerFileDialog(r.app.pid, title, name, type, replace);
}

std::vector<ui::MessageBoxInfo> AnswerBoxes(const Running &r, int count, DWORD timeoutMs = ui::kWait) {
  std::vector<ui::MessageBoxInfo> texts;
  while ((int)texts.size() < count) {
    HWND box = ui::WaitDialog(r.app.pid, nullptr, timeoutMs);
    if (!box) break;
    texts.push_back(ui::ReadMessageBox(box));
    ui::PressButton(box, IDOK);
    ui::WaitGone(box);
  }
  return texts;
}

tgafiles::Picture ReadWithTgatoppm(const std::string &tga) { return ReadWithNetpbm(tga, "tgatoppm"); }

void WriteIni(const std::string &dir, const std::string &lines) {
  std::ofstream(ui::JoinPath(dir, "ZADIRI.INI")) << lines;
}

// The program started in a folder of its own on a picture written there as
// name (with the settings given, when any).
Running StartOnPicture(const char *folder, const char *name, const tgafiles::Picture &p, std::string *dir,
                       const std::string &ini = "", const tgafiles::Kind &kind = {}) {
  *dir = ui::MakeZadiriFolder(folder);
  if (!ini.empty()) WriteIni(*dir, ini);
  if (!tgafiles::WriteFile(ui::JoinPath(*dir, name), tgafiles::Encode(p, kind))) return {};
  return StartIn(*dir, name);
}

}  // namespace

TEST(DocumentsUi, PictureOnTheCommandLineOpensAndShowsItsPixels) {
  std::string dir;
  tgafiles::Picture p = tgafiles::MakePicture(61, 43, 11);
  Running r = StartOnPicture("docs_open", "picture.tga", p, &dir);
  ASSERT_TRUE(r.frame);
  HWND child = WaitImageChild(r, "picture.tga (1:1)");
  ASSERT_TRUE(child) << "no window titled 'picture.tga (1:1)'";
  HWND pane = ui::FindChild(child, {.cls = "CHILDIMAGECLASS"});
  ASSERT_TRUE(pane);
  EXPECT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(pane, p); }));
  ui::Screenshot(r.frame, "documents_open.bmp");

  // Closing an unchanged image asks nothing; the file goes into the recent
  // list, which the settings file keeps.
  PostMessageA(child, WM_CLOSE, 0, 0);
  EXPECT_TRUE(ui::WaitGone(child));

  // File New makes an untitled, unchanged image: Save is refused until it
  // changes, Save As names it.
  HWND asked = CommandOpensDialog(r, CMD_FileNew, "New Image");
  ASSERT_TRUE(asked);
  ASSERT_TRUE(ui::PressButton(asked, IDOK));
  HWND mdi = ui::FindChild(r.frame, {.cls = "MDICLIENT"});
  HWND untitled = ui::WaitChild(mdi, {.cls = "CHILDCLASS", .prefix = "(untitled) (", .visible = true});
  ASSERT_TRUE(untitled);
  ASSERT_TRUE(CommandOpensDialog(r, CMD_FileSaveAs, "Save Image File"));
  const std::string named = ui::JoinPath(dir, "new.tga");
  ASSERT_TRUE(AnswerFileDialog(r, "Save Image File", named));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(untitled).rfind("new.tga (", 0) == 0; })) << ui::Text(untitled);
  EXPECT_GT(tgafiles::Decode(tgafiles::ReadFile(named)).w, 0);
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileExit));
  ASSERT_TRUE(r.app.WaitExit());
  // Newest first: the saved image, then the opened one.
  std::string ini = ReadAll(ui::JoinPath(dir, "ZADIRI.INI"));
  for (auto [key, name] : {std::pair<const char *, const char *>{"FileMenuImageName1,", "new.tga"},
                           {"FileMenuImageName2,", "picture.tga"}}) {
    size_t at = ini.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    std::string line = ini.substr(at, ini.find('\n', at) - at);
    EXPECT_NE(line.find("\"" + ui::JoinPath(dir, name) + "\""), std::string::npos) << line;
  }

  // The next start shows them in the File menu; an entry opens its file again.
  Running again = StartIn(dir, "");
  ASSERT_TRUE(again.frame);
  ASSERT_TRUE(ui::PostCommand(again.frame, CMD_FileOpenRecentFirst + 1));
  // Exit as soon as the window shows, the load perhaps still running: the
  // program ends once the load is done.
  EXPECT_TRUE(WaitImageChild(again, "picture.tga (1:1)"));
  ui::PostCommand(again.frame, CMD_FileExit);
  HWND box = ui::WaitDialog(again.app.pid, nullptr, 1000);
  EXPECT_FALSE(box) << ui::ReadMessageBox(box).caption << ": " << ui::ReadMessageBox(box).text;
  EXPECT_TRUE(again.app.WaitExit());
}

// A picture of one pixel opens in a window a user can see, click and size:
// a client area at least 64 pixels each way, the pixel shown in it, and a
// window sized smaller held at that size.
TEST(DocumentsUi, AOnePixelPictureOpensInAWindowOfAUsableSize) {
  const std::string dir = program::FirstStartWithTiff("docs_onepixel", 1, 1);
  ASSERT_FALSE(dir.empty());
  Running r = program::StartOnFile(dir, "pic.tif");
  ASSERT_TRUE(r.pane);
  RECT client{};
  const auto usable = [&] {
    client = ui::ClientRect(r.child);
    return client.right >= 64 && client.bottom >= 64;
  };
  EXPECT_TRUE(usable()) << client.right << " x " << client.bottom;
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::PixelAt(r.pane, 0, 0) == RGB(0x40, 0x80, 0xC0); }))
      << std::hex << ui::PixelAt(r.pane, 0, 0);
  SetWindowPos(r.child, nullptr, 0, 0, 30, 30, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(ui::Settle(r.child));
  EXPECT_TRUE(usable()) << client.right << " x " << client.bottom;
  program::Exit(r);
}

// File Exit while a large picture is still loading: the program waits for the
// load (which still puts the file into the recent list) and then ends, no
// matter whether the exit comes before the picture's window exists or while
// the load fills it.
TEST(DocumentsUi, ExitDuringALoadEndsOnceTheLoadIsDone) {
  tgafiles::Picture p = tgafiles::MakePicture(2600, 2000, 5);
  for (bool waitForWindow : {false, true}) {
    SCOPED_TRACE(waitForWindow ? "exit once the window shows" : "exit right after start-up");
    std::string dir;
    Running r = StartOnPicture(waitForWindow ? "docs_exitload_window" : "docs_exitload_start", "big.tga", p, &dir);
    ASSERT_TRUE(r.frame);
    if (waitForWindow) {
      ASSERT_TRUE(WaitImageChild(r, "big.tga (P)", ui::kStartWait));
    }
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileExit));
    ASSERT_TRUE(r.app.WaitExit(ui::kStartWait)) << "the program did not end";
    EXPECT_EQ(r.app.ExitCode(), 0u);
    std::string ini = ReadAll(ui::JoinPath(dir, "ZADIRI.INI"));
    size_t at = ini.find("FileMenuImageName1,");
    ASSERT_NE(at, std::string::npos) << ini;
    std::string line = ini.substr(at, ini.find('\n', at) - at);
    EXPECT_NE(line.find("\"" + ui::JoinPath(dir, "big.tga") + "\""), std::string::npos) << line;
  }
}

// The information sheet asked for while a large picture still loads names
// the file, its size and its access as it does once the load is done.
TEST(DocumentsUi, InformationDuringALoadNamesTheFileAndItsSize) {
  tgafiles::Picture p = tgafiles::MakePicture(2600, 2000, 5);
  std::string dir;
  Running r = StartOnPicture("docs_infoload", "big.tga", p, &dir);
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(WaitImageChild(r, "big.tga (P)", ui::kStartWait));
  HWND sheet = CommandOpensDialog(r, CMD_WindowShowImageInfo, "Image Information");
  ASSERT_TRUE(sheet);
  const std::string path = ui::JoinPath(dir, "big.tga");
  std::map<std::string, std::string> rows;
  for (int i = 0; i < 30; i++)
    if (HWND label = ui::FindChild(sheet, {.id = 9901 + i}); label && ui::IsShown(label))
      rows[ui::Text(label)] = ui::Text(ui::FindChild(sheet, {.id = 9931 + i}));
  EXPECT_EQ(rows["File Name:"], path);
  EXPECT_EQ(rows["File Access:"], "Read and Write");
  EXPECT_EQ(rows["File Size:"], std::to_string(ReadAll(path).size()) + " bytes");
  EXPECT_NE(rows["File Date/Time:"], "");
  ui::PressButton(sheet, IDOK);
  EXPECT_TRUE(ui::WaitGone(sheet));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileExit));
  EXPECT_TRUE(r.app.WaitExit(ui::kStartWait));
}

namespace {

void Put16(std::vector<uint8_t> &v, unsigned x) { v.push_back((uint8_t)x), v.push_back((uint8_t)(x >> 8)); }
void Put32(std::vector<uint8_t> &v, uint32_t x) { Put16(v, x & 0xFFFF), Put16(v, x >> 16); }

// A 4x2 grey TIFF file whose one LZW strip holds a Clear code and then code
// 511, which no table of a fresh strip has.
std::vector<uint8_t> DamagedLzwTiff() {
  const uint8_t strip[] = {0x80, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const struct {
    uint16_t tag, type;
    uint32_t value;
  } entries[] = {{256, 3, 4}, {257, 3, 2}, {258, 3, 8},
                 {259, 3, 5}, {262, 3, 1}, {273, 4, 8 + 2 + 9 * 12 + 4},
                 {277, 3, 1}, {278, 3, 2}, {279, 4, sizeof strip}};
  std::vector<uint8_t> f = {'I', 'I', 42, 0};
  Put32(f, 8);
  Put16(f, 9);
  for (const auto &e : entries) {
    Put16(f, e.tag), Put16(f, e.type), Put32(f, 1);
    if (e.type == 3)
      Put16(f, e.value), Put16(f, 0);
    else
      Put32(f, e.value);
  }
  Put32(f, 0);
  f.insert(f.end(), strip, strip + sizeof strip);
  return f;
}

// The picture as an uncompressed RGB TIFF file, top row first, in one strip.
std::vector<uint8_t> PlainTiff(const tgafiles::Picture &p) {
  const uint32_t bps = 8 + 2 + 9 * 12 + 4, data = bps + 6;
  const struct {
    uint16_t tag, type;
    uint32_t count, value;
  } entries[] = {{256, 4, 1, (uint32_t)p.w},
                 {257, 4, 1, (uint32_t)p.h},
                 {258, 3, 3, bps},
                 {259, 3, 1, 1},
                 {262, 3, 1, 2},
                 {273, 4, 1, data},
                 {277, 3, 1, 3},
                 {278, 4, 1, (uint32_t)p.h},
                 {279, 4, 1, (uint32_t)(p.w * p.h * 3)}};
  std::vector<uint8_t> f = {'I', 'I', 42, 0};
  Put32(f, 8);
  Put16(f, 9);
  for (const auto &e : entries) {
    Put16(f, e.tag), Put16(f, e.type), Put32(f, e.count);
    if (e.type == 3 && e.count == 1)
      Put16(f, e.value), Put16(f, 0);
    else
      Put32(f, e.value);
  }
  Put32(f, 0);
  Put16(f, 8), Put16(f, 8), Put16(f, 8);
  for (int y = p.h - 1; y >= 0; y--)
    for (int x = 0; x < p.w; x++) {
      const uint8_t *s = p.row(y) + x * 4;
      f.push_back(s[2]), f.push_back(s[1]), f.push_back(s[0]);
    }
  return f;
}

// A 2x2 bitmap of 13 bits per pixel (a depth no bitmap has).
std::vector<uint8_t> OddDepthBitmap() {
  std::vector<uint8_t> f = {'B', 'M'};
  Put32(f, 54 + 8), Put32(f, 0), Put32(f, 54);
  Put32(f, 40), Put32(f, 2), Put32(f, 2), Put16(f, 1), Put16(f, 13);
  for (int i = 0; i < 6; i++) Put32(f, 0);
  f.resize(f.size() + 8, 0x55);
  return f;
}

}  // namespace

// Targa and uncompressed TIFF files open fast (the file backs the image and
// only the shown rows are read): the page zoom shows the right samples.
TEST(DocumentsUi, ALargePictureOpensAtThePageZoomWithNearestSamples) {
  tgafiles::Picture p = tgafiles::MakePicture(1900, 1500, 3);
  const struct {
    const char *name, *folder, *shot;
    std::vector<uint8_t> bytes;
  } files[] = {
      {"big.tga", "docs_zoom", "documents_zoom.bmp", tgafiles::Encode(p, {})},
      {"big.tif", "docs_zoom_tif", "documents_zoom_tif.bmp", PlainTiff(p)},
  };
  for (const auto &f : files) {
    SCOPED_TRACE(f.name);
    std::string dir = ui::MakeZadiriFolder(f.folder);
    ASSERT_TRUE(tgafiles::WriteFile(ui::JoinPath(dir, f.name), f.bytes));
    Running r = StartIn(dir, f.name);
    ASSERT_TRUE(r.frame);
    HWND child = WaitImageChild(r, (std::string(f.name) + " (P)").c_str(), ui::kStartWait);
    ASSERT_TRUE(child);
    HWND pane = ui::FindChild(child, {.cls = "CHILDIMAGECLASS"});
    EXPECT_TRUE(ui::WaitUntil([&] { return MismatchedSamples(pane, p) == 0; }, ui::kStartWait));
    ui::Screenshot(r.frame, f.shot);
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileExit));
    EXPECT_TRUE(r.app.WaitExit());
  }
}

TEST(DocumentsUi, SaveAsAndSaveWriteTheSamePixelsAndKeepABackup) {
  std::string dir;
  tgafiles::Picture p = tgafiles::MakePicture(40, 30, 21);
  Running r = StartOnPicture("docs_save", "picture.tga", p, &dir, "FileSaveMode, 0\nBackupFileExtension, \"BAK\"\n",
                             {.bits = 24, .rle = true});
  const std::string original = ui::JoinPath(dir, "picture.tga");
  // The bytes written, not read back: the load may hold the file right now.
  const std::vector<uint8_t> encoded = tgafiles::Encode(p, {.bits = 24, .rle = true});
  const std::string before(encoded.begin(), encoded.end());
  ASSERT_TRUE(r.frame);
  HWND child = WaitImageChild(r, "picture.tga (1:1)");
  ASSERT_TRUE(child);
  // Saving is refused while the load task holds the image, which may be a
  // little after its pixels show: Save As is picked until its dialog comes.
  HWND pane = ui::FindChild(child, {.cls = "CHILDIMAGECLASS"});
  ASSERT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(pane, p); }));

  ASSERT_TRUE(CommandOpensDialog(r, CMD_FileSaveAs, "Save Image File"));
  const std::string copy = ui::JoinPath(dir, "copy.tga");
  ASSERT_TRUE(AnswerFileDialog(r, "Save Image File", copy));
  EXPECT_TRUE(WaitImageChild(r, "copy.tga (1:1)"));
  ASSERT_TRUE(ui::WaitUntil([&] { return tgafiles::Decode(tgafiles::ReadFile(copy)).w == p.w; }));
  tgafiles::Picture back = tgafiles::Decode(tgafiles::ReadFile(copy));
  EXPECT_TRUE(tgafiles::SameColours(ReadWithTgatoppm(copy), p));
  EXPECT_EQ(ReadAll(original), before);  // Save As leaves the first file alone

  // Save of an unchanged image is refused: no backup, the file as it was.
  const std::string saved = ReadAll(copy);
  const std::string backup = ui::JoinPath(dir, "copy.BAK");
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileSave));
  ASSERT_TRUE(ui::Settle(r.frame));  // the command taken: a save would have begun by now
  ui::Pause(500);
  EXPECT_FALSE(ui::FileExists(backup));
  EXPECT_EQ(ReadAll(copy), saved);

  // The information sheet names the file and its size.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_WindowShowImageInfo));
  HWND sheet = ui::WaitTop({.title = "Image Information", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(sheet);
  EXPECT_EQ(ui::Text(ui::FindChild(sheet, {.id = 9901})), "File Name:");
  EXPECT_EQ(ui::Text(ui::FindChild(sheet, {.id = 9931})), copy);
  EXPECT_EQ(ui::Text(ui::FindChild(sheet, {.id = 9932})), "Read and Write");
  ui::PressButton(sheet, IDOK);
  EXPECT_TRUE(ui::WaitGone(sheet));

  // The save the close question starts (save, then close). Another program
  // holds the file and will not let it move: the save says so, the user's
  // file stays as it was and the window stays open.
  HANDLE lock = CreateFileA(copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileSaveClose));
  std::vector<ui::MessageBoxInfo> boxes = AnswerBoxes(r, 1);
  CloseHandle(lock);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(boxes[0].text.empty());
  EXPECT_EQ(ReadAll(copy), saved);
  HWND copyChild = WaitImageChild(r, "copy.tga (1:1)");
  EXPECT_TRUE(copyChild && ui::IsShown(copyChild));

  // Released, the same save writes the file in place, keeps the previous one
  // under the backup name and closes the window. The failed save may hold the
  // image a moment after its message is answered: the save is asked until
  // it is taken.
  ASSERT_TRUE(ui::PostCommandUntil(r.frame, CMD_FileSaveClose, [&] { return ui::FileExists(backup); }));
  EXPECT_TRUE(ui::WaitGone(copyChild));
  EXPECT_EQ(ReadAll(backup), saved);
  EXPECT_EQ(tgafiles::Decode(tgafiles::ReadFile(copy)).px, back.px);
}

TEST(DocumentsUi, TooWideAndBrokenFilesSayWhyAndLeaveNoWindow) {
  std::string dir = ui::MakeZadiriFolder("docs_refused");
  WriteIni(dir, "MaxImageWidth, 50\n");
  tgafiles::Picture wide = tgafiles::MakePicture(51, 5, 1), fits = tgafiles::MakePicture(50, 5, 2);
  ASSERT_TRUE(tgafiles::WriteFile(ui::JoinPath(dir, "wide.tga"), tgafiles::Encode(wide, {})));
  ASSERT_TRUE(tgafiles::WriteFile(ui::JoinPath(dir, "fits.tga"), tgafiles::Encode(fits, {})));
  std::vector<uint8_t> cut = tgafiles::Encode(fits, {});
  cut.resize(cut.size() / 2);
  ASSERT_TRUE(tgafiles::WriteFile(ui::JoinPath(dir, "broken.tga"), cut));

  Running r = StartIn(dir, "wide.tga");
  ASSERT_TRUE(r.frame);
  std::vector<ui::MessageBoxInfo> texts = AnswerBoxes(r, 1);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "File '" + ui::JoinPath(dir, "wide.tga") + "' Image Width Exceeds the Maximum Allowed");

  // Exactly the maximum opens.
  HWND mdi = ui::FindChild(r.frame, {.cls = "MDICLIENT"});
  auto open = [&](const char *name) {
    ui::PostCommand(r.frame, CMD_FileOpen);
    return AnswerFileDialog(r, "Open Image File", ui::JoinPath(dir, name));
  };
  ASSERT_TRUE(open("fits.tga"));
  EXPECT_TRUE(WaitImageChild(r, "fits.tga (1:1)"));

  ASSERT_TRUE(open("broken.tga"));
  texts = AnswerBoxes(r, 1);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "Unexpected End of File");
  EXPECT_NE(texts[0].caption.find("broken.tga"), std::string::npos) << texts[0].caption;
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::ChildWindows(mdi, {.cls = "CHILDCLASS"}).size() == 1u; }));
}

// A picture too large to be read whole at open: most of its rows stay in its
// file and are read from there when needed. Another program has the file
// open and will not let it move: a Save As over it fails, and changes
// nothing: the message names the file, the pane still shows the picture, and
// once the file is free the same save goes through and writes every pixel.
TEST(DocumentsUi, ASaveThatCannotSwapKeepsThePictureAndTheNextOneWritesIt) {
  const std::string dir = ui::MakeZadiriFolder("docs_heldsave");
  tgafiles::Picture p = tgafiles::MakePicture(2600, 2000, 8);  // over twice as tall as the rows shown
  const std::string path = ui::JoinPath(dir, "big.tga"), held = ui::JoinPath(dir, "held.tga");
  ASSERT_TRUE(tgafiles::WriteFile(path, tgafiles::Encode(p, {})));
  ASSERT_TRUE(tgafiles::WriteFile(held, tgafiles::Encode(tgafiles::MakePicture(8, 8, 1), {})));
  // Another program holds both: the picture opens read-only, and the file
  // Save As is to replace cannot be swapped.
  HANDLE lock = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  HANDLE heldLock = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(heldLock, INVALID_HANDLE_VALUE);
  Running r = StartIn(dir, "big.tga");
  ASSERT_TRUE(r.frame);
  HWND child = WaitImageChild(r, "big.tga (P)", ui::kStartWait);
  ASSERT_TRUE(child);
  HWND pane = ui::FindChild(child, {.cls = "CHILDIMAGECLASS"});
  ASSERT_TRUE(ui::WaitUntil([&] { return MismatchedSamples(pane, p) == 0; }, ui::kStartWait));

  ASSERT_TRUE(CommandOpensDialog(r, CMD_FileSaveAs, "Save Image File"));
  ASSERT_TRUE(AnswerFileDialog(r, "Save Image File", held, -1, true));
  std::vector<ui::MessageBoxInfo> boxes = AnswerBoxes(r, 1, ui::kStartWait);
  CloseHandle(heldLock);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].caption.find("held.tga"), std::string::npos) << boxes[0].caption << ": " << boxes[0].text;
  EXPECT_TRUE(ui::IsShown(child));
  EXPECT_EQ(ui::Text(child), "big.tga (P)");
  InvalidateRect(pane, nullptr, TRUE);
  EXPECT_TRUE(ui::WaitUntil([&] { return MismatchedSamples(pane, p) == 0; }));

  // Save and close: the image was opened read-only, so it asks for the name.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileSaveClose));
  ASSERT_TRUE(AnswerFileDialog(r, "Save Image File", held, -1, true));
  EXPECT_TRUE(ui::WaitGone(child, ui::kStartWait));
  HWND box = ui::FindDialog(r.app.pid);
  EXPECT_FALSE(box) << ui::ReadMessageBox(box).caption << ": " << ui::ReadMessageBox(box).text;
  CloseHandle(lock);
  EXPECT_TRUE(tgafiles::SameColours(ReadWithTgatoppm(held), p));
}

// While a picture is open its file cannot be replaced or written by anyone
// else (others may still read it), and a Save As from another window over
// it is refused with a message: no window ever shows another file's pixels.
// Closed, the file is free again.
TEST(DocumentsUi, AnOpenPicturesFileCannotBeReplacedUnderIt) {
  std::string dir;
  tgafiles::Picture a = tgafiles::MakePicture(45, 31, 2), b = tgafiles::MakePicture(45, 31, 3);
  Running r = StartOnPicture("docs_backing", "a.tga", a, &dir);
  ASSERT_TRUE(r.frame);
  const std::string pathA = ui::JoinPath(dir, "a.tga"), pathB = ui::JoinPath(dir, "b.tga");
  ASSERT_TRUE(tgafiles::WriteFile(pathB, tgafiles::Encode(b, {})));
  const std::string bytesA = ReadAll(pathA);
  HWND childA = WaitImageChild(r, "a.tga (1:1)");
  ASSERT_TRUE(childA);
  HWND paneA = ui::FindChild(childA, {.cls = "CHILDIMAGECLASS"});
  ASSERT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(paneA, a); }));

  // Another program: reading works, writing and replacing do not.
  HANDLE reader =
      CreateFileA(pathA.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
  // The program holds its file from the end of the load, which may be a
  // moment after the pixels show.
  EXPECT_TRUE(ui::WaitUntil([&] {
    HANDLE writer = CreateFileA(pathA.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (writer == INVALID_HANDLE_VALUE) return true;
    CloseHandle(writer);
    return false;
  })) << "another program could still write the open picture's file";
  const std::string other = ui::JoinPath(dir, "other.tga");
  ASSERT_TRUE(tgafiles::WriteFile(other, tgafiles::Encode(b, {})));
  EXPECT_FALSE(MoveFileExA(other.c_str(), pathA.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_TRUE(ReadAll(pathA) == bytesA);

  // The program itself: Save As from b's window over a is refused.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileOpen));
  ASSERT_TRUE(AnswerFileDialog(r, "Open Image File", pathB));
  HWND childB = WaitImageChild(r, "b.tga (1:1)");
  ASSERT_TRUE(childB);
  ASSERT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(ui::FindChild(childB, {.cls = "CHILDIMAGECLASS"}), b); }));
  ASSERT_TRUE(CommandOpensDialog(r, CMD_FileSaveAs, "Save Image File"));
  ASSERT_TRUE(AnswerFileDialog(r, "Save Image File", pathA, -1, true));
  ui::Screenshot(ui::WaitDialog(r.app.pid), "documents_backing.bmp");
  std::vector<ui::MessageBoxInfo> boxes = AnswerBoxes(r, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "The File Is Open In Another Image Window. Close That Window Or Save Under Another Name.");
  EXPECT_TRUE(ReadAll(pathA) == bytesA);
  EXPECT_EQ(ui::Text(childB), "b.tga (1:1)");
  PostMessageA(childB, WM_CLOSE, 0, 0);  // unchanged: it closes without a question
  ASSERT_TRUE(ui::WaitGone(childB));
  InvalidateRect(paneA, nullptr, TRUE);
  EXPECT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(paneA, a); }));

  // Closed, its file is free.
  PostMessageA(childA, WM_CLOSE, 0, 0);
  ASSERT_TRUE(ui::WaitGone(childA));
  EXPECT_TRUE(ui::WaitUntil([&] { return MoveFileExA(other.c_str(), pathA.c_str(), MOVEFILE_REPLACE_EXISTING) != 0; }));
}

// Save As offers the formats the program can write, and no others. Under
// "All Images" a typed extension chooses the format; a name without one takes
// the chosen type's first extension; an extension the chosen type does not
// use is asked about, and on OK the chosen type is written under that name.
// The files written are read by netpbm.
TEST(DocumentsUi, SaveAsOffersWhatCanBeWrittenAndATypedExtensionChooses) {
  std::string dir;
  tgafiles::Picture p = tgafiles::MakePicture(33, 21, 6);
  Running r = StartOnPicture("docs_saveas_types", "picture.tga", p, &dir);
  ASSERT_TRUE(r.frame);
  HWND child = WaitImageChild(r, "picture.tga (1:1)");
  ASSERT_TRUE(child);
  // The picture shows (Save As below is picked again while the load still
  // holds the image).
  ASSERT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(ui::FindChild(child, {.cls = "CHILDIMAGECLASS"}), p); }));
  const std::vector<std::string> offered = {
      "Windows Bitmap (*.BMP)", "Multiple PCX (*.DCX)",  "Dicomed DRAS (*.DRA)", "CompuServe (*.GIF)",
      "Amiga (*.IFF)",          "JPEG (*.JPG,JPEG)",     "Mask (*.MSK)",         "ZSoft (*.PCX)",
      "PhotoShop (*.PSD)",      "Sun Raster (*.RAS)",    "Scitex CT (*.SCT)",    "Targa (*.TGA)",
      "Tiff (*.TIF)",           "X Window Dump (*.XWD)", "All Images",           "All Files (*.*)"};
  struct Case {
    const char *type, *typed, *written, *tool;
    bool asked;  // the extension question comes first
  } cases[] = {
      {"All Images", "x.bmp", "x.bmp", "bmptoppm", false},
      {"Tiff", "y", "y.tif", "tifftopnm", false},
      {"Tiff", "z.bmp", "z.bmp", "tifftopnm", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(CommandOpensDialog(r, CMD_FileSaveAs, "Save Image File"));
    HWND dlg = ui::WaitTop({.title = "Save Image File", .pid = r.app.pid, .visible = true});
    ASSERT_TRUE(dlg);
    std::vector<std::string> types = OfferedTypes(dlg);
    std::string shown;
    for (const std::string &t : types) shown += t + " | ";
    EXPECT_EQ(types, offered) << shown;
    int entry = -1;
    for (size_t i = 0; i < types.size(); i++)
      if (types[i].rfind(c.type, 0) == 0) entry = (int)i;
    ASSERT_GE(entry, 0) << shown;
    if (&c == &cases[0]) ui::Screenshot(dlg, "documents_saveas_types.bmp");
    if (c.asked) {
      HWND types = ui::FindChild(dlg, {.id = cmb1});
      SendMessageA(types, CB_SETCURSEL, entry, 0);
      for (int code : {CBN_SELCHANGE, CBN_SELENDOK})
        SendMessageA(ui::ParentOf(types), WM_COMMAND, MAKEWPARAM(cmb1, code), (LPARAM)types);
      HWND edit = nullptr;
      for (HWND w : ui::ChildWindows(dlg, {.cls = "Edit"}))
        if (ui::IsShown(w) && !edit) edit = w;
      ASSERT_TRUE(edit);
      SendMessageA(edit, WM_SETTEXT, 0, (LPARAM)ui::JoinPath(dir, c.typed).c_str());
      ASSERT_TRUE(ui::PressButton(dlg, IDOK));
      HWND ask = ui::WaitDialog(r.app.pid, dlg);
      ASSERT_TRUE(ask);
      EXPECT_EQ(ui::ReadMessageBox(ask).text,
                "The File Extension 'bmp' Is Normally Not\nUsed With 'Tiff (*.TIF)' Files.\n\nClick OK to Save the "
                "File With This Extension, else CANCEL.");
      ASSERT_TRUE(ui::PressButton(ask, IDOK));
      ASSERT_TRUE(ui::WaitGone(dlg));
      ASSERT_TRUE(AcceptSaveOptions(r));
    } else {
      ASSERT_TRUE(AnswerFileDialog(r, "Save Image File", ui::JoinPath(dir, c.typed), entry));
    }
    const std::string written = ui::JoinPath(dir, c.written);
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(child).rfind(std::string(c.written) + " (", 0) == 0; }))
        << ui::Text(child);
    EXPECT_TRUE(tgafiles::SameColours(ReadWithNetpbm(written, c.tool), p));
    EXPECT_FALSE(ui::FileExists(written + ".tif"));
  }
}

// A file the reader refuses says why, in its own words, not "Image Type Is
// Not Supported or Is Unknown": a damaged LZW strip (found while the rows are
// read) and a bitmap of 13 bits per pixel (found at its header), each named
// on the command line; no window is left.
TEST(DocumentsUi, RefusedFilesNameTheirReason) {
  struct Case {
    const char *name;
    std::vector<uint8_t> bytes;
    const char *reason;
  } cases[] = {
      {"damaged.tif", DamagedLzwTiff(), "strip 0: LZW code 511 is neither in the table nor the next free code"},
      {"deep.bmp", OddDepthBitmap(), "Bitmaps of 13 bits per pixel are not supported."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = ui::MakeZadiriFolder("docs_reason");
    ASSERT_TRUE(tgafiles::WriteFile(ui::JoinPath(dir, c.name), c.bytes));
    Running r = StartIn(dir, c.name);
    ASSERT_TRUE(r.frame);
    // The box comes after the load, which on a loaded machine takes as long as a start.
    HWND box = ui::WaitDialog(r.app.pid, nullptr, ui::kStartWait);
    ASSERT_TRUE(box);
    ui::MessageBoxInfo said = ui::ReadMessageBox(box);
    if (&c == &cases[0]) {
      ui::SettledCapture(box);  // painted before the picture is taken
      ui::Screenshot(box, "documents_reason.bmp");
    }
    ui::PressButton(box, IDOK);
    ui::WaitGone(box);
    const std::string ending = std::string("\n") + c.reason;
    ASSERT_GE(said.text.size(), ending.size()) << said.text;
    EXPECT_EQ(said.text.substr(said.text.size() - ending.size()), ending) << said.text;
    EXPECT_NE(said.text.find(c.name), std::string::npos) << said.text;
    EXPECT_EQ(said.text.find("Not Supported or Is Unknown"), std::string::npos) << said.text;
    HWND mdi = ui::FindChild(r.frame, {.cls = "MDICLIENT"});
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::ChildWindows(mdi, {.cls = "CHILDCLASS"}).empty(); }));
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileExit));
    EXPECT_TRUE(r.app.WaitExit());
  }
}

namespace {

// The names in a folder, sorted (folders too, without "." and "..").
std::vector<std::string> FolderNames(const std::string &dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(ui::JoinPath(dir, "*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (strcmp(fd.cFileName, ".") && strcmp(fd.cFileName, "..")) names.push_back(fd.cFileName);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Save As over a file the user made read-only is refused, whichever writer
// the format has (our own Targa driver, the outside library's GIF, the test
// plug-in's PPX): the file keeps its bytes and its mark, and nothing new is
// left beside it. And a temporary that a run of the program ended during a
// save left beside a file of the recent list is gone once the program has
// started, while one of a process still running stays.
TEST(DocumentsUi, SaveAsOverAReadOnlyFileIsRefusedByEveryWriter) {
  const std::string dir = ui::MakeZadiriFolder("docs_readonly");
  ASSERT_FALSE(dir.empty());
  const std::string plugins = ui::JoinPath(dir, "PLUGINS");
  CreateDirectoryA(plugins.c_str(), nullptr);
  ASSERT_TRUE(CopyFileA(ui::JoinPath(ui::TestsDir(), "plugins\\ZTEST.8BF").c_str(),
                        ui::JoinPath(plugins, "ZTEST.8BF").c_str(), FALSE));
  const std::string old = ui::JoinPath(dir, "old");
  CreateDirectoryA(old.c_str(), nullptr);
  // Process id FFFFFFF0 is never given out: its run has ended.
  const std::string leftover = ui::JoinPath(old, "zanFFFFFFF0-1A2B.tga");
  char running[32];
  snprintf(running, sizeof running, "zan%lX-0001.tga", (unsigned long)GetCurrentProcessId());
  for (const std::string &name : {leftover, ui::JoinPath(old, running), ui::JoinPath(old, "zanzibar.tga")})
    std::ofstream(name) << "left";
  WriteIni(dir, "FileMenuImageName1, \"" + ui::JoinPath(old, "earlier.tga") + "\"\r\n");

  tgafiles::Picture p = tgafiles::MakePicture(23, 17, 4);
  ASSERT_TRUE(tgafiles::WriteFile(ui::JoinPath(dir, "picture.tga"), tgafiles::Encode(p, {})));
  const std::string pics = ui::JoinPath(dir, "pics");
  CreateDirectoryA(pics.c_str(), nullptr);
  // The plug-in writes only files it has read, so the Save dialog does not
  // offer it: a queue names it for kept.ppx.
  const char *targets[] = {"kept.tga", "kept.gif", "kept.ppx"};
  for (const char *t : targets) {
    const std::string path = ui::JoinPath(pics, t);
    std::ofstream(path) << "the user's " << t;
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  }
  const std::vector<std::string> before = FolderNames(pics);
  ASSERT_TRUE(libfiles::MakeWithTool("pamtopnm SRC", p, ui::JoinPath(dir, "source.ppx")));
  std::ofstream(ui::JoinPath(dir, "ppx.QUE"), std::ios::binary)
      << "FILE:OPEN FILENAME=\"source.ppx\"\r\nFILE:SAVE-AS TYPE=PLUGIN PLUGIN=\"PPX Format (*.PPX) Plugin\" "
         "FILENAME=\"pics\\kept.ppx\"\r\n";

  Running r = StartIn(dir, "picture.tga");
  ASSERT_TRUE(r.frame);
  HWND child = WaitImageChild(r, "picture.tga (1:1)");
  ASSERT_TRUE(child);
  ASSERT_TRUE(ui::WaitUntil([&] { return ShowsAtFullSize(program::PaneOf(child), p); }));
  EXPECT_FALSE(ui::FileExists(leftover)) << "the ended run's temporary is still there";
  EXPECT_TRUE(ui::FileExists(ui::JoinPath(old, running)));
  EXPECT_TRUE(ui::FileExists(ui::JoinPath(old, "zanzibar.tga")));

  for (const char *t : targets) {
    SCOPED_TRACE(t);
    const std::string path = ui::JoinPath(pics, t);
    const std::string ext = path.substr(path.size() - 3);
    if (ext == "ppx") {
      // A second start hands the queue, named as typed in its folder, to the program.
      ui::Process second = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "ppx.QUE", dir);
      ASSERT_TRUE(second);
      EXPECT_TRUE(second.WaitExit(ui::kStartWait));
    } else {
      HWND dlg = CommandOpensDialog(r, CMD_FileSaveAs, "Save Image File");
      ASSERT_TRUE(dlg);
      ASSERT_TRUE(filedialogs::ChooseType(dlg, ext == "tga" ? "Targa" : "CompuServe"));
      ASSERT_TRUE(filedialogs::TypeNameAndOk(dlg, path));
      HWND ask = ui::WaitDialog(r.app.pid, dlg);
      ASSERT_TRUE(ask && ui::PressButton(ask, IDYES)) << "no question whether to replace it";
      ASSERT_TRUE(ui::WaitGone(dlg));
      ASSERT_TRUE(AcceptSaveOptions(r));
    }
    std::vector<ui::MessageBoxInfo> boxes = AnswerBoxes(r, 1, ui::kStartWait);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The File Is Read-Only. Save Under Another Name.");
    EXPECT_NE(boxes[0].caption.find(t), std::string::npos) << boxes[0].caption;
    EXPECT_EQ(ReadAll(path), std::string("the user's ") + t);
    EXPECT_TRUE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(FolderNames(pics), before);
    EXPECT_EQ(ui::Text(child), "picture.tga (1:1)");
  }
  EXPECT_FALSE(ui::FindDialog(r.app.pid));
  r.app.Kill();
  for (const char *t : targets) SetFileAttributesA(ui::JoinPath(pics, t).c_str(), FILE_ATTRIBUTE_NORMAL);
}
