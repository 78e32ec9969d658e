// JPEG reader of the image-format library: markers, Huffman entropy decoding
// (sequential, progressive, restart intervals), the inverse DCT at full or
// reduced size, smooth chroma upsampling and colour conversion, rows out to
// the sink top first. Sequential files whose first scan holds every component
// stream one band of blocks at a time; others keep every coefficient.
#include "codecs/library/jpegcodec.h"
#include "codecs/library/jpegint.h"
#include <cstring>
#include <new>
#include <vector>

namespace {

// Largest coefficient store of a progressive or multi-scan file.
constexpr uint64_t kMaxCoefBytes = (uint64_t)1 << 30;

struct Huffman {
  bool defined = false;
  uint16_t fast[512];  // next 9 bits: length << 8 | symbol; 0 for longer codes
  // AC tables: next 9 bits holding a code and its value bits whole:
  // value << 8 | run << 4 | bits used; 0 otherwise
  int16_t fastAc[512];
  int32_t maxcode[18];  // largest code of each length, -1 none
  int32_t offset[17];   // symbol index of a code of that length: code + offset
  uint8_t symbols[256];
};

// Builds a table from counts by length and symbols; false when the counts
// describe no prefix code.
bool BuildHuffman(Huffman *h, const uint8_t counts[16], const uint8_t *symbols, int nsymbols) {
  memset(h->fast, 0, sizeof h->fast);
  memcpy(h->symbols, symbols, (size_t)nsymbols);
  int32_t code = 0, k = 0;
  for (int len = 1; len <= 16; len++) {
    int n = counts[len - 1];
    h->offset[len] = k - code;
    if (code + n > (1 << len)) return false;
    if (n) {
      for (int i = 0; i < n; i++, k++, code++) {
        if (len <= 9) {
          int shift = 9 - len;
          for (int f = 0; f < (1 << shift); f++) h->fast[(code << shift) | f] = (uint16_t)(len << 8 | symbols[k]);
        }
      }
      h->maxcode[len] = code - 1;
    } else {
      h->maxcode[len] = -1;
    }
    code <<= 1;
  }
  h->maxcode[17] = 0x7fffffff;
  for (int look = 0; look < 512; look++) {
    h->fastAc[look] = 0;
    unsigned f = h->fast[look];
    if (!f) continue;
    int len = (int)(f >> 8), rs = f & 255, r = rs >> 4, sz = rs & 15;
    if (sz == 0 || len + sz > 9) continue;
    int bits = (look >> (9 - len - sz)) & ((1 << sz) - 1);
    int v = bits < (1 << (sz - 1)) ? bits - (1 << sz) + 1 : bits;
    h->fastAc[look] = (int16_t)(v * 256 + (r << 4) + len + sz);
  }
  h->defined = true;
  return true;
}

struct Component {
  int id = 0, h = 1, v = 1, tq = 0;
  int dcTable = 0, acTable = 0;
  int bw = 0, bh = 0;            // blocks stored: the MCU grid's
  int wBlocks = 0, hBlocks = 0;  // blocks holding samples: a one-component scan's grid
  int outW = 0, outH = 0;        // samples at the output scale
  int scale = 8;                 // output samples of a block's side
  int rh = 1, rv = 1;            // upsampling ratios
  int pred = 0;
  std::vector<int16_t> coefs;  // every block (buffered files)
  std::vector<uint8_t> plane;  // a ring of `cap` lines of `stride` bytes
  int cap = 0, stride = 0;
  int decodedLines = 0;
  uint8_t *line(int y) { return plane.data() + (size_t)(y % cap) * stride; }
};

struct Decoder {
  CodecReader r;
  // the entropy-coded bits: left-aligned in buf, n of them
  uint64_t buf = 0;
  int n = 0;
  int marker = 0;      // a marker met inside entropy data (no more bytes read)
  int padded = 0;      // zero bytes added after the marker or the end
  bool ended = false;  // the file ended inside entropy data
  int pendingMarker = 0;

  int width = 0, height = 0, ncomp = 0;
  bool frame = false, progressive = false;
  Component comp[4];
  uint16_t quant[4][64];
  bool quantDefined[4] = {};
  Huffman dc[4], ac[4];
  int restartInterval = 0;
  int maxH = 1, maxV = 1, mcusX = 0, mcusY = 0;
  bool jfif = false, adobe = false;
  int adobeTransform = -1;
  int densityUnit = 0, xDensity = 0, yDensity = 0;
  bool buffered = false, scanned = false;
  int scale = 8;  // output samples of a block's side
  int outW = 0, outH = 0;

  // scan
  int scanN = 0, scanComp[4] = {};
  int ss = 0, se = 63, ah = 0, al = 0, eobrun = 0;

