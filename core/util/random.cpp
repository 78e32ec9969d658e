// The program's random numbers: a shift register per thread, kept in the
// ThreadContext, and one table of 8192 states built under the options lock
// and read without it (each caller keeps its own index). A new seed builds a
// new table and swaps it in whole, so a reader sees the old sequence or the
// new one, never a table half refilled; the tables it replaced stay readable
// until the program frees the table at its end.
#include "core/util/pixel.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include <atomic>
#include <cstdlib>
#include <vector>

namespace {
std::atomic<uint16_t *> s_table;
std::vector<uint16_t *> s_retired;
}  // namespace

int LfsrRandom(int n, int sign, uint32_t seed) {
  ThreadContext &tc = TC();
  if (seed) tc.randomState = (uint16_t)seed;
  uint16_t state = LfsrStep((uint16_t)tc.randomState);
  tc.randomState = state;
  return ReduceRandom(state, n, sign);
}

int RandomTable(int op, int *index, int n, int sign, uint32_t seed) {
  if (op > 0) {
    Locked<CritSec> lock(g_optionsLock);
    uint16_t *fresh = (uint16_t *)malloc(kRandomTableSize * sizeof(uint16_t));
    if (!fresh) return ZE_NOMEM;
    try {
      s_retired.reserve(s_retired.size() + 1);
    } catch (const std::bad_alloc &) {
      free(fresh);
      return ZE_NOMEM;
    }
    if (!seed) seed = GetTickCount();
    FillRandomTable(fresh, seed);
    if (uint16_t *old = s_table.exchange(fresh, std::memory_order_acq_rel)) s_retired.push_back(old);
    g_RandomNumberSeed = (int32_t)seed;
    return ZE_OK;
  }
  if (op < 0) {
    Locked<CritSec> lock(g_optionsLock);
    free(s_table.exchange(nullptr, std::memory_order_acq_rel));
    for (uint16_t *old : s_retired) free(old);
    s_retired.clear();
    return ZE_OK;
  }
  uint16_t value;
  const uint16_t *table = s_table.load(std::memory_order_acquire);
  if (table && index) {
    if (*index < 0 || *index >= kRandomTableSize) *index = 0;
    value = table[(*index)++];
  } else {
    value = (uint16_t)rand();
  }
  return ReduceRandom(value, n, sign);
}

int GetRandom(int useTable, int *index, int n, int sign) {
  return useTable ? RandomTable(0, index, n, sign, 0) : LfsrRandom(n, sign, 0);
}

int BuildRandomTable(int32_t seed) { return RandomTable(1, nullptr, 0, 0, (uint32_t)seed) == ZE_OK; }
void FreeRandomTable() { RandomTable(-1, nullptr, 0, 0, 0); }
