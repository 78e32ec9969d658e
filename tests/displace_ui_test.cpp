// Displacement played by the real program at first-start settings: a picture
// of noise with noisy alpha displaced by a map in another window linked to
// it, by queue lines and by its options dialog, saved and read back by
// netpbm, against references written here over the files' pixels, top row
// first, as the pictures show them; the same bytes from one processor and
// from three. Without a map or without undo the program says so and changes
// nothing.
#include "resources/resource.h"
#include "tests/support/displaceref.h"
#include "tests/support/filedialogs.h"
#include "tests/support/hostcmd.h"
#include "tests/support/libfiles.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

namespace {

using libfiles::ReadAll;
using libfiles::WriteAll;
using program::Running;
using tgafiles::Picture;

// Pixel (x, s) counted from the top row, as the picture shows it (blue,
// green, red, alpha).
const uint8_t *At(const Picture &p, int x, int s) { return p.row(p.h - 1 - s) + (size_t)x * 4; }
uint8_t *At(Picture &p, int x, int s) { return p.row(p.h - 1 - s) + (size_t)x * 4; }

// Noise in every byte, alpha too.
Picture Noise(int w, int h, uint32_t seed) {
  Picture p = libfiles::MakeColours(w, h, 0, seed);
  for (size_t i = 3; i < p.px.size(); i += 4) p.px[i] = (uint8_t)((seed = seed * 1664525u + 1013904223u) >> 24);
  return p;
}

// One colour everywhere.
Picture Flat(int w, int h, const uint8_t bgra[4]) {
  Picture p{w, h, std::vector<uint8_t>((size_t)w * h * 4)};
  for (size_t i = 0; i < p.px.size(); i++) p.px[i] = bgra[i % 4];
  return p;
}

// A map pixel's value by method: average grey, maximum grey, luminance,
struct Displacement {
  int percent[2], offset[2], method[2];
  bool invert[2];
  int edges;  // 0 wrap, 1 repeat, 2 canvas
};

// Each pixel takes the one shifted by percent x (value - offset) / -100
// (+100 inverted) along each axis: a value above the offset looks to the
// left and up. Outside the picture: around it once or many times, the
// nearest edge, or the canvas colour (first start: black) with no alpha.
Picture Displace(const Picture &in, const Picture &map, const Displacement &d) {
  Picture out = in;
  for (int s = 0; s < in.h; s++)
    for (int x = 0; x < in.w; x++) {
      const uint8_t *m = At(map, x, s);
      long long c[2] = {x, s};
      const int size[2] = {in.w, in.h};
      bool inside = true;
      for (int a = 0; a < 2; a++) {
        c[a] += (long long)d.percent[a] * (displaceref::MapValue(m, d.method[a]) - d.offset[a]) /
                (d.invert[a] ? 100 : -100);
        if (d.edges == 0) c[a] = (c[a] % size[a] + size[a]) % size[a];
        if (d.edges == 1) c[a] = std::clamp<long long>(c[a], 0, size[a] - 1);
        inside = inside && c[a] >= 0 && c[a] < size[a];
      }
      static const uint8_t canvas[4] = {0, 0, 0, 0};
      memcpy(At(out, x, s), inside ? At(in, (int)c[0], (int)c[1]) : canvas, 4);
    }
  return out;
}

std::string Quoted(const std::string &name) { return "\"" + name + "\""; }

// The differences, at most three of them said.
int Differences(const Picture &got, const Picture &want, const std::string &what) {
  if (got.px.size() != want.px.size()) {
    ADD_FAILURE() << what << ": " << got.w << "x" << got.h << " read back";
    return 1;
  }
  int wrong = 0;
  for (size_t k = 0; k < want.px.size(); k++)
    if (got.px[k] != want.px[k] && wrong++ < 3) {
      const int x = (int)(k / 4 % want.w), s = want.h - 1 - (int)(k / 4 / want.w);
      ADD_FAILURE() << what << ": pixel " << x << "," << s << " from the top, byte " << k % 4 << " is "
                    << (int)got.px[k] << ", want " << (int)want.px[k];
    }
  return wrong;
}

const int kW = 23, kH = 17;  // an odd height no band count above 1 divides

}  // namespace

