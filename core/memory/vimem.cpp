// Virtual image memory blocks: measuring memory and fixing the budget at
// start-up, handing out and taking back header-tagged blocks from the heap,
// global memory or temporary-file mappings, and the program's malloc wrappers.
#include "core/memory/vimem.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/settings/settings.h"
#include "resources/resource.h"
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string>
#include <vector>

// Image memory comes in blocks whose header sits just in front of the address handed out, and that
// header alone tells how a block was obtained and must be given back. AllocVIHeap fixes the
// starting budget; from then on s_budget is what is still free, lowered by AllocVIMemory and
// raised by FreeVIMemory by the data size without the header. Freed heap and global blocks may be
// parked for reuse and still count as free, while file-mapped blocks are never charged. Calls
// taking a block address pass it through ProbeHeader first, and the budget and spare lists are
// touched under g_imageMemoryLock.
static int64_t s_budget;  // changed only under g_imageMemoryLock

// ---- The program's ordinary allocations ----

void *MemAlloc(size_t size) { return malloc(size); }
void *MemCalloc(size_t count, size_t size) { return calloc(count, size); }
void MemFree(void *block) { free(block); }

// Returns a second block of the same size with the same bytes; the one passed in stays valid and
// still belongs to the caller. Null comes back for a null or zero-sized block, or when malloc
// fails.
void *MemReAlloc(void *block) {
  if (!block) return nullptr;
  size_t n = _msize(block);
  if (n == 0 || n == (size_t)-1) return nullptr;
  void *copy = malloc(n);
  if (copy) memcpy(copy, block, n);
  return copy;
}

// ---- Measuring ----

int64_t GetVIMemory() {
  MEMORYSTATUSEX m = {};
  // GlobalMemoryStatusEx fails unless the structure's length is filled in first.
  m.dwLength = sizeof m;
  if (!GlobalMemoryStatusEx(&m)) return 0;
  uint64_t bytes = g_ImageMemoryFromTotal ? m.ullTotalPhys : (m.ullAvailPhys ? m.ullAvailPhys : m.ullTotalPhys);
  return bytes > (uint64_t)INT64_MAX ? INT64_MAX : (int64_t)bytes;
}

int64_t GetVIMemoryBudget() {
  Locked<CritSec> lock(g_imageMemoryLock);
  return s_budget;
}

static void TrimSpareBlocks();

// Sets the free part, not a total: blocks already handed out are not deducted, and freeing them
// later adds to this value. A lower budget can push parked blocks out at once.
void SetVIMemoryBudget(int64_t budget) {
  Locked<CritSec> lock(g_imageMemoryLock);
  s_budget = budget;
  TrimSpareBlocks();
}

// Limits the budget to half the address space, rounded down to whole units; a budget already below
// that limit comes back unrounded. With an address space of 1000 and a unit of 300, half is 500
// and the limit 300, so 400 becomes 300 while 250 stays 250.
int64_t CapImageBudget(int64_t budget, uint64_t addressSpace, int64_t unit) {
  uint64_t half = addressSpace / 2;
  int64_t limit = half > (uint64_t)INT64_MAX ? INT64_MAX : (int64_t)half;
  if (unit > 0) limit -= limit % unit;
  return budget < limit ? budget : limit;
}

// Blocks that are freed are kept for the next request of their size instead
// of going back to the system: memory the program has once taken is not
// faulted in again for every band a purge pages, nor for the screen cache of
// each image a queue opens. Band blocks are kept in one list; a few blocks of
// other sizes (screen caches) in another, the most recent last. They count as
// free budget, and never more of them are kept than the free budget holds
// (all under the lock).
struct SpareBlock {
  uint8_t *data;  // its header says source 0 while it waits: a second free is refused
  // The VIS_ value the header held before parking. It selects the matching release call and is
  // written back when the block is reused.
  uint32_t source;
};
static std::vector<SpareBlock> s_spare, s_spareOther;
// Sum of the data sizes in both lists, headers not counted. Each path that adds or removes a
// parked block must adjust it.
static int64_t s_spareBytes;
constexpr size_t kSpareOtherBlocks = 4;

// Does not remove the list entry; the caller does. The size and base address are read first
// because the header lies in the memory being freed.
static void ReleaseSpare(const SpareBlock &b) {
  VIMEMSTRUCT *h = (VIMEMSTRUCT *)(b.data - VIM_HEADER);
  s_spareBytes -= h->dataSize;
  void *base = (void *)(uintptr_t)h->blockAddress;
  if (b.source == VIS_HEAP)
    MemFree(base);
  else
    GlobalFree(base);
}

