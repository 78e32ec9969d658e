// Fuzz target of the Photo CD pack reader: the resolution mask, rows of every
// base resolution and their conversion, on any bytes.
#include "codecs/photocd/pcdcodec.h"
#include "tests/native/fuzz_util.h"
#include "codecs/photocd/pcdcodec.cpp"

namespace {
int Convert(void *ctx, int32_t y, const uint8_t *ycc) {
  std::vector<uint8_t> *out = (std::vector<uint8_t> *)ctx;
  PcdRender r;
  PcdDefaultRender(&r);
  r.hasCurve = y & 1, r.showGamut = 1;
  for (int i = 0; i < kPcdCurveSize; i++) r.curve[i] = (uint8_t)i;
  PcdYccToColour(ycc, out->data(), 4, out->size() / 4, &r);
  return y >= 8;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  MemoryFile m = InputFile(data, size);
  uint32_t mask = 0;
  if (PcdProbe(m.io(), &mask) != ZE_OK) return 0;
  for (int32_t code = 0; code <= PCD_MAXCODE + 1; code++) {
    int32_t w = 768, h = 0;
    PcdResolutionSize(code, &w, &h);
    std::vector<uint8_t> out((size_t)w * 4);
    m.pos = 0;
    PcdReadYcc(m.io(), code, code, code + 16, Convert, &out);
  }
  return 0;
}
