// The internal clipboard as a queue uses it in the real program: cut, copy,
// duplicate and clear of the whole picture or of loaded lassos, the
// clipboard saved to a file, and one-to-one pastes at a place, mirrored,
// flipped, by masking, transparency and calculate mode. Pictures are Targa
// files made by the test; what the program writes is read back by netpbm
// and compared with references worked out top-down from the file in plain
// code.
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using libfiles::HostOutput;
using libfiles::ReadAll;
using libfiles::WriteAll;
using Pic = libfiles::Rgb;

const int W = 61, H = 47;
// The canvas colour the queues set (COLOR:CANVAS).
const int kCanvas[3] = {30, 200, 90};
const char kCanvasLine[] = "COLOR:CANVAS RGB=30,200,90\r\n";

// A picture whose rows and columns all differ, with a black square (for
// Clear masking) at x 5..12, y 4..9 from the top.
Pic Picture(const std::string &path) {
  Pic p;
  p.w = W, p.h = H;
  p.rgb.resize((size_t)W * H * 3);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      char *px = &p.rgb[((size_t)y * W + x) * 3];
      const bool black = x >= 5 && x <= 12 && y >= 4 && y <= 9;
      px[0] = black ? 0 : (char)(20 + x * 3 + (y % 5));
      px[1] = black ? 0 : (char)(10 + y * 5);
      px[2] = black ? 0 : (char)(100 + ((x * 7 + y * 3) % 150));
    }
  std::string tga(18, '\0');
  tga[2] = 2, tga[12] = (char)W, tga[14] = (char)H, tga[16] = 24;
  for (int y = H - 1; y >= 0; y--)
    for (int x = 0; x < W; x++) {
      const char *px = &p.rgb[((size_t)y * W + x) * 3];
      tga += px[2], tga += px[1], tga += px[0];
    }
  WriteAll(path, tga);
  return p;
}

struct Case {
  std::string dir, source;
  Pic start;
};

Case Prepare(const std::string &name, const std::string &settings = "") {
  Case r;
  r.dir = ui::MakeZadiriFolder(name);
  if (!settings.empty()) WriteAll(ui::JoinPath(r.dir, "ZADIRI.INI"), settings);
  r.source = ui::JoinPath(r.dir, "pic.tga");
  r.start = Picture(r.source);
  return r;
}

// Plays the queue `name`.QUE (the picture opened first, then lines, then
// exit) to its end; false when the program did not end by itself. While it
// plays, `box` (when given) answers the message boxes that come up.
bool PlayLines(const Case &r, const std::string &name, const std::string &lines,
               const std::function<void(HWND)> &box = nullptr) {
  const std::string que = ui::JoinPath(r.dir, name + ".QUE");
  WriteAll(que, "FILE:OPEN FILENAME=pic.tga\r\n" + lines + "FILE:CLOSE\r\nFILE:EXIT\r\n");
  ui::Process app = ui::Start(ui::JoinPath(r.dir, "ZADIRI.EXE"), name + ".QUE", r.dir);
  if (!app) return false;
  if (box) {
    HWND dlg = ui::WaitDialog(app.pid, nullptr, 3 * ui::kWait);
    if (!dlg) {
      ADD_FAILURE() << "no message box";
      app.Kill();
      return false;
    }
    box(dlg);
  }
  if (!app.WaitExit(6 * ui::kWait)) {
    app.Kill();
    return false;
  }
  return true;
}

std::string SaveAs(const std::string &name) { return "FILE:SAVE-AS FILENAME=" + name + "\r\n"; }
std::string ClipSave(const std::string &name) {
  return "FILE:CLIPBOARD-SAVE FILENAME=" + name + " TYPE=TGA BITS=32\r\n";
}

Pic ReadRgb(const Case &r, const std::string &name) {
  return libfiles::ParsePpmRgb(HostOutput("tgatoppm", ui::JoinPath(r.dir, name)));
}
// The alpha bytes of a 32-bit Targa file, top row first (empty when it has none).
std::vector<uint8_t> ReadAlpha(const Case &r, const std::string &name) {
  const Pic a = libfiles::ParsePpmRgb(HostOutput("tgatoppm -alphaout=-", ui::JoinPath(r.dir, name)));
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 2 < a.rgb.size(); i += 3) out.push_back((uint8_t)a.rgb[i]);
  return out;
}

