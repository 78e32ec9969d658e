// The queue lines of the grid, rulers, tool windows, page setup and New
// Image rows: each keyword's choice words and ranges, a good line and a bad
// word or an out-of-range value per kind, and the options those lines fill
// starting from their settings.
#include "core/memory/imagerec.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "tests/support/queueparse.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Parser = QueueParser;

}  // namespace

// The steps build on each other: the refused words further down are expected to leave what the
// last good line stored, so moving or changing a good line also changes the wanted values in the
// table of bad ones.
TEST(QueueRowsPanels, GridAndRulerLinesSetTheirDefaults) {
  Parser parse;
  // Starts with bit 0 set and bit 1 clear, so that INVERT=NO has something to clear and BELOW=YES
  // something to set: 1 becomes 2.
  g_GridFlag = 1;
  ASSERT_EQ(parse("VIEW:GRID STATE=ON UNITS=MM FREQ=10,20 ORIG=5,0 YORG=TOP BELOW=YES INVERT=NO COLOR=1,2,3"), 0)
      << parse.q->errorText;
  EXPECT_EQ(g_GridState, 31401);
  EXPECT_EQ(g_GridUnits, 31407);
  EXPECT_EQ(g_GridFrequency[0], 10);
  EXPECT_EQ(g_GridFrequency[1], 20);
  EXPECT_EQ(g_GridOrigin[0], 5);
  EXPECT_EQ(g_GridTopOrigin, 1);
  EXPECT_EQ(g_GridFlag, 2);  // below objects, not inverted
  // Red goes into the high byte here: 1, 2, 3 gives 0x010203. The page setup's font colour is
  // stored the other way round.
  EXPECT_EQ(g_GridColor, 0x010203);
  ASSERT_EQ(parse("view:grid st=off un=pt yorg=b"), 0) << parse.q->errorText;  // case and abbreviations
  EXPECT_EQ(g_GridState, 31402);
  EXPECT_EQ(g_GridUnits, 31408);
  EXPECT_EQ(g_GridTopOrigin, 0);

  // Cleared so that the bits found afterwards come from this line alone.
  g_RulerFlag = 0;
  ASSERT_EQ(parse("VIEW:RULERS STATE=ON UNITS=IN ORIG=0,99999 GUIDES=NO SNAP=YES LOCK=YES RESIZE=YES COPYGUIDES=NO "
                  "INVERT=YES BELOW=NO COLOR=255,0,16"),
            0)
      << parse.q->errorText;
  EXPECT_EQ(g_RulerState, 31501);
  EXPECT_EQ(g_RulerUnits, 31506);
  // The largest origin taken; 100000 is refused further down.
  EXPECT_EQ(g_RulerOrigin[1], 99999);
  EXPECT_EQ(g_RulerShowGuides, 0);
  // Snap, lock, resize and invert are the four words answered YES, and together they make 45.
  // GUIDES= has a variable of its own and adds no bit.
  EXPECT_EQ(g_RulerFlag, 8 | 4 | 32 | 1);
  EXPECT_EQ(g_RulerGuidesColor, 0xFF0010);
  // The answer to the resize question holds for its own line only: a line
  // that does not give it starts without it.
  ASSERT_EQ(parse("VIEW:RULERS GUIDES=Y SNAP=N"), 0) << parse.q->errorText;
  EXPECT_EQ(g_RulerShowGuides, 1);
  // From 45 down to 5: SNAP=N takes one bit away and the unmentioned resize answer another, while
  // lock and invert stay as the earlier line set them.
  EXPECT_EQ(g_RulerFlag, 4 | 1);

  // A bad word is a syntax error; a value out of range stores the default.
  struct Bad {
    const char *line;
    int result;
    // Points at the exact word to check, which for a pair is the element that was refused:
    // FREQ=10,100000 looks at the second frequency.
    const int32_t *variable;
    int32_t after;
  } bad[] = {
      {"VIEW:GRID UNITS=CM", QR_SYNTAX, &g_GridUnits, 31408},
      {"VIEW:GRID STATE=MAYBE", QR_SYNTAX, &g_GridState, 31402},
      {"VIEW:GRID FREQ=10,100000", QR_RANGE, &g_GridFrequency[1], 100},
      {"VIEW:GRID ORIG=-1,0", QR_RANGE, &g_GridOrigin[0], 0},
      {"VIEW:GRID COLOR=0,256,0", QR_RANGE, &g_GridColor, 0x008000},
      {"VIEW:GRID BELOW=ON", QR_SYNTAX, &g_GridFlag, 2},
      {"VIEW:RULERS YORG=MIDDLE", QR_SYNTAX, &g_RulerTopOrigin, 0},
      {"VIEW:RULERS UNITS=PX", QR_SYNTAX, &g_RulerUnits, 31506},
      {"VIEW:RULERS ORIG=100000,0", QR_RANGE, &g_RulerOrigin[0], 0},
      {"VIEW:RULERS COLOR=0,0,300", QR_RANGE, &g_RulerGuidesColor, 0x0000FF},
  };
  for (const Bad &b : bad) {
    // Black beforehand, so that the result shows the refused channel's default alone: green 256
    // stores 0x80 and gives 0x008000, blue 300 stores 0xFF and gives 0x0000FF.
    g_GridColor = 0, g_RulerGuidesColor = 0;
    EXPECT_EQ(parse(b.line), b.result) << b.line;
    EXPECT_EQ(*b.variable, b.after) << b.line;
  }
  // The guides file to load is one that exists.
  const std::string file = ui::ProgramPath();
  // The running program's own path is one that is sure to exist, and the quotes hold it together
  // if it contains blanks.
  ASSERT_EQ(parse("VIEW:RULERS FILENAME=\"" + file + "\""), 0) << parse.q->errorText;
  EXPECT_EQ(std::string(g_guidesFileName), file);
}

