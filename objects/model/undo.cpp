// The active set's undo snapshot and its exchange, and the objects that
// follow a user layer's deletion. Portable: no windows.h.
#include "objects/model/layers.h"
#include "objects/model/model.h"
#include <cstring>
#include <utility>

// Keeps one level of undo for the active set. A snapshot must be taken before the objects change,
// since it deep-copies them as they stand; the exchange then swaps lists instead of copying, so
// undo and redo are the same call. The layer functions below work on whatever list they are given
// and match top-level objects only.
int ObjSnapshotSet(ObjLayerRecord *layer, const PixelRect *rect, const LayerList *layers) {
  ObjSetBlock &set = layer->active;
  // Everything is made first, so that a failure leaves the old snapshot whole.
  LayerList *saved = nullptr;
  if (layers) {
    saved = CopyLayerList(layers);
    if (!saved) return 0;
  }
  ObjList copy = {};
  for (ObjectNode *node = set.objects.head; node; node = node->next) {
    ObjectNode *dup = ObjDuplicate(node);
    if (!dup) {
      ObjListFree(&copy);
      FreeLayerList(saved);
      return 0;
    }
    dup->selected = 0;
    ObjListAppend(&copy, dup);
  }
  // Nothing from here on can fail, so the old snapshot may be replaced piece by piece.
  memcpy(layer->undoPath, layer->path, sizeof layer->undoPath);
  if (layers) {
    FreeLayerList(layer->savedLayers);
    layer->savedLayers = saved;
  }
  set.undoRect = *rect;
  ObjListFree(&set.undo);
  // The list's two pointers move over, and with them ownership of the copies.
  set.undo = copy;
  set.undoAvailable = 1;
  return 1;
}

// Nodes change lists but keep their addresses, so a primary object chosen before the call then
// lies in the undo list.
void ObjExchangeSnapshot(ObjLayerRecord *layer, LayerList **layers) {
  ObjSetBlock &set = layer->active;
  if (layers && layer->savedLayers) SwapLayerLists(layers, &layer->savedLayers);
  std::swap(set.objects, set.undo);
  char path[sizeof layer->path];
  memcpy(path, layer->path, sizeof path);
  memcpy(layer->path, layer->undoPath, sizeof path);
  memcpy(layer->undoPath, path, sizeof path);
}

void ObjClearSelectedMarks(ObjList *objects) {
  for (ObjectNode *node = objects->head; node; node = node->next) node->selected = 0;
}

int ObjDeleteLayerObjects(ObjList *objects, int32_t layerId) {
  int count = 0;
  for (ObjectNode *node = objects->head, *next; node; node = next) {
    // Read before ObjFree releases the node.
    next = node->next;
    if (node->layerId != layerId) continue;
    ObjListUnlink(objects, node);
    ObjFree(node);
    count++;
  }
  return count;
}

int ObjMoveLayerObjects(ObjList *objects, int32_t from, int32_t to) {
  int count = 0;
  for (ObjectNode *node = objects->head; node; node = node->next)
    if (node->layerId == from) ObjSetLayerId(node, to), count++;
  return count;
}
