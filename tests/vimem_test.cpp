// Virtual image memory blocks and spill files: the budget and its tests, the
// header guard of FreeVIMemory, mapped blocks, the 32-bit cap, and creating,
// keeping and deleting the image and undo spill files.
#include "core/memory/imagemem.h"
#include "core/settings/settings.h"
#include "tests/support/boxcatcher.h"
#include "tests/uidriver/uidriver.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps the settings a test changes and puts them back.
struct SettingsGuard {
  int32_t block = g_VMBlockSize, reserve = g_VMReserveBlocks, maxMem = g_MaxImageMemory, vmm = g_VMMType;
  int32_t smin = g_SpillFileMinSize, smax = g_SpillFileMaxSize, srm = g_SpillFileRemove;
  int32_t umin = g_UndoFileMinSize, umax = g_UndoFileMaxSize, urm = g_UndoFileRemove;
  std::string spath = g_SpillFilePathImage, upath = g_SpillFilePathUndo;
  int64_t budget = GetVIMemoryBudget();
  ~SettingsGuard() {
    g_VMBlockSize = block, g_VMReserveBlocks = reserve, g_MaxImageMemory = maxMem, g_VMMType = vmm;
    g_SpillFileMinSize = smin, g_SpillFileMaxSize = smax, g_SpillFileRemove = srm;
    g_UndoFileMinSize = umin, g_UndoFileMaxSize = umax, g_UndoFileRemove = urm;
    CopyText(g_SpillFilePathImage, sizeof g_SpillFilePathImage, spath.c_str());
    CopyText(g_SpillFilePathUndo, sizeof g_SpillFilePathUndo, upath.c_str());
    SetVIMemoryBudget(budget);
  }
};

std::string FreshFolder(const std::string &name) {
  std::string path = ui::JoinPath(ui::CurrentDir(), name);
  ui::RemoveTree(path);
  CreateDirectoryA(path.c_str(), nullptr);
  return path;
}

int64_t FileSize(const std::string &path) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a)) return -1;
  return ((int64_t)a.nFileSizeHigh << 32) | a.nFileSizeLow;
}

}  // namespace

TEST(Budget, BandBlocksUseItToTheLastUnitOtherSizesKeepTheReserve) {
  SettingsGuard keep;
  g_VMBlockSize = 65536;
  g_VMReserveBlocks = 4;
  const int64_t unit = 65536 + VIM_HEADER;
  SetVIMemoryBudget(2 * unit);
  void *a = AllocVIMemory(65536, nullptr, VIM_GLOBALALT);
  void *b = AllocVIMemory(65536, nullptr, VIM_GLOBALALT);
  ASSERT_TRUE(a && b);
  // Each band block lowers the budget by its data size only.
  EXPECT_EQ(GetVIMemoryBudget(), 2 * unit - 2 * 65536);
  EXPECT_EQ(AllocVIMemory(65536, nullptr, VIM_GLOBALALT), nullptr);  // 584 bytes left

  // Any other size must leave VMReserveBlocks band blocks free.
  SetVIMemoryBudget(4 * 65536 + 1000 + VIM_HEADER);
  void *out = (void *)1;
  void *c = AllocVIMemory(1000, &out, VIM_HEAP);
  EXPECT_NE(c, nullptr);
  EXPECT_EQ(out, c);
  EXPECT_EQ(AllocVIMemory(1, &out, VIM_HEAP), nullptr);  // would eat into the reserve
  EXPECT_EQ(out, nullptr);
  // A band block still fits: the reserve is kept for exactly those.
  void *d = AllocVIMemory(65536, nullptr, VIM_HEAP);
  EXPECT_NE(d, nullptr);
  int64_t before = GetVIMemoryBudget();
  for (void *p : {a, b, c, d}) EXPECT_EQ(FreeVIMemory(p), 1);
  EXPECT_EQ(GetVIMemoryBudget(), before + 3 * 65536 + 1000);
  EXPECT_EQ(AllocVIMemory(0, nullptr, VIM_HEAP), nullptr);
}

