// Pixel and colour utilities as the program calls them: the portable routines
// of core/util/pixels.h and the random numbers whose state lives per thread (the
// shift register in the ThreadContext) or program-wide (the table).
#pragma once
#include "core/util/pixels.h"

// Steps the calling thread's shift register (after setting it to seed when
// seed is non-zero) and returns the new state reduced by n and sign as
// ReduceRandom says. A thread starts at 0, which stays 0: seed it first.
int LfsrRandom(int n, int sign, uint32_t seed);
// The program-wide table of 8192 states. op >= 1 builds it (from seed, or
// the tick count when seed is 0; the seed used goes into the setting
// RandomNumberSeed): 0, or ZE_NOMEM. op < 0 frees it. op 0 reads the entry at
// *index and advances *index (8192 wraps to 0), or calls rand() when there is
// no table or no index; the value is reduced by n and sign.
int RandomTable(int op, int *index, int n, int sign, uint32_t seed);
// LfsrRandom (n, sign, 0) when useTable is 0, else RandomTable (0, index, n, sign, 0).
int GetRandom(int useTable, int *index, int n, int sign);

// Start-up and shutdown of the table: 1 when built.
int BuildRandomTable(int32_t seed);
void FreeRandomTable();
