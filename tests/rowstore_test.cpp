// Row stores and image memory under a tiny budget with tiny bands: a model
// test of writes and reads on several stores at once against flat buffers,
// and the cases around it (blank rows, the spill file's layout, short reads,
// the LRU purge and its clock, refused geometry, running out of memory).
#include "core/app/app.h"
#include "core/memory/imagemem.h"
#include "core/settings/settings.h"
#include "core/memory/undo.h"
#include "core/memory/spill.h"
#include "tests/support/boxcatcher.h"
#include "tests/support/spillfolder.h"
#include "tests/uidriver/uidriver.h"
#include "tests/support/testthread.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kBlock = 4096;  // tiny bands: a few rows each

HWND NewTestWindow() { return spillfolder::NewRecordWindow("ZROWSTORETEST", WS_POPUP, 8, 8); }

const ColorSwatch kPaper = {10, 20, 30, 255, 0, 0, 0, 255, 40, 50, 60, 70, 255, {}};

// An image in its own window, and the flat buffer the model keeps of it.
struct Image {
  HWND w = nullptr;
  ImageRecord *r = nullptr;
  int width = 0, height = 0, pb = 4;
  std::vector<uint8_t> model;
  uint8_t *Row(int y) { return &model[(size_t)y * width * pb]; }
};

Image MakeImage(int width, int height, int pb, int undoLevels = 0) {
  Image im;
  im.width = width, im.height = height, im.pb = pb;
  im.w = NewTestWindow();
  im.r = NewImageRecord();
  im.r->Width = width;
  im.r->Height = height;
  im.r->PixelBytes = pb;
  if (pb == 5) im.r->ImageFlags |= IF_CMYK;
  im.r->PaperColor = kPaper;
  im.r->UndoLevels = undoLevels;
  im.r->Pane = im.w;
  EXPECT_EQ(CreateImageMemory(im.r, 1), 0);
  memset(im.r->Store.RowFlags, RF_BLANK, (size_t)height);  // a new image: every row blank
  SetWindowLongPtrA(im.w, GWLP_RECORD, (LONG_PTR)im.r);
  im.model.resize((size_t)width * height * pb);
  for (int y = 0; y < height; y++) FillPaperColor(im.r, im.Row(y), width);
  return im;
}

void DestroyImage(Image &im) {
  if (!im.w) return;
  DestroyImageMemory(im.w);
  DestroyWindow(im.w);
  im.w = nullptr;
  im.r = nullptr;
}

std::vector<uint8_t> ReadRow(Image &im, int y, unsigned flags = 0, int *rc = nullptr) {
  std::vector<uint8_t> row((size_t)im.width * im.pb);
  int r = GetImageRows(im.w, row.data(), 0, im.width - 1, y, flags);
  if (rc) *rc = r;
  return row;
}

std::vector<uint8_t> Pattern(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; i++) v[i] = (uint8_t)(seed * 31 + i * 7 + (i >> 8));
  return v;
}

int PutRow(Image &im, int y, uint32_t seed, unsigned flags = PR_NOSCREEN) {
  std::vector<uint8_t> v = Pattern((size_t)im.width * im.pb, seed);
  int r = PutImageRows(im.w, v.data(), 0, im.width - 1, y, flags);
  if (r == 0) memcpy(im.Row(y), v.data(), v.size());
  return r;
}

// Pixels of a row picked through a column table, one by one.
std::vector<uint8_t> Gathered(const uint8_t *row, const std::vector<uint32_t> &map, int pb) {
  std::vector<uint8_t> out;
  for (uint32_t x : map) out.insert(out.end(), row + (size_t)x * pb, row + (size_t)(x + 1) * pb);
  return out;
}

// A non-decreasing column table from x0 to x1: now straight, now every other
// column, now each column repeated, now random steps.
std::vector<uint32_t> RandomColumnMap(std::mt19937 &rng, int x0, int x1) {
  std::vector<uint32_t> map;
  const int kind = (int)(rng() % 4);
  for (int x = x0, i = 0; x <= x1; i++) {
    map.push_back((uint32_t)x);
    x += kind == 0 ? 1 : kind == 1 ? 2 : kind == 2 ? i % 2 : (int)(rng() % 3);
  }
  return map;
}

int ResidentCount(const RowStore &s) {
  int n = 0;
  for (int i = 0; i < s.BandCount; i++) n += s.Bands[i].data != nullptr;
  return n;
}

int SlotsInUse(const SpillFile &f) {
  int n = 0;
  for (int i = 0; i < f.slotCount; i++) n += (f.slotMap[i / 8] >> (7 - i % 8)) & 1;
  return n;
}

// Fresh spill files in a folder of the test's own with VMBlockSize kBlock; the
// budget in whole band blocks. Everything made is freed again at the end.
class RowStoreTest : public ::testing::Test {
 protected:
  spillfolder::SavedSettings saved_;
  std::string folder_;
  std::vector<Image *> images_;

  void SetUp() override {
    saved_.Save();
    g_VICacheFlags = 1;  // no screen caches: the budget counts bands only
    folder_ = ui::JoinPath(ui::CurrentDir(), "rowstore_spill");
    ui::RemoveTree(folder_);
    ASSERT_EQ(spillfolder::OpenSpillFolder(folder_, kBlock, kBlock * 1024, spillfolder::kAll), 0);
    Budget(64);
    SetLRUClock(1);
  }

  void TearDown() override {
    for (Image *im : images_) DestroyImage(*im);
    BindRowBlock(nullptr, nullptr, 0, 0);
    EXPECT_EQ(ListResidentBands(nullptr, 0), 0) << "every band left memory with its store";
    spillfolder::CloseSpillFiles();
    saved_.Restore();
    ui::RemoveTree(folder_);
  }

  // Room for exactly n band blocks.
  void Budget(int n) { SetVIMemoryBudget((int64_t)n * kBlock + VIM_HEADER); }
  Image &Add(Image im) {
    images_.push_back(new Image(std::move(im)));
    return *images_.back();
  }
};

}  // namespace

// ---- The model test ----

namespace {

struct PlainStore {
  RowStore s = {};
  std::vector<uint8_t> model;  // never-written rows read as zeros
  // Also when a failed assertion leaves the test early: the LRU list must
  // not keep bands of a store that is gone.
  ~PlainStore() { InitRowStore(&s, SIZE{}, 0); }
};

struct Invariants {
  int64_t budget0;
  // Budget, LRU list, slot maps and band states agree with each other.
  void Check(const std::vector<const RowStore *> &stores, int step) {
    int n = ListResidentBands(nullptr, 0);
    std::vector<BandRecord *> list((size_t)n);
    ListResidentBands(list.data(), n);
    std::set<const BandRecord *> inList(list.begin(), list.end());
    int resident = 0;
    std::map<const SpillFile *, int> slots;
    for (const RowStore *s : stores)
      for (int i = 0; i < s->BandCount; i++) {
        const BandRecord &b = s->Bands[i];
        ASSERT_EQ(b.store, s) << step;
        if (b.data) {
          resident++;
          ASSERT_TRUE(inList.count(&b)) << "resident band missing from the LRU list at step " << step;
          ASSERT_FALSE(b.flags & BF_SPILLED) << step;
        } else {
          ASSERT_FALSE(inList.count(&b)) << step;
          ASSERT_FALSE(b.flags & BF_SLOTCOPY) << step;
        }
        if (b.flags & (BF_SPILLED | BF_SLOTCOPY)) {
          ASSERT_GE(b.offset, (uint32_t)SPILL_HEADER) << step;
        }
        if (b.offset >= SPILL_HEADER) slots[s->Spill]++;
      }
    ASSERT_EQ(resident, n) << "the LRU list holds bands of no store at step " << step;
    for (size_t i = 1; i < list.size(); i++) ASSERT_LE(list[i - 1]->stamp, list[i]->stamp) << step;
    if (!list.empty()) {
      ASSERT_LE(list.back()->stamp, GetLRUClock()) << step;
    }
    int64_t fixed = TC().fixedBlock ? kBlock : 0;
    ASSERT_EQ(budget0 - GetVIMemoryBudget(), (int64_t)resident * kBlock + fixed) << step;
    for (SpillFile *f : {&ImageSpillFile(), &UndoSpillFile(), &ClipboardSpillFile()})
      ASSERT_EQ(SlotsInUse(*f), slots[f]) << "slot map and bands disagree at step " << step;
  }
};

}  // namespace