TEST(Budget, ZeroedBlocksAndHeaders) {
  SettingsGuard keep;
  SetVIMemoryBudget(64 << 20);
  for (unsigned flags : {0x01u, 0x02u, 0x20u}) {
    uint8_t *p = (uint8_t *)AllocVIMemory(5000, nullptr, flags | VIM_ZERO);
    ASSERT_NE(p, nullptr) << flags;
    EXPECT_EQ(std::vector<uint8_t>(p, p + 5000), std::vector<uint8_t>(5000, 0));
    VIMEMSTRUCT h;
    ASSERT_TRUE(ReadVIHeader(p, &h));
    EXPECT_EQ(h.headerSize, 292u);
    EXPECT_EQ(h.dataSize, 5000u);
    EXPECT_EQ(h.source, (flags & 1) ? (uint32_t)VIS_HEAP : (uint32_t)VIS_GLOBAL);
    EXPECT_EQ((uintptr_t)h.blockAddress, (uintptr_t)p - 292);
    EXPECT_EQ(FreeVIMemory(p), 1);
  }
  // 0x08 alone names no first source: nothing.
  EXPECT_EQ(AllocVIMemory(5000, nullptr, VIM_MAPLATER), nullptr);
}

TEST(Budget, FreedBandBlocksAreKeptForTheNextBandWithinTheFreeBudget) {
  SettingsGuard keep;
  g_VMBlockSize = 65536;
  const int64_t unit = 65536 + VIM_HEADER;
  SetVIMemoryBudget(4 * unit);
  uint8_t *a = (uint8_t *)AllocVIMemory(65536, nullptr, VIM_GLOBALALT);
  ASSERT_NE(a, nullptr);
  a[100] = 42;
  EXPECT_EQ(FreeVIMemory(a), 1);
  EXPECT_EQ(GetVIMemoryBudget(), 4 * unit) << "a kept block counts as free";
  EXPECT_EQ(FreeVIMemory(a), 0) << "freeing it twice is refused";
  VIMEMSTRUCT h;
  EXPECT_FALSE(ReadVIHeader(a, &h));
  uint8_t *b = (uint8_t *)AllocVIMemory(65536, nullptr, VIM_GLOBALALT | VIM_ZERO);
  EXPECT_EQ(b, a) << "the next band gets the same memory";
  EXPECT_EQ(b[100], 0) << "zeroed when asked";
  ASSERT_TRUE(ReadVIHeader(b, &h));
  EXPECT_EQ(h.source, (uint32_t)VIS_GLOBAL);
  EXPECT_EQ(GetVIMemoryBudget(), 4 * unit - 65536);
  // A smaller budget leaves fewer kept blocks; allocation still works.
  EXPECT_EQ(FreeVIMemory(b), 1);
  SetVIMemoryBudget(unit);
  void *c = AllocVIMemory(65536, nullptr, VIM_GLOBALALT);
  EXPECT_NE(c, nullptr);
  EXPECT_EQ(AllocVIMemory(65536, nullptr, VIM_GLOBALALT), nullptr);
  EXPECT_EQ(FreeVIMemory(c), 1);
}

