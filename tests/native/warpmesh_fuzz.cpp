// Fuzz target of the mesh file reader: any bytes read over a mesh that
// already has arrays; a refused file leaves it whole, an accepted one is
// warped and written back to the same bytes' size.
#include "geometry/warp/warp.h"
#include "core/runtime/results.h"
#include <cstring>
// Compiled in for the fuzzer's coverage marks (see tga_fuzz.cpp).
#include "geometry/warp/grid.cpp"
#include "geometry/warp/meshfile.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  WarpMesh m = {};
  m.columns = 2, m.rows = 3;
  m.flags = WARP_HORZ | WARP_VERT;
  if (AllocWarpArrays(&m) != 0) return 0;
  const int32_t box[4] = {0, 0, 63, 47};
  InitWarpMeshGrid(&m, box);
  const WarpMesh before = m;
  const int result = DecodeWarpMeshFile(data, size, &m);
  if (result != 0) {
    if (std::memcmp(&m, &before, sizeof m) != 0) __builtin_trap();
  } else {
    const size_t n = (size_t)WarpPointCount(m.columns, m.rows);
    if (n == 0 || size != 256 + n * 76 || EncodeWarpMeshFile(&m).size() != size) __builtin_trap();
    // The loaded mesh is usable: fitted onto a box, its curves computed.
    RemapWarpMesh(&m, box);
    UpdateWarpMeshSplines(&m);
  }
  FreeWarpArrays(&m);
  return 0;
}
