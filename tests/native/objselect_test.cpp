// The selection frame against plain references written here: scale drags of
// every handle (free and proportional), rotations (whole degrees with Ctrl,
// the wrap below zero, the pointer straight above the hinge), Ctrl's skew
// steps, the hit test's order, flips about each hinge, a drag handed to
// several objects, and the selection's list work (click and band, next and
// previous, cut, paste, dupe); the Arrange commands' stacking and compounds.
#include "objects/tools/select.h"
#include "objects/tools/arrange.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

ObjectNode *NewRect(PixelRect r, int32_t layerId = 1) {
  ObjectNode *node = ObjNew();
  node->type = OBJ_RECT;
  node->layerId = layerId;
  ObjSetRectBody(node, &r);
  ObjUpdateExtent(node);
  return node;
}

struct Objects {
  ObjList list = {};
  ~Objects() { ObjListFree(&list); }
  ObjectNode *Add(PixelRect r, int32_t layerId = 1) {
    ObjectNode *node = NewRect(r, layerId);
    ObjListAppend(&list, node);
    return node;
  }
};

// Sets the frame up round the selected objects.
SelectionFrame FrameOf(ObjList *list, ObjSelectionState *state) {
  SelectionFrame f = {};
  EXPECT_GT(ObjComputeFrame(&f, list, state, 1), 0);
  return f;
}

void FromBox(ObjFrame *frame, PixelRect box) { FrameFromRect(frame, &box); }

