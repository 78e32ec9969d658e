// LZW and PackBits for the TIFF codec: resumable row-at-a-time decoders that
// never read past their data nor write past the room they are given, and the
// matching encoders.
#include "codecs/tifcompress.h"
#include <algorithm>
#include <cstring>

void LzwDecodeInit(LzwDecoder *d) {
  for (int i = 0; i < 256; i++) {
    d->prefix[i] = 0;
    d->length[i] = 1;
    d->suffix[i] = d->first[i] = (uint8_t)i;
    d->at[i] = 0;
  }
  d->length[kLzwClear] = d->length[kLzwEnd] = 0;
  d->pendingAt = d->pendingLen = 0;
  d->bits = 0;
  d->bitCount = 0;
  d->codeBits = 9;
  d->next = kLzwFirst;
  d->old = -1;
  d->ended = false;
  d->badCode = 0;
  d->total = 0;
  d->oldAt = 0;
}

namespace {

// Copies len bytes from src to dst (src before dst, at least len apart) in
// whole 8-byte words: up to 7 bytes past dst + len are written with stale
// bytes, which the caller leaves room for and overwrites later.
inline void CopyWords(uint8_t *dst, const uint8_t *src, size_t len) {
  size_t i = 0;
  do {
    uint64_t w;
    memcpy(&w, src + i, 8);
    memcpy(dst + i, &w, 8);
    i += 8;
  } while (i < len);
}

// Writes the string of `code` into q[0, len) from its last byte back along
// the prefixes.
inline void WalkString(const LzwDecoder *d, int code, uint8_t *q, size_t len) {
  q += len - 1;
  while (code > 255) {
    *q-- = d->suffix[code];
    code = d->prefix[code];
  }
  *q = (uint8_t)code;
}

}  // namespace

int LzwDecode(LzwDecoder *d, ByteSource *src, uint8_t *out, size_t n, size_t *produced) {
  size_t got = 0;
  if (d->pendingAt < d->pendingLen) {
    size_t k = std::min(n, (size_t)(d->pendingLen - d->pendingAt));
    memcpy(out, d->pending + d->pendingAt, k);
    d->pendingAt = (uint16_t)(d->pendingAt + k);
    got = k;
  }
  // The hot state lives in locals and goes back at the end. Positions count
  // the strip's decoded bytes; `base` is the position of out[0], so a string
  // last seen at or after it can be copied from this call's own output.
  const uint64_t base = d->total;
  uint64_t bits = d->bits, oldAt = d->oldAt;
  int bitCount = d->bitCount, codeBits = d->codeBits, next = d->next, old = d->old;
  const uint8_t *p = src->p, *end = src->end;
  int status = d->ended ? kDecodeEnd : kDecodeOk;
  while (got < n && status == kDecodeOk) {
    if (bitCount < codeBits) {
      if (end - p >= 8) {
        // Whole bytes to fill the accumulator from one big-endian load.
        const uint64_t w = (uint64_t)p[0] << 56 | (uint64_t)p[1] << 48 | (uint64_t)p[2] << 40 | (uint64_t)p[3] << 32 |
                           (uint64_t)p[4] << 24 | (uint64_t)p[5] << 16 | (uint64_t)p[6] << 8 | p[7];
        const int take = (63 - bitCount) >> 3;
        bits = bits << (take * 8) | w >> (64 - take * 8);
        bitCount += take * 8;
        p += take;
      } else {
        while (bitCount < codeBits) {
          if (p == end) {
            src->p = p;
            if (!src->refill || !src->refill(src)) {
              d->ended = true;
              status = kDecodeEnd;
              goto done;
            }
            p = src->p;
            end = src->end;
            continue;
          }
          bits = bits << 8 | *p++;
          bitCount += 8;
        }
      }
    }
    bitCount -= codeBits;
    const int code = (int)(bits >> bitCount & ((1u << codeBits) - 1));
    if (code < 256 && old >= 0) {
      // A single byte: the commonest code, kept short.
      if (next < kLzwTableSize) {
        d->prefix[next] = (uint16_t)old;
        d->suffix[next] = (uint8_t)code;
        d->first[next] = d->first[old];
        d->length[next] = (uint16_t)(d->length[old] + 1);
        d->at[next] = oldAt;
        next++;
        if (next >= (1 << codeBits) - 1 && codeBits < 12) codeBits++;
      }
      oldAt = base + got;
      out[got++] = (uint8_t)code;
      old = code;
      continue;
    }
    if (code == kLzwEnd) {
      d->ended = true;
      status = kDecodeEnd;
      break;
    }
    if (code == kLzwClear) {
      next = kLzwFirst;
      codeBits = 9;
      old = -1;
      continue;
    }
    if (old < 0) {
      // The first code after a Clear must be a byte of its own.
      if (code > 255) {
        d->badCode = (uint32_t)code;
        status = kDecodeBadCode;
        break;
      }
      oldAt = base + got;
      out[got++] = (uint8_t)code;
      old = code;
      continue;
    }
    if (code > next) {
      d->badCode = (uint32_t)code;
      status = kDecodeBadCode;
      break;
    }
    const bool self = code == next;  // the string is the last one and its own first byte
    if (next < kLzwTableSize) {
      d->prefix[next] = (uint16_t)old;
      d->suffix[next] = d->first[self ? old : code];
      d->first[next] = d->first[old];
      d->length[next] = (uint16_t)(d->length[old] + 1);
      d->at[next] = oldAt;
      next++;
      if (next >= (1 << codeBits) - 1 && codeBits < 12) codeBits++;
    }
    const size_t len = d->length[code];
    const uint64_t from = d->at[code];
    const size_t room = n - got;
    uint8_t *q = out + got;
    if (from >= base && len <= room) {
      // The string is in this call's output already (for `self`, all but its
      // last byte, which repeats its first).
      const uint8_t *s = out + (from - base);
      if (self) {
        memcpy(q, s, len - 1);
        q[len - 1] = s[0];
      } else if (room - len >= 8) {
        CopyWords(q, s, len);
      } else {
        memcpy(q, s, len);
      }
    } else if (len <= room) {
      WalkString(d, code, q, len);
    } else {
      WalkString(d, code, d->pending, len);
      memcpy(q, d->pending, room);
      d->pendingAt = (uint16_t)room;
      d->pendingLen = (uint16_t)len;
      d->at[code] = oldAt = base + got;
      got = n;
      old = code;
      break;
    }
    d->at[code] = oldAt = base + got;
    got += len;
    old = code;
  }
done:
  src->p = p;
  src->end = end;
  d->bits = bits;
  d->bitCount = bitCount;
  d->codeBits = codeBits;
  d->next = next;
  d->old = old;
  d->oldAt = oldAt;
  d->total = base + got;
  *produced = got;
  return got == n ? kDecodeOk : status;
}

