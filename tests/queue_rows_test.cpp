// The queue command table as the program holds it: its rows in order, the
// names lines may use, and a record-then-play round trip of every row whose
// values are bound to variables.
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "effects/engine/colorplane.h"
#include "effects/effects.h"
#include "effects/engine/lassoapply.h"
#include "geometry/resize/resizecalc.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include "tests/support/queueparse.h"
#include "tests/support/taskimages.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Rows() {
  int n = 0;
  while (g_queueRows[n].token) n++;
  return n;
}

// The value's bytes as the descriptor reads them, for comparing.
std::string Bytes(QueueContext *q, const QueueValue *d) {
  char *at = (char *)QueueValueAddress(q, d);
  switch (d->type) {
    case QV_TEXT: return at;
    case QV_TEXTPTR: return *(char **)at;
    case QV_DOUBLE:
    case QV_CHOICE64: return std::string(at, 8);
    case QV_SHORT: return std::string(at, 2);
    case QV_BYTE:
    case QV_CHOICEBYTE: return std::string(at, 1);
    case QV_RED:
    case QV_GREEN:
    case QV_BLUE:
    case QV_ALPHA:
    case QV_CYAN:
    case QV_MAGENTA:
    case QV_YELLOW:
    case QV_BLACK: return std::string(at, 16);
    default: return std::string(at, 4);
  }
}

// Sets a value to one end of what it may hold (high: the maximum, the last
// choice, the bit set, a text with blanks, commas and equals signs).
void SetValue(QueueContext *q, const QueueParam *p, const QueueValue *d, bool high, const std::string &file) {
  void *at = QueueValueAddress(q, d);
  double lo = d->number[1], hi = d->number[2];
  double v = high ? hi : lo;
  uint8_t *b = (uint8_t *)at;
  switch (d->type) {
    case QV_TEXT:
    case QV_TEXTPTR: {
      char *to = d->type == QV_TEXT ? (char *)at : *(char **)at;
      std::string text = (p->flags & (QP_READFILE | QP_WRITEFILE)) ? file : "a b, c=d";
      if (!high) text = (p->flags & (QP_READFILE | QP_WRITEFILE)) ? file + "x" : "other";
      text = text.substr(0, (size_t)hi);
      strcpy(to, text.c_str());
      return;
    }
    case QV_CHOICE:
    case QV_CHOICEBYTE: {
      const QueueChoice *c = (const QueueChoice *)d->choices;
      int32_t w = (int32_t)c[high ? std::min((int)lo + 1, (int)hi) : (int)lo].value;
      if (d->type == QV_CHOICEBYTE)
        *b = (uint8_t)w;
      else
        memcpy(at, &w, 4);
      return;
    }
    case QV_FLAGBIT: {
      const QueueChoice *c = (const QueueChoice *)d->choices;
      uint32_t w;
      memcpy(&w, at, 4);
      w = high ? (w | (uint32_t)c[1].value) : (w & (uint32_t)c[0].value);
      memcpy(at, &w, 4);
      return;
    }
    case QV_DOUBLE: memcpy(at, &v, 8); return;
    case QV_FLOAT: {
      float f = (float)v;
      memcpy(at, &f, 4);
      return;
    }
    case QV_SHORT: {
      int16_t s = (int16_t)v;
      memcpy(at, &s, 2);
      return;
    }
    case QV_RED: b[2] = (uint8_t)v; return;
    case QV_GREEN: b[1] = (uint8_t)v; return;
    case QV_BLUE: b[0] = (uint8_t)v; return;
    case QV_CYAN: b[10] = (uint8_t)v; return;
    case QV_MAGENTA: b[9] = (uint8_t)v; return;
    case QV_YELLOW: b[8] = (uint8_t)v; return;
    case QV_BLACK: b[11] = (uint8_t)v; return;
    default: {
      int32_t i = (int32_t)v;
      memcpy(at, &i, 4);
      return;
    }
  }
}

}  // namespace

