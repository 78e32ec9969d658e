// Contact sheets as their user makes them: the whole program at the settings
// of a first start, File > Thumbnails on a folder of pictures written by
// netpbm and ImageMagick at odd sizes, seven of them chosen with the mouse
// (not the first seven), "Print Thumbnails...", 3 x 2 typed into the
// options, then the sheets printed on a printer of our own and saved as
// Windows metafiles under a bare name. Ghostscript's render of the job and
// the metafiles played by the system are held against the layout's rules
// worked in plain code: page 2 holds the 7th chosen picture alone, with
// header and footer.
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/support/sheetlayout.h"
#include "tests/support/testprinter.h"
#include "tests/support/thumbrule.h"
#include "resources/resource.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace {

using program::Running;
using sheetlayout::Box;
using sheetlayout::Page;

// A picture of three colours (0xRRGGBB): its top H/2 rows, and below them
// the left W/3 columns and the rest. The tool turns netpbm's PPM into the
// file.
struct Pic {
  const char *name;
  int w, h;
  uint32_t top, left, right;
  const char *tool;
  bool chosen;
};
// Sorted by name as the browser lists them; the 3rd, 6th and 9th are not
// chosen, so the 7th chosen is the 10th file.
const Pic kPics[] = {
    {"p0.tga", 97, 61, 0xC02020, 0x20C020, 0x2020C0, "ppmtotga -rgb -norle", true},
    {"p1.bmp", 45, 83, 0xE0E020, 0x20E0E0, 0xE020E0, "ppmtobmp", true},
    {"p2.tif", 64, 64, 0x808080, 0x808080, 0x808080, "pnmtotiff", false},
    {"p3.tif", 120, 37, 0x4060A0, 0xA06040, 0x60A040, "pnmtotiff", true},
    {"p4.tif", 33, 57, 0xF08000, 0x0080F0, 0x80F000, "convert ppm:- tif:-", true},
    {"p5.tga", 50, 50, 0x404040, 0x404040, 0x404040, "ppmtotga -rgb -norle", false},
    {"p6.bmp", 151, 49, 0x102030, 0xF0E0D0, 0x30A0F0, "ppmtobmp", true},
    {"p7.tga", 58, 77, 0x90F090, 0xF09090, 0x9090F0, "ppmtotga -rgb", true},
    {"p8.bmp", 40, 40, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, "ppmtobmp", false},
    {"p9.tif", 71, 103, 0x00A0A0, 0xA000A0, 0xA0A000, "pnmtotiff", true},
};
constexpr int kFiles = sizeof kPics / sizeof kPics[0];

std::string Rgb(uint32_t c) {
  char text[16];
  snprintf(text, sizeof text, "rgb:%02x/%02x/%02x", (c >> 16) & 255, (c >> 8) & 255, c & 255);
  return text;
}

// Every picture made on the host in one start.
bool MakePictures(const std::string &pics, const std::string &scratch) {
  std::vector<hostcmd::Job> jobs;
  for (int i = 0; i < kFiles; i++) {
    const Pic &p = kPics[i];
    const int top = p.h / 2, left = p.w / 3;
    const std::string s = hostcmd::HostPath(scratch) + "/" + std::to_string(i);
    const std::string make = "ppmmake " + Rgb(p.top) + " " + std::to_string(p.w) + " " + std::to_string(top) + " > " +
                             s + "t.ppm && ppmmake " + Rgb(p.left) + " " + std::to_string(left) + " " +
                             std::to_string(p.h - top) + " > " + s + "l.ppm && ppmmake " + Rgb(p.right) + " " +
                             std::to_string(p.w - left) + " " + std::to_string(p.h - top) + " > " + s +
                             "r.ppm && pnmcat -lr " + s + "l.ppm " + s + "r.ppm > " + s + "b.ppm && pnmcat -tb " + s +
                             "t.ppm " + s + "b.ppm | " + p.tool;
    jobs.push_back({make, ui::JoinPath(pics, p.name)});
  }
  return hostcmd::RunEach(jobs);
}

// The colour of picture p at a point given in its own pixels (fractions
// allowed): top, bottom left or bottom right.
uint32_t ColourAt(const Pic &p, double x, double y) {
  if (y < p.h / 2) return p.top;
  return x < p.w / 3 ? p.left : p.right;
}

using PixelFn = std::function<uint32_t(int x, int y)>;  // 0xRRGGBB

