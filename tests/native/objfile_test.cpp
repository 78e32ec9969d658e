// Objects files: fixtures of every version 1-8 written by tests/tools/zaofile.py
// from the file's documented layout are read, placed into a new image's
// layers and saved, and the Python reader checks every field and conversion
// of the save; layers replaced and merged; files that lie about counts,
// strings, nesting or their length are refused whole.
#include "objects/file/codec.h"
#include "tests/native/pnm_util.h"
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The system's interpreter where there is one: a version manager's shim
// costs a second a start.
std::string Tool() {
  return std::string(access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3") +
         " tests/tools/zaofile.py";
}

// The program's bitmap fill table, as a plain array. Paths with "MISSING"
// are not found; paths with "BROKEN" are found but fail to load.
struct FillTable {
  struct Entry {
    std::string path;
    int32_t formatId, imageNumber;
  };
  std::vector<Entry> entries;
  ObjFileBitmapFills procs() {
    return {this,
            [](void *ctx, const char *path, int32_t formatId, int32_t imageNumber) -> int32_t {
              auto *t = (FillTable *)ctx;
              if (strstr(path, "MISSING")) return -1;
              if (strstr(path, "BROKEN")) return -2;  // as the table answers a load that failed
              for (size_t i = 0; i < t->entries.size(); i++)
                if (t->entries[i].path == path) return (int32_t)i;
              t->entries.push_back({path, formatId, imageNumber});
              return (int32_t)t->entries.size() - 1;
            },
            [](void *ctx, int32_t index, char *path, int32_t *formatId, int32_t *imageNumber) {
              auto *t = (FillTable *)ctx;
              if (index < 0 || (size_t)index >= t->entries.size()) return false;
              snprintf(path, OBJFILE_PATHSIZE, "%s", t->entries[index].path.c_str());
              *formatId = t->entries[index].formatId, *imageNumber = t->entries[index].imageNumber;
              return true;
            }};
  }
};

struct ListFree {
  void operator()(LayerList *l) const { FreeLayerList(l); }
};
using Layers = std::unique_ptr<LayerList, ListFree>;

// A file read into its own contents, freed with the test.
struct Read {
  ObjFileContents c = {};
  int rc = ZE_OK;
  ~Read() { FreeObjFileContents(&c); }
};

void ReadBytes(const std::vector<uint8_t> &bytes, FillTable *fills, Read *out) {
  MemoryFile m;
  m.bytes = bytes;
  CodecReader in;
  in.init(m.io(), 256);  // small, so that reads cross its refills
  ObjFileBitmapFills procs = fills ? fills->procs() : ObjFileBitmapFills{};
  out->rc = ReadObjFile(in, fills ? &procs : nullptr, &out->c);
}

std::vector<uint8_t> Save(const LayerList *layers, const ObjList *objects, int selectedOnly, FillTable *fills) {
  MemoryFile m;
  CodecWriter out;
  out.init(m.io());
  ObjFileBitmapFills procs = fills ? fills->procs() : ObjFileBitmapFills{};
  EXPECT_EQ(WriteObjFile(out, layers, objects, selectedOnly, fills ? &procs : nullptr), ZE_OK);
  return m.bytes;
}

// Runs the Python tool; its output goes into the failure message.
void RunTool(const std::string &args) {
  std::string out;
  EXPECT_TRUE(RunCapture(Tool() + " " + args + " 2>&1", &out)) << args << "\n" << out;
}

// The tool's fixtures, written once: vN.zao, empty.zao, nestN.zao.
const TempFolder &Fixtures() {
  static TempFolder dir("objfile");
  static bool made = (RunTool("fixtures " + dir.dir), true);
  (void)made;
  return dir;
}
std::vector<uint8_t> Fixture(const std::string &name) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadFileBytes(Fixtures().path(name), &bytes)) << name;
  return bytes;
}

std::vector<ObjectNode *> TopLevel(const ObjList &list) {
  std::vector<ObjectNode *> v;
  for (ObjectNode *n = list.head; n; n = n->next) v.push_back(n);
  return v;
}

