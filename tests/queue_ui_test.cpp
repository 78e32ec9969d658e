// Queues played and recorded by the real program, as a user would: .QUE
// files on the command line, file loops over folders of TIFF files made by
// netpbm, [LIST] files, errors with and without a log, Esc, suspension, a
// recorded session played back, queues named on the command line as users
// name them and FILE:NEW's lines. Written files are read by netpbm.
#include "core/app/app.h"
#include "core/tasks/tasks.h"
#include "resources/resource.h"
#include "tests/support/filedialogs.h"
#include "tests/support/hostcmd.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <fstream>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <sstream>

namespace {

using program::Exit;
using program::ImageWindows;
using program::Running;
using program::StartIn;

std::string ReadAll(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void WriteText(const std::string &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

// A queue in the program's queue folder, where a bare name on the command line is looked for.
void WriteQueue(const std::string &dir, const std::string &name, const std::string &text) {
  CreateDirectoryA(ui::JoinPath(dir, "QUEUES").c_str(), nullptr);
  WriteText(ui::JoinPath(ui::JoinPath(dir, "QUEUES"), name), text);
}

// A queue is playing while its hidden window lives under the frame.
bool QueuePlaying(HWND frame) { return ui::FindChild(frame, {.cls = "PHANTOMCLASS"}) != nullptr; }

bool WaitQueueEnd(HWND frame) {
  return ui::WaitUntil([&] { return !QueuePlaying(frame); }, 4 * ui::kWait);
}

// Three RGB TIFF files of odd sizes, every pixel its own colour, made by netpbm.
bool MakeTiffs(const std::string &folder) {
  CreateDirectoryA(folder.c_str(), nullptr);
  const int sizes[3][2] = {{23, 17}, {31, 19}, {19, 29}};
  const char *const names[] = {"a.tif", "b.tif", "c.tif"};
  for (int i = 0; i < 3; i++) {
    const std::string ppm = ui::JoinPath(folder, "made.ppm");
    {
      std::ofstream f(ppm, std::ios::binary | std::ios::trunc);
      f << "P6\n" << sizes[i][0] << " " << sizes[i][1] << "\n255\n";
      for (int y = 0; y < sizes[i][1]; y++)
        for (int x = 0; x < sizes[i][0]; x++) f << (char)(x * 11 + i * 70) << (char)(y * 8) << (char)((x + y) * 5);
    }
    bool made = hostcmd::Run("pnmtotiff -lzw '" + hostcmd::HostPath(ppm) + "'", ui::JoinPath(folder, names[i]));
    DeleteFileA(ppm.c_str());
    if (!made) return false;
  }
  return true;
}

// The pixels a BMP file holds, as netpbm's bmptopnm reads them.
std::string BmpPixels(const std::string &bmp) {
  std::string out = bmp + ".ppm";
  if (!hostcmd::Run("bmptopnm '" + hostcmd::HostPath(bmp) + "'", out)) return "";
  return ReadAll(out);
}

// The bit count field of a BMP file's header.
int BmpBits(const std::string &bytes) { return bytes.size() > 29 ? (uint8_t)bytes[28] | (uint8_t)bytes[29] << 8 : 0; }

// What netpbm makes of a TIFF file as a BMP file (its path).
std::string NetpbmBmp(const std::string &tif) {
  std::string out = tif + ".ref.bmp";
  if (!hostcmd::Run("tifftopnm '" + hostcmd::HostPath(tif) + "' | ppmtobmp", out)) return "";
  return out;
}

// Our BMP file and netpbm's hold the same picture at the same depth. (The
// headers differ in their resolution fields: ours says the image's.)
void ExpectSameBmp(const std::string &ours, const std::string &tif) {
  std::string theirs = NetpbmBmp(tif);
  ASSERT_FALSE(theirs.empty()) << tif;
  ASSERT_TRUE(ui::FileExists(ours)) << ours;
  EXPECT_EQ(BmpBits(ReadAll(ours)), BmpBits(ReadAll(theirs))) << ours;
  EXPECT_EQ(ReadAll(ours).size(), ReadAll(theirs).size()) << ours;
  std::string a = BmpPixels(ours), b = BmpPixels(theirs);
  EXPECT_FALSE(a.empty());
  EXPECT_TRUE(a == b) << ours << " and netpbm's " << theirs;
}

std::string AnswerOneBox(const Running &r, int button = IDOK) {
  HWND box = ui::WaitDialog(r.app.pid, nullptr, 2 * ui::kWait);
  if (!box) return "(no box)";
  ui::MessageBoxInfo info = ui::ReadMessageBox(box);
  std::string text = info.text;
  if (button < 0) text = info.caption + ": " + text, button = IDOK;
  ui::PressButton(box, button);
  ui::WaitGone(box);
  return text;
}

}  // namespace

// A loop over a folder of TIFF files opens each file its pattern matches,
// saves it as a BMP named after the save line's pattern and closes it:
// exactly the files a shell loop over tifftopnm | ppmtobmp makes. A pattern
// with a literal part ("a*", "*c", ".t*") names the files it matches, as the
// system's own search does; a save pattern takes from the match what its
// wildcards stand for. The pattern "*.*" also finds a folder, which is not
// opened.
struct WildcardLoop {
  const char *open;  // FILE:OPEN's pattern; "@" stands for the "in" folder's full path
  const char *save;  // FILE:SAVE-AS's name in the "out" folder
  std::vector<std::pair<std::string, std::string>> written;  // BMP file, its TIFF source
};

void PrintTo(const WildcardLoop &c, std::ostream *os) { *os << c.open << " saved as " << c.save; }

class WildcardLoops : public ::testing::TestWithParam<WildcardLoop> {};

TEST_P(WildcardLoops, SaveTheMatchedFilesAsNetpbmDoes) {
  const WildcardLoop &c = GetParam();
  std::string dir = ui::MakeZadiriFolder("queue_tifloop");
  std::string in = ui::JoinPath(dir, "in"), out = ui::JoinPath(dir, "out");
  ASSERT_TRUE(MakeTiffs(in));
  CreateDirectoryA(ui::JoinPath(in, "zfolder.tif").c_str(), nullptr);
  CreateDirectoryA(out.c_str(), nullptr);
  std::string open = c.open;
  if (open[0] == '@') open = in + open.substr(1);
  std::string que = ui::JoinPath(dir, "tif to bmp.que");
  WriteText(que,
            "[REM] every picture the pattern matches, numbered from 1\n"
            "[LOOP] START=1\n"
            "FILE:OPEN FILENAME=\"" +
                open + "\"\nFileSaveAs FILENAME=\"out\\" + c.save + "\"\nFILE:CLOSE\n[LOOPEND]\n");
  Running r = StartIn(dir, "\"" + que + "\"");
  ASSERT_TRUE(r.frame);
  const std::string last = ui::JoinPath(out, c.written.back().first);
  bool done = ui::WaitUntil([&] { return ui::FileExists(last); }, 4 * ui::kWait);
  ASSERT_TRUE(done) << AnswerOneBox(r, -1);
  ASSERT_TRUE(WaitQueueEnd(r.frame));
  EXPECT_TRUE(ImageWindows(r.frame).empty());
  EXPECT_FALSE(ui::FindDialog(r.app.pid)) << AnswerOneBox(r, -1);
  std::vector<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(ui::JoinPath(out, "*.BMP").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do names.push_back(fd.cFileName);
    while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  std::sort(names.begin(), names.end());
  std::vector<std::string> want;
  for (const auto &[bmp, tif] : c.written) want.push_back(bmp);
  EXPECT_EQ(names, want);
  for (const auto &[bmp, tif] : c.written) ExpectSameBmp(ui::JoinPath(out, bmp), ui::JoinPath(in, tif));
  Exit(r);
}

INSTANTIATE_TEST_SUITE_P(
    QueuePlay, WildcardLoops,
    ::testing::Values(
        WildcardLoop{
            "@\\*.*", "OUT###.BMP", {{"OUT001.BMP", "a.tif"}, {"OUT002.BMP", "b.tif"}, {"OUT003.BMP", "c.tif"}}},
        WildcardLoop{"in\\a*.tif", "*.BMP", {{"a.BMP", "a.tif"}}},
        WildcardLoop{"in\\?.t*", "X*.BMP", {{"Xa.BMP", "a.tif"}, {"Xb.BMP", "b.tif"}, {"Xc.BMP", "c.tif"}}},
        WildcardLoop{"@\\*c.tif", "OUT###.BMP", {{"OUT001.BMP", "c.tif"}}}));

// A [LIST] file names the pictures (in its own order, blank lines skipped):
// the loop takes the name part of each entry and ends after the last.
TEST(QueuePlay, ListLoopTakesTheNamesOfTheListFile) {
  std::string dir = ui::MakeZadiriFolder("queue_listloop");
  std::string in = ui::JoinPath(dir, "in"), out = ui::JoinPath(dir, "out");
  ASSERT_TRUE(MakeTiffs(in));
  CreateDirectoryA(out.c_str(), nullptr);
  WriteText(ui::JoinPath(dir, "pictures.txt"),
            "C:\\elsewhere\\c.tif\n\n" + ui::JoinPath(in, "a.tif") + "\r\n\nZ:\\x\\b.tif\n");
  std::string que = ui::JoinPath(dir, "list.que");
  WriteText(que, "[LIST] FILENAME=\"" + ui::JoinPath(dir, "pictures.txt") +
                     "\"\n"
                     "[LOOP] START=7 INCR=3\n"
                     "FILE:OPEN FILENAME=\"" +
                     in +
                     "\\@.tif\"\n"
                     "FILE:SAVE-AS FILENAME=\"" +
                     out +
                     "\\L##.BMP\"\n"
                     "FILE:CLOSE\n"
                     "[LOOPEND]\n");
  Running r = StartIn(dir, "\"" + que + "\"");
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::FileExists(ui::JoinPath(out, "L13.BMP")); }, 4 * ui::kWait));
  ASSERT_TRUE(WaitQueueEnd(r.frame));
  EXPECT_FALSE(ui::FindDialog(r.app.pid));
  const std::pair<const char *, const char *> want[] = {
      {"L07.BMP", "c.tif"}, {"L10.BMP", "a.tif"}, {"L13.BMP", "b.tif"}};
  for (auto [bmp, tif] : want) ExpectSameBmp(ui::JoinPath(out, bmp), ui::JoinPath(in, tif));
  EXPECT_FALSE(ui::FileExists(ui::JoinPath(out, "L16.BMP")));
  Exit(r);
}