TEST_F(RowStoreTest, ModelOfSeveralStoresUnderATinyBudget) {
  const int kBudgetBlocks = 5;
  Budget(kBudgetBlocks);
  Invariants inv{GetVIMemoryBudget()};
  BoxCatcher boxes;
  std::mt19937 rng(20240611);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::mt19937 zoomRng(7);  // apart, so that the other steps draw what they drew before

  // Images of different shapes: several rows per band, one row per band
  // (a 4096-byte row), CMYK at five bytes a pixel.
  auto randomImage = [&]() {
    static const int shapes[][3] = {{100, 57, 4}, {37, 90, 5}, {1024, 9, 4}, {13, 200, 4}, {250, 33, 4}};
    const int *s = shapes[pick(0, 4)];
    return MakeImage(s[0], s[1], s[2]);
  };
  std::vector<Image *> imgs;
  for (int i = 0; i < 4; i++) imgs.push_back(&Add(randomImage()));
  PlainStore plain, clip;
  plain.s.PixelBytes = 3;
  ASSERT_EQ(InitRowStore(&plain.s, SIZE{50, 80}, 1), 0);
  clip.s.Kind = RS_CLIPBOARD;
  ASSERT_EQ(InitRowStore(&clip.s, SIZE{64, 64}, 1), 0);
  for (PlainStore *p : {&plain, &clip}) p->model.assign((size_t)p->s.Width * p->s.Height * p->s.PixelBytes, 0);

  auto stores = [&]() {
    std::vector<const RowStore *> v;
    for (Image *im : imgs) v.push_back(&im->r->Store);
    v.push_back(&plain.s);
    v.push_back(&clip.s);
    return v;
  };
  auto spilledBands = [&]() {
    int n = 0;
    for (const RowStore *s : stores())
      for (int i = 0; i < s->BandCount; i++) n += (s->Bands[i].flags & BF_SPILLED) != 0;
    return n;
  };
  auto compareImage = [&](Image &im, int step) {
    for (int y = 0; y < im.height; y++) {
      int rc;
      std::vector<uint8_t> row = ReadRow(im, y, 0, &rc);
      ASSERT_EQ(rc, 0) << "step " << step << " row " << y;
      ASSERT_TRUE(memcmp(row.data(), im.Row(y), row.size()) == 0) << "step " << step << " row " << y;
    }
  };
  auto comparePlain = [&](PlainStore &p, int step) {
    size_t rb = (size_t)p.s.RowBytes;
    std::vector<uint8_t> row(rb);
    for (int y = 0; y < p.s.Height; y++) {
      ASSERT_EQ(GetRowStoreRows(nullptr, &p.s, row.data(), 0, p.s.Width - 1, y, 0), 0) << step;
      ASSERT_TRUE(memcmp(row.data(), &p.model[y * rb], rb) == 0) << "step " << step << " row " << y;
    }
  };

  int reloads = 0, spillRises = 0, crossStore = 0, renorms = 0, destroys = 0, directSpill = 0, fixedReads = 0;
  const int kSteps = 20000;
  for (int step = 0; step < kSteps; step++) {
    uint32_t clockBefore = GetLRUClock();
    int spilledBefore = spilledBands();
    std::vector<int> residentBefore;
    for (const RowStore *s : stores()) residentBefore.push_back(ResidentCount(*s));
    int target = -1;  // index into stores() of the store this step works on
    int op = pick(0, 99);

    if (op < 35) {  // write a span of an image row
      int i = pick(0, (int)imgs.size() - 1);
      Image &im = *imgs[i];
      int y = pick(0, im.height - 1), x0 = pick(0, im.width - 1), x1 = pick(x0, im.width - 1);
      const BandRecord &b = im.r->Store.Bands[y / im.r->Store.RowsPerBand];
      bool present = im.r->Store.RowFlags[y] & RF_PRESENT;
      unsigned flags = PR_NOSCREEN;
      if (pick(0, 3) == 0 && present && (b.flags & BF_SPILLED)) flags |= PR_DIRECTSPILL, directSpill++;
      if (pick(0, 5) == 0) flags |= PR_NOMODIFY;
      std::vector<uint8_t> v = Pattern((size_t)(x1 - x0 + 1) * im.pb, (uint32_t)rng());
      ASSERT_EQ(PutImageRows(im.w, v.data(), x0, x1, y, flags), 0) << step;
      memcpy(im.Row(y) + (size_t)x0 * im.pb, v.data(), v.size());
      EXPECT_FALSE(im.r->Store.RowFlags[y] & RF_BLANK);
      if (!(flags & PR_NOMODIFY)) {
        EXPECT_TRUE(im.r->Store.RowFlags[y] & RF_MODIFIED);
      }
      target = i;
    } else if (op < 65) {  // read a span, by any route
      int i = pick(0, (int)imgs.size() - 1);
      Image &im = *imgs[i];
      int y = pick(0, im.height - 1), x0 = pick(0, im.width - 1), x1 = pick(x0, im.width - 1);
      const BandRecord &b = im.r->Store.Bands[y / im.r->Store.RowsPerBand];
      bool wasSpilled = b.flags & BF_SPILLED;
      static const unsigned routes[] = {0, 0, GR_DIRECTSPILL, GR_FIXEDBLOCK, GR_NOUNDO};
      unsigned flags = routes[pick(0, 4)];
      std::vector<uint8_t> got((size_t)(x1 - x0 + 1) * im.pb);
      // Now and then without a destination: the row is only made present.
      bool withDest = pick(0, 9) != 0;
      ASSERT_EQ(GetImageRows(im.w, withDest ? got.data() : nullptr, x0, x1, y, flags), 0) << step;
      if (!withDest) {
        ASSERT_EQ(GetImageRows(im.w, got.data(), x0, x1, y, flags), 0) << step;
      }
      std::vector<uint8_t> want(im.Row(y) + (size_t)x0 * im.pb, im.Row(y) + (size_t)(x1 + 1) * im.pb);
      ASSERT_EQ(got, want) << "step " << step << " row " << y << " flags " << flags;
      {
        // The same row read zoomed, through a column table of its own random stream.
        std::vector<uint32_t> map = RandomColumnMap(zoomRng, x0, x1);
        std::vector<uint8_t> zoomed(map.size() * im.pb);
        ASSERT_EQ(GetImageRowsMapped(im.w, zoomed.data(), MakeColumnMap(map.data(), (int)map.size()), y, flags), 0)
            << step;
        ASSERT_EQ(zoomed, Gathered(im.Row(y), map, im.pb)) << "step " << step << " row " << y << " flags " << flags;
      }
      if (wasSpilled && flags & (GR_DIRECTSPILL | GR_FIXEDBLOCK)) {
        EXPECT_TRUE(b.flags & BF_SPILLED) << "a direct read leaves the band spilled";
        fixedReads += (flags & GR_FIXEDBLOCK) != 0;
      }
      if (wasSpilled && b.data) reloads++;
      target = i;
    } else if (op < 85) {  // the plain stores: spans in and out
      PlainStore &p = pick(0, 1) ? plain : clip;
      int y = pick(0, p.s.Height - 1), x0 = pick(0, p.s.Width - 1), x1 = pick(x0, p.s.Width - 1);
      size_t at = (size_t)y * p.s.RowBytes + (size_t)x0 * p.s.PixelBytes, n = (size_t)(x1 - x0 + 1) * p.s.PixelBytes;
      if (pick(0, 1)) {
        std::vector<uint8_t> v = Pattern(n, (uint32_t)rng());
        ASSERT_EQ(PutRowStoreSpan(nullptr, &p.s, v.data(), x0, x1, y), 0) << step;
        memcpy(&p.model[at], v.data(), n);
      } else {
        std::vector<uint8_t> got(n);
        unsigned flags = pick(0, 2) == 0 ? (unsigned)GR_DIRECTSPILL : 0u;
        ASSERT_EQ(GetRowStoreRows(nullptr, &p.s, got.data(), x0, x1, y, flags), 0) << step;
        ASSERT_TRUE(memcmp(got.data(), &p.model[at], n) == 0) << "step " << step;
      }
      target = (int)imgs.size() + (&p == &clip);
    } else if (op < 93) {  // a purge from some image's point of view
      int i = pick(0, (int)imgs.size() - 1);
      unsigned flags = (pick(0, 1) ? (unsigned)PURGE_SPAREOWN : 0u) | (pick(0, 1) ? (unsigned)PURGE_SPARECLIP : 0u);
      int ownBefore = ResidentCount(imgs[i]->r->Store), clipBefore = ResidentCount(clip.s);
      PurgeImageMemory(imgs[i]->w, flags);
      if (flags & PURGE_SPAREOWN) {
        EXPECT_EQ(ResidentCount(imgs[i]->r->Store), ownBefore) << step;
      }
      if (flags & PURGE_SPARECLIP) {
        EXPECT_EQ(ResidentCount(clip.s), clipBefore) << step;
      }
    } else if (op < 97) {  // an image goes and another comes
      int i = pick(0, (int)imgs.size() - 1);
      DestroyImage(*imgs[i]);
      *imgs[i] = randomImage();
      destroys++;
    } else if (GetLRUClock() < 0xFFFFFF00u) {  // the clock near its end: a touch soon renormalises
      SetLRUClock(0xFFFFFFFFu - (uint32_t)pick(0, 2));
    }

    if (GetLRUClock() < clockBefore) renorms++;
    if (spilledBands() > spilledBefore) spillRises++;
    if (target >= 0) {
      std::vector<const RowStore *> s = stores();
      for (size_t k = 0; k < s.size(); k++)
        if ((int)k != target && ResidentCount(*s[k]) < residentBefore[k]) crossStore++;
    }
    ASSERT_NO_FATAL_FAILURE(inv.Check(stores(), step));
    ASSERT_LE(ListResidentBands(nullptr, 0) + (TC().fixedBlock ? 1 : 0), kBudgetBlocks);
    // The store the step worked on, compared whole; everything now and then.
    if (target >= 0 && target < (int)imgs.size()) {
      ASSERT_NO_FATAL_FAILURE(compareImage(*imgs[target], step));
    }
    if (target == (int)imgs.size()) {
      ASSERT_NO_FATAL_FAILURE(comparePlain(plain, step));
    }
    if (target == (int)imgs.size() + 1) {
      ASSERT_NO_FATAL_FAILURE(comparePlain(clip, step));
    }
    if (step % 250 == 0) {
      for (Image *im : imgs) ASSERT_NO_FATAL_FAILURE(compareImage(*im, step));
      ASSERT_NO_FATAL_FAILURE(comparePlain(plain, step));
      ASSERT_NO_FATAL_FAILURE(comparePlain(clip, step));
    }
  }
  // The run really exercised what it is for.
  printf(
      "reloads %d, spill rises %d, cross-store evictions %d, renormalisations %d, destroyed %d, "
      "direct spill writes %d, fixed-block reads %d\n",
      reloads, spillRises, crossStore, renorms, destroys, directSpill, fixedReads);
  EXPECT_GT(reloads, 250);
  EXPECT_GT(spillRises, 2000);
  EXPECT_GT(crossStore, 3000);
  EXPECT_GE(renorms, 50);
  EXPECT_GE(destroys, 400);
  EXPECT_GT(directSpill, 100);
  EXPECT_GT(fixedReads, 250);
  EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text;
  InitRowStore(&plain.s, SIZE{}, 0);
  InitRowStore(&clip.s, SIZE{}, 0);
  EXPECT_EQ(SlotsInUse(ClipboardSpillFile()), 0) << "freed stores give their slots back";
}