// Every version's fixture read into a new image (replacing its default
// layer) and saved holds what the layout says; a second save is the same.
TEST(ObjFile, EveryVersionSavesWhatItsFileHolds) {
  TempFolder dir("objfile");
  std::string check = "check";
  for (int version = 1; version <= 8; version++) {
    SCOPED_TRACE(version);
    FillTable fills;
    Read r;
    ReadBytes(Fixture("v" + std::to_string(version) + ".zao"), &fills, &r);
    ASSERT_EQ(r.rc, ZE_OK) << CodecErrorText();
    EXPECT_EQ(r.c.version, version);
    Layers image(NewLayerList());
    LayerList *placed = nullptr;
    ASSERT_EQ(ObjFilePlaceLayers(&r.c, image.get(), 0, "fixture", &placed), ZE_OK);
    Layers layers(placed);

    // What the file does not show: layer ids, the current layer, the bitmap
    // table's entries, the second font's name.
    std::vector<ObjectNode *> top = TopLevel(r.c.objects);
    ASSERT_EQ(top.size(), 8u);
    if (version >= 7) {
      ASSERT_EQ(layers->count, 3);
      EXPECT_EQ(layers->records[0].id, 2u);
      EXPECT_EQ(layers->records[2].id, 4u);
      EXPECT_EQ(layers->current, 1);
      // stored indexes 1, 2, 99 and -3: the last two out of range, so index 0
      const int32_t ids[] = {3, 4, 2, 2};
      for (int i = 0; i < 4; i++) EXPECT_EQ(top[i]->layerId, ids[i]) << i;
    } else {
      ASSERT_EQ(layers->count, 1);
      EXPECT_STREQ(layers->records[0].name, "A Layer");
      for (ObjectNode *n : top) EXPECT_EQ(n->layerId, 1);
    }
    ASSERT_EQ(fills.entries.size(), 1u);
    EXPECT_EQ(fills.entries[0].path, "C:\\FILLS\\TILE.BMP");
    EXPECT_EQ(fills.entries[0].formatId, version >= 8 ? 3 : -1);
    EXPECT_EQ(fills.entries[0].imageNumber, version >= 8 ? 2 : 0);
    const ObjTextSettings &text = ObjTextOf(top[4])->settings;
    EXPECT_STREQ(text.secondName, version >= 5 ? "Serif Face" : "");

    const std::vector<uint8_t> saved = Save(layers.get(), &r.c.objects, 0, &fills);
    const std::string name = dir.path("saved" + std::to_string(version) + ".zao");
    ASSERT_TRUE(WriteFileBytes(name, saved));
    check += " " + std::to_string(version) + " " + name;

    Read again;
    ReadBytes(saved, &fills, &again);
    ASSERT_EQ(again.rc, ZE_OK) << CodecErrorText();
    ASSERT_EQ(ObjFilePlaceLayers(&again.c, image.get(), 0, "saved", &placed), ZE_OK);
    Layers layers2(placed);
    EXPECT_EQ(Save(layers2.get(), &again.c.objects, 0, &fills), saved);
  }
  RunTool(check);
}

// An image with its default layer and no objects (or no object layer at
// all) saves as the signature, version 8, that layer and the list's end.
TEST(ObjFile, EmptySetIsExact) {
  const std::vector<uint8_t> want = Fixture("empty.zao");
  Layers layers(NewLayerList());
  const ObjList none = {};
  EXPECT_EQ(Save(layers.get(), nullptr, 0, nullptr), want);
  EXPECT_EQ(Save(layers.get(), &none, 0, nullptr), want);
  EXPECT_EQ(Save(layers.get(), &none, 1, nullptr), want);
}

