// Printing through the real program onto a printer of our own: wine's
// PostScript driver writing to a file (tests/tools/addprinter), whose page
// ghostscript renders at the printer's 300 dots per inch. The page is
// compared with the picture by plain code: the rectangle the page-setup
// rules give, each device row holding the source row the 1/256 accumulator
// names, colours exact, the picture upright; decorations where their rules
// put them; refusals and a cancel as the user sees them.
#include "resources/resource.h"
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/support/spins.h"
#include "tests/support/testprinter.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int W = 48, H = 25;  // pic.tif, at 150 dpi
constexpr int kDpi = 300;

// The picture's colour at x, y counted from its top.
int Channel(int x, int y, int b) { return b == 0 ? x * 5 % 256 : b == 1 ? y * 10 % 256 : (x * 3 + y * 7) % 256; }

// A first start's settings (kept as settings.ini) and pic.tif; "" on failure.
const std::string &Folder() {
  static const std::string dir = [] {
    std::string d = program::FirstStartFolder("print");
    if (d.empty() || !CopyFileA(ui::JoinPath(d, "ZADIRI.INI").c_str(), ui::JoinPath(d, "settings.ini").c_str(), FALSE))
      return std::string();
    std::string ppm = "P6\n" + std::to_string(W) + " " + std::to_string(H) + "\n255\n";
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++)
        for (int b = 0; b < 3; b++) ppm += (char)Channel(x, y, b);
    if (!libfiles::WriteAll(ui::JoinPath(d, "pic.ppm"), ppm) ||
        !hostcmd::Run("pnmtotiff -truecolor -xresolution 150 -yresolution 150 '" +
                          hostcmd::HostPath(ui::JoinPath(d, "pic.ppm")) + "'",
                      ui::JoinPath(d, "pic.tif")) ||
        !testprinter::Install(ui::JoinPath(d, "job.ps")))
      return std::string();
    return d;
  }();
  return dir;
}

std::string JobPath() { return ui::JoinPath(Folder(), "job.ps"); }

// The job once the spooler has written it whole.
bool WaitJob() {
  return ui::WaitUntil(
      [] {
        const std::string ps = libfiles::ReadAll(JobPath());
        return ps.find("%%EOF") != std::string::npos;
      },
      2 * ui::kWait);
}

// The job's page as ghostscript renders it at the printer's resolution.
libfiles::Rgb RenderedPage() {
  const std::string out = ui::JoinPath(Folder(), "page.ppm");
  DeleteFileA(out.c_str());
  if (!hostcmd::Run("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ppmraw -r" + std::to_string(kDpi) + " -sOutputFile=- '" +
                        hostcmd::HostPath(JobPath()) + "' | ppmtoppm",
                    out))
    return {};
  return libfiles::ParsePpmRgb(libfiles::ReadAll(out));
}

// Plays lines on pic.tif from a first start's settings, its log checked empty.
program::Running PlayQueue(const std::string &name, const std::string &lines, const char *picture = "pic.tif") {
  const std::string &dir = Folder();
  CopyFileA(ui::JoinPath(dir, "settings.ini").c_str(), ui::JoinPath(dir, "ZADIRI.INI").c_str(), FALSE);
  CreateDirectoryA(ui::JoinPath(dir, "QUEUES").c_str(), nullptr);
  libfiles::WriteAll(ui::JoinPath(ui::JoinPath(dir, "QUEUES"), name + ".QUE"),
                     std::string("FILE:OPEN FILENAME=") + picture + "\r\n" + lines);
  return program::StartIn(dir, name + ".QUE");
}

struct Rect {
  int x, y, w, h;  // on the paper, in pixels at kDpi
};

// The device rows each picture row (from the top) covers: the rule worked
// in plain code, step by step.
std::vector<std::pair<int, int>> RowBands(int rows, int device) {
  std::vector<std::pair<int, int>> bands(rows, {-1, 0});
  int acc, f, dev = 0, src = rows - 1;
  if (device >= rows) {
    f = ((device % rows) * 256 + rows / 2) / rows;
    acc = f;
    while (src >= 0 && dev < device) {
      int band = device / rows;
      if (acc >= 256) acc -= 256, band++;
      acc += f;
      // The last source row covers what the rounding left.
      band = src == 0 ? device - dev : std::min(band, device - dev);
      bands[rows - 1 - src] = {dev, band};
      dev += band, src--;
    }
  } else {
    f = ((rows % device) * 256 + device / 2) / device;
    acc = f;
    while (src >= 0 && dev < device) {
      bands[rows - 1 - src] = {dev, 1};
      int move = rows / device;
      if (acc >= 256) acc -= 256, move++;
      acc += f;
      dev++, src -= move;
      if (src < 0 && dev < device) src = 0;
    }
  }
  return bands;
}

