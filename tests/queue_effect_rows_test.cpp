// The filter rows of the queue played by the real program: a TIFF made by
// netpbm, a FILTER line with its keywords, EDIT:APPLY-FULL and a BMP written,
// read back by netpbm and compared with plain formulas over the source pixels.
#include "resources/resource.h"
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

namespace {

using program::Exit;
using program::Running;
using program::StartIn;

using libfiles::ReadAll;
using libfiles::WriteAll;
using program::WaitQueueEnd;
using Pic = libfiles::Rgb;

Pic ReadBmp(const std::string &bmp) {
  if (!hostcmd::Run("bmptopnm '" + hostcmd::HostPath(bmp) + "'", bmp + ".ppm")) return {};
  return libfiles::ParsePpmRgb(ReadAll(bmp + ".ppm"));
}

// The kernel's window of the source around (x, y): its sum and the centre.
int64_t WindowSum(const Pic &p, int x, int y, int b, int rx, int ry) {
  int64_t s = 0;
  for (int j = y - ry; j <= y + ry; j++)
    for (int i = x - rx; i <= x + rx; i++) s += p.at(i, j, b);
  return s;
}
int Byte(int64_t v) { return (int)std::clamp<int64_t>(v, 0, 255); }

// A picture of w x h bytes from a plain generator: every neighbour differs.
std::string NoisePpm(int w, int h, uint32_t seed) {
  std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int i = 0; i < w * h * 3; i++) {
    seed = seed * 1103515245u + 12345u;
    ppm += (char)((seed >> 16) & 0xff);
  }
  return ppm;
}

// The queue written into dir and played by the program started there, to
// its end, with no box left up.
void PlayQueue(const std::string &dir, const std::string &name, const std::string &que) {
  WriteAll(ui::JoinPath(dir, name), que);
  Running r = StartIn(dir, "\"" + ui::JoinPath(dir, name) + "\"");
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(WaitQueueEnd(r.frame));
  EXPECT_FALSE(ui::FindTop({.cls = "#32770", .pid = r.app.pid, .visible = true}));
  Exit(r);
}

struct FilterCase {
  std::string line;
  std::function<int(const Pic &, int, int, int)> want;
};

}  // namespace

// Each filter row's keywords reach the filter: radii (x apart from y), the
// Sharpen level, the Unsharp limit and amount, the Relief angle and colour,
// and a custom kernel file named by FILTER:CUSTOM.
TEST(QueueFilterRows, FilterLinesApplyWithTheirKeywords) {
  const std::string dir = ui::MakeZadiriFolder("queue_filters");
  // Varied pixels with hard edges, so that every neighbour matters.
  const std::string ppm = NoisePpm(29, 21, 12345);
  const std::string source = ui::JoinPath(dir, "source.ppm"), tif = ui::JoinPath(dir, "source.tif");
  WriteAll(source, ppm);
  ASSERT_TRUE(hostcmd::Run("pnmtotiff '" + hostcmd::HostPath(source) + "'", tif));
  const std::string flt = ui::JoinPath(dir, "row.flt");
  WriteAll(flt, "3 2 6 0\n1 2 -1\n0 3 1\n");
  const FilterCase cases[] = {
      {"FILTER:BLUR RADIUS=2,2",
       [](const Pic &p, int x, int y, int b) { return (int)(WindowSum(p, x, y, b, 2, 2) / 25); }},
      {"FILTER:BLUR RADIUS=3,1",
       [](const Pic &p, int x, int y, int b) { return (int)(WindowSum(p, x, y, b, 3, 1) / 21); }},
      {"FILTER:SHARPEN RADIUS=1,1 LEVEL=3",
       [](const Pic &p, int x, int y, int b) {
         return Byte((int64_t)p.at(x, y, b) * 10 - WindowSum(p, x, y, b, 1, 1));
       }},
      {"FILTER:UNSHARP RADIUS=1,1 LIMIT=4 AMT=150",
       [](const Pic &p, int x, int y, int b) {
         const int64_t c = p.at(x, y, b);
         int64_t d = (c * 18 - WindowSum(p, x, y, b, 1, 1)) / 9 - c;
         d = d * 150 / 100;
         d = d > 0 ? std::max<int64_t>(0, d - 4) : std::min<int64_t>(0, d + 4);
         return Byte(c + d);
       }},
      {"FILTER:EDGES RADIUS=1,2",
       [](const Pic &p, int x, int y, int b) {
         return (int)std::min<int64_t>(255, std::llabs(p.at(x, y, b) * 15 - WindowSum(p, x, y, b, 1, 2)));
       }},
      {"FILTER:RELIEF RADIUS=2,1 ANGLE=315 COLOR=NATURAL",
       // Rows count from the bottom: the 315 degree corner is right and one row down in the file.
       [](const Pic &p, int x, int y, int b) { return Byte(p.at(x, y, b) - p.at(x + 2, y + 1, b) + 127); }},
      {"FILTER:CUSTOM FILENAME=\"" + flt + "\"",
       [](const Pic &p, int x, int y, int b) {
         const int k[2][3] = {{1, 2, -1}, {0, 3, 1}};
         int64_t s = 0;
         // The file read top row first: the kernel's first line is the row above.
         for (int j = 0; j < 2; j++)
           for (int i = 0; i < 3; i++) s += k[j][i] * p.at(x - 1 + i, y - 1 + j, b);
         return (int)std::clamp<int64_t>(s / 6, 0, 255);
       }},
  };
  std::string que;
  for (size_t i = 0; i < std::size(cases); i++)
    que += "FILE:OPEN FILENAME=\"" + tif + "\"\n" + cases[i].line + "\nEDIT:APPLY-FULL\nFILE:SAVE-AS FILENAME=\"" +
           ui::JoinPath(dir, "out" + std::to_string(i) + ".bmp") + "\"\nFILE:CLOSE\n";
  ASSERT_NO_FATAL_FAILURE(PlayQueue(dir, "filters.que", que));
  const Pic src = libfiles::ParsePpmRgb(ppm);
  ASSERT_EQ(src.w, 29);
  for (size_t i = 0; i < std::size(cases); i++) {
    const Pic out = ReadBmp(ui::JoinPath(dir, "out" + std::to_string(i) + ".bmp"));
    ASSERT_EQ(out.w, src.w) << cases[i].line;
    ASSERT_EQ(out.h, src.h) << cases[i].line;
    int wrong = 0;
    for (int y = 0; y < src.h; y++)
      for (int x = 0; x < src.w; x++)
        for (int b = 0; b < 3; b++)
          if (out.at(x, y, b) != cases[i].want(src, x, y, b) && wrong++ < 3)
            ADD_FAILURE() << cases[i].line << " at " << x << "," << y << " channel " << b << ": " << out.at(x, y, b)
                          << " want " << cases[i].want(src, x, y, b);
    EXPECT_EQ(wrong, 0) << cases[i].line;
  }
}