// Lines displacing in.tga by the linked map.tga (or flat.tga): shifts far
// beyond the picture wrapped, the edge repeated, the canvas, each method,
// inverted and not, a percent of 0; anti-aliased by a flat map, where its
// sixteen samples agree. One processor gives the references, three the same
// bytes.
TEST(DisplaceRows, EachLineGivesItsReferenceInBands) {
  const std::string dir = program::FirstStartFolder("displace_rows");
  ASSERT_FALSE(dir.empty());
  const std::string firstStart = ReadAll(ui::JoinPath(dir, "ZADIRI.INI"));
  const Picture in = Noise(kW, kH, 6312), map = Noise(kW, kH, 97);
  static const uint8_t grey[4] = {148, 148, 148, 255};
  const Picture flat = Flat(kW, kH, grey);
  ASSERT_TRUE(libfiles::MakeTargaWithAlpha(in, ui::JoinPath(dir, "in.tga")));
  ASSERT_TRUE(libfiles::MakeTargaWithAlpha(map, ui::JoinPath(dir, "map.tga")));
  ASSERT_TRUE(libfiles::MakeTargaWithAlpha(flat, ui::JoinPath(dir, "flat.tga")));
  ASSERT_EQ(libfiles::ReadTargaWithAlpha(ui::JoinPath(dir, "in.tga")).px, in.px);  // as netpbm reads it
  struct Case {
    const char *source, *line;
    const Picture *map;
    Displacement d;
  } cases[] = {
      {"map.tga",
       "PERCENT=100,100 OFFSET=128,128 HMETHOD=AVG VMETHOD=AVG EDGES=WRAP",
       &map,
       {{100, 100}, {128, 128}, {0, 0}, {false, false}, 0}},
      {"map.tga",
       "PERCENT=9,6 OFFSET=100,160 INVERTX=YES HMETHOD=LUM VMETHOD=RED EDGES=REPEAT",
       &map,
       {{9, 6}, {100, 160}, {2, 5}, {true, false}, 1}},
      {"map.tga",
       "PERCENT=8,11 OFFSET=128,90 INVERTY=YES HMETHOD=ALPHA VMETHOD=MAX EDGES=CANVAS",
       &map,
       {{8, 11}, {128, 90}, {4, 1}, {false, true}, 2}},
      {"map.tga",
       "PERCENT=5,4 OFFSET=0,255 HMETHOD=LIT VMETHOD=GRN EDGES=WRAP",
       &map,
       {{5, 4}, {0, 255}, {3, 6}, {false, false}, 0}},
      {"map.tga",
       "PERCENT=7,9 OFFSET=128,128 HMETHOD=BLU VMETHOD=LUM EDGES=CANVAS",
       &map,
       {{7, 9}, {128, 128}, {7, 2}, {false, false}, 2}},
      {"map.tga", "PERCENT=0,0 EDGES=CANVAS", &map, {{0, 0}, {128, 128}, {0, 0}, {false, false}, 2}},
      {"flat.tga",
       "PERCENT=40,15 OFFSET=128,128 HMETHOD=AVG VMETHOD=AVG EDGES=REPEAT ANTIALIAS=YES",
       &flat,
       {{40, 15}, {128, 128}, {0, 0}, {false, false}, 1}},
  };
  std::string que = "FILE:OPEN FILENAME=\"map.tga\"\nFILE:OPEN FILENAME=\"flat.tga\"\n";
  for (size_t i = 0; i < std::size(cases); i++)
    que += "FILE:OPEN FILENAME=\"in.tga\"\nWINDOW:LINK SOURCE=" + Quoted(cases[i].source) +
           "\nEFX:DISPLACE INVERTX=NO INVERTY=NO ANTIALIAS=NO " + cases[i].line +
           "\nEDIT:APPLY-FULL\nFILE:SAVE-AS FILENAME=\"out" + std::to_string(i) + ".tga\"\nFILE:CLOSE\n";
  WriteAll(ui::JoinPath(dir, "rows.que"), que);
  std::vector<Picture> first;
  for (int processors : {1, 3}) {
    ASSERT_TRUE(
        program::PlayQueueWritingOutputs(dir, firstStart + "\nProcessorsInSystem, " + std::to_string(processors) + "\n",
                                         "rows.que", std::size(cases), ".tga"))
        << processors;
    for (size_t i = 0; i < std::size(cases); i++) {
      const Picture out = libfiles::ReadTargaWithAlpha(ui::JoinPath(dir, "out" + std::to_string(i) + ".tga"));
      if (processors == 1) {
        first.push_back(out);
        EXPECT_EQ(Differences(out, Displace(in, *cases[i].map, cases[i].d), cases[i].line), 0) << cases[i].line;
      } else {
        EXPECT_TRUE(out.px == first[i].px) << cases[i].line << " at " << processors << " processors";
      }
    }
  }
}

