// User layer lists: letter names, ids, adding, deleting, moving, the state
// flags the palette's columns toggle, and copies for the undo snapshot.
// Lists are written out as "id:flags" from the top, with * at the current one.
#include "objects/model/layers.h"
#include "objects/model/model.h"
#include "core/runtime/results.h"
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct ListFree {
  void operator()(LayerList *l) const { FreeLayerList(l); }
};
using List = std::unique_ptr<LayerList, ListFree>;

LayerRecord Rec(uint32_t id, uint32_t flags, const char *name = "") {
  LayerRecord r = {};
  r.id = id;
  r.flags = flags;
  snprintf(r.name, sizeof r.name, "%s", name);
  return r;
}

// A list from records written top first; the current index follows the active flag.
List Make(std::vector<LayerRecord> records) {
  List l(NewLayerList());
  l->records[0] = records[0];
  for (size_t i = 1; i < records.size(); i++) EXPECT_EQ(AppendLayerRecord(l.get(), &records[i]), ZE_OK);
  l->current = ActiveLayerIndex(l.get());
  return l;
}

std::string Show(const LayerList *l) {
  std::string s;
  for (int i = 0; i < l->count; i++) {
    if (i) s += ' ';
    if (i == l->current) s += '*';
    s += std::to_string(l->records[i].id) + ":" + std::to_string(l->records[i].flags);
  }
  return s;
}

}  // namespace

TEST(LayerList, ANewListHoldsTheDefaultLayer) {
  List l(NewLayerList());
  ASSERT_TRUE(l);
  ASSERT_EQ(l->count, 1);
  EXPECT_EQ(l->current, 0);
  EXPECT_EQ(l->records[0].id, 1u);
  EXPECT_STREQ(l->records[0].name, "A Layer");
  EXPECT_EQ(l->records[0].flags, 15u);
}

