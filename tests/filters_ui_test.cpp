// The filter options dialogs as a user reaches them: a picture made by
// netpbm opened from the command line, a filter picked from its menu
// command, its options typed into the dialog, the live preview read from the
// screen and compared with the test's own plain box blur, OK applied with
// Edit > Apply Full and saved (read back by netpbm), Cancel leaving picture
// and options, and the Custom dialog's kernel grid, .FLT files and the
// 9 by 9 kernel that only lives in its file.
#include "tests/support/filedialogs.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "resources/resource.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using libfiles::ReadAll;
using libfiles::ReadWithNetpbm;
using program::Running;
using tgafiles::Picture;

Picture Noise(int w, int h, uint32_t seed) {
  Picture p;
  p.w = w, p.h = h;
  p.px.resize((size_t)w * h * 4);
  uint32_t s = seed;
  for (size_t i = 0; i < p.px.size(); i++) {
    s = s * 1664525u + 1013904223u;
    p.px[i] = (i % 4 == 3) ? 255 : (uint8_t)(s >> 24);
  }
  return p;
}

bool WriteAll(const std::string &path, const std::string &bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
  return (bool)f;
}

// The box blur written out plainly: the mean of the (2rx+1) x (2ry+1)
// window, truncated, rows and columns beyond the picture repeating its edge.
Picture BoxBlur(const Picture &src, int rx, int ry) {
  Picture out = src;
  const int area = (2 * rx + 1) * (2 * ry + 1);
  for (int y = 0; y < src.h; y++)
    for (int x = 0; x < src.w; x++)
      for (int k = 0; k < 4; k++) {
        int sum = 0;
        for (int j = -ry; j <= ry; j++)
          for (int i = -rx; i <= rx; i++) {
            const int sx = std::clamp(x + i, 0, src.w - 1), sy = std::clamp(y + j, 0, src.h - 1);
            sum += src.row(sy)[sx * 4 + k];
          }
        out.row(y)[x * 4 + k] = (uint8_t)(sum / area);
      }
  return out;
}

// The Difference calculate mode over the colour bytes: |effect - image|.
Picture Difference(const Picture &effect, const Picture &image) {
  Picture out = effect;
  for (size_t i = 0; i < out.px.size(); i++)
    if (i % 4 != 3) out.px[i] = (uint8_t)std::abs(effect.px[i] - image.px[i]);
  return out;
}

// Whether the picture box shows p somewhere, pixel for pixel (its row 0 the
// bottom row), as the screen shows it.
bool PreviewShows(HWND box, const Picture &p) {
  const ui::Picture shot = ui::Capture(box, true);
  for (int oy = 0; oy + p.h <= shot.height; oy++)
    for (int ox = 0; ox + p.w <= shot.width; ox++) {
      bool same = true;
      for (int y = 0; y < p.h && same; y++) {
        const BYTE *s = shot.bgr.data() + ((size_t)(oy + y) * shot.width + ox) * 3;
        const uint8_t *q = p.row(p.h - 1 - y);
        for (int x = 0; x < p.w && same; x++)
          same = s[x * 3] == q[x * 4] && s[x * 3 + 1] == q[x * 4 + 1] && s[x * 3 + 2] == q[x * 4 + 2];
      }
      if (same) return true;
    }
  return false;
}

// The picture a disabled preview shows, from the program's own bitmap file
// (24 bits, bottom row first).
Picture NoThumbnail() {
  const std::string bmp = ReadAll(ui::JoinPath(ui::SrcDir(), "resources\\preview\\nothumb.bmp"));
  Picture p;
  if (bmp.size() < 54) return p;
  int32_t offset, w, h;
  memcpy(&offset, &bmp[10], 4), memcpy(&w, &bmp[18], 4), memcpy(&h, &bmp[22], 4);
  const size_t stride = ((size_t)w * 3 + 3) & ~(size_t)3;
  if (w < 1 || h < 1 || bmp.size() < (size_t)offset + stride * h) return p;
  p.w = w, p.h = h;
  p.px.resize((size_t)w * h * 4);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      memcpy(p.row(y) + x * 4, &bmp[(size_t)offset + y * stride + x * 3], 3);
      p.row(y)[x * 4 + 3] = 255;
    }
  return p;
}

