// Queue lines that cannot act, played by the real program from the settings
// of a first start, each queue handed over by its name on the command line:
// every such line says why in the queue's log, and the files the queue
// writes or does not write are those its lines call for. Pictures made and
// read by netpbm; the lasso file by the test's own writer of the layout.
#include "resources/resource.h"
#include "tests/support/hostcmd.h"
#include "tests/support/lassofiles.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int W = 61, H = 47;  // pic.tif, all of rgb:40/80/c0

// A folder with a first start's settings (kept aside as settings.ini, each
// case starts from them), pic.tif and box.zao, a lasso round x 10..50, y
// 10..37 of it; "" when any failed.
const std::string &Folder() {
  static const std::string dir = [] {
    std::string d = program::FirstStartWithTiff("queue_refusals", W, H);
    if (d.empty() || !CopyFileA(ui::JoinPath(d, "ZADIRI.INI").c_str(), ui::JoinPath(d, "settings.ini").c_str(), FALSE))
      return std::string();
    // An RGB file: a picture of one colour netpbm would store with a palette.
    if (!hostcmd::Run("pnmtotiff -truecolor '" + hostcmd::HostPath(ui::JoinPath(d, "pic.ppm")) + "'",
                      ui::JoinPath(d, "pic.tif")))
      return std::string();
    using lassofiles::Pt;
    if (!lassofiles::WriteLassos(ui::JoinPath(d, "box.zao"), {{Pt{10, 10}, Pt{50, 10}, Pt{50, 37}, Pt{10, 37}}}, W, H))
      return std::string();
    return d;
  }();
  return dir;
}

struct RefusedLine {
  std::string name;     // of the queue, its log and the case
  std::string lines;    // played after "[LOG] FILENAME=name.log" and the picture's opening
  std::string logged;   // the log's lines after its first, which names it
  const char *written;  // a file the queue writes, or null
  const char *absent;   // a file it must not write, or null
  bool painted;         // written shows the primary colour inside the lasso alone
};

void PrintTo(const RefusedLine &c, std::ostream *os) { *os << c.name; }

std::vector<RefusedLine> Cases() {
  const std::string lasso =
      "CALCULATE:NORMAL\r\nCOLOR:PRIMARY RGB=200,10,10\r\nLASSO:LOAD FILENAME=box.zao\r\nAPPLY:COLOR\r\n";
  const std::string applied = lasso + "TOOLS:PICK\r\nEDIT:APPLY-TOOL\r\n";
  const std::string none = " \"There Are No Lassos to Save. Queue Error\"\n";
  const auto noImage = [](int line, const std::string &token, const std::string &text) {
    return "(" + std::to_string(line) + ") \"No Image for Command in Queue: \"" + token + "\" Queue Line: " + text +
           " Queue Error\"\n";
  };
  return {
      // A region outside the picture, or an empty clipboard, is no source:
      // the line is reported as the dialog's OK reports it, and the queue
      // stops.
      {"resize_window", "IMAGE:RESIZE/ROTATE SOURCE=WINDOW WIN=0,0,100,100\r\nFILE:SAVE-AS FILENAME=resized.tif\r\n",
       "(2) \"Image Type Is Not Supported or Is Unknown pic.tif\"\n", nullptr, "resized.tif", false},
      {"resize_clipboard", "IMAGE:RESIZE/ROTATE SOURCE=CLIPBOARD\r\nFILE:SAVE-AS FILENAME=fromclip.tif\r\n",
       "(2) \"Image Type Is Not Supported or Is Unknown pic.tif\"\n", nullptr, "fromclip.tif", false},
      // After its picture is closed the queue has no window: each line that
      // needs a picture says so, and with PROCESS=NO the next is played.
      {"closed",
       "[ERROR] PROCESS=NO\r\nFILE:CLOSE\r\nFILE:SAVE-AS FILENAME=closed.tif\r\nEDIT:APPLY-FULL\r\n"
       "LASSO:SAVE FILENAME=closed.zao\r\nFILE:OPEN FILENAME=pic.tif\r\nFILE:SAVE-AS FILENAME=reopened.tif\r\n",
       noImage(4, "FILE:SAVE-AS", "FILE:SAVE-AS FILENAME=closed.tif") +
           noImage(5, "EDIT:APPLY-FULL", "EDIT:APPLY-FULL") +
           noImage(6, "LASSO:SAVE", "LASSO:SAVE FILENAME=closed.zao"),
       "reopened.tif", "closed.tif", false},
      // Applied, the lassos are taken away (Lasso Last brings them back)
      // before the next line, whatever lines come between: a save of them
      // finds none and says so.
      {"lasso_applied", applied + "LASSO:SAVE FILENAME=applied.zao\r\n", "(8)" + none, nullptr, "applied.zao", false},
      {"lasso_applied_saved", applied + "FILE:SAVE-AS FILENAME=applied.tif\r\nLASSO:SAVE FILENAME=saved.zao\r\n",
       "(9)" + none, "applied.tif", "saved.zao", true},
      {"lasso_applied_duped",
       applied + "FILE:SAVE-AS FILENAME=duped.tif\r\nLASSO:DUPE\r\nLASSO:SAVE FILENAME=duped.zao\r\n", "(10)" + none,
       "duped.tif", "duped.zao", true},
      // Not applied, they stay after a save.
      {"lasso_kept", lasso + "FILE:SAVE-AS FILENAME=kept.tif\r\nLASSO:SAVE FILENAME=kept.zao\r\n", "", "kept.zao",
       nullptr, false},
  };
}