// Without a linked map, or with undo off, a line choosing displacement
// stops its queue with a message, and so does the apply of the effect chosen
// while the map was there once the link has gone: the picture stays as it
// was (saved by a queue after it).
TEST(DisplaceRows, NoMapOrNoUndoIsSaidAndChangesNothing) {
  const std::string dir = program::FirstStartFolder("displace_refused");
  ASSERT_FALSE(dir.empty());
  const Picture in = Noise(kW, kH, 41), map = Noise(kW, kH, 42);
  ASSERT_TRUE(libfiles::MakeTargaWithAlpha(in, ui::JoinPath(dir, "in.tga")));
  ASSERT_TRUE(libfiles::MakeTargaWithAlpha(map, ui::JoinPath(dir, "map.tga")));
  const std::string noMap = "Displace: Displacement Needs a Window Linked to the Image as Its Map",
                    noUndo = "Displace: Undo Must be Enabled for Displacement";
  const struct {
    std::string macro, box;
  } cases[] = {
      {"FILE:OPEN FILENAME=\"map.tga\"\nFILE:OPEN FILENAME=\"in.tga\"\nEFX:DISPLACE PERCENT=50,50\n", noMap},
      {"WINDOW:LINK SOURCE=\"map.tga\"\nEFX:DISPLACE PERCENT=50,50\nWINDOW:UN-LINK\n", noMap},
      {"WINDOW:LINK SOURCE=\"map.tga\"\nEDIT:UNDO-SUSPEND\nEFX:DISPLACE PERCENT=50,50\n", noUndo},
  };
  Running r = program::StartIn(dir);
  ASSERT_TRUE(r.frame);
  for (size_t i = 0; i < std::size(cases); i++) {
    const std::string out = ui::JoinPath(dir, "refused" + std::to_string(i) + ".tga");
    ASSERT_TRUE(
        program::StartMacro(r, cases[i].macro + "EDIT:APPLY-FULL\nFILE:SAVE-AS FILENAME=" + Quoted(out) + "\n"));
    EXPECT_EQ(program::AnswerBox(r), cases[i].box) << i;
    ASSERT_TRUE(program::WaitQueueEnd(r.frame)) << i;
    EXPECT_EQ(program::AnswerBox(r, IDOK, ui::kAbsentWait), "") << i;  // said once
    EXPECT_FALSE(ui::FileExists(out)) << i;                            // the queue stopped at the line
    ASSERT_TRUE(program::PlayMacro(r, "FILE:SAVE-AS FILENAME=" + Quoted(out) + "\n")) << i;
    ASSERT_TRUE(ui::WaitUntil([&] { return ui::FileExists(out); })) << i;
    EXPECT_EQ(Differences(libfiles::ReadTargaWithAlpha(out), in, cases[i].box), 0) << i;
  }
  program::ExitDiscarding(r);
}

namespace {

HWND Control(HWND dlg, int id) { return ui::FindChild(dlg, {.id = id}); }
HWND SpinEdit(HWND dlg, int id) {
  HWND spin = Control(dlg, id);
  return spin ? ui::FindChild(spin, {.cls = "Edit"}) : nullptr;
}

}  // namespace