// ZADIRI started on a picture made by netpbm, in a folder of its own.
Running StartOn(const char *folder, const Picture &p, const std::string &ini) {
  Running r;
  r.dir = ui::MakeZadiriFolder(folder);
  if (r.dir.empty()) return r;
  std::ofstream(ui::JoinPath(r.dir, "ZADIRI.INI")) << ini << "FileOpenMode, 1\nUndoEnabled, 1\nProcessorsInSystem, 1\n";
  CreateDirectoryA(ui::JoinPath(r.dir, "FILTERS").c_str(), nullptr);
  if (!libfiles::MakeTarga(p, ui::JoinPath(r.dir, "picture.tga"))) return r;
  return program::StartOnFile(r.dir, "picture.tga");
}

// Picks a command until the dialog titled title comes (a command is refused
// while a task still holds the image).
HWND OpenDialog(const Running &r, int command, const char *title) {
  return program::PickUntilDialog(r, command, title);
}

// Types text over the whole content of an edit, or of a spin button's field.
bool TypeInto(HWND control, const std::string &text) {
  HWND edit = ui::ClassName(control) == "Edit" ? control : ui::FindChild(control, {.cls = "Edit"});
  if (!edit) return false;
  SendMessageA(edit, EM_SETSEL, 0, -1);
  return ui::PostChars(edit, text) && ui::WaitUntil([&] { return ui::Text(edit) == text; });
}

HWND Control(HWND dlg, int id) { return ui::FindChild(dlg, {.id = id}); }

bool ApplyFull(const Running &r) {
  HWND box = program::PickUntilDialog(r, CMD_EditApplyFull);
  return box && ui::PressButton(box, IDOK) && ui::WaitGone(box);
}

bool SaveAs(const Running &r, const std::string &name) {
  HWND dlg = program::PickUntilDialog(r, CMD_FileSaveAs, "Save Image File");
  return dlg && filedialogs::AnswerFileDialog(r.app.pid, "Save Image File", name) &&
         ui::WaitUntil([&] { return ui::FileExists(name) && ReadWithNetpbm(name).w > 0; });
}

// A key's value as the settings file holds it, blanks taken out.
std::string IniValue(const std::string &dir, const std::string &key) {
  std::istringstream in(ReadAll(ui::JoinPath(dir, "ZADIRI.INI")));
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size() + 1, key + ",") != 0) continue;
    std::string value = line.substr(
        key.size() + 1, line.find(';') == std::string::npos ? std::string::npos : line.find(';') - key.size() - 1);
    value.erase(std::remove_if(value.begin(), value.end(), [](char c) { return c == ' ' || c == '\r'; }), value.end());
    return value;
  }
  return "";
}

// A screenshot of the window once its Help button (the last control) shows
// its text: more than one colour in it.
void Shot(HWND w, const char *name) {
  HWND help = ui::FindChild(w, {.id = IDC_HELPBUTTON});
  ui::WaitUntil([&] {
    const ui::Picture p = ui::Capture(help, true);
    for (size_t i = 3; i < p.bgr.size(); i += 3)
      if (memcmp(&p.bgr[i], &p.bgr[0], 3) != 0) return true;
    return false;
  });
  ui::Screenshot(w, ui::JoinPath(ui::TestsDir(), name));
}

