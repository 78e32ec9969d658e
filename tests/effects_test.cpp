// The colour apply's arithmetic over real row stores, against the formulas
// written out plainly here: transparencies and calculate modes on pixels of
// every alpha, the mask modes (use inside and outside, build toward the
// level), single-threaded and in bands that do not divide the rows, and
// Apply Undo Full giving back the earlier picture; a band's neighbour rows
// read as they were while their own band rewrites them.
#include "effects/effects.h"
#include "effects/engine/links.h"
#include "effects/engine/alphamask.h"
#include "paint/paint.h"
#include "paint/rowkernels.h"
#include "effects/filters/procs.h"
#include "resources/resource.h"
#include "tests/support/taskimages.h"
#include "tests/support/testthread.h"
#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <random>

using namespace taskimages;

namespace {

const uint8_t kColour[3] = {48, 160, 224};  // blue, green, red

int Mode(int mode, int e, int t) {
  switch (mode) {
    case CMD_CalculateAdd: return std::min(255, e + t);
    case CMD_CalculateMultiply: return t - (((255 - e) * t + 255) >> 8);
    case CMD_CalculateSubtractTarget: return std::max(e - t, 0);
    default: return e;
  }
}
int Mix(int t, int s, int a) { return (t * (255 - a) + s * a + 255) >> 8; }
int Union(int t, int a) { return t == 0 ? a : t == 255 ? 255 : 255 - (((255 - t) * (255 - a) + 128) >> 8); }

class Effects : public ::testing::Test {
 protected:
  SpillSetup spill_{"effects_spill"};
  std::deque<Image> images_;
  int32_t processors_ = g_ProcessorsInSystem;
  void SetUp() override { ASSERT_EQ(InitThreadOptions(1), 1); }
  void TearDown() override {
    ui::Pause(50);
    for (Image &im : images_) DestroyImage(im);
    g_ProcessorsInSystem = processors_;
    InitThreadOptions(0);
  }
  Image &Add(int width, int height, int levels) {
    images_.push_back(MakeImage(width, height, levels));
    return images_.back();
  }
  // Random pixels, alpha 0, 255 and between.
  std::vector<uint8_t> Fill(Image &im, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> all((size_t)im.width * im.height * 4);
    for (size_t i = 0; i < all.size(); i++) all[i] = (uint8_t)rng();
    for (size_t p = 0; p < all.size() / 4; p++)
      if (p % 5 == 0)
        all[p * 4 + 3] = 0;
      else if (p % 5 == 1)
        all[p * 4 + 3] = 255;
    for (int y = 0; y < im.height; y++)
      EXPECT_EQ(PutImageRows(im.pane, &all[(size_t)y * im.width * 4], 0, im.width - 1, y, 0), 0);
    return all;
  }
  void ApplyFull(Image &im, int command = CMD_ApplyColor) {
    const PixelRect whole = {0, 0, im.width - 1, im.height - 1};
    ASSERT_EQ(StartLassoApplyRect(im.child, &whole, CoverageWhole, command, 0), 0);
    EXPECT_TRUE(ui::WaitUntil([&] { return IsMutexBusy(im.r->Mutex) == 0 && im.r->TaskThreadId == 0; }));
    ui::Pause(50);  // the finish routine
  }
};

TEST_F(Effects, ColourByTransparencyAndModeOnEveryAlpha) {
  OptionBlock &o = ThreadOptions();
  o.primary.blue = kColour[0], o.primary.green = kColour[1], o.primary.red = kColour[2];
  for (int processors : {1, 3})
    for (int transparency : {0, 1, 128, 200, 255})
      for (int mode : {CMD_CalculateNormal, CMD_CalculateAdd, CMD_CalculateMultiply, CMD_CalculateSubtractTarget}) {
        g_ProcessorsInSystem = processors;
        Image &im = Add(19, 23, 1);
        const std::vector<uint8_t> before = Fill(im, (uint32_t)(transparency * 31 + mode));
        o.words[OB_TRANSPARENCY] = transparency;
        o.words[OB_CALCMODE] = mode;
        ApplyFull(im);
        std::vector<uint8_t> want = before;
        const int a = (255 + 255 * transparency) >> 8;  // the opacity table's entry for full coverage
        for (size_t p = 0; p < want.size(); p += 4) {
          for (int k = 0; k < 3; k++) {
            const int m = Mode(mode, kColour[k], before[p + k]);
            want[p + k] = (uint8_t)(transparency == 255 ? m : a == 0 ? before[p + k] : Mix(before[p + k], m, a));
          }
          want[p + 3] = (uint8_t)(transparency == 255 ? 255 : a == 0 ? before[p + 3] : Union(before[p + 3], a));
        }
        EXPECT_EQ(Pixels(im), want) << "processors " << processors << " transparency " << transparency << " mode "
                                    << mode;
      }
}

TEST_F(Effects, MaskModesLimitTheColourOrBuildTheMask) {
  OptionBlock &o = ThreadOptions();
  o.primary.blue = kColour[0], o.primary.green = kColour[1], o.primary.red = kColour[2];
  o.words[OB_CALCMODE] = CMD_CalculateNormal;
  struct Case {
    int mask, place, transparency, level;
  } kCases[] = {
      {MASK_USE, MASK_INSIDE, 255, 0},    {MASK_USE, MASK_OUTSIDE, 255, 0},  {MASK_USE, MASK_INSIDE, 100, 0},
      {MASK_BUILD, MASK_INSIDE, 255, 77}, {MASK_BUILD, MASK_INSIDE, 128, 0}, {MASK_BUILD, MASK_OUTSIDE, 128, 0},
  };
  for (const Case &c : kCases)
    for (int processors : {1, 4}) {
      g_ProcessorsInSystem = processors;
      Image &im = Add(17, 13, 1);
      const std::vector<uint8_t> before = Fill(im, (uint32_t)(c.mask + c.place + c.transparency));
      im.r->MaskMode = c.mask, im.r->MaskPlace = c.place, im.r->MaskLevel = c.level;
      o.words[OB_TRANSPARENCY] = c.transparency;
      ApplyFull(im);
      const int T = (255 + 255 * c.transparency) >> 8;
      std::vector<uint8_t> want = before;
      for (size_t p = 0; p < want.size(); p += 4) {
        const int alpha = before[p + 3];
        if (c.mask == MASK_USE) {
          // The colour through the mask's alpha (or its complement), then by
          // the transparency; the mask itself never changes.
          const int k = c.place == MASK_OUTSIDE ? 255 - alpha : alpha;
          for (int b = 0; b < 3; b++) {
            const int through = k == 0 ? before[p + b] : k == 255 ? kColour[b] : Mix(before[p + b], kColour[b], k);
            want[p + b] = (uint8_t)(T == 255 ? through : T == 0 ? before[p + b] : Mix(before[p + b], through, T));
          }
        } else {
          // Building: the colour stays, the alpha moves toward the level
          // (inside) or toward 0 (outside) by the transparency.
          const int v = c.place == MASK_OUTSIDE ? 0 : c.level;
          want[p + 3] = (uint8_t)(T == 255 ? v : (alpha * (255 - T) + v * T + 255) >> 8);
        }
      }
      EXPECT_EQ(Pixels(im), want) << c.mask << " " << c.place << " " << c.transparency << " processors " << processors;
    }
}

TEST_F(Effects, ApplyUndoFullGivesBackTheEarlierPicture) {
  OptionBlock &o = ThreadOptions();
  o.words[OB_TRANSPARENCY] = 255;
  o.words[OB_CALCMODE] = CMD_CalculateDifference;
  o.primary.blue = 200;
  g_ProcessorsInSystem = 1;
  for (int levels : {1, 3}) {
    Image &im = Add(21, 11, levels);
    const std::vector<uint8_t> before = Fill(im, 5);
    ApplyFull(im);
    ASSERT_NE(Pixels(im), before);
    ApplyFull(im, CMD_EditApplyUndo);
    EXPECT_EQ(Pixels(im), before) << levels;
  }
}

TEST(WindowLinks, KindsFollowTheTable) {
  // Source pixel: colour 10, 200, 30 and alpha 77; target: 1, 2, 3, 4.
  const uint8_t src[4] = {10, 200, 30, 77};
  struct Case {
    int kind;
    bool inverted;
    std::vector<uint8_t> want;
  } kCases[] = {
      {15, false, {10, 200, 30, 77}}, {5, false, {10, 200, 30, 4}}, {13, false, {10, 200, 30, 4}},
      {10, false, {1, 2, 3, 77}},     {14, false, {1, 2, 3, 77}},   {6, false, {1, 2, 3, 200}},
      {6, true, {1, 2, 3, 10}},       {9, false, {77, 77, 77, 4}},  {9, true, {178, 178, 178, 4}},
      {12, false, {1, 2, 3, 4}},      {3, false, {1, 2, 3, 4}},
  };
  for (const Case &c : kCases) {
    std::vector<uint8_t> row = {1, 2, 3, 4};
    OverlayLinkedRow(row.data(), src, 1, 4, c.kind, c.inverted);
    EXPECT_EQ(row, c.want) << c.kind << " " << c.inverted;
  }
}

TEST_F(Effects, TiledLinkWrapsItsOffsets) {
  Image &src = Add(100, 3, 1), &dst = Add(100, 3, 1);
  for (int y = 0; y < 3; y++) {
    std::vector<uint8_t> row(400);
    for (int x = 0; x < 100; x++) row[(size_t)x * 4] = (uint8_t)x, row[(size_t)x * 4 + 1] = (uint8_t)y;
    ASSERT_EQ(PutImageRows(src.pane, row.data(), 0, 99, y, 0), 0);
  }
  struct Case {
    int dx, dy;
    int firstColumn, rowOfY0;
  } kCases[] = {{10, 0, 10, 0}, {-5, 0, 95, 0}, {0, 1, 0, 1}, {250, -1, 50, 2}};
  for (const Case &c : kCases) {
    WindowLinkRecord link = {};
    link.mode = LINK_DEFAULT, link.resize = LINK_TILE, link.offsetX = c.dx, link.offsetY = c.dy;
    link.source = src.pane, link.target = dst.pane;
    ASSERT_EQ(SetWindowLink(&link, 1), 0);
    ASSERT_TRUE(dst.r->Link);
    std::vector<uint8_t> row(400, 9);
    ASSERT_EQ(GetLinkedSourceRow(dst.pane, row.data(), 0, 99, 0, 0), 0);
    for (int x = 0; x < 100; x++) {
      EXPECT_EQ(row[(size_t)x * 4], (c.firstColumn + x) % 100) << c.dx << " " << x;
      EXPECT_EQ(row[(size_t)x * 4 + 1], c.rowOfY0);
    }
    SetWindowLink(dst.r->Link, 0);
    EXPECT_EQ(dst.r->Link, nullptr);
  }
}

TEST(AlphaMasks, CombineRulesOfTheMaskFile) {
  EXPECT_EQ(CombineMaskByte(CMD_FileAlphaMerge, 128, 128), 192);
  EXPECT_EQ(CombineMaskByte(CMD_FileAlphaSubtract, 128, 200), 100);
  EXPECT_EQ(CombineMaskByte(CMD_FileAlphaIntersect, 128, 200), 100);
  EXPECT_EQ(CombineMaskByte(CMD_FileAlphaLoad, 17, 200), 17);
  EXPECT_EQ(CombineMaskByte(CMD_FileAlphaMerge, 0, 99), 99);
  EXPECT_EQ(CombineMaskByte(CMD_FileAlphaSubtract, 255, 99), 0);
  EXPECT_EQ(CombineMaskByte(CMD_FileAlphaIntersect, 0, 99), 0);
}

// PutRowCalculated over a real image: the target read from its row store,
// the image's mask and plane locks applied, the row written back.
TEST_F(Effects, PutRowCalculatedComposesThroughTheImagesMaskAndLocks) {
  ThreadContext &tc = TC();
  std::vector<uint8_t> rows((size_t)g_MaxImageWidth * 5 * 2);
  tc.taskRow1 = rows.data(), tc.taskRow2 = rows.data() + (size_t)g_MaxImageWidth * 5;
  const int w = 21, first = 3, last = 17, n = last - first + 1, y = 4;
  std::mt19937 rng(4101);
  std::vector<uint8_t> source((size_t)n * 4);
  for (auto &b : source) b = (uint8_t)rng();
  for (int p = 0; p < n; p++)
    if (p % 4 == 0) source[(size_t)p * 4 + 3] = 255;

  // Straight, Add, opacity 255, green kept: the straight calculate formula.
  Image &a = Add(w, 9, 1);
  const std::vector<uint8_t> beforeA = Fill(a, 1);
  a.r->PlaneLocks = 2;  // green
  std::vector<uint8_t> src = source;
  ASSERT_EQ(PutRowCalculated(a.pane, src.data(), first, last, y, 0, 0, 255, CF_STRAIGHT | 0x20), 0);
  std::vector<uint8_t> want = beforeA;
  for (int p = 0; p < n; p++) {
    const uint8_t *s = &source[(size_t)p * 4];
    uint8_t *t = &want[((size_t)y * w + first + p) * 4];
    const int al = s[3];
    if (al == 0) continue;
    for (int k : {0, 2}) t[k] = (uint8_t)(((255 - al) * t[k] + al * Mode(CMD_CalculateAdd, s[k], t[k]) + 255) >> 8);
    t[3] = (uint8_t)Union(t[3], al);
  }
  EXPECT_EQ(Pixels(a), want);

  // Replace under a mask used outside: the source weighted by 255 minus the
  // image's alpha is written as it stands, with no target to compose into.
  Image &b = Add(w, 9, 1);
  const std::vector<uint8_t> beforeB = Fill(b, 2);
  b.r->MaskMode = MASK_USE, b.r->MaskPlace = MASK_OUTSIDE;
  src = source;
  ASSERT_EQ(PutRowCalculated(b.pane, src.data(), first, last, y, 0, 0, 128, CF_REPLACE), 0);
  want = beforeB;
  for (int p = 0; p < n; p++) {
    uint8_t *t = &want[((size_t)y * w + first + p) * 4];
    const int k = 255 - t[3];
    for (int i = 0; i < 4; i++) {
      const int v = source[(size_t)p * 4 + i];
      t[i] = (uint8_t)(k == 255 ? v : k == 0 ? (i == 3 ? 0 : v) : (v * k + 255) >> 8);
    }
  }
  EXPECT_EQ(Pixels(b), want);

  // One pixel, premultiplied Normal at opacity 0: the target comes back.
  const uint8_t pixel[4] = {9, 9, 9, 200};
  const std::vector<uint8_t> keepA = Pixels(a);
  ASSERT_EQ(PutPointCalculated(a.pane, 0, 0, pixel, 5, 1), 0);
  EXPECT_EQ(Pixels(a), keepA);
  ASSERT_EQ(PutPointCalculated(a.pane, 255, 0, pixel, 5, 1), 0);
  std::vector<uint8_t> wantA = keepA;
  uint8_t *t = &wantA[((size_t)1 * w + 5) * 4];
  t[0] = (uint8_t)std::min(255, 9 + ((t[0] * 56 + 128) >> 8));
  t[2] = (uint8_t)std::min(255, 9 + ((t[2] * 56 + 128) >> 8));
  t[3] = (uint8_t)Union(t[3], 200);
  EXPECT_EQ(Pixels(a), wantA);

  // A thread without task rows is told so rather than written through.
  tc.taskRow1 = tc.taskRow2 = nullptr;
  src = source;
  EXPECT_EQ(PutRowCalculated(a.pane, src.data(), first, last, y, 0, 0, 255, 0), ZE_NOMEM);
  EXPECT_EQ(Pixels(a), wantA);
}

// ---- The filters through the engine

// Blur of radius r as plain code: the mean of the (2r+1) square, edges repeated.
std::vector<uint8_t> BoxMean(const std::vector<uint8_t> &px, int w, int h, int r) {
  std::vector<uint8_t> out(px.size());
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int b = 0; b < 4; b++) {
        int sum = 0;
        for (int j = y - r; j <= y + r; j++)
          for (int i = x - r; i <= x + r; i++)
            sum += px[((size_t)std::clamp(j, 0, h - 1) * w + std::clamp(i, 0, w - 1)) * 4 + b];
        out[((size_t)y * w + x) * 4 + b] = (uint8_t)(sum / ((2 * r + 1) * (2 * r + 1)));
      }
  return out;
}