// Every picture row's band and every column's middle hold its colours; the
// rows and columns beside the rectangle are paper.
void ExpectPicture(const libfiles::Rgb &page, const Rect &r,
                   const std::function<int(int x, int y, int b)> &colour = Channel, int W = ::W, int H = ::H) {
  const auto Channel = colour;
  int wrong = 0;
  const auto bands = RowBands(H, r.h);
  for (int y = 0; y < H && wrong < 5; y++) {
    if (bands[y].first < 0) continue;
    const int dy = r.y + bands[y].first + bands[y].second / 2;
    for (int x = 0; x < W && wrong < 5; x++) {
      const int dx = r.x + (int)((x + 0.5) * r.w / W);
      for (int b = 0; b < 3; b++)
        if (page.at(dx, dy, b) != Channel(x, y, b)) {
          ADD_FAILURE() << "picture " << x << "," << y << " at " << dx << "," << dy << " channel " << b << ": "
                        << page.at(dx, dy, b) << " for " << Channel(x, y, b);
          wrong++;
          break;
        }
    }
  }
  const int midX = r.x + r.w / 2, midY = r.y + r.h / 2;
  for (const auto &p : std::vector<std::pair<int, int>>{{r.x - 1, midY},
                                                        {r.x + r.w, midY},
                                                        {midX, r.y - 1},
                                                        {midX, r.y + r.h},
                                                        {r.x, r.y},
                                                        {r.x + r.w - 1, r.y + r.h - 1}}) {
    const bool inside = p.first >= r.x && p.first < r.x + r.w && p.second >= r.y && p.second < r.y + r.h;
    const int sum = page.at(p.first, p.second, 0) + page.at(p.first, p.second, 1) + page.at(p.first, p.second, 2);
    if (!inside) {
      EXPECT_EQ(sum, 765) << "paper at " << p.first << "," << p.second;
    }
  }
  // The corners are the picture's own.
  EXPECT_EQ(page.at(r.x, r.y, 1), Channel(0, 0, 1));
  EXPECT_EQ(page.at(r.x + r.w - 1, r.y + r.h - 1, 0), Channel(W - 1, H - 1, 0));
  EXPECT_EQ(page.at(r.x + r.w - 1, r.y + r.h - 1, 1), Channel(W - 1, H - 1, 1));
}

// Pixels outside the rectangle that are not paper.
int MarksOutside(const libfiles::Rgb &page, const Rect &r) {
  int n = 0;
  for (int y = 0; y < page.h; y++)
    for (int x = 0; x < page.w; x++) {
      if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) continue;
      const size_t i = ((size_t)y * page.w + x) * 3;
      if ((uint8_t)page.rgb[i] != 255 || (uint8_t)page.rgb[i + 1] != 255 || (uint8_t)page.rgb[i + 2] != 255) n++;
    }
  return n;
}

int Round(double v) { return (int)(v + 0.5); }

struct PrintCase {
  std::string name;
  std::string setup;        // the FILE:PAGE-SETUP line's words
  double inchesW, inchesH;  // the printed size by the rules
  bool centred;
  double marginL, marginT;  // from the paper's edge when not centred
};

void PrintTo(const PrintCase &c, std::ostream *os) { *os << c.name; }

// A4 at 300 dpi: 2480 x 3508 as the driver gives it.
const PrintCase kCases[] = {
    // Centred, 2 in wide: the height follows the picture.
    {"centred", "SIZE=2,0 STRING=\"not printed\"", 2.0, 2.0 * H / W, true, 0, 0},
    // Margins from the paper's edge, not from the printable area.
    {"margins", "SIZE=0,1.5 MARGINS=1,1.5 XCENTER=NO YCENTER=NO", 1.5 * W / H, 1.5, false, 1.0, 1.5},
    // Fitted: the paper's width less two 1 in margins.
    {"fitted", "FITPAGE=YES MARGINS=1,1", 0, 0, true, 0, 0},
    // Natural size: 48 pixels at 150 dpi are 0.32 in, at 200 % 0.64 in.
    {"natural", "NATURAL=YES PERCENT=200", 0.64, 0.64 * H / W, true, 0, 0},
};

class QueuePrint : public ::testing::TestWithParam<PrintCase> {};

