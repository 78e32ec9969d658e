// Shared steps of the fuzz targets of the row readers. Header only.
#pragma once
#include "codecs/codec.h"
#include "core/runtime/results.h"

// Rows a pass reads at most: enough for every branch of a row reader, while a
// header that claims a huge picture does not make one input slow.
constexpr int kFuzzRows = 64;

// The fuzzer's bytes as a file.
inline MemoryFile InputFile(const uint8_t *data, size_t size) {
  MemoryFile m;
  m.bytes.assign(data, data + size);
  return m;
}

// pass(want) once per pixel size the readers deliver (0 as stored, 1, 3 and 4
// bytes), each time with the file m back at its first byte.
template <class F>
void EachDeliveredSize(MemoryFile &m, F pass) {
  for (int want : {0, 1, 3, 4}) {
    m.pos = 0;
    pass(want);
  }
}

// The first rows in order through next(out), which answers a result code; out
// is null (the reader may skip the pixels) for every `every`th row from the
// first. Ends at the first failure.
template <class F>
void ReadFirstRows(int height, int every, F next) {
  uint8_t *p;
  for (int row = 0; row < height && row < kFuzzRows; row++)
    if (next(row % every ? &p : nullptr) != ZE_OK) break;
}
