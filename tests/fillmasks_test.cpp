// The fill tools' flood as the program binds it, on image windows over real
// row stores with tiny bands and a budget of a few bands, so that the picture
// and both fill masks (one bit a pixel) page through the spill file: the
// overlay an effect fill leaves equals a breadth-first flood of the same
// test, the picture stays as it was, and Esc empties the overlay; the same
// click with the colour paints that area and nothing else.
#include "core/commands/commandtable.h"
#include "paint/paint.h"
#include "resources/resource.h"
#include "tests/support/floodarea.h"
#include "tests/support/taskimages.h"
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

using namespace taskimages;

namespace {

// A command of the fill tools as the dispatcher hands it over.
void Command(const Image &im, int command) {
  CommandCall c = {im.child, im.pane, im.child, im.r, command, 0, 0, false};
  FillCommand(c);
}

// A left click at image point (x, y) (row 0 the bottom row), as the pane
// gets it at 1:1, and the flood's task run to its end.
void ClickAt(const Image &im, int x, int y) {
  ASSERT_EQ(FillToolMouse(im.pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, im.height - 1 - y)), 0);
  ASSERT_TRUE(ui::WaitUntil([&] { return IsMutexBusy(im.r->Mutex) == 0 && im.r->TaskThreadId == 0; }));
  ui::Pause(50);  // the finish routine
}

std::vector<uint8_t> Overlay(const Image &im) {
  std::vector<uint8_t> all((size_t)im.width * im.height), row((size_t)im.width);
  for (int y = 0; y < im.height; y++) {
    EXPECT_EQ(GetFillMaskRow(im.pane, row.data(), 0, im.width - 1, y), 0);
    for (int x = 0; x < im.width; x++) all[(size_t)y * im.width + x] = row[(size_t)x] ? 1 : 0;
  }
  return all;
}

// The last byte of each pixel of rows laid by read (GetFillAlphaRow or
// GetFillOverlayRow) over pixels whose last byte was `before`.
std::vector<uint8_t> LaidAlpha(const Image &im, int (*read)(HWND, uint8_t *, int, int, int), uint8_t before) {
  std::vector<uint8_t> all((size_t)im.width * im.height), row((size_t)im.width * 4, before);
  for (int y = 0; y < im.height; y++) {
    std::fill(row.begin(), row.end(), before);
    EXPECT_EQ(read(im.pane, row.data(), 0, im.width - 1, y), 0);
    for (int x = 0; x < im.width; x++) all[(size_t)y * im.width + x] = row[(size_t)x * 4 + 3];
  }
  return all;
}

std::vector<uint8_t> Scaled(std::vector<uint8_t> v, uint8_t on) {
  for (auto &b : v) b = b ? on : 0;
  return v;
}

}  // namespace

TEST(FillMasks, SpilledFloodEqualsBreadthFirstAndLeavesThePicture) {
  SpillSetup spill("fillmasks_spill");
  // Fewer blocks than the masks' own bands of the tall picture: they spill too.
  spill.Budget(10);
  ASSERT_EQ(InitThreadOptions(1), 1);
  const int32_t limit = g_SmartLimit;
  OptionBlock &o = ThreadOptions();
  o.words[OB_APPLYMODE] = CMD_ApplyEfx;  // an effect fill: the overlay is kept, the picture only shown
  std::mt19937 rng(37);
  // A colour a pixel of three, close enough (squared distance 49) for the smart fill's limit 7.
  const uint8_t kColours[3][4] = {{0, 0, 0, 255}, {0, 7, 0, 255}, {90, 30, 160, 255}};
  const struct {
    int w, h, kind;
  } kCases[] = {{61, 3000, CMD_FillsSeed},
                {61, 3000, CMD_FillsSmart},
                {61, 3000, CMD_FillsBorder},
                {301, 203, CMD_FillsSmart},
                {1, 1, CMD_FillsSmart},
                {9, 1, CMD_FillsSeed},
                // Rows wider than the pieces the flood marks at a time: marked runs that grow both ways.
                {1021, 41, CMD_FillsSmart},
                {1003, 9, CMD_FillsBorder}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " kind " + std::to_string(c.kind));
    Image im = MakeImage(c.w, c.h, 1);
    std::vector<uint8_t> pixels((size_t)c.w * c.h * 4);
    for (size_t p = 0; p < pixels.size() / 4; p++) memcpy(&pixels[p * 4], kColours[rng() % 3], 4);
    for (int y = 0; y < c.h; y++) ASSERT_EQ(PutImageRows(im.pane, &pixels[(size_t)y * c.w * 4], 0, c.w - 1, y, 0), 0);
    // The view at 1:1 from the bottom left corner: window row wy shows image row h - 1 - wy.
    im.r->MapX = (uint32_t *)malloc(sizeof(uint32_t) * c.w);
    im.r->MapY = (uint32_t *)malloc(sizeof(uint32_t) * c.h);
    for (int i = 0; i < c.w; i++) im.r->MapX[i] = (uint32_t)i;
    for (int i = 0; i < c.h; i++) im.r->MapY[i] = (uint32_t)i;
    im.r->MapCountX = c.w, im.r->MapCountY = c.h;
    im.r->VisY1 = c.h - 1;
    g_SmartLimit = 7;
    o.words[OB_TOOL] = CMD_ToolsFills;
    Command(im, c.kind);
    ASSERT_EQ(CurrentFillKind(), c.kind);
    auto at = [&](int x, int y) { return &pixels[((size_t)y * c.w + x) * 4]; };
    // The border fill's first click picks the border colour, at (0, 0).
    const uint8_t *border = at(0, 0), *seed = nullptr;
    auto inside = [&](int px, int py) {
      const uint8_t *p = at(px, py);
      if (c.kind == CMD_FillsBorder) return memcmp(p, border, 3) != 0;
      int sum = 0;
      for (int k = 0; k < 3; k++) sum += (p[k] - seed[k]) * (p[k] - seed[k]);
      return c.kind == CMD_FillsSeed ? sum == 0 : sum <= 49;
    };
    int x = 0, y = 0;
    for (int tries = 0; tries < 100; tries++) {
      x = (int)(rng() % (unsigned)c.w), y = (int)(rng() % (unsigned)c.h), seed = at(x, y);
      if (inside(x, y)) break;
    }
    if (c.kind == CMD_FillsBorder) ClickAt(im, 0, 0);
    ClickAt(im, x, y);
    const auto want = floodarea::Area(c.w, c.h, x, y, inside);
    EXPECT_EQ(Overlay(im), want);
    // The overlay into the pixels' last bytes: the fill's alpha or 255 where set, 0 elsewhere.
    EXPECT_EQ(LaidAlpha(im, GetFillAlphaRow, 77), Scaled(want, (uint8_t)g_FillOverlayTrans));
    EXPECT_EQ(LaidAlpha(im, GetFillOverlayRow, 77), Scaled(want, 255));
    EXPECT_EQ(Pixels(im), pixels) << "an effect fill only shows its overlay";
    ASSERT_EQ(FillToolMouse(im.pane, WM_KEYUP, VK_ESCAPE, 0), 0);
    const auto none = Overlay(im);
    EXPECT_EQ(std::count(none.begin(), none.end(), 1), 0) << "Esc empties the overlay";

    // The same click with the colour, opaque: the area takes the primary colour, the rest stays.
    o.words[OB_APPLYMODE] = CMD_ApplyColor;
    o.primary.blue = 11, o.primary.green = 22, o.primary.red = 33;
    FillState(im.pane, FILL_OPTIONSCHANGED);
    ClickAt(im, x, y);
    const uint8_t colour[3] = {11, 22, 33};
    std::vector<uint8_t> painted = pixels;
    for (size_t p = 0; p < want.size(); p++)
      if (want[p]) memcpy(&painted[p * 4], colour, 3);
    EXPECT_EQ(Pixels(im), painted) << "the colour fill";
    o.words[OB_APPLYMODE] = CMD_ApplyEfx;
    FillState(im.pane, FILL_END);
    DestroyImage(im);
  }
  g_SmartLimit = limit;
  InitThreadOptions(0);
}