  // output
  int emitted = 0;
  bool fancy = true;
  std::vector<uint8_t> rowOut, expand[4];
  LibImageSink *sink = nullptr;
  const JpegKernels *k = nullptr;
};

int Fail(int rc, const char *what) {
  CodecSetError("%s", what);
  return rc;
}

template <class T>
bool Allocate(std::vector<T> &v, size_t n) {
  try {
    v.assign(n, T());
    return true;
  } catch (const std::bad_alloc &) {
    return false;
  }
}

// One byte of the file; false at its end.
inline bool NextByte(Decoder &d, int *b) {
  CodecReader &r = d.r;
  if (r.at < r.have) {
    *b = r.buf[r.at++];
    return true;
  }
  uint8_t v;
  if (r.read(&v, 1) != 1) return false;
  *b = v;
  return true;
}

// Tops the bit buffer up to at least 57 bits: bytes of the entropy data with
// their stuffed zeros removed, then zeros once a marker or the end is met.
void Fill(Decoder &d) {
  // The common case in one step: as many whole bytes as fit, when the buffer
  // holds 8 more and none of those taken is 0xFF (the test for a 0xFF byte
  // can also flag bytes before a real one: those take the byte loop too).
  CodecReader &r = d.r;
  const int want = (64 - d.n) >> 3;
  if (want > 0 && !d.marker && !d.ended && r.have - r.at >= 8) {
    uint64_t v;
    memcpy(&v, r.buf.data() + r.at, 8);
    v = __builtin_bswap64(v);
    const uint64_t taken = want == 8 ? ~(uint64_t)0 : ~(~(uint64_t)0 >> (8 * want));
    const uint64_t x = ~v, ff = (x - 0x0101010101010101u) & ~x & 0x8080808080808080u;
    if (!(ff & taken)) {
      d.buf |= (v & taken) >> d.n;
      d.n += 8 * want;
      r.at += (size_t)want;
      return;
    }
  }
  while (d.n <= 56) {
    int b = 0;
    if (d.marker || d.ended) {
      d.padded++;
    } else if (!NextByte(d, &b)) {
      d.ended = true;
      d.padded++;
      b = 0;
    } else if (b == 0xFF) {
      int c;
      do {
        if (!NextByte(d, &c)) {
          d.ended = true;
          c = 0x100;
          break;
        }
      } while (c == 0xFF);
      if (c == 0) {
        b = 0xFF;
      } else {
        if (c != 0x100) d.marker = c;
        d.padded++;
        b = 0;
      }
    }
    d.buf |= (uint64_t)b << (56 - d.n);
    d.n += 8;
  }
}

// Whether the decoding has used bits that the file does not have.
inline bool Overran(const Decoder &d) { return d.padded * 8 > d.n; }

inline int GetBits(Decoder &d, int s) {
  if (d.n < s) Fill(d);
  int v = (int)(d.buf >> (64 - s));
  d.buf <<= s;
  d.n -= s;
  return v;
}
inline int GetBit(Decoder &d) { return GetBits(d, 1); }
inline int Extend(int v, int s) { return v < (1 << (s - 1)) ? v - (1 << s) + 1 : v; }

// The next Huffman symbol, -1 for a code the table lacks.
inline int Decode(Decoder &d, const Huffman &h) {
  if (d.n < 16) Fill(d);
  unsigned f = h.fast[d.buf >> 55];
  if (f) {
    int len = (int)(f >> 8);
    d.buf <<= len;
    d.n -= len;
    return (int)(f & 255);
  }
  uint32_t code = (uint32_t)(d.buf >> 48);
  for (int len = 10; len <= 16; len++) {
    int32_t c = (int32_t)(code >> (16 - len));
    if (c <= h.maxcode[len]) {
      d.buf <<= len;
      d.n -= len;
      return h.symbols[(c + h.offset[len]) & 255];
    }
  }
  return -1;
}

const char *kBadData = "corrupt JPEG data: bad Huffman code";

// A sequential block into blk (zeroed by the caller).
inline bool DecodeBlock(Decoder &d, Component &c, int16_t *blk) {
  int s = Decode(d, d.dc[c.dcTable]);
  if (s < 0 || s > 15) return false;
  int diff = s ? Extend(GetBits(d, s), s) : 0;
  c.pred = (int16_t)(c.pred + diff);
  blk[0] = (int16_t)c.pred;
  const Huffman &ac = d.ac[c.acTable];
  for (int k = 1; k < 64; k++) {
    if (d.n < 16) Fill(d);
    int f = ac.fastAc[d.buf >> 55];
    if (f) {  // a short code and its value in one step
      k += (f >> 4) & 15;
      if (k > 63) return false;
      d.buf <<= f & 15;
      d.n -= f & 15;
      blk[kJpegNatural[k]] = (int16_t)(f >> 8);
      continue;
    }
    int rs = Decode(d, ac);
    if (rs < 0) return false;
    int r = rs >> 4;
    s = rs & 15;
    if (s) {
      k += r;
      if (k > 63) return false;
      blk[kJpegNatural[k]] = (int16_t)Extend(GetBits(d, s), s);
    } else {
      if (r != 15) break;
      k += 15;
    }
  }
  return true;
}

bool DecodeDcFirst(Decoder &d, Component &c, int16_t *blk) {
  int s = Decode(d, d.dc[c.dcTable]);
  if (s < 0 || s > 15) return false;
  int diff = s ? Extend(GetBits(d, s), s) : 0;
  c.pred = (int16_t)(c.pred + diff);
  blk[0] = (int16_t)(c.pred * (1 << d.al));
  return true;
}

bool DecodeDcRefine(Decoder &d, int16_t *blk) {
  if (GetBit(d)) blk[0] = (int16_t)(blk[0] | (1 << d.al));
  return true;
}

bool DecodeAcFirst(Decoder &d, Component &c, int16_t *blk) {
  if (d.eobrun > 0) {
    d.eobrun--;
    return true;
  }
  const Huffman &ac = d.ac[c.acTable];
  for (int k = d.ss; k <= d.se; k++) {
    int rs = Decode(d, ac);
    if (rs < 0) return false;
    int r = rs >> 4, s = rs & 15;
    if (s) {
      k += r;
      if (k > 63) return false;
      blk[kJpegNatural[k]] = (int16_t)(Extend(GetBits(d, s), s) * (1 << d.al));
    } else {
      if (r < 15) {
        d.eobrun = (1 << r) - 1;
        if (r) d.eobrun += GetBits(d, r);
        break;
      }
      k += 15;
    }
  }
  return true;
}

// Refinement of an AC band: a correction bit for each coefficient already
// non-zero, new coefficients of magnitude 1 placed among the zeros.
bool DecodeAcRefine(Decoder &d, Component &c, int16_t *blk) {
  const int p1 = 1 << d.al, m1 = -p1;
  int k = d.ss;
  auto correct = [&](int16_t *v) {
    if (GetBit(d) && (*v & p1) == 0) *v = (int16_t)(*v + (*v >= 0 ? p1 : m1));
  };
  if (d.eobrun == 0) {
    const Huffman &ac = d.ac[c.acTable];
    for (; k <= d.se; k++) {
      int rs = Decode(d, ac);
      if (rs < 0) return false;
      int r = rs >> 4, s = rs & 15, value = 0;
      if (s) {
        if (s != 1) return false;
        value = GetBit(d) ? p1 : m1;
      } else if (r != 15) {
        d.eobrun = 1 << r;
        if (r) d.eobrun += GetBits(d, r);
        break;
      }
      for (; k <= d.se; k++) {
        int16_t *v = &blk[kJpegNatural[k]];
        if (*v) {
          correct(v);
        } else if (--r < 0) {
          break;
        }
      }
      if (value) {
        if (k > d.se) return false;
        blk[kJpegNatural[k]] = (int16_t)value;
      }
    }
  }
  if (d.eobrun > 0) {
    for (; k <= d.se; k++) {
      int16_t *v = &blk[kJpegNatural[k]];
      if (*v) correct(v);
    }
    d.eobrun--;
  }
  return true;
}

// Next marker code from the file, skipping anything before it; 0 at the end.
int NextMarker(Decoder &d) {
  if (d.pendingMarker) {
    int m = d.pendingMarker;
    d.pendingMarker = 0;
    return m;
  }
  int b;
  for (;;) {
    if (!NextByte(d, &b)) return 0;
    if (b != 0xFF) continue;
    do {
      if (!NextByte(d, &b)) return 0;
    } while (b == 0xFF);
    if (b != 0) return b;
  }
}

void ResetBits(Decoder &d) { d.buf = 0, d.n = 0, d.marker = 0, d.padded = 0; }

// At the end of a restart interval: the expected RSTn, then fresh predictions.
int Restart(Decoder &d, int count) {
  int m = d.marker;
  if (!m) {
    ResetBits(d);
    int b;
    if (!NextByte(d, &b) || b != 0xFF) return Fail(ZE_UNSUPPORTED, "corrupt JPEG data: restart marker missing");
    do {
      if (!NextByte(d, &b)) return Fail(ZE_EOF, "unexpected end of the JPEG file");
    } while (b == 0xFF);
    m = b;
  }
  if (m != M_RST0 + (count & 7)) return Fail(ZE_UNSUPPORTED, "corrupt JPEG data: wrong restart marker");
  ResetBits(d);
  for (int i = 0; i < d.ncomp; i++) d.comp[i].pred = 0;
  d.eobrun = 0;
  return ZE_OK;
}

// Before each MCU: the restart due after every restartInterval MCUs.
int RestartIfDue(Decoder &d, int &count, int &restarts) {
  if (!d.restartInterval || count != d.restartInterval) return ZE_OK;
  count = 0;
  return Restart(d, restarts++);
}

// The blocks of MCU (mx, my) of an interleaved scan in the file's order:
// block(c, column, row) for each, placed in blocks of its component; false
// as soon as one answers false.
template <class Block>
bool ForEachBlockOfMcu(Decoder &d, int mx, int my, Block block) {
  for (int i = 0; i < d.scanN; i++) {
    Component &c = d.comp[d.scanComp[i]];
    for (int v = 0; v < c.v; v++)
      for (int h = 0; h < c.h; h++)
        if (!block(c, mx * c.h + h, my * c.v + v)) return false;
  }
  return true;
}

int DataEnded(const Decoder &d) {
  return d.ended ? Fail(ZE_EOF, "unexpected end of the JPEG file")
                 : Fail(ZE_UNSUPPORTED, "corrupt JPEG data: the entropy-coded data ends early");
}

// ---- output ----

void ChooseScale(Decoder &d, const LibReadOptions *opt) {
  d.scale = 8;
  if (opt && (opt->maxWidth > 0 || opt->maxHeight > 0)) {
    for (int s = 1; s < 8; s *= 2) {
      int w = (int)(((int64_t)d.width * s + 7) / 8), h = (int)(((int64_t)d.height * s + 7) / 8);
      if ((opt->maxWidth <= 0 || w >= opt->maxWidth) && (opt->maxHeight <= 0 || h >= opt->maxHeight)) {
        d.scale = s;
        break;
      }
    }
  }
  d.outW = (int)(((int64_t)d.width * d.scale + 7) / 8);
  d.outH = (int)(((int64_t)d.height * d.scale + 7) / 8);
  d.fancy = d.scale > 1;
}

int SetUpOutput(Decoder &d) {
  int widest = 0;
  for (int i = 0; i < d.ncomp; i++) {
    Component &c = d.comp[i];
    // A reduced picture's chroma takes a larger inverse DCT in place of
    // upsampling where both directions allow it.
    int s = d.scale;
    while (s < 8 && (d.maxH * d.scale) % (c.h * s * 2) == 0 && (d.maxV * d.scale) % (c.v * s * 2) == 0) s *= 2;
    c.scale = s;
    c.rh = d.maxH * d.scale / (c.h * s), c.rv = d.maxV * d.scale / (c.v * s);
    c.outW = (int)(((int64_t)d.width * c.h * s + d.maxH * 8 - 1) / (d.maxH * 8));
    c.outH = (int)(((int64_t)d.height * c.v * s + d.maxV * 8 - 1) / (d.maxV * 8));
    c.stride = c.bw * s + 16;
    c.cap = 3 * c.v * s;
    if (!Allocate(c.plane, (size_t)c.stride * c.cap)) return Fail(ZE_NOMEM, "out of memory for the JPEG rows");
    int wide = c.stride * c.rh + 32;
    if (wide > widest) widest = wide;
  }
  for (int i = 0; i < d.ncomp; i++)
    if (!Allocate(d.expand[i], (size_t)widest)) return Fail(ZE_NOMEM, "out of memory for the JPEG rows");
  if (!Allocate(d.rowOut, (size_t)d.outW * (d.ncomp == 1 ? 1 : d.ncomp == 3 ? 3 : 4) + 16))
    return Fail(ZE_NOMEM, "out of memory for the JPEG rows");
  return ZE_OK;
}

// The inverse DCT of one block into a component's ring at block (bx, line y).
inline void PutBlock(Decoder &d, Component &c, const int16_t *blk, int bx, int y) {
  uint8_t *out = c.line(y) + (size_t)bx * c.scale;
  if (c.scale == 8)
    d.k->idct8(blk, d.quant[c.tq], out, c.stride);
  else
    JpegIdctScaled(blk, d.quant[c.tq], c.scale, out, c.stride);
}

// The line of component c that output row y needs last (its lower neighbour
// under vertical smoothing).
inline int LastLineNeeded(const Decoder &d, const Component &c, int y) {
  int cy = y / c.rv;
  if (c.rv == 2 && d.fancy && (y & 1) && cy + 1 < c.outH) cy++;
  return cy;
}

// Component c's samples for output row y, outW of them.
const uint8_t *ExpandRow(Decoder &d, int ci, int y) {
  Component &c = d.comp[ci];
  int cy = y / c.rv;
  const uint8_t *near = c.line(cy);
  if (c.rh == 1 && c.rv == 1) return near;
  uint8_t *out = d.expand[ci].data();
  if (d.fancy && c.rv == 2 && c.rh <= 2) {
    int fy = (y & 1) ? cy + 1 : cy - 1;
    if (fy < 0) fy = 0;
    if (fy >= c.outH) fy = c.outH - 1;
    const uint8_t *far = c.line(fy);
    if (c.rh == 1) {
      d.k->fancyV2(near, far, c.outW, (y & 1) ? 2 : 1, out);
      return out;
    }
    if (c.outW > 2) {
      d.k->fancyH2V2(near, far, c.outW, out);
      return out;
    }
  } else if (d.fancy && c.rv == 1 && c.rh == 2 && c.outW > 2) {
    d.k->fancyH2(near, c.outW, out);
    return out;
  }
  for (int x = 0; x < d.outW; x++) out[x] = near[x / c.rh];
  return out;
}

// Sends every output row whose lines are decoded (all of them when `all`).
int EmitRows(Decoder &d, bool all) {
  while (d.emitted < d.outH) {
    int y = d.emitted;
    if (!all)
      for (int i = 0; i < d.ncomp; i++)
        if (LastLineNeeded(d, d.comp[i], y) >= d.comp[i].decodedLines) return ZE_OK;
    const uint8_t *p[4];
    for (int i = 0; i < d.ncomp; i++) p[i] = ExpandRow(d, i, y);
    uint8_t *o = d.rowOut.data();
    const uint8_t *row = o;
    int w = d.outW;
    if (d.ncomp == 1) {
      row = p[0];
    } else if (d.ncomp == 3) {
      bool rgb = d.adobe ? d.adobeTransform == 0
                         : (!d.jfif && d.comp[0].id == 'R' && d.comp[1].id == 'G' && d.comp[2].id == 'B');
      if (rgb)
        for (int x = 0; x < w; x++) o[3 * x] = p[0][x], o[3 * x + 1] = p[1][x], o[3 * x + 2] = p[2][x];
      else
        d.k->yccToRgb(p[0], p[1], p[2], o, w);
    } else if (d.adobeTransform == 2) {
      // YCCK: the colour part is stored as the RGB complement of inverted
      // CMY, so the ink is the converted value itself; K is inverted.
      d.k->yccToRgb(p[0], p[1], p[2], o, w);
      for (int x = w - 1; x >= 0; x--) {
        uint8_t r = o[3 * x], g = o[3 * x + 1], b = o[3 * x + 2];
        o[4 * x] = r, o[4 * x + 1] = g, o[4 * x + 2] = b, o[4 * x + 3] = (uint8_t)(255 - p[3][x]);
      }
    } else {
      // Adobe's CMYK files store 255 for no ink.
      uint8_t inv = d.adobe ? 255 : 0;
      for (int x = 0; x < w; x++)
        for (int c = 0; c < 4; c++) o[4 * x + c] = (uint8_t)(p[c][x] ^ inv);
    }
    int rc = d.sink->row(d.sink->ctx, y, row);
    if (rc) return rc;
    d.emitted++;
  }
  return ZE_OK;
}

// ---- markers ----

int SegmentLength(Decoder &d, int *len) {
  uint16_t l = d.r.be16();
  if (d.r.failed) return Fail(ZE_EOF, "unexpected end of the JPEG file");
  if (l < 2) return Fail(ZE_UNSUPPORTED, "corrupt JPEG marker length");
  *len = l - 2;
  return ZE_OK;
}

int ReadDqt(Decoder &d, int len) {
  while (len > 0) {
    int pq = d.r.u8();
    int t = pq & 15, wide = pq >> 4;
    if (t > 3 || wide > 1) return Fail(ZE_UNSUPPORTED, "corrupt JPEG data: bad quantisation table");
    int need = 1 + 64 * (wide ? 2 : 1);
    if (len < need) return Fail(ZE_UNSUPPORTED, "corrupt JPEG data: short quantisation table");
    for (int i = 0; i < 64; i++) {
      int v = wide ? d.r.be16() : d.r.u8();
      d.quant[t][kJpegNatural[i]] = (uint16_t)v;
    }
    d.quantDefined[t] = true;
    len -= need;
  }
  return d.r.failed ? Fail(ZE_EOF, "unexpected end of the JPEG file") : ZE_OK;
}

int ReadDht(Decoder &d, int len) {
  while (len > 0) {
    int tc = d.r.u8();
    int cls = tc >> 4, t = tc & 15;
    if (cls > 1 || t > 3 || len < 17) return Fail(ZE_UNSUPPORTED, "corrupt JPEG data: bad Huffman table");
    uint8_t counts[16], symbols[256];
    int total = 0;
    for (int i = 0; i < 16; i++) total += counts[i] = d.r.u8();
    if (total > 256 || len < 17 + total) return Fail(ZE_UNSUPPORTED, "corrupt JPEG data: bad Huffman table");
    d.r.read(symbols, (size_t)total);
    if (d.r.failed) return Fail(ZE_EOF, "unexpected end of the JPEG file");
    if (!BuildHuffman(cls ? &d.ac[t] : &d.dc[t], counts, symbols, total))
      return Fail(ZE_UNSUPPORTED, "corrupt JPEG data: bad Huffman table");
    len -= 17 + total;
  }
  return ZE_OK;
}

int ReadApp(Decoder &d, int marker, int len) {
  uint8_t b[16] = {};
  int take = len < 16 ? len : 16;
  d.r.read(b, (size_t)take);
  if (marker == M_APP0 && take >= 12 && !memcmp(b, "JFIF", 5)) {
    d.jfif = true;
    d.densityUnit = b[7];
    d.xDensity = b[8] << 8 | b[9];
    d.yDensity = b[10] << 8 | b[11];
  } else if (marker == M_APP14 && take >= 12 && !memcmp(b, "Adobe", 5)) {
    d.adobe = true;
    d.adobeTransform = b[11];
  }
  d.r.skip((uint64_t)(len - take));
  return d.r.failed ? Fail(ZE_EOF, "unexpected end of the JPEG file") : ZE_OK;
}

int ReadSof(Decoder &d, int marker, int len) {
  if (d.frame) return Fail(ZE_UNSUPPORTED, "corrupt JPEG data: two frame headers");
  int p = d.r.u8();
  d.height = d.r.be16();
  d.width = d.r.be16();
  d.ncomp = d.r.u8();
  if (d.r.failed) return Fail(ZE_EOF, "unexpected end of the JPEG file");
  if (p == 12 || p == 16) return Fail(ZE_UNSUPPORTED, "JPEG files of 12-bit samples are not supported");
  if (p != 8) return Fail(ZE_UNSUPPORTED, "corrupt JPEG data: bad sample precision");
  if (d.width == 0 || d.height == 0) return Fail(ZE_UNSUPPORTED, "JPEG file of zero width or height");
  if (!DimensionsOk(d.width, d.height)) return Fail(ZE_UNSUPPORTED, "JPEG picture too large");
  if (d.ncomp != 1 && d.ncomp != 3 && d.ncomp != 4)
    return Fail(ZE_UNSUPPORTED, "JPEG files of this number of components are not supported");
  if (len != 6 + 3 * d.ncomp) return Fail(ZE_UNSUPPORTED, "corrupt JPEG data: bad frame header");
  for (int i = 0; i < d.ncomp; i++) {
    Component &c = d.comp[i];
    c.id = d.r.u8();
    int hv = d.r.u8();
    c.h = hv >> 4, c.v = hv & 15;
    c.tq = d.r.u8();
    if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.tq > 3)
      return Fail(ZE_UNSUPPORTED, "corrupt JPEG data: bad component");
  }
  if (d.r.failed) return Fail(ZE_EOF, "unexpected end of the JPEG file");
  if (d.ncomp == 1) d.comp[0].h = d.comp[0].v = 1;  // one component: blocks in plain order
  d.maxH = d.maxV = 1;
  for (int i = 0; i < d.ncomp; i++) {
    if (d.comp[i].h > d.maxH) d.maxH = d.comp[i].h;
    if (d.comp[i].v > d.maxV) d.maxV = d.comp[i].v;
  }
  for (int i = 0; i < d.ncomp; i++)
    if (d.maxH % d.comp[i].h || d.maxV % d.comp[i].v)
      return Fail(ZE_UNSUPPORTED, "JPEG sampling factors of fractional ratio are not supported");
  d.mcusX = (d.width + 8 * d.maxH - 1) / (8 * d.maxH);
  d.mcusY = (d.height + 8 * d.maxV - 1) / (8 * d.maxV);
  for (int i = 0; i < d.ncomp; i++) {
    Component &c = d.comp[i];
    c.bw = d.mcusX * c.h, c.bh = d.mcusY * c.v;
    int w = (int)(((int64_t)d.width * c.h + d.maxH - 1) / d.maxH);
    int h = (int)(((int64_t)d.height * c.v + d.maxV - 1) / d.maxV);
    c.wBlocks = (w + 7) / 8, c.hBlocks = (h + 7) / 8;
  }
  d.progressive = marker == M_SOF2;
  d.frame = true;
  return ZE_OK;
}

