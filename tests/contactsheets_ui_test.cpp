// Contact sheets: a listing of pictures with thumbnails (some not selected)
// laid out into pages, drawn into the preview, into enhanced, placeable and
// Windows metafiles through the options dialog and the file dialog as a user
// answers them, onto the clipboard and onto a printer of our own whose job
// ghostscript renders. Each page is compared with the layout rules worked in
// plain code here: every picture's rectangle holds its colours, upright, and
// paper around it.
#include "queue/sheets/thumbprint.h"
#include "core/app/app.h"
#include "core/runtime/runtime.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"
#include "tests/support/filedialogs.h"
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/sheetlayout.h"
#include "tests/support/testprinter.h"
#include "tests/support/testthread.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// A picture: its thumbnail's size, its top and bottom halves' colours
// (0xRRGGBB), selected or not.
struct Pic {
  int w, h;
  uint32_t top, bottom;
  bool selected;
};

// Nine files, the 3rd and 6th not selected: 7 selected.
const std::vector<Pic> kPics = {
    {40, 20, 0xFF0000, 0x00FF00, true}, {20, 40, 0x0000FF, 0xFFFF00, true}, {30, 30, 0x123456, 0x123456, false},
    {30, 30, 0xFF00FF, 0x00FFFF, true}, {64, 16, 0x800000, 0x008000, true}, {9, 9, 0x654321, 0x654321, false},
    {12, 36, 0x000080, 0x808000, true}, {25, 25, 0x400040, 0xC0C000, true}, {50, 40, 0x204080, 0xE06020, true},
};

struct Listing {
  std::vector<std::vector<uint32_t>> pixels;
  std::vector<std::string> names;
  std::vector<ThumbnailEntry> entries;
  ThumbnailCatalog catalog{};
  // The files' names: given, else pic0.tga, pic1.tga, ...
  explicit Listing(const std::vector<Pic> &pics, const std::vector<std::string> &fileNames = {}) : names(fileNames) {
    pixels.resize(pics.size());
    entries.resize(pics.size());
    for (size_t i = names.size(); i < pics.size(); i++) names.push_back("pic" + std::to_string(i) + ".tga");
    for (size_t i = 0; i < pics.size(); i++) {
      const Pic &p = pics[i];
      // Row 0 is the picture's bottom row.
      for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++) pixels[i].push_back(y < p.h / 2 ? p.bottom : p.top);
      ThumbnailEntry &e = entries[i];
      e.name = &names[i][0];
      e.thumb.width = p.w, e.thumb.height = p.h, e.thumb.bitsPerPixel = 32;
      e.thumb.pixels = pixels[i].data();
      e.listIndex = (int32_t)i;
      e.flags = p.selected ? (uint32_t)ThumbnailEntrySelected : 0u;
    }
    catalog.entries = catalog.view = entries.data();
    catalog.entryCount = catalog.viewCount = (int32_t)entries.size();
    catalog.file = INVALID_HANDLE_VALUE;
  }
};

// The selected pictures in order.
std::vector<Pic> Selected(const std::vector<Pic> &pics) {
  std::vector<Pic> out;
  for (const Pic &p : pics)
    if (p.selected) out.push_back(p);
  return out;
}

ThumbPrintOptions Options(int columns, int rows) {
  ThumbPrintOptions o = *CurrentThumbPrintOptions();
  o.columns = columns, o.rows = rows;
  o.margins[0] = o.margins[1] = o.margins[2] = o.margins[3] = 0.5;
  o.spacing[0] = o.spacing[1] = 0.25;
  o.captionFlags = 0;
  o.flags = 0;
  o.paperW = 8.5, o.paperH = 11;
  o.header[0] = o.footer[0] = 0;
  o.currentPage = 1, o.lastPage = 0;
  return o;
}

// The rules in plain code (tests/support/sheetlayout.h) on the options' grid.
using sheetlayout::Box;
using sheetlayout::Nearest;
using sheetlayout::Page;
Box PictureBox(const Page &pg, const ThumbPrintOptions &o, int index, int picW, int picH) {
  const sheetlayout::Grid g{o.columns,
                            o.rows,
                            {o.margins[0], o.margins[1], o.margins[2], o.margins[3]},
                            {o.spacing[0], o.spacing[1]},
                            o.captionFlags != 0};
  return sheetlayout::PictureBox(pg, g, index, picW, picH);
}