Pic Filled(int w, int h, const int rgb[3]) {
  Pic p;
  p.w = w, p.h = h;
  p.rgb.resize((size_t)w * h * 3);
  for (size_t i = 0; i < p.rgb.size(); i += 3)
    for (int b = 0; b < 3; b++) p.rgb[i + b] = (char)rgb[b];
  return p;
}

// The first few differing pixels, named by x, y from the top.
void ExpectSame(const Pic &got, const Pic &want) {
  ASSERT_EQ(got.w, want.w);
  ASSERT_EQ(got.h, want.h);
  int wrong = 0;
  for (int y = 0; y < want.h; y++)
    for (int x = 0; x < want.w; x++)
      for (int b = 0; b < 3; b++)
        if (got.at(x, y, b) != want.at(x, y, b)) {
          if (wrong++ < 4)
            ADD_FAILURE() << "at " << x << "," << y << " channel " << b << ": " << got.at(x, y, b) << " not "
                          << want.at(x, y, b);
          b = 3;
        }
  EXPECT_EQ(wrong, 0);
}

// ---- Cut, copy and clear of the whole picture

TEST(ClipboardQueue, CopySavesThePictureOpaqueAndCutLeavesTheCanvasUntilUndo) {
  Case r = Prepare("clip_cutcopy");
  ASSERT_FALSE(r.dir.empty());
  ASSERT_TRUE(PlayLines(r, "copy", "EDIT:COPY\r\n" + ClipSave("copy.tga")));
  ExpectSame(ReadRgb(r, "copy.tga"), r.start);
  const std::vector<uint8_t> alpha = ReadAlpha(r, "copy.tga");
  ASSERT_EQ(alpha.size(), (size_t)W * H);
  EXPECT_EQ(std::count(alpha.begin(), alpha.end(), 255), W * H);

  // The cut goes to the clipboard whole; the picture is the canvas colour,
  // and undo gives it back exactly.
  ASSERT_TRUE(PlayLines(r, "cut",
                        kCanvasLine + std::string("EDIT:CUT\r\n") + ClipSave("cutclip.tga") + SaveAs("cut.tga") +
                            "EDIT:UNDO\r\n" + SaveAs("undone.tga")));
  ExpectSame(ReadRgb(r, "cutclip.tga"), r.start);
  ExpectSame(ReadRgb(r, "cut.tga"), Filled(W, H, kCanvas));
  ExpectSame(ReadRgb(r, "undone.tga"), r.start);
}

TEST(ClipboardQueue, ClearLeavesTheClipboardAndEraseEmptiesIt) {
  Case r = Prepare("clip_clear");
  ASSERT_FALSE(r.dir.empty());
  // What was copied stays through a clear, which paints the canvas colour.
  ASSERT_TRUE(PlayLines(r, "clear",
                        kCanvasLine + std::string("EDIT:COPY\r\nEDIT:CLEAR\r\n") + ClipSave("kept.tga") +
                            SaveAs("cleared.tga") + "FILE:CLIPBOARD-CLEAR\r\n" + ClipSave("erased.tga")));
  ExpectSame(ReadRgb(r, "kept.tga"), r.start);
  ExpectSame(ReadRgb(r, "cleared.tga"), Filled(W, H, kCanvas));
  // An empty clipboard writes no file.
  EXPECT_FALSE(ui::FileExists(ui::JoinPath(r.dir, "erased.tga")));
}

// ---- One-to-one pastes

// The copied picture pasted over itself at (lx, ly) from the top-left,
// mirrored and flipped as asked, by a per-pixel rule of source and target.
Pic PastedOver(const Pic &start, int lx, int ly, bool mirror, bool flip,
               const std::function<int(int s, int t, int b, int sx, int sy)> &rule) {
  Pic p = start;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      int sx = x - lx, sy = y - ly;
      if (sx < 0 || sy < 0 || sx >= W || sy >= H) continue;
      if (mirror) sx = W - 1 - sx;
      if (flip) sy = H - 1 - sy;
      for (int b = 0; b < 3; b++)
        p.rgb[((size_t)y * W + x) * 3 + b] = (char)rule(start.at(sx, sy, b), start.at(x, y, b), b, sx, sy);
    }
  return p;
}