TEST(FiltersUi, BlurPreviewShowsTheBufferModeResultAndOkAppliesIt) {
  const Picture start = Noise(48, 36, 2203);
  Running r = StartOn("flt_blur", start, "FilterBlurRadius, 1, 1\n");
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, start); }));

  HWND dlg = OpenDialog(r, CMD_FilterBlur, "Blur Filter Options");
  ASSERT_TRUE(dlg);
  HWND box = Control(dlg, IDC_PREVIEW);
  ASSERT_TRUE(box);
  // The settings' radius 1 by 1 first.
  EXPECT_TRUE(ui::WaitUntil([&] { return PreviewShows(box, BoxBlur(start, 1, 1)); }));
  Shot(dlg, "filter_options.bmp");

  // Horizontal 2 sets the vertical radius too; vertical 0 then alone.
  ASSERT_TRUE(TypeInto(Control(dlg, IDC_FILTER_RADIUSX), "2"));
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(Control(dlg, IDC_FILTER_RADIUSY)) == "2"; }));
  EXPECT_TRUE(ui::WaitUntil([&] { return PreviewShows(box, BoxBlur(start, 2, 2)); }));
  ASSERT_TRUE(TypeInto(Control(dlg, IDC_FILTER_RADIUSY), "0"));
  const Picture blurred = BoxBlur(start, 2, 0);
  EXPECT_TRUE(ui::WaitUntil([&] { return PreviewShows(box, blurred); }));

  // The system menu's Calculate popup renders with the mode chosen.
  PostMessageA(dlg, WM_SYSCOMMAND, CMD_CalculateDifference, 0);
  EXPECT_TRUE(ui::WaitUntil([&] { return PreviewShows(box, Difference(blurred, start)); }));
  PostMessageA(dlg, WM_SYSCOMMAND, CMD_CalculateNormal, 0);
  EXPECT_TRUE(ui::WaitUntil([&] { return PreviewShows(box, blurred); }));
  // Disable Preview shows the picture without thumbnail; Enable renders again.
  const Picture nothing = NoThumbnail();
  ASSERT_GT(nothing.w, 0);
  PostMessageA(dlg, WM_SYSCOMMAND, 7501, 0);
  EXPECT_TRUE(ui::WaitUntil([&] { return PreviewShows(box, nothing); }));
  PostMessageA(dlg, WM_SYSCOMMAND, 7501, 0);
  EXPECT_TRUE(ui::WaitUntil([&] { return PreviewShows(box, blurred); }));

  // The right button on the preview opens Preview Options: its calculate
  // mode and its Disable Preview box re-render the preview.
  ASSERT_TRUE(ui::Foreground(dlg));
  const RECT boxRect = ui::ClientRect(box);
  ASSERT_TRUE(ui::Click(box, boxRect.right / 2, boxRect.bottom / 2, ui::kRight));
  HWND options = ui::WaitTop({.title = "Preview Options", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(options);
  Shot(options, "preview_options.bmp");
  HWND calc = Control(options, IDC_PREVIEW_CALC);
  EXPECT_EQ(ui::ListItems(calc).size(), 9u);
  SendMessageA(calc, CB_SETCURSEL, 3, 0);  // Difference
  SendMessageA(options, WM_COMMAND, MAKEWPARAM(IDC_PREVIEW_CALC, CBN_SELCHANGE), (LPARAM)calc);
  EXPECT_TRUE(ui::WaitUntil([&] { return PreviewShows(box, Difference(blurred, start)); }));
  ASSERT_TRUE(ui::PressButton(options, IDC_PREVIEW_DISABLE));
  EXPECT_TRUE(ui::WaitUntil([&] { return PreviewShows(box, nothing); }));
  ASSERT_TRUE(ui::PressButton(options, IDC_PREVIEW_DISABLE));
  EXPECT_TRUE(ui::WaitUntil([&] { return PreviewShows(box, Difference(blurred, start)); }));
  ASSERT_TRUE(ui::PressButton(options, IDOK));
  ASSERT_TRUE(ui::WaitGone(options));
  PostMessageA(dlg, WM_SYSCOMMAND, CMD_CalculateNormal, 0);
  EXPECT_TRUE(ui::WaitUntil([&] { return PreviewShows(box, blurred); }));

  // Grown, the dialog gives the preview the room and moves the buttons along;
  // it never shrinks below its first size.
  const RECT first = ui::WindowRect(dlg), boxBefore = ui::ClientRect(box),
             okBefore = ui::WindowRect(Control(dlg, IDOK));
  SetWindowPos(dlg, nullptr, 0, 0, first.right - first.left + 40, first.bottom - first.top + 30,
               SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::ClientRect(box).right == boxBefore.right + 40; }));
  EXPECT_EQ(ui::ClientRect(box).bottom, boxBefore.bottom + 30);
  EXPECT_EQ(ui::WindowRect(Control(dlg, IDOK)).left, okBefore.left + 40);
  EXPECT_EQ(ui::WindowRect(Control(dlg, IDOK)).top, okBefore.top);
  EXPECT_TRUE(ui::WaitUntil([&] { return PreviewShows(box, blurred); }));
  SetWindowPos(dlg, nullptr, 0, 0, 60, 40, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(ui::WaitUntil([&] {
    const RECT now = ui::WindowRect(dlg);
    return now.right - now.left == first.right - first.left && now.bottom - now.top == first.bottom - first.top;
  }));
  EXPECT_EQ(ui::ClientRect(box).right, boxBefore.right);

  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  ASSERT_TRUE(ApplyFull(r));
  const std::string saved = ui::JoinPath(r.dir, "blurred.tga");
  ASSERT_TRUE(SaveAs(r, saved));
  EXPECT_TRUE(tgafiles::SameColours(ReadWithNetpbm(saved), blurred));
  program::ExitDiscarding(r);
  EXPECT_EQ(IniValue(r.dir, "FilterBlurRadius"), "2,0");
}

