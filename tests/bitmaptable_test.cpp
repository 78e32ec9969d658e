// The bitmap table under wine: image files read into numbered bitmaps shrunk
// by a whole factor to fit the screen (what bitmap objects load), whichever
// corner the file starts from, paged to the spill file under a tiny memory
// budget; ids that name no bitmap are harmless, and the table goes with its
// last bitmap.
#include "core/app/app.h"
#include "core/settings/settings.h"
#include "paint/paint.h"
#include "paint/rowkernels.h"
#include "paint/paste/quad.h"
#include "core/runtime/results.h"
#include "core/runtime/runtime.h"
#include "tests/support/libfiles.h"
#include "tests/support/spillfolder.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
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

// A bitmap object's picture rendered from its file into a buffer over a
// clip rectangle: one to one and twice the size (nearest) where its corners
// say, clear beyond them; under Clear masking the canvas colour is the key;
// a frame effect softens the picture's edge; a frame wholly outside the clip
// renders nothing; a file of no known type
// says so and answers -5.
TEST_F(BitmapTableTest, ABitmapObjectRendersItsFileWhereItsCornersSay) {
  const int W = 37, H = 23;
  const std::string path = ui::JoinPath(folder_, "object.tga");
  libfiles::WriteAll(path, Targa(W, H, false));
  const int32_t scaleMethod = g_ObjectBitmapScaleMethod;
  g_ObjectBitmapScaleMethod = 1;
  ColorSwatch &canvas = ThreadOptions().canvas;
  const ColorSwatch oldCanvas = canvas;
  // The key: the colour of the file's pixel (3, 2) from the top.
  canvas.red = Colour(3, 2, 0), canvas.green = Colour(3, 2, 1), canvas.blue = Colour(3, 2, 2);
  struct Case {
    const char *name;
    int left, top, scale, masking;
  } cases[] = {{"one to one", 5, 4, 1, BITMAPMASK_NONE}, {"twice, keyed", -3, 6, 2, BITMAPMASK_CLEAR}};
  const QuadBox clip{0, 0, 60, 50};
  const int cw = clip.right + 1, ch = clip.bottom + 1;
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    BitmapObjectFrame f{};
    const int r = k.left + W * k.scale - 1, b = k.top + H * k.scale - 1;
    const int32_t corners[4][2] = {{k.left, k.top}, {k.left, b}, {r, b}, {r, k.top}};
    memcpy(f.corners, corners, sizeof corners);
    f.masking = k.masking;
    std::vector<uint8_t> out((size_t)cw * ch * 4, 0xEE);
    ASSERT_EQ(RenderBitmapObject(nullptr, path.c_str(), &f, clip, out.data(), (size_t)cw * 4, -1, 0), 0);
    int wrong = 0;
    for (int y = 0; y < ch; y++)
      for (int x = 0; x < cw; x++) {
        const uint8_t *px = &out[((size_t)y * cw + x) * 4];
        const int u = (x - k.left) / k.scale, v = (y - k.top) / k.scale;
        const bool in = x >= k.left && x <= r && y >= k.top && y <= b;
        const bool keyed = in && k.masking == BITMAPMASK_CLEAR && u == 3 && v == 2;
        const uint8_t want[4] = {in ? Colour(u, v, 2) : (uint8_t)0, in ? Colour(u, v, 1) : (uint8_t)0,
                                 in ? Colour(u, v, 0) : (uint8_t)0, (uint8_t)(in && !keyed ? 255 : 0)};
        if ((keyed ? px[3] != 0 : memcmp(px, want, 4) != 0) && wrong++ < 4)
          ADD_FAILURE() << "at " << x << "," << y << ": " << (int)px[0] << " " << (int)px[1] << " " << (int)px[2] << " "
                        << (int)px[3];
      }
    EXPECT_EQ(wrong, 0);
  }
  // With a frame effect the picture's edge inside the clip is softened, its inside not.
  {
    HWND frame = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(frame);
    const HWND kept = g_frame;
    g_frame = frame;
    BitmapObjectFrame f{};
    const int32_t at[4][2] = {{5, 4}, {5, 4 + H - 1}, {5 + W - 1, 4 + H - 1}, {5 + W - 1, 4}};
    memcpy(f.corners, at, sizeof at);
    f.masking = BITMAPMASK_NONE;
    f.effect[0] = 2;
    std::vector<uint8_t> soft((size_t)cw * ch * 4);
    EXPECT_EQ(RenderBitmapObject(nullptr, path.c_str(), &f, clip, soft.data(), (size_t)cw * 4, -1, 0), 0);
    g_frame = kept;
    DestroyWindow(frame);
    auto alpha = [&](int x, int y) { return soft[((size_t)y * cw + x) * 4 + 3]; };
    EXPECT_EQ(alpha(5 + W / 2, 4 + H / 2), 255);
    EXPECT_GT(alpha(5, 4 + H / 2), 0);
    EXPECT_LT(alpha(5, 4 + H / 2), 255);
  }
  BitmapObjectFrame away{};
  const int32_t outside[4][2] = {{100, 100}, {100, 122}, {136, 122}, {136, 100}};
  memcpy(away.corners, outside, sizeof outside);
  std::vector<uint8_t> out((size_t)cw * ch * 4, 0xEE);
  EXPECT_EQ(RenderBitmapObject(nullptr, path.c_str(), &away, clip, out.data(), (size_t)cw * 4, -1, 0), 0);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t c) { return c == 0; }));

  static std::string said;
  SetMessageSink([](const char *, UINT, const char *text) {
    said = text;
    return IDOK;
  });
  const std::string unknown = ui::JoinPath(folder_, "object.zzq");
  libfiles::WriteAll(unknown, "not a picture");
  EXPECT_EQ(RenderBitmapObject(nullptr, unknown.c_str(), &away, clip, out.data(), (size_t)cw * 4, -1, 0),
            ZE_UNSUPPORTED);
  EXPECT_NE(said.find("Not Supported"), std::string::npos) << said;
  SetMessageSink(nullptr);
  canvas = oldCanvas;
  g_ObjectBitmapScaleMethod = scaleMethod;
  EXPECT_EQ(BitmapCount(), 0) << "the file's bitmap went with the rendering";
}

