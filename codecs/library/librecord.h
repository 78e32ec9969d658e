// What the image-format library accuimr5.dll and its one caller, the program's
// front end, exchange besides handles: the status numbers, the header record
// handed to a read's header callback and filled by a header query, and the
// format codes. Portable (no windows.h): the library's portable core and its
// tests use it too; accuimr5.h adds the calling convention and the ordinals.
#pragma once
#include <cstddef>
#include <cstdint>

// Library statuses: what ordinals 14 and 15 return besides 0 and a
// callback's own stop value. The front end shows status s as its text.
enum : int32_t {
  LS_OK = 0,
  LS_NOMEM = 1,        // "Out of Memory"
  LS_NOTFOUND = 2,     // "File Not Found"
  LS_CORRUPT = 3,      // "Corrupted File"
  LS_CREATE = 6,       // "Unable to Create File"
  LS_UNSUPPORTED = 7,  // "Format Not Supported"
  LS_NOBITMAP = 8,     // "No Bitmap Found"
  LS_DISKFULL = 9,     // "Disk Is Full"
  LS_NOPAGE = 11,      // "Page Not Found"
  LS_READERROR = 12,   // "Disk Read Error"
  LS_BADHANDLE = 13,   // "Bad Handle"
  LS_CANCEL = 18,      // "User Cancel"
  LS_DEPTH = 21,       // "Pixel Depth Unsupported"
  LS_PALETTE = 22,     // "Palette Images Not Allowed"
};

// Format codes of the library (the front end's table maps FileFormatId to
// them). Codes 9 and 12 are used on saving only.
enum : int32_t {
  LC_TIFF = 0,
  LC_BMP = 1,
  LC_PCX = 2,
  LC_TARGA = 3,
  LC_GIF = 4,
  LC_WPG = 5,
  LC_WMF = 6,
  LC_TIFFCOMPRESSED = 9,
  LC_DCX = 11,
  LC_BMPCOMPRESSED = 12,
  LC_JPEG = 13,
  LC_EPS = 14,
  LC_PICT = 15,
  LC_CALS = 18,
  LC_LASERVIEW = 19,
  LC_XBM = 20,
  LC_MACPAINT = 21,
  LC_GX2 = 22,
  LC_KOFAX = 23,
  LC_IOCA = 24,
  LC_ICO = 25,
  LC_IFF = 26,
  LC_CLP = 27,
  LC_GEMIMG = 28,
  LC_MSP = 30,
  LC_CUT = 31,
  LC_XPM = 35,
  LC_XWD = 36,
  LC_SUNRASTER = 37,
  LC_TXT = 38,
  LC_PHOTOCD = 39,
  LC_PSD = 41,
};

// The header record: a device-independent bitmap's information header and
// its 256-entry palette, in that layout. Rows handed to a read's row callback
// hold one byte a pixel (a palette index) at 8 bits and less, else 3 bytes
// (blue, green, red) or 4 (and alpha).
struct ImportLibHeader {
  int32_t size;             // 0: 40
  int32_t width;            // 4
  int32_t height;           // 8
  uint16_t planes;          // 12: 1
  uint16_t bitsPerPixel;    // 14: 1, 2, 4, 8 (palette), 24 or 32
  int32_t compressed;       // 16: non-zero when the file's pixels are compressed
  int32_t format;           // 20: the library's code of the file's format
  int32_t xPelsPerMeter;    // 24: 0 when the file does not say
  int32_t yPelsPerMeter;    // 28
  int32_t colorsUsed;       // 32: palette entries in use (palette images)
  int32_t transparent;      // 36: the transparent palette index, -1 none
  uint8_t palette[256][4];  // 40: blue, green, red, 0
};
static_assert(sizeof(ImportLibHeader) == 1064, "information header and 256 palette entries");
static_assert(offsetof(ImportLibHeader, bitsPerPixel) == 14 && offsetof(ImportLibHeader, compressed) == 16 &&
                  offsetof(ImportLibHeader, xPelsPerMeter) == 24 && offsetof(ImportLibHeader, colorsUsed) == 32 &&
                  offsetof(ImportLibHeader, palette) == 40,
              "the offsets the front end reads");