// The rarer copies of LzwDecodeStrip, out of line so that its loop keeps its
// registers. Both copy forward from a source before the destination.
[[gnu::noinline]] static void CopyLongString(uint8_t *d, const uint8_t *s, size_t len) {
  for (size_t i = 8; i < len; i += 8) {
    uint64_t word;
    memcpy(&word, s + i, 8);
    memcpy(d + i, &word, 8);
  }
}

[[gnu::noinline]] static void CopyLast(uint8_t *d, const uint8_t *s, size_t len) {
  for (size_t i = 0; i < len; i++) d[i] = s[i];
}

void LzwStripBufferInit(uint8_t *buf) {
  for (int i = 0; i < 256; i++) buf[i] = (uint8_t)i;
}

int LzwDecodeStrip(LzwStripTable *t, const uint8_t *in, size_t inLen, uint8_t *buf, size_t n, size_t *produced,
                   uint32_t *badCode) {
  LzwStripEntry *const e = t->e;
  for (uint32_t i = 0; i < 256; i++) e[i] = {i, 1};
  const uint8_t *p = in;
  const uint8_t *const end = in + inLen;
  const uint32_t stop = (uint32_t)(kLzwStripLead + n);
  uint32_t pos = (uint32_t)kLzwStripLead;
  // Bits not yet used sit at the top of acc, cnt of them; the bits below are
  // zero or the stream's next bits in place, so a refill may OR them again.
  uint64_t acc = 0;
  int cnt = 0, codeBits = 9;
  // After a Clear the first code enters a string that nothing can name (257,
  // End's own number), which spares a test on every code for "no string yet".
  uint32_t next = kLzwEnd, limit = 511;
  uint32_t oldLen = 0;  // the last string's length; it came out just before pos
  int status = kDecodeOk;
  while (pos < stop) {
    int codes;  // codes that the bits in acc hold for certain
    if (end - p >= 8) {
      // As many whole bytes as fit, from one big-endian load: 56 to 63 bits,
      // four codes of 12 bits at least.
      const uint64_t w = (uint64_t)p[0] << 56 | (uint64_t)p[1] << 48 | (uint64_t)p[2] << 40 | (uint64_t)p[3] << 32 |
                         (uint64_t)p[4] << 24 | (uint64_t)p[5] << 16 | (uint64_t)p[6] << 8 | p[7];
      acc |= w >> cnt;
      p += (63 - cnt) >> 3;
      cnt |= 56;
      codes = 4;
    } else {
      while (cnt < codeBits && p < end) {
        acc |= (uint64_t)*p++ << (56 - cnt);
        cnt += 8;
      }
      if (cnt < codeBits) {
        status = kDecodeEnd;
        break;
      }
      codes = 1;
    }
    do {
      const uint32_t code = (uint32_t)(acc >> (64 - codeBits));
      acc <<= codeBits;
      cnt -= codeBits;
      if ((code & ~1u) == kLzwClear) {
        if (code == kLzwEnd) {
          status = kDecodeEnd;
          goto done;
        }
        codeBits = 9;
        next = kLzwEnd;
        limit = 511;
        continue;
      }
      if (code > next) {
        *badCode = code;
        status = kDecodeBadCode;
        goto done;
      }
      // The new string is entered before the look-up, so that a code naming
      // it (the last string and its own first byte) needs no case of its own.
      e[next] = {pos - oldLen, oldLen + 1};
      const uint32_t at = e[code].at;
      uint32_t len = e[code].len;
      next += next < (uint32_t)kLzwTableSize;
      if (next == limit) {
        codeBits++;
        limit = codeBits < 12 ? (1u << codeBits) - 1 : ~0u;
      }
      uint8_t *d = buf + pos;
      const uint8_t *s = buf + at;
      if (len <= stop - pos) {
        // The source lies before d but for the last byte of a string naming
        // itself, which is its first and is set afterwards. Words may run up
        // to 7 bytes past the string.
        uint64_t word;
        memcpy(&word, s, 8);
        memcpy(d, &word, 8);
        if (len > 8) CopyLongString(d, s, len);
        d[len - 1] = s[len - 1];
      } else {
        len = stop - pos;  // the strip is full: the rest of the string is dropped
        CopyLast(d, s, len);
      }
      oldLen = len;
      pos += len;
    } while (--codes > 0 && pos < stop);
  }
done:
  *produced = pos - kLzwStripLead;
  return pos == stop ? kDecodeOk : status;
}

