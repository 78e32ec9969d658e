// Custom brush sets and their files: the 100 slots of small pictures the
// brushes stamp with, read from and written to ".BRU" files (and read from
// the older form, a Targa picture of square brushes stacked top to bottom).
// Portable: the commands read and write through it, the tests and the fuzz
// target call it on memory.
#pragma once
#include "codecs/codec.h"
#include "core/runtime/results.h"
#include <cstdint>
#include <vector>

enum { kCustomBrushSlots = 100, kBrushRecordBytes = 64, kFirstCustomBrushId = 2721 };
// How a brush paints (word 1): its pixels where its alpha lets them, its
// pixels everywhere, the colour through its alpha, the colour through the
// largest of its colour bytes. And its pixels' model (word 11).
enum {
  BRUSH_IMAGEALPHA = 2831,
  BRUSH_IMAGEONLY = 2832,
  BRUSH_ALPHAONLY = 2833,
  BRUSH_IMAGEASALPHA = 2834,
  BRUSH_PLANE_RGB = 31001,
  BRUSH_PLANE_CMYK = 31003
};
// The words of a brush record, as the file holds them.
enum {
  BW_ID = 0,
  BW_MODE = 1,  // 2831 image and alpha, 2832 image only, 2833 alpha only, 2834 image as alpha
  BW_WIDTH = 6,
  BW_HEIGHT = 7,
  BW_BITS = 8,  // 32
  BW_ROWBYTES = 9,
  BW_PIXELBYTES = 10,  // 4
  BW_PLANE = 11,       // 31001 RGB, 31003 CMYK
  BW_BITMAP = 12,      // 0 in the file
  BW_STROKEW = 13,
  BW_STROKEH = 14,
  kBrushWords = 16
};

struct CustomBrush {
  int32_t words[kBrushWords];
  std::vector<uint8_t> bitmap;  // height x row bytes, top row first; empty: the slot is free
  bool used() const { return !bitmap.empty(); }
};
struct CustomBrushSet {
  CustomBrush slot[kCustomBrushSlots];
};

// The largest brush bitmap a file may hold (bytes).
constexpr int64_t kBrushBitmapLimit = (int64_t)64 << 20;

// Results beyond ZE_OK: the file is neither form, or a record's sizes are not
// a brush's ("Invalid Custom Brush File"); appending to a full set.
enum { BRU_INVALID = -5, BRU_NOSLOTS = -30 };

// Reads a brush file into set, replacing it or filling its empty slots
// (append). ZE_OK; otherwise the set is unchanged: BRU_INVALID (neither form,
// a negative count, a record whose sizes are not a brush's), BRU_NOSLOTS,
// ZE_EOF (the header, a record or a bitmap cut short: a bitmap longer than
// what is left of the file is refused before it is allocated), ZE_NOMEM. A
// file that ends between records ends the set quietly: files that say 100
// and hold fewer rely on it.
int ReadBrushFile(const CodecIO &io, CustomBrushSet *set, bool append);
// Writes the slots in use, in slot order, with their count: ZE_OK or
// ZE_SYSTEM (a write failed).
int WriteBrushFile(const CodecIO &io, const CustomBrushSet &set);
// Empties every slot.
void ClearBrushSet(CustomBrushSet *set);
