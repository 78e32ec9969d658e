// The effect rows' keywords read into the effects' parameter blocks: each
// kind of value (choice word, flag word, number range, colour, pair) with a
// good line and a bad word or an out-of-range value, and the displacement's
// colour words written for a CMYK image.
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "effects/effects.h"
#include "queue/queue.h"
#include "tests/support/queueparse.h"
#include "tests/support/taskimages.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The options' 32-bit word at an offset.
struct Queue : QueueParser {
  int32_t Word(size_t offset) const {
    int32_t w;
    memcpy(&w, (const char *)q->options + offset, sizeof w);
    return w;
  }
};

#define AT(field) offsetof(OptionBlock, field)

}  // namespace

TEST(QueueRowsEffects, KeywordsTakeTheirWordsAndRanges) {
  Queue queue;
  OptionBlock *o = queue.q->options;
  const int32_t savedMaxEfx = g_MaxEfxSize;
  g_MaxEfxSize = 40;
  // Each line on its own; where it reads, the word at `offset` holds `want`
  // afterwards. Flag words start at `before`.
  struct Case {
    const char *line;
    int result;
    size_t offset;
    int32_t before, want;
  } cases[] = {
      {"EFX:GLOW PLACE=OVER", QR_DISPATCH, AT(glow.placement), 0, 30004},
      {"EFX:GLOW PLACE=un FILTER=ROUND", QR_DISPATCH, AT(glow.filter), 0, 30006},
      {"EFX:GLOW PLACE=SIDEWAYS", QR_SYNTAX, 0, 0, 0},
      {"EFX:GLOW SOFT=40", QR_DISPATCH, AT(glow.softness), 0, 40},
      {"EFX:GLOW THICK=41", QR_RANGE, 0, 0, 0},  // beyond MaxEfxSize
      {"EFX:EMBOSS ANGLE=359 PLACE=UNDER", QR_DISPATCH, AT(emboss.placement), 0, 30210},
      {"EFX:EMBOSS ANGLE=360", QR_RANGE, 0, 0, 0},
      {"EFX:SHADOW DROP=-32768,32768", QR_DISPATCH, AT(dropShadow.dropY), 0, 32768},
      {"EFX:SHADOW DROP=0,32769", QR_RANGE, 0, 0, 0},
      {"EFX:SHADOW PLACE=OVER", QR_DISPATCH, AT(dropShadow.placement), 0, 30105},
      {"EFX:REMAP SATOUT=255,0", QR_DISPATCH, AT(remap.satOut[1]), 99, 0},
      {"EFX:REMAP HUEIN=0,256", QR_RANGE, 0, 0, 0},
      {"EFX:HI-CON SETPT=100,50", QR_DISPATCH, AT(hiCon.setPoint[0]), 0, 100},
      {"EFX:POSTERIZE PLANE=SAT RANGE=0,255", QR_DISPATCH, AT(posterize.plane), 0, 30517},
      {"EFX:POSTERIZE PLANE=VALUE", QR_SYNTAX, 0, 0, 0},
      {"EFX:MONOCHROME MODE=LUM", QR_DISPATCH, AT(monochrome.methodRGB), 0, 30603},
      {"EFX:MONOCHROME MODE=AVG,BLK", QR_DISPATCH, AT(monochrome.methodCMYK), 0, 30613},
      {"EFX:MONOCHROME MODE=GREY", QR_SYNTAX, 0, 0, 0},
      {"EFX:PIXELLATE COLOR=SAMPLE ALIGN=YES", QR_DISPATCH, AT(pixellate.flags), 8, 9},
      {"EFX:PIXELLATE SIZE=8192,0", QR_RANGE, 0, 0, 0},
      {"EFX:POINTILLIZE RANDPOSN=YES", QR_DISPATCH, AT(pointillize.positionOptions), 1, 3},
      // A re-seed is done before the line runs and never kept: the flag 16 goes.
      {"EFX:POINTILLIZE ANTIALIAS=NO", QR_DISPATCH, AT(pointillize.flags), 31, 13},
      {"EFX:POINTILLIZE SEEDRAND=YES RANDTABLE=YES", QR_DISPATCH, AT(pointillize.flags), 0, 8},
      {"EFX:POINTILLIZE VARYANGLEBY=SAT", QR_DISPATCH, AT(pointillize.varyAngleBy), 0, 9416},
      {"EFX:POINTILLIZE OVERLAP=-99,100", QR_RANGE, 0, 0, 0},
      {"EFX:MOSAIC SHAPE=OCTA", QR_DISPATCH, AT(mosaic.shape), 0, 9535},
      {"EFX:MOSAIC FILLIMAGE=YES OVERUNDER=YES", QR_DISPATCH, AT(mosaic.flags), 1, 1 + 128 + 256},
      {"EFX:MOSAIC SEEDRAND=NO", QR_DISPATCH, AT(mosaic.flags), 64 + 32, 32},
      {"EFX:MOSAIC FILLIMAGE=MAYBE", QR_SYNTAX, 0, 0, 0},
      {"EFX:MOSAIC BORDER=-100,20", QR_RANGE, 0, 0, 0},
      {"EFX:MOSAIC BACKGRND=IMAGE", QR_DISPATCH, AT(mosaic.background), 0, 9516},
      // A keyword whose beginning is an earlier keyword is still its own;
      // an abbreviation still takes the first keyword it begins.
      {"EFX:MOSAIC SIZERANGE=90,110", QR_DISPATCH, AT(mosaic.sizeMax), 0, 110},
      {"EFX:MOSAIC SIZE=7,8", QR_DISPATCH, AT(mosaic.height), 0, 8},
      {"EFX:MOSAIC SIZ=9,10", QR_DISPATCH, AT(mosaic.height), 0, 10},
      {"EFX:MOSAIC ANGLERANGE=-5,5", QR_DISPATCH, AT(mosaic.angleMin), 0, -5},
      {"EFX:MOSAIC SHAPERANGE=3", QR_DISPATCH, AT(mosaic.shapeRange), 0, 3},
      {"EFX:POINTILLIZE VARYSIZEBY=HUE", QR_DISPATCH, AT(pointillize.varySizeBy), 0, 9406},
      {"EFX:POINTILLIZE VARYSIZE=YES", QR_DISPATCH, AT(pointillize.sizeOptions), 2, 3},
      {"EFX:DISPLACE HMETHOD=CYA", QR_DISPATCH, AT(displace.method[0]), 0, 5},
      {"EFX:DISPLACE VMETHOD=BLK", QR_DISPATCH, AT(displace.method[1]), 0, 8},
      {"EFX:DISPLACE VMETHOD=PINK", QR_SYNTAX, 0, 0, 0},
      {"EFX:DISPLACE EDGES=CANVAS INVERTY=YES", QR_DISPATCH, AT(displace.flags), 4, 6},
      {"EFX:DISPLACE OFFSET=128,256", QR_RANGE, 0, 0, 0},
      {"EFX:MOTION TYPE=SPINLEFT", QR_DISPATCH, AT(motion.type), 0, 6},
      {"EFX:MOTION DISTANCE=0", QR_RANGE, 0, 0, 0},
      {"EFX:MOTION INTENSITY=101", QR_RANGE, 0, 0, 0},
      {"EFX:MOTION MASKED=YES DOUBLEXP=NO", QR_DISPATCH, AT(motion.flags), 3, 6},
  };
  for (const Case &c : cases) {
    if (c.offset) memcpy((char *)o + c.offset, &c.before, sizeof c.before);
    EXPECT_EQ(queue.Parse(c.line), c.result) << c.line << ": " << queue.q->errorText;
    if (c.result == QR_DISPATCH && c.offset) {
      EXPECT_EQ(queue.Word(c.offset), c.want) << c.line;
    }
  }
  g_MaxEfxSize = savedMaxEfx;

  // Colours: RGB words fill the swatch's blue-green-red bytes, CMYK words its
  // ink bytes; a level above 255 is out of range.
  ASSERT_EQ(queue.Parse("EFX:HI-CON LOCOLR=1,2,3 HICMYK=4,5,6,7"), QR_DISPATCH) << queue.q->errorText;
  EXPECT_EQ(o->hiCon.low.red, 1);
  EXPECT_EQ(o->hiCon.low.green, 2);
  EXPECT_EQ(o->hiCon.low.blue, 3);
  EXPECT_EQ(o->hiCon.high.cyan, 4);
  EXPECT_EQ(o->hiCon.high.magenta, 5);
  EXPECT_EQ(o->hiCon.high.yellow, 6);
  EXPECT_EQ(o->hiCon.high.black, 7);
  EXPECT_EQ(queue.Parse("EFX:GLOW COLOR=0,0,256"), QR_RANGE);
  EXPECT_EQ(queue.Parse("EFX:EMBOSS LOCMYK=1,2,3"), QR_MISSING);
}

