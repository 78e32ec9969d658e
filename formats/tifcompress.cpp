// LZW and PackBits for the TIFF codec: resumable row-at-a-time decoders that
// never read past their data nor write past the room they are given, and the
// matching encoders.
#include "formats/tifcompress.h"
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
        const uint64_t w = (uint64_t)p[0] << 56 | (uint64_t)p[1] << 48 | (uint64_t)p[2] << 40 |
                           (uint64_t)p[3] << 32 | (uint64_t)p[4] << 24 | (uint64_t)p[5] << 16 |
                           (uint64_t)p[6] << 8 | p[7];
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

static inline uint8_t *PutCode(LzwEncoder *e, int code, uint8_t *out) {
  e->bits = e->bits << e->codeBits | (uint32_t)code;
  e->bitCount += e->codeBits;
  while (e->bitCount >= 8) {
    e->bitCount -= 8;
    *out++ = (uint8_t)(e->bits >> e->bitCount);
  }
  return out;
}

static void ResetTable(LzwEncoder *e) {
  std::fill(e->hashKey, e->hashKey + kLzwHashSize, -1);
  e->next = kLzwFirst;
  e->codeBits = 9;
}

uint8_t *LzwEncodeBegin(LzwEncoder *e, uint8_t *out) {
  e->bits = 0;
  e->bitCount = 0;
  e->current = -1;
  e->codeBits = 9;
  ResetTable(e);
  return PutCode(e, kLzwClear, out);
}

static inline uint32_t HashOf(uint32_t key) { return key * 2654435761u >> (32 - 13); }

uint8_t *LzwEncodeBytes(LzwEncoder *e, const uint8_t *in, size_t n, uint8_t *out) {
  int current = e->current;
  size_t i = 0;
  while (i < n) {
    if (current < 0) {
      current = in[i++];
      continue;
    }
    const int c = in[i++];
    const int32_t key = current << 8 | c;
    uint32_t h = HashOf((uint32_t)key);
    while (e->hashKey[h] >= 0 && e->hashKey[h] != key) h = (h + 1) & (kLzwHashSize - 1);
    if (e->hashKey[h] == key) {
      current = e->hashCode[h];
      continue;
    }
    out = PutCode(e, current, out);
    if (e->next == kLzwTableSize - 2) {
      // The table is full: the byte goes out as a code of its own, then Clear,
      // and the next string starts empty at 9 bits.
      out = PutCode(e, c, out);
      out = PutCode(e, kLzwClear, out);
      ResetTable(e);
      current = -1;
    } else {
      e->hashKey[h] = key;
      e->hashCode[h] = (uint16_t)e->next++;
      if (e->next == 1 << e->codeBits && e->codeBits < 12) e->codeBits++;
      current = c;
    }
  }
  e->current = current;
  return out;
}

uint8_t *LzwEncodeEnd(LzwEncoder *e, uint8_t *out) {
  if (e->current >= 0) {
    out = PutCode(e, e->current, out);
    // The decoder enters one more string on reading that code, and may widen
    // its codes before it reads End.
    e->next++;
    if (e->next == 1 << e->codeBits && e->codeBits < 12) e->codeBits++;
    e->current = -1;
  }
  out = PutCode(e, kLzwEnd, out);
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
