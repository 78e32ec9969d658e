// Contact sheets of a folder listing's selected pictures: on paper, in
// metafiles or on the clipboard. Everything runs on the user-interface
// thread; the arithmetic is in queue/sheets/thumbprintlayout.h.
#pragma once
#include "queue/thumbnails/thumbnail.h"

// The contact sheets' options (688 bytes; the settings ThumbPrtOpts*).
struct ThumbPrintOptions {
  int32_t columns, rows;  // at least 1
  double margins[4];      // left, right, top, bottom, inches
  double spacing[2];      // horizontal, vertical, inches
  LOGFONTA font;          // the captions', header's and footer's font
  int32_t fontSize;       // tenths of a point
  COLORREF fontColor;
  uint32_t borderColor;  // 0x00RRGGBB
  int32_t borderPen;
  uint32_t captionFlags;  // THUMBCAPTION_*
  double paperW, paperH;  // inches
  uint32_t flags;         // THUMBPRINT_*
  int32_t currentPage;    // previewed; the first of a range
  int32_t lastPage;       // the last of a range
  int32_t pageCount;
  int32_t device;  // THUMBDEVICE_*
  int32_t dpi;     // metafiles and the clipboard: 75, 150 or 300
  char header[256], footer[256];
};
static_assert(sizeof(ThumbPrintOptions) == 688, "the options' fixed layout");

enum : uint32_t {
  THUMBCAPTION_NAME = 0x1,
  THUMBCAPTION_SIZE = 0x4,
  THUMBCAPTION_DATE = 0x8,
  THUMBCAPTION_INFO = 0x10,
  THUMBCAPTION_ANY = 0x1D,
};
enum : uint32_t {
  THUMBPRINT_ORIGINALS = 0x1,  // each picture read from its image file
  THUMBPRINT_LANDSCAPE = 0x2,
  THUMBPRINT_BORDERS = 0x4,
  THUMBPRINT_BLACKCLEAR = 0x8,
  THUMBPRINT_ALLPAGES = 0x10,
};
enum : int32_t { THUMBDEVICE_PRINTER = 1, THUMBDEVICE_METAFILE = 2, THUMBDEVICE_CLIPBOARD = 3 };
// DrawThumbnailPage's modes.
enum : int { SHEETMODE_PREVIEW = 0, SHEETMODE_PRINTER = 1, SHEETMODE_METAFILE = 2, SHEETMODE_CLIPBOARD = 3 };
// Metafile kinds by the file dialog's filter index.
enum : int { SHEETFILE_WINDOWS = 1, SHEETFILE_PLACEABLE = 2, SHEETFILE_ENHANCED = 3 };

// The contact sheets' options as the settings hold them.
ThumbPrintOptions *CurrentThumbPrintOptions();
// Stores the options into their settings.
void StoreThumbPrintOptions(const ThumbPrintOptions *options);
// Runs the options dialog on the listing's selected files; 2 when there is
// nothing to lay out, 1 on OK (the options copied back and stored).
int ThumbnailsPrintDialog(HWND owner, ThumbPrintOptions *options, ThumbnailCatalog *listing);

// The selected entries of the listing's view, and their pages.
int32_t CountSelectedEntries(const ThumbnailCatalog *listing);

// Lays out and draws: mode 0 the current page into the preview box's client
// rectangle box, 1 every page (or the range) on a printer with page breaks,
// 2 and 3 the current page into a metafile on the reference context dc.
// Stops between cells when the continue flag is clear. 0, SHEET_NOROOM
// (nothing drawn), or -1 when stopped or GDI failed.
int DrawThumbnailPage(ThumbPrintOptions *options, ThumbnailCatalog *listing, HDC dc, const RECT *box, int mode);
// The continue flag DrawThumbnailPage tests before each cell.
void SetSheetContinue(bool on);
bool SheetContinue();

// The outputs (the dialog's Print...). Each takes the device context (and
// deletes it) and says what went wrong: 1 done, 0 not.
int PrintThumbnailPages(HWND owner, HDC printer, ThumbPrintOptions *options, ThumbnailCatalog *listing);
int SaveThumbnailPagesAsMetafiles(HWND owner, HDC reference, ThumbPrintOptions *options, ThumbnailCatalog *listing);
int CopyThumbnailPageToClipboard(HWND owner, HDC reference, ThumbPrintOptions *options, ThumbnailCatalog *listing);
// The metafiles' reference: the default printer at the options' resolution,
// else the screen. Null when neither can be had.
HDC CreateExportDC(const ThumbPrintOptions *options);
// The enhanced metafile as a placeable (22-byte header, then the Windows
// metafile's bits) or a plain Windows metafile file, made anew. 1 written, 0 not.
int WritePlaceableMetafile(HENHMETAFILE metafile, const char *path);
int WriteWindowsMetafile(HENHMETAFILE metafile, const char *path);
