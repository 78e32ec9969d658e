// The program's random numbers: a shift register per thread, kept in the
// ThreadContext, and one table of 8192 states built at start-up under the
// options lock and read without it (each caller keeps its own index).
#include "core/util/pixel.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include <cstdlib>

namespace {
uint16_t *s_table;
}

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
    if (!s_table) s_table = (uint16_t *)malloc(kRandomTableSize * sizeof(uint16_t));
    if (!s_table) return ZE_NOMEM;
    if (!seed) seed = GetTickCount();
    FillRandomTable(s_table, seed);
    g_RandomNumberSeed = (int32_t)seed;
    return ZE_OK;
  }
  if (op < 0) {
    Locked<CritSec> lock(g_optionsLock);
    free(s_table);
    s_table = nullptr;
    return ZE_OK;
  }
  uint16_t value;
  if (s_table && index) {
    if (*index < 0 || *index >= kRandomTableSize) *index = 0;
    value = s_table[(*index)++];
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
