// Metafiles in the whole program: enhanced, Windows and placeable metafiles
// drawn by this test through GDI (rectangles and ellipses in known colours)
// opened from the command line through the Open Metafile dialog, at their
// natural size and at a size typed into the dialog, and read back from the
// screen; anti-aliased renderings against GDI's own rendering at four times
// the size averaged 4 x 4, in one strip and in many; files that are no
// metafiles refused with their message.
#include "resources/resource.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/support/samebytes.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace {

const COLORREF kRed = RGB(220, 20, 30), kBlue = RGB(10, 40, 200), kGreen = RGB(30, 180, 60);

// The drawing, in logical units of a 200 x 100 picture.
void Draw(HDC dc) {
  struct Shape {
    bool ellipse;
    RECT r;
    COLORREF c;
  } shapes[] = {{false, {10, 10, 110, 60}, kRed}, {true, {120, 20, 180, 80}, kBlue}, {false, {30, 70, 90, 95}, kGreen}};
  for (const Shape &s : shapes) {
    HBRUSH b = CreateSolidBrush(s.c);
    HPEN p = CreatePen(PS_SOLID, 1, s.c);
    HGDIOBJ ob = SelectObject(dc, b), op = SelectObject(dc, p);
    if (s.ellipse)
      Ellipse(dc, s.r.left, s.r.top, s.r.right, s.r.bottom);
    else
      Rectangle(dc, s.r.left, s.r.top, s.r.right, s.r.bottom);
    SelectObject(dc, ob), SelectObject(dc, op);
    DeleteObject(b), DeleteObject(p);
  }
}

// The screen's pixels per 0.01 mm, as metafile frames are measured.
double PixelsPerHmm(bool horizontal) {
  HDC s = GetDC(nullptr);
  const double v = horizontal ? (double)GetDeviceCaps(s, HORZRES) / (GetDeviceCaps(s, HORZSIZE) * 100.0)
                              : (double)GetDeviceCaps(s, VERTRES) / (GetDeviceCaps(s, VERTSIZE) * 100.0);
  ReleaseDC(nullptr, s);
  return v;
}

// The screen's pixels per inch.
int ScreenDpi(bool horizontal) {
  HDC s = GetDC(nullptr);
  const int v = GetDeviceCaps(s, horizontal ? LOGPIXELSX : LOGPIXELSY);
  ReleaseDC(nullptr, s);
  return v;
}

// The frame of an enhanced metafile of about 200 x 100 screen pixels, in
// 0.01 mm, and the size in pixels it stands for (truncated).
RECT EmfFrame() {
  return {0, 0, (LONG)std::lround(200 / PixelsPerHmm(true)), (LONG)std::lround(100 / PixelsPerHmm(false))};
}
SIZE EmfPixels() {
  const RECT f = EmfFrame();
  return {(LONG)(f.right * PixelsPerHmm(true)), (LONG)(f.bottom * PixelsPerHmm(false))};
}

bool WriteEmf(const std::string &path) {
  RECT frame = EmfFrame();
  HDC dc = CreateEnhMetaFileA(nullptr, path.c_str(), &frame, nullptr);
  if (!dc) return false;
  Draw(dc);
  HENHMETAFILE e = CloseEnhMetaFile(dc);
  if (!e) return false;
  DeleteEnhMetaFile(e);
  return true;
}

// A Windows metafile of a 200 x 100 window, as bytes.
std::vector<uint8_t> WmfBytes() {
  HDC dc = CreateMetaFileA(nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, 200, 100, nullptr);
  Draw(dc);
  HMETAFILE m = CloseMetaFile(dc);
  std::vector<uint8_t> b(GetMetaFileBitsEx(m, 0, nullptr));
  GetMetaFileBitsEx(m, (UINT)b.size(), b.data());
  DeleteMetaFile(m);
  return b;
}

bool WriteBytes(const std::string &path, const std::vector<uint8_t> &b) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write((const char *)b.data(), (std::streamsize)b.size());
  return (bool)f;
}

std::vector<uint8_t> PlaceableHeader(int w, int h, int units) {
  std::vector<uint8_t> b = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0};
  for (int v : {0, 0, w, h, units}) b.push_back((uint8_t)v), b.push_back((uint8_t)(v >> 8));
  b.insert(b.end(), {0, 0, 0, 0});
  uint16_t sum = 0;
  for (size_t i = 0; i < 20; i += 2) sum ^= (uint16_t)(b[i] | b[i + 1] << 8);
  b.push_back((uint8_t)sum), b.push_back((uint8_t)(sum >> 8));
  return b;
}