TEST_P(QueuePrint, PutsThePictureWhereThePageSetupSays) {
  const PrintCase &c = GetParam();
  ASSERT_FALSE(Folder().empty());
  DeleteFileA(JobPath().c_str());
  program::Running r = PlayQueue(c.name, "FILE:PAGE-SETUP " + c.setup + "\r\nFILE:PRINT\r\n");
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(WaitJob());
  ASSERT_TRUE(program::WaitQueueEnd(r.frame));
  HWND box = ui::FindTop({.cls = "#32770", .pid = r.app.pid, .visible = true});
  EXPECT_FALSE(box) << ui::ReadMessageBox(box).text;
  program::ExitDiscarding(r);

  const libfiles::Rgb page = RenderedPage();
  ASSERT_GT(page.w, 2000);
  double wIn = c.inchesW, hIn = c.inchesH;
  if (wIn == 0) {
    wIn = (double)page.w / kDpi - 2.0;
    hIn = wIn * H / W;
  }
  Rect rect{0, 0, Round(wIn * kDpi), Round(hIn * kDpi)};
  if (c.centred) {
    rect.x = (page.w - rect.w) / 2, rect.y = (page.h - rect.h) / 2;
  } else {
    rect.x = Round(c.marginL * kDpi), rect.y = Round(c.marginT * kDpi);
  }
  ExpectPicture(page, rect);
  // A line without CAPTION= prints no caption, nor anything else.
  EXPECT_EQ(MarksOutside(page, rect), 0);
}

INSTANTIATE_TEST_SUITE_P(Print, QueuePrint, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PrintCase> &i) { return i.param.name; });

// The caption's placements through the program: below and centred, above
// and at the right.
struct Decorated {
  std::string name, words;
  bool above, right;
};
void PrintTo(const Decorated &c, std::ostream *os) { *os << c.name; }
class DecoratedPrint : public ::testing::TestWithParam<Decorated> {};

TEST_P(DecoratedPrint, DecorationsAroundThePicture) {
  const Decorated &c = GetParam();
  ASSERT_FALSE(Folder().empty());
  DeleteFileA(JobPath().c_str());
  program::Running r =
      PlayQueue(c.name,
                "FILE:PAGE-SETUP SIZE=2,0 BORDER=YES CROPMARKS=YES GRAYSCALE=YES CAPTION=YES STRING=\"@NAME\" "
                "FONTCOLOR=200,0,0 FONTNAME=\"DejaVu Serif\" FONTSIZE=240 " +
                    c.words + "\r\nFILE:PRINT\r\n");
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(WaitJob());
  ASSERT_TRUE(program::WaitQueueEnd(r.frame));
  program::ExitDiscarding(r);
  const libfiles::Rgb page = RenderedPage();
  ASSERT_GT(page.w, 2000);
  const Rect rect{(page.w - 600) / 2, (page.h - 313) / 2, 600, 313};
  // The border, one pixel in the caption's colour, on the rectangle's edge
  // (the driver writes colours to two decimals: 200 comes back as 199).
  auto red = [&](int x, int y) {
    return std::abs(page.at(x, y, 0) - 200) <= 1 && page.at(x, y, 1) == 0 && page.at(x, y, 2) == 0;
  };
  bool top = false, left = false;
  for (int d = -1; d <= 0; d++) {
    top = top || red(rect.x + 300, rect.y + d);
    left = left || red(rect.x + d, rect.y + 150);
  }
  EXPECT_TRUE(top);
  EXPECT_TRUE(left);
  // Crop marks: black lines 1/8 in (38 pixels) off the corners, 0.375 in long.
  auto black = [&](int x, int y) { return page.at(x, y, 0) + page.at(x, y, 1) + page.at(x, y, 2) == 0; };
  auto blackNear = [&](int x, int y) {
    for (int dy = -1; dy <= 1; dy++)
      for (int dx = -1; dx <= 1; dx++)
        if (black(x + dx, y + dy)) return true;
    return false;
  };
  EXPECT_TRUE(blackNear(rect.x - 38 - 56, rect.y));           // left of the top left corner
  EXPECT_TRUE(blackNear(rect.x + rect.w + 38 + 56, rect.y));  // right of the top right
  EXPECT_TRUE(blackNear(rect.x, rect.y - 38 - 56));           // above the top left
  EXPECT_TRUE(blackNear(rect.x, rect.y + rect.h + 38 + 56));  // below the bottom left
  EXPECT_FALSE(blackNear(rect.x - 20, rect.y));               // the gap
  // The grey bar: ten patches from white to black, centred at the bottom of
  // the printable area (1/4 in above the paper's edge): 1125 x 113 pixels.
  const int barW = 1125, barX = (page.w - barW) / 2, barY = page.h - 75 - 50;
  const int levels[10] = {255, 229, 204, 178, 153, 127, 102, 76, 51, 0};
  for (int i = 0; i < 10; i++) {
    const int x = barX + (2 * i + 1) * barW / 20;
    EXPECT_NEAR(page.at(x, barY, 0), levels[i], 1) << "patch " << i;
    EXPECT_EQ(page.at(x, barY, 0), page.at(x, barY, 2)) << "patch " << i;
  }
  // The caption, "pic.tif" in red, 0.1 in (30 pixels) off the picture:
  // below it centred, or above it ending at its right edge.
  int captionLeft = page.w, captionRight = -1, captionTop = -1, captionBottom = -1;
  const int y0 = c.above ? rect.y - 30 - 150 : rect.y + rect.h + 2, y1 = c.above ? rect.y - 2 : rect.y + rect.h + 180;
  for (int y = y0; y < y1; y++)
    for (int x = rect.x - 200; x < rect.x + rect.w + 200; x++)
      if (page.at(x, y, 0) > 150 && page.at(x, y, 1) < 100) {
        captionLeft = std::min(captionLeft, x), captionRight = std::max(captionRight, x);
        if (captionTop < 0) captionTop = y;
        captionBottom = y;
      }
  ASSERT_GE(captionRight, 0) << "no caption";
  EXPECT_LT(captionRight - captionLeft, 400);
  if (c.above) {
    EXPECT_LE(captionBottom, rect.y - 30);
    EXPECT_GT(captionBottom, rect.y - 30 - 50);
  } else {
    EXPECT_GE(captionTop, rect.y + rect.h + 30);
    EXPECT_LT(captionTop, rect.y + rect.h + 30 + 50);
  }
  if (c.right)
    EXPECT_NEAR(captionRight, rect.x + rect.w - 1, 12);
  else
    EXPECT_NEAR((captionLeft + captionRight) / 2, rect.x + rect.w / 2, 12);
}