// A screen cache is freed and made again at the same size for every image a
// queue opens: a block of another size is kept too, for its own size and source.
TEST(Budget, FreedBlocksOfOtherSizesAreKeptForTheirSizeAndSource) {
  SettingsGuard keep;
  g_VMBlockSize = 65536;
  SetVIMemoryBudget(64 << 20);
  const int64_t budget = GetVIMemoryBudget();
  uint8_t *a = (uint8_t *)AllocVIMemory(100000, nullptr, VIM_GLOBALALT);
  ASSERT_NE(a, nullptr);
  a[99999] = 42;
  EXPECT_EQ(FreeVIMemory(a), 1);
  EXPECT_EQ(GetVIMemoryBudget(), budget) << "a kept block counts as free";
  EXPECT_EQ(FreeVIMemory(a), 0) << "freeing it twice is refused";
  uint8_t *other = (uint8_t *)AllocVIMemory(100000, nullptr, VIM_HEAP);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, a) << "not a block of the other source";
  uint8_t *smaller = (uint8_t *)AllocVIMemory(99999, nullptr, VIM_GLOBALALT);
  ASSERT_NE(smaller, nullptr);
  EXPECT_NE(smaller, a) << "not a block of another size";
  uint8_t *b = (uint8_t *)AllocVIMemory(100000, nullptr, VIM_GLOBALALT | VIM_ZERO);
  EXPECT_EQ(b, a) << "the same size from the same source gets the same memory";
  EXPECT_EQ(b[99999], 0) << "zeroed when asked";
  VIMEMSTRUCT h;
  ASSERT_TRUE(ReadVIHeader(b, &h));
  EXPECT_EQ(h.source, (uint32_t)VIS_GLOBAL);
  EXPECT_EQ(h.dataSize, 100000u);
  EXPECT_EQ(GetVIMemoryBudget(), budget - 3 * 100000 + 1);
  for (void *p : {(void *)b, (void *)other, (void *)smaller}) EXPECT_EQ(FreeVIMemory(p), 1);
  EXPECT_EQ(GetVIMemoryBudget(), budget);
  // Many blocks of odd sizes freed: the budget is whole again, whatever is kept.
  std::vector<void *> many;
  for (int i = 0; i < 20; i++) many.push_back(AllocVIMemory(1000 + (size_t)i, nullptr, VIM_HEAP));
  for (void *p : many) EXPECT_EQ(FreeVIMemory(p), 1);
  EXPECT_EQ(GetVIMemoryBudget(), budget);
  SetVIMemoryBudget(0);  // nothing may be kept beyond the free budget
  SetVIMemoryBudget(budget);
}

TEST(Budget, FreeRefusesWhatIsNotABlock) {
  EXPECT_EQ(FreeVIMemory(nullptr), 0);
  // A heap pointer whose "header" is anything but 292.
  std::vector<uint8_t> junk(1000, 0xAB);
  EXPECT_EQ(FreeVIMemory(junk.data() + 400), 0);
  // A header that says 292 but does not name itself: still not ours.
  uint32_t fake[80] = {};
  fake[0] = 292;
  fake[1] = VIS_HEAP;
  EXPECT_EQ(FreeVIMemory((uint8_t *)fake + 292), 0);
  // Memory that cannot be read: reserved, never committed. No crash, 0.
  uint8_t *reserved = (uint8_t *)VirtualAlloc(nullptr, 1 << 16, MEM_RESERVE, PAGE_NOACCESS);
  ASSERT_NE(reserved, nullptr);
  EXPECT_EQ(FreeVIMemory(reserved + 4096), 0);
  uint8_t *guarded = (uint8_t *)VirtualAlloc(nullptr, 1 << 16, MEM_COMMIT, PAGE_NOACCESS);
  EXPECT_EQ(FreeVIMemory(guarded + 8192), 0);
  VirtualFree(reserved, 0, MEM_RELEASE);
  VirtualFree(guarded, 0, MEM_RELEASE);
  EXPECT_EQ(GetVIFMOFileHandle(junk.data() + 400), nullptr);
  EXPECT_EQ(FlushVIFMO(nullptr), 0);
  EXPECT_EQ(RemapVIFMO(junk.data() + 400), nullptr);
}

TEST(Budget, MappedBlocksLiveOutsideTheBudget) {
  SettingsGuard keep;
  SetVIMemoryBudget(0);
  // 0x04 alone maps at once; 0x02|0x08 falls back to a mapping when refused.
  for (unsigned flags : {0x04u, 0x0Au}) {
    uint8_t *p = (uint8_t *)AllocVIMemory(100000, nullptr, flags);
    ASSERT_NE(p, nullptr) << flags;
    EXPECT_EQ(GetVIMemoryBudget(), 0);
    VIMEMSTRUCT h;
    ASSERT_TRUE(ReadVIHeader(p, &h));
    EXPECT_EQ(h.source, (uint32_t)VIS_MAPPED);
    std::string name = h.tempName;
    EXPECT_TRUE(ui::FileExists(name)) << name;
    EXPECT_NE(GetVIFMOFileHandle(p), nullptr);
    for (int i = 0; i < 100000; i++) p[i] = (uint8_t)(i * 7);
    EXPECT_EQ(FlushVIFMO(p), 1);
    uint8_t *q = (uint8_t *)RemapVIFMO(p);
    ASSERT_NE(q, nullptr);
    bool same = true;
    for (int i = 0; i < 100000; i++) same = same && q[i] == (uint8_t)(i * 7);
    EXPECT_TRUE(same);
    EXPECT_EQ(FreeVIMemory(q), 1);
    EXPECT_EQ(GetVIMemoryBudget(), 0);
    EXPECT_FALSE(ui::FileExists(name)) << "the temporary file goes with the block";
  }
}