// A queue's applies run in bands as they do from the menu, the band threads
// of one apply serving the next: Unsharp and then a colour multiplied in, on
// two pictures in a row, write the single-thread bytes in every band count.
TEST(QueueFilterRows, BandedAppliesInARowWriteTheSingleThreadBytes) {
  // 61 rows: no band count above 1 divides them.
  const std::string ppm = NoisePpm(37, 61, 777);
  std::string single[2];
  for (int processors : {1, 3, 4}) {
    const std::string dir = ui::MakeZadiriFolder("queue_bands" + std::to_string(processors));
    WriteAll(ui::JoinPath(dir, "ZADIRI.INI"), "ProcessorsInSystem, " + std::to_string(processors) + "\n");
    const std::string source = ui::JoinPath(dir, "source.ppm"), tif = ui::JoinPath(dir, "source.tif");
    WriteAll(source, ppm);
    ASSERT_TRUE(hostcmd::Run("pnmtotiff '" + hostcmd::HostPath(source) + "'", tif));
    std::string que;
    for (int i = 0; i < 2; i++)
      que += "FILE:OPEN FILENAME=\"" + tif +
             "\"\nCALCULATE:NORMAL\nFILTER:UNSHARP RADIUS=2,2 AMT=50\nEDIT:APPLY-FULL\n"
             "COLOR:PRIMARY RGB=240,220,190\nAPPLY:COLOR\nCALCULATE:MULTIPLY\nEDIT:APPLY-FULL\nAPPLY:EFX\n"
             "FILE:SAVE-AS FILENAME=\"" +
             ui::JoinPath(dir, "out" + std::to_string(i) + ".bmp") + "\"\nFILE:CLOSE\n";
    ASSERT_NO_FATAL_FAILURE(PlayQueue(dir, "bands.que", que));
    for (int i = 0; i < 2; i++) {
      const std::string out = ReadAll(ui::JoinPath(dir, "out" + std::to_string(i) + ".bmp"));
      ASSERT_GT(out.size(), (size_t)37 * 61 * 3) << processors;
      if (processors == 1) {
        single[i] = out;
        const Pic src = libfiles::ParsePpmRgb(ppm), back = ReadBmp(ui::JoinPath(dir, "out0.bmp"));
        ASSERT_EQ(back.w, src.w);
        ASSERT_EQ(back.h, src.h);
        int same = 0;  // the work was done
        for (int y = 0; y < src.h; y++)
          for (int x = 0; x < src.w; x++) same += back.at(x, y, 0) == src.at(x, y, 0);
        EXPECT_LT(same, src.w * src.h / 4);
      } else {
        EXPECT_TRUE(out == single[i]) << "picture " << i << " in " << processors << " bands";
      }
    }
  }
}

