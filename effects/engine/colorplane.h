// The colour plane: the image's colour model, plane locks and randomize
// amounts (ColorPlaneRecord) as the Color Plane dialog and the queue edit them.
#pragma once
#include "core/commands/commandtable.h"
#include "core/memory/imagerec.h"
#include "effects/optionrecs.h"

// The image's record, and the record put into the image.
void GetColorPlane(const ImageRecord *record, ColorPlaneRecord *plane);
void SetColorPlane(ImageRecord *record, const ColorPlaneRecord *plane);
// Color Plane Options under the dialog lock: 1 on OK with *plane updated.
int ImageColorPlaneDialog(HWND window, ColorPlaneRecord *plane);
// Image > Color Plane.
int ColorPlaneCmd(CommandCall &call);
