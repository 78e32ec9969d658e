// Objects as outline contours, from the records to the lasso mask rows:
// bodies placed by their frames and their groups', open paths apart, no
// limit on the number of contours.
#include "objects/render/outline.h"
#include "objects/render/renderers.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>

static bool operator==(const ObjPoint &a, const ObjPoint &b) { return a.x == b.x && a.y == b.y; }

namespace {

// A closed (or open) path through the corners, its frame the identity.
ObjectNode *Path(std::vector<ObjPoint> corners, int type = OBJ_CLOSEDPATH) {
  ObjectNode *node = ObjNew();
  node->type = (uint8_t)type;
  PathBody *body = (PathBody *)calloc(1, sizeof(PathBody));
  body->points = (PathPoint *)calloc(corners.size(), sizeof(PathPoint));
  body->count = (int32_t)corners.size();
  PixelRect bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (size_t i = 0; i < corners.size(); i++) {
    const ObjPoint p = corners[i];
    body->points[i] = PathPointAt(p.x, p.y, p.x, p.y, p.x, p.y);
    bounds = {std::min(bounds.left, p.x), std::min(bounds.top, p.y), std::max(bounds.right, p.x),
              std::max(bounds.bottom, p.y)};
  }
  node->body = body;
  FrameFromRect(node->frame, &bounds);
  return node;
}

std::vector<ObjPoint> Points(const ObjContour &c) { return std::vector<ObjPoint>(c.points, c.points + c.count); }

TEST(ObjOutline, LassoRecordsBecomeMaskRows) {
  // Two overlapping lasso squares and an open path: the mask is the two
  // squares with the hole of their overlap; the open path adds nothing.
  ObjList lassos{};
  ObjListAppend(&lassos, Path({{2, 2}, {2, 6}, {8, 6}, {8, 2}}));
  ObjListAppend(&lassos, Path({{5, 4}, {5, 8}, {12, 8}, {12, 4}}));
  ObjListAppend(&lassos, Path({{0, 0}, {19, 9}}, OBJ_OPENPATH));
  ContourList closed{}, open{};
  for (ObjectNode *node = lassos.head; node; node = node->next)
    ASSERT_EQ(ObjCollectContours(node, nullptr, &closed, &open), 1);
  ASSERT_EQ(closed.count, 2);
  ASSERT_EQ(open.count, 1);
  EXPECT_EQ(Points(closed.entries[0]), (std::vector<ObjPoint>{{2, 2}, {2, 6}, {8, 6}, {8, 2}, {2, 2}}));
  LassoMask mask;
  PixelRect extent;
  ASSERT_EQ(LassoMaskBegin(&mask, closed.entries, 20, 10, 0, 0, LASSO_INSIDE, &extent), SCAN_DONE);
  const char *picture[] = {
      "#######....",  // row 2
      "#######....",  //
      "###########",  // row 4: the overlap's top edge belongs to both
      "####..#####",  // row 5: its inside is the hole
      "###########",  //
      "...########",  //
      "...########",  // row 8
  };
  ASSERT_EQ(extent.top, 2);
  ASSERT_EQ(extent.bottom, 8);
  for (int y = 2; y <= 8; y++) {
    std::vector<uint8_t> row((size_t)(extent.right - extent.left + 1));
    ASSERT_EQ(LassoMaskRow(&mask, row.data()), 1);
    std::string shown;
    for (uint8_t b : row) shown += b == 255 ? '#' : b == 0 ? '.' : '?';
    EXPECT_EQ(shown, picture[y - 2]) << y;
  }
  LassoMaskEnd(&mask);
  ContourListFree(&closed);
  ContourListFree(&open);
  ObjListFree(&lassos);
}

TEST(ObjOutline, FramesPlaceBodiesThroughGroups) {
  // A rectangle and an oval in a group whose frame moves by (5, -3).
  ObjectNode *rect = ObjNew(), *oval = ObjNew(), *group = ObjNew();
  rect->type = OBJ_RECT, oval->type = OBJ_OVAL, group->type = OBJ_GROUP;
  const PixelRect r{10, 20, 30, 60}, o{0, 0, 40, 40};
  ASSERT_EQ(ObjSetRectBody(rect, &r), 1);
  ASSERT_EQ(ObjSetRectBody(oval, &o), 1);
  group->body = calloc(1, sizeof(ObjList));
  ObjListAppend(ObjChildren(group), rect);
  ObjListAppend(ObjChildren(group), oval);
  const PixelRect all{0, 0, 40, 60};
  FrameFromRect(group->frame, &all);
  group->frame->offsetX = 5, group->frame->offsetY = -3;
  ContourList closed{};
  ASSERT_EQ(ObjCollectContours(group, nullptr, &closed, nullptr), 1);
  ASSERT_EQ(closed.count, 2);
  EXPECT_EQ(Points(closed.entries[0]), (std::vector<ObjPoint>{{15, 17}, {15, 57}, {35, 57}, {35, 17}, {15, 17}}));
  for (const ObjPoint &p : Points(closed.entries[1]))  // on the circle of radius 20 round (25, 17)
    EXPECT_NEAR(std::hypot(p.x - 25, p.y - 17), 20.0, 1.5) << p.x << "," << p.y;
  ContourListFree(&closed);
  ObjFree(group);
}

TEST(ObjOutline, NoLimitOnContours) {
  // More than the 4,094 contours a fixed buffer held: none is dropped.
  ObjectNode *joined = ObjNew();
  joined->type = OBJ_JOINED;
  joined->body = calloc(1, sizeof(ObjList));
  for (int i = 0; i < 5000; i++) {
    ObjectNode *square = ObjNew();
    square->type = OBJ_RECT;
    const PixelRect r{i, 0, i + 2, 2};
    ASSERT_EQ(ObjSetRectBody(square, &r), 1);
    ObjListAppend(ObjChildren(joined), square);
  }
  const PixelRect all{0, 0, 5001, 2};
  FrameFromRect(joined->frame, &all);
  ContourList closed{};
  ASSERT_EQ(ObjCollectContours(joined, nullptr, &closed, nullptr), 1);
  ASSERT_EQ(closed.count, 5000);
  EXPECT_EQ(closed.entries[4999].points[2].x, 5001);
  EXPECT_EQ(closed.entries[5000].points, nullptr);
  ContourListFree(&closed);
  ObjFree(joined);
}

// The box an outline is culled by holds every point the outline flattens
// to, for shapes and paths turned, skewed, scaled and moved by their frames,
// a path's curves bulging past its nodes included; and it is tight: within
// a few units of the outline's own box where the body's corners are on it.
TEST(ObjOutline, TheCullingBoxHoldsTheOutline) {
  struct Case {
    const char *what;
    int type;
    int32_t rotation, skew, width, height, offsetX;
    bool tight;
  } cases[] = {{"rectangle", OBJ_RECT, 0, 0, 0, 0, 0, true},
               {"rectangle turned 30 degrees", OBJ_RECT, 300, 0, 0, 0, 7, true},
               {"oval turned and skewed", OBJ_OVAL, 1234, 40, 0, 0, -90, false},
               {"oval scaled", OBJ_OVAL, 0, 0, 300, 50, 3, true},
               {"curved path turned", OBJ_CLOSEDPATH, 2700, 0, 0, 0, 0, false},
               {"open curved path skewed and flipped", OBJ_OPENPATH, 900, -60, -150, 90, 11, false}};
  for (const Case &c : cases) {
    ObjectNode *node = ObjNew();
    node->type = (uint8_t)c.type;
    const PixelRect body{-100, -40, 60, 80};
    if (c.type <= OBJ_OVAL) {
      ASSERT_EQ(ObjSetRectBody(node, &body), 1);
    } else {
      // Controls far off the nodes: the curves run outside the nodes' box.
      PathBody *path = (PathBody *)calloc(1, sizeof(PathBody));
      path->points = (PathPoint *)calloc(3, sizeof(PathPoint));
      path->count = 3;
      path->points[0] = PathPointAt(-100, -40, -100, -40, -100, 200);
      path->points[1] = PathPointAt(60, -40, 160, -90, 60, -40);
      path->points[2] = PathPointAt(0, 80, 0, 80, -250, 80);
      node->body = path;
      FrameFromRect(node->frame, &body);
    }
    ObjFrame &f = *node->frame;
    f.rotation = c.rotation, f.skew = c.skew, f.offsetX = c.offsetX;
    if (c.width) f.width = c.width;
    if (c.height) f.height = c.height;
    PixelRect box;
    ASSERT_EQ(ObjOutlineBox(node, &box), 1) << c.what;
    ContourList closed{}, open{};
    ASSERT_EQ(ObjCollectContours(node, nullptr, &closed, &open), 1);
    PixelRect hull{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const ContourList *list : {&closed, &open})
      for (int32_t i = 0; i < list->count; i++)
        for (const ObjPoint &p : Points(list->entries[i])) {
          EXPECT_TRUE(p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom)
              << c.what << ": " << p.x << "," << p.y;
          hull = {std::min(hull.left, p.x), std::min(hull.top, p.y), std::max(hull.right, p.x),
                  std::max(hull.bottom, p.y)};
        }
    if (c.tight) {
      EXPECT_LE(hull.left - box.left, 3) << c.what;
      EXPECT_LE(box.right - hull.right, 3) << c.what;
      EXPECT_LE(hull.top - box.top, 3) << c.what;
      EXPECT_LE(box.bottom - hull.bottom, 3) << c.what;
    }
    ContourListFree(&closed);
    ContourListFree(&open);
    ObjFree(node);
  }
  // Compounds and texts have no box of their own: they are never culled.
  ObjectNode *group = ObjNew();
  group->type = OBJ_GROUP;
  group->body = calloc(1, sizeof(ObjList));
  PixelRect box;
  EXPECT_EQ(ObjOutlineBox(group, &box), 0);
  ObjFree(group);
}

}  // namespace
