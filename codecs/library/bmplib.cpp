// BMP of the image-format library: 8-bit palette (or grey) bitmaps
// run-length coded (RLE8, format code 12) or plain (code 1), and plain 24-bit
// ones. Write only: the program's own driver reads bitmaps. The information
// header and colour table come from codecs/bmpcodec. Portable: no windows.h.
#include "codecs/bmpcodec.h"
#include "codecs/library/libcodec.h"
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr uint32_t kRle8 = 1;

// One row of indexes as RLE8: runs of two or more as (count, value), other
// stretches of three or more as absolute (0, n, bytes, padding to a word),
// single bytes as runs of one; then the end of line.
void PutRleRow(std::vector<uint8_t> &o, const uint8_t *p, size_t n) {
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 255 && p[i + run] == p[i]) run++;
    if (run >= 2) {
      o.push_back((uint8_t)run), o.push_back(p[i]);
      i += run;
      continue;
    }
    // A literal stretch: up to where the next run of three begins.
    size_t lit = 1;
    while (i + lit < n && lit < 255 &&
           !(i + lit + 2 < n && p[i + lit] == p[i + lit + 1] && p[i + lit] == p[i + lit + 2]))
      lit++;
    if (lit < 3) {
      for (size_t k = 0; k < lit; k++) o.push_back(1), o.push_back(p[i + k]);
    } else {
      o.push_back(0), o.push_back((uint8_t)lit);
      o.insert(o.end(), p + i, p + i + lit);
      if (lit & 1) o.push_back(0);
    }
    i += lit;
  }
  o.push_back(0), o.push_back(0);
}

void Le32(uint8_t *p, uint32_t v) {
  p[0] = (uint8_t)v, p[1] = (uint8_t)(v >> 8), p[2] = (uint8_t)(v >> 16), p[3] = (uint8_t)(v >> 24);
}

int BmpLibWrite(const CodecIO &io, const LibImageInfo *info, LibImageSource *src, const LibWriteOptions *opt) {
  if (!DimensionsOk(info->width, info->height)) return ZE_UNSUPPORTED;
  const bool colour = info->form == LPF_RGB;
  if (!colour && info->form != LPF_INDEX && info->form != LPF_GREY) return ZE_UNSUPPORTED;
  const bool rle = opt && opt->compression;
  if (rle && colour) return ZE_UNSUPPORTED;  // RLE8 holds 8-bit bitmaps only
  BmpInfo bi = {};
  bi.width = info->width, bi.height = info->height;
  bi.bits = colour ? 24 : 8;
  bi.colors = colour ? 0 : 256;
  bi.resolution[0] = info->xDpi, bi.resolution[1] = info->yDpi;
  for (int i = 0; !colour && i < 256; i++) {
    uint8_t *e = bi.palette + i * 4;
    if (info->form == LPF_GREY)
      e[0] = e[1] = e[2] = (uint8_t)i;
    else if (i < info->paletteSize)
      e[0] = info->palette[i][2], e[1] = info->palette[i][1], e[2] = info->palette[i][0];
  }
  std::vector<uint8_t> block;
  BmpMakeDibHeader(bi, &block);
  if (block.size() < 40) return ZE_UNSUPPORTED;
  // The pixels, bottom row first: run-length coded, or plain rows padded to 4 bytes.
  const size_t rowBytes = ((size_t)info->width * (colour ? 3 : 1) + 3) & ~(size_t)3;
  std::vector<uint8_t> pixels, row;
  try {
    row.assign(rowBytes, 0);
    pixels.reserve(rle ? (size_t)info->height * 4 : rowBytes * (size_t)info->height);
    for (int32_t y = info->height - 1; y >= 0; y--) {
      const uint8_t *p = src->row(src->ctx, y);
      if (!p) return ZE_CANCELLED;
      if (rle) {
        PutRleRow(pixels, p, (size_t)info->width);
        continue;
      }
      if (colour)
        for (int32_t x = 0; x < info->width; x++)
          row[x * 3] = p[x * 3 + 2], row[x * 3 + 1] = p[x * 3 + 1], row[x * 3 + 2] = p[x * 3];
      else
        memcpy(row.data(), p, (size_t)info->width);
      pixels.insert(pixels.end(), row.begin(), row.end());
    }
    if (rle) pixels.push_back(0), pixels.push_back(1);
  } catch (const std::bad_alloc &) {
    return ZE_NOMEM;
  }
  if (rle) Le32(&block[16], kRle8);
  Le32(&block[20], (uint32_t)pixels.size());
  uint8_t head[14] = {'B', 'M'};
  Le32(head + 2, (uint32_t)(14 + block.size() + pixels.size()));
  Le32(head + 10, (uint32_t)(14 + block.size()));
  CodecWriter out;
  out.init(io);
  out.write(head, 14);
  out.write(block.data(), block.size());
  out.write(pixels.data(), pixels.size());
  return out.flush() && !out.failed ? ZE_OK : ZE_SYSTEM;
}

}  // namespace

extern const LibCodec kLibBmp = {
    1, "BMP", nullptr, nullptr, nullptr, BmpLibWrite, (1u << LPF_INDEX) | (1u << LPF_GREY) | (1u << LPF_RGB)};