// Saving the selection writes the selected top-level objects, compounds
// whole, and nothing of an unselected compound whose child is selected.
TEST(ObjFile, SelectionSavesTopLevelObjectsWhole) {
  TempFolder dir("objfile");
  FillTable fills;
  Read r;
  ReadBytes(Fixture("v8.zao"), &fills, &r);
  ASSERT_EQ(r.rc, ZE_OK) << CodecErrorText();
  Layers image(NewLayerList());
  LayerList *placed = nullptr;
  ASSERT_EQ(ObjFilePlaceLayers(&r.c, image.get(), 0, "", &placed), ZE_OK);
  Layers layers(placed);
  std::vector<ObjectNode *> top = TopLevel(r.c.objects);
  top[1]->selected = top[7]->selected = 1;  // an oval, the clipped compound
  ObjChildren(top[6])->head->selected = 1;  // a child of the unselected joined compound
  ASSERT_TRUE(WriteFileBytes(dir.path("sel.zao"), Save(layers.get(), &r.c.objects, 1, &fills)));
  RunTool("check 8:1,7 " + dir.path("sel.zao"));
}

std::string Show(const LayerList *l) {
  std::string s;
  for (int i = 0; i < l->count; i++) {
    if (i) s += ' ';
    if (i == l->current) s += '*';
    s += std::to_string(l->records[i].id) + ":" + std::to_string(l->records[i].flags) + ":" + l->records[i].name;
  }
  return s;
}

