// The format driver table: the fourteen operations a format driver offers,
// one column of procedure pointers per FileFormatId, the contract every
// driver keeps, the file-information record and the driver state's head.
// Cells of formats without a driver of their own answer "not supported".
#pragma once
#include "core/memory/imagerec.h"
#include "formats/files/registry.h"

// What FileInfo and ProbeImageFile report about a file; zeroed by the caller.
struct ImageFileInfo {
  int32_t Reserved0;
  int32_t FormatId;   // set by ProbeImageFile
  int64_t FileSize;   // bytes
  char FileTime[32];  // "%d/%d/%d (%d:%d:%d)": month, day, year, hour, minute, second of the last write, local time
  int32_t Width, Height;
  int32_t Origin[2];      // horizontal and vertical origin (Targa's fields, else 0)
  int32_t Resolution[2];  // dots per inch; the ResolutionDefaultX/Y settings when the file has none
  int32_t BitsPerPixel;
  uint32_t Flags;     // ImageFlags bits, with IF_MOREINFO for a Targa extension area
  int32_t Page;       // in: the page asked for, 0 the first
  int32_t PageFlags;  // in, for the outside library: bit 0 wait even if it is busy
};

// Driver operations in table order.
enum class FormatDriverOp : int {
  OpenRead,
  Reopen,
  Close,
  BeginRead,
  ReadNextRow,
  CreateWrite,
  BeginWrite,
  WriteNextRow,
  FinishWrite,
  ReadRows,
  WriteRows,
  BeginReadRaw,
  ReadNextRowRaw,
  FileInfo,
  Count
};

// Open-for-reading mode bits (the open task passes 1, or 7 to open read-only).
enum : unsigned {
  OPEN_BUFFERED = 0x1,    // set up buffered sequential reading
  OPEN_READONLY = 0x2,    // open read-only at once
  OPEN_KEEPBLOCK = 0x20,  // Targa: keep the header and extension fields already in the state
};

// Every procedure returns 0 or an error code: -2 file or system error (kept in
// the thread's context), -3 memory, -4 already reported, -5 not supported,
// -12 not enough disk space, -13 no driver state, -15 unexpected end of file.
// The record is the driver's context: FilePath, geometry, ImageFlags,
// BitsPerPixel, Resolution, aspect, PixelBytes, FileHandle (the driver keeps
// the same handle in its state) and DriverState.
struct FormatDriver {
  // path, record, bytes per pixel wanted (0 as stored), OPEN_* mode. Allocates
  // the state when there is none; on failure the state is freed and no file
  // stays open.
  int (*openRead)(const char *path, ImageRecord *record, int wantedBytes, unsigned mode);
  int (*reopen)(ImageRecord *record);  // -13 without state; 0 at once when open
  int (*close)(ImageRecord *record);   // buffers freed, file closed; the state stays
  int (*beginRead)(ImageRecord *record);
  // The next row in file order in the wanted bytes per pixel, valid until the
  // next call; a null row skips one.
  int (*readNextRow)(ImageRecord *record, uint8_t **row);
  // path, record, bytes per pixel of the rows passed, save options (or null).
  // The created file stays for the caller to remove when this fails.
  int (*createWrite)(const char *path, ImageRecord *record, int callerBytes, FileFormatRecord *options);
  int (*beginWrite)(ImageRecord *record, uint8_t **row);    // where the first row goes
  int (*writeNextRow)(ImageRecord *record, uint8_t **row);  // takes it, gives where the next goes
  int (*finishWrite)(ImageRecord *record);                  // trailer, state freed, file closed
  // Random access to columns first..last of image row `row` (row 0 the bottom).
  int (*readRows)(ImageRecord *record, uint8_t *dest, int first, int last, int row);
  int (*writeRows)(ImageRecord *record, const uint8_t *src, int first, int last, int row);  // null src: flush
  int (*beginReadRaw)(ImageRecord *record);
  int (*readNextRowRaw)(ImageRecord *record, uint8_t **row);
  // ZE_OK; ZE_SYSTEM when the file cannot be opened, the reader's failure
  // (ZE_UNSUPPORTED: not of the format, ZE_EOF: too short), ZE_NODRIVER without a driver.
  int (*fileInfo)(const char *path, ImageFileInfo *info);
};

enum { FORMAT_DRIVER_COLUMNS = 102 };

// The column of a format id: the format's driver, or the defaults (OpenRead
// and CreateWrite -5, FileInfo -1, the random and row transfers -5, the rest
// 0 without doing anything) for ids without one and ids out of the table.
const FormatDriver &GetFormatDriver(int formatId);
// The defaults' column, for tests and for drivers that leave cells empty.
const FormatDriver &DefaultFormatDriver();

// Every driver's private state (the record's DriverState) starts with this
// head, so that the record's owner can copy or free the state without
// knowing its driver. Drivers allocate their state with new.
struct DriverStateHead {
  int32_t driver;                                          // the FileFormatId column that made it
  void (*destroy)(DriverStateHead *state);                 // frees everything, the state too
  DriverStateHead *(*copy)(const DriverStateHead *state);  // for a record of the same format; null on failure
};
// Frees the record's DriverState (null afterwards).
void FreeDriverState(ImageRecord *record);
// A copy of the record's DriverState, or null.
void *CopyDriverState(const ImageRecord *record);

// The file's last-write time as the information record shows it; "" when
// the time cannot be had. Per call: concurrent tasks each keep their own text.
void FormatFileTime(HANDLE file, char *out, size_t size);
