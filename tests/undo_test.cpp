// The undo store over real row stores with tiny bands: a seeded model test of
// edits, undos and redos against a list of whole-image states (with UndoLevels
// 1 to 5, with and without spilling, with and without reading spilled rows in
// place), and the cases around it: no undo, blank rows, rows read twice, a
// new edit after undoing to the oldest step, the undo task with its commands,
// and cancelling an undo half way; rows changed where they lie (the brushes).
#include "core/commands/command.h"
#include "core/windows/imagewin.h"
#include "resources/resource.h"
#include "tests/support/taskimages.h"
#include <deque>
#include <random>

using namespace taskimages;

namespace {

std::vector<uint8_t> Pattern(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; i++) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    v[i] = (uint8_t)x;
  }
  return v;
}

// What a brush's row kernel does to a span where it lies: each byte mixed
// with a pattern, so that the result depends on what the row held.
void Scramble(uint8_t *span, int count, void *seed) {
  const std::vector<uint8_t> v = Pattern((size_t)count * 4, *(uint32_t *)seed);
  for (size_t i = 0; i < v.size(); i++) span[i] = (uint8_t)(span[i] * 3 + v[i]);
}
// The same as a copying writer does it.
int ScrambleByCopy(HWND pane, int x0, int x1, int y, uint32_t seed) {
  std::vector<uint8_t> span((size_t)(x1 - x0 + 1) * 4);
  if (const int rc = GetImageRows(pane, span.data(), x0, x1, y, 0)) return rc;
  Scramble(span.data(), x1 - x0 + 1, &seed);
  return PutImageRows(pane, span.data(), x0, x1, y, PR_NOSCREEN);
}

// One edit as a tool or effect makes it: open a step, then for each row read
// it (which saves it for undo) and write it, sometimes only a span, sometimes
// read twice around a first write, sometimes only read; or, as a brush does,
// a span changed where it lies.
void Edit(Image &im, std::mt19937 &rng, int rows) {
  UndoBeginEdit(im.pane);
  std::vector<uint8_t> row((size_t)im.width * 4);
  for (int i = 0; i < rows; i++) {
    int y = (int)(rng() % im.height);
    if (rng() % 4 == 0) {
      // As a paste writes: the span read without its capture, then only the
      // bytes it changes saved (some bytes of some pixels), then written.
      const int x0 = (int)(rng() % im.width), x1 = x0 + (int)(rng() % (im.width - x0));
      const size_t n = (size_t)(x1 - x0 + 1) * 4;
      std::vector<uint8_t> before(n);
      ASSERT_EQ(GetImageRows(im.pane, before.data(), x0, x1, y, GR_NOUNDO), 0);
      std::vector<uint8_t> after = before;
      const uint32_t planes = 1 + rng() % 15;
      const int a = (int)(rng() % (x1 - x0 + 1)), b = a + (int)(rng() % (x1 - x0 + 1 - a));
      // New bytes, or one value a byte as an opaque paste gives the alpha
      // (pixels alike in the bytes saved are kept once).
      const std::vector<uint8_t> v = Pattern(n, rng());
      const bool alike = rng() % 2;
      for (size_t i = (size_t)a * 4; i < (size_t)(b + 1) * 4; i++)
        if (planes >> (i % 4) & 1)
          after[i] = alike ? (uint8_t)(v[i % 4] & 1 ? 255 : 0) : (uint8_t)(after[i] ^ (v[i] | 1));
      if (after == before) after[(size_t)a * 4 + __builtin_ctz(planes)] ^= 1;
      ASSERT_EQ(UndoSaveChange(im.pane, before.data(), after.data(), x0, x1, y, 0), 0);
      ASSERT_EQ(PutImageRows(im.pane, after.data(), x0, x1, y, PR_NOSCREEN), 0);
      continue;
    }
    if (rng() % 5 == 0) {
      const int x0 = (int)(rng() % im.width), x1 = x0 + (int)(rng() % (im.width - x0));
      uint32_t seed = rng();
      ASSERT_EQ(EditImageRow(im.pane, nullptr, x0, x1, y, 0, PR_NOSCREEN, Scramble, &seed), 0);
      continue;
    }
    ASSERT_EQ(GetImageRows(im.pane, row.data(), 0, im.width - 1, y, 0), 0);
    int kind = (int)(rng() % 4);
    if (kind == 3) continue;  // read only
    int x0 = kind == 1 ? (int)(rng() % im.width) : 0;
    int x1 = kind == 1 ? x0 + (int)(rng() % (im.width - x0)) : im.width - 1;
    std::vector<uint8_t> v = Pattern((size_t)(x1 - x0 + 1) * 4, rng());
    ASSERT_EQ(PutImageRows(im.pane, v.data(), x0, x1, y, PR_NOSCREEN), 0);
    if (kind == 2) {
      ASSERT_EQ(GetImageRows(im.pane, row.data(), 0, im.width - 1, y, 0), 0);
      std::vector<uint8_t> w = Pattern((size_t)im.width * 4, rng());
      ASSERT_EQ(PutImageRows(im.pane, w.data(), 0, im.width - 1, y, PR_NOSCREEN), 0);
    }
  }
}