// The dialog over a picture linked to its map, with methods from the
// settings beyond its list (reset to the first): RGB names, set by keys and
// clicks, OK, Apply Full and Save As give the reference; a change cancelled
// is not kept; over a CMYK picture the methods name the inks, and a line
// recorded with them plays back to the same inks.
TEST(DisplaceDialog, OkStoresWhatTheApplyDoesAndCancelKeepsIt) {
  const std::string dir = program::FirstStartFolder("displace_dialog");
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(program::SetIniValue(dir, "DisplaceMethod", "8, 8"));
  const Picture in = Noise(kW, kH, 77), map = Noise(kW, kH, 78);
  ASSERT_TRUE(libfiles::MakeTargaWithAlpha(in, ui::JoinPath(dir, "in.tga")));
  ASSERT_TRUE(libfiles::MakeTargaWithAlpha(map, ui::JoinPath(dir, "map.tga")));
  Running r = program::StartIn(dir);
  ASSERT_TRUE(r.frame);
  ASSERT_TRUE(program::PlayMacro(
      r, "FILE:OPEN FILENAME=\"map.tga\"\nFILE:OPEN FILENAME=\"in.tga\"\nWINDOW:LINK SOURCE=\"map.tga\"\n"));
  HWND dlg = program::PickUntilDialog(r, CMD_EfxDisplace, "Displacement Options");
  ASSERT_TRUE(dlg);
  const std::vector<std::string> methods = {"Average Gray", "Maximum Gray", "Luminance", "Lightness",
                                            "Alpha",        "Red",          "Green",     "Blue"};
  for (int id : {IDC_DISPLACE_XMETHOD, IDC_DISPLACE_YMETHOD}) {
    EXPECT_EQ(ui::ListItems(Control(dlg, id)), methods) << id;
    EXPECT_EQ(ui::ListSelection(Control(dlg, id)), 0) << id;
  }
  EXPECT_EQ(ui::ListItems(Control(dlg, IDC_DISPLACE_EDGES)),
            (std::vector<std::string>{"Wrap pixels", "Repeat pixels", "Canvas color"}));
  ASSERT_TRUE(ui::TypeInto(SpinEdit(dlg, IDC_DISPLACE_XPERCENT), "20"));
  ASSERT_TRUE(ui::TypeInto(SpinEdit(dlg, IDC_DISPLACE_XOFFSET), "100"));
  ASSERT_TRUE(ui::TypeInto(SpinEdit(dlg, IDC_DISPLACE_YPERCENT), "30"));
  ASSERT_TRUE(ui::TypeInto(SpinEdit(dlg, IDC_DISPLACE_YOFFSET), "150"));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_DISPLACE_XINVERT));
  // Luminance two down the list, Blue at its end, the edges repeated one down.
  for (UINT key : {VK_DOWN, VK_DOWN}) ASSERT_TRUE(ui::PostKey(Control(dlg, IDC_DISPLACE_XMETHOD), key));
  ASSERT_TRUE(ui::PostKey(Control(dlg, IDC_DISPLACE_YMETHOD), VK_END));
  ASSERT_TRUE(ui::PostKey(Control(dlg, IDC_DISPLACE_EDGES), VK_DOWN));
  ASSERT_TRUE(ui::WaitUntil([&] {
    return ui::ListSelection(Control(dlg, IDC_DISPLACE_XMETHOD)) == 2 &&
           ui::ListSelection(Control(dlg, IDC_DISPLACE_YMETHOD)) == 7 &&
           ui::ListSelection(Control(dlg, IDC_DISPLACE_EDGES)) == 1;
  }));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  // Changed and cancelled: the next opening shows what OK stored.
  dlg = program::PickUntilDialog(r, CMD_EfxDisplace, "Displacement Options");
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(ui::TypeInto(SpinEdit(dlg, IDC_DISPLACE_XPERCENT), "0"));
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));
  dlg = program::PickUntilDialog(r, CMD_EfxDisplace, "Displacement Options");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(ui::Text(SpinEdit(dlg, IDC_DISPLACE_XPERCENT)), "20");
  EXPECT_EQ(ui::ListSelection(Control(dlg, IDC_DISPLACE_YMETHOD)), 7);
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));
  HWND ask = program::PickUntilDialog(r, CMD_EditApplyFull);
  ASSERT_TRUE(ask && ui::PressButton(ask, IDOK) && ui::WaitGone(ask));
  const std::string out = ui::JoinPath(dir, "dialog.tga");
  ASSERT_TRUE(program::SaveAsWhenFree(r, out));
  ASSERT_TRUE(ui::WaitUntil([&] { return libfiles::ReadTargaWithAlpha(out).w == kW; }));
  EXPECT_EQ(Differences(libfiles::ReadTargaWithAlpha(out),
                        Displace(in, map, {{20, 30}, {100, 150}, {2, 7}, {true, false}, 1}), "dialog"),
            0);
  // A CMYK picture linked to a CMYK map: the methods name the inks, Black too.
  for (const char *name : {"inks", "inkmap"}) {
    const std::string raw = ui::JoinPath(dir, std::string(name) + ".cmyk");
    const Picture noise = Noise(8, 6, name[3] == 's' ? 79 : 80);
    WriteAll(raw, std::string(noise.px.begin(), noise.px.end()));
    ASSERT_TRUE(hostcmd::Run("convert -size 8x6 -depth 8 'cmyk:" + hostcmd::HostPath(raw) + "' tiff:-",
                             ui::JoinPath(dir, std::string(name) + ".tif")));
  }
  ASSERT_TRUE(program::PlayMacro(
      r, "FILE:OPEN FILENAME=\"inkmap.tif\"\nFILE:OPEN FILENAME=\"inks.tif\"\nWINDOW:LINK SOURCE=\"inkmap.tif\"\n"));
  dlg = program::PickUntilDialog(r, CMD_EfxDisplace, "Displacement Options");
  ASSERT_TRUE(dlg);
  std::vector<std::string> inks(methods.begin(), methods.begin() + 5);
  for (const char *ink : {"Cyan", "Magenta", "Yellow", "Black"}) inks.push_back(ink);
  EXPECT_EQ(ui::ListItems(Control(dlg, IDC_DISPLACE_YMETHOD)), inks);
  EXPECT_EQ(ui::ListSelection(Control(dlg, IDC_DISPLACE_YMETHOD)), 7);  // blue's place: yellow
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  ASSERT_TRUE(ui::WaitGone(dlg));
  // Recorded with the inks' methods (cyan across, magenta down), applied,
  // saved and undone, then played back: the same inks.
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditQueueRecord));
  dlg = program::PickUntilDialog(r, CMD_EfxDisplace, "Displacement Options");
  ASSERT_TRUE(dlg);
  for (int i = 0; i < 3; i++) ASSERT_TRUE(ui::PostKey(Control(dlg, IDC_DISPLACE_XMETHOD), VK_DOWN));
  ASSERT_TRUE(ui::PostKey(Control(dlg, IDC_DISPLACE_YMETHOD), VK_UP));
  ASSERT_TRUE(ui::WaitUntil([&] {
    return ui::ListSelection(Control(dlg, IDC_DISPLACE_XMETHOD)) == 5 &&
           ui::ListSelection(Control(dlg, IDC_DISPLACE_YMETHOD)) == 6;
  }));
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  ASSERT_TRUE(ui::WaitGone(dlg));
  ask = program::PickUntilDialog(r, CMD_EditApplyFull);
  ASSERT_TRUE(ask && ui::PressButton(ask, IDOK) && ui::WaitGone(ask));
  const std::string inkOut = ui::JoinPath(dir, "inkout.tif");
  auto inksOf = [&](const std::string &tif) {
    return hostcmd::Run("convert '" + hostcmd::HostPath(tif) + "' -depth 8 cmyk:-", tif + ".cmyk")
               ? ReadAll(tif + ".cmyk")
               : std::string();
  };
  ASSERT_TRUE(program::SaveAsWhenFree(r, inkOut));
  std::string first;
  ASSERT_TRUE(ui::WaitUntil([&] { return (first = inksOf(inkOut)).size() == 8 * 6 * 4; }));
  ASSERT_TRUE(program::WaitPictureFree(r));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditUndo));
  ASSERT_TRUE(ui::WaitUntil([&] { return program::WaitPictureFree(r); }));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditQueueRecord));
  // Saved under another name, unrecorded, so that the output can go.
  ASSERT_TRUE(program::SaveAsWhenFree(r, ui::JoinPath(dir, "inkbase.tif")));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::FileExists(ui::JoinPath(dir, "inkbase.tif")); }));
  ASSERT_TRUE(program::WaitPictureFree(r));
  ASSERT_TRUE(DeleteFileA(inkOut.c_str()));
  ASSERT_TRUE(ui::PostCommand(r.frame, CMD_EditQueuePlay));
  ASSERT_TRUE(ui::WaitUntil([&] { return ui::FileExists(inkOut); }, 4 * ui::kWait));
  ASSERT_TRUE(program::WaitQueueEnd(r.frame));
  EXPECT_FALSE(ui::FindDialog(r.app.pid));
  EXPECT_NE(first, std::string(first.size(), '\0'));
  EXPECT_EQ(inksOf(inkOut), first);
  program::ExitDiscarding(r);
}
