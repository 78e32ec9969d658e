// Objects files on disk: a load replaces or adds to an object set and its
// layers, a refused file shows "Invalid Object or Lasso File" and changes
// nothing, a set without objects saves as the empty set, and a save that
// cannot complete leaves the old file as it was. The files are the native
// tests' corpus, written by tests/tools/zaofile.py.
#include "objects/file/disk.h"
#include "tests/support/boxcatcher.h"
#include "tests/support/libfiles.h"
#include <gtest/gtest.h>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

using libfiles::ReadAll;
using libfiles::WriteAll;

std::string Corpus(const char *name) {
  const char *src = getenv("ZADIRI_SRC");
  return ReadAll(std::string(src ? src : "..") + "/tests/corpus/objfile/" + name);
}

// A folder of this test's own under the temporary folder, emptied at the end.
struct Folder {
  std::string dir;
  Folder() {
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    dir = std::string(base) + "zobjfile" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
  }
  ~Folder() {
    for (const std::string &name : Names()) DeleteFileA(path(name).c_str());
    RemoveDirectoryA(dir.c_str());
  }
  std::string path(const std::string &name) const { return dir + "\\" + name; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA f;
    HANDLE h = FindFirstFileA(path("*").c_str(), &f);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      if (!(f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(f.cFileName);
    } while (FindNextFileA(h, &f));
    FindClose(h);
    return names;
  }
};

// An object set with its layers, as an image holds them.
struct Set {
  ObjList objects = {};
  LayerList *layers = NewLayerList();
  ~Set() {
    ObjListFree(&objects);
    FreeLayerList(layers);
  }
  int count() const {
    int n = 0;
    for (ObjectNode *o = objects.head; o; o = o->next) n++;
    return n;
  }
};

TEST(ObjectsFiles, LoadReplacesAndMergesTheSet) {
  Folder folder;
  WriteAll(folder.path("drawing.zao"), Corpus("v8.zao"));
  WriteAll(folder.path("shapes.zao"), Corpus("v1.zao"));
  BoxCatcher boxes;
  Set set;
  ASSERT_EQ(LoadObjectsFile(nullptr, folder.path("drawing.zao").c_str(), 0, &set.objects, &set.layers, nullptr), ZE_OK);
  EXPECT_EQ(set.count(), 8);
  ASSERT_EQ(set.layers->count, 3);
  EXPECT_STREQ(set.layers->records[1].name, "Middle");
  ASSERT_EQ(LoadObjectsFile(nullptr, folder.path("shapes.zao").c_str(), 1, &set.objects, &set.layers, nullptr), ZE_OK);
  EXPECT_EQ(set.count(), 16);
  ASSERT_EQ(set.layers->count, 4);
  EXPECT_STREQ(set.layers->records[0].name, "shapes");
  EXPECT_EQ(set.layers->current, 2);  // Middle stays the current layer
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST(ObjectsFiles, RefusedFileChangesNothing) {
  Folder folder;
  const std::string v8 = Corpus("v8.zao");
  WriteAll(folder.path("drawing.zao"), v8);
  WriteAll(folder.path("cut.zao"), v8.substr(0, v8.size() / 2));
  Set set;
  ASSERT_EQ(LoadObjectsFile(nullptr, folder.path("drawing.zao").c_str(), 0, &set.objects, &set.layers, nullptr), ZE_OK);
  ObjectNode *head = set.objects.head;
  LayerList *layers = set.layers;
  for (int merge : {0, 1}) {
    BoxCatcher boxes;
    const std::string cut = folder.path("cut.zao");
    EXPECT_EQ(LoadObjectsFile(nullptr, cut.c_str(), merge, &set.objects, &set.layers, nullptr), ZE_REPORTED);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Invalid Object or Lasso File:\n'" + cut + "'");
    const std::string gone = folder.path("gone.zao");
    EXPECT_EQ(LoadObjectsFile(nullptr, gone.c_str(), merge, &set.objects, &set.layers, nullptr), ZE_REPORTED);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[1].caption, gone);
    EXPECT_EQ(set.objects.head, head);
    EXPECT_EQ(set.count(), 8);
    EXPECT_EQ(set.layers, layers);
    EXPECT_EQ(set.layers->count, 3);
  }
}

// The differences of two object lists, field by field and through
// compounds and text lines, each named by where it lies; none: empty. Layer
// ids are left out: they belong to the layer list each set was read with.
void ListDifferences(const ObjList &a, const ObjList &b, const std::string &where, std::vector<std::string> *out) {
  const ObjectNode *x = a.head, *y = b.head;
  for (int i = 0; x || y; i++, x = x ? x->next : nullptr, y = y ? y->next : nullptr) {
    const std::string at = where + "/" + std::to_string(i);
    if (!x || !y) {
      out->push_back(at + ": missing");
      return;
    }
    auto differ = [&](bool same, const char *what) {
      if (!same) out->push_back(at + ": " + what);
    };
    differ(x->type == y->type && x->flags == y->flags && x->kind == y->kind, "type, flags or kind");
    differ(!memcmp(&x->secondRect, &y->secondRect, sizeof x->secondRect), "second rectangle");
    differ(!memcmp(x->frame, y->frame, sizeof *x->frame), "frame");
    const ObjAttributes &p = *x->attributes, &q = *y->attributes;
    differ(!memcmp(&p, &q, offsetof(ObjAttributes, rampTable)), "attributes");
    differ(!memcmp(p.stops, q.stops, sizeof p.stops), "stops");
    // The file keeps a bitmap fill's mode only with the fill.
    differ(p.fillKind != FILLKIND_BITMAP || p.bitmapFillMode == q.bitmapFillMode, "bitmap fill mode");
    differ(!p.rampTable == !q.rampTable &&
               (!p.rampTable || !memcmp(p.rampTable, q.rampTable, RAMP_TABLE_ENTRIES * sizeof *p.rampTable)),
           "ramp table");
    if (x->type != y->type) continue;
    if (x->type == OBJ_RECT || x->type == OBJ_OVAL) {
      differ(!memcmp(ObjRectBody(x), ObjRectBody(y), sizeof(PixelRect)), "rectangle");
    } else if (ObjIsPath(x->type)) {
      const PathBody &m = *ObjPathBody(x), &n = *ObjPathBody(y);
      differ(m.count == n.count && (!m.count || !memcmp(m.points, n.points, m.count * sizeof *m.points)), "points");
    } else if (x->type == OBJ_TEXT) {
      const ObjTextBody &m = *ObjTextOf(x), &n = *ObjTextOf(y);
      differ(!memcmp(&m.settings, &n.settings, sizeof m.settings), "text settings");
      differ(m.lineCount == n.lineCount, "line count");
      for (int32_t l = 0; l < m.lineCount && l < n.lineCount; l++) {
        differ(m.lines[l].reserved == n.lines[l].reserved && m.lines[l].y == n.lines[l].y &&
                   m.lines[l].glyphCount == n.lines[l].glyphCount,
               "line");
        ListDifferences(m.lines[l].glyphs, n.lines[l].glyphs, at + "/line" + std::to_string(l), out);
      }
    } else {
      ListDifferences(*ObjChildren(x), *ObjChildren(y), at, out);
    }
  }
}

// A list of objects that no image holds, written as a whole file, reads
// back as the same objects (every type, compounds, texts, ramps, fills of
// pictures not found), on the one default layer "A Layer"; the list is the
// writer's still, and nothing was shown.
TEST(ObjectsFiles, LooseListWrittenReadsBackTheSame) {
  Folder folder;
  WriteAll(folder.path("drawing.zao"), Corpus("v8.zao"));
  BoxCatcher boxes;
  Set original;
  ASSERT_EQ(
      LoadObjectsFile(nullptr, folder.path("drawing.zao").c_str(), 0, &original.objects, &original.layers, nullptr),
      ZE_OK);
  ASSERT_EQ(original.count(), 8);
  ObjectNode *head = original.objects.head, *tail = original.objects.tail;
  const std::string path = folder.path("list.zao");
  ASSERT_EQ(WriteObjectListToFile(path.c_str(), &original.objects), ZE_OK);
  EXPECT_EQ(original.objects.head, head);
  EXPECT_EQ(original.objects.tail, tail);
  Set back;
  ASSERT_EQ(LoadObjectsFile(nullptr, path.c_str(), 0, &back.objects, &back.layers, nullptr), ZE_OK);
  std::vector<std::string> differences;
  ListDifferences(original.objects, back.objects, "", &differences);
  EXPECT_EQ(differences, std::vector<std::string>{});
  ASSERT_EQ(back.layers->count, 1);
  EXPECT_STREQ(back.layers->records[0].name, "A Layer");
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"drawing.zao", "list.zao"}));
}