static inline bool MoreBytes(ByteSource *src) {
  return src->p != src->end || (src->refill && src->refill(src) && src->p != src->end);
}

int PackBitsDecode(PackBitsDecoder *d, ByteSource *src, uint8_t *out, size_t n, size_t *produced) {
  size_t got = 0;
  int status = kDecodeOk;
  while (got < n) {
    if (d->runLeft) {
      size_t k = std::min((size_t)d->runLeft, n - got);
      memset(out + got, d->runByte, k);
      got += k;
      d->runLeft -= (uint32_t)k;
      continue;
    }
    if (!MoreBytes(src)) {
      status = kDecodeEnd;
      break;
    }
    if (d->literalLeft) {
      size_t k = std::min({(size_t)d->literalLeft, n - got, (size_t)(src->end - src->p)});
      memcpy(out + got, src->p, k);
      src->p += k;
      got += k;
      d->literalLeft -= (uint32_t)k;
      continue;
    }
    int h = (int8_t)*src->p++;
    if (h >= 0) {
      d->literalLeft = (uint32_t)h + 1;
    } else if (h != -128) {
      if (!MoreBytes(src)) {
        status = kDecodeEnd;
        break;
      }
      d->runByte = *src->p++;
      d->runLeft = (uint32_t)(1 - h);
    }
  }
  *produced = got;
  return got == n ? kDecodeOk : status;
}

size_t LzwEncodeBound(size_t n) {
  // One code of at most 12 bits per input byte, a Clear every few thousand
  // codes, the first Clear, the last string, End, and the final partial byte.
  size_t codes = n + n / 2048 + 4;
  return codes + codes / 2 + 2;
}

// Codes gather in a 64-bit word and leave it four bytes at a time; at most 31
// bits wait there between codes.
static inline uint8_t *PutCode(uint64_t &bits, int &bitCount, int codeBits, uint32_t code, uint8_t *out) {
  bits = bits << codeBits | code;
  bitCount += codeBits;
  if (bitCount >= 32) {
    bitCount -= 32;
    const uint32_t w = (uint32_t)(bits >> bitCount);
    out[0] = (uint8_t)(w >> 24);
    out[1] = (uint8_t)(w >> 16);
    out[2] = (uint8_t)(w >> 8);
    out[3] = (uint8_t)w;
    out += 4;
  }
  return out;
}