// A line starts with no LUT file: one that names none leaves it empty.
TEST(QueueRowsEffects, AnImageControlLineStartsWithoutALutFile) {
  Queue queue;
  const std::string lut = ui::ProgramPath();  // a file that exists
  ASSERT_EQ(queue.Parse("EFX:IMAGE-CONTROL LUTNAME=\"" + lut + "\""), QR_DISPATCH) << queue.q->errorText;
  EXPECT_STRNE(queue.q->options->lutName, "");
  ASSERT_EQ(queue.Parse("EFX:IMAGE-CONTROL"), QR_DISPATCH) << queue.q->errorText;
  EXPECT_STREQ(queue.q->options->lutName, "");
}

// Methods 5-7 are red, green and blue of an RGB image but cyan, magenta and
// yellow of a CMYK one: a line recorded over a CMYK image says so, and reads
// back to the same methods.
TEST(QueueRowsEffects, DisplaceMethodsOfACMYKImageAreWrittenAsInks) {
  Queue queue;
  taskimages::SpillSetup spill("queue_rows_effects_spill");
  taskimages::Image image = taskimages::MakeImage(6, 3, 0, "inks.tga");
  QueueContext *q = queue.q;
  q->command = LookupQueueCommand("EFX:DISPLACE");
  ASSERT_TRUE(q->command);
  struct Case {
    int model, h, v;
    const char *hWord, *vWord;
  } cases[] = {{COLORMODEL_CMYK, 5, 7, "HMETHOD=CYA", "VMETHOD=YEL"},
               {COLORMODEL_CMYK, 6, 8, "HMETHOD=MAG", "VMETHOD=BLK"},
               {COLORMODEL_CMYK, 2, 4, "HMETHOD=LUM", "VMETHOD=ALPHA"},
               {COLORMODEL_RGB, 5, 7, "HMETHOD=RED", "VMETHOD=BLU"}};
  for (const Case &c : cases) {
    image.r->ColorModel = c.model;
    q->options->displace.method[0] = c.h;
    q->options->displace.method[1] = c.v;
    ASSERT_EQ(FormatQueueLine(image.pane, q), 0) << q->errorText;
    const std::string line = q->lineBuffer;
    EXPECT_NE(line.find(std::string(" ") + c.hWord + " "), std::string::npos) << line;
    EXPECT_NE(line.find(std::string(" ") + c.vWord + " "), std::string::npos) << line;
    q->options->displace.method[0] = q->options->displace.method[1] = 0;
    ASSERT_EQ(queue.Parse(line, image.pane), QR_DISPATCH) << line << ": " << q->errorText;
    EXPECT_EQ(q->options->displace.method[0], c.h) << line;
    EXPECT_EQ(q->options->displace.method[1], c.v) << line;
  }
  taskimages::DestroyImage(image);
}