// Each window's variable goes from 1 to 0 and back to 1, so both words have to cause a change. The
// refused word comes last and must leave the 1 standing.
TEST(QueueRowsPanels, ShowLinesSetTheWindowsVisibility) {
  Parser parse;
  struct Row {
    const char *token;
    int32_t *visible;
  } rows[] = {{"SHOW:BRUSHES", &g_BrushToolboxVisible},   {"SHOW:LASSOEDIT", &g_LassoEditVisible},
              {"SHOW:TOOLBOX", &g_ToolboxVisible},        {"SHOW:TOOLBAR", &g_ToolbarActive},
              {"SHOW:COLORBAR", &g_PaletteWindowVisible}, {"SHOW:LAYERS", &g_LayersToolboxVisible}};
  for (const Row &r : rows) {
    const std::string token = r.token;
    *r.visible = 1;
    EXPECT_EQ(parse(token + " VISIBLE=NO"), 0) << token;
    EXPECT_EQ(*r.visible, 0) << token;
    EXPECT_EQ(parse(token + " VIS=Y"), 0) << token;
    EXPECT_EQ(*r.visible, 1) << token;
    EXPECT_EQ(parse(token + " VISIBLE=HIDDEN"), QR_SYNTAX) << token;
    EXPECT_EQ(*r.visible, 1) << token;
  }
}