using PixelFn = std::function<uint32_t(int x, int y)>;  // 0xRRGGBB

// The picture's rows above and below the line between its halves hold their
// colours (inside a ring of inset pixels); the paper is white beside each
// edge. Of an odd height the top half has the middle row.
void ExpectPicture(const PixelFn &at, const Box &b, const Pic &p, const std::string &what, int inset = 0) {
  int wrong = 0;
  const int line = (int)((double)b.h * (p.h - p.h / 2) / p.h);
  for (int y = inset; y < b.h - inset && wrong < 4; y++) {
    const bool top = y<line - 1, bottom = y> line + 1;
    if (!top && !bottom) continue;
    for (int x = inset; x < b.w - inset && wrong < 4; x++) {
      const uint32_t want = top ? p.top : p.bottom, got = at(b.x + x, b.y + y);
      if (got != want) {
        ADD_FAILURE() << what << " at " << b.x + x << "," << b.y + y << ": " << std::hex << got << " for " << want;
        wrong++;
      }
    }
  }
  const int mx = b.x + b.w / 2, my = b.y + b.h / 2;
  for (auto [x, y] :
       std::initializer_list<std::pair<int, int>>{{b.x - 1, my}, {b.x + b.w, my}, {mx, b.y - 1}, {mx, b.y + b.h}})
    EXPECT_EQ(at(x, y), 0xFFFFFFu) << what << ": paper at " << x << "," << y;
}

// Every cell of the page: the selected pictures of page `page` where the
// rules put them, white where no picture is.
void ExpectPage(const PixelFn &at, const Page &pg, const ThumbPrintOptions &o, int page, const std::string &what) {
  const std::vector<Pic> sel = Selected(kPics);
  const int per = o.columns * o.rows;
  for (int k = 0; k < per; k++) {
    const size_t i = (size_t)(page - 1) * per + k;
    if (i < sel.size()) {
      ExpectPicture(at, PictureBox(pg, o, k, sel[i].w, sel[i].h), sel[i], what + " cell " + std::to_string(k));
    } else {
      // An empty cell is paper: its middle.
      const Box b = PictureBox(pg, o, k, 1, 1);
      EXPECT_EQ(at(b.x + b.w / 2, b.y + b.h / 2), 0xFFFFFFu) << what << " empty cell " << k;
    }
  }
}

// A white bitmap of w x h, top row first.
struct Surface {
  int w, h;
  uint32_t *bits = nullptr;
  GdiObject<HBITMAP> bitmap;
  MemoryDC dc{nullptr};
  Surface(int width, int height) : w(width), h(height) {
    BITMAPINFOHEADER bi{};
    bi.biSize = sizeof bi, bi.biWidth = width, bi.biHeight = -height, bi.biPlanes = 1, bi.biBitCount = 32;
    bitmap.reset(CreateDIBSection(nullptr, (BITMAPINFO *)&bi, DIB_RGB_COLORS, (void **)&bits, nullptr, 0));
    SelectObject(dc, bitmap.get());
    for (int i = 0; i < w * h; i++) bits[i] = 0xFFFFFF;
  }
  PixelFn Pixels() const {
    return [this](int x, int y) {
      return x < 0 || y < 0 || x >= w || y >= h ? 0xFFFFFFu : bits[(size_t)y * w + x] & 0xFFFFFF;
    };
  }
};

void LoadControls() {
  static HMODULE zaraz = LoadLibraryA(ui::JoinPath(ui::BinDir(), "ZARAZ.DLL").c_str());
  ASSERT_TRUE(zaraz);
  if (!g_instance) g_instance = GetModuleHandleA(nullptr);
}

std::vector<std::string> g_boxes;
int Sink(const char *caption, UINT, const char *text) {
  g_boxes.push_back(std::string(caption ? caption : "") + "|" + (text ? text : ""));
  return IDOK;
}

