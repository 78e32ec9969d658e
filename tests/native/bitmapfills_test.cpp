// The bitmap-fill table: a path loads once and keeps its index, a reload
// loads into the same index and lets the old bitmap go (without loading
// again, no entry keeps the released handle), load failures answer -1 or -2;
// two threads filling at once, the table still empty, get an entry each, or
// the same one for the same path with the second bitmap let go.
#include "objects/fills/filltable.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>

namespace {

struct Loads {
  std::mutex lock;
  std::map<std::string, int> loads;  // per path
  std::map<uintptr_t, int> live;     // handles given and not released
  std::atomic<uintptr_t> next{100};
  std::atomic<int> inside{0};
  int waitFor = 0;  // loads hold until this many are inside at once (or a second passed)
};

int Load(void *ctx, const char *path, int asBitmap, uintptr_t *handle, uint32_t *width, uint32_t *height) {
  Loads *l = (Loads *)ctx;
  if (std::string(path).find("missing") != std::string::npos) return 0;
  if (std::string(path).find("broken") != std::string::npos) return -5;
  l->inside++;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (l->inside < l->waitFor && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  std::lock_guard<std::mutex> hold(l->lock);
  l->loads[path]++;
  *handle = asBitmap ? l->next++ : 0;
  if (*handle) l->live[*handle]++;
  *width = 8, *height = 4;
  return 1;
}

void Release(void *ctx, uintptr_t handle) {
  Loads *l = (Loads *)ctx;
  std::lock_guard<std::mutex> hold(l->lock);
  ASSERT_EQ(l->live[handle], 1) << "released once, and only what was given";
  l->live.erase(handle);
}

}  // namespace

TEST(BitmapFills, APathLoadsOnceAndAReloadKeepsItsIndexAndLetsTheOldBitmapGo) {
  Loads l;
  const BitmapFillLoader loader = {&l, Load, Release};
  BitmapFillTable table;
  EXPECT_EQ(GetBitmapFill(&table, &loader, "", 0, 1, 0, 0), -1);
  EXPECT_EQ(GetBitmapFill(&table, &loader, "C:\\missing.bmp", 0, 1, 0, 0), -1);
  EXPECT_EQ(GetBitmapFill(&table, &loader, "C:\\broken.bmp", 0, 1, 0, 0), -2);
  EXPECT_EQ(GetBitmapFill(&table, &loader, "C:\\a.bmp", 0, 1, 7, 9), 0);
  EXPECT_EQ(GetBitmapFill(&table, &loader, "C:\\b.bmp", 0, 1, 0, 0), 1);
  EXPECT_EQ(GetBitmapFill(&table, &loader, "C:\\a.bmp", 0, 1, 0, 0), 0);
  EXPECT_EQ(GetBitmapFill(&table, &loader, "c:\\A.BMP", 0, 1, 0, 0), 2) << "paths compare exactly";
  EXPECT_EQ(l.loads["C:\\a.bmp"], 1);
  BitmapFillEntry e = {};
  ASSERT_TRUE(BitmapFillAt(&table, 0, &e));
  EXPECT_EQ((std::vector<uint32_t>{e.width, e.height, e.words[0], e.words[1]}), (std::vector<uint32_t>{8, 4, 7, 9}));
  const uintptr_t first = e.handle;

  EXPECT_EQ(GetBitmapFill(&table, &loader, "C:\\a.bmp", 1, 1, 0, 0), 0);
  EXPECT_EQ(l.loads["C:\\a.bmp"], 2);
  ASSERT_TRUE(BitmapFillAt(&table, 0, &e));
  EXPECT_NE(e.handle, first);
  EXPECT_EQ(l.live.count(first), 0u) << "the old bitmap was let go";
  // Reloading without loading: let go, and the entry holds no freed handle.
  EXPECT_EQ(GetBitmapFill(&table, &loader, "C:\\a.bmp", 1, 0, 0, 0), 0);
  ASSERT_TRUE(BitmapFillAt(&table, 0, &e));
  EXPECT_EQ(e.handle, 0u);
  EXPECT_FALSE(BitmapFillAt(&table, 3, &e));
  FreeBitmapFills(&table, &loader);
  EXPECT_TRUE(l.live.empty());
}

TEST(BitmapFills, TwoFirstFillsAtOnceNeitherShareAnIndexNorLeak) {
  for (const bool samePath : {false, true}) {
    Loads l;
    l.waitFor = 2;
    const BitmapFillLoader loader = {&l, Load, Release};
    BitmapFillTable table;
    int32_t got[2] = {-9, -9};
    const char *paths[2] = {"C:\\one.bmp", samePath ? "C:\\one.bmp" : "C:\\two.bmp"};
    std::thread a([&] { got[0] = GetBitmapFill(&table, &loader, paths[0], 0, 1, 0, 0); });
    std::thread b([&] { got[1] = GetBitmapFill(&table, &loader, paths[1], 0, 1, 0, 0); });
    a.join(), b.join();
    EXPECT_EQ(l.inside.load(), 2) << "both loaded at once";
    if (samePath) {
      EXPECT_EQ(got[0], 0);
      EXPECT_EQ(got[1], 0);
      EXPECT_EQ(table.entries.size(), 1u);
      EXPECT_EQ(l.live.size(), 1u) << "the second bitmap was let go";
    } else {
      EXPECT_NE(got[0], got[1]);
      EXPECT_EQ(table.entries.size(), 2u);
      BitmapFillEntry e = {};
      for (int i = 0; i < 2; i++) {
        ASSERT_TRUE(BitmapFillAt(&table, got[i], &e));
        EXPECT_STREQ(e.path, paths[i]);
      }
      EXPECT_EQ(l.live.size(), 2u);
    }
    FreeBitmapFills(&table, &loader);
    EXPECT_TRUE(l.live.empty());
  }
}