TEST(QueueRowsPanels, PageSetupLinesFillTheThreadsPageSetup) {
  Parser parse;
  // A reference into the thread's option block, so every check below sees what the latest line
  // wrote.
  PageSetupInfo &p = parse.q->options->pageSetup;
  // Emptied first, so that no value left from the start-up settings can pass for one the line
  // stored.
  p = PageSetupInfo{};
  ASSERT_EQ(parse("FILE:PAGE-SETUP SIZE=5.5,0 MARGINS=0.5,1.25 ASPECT=120 NATURAL=YES FITPAGE=NO XCENTER=YES "
                  "YCENTER=NO CAPTION=YES STRING=\"@NAME, page = 1\" HORZALIGN=RIGHT VERTALIGN=ABOVE "
                  "FONTNAME=\"Times New Roman\" FONTSIZE=100 FONTWEIGHT=700 FONTITAL=YES FONTUNDERL=NO "
                  "FONTSTRIKE=YES FONTCOLOR=255,128,0 RAWCMYK=YES PERCENT=50.5 CROPMARKS=YES GRAYSCALE=NO BORDER=YES"),
            0)
      << parse.q->errorText;
  // Exact comparison works for these numbers because 5.5, 0.5, 1.25 and 50.5 all have exact binary
  // forms.
  EXPECT_EQ(p.size[0], 5.5);
  EXPECT_EQ(p.size[1], 0.0);
  EXPECT_EQ(p.margins[0], 0.5);
  EXPECT_EQ(p.margins[1], 1.25);
  EXPECT_EQ(p.aspect[0], 120);
  EXPECT_EQ(p.percent, 50.5);
  // YCENTER=NO keeps 0x2 out of the sum. Italic and strikeout do not appear here either, since
  // they go into the font record.
  EXPECT_EQ(p.flags, 0x100 | 0x1 | 0x8 | 0x80 | 0x200 | 0x4 | 0x20);
  // The comma and the equals sign inside the quotes belong to the text and do not end the value or
  // begin a new keyword.
  EXPECT_STREQ(p.caption, "@NAME, page = 1");
  // The horizontal and the vertical word are kept together in one number, so this single check
  // covers both.
  EXPECT_EQ(p.align, 27019);
  EXPECT_STREQ(p.font.lfFaceName, "Times New Roman");
  EXPECT_EQ(p.fontSize, 100);
  EXPECT_EQ(p.font.lfWeight, 700);
  EXPECT_EQ(p.font.lfItalic, 1);
  EXPECT_EQ(p.font.lfUnderline, 0);
  EXPECT_EQ(p.font.lfStrikeOut, 1);
  EXPECT_EQ(p.color, 0x0080FF);  // 0x00BBGGRR
  // Each line starts centred both ways without a caption: what it does not
  // mention is off, and a caption without text is not printed.
  struct Flags {
    const char *line;
    // Worked from the starting value 0x3: XCENTER=NO removes 0x1 and BORDER=YES adds 0x20, which
    // leaves 0x22. The caption bit 0x8 appears only in the row that gives both CAPTION=YES and a
    // text.
    int32_t flags;
    const char *caption;
  } flags[] = {
      {"FILE:PAGE-SETUP HORZ=L", 0x1 | 0x2, ""},      {"FILE:PAGE-SETUP XCENTER=NO BORDER=YES", 0x2 | 0x20, ""},
      {"FILE:PAGE-SETUP CAPTION=YES", 0x1 | 0x2, ""}, {"FILE:PAGE-SETUP CAPTION=YES STRING=Hi", 0x1 | 0x2 | 0x8, "Hi"},
      {"FILE:PAGE-SETUP STRING=Hi", 0x1 | 0x2, "Hi"},
  };
  for (const Flags &f : flags) {
    // All ten low bits are set and an old caption is put in, so anything a line fails to reset
    // shows up in the comparison.
    p.flags = 0x3FF;
    CopyText(p.caption, sizeof p.caption, "old");
    ASSERT_EQ(parse(f.line), 0) << f.line << ": " << parse.q->errorText;
    EXPECT_EQ(p.flags, f.flags) << f.line;
    EXPECT_STREQ(p.caption, f.caption) << f.line;
  }
  EXPECT_EQ(p.align, 27017);

  struct Bad {
    const char *line;
    int result;
  } bad[] = {
      {"FILE:PAGE-SETUP HORZALIGN=MIDDLE", QR_SYNTAX}, {"FILE:PAGE-SETUP VERTALIGN=TOP", QR_SYNTAX},
      {"FILE:PAGE-SETUP FONTSTRIKE=MAYBE", QR_SYNTAX}, {"FILE:PAGE-SETUP BORDER=ON", QR_SYNTAX},
      {"FILE:PAGE-SETUP PERCENT=0.05", QR_RANGE},      {"FILE:PAGE-SETUP PERCENT=10000", QR_RANGE},
      {"FILE:PAGE-SETUP SIZE=-1,0", QR_RANGE},         {"FILE:PAGE-SETUP MARGINS=0,10000", QR_RANGE},
      {"FILE:PAGE-SETUP ASPECT=0", QR_RANGE},          {"FILE:PAGE-SETUP ASPECT=1000", QR_RANGE},
      {"FILE:PAGE-SETUP FONTSIZE=10000", QR_RANGE},    {"FILE:PAGE-SETUP FONTWEIGHT=1001", QR_RANGE},
      {"FILE:PAGE-SETUP FONTCOLOR=0,0,256", QR_RANGE},
  };
  // The lines share one block, and no later line in the list disturbs a default stored by an
  // earlier one, so the defaults can be checked together after the loop.
  for (const Bad &b : bad) EXPECT_EQ(parse(b.line), b.result) << b.line;
  // Out of range, the defaults are stored.
  EXPECT_EQ(p.percent, 100.0);
  EXPECT_EQ(p.size[0], 4.0);
  // The keyword's own default, which is not the 0.75 that the settings give a fresh block.
  EXPECT_EQ(p.margins[1], 0.0);
  EXPECT_EQ(p.aspect[0], 100);
  EXPECT_EQ(p.fontSize, 120);
  EXPECT_EQ(p.font.lfWeight, 400);
  // Blue is the third byte of this colour, and the mask limits the check to it because blue is the
  // channel that was refused.
  EXPECT_EQ(p.color & 0xFF0000, 0);
  EXPECT_EQ(p.align, 27017);  // a bad word changes nothing
}