TEST_F(Effects, EveryFilterGivesTheSingleThreadBytesInEveryBandCount) {
  OptionBlock &o = ThreadOptions();
  o.words[OB_TRANSPARENCY] = 255;
  o.words[OB_CALCMODE] = CMD_CalculateNormal;
  struct Case {
    int command, rx, ry, level, choice1, choice2;
  } kCases[] = {
      {CMD_FilterBlur, 2, 2, 0, 0, 0},      {CMD_FilterSharpen, 1, 2, 2, 0, 0},
      {CMD_FilterUnsharp, 2, 1, 6, 180, 0}, {CMD_FilterExplode, 2, 2, 0, 0, 0},
      {CMD_FilterSmear, 2, 2, 0, 0, 0},     {CMD_FilterEdges, 1, 1, 0, 0, 0},
      {CMD_FilterOil, 1, 2, 0, 0, 0},       {CMD_FilterRelief, 2, 1, 0, 30823, 30825},
      {CMD_FilterCustom, 0, 0, 0, 0, 0},
  };
  CustomFilterRecord &k = o.customFilter;
  k = CustomFilterRecord{};
  k.width = 3, k.height = 2, k.divisor = 2, k.flags = CUSTOM_ABSOLUTE;
  const int32_t grid[6] = {-1, 2, -1, 3, -4, 1};
  for (int i = 0; i < 6; i++) k.grid[(i / 3) * 7 + i % 3] = grid[i];
  for (const Case &c : kCases) {
    FilterParams &f = o.filters[c.command - FILTER_FIRST];
    f.words[FP_RADIUSX] = c.rx, f.words[FP_RADIUSY] = c.ry, f.words[FP_LEVEL] = c.level;
    f.words[FP_CHOICE1] = c.choice1, f.words[FP_CHOICE2] = c.choice2, f.words[FP_COMMAND] = c.command;
    o.currentFilter = &f;
    std::vector<uint8_t> single;
    // 37 rows: no band count above 1 divides them.
    for (int processors : {1, 2, 3, 4, 8}) {
      g_ProcessorsInSystem = processors;
      Image &im = Add(23, 37, 1);
      const std::vector<uint8_t> before = Fill(im, 77);
      ApplyFull(im, CMD_EfxFilter);
      const std::vector<uint8_t> now = Pixels(im);
      EXPECT_NE(now, before) << c.command;
      if (processors == 1) {
        single = now;
        if (c.command == CMD_FilterBlur) {
          EXPECT_EQ(now, BoxMean(before, 23, 37, 2));
        }
      } else {
        EXPECT_EQ(now, single) << c.command << " with " << processors << " bands";
      }
    }
  }
}

