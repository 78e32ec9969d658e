// The bitmap table's slots, reduction factor and indexed rows.
#include "paint/bitmaps/rows.h"
#include <cstdlib>
#include <cstring>

// Keeps a growable array of entry pointers in which a null slot is free, and holds the arithmetic
// for shrinking pictures and expanding indexed rows. Adding stamps the slot number + 1 into the
// entry, and finding checks that stamp, which removal relies on. Removing the last entry frees the
// array, so the next add starts over with its own chunk size.
int32_t BitmapSlotAdd(BitmapSlots *t, BitmapSlotEntry *entry, int32_t perChunk) {
  if (!t || !entry) return 0;
  if (perChunk < 1) perChunk = 1;
  // The chunk size is the one the table began with: a changed setting does
  // not reshape the slots already there.
  if (t->chunks) perChunk = t->perChunk;
  if (t->count + 1 > t->chunks * perChunk) {
    const size_t n = (size_t)(t->chunks + 1) * (size_t)perChunk;
    // Zeroed memory matters here: a null pointer is what marks a slot as free.
    BitmapSlotEntry **grown = (BitmapSlotEntry **)calloc(n, sizeof *grown);
    if (!grown) return 0;
    if (t->slots) memcpy(grown, t->slots, (size_t)t->chunks * (size_t)perChunk * sizeof *grown);
    free(t->slots);
    t->slots = grown;
    t->chunks++;
    t->perChunk = perChunk;
  }
  const int32_t capacity = t->chunks * perChunk;
  for (int32_t i = 0; i < capacity; i++)
    if (!t->slots[i]) {
      t->slots[i] = entry;
      t->count++;
      return entry->id = i + 1;
    }
  return 0;
}

BitmapSlotEntry *BitmapSlotFind(const BitmapSlots *t, int32_t id) {
  if (!t || !t->slots || id <= 0 || id > t->chunks * t->perChunk) return nullptr;
  BitmapSlotEntry *e = t->slots[id - 1];
  return e && e->id == id ? e : nullptr;
}

BitmapSlotEntry *BitmapSlotRemove(BitmapSlots *t, int32_t id) {
  BitmapSlotEntry *e = BitmapSlotFind(t, id);
  if (!e) return nullptr;
  t->slots[id - 1] = nullptr;
  if (--t->count == 0) {
    free(t->slots);
    t->slots = nullptr;
    t->chunks = 0;
  }
  return e;
}

int32_t BitmapReductionFactor(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight,
                              int32_t percent) {
  percent = percent < 1 ? 1 : percent > 100 ? 100 : percent;
  const bool tall = height > width;
  const int64_t side = tall ? height : width, screen = tall ? screenHeight : screenWidth;
  int64_t limit = (screen * percent + 50) / 100;
  if (limit < 1) limit = 1;
  // Sides of equal length count as wide. With 4000 x 3000 on a 1920 x 1080 screen at 50 percent
  // the limit is 960: 4000 / 4 = 1000 is too large, 4000 / 5 = 800 fits, so the factor is 5.
  int32_t n = 1;
  while (side / n > limit) n++;
  return n;
}

void ExpandIndexedRow(uint8_t *row, const uint8_t *table, int32_t entries, int32_t width, int32_t bits) {
  if (!row || width <= 0) return;
  // From the end, so that no index is overwritten before it is read.
  for (int32_t x = width - 1; x >= 0; x--) {
    uint32_t index = row[x];
    if (bits == 1)
      index = row[x / 8] >> (7 - x % 8) & 1u;
    else if (bits == 4)
      index = row[x / 2] >> (x % 2 ? 0 : 4) & 15u;
    // Pixel x starts at byte 4x, never below the byte its index came from, so the indices still to
    // be read stay intact.
    uint8_t *px = row + (size_t)x * 4;
    if (table && index < (uint32_t)entries)
      px[0] = table[index * 4], px[1] = table[index * 4 + 1], px[2] = table[index * 4 + 2];
    else
      px[0] = px[1] = px[2] = 0;
    px[3] = 255;
  }
}