// Writes the whole bytes waiting, leaving fewer than 8 bits behind, so no call
// returns with more than a byte's worth of output held back.
static inline uint8_t *DrainBytes(uint64_t bits, int &bitCount, uint8_t *out) {
  while (bitCount >= 8) {
    bitCount -= 8;
    *out++ = (uint8_t)(bits >> bitCount);
  }
  return out;
}

static void ResetTable(LzwEncoder *e) {
  uint16_t *flat = &e->child[0][0];
  for (uint32_t i = 0; i < e->usedCount; i++) flat[e->used[i]] = 0;
  e->usedCount = 0;
  e->next = kLzwFirst;
  e->codeBits = 9;
}

uint8_t *LzwEncodeBegin(LzwEncoder *e, uint8_t *out) {
  e->bits = 0;
  e->bitCount = 0;
  e->current = -1;
  ResetTable(e);
  out = PutCode(e->bits, e->bitCount, e->codeBits, kLzwClear, out);
  return DrainBytes(e->bits, e->bitCount, out);
}

uint8_t *LzwEncodeBytes(LzwEncoder *e, const uint8_t *in, size_t n, uint8_t *out) {
  if (n == 0) return out;
  constexpr uint32_t kNoString = ~0u;
  size_t i = 0;
  uint32_t current;
  if (e->current < 0) {
    current = in[i++];
  } else {
    current = (uint32_t)e->current;
  }
  // The hot state lives in locals so that the loop keeps it in registers.
  uint64_t bits = e->bits;
  int bitCount = e->bitCount, codeBits = e->codeBits;
  uint32_t next = (uint32_t)e->next;
  uint16_t(*const child)[256] = e->child;
  while (i < n) {
    const uint32_t c = in[i++];
    const uint32_t found = child[current][c];
    if (found) {
      current = found;
      continue;
    }
    out = PutCode(bits, bitCount, codeBits, current, out);
    if (next == kLzwTableSize - 2) {
      // The table is full: the byte goes out as a code of its own, then Clear,
      // and the next string starts empty at 9 bits.
      out = PutCode(bits, bitCount, codeBits, c, out);
      out = PutCode(bits, bitCount, codeBits, kLzwClear, out);
      ResetTable(e);
      next = kLzwFirst;
      codeBits = 9;
      if (i == n) {
        current = kNoString;
        break;
      }
      current = in[i++];
      continue;
    }
    child[current][c] = (uint16_t)next;
    e->used[e->usedCount++] = current << 8 | c;
    next++;
    if (next == 1u << codeBits && codeBits < 12) codeBits++;
    current = c;
  }
  e->current = current == kNoString ? -1 : (int)current;
  e->bits = bits;
  e->next = (int)next;
  e->codeBits = codeBits;
  out = DrainBytes(bits, bitCount, out);
  e->bitCount = bitCount;
  return out;
}

uint8_t *LzwEncodeEnd(LzwEncoder *e, uint8_t *out) {
  if (e->current >= 0) {
    out = PutCode(e->bits, e->bitCount, e->codeBits, (uint32_t)e->current, out);
    // The decoder enters one more string on reading that code, and may widen
    // its codes before it reads End.
    e->next++;
    if (e->next == 1 << e->codeBits && e->codeBits < 12) e->codeBits++;
    e->current = -1;
  }
  out = PutCode(e->bits, e->bitCount, e->codeBits, kLzwEnd, out);
  out = DrainBytes(e->bits, e->bitCount, out);
  if (e->bitCount > 0) *out++ = (uint8_t)(e->bits << (8 - e->bitCount));
  e->bitCount = 0;
  return out;
}

size_t PackBitsEncodeRow(const uint8_t *in, size_t n, uint8_t *out) {
  uint8_t *o = out;
  size_t i = 0, literal = 0;  // literal: bytes gathered before i, not yet written
  auto flushLiteral = [&] {
    const uint8_t *s = in + i - literal;
    while (literal) {
      size_t k = std::min(literal, (size_t)128);
      *o++ = (uint8_t)(k - 1);
      memcpy(o, s, k);
      o += k;
      s += k;
      literal -= k;
    }
  };
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 127 && in[i + run] == in[i]) run++;
    if (run >= 3 || (run == 2 && literal == 0)) {
      flushLiteral();
      *o++ = (uint8_t)(1 - (int)run);
      *o++ = in[i];
    } else {
      literal += run;
    }
    i += run;
  }
  flushLiteral();
  return (size_t)(o - out);
}
