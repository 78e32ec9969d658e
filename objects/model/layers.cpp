// User layers: the list operations behind the Layers palette and the objects
// file. The current index is recomputed from the active flag after every
// change, so it can never point at another layer than the active one.
#include "objects/model/layers.h"
#include "objects/model/model.h"
#include "core/runtime/results.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Keeps layers in one array that insertion replaces with a larger one and the other changes edit
// in place. Lists begin in NewLayerList or CopyLayerList, and insertions go through InsertAt. One
// mutex, shared by all lists, guards the change of an array or of an image's list pointer. It is
// not recursive, so a caller already holding it must not insert, exchange or swap. Objects are
// tied to layers by id alone, which lets ObjSortByLayer order them without the layers knowing
// their objects.
bool InRange(const LayerList *list, int index) { return list && index >= 0 && index < list->count; }

void FollowActive(LayerList *list) { list->current = ActiveLayerIndex(list); }

// The array grown by one record at position at (0 or count), the record copied there.
int InsertAt(LayerList *list, const LayerRecord *record, int at) {
  if (!list || !record || list->count < 0 || list->count >= 0x7FFFFF) return ZE_NOMEM;
  // The new array is filled before the lock is taken, so readers wait only for the pointer change,
  // and a failed allocation leaves the list as it was.
  LayerRecord *grown = (LayerRecord *)malloc(sizeof(LayerRecord) * (size_t)(list->count + 1));
  if (!grown) return ZE_NOMEM;
  if (at > 0) memcpy(grown, list->records, sizeof(LayerRecord) * (size_t)at);
  grown[at] = *record;
  // A caller's record may fill its whole name field, so the terminator is forced here.
  grown[at].name[LAYER_NAMESIZE - 1] = 0;
  if (list->count > at) memcpy(grown + at + 1, list->records + at, sizeof(LayerRecord) * (size_t)(list->count - at));
  {
    std::lock_guard<std::mutex> hold(LayerListsLock());
    free(list->records);
    list->records = grown;
    list->count++;
  }
  FollowActive(list);
  return ZE_OK;
}

void CopyName(char *to, const char *from) {
  // At most 255 bytes are read, so an unterminated field of that size is a valid source too.
  size_t n = strnlen(from, LAYER_NAMESIZE - 1);
  memcpy(to, from, n);
  to[n] = 0;
}

}  // namespace

LayerRecord DefaultLayer() {
  LayerRecord r = {};
  r.id = 1;
  CopyName(r.name, "A Layer");
  r.flags = LAYER_DEFAULTFLAGS;
  return r;
}

LayerList *NewLayerList() {
  // Zeroed memory is already a valid empty list, which InsertAt needs: count 0 and records null.
  LayerList *list = (LayerList *)calloc(1, sizeof(LayerList));
  if (!list) return nullptr;
  LayerRecord first = DefaultLayer();
  if (InsertAt(list, &first, 0) != ZE_OK) {
    free(list);
    return nullptr;
  }
  return list;
}

LayerList *CopyLayerList(const LayerList *list) {
  if (!list) return nullptr;
  LayerList *copy = (LayerList *)calloc(1, sizeof(LayerList));
  if (!copy) return nullptr;
  // An empty list keeps null records, because malloc of 0 bytes may return null and would look
  // like a failure.
  if (list->count > 0) {
    copy->records = (LayerRecord *)malloc(sizeof(LayerRecord) * (size_t)list->count);
    if (!copy->records) {
      free(copy);
      return nullptr;
    }
    memcpy(copy->records, list->records, sizeof(LayerRecord) * (size_t)list->count);
    copy->count = list->count;
  }
  copy->current = list->current;
  return copy;
}

std::mutex &LayerListsLock() {
  // Built on the first call, so the lock can be used even while other files' static objects are
  // being set up.
  static std::mutex lock;
  return lock;
}

LayerList *ExchangeLayerList(LayerList **slot, LayerList *list) {
  std::lock_guard<std::mutex> hold(LayerListsLock());
  LayerList *was = *slot;
  *slot = list;
  return was;
}

void SwapLayerLists(LayerList **a, LayerList **b) {
  // Both slots change under one hold, so a reader with the lock cannot find the same list in both.
  std::lock_guard<std::mutex> hold(LayerListsLock());
  LayerList *was = *a;
  *a = *b;
  *b = was;
}

