#include "paint/brushes/brushfile.h"
#include "codecs/tgacodec.h"
#include <algorithm>
#include <cstring>
#include <new>

namespace {

const char kSignature[] = "ZCB", kVersion[] = "0500";

int32_t Word(const uint8_t *p) {
  return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}
void PutWord(uint8_t *p, int32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (uint8_t)((uint32_t)v >> (8 * i));
}

// Up to n bytes: fewer only at the end of the file.
size_t ReadSome(const CodecIO &io, void *buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    const size_t k = io.read(io.ctx, (uint8_t *)buf + got, n - got);
    if (k == 0) break;
    got += k;
  }
  return got;
}
bool ReadAll(const CodecIO &io, void *buf, size_t n) { return ReadSome(io, buf, n) == n; }

bool WriteAll(const CodecIO &io, const void *buf, size_t n) { return io.write(io.ctx, buf, n) == n; }

// The slot after `from` that a brush goes into: the next one, or when
// appending the next free one; kCustomBrushSlots when none is left.
int NextSlot(const CustomBrushSet &set, int from, bool append) {
  int i = from;
  while (i < kCustomBrushSlots && append && set.slot[i].used()) i++;
  return i;
}

// A record's sizes as a brush's: 4-byte pixels in rows of exactly the width,
// within the size cap.
bool ValidRecord(const int32_t *w) {
  if (w[BW_WIDTH] <= 0 || w[BW_HEIGHT] <= 0 || w[BW_PIXELBYTES] != 4 || w[BW_BITS] != 32) return false;
  if ((int64_t)w[BW_ROWBYTES] != (int64_t)w[BW_WIDTH] * 4) return false;
  return (int64_t)w[BW_ROWBYTES] * w[BW_HEIGHT] <= kBrushBitmapLimit;
}

// The older form: a Targa picture whose squares, top to bottom, are brushes.
int ReadOldForm(const CodecIO &io, CustomBrushSet *next, int slot, bool append) {
  if (io.seek(io.ctx, 0) != 0) return BRU_INVALID;
  TgaHeader h = {};
  if (TgaReadHeader(io, &h, nullptr) != ZE_OK || TgaCheckHeader(h) != ZE_OK) return BRU_INVALID;
  // A width of 0 would divide by zero; a picture lower than wide holds no square.
  if (h.width == 0 || h.height / h.width < 1) return BRU_INVALID;
  // The picture is read whole before its squares are cut: a header claiming
  // more than a brush set could use is no brush file (and no allocation).
  if ((int64_t)h.width * h.height * 4 > kBrushBitmapLimit) return BRU_INVALID;
  if (io.seek(io.ctx, 0) != 0) return BRU_INVALID;
  std::vector<uint8_t> pixels;
  int width = 0, height = 0, bytes = 0;
  // Run-length and colour-mapped pictures come decoded, their colours expanded.
  if (TgaReadImage(io, 4, &pixels, &width, &height, &bytes) != ZE_OK || bytes != 4 || width != h.width)
    return BRU_INVALID;
  const bool alphaOnly = h.pixelDepth == 8;
  const int count = height / width;
  const size_t side = (size_t)width * 4;
  if ((int64_t)side * width > kBrushBitmapLimit) return BRU_INVALID;
  for (int i = 0; i < count && slot < kCustomBrushSlots; i++) {
    CustomBrush &b = next->slot[slot];
    memset(b.words, 0, sizeof b.words);
    b.words[BW_ID] = kFirstCustomBrushId + slot;
    b.words[BW_MODE] = alphaOnly ? BRUSH_ALPHAONLY : BRUSH_IMAGEONLY;
    b.words[BW_WIDTH] = b.words[BW_HEIGHT] = width;
    b.words[BW_BITS] = 32, b.words[BW_ROWBYTES] = (int32_t)side, b.words[BW_PIXELBYTES] = 4;
    b.words[BW_PLANE] = BRUSH_PLANE_RGB;
    b.words[BW_STROKEW] = b.words[BW_STROKEH] = width;
    try {
      b.bitmap.assign(side * width, 0);
    } catch (const std::bad_alloc &) {
      return ZE_NOMEM;
    }
    for (int j = 0; j < width; j++) {
      // The picture's rows count from the bottom; the brush's from its top.
      const uint8_t *from = pixels.data() + (size_t)(height - 1 - (i * width + j)) * side;
      uint8_t *to = b.bitmap.data() + (size_t)j * side;
      memcpy(to, from, side);
      if (alphaOnly)
        for (int x = 0; x < width; x++) to[4 * x + 3] = std::max({to[4 * x], to[4 * x + 1], to[4 * x + 2]});
    }
    slot = NextSlot(*next, slot + 1, append);
  }
  return ZE_OK;
}

}  // namespace