// ---- Rows and their flags ----

TEST_F(RowStoreTest, BlankRowsReadAsThePaperColourAndStayBlank) {
  Image &rgb = Add(MakeImage(7, 30, 4)), &cmyk = Add(MakeImage(5, 30, 5));
  int64_t budget = GetVIMemoryBudget();
  std::vector<uint8_t> row = ReadRow(rgb, 12);
  for (int x = 0; x < 7; x++)
    EXPECT_EQ(std::vector<uint8_t>(&row[x * 4], &row[x * 4 + 4]), (std::vector<uint8_t>{10, 20, 30, 0}));
  row = ReadRow(cmyk, 29);
  for (int x = 0; x < 5; x++)
    EXPECT_EQ(std::vector<uint8_t>(&row[x * 5], &row[x * 5 + 5]),
              (std::vector<uint8_t>{40, 50, 60, 70, 0}));  // yellow, magenta, cyan, black, as CMYK pixels are held
  EXPECT_EQ(GetImageRows(rgb.w, nullptr, 0, 6, 3, 0), 0);
  EXPECT_EQ(rgb.r->Store.RowFlags[12], RF_BLANK);
  EXPECT_EQ(cmyk.r->Store.RowFlags[29], RF_BLANK);
  EXPECT_EQ(GetVIMemoryBudget(), budget) << "reading blank rows takes no memory";

  // A span written into a blank row: the rest of the row is paper.
  uint8_t px[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(PutImageRows(rgb.w, px, 2, 3, 12, PR_NOSCREEN), 0);
  row = ReadRow(rgb, 12);
  EXPECT_EQ(std::vector<uint8_t>(row.begin() + 4, row.begin() + 8), (std::vector<uint8_t>{10, 20, 30, 0}));
  EXPECT_EQ(std::vector<uint8_t>(row.begin() + 8, row.begin() + 16), std::vector<uint8_t>(px, px + 8));
  EXPECT_EQ(std::vector<uint8_t>(row.begin() + 16, row.begin() + 20), (std::vector<uint8_t>{10, 20, 30, 0}));
  EXPECT_EQ(rgb.r->Store.RowFlags[12], RF_PRESENT | RF_MODIFIED);
}

TEST_F(RowStoreTest, WriteFlagsShowOnlyAndNoModify) {
  Image &im = Add(MakeImage(10, 20, 4));
  int64_t budget = GetVIMemoryBudget();
  std::vector<uint8_t> v = Pattern(40, 9);
  EXPECT_EQ(PutImageRows(im.w, v.data(), 0, 9, 4, PR_SHOWONLY), 0);
  EXPECT_EQ(im.r->Store.RowFlags[4], RF_BLANK);
  EXPECT_EQ(GetVIMemoryBudget(), budget);
  EXPECT_FALSE(im.r->ImageState & IS_CHANGED);

  EXPECT_EQ(PutImageRows(im.w, v.data(), 0, 9, 4, PR_NOSCREEN | PR_NOMODIFY), 0);
  EXPECT_EQ(im.r->Store.RowFlags[4], RF_PRESENT);
  EXPECT_FALSE(im.r->ImageState & (IS_CHANGED | IS_PIXELSCHANGED));
  EXPECT_EQ(ReadRow(im, 4), v);

  EXPECT_EQ(PutImageRows(im.w, v.data(), 0, 9, 5, PR_NOSCREEN), 0);
  EXPECT_EQ(im.r->Store.RowFlags[5], RF_PRESENT | RF_MODIFIED);
  EXPECT_EQ(im.r->ImageState & (IS_CHANGED | IS_PIXELSCHANGED), IS_CHANGED | IS_PIXELSCHANGED);
  EXPECT_TRUE(im.r->Store.Bands[5 / im.r->Store.RowsPerBand].flags & BF_DIRTY);

  ResetRowBlockFlags(im.r);
  EXPECT_EQ(im.r->Store.RowFlags[5], RF_PRESENT);
  EXPECT_FALSE(im.r->Store.Bands[0].flags & BF_DIRTY);
  EXPECT_FALSE(im.r->ImageState & IS_CHANGED);
}

TEST_F(RowStoreTest, RowsReadForAnEditAreCapturedOnceUnlessAskedNotTo) {
  Image &im = Add(MakeImage(10, 20, 4, 1));
  ASSERT_NE(im.r->Undo, nullptr);
  EXPECT_EQ(im.r->Undo[0].Store.Spill, &UndoSpillFile());
  EXPECT_EQ(im.r->Undo[0].Store.Height, 20);
  PutRow(im, 3, 1);
  ReadRow(im, 3, GR_NOUNDO);
  EXPECT_FALSE(im.r->Store.RowFlags[3] & RF_UNDOSAVED);
  ReadRow(im, 3);
  EXPECT_TRUE(im.r->Store.RowFlags[3] & RF_UNDOSAVED);
  ReadRow(im, 7);  // blank rows are captured as blank
  EXPECT_EQ(im.r->Store.RowFlags[7], RF_BLANK | RF_UNDOSAVED);
  im.r->ImageState |= IS_UNDOOFF;
  ReadRow(im, 8);
  EXPECT_EQ(im.r->Store.RowFlags[8], RF_BLANK);
}

TEST_F(RowStoreTest, SpansOutsideTheImageAreRefused) {
  Image &im = Add(MakeImage(10, 20, 4));
  uint8_t buf[64] = {};
  struct Case {
    int x0, x1, y;
  } cases[] = {{-1, 3, 0}, {0, 10, 0}, {5, 4, 0}, {0, 9, -1}, {0, 9, 20}};
  for (const Case &c : cases) {
    EXPECT_EQ(GetImageRows(im.w, buf, c.x0, c.x1, c.y, 0), ZE_UNSUPPORTED) << c.x0 << " " << c.x1 << " " << c.y;
    EXPECT_EQ(PutImageRows(im.w, buf, c.x0, c.x1, c.y, 0), ZE_UNSUPPORTED) << c.x0 << " " << c.x1 << " " << c.y;
  }
  HWND bare = NewTestWindow();
  EXPECT_EQ(GetImageRows(bare, buf, 0, 0, 0, 0), ZE_REPORTED);  // no image record
  DestroyWindow(bare);
  for (int y = 0; y < 20; y++) EXPECT_EQ(im.r->Store.RowFlags[y], RF_BLANK);
}

TEST_F(RowStoreTest, ZoomedReadsEqualPlainReadsOfResidentSpilledAndBlankRows) {
  Budget(3);
  Image &rgb = Add(MakeImage(100, 40, 4)), &cmyk = Add(MakeImage(60, 30, 5));
  for (int y = 0; y < 30; y++) ASSERT_EQ(PutRow(rgb, y, y), 0);  // rows 30..39 stay blank
  for (int y = 0; y < 20; y++) ASSERT_EQ(PutRow(cmyk, y, 100 + y), 0);
  ASSERT_TRUE(rgb.r->Store.Bands[0].flags & BF_SPILLED);
  ASSERT_TRUE(cmyk.r->Store.Bands[cmyk.r->Store.BandCount - 1].data == nullptr);
  // Zoom tables, also ending on the image's last column off the ratio's step.
  std::vector<uint32_t> straight, halving, doubling, halvingToEdge, doublingToEdge, ragged = {0, 0, 3, 7, 7, 8, 59},
                                                                                    single = {42};
  for (int x = 10; x < 30; x++) straight.push_back((uint32_t)x);
  for (int x = 1; x < 60; x += 2) halving.push_back((uint32_t)x);
  for (int i = 0; i < 41; i++) doubling.push_back((uint32_t)(5 + (i + 1) / 2));  // starts half-way through a pair
  for (int x = 0; x < 57; x += 2) halvingToEdge.push_back((uint32_t)x);
  halvingToEdge.push_back(59);
  for (int i = 0; i < 20; i++) doublingToEdge.push_back((uint32_t)(40 + i / 2));
  doublingToEdge.push_back(59);
  const std::vector<uint32_t> *maps[] = {&straight,       &halving, &doubling, &halvingToEdge,
                                         &doublingToEdge, &ragged,  &single};
  for (Image *im : {&rgb, &cmyk})
    for (unsigned flags : {0u, (unsigned)(GR_DIRECTSPILL | GR_NOUNDO), (unsigned)GR_NOUNDO})
      for (const std::vector<uint32_t> *map : maps)
        for (int y = 0; y < im->height; y++) {
          const BandRecord &band = im->r->Store.Bands[y / im->r->Store.RowsPerBand];
          const bool spilled = band.flags & BF_SPILLED;
          std::vector<uint8_t> got(map->size() * im->pb);
          ASSERT_EQ(GetImageRowsMapped(im->w, got.data(), MakeColumnMap(map->data(), (int)map->size()), y, flags), 0);
          ASSERT_EQ(got, Gathered(ReadRow(*im, y, GR_DIRECTSPILL | GR_NOUNDO).data(), *map, im->pb))
              << "pixel bytes " << im->pb << " flags " << flags << " map " << map - maps[0] << " row " << y;
          if (spilled && (flags & GR_DIRECTSPILL)) {
            EXPECT_TRUE(band.flags & BF_SPILLED) << "a direct read leaves the band spilled";
          }
        }
  for (int y = 30; y < 40; y++) EXPECT_EQ(rgb.r->Store.RowFlags[y], RF_BLANK) << "blank rows stay blank";

  // The zoom tables are recognised (all but a last entry off the step); tables
  // that only start or end like one are not.
  struct Kind {
    const std::vector<uint32_t> *map;
    int kind, run;
  } kinds[] = {{&straight, CM_STRAIGHT, 20},   {&halving, CM_HALVE, 30},         {&doubling, CM_DOUBLE, 41},
               {&halvingToEdge, CM_HALVE, 29}, {&doublingToEdge, CM_DOUBLE, 20}, {&ragged, CM_ANY, 0}};
  for (const Kind &k : kinds) {
    const ColumnMap c = MakeColumnMap(k.map->data(), (int)k.map->size());
    EXPECT_EQ(c.kind, k.kind) << k.map - kinds[0].map;
    if (c.kind != CM_ANY) {
      EXPECT_EQ(c.run, k.run) << k.map - kinds[0].map;
    }
  }
  EXPECT_EQ(MakeColumnMap(doubling.data(), (int)doubling.size()).phase, 1);
  const uint32_t looksStraight[] = {0, 0, 2, 3}, looksHalving[] = {0, 2, 3, 6}, looksDoubling[] = {0, 0, 1, 2, 2};
  EXPECT_EQ(MakeColumnMap(looksStraight, 4).kind, CM_ANY);
  EXPECT_EQ(MakeColumnMap(looksHalving, 4).kind, CM_ANY);
  EXPECT_EQ(MakeColumnMap(looksDoubling, 5).kind, CM_ANY);
}

TEST_F(RowStoreTest, ZoomedReadsCaptureForUndoAndRefuseColumnsOutsideTheImage) {
  Image &im = Add(MakeImage(10, 20, 4, 1));
  PutRow(im, 3, 1);
  const uint32_t all[] = {0, 9}, beyond[] = {0, 10}, backwards[] = {5, 4}, goesBack[] = {0, 5, 3, 9};
  uint8_t buf[64] = {};
  ASSERT_EQ(GetImageRowsMapped(im.w, buf, MakeColumnMap(all, 2), 3, GR_NOUNDO), 0);
  EXPECT_FALSE(im.r->Store.RowFlags[3] & RF_UNDOSAVED);
  ASSERT_EQ(GetImageRowsMapped(im.w, buf, MakeColumnMap(all, 2), 3, 0), 0);
  EXPECT_TRUE(im.r->Store.RowFlags[3] & RF_UNDOSAVED) << "a read for an edit is captured as by a plain read";
  ASSERT_EQ(GetImageRowsMapped(im.w, buf, MakeColumnMap(all, 2), 7, 0), 0);
  EXPECT_EQ(im.r->Store.RowFlags[7], RF_BLANK | RF_UNDOSAVED);

  struct Case {
    const uint32_t *map;
    int count, y;
  } cases[] = {{beyond, 2, 0}, {backwards, 2, 0}, {goesBack, 4, 0}, {all, 2, -1}, {all, 2, 20}, {all, 0, 0}};
  for (const Case &c : cases)
    EXPECT_EQ(GetImageRowsMapped(im.w, buf, MakeColumnMap(c.map, c.count), c.y, 0), ZE_UNSUPPORTED)
        << c.map[0] << ".." << c.map[c.count > 0 ? c.count - 1 : 0] << " row " << c.y;
  HWND bare = NewTestWindow();
  EXPECT_EQ(GetImageRowsMapped(bare, buf, MakeColumnMap(all, 2), 0, 0), ZE_REPORTED);  // no image record
  DestroyWindow(bare);
}

// ---- Spilling ----

TEST_F(RowStoreTest, SpilledBandSitsAtItsSlotInTheFile) {
  Budget(1);
  Image &im = Add(MakeImage(100, 40, 4));  // 400-byte rows: 10 rows a band
  ASSERT_EQ(im.r->Store.RowsPerBand, 10);
  for (int y = 0; y < 20; y++) ASSERT_EQ(PutRow(im, y, 100 + y), 0);  // band 1 pushes band 0 out
  ASSERT_EQ(PutRow(im, 20, 120), 0);                                  // band 2 pushes band 1 out
  const BandRecord &b0 = im.r->Store.Bands[0], &b1 = im.r->Store.Bands[1];
  ASSERT_TRUE(b0.flags & BF_SPILLED);
  ASSERT_TRUE(b1.flags & BF_SPILLED);
  EXPECT_EQ(b0.offset, 18u + 0 * kBlock);
  EXPECT_EQ(b1.offset, 18u + 1 * kBlock);

  // The file is re-opened by name on the next use, so it can be read here.
  SpillFile &f = ImageSpillFile();
  CloseHandle(f.handle);
  f.handle = INVALID_HANDLE_VALUE;
  HANDLE h = CreateFileA(f.name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  std::vector<uint8_t> file(18 + kBlock + 4000);  // the last slot holds only its band's bytes
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(h, file.data(), (DWORD)file.size(), &n, nullptr));
  CloseHandle(h);
  ASSERT_EQ(n, file.size());
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 18), std::vector<uint8_t>(18, 0));
  for (int band = 0; band < 2; band++)
    for (int y = 0; y < 10; y++) {
      size_t at = 18 + (size_t)band * kBlock + (size_t)y * 400;
      EXPECT_TRUE(memcmp(&file[at], im.Row(band * 10 + y), 400) == 0) << "band " << band << " row " << y;
    }
  // And they come back from there.
  for (int y = 0; y < 21; y++) EXPECT_TRUE(ReadRow(im, y) == std::vector<uint8_t>(im.Row(y), im.Row(y) + 400)) << y;
}