// Takes no lock, so the list must already be out of its image's slot, as ExchangeLayerList
// arranges.
void FreeLayerList(LayerList *list) {
  if (!list) return;
  free(list->records);
  free(list);
}

void LayerLetters(uint32_t id, char *out) {
  char reversed[LAYER_LETTERSIZE];
  int n = 0;
  // Letters in base 26 with A as 1 and Z as 26, so that 27 is "AA".
  for (uint32_t v = id; v > 0 && n < LAYER_LETTERSIZE - 1; v = (v - 1) / 26) reversed[n++] = (char)('A' + (v - 1) % 26);
  for (int i = 0; i < n; i++) out[i] = reversed[n - 1 - i];
  out[n] = 0;
}

uint32_t NextLayerId(const LayerList *list) {
  uint32_t greatest = 0;
  for (int i = 0; list && i < list->count; i++)
    if (list->records[i].id > greatest) greatest = list->records[i].id;
  // An empty list gives 2, keeping 1 for the default layer; ids 1 and 5 give 6. Once the layer
  // with the greatest id is deleted, its id is handed out again.
  return greatest + 1 < 2 ? 2 : greatest + 1;
}

int FindLayerIndex(const LayerList *list, uint32_t id) {
  for (int i = 0; list && i < list->count; i++)
    if (list->records[i].id == id) return i;
  return -1;
}

// The wider result keeps -1 apart from every 32-bit id.
int64_t LayerIdAt(const LayerList *list, int index) {
  return InRange(list, index) ? (int64_t)list->records[index].id : -1;
}

int ActiveLayerIndex(const LayerList *list) {
  for (int i = 0; list && i < list->count; i++)
    if (list->records[i].flags & LAYER_ACTIVE) return i;
  // A null or empty list gives 0 as well, so the result is no proof that a record exists there.
  return 0;
}

int InsertLayerRecord(LayerList *list, const LayerRecord *record) { return InsertAt(list, record, 0); }

int AppendLayerRecord(LayerList *list, const LayerRecord *record) {
  return InsertAt(list, record, list ? list->count : 0);
}

int AddLayer(LayerList *list, const char *name, uint32_t flags) {
  if (!list) return ZE_NOMEM;
  LayerRecord r = {};
  r.id = NextLayerId(list);
  r.flags = flags;
  if (name) {
    CopyName(r.name, name);
  } else {
    char letters[LAYER_LETTERSIZE];
    LayerLetters(r.id, letters);
    snprintf(r.name, sizeof r.name, "%s Layer", letters);
  }
  if (InsertAt(list, &r, 0) != ZE_OK) return ZE_NOMEM;
  // The previously active layer still has its flag after the insertion; this clears it. Without
  // LAYER_ACTIVE the old layer stays active and current moves down one with it.
  if (flags & LAYER_ACTIVE) ActivateLayer(list, r.id);
  return ZE_OK;
}

int DeleteLayer(LayerList *list, int index) {
  if (!InRange(list, index) || list->count < 2) return 0;
  const bool wasActive = list->records[index].flags & LAYER_ACTIVE;
  memmove(list->records + index, list->records + index + 1, sizeof(LayerRecord) * (size_t)(list->count - index - 1));
  list->count--;
  if (wasActive) {
    // count is already lowered here. Deleting index 2 of 3 picks record 1, the new last; deleting
    // index 0 picks the record that slid into 0.
    LayerRecord &next = list->records[index < list->count ? index : list->count - 1];
    next.flags |= LAYER_ACTIVE | LAYER_VISIBLE | LAYER_EDITABLE;
  }
  FollowActive(list);
  return 1;
}

int MoveLayer(LayerList *list, int from, int to) {
  if (!InRange(list, from) || !InRange(list, to) || from == to) return 0;
  // The record is saved first because the shift overwrites its place. With A B C D, moving 0 to 2
  // gives B C A D, and moving 2 to 0 gives C A B D.
  const LayerRecord moved = list->records[from];
  if (from < to)
    memmove(list->records + from, list->records + from + 1, sizeof(LayerRecord) * (size_t)(to - from));
  else
    memmove(list->records + to + 1, list->records + to, sizeof(LayerRecord) * (size_t)(from - to));
  list->records[to] = moved;
  FollowActive(list);
  return 1;
}

