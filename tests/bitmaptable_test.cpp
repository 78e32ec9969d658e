// The bitmap table under wine: image files read into numbered bitmaps shrunk
// by a whole factor to fit the screen (what bitmap objects load), whichever
// corner the file starts from, paged to the spill file under a tiny memory
// budget; ids that name no bitmap are harmless, and the table goes with its
// last bitmap.
#include "core/app/app.h"
#include "core/settings/settings.h"
#include "paint/paint.h"
#include "tests/support/libfiles.h"
#include "tests/support/spillfolder.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int kBlock = 4096;  // bands of a few rows: a read pages through the spill file

class BitmapTableTest : public ::testing::Test {
 protected:
  spillfolder::SavedSettings saved_;
  std::string folder_;
  int32_t quality_ = 0;

  void SetUp() override {
    saved_.Save();
    quality_ = g_FrameProxyQuality;
    folder_ = ui::JoinPath(ui::CurrentDir(), "bitmaptable_files");
    ui::RemoveTree(folder_);
    ASSERT_EQ(spillfolder::OpenSpillFolder(folder_, kBlock, kBlock * 1024, spillfolder::kAll), 0);
    SetVIMemoryBudget((int64_t)6 * kBlock + VIM_HEADER);
  }
  void TearDown() override {
    FreeBitmapTable();
    EXPECT_EQ(BitmapCount(), 0);
    EXPECT_EQ(ListResidentBands(nullptr, 0), 0) << "every band left memory with its bitmap";
    g_FrameProxyQuality = quality_;
    spillfolder::CloseSpillFiles();
    saved_.Restore();
    ui::RemoveTree(folder_);
  }
};

// The colour of pixel (x, y), y counted from the top, channel b (red, green, blue).
uint8_t Colour(int x, int y, int b) { return (uint8_t)(b == 0 ? x * 5 + y : b == 1 ? y * 3 + (x & 7) : x ^ (y * 7)); }

// A 24-bit Targa file of w x h, its top row first or last as the file asks.
std::string Targa(int w, int h, bool topFirst) {
  std::string t(18, '\0');
  t[2] = 2, t[12] = (char)(w & 255), t[13] = (char)(w >> 8), t[14] = (char)(h & 255), t[15] = (char)(h >> 8);
  t[16] = 24, t[17] = topFirst ? 0x20 : 0;
  for (int i = 0; i < h; i++) {
    const int y = topFirst ? i : h - 1 - i;
    for (int x = 0; x < w; x++) t += (char)Colour(x, y, 2), t += (char)Colour(x, y, 1), t += (char)Colour(x, y, 0);
  }
  return t;
}

TEST_F(BitmapTableTest, AFileIsReadShrunkByTheScreenFactorWithItsRowsInOrder) {
  const int W = 230, H = 170;
  // A few percent of the screen: a factor of several.
  g_FrameProxyQuality = 4;
  const int n = BitmapReductionFactor(W, H, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 4);
  ASSERT_GT(n, 1);
  for (bool topFirst : {false, true}) {
    SCOPED_TRACE(topFirst ? "top row first" : "bottom row first");
    const std::string path = ui::JoinPath(folder_, "pic.tga");
    libfiles::WriteAll(path, Targa(W, H, topFirst));
    int w = 0, h = 0;
    const int32_t id = LoadBitmapObject(nullptr, path.c_str(), -1, 0, 0, &w, &h);
    ASSERT_GT(id, 0);
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    const BitmapEntry *e = FindBitmapEntry(id);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->rows.Width, W / n);
    ASSERT_EQ(e->rows.Height, H / n);
    // Stored row k (from the bottom) is the file's row k x n from the bottom,
    // its pixel j the file's column j x n; every pixel opaque.
    std::vector<uint8_t> row((size_t)(W / n) * 4);
    int wrong = 0;
    for (int k = 0; k < H / n; k++) {
      ASSERT_EQ(GetBitmapRows(nullptr, id, row.data(), 0, W / n - 1, k), 0);
      const int y = H - 1 - k * n;
      for (int j = 0; j < W / n; j++) {
        const uint8_t *px = &row[(size_t)j * 4];
        if ((px[2] != Colour(j * n, y, 0) || px[1] != Colour(j * n, y, 1) || px[0] != Colour(j * n, y, 2) ||
             px[3] != 255) &&
            wrong++ < 4)
          ADD_FAILURE() << "stored " << j << "," << k << " is not file " << j * n << "," << y << " from the top";
      }
    }
    EXPECT_EQ(wrong, 0);
    FreeBitmapHandle(id);
    EXPECT_FALSE(FindBitmapEntry(id));
  }
}

TEST_F(BitmapTableTest, IdsNamingNoBitmapChangeNothingAndTheLowestFreeIdIsReused) {
  BitmapEntry *a = nullptr, *b = nullptr;
  const int32_t first = CreateMemoryBitmap(10, 4, &a, 4), second = CreateMemoryBitmap(3, 3, &b, 3);
  ASSERT_EQ(first, 1);
  ASSERT_EQ(second, 2);
  EXPECT_EQ(b->rows.PixelBytes, 3);
  for (int32_t id : {0, -1, 3, 99}) FreeBitmapHandle(id);
  EXPECT_EQ(BitmapCount(), 2);
  FreeBitmapHandle(first);
  FreeBitmapHandle(first);  // stale now
  EXPECT_EQ(BitmapCount(), 1);
  EXPECT_EQ(FindBitmapEntry(second), b);
  EXPECT_EQ(CreateMemoryBitmap(5, 5, &a, 4), first);
}

}  // namespace