// Applies one after another, in bands: the threads of the first serve the
// later ones, and each apply writes the single-thread bytes. The taller
// picture comes in more bands than threads, which the threads (the apply's
// own among them) take in turn.
TEST_F(Effects, BandedAppliesInARowShareTheirThreadsAndKeepTheSingleThreadBytes) {
  OptionBlock &o = ThreadOptions();
  o.words[OB_TRANSPARENCY] = 255;
  o.primary.blue = 190, o.primary.green = 220, o.primary.red = 240;
  FilterParams &f = o.filters[CMD_FilterUnsharp - FILTER_FIRST];
  f.words[FP_RADIUSX] = 2, f.words[FP_RADIUSY] = 2, f.words[FP_LEVEL] = 0, f.words[FP_CHOICE1] = 50;
  f.words[FP_COMMAND] = CMD_FilterUnsharp;
  o.currentFilter = &f;
  std::vector<uint8_t> single[2];
  int made = -1;
  for (int processors : {1, 4, 4}) {
    g_ProcessorsInSystem = processors;
    for (int picture = 0; picture < 2; picture++) {
      Image &im = Add(31, picture ? 300 : 43, 1);
      const std::vector<uint8_t> before = Fill(im, 91 + picture);
      o.words[OB_CALCMODE] = CMD_CalculateNormal;
      ApplyFull(im, CMD_EfxFilter);
      o.words[OB_CALCMODE] = CMD_CalculateMultiply;
      ApplyFull(im);
      const std::vector<uint8_t> now = Pixels(im);
      if (processors == 1) {
        EXPECT_NE(now, before);
        single[picture] = now;
        continue;
      }
      EXPECT_EQ(now, single[picture]) << "picture " << picture << " in " << processors << " bands";
      if (made < 0) made = BandWorkersMade();
      EXPECT_EQ(BandWorkersMade(), made) << "a later apply started threads of its own";
    }
  }
  if (ProcessorsAvailable() > 1) {
    EXPECT_GT(made, 0);
  }
}

