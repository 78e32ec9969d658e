// The record of one open image, kept in window long 0 of its CHILDCLASS child
// and of its CHILDIMAGECLASS pane. Drivers receive it as their context; the
// row store, undo ring, view mapping and screen cache hang from it.
#pragma once
#include "core/options.h"

struct RowStore;
struct UndoEntry;
struct ScreenCache;
struct StatusBlock;
struct WindowLinkRecord;
struct ObjLayerRecord;
struct QueueContext;
struct ImageRecord;
typedef void (*RowCallbackProc)(ImageRecord *record, uint8_t *row, int pixels);

// ImageFlags: the image's format and storage.
enum : uint32_t {
  IF_COMPRESSED = 0x1,
  IF_COLORMAPPED = 0x2,
  IF_RIGHTORIGIN = 0x4,
  IF_TOPFIRST = 0x8,
  IF_MONOCHROME = 0x100,
  IF_NOBACKING = 0x200,
  IF_NOINPLACE = 0x400,
  IF_FASTOPEN = 0x800,
  IF_CMYK = 0x2000,
  IF_LZW = 0x4000,
  IF_SAVEDNOBACKING = 0x8000,
  IF_EXTRASAVEOPT = 0x10000,
  IF_GREY = 0x20000,
  IF_READONLY = 0x40000,
  IF_MOREINFO = 0x100000,
};

// ImageState: the document's state.
enum : uint32_t {
  IS_HASFILE = 0x1,
  IS_CHANGED = 0x2,
  IS_HSCROLL = 0x20,
  IS_VSCROLL = 0x40,
  IS_RULERS = 0x80,
  IS_INTEGRALZOOM = 0x100,
  IS_NOUNDO = 0x800,
  IS_NOREDO = 0x1000,
  IS_LAYOUT = 0x2000,
  IS_SAVEDONCE = 0x4000,
  IS_GRIDSNAP = 0x10000,
  IS_UNDOOFF = 0x20000,
};

// WindowState: the window's state.
enum : uint32_t {
  WST_DRAWMODE = 0x1,
  WST_ACTIVEIMAGE = 0x2,
  WST_MINIMISED = 0x4,
  WST_TASKSUSPENDED = 0x8,
  WST_CLOSEREFUSED = 0x10,
  WST_FILLOVERLAY = 0x20,
  WST_OBJSCHANGED = 0x40,
  WST_FS_ICONIC = 0x100,
  WST_FS_MAXIMISED = 0x200,
  WST_FS_RECENTRE = 0x400,
  WST_FS_MAXIMISEDBYUS = 0x800,
  WST_PHANTOM = 0x1000,
};

enum : int32_t { COLORMODEL_RGB = 31001, COLORMODEL_CMYK = 31003 };

struct ImageRecord {
  char FilePath[260];
  char FileName[260];
  int32_t Width;
  int32_t Height;
  int32_t Offset[2];
  uint32_t ImageFlags;
  int32_t BitsPerPixel;
  int32_t Resolution[2];
  HANDLE FileHandle;            // INVALID_HANDLE_VALUE when no driver holds the file
  int32_t FormatId;
  int32_t NewImageWords[4];
  int16_t SavePair[2];
  int16_t AspectX, AspectY;
  uint8_t *RowFlags;
  RowStore *Store;
  UndoEntry *Undo;
  int32_t UndoLevels, UndoCurrent, UndoNewest;
  WindowLinkRecord *Link;
  uint32_t ImageState;
  void *DriverState;
  int32_t MaskMode;
  int32_t ColorModel;
  RECT PendingPaint;
  HRGN ClipRegion;
  ObjLayerRecord *ObjLayer;
  uint32_t WindowState;
  ScreenCache *Cache;
  HWND Pane;
  HDC PaneDC;
  int32_t PixelBytes;
  StatusBlock *Status;
  HANDLE Mutex;
  HANDLE TaskThread;
  DWORD TaskThreadId;
  QueueContext *QueuePlayback;
  RowCallbackProc RowCallback;
};

// Window extra bytes of CHILDCLASS and CHILDIMAGECLASS windows.
enum { GWLP_RECORD = 0, GWLP_PANE = sizeof(LONG_PTR) };

// The record of a CHILDCLASS or CHILDIMAGECLASS window, or null.
inline ImageRecord *WindowRecord(HWND window) {
  return window ? (ImageRecord *)GetWindowLongPtrA(window, GWLP_RECORD) : nullptr;
}