const Decorated kDecorated[] = {
    {"below_centred", "", false, false},
    {"above_right", "HORZALIGN=RIGHT VERTALIGN=ABOVE", true, true},
};
INSTANTIATE_TEST_SUITE_P(Print, DecoratedPrint, ::testing::ValuesIn(kDecorated),
                         [](const ::testing::TestParamInfo<Decorated> &i) { return i.param.name; });

TEST(Print, NoPrinterSaysSo) {
  ASSERT_FALSE(Folder().empty());
  testprinter::Remove();
  program::Running r = PlayQueue("noprinter", "FILE:PRINT\r\n");
  ASSERT_TRUE(r.frame);
  HWND box = ui::WaitDialog(r.app.pid, nullptr, 2 * ui::kWait);
  const ui::MessageBoxInfo info = ui::ReadMessageBox(box);
  EXPECT_EQ(info.caption, "Printing Error");
  EXPECT_EQ(info.text, "No Default Printer Found.");
  ui::PressButton(box, IDOK);
  ASSERT_TRUE(program::WaitQueueEnd(r.frame));
  program::ExitDiscarding(r);
  ASSERT_TRUE(testprinter::Install(JobPath()));
}

// What cannot be printed: the box says why; no page when the picture does
// not fit, the page without the caption when the caption does not.
struct Refusal {
  std::string name, setup, text;
  bool page;  // the page still comes out (without what did not fit)
};
void PrintTo(const Refusal &c, std::ostream *os) { *os << c.name; }

class RefusedPrint : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedPrint, SaysWhyAndPrintsOnlyWhatFits) {
  const Refusal &c = GetParam();
  ASSERT_FALSE(Folder().empty());
  DeleteFileA(JobPath().c_str());
  program::Running r = PlayQueue(c.name, "FILE:PAGE-SETUP " + c.setup + "\r\nFILE:PRINT\r\n");
  ASSERT_TRUE(r.frame);
  HWND box = ui::WaitDialog(r.app.pid, nullptr, 2 * ui::kWait);
  const ui::MessageBoxInfo info = ui::ReadMessageBox(box);
  EXPECT_EQ(info.caption, "Printing Error");
  EXPECT_EQ(info.text, c.text);
  ui::PressButton(box, IDOK);
  ASSERT_TRUE(program::WaitQueueEnd(r.frame));
  // One box, and a page only when the picture fits.
  EXPECT_FALSE(ui::WaitDialog(r.app.pid, nullptr, 500));
  program::ExitDiscarding(r);
  if (c.page) {
    ASSERT_TRUE(WaitJob());
    const libfiles::Rgb page = RenderedPage();
    ASSERT_GT(page.w, 2000);
    const int h = Round(2.0 * H / W * kDpi);
    const Rect rect{(page.w - 600) / 2, (page.h - h) / 2, 600, h};
    ExpectPicture(page, rect);
    EXPECT_EQ(MarksOutside(page, rect), 0);
  } else {
    EXPECT_EQ(libfiles::ReadAll(JobPath()).find("showpage"), std::string::npos);
  }
}