// The frame effect over a work area: run by the engine on a record of its
// own (a phantom window, gone afterwards), it softens and erodes the alpha of
// an opaque square's edge and leaves every colour byte, the square's inside
// and the clear outside as they were; the part inside the clip is copied out.
TEST_F(BitmapTableTest, TheFrameEffectSoftensTheEdgeOfTheWorkAreaAlone) {
  HWND owner = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(owner);
  const int w = 40, h = 30;
  auto inSquare = [](int x, int y) { return x >= 10 && x <= 29 && y >= 8 && y <= 21; };
  std::vector<uint8_t> work((size_t)w * h * 4);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint8_t *px = &work[((size_t)y * w + x) * 4];
      px[0] = (uint8_t)(x * 5), px[1] = (uint8_t)(y * 7), px[2] = 200, px[3] = inSquare(x, y) ? 255 : 0;
    }
  const std::vector<uint8_t> before = work;
  const QuadBox rect{0, 0, w - 1, h - 1}, clip{5, 4, 34, 25};
  const int cw = clip.right - clip.left + 1, ch = clip.bottom - clip.top + 1;
  std::vector<uint8_t> out((size_t)cw * ch * 4, 0xEE);
  ASSERT_EQ(ApplyBufferEffect(owner, work.data(), rect, out.data(), (size_t)cw * 4, &clip, 2, 1), 0);
  EXPECT_FALSE(GetWindow(owner, GW_CHILD)) << "the phantom window went";
  int wrongColour = 0;
  for (size_t i = 0; i < work.size(); i++)
    if (i % 4 != 3 && work[i] != before[i]) wrongColour++;
  EXPECT_EQ(wrongColour, 0);
  auto alpha = [&](int x, int y) { return work[((size_t)y * w + x) * 4 + 3]; };
  EXPECT_EQ(alpha(20, 15), 255) << "deep inside";
  EXPECT_EQ(alpha(2, 2), 0) << "far outside";
  for (auto [x, y] : {std::pair{10, 15}, std::pair{29, 15}, std::pair{20, 8}, std::pair{20, 21}}) {
    EXPECT_GT(alpha(x, y), 0) << x << "," << y;
    EXPECT_LT(alpha(x, y), 255) << x << "," << y << " on the edge";
  }
  for (int y = 0; y < ch; y++)
    EXPECT_EQ(memcmp(&out[(size_t)y * cw * 4], &work[((size_t)(y + clip.top) * w + clip.left) * 4], (size_t)cw * 4), 0)
        << "clip row " << y;
  DestroyWindow(owner);
}

}  // namespace