// Replacing and merging: the layer list the set gets, and the layer every
// object lands in. The image's own list is never changed.
TEST(ObjFile, LayersReplacedAndMerged) {
  const std::vector<uint8_t> v8 = Fixture("v8.zao"), v6 = Fixture("v6.zao");
  // The image's list: B (id 5, current) above A (id 1).
  Layers image(NewLayerList());
  image->records[0].flags = LAYER_EDITABLE | LAYER_VISIBLE;
  ASSERT_EQ(AddLayer(image.get(), "B", LAYER_DEFAULTFLAGS), ZE_OK);
  image->records[0].id = 5;
  const std::string imageBefore = Show(image.get());
  ASSERT_EQ(imageBefore, "*5:15:B 1:6:A Layer");

  // The fixture's table: Top (6), Middle (7, active), "" (4).
  std::vector<uint8_t> noActive = v8, emptyTable = {'z', 'a', 'o', 8, 0, 0, 0, 0};
  noActive[8 + 260] = 6;
  // one rectangle in layer 0, then the list's end
  const std::vector<uint8_t> v8rect = Fixture("nest0.zao");
  emptyTable.insert(emptyTable.end(), v8rect.begin() + 8 + 260, v8rect.end());

  struct Case {
    const char *what;
    const std::vector<uint8_t> *file;
    int merge;
    int32_t imageCurrent;  // the image list's current index for the read
    const char *layers;
    int32_t firstObjectLayer;
  } cases[] = {
      {"replace v8", &v8, 0, 0, "2:6:Top *3:7:Middle 4:4:", 3},
      {"replace v8 none active", &noActive, 0, 1, "2:6:Top *3:6:Middle 4:4:", 3},
      {"replace v8 none active, current beyond", &noActive, 0, 5, "*2:6:Top 3:6:Middle 4:4:", 3},
      {"replace v6", &v6, 0, 0, "*1:15:A Layer", 1},
      {"replace an empty table", &emptyTable, 0, 0, "*1:15:A Layer", 1},
      {"merge v8", &v8, 1, 0, "6:6:Top 7:6:Middle 8:6: *5:15:B 1:6:A Layer", 7},
      {"merge v6", &v6, 1, 0, "6:6:shapes *5:15:B 1:6:A Layer", 6},
      {"merge an empty table", &emptyTable, 1, 0, "*5:15:B 1:6:A Layer", 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Read r;
    FillTable fills;
    ReadBytes(*c.file, &fills, &r);
    ASSERT_EQ(r.rc, ZE_OK) << CodecErrorText();
    image->current = c.imageCurrent;
    LayerList *placed = nullptr;
    ASSERT_EQ(ObjFilePlaceLayers(&r.c, image.get(), c.merge, "shapes", &placed), ZE_OK);
    Layers layers(placed);
    EXPECT_EQ(Show(layers.get()), c.layers);
    image->current = 0;
    EXPECT_EQ(Show(image.get()), imageBefore);
    ASSERT_TRUE(r.c.objects.head);
    EXPECT_EQ(r.c.objects.head->layerId, c.firstObjectLayer);
    // children and text lines take their own stored layer, all listed
    std::vector<const ObjList *> lists = {&r.c.objects};
    while (!lists.empty()) {
      const ObjList *l = lists.back();
      lists.pop_back();
      for (ObjectNode *n = l->head; n; n = n->next) {
        EXPECT_GE(FindLayerIndex(layers.get(), (uint32_t)n->layerId), 0);
        if (ObjIsCompound(n->type)) lists.push_back(ObjChildren(n));
        if (n->type == OBJ_TEXT)
          for (int32_t i = 0; i < ObjTextOf(n)->lineCount; i++) lists.push_back(&ObjTextOf(n)->lines[i].glyphs);
      }
    }
  }
}

size_t Find(const std::vector<uint8_t> &bytes, const std::vector<uint8_t> &what) {
  auto at = std::search(bytes.begin(), bytes.end(), what.begin(), what.end());
  EXPECT_NE(at, bytes.end());
  return (size_t)(at - bytes.begin());
}
std::vector<uint8_t> Le32(uint32_t v) {
  return {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
}
void Put32(std::vector<uint8_t> *b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) (*b)[at + i] = (uint8_t)(v >> (8 * i));
}

// A file that breaks a bound is refused whole: nothing read is left, and
// the read reports why, never a crash, a huge allocation or a deep recursion.
TEST(ObjFile, BrokenFilesAreRefusedWhole) {
  const std::vector<uint8_t> v8 = Fixture("v8.zao");
  // Landmarks in the fixture (see zaofile.py): the first path's first point
  // (seed 3), the text's first settings field, the tile's path, the names.
  const size_t points = Find(v8, Le32(300)) - 4, textFirst = Find(v8, Le32(28105)) - 0;
  const size_t lineCount = textFirst - 8, tile = Find(v8, {'C', ':', '\\', 'F', 'I', 'L', 'L', 'S', '\\', 'T'});
  const size_t font = Find(v8, {'S', 'e', 'r', 'i', 'f'});
  std::vector<uint8_t> deep = Fixture("nest65.zao"), deepest = Fixture("nest3000.zao");

  auto patched = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> b = v8;
    Put32(&b, at, v);
    return b;
  };
  auto filled = [&](size_t at, size_t n) {
    std::vector<uint8_t> b = v8;
    memset(&b[at], 'x', n);
    return b;
  };
  std::vector<uint8_t> broken = v8;
  memcpy(&broken[tile + 9], "BROKEN", 6);
  struct Case {
    const char *what;
    std::vector<uint8_t> file;
    int rc;
  } cases[] = {
      {"no signature", patched(0, 0x08'4F'41'5A), ZE_UNSUPPORTED},
      {"version 0", patched(0, 0x00'6F'61'7A), ZE_UNSUPPORTED},
      {"version 9", patched(0, 0x09'6F'61'7A), ZE_UNSUPPORTED},
      {"version -1", patched(0, 0xFF'6F'61'7A), ZE_UNSUPPORTED},
      {"huge layer count", patched(4, 0x7FFFFFFF), ZE_UNSUPPORTED},
      {"negative layer count", patched(4, 0xFFFFFFFF), ZE_UNSUPPORTED},
      {"more layers than bytes", patched(4, 64), ZE_UNSUPPORTED},
      {"huge point count", patched(points, 0x7FFFFFFF), ZE_UNSUPPORTED},
      {"negative point count", patched(points, 0xFFFFFFFB), ZE_UNSUPPORTED},
      {"more points than bytes", patched(points, 1000), ZE_UNSUPPORTED},
      {"huge line count", patched(lineCount, 0x7FFFFFFF), ZE_UNSUPPORTED},
      {"negative line count", patched(lineCount, 0x80000000), ZE_UNSUPPORTED},
      {"layer name without end", filled(8 + 4, 256), ZE_UNSUPPORTED},
      {"bitmap path without end", filled(tile, OBJFILE_PATHSIZE), ZE_UNSUPPORTED},
      {"font name without end", filled(font, 144), ZE_UNSUPPORTED},
      {"unknown object type", patched(8 + 3 * 260 + 4, 8), ZE_UNSUPPORTED},
      {"unknown fill kind", patched(Find(v8, Le32(249)) + 4, 4), ZE_UNSUPPORTED},
      {"nested 65 deep", deep, ZE_UNSUPPORTED},
      {"nested 3000 deep", deepest, ZE_UNSUPPORTED},
      {"a bitmap fill that fails to load", broken, ZE_UNSUPPORTED},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FillTable fills;
    Read r;
    ReadBytes(c.file, &fills, &r);
    EXPECT_EQ(r.rc, c.rc);
    if (c.rc == ZE_UNSUPPORTED) EXPECT_STRNE(CodecErrorText(), "");
    EXPECT_EQ(r.c.objects.head, nullptr);
    EXPECT_EQ(r.c.layers, nullptr);
  }
  {
    // The fill's failure is told as what it is, with the picture's path.
    FillTable fills;
    Read r;
    ReadBytes(broken, &fills, &r);
    EXPECT_NE(strstr(CodecErrorText(), "BROKEN"), nullptr) << CodecErrorText();
  }
  // As deep as allowed still reads.
  Read ok;
  ReadBytes(Fixture("nest64.zao"), nullptr, &ok);
  EXPECT_EQ(ok.rc, ZE_OK) << CodecErrorText();

  // The fixture cut at every length through its layer table and first
  // objects, then at every fifth (each a few objects' reading).
  for (size_t n = 0; n < v8.size(); n += n < 2000 ? 1 : 5) {
    Read r;
    FillTable fills;
    ReadBytes(std::vector<uint8_t>(v8.begin(), v8.begin() + n), &fills, &r);
    ASSERT_EQ(r.rc, ZE_UNSUPPORTED) << n;
    ASSERT_EQ(r.c.objects.head, nullptr) << n;
    ASSERT_TRUE(fills.entries.empty()) << n;
  }
}

}  // namespace

namespace {

// Every attribute is held to what the settings can give it (sizes in the
// document units of a one-pixel picture, 32768 to the pixel): a file with
// one beyond is refused whole, one at the limit is read.
TEST(ObjFile, AttributesBeyondTheirRangeAreRefused) {
  const std::vector<uint8_t> v8 = Fixture("v8.zao");
  // The first object's attributes (seed 1, a solid fill; see zaofile.py):
  // its transparency 249 follows the five edge fields and the edge colour;
  // the seven fill values and eight stops come before the fields of
  // version 7 on.
  const size_t trans = Find(v8, Le32(249)), edge = trans - 13 - 20, ramp = trans + 8;
  const size_t tail = trans + 28 + 8 * (8 + 13), shadow = tail + 8 + 1 + 12 + 2;
  const size_t edgeTrans = edge, edgeW = edge + 8, edgeH = edge + 12, edgeAngle = edge + 16;
  const size_t edgeSoft = tail, soft = tail + 4;
  const size_t offset = shadow, angle = shadow + 4, shadowSoft = shadow + 8, shadowTrans = shadow + 12;
  const uint32_t most = 0x7FFFFFFF, least = 0x80000000;
  const struct {
    const char *what;
    size_t at;
    uint32_t value;
    int rc;
  } cases[] = {
      {"edge transparency 256", edgeTrans, 256, ZE_UNSUPPORTED},
      {"edge dot width 2^31-1", edgeW, most, ZE_UNSUPPORTED},
      {"edge dot height 2^31-1", edgeH, most, ZE_UNSUPPORTED},
      {"edge dot width negative", edgeW, 0xFFFFFFFF, ZE_UNSUPPORTED},
      {"edge dot width 9999 pixels", edgeW, 9999u * 32768, ZE_OK},
      {"edge dot height 9999 pixels and one", edgeH, 9999u * 32768 + 1, ZE_UNSUPPORTED},
      {"edge dot angle 360", edgeAngle, 360, ZE_UNSUPPORTED},
      {"transparency 256", trans, 256, ZE_UNSUPPORTED},
      {"transparency -1", trans, 0xFFFFFFFF, ZE_UNSUPPORTED},
      {"ramp angle -2^31", ramp, least, ZE_UNSUPPORTED},
      {"ramp angle 2^31-1", ramp, most, ZE_UNSUPPORTED},
      {"ramp angle 359.9 degrees", ramp, 3599, ZE_OK},
      {"ramp centre x -2^31", ramp + 4, least, ZE_UNSUPPORTED},
      {"ramp centre y 2^31-1", ramp + 8, most, ZE_UNSUPPORTED},
      {"ramp centre y a hundred boxes off", ramp + 8, (uint32_t)-100000, ZE_OK},
      {"ramp table start 256", ramp + 12, 256, ZE_UNSUPPORTED},
      {"ramp table length 257", ramp + 16, 257, ZE_UNSUPPORTED},
      {"edge softness 2^31-1", edgeSoft, most, ZE_UNSUPPORTED},
      {"edge softness 32767 pixels", edgeSoft, 32767u * 32768, ZE_OK},
      {"softness 2^31-1", soft, most, ZE_UNSUPPORTED},
      {"softness negative", soft, least, ZE_UNSUPPORTED},
      {"softness 32767 pixels", soft, 32767u * 32768, ZE_OK},
      {"shadow offset 2^31-1", offset, most, ZE_UNSUPPORTED},
      {"shadow offset negative", offset, 0xFFFFFFFF, ZE_UNSUPPORTED},
      {"shadow offset 9999 pixels", offset, 9999u * 32768, ZE_OK},
      {"shadow angle -2^31", angle, least, ZE_UNSUPPORTED},
      {"shadow angle 360 degrees", angle, 3600, ZE_UNSUPPORTED},
      {"shadow softness 2^31-1", shadowSoft, most, ZE_UNSUPPORTED},
      {"shadow softness 127 pixels", shadowSoft, 127u * 32768, ZE_OK},
      {"shadow softness 128 pixels", shadowSoft, 128u * 32768, ZE_UNSUPPORTED},
      {"shadow transparency 256", shadowTrans, 256, ZE_UNSUPPORTED},
  };
  // The landmarks hold the fixture's values.
  auto at = [&](size_t i) { return (int32_t)(v8[i] | v8[i + 1] << 8 | v8[i + 2] << 16 | (uint32_t)v8[i + 3] << 24); };
  ASSERT_EQ(std::vector<int32_t>({at(edgeTrans), at(edgeW), at(edgeH), at(edgeAngle)}),
            std::vector<int32_t>({201, 3, 4, 45}));
  ASSERT_EQ(std::vector<int32_t>({at(ramp), at(ramp + 4), at(ramp + 8), at(ramp + 12), at(ramp + 16)}),
            std::vector<int32_t>({901, -1001, 2345, 1, 40}));
  ASSERT_EQ(std::vector<int32_t>({at(edgeSoft), at(soft), at(offset), at(angle), at(shadowSoft), at(shadowTrans)}),
            std::vector<int32_t>({3, 7, 9, 1800, 6, 99}));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> b = v8;
    Put32(&b, c.at, c.value);
    FillTable fills;
    Read r;
    ReadBytes(b, &fills, &r);
    EXPECT_EQ(r.rc, c.rc) << CodecErrorText();
    if (c.rc != ZE_OK) {
      EXPECT_NE(strstr(CodecErrorText(), "out of its range"), nullptr) << CodecErrorText();
      EXPECT_EQ(r.c.objects.head, nullptr);
    }
  }
}

}  // namespace
