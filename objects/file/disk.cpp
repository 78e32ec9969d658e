// Objects files on disk: opening, reading and the messages of a refused file;
// writing through the save swap, of an image's set or of a loose list.
#include "objects/file/disk.h"
#include "core/memory/imagerec.h"
#include "core/windows/imagewin.h"
#include "objects/model/model.h"
#include "objects/fills/bitmapfill.h"
#include "core/util/paths.h"
#include "paint/paint.h"
#include "core/windows/saveswap.h"
#include "formats/files/fileio.h"
#include <string>

// Everything that can fail happens before the caller's list is touched: the file is parsed into
// contents, then the new layer list is built as placed. Only after both succeed are the old
// objects and layers given up.
int LoadObjectsFile(HWND owner, const char *path, int merge, ObjList *objects, LayerList **layers,
                    const ObjFileBitmapFills *fills) {
  FileIO file;
  file.handle = OpenFileHandle(path, 0, ZS_DENYNONE_READ);
  if (!file.open()) {
    ReportError(SaveLastError(ZE_SYSTEM), path);
    return ZE_REPORTED;
  }
  if (!fills) fills = ProgramBitmapFills();
  ObjFileContents contents = {};
  int rc;
  {
    // Pictures that moved with the file are looked for beside it.
    BitmapObjectsFileScope scope(path);
    CodecReader in;
    in.init(file.io());
    rc = ReadObjFile(in, fills, &contents);
  }
  CloseFileHandle(file.handle);
  // A read error can look to the parser like a malformed file. The error kept in file takes
  // precedence, so the user sees the system's message instead of the invalid-file one.
  if (rc != ZE_OK && file.error) {
    TC().lastError = file.error;
    rc = ZE_SYSTEM;
  }
  LayerList *placed = nullptr;
  if (rc == ZE_OK) {
    // For a path ending in logo.zao the base name is "logo".
    const std::string base = PathWithoutExtension(PathFileName(path));
    rc = ObjFilePlaceLayers(&contents, *layers, merge, base.c_str(), &placed);
  }
  if (rc != ZE_OK) {
    FreeObjFileContents(&contents);
    if (rc == ZE_UNSUPPORTED)
      ErrorBox(owner, nullptr, MB_OK | MB_ICONEXCLAMATION, "Invalid Object or Lasso File:\n'%s'", path);
    else
      ReportError(rc, path);
    return ZE_REPORTED;
  }
  // No step from here on reports a failure, so the old objects can go.
  if (!merge) ObjListFree(objects);
  // Each node is unlinked before it is appended, and taking the head each time keeps the file's
  // order. The emptied list leaves FreeObjFileContents no moved node to free.
  while (ObjectNode *node = contents.objects.head) {
    ObjListUnlink(&contents.objects, node);
    ObjListAppend(objects, node);
  }
  FreeObjFileContents(&contents);
  // The old list had to live until now, since ObjFilePlaceLayers read it as current.
  FreeLayerList(*layers);
  *layers = placed;
  return ZE_OK;
}

// rc stays ZE_REPORTED unless CompleteSaveSwap answers otherwise.
int SaveObjectsFile(const char *path, const LayerList *layers, const ObjList *objects, int selectedOnly,
                    const ObjFileBitmapFills *fills) {
  SaveSwap swap;
  if (BeginSaveSwap(&swap, path, false, false) != ZE_OK) return ZE_REPORTED;
  int rc = ZE_REPORTED;
  FileIO file;
  file.handle = OpenFileHandle(swap.written.c_str(), ZF_WRONLY | ZF_CREAT | ZF_TRUNC, 0);
  if (!file.open()) {
    ReportError(SaveLastError(ZE_SYSTEM), path);
  } else {
    int written;
    {
      CodecWriter out;
      out.init(file.io());
      written = file.result(WriteObjFile(out, layers, objects, selectedOnly, fills ? fills : ProgramBitmapFills()));
    }
    // Closed before the swap, as Windows may refuse to rename or replace a file that is still
    // open.
    CloseFileHandle(file.handle);
    if (written != ZE_OK)
      ReportError(written, path);
    else
      rc = CompleteSaveSwap(&swap);
  }
  EndSaveSwap(&swap);
  return rc;
}

int WriteObjectListToFile(const char *path, ObjList *objects) {
  HWND phantom = CreatePhantomWindow(HWND_MESSAGE);
  ImageRecord *r = phantom ? WindowRecord(phantom) : nullptr;
  if (!r) {
    if (phantom) DestroyWindow(phantom);
    return ZE_REPORTED;
  }
  // A selection state of its own: freeing the layer must not clear the user's.
  ObjSelectionState state = {};
  ObjLayerRecord *layer = ObjNewLayer(0, &state);
  r->Layers = NewLayerList();
  int rc = ZE_REPORTED;
  if (!layer || !r->Layers) {
    ReportError(ZE_NOMEM, path);
  } else {
    r->ObjLayer = layer;
    // A shallow copy: the layer borrows the caller's nodes.
    layer->active.objects = *objects;
    rc = WriteObjectsFile(r, path, 0);
    // Emptied before ObjFreeLayer, which would otherwise free nodes the caller still owns.
    layer->active.objects = {};
  }
  r->ObjLayer = nullptr;
  ObjFreeLayer(layer, &state);
  FreeLayerList(r->Layers);
  r->Layers = nullptr;
  DestroyWindow(phantom);
  return rc;
}