TEST(QueueRows, TheTableHoldsEveryCommandInOrder) {
  InitQueueLanguage();
  ASSERT_EQ(Rows(), 230);
  EXPECT_STREQ(g_queueRows[0].token, "FILE:NEW");
  EXPECT_EQ(g_queueRows[0].id, 6000);
  EXPECT_STREQ(g_queueRows[229].token, "FILE:TGAINFO");
  EXPECT_EQ(g_queueKeywordRows[0].id, 1);
  EXPECT_STREQ(g_queueKeywordRows[15].token, "[OPTIONS]");
  // Lines may name a command by its token or by its name, in any case.
  struct Case {
    const char *name;
    int id;
  } cases[] = {{"FILE:OPEN", 6001},    {"FileOpen", 6001},   {"fileopen", 6001},
               {"VIEW:ZOOM-IN", 6235}, {"ViewZoomIn", 6235}, {"FilePath", 0},
               {"FileTgaInfo", 0},     {"[loop]", 2},        {"EXEC:USER", 6150}};
  for (const Case &c : cases) {
    const QueueCommand *row = LookupQueueCommand(c.name);
    ASSERT_TRUE(row) << c.name;
    EXPECT_EQ(row->id, c.id) << c.name;
  }
  EXPECT_FALSE(LookupQueueCommand("FILE:OPNE"));
  // Frame commands and commands that dispatch nothing carry their flags.
  for (const char *frame :
       {"VIEW:FULL", "VIEW:RULERS", "SHOW:STATUSBAR", "SHOW:TOOLBAR", "SHOW:COLORBAR", "HELP:ABOUT"})
    EXPECT_TRUE(LookupQueueCommand(frame)->flags & QC_FRAME) << frame;
  char name[64];
  EXPECT_STREQ(QueueCommandName(LookupQueueCommand("FILE:SAVE-AS"), 0, name, sizeof name), "FileSaveAs");
  EXPECT_STREQ(QueueCommandName(LookupQueueCommand("FILE:SAVE-AS"), 1, name, sizeof name), "FILE:SAVE-AS");
  EXPECT_STREQ(QueueCommandName(LookupQueueCommand("FLIP:HINGE"), 0, name, sizeof name), "FlipHinge");
}

// A number a line writes into a setting keeps to that setting's limits, and
// a bad one falls back to the setting's default, except for the keywords
// whose own ranges are listed here.
TEST(QueueRows, NumbersThatSetASettingTakeItsLimits) {
  InitQueueLanguage();
  const char *const ownRange[] = {"PREFERENCES:DISPLAY ASPECT=",
                                  "PREFERENCES:SYSTEM DEFRES=",
                                  "PREFERENCES:OBJECTS SPACE=",
                                  "PREFERENCES:OBJECTS MARKER=",
                                  "PREFERENCES:OBJECTS PROXYQUAL=",
                                  "BRUSH:OPTIONS LINESPACING=",
                                  "BRUSH:OPTIONS MAXSIZE=",
                                  "VIEW:GRID ORIG=",
                                  "VIEW:RULERS ORIG="};
  int checked = 0;
  for (int r = 0; g_queueRows[r].token; r++) {
    const QueueCommand &row = g_queueRows[r];
    for (const QueueParam *p = row.params; p && p->keyword; p++) {
      const std::string name = std::string(row.token) + " " + p->keyword;
      if (std::find(std::begin(ownRange), std::end(ownRange), name) != std::end(ownRange)) continue;
      for (int k = 0; k < p->count; k++) {
        const QueueValue &d = p->values[k];
        if ((d.type != QV_INT && d.type != QV_SHORT) || (d.flags & (QVF_INOPTIONS | QVF_INQUEUE))) continue;
        const SettingsRecord *setting = nullptr;
        for (size_t i = 0; i < g_settingsCount; i++) {
          const SettingsRecord &t = g_settingsTable[i];
          // A pair's second value lies one word into its setting.
          if (d.variable == t.variable || (t.type == ST_PAIR && d.variable == (int32_t *)t.variable + 1)) setting = &t;
        }
        if (!setting) continue;
        checked++;
        EXPECT_EQ(d.number[1], setting->minimum) << name;
        if (!(d.flags & QVF_MAXPTR)) {
          EXPECT_EQ(d.number[2], setting->maximum) << name;
        }
      }
    }
  }
  EXPECT_GE(checked, 30);
  // A bad number leaves the setting at its default, not at a copy of it.
  QueueParser parse;
  const int32_t savedRows = g_VICacheRows, savedCpus = g_ProcessorsInSystem;
  g_VICacheRows = 7;
  EXPECT_EQ(parse("PREFERENCES:DISPLAY ROWS=99999"), QR_RANGE);
  EXPECT_EQ(g_VICacheRows, 50);
  // The processor count's default is 0, which asks the system.
  EXPECT_EQ(parse("PREFERENCES:VMM NUMPROCESSORS=65"), QR_RANGE);
  EXPECT_EQ(g_ProcessorsInSystem, 0);
  g_VICacheRows = savedRows, g_ProcessorsInSystem = savedCpus;
}

