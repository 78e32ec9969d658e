// Fuzz target of the objects file reader: any bytes as a ".zao" file. A
// refused file leaves nothing behind; a file read and placed into layers
// saves, and that save reads back and saves again to the same bytes.
#include "objects/file/codec.h"
#include "tests/native/fuzz_util.h"
// Compiled in for the fuzzer's coverage marks (see tga_fuzz.cpp).
#include "objects/file/codec.cpp"

namespace {

// A bitmap fill table of one entry: an empty path is not found, one starting
// with '!' fails to load, any other is entry 0.
int32_t FindFill(void *, const char *path, int32_t, int32_t) { return !path[0] ? -1 : path[0] == '!' ? ZE_NOMEM : 0; }
bool DescribeFill(void *, int32_t index, char *path, int32_t *formatId, int32_t *imageNumber) {
  if (index != 0) return false;
  snprintf(path, OBJFILE_PATHSIZE, "F");
  *formatId = -1, *imageNumber = 0;
  return true;
}
const ObjFileBitmapFills kFills = {nullptr, FindFill, DescribeFill};

int Read(const std::vector<uint8_t> &bytes, ObjFileContents *c) {
  MemoryFile m;
  m.bytes = bytes;
  CodecReader in;
  in.init(m.io());
  const int rc = ReadObjFile(in, &kFills, c);
  if (rc != ZE_OK && (c->objects.head || c->layers)) __builtin_trap();
  return rc;
}

// Places the contents into a new image's layers, replacing, and saves them.
std::vector<uint8_t> PlaceAndSave(ObjFileContents *c) {
  LayerList *image = NewLayerList(), *placed = nullptr;
  std::vector<uint8_t> saved;
  if (image && ObjFilePlaceLayers(c, image, 0, "", &placed) == ZE_OK) {
    MemoryFile m;
    CodecWriter out;
    out.init(m.io());
    if (WriteObjFile(out, placed, &c->objects, 0, &kFills) != ZE_OK) __builtin_trap();
    saved = m.bytes;
  }
  FreeLayerList(placed);
  FreeLayerList(image);
  return saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  ObjFileContents first = {};
  if (Read(std::vector<uint8_t>(data, data + size), &first) != ZE_OK) return 0;
  // Merging too: into a list of the default layer.
  ObjFileContents merged = {};
  if (Read(std::vector<uint8_t>(data, data + size), &merged) != ZE_OK) __builtin_trap();
  LayerList *image = NewLayerList(), *placed = nullptr;
  if (image && ObjFilePlaceLayers(&merged, image, 1, "merged", &placed) == ZE_OK && placed->count < image->count)
    __builtin_trap();
  FreeLayerList(placed);
  FreeLayerList(image);
  FreeObjFileContents(&merged);

  const std::vector<uint8_t> saved = PlaceAndSave(&first);
  FreeObjFileContents(&first);
  if (saved.empty()) return 0;
  ObjFileContents again = {};
  if (Read(saved, &again) != ZE_OK) __builtin_trap();
  const std::vector<uint8_t> resaved = PlaceAndSave(&again);
  FreeObjFileContents(&again);
  if (!resaved.empty() && resaved != saved) __builtin_trap();
  return 0;
}