using program::Running;

std::string MakeFolder(const char *name, const std::string &ini) {
  const std::string dir = ui::MakeZadiriFolder(name);
  if (!dir.empty()) std::ofstream(ui::JoinPath(dir, "ZADIRI.INI")) << ini;
  return dir;
}

// The spin's edit field.
HWND SpinField(HWND dlg, int id) { return ui::FindChild(ui::FindChild(dlg, {.id = id}), {.cls = "Edit"}); }

// Types a value into a spin of the dialog as a user would.
bool TypeInto(HWND dlg, int id, const std::string &text) { return ui::TypeInto(SpinField(dlg, id), text); }

int SpinValue(HWND dlg, int id) { return std::atoi(ui::Text(SpinField(dlg, id)).c_str()); }

// Opens the file through the Open Metafile dialog: with width > 0 typed in,
// with antiAlias checked. The image pane, or null.
HWND OpenThrough(Running &r, const std::string &dir, const std::string &file, int width, bool antiAlias,
                 int *shownHeight = nullptr, const std::string &shot = "") {
  r = program::StartIn(dir, file);
  if (!r.mdi) return nullptr;
  HWND dlg = ui::WaitTop({.title = "Open Metafile", .pid = r.app.pid, .visible = true});
  if (!dlg) return ADD_FAILURE() << "no dialog", nullptr;
  if (!shot.empty()) {
    ui::WaitUntil([&] { return SpinValue(dlg, IDC_WMF_WIDTH) > 0; });
    ui::Screenshot(dlg, shot);
  }
  if (width > 0 && !TypeInto(dlg, IDC_WMF_WIDTH, std::to_string(width)))
    return ADD_FAILURE() << "width not typed: " << SpinValue(dlg, IDC_WMF_WIDTH), nullptr;
  if (shownHeight) *shownHeight = SpinValue(dlg, IDC_WMF_HEIGHT);
  if (antiAlias) {
    HWND box = ui::FindChild(dlg, {.id = IDC_WMF_ANTIALIAS});
    ui::Click(box, 6, ui::ClientRect(box).bottom / 2);
    if (!ui::WaitUntil([&] { return SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }))
      return ADD_FAILURE() << "anti-alias not checked", nullptr;
  }
  if (!ui::PressButton(dlg, IDOK) || !ui::WaitGone(dlg)) return ADD_FAILURE() << "dialog stays", nullptr;
  HWND child = ui::WaitChild(r.mdi, {.cls = "CHILDCLASS", .prefix = file.c_str(), .visible = true}, ui::kStartWait);
  return child ? ui::FindChild(child, {.cls = "CHILDIMAGECLASS"}) : nullptr;
}

// Waits until the pane shows w x h with `colour` at (x, y), then captures it.
ui::Picture WaitForPicture(HWND pane, int w, int h, int x, int y, COLORREF colour) {
  ui::Picture shot;
  ui::WaitUntil(
      [&] {
        shot = ui::Capture(pane, true);
        return shot.width == w && shot.height == h && shot.At(x, y) == colour;
      },
      ui::kStartWait);
  return shot;
}

