// Shade Options in this process, answered from the test's thread as a user
// would: the controls a shading type leaves enabled, a light angle typed
// beyond its range held to it, the preview waiting for the warp engine and
// saying so, OK giving the settings back and Cancel leaving them.
#include "effects/ramps/shadedlg.h"
#include "core/app/app.h"
#include "resources/resource.h"
#include "tests/uidriver/uidriver.h"
#include "tests/support/testthread.h"
#include <gtest/gtest.h>

namespace {

HWND OwnDialog(const char *title) {
  return ui::WaitTop({.title = title, .pid = GetCurrentProcessId(), .visible = true});
}

}  // namespace

TEST(ShadeOptions, TheTypeEnablesItsControlsAndOKGivesTheSettingsBack) {
  HMODULE zaraz = LoadLibraryA(ui::JoinPath(ui::BinDir(), "ZARAZ.DLL").c_str());
  ASSERT_TRUE(zaraz);
  if (!g_instance) g_instance = GetModuleHandleA(nullptr);
  WarpMesh mesh{};
  mesh.shadeType = WARP_PHONG, mesh.fill = 50, mesh.main = 100, mesh.highlightValue = 30, mesh.gloss = 20;
  mesh.depthHigh = 100, mesh.depthLow = 10, mesh.lightAngleH = 10, mesh.lightAngleV = -20;
  int result = 0;
  TestThread run([&] { result = ImageShadeDialog(nullptr, 0, &mesh); });
  HWND dlg = OwnDialog("Shade Options");
  ASSERT_TRUE(dlg);
  ui::Settle(dlg);
  ui::Pause(300);  // painted before the picture is taken
  ui::Screenshot(dlg, "shadeoptions.bmp");
  // Which controls each type leaves on: Phong all, Gouraud no highlight,
  // Flat no light, highlight or angles; the depth always.
  const int light[] = {IDC_SHADE_FILL,   IDC_SHADE_MAIN,       IDC_SHADE_ANGLEH,
                       IDC_SHADE_ANGLEV, IDC_SHADE_ANGLEHTEXT, IDC_SHADE_ANGLEVTEXT};
  const int highlight[] = {IDC_SHADE_VALUE, IDC_SHADE_GLOSS};
  const struct {
    int type;
    bool light, highlight;
  } types[] = {{IDC_SHADE_FLAT, false, false}, {IDC_SHADE_GOURAUD, true, false}, {IDC_SHADE_PHONG, true, true}};
  for (const auto &t : types) {
    ASSERT_TRUE(ui::PressButton(dlg, t.type));
    // The dialog's thread turns the controls one by one: every one is
    // waited for, not the first few.
    const auto settled = [&] {
      for (int id : light)
        if ((IsWindowEnabled(GetDlgItem(dlg, id)) != 0) != t.light) return false;
      for (int id : highlight)
        if ((IsWindowEnabled(GetDlgItem(dlg, id)) != 0) != t.highlight) return false;
      return true;
    };
    ui::WaitUntil(settled);
    for (int id : light) EXPECT_EQ(IsWindowEnabled(GetDlgItem(dlg, id)) != 0, t.light) << t.type << ": " << id;
    for (int id : highlight) EXPECT_EQ(IsWindowEnabled(GetDlgItem(dlg, id)) != 0, t.highlight) << t.type << ": " << id;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_SHADE_HIGH))) << t.type;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_SHADE_LOW))) << t.type;
  }
  HWND angle = GetDlgItem(dlg, IDC_SHADE_ANGLEHTEXT);
  EXPECT_TRUE(ui::TypeInto(angle, "-120", "-90")) << ui::Text(angle);
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(angle) == "-90"; })) << ui::Text(angle);
  ASSERT_TRUE(ui::PressButton(dlg, IDC_SHADE_REVERSE));
  ASSERT_TRUE(ui::PressButton(dlg, IDC_SHADE_ONLY));
  // Preview shows the shading in the warp tool's preview; with no mesh on a
  // window there is nothing to show and nothing to say.
  ASSERT_TRUE(ui::PressButton(dlg, IDC_SHADE_PREVIEW));
  ASSERT_TRUE(ui::Settle(dlg));
  for (HWND w : ui::TopWindows({.cls = "#32770", .pid = GetCurrentProcessId(), .visible = true}))
    EXPECT_EQ(w, dlg) << "no box: " << ui::Text(w);
  ASSERT_TRUE(ui::PressButton(dlg, IDOK));
  run.join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(mesh.shadeType, WARP_PHONG);
  EXPECT_EQ(mesh.lightAngleH, -90);
  EXPECT_EQ(mesh.lightAngleV, -20);
  EXPECT_EQ(mesh.fill, 50);
  EXPECT_EQ(mesh.gloss, 20);
  EXPECT_EQ(mesh.depthHigh, 100);
  EXPECT_EQ(mesh.flags & (WARP_SHADEREVERSE | WARP_SHADEONLY), WARP_SHADEREVERSE | WARP_SHADEONLY);

  // Cancel leaves the settings as they were.
  const WarpMesh before = mesh;
  TestThread again([&] { result = ImageShadeDialog(nullptr, 0, &mesh); });
  dlg = OwnDialog("Shade Options");
  ASSERT_TRUE(dlg);
  ui::Settle(dlg);
  ASSERT_TRUE(ui::PressButton(dlg, IDC_SHADE_FLAT));
  ASSERT_TRUE(ui::PressButton(dlg, IDCANCEL));
  again.join();
  EXPECT_EQ(result, 2);
  EXPECT_EQ(mesh.shadeType, before.shadeType);
  EXPECT_EQ(mesh.flags, before.flags);
}
