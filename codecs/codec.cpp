// Buffered, sticky-failure reading and writing for the codecs, memory files,
// and the per-thread codec error text.
#include "codecs/codec.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Puts a fixed buffer between a codec and the callbacks of a CodecIO, and supplies such callbacks
// over memory. init sizes the buffer and must come first. Reading drains the buffer and refills it
// when empty; writing gathers bytes and hands them on when it is full or flushed, so a writer
// needs a last flush. A failure sets a flag that stops further loads and sink writes, while reads
// past the buffered bytes return zeros, so codecs can test it late. Error text is kept apart, per
// thread.
static size_t MemRead(void *ctx, void *buf, size_t n) {
  MemoryFile *m = (MemoryFile *)ctx;
  size_t left = m->pos < m->bytes.size() ? m->bytes.size() - m->pos : 0;
  if (n > left) n = left;
  if (n) memcpy(buf, m->bytes.data() + m->pos, n);
  m->pos += n;
  return n;
}
static size_t MemWrite(void *ctx, const void *buf, size_t n) {
  MemoryFile *m = (MemoryFile *)ctx;
  // Writing past the end grows the file, and resize fills any gap with zeros: 4 bytes held,
  // position 10, 2 bytes written leaves 12 bytes with 4 to 9 zero.
  if (m->pos + n > m->bytes.size()) m->bytes.resize(m->pos + n);
  if (n) memcpy(m->bytes.data() + m->pos, buf, n);
  m->pos += n;
  return n;
}
static int MemSeek(void *ctx, int64_t pos) {
  MemoryFile *m = (MemoryFile *)ctx;
  if (pos < 0) return 1;
  m->pos = (size_t)pos;
  return 0;
}
static int64_t MemTell(void *ctx) { return (int64_t)((MemoryFile *)ctx)->pos; }
static int64_t MemSize(void *ctx) { return (int64_t)((MemoryFile *)ctx)->bytes.size(); }

CodecIO MemoryFile::io() { return CodecIO{this, MemRead, MemWrite, MemSeek, MemTell, MemSize, 0}; }

static size_t ViewRead(void *ctx, void *buf, size_t n) {
  MemoryView *m = (MemoryView *)ctx;
  size_t left = m->pos < m->size ? m->size - m->pos : 0;
  if (n > left) n = left;
  if (n) memcpy(buf, m->data + m->pos, n);
  m->pos += n;
  return n;
}
// Taking 0 bytes makes a writer over a view fail at its first flush that holds data.
static size_t ViewWrite(void *, const void *, size_t) { return 0; }
static int ViewSeek(void *ctx, int64_t pos) {
  if (pos < 0) return 1;
  ((MemoryView *)ctx)->pos = (size_t)pos;
  return 0;
}
static int64_t ViewTell(void *ctx) { return (int64_t)((MemoryView *)ctx)->pos; }
static int64_t ViewSize(void *ctx) { return (int64_t)((MemoryView *)ctx)->size; }
CodecIO MemoryView::io() { return CodecIO{this, ViewRead, ViewWrite, ViewSeek, ViewTell, ViewSize, 0}; }

// Gives a reader or writer its buffer: the size asked, else the source's,
// else kCodecBufferMax; at least 16 bytes, at most kCodecBufferLimit.
static void SizeBuffer(std::vector<uint8_t> &buf, size_t bufferSize, const CodecIO &io) {
  if (bufferSize == 0) bufferSize = io.bufferSize ? io.bufferSize : kCodecBufferMax;
  // The loops in the writers need room for at least one byte: with an empty buffer they would take
  // 0 bytes and never end.
  if (bufferSize < 16) bufferSize = 16;
  if (bufferSize > kCodecBufferLimit) bufferSize = kCodecBufferLimit;
  buf.assign(bufferSize, 0);
}

// Appends what fits of d[0..n) to a writer's buffer; returns the bytes taken.
static size_t TakeIntoBuffer(std::vector<uint8_t> &buf, size_t &used, const uint8_t *d, size_t n) {
  size_t take = buf.size() - used;
  if (take > n) take = n;
  memcpy(buf.data() + used, d, take);
  used += take;
  return take;
}

