// Queue lines of the object and geometry commands: their choice words and
// ranges as the option block takes them. A good line stores its value; an
// unknown word is a syntax error; a value out of range is a range error that
// stores the keyword's default instead.
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "geometry/geometry.h"
#include "objects/objects.h"
#include "queue/queue.h"
#include "tests/support/queueparse.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>

namespace {

// One row of the table: a queue line, the code the parser must return for it, and the one value to
// look at afterwards. The value is fetched through a function because the rows look at fields of
// several types and, for the LAYERS lines, at a global outside the option block. Widening all of
// them to int64_t lets one comparison serve the whole table.
struct Case {
  const char *line;
  int result;
  // A plain function pointer, so the lambdas that FIELD and TENTHS expand to must stay without
  // captures; whatever a row reads has to come from the block or from a global.
  int64_t (*read)(const OptionBlock &o);
  // Checked for refused lines too: there it is the default, or the value the line found in place.
  int64_t want;
};

// The cast to void keeps the LAYERS rows, which read a global and ignore the block, from leaving
// the parameter unused. The expression is worked out in the fields' own types and only its result
// is widened.
#define FIELD(expr)                     \
  [](const OptionBlock &o) -> int64_t { \
    (void)o;                            \
    return (int64_t)(expr);             \
  }
// Real numbers are compared in tenths.
#define TENTHS(expr) [](const OptionBlock &o) -> int64_t { return (int64_t)std::lround((expr)*10); }

// Some rows pack several values into one number so that a single comparison covers them.
// SIZE=3,9999 reads back as 3 * 10000 + 9999 = 39999, and RANGE=10,200 as 10 * 1000 + 200 = 10200.
// The light angle adds 100 first, which keeps the horizontal part positive: (-90 + 100) * 1000 +
// 90 = 10090. A multiplier must be larger than the greatest second value, or two different pairs
// could read the same.
const Case kCases[] = {
    {"APPLY:SHADOW CAST=BACK", 0, FIELD(o.shadow.cast), 7703},
    {"APPLY:SHADOW CAST=o", 0, FIELD(o.shadow.cast), 7704},
    {"APPLY:SHADOW CAST=FRONT", QR_SYNTAX, FIELD(o.shadow.cast), 7702},
    {"APPLY:SHADOW OFFSET=9999", 0, FIELD(o.shadow.offset), 9999},
    {"APPLY:SHADOW OFFSET=10000", QR_RANGE, FIELD(o.shadow.offset), 10},
    {"APPLY:SHADOW ANGLE=45.7", 0, TENTHS(o.shadow.angle), 457},
    {"APPLY:SHADOW ANGLE=360", QR_RANGE, TENTHS(o.shadow.angle), 1350},
    {"APPLY:SHADOW TRANS=256", QR_RANGE, FIELD(o.shadow.transparency), 255},
    {"APPLY:SHADOW SOFT=127", 0, FIELD(o.shadow.softness), 127},
    {"APPLY:SHADOW SOFT=128", QR_RANGE, FIELD(o.shadow.softness), 2},
    {"APPLY:SHADOW COLOR=10,20,30", 0,
     FIELD(o.shadow.color.red << 16 | o.shadow.color.green << 8 | o.shadow.color.blue), 0x0A141E},
    {"APPLY:SHADOW CMYK=1,2,3,4", 0,
     FIELD(o.shadow.color.cyan << 24 | o.shadow.color.magenta << 16 | o.shadow.color.yellow << 8 |
           o.shadow.color.black),
     0x01020304},
    {"APPLY:SHADOW ANGLEONLY=YES", 0, FIELD(o.shadow.flags), 1},
    {"APPLY:SHADOW ANGLEONLY=MAYBE", QR_SYNTAX, FIELD(o.shadow.flags), 0},
    {"APPLY:EDGES STYLE=RECT", 0, FIELD(o.edges.style), 28002},
    {"APPLY:EDGES STYLE=NONE", 0, FIELD(o.edges.style), 28003},
    {"APPLY:EDGES STYLE=ROUND", QR_SYNTAX, FIELD(o.edges.style), 28001},
    {"APPLY:EDGES PLACE=UNDER", 0, FIELD(o.edges.place), 28008},
    {"APPLY:EDGES PLACE=ABOVE", QR_SYNTAX, FIELD(o.edges.place), 28009},
    {"APPLY:EDGES SIZE=3,9999", 0, FIELD(o.edges.sizeX * 10000 + o.edges.sizeY), 39999},
    {"APPLY:EDGES SIZE=3,0", QR_RANGE, FIELD(o.edges.sizeY), 2},
    {"APPLY:EDGES ANGLE=359", 0, FIELD(o.edges.angle), 359},
    {"APPLY:EDGES ANGLE=360", QR_RANGE, FIELD(o.edges.angle), 0},
    {"APPLY:EDGES SOFT=127", 0, FIELD(o.edges.softness), 127},
    {"APPLY:EDGES SOFT=128", QR_RANGE, FIELD(o.edges.softness), 0},  // MaxEfxSize is 127 here
    {"APPLY:SOFTNESS SOFT=127", 0, FIELD(o.words[OB_OBJSOFTNESS]), 127},
    {"APPLY:SOFTNESS SOFT=128", QR_RANGE, FIELD(o.words[OB_OBJSOFTNESS]), 0},
    {"APPLY:TRANSPARENCY TRANS=0", 0, FIELD(o.words[OB_TRANSPARENCY]), 0},
    {"APPLY:TRANSPARENCY TRANS=256", QR_RANGE, FIELD(o.words[OB_TRANSPARENCY]), 255},
    {"IMAGE:TRACE METHOD=LUM", 0, FIELD(o.trace.method), 9112},
    {"IMAGE:TRACE METHOD=ALPHA", 0, FIELD(o.trace.method), 9123},
    {"IMAGE:TRACE METHOD=BLK", 0, FIELD(o.trace.method), 9122},
    {"IMAGE:TRACE METHOD=GREEN", QR_SYNTAX, FIELD(o.trace.method), 9123},
    {"IMAGE:TRACE AREA=WINDOW", 0, FIELD(o.trace.area), 9104},
    {"IMAGE:TRACE AREA=POLYGON", QR_SYNTAX, FIELD(o.trace.area), 9103},
    {"IMAGE:TRACE CURVE=B", 0, FIELD(o.trace.curve), 9107},
    {"IMAGE:TRACE RANGE=10,200", 0, FIELD(o.trace.low * 1000 + o.trace.high), 10200},
    {"IMAGE:TRACE RANGE=10,256", QR_RANGE, FIELD(o.trace.high), 255},
    {"IMAGE:TRACE WIN=0,1,32768,3", 0, FIELD(o.trace.window[2]), 32768},
    {"IMAGE:TRACE WIN=0,1,32769,3", QR_RANGE, FIELD(o.trace.window[2]), -1},
    {"IMAGE:TRACE TOLERANCE=12.5", 0, TENTHS(o.trace.tolerance), 125},
    {"IMAGE:TRACE TOLERANCE=0.4", QR_RANGE, TENTHS(o.trace.tolerance), 40},
    {"IMAGE:TRACE TOLERANCE=25.1", QR_RANGE, TENTHS(o.trace.tolerance), 40},
    {"IMAGE:TRACE INFLANGLE=360", QR_RANGE, FIELD(o.trace.inflectionAngle), 45},
    {"IMAGE:TRACE INFLSEGS=999", 0, FIELD(o.trace.inflectionSegments), 999},
    {"IMAGE:TRACE INFLSEGS=1000", QR_RANGE, FIELD(o.trace.inflectionSegments), 3},
    {"IMAGE:TRACE MERGEPTS=YES TRACE=YES", 0, FIELD(o.trace.flags), 0x18},
    {"IMAGE:TRACE MERGEPTS=SOMETIMES", QR_SYNTAX, FIELD(o.trace.flags), 0},
    {"IMAGE:WARP AREA=CLIP", 0, FIELD(o.warp.area), 31603},
    {"IMAGE:WARP AREA=PAGE", QR_SYNTAX, FIELD(o.warp.area), 31601},
    {"IMAGE:WARP MASK=MATTE", 0, FIELD(o.warp.masking), 31614},
    {"IMAGE:WARP MASK=OPAQUE", QR_SYNTAX, FIELD(o.warp.masking), 31611},
    {"IMAGE:WARP CALC=SUB-T", 0, FIELD(o.warp.calculateMode), 6438},
    {"IMAGE:WARP CALC=BLEND", 0, FIELD(o.warp.calculateMode), 6430},
    {"IMAGE:WARP CALC=XOR", QR_SYNTAX, FIELD(o.warp.calculateMode), 6430},
    {"IMAGE:WARP TYPE=GOURAUD", 0, FIELD(o.warp.shadeType), 31710},
    {"IMAGE:WARP TYPE=SMOOTH", QR_SYNTAX, FIELD(o.warp.shadeType), 31711},
    {"IMAGE:WARP HORZ=OFF SHADE=ON REVERSE=YES SHADEONLY=YES", 0, FIELD(o.warp.flags), 0x40 | 0x800 | 0x1000 | 0x2000},
    {"IMAGE:WARP VERT=NO", QR_SYNTAX, FIELD(o.warp.flags), 0x60},
    {"IMAGE:WARP TRANS=256", QR_RANGE, FIELD(o.warp.transparency), 255},
    {"IMAGE:WARP ANGLE=-90,90", 0, FIELD((o.warp.lightAngleH + 100) * 1000 + o.warp.lightAngleV), 10090},
    {"IMAGE:WARP ANGLE=-91,0", QR_RANGE, FIELD(o.warp.lightAngleH), 20},
    {"IMAGE:WARP LIGHT=0,1000", QR_RANGE, FIELD(o.warp.main), 70},
    {"IMAGE:WARP HILIT=999,10", 0, FIELD(o.warp.highlightValue * 1000 + o.warp.gloss), 999010},
    {"IMAGE:WARP HILIT=20,9", QR_RANGE, FIELD(o.warp.gloss), 500},
    {"IMAGE:WARP DEPTH=0,1000", QR_RANGE, FIELD(o.warp.depthLow), 100},
    {"LAYERS:OPTIONS DELETE=NO", 0, FIELD(g_LayersDeleteOption), 7353},
    {"LAYERS:OPTIONS DELETE=Y", 0, FIELD(g_LayersDeleteOption), 7352},
    {"LAYERS:OPTIONS DELETE=NEVER", QR_SYNTAX, FIELD(g_LayersDeleteOption), 7351},
};
#undef FIELD
#undef TENTHS

}  // namespace

