// Outline contours of objects: flatten the body, place it by the frame.
#include "objects/render/outline.h"
#include "objects/model/flatten.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>

// The reset at the end leaves a count of 0 and null entries, so freeing the same list a second
// time does nothing.
void ContourListFree(ContourList *list) {
  for (int32_t i = 0; i < list->count; i++) free(list->entries[i].points);
  free(list->entries);
  *list = ContourList{};
}

namespace {

// Takes over points as the list's next contour. False when memory ran out
// (the points are then freed).
bool Append(ContourList *list, ObjContour contour) {
  // One slot beyond the contours is kept for the closing entry. A capacity of 64 therefore holds
  // 63 contours; adding the 64th finds 63 + 1 >= 64 and doubles the room to 128 first.
  if (list->count + 1 >= list->capacity) {
    const int32_t capacity = list->capacity ? list->capacity * 2 : 64;
    ObjContour *grown = (ObjContour *)realloc(list->entries, (size_t)capacity * sizeof(ObjContour));
    // A failed realloc leaves the old block valid, and the list still holds it with its count
    // unchanged, so the caller can free it as usual.
    if (!grown) {
      free(contour.points);
      return false;
    }
    list->entries = grown, list->capacity = capacity;
  }
  list->entries[list->count++] = contour;
  list->entries[list->count] = ObjContour{0, nullptr};
  return true;
}

// The body of a rectangle, oval or path flattened, in body units.
int BodyPoints(const ObjectNode *node, ObjContour *out) {
  *out = ObjContour{};
  // Success with null points means there is nothing to add, which ObjCollectContours tells apart
  // from a failure.
  if (!node->body) return 1;
  const PixelRect *r = ObjRectBody(node);
  switch (node->type) {
    case OBJ_RECT: return RectToPoints(r->left, r->top, r->right, r->bottom, out);
    case OBJ_OVAL: return OvalToPoints(r->left, r->top, r->right, r->bottom, out);
    case OBJ_CLOSEDPATH:
    case OBJ_OPENPATH: {
      const PathBody *path = ObjPathBody(node);
      return PathToPoints(path->points, path->count, node->type == OBJ_CLOSEDPATH, out);
    }
    default: return 1;
  }
}

// The frame is already composed with everything above the members, so each child takes it as its
// outer frame. A failure ends the walk but leaves earlier members' contours in the lists.
int Members(const ObjList &members, const ObjFrame &frame, ContourList *closed, ContourList *open) {
  for (const ObjectNode *child = members.head; child; child = child->next)
    if (!ObjCollectContours(child, &frame, closed, open)) return 0;
  return 1;
}

}  // namespace

int ObjCollectContours(const ObjectNode *node, const ObjFrame *outer, ContourList *closed, ContourList *open) {
  // Composed in a copy, so the node's own frame stays as it is; the result is handed down as the
  // outer frame at each level of nesting.
  ObjFrame frame = *node->frame;
  if (outer) ComposeFrames(&frame, outer, node->frame);
  switch (node->type) {
    case OBJ_JOINED:
    case OBJ_GROUP: return node->body ? Members(*ObjChildren(node), frame, closed, open) : 1;
    case OBJ_CLIPPED: {
      // As a shape, a clipped compound is its clipped member: the first.
      const ObjectNode *first = node->body ? ObjChildren(node)->head : nullptr;
      return first ? ObjCollectContours(first, &frame, closed, open) : 1;
    }
    case OBJ_TEXT: {
      const ObjTextBody *text = node->body ? ObjTextOf(node) : nullptr;
      for (int32_t i = 0; text && text->lines && i < text->lineCount; i++)
        for (const ObjectNode *glyph = text->lines[i].glyphs.head; glyph; glyph = glyph->next) {
          // ObjDrawOne skips glyphs by the same test; the two must agree, or a text's mask would
          // differ from its drawing.
          if (glyph->flags == 32 || (glyph->type == OBJ_JOINED && (!glyph->body || !ObjChildren(glyph)->head)))
            continue;  // blanks, and joined glyphs without members
          if (!ObjCollectContours(glyph, &frame, closed, open)) return 0;
        }
      return 1;
    }
    default: break;
  }
  ContourList *target = node->type == OBJ_OPENPATH ? open : closed;
  // BeginMask passes no open list, so open paths drop out here before any flattening is done.
  if (!target) return 1;
  ObjContour points;
  if (!BodyPoints(node, &points)) return 0;
  if (!points.points) return 1;
  double sine = 0, cosine = 1;
  AngleSinCos(frame.rotation, &sine, &cosine);
  for (int32_t i = 0; i < points.count; i++)
    FrameTransformPoint(&frame, &points.points[i].x, &points.points[i].y, sine, cosine);
  // Append owns the points from here on, even when it fails, so they must not be freed again.
  return Append(target, points) ? 1 : 0;
}