// A misspelt command stops the queue with its message; a syntax error is
// reported and, with [ERROR] SYNTAX=NO, skipped.
TEST(QueuePlay, ErrorsStopOrAreSkippedAsTheErrorLineSays) {
  std::string dir = ui::MakeZadiriFolder("queue_errors");
  ASSERT_TRUE(MakeTiffs(dir));
  std::string a = ui::JoinPath(dir, "a.tif");
  {
    WriteQueue(dir, "stop.que", "FILE:OPNE FILENAME=x.tif\nFILE:OPEN FILENAME=\"" + a + "\"\n");
    Running r = StartIn(dir, "stop.que");
    ASSERT_TRUE(r.frame);
    EXPECT_EQ(AnswerOneBox(r), "Unknown Command in Queue:\n\"FILE:OPNE\"");
    ASSERT_TRUE(WaitQueueEnd(r.frame));
    EXPECT_TRUE(ImageWindows(r.frame).empty());  // the line after it never ran
    Exit(r);
  }
  {
    WriteQueue(dir, "skip.que", "[ERROR] SYNTAX=NO\nFILE:OPEN FILENAEM=x.tif\nFILE:OPEN FILENAME=\"" + a + "\"\n");
    Running r = StartIn(dir, "skip.que");
    ASSERT_TRUE(r.frame);
    EXPECT_EQ(AnswerOneBox(r), "Syntax Error in Queue:\n\"FILENAEM=x.tif\"\nQueue Line:\nFILE:OPEN FILENAEM=x.tif");
    ASSERT_TRUE(WaitQueueEnd(r.frame));
    ASSERT_EQ(ImageWindows(r.frame).size(), 1u);
    EXPECT_EQ(ui::Text(ImageWindows(r.frame)[0]).rfind("a.tif", 0), 0u) << ui::Text(ImageWindows(r.frame)[0]);
    Exit(r);
  }
}

