// The warp tool's pieces that its commands and its window share: the state
// kept when the tool is armed and ended, and the warped preview of the
// source drawn under the overlay. User-interface thread only.
#pragma once
#include "geometry/geometryrecs.h"
#include "platform/win.h"

// The tool's state fresh for the mesh just set up on pane, which is painted
// again with it; and let go when the tool ends.
void WarpToolArmed(HWND pane);
void WarpToolEnded();

// The preview of the source warped onto the mesh, composed over what the
// window shows inside area (client pixels) of the paint's dc.
void PaintWarpProxy(HWND pane, WarpMesh *mesh, HDC dc, const RECT *area);
// The preview's buffer let go.
void ReleaseWarpProxy();
// The preview shaded by these words (Shade Options' Preview), shading on,
// instead of the mesh's own; null goes back to the mesh's. True when the
// preview must be drawn again.
bool ShowWarpShadeWords(const WarpMesh *words);