// The loop runs each row from freshly set options, so rows can be added or moved without touching
// their neighbours. The two checks after it need a starting state of their own and therefore stand
// outside the table.
TEST(QueueRowsObjects, ChoiceWordsAndRangesOfTheObjectAndGeometryLines) {
  QueueParser parser;
  QueueContext *q = parser.q;
  OptionBlock *o = q->options;
  // Both globals outlive this test, so they are put back at the end. The checks are EXPECT and not
  // ASSERT, which lets a failed row carry on to that restoring code.
  const int32_t maxEfx = g_MaxEfxSize, layersDelete = g_LayersDeleteOption;
  g_MaxEfxSize = 127;
  for (const Case &c : kCases) {
    // Without a reset, one row's value would leak into the next: METHOD=BLK stores 9122, and the
    // refused METHOD=GREEN after it would then find 9122 where 9123 is wanted.
    InitObjectOptions(o);
    InitGeometryOptions(o);
    // This option is set by hand because it lies outside the block. DELETE=Y leaves 7352, so the
    // refused DELETE=NEVER would otherwise not find 7351.
    g_LayersDeleteOption = 7351;
    // The parser takes its text from the context's line buffer, so each line is copied there
    // before the call.
    CopyText(q->lineBuffer, sizeof q->lineBuffer, c.line);
    EXPECT_EQ(ParseQueueLine(nullptr, q), c.result) << c.line << ": " << q->errorText;
    EXPECT_EQ(c.read(*o), c.want) << c.line;
  }
  // The edges' softness reaches as far as the preferences' largest effect size.
  g_MaxEfxSize = 200;
  // The limit is looked up when the line is parsed: 200 passes now, although 128 was refused in
  // the loop while the limit stood at 127.
  CopyText(q->lineBuffer, sizeof q->lineBuffer, "APPLY:EDGES SOFT=200");
  EXPECT_EQ(ParseQueueLine(nullptr, q), 0) << q->errorText;
  EXPECT_EQ(o->edges.softness, 200);
  // A trace line traces only when it says so: the order left by an earlier
  // line is cleared, merge near points is kept.
  o->trace.flags = TRACE_START | TRACE_MERGEPOINTS;
  // The line names neither TRACE= nor MERGEPTS=, so any change in the flags comes from how a line
  // starts and not from a keyword.
  CopyText(q->lineBuffer, sizeof q->lineBuffer, "IMAGE:TRACE CURVE=LINE");
  EXPECT_EQ(ParseQueueLine(nullptr, q), 0) << q->errorText;
  EXPECT_EQ(o->trace.flags, (uint32_t)TRACE_MERGEPOINTS);
  g_MaxEfxSize = maxEfx;
  g_LayersDeleteOption = layersDelete;
}