int ActivateLayer(LayerList *list, uint32_t id) {
  const int at = FindLayerIndex(list, id);
  // The id is looked up before any flag is cleared, so an unknown id leaves the present layer
  // active.
  if (at < 0) return 0;
  for (int i = 0; i < list->count; i++) list->records[i].flags &= ~LAYER_ACTIVE;
  list->records[at].flags |= LAYER_ACTIVE;
  list->current = at;
  return 1;
}

int RenameLayer(LayerList *list, int index, const char *name) {
  if (!InRange(list, index) || !name) return 0;
  CopyName(list->records[index].name, name);
  return 1;
}

int SetLayerEditable(LayerList *list, int index, int on) {
  if (!InRange(list, index)) return 0;
  uint32_t &f = list->records[index].flags;
  if (on)
    f |= LAYER_EDITABLE | LAYER_VISIBLE | LAYER_EDITWHENSHOWN;
  else
    f &= ~(LAYER_EDITABLE | LAYER_EDITWHENSHOWN);
  return 1;
}

int SetLayerVisible(LayerList *list, int index, int on) {
  if (!InRange(list, index)) return 0;
  uint32_t &f = list->records[index].flags;
  if (on) {
    f |= LAYER_VISIBLE;
    // A layer locked before it was hidden stays locked when shown: 0x4 goes to 0 and back to 0x4,
    // while 0xE goes to 0x8 and back to 0xE.
    if (f & LAYER_EDITWHENSHOWN) f |= LAYER_EDITABLE;
  } else {
    f &= ~(LAYER_VISIBLE | LAYER_EDITABLE);
  }
  return 1;
}

int LayerIsVisible(const LayerList *list, uint32_t id) {
  const int at = FindLayerIndex(list, id);
  return at < 0 || (list->records[at].flags & LAYER_VISIBLE) ? 1 : 0;
}

int LayerIsUsable(const LayerList *list, uint32_t id) {
  const int at = FindLayerIndex(list, id);
  const uint32_t both = LAYER_VISIBLE | LAYER_EDITABLE;
  return at >= 0 && (list->records[at].flags & both) == both ? 1 : 0;
}

int64_t FirstUsableLayerId(const LayerList *list) {
  for (int i = 0; list && i < list->count; i++)
    if (LayerIsUsable(list, list->records[i].id)) return list->records[i].id;
  return -1;
}

int64_t LastUsableLayerId(const LayerList *list) {
  for (int i = list ? list->count - 1 : -1; i >= 0; i--)
    if (LayerIsUsable(list, list->records[i].id)) return list->records[i].id;
  return -1;
}

void ObjSortByLayer(ObjList *objects, const LayerList *layers) {
  if (!objects || !layers) return;
  ObjList sorted = {nullptr, nullptr};
  auto moveWhere = [&](auto belongs) {
    for (ObjectNode *n = objects->head, *next; n; n = next) {
      // Read before the node is relinked, since its next is set to null below.
      next = n->next;
      if (!belongs(n)) continue;
      // Out of the old list, onto the end of the new one.
      (n->prev ? n->prev->next : objects->head) = n->next;
      (n->next ? n->next->prev : objects->tail) = n->prev;
      n->prev = sorted.tail;
      n->next = nullptr;
      (sorted.tail ? sorted.tail->next : sorted.head) = n;
      sorted.tail = n;
    }
  };
  // Negative ids are tested before the cast, which would turn -1 into a large valid-looking id.
  // This pass takes what no later pass would match, so no object is left behind when the old list
  // is replaced.
  moveWhere([&](const ObjectNode *n) { return n->layerId < 0 || FindLayerIndex(layers, (uint32_t)n->layerId) < 0; });
  // From the bottom layer up: with layer ids 2, 1 and objects on 1, 2, 9, 1, the result is 9, 1,
  // 1, 2.
  for (int i = layers->count - 1; i >= 0; i--)
    moveWhere([&](const ObjectNode *n) { return n->layerId >= 0 && (uint32_t)n->layerId == layers->records[i].id; });
  *objects = sorted;
}
