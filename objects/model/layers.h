// User layers: each image's ordered lists of layers (one for the drawing
// objects, one for the lasso paths) that objects carry the ids of, and the
// operations the Layers palette and the objects file use on them. Portable:
// no windows.h. The lists belong to the image and are touched by the
// user-interface thread only; a render task works on a copy.
#pragma once
#include <cstdint>
#include <mutex>

struct ObjList;

enum : uint32_t {
  LAYER_ACTIVE = 0x1,         // the current layer (one layer of a list)
  LAYER_EDITABLE = 0x2,       // its objects may be selected and changed
  LAYER_VISIBLE = 0x4,        // its objects are drawn and rendered
  LAYER_EDITWHENSHOWN = 0x8,  // editable again when shown again (hiding keeps it)
  LAYER_DEFAULTFLAGS = LAYER_ACTIVE | LAYER_EDITABLE | LAYER_VISIBLE | LAYER_EDITWHENSHOWN,
};
enum { LAYER_NAMESIZE = 256, LAYER_LETTERSIZE = 8 };

// One layer. The id is unique within its list and never stored in files.
struct LayerRecord {
  uint32_t id;
  char name[LAYER_NAMESIZE];  // zero-terminated
  uint32_t flags;             // LAYER_*
};
static_assert(sizeof(LayerRecord) == 264, "id, name and flags");

// The layers of one object set in display order: records[0] is drawn on
// top. current is the position of the active layer. Made by NewLayerList or
// CopyLayerList, freed by FreeLayerList; records is owned.
struct LayerList {
  int32_t count;
  int32_t current;
  LayerRecord *records;
};

// The default layer: id 1, "A Layer", LAYER_DEFAULTFLAGS.
LayerRecord DefaultLayer();
// A list holding only the default layer; null when memory ran out.
LayerList *NewLayerList();
// A copy of every record with the count and current index (the undo
// snapshot's saved list); null when memory ran out. A null list copies as null.
LayerList *CopyLayerList(const LayerList *list);
void FreeLayerList(LayerList *list);

// An image's layer lists are read by the Layers palette on the interface
// thread while a queue's thread may replace them: a list's records are
// given up, and an image's list pointers changed, only under this lock, and
// the palette copies the rows it shows under it.
std::mutex &LayerListsLock();
// Puts list in the slot and gives back the list it held (for the caller to
// free once out of the lock).
LayerList *ExchangeLayerList(LayerList **slot, LayerList *list);
void SwapLayerLists(LayerList **a, LayerList **b);

// The letter name of an id: id 1 "A" ... 26 "Z", 27 "AA", 28 "AB" ...
// (the id's letters in base 26 with A as 1). out holds LAYER_LETTERSIZE.
void LayerLetters(uint32_t id, char *out);
// 2 for an empty list, else one above the greatest id (at least 2).
uint32_t NextLayerId(const LayerList *list);
// The position of an id, -1 when absent.
int FindLayerIndex(const LayerList *list, uint32_t id);
// The id at a position, -1 when out of range.
int64_t LayerIdAt(const LayerList *list, int index);
// The position of the first layer marked active, which current follows
// after every change; 0 when none is.
int ActiveLayerIndex(const LayerList *list);

// Puts a copy of the record at the top (position 0), the others one place
// down. ZE_OK, or ZE_NOMEM with the list unchanged.
int InsertLayerRecord(LayerList *list, const LayerRecord *record);
// Puts a copy of the record at the bottom (reading a layer table in order).
int AppendLayerRecord(LayerList *list, const LayerRecord *record);
// A new layer with NextLayerId at the top, named name or, without one,
// "<letters> Layer"; LAYER_ACTIVE in flags makes it the only active layer.
// ZE_OK, or ZE_NOMEM with the list unchanged.
int AddLayer(LayerList *list, const char *name, uint32_t flags);
// Removes the layer at index (the list keeps at least one). When it was
// active, the one now at its place (or the new last) becomes active, visible
// and editable. 1 when removed, 0 when nothing was done.
int DeleteLayer(LayerList *list, int index);
// Moves the layer at from to position to, those between one place towards
// from. 1 when moved, 0 for a range error or the same position.
int MoveLayer(LayerList *list, int from, int to);
// Makes the layer of that id the only active one; 1, or 0 when absent.
int ActivateLayer(LayerList *list, uint32_t id);
// The name, cut to 255 characters; 1, or 0 for a range error.
int RenameLayer(LayerList *list, int index, const char *name);
// Editing on sets editable, visible and LAYER_EDITWHENSHOWN; off clears
// editable and LAYER_EDITWHENSHOWN. 1, or 0 for a range error.
int SetLayerEditable(LayerList *list, int index, int on);
// Showing sets visible and, with LAYER_EDITWHENSHOWN, editable; hiding
// clears visible and editable. 1, or 0 for a range error.
int SetLayerVisible(LayerList *list, int index, int on);

// Layer predicates for drawing and editing: an id not in the list counts as
// visible but not usable (visible and editable).
int LayerIsVisible(const LayerList *list, uint32_t id);
int LayerIsUsable(const LayerList *list, uint32_t id);
// The id of the first (last) layer that is visible and editable, -1 when none.
int64_t FirstUsableLayerId(const LayerList *list);
int64_t LastUsableLayerId(const LayerList *list);

// Reorders an object list by layer: the objects of the list's last layer
// first, those of its first layer last (on top), each layer's objects in
// their present order. Objects whose layer is not in the list come first,
// in their order, rather than getting lost.
void ObjSortByLayer(ObjList *objects, const LayerList *layers);
