// Device-independent bitmaps read from bitmap files into memory for other
// parts of the program (the toolbar's button bitmaps): the packed header,
// its palette and a device-dependent bitmap made from it.
#pragma once
#include "platform/win.h"

// The DIB at the file's position (with or without its 14-byte file header) as
// a global block holding the 40-byte information header and the colour table
// in 4-byte entries; the file is left at the first pixel byte. Null when the
// file holds no bitmap the program reads.
HGLOBAL ReadDibHeader(HANDLE file);
// Copies the block's header out, with a zero image size and colour count
// filled in. 1, or 0 without a block.
int GetDibInfo(HGLOBAL dib, BITMAPINFOHEADER *header);
// A logical palette from the block's colour table, or for a 24-bit image
// without one a 256-colour spread (red fastest); null otherwise.
HPALETTE CreateDibPalette(HGLOBAL dib);
// A device-dependent bitmap of the packed DIB (header, table, rows) for the
// screen, with the palette realised while it is made.
HBITMAP DibToBitmap(HGLOBAL dib, HPALETTE palette);
// A bitmap file as a device-dependent bitmap, and its palette (the caller
// deletes both; *palette may be null). Null when the file cannot be read.
HBITMAP LoadBmpFile(const char *path, HPALETTE *palette);