TEST(Metafile, EachKindOpensAtItsNaturalSizeAndAtAChosenSize) {
  const std::string dir = MakeFolder("wmf_kinds", "MetafileFlag, 0\n");
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(WriteEmf(ui::JoinPath(dir, "shapes.emf")));
  const std::vector<uint8_t> wmf = WmfBytes();
  ASSERT_TRUE(WriteBytes(ui::JoinPath(dir, "shapes.wmf"), wmf));
  // Placeable: 2 x 1 inches at 1440 units a inch, and 600 x 400 units at
  // the screen's own resolution, which must open whole at 600 x 400.
  const int dpiX = ScreenDpi(true), dpiY = ScreenDpi(false);
  std::vector<uint8_t> placeable = PlaceableHeader(2880, 1440, 1440);
  placeable.insert(placeable.end(), wmf.begin(), wmf.end());
  ASSERT_TRUE(WriteBytes(ui::JoinPath(dir, "placed.wmf"), placeable));
  std::vector<uint8_t> screen = PlaceableHeader(600, 400, dpiX);
  screen.insert(screen.end(), wmf.begin(), wmf.end());
  ASSERT_TRUE(WriteBytes(ui::JoinPath(dir, "screen.wmf"), screen));
  const int placedW = 2 * dpiX, placedH = dpiY;
  const SIZE emf = EmfPixels();
  struct Case {
    const char *file;
    int natW, natH;  // 0: whatever GDI's conversion gives; only the chosen size is checked
    int width;       // typed in; 0 keeps the natural size
  } cases[] = {
      {"shapes.emf", emf.cx, emf.cy, 0},   {"shapes.emf", emf.cx, emf.cy, 300},
      {"placed.wmf", placedW, placedH, 0}, {"placed.wmf", placedW, placedH, 240},
      {"shapes.wmf", 0, 0, 240},           {"screen.wmf", 600, (400 * dpiY + dpiX / 2) / dpiX, 0},
  };
  bool shot = false;
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string(k.file) + " " + std::to_string(k.width));
    Running r;
    int height = 0;
    HWND pane =
        OpenThrough(r, dir, k.file, k.width, false, &height, shot ? "" : ui::JoinPath(dir, "open_metafile.bmp"));
    shot = true;
    ASSERT_TRUE(pane);
    const int w = k.width ? k.width : k.natW;
    if (k.natW) {
      EXPECT_EQ(height, k.width ? (k.width * k.natH + k.natW / 2) / k.natW : k.natH);
    }
    const int h = height;
    ASSERT_GT(w, 0);
    // Each shape's colour at its middle, scaled to the picture.
    auto at = [&](int x, int y) { return POINT{x * w / 200, y * h / 100}; };
    const POINT red = at(60, 35), blue = at(150, 50), green = at(60, 82);
    ui::Picture p = WaitForPicture(pane, w, h, red.x, red.y, kRed);
    EXPECT_EQ(p.width, w);
    EXPECT_EQ(p.height, h);
    EXPECT_EQ(p.At(red.x, red.y), kRed);
    EXPECT_EQ(p.At(blue.x, blue.y), kBlue);
    EXPECT_EQ(p.At(green.x, green.y), kGreen);
    // Outside the shapes: the canvas, neither of their colours.
    const COLORREF corner = p.At(at(195, 3).x, at(195, 3).y);
    EXPECT_TRUE(corner != kRed && corner != kBlue && corner != kGreen);
    r.app.Kill();
  }
}

// A metafile opened by its bare name at the settings a first start writes
// and left as it is: Image Information gives the file's size and date, and
// File Exit ends the program without asking to save it.
TEST(Metafile, AnUntouchedMetafileShowsItsFileAndExitsWithoutAQuestion) {
  const std::string dir = program::FirstStartFolder("wmf_untouched");
  ASSERT_FALSE(dir.empty());
  const std::string path = ui::JoinPath(dir, "shapes.emf");
  ASSERT_TRUE(WriteEmf(path));
  Running r;
  HWND pane = OpenThrough(r, dir, "shapes.emf", 0, false);
  ASSERT_TRUE(pane);
  const SIZE size = EmfPixels();
  const int w = size.cx, h = size.cy;
  ASSERT_EQ(WaitForPicture(pane, w, h, 60 * w / 200, 35 * h / 100, kRed).width, w);
  HWND sheet = program::CommandOpensDialog(r, CMD_WindowShowImageInfo, "Image Information");
  ASSERT_TRUE(sheet);
  std::map<std::string, std::string> rows;
  for (int i = 0; i < 30; i++)
    if (HWND label = ui::FindChild(sheet, {.id = 9901 + i}); label && ui::IsShown(label))
      rows[ui::Text(label)] = ui::Text(ui::FindChild(sheet, {.id = 9931 + i}));
  char full[MAX_PATH];
  GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  EXPECT_EQ(rows["File Name:"], full);
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  EXPECT_EQ(rows["File Size:"], std::to_string((long long)f.tellg()) + " bytes");
  EXPECT_NE(rows["File Date/Time:"], "");
  ui::PressButton(sheet, IDOK);
  EXPECT_TRUE(ui::WaitGone(sheet));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_FileExit));
  if (HWND box = ui::WaitDialog(r.app.pid, nullptr, ui::kShortWait)) {
    ADD_FAILURE() << "asked at exit: " << ui::ReadMessageBox(box).text;
    ui::PressButton(box, IDNO);
  }
  EXPECT_TRUE(r.app.WaitExit(ui::kStartWait));
}

