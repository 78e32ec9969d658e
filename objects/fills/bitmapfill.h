// Bitmap fills of objects: the fill's picture laid over the object's base
// rectangle and carried by its frame, resampled as a paste at the corners
// the frame gives it (at the bitmap object qualities) a strip of target rows
// at a time. Portable: no windows.h; the pixels come from the caller.
#pragma once
#include "objects/model/model.h"
#include "paint/paste/quad.h"
#include <cstdint>
#include <vector>

// A fill's picture as 4-byte pixels (blue, green, red, alpha), row 0 its
// bottom row, as the bitmap table keeps it, with the qualities it is
// resampled at (1 nearest, 2 interpolation, 3 sharpened cubic with the
// weights of ResampleWeights; 0 is nearest).
struct ObjBitmapPixels {
  const uint8_t *pixels;
  int32_t width, height;
  int32_t scaleQuality, rotateQuality;
  const uint16_t *weights;
};

// The bitmap-fill mode word: bits 0-1 the masking (0 None, 1 Clear, 2 Matte,
// 3 Alpha), the bits above the calculate mode.
void ObjBitmapModeToIds(uint32_t mode, int32_t *masking, int32_t *calc);
// The mode word of a masking id (28203 .. 28206) and calculate mode.
uint32_t ObjBitmapIdsToMode(int32_t masking, int32_t calc);

// A fill placed for one draw: where the picture's corner pixels land in
// whole target pixels (x right, y down as -row), and the strip of rendered
// rows last asked for.
struct ObjBitmapRaster {
  ObjBitmapPixels picture;
  int32_t corners[4][2];  // top-left, bottom-left, bottom-right, top-right
  QuadBox bounds;
  int32_t masking;
  uint8_t key[16];  // Clear masking's colour (a colour swatch's bytes)
  // A shadow's raster: the picture's colour bytes become these (its alpha
  // stays), so that it casts the shape of its opaque parts.
  int32_t shadowOn;
  uint8_t shadowColor[4];
  mutable std::vector<uint8_t> strip;
  mutable int32_t stripTop, stripBottom;  // -1, -2: none
  mutable int32_t lastY;
};

// Places picture over the base rectangle of frame (its centre and base
// size, the picture's top row at the rectangle's top), through the frame
// into document units and by unitsPerDoc into target units, antiAlias
// target units to a pixel when set; mode is the bitmap-fill mode word, key
// the colour Clear masking makes clear (the canvas colour's swatch bytes;
// null: black). False when the picture is empty or the frame flattens it to
// nothing. The raster shows the picture's own colours. grow (document
// units of the frame's current size) widens the rectangle on every side: a
// softened fill spreads that far beyond the body, and the picture with it.
bool ObjBitmapPlace(ObjBitmapRaster *raster, const ObjBitmapPixels &picture, const ObjFrame *frame, double unitsPerDoc,
                    int antiAlias, uint32_t mode = 0, const uint8_t *key = nullptr, double grow = 0);

// Target pixels x0..x1 of row (whole pixels, y up) as the resampled
// picture (in the shadow colour for a shadow's raster); pixels it does not
// cover are clear.
void ObjBitmapFillRow(const ObjBitmapRaster *raster, uint8_t *pixels, int x0, int x1, int row);

// ---- The program's table of bitmap fills (objects/fills/filltablewin.cpp)

struct ObjFileBitmapFills;
// The table as objects files read and write it: a fill found by its path or
// loaded whole (its file gone: -1, so the object keeps its colour).
const ObjFileBitmapFills *ProgramBitmapFills();
// APPLY:BITMAP in draw mode (the objects' 2125): the option block's bitmap
// loaded or found in the table, then every selected drawing object filled
// with it, one undo step. 1 when the command was taken (*result 1 when a
// fill was applied).
struct ImageRecord;
struct ObjLayerRecord;
int ObjApplyBitmapFill(ImageRecord *r, ObjLayerRecord *layer, int *result);
// The fill new objects take while the fill state is bitmap: the entry the
// last APPLY:BITMAP loaded or found, its picture's size in pixels and the
// mode word of the masking and calculate mode chosen with it. False while
// there is none. User-interface thread.
bool ObjCurrentBitmapFill(int32_t *index, int32_t *width, int32_t *height, uint32_t *mode);
// Command 2146: the primary selected object's bitmap fill (its picture's
// path, format and image number, masking and calculate mode) into options.
// 1 when the bitmap fill options may run: no fill loaded yet; with nothing
// selected, while the fill state is bitmap; for an object without a bitmap
// fill, while options name no picture; after the copy. Else 0.
struct BitmapOptions;
int ObjTakeBitmapFill(BitmapOptions *options);
// Draw > Bitmap... (2133, and the toolbox's bitmap button): the selected
// object's bitmap fill into the option block, "Bitmap Object Options", and
// on OK the fill applied as APPLY:BITMAP does.
struct CommandCall;
int CmdApplyBitmapMenu(CommandCall &call);
// The picture of the table's entry index, its pixels kept until the program
// ends: ObjDrawContext's bitmapPixels. Any thread.
bool ProgramBitmapPixels(void *context, int32_t index, ObjBitmapPixels *out);