// An image without objects (or without an object layer) saves its layers
// and the list's end; the same set saved again gives the same bytes.
TEST(ObjectsFiles, SetWithoutObjectsSavesTheEmptySet) {
  Folder folder;
  Set set;
  const std::string path = folder.path("empty.zao");
  ASSERT_EQ(SaveObjectsFile(path.c_str(), set.layers, nullptr, 0, nullptr), ZE_OK);
  EXPECT_EQ(ReadAll(path), Corpus("empty.zao"));
  ASSERT_EQ(SaveObjectsFile(path.c_str(), set.layers, &set.objects, 1, nullptr), ZE_OK);
  EXPECT_EQ(ReadAll(path), Corpus("empty.zao"));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"empty.zao"});
}

// The old file stays whole when the new one cannot take its place: here
// another program holds it open for reading and writing, so it cannot be
// replaced; written over in place it would have been cut short.
TEST(ObjectsFiles, FailedSaveKeepsTheOldFile) {
  Folder folder;
  const std::string path = folder.path("drawing.zao"), old = Corpus("v8.zao");
  WriteAll(path, old);
  Set set;
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  {
    BoxCatcher boxes;
    EXPECT_EQ(SaveObjectsFile(path.c_str(), set.layers, nullptr, 0, nullptr), ZE_REPORTED);
    EXPECT_EQ(boxes.boxes().size(), 1u);
  }
  CloseHandle(held);
  EXPECT_EQ(ReadAll(path), old);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"drawing.zao"});
}

}  // namespace