TEST(FiltersUi, CancelLeavesThePictureTheOptionsAndTheCalculateMode) {
  const Picture start = Noise(40, 30, 2204);
  Running r =
      StartOn("flt_cancel", start, "FilterSharpenRadius, 1, 1\nFilterSharpenLevel, 1\nFilterBlurRadius, 1, 1\n");
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, start); }));

  HWND dlg = OpenDialog(r, CMD_FilterSharpen, "Sharpen Filter Options");
  ASSERT_TRUE(dlg);
  Shot(dlg, "filter_sharpen.bmp");
  ASSERT_TRUE(TypeInto(Control(dlg, IDC_FILTER_RADIUSX), "3"));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_SHARPEN_HIGH));
  PostMessageA(dlg, WM_SYSCOMMAND, CMD_CalculateDifference, 0);
  ASSERT_TRUE(
      ui::WaitUntil([&] { return SendMessageA(Control(dlg, IDC_SHARPEN_HIGH), BM_GETCHECK, 0, 0) == BST_CHECKED; }));
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));
  EXPECT_TRUE(tgafiles::ShowsAtFullSize(r.pane, start));

  // Opened again, the dialog shows the options as they were.
  dlg = OpenDialog(r, CMD_FilterSharpen, "Sharpen Filter Options");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(ui::Text(Control(dlg, IDC_FILTER_RADIUSX)), "1");
  EXPECT_EQ(ui::Text(Control(dlg, IDC_FILTER_RADIUSY)), "1");
  EXPECT_EQ(SendMessageA(Control(dlg, IDC_SHARPEN_LOW), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(Control(dlg, IDC_SHARPEN_HIGH), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));

  // The calculate mode chosen in the cancelled dialog is gone: Normal again.
  dlg = OpenDialog(r, CMD_FilterBlur, "Blur Filter Options");
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(ui::WaitUntil([&] { return PreviewShows(Control(dlg, IDC_PREVIEW), BoxBlur(start, 1, 1)); }));
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));

  // The other two templates, seen once.
  for (auto [command, title, shot] : {std::tuple{CMD_FilterRelief, "Relief Filter Options", "filter_relief.bmp"},
                                      std::tuple{CMD_FilterUnsharp, "Unsharp Filter Options", "filter_unsharp.bmp"}}) {
    dlg = OpenDialog(r, command, title);
    ASSERT_TRUE(dlg) << title;
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::Capture(Control(dlg, IDC_PREVIEW), true).width > 0; }));
    Shot(dlg, shot);
    ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
    ASSERT_TRUE(ui::WaitGone(dlg));
  }
  program::ExitDiscarding(r);
  EXPECT_EQ(IniValue(r.dir, "FilterSharpenRadius"), "1,1");
  EXPECT_EQ(IniValue(r.dir, "FilterSharpenLevel"), "1");
}

HWND Cell(HWND dlg, int row, int column) { return Control(dlg, IDC_CUSTOM_CELL0 + 7 * row + column); }

std::string Divisor(HWND dlg) { return ui::Text(Control(dlg, IDC_CUSTOM_DIVISOR)); }
std::string Size(HWND dlg) { return ui::Text(Control(dlg, IDC_CUSTOM_SIZE)); }