const Refusal kRefusals[] = {
    // 0.1 in wide at a pixel aspect of 1 to 100: 0.16 printer rows high.
    {"below_one_dot", "SIZE=0.1,0 ASPECT=1", "The Printed Size Is Smaller Than One Printer Dot.", false},
    // 5 in margins on both sides of A4 paper.
    {"margins_cross", "FITPAGE=YES MARGINS=5,5", "The Margins Leave No Room On The Page.", false},
    // A caption of 999.9 points is taller than the paper: the picture alone.
    {"caption_too_big", "SIZE=2,0 CAPTION=YES STRING=\"@NAME\" FONTSIZE=9999", "Caption Will Not Fit On Page", true},
};

INSTANTIATE_TEST_SUITE_P(Print, RefusedPrint, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal> &i) { return i.param.name; });

bool Checked(HWND dlg, int id) {
  return SendMessageA(ui::FindChild(dlg, {.id = id}), BM_GETCHECK, 0, 0) == BST_CHECKED;
}
bool Enabled(HWND dlg, int id) { return ui::IsEnabled(ui::FindChild(dlg, {.id = id})); }
bool ClickControl(HWND dlg, int id) {
  HWND c = ui::FindChild(dlg, {.id = id});
  return c && ui::Click(c, 4, 5);
}

// The enabling table: width, height, percent, left and top margin, caption text.
std::string Enabling(HWND dlg) {
  std::string s;
  for (int id : {IDC_PAGE_WIDTH, IDC_PAGE_HEIGHT, IDC_PAGE_PERCENT, IDC_PAGE_LEFT, IDC_PAGE_TOP, IDC_PAGE_CAPTIONTEXT})
    s += Enabled(dlg, id) ? '1' : '0';
  return s;
}

// The next row of the Units list by keys: Alt+U to the list, Down.
bool ChooseNextUnit(HWND units) {
  const int row = (int)SendMessageA(units, CB_GETCURSEL, 0, 0);
  return ui::SendKey('U', ui::kAlt) && ui::SendKey(VK_DOWN) &&
         ui::WaitUntil([&] { return SendMessageA(units, CB_GETCURSEL, 0, 0) == row + 1; });
}

// The print dialog (wine's), answered with OK; the page setup's first when
// the picture has none yet.
bool AnswerPrintDialogs(const program::Running &r) {
  HWND dlg = ui::WaitDialog(r.app.pid);
  if (dlg && ui::Text(dlg) == "Page Setup") {
    if (!ui::PressButton(dlg, IDOK) || !ui::WaitGone(dlg)) return false;
    dlg = ui::WaitDialog(r.app.pid);
  }
  return dlg && ui::Text(dlg) == "Print" && ui::PressButton(dlg, IDOK) && ui::WaitGone(dlg);
}

