// JPEG writer of the image-format library: baseline JFIF, grey or YCbCr at
// 4:2:0, the standard quantisers scaled by quality, and Huffman tables made
// for the picture when its coefficients fit a modest store (else the
// standard ones, in one streaming pass).
#include "codecs/library/jpegcodec.h"
#include "codecs/library/jpegint.h"
#include <cstring>
#include <new>
#include <vector>

namespace {

// Pictures whose quantised coefficients fit this get tables of their own.
constexpr uint64_t kOptimiseBytes = (uint64_t)16 << 20;  // about 5.5 megapixels of colour

struct HuffCode {
  uint16_t code[256];
  uint8_t len[256];
};

// Counts by length (1..16) and symbols into codes.
void MakeCodes(const uint8_t counts[16], const uint8_t *symbols, HuffCode *h) {
  memset(h->len, 0, sizeof h->len);
  int k = 0;
  uint32_t code = 0;
  for (int len = 1; len <= 16; len++) {
    for (int i = 0; i < counts[len - 1]; i++, k++, code++) {
      h->code[symbols[k]] = (uint16_t)code;
      h->len[symbols[k]] = (uint8_t)len;
    }
    code <<= 1;
  }
}

// A table of code lengths at most 16 for the symbol frequencies (the
// procedure of the format's annex K.2): counts by length and the symbols.
struct TableSpec {
  uint8_t counts[16];
  uint8_t symbols[256];
  int nsymbols;
};
void OptimalTable(const uint32_t freqIn[256], TableSpec *t) {
  int64_t freq[257];
  int codesize[257], others[257];
  for (int i = 0; i < 256; i++) freq[i] = freqIn[i];
  freq[256] = 1;  // reserves the all-ones code
  for (int i = 0; i < 257; i++) codesize[i] = 0, others[i] = -1;
  for (;;) {
    int c1 = -1, c2 = -1;
    for (int i = 0; i < 257; i++)
      if (freq[i] && (c1 < 0 || freq[i] <= freq[c1])) c1 = i;
    for (int i = 0; i < 257; i++)
      if (freq[i] && i != c1 && (c2 < 0 || freq[i] <= freq[c2])) c2 = i;
    if (c2 < 0) break;
    freq[c1] += freq[c2];
    freq[c2] = 0;
    codesize[c1]++;
    while (others[c1] >= 0) c1 = others[c1], codesize[c1]++;
    others[c1] = c2;
    codesize[c2]++;
    while (others[c2] >= 0) c2 = others[c2], codesize[c2]++;
  }
  int bits[33] = {};
  for (int i = 0; i < 257; i++)
    if (codesize[i]) bits[codesize[i] > 32 ? 32 : codesize[i]]++;
  for (int i = 32; i > 16; i--)
    while (bits[i] > 0) {
      int j = i - 2;
      while (bits[j] == 0) j--;
      bits[i] -= 2;
      bits[i - 1]++;
      bits[j + 1] += 2;
      bits[j]--;
    }
  int i = 16;
  while (bits[i] == 0) i--;
  bits[i]--;  // the reserved symbol
  for (int l = 1; l <= 16; l++) t->counts[l - 1] = (uint8_t)bits[l];
  t->nsymbols = 0;
  for (int len = 1; len <= 32; len++)
    for (int s = 0; s < 256; s++)
      if (codesize[s] == len) t->symbols[t->nsymbols++] = (uint8_t)s;
}

// Entropy-coded bytes with their stuffed zeros, gathered and handed on in chunks.
struct BitSink {
  CodecWriter *w;
  uint64_t acc = 0;  // bits, right-aligned
  int n = 0;
  std::vector<uint8_t> chunk;
  size_t used = 0;