// Gives up other sizes first, oldest first, then band blocks, until the parked bytes fit the
// budget; a negative budget counts as zero and empties both lists. Two parked blocks of 262144
// bytes against a budget of 500000 make 524288, so one goes. The budget itself does not change, as
// parked bytes were already counted as free.
static void TrimSpareBlocks() {
  while (!s_spareOther.empty() && s_spareBytes > (s_budget > 0 ? s_budget : 0)) {
    ReleaseSpare(s_spareOther.front());
    s_spareOther.erase(s_spareOther.begin());
  }
  while (!s_spare.empty() && s_spareBytes > (s_budget > 0 ? s_budget : 0)) {
    ReleaseSpare(s_spare.back());
    s_spare.pop_back();
  }
}

static int32_t BlockSize() { return g_VMBlockSize > 0 ? g_VMBlockSize : 262144; }

// Expects the block's size to have been added to s_budget already. False means the block was not
// kept and the caller must release it.
static bool ParkBlock(uint8_t *data, uint32_t source) {
  VIMEMSTRUCT *h = (VIMEMSTRUCT *)(data - VIM_HEADER);
  if (s_spareBytes + h->dataSize > s_budget) return false;
  const bool band = h->dataSize == (uint32_t)BlockSize();
  std::vector<SpareBlock> &list = band ? s_spare : s_spareOther;
  try {
    // The entry is added before the header is touched, so a failed push leaves a block the caller
    // can still free normally.
    list.push_back({data, source});
  } catch (...) {
    return false;
  }
  h->source = 0;
  s_spareBytes += h->dataSize;
  // A fifth block pushes out the oldest; the one just parked is at the back and stays.
  if (!band && list.size() > kSpareOtherBlocks) {
    ReleaseSpare(list.front());
    list.erase(list.begin());
  }
  return true;
}

static void *TakeSpareBlock(size_t size, uint32_t source) {
  if (size != (size_t)BlockSize()) {
    // Searches from the newest entry back. The test comes before the decrement, so the unsigned
    // index stops after entry 0 without wrapping into another pass.
    for (size_t i = s_spareOther.size(); i-- > 0;) {
      SpareBlock b = s_spareOther[i];
      VIMEMSTRUCT *h = (VIMEMSTRUCT *)(b.data - VIM_HEADER);
      if (h->dataSize != size || b.source != source) continue;
      s_spareOther.erase(s_spareOther.begin() + (ptrdiff_t)i);
      s_spareBytes -= h->dataSize;
      h->source = b.source;
      return b.data;
    }
    return nullptr;
  }
  while (!s_spare.empty()) {
    SpareBlock b = s_spare.back();
    s_spare.pop_back();
    VIMEMSTRUCT *h = (VIMEMSTRUCT *)(b.data - VIM_HEADER);
    if (h->dataSize == size) {
      s_spareBytes -= h->dataSize;
      // With its source restored the block passes ProbeHeader again, and FreeVIMemory can tell how
      // to release it.
      h->source = b.source;
      return b.data;
    }
    ReleaseSpare(b);  // of an older block size
  }
  return nullptr;
}

// ---- The Reserve Memory Rights notice, built in memory ----

enum { IDD_RESERVERIGHTS = 7850, IDC_RIGHTSTEXT = 7851, IDC_RIGHTSNOSHOW = 7852 };

// A dialog template assembled word by word (DLGTEMPLATE and its items).
struct DialogTemplate {
  std::vector<WORD> words;
  // Each item must start on a DWORD boundary, which in this array means an even index: 37 words
  // are padded to 38.
  void Align() {
    if (words.size() % 2) words.push_back(0);
  }
  void Dword(DWORD v) {
    words.push_back(LOWORD(v));
    words.push_back(HIWORD(v));
  }
  void Text(const char *s) {
    // A length of -1 makes the count include the terminating null, so the loop below writes the
    // terminator along with the text.
    int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
    std::wstring w(n > 0 ? n : 1, L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, s, -1, &w[0], n);
    for (wchar_t c : w) words.push_back((WORD)c);
    if (n <= 0) words.push_back(0);
  }
  // The fields must stay in this order, as the dialog manager reads them by position. The font
  // size and face name after the title are expected only because DS_SETFONT is set. The item count
  // must equal the number of Item calls that follow.
  void Header(DWORD style, int items, short x, short y, short cx, short cy, const char *title) {
    Dword(style | DS_SETFONT);
    Dword(0);
    words.push_back((WORD)items);
    for (short v : {x, y, cx, cy}) words.push_back((WORD)v);
    words.push_back(0);  // no menu
    words.push_back(0);  // standard class
    Text(title);
    words.push_back(8);
    Text("MS Shell Dlg");
  }
  void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom, const char *text) {
    Align();
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(0);
    for (short v : {x, y, cx, cy}) words.push_back((WORD)v);
    words.push_back(id);
    // 0xFFFF says that the next word is a predefined class atom and not the start of a class name.
    words.push_back(0xFFFF);
    words.push_back(atom);
    Text(text);
    words.push_back(0);  // no creation data
  }
};