TEST(Print, PageSetupByMouseAndKeysThenFilePrint) {
  const std::string &dir = Folder();
  ASSERT_FALSE(dir.empty());
  DeleteFileA(JobPath().c_str());
  ASSERT_TRUE(CopyFileA(ui::JoinPath(dir, "settings.ini").c_str(), ui::JoinPath(dir, "ZADIRI.INI").c_str(), FALSE));
  program::Running r = program::StartIn(dir, "pic.tif");
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(program::WaitFileChild(r, "pic.tif"));
  ASSERT_TRUE(ui::Foreground(r.frame));
  ASSERT_TRUE(ui::ChooseMenuByKeys(r.frame, 'F', 'U'));
  HWND dlg = ui::WaitDialog(r.app.pid);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(ui::Text(dlg), "Page Setup");
  // A new user's setup: fitted, natural size, centred both ways, no caption.
  EXPECT_TRUE(Checked(dlg, IDC_PAGE_FITPAGE));
  EXPECT_TRUE(Checked(dlg, IDC_PAGE_NATURAL));
  EXPECT_EQ(Enabling(dlg), "001110");
  // Fit to page off, then on again: natural size goes off in the same click.
  ASSERT_TRUE(ClickControl(dlg, IDC_PAGE_FITPAGE));
  ASSERT_TRUE(ui::WaitUntil([&] { return !Checked(dlg, IDC_PAGE_FITPAGE); }));
  EXPECT_TRUE(Checked(dlg, IDC_PAGE_NATURAL));
  ASSERT_TRUE(ClickControl(dlg, IDC_PAGE_FITPAGE));
  ASSERT_TRUE(ui::WaitUntil([&] { return Checked(dlg, IDC_PAGE_FITPAGE); }));
  EXPECT_FALSE(Checked(dlg, IDC_PAGE_NATURAL));
  EXPECT_EQ(Enabling(dlg), "000110");
  // Neither: the size is typed, the margins follow the centring.
  ASSERT_TRUE(ClickControl(dlg, IDC_PAGE_FITPAGE));
  ASSERT_TRUE(ui::WaitUntil([&] { return !Checked(dlg, IDC_PAGE_FITPAGE); }));
  EXPECT_EQ(Enabling(dlg), "110000");
  ASSERT_TRUE(ClickControl(dlg, IDC_PAGE_HCENTER));
  ASSERT_TRUE(ui::WaitUntil([&] { return !Checked(dlg, IDC_PAGE_HCENTER); }));
  EXPECT_EQ(Enabling(dlg), "110100");
  ASSERT_TRUE(ClickControl(dlg, IDC_PAGE_CAPTION));
  ASSERT_TRUE(ui::WaitUntil([&] { return Checked(dlg, IDC_PAGE_CAPTION); }));
  EXPECT_EQ(Enabling(dlg), "110101");
  // Fonts... opens the font chooser over the dialog; Cancel leaves the face.
  EXPECT_EQ(ui::Text(ui::FindChild(dlg, {.id = IDC_PAGE_FONTNAME})), "Times New Roman");
  ASSERT_TRUE(ClickControl(dlg, IDC_PAGE_FONTS));
  HWND fonts = ui::WaitDialog(r.app.pid, dlg);
  ASSERT_TRUE(fonts);
  ASSERT_TRUE(ui::PressButton(fonts, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(fonts));
  EXPECT_FALSE(ui::WaitDialog(r.app.pid, dlg, 500));  // no error after it
  EXPECT_EQ(ui::Text(ui::FindChild(dlg, {.id = IDC_PAGE_FONTNAME})), "Times New Roman");
  ASSERT_TRUE(ClickControl(dlg, IDC_PAGE_CAPTION));
  ASSERT_TRUE(ui::WaitUntil([&] { return !Checked(dlg, IDC_PAGE_CAPTION); }));
  // Millimetres chosen by keys in the Units list; 25.4 typed is one inch.
  HWND units = ui::FindChild(dlg, {.id = IDC_PAGE_UNITS});
  ASSERT_TRUE(units);
  ASSERT_TRUE(ChooseNextUnit(units));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::Text(units) == "Millimeters"; }));
  EXPECT_NEAR(spins::Shows(dlg, IDC_PAGE_LEFT), 0.75 * 25.4, 0.01);
  ASSERT_TRUE(spins::Type(dlg, IDC_PAGE_WIDTH, "25.4"));
  // The height follows the picture's proportion, in millimetres.
  EXPECT_TRUE(ui::WaitUntil([&] { return std::abs(spins::Shows(dlg, IDC_PAGE_HEIGHT) - 25.4 * H / W) < 0.01; }))
      << spins::Shows(dlg, IDC_PAGE_HEIGHT);
  // Pixels twice as tall as wide: the height doubles.
  ASSERT_TRUE(spins::Type(dlg, IDC_PAGE_ASPECT, "200"));
  EXPECT_TRUE(ui::WaitUntil([&] { return std::abs(spins::Shows(dlg, IDC_PAGE_HEIGHT) - 2 * 25.4 * H / W) < 0.01; }))
      << spins::Shows(dlg, IDC_PAGE_HEIGHT);
  ui::Screenshot(dlg, ui::JoinPath(ui::TestsDir(), "print_pagesetup.bmp"));
  // In points the inch shows as 72; a height typed stays as typed.
  ASSERT_TRUE(ChooseNextUnit(units));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::Text(units) == "Points"; }));
  EXPECT_NEAR(spins::Shows(dlg, IDC_PAGE_WIDTH), 72.0, 0.01);
  ASSERT_TRUE(spins::Type(dlg, IDC_PAGE_HEIGHT, "36"));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));

  // File > Print, OK in the print dialog.
  ASSERT_TRUE(ui::Foreground(r.frame));
  ASSERT_TRUE(ui::ChooseMenuByKeys(r.frame, 'F', 'P'));
  ASSERT_TRUE(AnswerPrintDialogs(r));
  ASSERT_TRUE(WaitJob());
  EXPECT_FALSE(ui::WaitDialog(r.app.pid, nullptr, 500));
  program::ExitDiscarding(r);
  const libfiles::Rgb page = RenderedPage();
  ASSERT_GT(page.w, 2000);
  // One inch wide at the 0.75 in left margin of a new user, centred down,
  // half an inch high as typed.
  const int h = kDpi / 2;
  const Rect rect{Round(0.75 * kDpi), (page.h - h) / 2, kDpi, h};
  ExpectPicture(page, rect);
  EXPECT_EQ(MarksOutside(page, rect), 0);
}

// big.tif: 900 x 2400 pixels of noise, long enough to print for a user to
// act meanwhile; its PPM bytes, empty when it could not be made.
constexpr int BW = 900, BH = 2400;
const std::string &BigPicture() {
  static const std::string ppm = [] {
    std::string p = "P6\n" + std::to_string(BW) + " " + std::to_string(BH) + "\n255\n";
    uint32_t seed = 59;
    for (int i = 0; i < BW * BH * 3; i++) {
      seed = seed * 1103515245u + 12345u;
      p += (char)(seed >> 24);
    }
    const std::string &dir = Folder();
    if (!libfiles::WriteAll(ui::JoinPath(dir, "big.ppm"), p) ||
        !hostcmd::Run("pnmtotiff -truecolor '" + hostcmd::HostPath(ui::JoinPath(dir, "big.ppm")) + "'",
                      ui::JoinPath(dir, "big.tif")))
      return std::string();
    return p;
  }();
  return ppm;
}