// A band's neighbour row that the undo step does not hold yet is read from
// the image. The band owning the row may save it and rewrite it just then,
// after the undo step was asked: the neighbour still gets the row as it was.
std::function<void()> g_afterUndoRead;
int UndoReadThenOtherBand(HWND window, uint8_t *dest, int x0, int x1, int y, unsigned flags) {
  const int rc = UndoReadRows(window, dest, x0, x1, y, flags);
  if (g_afterUndoRead) g_afterUndoRead();
  return rc;
}

TEST_F(Effects, ANeighbourRowIsReadAsItWasWhileItsOwnBandRewritesIt) {
  Image &im = Add(8, 4, 1);
  const std::vector<uint8_t> before = Fill(im, 31);
  ASSERT_EQ(UndoBeginEdit(im.pane), 1);
  const PixelRect bounds = {0, 0, 7, 3};
  RowAccessProcs access = {};
  access.bounds = &bounds;
  access.readImageRow = GetImageRows;
  access.readNeighbourRow = UndoReadThenOtherBand;
  // The other band, on a thread of its own, reads row 2 (saving it for undo)
  // and writes it anew; this one waits a moment for it to finish.
  const std::vector<uint8_t> rewritten(32, 0x5A);
  std::atomic<bool> written{false};
  TestThread other;
  g_afterUndoRead = [&] {
    other = TestThread([&] {
      std::vector<uint8_t> row(32);
      GetImageRows(im.pane, row.data(), 0, 7, 2, 0);
      PutImageRows(im.pane, rewritten.data(), 0, 7, 2, 0);
      written = true;
    });
    ui::WaitUntil([&] { return written.load(); }, 300, 5);
  };
  std::vector<uint8_t> got(32);
  EXPECT_EQ(GetFilterRows(im.pane, &access, got.data(), 0, 7, 2, 0), 0);
  g_afterUndoRead = nullptr;
  other.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(got, std::vector<uint8_t>(before.begin() + 64, before.begin() + 96));
}