TEST_F(RowStoreTest, ShortReadFromADamagedSpillFileIsEndOfFile) {
  Budget(1);
  Image &im = Add(MakeImage(100, 40, 4));
  for (int y = 0; y < 11; y++) ASSERT_EQ(PutRow(im, y, y), 0);
  ASSERT_EQ(PurgeImageMemory(im.w, 0), 0);  // band 1 out too: nothing is written after the damage
  const BandRecord &b0 = im.r->Store.Bands[0];
  ASSERT_TRUE(b0.flags & BF_SPILLED);
  SpillFile &f = ImageSpillFile();
  for (int64_t keep : {(int64_t)b0.offset + 1000, (int64_t)b0.offset}) {  // part of the band, then none of it
    CloseHandle(f.handle);
    f.handle = INVALID_HANDLE_VALUE;
    HANDLE h = CreateFileA(f.name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER at;
    at.QuadPart = keep;
    SetFilePointerEx(h, at, nullptr, FILE_BEGIN);
    SetEndOfFile(h);
    CloseHandle(h);
    int rc = 0;
    ReadRow(im, 3, 0, &rc);
    EXPECT_EQ(rc, ZE_EOF) << keep;
    EXPECT_TRUE(b0.flags & BF_SPILLED) << "the band stays as it was";
    EXPECT_EQ(b0.data, nullptr);
    EXPECT_EQ(ListResidentBands(nullptr, 0), 0) << "the block taken for it is given back";
    ReadRow(im, 3, GR_DIRECTSPILL, &rc);
    EXPECT_EQ(rc, ZE_EOF) << keep;
  }
}

TEST_F(RowStoreTest, OwnVirtualMemoryOffRunsOutWithMinusSeven) {
  g_VMMType = 1;
  Budget(2);
  Image &im = Add(MakeImage(100, 40, 4));
  EXPECT_EQ(PurgeImageMemory(im.w, 0), 1);
  ASSERT_EQ(PutRow(im, 0, 1), 0);
  ASSERT_EQ(PutRow(im, 10, 2), 0);
  EXPECT_EQ(PutRow(im, 20, 3), ZE_VMFULL);
  EXPECT_EQ(im.r->Store.RowFlags[20], RF_BLANK) << "a failed write changes nothing";
  EXPECT_EQ(ReadRow(im, 20), std::vector<uint8_t>(im.Row(20), im.Row(20) + 400));
  EXPECT_EQ(ReadRow(im, 0), std::vector<uint8_t>(im.Row(0), im.Row(0) + 400));
  PlainStore plain;
  ASSERT_EQ(InitRowStore(&plain.s, SIZE{16, 16}, 1), 0);
  uint8_t px[4] = {};
  EXPECT_EQ(PutRowStoreSpan(nullptr, &plain.s, px, 0, 0, 0), ZE_VMFULL);
}

TEST_F(RowStoreTest, CleanReloadedBandLeavesWithoutWritingAndAChangedOneIsWrittenAgain) {
  Budget(1);
  Image &im = Add(MakeImage(100, 40, 4));
  for (int y = 0; y < 11; y++) ASSERT_EQ(PutRow(im, y, y), 0);
  const BandRecord &b0 = im.r->Store.Bands[0];
  uint32_t slot = b0.offset;
  ReadRow(im, 0);  // band 0 back in, band 1 out
  ASSERT_TRUE(b0.data);
  EXPECT_TRUE(b0.flags & BF_SLOTCOPY);
  int slots = SlotsInUse(ImageSpillFile());
  uint32_t generation = SpillGeneration();
  ReadRow(im, 10);  // band 0 out again: its slot still holds it
  EXPECT_TRUE(b0.flags & BF_SPILLED);
  EXPECT_EQ(b0.offset, slot);
  EXPECT_EQ(SlotsInUse(ImageSpillFile()), slots);
  EXPECT_EQ(SpillGeneration(), generation) << "no write for a clean band";
  // Changed after coming back: the old slot is stale and goes.
  ReadRow(im, 0);
  ASSERT_EQ(PutRow(im, 5, 555), 0);
  EXPECT_FALSE(b0.flags & BF_SLOTCOPY);
  ReadRow(im, 10);
  ASSERT_TRUE(b0.flags & BF_SPILLED);
  EXPECT_EQ(ReadRow(im, 5), std::vector<uint8_t>(im.Row(5), im.Row(5) + 400));
}

TEST_F(RowStoreTest, FixedBlockReadsLeaveSpilledBandsWhereTheyAre) {
  Budget(3);
  Image &im = Add(MakeImage(100, 40, 4));
  for (int y = 0; y < 40; y++) ASSERT_EQ(PutRow(im, y, y), 0);
  ASSERT_TRUE(im.r->Store.Bands[0].flags & BF_SPILLED);
  int resident = ListResidentBands(nullptr, 0);
  for (int y = 0; y < 40; y++) {
    std::vector<uint8_t> row = ReadRow(im, y, GR_FIXEDBLOCK | GR_NOUNDO);
    ASSERT_EQ(row, std::vector<uint8_t>(im.Row(y), im.Row(y) + 400)) << y;
  }
  EXPECT_TRUE(im.r->Store.Bands[0].flags & BF_SPILLED);
  EXPECT_NE(TC().fixedBlock, nullptr);
  EXPECT_LE(ListResidentBands(nullptr, 0), resident);
  int64_t budget = GetVIMemoryBudget();
  BindRowBlock(im.w, nullptr, 0, 0);
  EXPECT_EQ(TC().fixedBlock, nullptr);
  EXPECT_EQ(GetVIMemoryBudget(), budget + kBlock);
}

TEST_F(RowStoreTest, SlotMapTakesTheFirstFreeSlotTopBitFirst) {
  uint8_t map[2] = {};
  SpillFile f = {nullptr, INVALID_HANDLE_VALUE, map, 10};
  f.slotSize = kBlock;
  RowStore s = {};
  s.Spill = &f;
  for (int i = 0; i < 10; i++) EXPECT_EQ(FindFreeSpillSlot(&s), i);
  EXPECT_EQ(map[0], 0xFF);
  EXPECT_EQ(map[1], 0xC0);  // slots 8 and 9: the top bits of byte 1
  EXPECT_EQ(FindFreeSpillSlot(&s), -1);
  FreeSpillSlot(&s, 18 + 3 * kBlock);
  FreeSpillSlot(&s, 18 + 9 * kBlock);
  EXPECT_EQ(map[0], 0xEF);
  FreeSpillSlot(&s, 0);  // a band that never held data
  FreeSpillSlot(&s, 17);
  EXPECT_EQ(map[0], 0xEF);
  EXPECT_EQ(FindFreeSpillSlot(&s), 3);
  EXPECT_EQ(FindFreeSpillSlot(&s), 9);
  EXPECT_EQ(FindFreeSpillSlot(&s), -1);
  SpillFile none = {nullptr, INVALID_HANDLE_VALUE, nullptr, 0};
  s.Spill = &none;
  EXPECT_EQ(FindFreeSpillSlot(&s), -1);
}

TEST_F(RowStoreTest, FullSpillFileLeavesTheBandInMemory) {
  SpillFile &f = ImageSpillFile();
  memset(f.slotMap, 0xFF, (size_t)f.slotCount / 8 + 1);  // every slot taken
  Budget(1);
  Image &im = Add(MakeImage(100, 40, 4));
  ASSERT_EQ(PutRow(im, 0, 1), 0);
  EXPECT_EQ(PutRow(im, 10, 2), ZE_VMFULL);
  EXPECT_TRUE(im.r->Store.Bands[0].data) << "nothing could be spilled";
  EXPECT_EQ(ReadRow(im, 0), std::vector<uint8_t>(im.Row(0), im.Row(0) + 400));
  memset(f.slotMap, 0, (size_t)f.slotCount / 8 + 1);
  f.freeHint = 0;
}

// ---- The LRU purge ----

TEST_F(RowStoreTest, PurgeTakesBandsLeastRecentlyUsedFirstAcrossStores) {
  Image &a = Add(MakeImage(100, 40, 4)), &b = Add(MakeImage(100, 40, 4));
  PlainStore plainStore, clipStore;
  RowStore &plain = plainStore.s, &clip = clipStore.s;
  clip.Kind = RS_CLIPBOARD;
  ASSERT_EQ(InitRowStore(&plain, SIZE{100, 40}, 1), 0);
  ASSERT_EQ(InitRowStore(&clip, SIZE{100, 40}, 1), 0);
  std::vector<uint8_t> px(400, 7);
  // Use order: a0, plain0, b0, clip0, a1, b1; then touch plain0 and a0 again.
  PutRow(a, 0, 1);
  PutRowStoreSpan(nullptr, &plain, px.data(), 0, 99, 0);
  PutRow(b, 0, 2);
  PutRowStoreSpan(nullptr, &clip, px.data(), 0, 99, 0);
  PutRow(a, 10, 3);
  PutRow(b, 10, 4);
  GetRowStoreRows(nullptr, &plain, px.data(), 0, 99, 0, 0);
  ReadRow(a, 0);
  // Expected order of leaving: b0, clip0, a1, b1, plain0, a0.
  std::vector<const BandRecord *> want = {&b.r->Store.Bands[0], &clip.Bands[0],  &a.r->Store.Bands[1],
                                          &b.r->Store.Bands[1], &plain.Bands[0], &a.r->Store.Bands[0]};
  std::vector<BandRecord *> list(6);
  ASSERT_EQ(ListResidentBands(list.data(), 6), 6);
  EXPECT_EQ(std::vector<const BandRecord *>(list.begin(), list.end()), want);

  // Sparing: a's own bands and the clipboard are passed over.
  ASSERT_EQ(PurgeImageMemory(b.w, PURGE_SPAREOWN | PURGE_SPARECLIP), 0);
  EXPECT_TRUE(b.r->Store.Bands[0].data) << "b's own band spared";
  EXPECT_FALSE(a.r->Store.Bands[1].data) << "the oldest band not spared went";
  {
    Locked<CritSec> lock(g_imageMemoryLock);
    PinBand pin(&b.r->Store.Bands[0]);
    ASSERT_EQ(PurgeImageMemory(a.w, 0), 0);
    EXPECT_TRUE(b.r->Store.Bands[0].data) << "a pinned band stays";
    EXPECT_FALSE(clip.Bands[0].data);
  }
  for (const BandRecord *band : {&b.r->Store.Bands[0], &b.r->Store.Bands[1], &plain.Bands[0]}) {
    ASSERT_EQ(PurgeImageMemory(a.w, 0), 0);
    EXPECT_FALSE(band->data);
  }
  // Only a0 is left and it is the most recent band: an image's band still goes.
  ASSERT_EQ(ListResidentBands(nullptr, 0), 1);
  EXPECT_EQ(a.r->Store.Bands[0].stamp, GetLRUClock());
  EXPECT_EQ(PurgeImageMemory(a.w, 0), 0);
  EXPECT_EQ(PurgeImageMemory(a.w, 0), 1) << "nothing left";
  // A lone most recent band of a plain store stays.
  GetRowStoreRows(nullptr, &plain, px.data(), 0, 99, 0, 0);
  EXPECT_EQ(PurgeImageMemory(a.w, 0), 1);
  EXPECT_TRUE(plain.Bands[0].data);
  // Every row is still what was written.
  EXPECT_EQ(ReadRow(b, 0), std::vector<uint8_t>(b.Row(0), b.Row(0) + 400));
  EXPECT_EQ(ReadRow(a, 10), std::vector<uint8_t>(a.Row(10), a.Row(10) + 400));
}

namespace {

// The captions of the reports a pin of band gives while the image-memory
// lock is held here, by another thread or by nobody.
enum class Holder { Here, OtherThread, Nobody };
std::vector<std::string> PinReports(BandRecord *band, Holder holder) {
  HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr), done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  TestThread other;
  if (holder == Holder::OtherThread) {
    other = TestThread([&] {
      Locked<CritSec> lock(g_imageMemoryLock);
      SetEvent(held);
      WaitForSingleObject(done, INFINITE);
    });
    WaitForSingleObject(held, INFINITE);
  }
  if (holder == Holder::Here) g_imageMemoryLock.lock();
  std::vector<std::string> captions;
  {
    BoxCatcher boxes;
    { PinBand pin(band); }
    for (const CaughtBox &box : boxes.boxes()) captions.push_back(box.caption);
  }
  if (holder == Holder::Here) g_imageMemoryLock.unlock();
  SetEvent(done);
  if (other.joinable()) other.join();
  CloseHandle(held);
  CloseHandle(done);
  return captions;
}

}  // namespace

