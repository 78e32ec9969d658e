// The queue lines of the brush, fill, punch, bitmap-fill and clipboard
// commands: each keyword's choice words and number range as the brush
// toolbox, fill, punch-and-register and clipboard tables give them, one good
// value and one refused per kind. A range error stores the keyword's default,
// a word no choice names leaves the variable as it was.
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "paint/paint.h"
#include "queue/queue.h"
#include "tests/support/queueparse.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>

namespace {

struct Case {
  const char *line;
  int32_t *(*where)(OptionBlock *o);
  int32_t before;
  int result;
  int32_t after;
};

int32_t *BrushFlags(OptionBlock *) { return &g_BrushOptionsFlag; }
int32_t *BrushCycle(OptionBlock *) { return &g_BrushCycle; }
int32_t *DensResp(OptionBlock *) { return &g_BrushPrsurDensResp; }
int32_t *SizeResp(OptionBlock *) { return &g_BrushPrsurSizeResp; }
int32_t *LineSpacing(OptionBlock *) { return &g_BrushLineSpacing; }
int32_t *MaxSize(OptionBlock *) { return &g_MaxBrushRadius; }
int32_t *SoftCursor(OptionBlock *) { return &g_BrushCursorSoft; }
int32_t *HardCursor(OptionBlock *) { return &g_BrushCursorHard; }
int32_t *CustomCursor(OptionBlock *) { return &g_BrushCursorCustom; }
int32_t *Threshold(OptionBlock *) { return &g_StylusPressure; }
int32_t *Dodge(OptionBlock *) { return &g_DodgeLimit; }
int32_t *Slot(OptionBlock *) { return &g_customBrushSlot; }
int32_t *Connect(OptionBlock *) { return &g_BrushConnect; }
int32_t *Line(OptionBlock *) { return &g_BrushLine; }
int32_t *Size(OptionBlock *) { return &g_BrushSize; }
int32_t *OneTime(OptionBlock *) { return &g_ApplyBrushOneTime; }
int32_t *Smart(OptionBlock *) { return &g_SmartLimit; }
int32_t *MagicAntiAlias(OptionBlock *) { return &g_AntiAliasMagicTool; }
int32_t *MagicDelay(OptionBlock *) { return &g_AntiAliasDelayApply; }
int32_t *PunchX(OptionBlock *o) { return &o->punch.x; }
int32_t *PunchY(OptionBlock *o) { return &o->punch.y; }
int32_t *PunchSource(OptionBlock *o) { return &o->punch.source; }
int32_t *PunchCorner(OptionBlock *o) { return &o->punch.corner; }
int32_t *PunchFlags(OptionBlock *o) { return (int32_t *)&o->punch.flags; }
int32_t *OpenFormat(OptionBlock *o) { return &o->openFormat; }
int32_t *BitmapMask(OptionBlock *o) { return &o->bitmap.mask; }
int32_t *BitmapCalc(OptionBlock *o) { return &o->bitmap.calc; }
int32_t *BitmapPage(OptionBlock *o) { return &o->bitmap.page; }
int32_t *BitmapFlags(OptionBlock *o) { return (int32_t *)&o->bitmap.flags; }

}  // namespace