// Esc while the rows go out: the document is dropped, without a word.
TEST(Print, EscDuringTheRowsPrintsNoPageAndSaysNothing) {
  const std::string &dir = Folder();
  ASSERT_FALSE(dir.empty());
  ASSERT_FALSE(BigPicture().empty());
  DeleteFileA(JobPath().c_str());
  ASSERT_TRUE(CopyFileA(ui::JoinPath(dir, "settings.ini").c_str(), ui::JoinPath(dir, "ZADIRI.INI").c_str(), FALSE));
  program::Running r = program::StartIn(dir, "big.tif");
  ASSERT_TRUE(r.frame);
  HWND child = program::WaitFileChild(r, "big.tif");
  ASSERT_TRUE(child);
  ASSERT_TRUE(program::WaitPictureFree(r));
  ASSERT_TRUE(ui::Foreground(r.frame));
  ASSERT_TRUE(ui::SendKey('P', ui::kCtrl));
  ASSERT_TRUE(AnswerPrintDialogs(r));
  // Keys for a busy window go to its task.
  for (int i = 0; i < 200; i++) {
    ui::PostKey(child, VK_ESCAPE);
    ui::Pause(5);
  }
  ASSERT_TRUE(program::WaitPictureFree(r));
  EXPECT_FALSE(ui::WaitDialog(r.app.pid, nullptr, 1000));
  program::ExitDiscarding(r);
  EXPECT_EQ(libfiles::ReadAll(JobPath()).find("showpage"), std::string::npos);
}

// A CMYK picture (ImageMagick's): RAWCMYK=YES prints the plain conversion,
// each colour 255 less the larger of its ink and black; NO goes through the
// calibration tables, which print otherwise.
TEST(Print, CmykPicturesPlainOrThroughTheTables) {
  const std::string &dir = Folder();
  ASSERT_FALSE(dir.empty());
  const std::string cmyk = ui::JoinPath(dir, "cmyk.tif"), raw = ui::JoinPath(dir, "cmyk.raw");
  ASSERT_TRUE(hostcmd::Run(
      "convert '" + hostcmd::HostPath(ui::JoinPath(dir, "pic.ppm")) + "' -colorspace CMYK -compress none tif:-", cmyk));
  ASSERT_TRUE(hostcmd::Run("convert '" + hostcmd::HostPath(cmyk) + "' -depth 8 cmyk:-", raw));
  const std::string inks = libfiles::ReadAll(raw);
  ASSERT_EQ(inks.size(), (size_t)W * H * 4);
  auto ink = [&](int x, int y, int i) { return (int)(uint8_t)inks[((size_t)y * W + x) * 4 + i]; };
  // c, m, y, k: red from cyan, green from magenta, blue from yellow.
  auto plain = [&](int x, int y, int b) { return 255 - std::max(ink(x, y, b), ink(x, y, 3)); };
  int differ = 0;
  for (const char *raw : {"YES", "NO"}) {
    DeleteFileA(JobPath().c_str());
    program::Running r =
        PlayQueue(std::string("cmyk_") + raw,
                  std::string("FILE:PAGE-SETUP SIZE=2,0 RAWCMYK=") + raw + "\r\nFILE:PRINT\r\n", "cmyk.tif");
    ASSERT_TRUE(r.frame);
    ASSERT_TRUE(WaitJob()) << raw;
    ASSERT_TRUE(program::WaitQueueEnd(r.frame));
    program::ExitDiscarding(r);
    const libfiles::Rgb page = RenderedPage();
    ASSERT_GT(page.w, 2000);
    const int h = Round(2.0 * H / W * kDpi);
    const Rect rect{(page.w - 600) / 2, (page.h - h) / 2, 600, h};
    if (raw[0] == 'Y') {
      ExpectPicture(page, rect, plain);
      continue;
    }
    const auto bands = RowBands(H, rect.h);
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++)
        for (int b = 0; b < 3; b++)
          differ += page.at(rect.x + (int)((x + 0.5) * rect.w / W), rect.y + bands[y].first + bands[y].second / 2, b) !=
                    plain(x, y, b);
  }
  EXPECT_GT(differ, W * H / 4);
}

