// Virtual image memory blocks: the image memory budget fixed at start-up, and
// the large blocks (row-store bands, masks, proxies) handed out from the
// run-time heap, global memory or a mapped temporary file, each behind a
// 292-byte header that says where it came from. Also the program's malloc wrappers.
#pragma once
#include "core/runtime/runtime.h"
#include <cstddef>

enum : uint32_t { VIM_HEADER = 292 };

// AllocVIMemory flags. Band blocks use 32, blocks that may be mapped 40, zeroed 48.
enum : unsigned {
  VIM_HEAP = 0x01,       // from the run-time heap (MemAlloc)
  VIM_GLOBAL = 0x02,     // from global memory (fixed)
  VIM_MAPFIRST = 0x04,   // fall back to a mapping; alone: map at once
  VIM_MAPLATER = 0x08,   // fall back to a mapping when the first source fails
  VIM_ZERO = 0x10,       // zero the data
  VIM_GLOBALALT = 0x20,  // taken as VIM_GLOBAL
};
// Where a block came from (the header's source field).
enum : uint32_t { VIS_HEAP = 32, VIS_GLOBAL = 64, VIS_MAPPED = 128 };

// The header in front of every block: data = header + 292. Handles are kept
// in 32 bits (Windows handles fit there in both builds); the block address is
// pointer-sized, so the 64-bit layout moves it behind a zero word.
#pragma pack(push, 4)
struct VIMEMSTRUCT {
  uint32_t headerSize;  // always 292
  uint32_t source;      // VIS_*
  uint32_t dataSize;    // what the caller asked for
#if UINTPTR_MAX == 0xFFFFFFFFu
  uint32_t blockAddress;  // the header's own address (a mapping's view base)
#else
  uint32_t reserved;
  uint64_t blockAddress;
#endif
  char tempName[260];  // a mapped block's temporary file
  uint32_t fileHandle, mappingHandle;
#if UINTPTR_MAX == 0xFFFFFFFFu
  uint8_t zero[8];
#endif
};
#pragma pack(pop)
static_assert(sizeof(VIMEMSTRUCT) == VIM_HEADER, "the block header is 292 bytes");
static_assert(offsetof(VIMEMSTRUCT, dataSize) == 8, "header layout");
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(VIMEMSTRUCT, blockAddress) == 12 && offsetof(VIMEMSTRUCT, tempName) == 16 &&
                  offsetof(VIMEMSTRUCT, fileHandle) == 276,
              "32-bit header layout");
#else
static_assert(offsetof(VIMEMSTRUCT, blockAddress) == 16 && offsetof(VIMEMSTRUCT, tempName) == 24 &&
                  offsetof(VIMEMSTRUCT, fileHandle) == 284,
              "64-bit header layout");
#endif

// Start-up: measures memory, fixes the budget, sizes the working set and sets
// the process priority. Returns the budget in bytes, 0 when not one block fits.
int64_t AllocVIHeap();
// Bytes of physical memory to plan with (total or available, as set).
int64_t GetVIMemory();
// Image memory still to be handed out from the heap and global memory.
int64_t GetVIMemoryBudget();
// The largest budget the process's address space can carry: half of it, so
// that the rest of the program keeps room and allocations fail into purging.
int64_t CapImageBudget(int64_t budget, uint64_t addressSpace, int64_t unit);

// A block of size bytes (see the flags); the data address, also stored in
// *out when given (*out is 0 on failure). Takes the image-memory lock.
void *AllocVIMemory(size_t size, void **out, unsigned flags);
// Frees a block; 1 when freed, 0 for null or anything that is not a block.
int FreeVIMemory(void *data);
// Mapped blocks only (0 for others).
HANDLE GetVIFMOFileHandle(void *data);
int FlushVIFMO(void *data);
void *RemapVIFMO(void *data);
// The block's header when data is a live block of ours, else false.
bool ReadVIHeader(const void *data, VIMEMSTRUCT *header);

// The program's ordinary allocations.
void *MemAlloc(size_t size);
void *MemCalloc(size_t count, size_t size);
void MemFree(void *block);
// A new block holding a copy of the given one (of its recorded size); 0 for
// null, an empty block or no memory.
void *MemReAlloc(void *block);

// Tests and benchmarks set the budget directly (under the lock).
void SetVIMemoryBudget(int64_t budget);