TEST(FiltersUi, CustomGridSizesTheKernelAndItsDivisorAndFltFilesRoundTrip) {
  const Picture start = Noise(32, 24, 2205);
  Running r = StartOn("flt_custom", start, "");
  ASSERT_TRUE(r.pane);
  ASSERT_TRUE(ui::WaitUntil([&] { return tgafiles::ShowsAtFullSize(r.pane, start); }));

  HWND dlg = OpenDialog(r, CMD_FilterCustom, "Custom Filter Options");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(Size(dlg), "Size:0x0");

  // Each typed cell: the size and divisor that follow, and what the cells show.
  struct Step {
    int row, column;
    const char *text;
    const char *size, *divisor;
  };
  const Step kSteps[] = {
      {1, 2, "2", "Size:3x2", "2"},                                 // a non-zero cell widens and heightens
      {0, 6, "-5", "Size:7x2", "3"},                                // column 6 makes W 7; divisor |2 - 5|
      {0, 6, "0", "Size:3x2", "2"},                                 // zero in the last column drops the empty columns
      {0, 0, "4", "Size:3x2", "6"},  {1, 2, "0", "Size:1x1", "4"},  // last row and last column both shrink
      {0, 0, "0", "Size:0x0", "1"},                                 // a zero sum gives divisor 1
  };
  for (const Step &s : kSteps) {
    ASSERT_TRUE(TypeInto(Cell(dlg, s.row, s.column), s.text))
        << s.row << "," << s.column << " shows " << ui::Text(Cell(dlg, s.row, s.column));
    EXPECT_TRUE(ui::WaitUntil([&] { return Size(dlg) == s.size && Divisor(dlg) == s.divisor; }))
        << s.text << ": " << Size(dlg) << " " << Divisor(dlg);
  }
  // Cells outside the kernel show nothing, cells inside their value.
  ASSERT_TRUE(TypeInto(Cell(dlg, 1, 1), "1"));
  EXPECT_TRUE(ui::WaitUntil([&] { return Size(dlg) == "Size:2x2"; }));
  EXPECT_EQ(ui::Text(Cell(dlg, 0, 0)), "0");
  EXPECT_EQ(ui::Text(Cell(dlg, 0, 2)), "");
  EXPECT_EQ(ui::Text(Cell(dlg, 2, 0)), "");

  // A 3 by 3 kernel of five-character coefficients with divisor 10000, and
  // the preview of the identity kernel it replaces.
  const int kKernel[3][3] = {{-1234, 0, 0}, {0, 10000, 0}, {0, 0, 77}};
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 3; x++) ASSERT_TRUE(TypeInto(Cell(dlg, y, x), std::to_string(kKernel[y][x])));
  ASSERT_TRUE(ui::WaitUntil([&] { return Size(dlg) == "Size:3x3"; }));
  ASSERT_TRUE(TypeInto(Control(dlg, IDC_CUSTOM_DIVISOR), "10000"));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_CUSTOM_ABS));  // Abs value
  ASSERT_TRUE(
      ui::WaitUntil([&] { return SendMessageA(Control(dlg, IDC_CUSTOM_ABS), BM_GETCHECK, 0, 0) == BST_CHECKED; }));
  Shot(dlg, "filter_custom.bmp");

  const std::string saved = ui::JoinPath(ui::JoinPath(r.dir, "FILTERS"), "ROUND.FLT");
  ASSERT_TRUE(ui::PressButton(dlg, IDC_CUSTOM_SAVE));
  ASSERT_TRUE(filedialogs::AnswerFileDialog(r.app.pid, "Save Custom Filter", saved));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::Text(Control(dlg, IDC_CUSTOM_PATH)) == saved; }));
  // The file as the format says: "%4d" header of width, height, divisor and
  // the absolute flag, then a row a line of "%4d" cells, each line ended as a
  // text file's. The cells have a blank between them: "%4d" alone would run
  // "   0" and "10000" together into one value.
  char expected[256];
  snprintf(expected, sizeof expected, "%4d %4d %4d %4d\r\n%4d %4d %4d\r\n%4d %4d %4d\r\n%4d %4d %4d\r\n", 3, 3, 10000,
           1, kKernel[0][0], kKernel[0][1], kKernel[0][2], kKernel[1][0], kKernel[1][1], kKernel[1][2], kKernel[2][0],
           kKernel[2][1], kKernel[2][2]);
  EXPECT_EQ(ReadAll(saved), expected);

  // A 9 by 9 kernel written by the test, and a file with a two-value header.
  std::string big = "9 9 81 0\n";
  for (int i = 0; i < 81; i++) big += "1 ";
  ASSERT_TRUE(WriteAll(ui::JoinPath(ui::JoinPath(r.dir, "FILTERS"), "BIG.FLT"), big + "\n"));
  ASSERT_TRUE(WriteAll(ui::JoinPath(r.dir, "BAD.FLT"), "3 3\n1 1 1 1 1 1 1 1 1\n"));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));

  // Opened again: the saved kernel is the record's and its file is listed.
  dlg = OpenDialog(r, CMD_FilterCustom, "Custom Filter Options");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(Size(dlg), "Size:3x3");
  EXPECT_EQ(ui::Text(Cell(dlg, 0, 0)), "-1234");
  EXPECT_EQ(Divisor(dlg), "10000");
  HWND files = Control(dlg, IDC_CUSTOM_FILES);
  std::vector<std::string> names = ui::ListItems(files);
  EXPECT_EQ(names.size(), 3u);
  EXPECT_EQ(names.empty() ? "" : names[0], "...");
  EXPECT_NE(std::find(names.begin(), names.end(), "ROUND"), names.end());
  const auto big9 = std::find(names.begin(), names.end(), "BIG");
  ASSERT_NE(big9, names.end());
  EXPECT_EQ(ui::ListSelection(files), (int)(std::find(names.begin(), names.end(), "ROUND") - names.begin()));

  // The 9 by 9 file chosen from the list: its flag greys the grid.
  SendMessageA(files, CB_SETCURSEL, (WPARAM)(big9 - names.begin()), 0);
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_CUSTOM_FILES, CBN_SELCHANGE), (LPARAM)files);
  EXPECT_TRUE(ui::WaitUntil([&] { return Size(dlg) == "Size:9x9"; }));
  EXPECT_FALSE(ui::IsEnabled(Cell(dlg, 0, 0)));
  EXPECT_FALSE(ui::IsEnabled(Cell(dlg, 6, 6)));
  EXPECT_EQ(ui::Text(Cell(dlg, 0, 0)), "");
  EXPECT_EQ(Divisor(dlg), "81");

  // Loading ROUND.FLT again through Load brings the grid back.
  ASSERT_TRUE(ui::PressButton(dlg, IDC_CUSTOM_LOAD));
  ASSERT_TRUE(filedialogs::AnswerFileDialog(r.app.pid, "Load Custom Filter", saved));
  EXPECT_TRUE(ui::WaitUntil([&] { return Size(dlg) == "Size:3x3"; }));
  EXPECT_TRUE(ui::IsEnabled(Cell(dlg, 0, 0)));
  EXPECT_EQ(ui::Text(Cell(dlg, 2, 2)), "77");
  // The list goes back to its first entry just after the grid is loaded.
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::ListSelection(files) == 0; })) << ui::ListSelection(files);

  // A header of two values: the message, and the grid as it was.
  ASSERT_TRUE(ui::PressButton(dlg, IDC_CUSTOM_LOAD));
  ASSERT_TRUE(filedialogs::AnswerFileDialog(r.app.pid, "Load Custom Filter", ui::JoinPath(r.dir, "BAD.FLT")));
  HWND box = ui::WaitTop({.title = "Filters", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(box);
  EXPECT_NE(ui::ReadMessageBox(box).text.find("Invalid Custom Filter File"), std::string::npos);
  ui::PressButton(box, IDOK);
  ASSERT_TRUE(ui::WaitGone(box));
  EXPECT_EQ(Size(dlg), "Size:3x3");
  EXPECT_EQ(ui::Text(Cell(dlg, 1, 1)), "10000");
  EXPECT_EQ(ui::Text(Control(dlg, IDC_CUSTOM_PATH)), saved);

  // A file too long to be a kernel file (over 64 MB): the message names it
  // and says so, and the grid stays as it was.
  ASSERT_TRUE(libfiles::WriteLong(ui::JoinPath(r.dir, "HUGE.FLT"), "3 3 9 0\n1 1 1 1 1 1 1 1 1\n", (64u << 20) + 1));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_CUSTOM_LOAD));
  ASSERT_TRUE(filedialogs::AnswerFileDialog(r.app.pid, "Load Custom Filter", ui::JoinPath(r.dir, "HUGE.FLT")));
  box = ui::WaitTop({.title = "Filters", .pid = r.app.pid, .visible = true});
  ASSERT_TRUE(box);
  ui::WaitUntil([&] { return !ui::ReadMessageBox(box).text.empty(); });
  const std::string huge = ui::ReadMessageBox(box).text;
  EXPECT_NE(huge.find("HUGE.FLT"), std::string::npos) << huge;
  EXPECT_NE(huge.find("Too Large"), std::string::npos) << huge;
  ui::Screenshot(box, ui::JoinPath(ui::TestsDir(), "filters_hugeflt.bmp"));
  ui::PressButton(box, IDOK);
  ASSERT_TRUE(ui::WaitGone(box));
  EXPECT_EQ(Size(dlg), "Size:3x3");
  EXPECT_EQ(ui::Text(Cell(dlg, 1, 1)), "10000");
  DeleteFileA(ui::JoinPath(r.dir, "HUGE.FLT").c_str());

  // Cancel keeps the record as OK left it.
  ASSERT_TRUE(TypeInto(Cell(dlg, 4, 4), "9"));
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));
  program::ExitDiscarding(r);
  EXPECT_EQ(IniValue(r.dir, "FilterCustomSize"), "3,3");
  EXPECT_EQ(IniValue(r.dir, "FilterCustomDivisor"), "10000");
}

}  // namespace
