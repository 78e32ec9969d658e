// FILE:IMPORT-AI (6045): an Illustrator drawing's paths (objects/file/aiparse.h)
// become drawing objects: filled paths closed with their fill colour,
// stroked paths open with oval edge dots of their line width and colour,
// joined objects for a group's several fills, all in one group centred on
// the picture, added as one undo step and selected. User-interface thread.
#include "core/app/app.h"
#include "core/display/view.h"
#include "core/commands/commandprocs.h"
#include "core/runtime/options.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/windows/imagewin.h"
#include "formats/dialogs/filedialogs.h"
#include "objects/file/aiparse.h"
#include "objects/model/layers.h"
#include "objects/render/display.h"
#include "objects/objects.h"
#include "objects/tools/drawtools.h"
#include "panels/panels.h"
#include "platform/handles.h"
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

ObjectNode *PathObject(const AIPath &path) {
  ObjectNode *node = ObjNew();
  PathBody *body = node ? (PathBody *)ObjAllocate(sizeof(PathBody), "objai", 310) : nullptr;
  PathPoint *points = body ? (PathPoint *)ObjAllocate(path.nodes.size() * sizeof(PathPoint), "objai", 312) : nullptr;
  if (!points) {
    free(body);
    ObjFree(node);
    return nullptr;
  }
  memcpy(points, path.nodes.data(), path.nodes.size() * sizeof(PathPoint));
  body->points = points, body->count = (int32_t)path.nodes.size();
  node->body = body;
  node->type = (path.paint & AI_FILL) ? OBJ_CLOSEDPATH : OBJ_OPENPATH;
  ObjAttributes *a = node->attributes;
  ObjSetFill(a, (path.paint & AI_FILL) ? FILLKIND_COLOR : FILLKIND_NONE, path.fill, 255);
  a->edgeStyle = OBJEDGE_NONE;
  if (path.paint & AI_STROKE) {
    a->edgeStyle = OBJEDGE_OVAL;
    a->edgeSizeX = a->edgeSizeY = path.lineWidth;
    a->edgeColor = path.stroke;
  }
  FrameFromRect(node->frame, &path.bounds);
  node->extent = node->secondRect = node->bodyBounds = path.bounds;
  return node;
}

PixelRect Union(const ObjList &list) {
  PixelRect u = list.head->extent;
  for (const ObjectNode *n = list.head; n; n = n->next) {
    u.left = std::min(u.left, n->extent.left), u.top = std::min(u.top, n->extent.top);
    u.right = std::max(u.right, n->extent.right), u.bottom = std::max(u.bottom, n->extent.bottom);
  }
  return u;
}

// A compound of the type over the list (taken over), with the first child's
// attributes and a frame from the union of their extents.
ObjectNode *Compound(int type, ObjList *children) {
  ObjectNode *node = ObjNew();
  ObjList *body = node ? (ObjList *)ObjAllocate(sizeof(ObjList), "objai", 402) : nullptr;
  if (!body) {
    ObjFree(node);
    ObjListFree(children);
    return nullptr;
  }
  *body = *children;
  *children = {};
  node->type = (uint8_t)type;
  node->body = body;
  ObjCopyAttributes(node->attributes, body->head->attributes);
  const PixelRect u = Union(*body);
  FrameFromRect(node->frame, &u);
  node->extent = node->secondRect = node->bodyBounds = u;
  return node;
}

bool ReadAll(const char *path, std::vector<uint8_t> *bytes) {
  UniqueHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  LARGE_INTEGER size;
  if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF) return false;
  bytes->resize((size_t)size.QuadPart);
  return bytes->empty() || ReadFileBytes(file.get(), bytes->data(), (DWORD)bytes->size()) == (DWORD)bytes->size();
}