// The log as a text file holds it, its first line (the log's own name) left out.
std::string LoggedAfterFirst(const std::string &path) {
  std::string got = libfiles::ReadAll(path);
  for (size_t at; (at = got.find("\r\n")) != std::string::npos;) got.erase(at, 1);
  const size_t first = got.find('\n');
  return first == std::string::npos ? "(no log)" : got.substr(first + 1);
}

class RefusedLines : public ::testing::TestWithParam<RefusedLine> {};

TEST_P(RefusedLines, SayWhyInTheLog) {
  const RefusedLine &c = GetParam();
  const std::string &dir = Folder();
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(CopyFileA(ui::JoinPath(dir, "settings.ini").c_str(), ui::JoinPath(dir, "ZADIRI.INI").c_str(), FALSE));
  const std::string &name = c.name;
  const std::string log = ui::JoinPath(dir, name + ".log");
  for (const char *file : {c.written, c.absent})
    if (file) DeleteFileA(ui::JoinPath(dir, file).c_str());
  DeleteFileA(log.c_str());
  CreateDirectoryA(ui::JoinPath(dir, "QUEUES").c_str(), nullptr);
  ASSERT_TRUE(libfiles::WriteAll(ui::JoinPath(ui::JoinPath(dir, "QUEUES"), name + ".QUE"),
                                 "[LOG] FILENAME=\"" + name + ".log\"\r\nFILE:OPEN FILENAME=pic.tif\r\n" + c.lines));

  program::Running r = program::StartIn(dir, name + ".QUE");
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::FileExists(log); }, 2 * ui::kWait));
  ASSERT_TRUE(program::WaitQueueEnd(r.frame));
  // With a log no line raises a box.
  HWND box = ui::FindTop({.cls = "#32770", .pid = r.app.pid, .visible = true});
  EXPECT_FALSE(box) << ui::ReadMessageBox(box).text;
  program::ExitDiscarding(r);

  EXPECT_EQ(LoggedAfterFirst(log), c.logged);
  if (c.written) {
    EXPECT_TRUE(ui::FileExists(ui::JoinPath(dir, c.written))) << c.written;
  }
  if (c.absent) {
    EXPECT_FALSE(ui::FileExists(ui::JoinPath(dir, c.absent))) << c.absent;
  }
  // The apply did paint inside the lasso, and only there.
  if (c.painted) {
    const libfiles::Rgb got = libfiles::ParsePpmRgb(libfiles::HostOutput("tifftopnm", ui::JoinPath(dir, c.written)));
    ASSERT_EQ(got.w, W);
    ASSERT_EQ(got.h, H);
    EXPECT_EQ((std::vector<int>{got.at(30, 23, 0), got.at(30, 23, 1), got.at(30, 23, 2)}),
              (std::vector<int>{200, 10, 10}));
    EXPECT_EQ((std::vector<int>{got.at(3, 3, 0), got.at(3, 3, 1), got.at(3, 3, 2)}),
              (std::vector<int>{0x40, 0x80, 0xc0}));
  }
}

INSTANTIATE_TEST_SUITE_P(QueuePlay, RefusedLines, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<RefusedLine> &i) { return i.param.name; });

}  // namespace