std::string Box(const PixelRect &r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Each handle moves its own sides by the drag; the opposite sides stay.
TEST(ObjSelect, ScaleDragsMoveTheHandlesSidesAndKeepTheOthers) {
  struct Case {
    int handle;
    int dx, dy;
    bool proportional;
    PixelRect want;  // of the 200 x 100 rectangle at 1000,500
  };
  // The proportional corner's y follows x by 100 / 200, its sign by the corner.
  const Case cases[] = {
      {OBJHANDLE_CORNER2, 10, -4, false, {1000, 500, 1210, 596}},
      {OBJHANDLE_CORNER2, 10, -4, true, {1000, 500, 1210, 605}},
      {OBJHANDLE_CORNER1, -10, -4, false, {990, 496, 1200, 600}},
      {OBJHANDLE_CORNER1, -10, 40, true, {990, 495, 1200, 600}},
      {OBJHANDLE_CORNER4, 20, 0, true, {1000, 490, 1220, 600}},
      {OBJHANDLE_CORNER3, -7, 9, false, {993, 500, 1200, 609}},
      {OBJHANDLE_LEFT, -7, 30, false, {993, 500, 1200, 600}},
      {OBJHANDLE_RIGHT, 33, -30, true, {1000, 500, 1233, 600}},
      {OBJHANDLE_TOP, 30, 8, false, {1000, 500, 1200, 608}},
      {OBJHANDLE_BOTTOM, 5, -11, false, {1000, 489, 1200, 600}},
  };
  for (const Case &c : cases) {
    const std::string what = "handle " + std::to_string(c.handle) + " by " + std::to_string(c.dx) + "," +
                             std::to_string(c.dy) + (c.proportional ? " proportional" : "");
    Objects o;
    ObjectNode *node = o.Add({1000, 500, 1200, 600});
    node->selected = 1;
    ObjSelectionState state = {};
    SelectionFrame f = FrameOf(&o.list, &state);
    ASSERT_EQ(ObjFrameArm(&f, c.handle, 0), OBJDRAG_SCALE) << what;
    ObjFrame out;
    ObjFrameDrag(&f, c.dx, c.dy, {0, 0}, c.proportional, &out);
    ObjApplyFrame(&o.list, 1, &out);
    const PixelRect &e = node->extent;
    // The centre rounds down where the new size is odd.
    EXPECT_LE(std::abs(e.left - c.want.left) + std::abs(e.right - c.want.right), 1) << what << ": " << Box(e);
    EXPECT_LE(std::abs(e.top - c.want.top) + std::abs(e.bottom - c.want.bottom), 1) << what << ": " << Box(e);
    EXPECT_EQ(out.width, c.want.right - c.want.left) << what;
    EXPECT_EQ(out.height, c.want.bottom - c.want.top) << what;
  }
}

// A drag past the opposite side mirrors the object.
TEST(ObjSelect, AScaleDragPastTheOppositeSideMirrors) {
  Objects o;
  ObjectNode *node = o.Add({1000, 500, 1200, 600});
  node->selected = 1;
  ObjSelectionState state = {};
  SelectionFrame f = FrameOf(&o.list, &state);
  ObjFrameArm(&f, OBJHANDLE_RIGHT, 0);
  ObjFrame out;
  ObjFrameDrag(&f, -300, 0, {0, 0}, 0, &out);
  EXPECT_EQ(out.width, -100);
  ObjApplyFrame(&o.list, 1, &out);
  EXPECT_EQ(Box(node->extent), Box({900, 500, 1000, 600}));
}

// The pointer's angle about the hinge, in tenths: plain atan2.
int32_t Angle(double x, double y) { return (int32_t)(std::atan2(y, x) * 572.9578); }

TEST(ObjSelect, RotationsFollowThePointerAboutTheHinge) {
  struct Case {
    const char *what;
    int32_t start;  // tenths
    ObjPoint pointer;
    bool constrain;
    int32_t want;
  };
  const Case cases[] = {
      // Half a degree counter-clockwise is -5 tenths: 3595.
      {"-5 wraps", 0, {100000, 873}, false, 3595},
      {"with Ctrl whole degrees", 0, {100000, 873}, true, 0},
      {"clockwise 30.05 degrees", 0, {86558, -50075}, false, 300},
      {"with Ctrl 30", 0, {86558, -50075}, true, 300},
      {"straight above the hinge", 0, {0, 1000}, false, 2700},
      {"straight below the hinge", 0, {0, -1000}, false, 900},
      {"from straight above to the left", 900, {-1000, 0}, false, 2700},
      {"on the hinge itself", 0, {0, 0}, false, 0},
  };
  for (const Case &c : cases) {
    SelectionFrame f = {};
    FromBox(&f.frame, {-100, -100, 100, 100});
    f.rotateMode = 1;
    f.dragMode = OBJDRAG_ROTATE;
    f.axis = 0;
    f.pressFrame = f.frame;
    f.startAngle = c.start;
    f.constrain = c.constrain;
    ObjFrame out;
    ObjFrameDrag(&f, 0, 0, c.pointer, 0, &out);
    // The reference: start minus the pointer's angle, whole degrees (toward
    // zero) with Ctrl, in 0..3599.
    int32_t ref = c.start - Angle(c.pointer.x, c.pointer.y);
    if (c.constrain) ref = ref / 10 * 10;
    ref = ((ref % 3600) + 3600) % 3600;
    EXPECT_EQ(out.rotation, ref) << c.what;
    EXPECT_EQ(out.rotation, c.want) << c.what;
  }
}

// Rotating a frame whose pivot is off its hinge swings the offset round it.
TEST(ObjSelect, ARotationSwingsAnOffHingePivotRoundTheHinge) {
  SelectionFrame f = {};
  FromBox(&f.frame, {0, 0, 200, 100});
  f.pressFrame = f.frame;
  f.dragMode = OBJDRAG_ROTATE;
  f.rotateMode = 1;
  f.hinge = {0, 0};
  f.pivot = {f.frame.centerX, f.frame.centerY};  // 100, 50
  f.startAngle = 0;
  ObjFrame out;
  ObjFrameDrag(&f, 0, 0, {0, -1000}, 0, &out);  // a quarter turn clockwise
  EXPECT_EQ(out.rotation, 900);
  // (100, 50) a quarter turn clockwise about the origin is (50, -100).
  EXPECT_NEAR(out.offsetX, 50 - 100, 1);
  EXPECT_NEAR(out.offsetY, -100 - 50, 1);
}

TEST(ObjSelect, CtrlSkewsInStepsOfAFiftiethOfTheBaseWidthAndKeepsTheOppositeEdge) {
  for (int sign : {1, -1}) {
    for (int dx : {-16, -6, -4, 0, 4, 6, 14, 16, 25}) {
      SelectionFrame f = {};
      FromBox(&f.frame, {0, 0, 200, 100});
      f.pressFrame = f.frame;
      f.rotateMode = 1;
      ObjFrameArm(&f, sign > 0 ? OBJHANDLE_TOP : OBJHANDLE_BOTTOM, 0);
      f.constrain = 1;
      ObjFrame out;
      ObjFrameDrag(&f, dx, 0, {0, 0}, 0, &out);
      // The nearest multiple of (5 x 200 + 50) / 100 = 10, ties upward.
      const int32_t raw = dx * sign;
      const int32_t want = (int32_t)std::floor((raw + 5) / 10.0) * 10;
      EXPECT_EQ(out.skew, want) << "sign " << sign << " dx " << dx;
      // The edge away from the handle stays where it was.
      const int32_t stillY = sign > 0 ? 0 : 100;
      int32_t x0 = 0, y0 = stillY, x1 = 0, y1 = stillY;
      FrameTransformPoint(&f.frame, &x0, &y0, 0, 1);
      FrameTransformPoint(&out, &x1, &y1, 0, 1);
      EXPECT_NEAR(x1, x0, 1) << "sign " << sign << " dx " << dx;
    }
  }
  // A frame of no width takes no skew from a move (no division by it).
  SelectionFrame f = {};
  FromBox(&f.frame, {0, 0, 200, 100});
  f.frame.width = 0;
  f.pressFrame = f.frame;
  f.rotateMode = 1;
  ObjFrameArm(&f, OBJHANDLE_TOP, 0);
  ObjFrame out;
  ObjFrameDrag(&f, 40, 0, {0, 0}, 0, &out);
  EXPECT_EQ(out.skew, 0);
}

TEST(ObjSelect, TheHitTestTriesCornersFirstThenTheSides) {
  // Window units: a 100 x 100 frame, corner 1 at the origin.
  const ObjPoint corners[4] = {{0, 0}, {100, 100}, {0, 100}, {100, 0}};
  struct Case {
    int x, y, radius, rotate, want;
  };
  const Case cases[] = {
      {60, 100, 50, 0, OBJHANDLE_CORNER2},  // the top side's mark is nearer, the corner wins
      {55, 100, 5, 0, OBJHANDLE_TOP},
      {50, 0, 5, 0, OBJHANDLE_BOTTOM},
      {3, 52, 5, 0, OBJHANDLE_LEFT},
      {3, 52, 5, 1, 0},  // no side marks in rotate mode
      {97, 47, 5, 0, OBJHANDLE_RIGHT},
      {104, -5, 5, 0, OBJHANDLE_CORNER4},
      {106, -5, 5, 0, 0},
      {-5, 105, 5, 1, OBJHANDLE_CORNER3},
      {30, 30, 5, 0, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ObjFrameHandleAt(corners, c.x, c.y, c.radius, c.rotate), c.want) << c.x << "," << c.y;
}

TEST(ObjSelect, FlipsMirrorAboutEachHinge) {
  struct Case {
    int vertical, hinge;
    PixelRect want;
  };
  const Case cases[] = {{0, 0, {800, 500, 1000, 600}},  {0, 1, {1000, 500, 1200, 600}}, {0, 2, {1200, 500, 1400, 600}},
                        {1, 0, {1000, 600, 1200, 700}}, {1, 1, {1000, 500, 1200, 600}}, {1, 2, {1000, 400, 1200, 500}}};
  for (const Case &c : cases) {
    Objects o;
    ObjectNode *node = o.Add({1000, 500, 1200, 600});
    node->selected = 1;
    ObjSelectionState state = {};
    SelectionFrame f = FrameOf(&o.list, &state);
    ObjFrame frame = f.frame;
    ObjFlipFrame(&frame, c.vertical, c.hinge);
    ObjApplyFrame(&o.list, 1, &frame);
    EXPECT_EQ(Box(node->extent), Box(c.want)) << c.vertical << " hinge " << c.hinge;
    // Mirrored: the body's left side now lies right (or its bottom on top).
    int32_t x = -OBJ_RECTBODY, y = -OBJ_RECTBODY;
    FrameTransformPoint(node->frame, &x, &y, 0, 1);
    if (c.vertical)
      EXPECT_EQ(y, c.want.bottom);
    else
      EXPECT_EQ(x, c.want.right);
  }
}

// Several objects follow the frame round their union: each point goes where
// the union's scaling takes it.
TEST(ObjSelect, SeveralObjectsFollowTheFrameRoundTheirUnion) {
  Objects o;
  ObjectNode *a = o.Add({1000, 500, 1100, 600});
  ObjectNode *b = o.Add({1200, 550, 1300, 700});
  ObjectNode *c = o.Add({5000, 5000, 5100, 5100});
  a->selected = b->selected = 1;
  ObjSelectionState state = {};
  SelectionFrame f = FrameOf(&o.list, &state);
  EXPECT_EQ(state.selectedCount, 2);
  EXPECT_EQ(Box(f.rect), Box({1000, 500, 1300, 700}));
  ObjFrameArm(&f, OBJHANDLE_RIGHT, 0);
  ObjFrame out;
  ObjFrameDrag(&f, 100, 0, {0, 0}, 0, &out);
  ObjApplyFrame(&o.list, 2, &out);
  auto x = [](int32_t v) { return 1000 + (v - 1000) * 400 / 300; };
  EXPECT_NEAR(a->extent.left, x(1000), 2);
  EXPECT_NEAR(a->extent.right, x(1100), 2);
  EXPECT_NEAR(b->extent.left, x(1200), 2);
  EXPECT_NEAR(b->extent.right, x(1300), 2);
  EXPECT_NEAR(b->extent.top, 550, 1);
  EXPECT_NEAR(b->extent.bottom, 700, 1);
  EXPECT_EQ(Box(c->extent), Box({5000, 5000, 5100, 5100})) << "unselected objects stay";

  // A move of both.
  f = FrameOf(&o.list, &state);
  ObjFrameArm(&f, 0, 1);
  ObjFrameDrag(&f, -30, 70, {0, 0}, 0, &out);
  const PixelRect before = a->extent;
  ObjApplyFrame(&o.list, 2, &out);
  EXPECT_EQ(Box(a->extent), Box({before.left - 30, before.top + 70, before.right - 30, before.bottom + 70}));
}

TEST(ObjSelect, ClicksBandsAndStepsSelectOnUsableLayersOnly) {
  LayerList *layers = NewLayerList();  // layer 1 only
  ASSERT_TRUE(layers);
  Objects o;
  ObjectNode *low = o.Add({0, 0, 1000, 1000});
  ObjectNode *top = o.Add({500, 500, 1500, 1500});
  ObjectNode *elsewhere = o.Add({2000, 0, 2100, 100}, 7);  // a layer the list lacks: not usable
  ObjectNode *far = o.Add({4000, 4000, 4100, 4100});
  EXPECT_EQ(ObjFindAt(&o.list, layers, {700, 700}, 5, 0), top) << "the topmost";
  EXPECT_EQ(ObjFindAt(&o.list, layers, {100, 100}, 5, 0), low);
  EXPECT_EQ(ObjFindAt(&o.list, layers, {1504, 1504}, 5, 0), top) << "within the radius";
  EXPECT_EQ(ObjFindAt(&o.list, layers, {1506, 1504}, 5, 0), nullptr);
  EXPECT_EQ(ObjFindAt(&o.list, layers, {2050, 50}, 5, 0), nullptr);
  // The outline test: inside the top rectangle but near the low one's edge.
  EXPECT_EQ(ObjFindAt(&o.list, layers, {998, 700}, 5, 1), low);

  const PixelRect band = {-10, -10, 2200, 1600};
  EXPECT_EQ(ObjMarkInBand(&o.list, layers, &band, 0), 2);
  EXPECT_TRUE(low->selected && top->selected && !elsewhere->selected && !far->selected);

  ObjSelectionState state = {};
  ObjClearSelectedMarks(&o.list);
  low->selected = 1, state.selectedCount = 1, state.primary = low;
  ObjSelectStep(&o.list, layers, &state, 1);
  EXPECT_EQ(state.primary, top);
  ObjSelectStep(&o.list, layers, &state, 1);
  EXPECT_EQ(state.primary, far) << "the unusable one skipped";
  ObjSelectStep(&o.list, layers, &state, 1);
  EXPECT_EQ(state.primary, low) << "round to the head";
  ObjSelectStep(&o.list, layers, &state, 0);
  EXPECT_EQ(state.primary, far) << "back round to the tail";
  EXPECT_EQ(state.selectedCount, 1);
  EXPECT_TRUE(far->selected && !low->selected);

  ObjSelectAllUsable(&o.list, layers, &state);
  EXPECT_EQ(state.selectedCount, 3);
  EXPECT_EQ(state.primary, far);

  Objects one;
  ObjectNode *only = one.Add({0, 0, 10, 10});
  only->selected = 1;
  ObjSelectionState single = {};
  single.selectedCount = 1, single.primary = only;
  ObjSelectStep(&one.list, layers, &single, 1);
  EXPECT_EQ(single.primary, only) << "one object: nothing to step to";
  FreeLayerList(layers);
}

TEST(ObjSelect, CutPasteAndDupe) {
  Objects o, clip;
  ObjectNode *a = o.Add({0, 0, 100, 100});
  ObjectNode *b = o.Add({200, 0, 300, 100});
  o.Add({400, 0, 500, 100});
  a->selected = b->selected = 1;
  PixelRect changed = {};
  ASSERT_TRUE(ObjSelectedChangedRect(&o.list, &changed));
  EXPECT_EQ(Box(changed), Box({-5, -5, 305, 105})) << "grown by the default edge's margin: its size and 4";
  EXPECT_EQ(ObjTakeSelected(&o.list, &clip.list), 2);
  EXPECT_EQ(clip.list.head, a);
  EXPECT_EQ(clip.list.tail, b);
  EXPECT_FALSE(a->selected);
  int made = 0, failed = 0;
  ObjectNode *last = ObjPasteCopies(&clip.list, &o.list, 3, &made, &failed);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(last, o.list.tail);
  EXPECT_EQ(last->layerId, 3);
  EXPECT_EQ(a->layerId, 3) << "the clipboard's object takes the layer too";
  EXPECT_TRUE(last->selected && last->prev->selected);
  EXPECT_EQ(Box(last->extent), Box({200, 0, 300, 100})) << "where it was cut";

  ObjectNode *copy = ObjDupeSelected(&o.list, 640, -640, &made);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(copy, o.list.tail);
  EXPECT_EQ(Box(copy->extent), Box({840, -640, 940, -540}));
  EXPECT_FALSE(last->selected) << "the originals leave the selection";
  int selected = 0, count = 0;
  for (ObjectNode *n = o.list.head; n; n = n->next) count++, selected += n->selected;
  EXPECT_EQ(count, 5);
  EXPECT_EQ(selected, 2);
  EXPECT_EQ(ObjTakeSelected(&o.list, nullptr), 2);
}

// The list's objects by their x extent's left, in order.
std::string Order(const ObjList &list) {
  std::string out;
  for (const ObjectNode *n = list.head; n; n = n->next)
    out += std::to_string(n->extent.left / 100) + (n->selected ? "*" : "") + "@" + std::to_string(n->layerId) + " ";
  return out;
}

TEST(ObjArrange, StackingKeepsTheSelectedOrderAndSkipsUnusableLayers) {
  LayerList *layers = NewLayerList();
  const uint32_t shown = LAYER_EDITABLE | LAYER_VISIBLE | LAYER_EDITWHENSHOWN;
  ASSERT_EQ(AddLayer(layers, nullptr, shown), 0);                      // id 2 on top of 1
  ASSERT_EQ(AddLayer(layers, nullptr, shown), 0);                      // id 3 on top
  ASSERT_TRUE(SetLayerVisible(layers, FindLayerIndex(layers, 2), 0));  // 2 hidden
  Objects o;
  ObjectNode *n[5];
  const int32_t ids[5] = {1, 1, 2, 3, 3};
  for (int i = 0; i < 5; i++) n[i] = o.Add({i * 100, 0, i * 100 + 50, 50}, ids[i]);
  n[1]->selected = 1;
  ObjArrangePull(&o.list, layers);
  EXPECT_EQ(Order(o.list), "0@1 2@2 3@3 1*@3 4@3 ") << "past the hidden layer's object, into the next layer";
  ObjArrangePush(&o.list, layers);
  EXPECT_EQ(Order(o.list), "0@1 2@2 1*@3 3@3 4@3 ") << "one place down";
  n[4]->selected = 1;
  ObjArrangePull(&o.list, layers);
  EXPECT_EQ(Order(o.list), "0@1 2@2 3@3 1*@3 4*@3 ") << "the last stays last";
  ObjClearSelectedMarks(&o.list);
  n[3]->selected = n[0]->selected = 1;
  ObjArrangeFront(&o.list, layers);
  EXPECT_EQ(Order(o.list), "2@2 1@3 4@3 0*@3 3*@3 ") << "to the top layer, in their order";
  ObjArrangeBack(&o.list, layers);
  EXPECT_EQ(Order(o.list), "0*@1 3*@1 2@2 1@3 4@3 ") << "to the bottom layer, in their order";
  FreeLayerList(layers);
}

TEST(ObjArrange, GroupsJoinsAndTheirSplits) {
  LayerList *layers = NewLayerList();
  Objects o;
  ObjectNode *a = o.Add({0, 0, 100, 100});
  ObjectNode *b = o.Add({200, 0, 300, 100});
  ObjectNode *c = o.Add({400, 0, 500, 100});
  ObjSelectionState state = {};
  a->selected = 1, state.selectedCount = 1, state.primary = a;
  EXPECT_EQ(ObjCombineSelection(&o.list, layers, &state, OBJ_GROUP, 0), 0) << "one object is no group";
  EXPECT_EQ(o.list.head, a);

  b->selected = 1, state.primary = b;
  ASSERT_EQ(ObjCombineSelection(&o.list, layers, &state, OBJ_GROUP, 0), 1);
  ObjectNode *group = o.list.head;
  ASSERT_EQ(group->type, OBJ_GROUP);
  EXPECT_EQ(group->next, c) << "in the primary's place";
  EXPECT_EQ(ObjChildren(group)->head, a);
  EXPECT_EQ(ObjChildren(group)->tail, b);
  EXPECT_EQ(Box(group->extent), Box({0, 0, 300, 100}));
  EXPECT_EQ(state.primary, group);

  // The group moved, then joined with c: its members come out placed by
  // its frame, beside c.
  ObjMoveBy(group, 1000, 0);
  c->selected = 1;
  ASSERT_EQ(ObjArrangeJoinUnion(&o.list, layers, &state, 0), 1);
  ASSERT_EQ(o.list.head, o.list.tail);
  ObjectNode *joined = o.list.head;
  ASSERT_EQ(joined->type, OBJ_JOINED);
  std::vector<PixelRect> parts;
  for (ObjectNode *child = ObjChildren(joined)->head; child; child = child->next) {
    ObjUpdateExtent(child);
    parts.push_back(child->extent);
  }
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(Box(parts[0]), Box({1000, 0, 1100, 100}));
  EXPECT_EQ(Box(parts[1]), Box({1200, 0, 1300, 100}));
  EXPECT_EQ(Box(parts[2]), Box({400, 0, 500, 100}));

  ASSERT_EQ(ObjSplitCompound(&o.list, &state, OBJ_JOINED), 1);
  EXPECT_EQ(state.selectedCount, 3);
  int count = 0;
  for (ObjectNode *n = o.list.head; n; n = n->next) {
    count++;
    EXPECT_TRUE(n->selected);
    EXPECT_EQ(n->type, OBJ_RECT);
  }
  EXPECT_EQ(count, 3);
  FreeLayerList(layers);
}

// Memory running out while joining leaves every object where it was.
int s_calls = 0, s_failAt = -1;
void *FailingAllocate(size_t bytes) { return s_calls++ == s_failAt ? nullptr : calloc(1, bytes); }

TEST(ObjArrange, AJoinThatRunsOutOfMemoryLeavesTheObjects) {
  for (int failAt = 0; failAt < 6; failAt++) {
    Objects o;
    ObjectNode *a = o.Add({0, 0, 100, 100});
    ObjectNode *b = o.Add({200, 0, 300, 100});
    a->selected = b->selected = 1;
    ObjSelectionState state = {};
    state.selectedCount = 2, state.primary = b;
    static const ObjModelHooks hooks = {nullptr, FailingAllocate, nullptr};
    SetObjModelHooks(&hooks);
    s_calls = 0, s_failAt = failAt;
    const int rc = ObjArrangeJoinUnion(&o.list, nullptr, &state, 1);
    SetObjModelHooks(nullptr);
    if (rc) {
      EXPECT_EQ(o.list.head->type, OBJ_JOINED);
      break;
    }
    EXPECT_EQ(o.list.head, a) << failAt;
    EXPECT_EQ(o.list.tail, b) << failAt;
    EXPECT_EQ(a->next, b) << failAt;
  }
}

// An attribute command reaches every selected object, a group's members
// instead of the group, the primary first.
TEST(ObjSelect, TheSelectionWalkerVisitsThePrimaryFirstAndGroupsMembers) {
  LayerList *layers = NewLayerList();
  Objects o;
  ObjectNode *a = o.Add({0, 0, 10, 10});
  ObjectNode *b = o.Add({20, 0, 30, 10});
  ObjectNode *c = o.Add({40, 0, 50, 10});
  ObjectNode *d = o.Add({60, 0, 70, 10});
  ObjSelectionState state = {};
  a->selected = b->selected = 1, state.primary = b;
  ASSERT_EQ(ObjCombineSelection(&o.list, layers, &state, OBJ_GROUP, 0), 1);
  c->selected = d->selected = 1;
  std::vector<ObjAttributes *> seen;
  auto visit = [](ObjAttributes *attributes, void *context) {
    ((std::vector<ObjAttributes *> *)context)->push_back(attributes);
  };
  EXPECT_EQ(ObjForEachSelected(&o.list, c, visit, &seen), 3);
  const std::vector<ObjAttributes *> want = {c->attributes, d->attributes, a->attributes, b->attributes};
  EXPECT_EQ(seen, want);
  FreeLayerList(layers);
}

}  // namespace