TEST_F(RowStoreTest, OnlyTheHolderOfTheImageMemoryLockPinsABandUnreported) {
  Image &a = Add(MakeImage(100, 20, 4));
  struct Case {
    Holder holder;
    size_t reports;
  } cases[] = {{Holder::Here, 0}, {Holder::OtherThread, 1}, {Holder::Nobody, 1}};
  for (const Case &c : cases) {
    std::vector<std::string> captions = PinReports(&a.r->Store.Bands[0], c.holder);
    ASSERT_EQ(captions.size(), c.reports) << "holder " << (int)c.holder;
    if (c.reports) {
      EXPECT_EQ(captions[0].rfind("File: 'rowstore.cpp'", 0), 0u) << captions[0];
    }
  }
}

// Band threads copy row bytes outside the image-memory lock with their bands
// pinned: under a budget of three blocks, eight threads that read a
// clipboard's rows and write them into an image (as a paste's bands do), and
// read them back, pass each other's pinned bands by, spill and page the
// rest, and end, with every byte where it belongs. A row another thread is
// writing reads as it was or as written, never with bytes of its band's
// block from before (a new row is present only once its bytes are in).
TEST_F(RowStoreTest, BandThreadsUnderABudgetOfAFewBlocksKeepEveryByteAndEnd) {
  constexpr int kThreads = 8, kWidth = 256, kHeight = 256;  // four rows a band
  BoxCatcher boxes;
  Budget(3);
  Image &im = Add(MakeImage(kWidth, kHeight, 4));
  PlainStore clip;
  clip.s.Kind = RS_CLIPBOARD;
  ASSERT_EQ(InitRowStore(&clip.s, SIZE{kWidth, kHeight}, 1), 0);
  const size_t rowBytes = (size_t)kWidth * 4;
  for (int y = 0; y < kHeight; y++)
    ASSERT_EQ(PutRowStoreSpan(nullptr, &clip.s, Pattern(rowBytes, (uint32_t)y).data(), 0, kWidth - 1, y), 0);
  const std::vector<uint8_t> paper(im.Row(0), im.Row(0) + rowBytes);
  std::atomic<int> ended{0}, failures{0}, strays{0};
  std::vector<TestThread> threads;
  for (int t = 0; t < kThreads; t++)
    threads.emplace_back([&, t] {
      std::vector<uint8_t> row(rowBytes), back(rowBytes);
      // Each thread its own rows, twice over, the second time turned (bytes
      // inverted), each written row read back at once.
      for (int pass = 0; pass < 2; pass++)
        for (int y = t; y < kHeight; y += kThreads) {
          if (GetRowStoreRows(nullptr, &clip.s, row.data(), 0, kWidth - 1, y, 0) != 0) failures++;
          if (pass) std::transform(row.begin(), row.end(), row.begin(), [](uint8_t v) { return (uint8_t)~v; });
          if (PutImageRows(im.w, row.data(), 0, kWidth - 1, y, PR_NOSCREEN) != 0) failures++;
          // Another thread's row: as it was or as written, never other bytes.
          const int other = (y + kHeight / 2 + 1) % kHeight;
          if (GetImageRows(im.w, back.data(), 0, kWidth - 1, other, GR_NOUNDO) != 0) failures++;
          const std::vector<uint8_t> written = Pattern(rowBytes, (uint32_t)other);
          for (size_t i = 0; i < rowBytes; i++)
            if (back[i] != paper[i] && back[i] != written[i] && back[i] != (uint8_t)~written[i]) {
              strays++;
              break;
            }
          if (GetImageRows(im.w, back.data(), 0, kWidth - 1, y, GR_NOUNDO) != 0 || back != row) failures++;
        }
      ended++;
    });
  for (int waited = 0; ended.load() < kThreads && waited < 120000; waited += 10) Sleep(10);
  if (ended.load() < kThreads) {
    ADD_FAILURE() << "band threads still running after two minutes: " << ended.load() << " of " << kThreads << " ended";
    std::abort();  // a deadlock: nothing to clean up safely
  }
  for (TestThread &t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(strays.load(), 0) << "rows read with bytes never written to them";
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_LE(ListResidentBands(nullptr, 0), 3) << "the budget held";
  for (int y = 0; y < kHeight; y++) {
    std::vector<uint8_t> want = Pattern(rowBytes, (uint32_t)y);
    for (uint8_t &v : want) v = (uint8_t)~v;
    ASSERT_EQ(ReadRow(im, y, GR_NOUNDO), want) << "row " << y;
  }
}

TEST_F(RowStoreTest, ClockOverflowRenormalisesSilentlyAndKeepsTheOrder) {
  ui::DebugWindow trace;
  BoxCatcher boxes;
  Image &a = Add(MakeImage(100, 40, 4)), &b = Add(MakeImage(100, 40, 4));
  PutRow(a, 0, 1);
  PutRow(b, 0, 2);
  PutRow(a, 10, 3);
  SetLRUClock(0xFFFFFFFFu);
  ReadRow(b, 0);  // below the clock: the clock overflows here
  EXPECT_EQ(GetLRUClock(), 1u);
  for (const BandRecord *band : {&a.r->Store.Bands[0], &b.r->Store.Bands[0], &a.r->Store.Bands[1]})
    EXPECT_EQ(band->stamp, 0u);
  EXPECT_TRUE(boxes.boxes().empty()) << "no message box under the image-memory lock";
  EXPECT_NE(trace.WaitLine("LRU Counter Overflow", ui::kShortWait), "");
  ReadRow(a, 10);
  EXPECT_EQ(a.r->Store.Bands[1].stamp, 2u);
  // The order outlives the stamps: a0, then b0 (used at the overflow), then a1.
  ASSERT_EQ(PurgeImageMemory(a.w, 0), 0);
  EXPECT_FALSE(a.r->Store.Bands[0].data);
  ASSERT_EQ(PurgeImageMemory(a.w, 0), 0);
  EXPECT_FALSE(b.r->Store.Bands[0].data);
  EXPECT_TRUE(a.r->Store.Bands[1].data);
}

TEST_F(RowStoreTest, BlockAllocatorPurgesThenFallsBackToSmallerSizes) {
  g_VMReserveBlocks = 0;
  Image &a = Add(MakeImage(100, 40, 4)), &b = Add(MakeImage(100, 40, 4));
  Budget(2);
  PutRow(a, 0, 1);
  PutRow(b, 0, 2);
  // 6000 bytes need both band blocks freed; a's own band is spared until
  // the first reduction (to the fallback size, here the same size).
  size_t size = 6000;
  void *block = nullptr;
  void *p = AllocImageBlocks(a.w, &size, &block, 6000, VIM_GLOBALALT);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p, block);
  EXPECT_EQ(size, 6000u);
  EXPECT_FALSE(a.r->Store.Bands[0].data);
  EXPECT_FALSE(b.r->Store.Bands[0].data);
  FreeVIMemory(p);
  // More than there is: the fallback size, then halves of it.
  size = 50000;
  p = AllocImageBlocks(a.w, &size, &block, 20000, VIM_GLOBALALT);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(size, 5000u);
  FreeVIMemory(p);
  size = 50000;
  EXPECT_EQ(AllocImageBlocks(a.w, &size, &block, 0, VIM_GLOBALALT), nullptr) << "no fallback: no reduction";
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(size, 50000u);
}

