// A stand-in accuimr5.dll for tests: its read (ordinal 14) hands the row
// callback what a faulty library or a hostile file could: a row index
// outside the picture (file starting "I") or a byte count far beyond any row
// buffer (file starting "B"). The front end must refuse both. Every other
// ordinal answers as a library that reads nothing.
#include "platform/accuimr5/accuimr5.h"
#include <cstring>
#include <vector>

extern "C" {

int32_t ACCUAPI FakeRelease(int32_t) { return 0; }
int32_t ACCUAPI FakeLoadFile(const char *) { return -LS_UNSUPPORTED; }
HGLOBAL ACCUAPI FakeGetDib(int32_t, int32_t *, int32_t *, int32_t *) { return nullptr; }
int32_t ACCUAPI FakeLoadPage(HANDLE, int32_t, int32_t) { return -LS_UNSUPPORTED; }

int32_t ACCUAPI FakeRead(HANDLE file, int32_t, int32_t, AccuRowProc row, void *transfer, AccuHeaderProc header) {
  char kind = 0;
  DWORD got = 0;
  ReadFile(file, &kind, 1, &got, nullptr);
  ImportLibHeader h = {};
  h.size = 40, h.width = 6, h.height = 4, h.planes = 1, h.bitsPerPixel = 24, h.transparent = -1;
  if (int32_t stop = header(&h, transfer)) return stop;
  static std::vector<uint8_t> big(1u << 24, 0x5A);
  if (kind == 'I') {
    for (int32_t index : {4, -1, 1 << 30})
      if (int32_t stop = row(big.data(), transfer, index, 18)) return stop;
  } else {
    if (int32_t stop = row(big.data(), transfer, 0, (int32_t)big.size())) return stop;
  }
  for (int32_t y = 0; y < 4; y++)
    if (int32_t stop = row(big.data(), transfer, y, 18)) return stop;
  return 0;
}

int32_t ACCUAPI FakeWrite(HANDLE, const BITMAPINFO *, int32_t, AccuSaveRowProc, void *) { return LS_UNSUPPORTED; }
int32_t ACCUAPI FakeQuality(int32_t) { return 0; }
int32_t ACCUAPI FakeProgress(void *, AccuProgressProc, int32_t) { return 0; }
int32_t ACCUAPI FakePages(const char *) { return 1; }
int32_t ACCUAPI FakeHeader(const char *, ImportLibHeader *) { return -LS_UNSUPPORTED; }
int32_t ACCUAPI FakeLoadSize(int32_t, int32_t) { return 0; }

}  // extern "C"