void ClearBrushSet(CustomBrushSet *set) {
  for (CustomBrush &b : set->slot) {
    memset(b.words, 0, sizeof b.words);
    std::vector<uint8_t>().swap(b.bitmap);
  }
}

int ReadBrushFile(const CodecIO &io, CustomBrushSet *set, bool append) {
  // Read into a copy: a file found wrong leaves the set as it was.
  CustomBrushSet *next = new (std::nothrow) CustomBrushSet();
  if (!next) return ZE_NOMEM;
  int rc = ZE_OK;
  try {
    *next = *set;
  } catch (const std::bad_alloc &) {
    delete next;
    return ZE_NOMEM;
  }
  if (!append) ClearBrushSet(next);
  int slot = NextSlot(*next, 0, append);
  uint8_t head[12];
  if (slot >= kCustomBrushSlots) {
    rc = BRU_NOSLOTS;
  } else if (!ReadAll(io, head, 3) || memcmp(head, kSignature, 3) != 0) {
    rc = ReadOldForm(io, next, slot, append);
  } else if (!ReadAll(io, head + 3, 9)) {
    rc = ZE_EOF;
  } else if (memcmp(head + 4, kVersion, 4) != 0 || Word(head + 8) < 0) {  // the byte at 3 is not looked at
    rc = BRU_INVALID;
  } else {
    const int32_t count = Word(head + 8);
    const int64_t size = io.size ? io.size(io.ctx) : -1;
    int64_t at = sizeof head;
    for (int32_t i = 0; i < count && slot < kCustomBrushSlots; i++) {
      uint8_t record[kBrushRecordBytes];
      const size_t got = ReadSome(io, record, sizeof record);
      if (got == 0) break;  // the file ends between records
      if (got < sizeof record) {
        rc = ZE_EOF;
        break;
      }
      CustomBrush &b = next->slot[slot];
      int32_t words[kBrushWords];
      for (int k = 0; k < kBrushWords; k++) words[k] = Word(record + 4 * k);
      if (!ValidRecord(words)) {
        rc = BRU_INVALID;
        break;
      }
      words[BW_BITMAP] = 0;
      const int64_t bytes = (int64_t)words[BW_ROWBYTES] * words[BW_HEIGHT];
      at += sizeof record;
      // A bitmap the file is too short to hold is not allocated first.
      if (size >= 0 && bytes > size - at) {
        rc = ZE_EOF;
        break;
      }
      try {
        std::vector<uint8_t> bitmap((size_t)bytes);
        if (!ReadAll(io, bitmap.data(), bitmap.size())) {
          rc = ZE_EOF;
          break;
        }
        memcpy(b.words, words, sizeof words);
        b.bitmap.swap(bitmap);
      } catch (const std::bad_alloc &) {
        rc = ZE_NOMEM;
        break;
      }
      at += bytes;
      slot = NextSlot(*next, slot + 1, append);
    }
  }
  // Only a file read whole changes the set.
  if (rc == ZE_OK) std::swap(*set, *next);
  delete next;
  return rc;
}

int WriteBrushFile(const CodecIO &io, const CustomBrushSet &set) {
  uint8_t head[12];
  memcpy(head, kSignature, 3);
  head[3] = 'I';
  memcpy(head + 4, kVersion, 4);
  PutWord(head + 8, kCustomBrushSlots);
  if (!WriteAll(io, head, sizeof head)) return ZE_SYSTEM;
  int32_t written = 0;
  for (const CustomBrush &b : set.slot) {
    if (!b.used()) continue;
    uint8_t record[kBrushRecordBytes];
    for (int k = 0; k < kBrushWords; k++) PutWord(record + 4 * k, k == BW_BITMAP ? 0 : b.words[k]);
    if (!WriteAll(io, record, sizeof record) || !WriteAll(io, b.bitmap.data(), b.bitmap.size())) return ZE_SYSTEM;
    written++;
  }
  PutWord(head + 8, written);
  if (io.seek(io.ctx, 8) != 0 || !WriteAll(io, head + 8, 4)) return ZE_SYSTEM;
  return ZE_OK;
}