TEST(ContactSheets, PreviewPagesOfTheSelectedFiles) {
  Listing l(kPics);
  // The box holds 8.5 x 11 in at 20 pixels an inch exactly.
  const RECT box{0, 0, 170, 220};
  const Page pg{20, 170, 220, 0, 0};
  ThumbPrintOptions o = Options(3, 2);
  for (int page : {1, 2}) {
    Surface s(170, 220);
    o.currentPage = page;
    ASSERT_EQ(DrawThumbnailPage(&o, &l.catalog, s.dc, &box, 0), 0);
    GdiFlush();
    ExpectPage(s.Pixels(), pg, o, page, "page " + std::to_string(page));
  }
  // With captions a spacing lies below the last row too: the cells are
  // shorter; the file names go below them.
  o.captionFlags = THUMBCAPTION_NAME;
  o.spacing[1] = 1.0;
  o.fontSize = 360;  // 10 pixels at 20 an inch
  o.currentPage = 1;
  Surface s(170, 220);
  ASSERT_EQ(DrawThumbnailPage(&o, &l.catalog, s.dc, &box, 0), 0);
  GdiFlush();
  ExpectPage(s.Pixels(), pg, o, 1, "captions");
  const Box b = PictureBox(pg, o, 3, 1, 1);  // the second row's first cell
  int ink = 0;
  for (int y = b.y + b.h + 1; y < b.y + b.h + 21; y++)
    for (int x = b.x; x < b.x + b.w; x++) ink += s.Pixels()(x, y) != 0xFFFFFF;
  EXPECT_GT(ink, 0) << "no caption below the cell";
  // Header and footer on page 2, with the 7th file alone.
  o = Options(3, 2);
  strcpy(o.header, "@PATH");
  strcpy(o.footer, "Page @PAGE of @PAGES");
  o.fontSize = 240;
  o.currentPage = 2;
  Surface p2(170, 220);
  ASSERT_EQ(DrawThumbnailPage(&o, &l.catalog, p2.dc, &box, 0), 0);
  GdiFlush();
  ExpectPage(p2.Pixels(), pg, o, 2, "page 2 with header");
  int header = 0, footer = 0;
  for (int x = 10; x < 160; x++)
    for (int y = 0; y < 10; y++) header += p2.Pixels()(x, y) != 0xFFFFFF, footer += p2.Pixels()(x, 210 + y) != 0xFFFFFF;
  EXPECT_GT(header, 0);
  EXPECT_GT(footer, 0);
}

TEST(ContactSheets, CellsOfNoPixelDrawNothing) {
  Listing l(kPics);
  const RECT box{0, 0, 170, 220};
  ThumbPrintOptions o = Options(3, 2);
  o.margins[0] = o.margins[1] = 4.25;  // no width left
  Surface s(170, 220);
  EXPECT_EQ(DrawThumbnailPage(&o, &l.catalog, s.dc, &box, 0), 1);
  GdiFlush();
  for (int i = 0; i < s.w * s.h; i++) ASSERT_EQ(s.bits[i] & 0xFFFFFF, 0xFFFFFFu) << i;
}

// ---- Through the options dialog, run on a thread of its own as the
// browser runs it on the frame's

HWND OwnDialog(const char *title) {
  return ui::WaitTop({.title = title, .pid = GetCurrentProcessId(), .visible = true}, ui::kStartWait);
}

bool ChooseDevice(HWND dlg, int row) {
  HWND combo = GetDlgItem(dlg, IDC_TPRINT_DEVICE);
  if (!combo || SendMessageA(combo, CB_SETCURSEL, row, 0) != row) return false;
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_TPRINT_DEVICE, CBN_SELCHANGE), (LPARAM)combo);
  return true;
}

// Print... with device row, its range dialog answered with All (or the
// clipboard's page) and the resolution button.
bool PrintThroughRange(HWND dlg, int device, const char *rangeTitle, int dpiButton) {
  if (!ChooseDevice(dlg, device) || !ui::PressButton(dlg, IDC_TPRINT_PRINT)) return false;
  HWND range = OwnDialog(rangeTitle);
  if (!range) return false;
  if (device == 1) ui::PressButton(range, IDC_TRANGE_ALL);
  return ui::PressButton(range, dpiButton) && ui::PressButton(range, IDOK) && ui::WaitGone(range);
}

