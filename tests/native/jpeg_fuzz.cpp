// Fuzz target of the JPEG reader: the header, then the whole picture at full
// size and through the scaled decode, on any bytes.
#include "codecs/library/jpegcodec.h"
#include "tests/native/fuzz_util.h"
// The codec is compiled into this target, so that its branches carry the
// fuzzer's coverage marks; the library's copies are then never linked in.
#include "codecs/library/jpegkernels.cpp"
#include "codecs/library/jpegread.cpp"

namespace {
struct Seen {
  LibImageInfo info{};
  int rows = 0;
  uint32_t sum = 0;
};
int OnHeader(void *ctx, const LibImageInfo *info) {
  ((Seen *)ctx)->info = *info;
  return 0;
}
int OnRow(void *ctx, int32_t, const uint8_t *p) {
  Seen *s = (Seen *)ctx;
  int bytes = s->info.form == LPF_GREY ? 1 : s->info.form == LPF_RGB ? 3 : 4;
  for (int x = 0; x < s->info.width * bytes; x++) s->sum += p[x];  // every byte delivered is read
  return ++s->rows >= kFuzzRows ? 1 : 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  MemoryFile m = InputFile(data, size);
  JpegForcePlainKernels(size & 1);  // both kernel forms meet the fuzzer
  Seen head;
  LibImageSink sink{&head, OnHeader, OnRow};
  LibReadOptions opt{};
  opt.headerOnly = 1;
  if (JpegRead(m.io(), &opt, &sink) != ZE_OK) return 0;
  // Pictures of many megapixels are valid; they only slow the search down.
  if ((uint64_t)head.info.width * head.info.height > (1u << 20)) return 0;
  for (int maxWidth : {0, 1}) {
    m.pos = 0;
    Seen s;
    LibImageSink all{&s, OnHeader, OnRow};
    LibReadOptions o{};
    o.maxWidth = maxWidth;
    JpegRead(m.io(), &o, &all);
  }
  return 0;
}