// The picture p in box b of a page, sampled down into a thumbnail of tw x
// th and stretched again: each pixel inside the outline (inset pixels)
// whose neighbourhood of `slack` of the picture's own pixels beside the
// thumbnail's and the page's sampling lies in one colour has that colour.
// Paper lies `out` pixels outside the outline.
void ExpectPicture(const PixelFn &at, const Box &b, const Pic &p, int tw, int th, int inset, int out,
                   const std::string &what) {
  const double mx = 2.0 * p.w / tw + 1, my = 2.0 * p.h / th + 1;
  int wrong = 0, checked = 0;
  for (int y = inset; y < b.h - inset && wrong < 4; y++)
    for (int x = inset; x < b.w - inset && wrong < 4; x++) {
      const double sx = (x + 0.5) * p.w / b.w, sy = (y + 0.5) * p.h / b.h;
      const uint32_t want = ColourAt(p, sx, sy);
      if (ColourAt(p, sx - mx, sy - my) != want || ColourAt(p, sx + mx, sy - my) != want ||
          ColourAt(p, sx - mx, sy + my) != want || ColourAt(p, sx + mx, sy + my) != want)
        continue;
      checked++;
      const uint32_t got = at(b.x + x, b.y + y);
      if (got != want) {
        ADD_FAILURE() << what << " at " << b.x + x << "," << b.y + y << ": " << std::hex << got << " for " << want;
        wrong++;
      }
    }
  EXPECT_GT(checked, b.w * b.h / 4) << what;
  const int mxp = b.x + b.w / 2, myp = b.y + b.h / 2;
  for (auto [x, y] : std::initializer_list<std::pair<int, int>>{
           {b.x - out, myp}, {b.x + b.w - 1 + out, myp}, {mxp, b.y - out}, {mxp, b.y + b.h - 1 + out}})
    EXPECT_EQ(at(x, y), 0xFFFFFFu) << what << ": paper at " << x << "," << y;
}

// Pixels of box b that are not paper.
int Ink(const PixelFn &at, const Box &b) {
  int n = 0;
  for (int y = b.y; y < b.y + b.h; y++)
    for (int x = b.x; x < b.x + b.w; x++) n += at(x, y) != 0xFFFFFF;
  return n;
}

// The chosen pictures in order, each with its thumbnail's size in a box of
// bw x bh.
struct Shown {
  const Pic *pic;
  int tw, th;
};
std::vector<Shown> Chosen(int bw, int bh) {
  std::vector<Shown> out;
  for (const Pic &p : kPics)
    if (p.chosen) {
      const thumbrule::Plan t = thumbrule::Size(p.w, p.h, bw, bh);
      out.push_back({&p, t.w, t.h});
    }
  return out;
}

// Page `page` of the 3 x 2 sheets: the chosen pictures where the rules put
// them, empty cells of paper; with captions below the pictures, a header
// and a footer.
void ExpectSheet(const PixelFn &at, const Page &pg, const sheetlayout::Grid &g, const std::vector<Shown> &chosen,
                 int page, int inset, int out, const std::string &what) {
  const int per = g.columns * g.rows;
  for (int k = 0; k < per; k++) {
    const size_t i = (size_t)(page - 1) * per + k;
    const std::string cell = what + " cell " + std::to_string(k);
    const Box c = sheetlayout::CellBox(pg, g, k);
    if (i < chosen.size()) {
      const Shown &s = chosen[i];
      ExpectPicture(at, sheetlayout::PictureBox(pg, g, k, s.tw, s.th), *s.pic, s.tw, s.th, inset, out, cell);
      // The file's name below the cell, within the spacing.
      const Box caption{c.x, c.y + c.h, c.w, sheetlayout::Nearest(g.spacing[1] * pg.dpi)};
      EXPECT_GT(Ink(at, caption), 0) << cell << ": no caption";
    } else {
      const Box whole{c.x, c.y, c.w, c.h + sheetlayout::Nearest(g.spacing[1] * pg.dpi)};
      EXPECT_EQ(Ink(at, whole), 0) << cell << " is empty";
    }
  }
  EXPECT_GT(Ink(at, sheetlayout::HeaderBand(pg, g)), 0) << what << ": no header";
  EXPECT_GT(Ink(at, sheetlayout::FooterBand(pg, g)), 0) << what << ": no footer";
}