// Every row whose values are bound: its line, recorded from one set of
// values and played over another, brings the first set back.
TEST(QueueRows, EveryBoundRowRecordsAndPlaysBack) {
  QueueParser parser;
  QueueContext *q = parser.q;
  const std::string file = ui::ProgramPath();  // a file that exists and may be "written" over
  int bound = 0;
  for (const QueueCommand *row = g_queueRows; row->token; row++) {
    if (!row->params) continue;
    bool any = false;
    for (const QueueParam *p = row->params; p->keyword; p++)
      for (int k = 0; k < p->count; k++) SetValue(q, p, &p->values[k], true, file), any = true;
    if (!any) continue;
    bound++;
    // Only a file source names its file and type: the resize line takes one.
    if (!strcmp(row->token, "IMAGE:RESIZE/ROTATE")) q->options->resize.source = RR_SOURCE_FILE;
    // A warp of a window needs an open picture, and none is open here: the
    // clipboard area asks for none.
    if (!strcmp(row->token, "IMAGE:WARP")) q->options->warp.area = WARP_CLIPBOARD;
    q->command = row;
    ASSERT_EQ(FormatQueueLine(nullptr, q), 0) << row->token;
    std::string line = q->lineBuffer;
    // A pointillize or mosaic line's re-seed is done as it plays and never kept.
    if (row->hook == EfxPointillizeQueueHook) q->options->pointillize.flags &= ~PT_SEEDRAND;
    if (row->hook == EfxMosaicQueueHook) q->options->mosaic.flags &= ~MZ_SEEDRAND;
    std::vector<std::string> want;
    for (const QueueParam *p = row->params; p->keyword; p++)
      for (int k = 0; k < p->count; k++) want.push_back(Bytes(q, &p->values[k]));
    for (const QueueParam *p = row->params; p->keyword; p++)
      for (int k = 0; k < p->count; k++) SetValue(q, p, &p->values[k], false, file);
    CopyText(q->lineBuffer, sizeof q->lineBuffer, line.c_str());
    // A link line plays only while its source is open: here none is.
    const bool noSource = row->hook == WindowLinkQueueHook && !FindImageWindowByName("", nullptr);
    EXPECT_EQ(ParseQueueLine(nullptr, q), noSource ? QR_SYNTAX : 0) << line << ": " << q->errorText;
    if (noSource) {
      EXPECT_STREQ(q->errorText, "Link Source Window Not Found");
    }
    size_t i = 0;
    for (const QueueParam *p = row->params; p->keyword; p++)
      for (int k = 0; k < p->count; k++, i++) EXPECT_EQ(Bytes(q, &p->values[k]), want[i]) << line << " " << p->keyword;
  }
  EXPECT_GT(bound, 10);
}

