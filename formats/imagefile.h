// The image-file layer's driver operations that the row store pages through:
// an image kept in its own file is re-opened, read and written row by row
// through its format's driver (the record is the driver's context).
#pragma once
#include "core/imagerec.h"

// Each returns 0 or an error code (-2 with the system error kept, -5 not
// supported, -13 no driver state, -15 unexpected end of file).
int DriverReopen(ImageRecord *record);
int DriverClose(ImageRecord *record);
// Columns x0..x1 of image row row (row 0 the bottom row), in the record's PixelBytes.
int DriverReadRows(ImageRecord *record, uint8_t *dest, int x0, int x1, int row);
// A null source writes out what the driver has buffered.
int DriverWriteRows(ImageRecord *record, const uint8_t *src, int x0, int x1, int row);