// Runs the worker in this thread, as the task thread would.
int RunUndo(Image &im, bool redo) {
  TaskRecord t = {};
  t.Window = im.pane;
  t.Image = im.r;
  t.CallerWord = redo;
  return UndoTaskWorker(&t);
}

// What the user expects: a line of states with a position; an edit drops the
// states after the position; only the last `levels` steps can be undone.
struct Model {
  std::vector<std::vector<uint8_t>> states;
  int pos = 0, base = 0, levels = 0;
  bool CanUndo() const { return pos > base; }
  bool CanRedo() const { return pos + 1 < (int)states.size(); }
  void Edited(std::vector<uint8_t> state) {
    states.resize(pos + 1);
    states.push_back(std::move(state));
    pos++;
    base = std::max(base, pos - levels);
  }
};

class Undo : public ::testing::Test {
 protected:
  SpillSetup spill_{"undo_spill"};
  std::deque<Image> images_;  // references stay valid as images are added
  Image &Add(int width, int height, int levels) {
    images_.push_back(MakeImage(width, height, levels));
    return images_.back();
  }
  void SetUp() override { Events().clear(); }
  void TearDown() override {
    ui::Pause(50);
    for (Image &im : images_) DestroyImage(im);
  }
};

}  // namespace

// ---- The model test ----