// With a log open no box appears: every error is a line of the log. The
// log that cannot be opened says so and leaves errors to boxes. An empty
// [LIST] file outside a loop is a processing error, not a line played for ever.
TEST(QueuePlay, WithALogErrorsGoToTheLogOnly) {
  std::string dir = ui::MakeZadiriFolder("queue_log");
  std::string log = ui::JoinPath(dir, "queue log.txt");
  // A line longer than a queue line may be is reported, not cut into two commands.
  const std::string longLine = "[ECHO] " + std::string(1100, 'x');
  WriteText(ui::JoinPath(dir, "empty.txt"), "\n\n");
  WriteQueue(dir, "log.que",
             "[LOG] FILENAME=\"" + log +
                 "\"\n"
                 "[ERROR] SYNTAX=NO RANGE=NO PROCESS=NO\n"
                 "[LOOP] TIMES=99999999999\n"
                 "[SUSPEND] POSN=1,2,3,10000\n"
                 "[LIST] FILENAME=\"" +
                 ui::JoinPath(dir, "empty.txt") +
                 "\"\n"
                 "FILE:OPEN FILENAME=\"" +
                 dir + "\\@.tif\"\n" + longLine +
                 "\n"
                 "FILE:THUMBNAILS\n"
                 "BOGUS:COMMAND\n"
                 "FILE:OPEN FILENAME=never.tif\n");
  Running r = StartIn(dir, "log.que");
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(ui::WaitUntil([&] { return ReadAll(log).find("BOGUS") != std::string::npos; }, 4 * ui::kWait));
  ASSERT_TRUE(WaitQueueEnd(r.frame));
  EXPECT_FALSE(ui::FindDialog(r.app.pid));
  EXPECT_TRUE(ImageWindows(r.frame).empty());
  std::string want = "(0) \"" + log +
                     "\"\n"
                     "(2) \"Out-of-Range Value in Queue: \"TIMES=99999999999\" Queue Line: [LOOP] "
                     "TIMES=99999999999 Queue Error\"\n"
                     "(3) \"Out-of-Range Value in Queue: \"POSN=...,...,...,10000\" Queue Line: [SUSPEND] "
                     "POSN=1,2,3,10000 Queue Error\"\n"
                     "(6) \"Syntax Error in Queue: \"[ECHO] " +
                     std::string(33, 'x') +
                     "... (1107 characters; 1024 at most)\" Queue Line: " + longLine.substr(0, 200) +
                     " Queue Error\"\n"
                     "(8) \"Unknown Command in Queue: \"BOGUS:COMMAND\" Queue Error\"\n";
  std::string got = ReadAll(log);
  for (size_t at; (at = got.find("\r\n")) != std::string::npos;) got.erase(at, 1);  // a text file
  // The thumbnails browser has nothing to choose with while a queue plays
  // without its dialogs: the line does nothing and logs nothing.
  EXPECT_EQ(got.find("(7) \""), std::string::npos) << got;
  EXPECT_EQ(got, want);
  Exit(r);
  // A log that cannot be made is reported, and later errors still show.
  WriteQueue(
      dir, "nolog.que",
      "[ERROR] PROCESS=NO\n[LOG] FILENAME=\"" + ui::JoinPath(dir, "no such folder\\q.log") + "\"\nBOGUS:AFTER\n");
  Running again = StartIn(dir, "nolog.que");
  ASSERT_TRUE(again.frame);
  EXPECT_NE(AnswerOneBox(again, -1).find("no such folder"), std::string::npos);
  EXPECT_EQ(AnswerOneBox(again), "Unknown Command in Queue:\n\"BOGUS:AFTER\"");
  ASSERT_TRUE(WaitQueueEnd(again.frame));
  Exit(again);
}

// Esc (Edit Cancel) stops a queue between its lines; pressed while the queue
// still loads its picture, the load completes first.
TEST(QueuePlay, EscStopsBetweenLines) {
  std::string dir = ui::MakeZadiriFolder("queue_esc");
  ASSERT_TRUE(MakeTiffs(dir));
  // A picture big enough that the press comes while its load still runs.
  ASSERT_TRUE(hostcmd::Run("ppmmake rgb:40/80/c0 2500 2500 | pnmtotiff -lzw", ui::JoinPath(dir, "big.tif")));
  for (const char *picture : {"a.tif", "big.tif"}) {
    SCOPED_TRACE(picture);
    WriteQueue(dir, "forever.que",
               "FILE:OPEN FILENAME=\"" + ui::JoinPath(dir, picture) + "\"\n[LOOP]\n[SUSPEND] TIME=50\n[LOOPEND]\n");
    Running r = StartIn(dir, "forever.que");
    ASSERT_TRUE(r.frame);
    ASSERT_TRUE(
        ui::WaitUntil([&] { return QueuePlaying(r.frame) && ImageWindows(r.frame).size() == 1; }, 2 * ui::kWait));
    // A press as soon as the picture's window shows. Under a heavily loaded
    // machine a press there is now and then lost before it becomes Edit
    // Cancel (not understood yet): a user presses again, so may the test.
    ui::Foreground(r.frame);
    bool ended = false;
    for (int presses = 0; presses < 3 && !ended; presses++) {
      ASSERT_TRUE(ui::PostKey(r.frame, VK_ESCAPE));
      ended = ui::WaitUntil([&] { return !QueuePlaying(r.frame); }, ui::kWait);
    }
    EXPECT_TRUE(ended);
    // The load the queue was running completed: the picture stays, no message.
    EXPECT_EQ(ImageWindows(r.frame).size(), 1u);
    EXPECT_FALSE(ui::FindTop({.cls = "#32770", .pid = r.app.pid, .visible = true}));
    Exit(r);
  }
}

