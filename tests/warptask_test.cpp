// The warp task on pictures made in memory, applied as the warp tool applies
// it: the columns warped in strips under a small image-memory budget give the
// bytes of one strip, a budget short of one column stops the warp as out of
// memory, and a source busy with another task is said to be busy, each in a
// box, with the picture as it was.
#include "geometry/geometry.h"
#include "geometry/warp/warp.h"
#include "tests/support/taskimages.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace taskimages;

namespace {

constexpr int W = 61, H = 37;

class WarpTask : public ::testing::Test {
 protected:
  SpillSetup spill_{"warptask_spill"};
  void SetUp() override { ASSERT_EQ(InitThreadOptions(1), 1); }
  void TearDown() override {
    ui::Pause(50);
    InitThreadOptions(0);
  }

  // A fresh picture warped through a 4x3 mesh with moved points, with
  // `blocks` blocks of image memory left once the picture is made; the
  // picture after, and the box the task showed ("" when none).
  std::vector<uint8_t> Warped(int blocks, std::string *box, bool busySource = false) {
    Image im = MakeImage(W, H, 0);
    std::vector<uint8_t> row((size_t)W * 4);
    for (int y = 0; y < H; y++) {
      for (int x = 0; x < W; x++) {
        uint8_t *p = &row[(size_t)x * 4];
        p[0] = (uint8_t)(x * 4), p[1] = (uint8_t)(y * 6), p[2] = (uint8_t)(x * y), p[3] = 255;
      }
      EXPECT_EQ(PutImageRows(im.pane, row.data(), 0, W - 1, y, 0), 0);
    }
    before_ = Pixels(im);
    WarpMesh m = {};
    m.area = WARP_FULL;
    m.columns = 4, m.rows = 3;
    m.masking = WARP_MASKNONE;
    m.transparency = 255;
    m.calculateMode = 6430;
    m.flags = WARP_HORZ | WARP_VERT;
    EXPECT_EQ(AllocWarpArrays(&m), 0);
    const int32_t whole[4] = {0, 0, W - 1, H - 1};
    InitWarpMeshGrid(&m, whole);
    m.pointInfo[1 * 5 + 1].x += 5, m.pointInfo[2 * 5 + 2].y -= 4, m.pointInfo[1 * 5 + 3].y += 3;
    UpdateWarpMeshSplines(&m);
    for (int k = 0; k < 4; k++) m.source[k] = whole[k];
    m.sourceWidth = W, m.sourceHeight = H;
    m.sourceWindow = im.pane;
    // Another picture as the source, held by this thread as a task would.
    Image other;
    if (busySource) {
      other = MakeImage(W, H, 0, "source image");
      m.sourceWindow = other.pane;
      EXPECT_EQ(WaitForSingleObject(other.r->Mutex, 1000), WAIT_OBJECT_0);
    }
    spill_.Budget(blocks);
    EXPECT_EQ(StartImageWarp(im.child, &m, 2201), 0);
    // A box holds the task up until it is answered.
    auto ended = [&] { return IsMutexBusy(im.r->Mutex) == 0 && im.r->TaskThreadId == 0; };
    *box = AnswerTaskBox(ui::WaitUntil(ended, 2000) ? 100u : (DWORD)ui::kWait);
    EXPECT_TRUE(ui::WaitUntil(ended));
    ui::Pause(50);  // the finish routine
    spill_.Budget(64);
    if (busySource) {
      ReleaseMutex(other.r->Mutex);
      DestroyImage(other);
    }
    std::vector<uint8_t> after = Pixels(im);
    DestroyImage(im);
    FreeWarpArrays(&m);
    return after;
  }
  std::vector<uint8_t> before_;
};

TEST_F(WarpTask, StripsUnderASmallBudgetEqualOneStrip) {
  std::string box;
  const std::vector<uint8_t> one = Warped(64, &box);
  EXPECT_EQ(box, "");
  EXPECT_NE(one, before_);
  // The picture and the intermediate store each take a few blocks; what is
  // left holds a few columns at a time.
  for (int blocks : {5, 6}) {
    EXPECT_EQ(Warped(blocks, &box), one) << blocks;
    EXPECT_EQ(box, "") << blocks;
  }
}

TEST_F(WarpTask, NoMemoryForOneColumnIsOutOfMemory) {
  std::string box;
  const std::vector<uint8_t> after = Warped(3, &box);
  EXPECT_NE(box.find("Memory"), std::string::npos) << box;
  EXPECT_EQ(after, before_);
}

// A source busy with another task is said to be busy; the target stays.
TEST_F(WarpTask, ABusySourceSaysSo) {
  std::string box;
  const std::vector<uint8_t> after = Warped(64, &box, true);
  EXPECT_EQ(box, "Source Image is Busy");
  EXPECT_EQ(after, before_);
}

}  // namespace
