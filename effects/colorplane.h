// The colour plane record: the image's colour model, plane locks and
// randomize amounts as the Color Plane dialog and the queue edit them.
#pragma once
#include "core/commands/commandtable.h"
#include "core/memory/imagerec.h"

struct ColorPlaneRecord {
  int32_t model;         // 31001 RGB, 31002 HLS, 31003 CMYK
  uint32_t locks;        // a set bit keeps its plane: RGB bit 0 red, 1 green, 2 blue, 3 alpha;
                         // CMYK bit 0 black, 1 cyan, 2 magenta, 3 yellow, 4 alpha
  int32_t randomize[4];  // 0..255 per plane
  int32_t reserved[4];
};
static_assert(sizeof(ColorPlaneRecord) == 40, "ten 32-bit words");

// The image's record, and the record put into the image.
void GetColorPlane(const ImageRecord *record, ColorPlaneRecord *plane);
void SetColorPlane(ImageRecord *record, const ColorPlaneRecord *plane);
// Color Plane Options under the dialog lock: 1 on OK with *plane updated.
int ImageColorPlaneDialog(HWND window, ColorPlaneRecord *plane);
// Image > Color Plane.
int ColorPlaneCmd(CommandCall &call);