// A [DIALOG] line shows Page Setup with the line's values; what the user
// types there is what prints.
TEST(Print, DialogLineShowsPageSetupFirst) {
  ASSERT_FALSE(Folder().empty());
  DeleteFileA(JobPath().c_str());
  program::Running r = PlayQueue("dialog", "[DIALOG] FILE:PAGE-SETUP SIZE=2,0\r\nFILE:PRINT\r\n");
  ASSERT_TRUE(r.frame);
  HWND dlg = ui::WaitDialog(r.app.pid, nullptr, 2 * ui::kWait);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(ui::Text(dlg), "Page Setup");
  EXPECT_NEAR(spins::Shows(dlg, IDC_PAGE_WIDTH), 2.0, 0.001);
  EXPECT_FALSE(Checked(dlg, IDC_PAGE_FITPAGE));
  EXPECT_TRUE(Checked(dlg, IDC_PAGE_HCENTER));
  ASSERT_TRUE(spins::Type(dlg, IDC_PAGE_WIDTH, "3"));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  ASSERT_TRUE(WaitJob());
  ASSERT_TRUE(program::WaitQueueEnd(r.frame));
  program::ExitDiscarding(r);
  const libfiles::Rgb page = RenderedPage();
  ASSERT_GT(page.w, 2000);
  const int h = Round(3.0 * H / W * kDpi);
  const Rect rect{(page.w - 900) / 2, (page.h - h) / 2, 900, h};
  ExpectPicture(page, rect);
  EXPECT_EQ(MarksOutside(page, rect), 0);
}

// A brush stroke on the picture while it prints: the picture is held by the
// print task, so the page shows the picture as it was, whole.
TEST(Print, AStrokeDuringPrintingDoesNotReachThePage) {
  const std::string &dir = Folder();
  ASSERT_FALSE(dir.empty());
  const std::string &ppm = BigPicture();
  ASSERT_FALSE(ppm.empty());
  DeleteFileA(JobPath().c_str());
  ASSERT_TRUE(CopyFileA(ui::JoinPath(dir, "settings.ini").c_str(), ui::JoinPath(dir, "ZADIRI.INI").c_str(), FALSE));
  program::Running r = program::StartIn(dir, "big.tif");
  ASSERT_TRUE(r.frame);
  HWND child = program::WaitFileChild(r, "big.tif");
  ASSERT_TRUE(child);
  ASSERT_TRUE(program::WaitPictureFree(r));
  HWND pane = ui::FindChild(child, {.cls = "CHILDIMAGECLASS"});
  ASSERT_TRUE(pane);
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_ToolsBrush));
  ASSERT_TRUE(ui::Foreground(r.frame));
  ASSERT_TRUE(ui::SendKey('P', ui::kCtrl));
  ASSERT_TRUE(AnswerPrintDialogs(r));
  RECT box;
  GetClientRect(pane, &box);
  for (int i = 0; i < 3; i++)
    ui::Drag(pane, {box.right / 4, box.bottom / 4 + i * 10}, {box.right * 3 / 4, box.bottom * 3 / 4 + i * 10});
  ASSERT_TRUE(WaitJob());
  ASSERT_TRUE(program::WaitPictureFree(r));
  const libfiles::Rgb page = RenderedPage();
  ASSERT_GT(page.w, 2000);
  // The same stroke once the picture is free paints, and prints.
  ui::Drag(pane, {box.right / 4, box.bottom / 4}, {box.right * 3 / 4, box.bottom * 3 / 4});
  ASSERT_TRUE(program::WaitPictureFree(r));
  DeleteFileA(JobPath().c_str());
  ASSERT_TRUE(ui::Foreground(r.frame));
  ASSERT_TRUE(ui::SendKey('P', ui::kCtrl));
  ASSERT_TRUE(AnswerPrintDialogs(r));
  ASSERT_TRUE(WaitJob());
  ASSERT_TRUE(program::WaitPictureFree(r));
  program::ExitDiscarding(r);
  const libfiles::Rgb stroked = RenderedPage();
  ASSERT_EQ(stroked.rgb.size(), page.rgb.size());
  EXPECT_NE(stroked.rgb, page.rgb);
  // A new user's setup fits the picture within 0.75 in margins.
  double wIn = (double)page.w / kDpi - 1.5, hIn = wIn * BH / BW;
  if (hIn > (double)page.h / kDpi - 1.5) hIn = (double)page.h / kDpi - 1.5, wIn = hIn * BW / BH;
  const Rect rect{(page.w - Round(wIn * kDpi)) / 2, (page.h - Round(hIn * kDpi)) / 2, Round(wIn * kDpi),
                  Round(hIn * kDpi)};
  const size_t start = ppm.size() - (size_t)BW * BH * 3;
  ExpectPicture(
      page, rect, [&](int x, int y, int b) { return (int)(uint8_t)ppm[start + ((size_t)y * BW + x) * 3 + b]; }, BW, BH);
}

}  // namespace
