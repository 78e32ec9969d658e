// An object's edge and shadow given back to the settings: what the settings
// gave the object comes back, sizes through the document units of a
// 4000 x 3000 picture, the shadow's angle to a tenth of a degree. The
// object preferences and the text defaults are taken from the settings and
// the options.
#include "core/memory/imagerec.h"
#include "objects/objectrecs.h"
#include "objects/objmodel.h"
#include "objects/objtext.h"
#include "objects/objtools.h"
#include "objects/objects.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include <cstring>
#include <gtest/gtest.h>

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
    EXPECT_NEAR(got.angle, set.angle, 1e-9);
    EXPECT_EQ(got.softness, set.softness);
    EXPECT_EQ(got.transparency, set.transparency);
    EXPECT_EQ(got.color.red, set.color.red);
    EXPECT_EQ(got.color.alpha, set.color.alpha);
  }
  // Whole tenths: the hundredths are gone.
  ObjAttributes a = {};
  ObjSetShadow(&a, Shadow(SHADOW_BACK, 1, 12.37, 0, 255, 0, 255), &p.r);
  ShadowSettings got = {};
  ObjGetShadow(a, &got, &p.r);
  EXPECT_NEAR(got.angle, 12.3, 1e-9);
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