struct DialogRun {
  Listing listing{kPics};
  ThumbPrintOptions options;
  int result = 0;
  std::atomic<DWORD> threadId{0};
  std::atomic<bool> ended{false};
  TestThread thread;
  HWND dlg = nullptr;
  DialogRun(const ThumbPrintOptions &o, const std::vector<Pic> &pics = kPics,
            const std::vector<std::string> &names = {})
      : listing(pics, names), options(o) {
    thread = TestThread([this] {
      threadId = GetCurrentThreadId();
      result = ThumbnailsPrintDialog(nullptr, &options, &listing.catalog);
      ended = true;
    });
    dlg = OwnDialog("Thumbnails Print Options");
  }
  int Close(int button) {
    if (dlg) ui::PressButton(dlg, button);
    Finish();
    return result;
  }
  // A case stopped by a failed assertion leaves the dialog up, or a box it
  // opened: every window of its thread is cancelled until the thread ends,
  // so that the case fails instead of waiting for ever.
  void Finish() {
    ui::WaitUntil(
        [&] {
          if (ended) return true;
          for (HWND w : ui::TopWindows({.pid = GetCurrentProcessId(), .visible = true}))
            if (GetWindowThreadProcessId(w, nullptr) == threadId) PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
          return ended.load();
        },
        ui::kWait, 1000);
    thread.join();
  }
  ~DialogRun() { Finish(); }
};

// Print... to metafiles at the resolution button, named path in the file
// dialog's type row; true once the last file shows and the dialog is back.
bool SaveMetafiles(const DialogRun &run, int dpiButton, const std::string &path, int type, const std::string &last) {
  return PrintThroughRange(run.dlg, 1, "Metafile Options", dpiButton) &&
         filedialogs::AnswerFileDialog(GetCurrentProcessId(), "Metafile Name", path, type) &&
         ui::WaitUntil([&] { return ui::FileExists(last) && IsWindowEnabled(run.dlg); }, ui::kStartWait);
}