TEST(LayerList, LetterNames) {
  const struct {
    uint32_t id;
    const char *letters;
  } cases[] = {{1, "A"},   {2, "B"},   {26, "Z"},   {27, "AA"},   {28, "AB"},
               {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {0xFFFFFFFFu, "MWLQKWU"}};
  for (const auto &c : cases) {
    char out[LAYER_LETTERSIZE] = "x";
    LayerLetters(c.id, out);
    EXPECT_STREQ(out, c.letters) << c.id;
  }
}

TEST(LayerList, IdsAndPositions) {
  List l = Make({Rec(7, 6), Rec(3, 15), Rec(12, 4)});
  EXPECT_EQ(NextLayerId(l.get()), 13u);
  EXPECT_EQ(FindLayerIndex(l.get(), 12), 2);
  EXPECT_EQ(FindLayerIndex(l.get(), 4), -1);
  EXPECT_EQ(LayerIdAt(l.get(), 0), 7);
  EXPECT_EQ(LayerIdAt(l.get(), 3), -1);
  EXPECT_EQ(LayerIdAt(l.get(), -1), -1);
  LayerList empty = {0, 0, nullptr};
  EXPECT_EQ(NextLayerId(&empty), 2u);
  List one = Make({Rec(0, 15)});
  EXPECT_EQ(NextLayerId(one.get()), 2u);  // at least 2
}

TEST(LayerList, AddPutsTheNewLayerOnTop) {
  List l(NewLayerList());
  ASSERT_EQ(AddLayer(l.get(), nullptr, LAYER_DEFAULTFLAGS), ZE_OK);
  EXPECT_EQ(Show(l.get()), "*2:15 1:14");  // the old one is no longer active
  EXPECT_STREQ(l->records[0].name, "B Layer");
  // Without the active flag the active layer stays current, one row lower.
  ASSERT_EQ(AddLayer(l.get(), "Inks", LAYER_EDITABLE | LAYER_VISIBLE), ZE_OK);
  EXPECT_EQ(Show(l.get()), "3:6 *2:15 1:14");
  EXPECT_STREQ(l->records[0].name, "Inks");
  // Up to 27: the 27th is lettered "AA".
  while (NextLayerId(l.get()) < 27) ASSERT_EQ(AddLayer(l.get(), nullptr, LAYER_DEFAULTFLAGS), ZE_OK);
  ASSERT_EQ(AddLayer(l.get(), nullptr, LAYER_DEFAULTFLAGS), ZE_OK);
  EXPECT_STREQ(l->records[0].name, "AA Layer");
  // A long name is cut to 255 characters.
  const std::string longName(400, 'n');
  ASSERT_EQ(AddLayer(l.get(), longName.c_str(), 0), ZE_OK);
  EXPECT_EQ(std::string(l->records[0].name), longName.substr(0, 255));
}

TEST(LayerList, Delete) {
  const struct {
    const char *what;
    std::vector<LayerRecord> list;
    int index;
    int done;
    const char *after;
  } cases[] = {
      {"the only layer stays", {Rec(1, 15)}, 0, 0, "*1:15"},
      {"out of range", {Rec(1, 15), Rec(2, 6)}, 2, 0, "*1:15 2:6"},
      {"below zero", {Rec(1, 15), Rec(2, 6)}, -1, 0, "*1:15 2:6"},
      {"an inactive layer", {Rec(1, 6), Rec(2, 15), Rec(3, 6)}, 0, 1, "*2:15 3:6"},
      {"the active one: the next takes over", {Rec(1, 6), Rec(2, 15), Rec(3, 0)}, 1, 1, "1:6 *3:7"},
      {"the active last one", {Rec(1, 6), Rec(2, 8), Rec(3, 15)}, 2, 1, "1:6 *2:15"},
      {"the hidden active last one", {Rec(1, 6), Rec(2, 0), Rec(3, 1)}, 2, 1, "1:6 *2:7"},
  };
  for (const auto &c : cases) {
    List l = Make(c.list);
    EXPECT_EQ(DeleteLayer(l.get(), c.index), c.done) << c.what;
    EXPECT_EQ(Show(l.get()), c.after) << c.what;
  }
}

TEST(LayerList, MoveKeepsTheCurrentIndexOnTheActiveLayer) {
  const struct {
    int from, to, done;
    const char *after;
  } cases[] = {
      {0, 3, 1, "2:6 *3:15 4:6 1:6"},  // a layer moved past the active one shifts it up
      {3, 0, 1, "4:6 1:6 2:6 *3:15"},  // and down
      {2, 0, 1, "*3:15 1:6 2:6 4:6"},  // the active layer moves, current follows
      {2, 3, 1, "1:6 2:6 4:6 *3:15"},  {1, 1, 0, "1:6 2:6 *3:15 4:6"},  // the same row
      {0, 4, 0, "1:6 2:6 *3:15 4:6"},                                   // out of range
      {-1, 0, 0, "1:6 2:6 *3:15 4:6"},
  };
  for (const auto &c : cases) {
    List l = Make({Rec(1, 6), Rec(2, 6), Rec(3, 15), Rec(4, 6)});
    EXPECT_EQ(MoveLayer(l.get(), c.from, c.to), c.done) << c.from << "->" << c.to;
    EXPECT_EQ(Show(l.get()), c.after) << c.from << "->" << c.to;
  }
}

TEST(LayerList, ActivateRenameAndRanges) {
  List l = Make({Rec(1, 15), Rec(5, 6)});
  EXPECT_EQ(ActivateLayer(l.get(), 5), 1);
  EXPECT_EQ(Show(l.get()), "1:14 *5:7");
  EXPECT_EQ(ActivateLayer(l.get(), 9), 0);
  EXPECT_EQ(Show(l.get()), "1:14 *5:7");
  EXPECT_EQ(RenameLayer(l.get(), 1, "Shadows"), 1);
  EXPECT_STREQ(l->records[1].name, "Shadows");
  EXPECT_EQ(RenameLayer(l.get(), 2, "x"), 0);
  EXPECT_EQ(SetLayerVisible(l.get(), 2, 1), 0);
  EXPECT_EQ(SetLayerEditable(l.get(), -1, 1), 0);
}

// The palette's editing and visibility columns in turn: hiding takes editing
// away, showing gives it back only when the layer was editable before.
TEST(LayerList, EditingAndVisibilitySequences) {
  struct Step {
    char column;  // 'e' editing, 'v' visibility
    int on;
    uint32_t flags;
  };
  const struct {
    uint32_t start;
    std::vector<Step> steps;
  } cases[] = {
      {15, {{'v', 0, 9}, {'v', 1, 15}}},
      {15, {{'e', 0, 5}, {'v', 0, 1}, {'v', 1, 5}}},
      {6, {{'v', 0, 0}, {'v', 1, 4}, {'e', 1, 14}, {'v', 0, 8}, {'v', 1, 14}}},
      {0, {{'e', 1, 14}, {'e', 0, 4}}},
      {1, {{'v', 1, 5}, {'e', 1, 15}}},
  };
  for (const auto &c : cases) {
    List l = Make({Rec(1, c.start)});
    for (const Step &s : c.steps) {
      ASSERT_EQ(s.column == 'e' ? SetLayerEditable(l.get(), 0, s.on) : SetLayerVisible(l.get(), 0, s.on), 1);
      EXPECT_EQ(l->records[0].flags, s.flags) << c.start << " " << s.column << s.on;
    }
  }
}

TEST(LayerList, Predicates) {
  List l = Make({Rec(1, 4), Rec(2, 6), Rec(3, 2), Rec(4, 7), Rec(5, 0)});
  const struct {
    uint32_t id;
    int visible, usable;
  } cases[] = {{1, 1, 0}, {2, 1, 1}, {3, 0, 0}, {4, 1, 1}, {5, 0, 0}, {9, 1, 0}};
  for (const auto &c : cases) {
    EXPECT_EQ(LayerIsVisible(l.get(), c.id), c.visible) << c.id;
    EXPECT_EQ(LayerIsUsable(l.get(), c.id), c.usable) << c.id;
  }
  EXPECT_EQ(FirstUsableLayerId(l.get()), 2);
  EXPECT_EQ(LastUsableLayerId(l.get()), 4);
  List none = Make({Rec(1, 4), Rec(2, 2)});
  EXPECT_EQ(FirstUsableLayerId(none.get()), -1);
  EXPECT_EQ(LastUsableLayerId(none.get()), -1);
}

TEST(LayerList, ACopyIsApartFromItsSource) {
  List l = Make({Rec(1, 6), Rec(2, 15)});
  RenameLayer(l.get(), 0, "Top");
  List copy(CopyLayerList(l.get()));
  ASSERT_TRUE(copy);
  EXPECT_EQ(Show(copy.get()), Show(l.get()));
  EXPECT_STREQ(copy->records[0].name, "Top");
  ASSERT_EQ(AddLayer(l.get(), nullptr, LAYER_DEFAULTFLAGS), ZE_OK);
  RenameLayer(l.get(), 1, "Changed");
  EXPECT_EQ(Show(copy.get()), "1:6 *2:15");
  EXPECT_STREQ(copy->records[0].name, "Top");
  EXPECT_EQ(CopyLayerList(nullptr), nullptr);
  LayerList empty = {0, 0, nullptr};
  List emptyCopy(CopyLayerList(&empty));
  ASSERT_TRUE(emptyCopy);
  EXPECT_EQ(emptyCopy->count, 0);
}

TEST(LayerList, InsertAndAppendCutAnUnterminatedName) {
  List l(NewLayerList());
  LayerRecord r = Rec(9, 6);
  memset(r.name, 'q', sizeof r.name);
  ASSERT_EQ(InsertLayerRecord(l.get(), &r), ZE_OK);
  ASSERT_EQ(AppendLayerRecord(l.get(), &r), ZE_OK);
  EXPECT_EQ(Show(l.get()), "9:6 *1:15 9:6");
  EXPECT_EQ(strlen(l->records[0].name), 255u);
  EXPECT_EQ(strlen(l->records[2].name), 255u);
}

// Objects sorted by layer: the last layer's first, the first layer's last,
// each layer's in its order; objects of layers not listed stay, first.
TEST(LayerList, ObjectsSortedByLayer) {
  const struct {
    std::vector<uint32_t> layers;  // ids, top first
    std::vector<int32_t> objects;  // layer id of each object, in list order
    std::vector<int> sorted;       // the objects (their places in the list before) after sorting
  } cases[] = {
      {{1}, {}, {}},
      {{1}, {1, 1, 1}, {0, 1, 2}},
      {{2, 1}, {2, 1, 2, 1}, {1, 3, 0, 2}},
      {{3, 1, 2}, {1, 2, 3, 2, 1, 3}, {1, 3, 0, 4, 2, 5}},
      {{1, 2}, {7, 1, 2, -1}, {0, 3, 2, 1}},
  };
  for (const auto &c : cases) {
    LayerList layers = {0, 0, nullptr};
    std::vector<LayerRecord> records;
    for (uint32_t id : c.layers) records.push_back(Rec(id, 6));
    layers.count = (int32_t)records.size();
    layers.records = records.data();
    std::vector<ObjectNode> nodes(c.objects.size());
    ObjList list = {nullptr, nullptr};
    for (size_t i = 0; i < nodes.size(); i++) {
      nodes[i] = ObjectNode{};
      nodes[i].layerId = c.objects[i];
      nodes[i].prev = list.tail;
      (list.tail ? list.tail->next : list.head) = &nodes[i];
      list.tail = &nodes[i];
    }
    ObjSortByLayer(&list, &layers);
    std::vector<int> order;
    const ObjectNode *last = nullptr;
    for (const ObjectNode *n = list.head; n; last = n, n = n->next) {
      EXPECT_EQ(n->prev, last);
      order.push_back((int)(n - nodes.data()));
    }
    EXPECT_EQ(list.tail, last);
    EXPECT_EQ(order, c.sorted) << c.objects.size() << " objects";
  }
}