// ---- Creating and refusing stores ----

TEST_F(RowStoreTest, GeometryWithoutWholeRowsPerBandIsRefused) {
  struct Case {
    int width, height, pixelBytes, block;
    int rc, rowBytes, rowsPerBand;
  } cases[] = {
      {1024, 10, 4, 4096, 0, 4096, 1},            // exactly one row a band
      {1025, 10, 4, 4096, ZE_UNSUPPORTED, 0, 0},  // wider than a block: no rows per band
      {0, 10, 4, 4096, ZE_UNSUPPORTED, 0, 0},     // a corrupt header's zero width
      {10, 0, 4, 4096, ZE_UNSUPPORTED, 0, 0},
      {10, 10, 0, 4096, ZE_UNSUPPORTED, 0, 0},
      {100000, 1, 5, 16777216, 0, 500000, 33},
      {2147483647, 1, 4, 262144, ZE_UNSUPPORTED, 0, 0},  // no overflow into a small row size
  };
  for (const Case &c : cases) {
    int rowBytes = 0, rowsPerBand = 0;
    EXPECT_EQ(CheckRowStoreGeometry(c.width, c.height, c.pixelBytes, c.block, &rowBytes, &rowsPerBand), c.rc)
        << c.width << "x" << c.height;
    EXPECT_EQ(rowBytes, c.rowBytes);
    EXPECT_EQ(rowsPerBand, c.rowsPerBand);
  }
  {
    BoxCatcher boxes;
    RowStore s = {};
    EXPECT_EQ(InitRowStore(&s, SIZE{kBlock / 4 + 1, 10}, 1), ZE_REPORTED);
    EXPECT_EQ(s.Bands, nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("Virtual Memory Block"), std::string::npos) << boxes.boxes()[0].text;
  }
  for (int width : {0, kBlock / 4 + 1}) {
    BoxCatcher boxes;
    ImageRecord *r = NewImageRecord();
    r->Width = width;
    r->Height = 5;
    r->PixelBytes = 4;
    EXPECT_EQ(CreateImageMemory(r, 1), ZE_REPORTED) << width;
    EXPECT_EQ(r->Store.Bands, nullptr);
    EXPECT_EQ(r->Mutex, nullptr);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    MemFree(r);
  }
}

