// The image-file layer: whole images read from their files into the row
// store and written from it through the format driver table, probes of what
// a file holds, and the driver operations the row store pages through when an
// image is kept in its own file (the record is the driver's context).
#pragma once
#include "core/memory/imagerec.h"
#include "formats/files/drivers.h"

// Each returns 0 or an error code (-2 with the system error kept, -5 not
// supported, -13 no driver state, -15 unexpected end of file).
int DriverReopen(ImageRecord *record);
int DriverClose(ImageRecord *record);
// Columns x0..x1 of image row row (row 0 the bottom row), in the record's PixelBytes.
int DriverReadRows(ImageRecord *record, uint8_t *dest, int x0, int x1, int row);

// ReadImageRows flags.
enum : unsigned {
  RIR_FASTOPEN = 0x1,  // the file may back the image: only displayed rows are read
  RIR_STORE = 0x2,     // what the open task passes with it (3), or alone (2)
};
// WriteImageRows flags.
enum : unsigned {
  WIR_NOFIXEDBLOCK = 0x200,  // do not read through the thread's fixed block (NoSwapOnSave)
  WIR_INPLACE = 0x800,       // only the changed rows, into the image's own file
};

// Reads the whole image from its file (the driver opened for reading) into
// the row store of window's image, band by band under the image-memory lock,
// feeding the display as rows arrive; files stored top row first fill from
// the top, right-to-left files are mirrored. When memory runs out the file
// backs the image (if it may) or bands go straight to the spill file. 0, or
// the failure already reported with the file's name: -1 cancelled with Esc,
// -6 no spill slot, -11 no display line, or the driver's code. On the task
// thread that holds the image's mutex.
int ReadImageRows(HWND window, ImageRecord *record, unsigned flags);
// Writes window's image into the file of record (a copy of the image's record
// set up by the save task, its driver created for writing), or with
// WIR_INPLACE only the changed rows into the image's own file. 0, or the
// failure already reported with the file's name. The caller finishes the
// write (FinishWrite) unless in place; in place the image's rows count as
// saved afterwards, else the caller marks them so (ResetRowBlockFlags) once
// the written file has become the image's.
int WriteImageRows(HWND window, ImageRecord *record, unsigned flags);
// What a file holds, by the route its registry record gives (id, or -1: the
// path's extension): ZE_OK, the route's failure, or ZE_UNSUPPORTED when no
// record is found.
int ProbeImageFile(const char *path, int id, ImageFileInfo *info);
// The format to open a file with when `chosen` was chosen for it: chosen
// when its reader takes the file (or cannot tell: the file or the library is
// busy); else the format of the path's extension, else the one the file's
// first bytes name, when that format's reader takes it; else chosen, whose
// reader then says why it refuses. Plug-in formats are neither left nor taken.
int FormatReadingFile(const char *path, int chosen);

// Reverses the order of a row's pixels, into another buffer or in place.
void MirrorPixelRow(const uint8_t *src, uint8_t *dst, int pixels, int bytesPerPixel);
// Picks the displayed columns (screen columns first..first+columns-1 of the
// record's MapX) of an image row into a display line, then passes the line
// through the record's RowCallback and, in MaskBuild, over the mask colour.
void BuildDisplayRow(ImageRecord *record, const uint8_t *row, uint8_t *line, int first, int columns);

// Runs open() again while it fails with -2 because the process has too many
// open files and another image window's file could be closed to make room;
// the result of the last try. (In-place writes reopen the image's file so.)
int RetryOpenClosingOthers(HWND window, int (*open)(void *context), void *context);
