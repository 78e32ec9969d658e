// An object's edge and shadow given back to the settings: what the settings
// gave the object comes back, sizes through the document units of a
// 4000 x 3000 picture, the shadow's angle in whole degrees. The
// object preferences and the text defaults are taken from the settings and
// the options.
#include "core/memory/imagerec.h"
#include "objects/dialogs/edgesdlg.h"
#include "objects/objectrecs.h"
#include "objects/model/model.h"
#include "objects/text/texttool.h"
#include "objects/tools/drawtools.h"
#include "objects/objects.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include <cstring>
#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

struct Picture {
  ImageRecord r{};
  Picture() { r.Width = 4000, r.Height = 3000; }
};

ShadowSettings Shadow(int32_t cast, int32_t offset, double angle, int32_t softness, int32_t transparency, uint8_t red,
                      uint8_t alpha) {
  ShadowSettings s = {};
  s.cast = cast, s.offset = offset, s.angle = angle, s.softness = softness, s.transparency = transparency;
  s.color.red = red, s.color.alpha = alpha;
  return s;
}

}  // namespace

TEST(ObjectAttributes, ShadowSettingsComeBackFromTheObject) {
  Picture p;
  const ShadowSettings cases[] = {
      Shadow(SHADOW_NONE, 0, 0.0, 0, 255, 0, 255),
      Shadow(SHADOW_BACK, 12, 37.5, 5, 99, 30, 255),
      Shadow(SHADOW_OBJECTS, 9999, 359.9, 127, 0, 3, 4),
  };
  for (const ShadowSettings &set : cases) {
    ObjAttributes a = {};
    ObjSetShadow(&a, set, &p.r);
    ShadowSettings got = {};
    ObjGetShadow(a, &got, &p.r);
    EXPECT_EQ(got.cast, set.cast);
    EXPECT_EQ(got.offset, set.offset);
    EXPECT_NEAR(got.angle, (int)set.angle, 1e-9) << "whole degrees";
    EXPECT_EQ(got.softness, set.softness);
    EXPECT_EQ(got.transparency, set.transparency);
    EXPECT_EQ(got.color.red, set.color.red);
    EXPECT_EQ(got.color.alpha, set.color.alpha);
  }
  // The object keeps whole degrees, in tenths: the fraction is dropped,
  // with the update-angle-only choice too.
  const struct {
    double angle;
    int32_t tenths;
  } angles[] = {{45.7, 450}, {12.37, 120}, {0.9, 0}, {359.9, 3590}, {90.0, 900}};
  for (const auto &c : angles) {
    for (int32_t flags : {0, (int32_t)SHADOW_ANGLEONLY}) {
      ObjAttributes a = {};
      ShadowSettings set = Shadow(SHADOW_BACK, 1, c.angle, 0, 255, 0, 255);
      set.flags = flags;
      ObjSetShadow(&a, set, &p.r);
      EXPECT_EQ(a.shadowAngle, c.tenths) << c.angle << " flags " << flags;
      ShadowSettings got = {};
      ObjGetShadow(a, &got, &p.r);
      EXPECT_NEAR(got.angle, c.tenths / 10, 1e-9) << c.angle;
    }
  }
}

TEST(ObjectAttributes, EdgeOptionsComeBackFromTheObject) {
  Picture p;
  const EdgeOptions cases[] = {
      {EDGE_OVAL, 30, 7, 9, EDGE_OVER, 77, 4, {}},
      {EDGE_RECT, 0, 1, 9999, EDGE_UNDER, 255, 0, {}},
      {EDGE_NONE, 359, 3, 3, EDGE_OVER, 0, 127, {}},
  };
  for (const EdgeOptions &set : cases) {
    ObjAttributes a = {};
    ObjSetEdges(&a, set, ColorSwatch(), &p.r);
    EdgeOptions got = {};
    ObjGetEdges(a, &got, &p.r);
    EXPECT_EQ(got.style, set.style);
    EXPECT_EQ(got.angle, set.angle);
    EXPECT_EQ(got.sizeX, set.sizeX);
    EXPECT_EQ(got.sizeY, set.sizeY);
    EXPECT_EQ(got.place, set.place);
    EXPECT_EQ(got.transparency, set.transparency);
    EXPECT_EQ(got.softness, set.softness);
  }
}