TEST_F(RowStoreTest, ImageMemoryIsMadeAndGivenBackWhole) {
  int64_t budget = GetVIMemoryBudget();
  Image im = MakeImage(100, 40, 4, 3);
  ImageRecord *r = im.r;
  EXPECT_EQ(r->Store.Kind, RS_IMAGE);
  EXPECT_EQ(r->Store.Spill, &ImageSpillFile());
  EXPECT_EQ(r->Store.BandCount, 4);
  EXPECT_EQ(r->ImageState & (IS_NOUNDO | IS_NOREDO), IS_NOUNDO | IS_NOREDO);
  EXPECT_EQ(r->MaskMode, MASK_OFF);
  EXPECT_EQ(r->MaskPlace, MASK_INSIDE);
  EXPECT_EQ(r->MaskLevel, 255);
  EXPECT_EQ(r->ColorModel, COLORMODEL_RGB);
  EXPECT_NE(r->Mutex, nullptr);
  EXPECT_NE(r->Status, nullptr);
  EXPECT_NE(r->MapX, nullptr);
  for (int i = 0; i < 3; i++) EXPECT_EQ(r->Undo[i].Store.Kind, RS_UNDO);
  Budget(2);
  budget = GetVIMemoryBudget();
  for (int y = 0; y < 40; y++) ASSERT_EQ(PutRow(im, y, y), 0);
  EXPECT_GT(SlotsInUse(ImageSpillFile()), 0);
  DestroyImage(im);
  EXPECT_EQ(GetVIMemoryBudget(), budget);
  EXPECT_EQ(SlotsInUse(ImageSpillFile()), 0);
  EXPECT_EQ(ListResidentBands(nullptr, 0), 0);
}

