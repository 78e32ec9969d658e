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
}

int LzwDecode(LzwDecoder *d, ByteSource *src, uint8_t *out, size_t n, size_t *produced) {
  size_t got = 0;
  if (d->pendingAt < d->pendingLen) {
    size_t k = std::min(n, (size_t)(d->pendingLen - d->pendingAt));
    memcpy(out, d->pending + d->pendingAt, k);
    d->pendingAt = (uint16_t)(d->pendingAt + k);
    got = k;
  }
  // The hot state lives in locals and goes back at the end.
  uint32_t bits = d->bits;
  int bitCount = d->bitCount, codeBits = d->codeBits, next = d->next, old = d->old;
  const uint8_t *p = src->p, *end = src->end;
  int status = kDecodeOk;
  while (got < n) {
    if (d->ended) {
      status = kDecodeEnd;
      break;
    }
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
      }
      bits = bits << 8 | *p++;
      bitCount += 8;
    }
    bitCount -= codeBits;
    int code = (int)(bits >> bitCount & ((1u << codeBits) - 1));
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
      out[got++] = (uint8_t)code;
      old = code;
      continue;
    }
    if (code > next) {
      d->badCode = (uint32_t)code;
      status = kDecodeBadCode;
      break;
    }
    if (next < kLzwTableSize) {
      d->prefix[next] = (uint16_t)old;
      d->suffix[next] = d->first[code == next ? old : code];
      d->first[next] = d->first[old];
      d->length[next] = (uint16_t)(d->length[old] + 1);
      next++;
      if (next >= (1 << codeBits) - 1 && codeBits < 12) codeBits++;
    }
    // A string is written from its last byte back along its prefixes.
    size_t len = d->length[code];
    uint8_t *q;
    bool fits = len <= n - got;
    q = fits ? out + got + len - 1 : d->pending + len - 1;
    int c = code;
    while (c > 255) {
      *q-- = d->suffix[c];
      c = d->prefix[c];
    }
    *q = (uint8_t)c;
    if (fits) {
      got += len;
    } else {
      size_t k = n - got;
      memcpy(out + got, d->pending, k);
      got = n;
      d->pendingAt = (uint16_t)k;
      d->pendingLen = (uint16_t)len;
    }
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
