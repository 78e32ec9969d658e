// Photo CD import: reading image packs through the Photo CD access library
// PCDLIB32.DLL (open at a resolution with the user's colour adjustments and
// curve, band by band into a new image window), the resolutions a pack holds,
// the library's mutex and messages, and the Photo CD half of the PhotoCD
// Options dialog. Every library call runs under the Photo CD mutex.
#pragma once
#include "platform/pcdlib/pcdlib.h"
#include "core/tasks/tasks.h"

// The library's entries, looked up by ordinal once; `loaded` only when every
// one was found.
struct PcdLibrary {
  bool loaded = false;
#define PCD_POINTER(ordinal, name, args) int16_t(*name) args = nullptr;
  PCDLIB_ENTRIES(PCD_POINTER)
#undef PCD_POINTER
};
// The library, or null after saying it cannot be found.
const PcdLibrary *PCDLibrary();

// The library resolution code of a resolution index of the options (0
// 512 x 768, 1 256 x 384, 2 128 x 192, 3 1024 x 1536, 4 2048 x 3072, 5 4096 x
// 6144); any other index gives 3.
int PCDResolutionCode(int index);

// 1 when the Photo CD library is to read this image at this code (the
// PhotoCDuseKodakDLL mask), else 0; the pack is opened once to check it.
int PCDCheckImage(const char *path, int code);
// The load worker's Photo CD part: task words 1 (source window), 5 (path) and 8
// (resolution index) in; on success words 2 (record) and 1 (pane) out.
// ZE_OK, ZE_CANCELLED, ZE_REPORTED, or 1 when the mutex is missing or the
// user cancelled while another file was busy. Never on the user-interface
// thread: it waits for the mutex that the colour-correction dialog holds.
int PCDOpenImage(TaskRecord *task);
// Opens the pack at a code with pixel format, the saved adjustments and
// curve; size gets the rectangle. Null after reporting the status. The
// caller holds the mutex.
PCDHANDLE PCDOpenAtResolution(const char *path, int code, int format, PCDRect *size, int skipPrepare);
// Rows first..first + count - 1 (top row 0) as a packed 24-bit DIB, with Esc
// and progress through the library's callbacks; null after reporting.
HGLOBAL PCDReadBand(HWND window, PCDHANDLE handle, int unused, int first, int count);
void PCDCloseImageAndData(PCDHANDLE handle, HGLOBAL dib);
// The pixels of a band's DIB (bi its locked header) when it is what was asked
// for: 24 bits, width columns, rows rows either way up, uncompressed, and the
// block long enough for them; else null.
const uint8_t *PCDBandPixels(HGLOBAL dib, const BITMAPINFOHEADER *bi, int width, int rows, size_t *stride);
// Bit mask of the resolution codes the pack holds; -1 (all) when busy or unreadable.
int PCDGetImageInfo(const char *path);
// The status's text under "PhotoCD Error" on the frame.
void PCDReportError(int status);
// The mutex, made at first use (null when it cannot be); ClosePhotoCDMutex at shutdown.
HANDLE PCDCreateMutex();
void ClosePhotoCDMutex();

// File Open of a Photo CD file (format 28): asks the resolution with the
// PhotoCD Options dialog (while a queue plays without dialogs, 512 x 768) and
// starts the load task. 1 started, 2 cancelled or refused.
int StartPhotoCDLoad(HWND window, const char *path, int command);

// The PhotoCD Options dialog (32000) with {path, resolution index}: 1 OK with
// the index chosen, else 2. Its Photo CD half, for any procedure of that
// dialog: on WM_INITDIALOG the radio buttons of the resolutions the pack
// lacks are disabled and an unavailable index falls back to 0; on WM_COMMAND
// a radio button sets the index and Color Correction (7920) runs the
// colour-correction dialog on the path. The command routine answers whether
// it took the command.
struct PhotoCDOptions {
  const char *path;
  int index;
};
INT_PTR PhotoCDOptionsDialog(HWND owner, PhotoCDOptions *options);
void PhotoCDOptionsInit(HWND dialog, PhotoCDOptions *options);
bool PhotoCDOptionsCommand(HWND dialog, int id, PhotoCDOptions *options);

// The program-wide colour correction that every Photo CD open applies: the
// adjustments and the curve number (0 none, 1..9 stock curves, 10 the
// editor's curve) saved by the colour-correction dialog's OK.
extern PCDAdjustments g_pcdSavedAdjust;
extern int g_pcdSavedCurve;
// Hands curve number n to the library (ordinal 114): 1..9 a stock curve, 10
// the editor's first channel; any other number removes the curve.
void SetPCDStockLut(PCDHANDLE handle, int curve);
// The colour-correction dialog (7920) on the pack at path: 1 OK, 2 cancel or
// failure. OK sets PhotoCDuseKodakDLL to 127.
int DoPCDColorCorrect(const char *path);
// The editor's curve from (0) or to (1) a ".PLT" file and its ".PLC"
// companion: 0, or the system error (ZE_SYSTEM).
int LoadSavePCDLuts(const char *path, int save);