// The lines of the mask, colour-plane and link rows over open images: a new
// line starts from the image's own colour plane and mask fields, and a link
// line names its source by the image's file name, recorded from a link to
// one image and played on another it finds that image again.
TEST(QueueRows, PlaneMaskAndLinkLinesStartFromTheImageAndFindTheirSource) {
  if (!g_optionBlock) {
    ASSERT_EQ(InitThreadOptions(1), 1);
  }
  InitQueueLanguage();
  taskimages::SpillSetup spill("queue_rows_spill");
  taskimages::Image src = taskimages::MakeImage(8, 4, 0, "Source Pic.tga");
  taskimages::Image dst = taskimages::MakeImage(6, 3, 0, "target.tga");
  QueueParser parser;
  QueueContext *q = parser.q;
  OptionBlock *o = q->options;
  auto parse = [&](const std::string &line) {
    CopyText(q->lineBuffer, sizeof q->lineBuffer, line.c_str());
    return ParseQueueLine(dst.pane, q);
  };

  // The image keeps blue (bit 2); the line adds green, or on the CMYK model
  // RED= names bit 0, which locks black there.
  dst.r->ColorModel = COLORMODEL_RGB;
  dst.r->PlaneLocks = 4;
  dst.r->PlaneRandom[1] = 9;
  o->colorPlane = {};
  ASSERT_EQ(parse("IMAGE:COLOR-PLANE GRN=OFF"), 0) << q->errorText;
  EXPECT_EQ(o->colorPlane.model, COLORMODEL_RGB);
  EXPECT_EQ(o->colorPlane.locks, 6u);
  EXPECT_EQ(o->colorPlane.randomize[1], 9);
  ASSERT_EQ(parse("IMAGE:COLOR-PLANE MODEL=CMYK BLU=ON RED=OFF RAND=1,2,3,4"), 0) << q->errorText;
  EXPECT_EQ(o->colorPlane.model, COLORMODEL_CMYK);
  EXPECT_EQ(o->colorPlane.locks, 1u);
  EXPECT_EQ(o->colorPlane.randomize[3], 4);
  // Put into the image, the model stays on its side of CMYK: an image of
  // blue, green, red and alpha bytes moves between RGB and HLS only.
  struct ModelCase {
    int pixelBytes, model, kept;
  } models[] = {{4, COLORMODEL_CMYK, COLORMODEL_RGB},
                {4, COLORMODEL_HLS, COLORMODEL_HLS},
                {5, COLORMODEL_RGB, COLORMODEL_CMYK},
                {5, COLORMODEL_HLS, COLORMODEL_CMYK}};
  for (const ModelCase &m : models) {
    ImageRecord copy = *dst.r;
    copy.PixelBytes = m.pixelBytes;
    copy.ImageFlags = m.pixelBytes == 5 ? (uint32_t)IF_CMYK : 0u;
    ColorPlaneRecord plane = o->colorPlane;
    plane.model = m.model;
    SetColorPlane(&copy, &plane);
    EXPECT_EQ(copy.ColorModel, m.kept) << m.pixelBytes << " " << m.model;
    EXPECT_EQ(copy.PlaneLocks, 1u);
  }

  dst.r->MaskMode = MASK_USE, dst.r->MaskPlace = MASK_OUTSIDE, dst.r->MaskLevel = 40;
  o->mask = {};
  ASSERT_EQ(parse("IMAGE:ALPHA-MASK VALUE=9"), 0) << q->errorText;
  EXPECT_EQ(o->mask.state, MASK_USE);
  EXPECT_EQ(o->mask.place, MASK_OUTSIDE);
  EXPECT_EQ(o->mask.level, 9);
  ASSERT_EQ(parse("IMAGE:ALPHA-MASK STATE=B MODE=IN"), 0) << q->errorText;
  EXPECT_EQ(o->mask.state, MASK_BUILD);
  EXPECT_EQ(o->mask.place, MASK_INSIDE);
  EXPECT_EQ(o->mask.level, 40);

  // Save As, Clipboard Save and mask file lines share one save type: each
  // starts with no name, the format left to the extension and the rest to
  // the image, then takes what it says; BITS= must be a depth.
  struct SaveCase {
    const char *line;
    int result;
    SaveTypeOptions want;
    const char *error;
  } saves[] = {
      {"FILE:ALPHA-SAVE COMPRESS=NO", 0, {-1, 0, 0, -1, -1}, nullptr},
      {"FILE:ALPHA-LOAD TYPE=BMP", 0, {3, 0, -1, -1, -1}, nullptr},
      {"FILE:SAVE-AS TYPE=TIF BITS=8 COMPRESS=YES DITHER=YES COLOR=GRAY", 0, {1, 8, 1, 1, 0}, nullptr},
      {"file:save-as ty=tga bi=16 col=c", 0, {0, 16, -1, -1, 1}, nullptr},
      {"FILE:CLIPBOARD-SAVE BITS=40 DITHER=NO", 0, {-1, 40, -1, 0, -1}, nullptr},
      {"FILE:SAVE-AS", 0, kSaveTypeUnset, nullptr},
      {"FILE:SAVE-AS BITS=12", QR_RANGE, kSaveTypeUnset, "BITS=12 (8, 16, 24, 32 or 40)"},
      {"FILE:SAVE-AS BITS=48", QR_RANGE, kSaveTypeUnset, nullptr},
      {"FILE:SAVE-AS COLOR=PURPLE", QR_SYNTAX, kSaveTypeUnset, nullptr},
      {"FILE:SAVE-AS COMPRESS=LZW", QR_SYNTAX, kSaveTypeUnset, nullptr},
      {"FILE:SAVE-AS TYPE=XYZ", QR_SYNTAX, kSaveTypeUnset, nullptr},
      // A plug-in's format is named by its description; none here has that one.
      {"FILE:SAVE-AS PLUGIN=\"No Such Format (*.NSF) Plugin\"", QR_UNKNOWN, kSaveTypeUnset,
       "No Such Format (*.NSF) Plugin"},
  };
  for (const SaveCase &c : saves) {
    o->saveType = {4, 8, 1, 1, 0};
    CopyText(o->fileName, sizeof o->fileName, "old.tga");
    ASSERT_EQ(parse(c.line), c.result) << c.line << ": " << q->errorText;
    const SaveTypeOptions &t = o->saveType;
    EXPECT_EQ(std::vector<int>({t.format, t.bits, t.compress, t.dither, t.color}),
              std::vector<int>({c.want.format, c.want.bits, c.want.compress, c.want.dither, c.want.color}))
        << c.line;
    EXPECT_STREQ(o->fileName, "") << c.line;
    if (c.error) {
      EXPECT_STREQ(q->errorText, c.error) << c.line;
    }
  }

  // Recorded: the source by its file name in quotes, then the values.
  o->windowLink = {};
  o->windowLink.mode = LINK_ALPHATOIMAGE, o->windowLink.resize = LINK_TILE;
  o->windowLink.offsetX = -7, o->windowLink.offsetY = 12, o->windowLink.source = src.pane;
  q->command = LookupQueueCommand("WINDOW:LINK");
  ASSERT_EQ(FormatQueueLine(dst.pane, q), 0);
  const std::string recorded = q->lineBuffer;
  EXPECT_NE(recorded.find(" SOURCE=\"Source Pic.tga\" MODE=ALPHATOIMAGE RESIZE=TILE OFFSET=-7,12"), std::string::npos)
      << recorded;
  struct Case {
    std::string line;
    int result;
    HWND source;
  } cases[] = {
      {recorded, 0, src.pane},
      {"window:link sou=\"SOURCE PIC.TGA\"", 0, src.pane},  // case and abbreviations
      {"WINDOW:LINK SOURCE=\"\"", 0, src.pane},             // the first image but the playing one
      {"WINDOW:LINK SOURCE=\"elsewhere.tga\"", QR_SYNTAX, nullptr},
      {"WINDOW:LINK MODE=IMAGETOIMAGE", QR_SYNTAX, nullptr},  // each line names its source anew
  };
  for (const Case &c : cases) {
    o->windowLink = {};
    o->windowLink.source = dst.pane;
    EXPECT_EQ(parse(c.line), c.result) << c.line << ": " << q->errorText;
    EXPECT_EQ(o->windowLink.source, c.source) << c.line;
    if (c.result) {
      EXPECT_STREQ(q->errorText, "Link Source Window Not Found") << c.line;
    }
  }
  EXPECT_EQ(parse(recorded), 0);
  EXPECT_EQ(o->windowLink.mode, LINK_ALPHATOIMAGE);
  EXPECT_EQ(o->windowLink.resize, LINK_TILE);
  EXPECT_EQ(o->windowLink.offsetX, -7);
  EXPECT_EQ(o->windowLink.offsetY, 12);
  o->windowLink = {};
  taskimages::DestroyImage(src);
  taskimages::DestroyImage(dst);
}
