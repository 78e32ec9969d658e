// The selection frame's arithmetic and the selection's list work: extents,
// the frame and its handles, the drags and flips, selecting by click and
// band, and the object clipboards' cut, copy, paste and dupe on lists.
// Portable: no windows.h.
#include "objects/tools/select.h"
#include "objects/render/outline.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>

// Works out the frame round the selected objects, turns pointer moves into a new frame, writes
// that back to the objects, and does the list edits behind select, cut, paste and dupe. The mark
// on a node says whether it is selected; ObjComputeFrame derives the count, the primary object and
// the frame from the marks. ObjFrameArm then saves the frame at the press, ObjFrameDrag computes a
// dragged frame from that copy, and ObjApplyFrame stores the result. ObjMarkInBand,
// ObjTakeSelected, ObjPasteCopies and ObjDupeSelected change marks or lists without touching
// ObjSelectionState, so the count and primary must be refreshed after them.
SelectionFrame g_selFrame;

namespace {

int32_t Trunc(double v) { return ObjTrunc(v); }

// The first box is taken whole, because a union with the zeroed start value would stretch the
// result to the origin.
void Grow(PixelRect *r, const PixelRect &by, bool *any) {
  if (!*any) {
    *r = by, *any = true;
    return;
  }
  r->left = std::min(r->left, by.left), r->top = std::min(r->top, by.top);
  r->right = std::max(r->right, by.right), r->bottom = std::max(r->bottom, by.bottom);
}

// The extent is a cache: OBJ_NOEXTENT in its left side means not yet computed, and the first
// request fills it.
const PixelRect &ExtentOf(ObjectNode *node) {
  if (node->extent.left == OBJ_NOEXTENT) ObjUpdateExtent(node);
  return node->extent;
}

PixelRect Inflate(const PixelRect &r, int32_t by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

// The edges count as inside, so a box of no width or height can still be hit.
bool Holds(const PixelRect &r, ObjPoint p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

bool Inside(const PixelRect &inner, const PixelRect &outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

// Distance from p to the segment a-b, squared.
double SegmentDistance2(ObjPoint p, ObjPoint a, ObjPoint b) {
  // Widened to double before subtracting, so far-apart points can't overflow.
  const double vx = (double)b.x - a.x, vy = (double)b.y - a.y, wx = (double)p.x - a.x, wy = (double)p.y - a.y;
  const double len = vx * vx + vy * vy;
  // Two equal ends give length 0; t stays 0 and the distance is to that one point. For p (5,3) and
  // the segment (0,0)-(10,0), t is 50/100 = 0.5 and the result 9.
  double t = len > 0 ? (wx * vx + wy * vy) / len : 0;
  // Beyond either end the nearest point is the end itself, not the endless line's.
  t = std::clamp(t, 0.0, 1.0);
  const double dx = wx - t * vx, dy = wy - t * vy;
  return dx * dx + dy * dy;
}

// t2 is a squared distance, as SegmentDistance2 returns. A closed contour also gets the segment
// from its last point back to its first.
bool ContoursNear(const ContourList &list, ObjPoint p, double t2, bool closed) {
  for (int32_t i = 0; i < list.count; i++) {
    const ObjContour &c = list.entries[i];
    for (int32_t k = 0; k + 1 < c.count; k++)
      if (SegmentDistance2(p, c.points[k], c.points[k + 1]) <= t2) return true;
    if (closed && c.count > 1 && SegmentDistance2(p, c.points[c.count - 1], c.points[0]) <= t2) return true;
    // A contour of one point has no segments for the loop above, so it is tested as a segment of
    // no length.
    if (c.count == 1 && SegmentDistance2(p, c.points[0], c.points[0]) <= t2) return true;
  }
  return false;
}

// A failed collection counts as a miss; both lists are freed either way, since they may be partly
// filled.
bool OutlineNear(const ObjectNode *node, ObjPoint p, int32_t t) {
  ContourList closed = {}, open = {};
  const bool ok = ObjCollectContours(node, nullptr, &closed, &open) != 0;
  const double t2 = (double)t * t;
  const bool near = ok && (ContoursNear(closed, p, t2, true) || ContoursNear(open, p, t2, false));
  ContourListFree(&closed);
  ContourListFree(&open);
  return near;
}

bool Usable(const LayerList *layers, const ObjectNode *node) { return LayerIsUsable(layers, (uint32_t)node->layerId); }

// To be called when an object's frame or attributes change: it drops the cached outline. The
// extent is left as it was, so a caller that changes the shape or place must also renew or shift
// it.
void Touch(ObjectNode *node) {
  node->dirty = 1;
  ObjFreePoints(node->outline);
  node->outline = nullptr;
}

// The rectangle a single object's frame is drawn round: its body's box.
PixelRect BodyBox(const ObjectNode *node) {
  if ((node->type == OBJ_RECT || node->type == OBJ_OVAL) && node->body) return *ObjRectBody(node);
  const PixelRect &b = node->bodyBounds;
  // One side with a size is enough, so a flat horizontal or vertical body keeps its own bounds.
  if (b.right > b.left || b.bottom > b.top) return b;
  const ObjFrame &f = *node->frame;
  const int32_t hw = f.baseWidth / 2, hh = f.baseHeight / 2;
  // The far side is the near side plus the full base size, which keeps odd sizes: a width of 5
  // runs from centre - 2 to centre + 3.
  return {f.centerX - hw, f.centerY - hh, f.centerX - hw + f.baseWidth, f.centerY - hh + f.baseHeight};
}

}  // namespace

// Corners 0 and 1 are opposite each other, as are 2 and 3, in the order ObjFrameSetUp stores them.
// The top handle lies on the side from the rectangle's bottom value, because y grows upwards in
// object units.
ObjPoint ObjHandlePoint(const ObjPoint c[4], int handle) {
  auto mid = [&](int a, int b) {
    return ObjPoint{(int32_t)(((int64_t)c[a].x + c[b].x) >> 1), (int32_t)(((int64_t)c[a].y + c[b].y) >> 1)};
  };
  switch (handle) {
    case OBJHANDLE_CORNER2: return c[1];
    case OBJHANDLE_CORNER4: return c[3];
    case OBJHANDLE_CORNER1: return c[0];
    case OBJHANDLE_CORNER3: return c[2];
    case OBJHANDLE_LEFT: return mid(2, 0);
    case OBJHANDLE_RIGHT: return mid(3, 1);
    case OBJHANDLE_TOP: return mid(2, 1);
    case OBJHANDLE_BOTTOM: return mid(0, 3);
  }
  return {0, 0};
}

// Boxes the flattened contours and stores the result even when the collection fails, so the cache
// is filled in both cases; the return value tells them apart.
int ObjUpdateExtent(ObjectNode *node) {
  ContourList closed = {}, open = {};
  const int ok = ObjCollectContours(node, nullptr, &closed, &open);
  bool any = false;
  PixelRect box = {};
  for (const ContourList *list : {&closed, &open})
    for (int32_t i = 0; i < list->count; i++)
      for (int32_t k = 0; k < list->entries[i].count; k++) {
        const ObjPoint p = list->entries[i].points[k];
        Grow(&box, {p.x, p.y, p.x, p.y}, &any);
      }
  ContourListFree(&closed);
  ContourListFree(&open);
  if (!any) {
    // Nothing to flatten (or no memory): the frame's own box.
    const ObjFrame &f = *node->frame;
    // This box ignores rotation and skew. The sizes go through abs because a flipped frame has a
    // negative width or height.
    const int32_t cx = f.centerX + f.offsetX, cy = f.centerY + f.offsetY;
    const int32_t hw = std::abs(f.width) / 2, hh = std::abs(f.height) / 2;
    box = {cx - hw, cy - hh, cx + hw, cy + hh};
  }
  node->extent = box;
  return ok;
}

// Returns the number selected. With none it leaves *f as it was, so the count must be checked
// before the frame is used. The old primary is read here, so it must be null or point to a live
// node.
int ObjComputeFrame(SelectionFrame *f, ObjList *objects, ObjSelectionState *state, int32_t minSize) {
  int count = 0;
  ObjectNode *last = nullptr, *single = nullptr;
  bool any = false, anyChanged = false;
  PixelRect uni = {}, changed = {};
  for (ObjectNode *node = objects->head; node; node = node->next) {
    if (!node->selected) continue;
    count++, last = node, single = node;
    const PixelRect &e = ExtentOf(node);
    Grow(&uni, e, &any);
    // The repaint area takes in the attributes' margin as well; the selection box doesn't.
    Grow(&changed, Inflate(e, ObjAttributeMargin(node)), &anyChanged);
  }
  state->selectedCount = count;
  // A primary that is still selected stays; otherwise the last selected node in list order takes
  // over.
  if (!state->primary || !state->primary->selected) state->primary = last;
  if (!count) {
    state->primary = nullptr;
    return 0;
  }
  f->changed = changed;
  PixelRect sel = uni;
  // At least minSize each way, grown about its centre.
  if (sel.right - sel.left < minSize) {
    // With minSize 10, a box from 100 to 102 has its centre at 101 and becomes 96 to 106.
    const int32_t c = (int32_t)(((int64_t)sel.left + sel.right) >> 1);
    sel.left = c - minSize / 2, sel.right = sel.left + minSize;
  }
  if (sel.bottom - sel.top < minSize) {
    const int32_t c = (int32_t)(((int64_t)sel.top + sel.bottom) >> 1);
    sel.top = c - minSize / 2, sel.bottom = sel.top + minSize;
  }
  f->selection = sel;
  // One object lends its own frame, so the handles follow its rotation and skew. Several get a
  // frame made from their union, without the minimum size.
  if (count == 1) {
    ObjFrameSetUp(f, BodyBox(single), *single->frame);
  } else {
    ObjFrame frame;
    FrameFromRect(&frame, &uni);
    ObjFrameSetUp(f, uni, frame);
  }
  return count;
}

// Takes rect in untransformed body coordinates and puts its corners through the frame. The hinge
// is the transformed middle of rect and the pivot the frame's own centre; they differ when the
// body isn't centred on the frame.
void ObjFrameSetUp(SelectionFrame *f, const PixelRect &rect, const ObjFrame &frame) {
  f->rect = rect;
  f->frame = frame;
  double sine = 0.0, cosine = 1.0;
  AngleSinCos(f->frame.rotation, &sine, &cosine);
  const PixelRect &r = f->rect;
  const ObjPoint body[4] = {{r.left, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.right, r.top}};
  for (int i = 0; i < 4; i++) {
    f->corners[i] = body[i];
    FrameTransformPoint(&f->frame, &f->corners[i].x, &f->corners[i].y, sine, cosine);
  }
  ObjPoint h = {(int32_t)(((int64_t)r.left + r.right) >> 1), (int32_t)(((int64_t)r.top + r.bottom) >> 1)};
  FrameTransformPoint(&f->frame, &h.x, &h.y, sine, cosine);
  f->hinge = h;
  f->pivot = {f->frame.centerX + f->frame.offsetX, f->frame.centerY + f->frame.offsetY};
}

// Tests a square round each handle, edges included. Where handles overlap on a small frame the
// lower number wins. Rotate mode passes over the left and right handles, which have no rotate or
// skew action.
int ObjFrameHandleAt(const ObjPoint corners[4], int32_t x, int32_t y, int32_t radius, int rotateMode) {
  for (int handle = 1; handle <= OBJHANDLE_COUNT; handle++) {
    if (rotateMode && (handle == OBJHANDLE_LEFT || handle == OBJHANDLE_RIGHT)) continue;
    const ObjPoint p = ObjHandlePoint(corners, handle);
    if (std::abs((int64_t)x - p.x) <= radius && std::abs((int64_t)y - p.y) <= radius) return handle;
  }
  return 0;
}

// Tenths of a degree, counter-clockwise from the x axis, from -1800 to 1800: a pointer straight
// above gives 900. The factor is 1800 / pi.
int32_t ObjPointerAngle(double dx, double dy) {
  if (dx == 0.0 && dy == 0.0) return 0;
  return Trunc(atan2(dy, dx) * 572.9578);
}

int ObjFrameArm(SelectionFrame *f, int handle, int inside) {
  // Signs, axis and skew sign of each handle, in hit-test order.
  static const int8_t kSigns[OBJHANDLE_COUNT][4] = {{1, 1, 0, 0},   {1, -1, 0, 0}, {-1, -1, 0, 0}, {-1, 1, 0, 0},
                                                    {-1, -1, 2, 0}, {1, 1, 2, 0},  {1, 1, 1, 1},   {1, -1, 1, -1}};
  // Drags are measured from this copy, including a plain move, so it is saved before the handle is
  // looked at.
  f->pressFrame = f->frame;
  f->handle = handle;
  if (handle < 1 || handle > OBJHANDLE_COUNT) {
    f->handle = 0;
    return f->dragMode = inside ? OBJDRAG_MOVE : OBJDRAG_NONE;
  }
  const int8_t *s = kSigns[handle - 1];
  // The signs say which way a move enlarges the frame. Axis 0 is a corner, 1 changes the height or
  // the skew, 2 the width.
  f->xSign = s[0], f->ySign = s[1], f->axis = s[2], f->skewSign = s[3];
  if (!f->rotateMode) return f->dragMode = OBJDRAG_SCALE;
  const ObjPoint p = ObjHandlePoint(f->corners, handle);
  f->startAngle = ObjPointerAngle((double)p.x - f->hinge.x, (double)p.y - f->hinge.y);
  return f->dragMode = OBJDRAG_ROTATE;
}

int ObjFrameContains(const SelectionFrame *f, ObjPoint p) {
  // An upright frame is tested against the box grown to the minimum size. For a turned one the
  // point is taken back into body coordinates and tested against rect.
  if (f->frame.rotation == 0) return Holds(f->selection, p);
  double sine = 0.0, cosine = 1.0;
  AngleSinCos(f->frame.rotation, &sine, &cosine);
  FrameInverseTransformPoint(&f->frame, &p.x, &p.y, sine, cosine);
  return Holds(f->rect, p);
}

// dx and dy are the whole move since the press, not a step. The result is built from pressFrame
// and *f isn't changed, so repeated calls during a drag don't pile up rounding.
void ObjFrameDrag(const SelectionFrame *f, int32_t dx, int32_t dy, ObjPoint pointer, int proportional, ObjFrame *out) {
  const ObjFrame &p = f->pressFrame;
  *out = p;
  double sine = 0.0, cosine = 1.0;
  AngleSinCos(p.rotation, &sine, &cosine);
  switch (f->dragMode) {
    case OBJDRAG_MOVE:
      out->offsetX = Trunc((double)p.offsetX + dx);
      out->offsetY = Trunc((double)p.offsetY + dy);
      return;
    case OBJDRAG_SCALE: {
      // Into the frame's axes.
      int32_t x = dx, y = dy;
      // The negated sine turns the move back by the frame's rotation.
      FrameRotatePoint(p.rotation, &x, &y, -sine, cosine);
      if (f->axis == 0 && proportional && p.width) {
        // The height follows the width's ratio: a 200 x 100 frame pulled 20 wider gets y = 10 and
        // becomes 220 x 110. Where the signs differ y is negated, so the height still grows along
        // with the width.
        y = Trunc((double)x * p.height / p.width);
        if (f->xSign != f->ySign) y = -y;
      }
      int32_t mx = 0, my = 0;
      // Width 200 pulled by 20 becomes 220 while the centre moves 10, so the far side stays 100
      // from the old centre. Pulling past the far side makes the width negative, which mirrors the
      // object.
      if (f->axis != 1) out->width = Trunc((double)p.width + f->xSign * (double)x), mx = x >> 1;
      if (f->axis != 2) out->height = Trunc((double)p.height + f->ySign * (double)y), my = y >> 1;
      // The half move back into the image's axes keeps the opposite side still.
      FrameRotatePoint(p.rotation, &mx, &my, sine, cosine);
      out->offsetX = Trunc((double)p.offsetX + mx);
      out->offsetY = Trunc((double)p.offsetY + my);
      return;
    }
    case OBJDRAG_ROTATE:
      if (f->axis == 0) {
        // atan2: straight above the hinge has no slope but has an angle.
        const int32_t a = ObjPointerAngle((double)pointer.x - f->hinge.x, (double)pointer.y - f->hinge.y);
        // Pointer angles grow counter-clockwise and rotation clockwise, hence start minus current.
        int32_t delta = f->startAngle - a;
        int32_t rotation = Trunc((double)p.rotation + delta);
        // Integer division cuts to whole degrees: 457 becomes 450.
        if (f->constrain) delta = delta / 10 * 10, rotation = rotation / 10 * 10;
        // The remainder keeps the sign, so negative values are lifted into 0 to 3599 below; 3850
        // becomes 250.
        rotation %= 3600, delta %= 3600;
        if (rotation < 0) rotation += 3600;
        if (delta < 0) delta += 3600;
        out->rotation = rotation;
        // The frame turns about its pivot. When the hinge is elsewhere the pivot must swing round
        // it too: a pivot 10 right of the hinge, turned by 1800, ends 10 left, so the offset
        // changes by -20.
        if (f->hinge.x != f->pivot.x || f->hinge.y != f->pivot.y) {
          double ds = 0.0, dc = 1.0;
          AngleSinCos(delta, &ds, &dc);
          int32_t rx = f->pivot.x - f->hinge.x, ry = f->pivot.y - f->hinge.y;
          const int32_t ox = rx, oy = ry;
          FrameRotatePoint(delta, &rx, &ry, ds, dc);
          out->offsetX = Trunc((double)p.offsetX + rx - ox);
          out->offsetY = Trunc((double)p.offsetY + ry - oy);
        }
        return;
      }
      if (f->axis == 1) {
        // A frame of no width has no skew to take from a move.
        const int32_t delta = p.width ? Trunc((double)dx * p.baseWidth / p.width) * f->skewSign : 0;
        int32_t skew = Trunc((double)p.skew + delta);
        if (f->constrain) {
          // The step is 5 percent of the base width, rounded, and at least 1 so the division below
          // can't be by zero. With step 5, a skew of 12 becomes 10 and -13 becomes -15.
          int32_t s = (int32_t)(((int64_t)5 * std::abs(p.baseWidth) + 50) / 100);
          if (s < 1) s = 1;
          // To the nearest multiple, on both sides of zero.
          skew = Trunc(std::floor(((double)skew + s / 2) / s) * s);
        }
        out->skew = skew;
        // The opposite edge stays: the offset takes half the shift of the
        // dragged edge, in image units along the frame's x.
        int32_t mx = p.baseWidth ? Trunc(((double)skew - p.skew) * p.width / p.baseWidth * f->skewSign / 2) : 0, my = 0;
        FrameRotatePoint(p.rotation, &mx, &my, sine, cosine);
        out->offsetX = Trunc((double)p.offsetX + mx);
        out->offsetY = Trunc((double)p.offsetY + my);
      }
      return;
  }
}

// Mirrors in the frame's own axes by negating a size, leaving the rotation alone. About a side,
// the centre also moves by the full size: width 40 centred at 100, flipped about its left side at
// 80, ends centred at 60.
void ObjFlipFrame(ObjFrame *frame, int vertical, int hinge) {
  double sine = 0.0, cosine = 1.0;
  AngleSinCos(frame->rotation, &sine, &cosine);
  int32_t mx = 0, my = 0;
  if (!vertical) {
    const int32_t w = std::abs(frame->width);
    frame->width = -frame->width;
    mx = hinge == 0 ? -w : hinge == 2 ? w : 0;
  } else {
    const int32_t h = std::abs(frame->height);
    frame->height = -frame->height;
    // The top hinge moves the frame by +h because y grows upwards.
    my = hinge == 0 ? h : hinge == 2 ? -h : 0;
  }
  FrameRotatePoint(frame->rotation, &mx, &my, sine, cosine);
  frame->offsetX = Trunc((double)frame->offsetX + mx);
  frame->offsetY = Trunc((double)frame->offsetY + my);
}

// A single selection's dragged frame is the object's own new frame. For several it belongs to the
// group and is combined with each object's frame, so selectedCount must match the count the frame
// was computed with.
void ObjDraggedFrameOf(const ObjectNode *node, int selectedCount, const ObjFrame *dragged, ObjFrame *out) {
  if (selectedCount == 1)
    *out = *dragged;
  else
    ComposeFrames(out, dragged, node->frame);
}

int ObjApplyFrame(ObjList *objects, int selectedCount, const ObjFrame *dragged) {
  int changed = 0;
  for (ObjectNode *node = objects->head; node; node = node->next) {
    if (!node->selected) continue;
    ObjFrame frame;
    ObjDraggedFrameOf(node, selectedCount, dragged, &frame);
    *node->frame = frame;
    Touch(node);
    // Touch keeps the old extent, so without this ExtentOf would go on returning the box from
    // before the drag.
    ObjUpdateExtent(node);
    changed++;
  }
  return changed;
}

// Searches from the tail, so later objects win. With outlines set, a near outline anywhere in the
// list beats a mere box hit; text and compound objects are found by their boxes in the second
// pass.
ObjectNode *ObjFindAt(ObjList *objects, const LayerList *layers, ObjPoint p, int32_t t, int outlines) {
  if (outlines)
    for (ObjectNode *node = objects->tail; node; node = node->prev) {
      if (!Usable(layers, node) || node->type == OBJ_TEXT || ObjIsCompound(node->type)) continue;
      if (OutlineNear(node, p, t)) return node;
    }
  for (ObjectNode *node = objects->tail; node; node = node->prev)
    if (Usable(layers, node) && Holds(Inflate(ExtentOf(node), t), p)) return node;
  return nullptr;
}

// An object must lie wholly in the band, touching edges allowed. Returns how many were hit,
// including those toggled off, so it isn't the selected count. Without toggle, earlier marks
// outside the band stay.
int ObjMarkInBand(ObjList *objects, const LayerList *layers, const PixelRect *band, int toggle) {
  int count = 0;
  for (ObjectNode *node = objects->tail; node; node = node->prev) {
    if (!Usable(layers, node) || !Inside(ExtentOf(node), *band)) continue;
    node->selected = toggle ? !node->selected : 1;
    count++;
  }
  return count;
}

// Marks on unusable layers are cleared, and the last usable object in the list becomes the
// primary.
void ObjSelectAllUsable(ObjList *objects, const LayerList *layers, ObjSelectionState *state) {
  state->selectedCount = 0, state->primary = nullptr;
  for (ObjectNode *node = objects->head; node; node = node->next) {
    node->selected = Usable(layers, node) ? 1 : 0;
    if (node->selected) state->selectedCount++, state->primary = node;
  }
}

void ObjSelectStep(ObjList *objects, const LayerList *layers, ObjSelectionState *state, int forward) {
  ObjectNode *start = state->primary;
  // Without a primary there is nowhere to step from, and a list of one has nowhere to go.
  if (!start || !objects->head || objects->head == objects->tail) return;
  ObjectNode *node = start;
  for (;;) {
    node = forward ? (node->next ? node->next : objects->head) : (node->prev ? node->prev : objects->tail);
    // Coming round to the start ends the loop when no other object is usable, so the primary must
    // belong to this list.
    if (node == start || Usable(layers, node)) break;
  }
  ObjClearSelectedMarks(objects);
  node->selected = 1;
  state->selectedCount = 1, state->primary = node;
}

// With nothing selected it returns false and leaves *out unset.
bool ObjSelectedChangedRect(const ObjList *objects, PixelRect *out) {
  bool any = false;
  for (ObjectNode *node = objects->head; node; node = node->next)
    if (node->selected) Grow(out, Inflate(ExtentOf(node), ObjAttributeMargin(node)), &any);
  return any;
}

// On failure returns 0 with the copies made so far still in the target list, for the caller to
// keep or free.
int ObjCopySelected(const ObjList *from, ObjList *to) {
  for (ObjectNode *node = from->head; node; node = node->next) {
    if (!node->selected) continue;
    ObjectNode *copy = ObjDuplicate(node);
    if (!copy) return 0;
    copy->extent = node->extent;
    ObjListAppend(to, copy);
  }
  return 1;
}

// Moves the nodes themselves to the other list, or frees them when that is null. A primary
// pointing to a freed node must be reset before ObjComputeFrame reads it.
int ObjTakeSelected(ObjList *from, ObjList *to) {
  int count = 0;
  for (ObjectNode *node = from->head, *next; node; node = next) {
    // Read before the node is unlinked or freed, when its own link can no longer be followed.
    next = node->next;
    if (!node->selected) continue;
    ObjListUnlink(from, node);
    node->selected = 0;
    if (to)
      ObjListAppend(to, node);
    else
      ObjFree(node);
    count++;
  }
  return count;
}

ObjectNode *ObjPasteCopies(ObjList *from, ObjList *to, int32_t layerId, int *made, int *failed) {
  ObjectNode *last = nullptr;
  *made = 0, *failed = 0;
  for (ObjectNode *node = from->head; node; node = node->next) {
    // The layer is set on the source node before it is duplicated, so the clipboard's own objects
    // keep the new layer id as well.
    ObjSetLayerId(node, layerId);
    ObjectNode *copy = ObjDuplicate(node);
    if (!copy) {
      *failed = 1;
      // Copies already appended stay in the target, and *made counts them. Earlier marks in the
      // target aren't cleared here.
      break;
    }
    copy->selected = 1;
    ObjListAppend(to, copy);
    last = copy;
    ++*made;
  }
  return last;
}

// The copies are gathered in a list of their own, so the walk over the selected objects can't run
// into them. If memory runs out midway, those already made are still added; with none the result
// is null and nothing stays selected.
ObjectNode *ObjDupeSelected(ObjList *objects, int32_t dx, int32_t dy, int *made) {
  ObjList copies = {};
  *made = 0;
  const bool ok = ObjCopySelected(objects, &copies) != 0;
  ObjClearSelectedMarks(objects);
  ObjectNode *last = nullptr;
  while (ObjectNode *copy = copies.head) {
    ObjListUnlink(&copies, copy);
    ObjMoveBy(copy, dx, dy);
    copy->selected = 1;
    ObjListAppend(objects, copy);
    last = copy;
    ++*made;
  }
  (void)ok;
  return last;
}

namespace {

// Goes down to the leaves of a compound object; the compound's own attributes are neither visited
// nor marked dirty.
void VisitTree(ObjectNode *node, void (*visit)(ObjAttributes *, void *), void *context) {
  if (ObjIsCompound(node->type) && node->body) {
    for (ObjectNode *child = ObjChildren(node)->head; child; child = child->next) VisitTree(child, visit, context);
    return;
  }
  visit(node->attributes, context);
  Touch(node);
}

}  // namespace

// The primary comes first, then the others from the tail. The count is of selected objects in the
// list, not of the leaves visited inside compounds.
int ObjForEachSelected(ObjList *objects, ObjectNode *primary, void (*visit)(ObjAttributes *, void *), void *context) {
  int count = 0;
  if (primary && primary->selected) VisitTree(primary, visit, context), count++;
  for (ObjectNode *node = objects->tail; node; node = node->prev)
    if (node->selected && node != primary) VisitTree(node, visit, context), count++;
  return count;
}

void ObjMoveBy(ObjectNode *node, int32_t dx, int32_t dy) {
  node->frame->offsetX = Trunc((double)node->frame->offsetX + dx);
  node->frame->offsetY = Trunc((double)node->frame->offsetY + dy);
  // A move only shifts the box, so a known extent is adjusted without flattening again. An unset
  // one must be left alone, or the shifted marker would pass for a real box.
  if (node->extent.left != OBJ_NOEXTENT) {
    node->extent.left += dx, node->extent.right += dx;
    node->extent.top += dy, node->extent.bottom += dy;
  }
  Touch(node);
}