void CodecReader::init(const CodecIO &source, size_t bufferSize) {
  io = source;
  SizeBuffer(buf, bufferSize, source);
  have = at = 0;
  // Positions count from where the source stands, so tell() is right for a picture inside a larger
  // file; without a tell callback they start at 0.
  base = io.tell ? io.tell(io.ctx) : 0;
  failed = false;
}

bool CodecReader::fill() {
  // The old load must be counted before have is reset, or buf[0] would keep the earlier position
  // and tell() would run behind.
  base += (int64_t)have;
  have = at = 0;
  if (failed || !io.read) return false;
  have = io.read(io.ctx, buf.data(), buf.size());
  return have > 0;
}

bool CodecReader::seek(int64_t pos) {
  // The end of the load counts as inside: with base 100 and 50 bytes held, 150 just empties the
  // buffer and the next read refills from there. This path leaves failed as it was.
  if (pos >= base && pos <= base + (int64_t)have) {
    at = (size_t)(pos - base);
    return true;
  }
  if (!io.seek || io.seek(io.ctx, pos) != 0) {
    failed = true;
    return false;
  }
  base = pos;
  have = at = 0;
  return true;
}

size_t CodecReader::read(void *out, size_t n) {
  uint8_t *o = (uint8_t *)out;
  size_t done = 0;
  while (done < n) {
    if (at == have && !fill()) {
      // Zeroing the rest gives the integer readers defined bytes: with only 0x34 left, le16
      // returns 0x0034.
      failed = true;
      memset(o + done, 0, n - done);
      return done;
    }
    size_t take = have - at;
    if (take > n - done) take = n - done;
    memcpy(o + done, buf.data() + at, take);
    at += take;
    done += take;
  }
  return done;
}

size_t CodecReader::readAt(int64_t pos, void *out, size_t n) {
  const bool inBuffer = pos >= base && pos + (int64_t)n <= base + (int64_t)have;
  if (failed || inBuffer || pos == tell()) return seek(pos) ? read(out, n) : 0;
  if (!io.seek || !io.read || io.seek(io.ctx, pos) != 0) {
    failed = true;
    memset(out, 0, n);
    return 0;
  }
  size_t got = io.read(io.ctx, out, n);
  // The source now stands behind the bytes delivered, so the emptied buffer is based there: 300
  // bytes at 1000 leave base 1300.
  base = pos + (int64_t)got;
  have = at = 0;
  if (got < n) {
    failed = true;
    memset((uint8_t *)out + got, 0, n - got);
  }
  return got;
}

bool CodecReader::skip(uint64_t n) {
  if (n <= have - at) {
    at += (size_t)n;
    return true;
  }
  return seek(tell() + (int64_t)n);
}

uint8_t CodecReader::u8() {
  if (at < have) return buf[at++];
  uint8_t v;
  read(&v, 1);
  return v;
}
uint16_t CodecReader::le16() {
  uint8_t b[2];
  read(b, 2);
  return (uint16_t)(b[0] | b[1] << 8);
}
uint32_t CodecReader::le32() {
  uint8_t b[4];
  read(b, 4);
  return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}