HWND Item(HWND dlg, int id) { return ui::FindChild(dlg, {.id = id}); }
bool Checked(HWND w) { return SendMessageA(w, BM_GETCHECK, 0, 0) == BST_CHECKED; }
// A button clicked with the mouse at its middle.
bool ClickButton(HWND dlg, int id) {
  HWND b = Item(dlg, id);
  const RECT r = ui::ClientRect(b);
  return b && ui::Foreground(dlg) && ui::Click(b, r.right / 2, r.bottom / 2);
}
// The spin's field typed over.
bool TypeSpin(HWND dlg, int id, const std::string &text) {
  HWND spin = Item(dlg, id);
  HWND edit = spin ? ui::FindChild(spin, {.cls = "Edit"}) : nullptr;
  return edit && ui::TypeInto(edit, text);
}
// A row of a drop-down list chosen with the mouse.
bool ChooseRow(const Running &r, HWND combo, int row) {
  const RECT c = ui::ClientRect(combo);
  if (!ui::Foreground(combo) || !ui::Click(combo, c.right / 2, c.bottom / 2)) return false;
  HWND list = ui::WaitTop({.cls = "ComboLBox", .pid = r.app.pid, .visible = true});
  if (!list) return false;
  const int top = (int)SendMessageA(list, LB_GETTOPINDEX, 0, 0);
  const int height = (int)SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
  return row >= top && ui::Click(list, 20, (row - top) * height + height / 2) &&
         ui::WaitUntil([&] { return SendMessageA(combo, CB_GETCURSEL, 0, 0) == row; });
}

// The printer's page as the sheets lay it out: resolution, page and
// offsets of the default printer's context at quality dpi (0: as set up).
Page PrinterPage(int dpi) {
  char name[256] = "";
  DWORD size = sizeof name;
  Page pg{};
  if (!GetDefaultPrinterA(name, &size)) return pg;
  HANDLE printer = nullptr;
  std::vector<uint8_t> mode;
  if (dpi && OpenPrinterA(name, &printer, nullptr)) {
    const LONG bytes = DocumentPropertiesA(nullptr, printer, name, nullptr, nullptr, 0);
    if (bytes > 0) {
      mode.resize((size_t)bytes);
      DEVMODEA *dm = (DEVMODEA *)mode.data();
      if (DocumentPropertiesA(nullptr, printer, name, dm, nullptr, DM_OUT_BUFFER) == IDOK)
        dm->dmPrintQuality = (short)dpi, dm->dmFields |= DM_PRINTQUALITY;
      else
        mode.clear();
    }
    ClosePrinter(printer);
  }
  HDC dc = CreateDCA(nullptr, name, nullptr, mode.empty() ? nullptr : (const DEVMODEA *)mode.data());
  if (!dc) return pg;
  pg = Page{(double)GetDeviceCaps(dc, LOGPIXELSY), (double)GetDeviceCaps(dc, PHYSICALWIDTH),
            (double)GetDeviceCaps(dc, PHYSICALHEIGHT), (double)GetDeviceCaps(dc, PHYSICALOFFSETX),
            (double)GetDeviceCaps(dc, PHYSICALOFFSETY)};
  DeleteDC(dc);
  return pg;
}

// A Windows metafile (no placeable header) played over a white bitmap of
// the page: its pixels, top row first.
struct Played {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t At(int x, int y) const {
    return x < 0 || y < 0 || x >= w || y >= h ? 0xFFFFFFu : px[(size_t)y * w + x] & 0xFFFFFF;
  }
};
Played PlayWindowsMetafile(const std::string &bytes, const Page &pg) {
  Played out;
  METAFILEPICT mfp{MM_ANISOTROPIC, sheetlayout::Nearest(pg.pageW / pg.dpi * 2540),
                   sheetlayout::Nearest(pg.pageH / pg.dpi * 2540), nullptr};
  HENHMETAFILE emf = SetWinMetaFileBits((UINT)bytes.size(), (const BYTE *)bytes.data(), nullptr, &mfp);
  if (!emf) return out;
  out.w = sheetlayout::Nearest(pg.pageW), out.h = sheetlayout::Nearest(pg.pageH);
  BITMAPINFOHEADER bi{};
  bi.biSize = sizeof bi, bi.biWidth = out.w, bi.biHeight = -out.h, bi.biPlanes = 1, bi.biBitCount = 32;
  uint32_t *bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, (BITMAPINFO *)&bi, DIB_RGB_COLORS, (void **)&bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  if (bitmap && dc) {
    HGDIOBJ keep = SelectObject(dc, bitmap);
    for (int i = 0; i < out.w * out.h; i++) bits[i] = 0xFFFFFF;
    const RECT all{0, 0, out.w, out.h};
    if (PlayEnhMetaFile(dc, emf, &all)) {
      GdiFlush();
      out.px.assign(bits, bits + (size_t)out.w * out.h);
    }
    SelectObject(dc, keep);
  }
  if (dc) DeleteDC(dc);
  if (bitmap) DeleteObject(bitmap);
  DeleteEnhMetaFile(emf);
  if (out.px.empty()) out.w = out.h = 0;
  return out;
}

}  // namespace