static INT_PTR CALLBACK ReserveRightsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      RECT r = {};
      PlaceWindow(dialog, &r);
      CheckDlgButton(dialog, IDC_RIGHTSNOSHOW, BST_UNCHECKED);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_RIGHTSNOSHOW:
          // Takes effect on each click, so the choice holds whichever button closes the dialog.
          g_WarnUserMemRights = IsDlgButtonChecked(dialog, IDC_RIGHTSNOSHOW) == BST_CHECKED ? 0 : 1;
          return TRUE;
        case IDC_HELPBUTTON: ShowHelpContext(IDD_RESERVERIGHTS); return TRUE;
        case IDOK:
        case IDCANCEL: EndDialog(dialog, IDOK); return TRUE;
      }
      break;
  }
  return FALSE;
}

static void ShowReserveRightsNotice() {
  DialogTemplate t;
  t.Header(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 4, 0, 0, 240, 92, "Reserve Memory Rights");
  t.Item(SS_LEFT, 8, 8, 224, 48, IDC_RIGHTSTEXT, 0x0082,
         "The current user does not have sufficient rights to reserve memory from the system. Click Help to learn "
         "how to change user rights so system memory can be reserved for optimum performance of the Virtual "
         "Memory Manager.");
  t.Item(BS_AUTOCHECKBOX | WS_TABSTOP, 8, 58, 224, 10, IDC_RIGHTSNOSHOW, 0x0080,
         "&Don't show this message at startup again");
  t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 72, 72, 50, 14, IDOK, 0x0080, "OK");
  t.Item(BS_PUSHBUTTON | WS_TABSTOP, 128, 72, 50, 14, IDC_HELPBUTTON, 0x0080, "Help");
  // Modal: start-up waits here until the notice is closed, and the template stays alive in t for
  // that time.
  DialogBoxIndirectParamA(g_instance, (LPCDLGTEMPLATEA)t.words.data(), g_frame, ReserveRightsProc, 0);
}

// ---- Start-up ----

