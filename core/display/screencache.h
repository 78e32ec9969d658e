// Each image window's screen cache: the pane's pixels at 4 bytes per pixel
// as the screen shows them, monitor calibration applied once as they enter
// (and a dithered 8-bit copy on palette displays), the update bracket that
// work changing pixels writes display rows through, painting from the cache,
// and ZStretchDIBits, the calibrated StretchDIBits other programs call.
// Every operation takes the image-memory lock.
#pragma once
#include "core/memory/imagerec.h"

// Cache flags.
enum : uint32_t {
  SC_FLUSHEVERY = 0x4,       // flush every flushRows rows
  SC_VALID = 0x200,          // the whole cache shows the image as it is
  SC_STALE = 0x800,          // the whole cache must be rendered again from the image
  SC_UPDATING = 0x20000,     // an update is open
  SC_LAG8 = 0x80000,         // the 8-bit copy lags some rows
  SC_LAG8SCROLL = 0x100000,  // the 8-bit copy lags after a scroll
  SC_FITSECTION = 0x200000,  // flush through the fit-size section (accepted; none is made)
  SC_BANDED = 0x400000,      // holds one band of rows and lives for one update
};

// Neither SC_VALID nor SC_STALE: the cache is right except where the window
// was invalidated (the strip a scroll uncovered), which the paint renders.
struct ScreenCache {
  uint32_t flags;
  RECT dirty;           // window coordinates, right and bottom exclusive; all 0 = empty
  int32_t rowsPending;  // rows written since the last flush
  int32_t flushRows;
  int32_t lastBand, lastRow;
  int32_t width, height;  // pane size (banded: band height)
  int32_t bytesPerPixel;  // 4
  int32_t rowPad;         // pads each 8-bit row to a multiple of 4
  uint8_t *pixels;        // width x height x 4, row 0 the pane's top row, calibrated
  uint8_t *pixels8;       // palette indices, only on displays of 8 bits or fewer
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(ScreenCache) == 60, "the screen cache record is 60 bytes");
#endif

// UpdateScreenCache flags.
enum : unsigned {
  SCU_BEGIN = 1,
  SCU_END = 2,
  SCU_FLUSHEVERY = 4,  // with SCU_BEGIN: flush every `value` rows
  SCU_FITSECTION = 8,  // with SCU_BEGIN: the fit-size section; with SCU_END: keep a banded cache
};

// Once per program (every entry point calls it): the shared header, the 256
// palette indices, the shared sections' release at exit.
void InitScreenCache();
// The pane's cache (1), or none (0: VICacheFlags says so, the image is not
// big enough for VICacheThold, or memory is short); sized to the pane's
// client area, or the page size before the pane exists. Starts stale.
int AllocScreenCache(ImageRecord *record);
int ReallocScreenCache(ImageRecord *record);
void FreeScreenCache(ImageRecord *record);
// A banded cache of pane width x rows for one update.
int AllocBandCache(ImageRecord *record, int rows);

// The update bracket: flags SCU_*; begin makes a banded cache of `value`
// rows when the window has none; end flushes the rows pending through dc (or
// the pane's held or own device context). 1 when something began or flushed.
int UpdateScreenCache(ImageRecord *record, unsigned flags, HDC dc, int value);
// Stores 32-bit pixels x0..x1 of view row `row` (0 = the pane's bottom row),
// calibrating them as they enter the cache; inside an update counts it and
// flushes when due, outside paints it at once.
// A display row made ready for the cache: the row callback (CMYK to RGB)
// and the mask overlay; row holds count pixels of the image's size, 4 bytes
// a pixel after.
void FinishDisplayRow(ImageRecord *r, uint8_t *row, int count);
int WriteScreenCacheRow(ImageRecord *record, const uint8_t *pixels, int x0, int x1, int row, int ignored);
// The 32-bit display pixels of view row `row`, columns x0..x1, as the screen
// shows them (calibrated): from the cache, or (without one, or where a stale
// cache was not rendered again) read from the image, zoomed and calibrated. 1, or 0 when the image row cannot be read.
int ReadScreenPixels(ImageRecord *record, uint8_t *out, int x0, int x1, int row, int ignored);
// Paints a window rectangle of the pane from the cache (or, without one,
// renders it from the image through a banded cache), then the grid and
// guides. The rows left undone (rendering), else the rows drawn or 0.
int PaintFromScreenCache(HWND pane, ImageRecord *record, HDC dc, const RECT *rect);
// Moves the cached pixels with a scroll of the view; 1 when contents were kept.
int ScrollScreenCache(ImageRecord *record, int dx, int dy);
// The whole cache must be rendered again (also after the monitor calibration
// changed: the cache holds calibrated pixels).
void InvalidateScreenCache(ImageRecord *record);
// SetScreenCacheState requests: mark the cache valid (either bit), stale, or
// neither (the 8-bit copy then no longer lags); SCS_ASK only asks.
enum : int { SCS_ASK = 0, SCS_VALID = 0x200, SCS_VALIDTOO = 0x400, SCS_STALE = 0x800, SCS_NEITHER = 0x1000 };
// Returns SC_STALE when stale, else the SC_VALID bit; -1 without a cache,
// without pixels or for a banded cache.
int SetScreenCacheState(ImageRecord *record, int request);

// The pane's paint: the cache's rectangle when it is valid; otherwise the
// image rows the rectangle needs (when the cache is stale, all of the pane
// that dc can show and was not rendered since) are read with
// GetImageRows(readFlags), zoomed and written through an update bracket that
// flushes every VICacheRows rows. Returns the rows left undone (0 when
// complete). A stale cache becomes valid once all of the pane is rendered
// (parts off the screen or covered wait for the paint that shows them);
// otherwise the caller marks it valid (SetScreenCacheState) once it has
// painted every part the cache lacked. The image windows' paint calls it with
// the image's mutex held. A row that cannot be read stops the paint; its
// error code goes to *readError when given (left alone otherwise).
int PaintImagePane(HWND pane, HDC dc, const RECT *rect, unsigned readFlags, int *readError = nullptr);

// Blends a display row over the mask colour (MaskBuild shows the mask).
void BlendRowOverColor(ImageRecord *record, uint8_t *row, int pixels);

// StretchDIBits with monitor calibration: flag 0x200 skips calibration.
// Sources of 16, 24 and 32 bits (BI_RGB) are converted, calibrated and drawn
// through the shared row section; 8 bits and fewer go to StretchDIBits as
// they are. Returns the rows drawn, 0 on failure or for a source rectangle
// outside the bitmap. Exported by name from ZADIRI.EXE for other programs.
enum : DWORD { ZSD_NOCALIBRATE = 0x200 };
extern "C" __declspec(dllexport) int WINAPI
    ZStretchDIBits(HDC dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                   const void *bits, const BITMAPINFO *info, UINT usage, DWORD rop, DWORD flags);