TEST(ClipboardQueue, PasteAtOneToOnePutsThePictureAtItsPlaceMirroredOrFlipped) {
  Case r = Prepare("clip_paste");
  ASSERT_FALSE(r.dir.empty());
  struct Shot {
    const char *line;
    int lx, ly;
    bool mirror, flip;
  };
  const Shot shots[] = {
      {"EDIT:PASTE LOCATE=17,9 SCALE=100,100", 17, 9, false, false},
      {"EDIT:PASTE LOCATE=-20,30", -20, 30, false, false},
      {"EDIT:PASTE LOCATE=3,-5 SCALE=-100,100", 3, -5, true, false},
      {"EDIT:PASTE LOCATE=40,2 SCALE=100,-100", 40, 2, false, true},
      {"EDIT:PASTE LOCATE=0,0 SCALE=-100,-100", 0, 0, true, true},
  };
  std::string lines = "EDIT:COPY\r\n";
  for (size_t i = 0; i < std::size(shots); i++)
    lines += std::string(shots[i].line) + "\r\n" + SaveAs("p" + std::to_string(i) + ".tga") + "EDIT:UNDO\r\n";
  ASSERT_TRUE(PlayLines(r, "paste", lines));
  for (size_t i = 0; i < std::size(shots); i++) {
    SCOPED_TRACE(shots[i].line);
    const Shot &s = shots[i];
    ExpectSame(ReadRgb(r, "p" + std::to_string(i) + ".tga"),
               PastedOver(r.start, s.lx, s.ly, s.mirror, s.flip, [](int src, int, int, int, int) { return src; }));
  }
}

TEST(ClipboardQueue, PasteMaskingTransparencyAndCalculateFollowTheirFormulas) {
  Case r = Prepare("clip_pastemodes");
  ASSERT_FALSE(r.dir.empty());
  using Rule = std::function<int(int s, int t, int b, int sx, int sy)>;
  struct Mode {
    const char *keywords;
    Rule rule;
  };
  auto black = [](int sx, int sy) { return sx >= 5 && sx <= 12 && sy >= 4 && sy <= 9; };
  const Mode modes[] = {
      // Clear masking makes the key colour (black) see-through.
      {"MASK=CLEAR", [&](int s, int t, int, int sx, int sy) { return black(sx, sy) ? t : s; }},
      {"MASK=NONE", [](int s, int, int, int, int) { return s; }},
      // Transparency blends the paste with the picture under it.
      {"TRANS=100", [](int s, int t, int, int, int) { return (s * 100 + t * 155 + 255) >> 8; }},
      {"CALC=DIFF", [](int s, int t, int, int, int) { return std::abs(s - t); }},
      {"CALC=BLEND", [](int s, int, int, int, int) { return s; }},
      {"CALC=ADD", [](int s, int t, int, int, int) { return std::min(255, s + t); }},
  };
  std::string lines = "EDIT:COPY\r\n";
  for (size_t i = 0; i < std::size(modes); i++)
    lines += "EDIT:PASTE LOCATE=9,7 " + std::string(modes[i].keywords) + "\r\n" +
             SaveAs("m" + std::to_string(i) + ".tga") + "EDIT:UNDO\r\n";
  ASSERT_TRUE(PlayLines(r, "modes", lines));
  for (size_t i = 0; i < std::size(modes); i++) {
    SCOPED_TRACE(modes[i].keywords);
    ExpectSame(ReadRgb(r, "m" + std::to_string(i) + ".tga"), PastedOver(r.start, 9, 7, false, false, modes[i].rule));
  }
}

TEST(ClipboardQueue, APasteWhollyOutsideSaysSoAndChangesNothing) {
  Case r = Prepare("clip_outside");
  ASSERT_FALSE(r.dir.empty());
  std::string text, caption;
  ASSERT_TRUE(PlayLines(r, "outside", "EDIT:COPY\r\nEDIT:PASTE LOCATE=61,0\r\n" + SaveAs("out.tga"), [&](HWND dlg) {
    const ui::MessageBoxInfo m = ui::ReadMessageBox(dlg);
    text = m.text, caption = m.caption;
    ui::PressButton(dlg, IDOK);
  }));
  EXPECT_EQ(text, "No Part of Paste Image is Within Target Image");
  EXPECT_EQ(caption, "Compose Error");
  ExpectSame(ReadRgb(r, "out.tga"), r.start);
}

}  // namespace
