// Object points snapped to the image's grid and guides: the snap works in
// image pixels, so the point goes there and back; an axis that did not snap
// (a grid spacing of 0 in the current units never does) keeps the value it
// had, which the way there and back would round.
#include "core/display/view.h"
#include "objects/objects.h"
#include "panels/panels.h"

int ObjSnapPoint(ImageRecord *r, int32_t *x, int32_t *y) {
  if (!r || !x || !y) return 0;
  const int32_t keptX = *x, keptY = *y;
  int32_t px = *x, py = *y;
  UnzoomPoint(r, &px, &py);
  const int snapped = SnapToGrid(r, &px, &py);
  if (snapped) {
    ZoomPoint(r, &px, &py);
    *x = px, *y = py;
  }
  if (!(snapped & 1)) *x = keptX;
  if (!(snapped & 2)) *y = keptY;
  return snapped ? 1 : 0;
}