uint16_t CodecReader::be16() {
  uint8_t b[2];
  read(b, 2);
  return (uint16_t)(b[0] << 8 | b[1]);
}
uint32_t CodecReader::be32() {
  uint8_t b[4];
  read(b, 4);
  return (uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8 | (uint32_t)b[3];
}

void CodecWriter::init(const CodecIO &sink, size_t bufferSize) {
  io = sink;
  SizeBuffer(buf, bufferSize, sink);
  used = 0;
  failed = false;
}

bool CodecWriter::flush() {
  if (used && !failed) {
    if (!io.write || io.write(io.ctx, buf.data(), used) != used) failed = true;
  }
  // Emptied even after a failure, so that used stays within the buffer; the bytes are lost and
  // failed reports it.
  used = 0;
  return !failed;
}

int CodecWriter::finish(const char *format) {
  if (flush()) return ZE_OK;
  CodecSetError("%s: writing the file failed", format);
  return ZE_DISKFULL;
}

void CodecWriter::write(const void *data, size_t n) {
  const uint8_t *d = (const uint8_t *)data;
  while (n && !failed) {
    if (used == buf.size()) flush();
    size_t take = TakeIntoBuffer(buf, used, d, n);
    d += take;
    n -= take;
  }
}
void CodecWriter::le16(uint16_t v) {
  uint8_t b[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
  write(b, 2);
}
void CodecWriter::le32(uint32_t v) {
  uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
  write(b, 4);
}
void CodecWriter::be16(uint16_t v) {
  uint8_t b[2] = {(uint8_t)(v >> 8), (uint8_t)v};
  write(b, 2);
}
void CodecWriter::be32(uint32_t v) {
  uint8_t b[4] = {(uint8_t)(v >> 24), (uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v};
  write(b, 4);
}
int64_t CodecWriter::tell() const { return (io.tell ? io.tell(io.ctx) : 0) + (int64_t)used; }
bool CodecWriter::seek(int64_t pos) {
  // Waiting bytes belong at the old position and must leave before the sink moves.
  if (!flush()) return false;
  if (!io.seek || io.seek(io.ctx, pos) != 0) failed = true;
  return !failed;
}

void CodecConvertPixels(const uint8_t *src, int fromBytes, uint8_t *dst, int toBytes, size_t count) {
  if (fromBytes == toBytes) {
    memcpy(dst, src, count * (size_t)fromBytes);
  } else if (toBytes == 1) {
    for (size_t i = 0; i < count; i++, src += fromBytes) dst[i] = (uint8_t)((src[0] + src[1] + src[2] + 2) / 3);
  } else if (fromBytes == 1) {
    for (size_t i = 0; i < count; i++, dst += toBytes) {
      dst[0] = dst[1] = dst[2] = src[i];
      for (int k = 3; k < toBytes; k++) dst[k] = 0;
    }
  } else {
    int keep = fromBytes < toBytes ? fromBytes : toBytes;
    for (size_t i = 0; i < count; i++, src += fromBytes, dst += toBytes) {
      for (int k = 0; k < keep; k++) dst[k] = src[k];
      for (int k = keep; k < toBytes; k++) dst[k] = 0;
    }
  }
}

void CodecPatchWriter::init(const CodecIO &sink, size_t bufferSize) {
  io = sink;
  SizeBuffer(buf, bufferSize, sink);
  used = 0;
  failed = false;
}

bool CodecPatchWriter::flush() {
  if (used && !failed) {
    // Seeking before each write lets others move the shared file's position between flushes.
    if (!io.seek || !io.write || io.seek(io.ctx, pos) != 0 || io.write(io.ctx, buf.data(), used) != used) failed = true;
  }
  used = 0;
  return !failed;
}

void CodecPatchWriter::write(int64_t at, const void *data, size_t n) {
  const uint8_t *d = (const uint8_t *)data;
  // A gap or a step back ends the run: with pos 100 and 20 bytes held, a write at 120 joins them,
  // one at 110 or 200 flushes first.
  if (used && at != pos + (int64_t)used) flush();
  while (n && !failed) {
    if (used == buf.size()) flush();
    // Also reached inside one long write, after a full buffer went out; at has moved on by then,
    // so the next run starts at the right place.
    if (used == 0) pos = at;
    size_t take = TakeIntoBuffer(buf, used, d, n);
    d += take;
    at += (int64_t)take;
    n -= take;
  }
}

static thread_local char t_codecError[512];

const char *CodecErrorText() { return t_codecError; }
void CodecClearError() { t_codecError[0] = 0; }
void CodecSetError(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  // Longer text is cut to 511 characters and a zero; a formatting failure leaves the text empty.
  if (vsnprintf(t_codecError, sizeof t_codecError, format, ap) < 0) t_codecError[0] = 0;
  va_end(ap);
}