TEST_F(Undo, EditsUndosAndRedosFollowTheModel) {
  struct Case {
    int levels, budget;
    int32_t imageNoSwap, undoNoSwap;
  } cases[] = {
      {1, 64, 0, 0}, {2, 64, 0, 0}, {3, 64, 0, 0}, {5, 64, 0, 0},
      {1, 3, 0, 0},  {3, 3, 0, 0},  {5, 4, 1, 1},  {3, 3, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "levels " << c.levels << " budget " << c.budget << " noswap " << c.imageNoSwap
                                    << c.undoNoSwap);
    g_SpillFileNoSwap = c.imageNoSwap;
    g_UndoFileNoSwap = c.undoNoSwap;
    spill_.Budget(c.budget);
    Image &im = Add(100, 48, c.levels);  // 4096-byte bands: 10 rows each
    Model m;
    m.levels = c.levels;
    m.states.push_back(Pixels(im));
    std::mt19937 rng(1234 + c.levels * 7 + c.budget);
    int edits = 0;  // edits in a row just before
    for (int step = 0; step < 70; step++) {
      int op = (int)(rng() % 10);
      if (op >= 4) edits = 0;
      if (op < 4) {
        Edit(im, rng, 1 + (int)(rng() % 12));
        if (HasFatalFailure()) return;
        m.Edited(Pixels(im));
        // What the step saved reads as the picture before it, and the step
        // before that (when the last op was an edit too) as the one before.
        for (int back = 0; back <= (edits > 0 && c.levels > 1 ? 1 : 0); back++)
          for (int y = 0; y < im.height; y++) {
            std::vector<uint8_t> row((size_t)im.width * 4);
            int rc = UndoReadRowsBack(im.pane, row.data(), 0, im.width - 1, y, 0, back);
            if (rc == ZE_UNDOROW) {
              if (back) continue;  // the caller reads the image instead
              rc = GetImageRows(im.pane, row.data(), 0, im.width - 1, y, GR_NOUNDO);
            }
            ASSERT_EQ(rc, 0);
            const std::vector<uint8_t> &want = m.states[(size_t)(m.pos - 1 - back)];
            ASSERT_TRUE(std::equal(row.begin(), row.end(), want.begin() + (ptrdiff_t)y * im.width * 4))
                << "step " << step << " row " << y << " back " << back;
          }
        edits++;
      } else if (op < 7) {
        ASSERT_EQ(RunUndo(im, false), 0);
        if (m.CanUndo()) m.pos--;
      } else {
        ASSERT_EQ(RunUndo(im, true), 0);
        if (m.CanRedo()) m.pos++;
      }
      ASSERT_EQ(Pixels(im), m.states[m.pos]) << "step " << step << " op " << op;
      ASSERT_EQ(!(im.r->ImageState & IS_NOUNDO), m.CanUndo()) << "step " << step;
      ASSERT_EQ(!(im.r->ImageState & IS_NOREDO), m.CanRedo()) << "step " << step;
    }
    DestroyImage(im);
    images_.pop_back();
  }
}

// ---- Cases ----

TEST_F(Undo, AfterUndoingToTheOldestStepANewEditDropsTheUndoneSteps) {
  Image &im = Add(16, 20, 3);
  std::mt19937 rng(7);
  std::vector<uint8_t> original = Pixels(im);
  Edit(im, rng, 6);
  Edit(im, rng, 6);
  ASSERT_EQ(RunUndo(im, false), 0);
  ASSERT_EQ(RunUndo(im, false), 0);
  ASSERT_EQ(Pixels(im), original);
  EXPECT_TRUE(im.r->ImageState & IS_NOUNDO);
  Edit(im, rng, 6);
  std::vector<uint8_t> edited = Pixels(im);
  ASSERT_EQ(RunUndo(im, false), 0);
  EXPECT_EQ(Pixels(im), original);
  EXPECT_TRUE(im.r->ImageState & IS_NOUNDO) << "an undone step is still in the ring";
  ASSERT_EQ(RunUndo(im, false), 0);
  EXPECT_EQ(Pixels(im), original) << "a later undo applied an undone step again";
  ASSERT_EQ(RunUndo(im, true), 0);
  EXPECT_EQ(Pixels(im), edited);
  EXPECT_TRUE(im.r->ImageState & IS_NOREDO);
}

TEST_F(Undo, WithoutLevelsOrWithUndoOffNothingIsSaved) {
  struct Case {
    int levels;
    int32_t enabled;
    uint32_t state;
  } cases[] = {{0, 1, 0}, {2, 0, 0}, {2, 1, IS_UNDOOFF}};
  for (const Case &c : cases) {
    g_UndoEnabled = c.enabled;
    Image &im = Add(8, 6, c.levels);
    im.r->ImageState |= c.state;
    EXPECT_EQ(UndoBeginEdit(im.pane), 0) << c.levels << " " << c.enabled;
    std::vector<uint8_t> row((size_t)im.width * 4);
    ASSERT_EQ(GetImageRows(im.pane, row.data(), 0, im.width - 1, 2, 0), 0);
    EXPECT_FALSE(im.r->Store.RowFlags[2] & RF_UNDOSAVED);
    for (int i = 0; i < c.levels; i++) EXPECT_FALSE(im.r->Undo[i].Flags & UE_INUSE);
    std::vector<uint8_t> v = Pattern(row.size(), 3);
    PutImageRows(im.pane, v.data(), 0, im.width - 1, 2, PR_NOSCREEN);
    std::vector<uint8_t> after = Pixels(im);
    EXPECT_EQ(StartUndoTask(im.pane, 0), 0);
    ui::Pause(200);
    EXPECT_EQ(Pixels(im), after);
    g_UndoEnabled = 1;
  }
}

