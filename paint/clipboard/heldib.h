// A device-independent bitmap held in memory, as the Windows clipboard hands
// one over (CF_DIB: the information header, masks or colour table, rows):
// checked once against the block that holds it, then read row by row as
// 4-byte pixels through the bitmap codec. Portable.
#pragma once
#include "codecs/bmpcodec.h"

struct HeldDib {
  MemoryView view;
  BmpReader reader;
};
// Checks and opens the DIB of `size` bytes at block. ZE_OK; ZE_UNSUPPORTED
// for a kind the reader does not take (run-length, other depths); ZE_EOF
// when header, table and rows do not fit the block; ZE_TEMPBUF when the
// width exceeds maxWidth (the task row buffers). CodecErrorText says why.
int OpenHeldDib(HeldDib *d, const uint8_t *block, size_t size, int maxWidth);
// Columns first..last of row `row` (row 0 the bottom row, whichever way the
// rows are stored) as blue, green, red and an alpha byte of 255: a bitmap
// from another program is a whole picture. 0 or the reader's code.
int ReadHeldDibRow(HeldDib *d, uint8_t *dest, int first, int last, int row);