// Buffer mode's rows: a 6 x 5 buffer standing for image pixels 2..7 of rows 1..5.
std::vector<uint8_t> g_bufferIn, g_bufferOut;
int BufferRead(HWND, uint8_t *row, int x0, int x1, int y, unsigned) {
  memcpy(row, &g_bufferIn[((size_t)(y - 1) * 6 + (x0 - 2)) * 4], (size_t)(x1 - x0 + 1) * 4);
  return 0;
}
int BufferWrite(HWND, const uint8_t *row, int x0, int x1, int y, unsigned) {
  memcpy(&g_bufferOut[((size_t)(y - 1) * 6 + (x0 - 2)) * 4], row, (size_t)(x1 - x0 + 1) * 4);
  return 0;
}
int NeverAbort(int) { return 0; }

TEST_F(Effects, BufferModeFiltersTheCallersRowsAndLeavesTheImageAlone) {
  OptionBlock &o = ThreadOptions();
  o.words[OB_TRANSPARENCY] = 255;
  o.words[OB_CALCMODE] = CMD_CalculateNormal;
  Image &im = Add(10, 8, 1);
  const std::vector<uint8_t> image = Fill(im, 3);
  im.r->MaskMode = MASK_USE, im.r->MaskPlace = MASK_INSIDE;
  std::mt19937 rng(8);
  g_bufferIn.resize(6 * 5 * 4);
  for (uint8_t &b : g_bufferIn) b = (uint8_t)rng();
  g_bufferOut.assign(g_bufferIn.size(), 0);
  FilterParams blur = {};
  blur.words[FP_COMMAND] = CMD_FilterBlur, blur.words[FP_RADIUSX] = 1, blur.words[FP_RADIUSY] = 1;
  ApplyBuffer buffer = {BufferRead, nullptr, nullptr, BufferWrite, NeverAbort, &blur, 0, nullptr};
  const PixelRect rect = {2, 1, 7, 5};
  EXPECT_EQ(ApplyEffect(im.pane, &rect, CoverageBuffer, CMD_EfxFilter, nullptr, nullptr), ZE_REPORTED);
  ASSERT_EQ(ApplyEffect(im.pane, &rect, CoverageBuffer, CMD_EfxFilter, nullptr, &buffer), 0);
  // The buffer's own edges are repeated; the mask does not limit a preview
  // (MaskUse runs as MaskOff) and stays the image's mode.
  EXPECT_EQ(g_bufferOut, BoxMean(g_bufferIn, 6, 5, 1));
  EXPECT_EQ(im.r->MaskMode, MASK_USE);
  EXPECT_EQ(Pixels(im), image);
}

}  // namespace
