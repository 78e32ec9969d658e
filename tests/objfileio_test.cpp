// Objects files on disk: a load replaces or adds to an object set and its
// layers, a refused file shows "Invalid Object or Lasso File" and changes
// nothing, a set without objects saves as the empty set, and a save that
// cannot complete leaves the old file as it was. The files are the native
// tests' corpus, written by tests/tools/zaofile.py.
#include "objects/file/disk.h"
#include "tests/support/boxcatcher.h"
#include "tests/support/libfiles.h"
#include <gtest/gtest.h>
#include <string>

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