// ---- Image hooks

// What the test's hooks saw, in order. A registered record stays for the
// program's life: the hooks act only while armed.
struct HookLog {
  bool armed = false, failOpening = false;
  std::vector<std::string> calls;
  HWND closingPane = nullptr;
};
HookLog s_hookLog;
int LogOpening(ImageRecord *) {
  if (!s_hookLog.armed) return ZE_OK;
  s_hookLog.calls.push_back("opening");
  return s_hookLog.failOpening ? ZE_NOMEM : ZE_OK;
}
void LogFreeing(ImageRecord *) {
  if (s_hookLog.armed) s_hookLog.calls.push_back("freeing");
}
void LogClosing(ImageRecord *, HWND pane) {
  if (!s_hookLog.armed) return;
  s_hookLog.calls.push_back("closing");
  s_hookLog.closingPane = pane;
}
const ImageHooks kLogHooks = {LogOpening, LogFreeing, LogClosing};

TEST(ImageHooks, ASubsystemSeesEachImageMadeFreedAndClosedOnce) {
  RegisterImageHooks(&kLogHooks);
  RegisterImageHooks(&kLogHooks);  // kept once
  s_hookLog = HookLog{};
  s_hookLog.armed = true;
  Image im = MakeImage(16, 8, 4);
  const HWND pane = im.w;
  DestroyImage(im);
  EXPECT_EQ(s_hookLog.calls, (std::vector<std::string>{"opening", "freeing", "closing"}));
  EXPECT_EQ(s_hookLog.closingPane, pane);

  // An opening that fails makes the creation fail (told), and what was made is freed.
  s_hookLog.calls.clear();
  s_hookLog.failOpening = true;
  ImageRecord *r = NewImageRecord();
  r->Width = 16, r->Height = 8, r->PixelBytes = 4;
  {
    BoxCatcher boxes;
    EXPECT_EQ(CreateImageMemory(r, 1), ZE_NOMEM);
    EXPECT_EQ(boxes.boxes().size(), 1u);
  }
  EXPECT_EQ(s_hookLog.calls, (std::vector<std::string>{"opening", "freeing"}));
  EXPECT_EQ(r->Mutex, nullptr);
  MemFree(r);
  s_hookLog = HookLog{};
}

TEST(ZoomTable, BisectionFindsOrReportsTheNearestProbe) {
  const uint32_t t[] = {0, 0, 1, 1, 2, 4, 4, 4, 9};
  struct Case {
    int value;
    bool found;
  } cases[] = {{0, true}, {1, true}, {2, true}, {4, true}, {9, true}, {3, false}, {5, false}, {10, false}};
  for (const Case &c : cases) {
    int index = -1;
    int d = SearchZoomTable(t, 9, c.value, &index);
    ASSERT_GE(index, 0);
    ASSERT_LT(index, 9);
    EXPECT_EQ(d, c.value - t[index]) << c.value;
    EXPECT_EQ(d == 0, c.found) << c.value;
    if (c.found) {
      EXPECT_EQ(t[index], c.value);
    }
  }
}