TEST(QueueRowsPaint, ChoiceWordsAndRangesOfTheBrushFillPunchAndClipboardLines) {
  QueueParser parser;
  QueueContext *q = parser.q;
  OptionBlock *o = q->options;
  int32_t *settings[] = {&g_BrushOptionsFlag,    &g_BrushCycle,        &g_BrushPrsurDensResp, &g_BrushPrsurSizeResp,
                         &g_BrushLineSpacing,    &g_MaxBrushRadius,    &g_BrushCursorSoft,    &g_BrushCursorHard,
                         &g_DodgeLimit,          &g_BrushConnect,      &g_BrushLine,          &g_BrushSize,
                         &g_ApplyBrushOneTime,   &g_SmartLimit,        &g_customBrushSlot,    &g_AntiAliasMagicTool,
                         &g_AntiAliasDelayApply, &g_BrushCursorCustom, &g_StylusPressure};
  int32_t kept[sizeof settings / sizeof settings[0]];
  for (size_t i = 0; i < sizeof settings / sizeof settings[0]; i++) kept[i] = *settings[i];
  g_MaxBrushRadius = 63;

  const Case cases[] = {
      // Pressure and stroke flags: NO clears just its bit, YES sets it.
      {"BRUSH:OPTIONS PRSURDENSITY=YES", BrushFlags, 0x400, 0, 0x480},
      {"BRUSH:OPTIONS PRSURDENSITY=NO", BrushFlags, 0xFFF, 0, 0xF7F},
      {"BRUSH:OPTIONS DECRDENS=Y", BrushFlags, 0, 0, 0x800},
      {"BRUSH:OPTIONS PRSURSIZE=YES", BrushFlags, 0x80, 0, 0x180},
      {"BRUSH:OPTIONS DECRSIZE=NO", BrushFlags, 0xC80, 0, 0x880},
      {"BRUSH:OPTIONS DECRSIZE=MAYBE", BrushFlags, 0x400, QR_SYNTAX, 0x400},
      // Cycling: colour is bits 0-2 together, alpha bit 3.
      {"BRUSH:OPTIONS COLORCYCLE=NO", BrushCycle, 0xF, 0, 0x8},
      {"BRUSH:OPTIONS COLORCYCLE=YES", BrushCycle, 0, 0, 0x7},
      {"BRUSH:OPTIONS ALPHACYCLE=YES", BrushCycle, 0x7, 0, 0xF},
      {"BRUSH:OPTIONS ALPHACYCLE=ON", BrushCycle, 0x7, QR_SYNTAX, 0x7},
      {"BRUSH:OPTIONS DENSRESP=999", DensResp, 100, 0, 999},
      {"BRUSH:OPTIONS DENSRESP=0", DensResp, 50, QR_RANGE, 100},
      {"BRUSH:OPTIONS SIZERESP=1", SizeResp, 100, 0, 1},
      {"BRUSH:OPTIONS SIZERESP=1000", SizeResp, 50, QR_RANGE, 100},
      {"BRUSH:OPTIONS LINESPACING=10000", LineSpacing, 5, 0, 10000},
      {"BRUSH:OPTIONS LINESPACING=10001", LineSpacing, 9, QR_RANGE, 5},
      {"BRUSH:OPTIONS LINESPACING=-1", LineSpacing, 9, QR_RANGE, 5},
      {"BRUSH:OPTIONS MAXSIZE=10000", MaxSize, 63, 0, 10000},
      {"BRUSH:OPTIONS MAXSIZE=10001", MaxSize, 20, QR_RANGE, 63},
      {"BRUSH:OPTIONS SOFTCURSOR=CROSS", SoftCursor, 1, 0, 2},
      {"BRUSH:OPTIONS SOFTCURSOR=CIRCLE", SoftCursor, 1, QR_SYNTAX, 1},
      {"BRUSH:OPTIONS HARDCURSOR=RECT", HardCursor, 1, 0, 3},
      {"BRUSH:OPTIONS HARDCURSOR=SHAPE", HardCursor, 3, 0, 1},
      {"BRUSH:OPTIONS HARDCURSOR=3", HardCursor, 1, QR_SYNTAX, 1},
      // The custom cursor and the pressure threshold, which the brushes' hook parses.
      {"BRUSH:OPTIONS CUSTCURSOR=CROSS", CustomCursor, 1, 0, 2},
      {"BRUSH:OPTIONS CUSTCURSOR=RECT MINPRESSURE=25", CustomCursor, 1, 0, 3},
      {"BRUSH:OPTIONS CUSTCURSOR=ROUND", CustomCursor, 2, QR_SYNTAX, 2},
      {"BRUSH:OPTIONS MINPRESSURE=100", Threshold, 40, 0, 100},
      {"BRUSH:OPTIONS MINPRESSURE=101", Threshold, 0, QR_RANGE, 40},
      {"BRUSH:OPTIONS MINPRESSURE=LOW", Threshold, 7, QR_SYNTAX, 7},
      {"BRUSH:DODGE VALUE=-255", Dodge, 10, 0, -255},
      {"BRUSH:DODGE VALUE=256", Dodge, 0, QR_RANGE, 10},
      {"BRUSH:CUSTOM INDEX=99", Slot, 0, 0, 99},
      {"BRUSH:CUSTOM INDEX=100", Slot, 5, QR_RANGE, 0},
      {"BRUSH:CONNECT CONNECT=YES", Connect, 0, 0, 1},
      {"BRUSH:CONNECT CONNECT=1", Connect, 0, QR_SYNTAX, 0},
      {"BRUSH:LINE LINE=YES", Line, 0, 0, 1},
      {"BRUSH:LINE LINE=OFF", Line, 1, QR_SYNTAX, 1},
      // The size's maximum is the largest soft and hard brush (63 here).
      {"BRUSH:SIZE SIZE=63", Size, 7, 0, 63},
      {"BRUSH:SIZE SIZE=64", Size, 9, QR_RANGE, 7},
      {"BRUSH:APPLY1X ENABLED=YES", OneTime, 0, 0, 1},
      {"BRUSH:APPLY1X ENABLED=TRUE", OneTime, 0, QR_SYNTAX, 0},
      {"FILLS:SMART LIMIT=255", Smart, 40, 0, 255},
      {"FILLS:SMART LIMIT=256", Smart, 1, QR_RANGE, 40},
      // The magic wand's limit is the smart fill's.
      {"TOOLS:MAGIC LIMIT=17", Smart, 40, 0, 17},
      {"TOOLS:MAGIC LIMIT=256", Smart, 1, QR_RANGE, 40},
      {"TOOLS:MAGIC ANTIALIAS=YES", MagicAntiAlias, 0, 0, 1},
      {"TOOLS:MAGIC ANTIALIAS=2", MagicAntiAlias, 0, QR_SYNTAX, 0},
      {"TOOLS:MAGIC DELAYAA=NO", MagicDelay, 1, 0, 0},
      // A punch line starts from the window's point (none here: 0, 0) and the
      // register settings (the punch point, the lower left corner, links).
      {"WINDOW:PUNCH PUNCH=12,34", PunchX, 0, 0, 12},
      {"WINDOW:PUNCH PUNCH=12,34", PunchY, 0, 0, 34},
      {"WINDOW:PUNCH PUNCH=12", PunchY, 5, QR_MISSING, 0},
      {"WINDOW:PUNCH REGISTER=CENTER", PunchSource, 9205, 0, 9204},
      {"WINDOW:PUNCH REGISTER=CORNER", PunchSource, 9203, 0, 9205},
      {"WINDOW:PUNCH REGISTER=MIDDLE", PunchSource, 9205, QR_SYNTAX, 9203},
      {"WINDOW:PUNCH CORNER=ULC", PunchCorner, 9209, 0, 9206},
      {"WINDOW:PUNCH CORNER=LRC", PunchCorner, 9209, 0, 9208},
      {"WINDOW:PUNCH CORNER=MID", PunchCorner, 9206, QR_SYNTAX, 9209},
      {"WINDOW:PUNCH LINK=NO", PunchFlags, 3, 0, 0},
      {"WINDOW:PUNCH PASTE=YES", PunchFlags, 0, 0, 3},
      {"WINDOW:PUNCH PASTE=MAYBE", PunchFlags, 0, QR_SYNTAX, 1},
      // The bitmap fill: masking 28203-28206, BLEND the same as NORMAL,
      // one-to-one bit 0 and refresh bit 2; a line starts from the settings
      // (None, Normal, one to one) and must name its file (one that is there).
      {"APPLY:BITMAP FILENAME=queue_ui_test.exe MASK=MATTE", BitmapMask, 28203, 0, 28206},
      {"APPLY:BITMAP FILENAME=queue_ui_test.exe MASK=CLEAR", BitmapMask, 28203, 0, 28204},
      {"APPLY:BITMAP FILENAME=queue_ui_test.exe MASK=OPAQUE", BitmapMask, 28205, QR_SYNTAX, 28203},
      {"APPLY:BITMAP MASK=MATTE", BitmapMask, 28203, QR_SYNTAX, 28206},
      {"APPLY:BITMAP FILENAME=queue_ui_test.exe CALC=SUB-T", BitmapCalc, 6430, 0, 6438},
      {"APPLY:BITMAP FILENAME=queue_ui_test.exe CALC=BLEND", BitmapCalc, 6433, 0, 6430},
      {"APPLY:BITMAP FILENAME=queue_ui_test.exe CALC=SCREEN", BitmapCalc, 6433, QR_SYNTAX, 6430},
      {"APPLY:BITMAP FILENAME=queue_ui_test.exe IMAGE#=7", BitmapPage, 0, 0, 7},
      {"APPLY:BITMAP FILENAME=queue_ui_test.exe IMAGE#=-1", BitmapPage, 3, QR_RANGE, 0},
      {"APPLY:BITMAP FILENAME=queue_ui_test.exe 1TO1=NO", BitmapFlags, 7, 0, 0},
      {"APPLY:BITMAP FILENAME=queue_ui_test.exe REFRESH=YES", BitmapFlags, 0, 0, 5},
      {"APPLY:BITMAP FILENAME=queue_ui_test.exe REFRESH=2", BitmapFlags, 0, QR_SYNTAX, 1},
      {"FILE:CLIPBOARD-LOAD TYPE=TIF", OpenFormat, -1, 0, 1},
      {"FILE:CLIPBOARD-LOAD TYPE=BMP", OpenFormat, -1, 0, 3},
      {"FILE:CLIPBOARD-LOAD TYPE=XYZ", OpenFormat, -1, QR_SYNTAX, -1},
      // A line without TYPE= leaves the format to the file's name.
      {"FILE:CLIPBOARD-LOAD", OpenFormat, 3, 0, -1},
  };
  for (const Case &c : cases) {
    int32_t *at = c.where(o);
    *at = c.before;
    CopyText(q->lineBuffer, sizeof q->lineBuffer, c.line);
    EXPECT_EQ(ParseQueueLine(nullptr, q), c.result) << c.line << ": " << q->errorText;
    EXPECT_EQ(*at, c.after) << c.line;
  }
  // Nor does it keep the file an earlier line named.
  CopyText(o->fileName, sizeof o->fileName, "earlier.bmp");
  CopyText(q->lineBuffer, sizeof q->lineBuffer, "FILE:CLIPBOARD-LOAD TYPE=BMP");
  EXPECT_EQ(ParseQueueLine(nullptr, q), 0) << q->errorText;
  EXPECT_STREQ(o->fileName, "");

  for (size_t i = 0; i < sizeof settings / sizeof settings[0]; i++) *settings[i] = kept[i];
}
