// The brush's feedback on an image pane: XOR rectangles and lines.
#include "paint/brushui.h"
#include "platform/handles.h"

// Inverts the pane's pixels under an outline or a line, so that a second call with the same points
// restores them.
void DrawXorRect(HWND pane, const RECT *r) {
  WindowDC dc(pane);
  if (!dc) return;
  const int old = SetROP2(dc, R2_NOT);
  SelectGuard brush(dc, GetStockObject(NULL_BRUSH));
  SelectGuard pen(dc, GetStockObject(BLACK_PEN));
  // Rectangle leaves out its right and bottom edges, so 1 is added to include them.
  Rectangle(dc, r->left, r->top, r->right + 1, r->bottom + 1);
  SetROP2(dc, old);
}

void DrawXorLine(HWND pane, POINT from, POINT to) {
  WindowDC dc(pane);
  if (!dc) return;
  const int old = SetROP2(dc, R2_NOT);
  SelectGuard pen(dc, GetStockObject(BLACK_PEN));
  MoveToEx(dc, from.x, from.y, nullptr);
  // LineTo omits the end point, so joined segments do not invert their shared point twice.
  LineTo(dc, to.x, to.y);
  SetROP2(dc, old);
}