// GDI's drawing of the enhanced metafile at w x h over the colour fill: its
// 32-bit pixels (blue, green, red, unused), top row first; empty when the
// file cannot be read.
std::vector<uint8_t> Drawn(const std::string &path, int w, int h, COLORREF fill) {
  HENHMETAFILE e = GetEnhMetaFileA(path.c_str());
  if (!e) return {};
  BITMAPINFO bi = {};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void *bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, dib);
  HBRUSH b = CreateSolidBrush(fill);
  RECT all = {0, 0, w, h};
  FillRect(dc, &all, b);
  DeleteObject(b);
  PlayEnhMetaFile(dc, e, &all);
  GdiFlush();
  const uint8_t *px = (const uint8_t *)bits;
  std::vector<uint8_t> out(px, px + (size_t)w * h * 4);
  SelectObject(dc, old);
  DeleteObject(dib);
  DeleteDC(dc);
  DeleteEnhMetaFile(e);
  return out;
}

// GDI's own rendering of the enhanced metafile at 4w x 4h, averaged 4 x 4 per
// byte (truncated), top row first.
std::vector<COLORREF> Reference(const std::string &path, int w, int h, COLORREF canvas) {
  const std::vector<uint8_t> px = Drawn(path, 4 * w, 4 * h, canvas);
  std::vector<COLORREF> out((size_t)w * h);
  if (px.empty()) return out;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      int sum[3] = {};
      for (int dy = 0; dy < 4; dy++)
        for (int dx = 0; dx < 4; dx++)
          for (int c = 0; c < 3; c++) sum[c] += px[((size_t)(4 * y + dy) * 4 * w + 4 * x + dx) * 4 + c];
      out[(size_t)y * w + x] = RGB(sum[2] / 16, sum[1] / 16, sum[0] / 16);
    }
  return out;
}

TEST(Metafile, AntiAliasedEdgesAreMeansOfSixteenInOneStripOrMany) {
  // 150 wide from a drawing about 200 wide: edges fall inside pixels.
  const int w = 150;
  std::vector<COLORREF> first;
  // One strip at a depth of 8 (rendered in true colour all the same), then
  // strips of four rows at 32.
  for (const char *budget : {"4194304", "1"}) {
    SCOPED_TRACE(budget);
    const std::string dir = MakeFolder(
        budget[1] ? "wmf_aa_one" : "wmf_aa_many",
        std::string(budget[1] ? "MetafileBits, 8\n" : "MetafileBits, 32\n") + "MetafileStripMaxMem, " + budget + "\n");
    ASSERT_FALSE(dir.empty());
    const std::string path = ui::JoinPath(dir, "shapes.emf");
    ASSERT_TRUE(WriteEmf(path));
    Running r;
    int h = 0;  // as the dialog keeps the aspect
    HWND pane = OpenThrough(r, dir, "shapes.emf", w, true, &h);
    ASSERT_TRUE(pane);
    ASSERT_GT(h, 0);
    // The canvas as the picture shows it where nothing is drawn.
    ui::Picture p = WaitForPicture(pane, w, h, 60 * w / 200, 35 * h / 100, kRed);
    ASSERT_EQ(p.width, w);
    ui::WaitUntil([&] { return (p = ui::Capture(pane, true)).At(w - 1, 0) != 0 && p.At(w - 1, h - 1) != 0; });
    const COLORREF canvas = p.At(w - 1, 0);
    const std::vector<COLORREF> want = Reference(path, w, h, canvas);
    int wrong = 0, blended = 0;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const COLORREF c = p.At(x, y);
        if (c != want[(size_t)y * w + x] && wrong++ < 5)
          ADD_FAILURE() << "(" << x << "," << y << ") shows " << std::hex << c << " for " << want[(size_t)y * w + x];
        if (c != canvas && c != kRed && c != kBlue && c != kGreen) blended++;
      }
    EXPECT_EQ(wrong, 0);

    EXPECT_GT(blended, 50);  // the edges are mixtures, not hard steps
    std::vector<COLORREF> shown;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) shown.push_back(p.At(x, y));
    if (first.empty())
      first = shown;
    else
      EXPECT_TRUE(shown == first);  // one strip and a strip of four rows at a time
    r.app.Kill();
  }
}

