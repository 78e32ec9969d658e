// Fuzz target of the TIFF reader: any bytes are opened and read row by row
// (in order, out of order, plane by plane) at a pixel form the input picks;
// the LZW and PackBits coders must also give back what they encoded, and the
// two LZW decoders agree on any input.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codecs/tifcodec.h"
#include "tests/native/fuzz_util.h"

// The coders' tables are megabytes: built once and reused, as the driver
// reuses them from strip to strip, so each input costs only its own work.
static LzwEncoder *const e = new LzwEncoder;
static LzwDecoder *const d = new LzwDecoder;
static LzwStripTable *const t = new LzwStripTable;

static void CheckCoders(const uint8_t *data, size_t size) {
  if (size == 0) return;
  size = size > 4096 ? 4096 : size;
  std::vector<uint8_t> enc(LzwEncodeBound(size));
  uint8_t *o = LzwEncodeBegin(e, enc.data());
  o = LzwEncodeBytes(e, data, size, o);
  o = LzwEncodeEnd(e, o);
  if ((size_t)(o - enc.data()) > enc.size()) abort();
  ByteSource src{enc.data(), o, nullptr, nullptr};
  LzwDecodeInit(d);
  std::vector<uint8_t> back(size);
  size_t got = 0;
  if (LzwDecode(d, &src, back.data(), size, &got) != kDecodeOk || got != size || memcmp(back.data(), data, size) != 0)
    abort();
  // The whole-strip decoder gives it back too, and on the raw input stops
  // where the row decoder stops, with the same bytes.
  std::vector<uint8_t> strip(kLzwStripLead + size + kLzwStripSlack);
  LzwStripBufferInit(strip.data());
  uint32_t bad = 0;
  if (LzwDecodeStrip(t, enc.data(), (size_t)(o - enc.data()), strip.data(), size, &got, &bad) != kDecodeOk ||
      got != size || memcmp(strip.data() + kLzwStripLead, data, size) != 0)
    abort();
  ByteSource raw{data, data + size, nullptr, nullptr};
  LzwDecodeInit(d);
  const int rowSt = LzwDecode(d, &raw, back.data(), size, &got);
  size_t stripGot = 0;
  if (LzwDecodeStrip(t, data, size, strip.data(), size, &stripGot, &bad) != rowSt || stripGot != got ||
      memcmp(strip.data() + kLzwStripLead, back.data(), got) != 0)
    abort();
  std::vector<uint8_t> pb(PackBitsBound(size));
  size_t n = PackBitsEncodeRow(data, size, pb.data());
  ByteSource psrc{pb.data(), pb.data() + n, nullptr, nullptr};
  PackBitsDecoder pd;
  if (PackBitsDecode(&pd, &psrc, back.data(), size, &got) != kDecodeOk || got != size ||
      memcmp(back.data(), data, size) != 0)
    abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  CheckCoders(data, size);
  MemoryFile m = InputFile(data, size);
  TiffReader r;
  if (TiffOpenRead(&r, m.io()) != ZE_OK) return 0;
  static const int forms[4] = {1, 3, 4, 5};
  const int out = forms[size % 4];
  const int32_t w = r.image.width, h = r.image.height;
  std::vector<uint8_t> row((size_t)w * 5);
  // Enough rows to reach every strip kind; the rest of a tall image adds nothing.
  const int32_t rows = h < 64 ? h : 64;
  for (int32_t y = 0; y < rows; y++)
    if (TiffReadPixelRows(&r, y, 1, row.data(), out) < 0) break;
  TiffReadPixelRows(&r, h - 1, 1, row.data(), out);
  TiffReadPixelRows(&r, rows / 2, 1, row.data(), out);
  std::vector<uint8_t> plane(r.rowBytes);
  TiffReadRows(&r, r.planes - 1, 0, 1, plane.data(), plane.size());
  char text[64];
  TiffGetTag(&r, 270, text, sizeof text);
  TiffGetTag(&r, kTagXResolution, text, sizeof text);
  return 0;
}