TEST(QueueRowsPanels, NewImageLinesTakeProportionOrientationAndModel) {
  Parser parse;
  OptionBlock *o = parse.q->options;
  ASSERT_EQ(parse("FILE:NEW PROP=4X5 ORIEN=1971 MODEL=CMYK"), 0) << parse.q->errorText;
  EXPECT_EQ(o->newImageProportion, 2);
  EXPECT_EQ(o->newImageOrientation, 1971);
  EXPECT_EQ(o->newImageModel, COLORMODEL_CMYK);
  ASSERT_EQ(parse("FILE:NEW PROP=SQUARE ORIEN=1970 MODEL=RGB"), 0) << parse.q->errorText;
  EXPECT_EQ(o->newImageProportion, 3);
  EXPECT_EQ(o->newImageOrientation, 1970);
  EXPECT_EQ(o->newImageModel, COLORMODEL_RGB);
  // A line makes only what it says: no preset and no size unless it gives them.
  o->newImagePreset = 1988, o->newImageWidth = 2048, o->newImageHeight = 2048;
  // The preset and size were filled by hand just before, so the zeros below show that the line
  // itself cleared them. The small x also shows that choice words ignore case.
  ASSERT_EQ(parse("FILE:NEW PROP=4x5"), 0) << parse.q->errorText;
  EXPECT_EQ(o->newImagePreset, 0);
  EXPECT_EQ(o->newImageWidth, 0);
  EXPECT_EQ(o->newImageHeight, 0);
  ASSERT_EQ(parse("FILE:NEW PIXELS=300,200 PROP=SQUARE"), 0) << parse.q->errorText;
  EXPECT_EQ(o->newImageWidth, 300);
  EXPECT_EQ(o->newImageHeight, 200);
  EXPECT_EQ(parse("FILE:NEW PROP=6x7"), QR_SYNTAX);
  EXPECT_EQ(parse("FILE:NEW ORIEN=UPRIGHT"), QR_SYNTAX);
  // ORIEN= takes a number, so a word is a syntax error while a number outside its limits is a
  // range error.
  EXPECT_EQ(parse("FILE:NEW ORIEN=1972"), QR_RANGE);
  EXPECT_EQ(parse("FILE:NEW MODEL=HLS"), QR_SYNTAX);
  // Still the values of the last good lines: SQUARE stored 3, and neither the refused words nor
  // the lines that leave out PROP= changed it.
  EXPECT_EQ(o->newImageProportion, 3);
  EXPECT_EQ(o->newImageModel, COLORMODEL_RGB);
}

// A fresh option block's page setup and New Image words start from the
// settings' built-in values, with the pixel aspect 100 by 100.
TEST(QueueRowsPanels, OptionBlocksStartFromTheSettings) {
  // Zeroed memory, so every nonzero value below must have come from the two exchange calls. Only
  // the check on the allocation can end the test early; the later ones carry on, so the block is
  // freed at the end.
  OptionBlock *b = (OptionBlock *)calloc(1, sizeof(OptionBlock));
  ASSERT_TRUE(b);
  ExchangePageSetupSettings(b, 1);
  const PageSetupInfo &p = b->pageSetup;
  EXPECT_EQ(p.margins[0], 0.75);
  EXPECT_EQ(p.margins[1], 0.75);
  EXPECT_EQ(p.size[0], 4.0);
  EXPECT_EQ(p.size[1], 0.0);
  EXPECT_EQ(p.units, 1973);
  EXPECT_EQ(p.aspect[0], 100);
  EXPECT_EQ(p.aspect[1], 100);
  EXPECT_STREQ(p.caption, "@NAME");
  // 0.1 has no exact binary form; the comparison holds because the same nearest double is expected
  // on both sides.
  EXPECT_EQ(p.spacing, 0.1);
  EXPECT_EQ(p.align, 27018);
  EXPECT_EQ(p.fontSize, 120);
  EXPECT_EQ(p.cropMarks[0], 0.375);
  EXPECT_EQ(p.grayScale[0], 3.75);
  EXPECT_EQ(p.grayScale[1], 0.375);
  EXPECT_EQ(p.graySteps, 10);
  EXPECT_EQ(p.borderWidth, 1);
  EXPECT_EQ(p.color, 0);
  EXPECT_EQ(p.percent, 100.0);
  // Both centring bits, 0x1 and 0x2, are on, but the caption bit 0x8 is off even though a caption
  // text is present.
  EXPECT_EQ(p.flags, 0x143);
  ExchangeNewImageSettings(b, 1);
  EXPECT_EQ(b->newImageProportion, 0);
  EXPECT_EQ(b->newImageOrientation, 1971);  // 1024 x 768
  EXPECT_EQ(b->newImageModel, COLORMODEL_RGB);
  free(b);
}
