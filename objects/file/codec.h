// The objects file (".zao"): an object set's objects with their attributes
// and its user layers, read whole from any version 1-8 and written whole as
// version 8. One format serves the drawing objects and the lasso paths.
// Portable: bytes in through a CodecReader, out through a CodecWriter; the
// Windows side (objects/file/disk.h) binds files, messages and the image.
//
// Reading never touches the caller's set or layers: ReadObjFile builds the
// file's objects and layer table apart, ObjFilePlaceLayers makes the layer
// list the set will have, and only the caller installs both, so a refused
// file leaves everything as it was.
#pragma once
#include "codecs/codec.h"
#include "objects/model/layers.h"
#include "objects/model/model.h"

enum : int {
  OBJFILE_VERSION = 8,    // the version written
  OBJFILE_MAXDEPTH = 64,  // compounds and text lines nested deeper are refused
  OBJFILE_MAXLAYERS = 65536,
  OBJFILE_MAXLINES = 65536,  // lines of one text object
  OBJFILE_PATHSIZE = 260,    // a bitmap fill's path
};

// The program's table of bitmap fills as the codec sees it (Windows: the
// bitmap fill table; tests: a plain array). Null: every bitmap fill reads as
// not found and writes as an empty path.
struct ObjFileBitmapFills {
  void *ctx;
  // The table index of the fill from that file (found or loaded); -1 when
  // the file cannot be found (the object then fills with its colour); another
  // negative answer refuses the file.
  int32_t (*find)(void *ctx, const char *path, int32_t formatId, int32_t imageNumber);
  // The path (OBJFILE_PATHSIZE bytes, zero-terminated), format id (-1: by
  // the extension) and image number of a table entry; false when the index
  // holds none.
  bool (*describe)(void *ctx, int32_t index, char *path, int32_t *formatId, int32_t *imageNumber);
};

// A file as read, before it joins a set. Until ObjFilePlaceLayers runs, each
// object's layerId holds the stored layer table index (0 before version 7).
struct ObjFileContents {
  int version;
  LayerList *layers;  // the stored table (version 7 on; ids 0), owned; null before
  ObjList objects;    // owned
};
void FreeObjFileContents(ObjFileContents *contents);

// Reads a whole file. ZE_OK; ZE_UNSUPPORTED for a file that is not an
// objects file or cannot be read, one with an attribute outside what the
// settings can give (sizes in document units of a one-pixel picture), or
// one whose bitmap fill is found but cannot be loaded (the detail in
// CodecErrorText); ZE_NOMEM. On failure *out holds nothing.
int ReadObjFile(CodecReader &in, const ObjFileBitmapFills *fills, ObjFileContents *out);

// The layer list the set has once the file is in, with every object's
// layerId set. Replacing: the stored table with ids 2, 3, ... in file order,
// its last active layer current (or, with none active, current's position
// when the table is that long, else the first); before version 7, and for an
// empty table, the default list. Merging: the stored layers (before version
// 7 one layer named baseName) in front of a copy of current, ids from one
// above its greatest, flags editable and visible, current's active layer
// staying current. Objects take the layer at their stored index (0 when out
// of range) or, before version 7, the new layer (merging) or the default one.
// current is not changed. ZE_OK or ZE_NOMEM (*result null).
int ObjFilePlaceLayers(ObjFileContents *contents, const LayerList *current, int merge, const char *baseName,
                       LayerList **result);

// Writes a whole version-8 file: the layer table (none stored for a null
// list) and the objects (null: none), with selectedOnly only the top-level
// objects that are selected (compounds whole). Each object stores its
// layer's position in layers, -1 when the layer is not listed. ZE_OK or the
// writer's ZE_DISKFULL.
int WriteObjFile(CodecWriter &out, const LayerList *layers, const ObjList *objects, int selectedOnly,
                 const ObjFileBitmapFills *fills);
