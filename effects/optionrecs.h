// The effects' records that the option block carries, so that a dialog and a
// queue line edit the same values and a recorded line shows them: the colour
// plane, the alpha mask's four fields and the mask file's choices, and the
// window link. Plain records; the link names its windows.
#pragma once
#include "platform/win.h"
#include "resources/resource.h"
#include <cstdint>

// The colour plane record: the image's colour model, plane locks and
// randomize amounts as the Color Plane dialog and the queue edit them.
struct ColorPlaneRecord {
  int32_t model;         // 31001 RGB, 31002 HLS, 31003 CMYK
  uint32_t locks;        // a set bit keeps its plane: RGB bit 0 red, 1 green, 2 blue, 3 alpha;
                         // CMYK bit 0 black, 1 cyan, 2 magenta, 3 yellow, 4 alpha
  int32_t randomize[4];  // 0..255 per plane
  int32_t reserved[4];
};
static_assert(sizeof(ColorPlaneRecord) == 40, "ten 32-bit words");

// The image's four mask-mode fields as the Alpha Mask dialog and
// IMAGE:ALPHA-MASK edit them.
struct MaskOptions {
  int32_t state;  // MASK_OFF, MASK_BUILD or MASK_USE
  int32_t place;  // MASK_INSIDE or MASK_OUTSIDE
  int32_t shown;  // 1 after Show Alpha Mask turned building on
  int32_t level;  // 0-255
};
static_assert(sizeof(MaskOptions) == 16, "four 32-bit fields");

// A target image window fed by a source: whenever rows of the target are
// read for an apply, the source's matching row is laid over them. Owned by
// the target's ImageRecord (Link); read and changed only under the
// image-memory lock. The option block's copy carries only the first seven
// fields (what the dialog and the queue edit).
// A mode and a resize are their Link Options buttons' ids.
enum : int32_t {
  LINK_DEFAULT = IDC_LINK_DEFAULT,
  LINK_IMAGETOIMAGE = IDC_LINK_IMAGETOIMAGE,
  LINK_IMAGETOALPHA = IDC_LINK_IMAGETOALPHA,
  LINK_ALPHATOALPHA = IDC_LINK_ALPHATOALPHA,
  LINK_ALPHATOIMAGE = IDC_LINK_ALPHATOIMAGE,
  LINK_ZOOM = IDC_LINK_ZOOM,
  LINK_TILE = IDC_LINK_TILE,
};
struct WindowLinkRecord {
  int32_t mode;         // LINK_DEFAULT .. LINK_ALPHATOIMAGE
  int32_t sizeDiffers;  // 1 when the source's width or height differs from the target's
  int32_t resize;       // LINK_ZOOM or LINK_TILE
  int32_t offsetX, offsetY;
  HWND source, target;  // image panes
  uint32_t *columnMap;  // zoom: the source column of each target column
  uint32_t *rowMap;     // zoom: the source row of each target row
  int32_t sourceWidth, sourceHeight;
  int32_t kind;        // 15 Default, 5 Image->Image, 6 Image->Alpha, 10 Alpha->Alpha, 9 Alpha->Image
  uint8_t *sourceRow;  // a whole source row, for zoom and tile
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(WindowLinkRecord) == 52, "thirteen 32-bit fields");
#endif
