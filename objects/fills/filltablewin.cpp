// The program's table of bitmap fills: entries loaded whole into the bitmap
// table (their rows read from the file at full size), and each entry's
// pixels copied out once for the renders, which read them from any thread.
#include "objects/fills/bitmapfill.h"
#include "core/commands/commandprocs.h"
#include "core/runtime/runtime.h"
#include "panels/panels.h"
#include "resources/resource.h"
#include "core/settings/settings.h"
#include "core/util/docunits.h"
#include "geometry/resize/resample.h"
#include "objects/fills/filltable.h"
#include "objects/file/codec.h"
#include "objects/objects.h"
#include "objects/objectrecs.h"
#include "objects/tools/select.h"
#include "paint/paint.h"
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <vector>

namespace {

BitmapFillTable s_fills;

// A file that is gone is looked for, else asked for; one the user skips or
// gives up on answers 0 (no code): the object keeps its colour.
int Load(void *, const char *path, int asBitmap, uintptr_t *handle, uint32_t *width, uint32_t *height) {
  char located[MAX_PATH];
  CopyText(located, sizeof located, path);
  int format = -1, page = 0;
  if (LocateBitmapFile(located, &format, &page) != 0) return 0;
  BitmapEntry *e = nullptr;
  const int32_t id = OpenImportBitmap(located, format, page, 0, &e);
  if (id <= 0 || !e) return -1;
  *width = (uint32_t)e->image->Width, *height = (uint32_t)e->image->Height;
  if (!asBitmap) {
    FreeBitmapHandle(id);
    *handle = 0;
    return 1;
  }
  if (!ReadImportBitmap(nullptr, id, 1)) return -1;
  *handle = (uintptr_t)id;
  return 1;
}

void Release(void *, uintptr_t handle) { FreeBitmapHandle((int32_t)handle); }

const BitmapFillLoader kLoader = {nullptr, Load, Release};

int32_t Find(void *, const char *path, int32_t formatId, int32_t imageNumber) {
  return GetBitmapFill(&s_fills, &kLoader, path, 0, 1, (uint32_t)formatId, (uint32_t)imageNumber);
}

bool Describe(void *, int32_t index, char *path, int32_t *formatId, int32_t *imageNumber) {
  BitmapFillEntry e;
  if (!BitmapFillAt(&s_fills, index, &e)) return false;
  static_assert((int)OBJFILE_PATHSIZE == (int)BITMAPFILL_PATHSIZE, "one path size");
  memcpy(path, e.path, BITMAPFILL_PATHSIZE);
  path[BITMAPFILL_PATHSIZE - 1] = 0;
  *formatId = (int32_t)e.words[0], *imageNumber = (int32_t)e.words[1];
  return true;
}

const ObjFileBitmapFills kFills = {nullptr, Find, Describe};

struct Picture {
  uintptr_t handle;
  std::vector<uint8_t> pixels;
  int32_t width, height;
};
// The fill new objects take in the bitmap fill state (user-interface thread).
struct CurrentFill {
  int32_t index = -1;
  int32_t width = 0, height = 0;
  uint32_t mode = 0;
} s_current;

std::mutex s_picturesLock;
std::map<int32_t, Picture> s_pictures;

}  // namespace

const ObjFileBitmapFills *ProgramBitmapFills() { return &kFills; }

namespace {

struct FillWith {
  int32_t index;
  uint32_t mode;
};

void Fill(ObjAttributes *a, void *p) {
  const FillWith &f = *(const FillWith *)p;
  a->fillKind = FILLKIND_BITMAP;
  a->bitmapFill = f.index;
  a->bitmapFillMode = (int32_t)f.mode;
}

}  // namespace

int ObjTakeBitmapFill(BitmapOptions *options) {
  BitmapOptions &b = *options;
  {
    std::lock_guard<std::mutex> hold(s_fills.lock);
    if (s_fills.entries.empty()) return 1;
  }
  const ObjectNode *primary = g_objState.selectedCount ? g_objState.primary : nullptr;
  if (!primary) return g_objState.fillMode == FILLKIND_BITMAP ? 1 : 0;
  if (primary->attributes->fillKind != FILLKIND_BITMAP) return b.fileName[0] ? 0 : 1;
  BitmapFillEntry e;
  if (!BitmapFillAt(&s_fills, primary->attributes->bitmapFill, &e)) return 0;
  CopyText(b.fileName, sizeof b.fileName, e.path);
  b.format = (int32_t)e.words[0], b.page = (int32_t)e.words[1];
  ObjBitmapModeToIds((uint32_t)primary->attributes->bitmapFillMode, &b.mask, &b.calc);
  return 1;
}

int CmdApplyBitmapMenu(CommandCall &c) {
  if (!CommandGate(c) || !c.record) return 0;
  BitmapOptions &b = ThreadOptions().bitmap;
  // The primary object's own fill is what the dialog starts from. The
  // dialog runs whatever the answer: Draw > Bitmap is where a picture is
  // chosen at all.
  ObjChildMessage(c.pane, WM_COMMAND, CMD_ObjAskBitmapFill, (LPARAM)&b);
  const bool selection = g_objState.selectedCount && g_objState.primary;
  if (DoBitmapObjectOptions(c.pane, &b, selection) != 1) return 0;
  const LRESULT result = ObjChildMessage(c.pane, WM_COMMAND, CMD_ApplyBitmap, 0);
  UpdateToolbarStates(c.record);
  RecordCommand(c, CMD_ApplyBitmap);
  return (int)result;
}