int ReadSosHeader(Decoder &d, int len) {
  d.scanN = d.r.u8();
  if (d.scanN < 1 || d.scanN > d.ncomp || len != 4 + 2 * d.scanN)
    return Fail(ZE_UNSUPPORTED, "corrupt JPEG data: bad scan header");
  for (int i = 0; i < d.scanN; i++) {
    int id = d.r.u8(), tables = d.r.u8();
    int ci = 0;
    while (ci < d.ncomp && d.comp[ci].id != id) ci++;
    if (ci == d.ncomp) return Fail(ZE_UNSUPPORTED, "corrupt JPEG data: scan of an unknown component");
    for (int j = 0; j < i; j++)
      if (d.scanComp[j] == ci) return Fail(ZE_UNSUPPORTED, "corrupt JPEG data: bad scan header");
    d.scanComp[i] = ci;
    d.comp[ci].dcTable = tables >> 4, d.comp[ci].acTable = tables & 15;
    if ((tables >> 4) > 3 || (tables & 15) > 3) return Fail(ZE_UNSUPPORTED, "corrupt JPEG data: bad scan header");
  }
  d.ss = d.r.u8();
  d.se = d.r.u8();
  int a = d.r.u8();
  d.ah = a >> 4, d.al = a & 15;
  if (d.r.failed) return Fail(ZE_EOF, "unexpected end of the JPEG file");
  if (d.progressive) {
    bool ok = d.ss <= d.se && d.se <= 63 && d.al <= 13 && d.ah <= 13 && (d.ss == 0 ? d.se == 0 : d.scanN == 1);
    if (!ok) return Fail(ZE_UNSUPPORTED, "corrupt JPEG data: bad progressive scan");
  } else {
    d.ss = 0, d.se = 63, d.ah = d.al = 0;
  }
  for (int i = 0; i < d.scanN; i++) {
    const Component &c = d.comp[d.scanComp[i]];
    bool needDc = d.ss == 0 && d.ah == 0, needAc = d.se > 0;
    if ((needDc && !d.dc[c.dcTable].defined) || (needAc && !d.ac[c.acTable].defined))
      return Fail(ZE_UNSUPPORTED, "corrupt JPEG data: Huffman table not defined");
    if (!d.quantDefined[c.tq]) return Fail(ZE_UNSUPPORTED, "corrupt JPEG data: quantisation table not defined");
  }
  return ZE_OK;
}