TEST(ContactSheets, DialogPreviewShowsThePagesCells) {
  LoadControls();
  DialogRun run(Options(3, 2));
  ASSERT_TRUE(run.dlg);
  ui::Settle(run.dlg);
  ui::SaveBmp(ui::SettledCapture(run.dlg), "contactsheets.bmp");
  EXPECT_EQ(ui::Text(GetDlgItem(run.dlg, IDC_TPRINT_PAGEOF)), "of 2");
  EXPECT_EQ(ui::Text(GetDlgItem(run.dlg, IDC_TPRINT_PAPER)), "Paper size: 8.50 x 11.00 inches");
  HWND box = GetDlgItem(run.dlg, IDC_TPRINT_PREVIEW);
  RECT client = ui::ClientRect(box), drawn{};
  ASSERT_TRUE(SendMessageA(box, PBM_GETPICTURERECT, 0, (LPARAM)&drawn));
  // The page in the box: as high as the box, centred.
  const double dpi = client.bottom / 11.0, pageW = client.bottom * 8.5 / 11;
  const double centre = (client.right - pageW) / 2;
  const Page pg{dpi, pageW, (double)client.bottom, -(centre > 0 ? centre : 0), 0};
  ui::Picture shot = ui::SettledCapture(box);
  const PixelFn at = [&](int x, int y) {
    const COLORREF c = shot.At(x + drawn.left, y + drawn.top);
    return (uint32_t)(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
  };
  ExpectPage(at, pg, run.options, 1, "dialog page 1");
  // Page 2 by the spin's up arrow.
  HWND spin = GetDlgItem(run.dlg, IDC_TPRINT_PAGE);
  const RECT sr = ui::ClientRect(spin);
  ASSERT_TRUE(ui::Click(spin, sr.right - 4, 3));
  ui::Picture before = shot;
  ASSERT_TRUE(ui::WaitUntil([&] {
    shot = ui::Capture(box, true);
    return shot.bgr != before.bgr;
  }));
  shot = ui::SettledCapture(box);
  ThumbPrintOptions second = run.options;
  second.currentPage = 2;
  ExpectPage(at, pg, second, 2, "dialog page 2");
  EXPECT_EQ(run.Close(IDCANCEL), 2);
}

TEST(ContactSheets, NoRoomIsSaidBeforeAnythingGoesOut) {
  LoadControls();
  ThumbPrintOptions o = Options(3, 2);
  o.spacing[0] = 4;  // two gaps of 4 in leave less than nothing of 7.5 in
  g_boxes.clear();
  SetMessageSink(Sink);
  DialogRun run(o);
  ASSERT_TRUE(run.dlg);
  ASSERT_TRUE(PrintThroughRange(run.dlg, 1, "Metafile Options", IDC_TRANGE_150));
  ASSERT_TRUE(ui::WaitUntil([] { return !g_boxes.empty(); }));
  EXPECT_FALSE(ui::FindTop({.title = "Metafile Name", .pid = GetCurrentProcessId(), .visible = true}));
  EXPECT_EQ(run.Close(IDCANCEL), 2);
  SetMessageSink(nullptr);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Printing Error|The Margins, Spacing, Columns or Rows Leave No Room For The Pictures.");
}

std::string Folder(const std::string &name) {
  const std::string dir = ui::JoinPath(ui::TestsDir(), name);
  ui::RemoveTree(dir);
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

// An enhanced metafile played at 1:1 into a page of its frame at dpi.
void ExpectMetafilePage(HENHMETAFILE emf, const ThumbPrintOptions &o, int page, double dpi, const std::string &what) {
  ASSERT_TRUE(emf) << what;
  ENHMETAHEADER h{};
  GetEnhMetaFileHeader(emf, sizeof h, &h);
  EXPECT_EQ(h.rclFrame.left, 0);
  EXPECT_EQ(h.rclFrame.top, 0);
  EXPECT_EQ(h.rclFrame.right, 21590) << what;
  EXPECT_EQ(h.rclFrame.bottom, 27940) << what;
  const int w = Nearest(8.5 * dpi), hh = Nearest(11 * dpi);
  Surface s(w, hh);
  const RECT all{0, 0, w, hh};
  ASSERT_TRUE(PlayEnhMetaFile(s.dc, emf, &all));
  GdiFlush();
  ExpectPage(s.Pixels(), Page{dpi, 8.5 * dpi, 11 * dpi, 0, 0}, o, page, what);
}

TEST(ContactSheets, EnhancedMetafilesOneAPage) {
  LoadControls();
  const std::string dir = Folder("sheets_emf");
  DialogRun run(Options(3, 2));
  ASSERT_TRUE(run.dlg);
  const std::string one = ui::JoinPath(dir, "sheet(1).emf"), two = ui::JoinPath(dir, "sheet(2).emf");
  ASSERT_TRUE(SaveMetafiles(run, IDC_TRANGE_150, ui::JoinPath(dir, "sheet.emf"), 2, two));
  EXPECT_EQ(run.Close(IDOK), 1);
  EXPECT_EQ(run.options.dpi, 150);
  const ThumbPrintOptions &o = run.options;
  HENHMETAFILE emf = GetEnhMetaFileA(one.c_str());
  ExpectMetafilePage(emf, o, 1, 150, "sheet(1).emf");
  DeleteEnhMetaFile(emf);
  emf = GetEnhMetaFileA(two.c_str());
  ExpectMetafilePage(emf, o, 2, 150, "sheet(2).emf");
  DeleteEnhMetaFile(emf);
  EXPECT_FALSE(ui::FileExists(ui::JoinPath(dir, "sheet.emf")));
}

TEST(ContactSheets, TwelvePlaceableMetafiles) {
  LoadControls();
  const std::string dir = Folder("sheets_wmf");
  std::vector<Pic> twelve;
  for (int i = 0; i < 12; i++) twelve.push_back({8 + i, 8, 0x100000u * (i + 1), 0x000010u * (i + 1), true});
  DialogRun run(Options(1, 1), twelve);
  ASSERT_TRUE(run.dlg);
  EXPECT_EQ(ui::Text(GetDlgItem(run.dlg, IDC_TPRINT_PAGEOF)), "of 12");
  ASSERT_TRUE(SaveMetafiles(run, IDC_TRANGE_75, ui::JoinPath(dir, "sheet.wmf"), 1, ui::JoinPath(dir, "sheet(12).wmf")));
  EXPECT_EQ(run.Close(IDOK), 1);
  for (int page = 1; page <= 12; page++) {
    char name[32];
    snprintf(name, sizeof name, "sheet(%02d).wmf", page);
    const std::string bytes = libfiles::ReadAll(ui::JoinPath(dir, name));
    ASSERT_GT(bytes.size(), 22u + 18u) << name;
    auto word = [&](int at) { return (unsigned)(uint8_t)bytes[at] | (unsigned)(uint8_t)bytes[at + 1] << 8; };
    // The key, no handle, 0, 0, 8500, 11000 thousandths, 1000 an inch, the
    // XOR of the ten words before the checksum.
    EXPECT_EQ(word(0) | word(2) << 16, 0x9AC6CDD7u) << name;
    const unsigned want[] = {0, 0, 0, 8500, 11000, 1000, 0, 0};
    for (int i = 0; i < 8; i++) EXPECT_EQ(word(4 + 2 * i), want[i]) << name << " word " << i;
    unsigned sum = 0;
    for (int at = 0; at < 20; at += 2) sum ^= word(at);
    EXPECT_EQ(word(20), sum) << name;
    // A Windows metafile follows: a disk or memory metafile header.
    EXPECT_TRUE(word(22) == 1 || word(22) == 2) << name;
    EXPECT_EQ(word(24), 9u) << name;
  }
  EXPECT_FALSE(ui::FileExists(ui::JoinPath(dir, "sheet.wmf")));
  // The same twelve on one page of 4 x 3: the name as given.
  const std::string one = Folder("sheets_wmf1");
  DialogRun single(Options(4, 3), twelve);
  ASSERT_TRUE(single.dlg);
  const std::string sheet = ui::JoinPath(one, "sheet.wmf");
  ASSERT_TRUE(SaveMetafiles(single, IDC_TRANGE_75, sheet, 1, sheet));
  EXPECT_EQ(single.Close(IDOK), 1);
  EXPECT_EQ(libfiles::ReadAll(sheet).substr(0, 4), std::string("\xD7\xCD\xC6\x9A"));
  EXPECT_FALSE(ui::FileExists(ui::JoinPath(one, "sheet(1).wmf")));
}

TEST(ContactSheets, ThePageOnTheClipboard) {
  LoadControls();
  ThumbPrintOptions o = Options(3, 2);
  DialogRun run(o);
  ASSERT_TRUE(run.dlg);
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
  ASSERT_TRUE(PrintThroughRange(run.dlg, 2, "Clipboard Options", IDC_TRANGE_150));
  ASSERT_TRUE(ui::WaitUntil([] { return IsClipboardFormatAvailable(CF_ENHMETAFILE) != 0; }, ui::kStartWait));
  EXPECT_EQ(run.Close(IDCANCEL), 2);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HENHMETAFILE emf = CopyEnhMetaFileA((HENHMETAFILE)GetClipboardData(CF_ENHMETAFILE), nullptr);
  CloseClipboard();
  ExpectMetafilePage(emf, o, 1, 150, "clipboard");
  DeleteEnhMetaFile(emf);
}

// The strings an enhanced metafile's text records draw, in order (empty
// ones left out), read from its records by their layout: type, size, bounds,
// graphics mode, two scales, then the text's reference point, count and
// offset from the record's start.
std::vector<std::string> MetafileTexts(HENHMETAFILE emf) {
  std::vector<uint8_t> bits(GetEnhMetaFileBits(emf, 0, nullptr));
  GetEnhMetaFileBits(emf, (UINT)bits.size(), bits.data());
  auto u32 = [&](size_t at) { return at + 4 <= bits.size() ? *(const uint32_t *)&bits[at] : 0u; };
  std::vector<std::string> out;
  for (size_t at = 0; at + 8 <= bits.size();) {
    const uint32_t type = u32(at), size = u32(at + 4);
    if (size < 8 || at + size > bits.size()) break;
    if ((type == EMR_EXTTEXTOUTA || type == EMR_EXTTEXTOUTW) && size >= 76) {
      const uint32_t count = u32(at + 44), offset = u32(at + 48), unit = type == EMR_EXTTEXTOUTW ? 2 : 1;
      std::string text;
      for (uint32_t i = 0; i < count && offset + (i + 1) * unit <= size; i++)
        text += (char)bits[at + offset + i * unit];
      if (!text.empty()) out.push_back(text);
    }
    at += size;
  }
  return out;
}

// A file's last write as the file layer words it: month/day/year (h:m:s),
// local time.
std::string FileDate(const std::string &path) {
  WIN32_FILE_ATTRIBUTE_DATA a{};
  FILETIME local{};
  SYSTEMTIME t{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a) ||
      !FileTimeToLocalFileTime(&a.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &t))
    return "?";
  char text[64];
  snprintf(text, sizeof text, "%d/%d/%d (%d:%d:%d)", t.wMonth, t.wDay, t.wYear, t.wHour, t.wMinute, t.wSecond);
  return text;
}

// A Targa file with a version 2 extension area: author, one comment line,
// job name, software (which no caption shows).
std::string TargaWithInfo(const libfiles::Rgb &p) {
  std::string tga = libfiles::RgbTarga(p);
  const size_t area = tga.size();
  std::string ext(495, '\0');
  ext[0] = (char)(495 & 255), ext[1] = (char)(495 >> 8);
  auto put = [&](size_t at, const char *text) { memcpy(&ext[at], text, strlen(text)); };
  put(2, "Ann Author");
  put(43, "First comment");
  put(379, "Job One");
  put(426, "Some Software");
  tga += ext;
  for (int i = 0; i < 4; i++) tga += (char)(area >> (8 * i) & 255);
  tga += std::string(4, '\0') + "TRUEVISION-XFILE." + '\0';
  return tga;
}

// A 24-bit bottom-up BMP file of the picture.
std::string RgbBmp(const libfiles::Rgb &p) {
  const uint32_t stride = (uint32_t)(p.w * 3 + 3) & ~3u, size = 54 + stride * p.h;
  std::string bmp(54, '\0');
  auto put = [&](size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) bmp[at + i] = (char)(v >> (8 * i) & 255);
  };
  bmp[0] = 'B', bmp[1] = 'M';
  put(2, size, 4), put(10, 54, 4), put(14, 40, 4), put(18, (uint32_t)p.w, 4), put(22, (uint32_t)p.h, 4);
  put(26, 1, 2), put(28, 24, 2), put(34, stride * p.h, 4);
  for (int y = p.h - 1; y >= 0; y--) {
    std::string row(stride, '\0');
    for (int x = 0; x < p.w; x++)
      for (int b = 0; b < 3; b++) row[(size_t)x * 3 + b] = (char)p.at(x, y, 2 - b);
    bmp += row;
  }
  return bmp;
}