// The type test relies on rectangles, ovals and paths being numbered no higher than OBJ_OPENPATH.
// Only the node's own frame is applied, which suits the top-level objects ObjRenderAll tests; a
// member of a compound would also need its outer frames.
int ObjOutlineBox(const ObjectNode *node, PixelRect *box) {
  if (!node->body || node->type > OBJ_OPENPATH) return 0;
  int64_t left, top, right, bottom;
  if (node->type == OBJ_RECT || node->type == OBJ_OVAL) {
    const PixelRect *r = ObjRectBody(node);
    // The body's corners may be stored in either order, so they are sorted first.
    left = std::min(r->left, r->right), right = std::max(r->left, r->right);
    top = std::min(r->top, r->bottom), bottom = std::max(r->top, r->bottom);
  } else {
    const PathBody *path = ObjPathBody(node);
    if (!path->points || path->count < 1) return 0;
    left = top = INT64_MAX, right = bottom = INT64_MIN;
    for (int32_t i = 0; i < path->count; i++) {
      const PathPoint &p = path->points[i];
      for (const int32_t x : {p.x, p.inX, p.outX})
        left = std::min<int64_t>(left, x), right = std::max<int64_t>(right, x);
      for (const int32_t y : {p.y, p.inY, p.outY})
        top = std::min<int64_t>(top, y), bottom = std::max<int64_t>(bottom, y);
    }
  }
  // The frame is affine (skew, scale, turn, move): the corners' images hold
  // the image of everything inside them.
  double sine = 0, cosine = 1;
  AngleSinCos(node->frame->rotation, &sine, &cosine);
  int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
  // After a turn or skew, any of the four corners can be the outermost, so all are placed and
  // measured.
  for (const int64_t cx : {left, right})
    for (const int64_t cy : {top, bottom}) {
      int32_t x = (int32_t)cx, y = (int32_t)cy;
      FrameTransformPoint(node->frame, &x, &y, sine, cosine);
      x0 = std::min<int64_t>(x0, x), x1 = std::max<int64_t>(x1, x);
      y0 = std::min<int64_t>(y0, y), y1 = std::max<int64_t>(y1, y);
    }
  // The sums are 64-bit, so widening by one unit cannot overflow: an x0 of INT32_MIN becomes one
  // less and is clamped back to INT32_MIN.
  auto clamp = [](int64_t v) { return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX); };
  *box = {clamp(x0 - 1), clamp(y0 - 1), clamp(x1 + 1), clamp(y1 + 1)};
  return 1;
}

void ContourListScale(ContourList *list, double k) {
  for (int32_t i = 0; i < list->count; i++) {
    ObjContour &c = list->entries[i];
    for (int32_t j = 0; j < c.count; j++) {
      // Points are rounded in place: with k 0.125, 100 gives 12.5 and becomes 13, and -100 becomes
      // -13. What rounding drops is lost, so scale once, straight to the final units.
      c.points[j].x = (int32_t)std::lround(c.points[j].x * k);
      c.points[j].y = (int32_t)std::lround(c.points[j].y * k);
    }
  }
}