  void byte(uint8_t b) {
    if (used + 2 > chunk.size()) flushChunk();
    chunk[used++] = b;
    if (b == 0xFF) chunk[used++] = 0;
  }
  void flushChunk() {
    w->write(chunk.data(), used);
    used = 0;
  }
  // len up to 27 (a code and its value bits); bits below 2^len
  inline void put(uint32_t bits, int len) {
    acc = (acc << len) | bits;
    n += len;
    if (n >= 32) {
      n -= 32;
      uint32_t v = (uint32_t)(acc >> n);
      uint32_t nv = ~v;
      if ((((nv - 0x01010101u) & ~nv & 0x80808080u)) == 0 && used + 4 <= chunk.size()) {
        // no 0xFF byte among the four
        chunk[used] = (uint8_t)(v >> 24), chunk[used + 1] = (uint8_t)(v >> 16);
        chunk[used + 2] = (uint8_t)(v >> 8), chunk[used + 3] = (uint8_t)v;
        used += 4;
      } else {
        byte((uint8_t)(v >> 24)), byte((uint8_t)(v >> 16)), byte((uint8_t)(v >> 8)), byte((uint8_t)v);
      }
    }
  }
  // Pads the last byte with ones.
  void finish() {
    while (n >= 8) n -= 8, byte((uint8_t)(acc >> n));
    if (n) byte((uint8_t)((acc << (8 - n)) | ((1u << (8 - n)) - 1)));
    n = 0;
    flushChunk();
  }
};

inline int BitLength(int v) { return v ? 32 - __builtin_clz((unsigned)v) : 0; }

// The symbols of one quantised block (natural order; bit k of `nonzero` set
// for each non-zero coefficient k in zig-zag order) in coding order, stepping
// from one non-zero coefficient to the next: dc(size, difference), then
// ac(symbol, size, value) for each run and value, the runs of 16 zeros and the
// end of the block with size 0.
template <typename Dc, typename Ac>
inline void WalkBlock(const int16_t *z, uint64_t nonzero, int *pred, Dc dc, Ac ac) {
  int diff = z[0] - *pred;
  *pred = z[0];
  dc(BitLength(diff < 0 ? -diff : diff), diff);
  uint64_t mask = nonzero & ~(uint64_t)1;
  int last = 0;
  while (mask) {
    int k = __builtin_ctzll(mask);
    mask &= mask - 1;
    int r = k - last - 1;
    last = k;
    while (r > 15) ac(0xF0, 0, 0), r -= 16;
    int v = z[kJpegNatural[k]];
    int nb = BitLength(v < 0 ? -v : v);
    ac(r << 4 | nb, nb, v);
  }
  if (last != 63) ac(0, 0, 0);
}

// A symbol's code and its value's low bits (ones' complement when negative).
inline void PutCoded(BitSink &b, const HuffCode &h, int sym, int nb, int v) {
  b.put((uint32_t)h.code[sym] << nb | ((uint32_t)(v < 0 ? v - 1 : v) & ((1u << nb) - 1)), h.len[sym] + nb);
}

inline void EncodeBlock(BitSink &b, const int16_t *z, uint64_t nonzero, int *pred, const HuffCode &dc,
                        const HuffCode &ac) {
  WalkBlock(
      z, nonzero, pred, [&](int nb, int diff) { PutCoded(b, dc, nb, nb, diff); },
      [&](int sym, int nb, int v) { PutCoded(b, ac, sym, nb, v); });
}

// The symbols EncodeBlock codes for the block, counted for tables of its own.
inline void CountBlock(const int16_t *z, uint64_t nonzero, int *pred, uint32_t *dc, uint32_t *ac) {
  WalkBlock(
      z, nonzero, pred, [&](int nb, int) { dc[nb]++; }, [&](int sym, int, int) { ac[sym]++; });
}

struct Encoder {
  CodecWriter w;
  int width = 0, height = 0, ncomp = 0;
  int mcuSize = 8, mcusX = 0, mcusY = 0;
  uint8_t qtab[2][64];  // natural order
  JpegQuant quant[2];
  // the MCU row's samples, mcusX * mcuSize a line: Y (mcuSize lines), Cb and
  // Cr (16 lines at full size, then the 8 averaged ones)
  std::vector<uint8_t> plane[3];
  const JpegKernels *kernels = nullptr;
};

void QuantTables(Encoder &e, int quality) {
  int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
  for (int t = 0; t < 2; t++)
    for (int i = 0; i < 64; i++) {
      int v = (kJpegStdQuant[t][i] * scale + 50) / 100;
      v = v < 1 ? 1 : v > 255 ? 255 : v;
      e.qtab[t][i] = (uint8_t)v;
    }
  for (int t = 0; t < 2; t++) JpegMakeQuant(e.qtab[t], &e.quant[t]);
}

// Bit k of ZigZagBits()[j][b]: coefficient k in zig-zag order is at one of
// the natural positions 8j..8j+7 whose bits are set in b. Turns a mask in
// natural order into one in zig-zag order, a byte at a time.
struct ZigZagTables {
  uint64_t bits[8][256];
  ZigZagTables() {
    int zig[64];
    for (int k = 0; k < 64; k++) zig[kJpegNatural[k]] = k;
    for (int j = 0; j < 8; j++)
      for (int b = 0; b < 256; b++) {
        uint64_t m = 0;
        for (int i = 0; i < 8; i++)
          if (b >> i & 1) m |= (uint64_t)1 << zig[8 * j + i];
        bits[j][b] = m;
      }
  }
};
const ZigZagTables &ZigZag() {
  static const ZigZagTables t;
  return t;
}

// A block of a plane (8x8 at p) through the forward DCT and the quantiser
// (natural order), and the mask of its non-zero coefficients in zig-zag order.
inline void QuantBlock(const Encoder &e, const uint8_t *p, int stride, const JpegQuant *q, int16_t *z,
                       uint64_t *nonzero) {
  const uint64_t natural = e.kernels->fdctQuant(p, stride, q, z);
  const ZigZagTables &t = ZigZag();
  uint64_t m = 0;
  for (int j = 0; j < 8; j++) m |= t.bits[j][(natural >> (8 * j)) & 0xFF];
  *nonzero = m;
}

// The source rows of MCU row my into the planes: colour converted, the
// right edge and the bottom repeated, chroma averaged over 2x2.
int LoadRows(Encoder &e, LibImageSource *src, int my) {
  int lines = e.mcuSize, padW = e.mcusX * e.mcuSize;
  for (int l = 0; l < lines; l++) {
    int y = my * lines + l;
    if (y >= e.height) y = e.height - 1;
    const uint8_t *row = src->row(src->ctx, y);
    if (!row) {
      CodecSetError("the JPEG writer's rows stopped");
      return ZE_CANCELLED;
    }
    uint8_t *Y = e.plane[0].data() + (size_t)l * padW;
    if (e.ncomp == 1) {
      memcpy(Y, row, (size_t)e.width);
    } else {
      // Cb and Cr at full size first, in the planes' lower halves
      uint8_t *cb = e.plane[1].data() + (size_t)l * padW, *cr = e.plane[2].data() + (size_t)l * padW;
      e.kernels->rgbToYcc(row, Y, cb, cr, e.width);
      for (int x = e.width; x < padW; x++) cb[x] = cb[e.width - 1], cr[x] = cr[e.width - 1];
    }
    for (int x = e.width; x < padW; x++) Y[x] = Y[e.width - 1];
  }
  if (e.ncomp == 3) {
    int cw = padW / 2;
    for (int c = 1; c <= 2; c++) {
      uint8_t *p = e.plane[c].data();
      for (int l = 0; l < 8; l++) {
        const uint8_t *a = p + (size_t)(2 * l) * padW, *b = a + padW;
        uint8_t *o = e.plane[c].data() + (size_t)(16 + l) * padW;
        e.kernels->average2x2(a, b, cw, o);
      }
    }
  }
  return ZE_OK;
}

// The blocks of the MCU row into quantised zig-zag blocks and their masks of
// non-zero coefficients, in the order the scan codes them; returns the count.
size_t QuantMcuRow(Encoder &e, int16_t *out, uint64_t *nonzero) {
  int padW = e.mcusX * e.mcuSize;
  size_t n = 0;
  for (int mx = 0; mx < e.mcusX; mx++) {
    if (e.ncomp == 1) {
      QuantBlock(e, e.plane[0].data() + mx * 8, padW, &e.quant[0], out + 64 * n, nonzero + n);
      n++;
      continue;
    }
    for (int by = 0; by < 2; by++)
      for (int bx = 0; bx < 2; bx++)
        QuantBlock(e, e.plane[0].data() + (size_t)(by * 8) * padW + mx * 16 + bx * 8, padW, &e.quant[0], out + 64 * n,
                   nonzero + n),
            n++;
    for (int c = 1; c <= 2; c++)
      QuantBlock(e, e.plane[c].data() + (size_t)16 * padW + mx * 8, padW, &e.quant[1], out + 64 * n, nonzero + n), n++;
  }
  return n;
}

void Marker(CodecWriter &w, int m, int len) {
  w.u8(0xFF), w.u8((uint8_t)m);
  if (len >= 0) w.be16((uint16_t)(len + 2));
}

void WriteHeaders(Encoder &e, const LibImageInfo *info, const TableSpec dcT[2], const TableSpec acT[2]) {
  CodecWriter &w = e.w;
  Marker(w, M_SOI, -1);
  Marker(w, M_APP0, 14);
  w.write("JFIF\0\1\1", 7);
  bool dpi = info->xDpi > 0 && info->yDpi > 0 && info->xDpi < 65536 && info->yDpi < 65536;
  w.u8(dpi ? 1 : 0);
  w.be16((uint16_t)(dpi ? info->xDpi : 1));
  w.be16((uint16_t)(dpi ? info->yDpi : 1));
  w.u8(0), w.u8(0);
  int tables = e.ncomp == 1 ? 1 : 2;
  Marker(w, M_DQT, 65 * tables);
  for (int t = 0; t < tables; t++) {
    w.u8((uint8_t)t);
    for (int k = 0; k < 64; k++) w.u8(e.qtab[t][kJpegNatural[k]]);
  }
  Marker(w, M_SOF0, 6 + 3 * e.ncomp);
  w.u8(8), w.be16((uint16_t)e.height), w.be16((uint16_t)e.width), w.u8((uint8_t)e.ncomp);
  for (int c = 0; c < e.ncomp; c++) {
    w.u8((uint8_t)(c + 1));
    w.u8(c == 0 && e.ncomp == 3 ? 0x22 : 0x11);
    w.u8(c ? 1 : 0);
  }
  int len = 0;
  for (int t = 0; t < tables; t++) len += 17 + dcT[t].nsymbols + 17 + acT[t].nsymbols;
  Marker(w, M_DHT, len);
  for (int t = 0; t < tables; t++)
    for (int cls = 0; cls < 2; cls++) {
      const TableSpec &s = cls ? acT[t] : dcT[t];
      w.u8((uint8_t)(cls << 4 | t));
      w.write(s.counts, 16);
      w.write(s.symbols, (size_t)s.nsymbols);
    }
  Marker(w, M_SOS, 4 + 2 * e.ncomp);
  w.u8((uint8_t)e.ncomp);
  for (int c = 0; c < e.ncomp; c++) w.u8((uint8_t)(c + 1)), w.u8(c ? 0x11 : 0x00);
  w.u8(0), w.u8(63), w.u8(0);
}

void StdSpec(const JpegStdHuffman &h, TableSpec *t) {
  memcpy(t->counts, h.counts, 16);
  memcpy(t->symbols, h.symbols, (size_t)h.nsymbols);
  t->nsymbols = h.nsymbols;
}

int Write(Encoder &e, const LibImageInfo *info, LibImageSource *src, const LibWriteOptions *opt) {
  if (info->form != LPF_GREY && info->form != LPF_RGB) {
    CodecSetError("JPEG files hold grey or colour pictures only");
    return ZE_UNSUPPORTED;
  }
  if (!DimensionsOk(info->width, info->height) || info->height > 65535) {
    CodecSetError("picture too large for a JPEG file");
    return ZE_UNSUPPORTED;
  }
  e.kernels = &JpegKernelsInUse();
  e.width = info->width, e.height = info->height;
  e.ncomp = info->form == LPF_GREY ? 1 : 3;
  e.mcuSize = e.ncomp == 1 ? 8 : 16;
  e.mcusX = (e.width + e.mcuSize - 1) / e.mcuSize;
  e.mcusY = (e.height + e.mcuSize - 1) / e.mcuSize;
  int quality = opt && opt->quality > 0 ? opt->quality : 75;
  if (quality > 100) quality = 100;
  QuantTables(e, quality);
  int padW = e.mcusX * e.mcuSize;
  size_t blocksPerRow = (size_t)e.mcusX * (e.ncomp == 1 ? 1 : 6);
  uint64_t storeBytes = (uint64_t)blocksPerRow * e.mcusY * 64 * sizeof(int16_t);
  bool optimise = storeBytes <= kOptimiseBytes;
  std::vector<int16_t> blocks;
  std::vector<uint64_t> masks;
  try {
    for (int c = 0; c < e.ncomp; c++) e.plane[c].assign((size_t)padW * (c ? 24 : e.mcuSize), 0);
    blocks.assign(optimise ? (size_t)storeBytes / sizeof(int16_t) : blocksPerRow * 64, 0);
    masks.assign(optimise ? blocksPerRow * e.mcusY : blocksPerRow, 0);
  } catch (const std::bad_alloc &) {
    CodecSetError("out of memory for the JPEG writer");
    return ZE_NOMEM;
  }
  const int tables = e.ncomp == 1 ? 1 : 2;
  TableSpec dcT[2], acT[2];
  HuffCode dcC[2], acC[2];
  if (optimise) {
    uint32_t dcF[2][256] = {}, acF[2][256] = {};
    int pred[3] = {};
    for (int my = 0; my < e.mcusY; my++) {
      int rc = LoadRows(e, src, my);
      if (rc) return rc;
      int16_t *b = blocks.data() + (size_t)my * blocksPerRow * 64;
      size_t n = QuantMcuRow(e, b, masks.data() + (size_t)my * blocksPerRow);
      for (size_t i = 0; i < n; i++) {
        int c = e.ncomp == 1 ? 0 : (int)(i % 6) < 4 ? 0 : (int)(i % 6) - 3;
        int t = c ? 1 : 0;
        CountBlock(b + 64 * i, masks[(size_t)my * blocksPerRow + i], &pred[c], dcF[t], acF[t]);
      }
    }
    for (int t = 0; t < tables; t++) OptimalTable(dcF[t], &dcT[t]), OptimalTable(acF[t], &acT[t]);
  } else {
    for (int t = 0; t < 2; t++) StdSpec(kJpegStdDc[t], &dcT[t]), StdSpec(kJpegStdAc[t], &acT[t]);
  }
  for (int t = 0; t < tables; t++) {
    MakeCodes(dcT[t].counts, dcT[t].symbols, &dcC[t]);
    MakeCodes(acT[t].counts, acT[t].symbols, &acC[t]);
  }
  WriteHeaders(e, info, dcT, acT);
  BitSink bits;
  bits.w = &e.w;
  bits.chunk.assign(1 << 16, 0);
  int pred[3] = {};
  for (int my = 0; my < e.mcusY; my++) {
    int16_t *b = blocks.data();
    uint64_t *m = masks.data();
    size_t n = blocksPerRow;
    if (optimise) {
      b += (size_t)my * blocksPerRow * 64;
      m += (size_t)my * blocksPerRow;
    } else {
      int rc = LoadRows(e, src, my);
      if (rc) return rc;
      n = QuantMcuRow(e, b, m);
    }
    for (size_t i = 0; i < n; i++) {
      int c = e.ncomp == 1 ? 0 : (int)(i % 6) < 4 ? 0 : (int)(i % 6) - 3;
      int t = c ? 1 : 0;
      EncodeBlock(bits, b + 64 * i, m[i], &pred[c], dcC[t], acC[t]);
    }
    if (e.w.failed) break;
  }
  bits.finish();
  Marker(e.w, M_EOI, -1);
  if (!e.w.flush() || e.w.failed) {
    CodecSetError("the JPEG file could not be written");
    return ZE_DISKFULL;
  }
  return ZE_OK;
}

}  // namespace

int JpegWrite(const CodecIO &out, const LibImageInfo *info, LibImageSource *src, const LibWriteOptions *opt) {
  CodecClearError();
  Encoder *e;
  try {
    e = new Encoder();
  } catch (const std::bad_alloc &) {
    CodecSetError("out of memory for the JPEG writer");
    return ZE_NOMEM;
  }
  e->w.init(out);
  int rc = Write(*e, info, src, opt);
  delete e;
  return rc;
}