int64_t AllocVIHeap() {
  int64_t available = GetVIMemory();
  int64_t budget = available;
  DebugPrintf("GetVIMemory() = %lld", (long long)available);
  // Values 1 to 99 are a percentage; any other value leaves the whole amount. Dividing first keeps
  // the product from overflowing and loses less than one percent step of 100 bytes.
  if (g_MaxImageMemory >= 1 && g_MaxImageMemory < 100) budget = (available / 100) * g_MaxImageMemory;
  int64_t unit = (int64_t)BlockSize() + VIM_HEADER;
  // A 32-bit process cannot hold half the memory of a large machine: past the
  // address space, allocations would fail outside the purge's reach.
  MEMORYSTATUSEX m = {};
  m.dwLength = sizeof m;
  if (GlobalMemoryStatusEx(&m)) budget = CapImageBudget(budget, m.ullTotalVirtual, unit);
  // Keeps whole blocks with their headers only. With 262144-byte blocks and a 292-byte header the
  // unit is 262436, so 1000000 becomes 787308, three units.
  budget -= budget % unit;

  // Only 128 (high) and 32 (normal) are accepted; any other setting becomes 128.
  DWORD priority =
      (g_PriorityDefaultProcess == 128 || g_PriorityDefaultProcess == 32) ? (DWORD)g_PriorityDefaultProcess : 128;
  SetPriorityClass(GetCurrentProcess(), priority);
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
  typedef BOOL(WINAPI * SetWsProc)(HANDLE, SIZE_T, SIZE_T);
  typedef BOOL(WINAPI * GetWsProc)(HANDLE, PSIZE_T, PSIZE_T);
  SetWsProc setWs = (SetWsProc)GetProcFromModule("KERNEL32.DLL", "SetProcessWorkingSetSize");
  GetWsProc getWs = (GetWsProc)GetProcFromModule("KERNEL32.DLL", "GetProcessWorkingSetSize");
  if (setWs) {
    // Asks for a working set with equal minimum and maximum, the heap plus the budget. Each
    // refusal for lack of memory takes one unit off the budget and tries again while at least one
    // unit remains. Other errors end the loop with the budget as it is.
    for (;;) {
      uint64_t size = (uint64_t)g_HeapMemory + (uint64_t)budget;
      if (size > (SIZE_T)-1) size = (SIZE_T)-1;
      if (setWs(GetCurrentProcess(), (SIZE_T)size, (SIZE_T)size)) break;
      DWORD e = GetLastError();
      if (e == ERROR_NOT_ENOUGH_MEMORY) {
        budget -= unit;
        if (budget >= unit) continue;
      } else if (e == ERROR_PRIVILEGE_NOT_HELD && g_WarnUserMemRights) {
        ShowReserveRightsNotice();
      }
      break;
    }
  }
  // Less than one block is a failure: 0 is returned and s_budget is left as it was.
  if (budget < unit) {
    DebugPrintf("AllocVIHeap(): Unable to allocate private heap at point #1.");
    return 0;
  }
  if (getWs) {
    SIZE_T lo = 0, hi = 0;
    BOOL ok = getWs(GetCurrentProcess(), &lo, &hi);
    DebugPrintf("AllocVIHeap(): GetProcessWorkingSetSize(), min=%lld, max=%lld (ret=%d)", (long long)lo, (long long)hi,
                ok);
  }
  DebugPrintf("Memory: Available=%lld, We will use=%lld", (long long)available, (long long)budget);
  SetVIMemoryBudget(budget);
  return budget;
}

// ---- Blocks ----

// True when n bytes at p are committed and readable: the header of a pointer
// that is not ours may lie in unmapped or guarded memory. (The compiler has
// no structured exception handling, so the probe comes before the read.)
static bool Readable(const void *p, size_t n) {
  uintptr_t a = (uintptr_t)p, end = a + n;
  // The second test catches a range that wraps past the top of the address space.
  if (a == 0 || end < a) return false;
  while (a < end) {
    MEMORY_BASIC_INFORMATION mbi;
    if (!VirtualQuery((const void *)a, &mbi, sizeof mbi)) return false;
    if (mbi.State != MEM_COMMIT || (mbi.Protect & (PAGE_GUARD | PAGE_NOACCESS))) return false;
    if (!(mbi.Protect & (PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE |
                         PAGE_EXECUTE_WRITECOPY)))
      return false;
    // Moves on to the next region, so a header that straddles two regions has both checked.
    a = (uintptr_t)mbi.BaseAddress + mbi.RegionSize;
  }
  return true;
}

static uintptr_t HeaderAddress(const void *data) { return (uintptr_t)data - VIM_HEADER; }

// The header keeps handles in 32 bits. Windows handles have only 32 significant bits, and sign
// extension restores the full value: 0xFFFFFFFE becomes -2 again.
static HANDLE ToHandle(uint32_t v) { return (HANDLE)(intptr_t)(int32_t)v; }
static uint32_t FromHandle(HANDLE h) { return (uint32_t)(uintptr_t)h; }

// Reads and checks a block's header; traces why a pointer is refused.
static bool ProbeHeader(const void *data, VIMEMSTRUCT *h, const char *who) {
  // The lower bound keeps the subtraction in HeaderAddress from wrapping.
  if (!data || (uintptr_t)data < VIM_HEADER) return false;
  if (!Readable((const void *)HeaderAddress(data), VIM_HEADER)) {
    DebugPrintf("%s except=%08x", who, 0xC0000005u);
    return false;
  }
  // Callers work on this copy, which stays usable after the block is unmapped or freed. Changes to
  // it do not reach the block until they are copied back.
  memcpy(h, (const void *)HeaderAddress(data), sizeof *h);
  if (h->headerSize != VIM_HEADER) {
    DebugPrintf("FreeVIMemory(): VIMEMSTRUCT size mismatch.");
    return false;
  }
  // A stray 292 in front of some other pointer must not reach free().
  if ((uintptr_t)h->blockAddress != HeaderAddress(data) ||
      (h->source != VIS_HEAP && h->source != VIS_GLOBAL && h->source != VIS_MAPPED))
    return false;
  return true;
}