// The objects read become one group centred on the picture, added to the
// current layer as one undo step and selected. 1, also with nothing read;
// 0 when memory ran out.
int AIFinishImport(ImageRecord *r, ObjList *output, const PixelRect &bounds, const char *path) {
  ObjLayerRecord *layer = r->ObjLayer;
  if (!output->head) return 1;
  ObjectNode *group = Compound(OBJ_GROUP, output);
  if (!group) return 0;
  // Centred on the picture's middle, in object units.
  ObjPoint middle = {r->Width / 2, r->Height / 2};
  ZoomPoint(r, &middle.x, &middle.y);
  group->frame->offsetX = middle.x - (int32_t)(((int64_t)bounds.left + bounds.right) / 2);
  group->frame->offsetY = middle.y - (int32_t)(((int64_t)bounds.top + bounds.bottom) / 2);
  const PixelRect e = group->extent;
  const PixelRect changed = {e.left + group->frame->offsetX, e.top + group->frame->offsetY,
                             e.right + group->frame->offsetX, e.bottom + group->frame->offsetY};
  group->extent = changed;
  if (!ObjSaveUndo(&changed, r)) {
    ObjFree(group);
    ReportError(ZE_NOMEM, path);
    return 0;
  }
  ObjClearSelectedMarks(&layer->active.objects);
  const int index = ActiveLayerIndex(r->Layers);
  const int64_t current = LayerIdAt(r->Layers, index);
  ObjSetLayerId(group, current >= 0 ? (int32_t)current : 0);
  ObjListAppend(&layer->active.objects, group);
  ObjSortByLayer(&layer->active.objects, r->Layers);
  if (!LayerIsUsable(r->Layers, (uint32_t)group->layerId) && current >= 0) {
    SetLayerEditable(r->Layers, index, 1);
    RefreshLayersPalette(r);
  }
  group->selected = 1;
  g_objState.selectedCount = 1, g_objState.primary = group;
  ObjInvalidate(r, nullptr);
  UpdateLassoBox(r);
  return 1;
}

}  // namespace

int ImportAIFile(const char *path, ImageRecord *r) {
  ObjLayerRecord *layer = r ? r->ObjLayer : nullptr;
  if (!layer) return 0;
  std::vector<uint8_t> bytes;
  try {
    if (!ReadAll(path, &bytes)) {
      ReportError(SaveLastError(ZE_SYSTEM), path);
      return 0;
    }
  } catch (const std::bad_alloc &) {
    ReportAssertAt("objai", 120);
    return 0;
  }
  AIImport read;
  int ok = ParseAIFile(bytes.data(), bytes.size(), g_NewAIobjOnColorChange, &read);
  if (!ok) ReportAssertAt("objai", 140);
  // What was read is grouped and added even after a failure.
  ObjList output = {};
  for (AIItem &item : read.items) {
    ObjList paths = {};
    for (const AIPath &p : item.paths)
      if (ObjectNode *n = PathObject(p)) ObjListAppend(&paths, n);
    if (!paths.head) continue;
    if (item.joined && paths.head != paths.tail) {
      if (ObjectNode *joined = Compound(OBJ_JOINED, &paths)) ObjListAppend(&output, joined);
    } else {
      while (ObjectNode *n = paths.head) {
        ObjListUnlink(&paths, n);
        ObjListAppend(&output, n);
      }
    }
  }
  return AIFinishImport(r, &output, read.bounds, path) ? ok : 0;
}

int ObjFileImportAI(CommandCall &c) {
  if (!CommandGate(c) || !c.record || !c.record->ObjLayer) return 0;
  OptionBlock &o = ThreadOptions();
  if (!QueuePlaying()) {
    char chosen[MAX_PATH];
    if (ObjectsFileDialog(chosen, CMD_FileImportAI) != 1) return 0;
    CopyText(o.aiName, sizeof o.aiName, chosen);
  }
  if (!o.aiName[0]) return 0;
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  const int ok = ImportAIFile(o.aiName, c.record);
  SetCursor(old);
  UpdateToolbarStates(c.record);
  if (ok) RecordCommand(c, c.command);
  return 0;
}