TEST(Metafile, FilesThatAreNoMetafilesAreRefused) {
  const std::string dir = MakeFolder("wmf_bad", "");
  ASSERT_FALSE(dir.empty());
  std::vector<uint8_t> units0 = PlaceableHeader(200, 100, 0), wmf = WmfBytes();
  units0.insert(units0.end(), wmf.begin(), wmf.end());
  std::vector<uint8_t> cut = PlaceableHeader(200, 100, 96);
  cut.resize(12);  // cut inside the header
  // An enhanced metafile cut short, and a Windows metafile cut short.
  ASSERT_TRUE(WriteEmf(ui::JoinPath(dir, "whole.emf")));
  std::vector<uint8_t> emf;
  {
    std::ifstream f(ui::JoinPath(dir, "whole.emf"), std::ios::binary);
    emf.assign(std::istreambuf_iterator<char>(f), {});
  }
  ASSERT_GT(emf.size(), 200u);
  emf.resize(emf.size() * 3 / 5);
  std::vector<uint8_t> wmfCut = wmf;
  wmfCut.resize(wmf.size() / 2);
  // Whole files whose records cannot be played: a record of no length, one
  // that runs past the end, records without the end record, and a placeable
  // header over bytes of nothing.
  std::vector<uint8_t> zeroRecord = wmf, pastEnd = wmf, noEnd = wmf;
  for (int i = 18; i < 22; i++) zeroRecord[i] = 0;
  pastEnd[19] = 0x40;
  noEnd.resize(wmf.size() - 6);
  std::vector<uint8_t> junk = PlaceableHeader(100, 100, 96);
  junk.insert(junk.end(), 300, 0xA5);
  struct Case {
    const char *name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"text.wmf", std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'm', 'e', 't', 'a', 'f', 'i', 'l', 'e', '\n'}},
      {"units0.wmf", units0},
      {"short.wmf", cut},
      {"cut.emf", emf},
      {"cut.wmf", wmfCut},
      {"zerorecord.wmf", zeroRecord},
      {"pastend.wmf", pastEnd},
      {"noend.wmf", noEnd},
      {"junk.wmf", junk},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(WriteBytes(ui::JoinPath(dir, k.name), k.bytes));
    Running r = program::StartIn(dir, k.name);
    ASSERT_TRUE(r.mdi);
    HWND box = ui::WaitDialog(r.app.pid);
    ASSERT_TRUE(box);
    const ui::MessageBoxInfo m = ui::ReadMessageBox(box);
    char full[MAX_PATH];
    GetFullPathNameA(ui::JoinPath(dir, k.name).c_str(), sizeof full, full, nullptr);
    EXPECT_EQ(m.text, "'" + std::string(full) + "' is Not a valid metafile");
    EXPECT_EQ(m.caption, "Error Reading MetaFile");
    ui::PressButton(box, IDOK);
    ui::WaitGone(box);
    EXPECT_EQ(ui::FindChild(r.mdi, {.cls = "CHILDCLASS"}), nullptr);
    r.app.Kill();
  }
}

