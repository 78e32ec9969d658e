// The outside image-format library's front end (accuimr5.dll, bound by
// ordinal at first use): the one module that calls the library. It reads a
// library file into a new image window (the load task's worker), writes an
// image in a library format (the save task's writer), answers file
// information and page counts, asks which page of a multi-page file to open,
// and reads whole images into memory. One mutex serialises every use of the
// library across threads; a call on the user-interface thread never waits
// for it without handling that thread's messages.
#pragma once
#include "formats/files/drivers.h"
#include "formats/files/registry.h"

struct TaskRecord;

// ZE_OK; ZE_SYSTEM when the file cannot be opened or the library is busy,
// ZE_UNSUPPORTED when it cannot be read, ZE_NODRIVER without the library.
// Each record gets its own file-time text.
int ImportLibFileInfo(const char *path, ImageFileInfo *info);
// 0 single page (page set to 0), 1 several pages (page set only when asked and
// OK), -1 cancelled.
int ChooseImagePage(const char *path, int *page, int ask);
// The Multiple Page Image dialog: in, the page count; out on OK, the chosen
// page (1-based). The dialog's result (IDOK or IDCANCEL).
INT_PTR MultiPageDialog(HWND owner, int *value);
// The library's mutex (the current one when set), made at first use; closes
// and forgets it (shutdown).
HANDLE CreateImportLibMutex(HANDLE current);
void CloseImportLibMutex();

// A row as the library hands it over at bits (palette indexes at 8 bits and
// less, blue-green-red at 24, and alpha at 32) made 4 bytes a pixel in place:
// buf holds 4 x width bytes, palette the header's 4-byte entries.
void LibraryRowToPixels(uint8_t *buf, int32_t width, int32_t bits, const uint8_t (*palette)[4]);
// An image row of 4 bytes a pixel made, in place, the row the library takes
// at bits (8, 24 or 32): 8 bits as colours of the 216-colour cube through
// dither (eight LD_ORDERED or LD_DIFFUSED; y the row, for the ordered
// pattern), else grey. The bytes made.
struct DitherTables;
enum : unsigned { LD_GREY = 0, LD_ORDERED = 1, LD_DIFFUSED = 2 };
int LibrarySaveRow(uint8_t *buf, int32_t width, int32_t bits, DitherTables *dither, unsigned eight, int32_t y);

// A library status as its text and the file's path (reading: "Import Library
// Error", else "Export Library Error").
void ReportLibraryStatus(int32_t status, const char *path, bool reading);

// The library's format code of a FileFormatId; -1 for none.
int GetImportLibFormat(int formatId);
// The FileFormatId whose codec the file's first bytes name, by the library's
// own probes; -1 when none does or the file cannot be read.
int ImportLibFormatOfFile(const char *path);
// Whether the library is present and writes files of the format.
bool ImportLibCanWrite(int formatId);
// Whether the library reads this file rather than the format's own driver:
// library formats, pages after the first, and compressed TIFF files unless
// UseInternalTIFCompressed has bit 0.
bool ImportLibReadsFile(const char *path, int formatId, int page);
// Whether the library writes a save with these options: library formats,
// 8-bit colour-mapped images into formats whose driver writes none, and
// compressed TIFF at 24 bits or less unless UseInternalTIFCompressed has bit 1.
bool ImportLibWritesFile(const FileFormatRecord *saveOptions);

// The load task's worker for library files: task words Window (the source
// window), Data (the path), FormatOrOptions (the FileFormatId), Page; on
// success Window and Image name the new image. ZE_OK, or ZE_REPORTED after
// telling the user (ZE_CANCELLED after Esc).
int ImportLibOpenFile(TaskRecord *task);
// The save task's writer for library formats: task words Window, Image,
// CommandId (Save or Save As), Data (the target path), FormatOrOptions (the
// save options). The file is written under another name and swapped in, so
// a failed save leaves the existing file whole. ZE_OK or ZE_REPORTED.
int ImportLibSaveFile(TaskRecord *task);

// The size and depth of a page of a file, without its pixels: 1, or 0.
int ImportLibGetDimensions(const char *path, SIZE *size, int *bits, int page);

// A whole image decoded into memory (bitmap objects, compose from file).
struct DecodedImage {
  BITMAPINFOHEADER Header;  // a copy of the bitmap's header
  int32_t Image;            // the library's handle, negative none
  HGLOBAL Dib;              // the packed bitmap, locked while filled
  uint8_t *Pixels;          // the first (bottom) row
  int32_t Width, Height, Bits;
  int32_t Stride;  // row bytes padded to 4
  int32_t RowBytes;
  const uint8_t *Palette;  // 4-byte entries, or null
  uint8_t *RowBuffer;      // max(4 x width, row bytes) zeroed bytes
  int32_t Page;            // set by the caller
  uint32_t Flags;          // DI_*
};
enum : uint32_t { DI_FILLED = 0x2, DI_PHOTOCD = 0x4 };
// Reads page image->Page of the file at the wanted size (null: its own):
// 1, or 0 after telling the user. Release with ImportLibCloseImage on the
// same thread.
int ImportLibReadImage(HWND window, const char *path, const SIZE *wanted, DecodedImage *image);
void ImportLibCloseImage(DecodedImage *image);

struct ThumbnailRecord;
// The file's thumbnail at the record's bound (its box's client size when it
// has one) through the library: 0 (pixels set, or none after a library
// failure), -1 cancelled, -4 busy, unreadable or no size.
int ImportLibReadThumbnail(ThumbnailRecord *record, const char *path);