// One block of the current scan, as the scan's kind decodes it.
inline bool ScanBlock(Decoder &d, Component &c, int16_t *blk) {
  if (!d.progressive) return DecodeBlock(d, c, blk);
  if (d.ss == 0) return d.ah == 0 ? DecodeDcFirst(d, c, blk) : DecodeDcRefine(d, blk);
  return d.ah == 0 ? DecodeAcFirst(d, c, blk) : DecodeAcRefine(d, c, blk);
}

// A scan of a buffered file: every block into the coefficient store.
int DecodeBufferedScan(Decoder &d) {
  for (int i = 0; i < d.scanN; i++) d.comp[d.scanComp[i]].pred = 0;
  d.eobrun = 0;
  ResetBits(d);
  int count = 0, restarts = 0;
  if (d.scanN == 1) {
    Component &c = d.comp[d.scanComp[0]];
    for (int by = 0; by < c.hBlocks; by++) {
      for (int bx = 0; bx < c.wBlocks; bx++) {
        if (int rc = RestartIfDue(d, count, restarts)) return rc;
        if (!ScanBlock(d, c, &c.coefs[((size_t)by * c.bw + bx) * 64])) return Fail(ZE_UNSUPPORTED, kBadData);
        count++;
      }
      if (Overran(d)) return DataEnded(d);
    }
  } else {
    for (int my = 0; my < d.mcusY; my++) {
      for (int mx = 0; mx < d.mcusX; mx++) {
        if (int rc = RestartIfDue(d, count, restarts)) return rc;
        if (!ForEachBlockOfMcu(d, mx, my, [&](Component &c, int column, int row) {
              return ScanBlock(d, c, &c.coefs[((size_t)row * c.bw + column) * 64]);
            }))
          return Fail(ZE_UNSUPPORTED, kBadData);
        count++;
      }
      if (Overran(d)) return DataEnded(d);
    }
  }
  d.pendingMarker = d.marker;
  return ZE_OK;
}