// A radius beyond the largest effect size, and a custom filter line with no
// file while no kernel is set, stop the queue with their messages.
TEST(QueueFilterRows, ARadiusAboveTheLimitOrACustomLineWithoutFileIsRefused) {
  const std::string dir = ui::MakeZadiriFolder("queue_filter_errors");
  struct Case {
    std::string line, message;
  } cases[] = {{"FILTER:BLUR RADIUS=128,1", "Out-of-Range Value in Queue:"},
               {"FILTER:CUSTOM", "Argument Value Blank or Missing:\n\"FILENAME=\""}};
  for (const Case &c : cases) {
    WriteAll(ui::JoinPath(dir, "bad.que"), c.line + "\n");
    Running r = StartIn(dir, "\"" + ui::JoinPath(dir, "bad.que") + "\"");
    ASSERT_TRUE(r.frame);
    HWND box = ui::WaitDialog(r.app.pid, nullptr, 2 * ui::kWait);
    ASSERT_TRUE(box) << c.line;
    const std::string text = ui::ReadMessageBox(box).text;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
    ui::PressButton(box, IDOK);
    ui::WaitGone(box);
    ASSERT_TRUE(WaitQueueEnd(r.frame));
    Exit(r);
  }
}

namespace {

// The value a "Key, value" line of the settings file holds, or "".
std::string SettingOf(const std::string &ini, const std::string &key) {
  std::istringstream in(ini);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(key + ",", 0) == 0) {
      std::string v = line.substr(key.size() + 1, line.find(';') - key.size() - 1);
      v.erase(0, v.find_first_not_of(' '));
      v.erase(v.find_last_not_of(' ') + 1);
      return v;
    }
  }
  return "";
}

bool Shown(HWND w) { return w && IsWindowVisible(w); }

}  // namespace

// DENSITOMETER:OPTIONS sets every option the options dialog does, and
// SHOW:DENSITOMETER shows or hides the readout as its VISIBLE= says, a line
// without it toggling.
TEST(QueueDensitometerRows, OptionsAndVisibilityFollowTheLines) {
  const std::string dir = ui::MakeZadiriFolder("queue_densitometer");
  WriteAll(ui::JoinPath(dir, "show.que"),
           "DENSITOMETER:OPTIONS TOP=CMYK BOTTOM=HLS COORDS=MM METHOD=MEDIAN RADIUS=3\n"
           "SHOW:DENSITOMETER VISIBLE=YES\n"
           "SHOW:DENSITOMETER VISIBLE=YES\n");
  CreateDirectoryA(ui::JoinPath(dir, "QUEUES").c_str(), nullptr);
  const std::string macro = ui::JoinPath(ui::JoinPath(dir, "QUEUES"), "Macro_1.QUE");
  Running r = StartIn(dir, "\"" + ui::JoinPath(dir, "show.que") + "\"");
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(WaitQueueEnd(r.frame));
  HWND dlg = ui::WaitTop({.title = "Densitometer", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(dlg);
  // The readout shows the models and units the options line chose.
  for (const char *label : {"Cya", "Blk", "Hue", "Sat", "Millim"})
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::FindChild(dlg, {.title = label, .visible = true}) != nullptr; }))
        << label;
  EXPECT_FALSE(ui::FindChild(dlg, {.title = "Red", .visible = true}));
  ui::Screenshot(dlg, "queue_densitometer.bmp");
  // Each step played from the File menu's first numbered queue.
  struct Step {
    const char *queue;
    bool shown;
  } steps[] = {{"SHOW:DENSITOMETER VISIBLE=NO\nSHOW:DENSITOMETER VISIBLE=NO\n", false},
               {"SHOW:DENSITOMETER\n", true},
               {"SHOW:DENSITOMETER\n", false}};
  for (const Step &s : steps) {
    WriteAll(macro, s.queue);
    ASSERT_TRUE(ui::PostCommand(r.frame, CMD_QueueFileFirst));
    // Started (its phantom shows), or already played: a short queue can end
    // before the phantom is ever seen.
    ASSERT_TRUE(ui::WaitUntil(
        [&] { return ui::FindChild(r.frame, {.cls = "PHANTOMCLASS"}) != nullptr || Shown(dlg) == s.shown; },
        4 * ui::kWait))
        << s.queue;
    ASSERT_TRUE(WaitQueueEnd(r.frame));
    EXPECT_EQ(Shown(dlg), s.shown) << s.queue;
  }
  Exit(r);
  const std::string ini = ReadAll(ui::JoinPath(dir, "ZADIRI.INI"));
  const std::pair<const char *, const char *> want[] = {
      {"DensitometerDisplayTop", "2934"}, {"DensitometerDisplayBottom", "2937"}, {"DensitometerDisplayCoords", "2942"},
      {"DensitometerMethod", "2946"},     {"DensitometerRadius", "3"},           {"DensitometerVisible", "0"}};
  for (auto &[key, value] : want) EXPECT_EQ(SettingOf(ini, key), value) << key;
}