TEST_F(Undo, BlankRowsComeBackAsThePaperColourAndUnsavedRowsAreNotFound) {
  Image &im = Add(12, 30, 1);
  std::vector<uint8_t> paper = PaperRow(im), row(paper.size());
  ASSERT_EQ(UndoBeginEdit(im.pane), 1);
  ASSERT_EQ(GetImageRows(im.pane, row.data(), 0, im.width - 1, 5, 0), 0);
  EXPECT_EQ(im.r->Undo[0].Store.RowFlags[5], RF_PRESENT | RF_BLANK) << "a blank row is saved without its pixels";
  std::vector<uint8_t> v = Pattern(row.size(), 9);
  ASSERT_EQ(PutImageRows(im.pane, v.data(), 0, im.width - 1, 5, PR_NOSCREEN), 0);
  std::vector<uint8_t> back(row.size(), 0xEE);
  EXPECT_EQ(UndoReadRows(im.pane, back.data(), 0, im.width - 1, 5, 0), 0);
  EXPECT_EQ(back, paper);
  EXPECT_EQ(UndoReadRows(im.pane, back.data(), 2, 4, 5, 0), 0);
  EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + 12),
            std::vector<uint8_t>(paper.begin(), paper.begin() + 12));
  EXPECT_EQ(UndoReadRows(im.pane, back.data(), 0, im.width - 1, 6, 0), ZE_UNDOROW);
  ASSERT_EQ(RunUndo(im, false), 0);
  ASSERT_EQ(GetImageRows(im.pane, row.data(), 0, im.width - 1, 5, GR_NOUNDO), 0);
  EXPECT_EQ(row, paper);
  ASSERT_EQ(RunUndo(im, true), 0);
  ASSERT_EQ(GetImageRows(im.pane, row.data(), 0, im.width - 1, 5, GR_NOUNDO), 0);
  EXPECT_EQ(row, v);
}

TEST_F(Undo, ARowEditedInPlaceEqualsOneReadAndWrittenAndUndoesExactly) {
  // Resident bands are edited where they lie; blank rows, and with a budget
  // of three bands spilled ones, go through a copy: the same bytes and marks
  // as the copying writer either way, and the undo gives back the rows as
  // they were.
  for (int budget : {64, 3}) {
    SCOPED_TRACE(testing::Message() << "budget " << budget);
    spill_.Budget(budget);
    Image &a = Add(100, 48, 2), &b = Add(100, 48, 2);
    for (int y = 0; y < a.height; y += 2) {  // odd rows stay blank
      std::vector<uint8_t> v = Pattern((size_t)a.width * 4, (uint32_t)y);
      ASSERT_EQ(PutImageRows(a.pane, v.data(), 0, a.width - 1, y, PR_NOSCREEN), 0);
      ASSERT_EQ(PutImageRows(b.pane, v.data(), 0, b.width - 1, y, PR_NOSCREEN), 0);
    }
    const std::vector<uint8_t> before = Pixels(a);
    ASSERT_EQ(UndoBeginEdit(a.pane), 1);
    ASSERT_EQ(UndoBeginEdit(b.pane), 1);
    std::mt19937 rng(99);
    for (int i = 0; i < 120; i++) {
      const int y = (int)(rng() % a.height), x0 = (int)(rng() % a.width), x1 = x0 + (int)(rng() % (a.width - x0));
      uint32_t seed = rng();
      ASSERT_EQ(ScrambleByCopy(a.pane, x0, x1, y, seed), 0);
      ASSERT_EQ(EditImageRow(b.pane, b.r, x0, x1, y, 0, PR_NOSCREEN, Scramble, &seed), 0);
    }
    EXPECT_EQ(Pixels(b), Pixels(a));
    EXPECT_EQ(std::vector<uint8_t>(b.r->Store.RowFlags, b.r->Store.RowFlags + b.height),
              std::vector<uint8_t>(a.r->Store.RowFlags, a.r->Store.RowFlags + a.height));
    EXPECT_TRUE(b.r->ImageState & IS_PIXELSCHANGED);
    ASSERT_EQ(RunUndo(b, false), 0);
    EXPECT_EQ(Pixels(b), before);
    ASSERT_EQ(RunUndo(b, true), 0);
    EXPECT_EQ(Pixels(b), Pixels(a));
  }
}