// A sequential file's one interleaved scan, turned into rows as it goes.
int DecodeStreamingScan(Decoder &d) {
  for (int i = 0; i < d.ncomp; i++) d.comp[i].pred = 0;
  ResetBits(d);
  int count = 0, restarts = 0;
  alignas(16) int16_t blk[64];
  for (int my = 0; my < d.mcusY; my++) {
    for (int mx = 0; mx < d.mcusX; mx++) {
      if (int rc = RestartIfDue(d, count, restarts)) return rc;
      if (!ForEachBlockOfMcu(d, mx, my, [&](Component &c, int column, int row) {
            memset(blk, 0, sizeof blk);
            if (!DecodeBlock(d, c, blk)) return false;
            PutBlock(d, c, blk, column, row * c.scale);
            return true;
          }))
        return Fail(ZE_UNSUPPORTED, kBadData);
      count++;
    }
    if (Overran(d)) return DataEnded(d);
    for (int i = 0; i < d.ncomp; i++) d.comp[i].decodedLines = (my + 1) * d.comp[i].v * d.comp[i].scale;
    int rc = EmitRows(d, my + 1 == d.mcusY);
    if (rc) return rc;
  }
  d.pendingMarker = d.marker;
  return ZE_OK;
}

// Rows of a buffered file from its coefficient store.
int OutputBuffered(Decoder &d) {
  for (int my = 0; my < d.mcusY; my++) {
    for (int i = 0; i < d.ncomp; i++) {
      Component &c = d.comp[i];
      for (int v = 0; v < c.v; v++) {
        int by = my * c.v + v;
        for (int bx = 0; bx < c.bw; bx++) PutBlock(d, c, &c.coefs[((size_t)by * c.bw + bx) * 64], bx, by * c.scale);
      }
      c.decodedLines = (my + 1) * c.v * c.scale;
    }
    int rc = EmitRows(d, my + 1 == d.mcusY);
    if (rc) return rc;
  }
  return ZE_OK;
}