TEST(Budget, MemReAllocCopiesTheWholeBlock) {
  EXPECT_EQ(MemReAlloc(nullptr), nullptr);
  char *a = (char *)MemAlloc(40);
  strcpy(a, "thirty-nine characters and a terminator");
  char *b = (char *)MemReAlloc(a);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_STREQ(a, b);
  MemFree(a);
  MemFree(b);
  int *z = (int *)MemCalloc(10, sizeof(int));
  EXPECT_EQ(z[9], 0);
  MemFree(z);
}

TEST(Budget, CappedToHalfTheAddressSpaceInWholeUnits) {
  const int64_t unit = 262144 + 292;
  const uint64_t gb = 1ull << 30;
  struct Case {
    int64_t budget;
    uint64_t space;
    int64_t expect;
  } cases[] = {
      {8 * (int64_t)gb, 2 * gb, (int64_t)(gb / unit) * unit},      // 32-bit process on a 16 GB machine
      {8 * (int64_t)gb, 4 * gb, (int64_t)(2 * gb / unit) * unit},  // large-address-aware under WOW64
      {512 << 20, 2 * gb, 512 << 20},                              // small machine: unchanged
      {8 * (int64_t)gb, 128ull << 40, 8 * (int64_t)gb},            // 64-bit
  };
  for (const Case &c : cases) {
    int64_t got = CapImageBudget(c.budget, c.space, unit);
    EXPECT_EQ(got, c.expect) << c.budget << " in " << c.space;
    EXPECT_LE((uint64_t)got, c.space / 2);
  }
}

TEST(Budget, StartUpMeasuresAndCutsToWholeUnits) {
  SettingsGuard keep;
  g_VMBlockSize = 262144;
  const int64_t unit = 262144 + 292;
  MEMORYSTATUSEX m = {};
  m.dwLength = sizeof m;
  ASSERT_TRUE(GlobalMemoryStatusEx(&m));
  for (int percent : {50, 100, 0, 250}) {
    g_MaxImageMemory = percent;
    int64_t measured = GetVIMemory();
    int64_t want = (percent >= 1 && percent < 100) ? (measured / 100) * percent : measured;
    want = CapImageBudget(want, m.ullTotalVirtual, unit);
    want -= want % unit;
    int64_t got = AllocVIHeap();
    EXPECT_EQ(got % unit, 0) << percent;
    // The working set may refuse some units on a real system; never more.
    EXPECT_LE(got, want) << percent;
    EXPECT_GT(got, 0);
    EXPECT_EQ(GetVIMemoryBudget(), got);
  }
  SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
}

// ---- Spill files ----

