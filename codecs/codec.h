// The contract of the program's image codecs: bytes come in through a CodecIO
// (the driver glue binds it to a file handle, tests to memory), rows go out to
// the caller; failures are result codes, and the detail of what was wrong goes
// into the thread's codec error text for the message. Portable: no windows.h.
#pragma once
#include "core/memory/imageflags.h"
#include "core/runtime/results.h"
#include "codecs/checked.h"
#include <cstddef>
#include <cstdint>
#include <vector>

// Byte source and sink. Any callback may be null where a codec does not need it.
struct CodecIO {
  void *ctx;
  size_t (*read)(void *ctx, void *buf, size_t n);         // bytes read; 0 at end or failure
  size_t (*write)(void *ctx, const void *buf, size_t n);  // bytes written
  int (*seek)(void *ctx, int64_t pos);                    // 0, or non-zero on failure
  int64_t (*tell)(void *ctx);
  int64_t (*size)(void *ctx);  // -1 when unknown
  size_t bufferSize = 0;       // the buffer readers and writers over it take by default; 0: kCodecBufferMax
};

// Memory-backed I/O for tests, fuzzing and in-memory files.
struct MemoryFile {
  std::vector<uint8_t> bytes;
  size_t pos = 0;
  CodecIO io();
};
// Reading bytes someone else holds (a locked clipboard block): never past
// size, never written.
struct MemoryView {
  const uint8_t *data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  CodecIO io();
};

// The buffered load of file data where the source names none, and the
// largest that a buffer may be.
constexpr size_t kCodecBufferMax = 65520;
constexpr size_t kCodecBufferLimit = 16u << 20;

// Buffered reader whose failure is sticky: after a short read every later read
// yields zeros and failed() stays true, so a codec tests it once per row.
struct CodecReader {
  CodecIO io;
  std::vector<uint8_t> buf;
  size_t have = 0, at = 0;
  int64_t base = 0;  // file position of buf[0]
  bool failed = false;

  // bufferSize 0: the source's bufferSize.
  void init(const CodecIO &source, size_t bufferSize = 0);
  int64_t tell() const { return base + (int64_t)at; }
  bool seek(int64_t pos);
  size_t read(void *out, size_t n);  // short count at end of data (and sets failed)
  // n bytes at pos: through the buffer when it holds them or pos continues
  // the reading, else straight from the source without loading the buffer,
  // so that scattered rows cost only their own bytes. As read() otherwise.
  size_t readAt(int64_t pos, void *out, size_t n);
  bool skip(uint64_t n);
  uint8_t u8();
  uint16_t le16();
  uint32_t le32();
  uint16_t be16();
  uint32_t be32();
  int64_t fileSize() const { return io.size ? io.size(io.ctx) : -1; }

 private:
  bool fill();
};

// Buffered writer; failure is sticky too.
struct CodecWriter {
  CodecIO io;
  std::vector<uint8_t> buf;
  size_t used = 0;
  bool failed = false;

  void init(const CodecIO &sink, size_t bufferSize = 0);
  void write(const void *data, size_t n);
  void u8(uint8_t v) { write(&v, 1); }
  void le16(uint16_t v);
  void le32(uint32_t v);
  void be16(uint16_t v);
  void be32(uint32_t v);
  bool flush();
  // The last flush of a whole file: ZE_OK, or ZE_DISKFULL with "<format>:
  // writing the file failed" as the codec error.
  int finish(const char *format);
  int64_t tell() const;
  bool seek(int64_t pos);  // flushes first
};

// Converts `count` pixels between the program's pixel sizes (bytes per pixel:
// 1 grey; 3 blue, green, red; 4 with a fourth byte; 5 CMYK with alpha): colour
// to grey is (b + g + r + 2) / 3, grey to colour fills three bytes, bytes
// added are 0 and bytes dropped are lost. src and dst must not overlap.
void CodecConvertPixels(const uint8_t *src, int fromBytes, uint8_t *dst, int toBytes, size_t count);

// In-place updates of an existing file: writes at given positions, gathering
// adjacent ones into one buffered write; failure is sticky. A reader sharing
// the file must call flush() before it reads and drop what it had buffered.
struct CodecPatchWriter {
  CodecIO io{};
  std::vector<uint8_t> buf;
  int64_t pos = 0;  // file position of buf[0]
  size_t used = 0;
  bool failed = false;

  void init(const CodecIO &sink, size_t bufferSize = 0);
  void write(int64_t at, const void *data, size_t n);
  bool flush();
};

// The calling thread's description of the last codec failure ("" when none).
const char *CodecErrorText();
void CodecSetError(const char *format, ...) __attribute__((format(printf, 1, 2)));
void CodecClearError();