namespace {

// The red, green, blue bytes of a binary PPM file's pixels, as netpbm writes them.
std::string PpmPixels(const std::string &ppm, int *width, int *height) {
  std::istringstream in(ppm);
  std::string magic;
  int maxval = 0;
  in >> magic >> *width >> *height >> maxval;
  in.get();
  if (magic != "P6" || maxval != 255 || !in) return "";
  std::string pixels((std::istreambuf_iterator<char>(in)), {});
  return pixels.size() == (size_t)*width * *height * 3 ? pixels : "";
}

}  // namespace

// The effect engine's commands played from a queue: the primary colour set by
// COLOR:PRIMARY, applied over the whole picture by EDIT:APPLY-FULL in the Add
// mode of CALCULATE:ADD, as the saved file shows (each channel the picture's
// plus the colour's, at most 255).
TEST(QueuePlay, ApplyFullPaintsThePrimaryColourInTheCalculateMode) {
  std::string dir = ui::MakeZadiriFolder("queue_apply");
  ASSERT_TRUE(MakeTiffs(dir));
  const std::string tif = ui::JoinPath(dir, "b.tif"), out = ui::JoinPath(dir, "applied.bmp");
  const int colour[3] = {200, 40, 90};
  WriteText(ui::JoinPath(dir, "apply.que"), "FILE:OPEN FILENAME=\"" + tif +
                                                "\"\n"
                                                "COLOR:PRIMARY RGB=" +
                                                std::to_string(colour[0]) + "," + std::to_string(colour[1]) + "," +
                                                std::to_string(colour[2]) +
                                                "\n"
                                                "APPLY:COLOR\n"
                                                "CALCULATE:ADD\n"
                                                "EDIT:APPLY-FULL\n"
                                                "FILE:SAVE-AS FILENAME=\"" +
                                                out + "\"\n");
  Running r = StartIn(dir, "\"" + ui::JoinPath(dir, "apply.que") + "\"");
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(WaitQueueEnd(r.frame));
  EXPECT_FALSE(ui::FindTop({.cls = "#32770", .pid = r.app.pid, .visible = true}));
  Exit(r);
  const std::string source = ui::JoinPath(dir, "source.ppm");
  ASSERT_TRUE(hostcmd::Run("tifftopnm '" + hostcmd::HostPath(tif) + "'", source));
  int w = 0, h = 0, ow = 0, oh = 0;
  const std::string before = PpmPixels(ReadAll(source), &w, &h);
  const std::string after = PpmPixels(BmpPixels(out), &ow, &oh);
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  ASSERT_EQ(ow, w);
  ASSERT_EQ(oh, h);
  std::string want = before;
  for (size_t i = 0; i < want.size(); i++) want[i] = (char)std::min(255, (uint8_t)before[i] + colour[i % 3]);
  EXPECT_TRUE(after == want);
}

// A picture the image-format library fails to read, opened by a queue after
// another: the queue's later lines act on the picture before it.
TEST(QueuePlay, AFailedLibraryLoadLeavesTheQueueOnThePictureBefore) {
  std::string dir = ui::MakeZadiriFolder("queue_libfail");
  ASSERT_TRUE(MakeTiffs(dir));
  std::ofstream(ui::JoinPath(dir, "ZADIRI.INI")) << "UseInternalTIFCompressed, 0\n";  // LZW files to the library
  // netpbm writes the one strip from offset 8, the directory after it: codes
  // no LZW table holds, behind a sound header.
  std::string broken = ReadAll(ui::JoinPath(dir, "a.tif"));
  ASSERT_GT(broken.size(), 40u);
  std::fill(broken.begin() + 8, broken.begin() + 40, '\xff');
  WriteText(ui::JoinPath(dir, "broken.tif"), broken);
  const std::string log = ui::JoinPath(dir, "failed.log"), after = ui::JoinPath(dir, "after.bmp");
  WriteQueue(dir, "libfail.que",
             "[LOG] FILENAME=\"" + log +
                 "\"\n"
                 "[ERROR] PROCESS=NO\n"
                 "FILE:OPEN FILENAME=\"" +
                 ui::JoinPath(dir, "b.tif") +
                 "\"\n"
                 "FILE:OPEN FILENAME=\"" +
                 ui::JoinPath(dir, "broken.tif") +
                 "\"\n"
                 "FILE:SAVE-AS FILENAME=\"" +
                 after + "\"\n");
  Running r = StartIn(dir, "libfail.que");
  ASSERT_TRUE(r.frame);
  EXPECT_TRUE(ui::WaitUntil([&] { return ReadAll(log).find("broken.tif") != std::string::npos; }, 4 * ui::kWait))
      << ReadAll(log);
  ASSERT_TRUE(WaitQueueEnd(r.frame));
  ASSERT_EQ(ImageWindows(r.frame).size(), 1u);
  // b.tif's window, named after the file it was saved as.
  EXPECT_EQ(ui::Text(ImageWindows(r.frame)[0]).rfind("after.bmp", 0), 0u) << ui::Text(ImageWindows(r.frame)[0]);
  Exit(r);
  ExpectSameBmp(after, ui::JoinPath(dir, "b.tif"));
}

// [SUSPEND] shows the suspended-queue dialog: Resume goes on with the next
// line, Cancel stops the queue.
TEST(QueuePlay, SuspendedQueueResumesOrCancelsFromItsDialog) {
  std::string dir = ui::MakeZadiriFolder("queue_suspend");
  ASSERT_TRUE(MakeTiffs(dir));
  std::string que =
      "[SUSPEND] MSGBOX=YES TITLE=\"Look at it\" MESSAGE=\"Check the picture,\\nthen go on.\"\n"
      "FILE:OPEN FILENAME=\"" +
      ui::JoinPath(dir, "b.tif") + "\"\n";
  WriteQueue(dir, "pause.que", que);
  for (int button : {IDOK, IDCANCEL}) {
    Running r = StartIn(dir, "pause.que");
    ASSERT_TRUE(r.frame);
    HWND dlg = ui::WaitTop({.title = "Look at it", .pid = r.app.pid, .visible = true}, 2 * ui::kWait);
    ASSERT_TRUE(dlg);
    HWND text = ui::FindChild(dlg, {.id = IDC_QUEUESUSPEND_TEXT});
    EXPECT_EQ(ui::Text(text), "Check the picture,\nthen go on.");
    if (button == IDOK) ui::Screenshot(dlg, "queue_suspended.bmp");
    ui::PressButton(dlg, button);
    ASSERT_TRUE(WaitQueueEnd(r.frame));
    EXPECT_EQ(ImageWindows(r.frame).size(), button == IDOK ? 1u : 0u);
    Exit(r);
  }
}