int ObjApplyBitmapFill(ImageRecord *r, ObjLayerRecord *layer, int *result) {
  *result = 0;
  if (!r || !layer || layer->lassoSetActive) return 0;
  BitmapOptions &b = ThreadOptions().bitmap;
  NormalizeBitmapOptions(&b);
  const int reload = (b.flags & BITMAP_REFRESH) != 0;
  b.flags &= ~(uint32_t)BITMAP_REFRESH;
  const int32_t index = GetBitmapFill(&s_fills, &kLoader, b.fileName, reload, 1, (uint32_t)b.format, (uint32_t)b.page);
  if (index < 0) {
    // A load that failed without a word: the file is not there.
    if (index == -1) ErrorBox(nullptr, nullptr, MB_OK | MB_ICONEXCLAMATION, "Unable to Open '%s'", b.fileName);
    return 1;
  }
  BitmapFillEntry e;
  if (BitmapFillAt(&s_fills, index, &e))
    s_current = {index, (int32_t)e.width, (int32_t)e.height, ObjBitmapIdsToMode(b.mask, b.calc)};
  g_objState.fillMode = FILLKIND_BITMAP;
  if (!g_objState.selectedCount || !g_objState.primary) return 1;
  PixelRect changed = {};
  if (!ObjSelectedChangedRect(&layer->active.objects, &changed) || !ObjSaveUndo(&changed, r)) return 1;
  FillWith f{index, ObjBitmapIdsToMode(b.mask, b.calc)};
  ObjForEachSelected(&layer->active.objects, g_objState.primary, Fill, &f);
  if ((b.flags & BITMAP_ONETOONE) && BitmapFillAt(&s_fills, index, &e) && e.width && e.height) {
    // One to one: each selected object's frame takes the picture's size in
    // pixels (a mirror keeps its sign), about its own centre.
    const int32_t scale = DocScaleOf(r->Width, r->Height);
    const int32_t w = ImageToDocUnits((int32_t)e.width, scale), h = ImageToDocUnits((int32_t)e.height, scale);
    for (ObjectNode *node = layer->active.objects.head; node; node = node->next) {
      if (!node->selected) continue;
      node->frame->width = node->frame->width < 0 ? -w : w;
      node->frame->height = node->frame->height < 0 ? -h : h;
      node->dirty = 1;
      ObjUpdateExtent(node);
    }
    // The undo step covers where they were and where they are now.
    PixelRect now = {};
    if (ObjSelectedChangedRect(&layer->active.objects, &now)) {
      changed.left = std::min(changed.left, now.left), changed.top = std::min(changed.top, now.top);
      changed.right = std::max(changed.right, now.right), changed.bottom = std::max(changed.bottom, now.bottom);
    }
  }
  layer->active.undoRect = changed;
  if (r->Pane) InvalidateRect(r->Pane, nullptr, FALSE);
  *result = 1;
  return 1;
}

bool ObjCurrentBitmapFill(int32_t *index, int32_t *width, int32_t *height, uint32_t *mode) {
  if (s_current.index < 0) return false;
  if (index) *index = s_current.index;
  if (width) *width = s_current.width;
  if (height) *height = s_current.height;
  if (mode) *mode = s_current.mode;
  return true;
}

bool ProgramBitmapPixels(void *, int32_t index, ObjBitmapPixels *out) {
  BitmapFillEntry e;
  if (!BitmapFillAt(&s_fills, index, &e) || !e.handle || !e.width || !e.height) return false;
  std::lock_guard<std::mutex> hold(s_picturesLock);
  auto found = s_pictures.find(index);
  if (found == s_pictures.end() || found->second.handle != e.handle) {
    // The entry's rows at the size the table read them.
    const BitmapEntry *b = FindBitmapEntry((int32_t)e.handle);
    if (!b || b->rows.Width <= 0 || b->rows.Height <= 0) return false;
    Picture p{e.handle, {}, b->rows.Width, b->rows.Height};
    try {
      p.pixels.resize((size_t)p.width * (size_t)p.height * 4);
    } catch (const std::bad_alloc &) {
      return false;
    }
    for (int32_t y = 0; y < p.height; y++)
      if (GetBitmapRows(nullptr, (int32_t)e.handle, p.pixels.data() + (size_t)y * p.width * 4, 0, p.width - 1, y) !=
          ZE_OK)
        return false;
    try {
      found = s_pictures.insert_or_assign(index, std::move(p)).first;
    } catch (const std::bad_alloc &) {
      return false;
    }
  }
  *out = {found->second.pixels.data(), found->second.width,        found->second.height,
          g_ObjectBitmapScaleMethod,   g_ObjectBitmapRotateMethod, ResampleWeights(g_VizadEvadFactor)};
  return true;
}
