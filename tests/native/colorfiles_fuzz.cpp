// Fuzz target of the colour files: the CMYK table and curve files and the
// three calibration formats, read from any bytes. The first byte picks the
// reader; the rest is the file.
#include "geometry/calibration/colortables.h"
#include <unistd.h>
#include <cstdio>
#include <string>
// Compiled in for the fuzzer's coverage marks (see tga_fuzz.cpp).
#include "geometry/calibration/colortables.cpp"

namespace {
// The files the readers are given, removed as the fuzzer ends.
struct Scratch {
  std::string path = "/tmp/zadiri-colorfiles-" + std::to_string(getpid()), table = path + ".CLT";
  ~Scratch() { std::remove(path.c_str()), std::remove(table.c_str()); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  static const Scratch scratch;
  const std::string &path = scratch.path;
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  fwrite(data + 1, 1, size - 1, f);
  fclose(f);
  const int kind = data[0] % 5;
  if (kind < 2) {
    static CMYKTables t;
    DefaultCMYKTables(&t);
    // kind 0: the bytes as the table file (no curves); 1: as the curve file
    const std::string &table = scratch.table;
    if (kind == 1) {
      CMYKTables d;
      DefaultCMYKTables(&d);
      WriteCMYKFiles(table.c_str(), "", d);
    }
    ReadCMYKFiles(kind == 0 ? path.c_str() : table.c_str(), kind == 1 ? path.c_str() : "", &t);
    if (t.pointCount < 0 || t.pointCount > kCMYKMaxPoints) __builtin_trap();
  } else {
    static MonitorCalibration m;
    DefaultMonitorCalibration(&m);
    m.fileFormat = kind == 2 ? CAL_FORMAT_TABLE : kind == 3 ? CAL_FORMAT_TEXT : CAL_FORMAT_CONVERTED;
    if (ReadCalibrationFile(&m, path.c_str()) == 0 &&
        (m.greyGamma < 1 || m.greyGamma > 500 || m.white[0] < 0 || m.white[0] > 255))
      __builtin_trap();
  }
  return 0;
}