namespace {

// Answers the open or save dialog with name; a save picks the type of the
// name's extension first (else the dialog asks which one is meant) and takes
// the save options as offered.
bool AnswerFileDialog(const Running &r, const std::string &title, const std::string &name) {
  HWND dlg = ui::WaitTop({.title = title.c_str(), .pid = r.app.pid, .visible = true});
  if (!dlg) return false;
  int type = -1;
  if (title == "Save Image File") {
    const std::vector<std::string> types = ui::ListItems(ui::FindChild(dlg, {.id = cmb1}));
    for (size_t i = 0; i < types.size(); i++)
      if (types[i] == "Windows Bitmap (*.BMP)") type = (int)i;
  }
  return filedialogs::AnswerFileDialog(r.app.pid, title, name, type);
}

}  // namespace

// Recording from menus and keys: Record On (Edit menu) starts it, File Open,
// F8 (zoom in) and File Save As are recorded, Record Off stops it. Play (Edit menu) plays the
// recorded lines: the picture opens again, zoomed, and is saved again.
TEST(QueueRecord, ARecordedSessionPlaysBackItsEffect) {
  std::string dir = ui::MakeZadiriFolder("queue_record");
  ASSERT_TRUE(MakeTiffs(dir));
  std::string in = ui::JoinPath(dir, "b.tif"), saved = ui::JoinPath(dir, "saved copy.bmp");
  ui::DebugWindow trace;
  Running r = StartIn(dir);
  ASSERT_TRUE(r.frame);
  ui::Foreground(r.frame);
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditQueueRecord));  // Edit, Queue, Record On
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileOpen));
  ASSERT_TRUE(AnswerFileDialog(r, "Open Image File", in));
  ASSERT_TRUE(ui::WaitUntil([&] { return ImageWindows(r.frame).size() == 1; }));
  HWND child = ImageWindows(r.frame)[0];
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::Text(child).find("(1:1)") != std::string::npos; })) << ui::Text(child);
  // The picture is read once the pane shows its first pixel (the load holds the image till then).
  HWND pane = ui::FindChild(child, {.cls = "CHILDIMAGECLASS"});
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::PixelAt(pane, 0, 0) == RGB(70, 0, 0); }))
      << std::hex << ui::PixelAt(pane, 0, 0);
  // F8 zooms in; a press while the load still lets go of the image is
  // refused, and the user presses again.
  bool zoomed = false;
  for (int tries = 0; tries < 20 && !zoomed; tries++) {
    ui::Foreground(r.frame);
    ASSERT_TRUE(ui::PostKey(r.frame, VK_F8));
    const auto done = [&] { return ui::Text(child).find("(1:1)") == std::string::npos; };
    zoomed = ui::WaitUntil(done, 1000) || (ui::Settle(r.frame) && ui::WaitUntil(done, 200));
  }
  ASSERT_NE(ui::Text(child).find("(2:1)"), std::string::npos) << ui::Text(child);
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileSaveAs));
  ASSERT_TRUE(AnswerFileDialog(r, "Save Image File", saved));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::Text(child).rfind("saved copy.bmp", 0) == 0; })) << ui::Text(child);
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditQueueRecord));  // Record Off
  // The lines the recorder wrote, in the order of the commands.
  std::vector<std::string> recorded;
  for (const std::string &line : trace.Lines())
    if (line.find("] Queue recorded: ") != std::string::npos)
      recorded.push_back(line.substr(line.find("Queue recorded: ") + 16));
  std::vector<std::string> want = {
      "FileOpen FILENAME=\"" + in + "\" TYPE=ALL MODE=0 READONLY=NO", "ViewZoomIn",
      "FileSaveAs FILENAME=\"" + saved + "\" TYPE=BMP BITS=24 DITHER=NO COLOR=COLOR QUALITY=100"};
  EXPECT_EQ(recorded, want);
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileClose));
  ASSERT_TRUE(ui::WaitUntil([&] { return ImageWindows(r.frame).empty(); }));
  ASSERT_TRUE(DeleteFileA(saved.c_str()));

  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditQueuePlay));  // Edit, Queue, Play
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::FileExists(saved); }, 2 * ui::kWait)) << AnswerOneBox(r, -1);
  ASSERT_TRUE(WaitQueueEnd(r.frame));
  EXPECT_FALSE(ui::FindDialog(r.app.pid));
  ASSERT_EQ(ImageWindows(r.frame).size(), 1u);
  std::string title = ui::Text(ImageWindows(r.frame)[0]);
  EXPECT_EQ(title.rfind("saved copy.bmp", 0), 0u) << title;
  EXPECT_NE(title.find("(2:1)"), std::string::npos) << title;
  ExpectSameBmp(saved, in);
  Exit(r);
}