// The aspect field takes the whole range of its setting (1..500): at 400 a
// picture is four times as high for its width.
TEST(Metafile, AspectFieldTakesItsSettingsWholeRange) {
  const std::string dir = MakeFolder("wmf_aspect", "");
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(WriteEmf(ui::JoinPath(dir, "shapes.emf")));
  const SIZE natural = EmfPixels();
  Running r = program::StartIn(dir, "shapes.emf");
  ASSERT_TRUE(r.mdi);
  HWND dlg = ui::WaitTop({.title = "Open Metafile", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(TypeInto(dlg, IDC_WMF_ASPECT, "400"));
  EXPECT_EQ(SpinValue(dlg, IDC_WMF_ASPECT), 400);
  // The width is the larger: the height follows it.
  const int want = (natural.cx * natural.cy * 400 + natural.cx * 50) / (natural.cx * 100);
  EXPECT_TRUE(ui::WaitUntil([&] { return SpinValue(dlg, IDC_WMF_HEIGHT) == want; })) << SpinValue(dlg, IDC_WMF_HEIGHT);
  ui::PressButton(dlg, IDCANCEL);
  EXPECT_TRUE(ui::WaitGone(dlg));
  // A window the cancelled open made would be there once the frame has
  // handled what the dialog's end posted.
  ASSERT_TRUE(ui::Settle(r.frame));
  EXPECT_EQ(ui::FindChild(r.mdi, {.cls = "CHILDCLASS"}), nullptr);
  r.app.Kill();
}

// GDI's drawing of the metafile at w x h over the colour fill as a picture.
libfiles::Rgb DrawnAt(const std::string &path, int w, int h, COLORREF fill) {
  libfiles::Rgb p;
  const std::vector<uint8_t> px = Drawn(path, w, h, fill);
  if (px.empty()) return p;
  p.w = w, p.h = h;
  p.rgb.resize((size_t)w * h * 3);
  for (size_t i = 0; i < (size_t)w * h; i++)
    for (int b = 0; b < 3; b++) p.rgb[i * 3 + (size_t)b] = (char)px[i * 4 + 2 - (size_t)b];
  return p;
}

// The bytes of the picture's top-left w x h, top row first.
std::vector<uint8_t> TopLeft(const libfiles::Rgb &p, int w, int h) {
  std::vector<uint8_t> out;
  for (int y = 0; y < h && y < p.h; y++)
    out.insert(out.end(), p.rgb.begin() + (ptrdiff_t)y * p.w * 3, p.rgb.begin() + ((ptrdiff_t)y * p.w + w) * 3);
  return out;
}

// A metafile pasted from its file by queue lines is drawn for the size it
// lands at: at 200 % both ways it is GDI's drawing at twice its own size; at
// 200 % across and 100 % down it is drawn at 200 % and each pair of rows
// averaged (not drawn at 100 % down, where its thin edges would fall on
// other rows).
TEST(MetafilePaste, DrawnAtTheLargerScaleThenReducedTheOtherWay) {
  const std::string dir = MakeFolder("wmf_paste", "");
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(WriteEmf(ui::JoinPath(dir, "shapes.emf")));
  const SIZE emf = EmfPixels();
  const int W = 2 * (int)emf.cx, H = 2 * (int)emf.cy;
  libfiles::Rgb canvas;
  canvas.w = W + 7, canvas.h = H + 5;
  canvas.rgb.assign((size_t)canvas.w * canvas.h * 3, (char)77);
  std::ofstream(ui::JoinPath(dir, "canvas.tga"), std::ios::binary) << libfiles::RgbTarga(canvas);
  const std::string paste = "EDIT:PASTE SOURCE=FILE FILENAME=shapes.emf LOCATE=0,0 QUAL=2,2 SCALE=";
  std::ofstream(ui::JoinPath(dir, "paste.QUE"), std::ios::binary)
      << "FILE:OPEN FILENAME=canvas.tga\r\nCOLOR:CANVAS RGB=250,250,240\r\n" + paste +
             "200,200\r\nFILE:SAVE-AS FILENAME=p0.tga\r\nEDIT:UNDO\r\n" + paste +
             "200,100\r\nFILE:SAVE-AS FILENAME=p1.tga\r\nFILE:EXIT\r\n";
  ui::Process app = ui::Start(ui::JoinPath(dir, "ZADIRI.EXE"), "paste.QUE", dir);
  ASSERT_TRUE(app);
  ASSERT_TRUE(app.WaitExit(6 * ui::kWait));
  auto read = [&](const char *name) {
    return libfiles::ParsePpmRgb(libfiles::HostOutput("tgatoppm", ui::JoinPath(dir, name)));
  };
  const libfiles::Rgb twice = read("p0.tga"), flat = read("p1.tga");
  ASSERT_EQ(twice.w, canvas.w);
  ASSERT_EQ(flat.h, canvas.h);
  const libfiles::Rgb drawn = DrawnAt(ui::JoinPath(dir, "shapes.emf"), W, H, RGB(250, 250, 240));
  ASSERT_EQ(drawn.w, W);
  ExpectSameBytes(TopLeft(twice, W, H), TopLeft(drawn, W, H), W, 3, "at 200 %");
  // Each pair of rows' mean, rounded half up, as the area reduction gives it.
  libfiles::Rgb halved;
  halved.w = W, halved.h = H / 2;
  halved.rgb.resize((size_t)W * (H / 2) * 3);
  for (int y = 0; y < H / 2; y++)
    for (int x = 0; x < W; x++)
      for (int b = 0; b < 3; b++)
        halved.rgb[((size_t)y * W + x) * 3 + (size_t)b] =
            (char)((drawn.at(x, 2 * y, b) + drawn.at(x, 2 * y + 1, b) + 1) / 2);
  ExpectSameBytes(TopLeft(flat, W, H / 2), TopLeft(halved, W, H / 2), W, 3, "at 200 % by 100 %");
  // Below the pasted half: the canvas picture as it was.
  EXPECT_EQ(flat.at(3, H / 2 + 1, 0), 77);
}

}  // namespace