// On false, header may be untouched or may hold the bytes of a refused header, so use it only
// after true.
bool ReadVIHeader(const void *data, VIMEMSTRUCT *header) {
  Locked<CritSec> lock(g_imageMemoryLock);
  return ProbeHeader(data, header, "ReadVIHeader()");
}

static void *MapTemporaryBlock(size_t size, VIMEMSTRUCT &h) {
  char folder[MAX_PATH];
  DWORD n = GetTempPathA(258, folder);
  if (n == 0 || n >= 258) folder[0] = 0;
  // With a unique number of 0 this call also creates the file, which is why a failed open below
  // has to delete it by name.
  if (!GetTempFileNameA(folder[0] ? folder : ".", "ZAN", 0, h.tempName)) {
    DebugPrintf("AllocVIMemory() failed at point 1, GetLastError()=%lu", GetLastError());
    return nullptr;
  }
  UniqueHandle file(CreateFileA(
      h.tempName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_WRITE_THROUGH | FILE_FLAG_NO_BUFFERING | FILE_FLAG_DELETE_ON_CLOSE,
      nullptr));
  if (!file) {
    DebugPrintf("AllocVIMemory() failed at point 1, GetLastError()=%lu", GetLastError());
    DeleteFileA(h.tempName);
    return nullptr;
  }
  uint64_t total = (uint64_t)size + VIM_HEADER;
  UniqueHandle map(CreateFileMappingA(file.get(), nullptr, PAGE_READWRITE | SEC_COMMIT | SEC_NOCACHE,
                                      (DWORD)(total >> 32), (DWORD)total, nullptr));
  if (!map) {
    DebugPrintf("AllocVIMemory() failed at point 2, GetLastError()=%lu", GetLastError());
    return nullptr;
  }
  // A length of 0 maps the whole section, header included.
  uint8_t *view = (uint8_t *)MapViewOfFile(map.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0);
  if (!view) {
    DebugPrintf("AllocVIMemory() failed at point 3, GetLastError()=%lu", GetLastError());
    return nullptr;
  }
  // From here the block's header owns the view and both handles (FreeVIMemory).
  h.source = VIS_MAPPED;
  h.blockAddress = (uintptr_t)view;
  h.fileHandle = FromHandle(file.release());
  h.mappingHandle = FromHandle(map.release());
  // Copied last, so that the header in the view already holds its own address and both handles.
  memcpy(view, &h, sizeof h);
  DebugPrintf("Memory allocated via FMO");
  return view + VIM_HEADER;
}

// Tries a parked block, then a new heap or global one, and last a file mapping if the flags allow
// it. Returns null when none works, and out, if given, receives the same pointer.
void *AllocVIMemory(size_t size, void **out, unsigned flags) {
  if (out) *out = nullptr;
  // The size must fit the header's 32-bit field even with the header added.
  if (size == 0 || size > 0xFFFFFFFFu - VIM_HEADER) return nullptr;
  Locked<CritSec> lock(g_imageMemoryLock);
  VIMEMSTRUCT h = {};
  h.headerSize = VIM_HEADER;
  h.dataSize = (uint32_t)size;
  if (flags & VIM_GLOBALALT) flags |= VIM_GLOBAL;
  void *data = nullptr;
  bool tried = false;
  if (flags & (VIM_HEAP | VIM_GLOBAL)) {
    tried = true;
    int64_t block = BlockSize(), need = (int64_t)size + VIM_HEADER;
    // A band block needs only its own room, while other sizes must leave g_VMReserveBlocks bands
    // free. With 4 reserved blocks of 262144 bytes and a 292-byte header, a request for 100000
    // bytes needs a budget of 1148868.
    bool allowed = (int64_t)size == block ? s_budget >= need : (int64_t)g_VMReserveBlocks * block + need <= s_budget;
    uint8_t *spare = allowed ? (uint8_t *)TakeSpareBlock(size, (flags & VIM_HEAP) ? VIS_HEAP : VIS_GLOBAL) : nullptr;
    if (spare) {
      s_budget -= (int64_t)size;
      data = spare;
      // A reused block still holds its former contents.
      if (flags & VIM_ZERO) memset(data, 0, size);
    } else if (allowed) {
      uint8_t *p = (flags & VIM_HEAP) ? (uint8_t *)MemAlloc(size + VIM_HEADER)
                                      : (uint8_t *)GlobalAlloc(GMEM_FIXED, size + VIM_HEADER);
      if (p) {
        h.source = (flags & VIM_HEAP) ? VIS_HEAP : VIS_GLOBAL;
        h.blockAddress = (uintptr_t)p;
        memcpy(p, &h, sizeof h);
        s_budget -= (int64_t)size;
        data = p + VIM_HEADER;
        if (flags & VIM_ZERO) memset(data, 0, size);
        TrimSpareBlocks();  // kept blocks must still fit what is left
      }
    }
  }
  // VIM_MAPLATER is only a fallback after a heap or global attempt, and being over budget counts
  // as one. VIM_MAPFIRST also works without such an attempt, but when combined with those flags it
  // too comes second.
  if (!data && (flags & (VIM_MAPFIRST | VIM_MAPLATER)) && (tried || (flags & VIM_MAPFIRST)))
    data = MapTemporaryBlock(size, h);
  if (out) *out = data;
  return data;
}