// Choosing another window while recording: a window chosen from the Window
// menu's list is recorded by its file name (under the token: the selection
// has no command name of its own), Next Window as itself; played
// back, the queue works on the windows they chose (Save As writes b.tif's
// picture: a chosen, then the next).
TEST(QueueRecord, ChosenWindowsAreRecordedAndPlayedBack) {
  std::string dir = ui::MakeZadiriFolder("queue_record_windows");
  ASSERT_TRUE(MakeTiffs(dir));
  const std::string a = ui::JoinPath(dir, "a.tif"), b = ui::JoinPath(dir, "b.tif"),
                    saved = ui::JoinPath(dir, "chosen.bmp");
  ui::DebugWindow trace;
  Running r = StartIn(dir);
  ASSERT_TRUE(r.frame);
  ui::Foreground(r.frame);
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditQueueRecord));  // Record On
  for (const std::string &file : {a, b}) {
    const size_t before = ImageWindows(r.frame).size();
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileOpen));
    ASSERT_TRUE(AnswerFileDialog(r, "Open Image File", file));
    ASSERT_TRUE(ui::WaitUntil([&] { return ImageWindows(r.frame).size() == before + 1; }));
  }
  // Both pictures read (their windows' titles show the zoom once loaded).
  ASSERT_TRUE(ui::WaitUntil([&] {
    for (HWND w : ImageWindows(r.frame))
      if (ui::Text(w).find(":1)") == std::string::npos) return false;
    return true;
  }));
  auto active = [&] {
    return ui::Text((HWND)SendMessageA(ui::FindChild(r.frame, {.cls = "MDICLIENT"}), WM_MDIGETACTIVE, 0, 0));
  };
  // Window menu, first entry: a.tif (the windows are listed in the order they were made).
  ASSERT_TRUE(ui::PostCommandUntil(r.frame, FIRST_MDI_CHILD_ID, [&] { return active().rfind("a.tif", 0) == 0; }))
      << active();
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_WindowNext));
  ASSERT_TRUE(ui::WaitUntil([&] { return active().rfind("b.tif", 0) == 0; })) << active();
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileSaveAs));
  ASSERT_TRUE(AnswerFileDialog(r, "Save Image File", saved));
  ASSERT_TRUE(ui::WaitUntil([&] { return active().rfind("chosen.bmp", 0) == 0; })) << active();
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditQueueRecord));  // Record Off
  std::vector<std::string> recorded;
  for (const std::string &line : trace.Lines())
    if (line.find("] Queue recorded: ") != std::string::npos)
      recorded.push_back(line.substr(line.find("Queue recorded: ") + 16));
  const std::vector<std::string> want = {
      "FileOpen FILENAME=\"" + a + "\" TYPE=ALL MODE=0 READONLY=NO",
      "FileOpen FILENAME=\"" + b + "\" TYPE=ALL MODE=0 READONLY=NO", "WINDOW:SELECT WINDOW=\"" + a + "\"", "WindowNext",
      "FileSaveAs FILENAME=\"" + saved + "\" TYPE=BMP BITS=24 DITHER=NO COLOR=COLOR QUALITY=100"};
  EXPECT_EQ(recorded, want);
  // Played back over the same two pictures opened afresh.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_WindowCloseAll));
  ASSERT_TRUE(ui::WaitUntil([&] { return ImageWindows(r.frame).empty(); })) << AnswerOneBox(r, -1);
  ASSERT_TRUE(DeleteFileA(saved.c_str()));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditQueuePlay));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::FileExists(saved); }, 2 * ui::kWait)) << AnswerOneBox(r, -1);
  ASSERT_TRUE(WaitQueueEnd(r.frame));
  EXPECT_FALSE(ui::FindDialog(r.app.pid));
  ExpectSameBmp(saved, b);
  Exit(r);
}

// EXEC:USER runs a program whose folder holds blanks: its path goes quoted
// on the command line (else "my.exe" beside that folder would run instead).
TEST(QueuePlay, ExecUserRunsTheNamedProgramFromAFolderWithBlanks) {
  std::string dir = ui::MakeZadiriFolder("queue_exec");
  std::string tools = ui::JoinPath(dir, "my tools");
  CreateDirectoryA(tools.c_str(), nullptr);
  char system[MAX_PATH];
  GetSystemDirectoryA(system, sizeof system);
  ASSERT_TRUE(CopyFileA(ui::JoinPath(system, "cmd.exe").c_str(), ui::JoinPath(tools, "cmd.exe").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(ui::JoinPath(system, "hostname.exe").c_str(), ui::JoinPath(dir, "my.exe").c_str(), FALSE));
  WriteQueue(dir, "exec.que",
             "EXEC:USER PROG=\"" + ui::JoinPath(tools, "cmd.exe") + "\" ARGS=\"/c echo ran> ran.txt\" PATH=\"" + dir +
                 "\" FLAGS=W\n");
  Running r = StartIn(dir, "exec.que");
  ASSERT_TRUE(r.frame);
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::FileExists(ui::JoinPath(dir, "ran.txt")); }, 2 * ui::kWait))
      << AnswerOneBox(r, -1);
  ASSERT_TRUE(WaitQueueEnd(r.frame));
  EXPECT_EQ(ReadAll(ui::JoinPath(dir, "ran.txt")).substr(0, 3), "ran");
  Exit(r);
}

// The task manager lists a playing queue; Suspend holds it between lines and
// Resume lets it go on.
TEST(QueuePlay, TheTaskManagerSuspendsAndResumesAQueue) {
  std::string dir = ui::MakeZadiriFolder("queue_taskman");
  ASSERT_TRUE(MakeTiffs(dir));
  std::string out = ui::JoinPath(dir, "out");
  CreateDirectoryA(out.c_str(), nullptr);
  WriteQueue(dir, "steps.que",
             "FILE:OPEN FILENAME=\"" + ui::JoinPath(dir, "c.tif") +
                 "\"\n"
                 "[LOOP] START=1 TIMES=60\n"
                 "FILE:SAVE-AS FILENAME=\"" +
                 out +
                 "\\S###.BMP\"\n"
                 "[SUSPEND] TIME=100\n"
                 "[LOOPEND]\n");
  auto saved = [&] {
    int n = 0;
    for (int i = 1; i <= 60; i++) {
      char name[16];
      snprintf(name, sizeof name, "S%03d.BMP", i);
      n += ui::FileExists(ui::JoinPath(out, name));
    }
    return n;
  };
  // The task manager lists the tasks started while it shows: show it, then
  // hand the queue to the running program from a second start.
  Running r = StartIn(dir);
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_WindowShowTaskman));
  HWND tm = ui::WaitTop({.title = "Task Manager", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(tm);
  ui::Process second = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "steps.que", dir);
  ASSERT_TRUE(second.WaitExit());
  ASSERT_TRUE(ui::WaitUntil([&] { return saved() >= 2; }, 2 * ui::kWait));
  HWND list = ui::FindChild(tm, {.cls = "LISTBOX"});
  ASSERT_TRUE(list);
  // One line: the queue's task (its text names the image once the queue has one).
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::ListItems(list).size() == 1; })) << ui::ListItems(list).size();
  int itemHeight = (int)SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
  ui::PostClick(list, 20, itemHeight / 2);
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::ListSelection(list) == 0; }));
  ui::Find buttonFind;
  buttonFind.id = TM_SUSPEND;
  HWND suspend = ui::FindChild(tm, buttonFind);
  buttonFind.id = TM_RESUME;
  HWND resume = ui::FindChild(tm, buttonFind);
  ASSERT_TRUE(suspend && resume);
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(suspend); }));
  ui::PostClick(suspend, 11, 11);
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(resume); }));
  int held = saved();
  ui::Pause(800);  // eight steps' time: none may pass while suspended
  EXPECT_LE(saved(), held + 1);
  ui::PostClick(resume, 11, 11);
  EXPECT_TRUE(ui::WaitUntil([&] { return saved() >= held + 3; }, 2 * ui::kWait));
  ui::PostCommand(r.frame, CMD_EditQueueCancel);
  ASSERT_TRUE(WaitQueueEnd(r.frame));
  Exit(r);
}