TEST_F(Undo, ARowReadTwiceInOneEditIsSavedOnce) {
  Image &im = Add(12, 10, 2);
  std::vector<uint8_t> row((size_t)im.width * 4);
  std::vector<uint8_t> first = Pattern(row.size(), 1), second = Pattern(row.size(), 2), third = Pattern(row.size(), 3);
  ASSERT_EQ(PutImageRows(im.pane, first.data(), 0, im.width - 1, 4, PR_NOSCREEN), 0);
  ASSERT_EQ(UndoBeginEdit(im.pane), 1);
  ASSERT_EQ(GetImageRows(im.pane, row.data(), 0, im.width - 1, 4, 0), 0);
  ASSERT_EQ(PutImageRows(im.pane, second.data(), 0, im.width - 1, 4, PR_NOSCREEN), 0);
  ASSERT_EQ(GetImageRows(im.pane, row.data(), 0, im.width - 1, 4, 0), 0);
  ASSERT_EQ(PutImageRows(im.pane, third.data(), 0, im.width - 1, 4, PR_NOSCREEN), 0);
  ASSERT_EQ(RunUndo(im, false), 0);
  ASSERT_EQ(GetImageRows(im.pane, row.data(), 0, im.width - 1, 4, GR_NOUNDO), 0);
  EXPECT_EQ(row, first);
  // The next edit saves the row again: its saved marks were cleared.
  ASSERT_EQ(RunUndo(im, true), 0);
  ASSERT_EQ(UndoBeginEdit(im.pane), 1);
  EXPECT_FALSE(im.r->Store.RowFlags[4] & RF_UNDOSAVED);
}

TEST_F(Undo, FreeingEntriesGivesBackTheirMemoryAndSlots) {
  spill_.Budget(3);
  Image &im = Add(24, 48, 3);
  std::mt19937 rng(5);
  for (int i = 0; i < 3; i++) Edit(im, rng, 30);
  int used = 0;
  for (int i = 0; i < 3; i++) used += (im.r->Undo[i].Flags & UE_INUSE) != 0;
  EXPECT_EQ(used, 3);
  FreeUndoEntries(im.r, 1);
  EXPECT_FALSE(im.r->Undo[1].Flags & UE_INUSE);
  EXPECT_TRUE(im.r->Undo[0].Flags & UE_INUSE);
  FreeUndoEntries(im.r, 3);  // beyond the ring: nothing
  FreeUndoEntries(im.r, -1);
  const SpillFile &f = UndoSpillFile();
  int slots = 0;
  for (int i = 0; i < f.slotCount; i++) slots += (f.slotMap[i / 8] >> (7 - i % 8)) & 1;
  EXPECT_EQ(slots, 0);
  for (int i = 0; i < 3; i++) {
    EXPECT_FALSE(im.r->Undo[i].Flags & UE_INUSE);
    for (int b = 0; b < im.r->Undo[i].Store.BandCount; b++) EXPECT_EQ(im.r->Undo[i].Store.Bands[b].data, nullptr);
  }
}