// Returns 1 when the block was taken back, 0 for null or a pointer whose header is refused, such
// as a block already parked.
int FreeVIMemory(void *data) {
  if (!data) return 0;
  Locked<CritSec> lock(g_imageMemoryLock);
  VIMEMSTRUCT h;
  if (!ProbeHeader(data, &h, "FreeVIMemory()")) return 0;
  void *base = (void *)(uintptr_t)h.blockAddress;
  if (h.source != VIS_MAPPED) {
    // Must come before ParkBlock, which measures the parked bytes against a budget that includes
    // this block.
    s_budget += h.dataSize;
    if (ParkBlock((uint8_t *)data, h.source)) return 1;
    if (h.source == VIS_HEAP)
      MemFree(base);
    else
      GlobalFree(base);
  } else {
    // The header disappears with the view, so the handles come from the copy in h.
    UnmapViewOfFile(base);
    CloseHandle(ToHandle(h.mappingHandle));
    CloseHandle(ToHandle(h.fileHandle));  // deletes itself on close
    DebugPrintf("FreeVIMemory(): 'UnmapViewOfFile()/CloseHandle()' called");
  }
  return 1;
}

// The handle still belongs to the block and is closed by FreeVIMemory; callers must not close it.
HANDLE GetVIFMOFileHandle(void *data) {
  Locked<CritSec> lock(g_imageMemoryLock);
  VIMEMSTRUCT h;
  if (!ProbeHeader(data, &h, "GetVIFMOFileHandle()") || h.source != VIS_MAPPED) return nullptr;
  return ToHandle(h.fileHandle);
}

int FlushVIFMO(void *data) {
  Locked<CritSec> lock(g_imageMemoryLock);
  VIMEMSTRUCT h;
  if (!ProbeHeader(data, &h, "FlushVIFMO()") || h.source != VIS_MAPPED) return 0;
  // A length of 0 flushes from the base to the end of the mapping.
  return FlushViewOfFile((void *)(uintptr_t)h.blockAddress, 0) ? 1 : 0;
}

// Drops the view and maps the same section again, possibly at another address. The old pointer is
// invalid afterwards, and the caller must go on with the returned one.
void *RemapVIFMO(void *data) {
  Locked<CritSec> lock(g_imageMemoryLock);
  VIMEMSTRUCT h;
  if (!ProbeHeader(data, &h, "RemapVIFMO()") || h.source != VIS_MAPPED) return nullptr;
  UnmapViewOfFile((void *)(uintptr_t)h.blockAddress);
  uint8_t *view = (uint8_t *)MapViewOfFile(ToHandle(h.mappingHandle), FILE_MAP_ALL_ACCESS, 0, 0, 0);
  if (!view) {
    DebugPrintf("RemapVIFMO() failed at point 1");
    // Without a view there is no header left to free the block by, so the handles are closed here.
    // After null from this point the block is gone.
    CloseHandle(ToHandle(h.mappingHandle));
    CloseHandle(ToHandle(h.fileHandle));
    return nullptr;
  }
  // ProbeHeader compares this field with the header's real address, so a stale value would make
  // later calls refuse the block.
  h.blockAddress = (uintptr_t)view;
  memcpy(view, &h, sizeof h);
  return view + VIM_HEADER;
}
