// The portable core of the bitmap table that bitmap objects, proxies and
// memory bitmaps are kept in: numbered slots that grow a chunk at a time,
// the reduction factor that fits an imported bitmap to the screen, and
// indexed rows turned into 4-byte pixels. Portable.
#pragma once
#include <cstdint>

// Slots of entries; an entry's id is its slot + 1, and the entry keeps it
// (its first field) so that a stale id is told from a live one.
struct BitmapSlotEntry {
  int32_t id;
};
struct BitmapSlots {
  BitmapSlotEntry **slots = nullptr;
  int32_t chunks = 0;    // capacity = chunks x perChunk
  int32_t perChunk = 0;  // the slots a chunk adds
  int32_t count = 0;     // entries held
};
// Puts entry into the lowest free slot, growing the table by perChunk slots
// (at least 1) when full: its id, or 0 when the table could not grow.
int32_t BitmapSlotAdd(BitmapSlots *table, BitmapSlotEntry *entry, int32_t perChunk);
// The entry of a live id, else null (0, negative, past the table, stale).
BitmapSlotEntry *BitmapSlotFind(const BitmapSlots *table, int32_t id);
// Takes a live id's entry out (the caller frees it); the table goes with
// its last entry. Null, changing nothing, for any other id.
BitmapSlotEntry *BitmapSlotRemove(BitmapSlots *table, int32_t id);

// The smallest whole factor that brings the larger side of width x height
// within percent of the screen's matching side ((side x percent + 50) /
// 100). The percentage is taken as 1..100 and the limit as at least one
// pixel, so that the search always ends.
int32_t BitmapReductionFactor(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight,
                              int32_t percent);

// Expands width pixels of bits (1, 4 or 8) per pixel, the most significant
// first, in place into 4-byte pixels (blue, green, red, 255) through table
// (entries colours of blue, green, red, reserved); indices past the table
// are black. row holds width x 4 bytes.
void ExpandIndexedRow(uint8_t *row, const uint8_t *table, int32_t entries, int32_t width, int32_t bits);