libfiles::Rgb Halves(int w, int h, uint32_t top, uint32_t bottom) {
  libfiles::Rgb p;
  p.w = w, p.h = h;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int b = 0; b < 3; b++) p.rgb += (char)((y < h / 2 ? top : bottom) >> (16 - 8 * b) & 255);
  return p;
}

TEST(ContactSheets, CaptionsBordersAndBlackAsClearInOneMetafile) {
  LoadControls();
  const std::string dir = Folder("sheets_captions");
  // The pictures' files, in the folder the sheets are of (the current one).
  const std::vector<Pic> pics = {{6, 4, 0x000000, 0xFF0000, true}, {4, 4, 0x00FF00, 0x0000FF, true}};
  const std::vector<std::string> names = {"a.tga", "b.bmp"};
  const std::string files[] = {TargaWithInfo(Halves(6, 4, 0x000000, 0xFF0000)),
                               RgbBmp(Halves(4, 4, 0x00FF00, 0x0000FF))};
  for (int i = 0; i < 2; i++) ASSERT_TRUE(libfiles::WriteAll(ui::JoinPath(dir, names[i]), files[i]));
  char keep[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof keep, keep);
  ASSERT_TRUE(SetCurrentDirectoryA(dir.c_str()));
  ThumbPrintOptions o = Options(2, 1);
  o.captionFlags = THUMBCAPTION_NAME | THUMBCAPTION_SIZE | THUMBCAPTION_DATE | THUMBCAPTION_INFO;
  o.spacing[1] = 2;  // room below the cells for every caption line
  o.fontSize = 100;
  o.flags = THUMBPRINT_BORDERS | THUMBPRINT_BLACKCLEAR;
  o.borderColor = 0x0000FF;  // 0xRRGGBB: blue
  DialogRun run(o, pics, names);
  ASSERT_TRUE(run.dlg);
  // One page keeps the name as given.
  const std::string sheet = ui::JoinPath(dir, "sheet.emf");
  ASSERT_TRUE(SaveMetafiles(run, IDC_TRANGE_150, sheet, 2, sheet));
  EXPECT_EQ(run.Close(IDOK), 1);
  SetCurrentDirectoryA(keep);
  EXPECT_FALSE(ui::FileExists(ui::JoinPath(dir, "sheet(1).emf")));
  HENHMETAFILE emf = GetEnhMetaFileA(sheet.c_str());
  ASSERT_TRUE(emf);
  // Name, size, date, and for the Targa file its author, job and comment.
  auto size = [&](int i, const Pic &p) {
    return std::to_string(p.w) + " cols, " + std::to_string(p.h) + " rows (" + std::to_string(files[i].size()) +
           " bytes)";
  };
  const std::vector<std::string> want = {"a.tga",      size(0, pics[0]), FileDate(ui::JoinPath(dir, "a.tga")),
                                         "Ann Author", "Job One",        "First comment",
                                         "b.bmp",      size(1, pics[1]), FileDate(ui::JoinPath(dir, "b.bmp"))};
  EXPECT_EQ(MetafileTexts(emf), want);
  // Played into a page: black shows as the paper, each picture in a blue
  // outline on its own outer pixels.
  const double dpi = 150;
  const int w = Nearest(8.5 * dpi), h = Nearest(11 * dpi);
  Surface page(w, h);
  const RECT all{0, 0, w, h};
  ASSERT_TRUE(PlayEnhMetaFile(page.dc, emf, &all));
  GdiFlush();
  DeleteEnhMetaFile(emf);
  const Page pg{dpi, (double)w, (double)h, 0, 0};
  for (int i = 0; i < 2; i++) {
    Pic shown = pics[i];
    if (shown.top == 0) shown.top = 0xFFFFFF;
    const Box b = PictureBox(pg, run.options, i, pics[i].w, pics[i].h);
    ExpectPicture(page.Pixels(), b, shown, names[i], 1);
    const int mx = b.x + b.w / 2, my = b.y + b.h / 2;
    for (auto [x, y] :
         std::initializer_list<std::pair<int, int>>{{b.x, my}, {b.x + b.w - 1, my}, {mx, b.y}, {mx, b.y + b.h - 1}})
      EXPECT_EQ(page.Pixels()(x, y), 0x0000FFu) << names[i] << " border at " << x << "," << y;
  }
}

