// The record of one open image, kept in window long 0 of its CHILDCLASS child
// and of its CHILDIMAGECLASS pane. Drivers receive it as their context; the
// row store, undo ring, view mapping and screen cache hang from it. A plain
// fixed-layout record: the layout is pinned below for both pointer sizes.
#pragma once
#include "core/memory/imageflags.h"
#include "core/runtime/options.h"
#include "core/memory/rowstore.h"
#include <cstddef>

struct UndoEntry;
struct ScreenCache;
struct StatusBlock;
struct WindowLinkRecord;
struct ObjLayerRecord;
struct QueueContext;
struct DisplayPaletteRecord;
struct FillToolRecord;
struct GridRecord;
struct GuidesRecord;
struct PageSetupRecord;
struct LayerList;
struct ImageRecord;
typedef void (*RowCallbackProc)(ImageRecord *record, uint8_t *row, int pixels);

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
  IS_PIXELSCHANGED = 0x40000,  // set with IS_CHANGED by every stored pixel row
};

// WindowState: the window's state.
enum : uint32_t {
  WST_DRAWMODE = 0x1,
  WST_ACTIVEIMAGE = 0x2,
  WST_MINIMISED = 0x4,
  WST_TASKSUSPENDED = 0x8,
  WST_CLOSEREFUSED = 0x10,
  WST_FILLOVERLAY = 0x20,
  WST_OBJSCHANGED = 0x40,     // the draw objects changed since they were last saved
  WST_OBJSUNRENDERED = 0x80,  // ... since they were last rendered into the pixels
  WST_FS_ICONIC = 0x100,
  WST_FS_MAXIMISED = 0x200,
  WST_FS_RECENTRE = 0x400,
  WST_FS_MAXIMISEDBYUS = 0x800,
  WST_PHANTOM = 0x1000,
  WST_PAINTREADREPORTED = 0x2000,  // a paint could not read its rows and said so; cleared by a whole paint
};

enum : int32_t { COLORMODEL_RGB = 31001, COLORMODEL_HLS = 31002, COLORMODEL_CMYK = 31003 };
enum : int32_t { MASK_OFF = 30901, MASK_INSIDE = 30904, MASK_OUTSIDE = 30905, MASK_USE = 2128, MASK_BUILD = 2129 };

struct ImageRecord {
  // File identity.
  char FilePath[260];
  char FileName[260];
  // Geometry and format.
  int32_t Width;
  int32_t Height;
  int32_t Offset[2];
  uint32_t ImageFlags;
  int32_t BitsPerPixel;
  int32_t Resolution[2];
  HANDLE FileHandle;  // INVALID_HANDLE_VALUE when no driver holds the file
  int32_t FormatId;
  int32_t NewImageWords[4];  // copied from the options for a new image
  int16_t SavePair[2];       // 100, 100 before every save
  int16_t AspectX, AspectY;
  // View mapping: zoom ratio pairs and the page zoom pair.
  int32_t ZoomXNum, ZoomXDen, ZoomYNum, ZoomYDen;
  int32_t FitXNum, FitXDen;
  // The row store (its RowFlags are the image's per-row flags) and the band
  // last touched by a row operation.
  RowStore Store;
  int32_t LastBand;
  // The undo ring.
  UndoEntry *Undo;
  int32_t UndoLevels, UndoCurrent, UndoNewest;
  // View fields: the visible rectangle, map counts and shifts, origin, last
  // view column and row, page-zoom pane size, and the zoom index tables
  // (MapX, MapY: one entry per screen column and row, MapCountX and MapCountY in use).
  int32_t VisX0, VisY0, VisX1, VisY1;
  int32_t MapCountX, MapCountY, MapShiftX, MapShiftY;
  int32_t OriginX, OriginY;
  int32_t ImageX1, ImageY1;
  int32_t PageWidth, PageHeight;
  uint32_t *MapX, *MapY;
  WindowLinkRecord *Link;
  uint32_t ImageState;
  void *DriverState;
  int32_t MaskMode;   // MASK_OFF, MASK_USE or MASK_BUILD
  int32_t MaskPlace;  // MASK_INSIDE or MASK_OUTSIDE
  int32_t MaskLevel;  // 0-255
  int32_t ColorModel;
  RECT PendingPaint;
  HRGN ClipRegion;
  ObjLayerRecord *ObjLayer;
  uint32_t WindowState;
  ScreenCache *Cache;
  HWND Pane;
  HDC PaneDC;  // HoldPaneDC and DropPaneDC only; a paint lends its own (PaneDCLoan)
  int32_t PixelBytes;
  StatusBlock *Status;
  HANDLE Mutex;
  HANDLE TaskThread;
  DWORD TaskThreadId;
  QueueContext *QueuePlayback;
  RowCallbackProc RowCallback;
  // Blank rows read as this colour: the canvas colour the image was made with.
  ColorSwatch PaperColor;
  // Per-image records of other subsystems, reached only by their owners.
  DisplayPaletteRecord *DisplayPalette;
  FillToolRecord *FillRecord;
  GridRecord *Grid;
  GuidesRecord *Guides;
  PageSetupRecord *PageSetup;
  // The colour plane beside ColorModel (the effects' Color Plane dialog):
  // planes kept from change (a set bit per plane, as the blends' lock bits)
  // and the randomize amount of each plane.
  uint32_t PlaneLocks;
  int32_t PlaneRandom[4];
  // The user layers of the active object set and of the other one (draw or
  // lasso), exchanged when the active set changes; owned by the objects
  // subsystem (objects/model/layers.h), made and freed with the image.
  LayerList *Layers;
  LayerList *OtherLayers;
  // The punch point (painting's punch and register): image pixels, row 0
  // the bottom row; 0, 0 for a new image.
  int32_t Punch[2];
};