// The numbered queue commands play their file from the queue folder: the
// menu's Macro_1 and Shift+F1's "Macro SF1.QUE"; one whose file is not there
// says so with its name, and nothing plays.
TEST(QueuePlay, NumberedQueueCommandsAndKeysPlayTheirFiles) {
  std::string dir = ui::MakeZadiriFolder("queue_numbered");
  std::string in = ui::JoinPath(dir, "in"), out = ui::JoinPath(dir, "out");
  ASSERT_TRUE(MakeTiffs(in));
  CreateDirectoryA(out.c_str(), nullptr);
  const auto saving = [&](const char *tif, const char *bmp) {
    return "FILE:OPEN FILENAME=\"" + ui::JoinPath(in, tif) + "\"\nFILE:SAVE-AS FILENAME=\"" + ui::JoinPath(out, bmp) +
           "\"\nFILE:CLOSE\n";
  };
  WriteQueue(dir, "Macro_1.QUE", saving("a.tif", "M1.BMP"));
  WriteQueue(dir, "Macro SF1.QUE", saving("b.tif", "SF1.BMP"));
  Running r = StartIn(dir);
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_QueueFileLast));  // Macro_Z.QUE is not there
  EXPECT_EQ(AnswerOneBox(r, -1),
            "Queue Error: 'Macro_Z.QUE'\nFile Not Found.\nPlease Verify The Correct File Name Was Given.");
  EXPECT_FALSE(QueuePlaying(r.frame));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_QueueFileFirst));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::FileExists(ui::JoinPath(out, "M1.BMP")); }, 4 * ui::kWait))
      << AnswerOneBox(r, -1);
  ASSERT_TRUE(WaitQueueEnd(r.frame));
  ASSERT_TRUE(ui::Foreground(r.frame));
  ASSERT_TRUE(ui::SendKey(VK_F1, ui::kShift));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::FileExists(ui::JoinPath(out, "SF1.BMP")); }, 4 * ui::kWait))
      << AnswerOneBox(r, -1);
  ASSERT_TRUE(WaitQueueEnd(r.frame));
  EXPECT_FALSE(ui::FindDialog(r.app.pid));
  ExpectSameBmp(ui::JoinPath(out, "M1.BMP"), ui::JoinPath(in, "a.tif"));
  ExpectSameBmp(ui::JoinPath(out, "SF1.BMP"), ui::JoinPath(in, "b.tif"));
  Exit(r);
}

// The Preferences lines set the settings their pages show and the SHOW lines
// show or hide the status bar and task manager as they ask (asked twice, the
// task manager stays shown); the program keeps it all (its settings file
// holds them after FILE:EXIT), and no window or message interrupts the queue.
TEST(QueuePlay, PreferencesAndShowLinesSetTheSettingsTheProgramKeeps) {
  std::string dir = ui::MakeZadiriFolder("queue_prefs");
  const std::string ini = ui::JoinPath(dir, "ZADIRI.INI");
  WriteText(ini,
            "WarningFlags, 214\nVICacheFlags, 4\nFileSaveMode, 0\nStatusWindowVisible, 1\nTaskManagerVisible, 0\n");
  const std::string que = ui::JoinPath(dir, "prefs.QUE");
  WriteText(que,
            "PREFERENCES:SYSTEM DEFSIZE=321,123 SAVE=TO-ORIG\r\n"
            "PREFERENCES:WARN APPLY-FULL=NO CLOSE=YES\r\n"
            "PREFERENCES:DISPLAY CACHE=TOP ASPECT=120,0\r\n"
            "PREFERENCES:VMM THREAD=LOW\r\n"
            "PREFERENCES:PERSONALITY NamesInFileMenu=7\r\n"
            "SHOW:STATUSBAR VISIBLE=NO\r\n"
            "SHOW:TASKMAN VISIBLE=YES\r\n"
            "SHOW:TASKMAN VISIBLE=YES\r\n"
            "FILE:EXIT\r\n");
  ui::Process app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "\"" + que + "\"", dir);
  ASSERT_TRUE(app);
  ASSERT_TRUE(app.WaitExit(4 * ui::kWait)) << "the queue did not end the program";
  // Each line of the settings file: "Key, value ;comment".
  std::map<std::string, std::string> kept;
  std::istringstream lines(ReadAll(ini));
  for (std::string line; std::getline(lines, line);) {
    const size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    std::istringstream rest(line.substr(comma + 1));
    rest >> kept[line.substr(0, comma)];
  }
  // 214 with "Apply Full" (bit 1) off and "Close" (bit 3) on is 220.
  const std::map<std::string, std::string> want = {
      {"NewImageDefaultX", "321"},  {"NewImageDefaultY", "123"},     {"FileSaveMode", "1"},
      {"WarningFlags", "220"},      {"VICacheFlags", "2"},           {"AspectImage", "120"},
      {"AspectScreen", "0"},        {"PriorityDefaultThread", "-2"}, {"FileMenuMaxNames", "7"},
      {"StatusWindowVisible", "0"}, {"TaskManagerVisible", "1"}};
  for (const auto &[key, value] : want) EXPECT_EQ(kept[key], value) << key;
}