TEST(ObjectAttributes, PreferencesAndTextDefaultsAreTaken) {
  const int32_t radius = g_ObjectNodeMarkerRadius;
  const TextStateBlock options = ThreadOptions().text;
  TextCurrentBlock();  // the block in use before
  g_ObjectNodeMarkerRadius = 7;
  TextStateBlock &text = ThreadOptions().text;
  strcpy(text.settings.face, "DejaVu Sans");
  text.settings.size = 30;
  text.settings.tracking = 900;  // out of range: brought into it
  ObjApplyPreferences();
  EXPECT_EQ(g_objState.prefs.nodeMarkerRadius, 7);
  EXPECT_STREQ(TextCurrentBlock().settings.face, "DejaVu Sans");
  EXPECT_EQ(TextCurrentBlock().settings.size, 30);
  EXPECT_EQ(TextCurrentBlock().settings.tracking, 250);
  g_ObjectNodeMarkerRadius = radius;
  ThreadOptions().text = options;
  ObjApplyPreferences();
  EXPECT_STREQ(TextCurrentBlock().settings.face, options.settings.face);
}

// The Edge Options preview's dot: 2/3 of the picture's smaller side, the
// smaller size's axis in proportion (10 x 5 in 90 x 90 is 60 x 30), nothing
// for style None; a quarter turn gives the upright dot; the softness blurs
// by its share of the dot's larger size, at most the dot itself.
TEST(EdgeOptionsPreview, TheDotFitsThePictureAndTheSoftnessIsCapped) {
  struct Case {
    int32_t style, angle, sizeX, sizeY, w, h;
    int32_t dotW, dotH;
  } cases[] = {
      {EDGE_OVAL, 0, 10, 5, 90, 90, 60, 30},  {EDGE_RECT, 0, 10, 5, 90, 90, 60, 30},
      {EDGE_RECT, 0, 3, 9, 120, 90, 20, 60},  {EDGE_RECT, 0, 4, 4, 90, 150, 60, 60},
      {EDGE_RECT, 90, 10, 5, 90, 90, 30, 60},
  };
  for (const Case &c : cases) {
    const EdgeOptions e = {c.style, c.angle, c.sizeX, c.sizeY, EDGE_OVER, 255, 0, {}};
    ObjContour dot{};
    ASSERT_EQ(DotShapeOutline(0, 0, c.w, c.h, e, &dot), 1);
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (int i = 0; i < dot.count; i++) {
      x0 = std::min(x0, dot.points[i].x), x1 = std::max(x1, dot.points[i].x);
      y0 = std::min(y0, dot.points[i].y), y1 = std::max(y1, dot.points[i].y);
    }
    free(dot.points);
    EXPECT_NEAR(x1 - x0, c.dotW, 1) << c.style << " " << c.sizeX << "x" << c.sizeY << " at " << c.angle;
    EXPECT_NEAR(y1 - y0, c.dotH, 1) << c.style << " " << c.sizeX << "x" << c.sizeY << " at " << c.angle;
    // Centred on the picture's middle pixel.
    EXPECT_NEAR((x0 + x1) / 2, (c.w - 1) / 2, 1);
    EXPECT_NEAR((y0 + y1) / 2, (c.h - 1) / 2, 1);
  }
  const EdgeOptions none = {EDGE_NONE, 0, 10, 5, EDGE_OVER, 255, 0, {}};
  ObjContour dot{};
  EXPECT_EQ(DotShapeOutline(0, 0, 90, 90, none, &dot), 0);
  EXPECT_EQ(dot.count, 0);
  EdgeOptions soft = {EDGE_OVAL, 0, 10, 5, EDGE_OVER, 255, 0, {}};
  EXPECT_EQ(EdgePreviewBlurRadius(90, 90, soft), 0) << "softness 0 does not blur";
  soft.softness = 2;
  EXPECT_EQ(EdgePreviewBlurRadius(90, 90, soft), 12) << "2 of the larger size 10 of a 60-pixel dot";
  soft.softness = 127;
  EXPECT_EQ(EdgePreviewBlurRadius(90, 90, soft), 60) << "never more than the dot";
}
