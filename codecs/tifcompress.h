// The TIFF codec's compression schemes: LZW (codes of 9 to 12 bits, most
// significant bit first, the width growing one code early) and PackBits, both
// decoded a row at a time with their state carried from row to row within a
// strip, and encoded a row at a time. Portable: no windows.h.
#pragma once
#include <cstddef>
#include <cstdint>

// Where a decoder takes compressed bytes from: a window [p, end) and a routine
// that refills it; refill returns false at the end of the data (or on a read
// failure, which its owner records).
struct ByteSource {
  const uint8_t *p = nullptr, *end = nullptr;
  void *ctx = nullptr;
  bool (*refill)(ByteSource *src) = nullptr;
};

enum : int {
  kDecodeOk = 0,       // the output asked for is complete
  kDecodeEnd = 1,      // the data ended (end of information, or no more bytes) first
  kDecodeBadCode = 2,  // an LZW code that is neither in the table nor the next free one
};

constexpr int kLzwClear = 256, kLzwEnd = 257, kLzwFirst = 258, kLzwTableSize = 4096;

// Decoding state of one strip. About 60 KB: keep it on the heap.
struct LzwDecoder {
  uint64_t at[kLzwTableSize];      // where in the strip's output the string last came out
  uint16_t prefix[kLzwTableSize];  // the code of the string without its last byte
  uint16_t length[kLzwTableSize];  // string length; 0 for Clear and End
  uint8_t suffix[kLzwTableSize];   // the string's last byte
  uint8_t first[kLzwTableSize];    // the string's first byte
  uint8_t pending[kLzwTableSize];  // a string that did not fit the last output
  uint16_t pendingAt, pendingLen;
  uint64_t bits;   // input bits not yet used are the low bitCount bits
  uint64_t total;  // bytes of the strip handed out so far
  uint64_t oldAt;  // where the string of `old` came out
  int bitCount, codeBits, next, old;
  bool ended;
  uint32_t badCode;  // the offending code after kDecodeBadCode
};

void LzwDecodeInit(LzwDecoder *d);
// Decodes up to n bytes into out; *produced receives how many came out. Returns
// kDecodeOk when all n came out, else why they did not. A string longer than
// the room left is kept and handed out first by the next call.
int LzwDecode(LzwDecoder *d, ByteSource *src, uint8_t *out, size_t n, size_t *produced);

// Whole-strip LZW decoding. The strip comes out in one buffer, so every
// string stays where it first came out: the table holds only each string's
// place and length, and a code's string is copied from there in 8-byte words.
// The buffer starts with the 256 single-byte strings (kLzwStripLead bytes,
// written by LzwStripBufferInit), then the strip's n bytes, then
// kLzwStripSlack bytes that the word copies may overwrite.
constexpr size_t kLzwStripLead = 256, kLzwStripSlack = 16;
struct LzwStripEntry {
  uint32_t at, len;  // place in the buffer and length of a string
};
struct LzwStripTable {
  LzwStripEntry e[kLzwTableSize + 1];  // the last one takes the entries of a full table
};
void LzwStripBufferInit(uint8_t *buf);
// Decodes in[0, inLen) into buf + kLzwStripLead, n bytes at most (the buffer
// holds kLzwStripLead + n + kLzwStripSlack bytes, fewer than 2^32). Never reads
// past in + inLen. *produced: bytes that came out. kDecodeOk when n came out,
// kDecodeEnd when End or the data's end came first, kDecodeBadCode with
// *badCode for a code that is neither in the table nor the next free one.
int LzwDecodeStrip(LzwStripTable *t, const uint8_t *in, size_t inLen, uint8_t *buf, size_t n, size_t *produced,
                   uint32_t *badCode);

// PackBits decoding state: a literal or a run may continue into the next row.
struct PackBitsDecoder {
  uint32_t literalLeft = 0, runLeft = 0;
  uint8_t runByte = 0;
};
int PackBitsDecode(PackBitsDecoder *d, ByteSource *src, uint8_t *out, size_t n, size_t *produced);

// LZW encoding state of one strip: a direct table of each string's extensions,
// child[code][byte] = the code of that string plus that byte, 0 for none (no
// string has code 0 but the byte 0 itself, which is never a child). A table
// reset clears only the entries listed in `used`, so the 2 MB table is zeroed
// once, here, and never swept again. Keep it on the heap.
struct LzwEncoder {
  uint16_t child[kLzwTableSize][256] = {};
  uint32_t used[kLzwTableSize];  // (code << 8 | byte) of each entry made since the last reset
  uint32_t usedCount = 0;
  int next, codeBits, current;  // current: code of the string being extended, -1 none
  uint64_t bits;                // output bits not yet written are the low bitCount bits
  int bitCount;
};
// Most bytes LZW output may take for n input bytes, with the Clear and End
// codes and the flush of the last bits.
size_t LzwEncodeBound(size_t n);
// Each returns the output position after what it wrote; out must have room for
// LzwEncodeBound of the bytes encoded since the last call that wrote.
uint8_t *LzwEncodeBegin(LzwEncoder *e, uint8_t *out);
uint8_t *LzwEncodeBytes(LzwEncoder *e, const uint8_t *in, size_t n, uint8_t *out);
uint8_t *LzwEncodeEnd(LzwEncoder *e, uint8_t *out);

// PackBits of one row; out needs PackBitsBound(n) bytes. Returns bytes written.
inline size_t PackBitsBound(size_t n) { return n + (n + 127) / 128 + 1; }
size_t PackBitsEncodeRow(const uint8_t *in, size_t n, uint8_t *out);