// The layout, pinned for each pointer size: a field that moves breaks the build.
static_assert(offsetof(ImageRecord, Width) == 520 && offsetof(ImageRecord, ImageFlags) == 536, "ImageRecord layout");
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(ImageRecord, FileHandle) == 552 && offsetof(ImageRecord, Store) == 608 &&
                  offsetof(ImageRecord, Undo) == 656 && offsetof(ImageRecord, MapX) == 728 &&
                  offsetof(ImageRecord, ImageState) == 740 && offsetof(ImageRecord, Pane) == 796 &&
                  offsetof(ImageRecord, PixelBytes) == 804 && offsetof(ImageRecord, Mutex) == 812 &&
                  offsetof(ImageRecord, PaperColor) == 832 && sizeof(ImageRecord) == 904,
              "32-bit ImageRecord layout");
#else
static_assert(offsetof(ImageRecord, FileHandle) == 552 && offsetof(ImageRecord, Store) == 616 &&
                  offsetof(ImageRecord, Undo) == 688 && offsetof(ImageRecord, MapX) == 768 &&
                  offsetof(ImageRecord, ImageState) == 792 && offsetof(ImageRecord, Pane) == 872 &&
                  offsetof(ImageRecord, PixelBytes) == 888 && offsetof(ImageRecord, Mutex) == 904 &&
                  offsetof(ImageRecord, PaperColor) == 944 && sizeof(ImageRecord) == 1048,
              "64-bit ImageRecord layout");
#endif

// Window extra bytes of CHILDCLASS and CHILDIMAGECLASS windows.
enum { GWLP_RECORD = 0, GWLP_PANE = sizeof(LONG_PTR) };

// The record of a CHILDCLASS or CHILDIMAGECLASS window, or null.
inline ImageRecord *WindowRecord(HWND window) {
  return window ? (ImageRecord *)GetWindowLongPtrA(window, GWLP_RECORD) : nullptr;
}

// A zeroed record with no file open (FileHandle invalid); MemFree frees it.
ImageRecord *NewImageRecord();

// The pane's DC in PaneDC. The thread that makes an image window and fills
// its rows (File Open's load, File New, the caller of CreateImageWindow)
// holds one from HoldPaneDC until its rows are in; DropPaneDC gives it back
// (and so does the window's end). Nothing else gets or releases it.
inline void HoldPaneDC(ImageRecord *r) {
  if (!r->PaneDC && r->Pane) r->PaneDC = GetDC(r->Pane);
}
inline void DropPaneDC(ImageRecord *r) {
  if (r->PaneDC) ReleaseDC(r->Pane, r->PaneDC);
  r->PaneDC = nullptr;
}

// A paint lends its DC as the pane's for its duration (a null DC lends
// nothing); the DC held before comes back at the end, or at end() when it
// must be back before something else happens.
struct PaneDCLoan {
  ImageRecord *r;
  HDC held;
  PaneDCLoan(ImageRecord *record, HDC dc) : r(record), held(record->PaneDC) {
    if (dc) r->PaneDC = dc;
  }
  ~PaneDCLoan() { end(); }
  void end() {
    if (r) r->PaneDC = held;
    r = nullptr;
  }
  PaneDCLoan(const PaneDCLoan &) = delete;
  PaneDCLoan &operator=(const PaneDCLoan &) = delete;
};

// A DC to draw into the pane now: the one given, else the one the pane
// holds, else one of its own, released with it. dc is null when the pane is
// gone.
struct PaneDrawDC {
  WindowDC own;
  HDC dc;
  PaneDrawDC() : dc(nullptr) {}
  PaneDrawDC(const ImageRecord *r, HDC given) : dc(given ? given : r->PaneDC) {
    if (!dc && r->Pane && IsWindow(r->Pane)) {
      own = WindowDC(r->Pane);
      dc = own;
    }
  }
  operator HDC() const { return dc; }
};
