// The palette editor's patch grid as a user sees it: where a patch lies and
// what it shows. Header only.
#pragma once
#include "tests/uidriver/uidriver.h"

namespace palettegrid {

// The middle of patch index (its bank shown) in the grid's client area: the
// patches are w = (width - 34) / 16 by h = (height - 18) / 8 pixels, 2 apart.
inline POINT PatchPoint(HWND grid, int index) {
  const RECT c = ui::ClientRect(grid);
  const int w = (c.right - 34) / 16, h = (c.bottom - 18) / 8, i = index & 127;
  return {2 + (i % 16) * (w + 2) + w / 2, 2 + (i / 16) * (h + 2) + h / 2};
}

inline COLORREF PatchShows(HWND grid, int index) {
  const POINT p = PatchPoint(grid, index);
  return ui::SettledCapture(grid).At(p.x, p.y);
}

inline bool ClickPatch(HWND grid, int index) {
  const POINT p = PatchPoint(grid, index);
  return ui::Click(grid, p.x, p.y);
}

// A press on patch from, dragged to patch to and let go there.
inline bool DragPatch(HWND grid, int from, int to) {
  return ui::Drag(grid, PatchPoint(grid, from), PatchPoint(grid, to));
}

}  // namespace palettegrid
