// Shade Options (ImageShade, 6404): the shading settings of the warp mesh.
#pragma once
#include "geometry/geometryrecs.h"
#include "platform/win.h"

// Runs dialog 31700 on a copy of the mesh's words under the dialog lock:
// 1 after OK with *mesh holding the dialog's settings, else 2 with *mesh as
// it was. flags is not used.
int ImageShadeDialog(HWND window, int flags, WarpMesh *mesh);
// Which of the dialog's controls a shading type leaves enabled: Phong all;
// Gouraud not the highlight's value and gloss; Flat neither those nor the
// light's fill and main nor the two angles.
bool ShadeControlEnabled(int32_t shadeType, int control);