int StartImage(Decoder &d, const LibReadOptions *opt) {
  LibImageInfo info{};
  ChooseScale(d, opt);
  info.width = d.outW, info.height = d.outH;
  info.form = d.ncomp == 1 ? LPF_GREY : d.ncomp == 3 ? LPF_RGB : LPF_CMYK;
  info.fileBits = 8 * d.ncomp;
  info.transparentIndex = -1;
  info.pages = 1;
  info.compressed = 1;
  if (d.jfif && d.densityUnit == 1) {
    info.xDpi = d.xDensity, info.yDpi = d.yDensity;
  } else if (d.jfif && d.densityUnit == 2) {
    info.xDpi = (int32_t)(d.xDensity * 2.54 + 0.5), info.yDpi = (int32_t)(d.yDensity * 2.54 + 0.5);
  }
  return d.sink->header(d.sink->ctx, &info);
}

int Read(Decoder &d, const LibReadOptions *opt) {
  if (d.r.u8() != 0xFF || d.r.u8() != M_SOI) return Fail(ZE_UNSUPPORTED, "not a JPEG file");
  bool started = false;
  for (;;) {
    int m = NextMarker(d);
    if (m == 0) return Fail(ZE_EOF, "unexpected end of the JPEG file");
    if (m == M_EOI) break;
    if (m >= M_RST0 && m <= M_RST0 + 7) continue;  // stray restart marker: no segment
    int len, rc = SegmentLength(d, &len);
    if (rc) return rc;
    if (m == M_SOF0 || m == M_SOF1 || m == M_SOF2) {
      if ((rc = ReadSof(d, m, len)) != 0) return rc;
    } else if ((m >= M_SOF3 && m <= M_SOF15) && m != M_DHT && m != M_JPG && m != M_DAC) {
      return Fail(ZE_UNSUPPORTED, m >= M_SOF9                  ? "arithmetic-coded JPEG files are not supported"
                                  : m == M_SOF3 || m == M_SOF7 ? "lossless JPEG files are not supported"
                                                               : "hierarchical JPEG files are not supported");
    } else if (m == M_DAC) {
      return Fail(ZE_UNSUPPORTED, "arithmetic-coded JPEG files are not supported");
    } else if (m == M_DQT) {
      if ((rc = ReadDqt(d, len)) != 0) return rc;
    } else if (m == M_DHT) {
      if ((rc = ReadDht(d, len)) != 0) return rc;
    } else if (m == M_DRI) {
      if (len != 2) return Fail(ZE_UNSUPPORTED, "corrupt JPEG data: bad restart interval");
      d.restartInterval = d.r.be16();
    } else if ((m >= M_APP0 && m <= M_APP15) || m == M_COM) {
      if ((rc = ReadApp(d, m, len)) != 0) return rc;
    } else if (m == M_SOS) {
      if (!d.frame) return Fail(ZE_UNSUPPORTED, "corrupt JPEG data: scan before the frame header");
      if ((rc = ReadSosHeader(d, len)) != 0) return rc;
      if (!started) {
        if ((rc = StartImage(d, opt)) != 0) return rc;
        if (opt && opt->headerOnly) return ZE_OK;
        started = true;
        d.k = &JpegKernelsInUse();
        if ((rc = SetUpOutput(d)) != 0) return rc;
        d.buffered = d.progressive || d.scanN != d.ncomp;
        if (d.buffered) {
          uint64_t total = 0, coded = 0;
          for (int i = 0; i < d.ncomp; i++) {
            total += (uint64_t)d.comp[i].bw * d.comp[i].bh * 64 * sizeof(int16_t);
            coded += (uint64_t)d.comp[i].wBlocks * d.comp[i].hBlocks;
          }
          if (total > kMaxCoefBytes || total > SIZE_MAX) return Fail(ZE_NOMEM, "JPEG picture too large to decode");
          // Every block costs at least a bit in its first scan: a short file
          // that declares a huge picture is refused before its store is made.
          int64_t fileSize = d.r.fileSize();
          if (fileSize >= 0 && coded / 8 > (uint64_t)fileSize)
            return Fail(ZE_UNSUPPORTED, "corrupt JPEG data: the file is too short for the picture it declares");
          for (int i = 0; i < d.ncomp; i++)
            if (!Allocate(d.comp[i].coefs, (size_t)d.comp[i].bw * d.comp[i].bh * 64))
              return Fail(ZE_NOMEM, "out of memory for the JPEG coefficients");
        } else {
          if ((rc = DecodeStreamingScan(d)) != 0) return rc;
          return ZE_OK;  // every row is out; what follows the scan does not matter
        }
      }
      if ((rc = DecodeBufferedScan(d)) != 0) return rc;
      d.scanned = true;
    } else if (m == M_DNL) {
      return Fail(ZE_UNSUPPORTED, "JPEG files that give their height after the scan are not supported");
    } else if (m == M_SOI) {
      return Fail(ZE_UNSUPPORTED, "corrupt JPEG data: a second start of image");
    } else {
      d.r.skip((uint64_t)len);
    }
    if (d.r.failed) return Fail(ZE_EOF, "unexpected end of the JPEG file");
  }
  if (!d.frame || !d.scanned) return Fail(ZE_UNSUPPORTED, "JPEG file without picture data");
  return OutputBuffered(d);
}

}  // namespace

bool JpegProbe(const uint8_t *head, size_t n, int64_t) {
  return n >= 3 && head[0] == 0xFF && head[1] == M_SOI && head[2] == 0xFF;
}

int JpegRead(const CodecIO &in, const LibReadOptions *opt, LibImageSink *sink) {
  Decoder *d;
  try {
    d = new Decoder();
  } catch (const std::bad_alloc &) {
    return Fail(ZE_NOMEM, "out of memory for the JPEG reader");
  }
  d->r.init(in);
  d->sink = sink;
  CodecClearError();
  int rc = Read(*d, opt);
  delete d;
  return rc;
}

const LibCodec kLibJpeg = {13, "JPEG", JpegProbe, JpegRead, nullptr, JpegWrite, 1u << LPF_GREY | 1u << LPF_RGB};