// While the magic tool's anti-alias waits for Apply Tool, the overlay row
// leaves the mask beside the area as it is; Apply Tool smooths the area into
// the mask and ends the wait.
TEST(FillMasks, ADelayedAntiAliasLeavesTheMaskBesideTheAreaUntilApplied) {
  SpillSetup spill("fillmasks_delayed");
  ASSERT_EQ(InitThreadOptions(1), 1);
  const int32_t magic = g_AntiAliasMagicTool, delay = g_AntiAliasDelayApply;
  g_AntiAliasMagicTool = 1, g_AntiAliasDelayApply = 1;
  const int w = 13, h = 9;
  Image im = MakeImage(w, h, 1);
  // A grey square in black, alpha 0.
  std::vector<uint8_t> pixels((size_t)w * h * 4, 0);
  std::vector<uint8_t> want((size_t)w * h, 0);
  for (int y = 2; y < 6; y++)
    for (int x = 3; x < 9; x++) {
      memset(&pixels[((size_t)y * w + x) * 4], 120, 3);
      want[(size_t)y * w + x] = 1;
    }
  for (int y = 0; y < h; y++) ASSERT_EQ(PutImageRows(im.pane, &pixels[(size_t)y * w * 4], 0, w - 1, y, 0), 0);
  im.r->MapX = (uint32_t *)malloc(sizeof(uint32_t) * w);
  im.r->MapY = (uint32_t *)malloc(sizeof(uint32_t) * h);
  for (int i = 0; i < w; i++) im.r->MapX[i] = (uint32_t)i;
  for (int i = 0; i < h; i++) im.r->MapY[i] = (uint32_t)i;
  im.r->MapCountX = w, im.r->MapCountY = h, im.r->VisY1 = h - 1;
  ThreadOptions().words[OB_APPLYMODE] = CMD_ApplyColor;
  ThreadOptions().words[OB_TRANSPARENCY] = 255;
  Command(im, CMD_ToolsMagic);
  ClickAt(im, 4, 3);
  ASSERT_EQ(GetFloatingState(im.r), 2);
  EXPECT_EQ(LaidAlpha(im, GetFillOverlayRow, 77), [&] {
    std::vector<uint8_t> v(want.size());
    for (size_t i = 0; i < v.size(); i++) v[i] = want[i] ? 255 : 77;
    return v;
  }());
  EXPECT_EQ(Pixels(im), pixels) << "the mask waits for Apply Tool";
  ASSERT_EQ(FillToolMouse(im.pane, WM_CHAR, VK_RETURN, 0), 0);
  ASSERT_TRUE(ui::WaitUntil([&] { return IsMutexBusy(im.r->Mutex) == 0 && im.r->TaskThreadId == 0; }));
  ui::Pause(50);
  EXPECT_EQ(GetFloatingState(im.r), 0);
  const auto after = Pixels(im);
  EXPECT_EQ(after[((size_t)3 * w + 5) * 4 + 3], 255) << "inside the area";
  EXPECT_GT(after[((size_t)3 * w + 2) * 4 + 3], 0) << "smoothed beside it";
  EXPECT_EQ(after[((size_t)3 * w + 0) * 4 + 3], 0) << "two columns away";
  FillState(im.pane, FILL_END);
  DestroyImage(im);
  g_AntiAliasMagicTool = magic, g_AntiAliasDelayApply = delay;
  InitThreadOptions(0);
}