// ---- On a printer of our own

TEST(ContactSheets, PrintedPagesHoldTheCells) {
  LoadControls();
  const std::string dir = Folder("sheets_print"), job = ui::JoinPath(dir, "job.ps");
  ASSERT_TRUE(testprinter::Install(job));
  DialogRun run(Options(3, 2));
  ASSERT_TRUE(run.dlg);
  // The printer's paper: A4 as wine's driver gives it, 595 x 842 points,
  // that is 2099 x 2970 tenths of a millimetre.
  EXPECT_EQ(ui::Text(GetDlgItem(run.dlg, IDC_TPRINT_PAPER)), "Paper size: 8.26 x 11.69 inches");
  ASSERT_TRUE(ChooseDevice(run.dlg, 0));
  ASSERT_TRUE(ui::PressButton(run.dlg, IDC_TPRINT_PRINT));
  HWND print = OwnDialog("Print");
  ASSERT_TRUE(print);
  ASSERT_TRUE(ui::PressButton(print, IDOK));
  ASSERT_TRUE(
      ui::WaitUntil([&] { return libfiles::ReadAll(job).find("%%EOF") != std::string::npos; }, 2 * ui::kStartWait));
  EXPECT_EQ(run.Close(IDOK), 1);
  EXPECT_TRUE(run.options.flags & THUMBPRINT_ALLPAGES);
  // Two pages at 300 dpi; device pixel x, y lies at the paper's x + 75, y + 75.
  const std::vector<libfiles::Rgb> pages = testprinter::RenderJob(job, dir);
  ASSERT_EQ(pages.size(), 2u);
  const Page pg{300, 2479, 3508, 75, 75};
  for (int page : {1, 2}) {
    const libfiles::Rgb &rendered = pages[(size_t)page - 1];
    ASSERT_GT(rendered.w, 0) << page;
    const PixelFn at = [&](int x, int y) { return testprinter::DevicePixel(rendered, x, y); };
    ExpectPage(at, pg, run.options, page, "printed page " + std::to_string(page));
  }
  testprinter::Remove();
}

}  // namespace