// ---- The undo task and its commands ----

TEST_F(Undo, TheCommandsRunUndoAndRedoAsTasks) {
  for (int levels : {1, 3}) {
    Image &im = Add(16, 30, levels);
    std::mt19937 rng(11 + levels);
    std::vector<uint8_t> s0 = Pixels(im);
    Edit(im, rng, 10);
    std::vector<uint8_t> s1 = Pixels(im);
    Edit(im, rng, 10);
    std::vector<uint8_t> s2 = Pixels(im);
    // As the frame hands a menu command on: with the active image window.
    SendMessageA(g_mdiClient, WM_MDIACTIVATE, (WPARAM)im.child, 0);
    ASSERT_EQ(GetActiveImageWindow(), im.child);
    auto command = [&](int id, const std::vector<uint8_t> &expect) {
      DoCommand(GetActiveImageWindow(), WM_COMMAND, id, 0);
      EXPECT_TRUE(ui::WaitUntil([&] { return IsMutexBusy(im.r->Mutex) == 0 && im.r->TaskThreadId == 0; }));
      ui::Pause(100);  // the finish routine
      EXPECT_EQ(Pixels(im), expect) << "levels " << levels << " command " << id;
    };
    g_toolControllerState = 0;
    command(CMD_EditUndo, s1);
    EXPECT_EQ(g_toolControllerState, (uint32_t)TCS_UNDONE) << "the tools are not told of the undo";
    command(CMD_EditUndo, levels > 1 ? s0 : s1);
    command(CMD_EditRedo, levels > 1 ? s1 : s2);
    command(CMD_EditRedo, s2);
  }
}

TEST_F(Undo, CancellingAnUndoHalfWayPutsEveryRowBack) {
  Image &im = Add(16, 40, 2);
  std::mt19937 rng(3);
  std::vector<uint8_t> s0 = Pixels(im);
  UndoBeginEdit(im.pane);
  for (int y = 0; y < im.height; y++) {
    std::vector<uint8_t> v = Pattern((size_t)im.width * 4, y + 100);
    ASSERT_EQ(GetImageRows(im.pane, nullptr, 0, im.width - 1, y, 0), 0);
    ASSERT_EQ(PutImageRows(im.pane, v.data(), 0, im.width - 1, y, PR_NOSCREEN), 0);
  }
  std::vector<uint8_t> s1 = Pixels(im);
  int current = im.r->UndoCurrent;
  // The task waits for the image while ten other keys and then Esc queue up:
  // it finds the Esc behind them and stops.
  ASSERT_EQ(WaitForSingleObject(im.r->Mutex, 0), WAIT_OBJECT_0);
  ASSERT_EQ(StartUndoTask(im.pane, 0), 0);
  DWORD id = im.r->TaskThreadId;
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(ui::WaitUntil([&] { return PostThreadMessageA(id, WM_KEYDOWN, 'A', 1) != FALSE; }));
  for (int i = 1; i < 10; i++) PostThreadMessageA(id, WM_KEYDOWN, 'A', 1);
  PostThreadMessageA(id, WM_KEYUP, VK_ESCAPE, (LPARAM)0xC0010001u);
  ReleaseMutex(im.r->Mutex);
  EXPECT_EQ(AnswerTaskBox(), "Cancelled By User");
  ASSERT_TRUE(ui::WaitUntil([&] { return im.r->TaskThreadId == 0 && IsMutexBusy(im.r->Mutex) == 0; }));
  EXPECT_EQ(Pixels(im), s1) << "rows swapped before the cancel stayed swapped";
  EXPECT_EQ(im.r->UndoCurrent, current);
  EXPECT_FALSE(im.r->ImageState & IS_NOUNDO);
  ASSERT_EQ(RunUndo(im, false), 0);
  EXPECT_EQ(Pixels(im), s0);
  ASSERT_EQ(RunUndo(im, true), 0);
  EXPECT_EQ(Pixels(im), s1);
}