TEST(BrowserSheets, SevenChosenPicturesPrintedAndSavedAsMetafiles) {
  const std::string dir = program::FirstStartFolder("bs_sheets");
  ASSERT_FALSE(dir.empty());
  const std::string pics = ui::JoinPath(dir, "pics"), scratch = ui::JoinPath(dir, "scratch");
  CreateDirectoryA(pics.c_str(), nullptr);
  CreateDirectoryA(scratch.c_str(), nullptr);
  ASSERT_TRUE(MakePictures(pics, scratch));
  ASSERT_TRUE(program::SetIniValue(dir, "ImageFilePath", ui::WinPath(pics)));
  const std::string job = ui::JoinPath(dir, "job.ps");
  ASSERT_TRUE(testprinter::Install(job));

  Running r = program::StartIn(dir);
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(ui::Foreground(r.frame));
  ASSERT_TRUE(ui::ChooseMenuByKeys(r.frame, 'F', 'H'));
  HWND browser = ui::WaitTop({.title = "Thumbnails Browser", .pid = r.app.pid, .visible = true}, ui::kStartWait);
  ASSERT_TRUE(browser);
  // The page is made once the selection boxes of its files are enabled.
  auto select = [&](int k) { return Item(browser, IDC_TN_SELECT0 + k); };
  ASSERT_TRUE(ui::WaitUntil(
      [&] {
        for (int k = 0; k < 20; k++)
          if (ui::IsEnabled(select(k)) != (k < kFiles)) return false;
        return true;
      },
      ui::kStartWait));
  const RECT slot = ui::ClientRect(Item(browser, IDC_TN_BOX0));
  // Every file starts chosen: Ctrl+click clears them all, then a click on
  // each box chooses its file.
  ASSERT_TRUE(ui::Foreground(browser));
  ASSERT_TRUE(ui::ClickWith(select(0), 5, 5, ui::kCtrl));
  ASSERT_TRUE(ui::WaitUntil([&] {
    for (int k = 0; k < kFiles; k++)
      if (Checked(select(k))) return false;
    return true;
  }));
  for (int k = 0; k < kFiles; k++) {
    if (!kPics[k].chosen) continue;
    ASSERT_TRUE(ui::Click(select(k), 5, 5));
    ASSERT_TRUE(ui::WaitUntil([&] { return Checked(select(k)); })) << kPics[k].name;
  }
  ASSERT_TRUE(ClickButton(browser, IDC_TN_PRINT));
  HWND dlg = ui::WaitTop({.title = "Thumbnails Print Options", .pid = r.app.pid, .visible = true}, ui::kStartWait);
  ASSERT_TRUE(dlg);
  // The first start's 4 x 5 hold the seven on one page; 3 x 2 make two.
  EXPECT_EQ(ui::Text(Item(dlg, IDC_TPRINT_PAGEOF)), "of 1");
  ASSERT_TRUE(TypeSpin(dlg, IDC_TPRINT_COLUMNS, "3"));
  ASSERT_TRUE(TypeSpin(dlg, IDC_TPRINT_ROWS, "2"));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(Item(dlg, IDC_TPRINT_PAGEOF)) == "of 2"; }))
      << ui::Text(Item(dlg, IDC_TPRINT_PAGEOF));
  ui::Screenshot(dlg, "browsersheets_options.bmp");

  // To the printer, as the dialog offers at a first start.
  EXPECT_EQ(ui::Text(Item(dlg, IDC_TPRINT_DEVICE)), "Printer");
  ASSERT_TRUE(ClickButton(dlg, IDC_TPRINT_PRINT));
  HWND print = ui::WaitTop({.title = "Print", .pid = r.app.pid, .visible = true}, ui::kStartWait);
  ASSERT_TRUE(print);
  ASSERT_TRUE(ui::PressButton(print, IDOK));
  ASSERT_TRUE(
      ui::WaitUntil([&] { return libfiles::ReadAll(job).find("%%EOF") != std::string::npos; }, 2 * ui::kStartWait));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::IsEnabled(dlg); }, ui::kStartWait));

  // To Windows metafiles named as a user types a name: bare, in the folder
  // of the pictures, which is the current one.
  ASSERT_TRUE(ChooseRow(r, Item(dlg, IDC_TPRINT_DEVICE), 1));
  ASSERT_TRUE(ClickButton(dlg, IDC_TPRINT_PRINT));
  HWND range = ui::WaitTop({.title = "Metafile Options", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(range);
  ASSERT_TRUE(ClickButton(range, IDC_TRANGE_ALL));
  ASSERT_TRUE(ui::WaitUntil([&] { return Checked(Item(range, IDC_TRANGE_ALL)); }));
  ASSERT_TRUE(ClickButton(range, IDC_TRANGE_150));
  ASSERT_TRUE(ui::WaitUntil([&] { return Checked(Item(range, IDC_TRANGE_150)); }));
  ASSERT_TRUE(ClickButton(range, IDOK));
  ASSERT_TRUE(ui::WaitGone(range));
  HWND name = ui::WaitTop({.title = "Metafile Name", .pid = r.app.pid, .visible = true}, ui::kStartWait);
  ASSERT_TRUE(name);
  HWND field = nullptr;
  for (HWND w : ui::ChildWindows(name, {.cls = "Edit"}))
    if (ui::IsShown(w)) {
      field = w;
      break;
    }
  ASSERT_TRUE(field);
  ASSERT_TRUE(ui::TypeInto(field, "sheet.wmf"));
  ASSERT_TRUE(ui::SendKey(VK_RETURN));
  const std::string sheet1 = ui::JoinPath(pics, "sheet(1).wmf"), sheet2 = ui::JoinPath(pics, "sheet(2).wmf");
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::FileExists(sheet2) && ui::IsEnabled(dlg); }, ui::kStartWait));
  ASSERT_TRUE(ClickButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  ASSERT_TRUE(ui::PressButton(browser, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(browser));
  program::Exit(r);
  EXPECT_FALSE(ui::FileExists(ui::JoinPath(pics, "sheet.wmf")));

  // The first start's layout with 3 x 2: half-inch margins, a quarter inch
  // between cells, file names below them (so a spacing below the last row
  // too), each picture outlined.
  const sheetlayout::Grid grid{3, 2, {0.5, 0.5, 0.5, 0.5}, {0.25, 0.25}, true};
  const std::vector<Shown> chosen = Chosen(slot.right, slot.bottom);
  ASSERT_EQ(chosen.size(), 7u);

  // Ghostscript's render of the job at 300 dpi: the printer's A4 of 2479 x
  // 3508 device pixels, device pixel (x, y) at the paper's (x + 75, y + 75).
  const std::vector<libfiles::Rgb> pages = testprinter::RenderJob(job, dir);
  ASSERT_EQ(pages.size(), 2u);
  const Page printed{300, 2479, 3508, 75, 75};
  for (int page : {1, 2}) {
    const libfiles::Rgb &rendered = pages[(size_t)page - 1];
    ASSERT_GT(rendered.w, 0) << page;
    const PixelFn at = [&](int x, int y) { return testprinter::DevicePixel(rendered, x, y); };
    // The outline's pen may fall either side of the picture's edge.
    ExpectSheet(at, printed, grid, chosen, page, 3, 4, "printed page " + std::to_string(page));
  }

  // The metafiles, drawn on the page of the printer at the resolution asked
  // (which wine's driver takes as it likes): played by the system into a
  // page of its pixels.
  Page exported = PrinterPage(150);
  testprinter::Remove();
  ASSERT_GT(exported.dpi, 0);
  // The metafile's frame is the whole sheet: the page starts at its corner,
  // not at the printer's printable area.
  exported.offX = exported.offY = 0;
  int page = 0;
  for (const std::string &path : {sheet1, sheet2}) {
    page++;
    const std::string bytes = libfiles::ReadAll(path);
    ASSERT_GT(bytes.size(), 18u) << path;
    // A disk metafile's header: type 1 or 2, 9 words.
    EXPECT_TRUE(bytes[0] == 1 || bytes[0] == 2) << path;
    EXPECT_EQ(bytes[2], 9) << path;
    const Played played = PlayWindowsMetafile(bytes, exported);
    ASSERT_GT(played.w, 0) << path;
    // Played back through the metafile's own units, places come out a few
    // pixels in a thousand off.
    const int inset = sheetlayout::Nearest(exported.dpi / 40), out = sheetlayout::Nearest(exported.dpi / 30);
    ExpectSheet([&](int x, int y) { return played.At(x, y); }, exported, grid, chosen, page, inset, out, path);
  }
}