// A queue named on the command line as a user names it: a bare name typed in
// the queue's own folder plays that file, before one of the same name in the
// queue folder; the queue folder's plays when the current folder has none; a
// double-clicked full path plays its file. A name that neither holds is
// reported by its name, and nothing plays. Each queue writes a log of its
// own name into the current folder.
struct CommandLineQueue {
  const char *args;     // "@" stands for the current folder's full path
  bool here, inQueues;  // where a "batch.QUE" lies
  const char *played;   // the log the queue that played wrote, or null
  const char *message;  // the box that says why none played, or null
};

void PrintTo(const CommandLineQueue &c, std::ostream *os) {
  *os << c.args << (c.here ? " here" : "") << (c.inQueues ? " in QUEUES" : "");
}

class CommandLineQueues : public ::testing::TestWithParam<CommandLineQueue> {};

TEST_P(CommandLineQueues, PlayTheFileTheUserMeans) {
  const CommandLineQueue &c = GetParam();
  std::string dir = ui::MakeZadiriFolder("queue_cmdline");
  std::string work = ui::JoinPath(dir, "my work");
  CreateDirectoryA(work.c_str(), nullptr);
  if (c.here) WriteText(ui::JoinPath(work, "batch.QUE"), "[LOG] FILENAME=\"here.log\"\r\n");
  if (c.inQueues) WriteQueue(dir, "batch.QUE", "[LOG] FILENAME=\"queues.log\"\r\n");
  std::string args = c.args;
  if (const size_t at = args.find('@'); at != std::string::npos) args.replace(at, 1, work);
  Running r;
  r.app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), args, work);
  ASSERT_TRUE(r.app);
  r.frame = r.app.WaitFrame("FRAMECLASS");
  ASSERT_TRUE(r.frame);
  if (c.played) {
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::FileExists(ui::JoinPath(work, c.played)); }, 2 * ui::kWait))
        << AnswerOneBox(r, -1);
    ASSERT_TRUE(WaitQueueEnd(r.frame));
  } else {
    EXPECT_EQ(AnswerOneBox(r, -1), c.message);
  }
  for (const char *log : {"here.log", "queues.log"}) {
    if (!c.played || strcmp(log, c.played)) {
      EXPECT_FALSE(ui::FileExists(ui::JoinPath(work, log))) << log;
    }
  }
  EXPECT_FALSE(ui::FindDialog(r.app.pid));
  Exit(r);
}

INSTANTIATE_TEST_SUITE_P(
    QueuePlay, CommandLineQueues,
    ::testing::Values(CommandLineQueue{"batch.QUE", true, false, "here.log", nullptr},
                      CommandLineQueue{"batch.QUE", true, true, "here.log", nullptr},
                      CommandLineQueue{"batch.QUE", false, true, "queues.log", nullptr},
                      CommandLineQueue{"\"@\\batch.QUE\"", true, true, "here.log", nullptr},
                      CommandLineQueue{"batch.QUE", false, false, nullptr,
                                       "Queue Error: 'batch.QUE'\nFile Not Found.\nPlease Verify The Correct File "
                                       "Name Was Given."}));

// A queue that starts the program again on itself (EXEC:USER, the way a user
// hands work to the running program) is refused while it plays: the second
// start hands the name over, the running program says the queue plays
// already, and the queue ends instead of playing again and again.
TEST(QueuePlay, AQueueHandedToTheProgramWhilePlayingIsRefused) {
  std::string dir = ui::MakeZadiriFolder("queue_again");
  WriteText(ui::JoinPath(dir, "again.QUE"), "EXEC:USER PROG=\"" + ui::JoinPath(dir, "ZADIRI.EXE") +
                                                "\" ARGS=\"again.QUE\" PATH=\"" + dir + "\" FLAGS=W\r\n");
  Running r = StartIn(dir, "again.QUE");
  ASSERT_TRUE(r.frame);
  EXPECT_EQ(AnswerOneBox(r, -1), "Queue Error: The Queue '" + ui::JoinPath(dir, "again.QUE") +
                                     "' Is Already Playing.\nIt Is Not Started Again.");
  EXPECT_TRUE(WaitQueueEnd(r.frame));
  EXPECT_FALSE(ui::WaitDialog(r.app.pid, nullptr, 2000)) << AnswerOneBox(r, -1);
  EXPECT_FALSE(QueuePlaying(r.frame));
  Exit(r);
}

// FILE:NEW makes the image its line describes, whatever the new-image
// settings say: its size, its resolution and its colour model (a value the
// line leaves out stays as the lines before left it). ImageMagick reads the
// files saved from each.
TEST(QueuePlay, FileNewMakesTheImageItsLineGives) {
  const struct {
    const char *line, *file, *identified;
  } cases[] = {
      {"FILE:NEW PIXELS=3,3", "three.tif", "3 3 300 sRGB"},
      {"FILE:NEW PIXELS=7,5 DPI=300", "seven.tif", "7 5 300 sRGB"},
      {"FILE:NEW MODEL=CMYK PIXELS=4,6 DPI=150", "cmyk.tif", "4 6 150 CMYK"},
  };
  std::string dir = ui::MakeZadiriFolder("queue_filenew");
  std::string text;
  for (const auto &c : cases) text += std::string(c.line) + "\r\nFILE:SAVE-AS FILENAME=\"" + c.file + "\"\r\n";
  WriteQueue(dir, "new.QUE", text);
  Running r = StartIn(dir, "new.QUE");
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::FileExists(ui::JoinPath(dir, cases[2].file)); }, 4 * ui::kWait))
      << AnswerOneBox(r, -1);
  ASSERT_TRUE(WaitQueueEnd(r.frame));
  for (const auto &c : cases) {
    const std::string out = ui::JoinPath(dir, std::string(c.file) + ".txt");
    ASSERT_TRUE(hostcmd::Run("identify -format '%w %h %[fx:int(resolution.x+0.5)] %[colorspace]' '" +
                                 hostcmd::HostPath(ui::JoinPath(dir, c.file)) + "'",
                             out));
    EXPECT_EQ(ReadAll(out), c.identified) << c.line;
  }
  EXPECT_FALSE(ui::FindDialog(r.app.pid));
  Exit(r);
}