TEST(SpillFiles, CreatedSizedAndRemovedAsTheSettingsSay) {
  SettingsGuard keep;
  g_VMBlockSize = 262144;
  std::string folder = FreshFolder("spill_create");
  CopyText(g_SpillFilePathImage, sizeof g_SpillFilePathImage, folder.c_str());
  CopyText(g_SpillFilePathUndo, sizeof g_SpillFilePathUndo, folder.c_str());
  g_SpillFileMinSize = 262144 * 3;
  g_SpillFileMaxSize = 2147483647;
  g_UndoFileMinSize = 262144 * 8;
  g_UndoFileMaxSize = 262144;  // below the minimum: raised to it
  DeleteImageSpillFile();
  DeleteUndoSpillFile();
  ASSERT_EQ(CreateImageSpillFile(), 0);
  ASSERT_EQ(CreateUndoSpillFile(), 0);
  std::string image = folder + "\\VUKSPILL.TMP", undo = folder + "\\VUKUNDO.TMP";
  EXPECT_STREQ(ImageSpillFile().name, image.c_str());
  EXPECT_STREQ(UndoSpillFile().name, undo.c_str());
  EXPECT_EQ(FileSize(image), 262144 * 3);
  EXPECT_EQ(FileSize(undo), 262144 * 8);
  // 2147483647 / 262144: 8191 slots, the last ending below 2^31.
  EXPECT_EQ(ImageSpillFile().slotCount, 8191);
  EXPECT_LT(18 + 8191LL * 262144, 1LL << 31);
  EXPECT_EQ(g_UndoFileMaxSize, 262144 * 8);
  EXPECT_EQ(UndoSpillFile().slotCount, 8);

  g_UndoFileRemove = 0;  // kept for the next run
  DeleteImageSpillFile();
  DeleteUndoSpillFile();
  EXPECT_FALSE(ui::FileExists(image));
  ASSERT_TRUE(ui::FileExists(undo));  // (wine keeps no archive bit to clear)
  EXPECT_EQ(ImageSpillFile().handle, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ImageSpillFile().slotMap, nullptr);
  // The next run re-opens it, clears the header and sizes it again.
  HANDLE h = CreateFileA(undo.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD n;
  WriteFile(h, "garbage!", 8, &n, nullptr);
  CloseHandle(h);
  g_UndoFileMinSize = 262144;
  ASSERT_EQ(CreateUndoSpillFile(), 0);
  EXPECT_EQ(FileSize(undo), 262144);
  g_UndoFileRemove = 1;
  DeleteUndoSpillFile();
  HANDLE r = CreateFileA(undo.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(r, INVALID_HANDLE_VALUE);
  ui::RemoveTree(folder);
}

TEST(SpillFiles, HeaderIsEighteenZeroBytes) {
  SettingsGuard keep;
  g_VMBlockSize = 262144;
  std::string folder = FreshFolder("spill_header");
  CopyText(g_SpillFilePathImage, sizeof g_SpillFilePathImage, folder.c_str());
  g_SpillFileMinSize = 262144;
  g_SpillFileRemove = 0;
  // A file left by an earlier run: the header is cleared, nothing else rewritten.
  std::string path = folder + "\\VUKSPILL.TMP";
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD n;
  WriteFile(h, "XXXXXXXXXXXXXXXXXXXXXXXX", 24, &n, nullptr);
  CloseHandle(h);
  DeleteImageSpillFile();
  ASSERT_EQ(CreateImageSpillFile(), 0);
  DeleteImageSpillFile();
  h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  uint8_t head[24];
  ASSERT_TRUE(ReadFile(h, head, 24, &n, nullptr));
  CloseHandle(h);
  EXPECT_EQ(std::vector<uint8_t>(head, head + 18), std::vector<uint8_t>(18, 0));
  EXPECT_EQ(head[18], 'X');
  EXPECT_EQ(FileSize(path), 262144);
  ui::RemoveTree(folder);
}

TEST(SpillFiles, UnusableFolderFallsBackToTheTemporaryFolder) {
  SettingsGuard keep;
  // A temporary folder of the test's own (TMP names it): the test programs
  // beside this one share the system's, where a spill file of theirs would
  // keep ours out.
  struct OwnTemp {
    std::string folder = FreshFolder("spill_temp"), kept = ui::EnvVar("TMP");
    OwnTemp() { SetEnvironmentVariableA("TMP", folder.c_str()); }
    ~OwnTemp() {
      SetEnvironmentVariableA("TMP", kept.empty() ? nullptr : kept.c_str());
      ui::RemoveTree(folder);
    }
  } ownTemp;
  g_VMBlockSize = 262144;
  CopyText(g_SpillFilePathImage, sizeof g_SpillFilePathImage, "Q:\\no\\such\\folder");
  g_SpillFileMinSize = 262144;
  DeleteImageSpillFile();
  ASSERT_EQ(CreateImageSpillFile(), 0);
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  EXPECT_EQ(lstrcmpiA(temp, (ownTemp.folder + "\\").c_str()), 0) << temp;
  std::string want = std::string(temp) + (temp[strlen(temp) - 1] == '\\' ? "" : "\\") + "VUKSPILL.TMP";
  EXPECT_STREQ(ImageSpillFile().name, want.c_str());
  EXPECT_STREQ(g_SpillFilePathImage, temp);  // the folder that worked is kept
  DeleteImageSpillFile();
  EXPECT_FALSE(ui::FileExists(want));
}
