// The object model and object frames: the draw buffer's growth, deep copies
// of paths, groups and texts, owned ramp tables, freeing compounds, lists,
// the object layer's two sets, allocation failures at every step; frames
// built, mapped forth and back, composed, and degenerate frames. Leaks show
// through LeakSanitizer at the end of the run.
#include "objects/model/model.h"
#include "objects/model/layers.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The allocator hook: fails the allocation numbered failAt (0 the first), and
// the reports that follow are kept.
int s_allocations = 0;
// -1 turns failing off, since the counter starts at 0 and goes up, so it never equals -1.
int s_failAt = -1;
std::vector<std::pair<std::string, int>> s_reports;

// The counter moves on for a refused request too, so one FailAt(n) refuses one allocation and
// later ones succeed again. Memory comes zeroed from calloc, which is why the tests may release
// model memory with plain free.
void *TestAllocate(size_t bytes) {
  if (s_allocations++ == s_failAt) return nullptr;
  return calloc(1, bytes);
}
int TestReport(const char *file, int line) {
  s_reports.emplace_back(file, line);
  return 0;
}

// Fixture for the tests that allocate through the model: each test starts with fresh hooks,
// failing switched off and no reports. The frame tests further down use plain TEST, as their
// frames live on the stack.
class ObjModel : public testing::Test {
 protected:
  // The hooks are static so that the address handed over stays valid after SetUp returns.
  void SetUp() override {
    static const ObjModelHooks hooks = {TestReport, TestAllocate, nullptr};
    SetObjModelHooks(&hooks);
    FailAt(-1);
  }
  void TearDown() override { SetObjModelHooks(nullptr); }
  // Counting restarts here, so n is relative to this call: FailAt(0) refuses the very next
  // allocation. The reports are cleared as well, so what a test finds afterwards comes from the
  // step it is looking at.
  static void FailAt(int n) {
    s_allocations = 0;
    s_failAt = n;
    s_reports.clear();
  }
};

// Builds a path that ObjFree can release whole. The body and its points come straight from calloc
// and not through the hook, so inside a failure test just the allocations of ObjNew count here.
ObjectNode *NewPath(std::vector<PathPoint> points, uint8_t type = OBJ_CLOSEDPATH) {
  ObjectNode *node = ObjNew();
  if (!node) return nullptr;
  node->type = type;
  PathBody *body = (PathBody *)calloc(1, sizeof(PathBody));
  body->count = (int32_t)points.size();
  body->points = (PathPoint *)calloc(points.size(), sizeof(PathPoint));
  // The points are copied because the vector dies with this call while the node lives on.
  memcpy(body->points, points.data(), points.size() * sizeof(PathPoint));
  node->body = body;
  return node;
}

// Takes over the children in the order given; freeing the compound frees them too. It leaves their
// layerId alone, which the copy test relies on. ObjNew is not checked, so call this while no
// failure is armed.
ObjectNode *NewCompound(uint8_t type, std::vector<ObjectNode *> children) {
  ObjectNode *node = ObjNew();
  node->type = type;
  ObjList *list = (ObjList *)calloc(1, sizeof(ObjList));
  for (ObjectNode *child : children) ObjListAppend(list, child);
  node->body = list;
  return node;
}

// Gives n points that differ by seed and index, so mixed-up points show. The in control lies on
// its node and the out control in general does not. For seed 20 the point at index 4 is x 420, y
// -180, with out control 24, 48.
std::vector<PathPoint> Points(int seed, int n) {
  std::vector<PathPoint> points;
  for (int i = 0; i < n; i++)
    points.push_back(PathPointAt(seed + i * 100, seed - i * 50, seed + i * 100, seed - i * 50, seed + i, seed + 7 * i));
  return points;
}

// Takes the children in forward order through next. The node must be a compound, since its body is
// read as a list.
std::vector<ObjectNode *> Children(const ObjectNode *node) {
  std::vector<ObjectNode *> out;
  for (ObjectNode *c = ObjChildren(node)->head; c; c = c->next) out.push_back(c);
  return out;
}

// A text of two lines: the first with a path glyph and a joined glyph of two
// paths, the second with one path glyph.
ObjectNode *NewText() {
  ObjectNode *text = ObjNew();
  text->type = OBJ_TEXT;
  ObjTextBody *body = (ObjTextBody *)calloc(1, sizeof(ObjTextBody));
  strcpy(body->settings.font, "Serif");
  body->settings.values1[2] = 28105;
  body->lineCount = 2;
  body->lines = (ObjTextLine *)calloc(2, sizeof(ObjTextLine));
  // The glyph count is written by hand, because appending to a line's list gets the list alone and
  // cannot update the count beside it. It must agree with the appends below: two here, one for the
  // second line.
  body->lines[0] = {0, 100, 2, {}};
  body->lines[1] = {0, -400, 1, {}};
  ObjectNode *a = NewPath(Points(1, 4));
  // The flags serve as labels, so a copied glyph can be recognised by its place in the line.
  a->flags = 'A';
  ObjListAppend(&body->lines[0].glyphs, a);
  ObjectNode *b = NewCompound(OBJ_JOINED, {NewPath(Points(2, 3)), NewPath(Points(3, 5))});
  b->flags = 'B';
  ObjListAppend(&body->lines[0].glyphs, b);
  ObjListAppend(&body->lines[1].glyphs, NewPath(Points(4, 6)));
  text->body = body;
  return text;
}

}  // namespace

// ---- The draw buffer

TEST_F(ObjModel, DrawBufferGrowsByTheShortfallInSteps256AndKeepsItsPoints) {
  ObjSelectionState state = {};
  struct Case {
    int32_t needed, capacity;
  };
  // The cases run in order on one buffer, so each starts from the capacity the last one left. 257
  // lacks 1 of 256 and gets one step, to 512; 100 and 512 fit and change nothing; 1000 lacks 488,
  // which takes two steps, to 1024; 1025 lacks 1 and ends at 1280.
  const Case cases[] = {{1, 256}, {257, 512}, {100, 512}, {512, 512}, {1000, 1024}, {1025, 1280}};
  for (const Case &c : cases) {
    const PathPoint *before = state.drawPoints;
    int32_t oldCapacity = state.drawCapacity;
    // Marks the points in use with y = -i before growing, so the check after the call shows
    // whether they were carried over. In the first round drawCount is 0 and the null buffer is not
    // touched.
    for (int32_t i = 0; i < state.drawCount; i++) state.drawPoints[i] = PathPointAt(i, -i, i, i, 0, 0);
    ASSERT_EQ(ObjGrowDrawBuffer(&state, c.needed), 1) << c.needed;
    EXPECT_EQ(state.drawCapacity, c.capacity) << c.needed;
    // When the capacity is enough the buffer must stay where it is, not merely keep its contents.
    if (c.capacity == oldCapacity) EXPECT_EQ(state.drawPoints, before) << c.needed;
    for (int32_t i = 0; i < state.drawCount; i++) EXPECT_EQ(state.drawPoints[i].y, -i);
    // The next round's count is the capacity from before this growth, so it always fits the
    // buffer. After the first round that would be 0, and 3 is used instead to have something to
    // carry over.
    state.drawCount = oldCapacity ? oldCapacity : 0;
    if (state.drawCount == 0) state.drawCount = 3;
  }
  // The state is a local with no freeing function of its own here, so the test releases the
  // buffer.
  free(state.drawPoints);
}

TEST_F(ObjModel, AFailedDrawBufferGrowthKeepsTheOldBuffer) {
  ObjSelectionState state = {};
  ASSERT_EQ(ObjGrowDrawBuffer(&state, 10), 1);
  state.drawPoints[9].x = 99;
  state.drawCount = 10;
  PathPoint *old = state.drawPoints;
  // 300 is more than the 256 slots held, so the call has to allocate, and that first allocation is
  // the one refused.
  FailAt(0);
  EXPECT_EQ(ObjGrowDrawBuffer(&state, 300), 0);
  // Pointer, capacity and contents must all be as before: a caller that gets 0 can go on drawing
  // with the old buffer.
  EXPECT_EQ(state.drawPoints, old);
  EXPECT_EQ(state.drawCapacity, 256);
  EXPECT_EQ(state.drawPoints[9].x, 99);
  // Exactly one report is expected, and its line number is compared too, so the number here has to
  // match what the model passes for this allocation.
  EXPECT_EQ(s_reports, (std::vector<std::pair<std::string, int>>{{"object.c", 239}}));
  free(state.drawPoints);
}

// ---- New objects and their attributes

TEST_F(ObjModel, ANewObjectHasTheDefaultsOfANewObject) {
  ObjectNode *node = ObjNew();
  ASSERT_TRUE(node);
  EXPECT_EQ(node->dirty, 1);
  EXPECT_EQ(node->selected, 0);
  EXPECT_EQ(node->extent.left, 0x7FFFFFFF);
  // A new object comes with a frame and attributes of its own but without a body, and is linked to
  // no list. Callers attach the body themselves.
  EXPECT_TRUE(node->frame && !node->body && !node->outline && !node->prev && !node->next);
  const ObjAttributes &a = *node->attributes;
  // The defaults of a new attribute block, field by field.
  std::vector<int32_t> got = {
      a.edgePlacement, a.translucent, a.blend,          a.openOutline,        a.shadowOn,         a.shadowBehind,
      a.shadowOffset,  a.shadowAngle, a.shadowSoftness, a.shadowTransparency, a.edgeTransparency, a.edgeStyle,
      a.edgeSizeX,     a.edgeSizeY,   a.edgeAngle,      a.edgeSoftness,       a.softness,         a.transparency,
      a.fillKind,      a.bitmapFill,  a.bitmapFillMode};
  // The values stand in the same order as the fields listed above; a field added to one list needs
  // its value at the same place in the other.
  EXPECT_EQ(got, (std::vector<int32_t>{1, 0, 0, 0, 0, 1, 5, 450, 3, 255, 255, 2, 1, 1, 0, 0, 0, 255, 1, -1, 0}));
  EXPECT_FALSE(a.rampTable);
  struct Swatch {
    const char *name;
    ColorSwatch s;
    int red, green, blue, lightness;
  };
  // Black, white and a middle grey. With red, green and blue equal, the lightness is that same
  // value and the saturation is 0, which keeps the expected numbers simple.
  const Swatch swatches[] = {{"shadow", a.shadowColor, 0, 0, 0, 0},
                             {"edge", a.edgeColor, 255, 255, 255, 255},
                             {"fill", a.stops[0].color, 128, 128, 128, 128}};
  for (const Swatch &w : swatches) {
    EXPECT_EQ((std::vector<int>{w.s.red, w.s.green, w.s.blue, w.s.alpha}),
              (std::vector<int>{w.red, w.green, w.blue, 255}))
        << w.name;
    // completed in its other forms
    EXPECT_EQ(w.s.lightness, w.lightness) << w.name;
    EXPECT_EQ(w.s.saturation, 0) << w.name;
    EXPECT_EQ(w.s.alpha2, 255) << w.name;
    EXPECT_EQ(w.s.alpha3, 255) << w.name;
    // Black is the complement of the lightness: for the fill colour 255 - 128 = 127.
    EXPECT_EQ(w.s.black, 255 - w.lightness) << w.name;
  }
  ObjFree(node);
}

TEST_F(ObjModel, ANewObjectFailingAtEachAllocationReportsItsLineAndLeavesNothing) {
  // Refusing allocations 0, 1 and 2 must each give a null result and one report with a different
  // line. When the second or third fails, the earlier ones have to be freed inside ObjNew, as the
  // caller gets no pointer to free.
  const int lines[] = {262, 269, 277};
  for (int i = 0; i < 3; i++) {
    FailAt(i);
    EXPECT_FALSE(ObjNew()) << i;
    EXPECT_EQ(s_reports, (std::vector<std::pair<std::string, int>>{{"object.c", lines[i]}})) << i;
  }
}

TEST_F(ObjModel, ARectangleBodyIsTheSquarePlacedOnTheRectangle) {
  ObjectNode *node = ObjNew();
  node->type = OBJ_OVAL;
  const PixelRect rect = {10, 20, 110, 60};
  // The body is the same square for any rectangle; position and size go into the frame. So moving
  // or stretching such an object later means changing its frame, not its body.
  ASSERT_EQ(ObjSetRectBody(node, &rect), 1);
  const PixelRect &body = *ObjRectBody(node);
  EXPECT_EQ((std::vector<int>{body.left, body.top, body.right, body.bottom}),
            (std::vector<int>{-10000, -10000, 10000, 10000}));
  // The body's corners land on the rectangle's.
  int32_t x = -10000, y = -10000;
  // The frame has no rotation, so sine 0 and cosine 1 are passed directly. The square is 20000
  // wide and the rectangle 100, so -10000 becomes -50, and from the rectangle's middle at 60 that
  // gives 10. Downwards it is 40 over 20000: -20 from 40 gives 20.
  FrameTransformPoint(node->frame, &x, &y, 0, 1);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(10, 20));
  x = 10000, y = 10000;
  FrameTransformPoint(node->frame, &x, &y, 0, 1);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(110, 60));
  ObjFree(node);
  node = ObjNew();
  // Armed after ObjNew, so the refused allocation is that of the body. The node must still be fit
  // for ObjFree afterwards.
  FailAt(0);
  EXPECT_EQ(ObjSetRectBody(node, &rect), 0);
  EXPECT_EQ(s_reports, (std::vector<std::pair<std::string, int>>{{"object.c", 618}}));
  ObjFree(node);
}

TEST_F(ObjModel, PathPointsMarkControlsLyingOnTheirNode) {
  struct Case {
    PathPoint p;
    int32_t flags;
  };
  // A control counts as lying on its node when both coordinates agree. The second case differs in
  // y alone, the third in x alone, and the last has x and y swapped, which would pass if the wrong
  // coordinates were compared.
  const Case cases[] = {{PathPointAt(5, 6, 5, 6, 5, 6), PP_INONNODE | PP_OUTONNODE},
                        {PathPointAt(5, 6, 5, 7, 5, 6), PP_OUTONNODE},
                        {PathPointAt(5, 6, 5, 6, 6, 6), PP_INONNODE},
                        {PathPointAt(5, 6, 6, 5, 6, 5), 0}};
  for (const Case &c : cases) EXPECT_EQ(c.p.flags, c.flags) << c.p.inX << "," << c.p.outX;
}

// ---- Copies

TEST_F(ObjModel, ADuplicateOfAGroupOfThreePathsIsThreeNewPathsInTheGroupsLayer) {
  ObjectNode *a = NewPath(Points(10, 3)), *b = NewPath(Points(20, 5), OBJ_OPENPATH), *c = NewPath(Points(30, 2));
  b->layerId = 3;  // not yet the group's
  ObjectNode *group = NewCompound(OBJ_GROUP, {a, b, c});
  group->layerId = 7;
  // Selected and dirty are set to the opposite of what the copy must have, so a plain copy of the
  // fields would fail below.
  group->selected = a->selected = 1;
  group->dirty = a->dirty = 0;
  *group->frame = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Every rectangle gets its own numbers, so that one copied into the place of another is noticed.
  group->extent = {11, 12, 13, 14};
  group->bodyBounds = {15, 16, 17, 18};
  group->secondRect = {19, 20, 21, 22};
  group->kind = 2;
  group->flags = 9;
  ObjectNode *copy = ObjDuplicate(group);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->type, OBJ_GROUP);
  // A copy starts unselected and dirty, whatever the source was; kind, flags and layer are taken
  // over.
  EXPECT_EQ((std::vector<int>{copy->selected, copy->dirty, copy->kind, copy->flags, copy->layerId}),
            (std::vector<int>{0, 1, 2, 9, 7}));
  EXPECT_EQ(memcmp(copy->frame, group->frame, sizeof(ObjFrame)), 0);
  EXPECT_EQ(memcmp(&copy->extent, &group->extent, sizeof(PixelRect)), 0);
  EXPECT_EQ(memcmp(&copy->bodyBounds, &group->bodyBounds, sizeof(PixelRect)), 0);
  EXPECT_EQ(memcmp(&copy->secondRect, &group->secondRect, sizeof(PixelRect)), 0);
  std::vector<ObjectNode *> from = Children(group), to = Children(copy);
  ASSERT_EQ(to.size(), 3u);
  // The copied members must be linked among themselves, with both ends closed; a link still
  // pointing into the source's list would break when the source is freed.
  EXPECT_EQ(to[0]->prev, nullptr);
  EXPECT_EQ(to[2]->next, nullptr);
  EXPECT_EQ(ObjChildren(copy)->tail, to[2]);
  for (int i = 0; i < 3; i++) {
    EXPECT_NE(to[i], from[i]);
    EXPECT_EQ(to[i]->type, from[i]->type);
    EXPECT_EQ(to[i]->layerId, 7) << i;
    // The source's members are in layer 7 as well, though b was put in layer 3 above: duplicating
    // a group brings its own members into the group's layer along with the copies.
    EXPECT_EQ(from[i]->layerId, 7) << i;
    EXPECT_EQ(to[i]->selected, 0) << i;
    const PathBody *p = ObjPathBody(from[i]), *q = ObjPathBody(to[i]);
    ASSERT_EQ(q->count, p->count);
    EXPECT_NE(q->points, p->points);
    EXPECT_EQ(memcmp(q->points, p->points, p->count * sizeof(PathPoint)), 0) << i;
  }
  ObjFree(group);  // the copy shares nothing with it
  // Read after the source is gone, so a shared points array would show here. Point 4 of seed 20
  // has x = 20 + 4 * 100.
  EXPECT_EQ(ObjPathBody(to[1])->points[4].x, 20 + 400);
  ObjFree(copy);
}

TEST_F(ObjModel, ADuplicateOwnsARampTableExactlyForTheTableKinds) {
  struct Case {
    int32_t kind;
    bool sourceTable, copyTable;
  };
  // A copy gets a table when its fill kind is circular or linear and the source has one. The last
  // case is a linear fill without a table: there is nothing to copy and the result must be null,
  // not a failure.
  const Case cases[] = {{FILLKIND_CIRCULAR, true, true},
                        {FILLKIND_LINEAR, true, true},
                        {FILLKIND_RAMP4, false, false},
                        {FILLKIND_RAMP4, true, false},  // a table left from an earlier ramp is not copied
                        {FILLKIND_LINEAR, false, false}};
  for (const Case &c : cases) {
    ObjectNode *node = NewPath(Points(1, 2));
    node->attributes->fillKind = c.kind;
    // The fill cache belongs to its own object: the copy starts without one, and ObjFree of the
    // source has to release this block.
    node->attributes->fillCache = malloc(16);
    if (c.sourceTable) {
      node->attributes->rampTable = (ColorSwatch *)calloc(RAMP_TABLE_ENTRIES, sizeof(ColorSwatch));
      // Each entry is marked with its index, so entry 200 can be checked in the copy after the
      // source's table is freed.
      for (int i = 0; i < RAMP_TABLE_ENTRIES; i++) node->attributes->rampTable[i].red = (uint8_t)i;
    }
    ObjectNode *copy = ObjDuplicate(node);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->attributes->fillKind, c.kind);
    EXPECT_FALSE(copy->attributes->fillCache);
    ObjFree(node);  // the copy's table must outlive its source's
    // ASSERT and not EXPECT, because the next line reads through the table.
    ASSERT_EQ(copy->attributes->rampTable != nullptr, c.copyTable) << c.kind;
    if (c.copyTable) EXPECT_EQ(copy->attributes->rampTable[200].red, 200);
    ObjFree(copy);
  }
}

TEST_F(ObjModel, ADuplicateOfATextCopiesItsLinesGlyphsAndSettings) {
  ObjectNode *text = NewText();
  text->layerId = 4;
  ObjectNode *copy = ObjDuplicate(text);
  ASSERT_TRUE(copy);
  const ObjTextBody *from = ObjTextOf(text), *to = ObjTextOf(copy);
  EXPECT_NE(to, from);
  EXPECT_STREQ(to->settings.font, "Serif");
  EXPECT_EQ(to->settings.values1[2], 28105);
  ASSERT_EQ(to->lineCount, 2);
  // The line array must be a new one, or freeing the text would take the copy's lines with it.
  EXPECT_NE(to->lines, from->lines);
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(to->lines[i].y, from->lines[i].y);
    EXPECT_EQ(to->lines[i].glyphCount, from->lines[i].glyphCount);
  }
  ObjectNode *a = to->lines[0].glyphs.head, *b = a->next;
  EXPECT_EQ(a->flags, 'A');
  EXPECT_EQ(b->flags, 'B');
  EXPECT_EQ(b->type, OBJ_JOINED);
  EXPECT_EQ(Children(b).size(), 2u);
  EXPECT_EQ(to->lines[0].glyphs.tail, b);
  // The text's layer has to reach the glyphs of both lines and also the members inside the joined
  // glyph. None of them was given layer 4 by hand.
  for (ObjectNode *g : {a, b, Children(b)[1], to->lines[1].glyphs.head}) EXPECT_EQ(g->layerId, 4);
  ObjFree(text);
  // The second member of glyph B was made from five points; it must still be readable after the
  // source text is freed.
  EXPECT_EQ(ObjPathBody(Children(b)[1])->count, 5);
  ObjFree(copy);
}

TEST_F(ObjModel, ACopyFailingAtAnyAllocationReportsAndLeavesTheSourceWhole) {
  // Every allocation of copying a text and a group of a path and a
  // rectangle fails once in turn; the copy then succeeds.
  const int lines[] = {262, 269, 277, 376, 383, 396, 405, 450, 618, 328};
  // Both sources are built with failing switched off: the first after SetUp, the second after the
  // FailAt(-1) that ends the first round.
  for (int kindOfSource = 0; kindOfSource < 2; kindOfSource++) {
    ObjectNode *source;
    if (kindOfSource == 0) {
      source = NewText();
    } else {
      ObjectNode *rect = ObjNew();
      const PixelRect r = {0, 0, 50, 50};
      ObjSetRectBody(rect, &r);
      // A linear fill with a table makes the copy allocate a table too, so that step gets its turn
      // to fail.
      rect->attributes->fillKind = FILLKIND_LINEAR;
      rect->attributes->rampTable = (ColorSwatch *)calloc(RAMP_TABLE_ENTRIES, sizeof(ColorSwatch));
      source = NewCompound(OBJ_GROUP, {NewPath(Points(5, 5)), rect});
    }
    int failures = 0;
    // Refuses allocation 0, then 1, and so on. Once n is past the last allocation of the copy
    // nothing is refused, the copy succeeds and the loop ends, so the test needs no count of the
    // allocations.
    for (int n = 0;; n++) {
      FailAt(n);
      ObjectNode *copy = ObjDuplicate(source);
      if (copy) {
        EXPECT_TRUE(s_reports.empty());
        ObjFree(copy);
        break;
      }
      failures++;
      // One report for one failure: the levels above, which see a child's copy fail, must undo
      // their part without reporting again.
      ASSERT_EQ(s_reports.size(), 1u) << n;
      EXPECT_EQ(s_reports[0].first, "object.c");
      EXPECT_NE(std::find(std::begin(lines), std::end(lines), s_reports[0].second), std::end(lines))
          << s_reports[0].second;
      // Ends the loop if the copy never succeeds.
      ASSERT_LT(n, 100);
    }
    // Shows that the loop really went through the inner steps. The group alone has three nodes,
    // and at the three allocations of ObjNew for each that makes nine.
    EXPECT_GT(failures, 8) << kindOfSource;
    FailAt(-1);
    ObjectNode *copy = ObjDuplicate(source);  // the source is as it was
    ASSERT_TRUE(copy);
    ObjFree(copy);
    ObjFree(source);
  }
}

// ---- Freeing and lists

TEST_F(ObjModel, FreeingAClippedCompoundFreesItsChildrenAndTheirAttributes) {
  ObjectNode *shape = NewPath(Points(1, 3));
  shape->attributes->fillKind = FILLKIND_CIRCULAR;
  shape->attributes->rampTable = (ColorSwatch *)calloc(RAMP_TABLE_ENTRIES, sizeof(ColorSwatch));
  shape->attributes->fillCache = malloc(64);
  ObjectNode *clip = NewCompound(OBJ_GROUP, {NewPath(Points(2, 3))});
  // Room for three contours with two filled in; the last stays zeroed, so the array ends with a
  // contour of no points. Each filled contour has a point array of its own that must be freed
  // before the array of contours.
  clip->outline = (ObjContour *)calloc(3, sizeof(ObjContour));
  clip->outline[0] = {2, (ObjPoint *)calloc(2, sizeof(ObjPoint))};
  clip->outline[1] = {1, (ObjPoint *)calloc(1, sizeof(ObjPoint))};
  // A single call has to release the shape with its table and cache, and the clip group with its
  // path and contours, since the compound owns them all.
  ObjFree(NewCompound(OBJ_CLIPPED, {shape, clip}));
  // LeakSanitizer reports anything left at the end of the run.
}

TEST_F(ObjModel, UnlinkingKeepsTheListsEndsRight) {
  struct Case {
    int size, unlink;
    std::vector<int> rest;
  };
  // Covers a lone node, the head, the middle and the tail of three, and the tail of two. Each
  // takes a different mix of changes to head, tail and the neighbours' links.
  const Case cases[] = {{1, 0, {}}, {3, 0, {1, 2}}, {3, 1, {0, 2}}, {3, 2, {0, 1}}, {2, 1, {0}}};
  for (const Case &c : cases) {
    ObjList list = {};
    std::vector<ObjectNode *> nodes;
    for (int i = 0; i < c.size; i++) {
      nodes.push_back(ObjNew());
      // The kind is used as the node's number, to be read back in list order.
      nodes.back()->kind = i;
      ObjListAppend(&list, nodes.back());
    }
    ObjListUnlink(&list, nodes[c.unlink]);
    // The removed node must lose its links, so that it can be appended to another list or freed by
    // itself.
    EXPECT_FALSE(nodes[c.unlink]->prev || nodes[c.unlink]->next);
    std::vector<int> forward, backward;
    for (ObjectNode *n = list.head; n; n = n->next) forward.push_back(n->kind);
    // Walks from the tail but inserts at the front, so the result is in forward order and can be
    // compared with the same numbers. A wrong prev link or tail shows here and not in the forward
    // walk.
    for (ObjectNode *n = list.tail; n; n = n->prev) backward.insert(backward.begin(), n->kind);
    EXPECT_EQ(forward, c.rest) << c.size << " " << c.unlink;
    EXPECT_EQ(backward, c.rest) << c.size << " " << c.unlink;
    // After unlinking, the list no longer owns the node, so it is freed separately from the rest.
    ObjFree(nodes[c.unlink]);
    ObjListFree(&list);
    // Freeing a list must also clear its ends, so the emptied list can be used again.
    EXPECT_FALSE(list.head || list.tail);
  }
}

TEST_F(ObjModel, LayerIdsReachChildrenAndTextGlyphs) {
  ObjectNode *text = NewText();
  ObjectNode *group = NewCompound(OBJ_GROUP, {NewCompound(OBJ_JOINED, {NewPath(Points(1, 2))}), text});
  ObjSetLayerId(group, 12);
  std::vector<const ObjectNode *> all = {group, Children(group)[0], Children(Children(group)[0])[0], text};
  const ObjTextBody *body = ObjTextOf(text);
  for (int i = 0; i < body->lineCount; i++)
    for (const ObjectNode *g = body->lines[i].glyphs.head; g; g = g->next) {
      all.push_back(g);
      if (g->type == OBJ_JOINED)
        for (ObjectNode *m : Children(g)) all.push_back(m);
    }
  // Group, joined compound, its path and the text make four; glyph A, glyph B with two members and
  // the second line's glyph make five more. The count guards against a walk that misses some and
  // so checks too little.
  EXPECT_EQ(all.size(), 9u);
  for (const ObjectNode *n : all) EXPECT_EQ(n->layerId, 12);
  ObjFree(group);
}

TEST_F(ObjModel, TheAttributeMarginCountsEdgeFillSoftnessShadowAndGroupMembers) {
  struct Case {
    const char *name;
    int32_t edgeStyle, sizeX, sizeY, edgeSoftness, fillKind, softness, shadowOn, shadowOffset, shadowSoftness;
    int32_t margin;
  };
  // Each part gives its own margin and the widest one counts, with 2 as the least. An edge gives
  // its larger size plus softness plus 4: 5 + 1 + 4 = 10. A soft fill gives 20 + 2, but nothing
  // extra when there is no fill. A shadow gives its distance without sign plus softness plus 2: 7
  // + 3 + 2 = 12. In the last case 36 beats 7 and 10; they are not added.
  const Case cases[] = {
      {"nothing", 0, 9, 9, 9, 0, 30, 0, 50, 50, 2},        {"edge", 2, 3, 5, 1, 0, 0, 0, 0, 0, 10},
      {"rect edge", 1, 7, 2, 0, 0, 0, 0, 0, 0, 11},        {"soft fill", 0, 1, 1, 0, 1, 20, 0, 0, 0, 22},
      {"soft but no fill", 0, 1, 1, 0, 0, 20, 0, 0, 0, 2}, {"shadow drop up", 0, 1, 1, 0, 1, 0, 1, -7, 3, 12},
      {"edge wins", 2, 30, 2, 2, 1, 5, 1, 5, 3, 36},
  };
  for (const Case &c : cases) {
    ObjectNode *node = ObjNew();
    ObjAttributes &a = *node->attributes;
    a.edgeStyle = c.edgeStyle, a.edgeSizeX = c.sizeX, a.edgeSizeY = c.sizeY, a.edgeSoftness = c.edgeSoftness;
    a.fillKind = c.fillKind, a.softness = c.softness;
    a.shadowOn = (uint8_t)c.shadowOn, a.shadowOffset = c.shadowOffset, a.shadowSoftness = c.shadowSoftness;
    EXPECT_EQ(ObjAttributeMargin(node), c.margin) << c.name;
    ObjFree(node);
  }
  // Groups and clipped compounds take their widest member; a joined compound does not look inside.
  for (uint8_t type : {OBJ_GROUP, OBJ_CLIPPED, OBJ_JOINED}) {
    ObjectNode *wide = ObjNew();
    wide->attributes->shadowOn = 1;
    wide->attributes->shadowOffset = 40;
    // The wide member sits one group deeper, so the margin has to be found through nested groups.
    ObjectNode *inner = NewCompound(OBJ_GROUP, {wide});
    ObjectNode *node = NewCompound(type, {ObjNew(), inner});
    // The shadow gives 40 + 3 + 2 = 45, with 3 as the default softness. A joined compound uses its
    // own default edge instead: 1 + 0 + 4 = 5.
    EXPECT_EQ(ObjAttributeMargin(node), type == OBJ_JOINED ? 5 : 45) << (int)type;
    ObjFree(node);
  }
}

// ---- The object layer

TEST_F(ObjModel, SwitchingSetsMovesEachSetWholeAndResetsTheSelection) {
  ObjSelectionState state = {};
  // With edit mode 1 the draw set is not in outline mode while the lasso set is, so the two can be
  // told apart after each switch.
  state.prefs.editMode = 1;
  ObjLayerRecord *layer = ObjNewLayer(1, &state);
  ASSERT_TRUE(layer);
  EXPECT_EQ((std::vector<int>{layer->lassoSetActive, layer->outlineMode, layer->overlayHidden, layer->geometryFrozen}),
            (std::vector<int>{1, 1, 0, 0}));
  EXPECT_EQ(layer->path[0], 0);
  EXPECT_FALSE(ObjActiveSetNotEmpty(layer));
  ObjectNode *lasso = NewPath(Points(1, 3));
  ObjListAppend(&layer->active.objects, lasso);
  ObjListAppend(&layer->active.undo, NewPath(Points(1, 3)));
  // Set by hand to see that the undo state travels with its set and does not stay behind in the
  // active slot.
  layer->active.undoAvailable = 1;
  EXPECT_TRUE(ObjActiveSetNotEmpty(layer));
  EXPECT_FALSE(ObjDrawSetNotEmpty(layer));
  lasso->selected = 1;
  // The flag on the object, the count and the primary are kept apart, so the test sets all three
  // to agree. Switching must clear the count and the primary, or they would refer to an object
  // that is no longer in the active set.
  state.selectedCount = 1, state.primary = lasso;

  ObjStoreLassoSetUseDraw(layer, &state);
  EXPECT_EQ((std::vector<int>{layer->lassoSetActive, layer->outlineMode, state.selectedCount}),
            (std::vector<int>{0, 0, 0}));
  EXPECT_FALSE(state.primary);
  EXPECT_FALSE(ObjActiveSetNotEmpty(layer));
  // The very same node is expected: a switch moves the list and copies nothing.
  EXPECT_EQ(layer->storedLasso.objects.head, lasso);
  EXPECT_EQ(layer->storedLasso.undoAvailable, 1);
  ObjectNode *drawn = NewPath(Points(2, 3));
  ObjListAppend(&layer->active.objects, drawn);
  // Switching to the set already active loses nothing.
  ObjStoreLassoSetUseDraw(layer, &state);
  // A second store of the lasso set would overwrite the stored lasso objects with the drawn ones;
  // the call must notice that the draw set is already active.
  EXPECT_EQ(layer->active.objects.head, drawn);
  EXPECT_EQ(layer->storedLasso.objects.head, lasso);

  ObjStoreDrawSetUseLasso(layer, &state);
  EXPECT_EQ((std::vector<int>{layer->lassoSetActive, layer->outlineMode}), (std::vector<int>{1, 1}));
  EXPECT_EQ(layer->active.objects.head, lasso);
  EXPECT_EQ(layer->storedDraw.objects.head, drawn);
  EXPECT_TRUE(ObjDrawSetNotEmpty(layer));         // from its stored slot
  EXPECT_FALSE(layer->storedLasso.objects.head);  // no second owner of the lasso list
  ObjStoreDrawSetUseLasso(layer, &state);
  EXPECT_EQ(layer->active.objects.head, lasso);
  EXPECT_EQ(layer->storedDraw.objects.head, drawn);

  // Outline mode of the draw set follows the edit-mode preference.
  state.prefs.editMode = 0;
  ObjStoreLassoSetUseDraw(layer, &state);
  EXPECT_EQ(layer->outlineMode, 1);
  // Removed lassos are a third store beside the two sets, and freeing the layer has to empty it as
  // well.
  ObjListAppend(&layer->removedLassos.objects, NewPath(Points(3, 3)));
  state.selectedCount = 2;
  ObjFreeLayer(layer, &state);  // both sets, the undo copies and the removed lassos
  EXPECT_EQ(state.selectedCount, 0);
  // A null layer is accepted by the freeing function and by both questions about emptiness, which
  // then answer no.
  ObjFreeLayer(nullptr, &state);
  EXPECT_FALSE(ObjActiveSetNotEmpty(nullptr));
  EXPECT_FALSE(ObjDrawSetNotEmpty(nullptr));
}

TEST_F(ObjModel, ANewLayerOfTheDrawSetShowsAttributesWhenTheEditModeSaysSo) {
  ObjSelectionState state = {};
  for (int editMode : {0, 1}) {
    state.prefs.editMode = editMode;
    ObjLayerRecord *layer = ObjNewLayer(0, &state);
    EXPECT_EQ(layer->lassoSetActive, 0);
    // For the draw set outline mode is the opposite of the edit mode, while the lasso set has it
    // on.
    EXPECT_EQ(layer->outlineMode, !editMode);
    ObjFreeLayer(layer, &state);
  }
  FailAt(0);
  EXPECT_FALSE(ObjNewLayer(1, &state));
  EXPECT_EQ(s_reports, (std::vector<std::pair<std::string, int>>{{"object.c", 147}}));
}

TEST_F(ObjModel, TheLayersFactsForMenusFollowItsObjectsAndSelection) {
  ObjSelectionState state = {};
  ObjLayerRecord *layer = ObjNewLayer(0, &state);
  ObjectNode *open = NewPath(Points(1, 3), OBJ_OPENPATH);
  ObjectNode *openGroup = NewCompound(OBJ_GROUP, {NewPath(Points(2, 3), OBJ_OPENPATH)});
  ObjListAppend(&layer->active.objects, open);
  ObjListAppend(&layer->active.objects, openGroup);
  // Open paths alone, even inside a group, fill nothing; frame-edit mode does.
  EXPECT_FALSE(ObjSetAnyFillable(layer, &state));
  state.frameEditMode = 1;
  EXPECT_TRUE(ObjSetAnyFillable(layer, &state));
  state.frameEditMode = 0;
  // Adds something fillable two levels down, in a joined compound inside the group; the open paths
  // around it must not hide it.
  ObjListAppend(ObjChildren(openGroup), NewCompound(OBJ_JOINED, {NewPath(Points(3, 3))}));
  EXPECT_TRUE(ObjSetAnyFillable(layer, &state));
  EXPECT_FALSE(ObjSetAnyFillable(nullptr, &state));

  // Selections by count and primary type; crop needs two without a clipped compound inside.
  ObjectNode *clipped = NewCompound(OBJ_CLIPPED, {NewPath(Points(4, 3)), NewPath(Points(5, 3))});
  // The clipped compound is hidden two levels below the object that gets selected, so the crop
  // check has to search all the way down.
  ObjectNode *holder = NewCompound(OBJ_JOINED, {NewCompound(OBJ_GROUP, {clipped})});
  ObjListAppend(&layer->active.objects, holder);
  struct Case {
    const char *name;
    std::vector<ObjectNode *> selected;
    int count, primaryIsGroup, primaryIsJoined, canCrop;
  };
  // Crop needs exactly two selected objects: one or three are refused, and so are two when one of
  // them holds a clipped compound. The primary is the last of each list, which makes it the group
  // in the first two selections and the joined compound in the others.
  const Case cases[] = {{"none", {}, 0, 0, 0, 0},
                        {"one group", {openGroup}, 1, 1, 0, 0},
                        {"two", {open, openGroup}, 2, 1, 0, 1},
                        {"two, one holding a clipped compound", {open, holder}, 2, 0, 1, 0},
                        {"three", {open, openGroup, holder}, 3, 0, 1, 0}};
  for (const Case &c : cases) {
    // Clears the flags of the previous case; the count and primary below are then set to match the
    // new flags.
    for (ObjectNode *n = layer->active.objects.head; n; n = n->next) n->selected = 0;
    for (ObjectNode *n : c.selected) n->selected = 1;
    state.selectedCount = (int32_t)c.selected.size();
    state.primary = c.selected.empty() ? nullptr : c.selected.back();
    EXPECT_EQ(ObjSelectedCount(layer, &state), c.count) << c.name;
    EXPECT_EQ(ObjPrimaryIs(layer, &state, OBJ_GROUP), c.primaryIsGroup) << c.name;
    EXPECT_EQ(ObjPrimaryIs(layer, &state, OBJ_JOINED), c.primaryIsJoined) << c.name;
    EXPECT_EQ(ObjSetCanCrop(layer, &state), c.canCrop) << c.name;
  }
  EXPECT_EQ(ObjSelectedCount(nullptr, &state), 0);

  // Paste reads the clipboard of the active set's mode.
  ObjListAppend(&state.lassoClipboard, NewPath(Points(6, 3)));
  // The draw set is active and its clipboard is empty, so the filled lasso clipboard must not
  // count until the sets are switched.
  EXPECT_FALSE(ObjSetCanPaste(layer, &state));
  ObjStoreDrawSetUseLasso(layer, &state);
  EXPECT_TRUE(ObjSetCanPaste(layer, &state));
  // The clipboard belongs to the selection state and not to the layer, so it is freed separately.
  ObjListFree(&state.lassoClipboard);
  ObjFreeLayer(layer, &state);
}

// ---- Frames

namespace {

// The arguments are in the order of the fields of ObjFrame, which the braces fill by position.
// Reordering the fields would still compile and quietly mix up the values.
ObjFrame Frame(int32_t cx, int32_t cy, int32_t skew, int32_t bw, int32_t bh, int32_t w, int32_t h, int32_t rotation,
               int32_t ox = 0, int32_t oy = 0) {
  return ObjFrame{cx, cy, skew, bw, bh, w, h, rotation, ox, oy};
}

std::pair<int32_t, int32_t> Map(const ObjFrame &f, int32_t x, int32_t y) {
  // Sine 0 and cosine 1 must be set first, because AngleSinCos writes nothing for a rotation of 0.
  double s = 0, c = 1;
  AngleSinCos(f.rotation, &s, &c);
  FrameTransformPoint(&f, &x, &y, s, c);
  return {x, y};
}

std::pair<int32_t, int32_t> Unmap(const ObjFrame &f, int32_t x, int32_t y) {
  double s = 0, c = 1;
  AngleSinCos(f.rotation, &s, &c);
  // The sine and cosine are those of the forward rotation, unchanged; turning the other way is
  // left to the inverse function.
  FrameInverseTransformPoint(&f, &x, &y, s, c);
  return {x, y};
}

// The frame's mapping by plain arithmetic in double, without truncation.
std::pair<double, double> Exact(const ObjFrame &f, double x, double y) {
  x -= f.centerX, y -= f.centerY;
  // The shear uses y relative to the centre and before scaling, so a point one base height below
  // the centre moves sideways by the whole skew. Doing it after the scaling would give other
  // results.
  x += y * f.skew / f.baseHeight;
  x *= (double)f.width / f.baseWidth;
  y *= (double)f.height / f.baseHeight;
  // Rotations are in tenths of a degree, so 1800 is half a turn.
  double t = f.rotation * M_PI / 1800;
  // A positive rotation takes +x toward -y: at 900 the point (1, 0) goes to (0, -1).
  double rx = x * cos(t) + y * sin(t), ry = y * cos(t) - x * sin(t);
  return {rx + f.offsetX + f.centerX, ry + f.offsetY + f.centerY};
}

}  // namespace

TEST(ObjFrames, AFrameFromARectangleCentresAndNeverSizesBelowOne) {
  struct Case {
    PixelRect r;
    int32_t cx, cy, w, h;
  };
  // The centre is half the sum of the two sides, rounded down: -3 + 0 gives -2, not -1, and -7 - 4
  // gives -6. An empty or inverted rectangle gets size 1, so the base size can always be divided
  // by.
  const Case cases[] = {{{0, 0, 10, 20}, 5, 10, 10, 20},
                        {{-3, 0, 0, 7}, -2, 3, 3, 7},  // odd negative sums round down
                        {{5, 5, 5, 5}, 5, 5, 1, 1},    // empty
                        {{10, 8, 2, -8}, 6, 0, 1, 1},  // inverted
                        {{-7, -7, -4, -4}, -6, -6, 3, 3}};
  for (const Case &c : cases) {
    ObjFrame f;
    // Fills the frame with a pattern first, so a field that FrameFromRect fails to write is seen
    // instead of happening to be 0.
    memset(&f, 0x55, sizeof f);
    FrameFromRect(&f, &c.r);
    EXPECT_EQ((std::vector<int32_t>{f.centerX, f.centerY, f.skew, f.baseWidth, f.baseHeight, f.width, f.height,
                                    f.rotation, f.offsetX, f.offsetY}),
              (std::vector<int32_t>{c.cx, c.cy, 0, c.w, c.h, c.w, c.h, 0, 0, 0}))
        << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom;
  }
}

TEST(ObjFrames, SineAndCosineOfTenthsOfADegree) {
  double s = 7, c = 8;
  AngleSinCos(0, &s, &c);  // nothing written
  EXPECT_EQ(std::make_pair(s, c), std::make_pair(7.0, 8.0));
  // A whole turn must come out as good as exact. The sine of 6.2831854 itself is about 9e-8, far
  // beyond this tolerance, so the angle has to be reduced to 0 before the conversion.
  AngleSinCos(3600, &s, &c);
  EXPECT_NEAR(s, 0, 1e-12);
  EXPECT_NEAR(c, 1, 1e-12);
  double s2, c2;
  // A negative angle has to match the same direction counted forward: -900 and 2700.
  AngleSinCos(-900, &s, &c);
  AngleSinCos(2700, &s2, &c2);
  EXPECT_NEAR(s, s2, 1e-6);
  EXPECT_NEAR(c, c2, 1e-6);
  AngleSinCos(900, &s, &c);
  EXPECT_LT(s, 1.0);  // the full turn is 6.2831854
  EXPECT_GT(s, 0.9999999);
  int32_t x, y;
  PolarOffset(0, 10, &x, &y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 10));
  PolarOffset(900, 10, &x, &y);
  // The sine is a hair under 1, so 10 times it is just under 10 and is cut to 9. Likewise -99.99
  // and more becomes -99 below, since the cut goes toward zero.
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(9, 0));
  PolarOffset(-900, 100, &x, &y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(-99, 0));
}

TEST(ObjFrames, PointsMapByShearScaleRotationAndOffsetAboutTheCentre) {
  struct Case {
    ObjFrame f;
    int32_t x, y, outX, outY;
  };
  // Traced for the first case: (110, 50) is (10, 0) from the centre, turns to just above -10 in y,
  // is cut to -9 and lands at 50 - 9 = 41. For the sheared and scaled one: 3 + 20 * 10 / 20 = 13,
  // and 13 * 40 / 20 = 26.
  const Case cases[] = {
      {Frame(100, 50, 0, 20, 20, 20, 20, 900), 110, 50, 100, 41},  // +x turns toward -y, a unit short
      {Frame(100, 50, 0, 20, 20, 20, 20, 1800), 110, 50, 91, 50},
      {Frame(100, 50, 0, 20, 20, 20, 20, 0, 5, -5), 110, 50, 115, 45},
      {Frame(0, 0, 10, 20, 20, 20, 20, 0), 0, -20, -10, -20},    // shear by the centred y
      {Frame(0, 0, 10, 20, 20, 40, 20, 0), 3, 20, 26, 20},       // shear, then scale
      {Frame(10, 10, 0, 0, 0, 0, 0, 0), 13, 17, 13, 17},         // equal sizes scale nothing, even 0
      {Frame(0, 0, 0, 100, 100, -100, 50, 0), 30, 30, -30, 15},  // a negative width mirrors
  };
  for (const Case &c : cases)
    EXPECT_EQ(Map(c.f, c.x, c.y), std::make_pair(c.outX, c.outY)) << c.x << "," << c.y << " rot " << c.f.rotation;
}

TEST(ObjFrames, AMappedPointComesBackWithinAUnitOrTwo) {
  // Every step truncates: turning forth and back may cost two units, and the
  // shear then carries the error of y along x.
  const int32_t rotations[] = {0, 300, 900, 1350, 1800, 2700, -450, 3599};
  const int32_t skews[] = {0, 50, -200};
  // Includes stretching on one or both axes and a mirrored width or height. No size is smaller
  // than the 400 by 300 base, as shrinking would lose more than the few units allowed here.
  const std::pair<int32_t, int32_t> sizes[] = {{400, 300}, {800, 300}, {600, 900}, {-400, 300}, {400, -600}};
  int worst = 0;
  for (int32_t rotation : rotations)
    for (int32_t skew : skews)
      for (auto size : sizes) {
        ObjFrame f = Frame(1000, -500, skew, 400, 300, size.first, size.second, rotation, 37, -12);
        // The grid runs past the base box on every side, as points outside it must map just as
        // well.
        for (int32_t y = -700; y <= -300; y += 40)
          for (int32_t x = 700; x <= 1300; x += 60) {
            auto there = Map(f, x, y);
            auto exact = Exact(f, x, y);
            EXPECT_NEAR(there.first, exact.first, 3) << x << "," << y;
            EXPECT_NEAR(there.second, exact.second, 3) << x << "," << y;
            auto back = Unmap(f, there.first, there.second);
            int d = std::max(std::abs(back.first - x), std::abs(back.second - y));
            worst = std::max(worst, d);
            // Without skew two units are allowed in each direction, with skew three.
            ASSERT_LE(d, skew ? 3 : 2) << x << "," << y << " rotation " << rotation << " skew " << skew << " size "
                                       << size.first << "x" << size.second;
          }
      }
  EXPECT_GE(worst, 1);  // truncation shows
}

TEST(ObjFrames, AComposedFrameMapsAsTheInnerThenTheOuter) {
  struct Case {
    const char *name;
    ObjFrame outer, inner;
    int tolerance;
  };
  // Frames that scale a turned member get a wider tolerance of 8, and the skewed one 4, where the
  // others stay within 2.
  const Case cases[] = {
      {"rotate and move", Frame(500, 500, 0, 100, 100, 100, 100, 450, 30, -20),
       Frame(600, 400, 20, 200, 100, 300, 150, 1200, 5, 5), 2},
      {"scale", Frame(0, 0, 0, 100, 100, 200, 50, 0, 10, 10), Frame(300, 200, 0, 200, 100, 100, 100, 0), 2},
      {"scale a tilted member", Frame(0, 0, 0, 100, 100, 200, 200, 0), Frame(300, 200, 0, 200, 100, 200, 100, 300), 8},
      {"scale and rotate", Frame(100, 100, 0, 100, 100, 150, 150, 600), Frame(0, 0, 0, 300, 300, 300, 300, 0), 8},
      {"skew", Frame(0, 0, 40, 100, 100, 100, 100, 0), Frame(0, 0, 0, 400, 200, 400, 200, 0), 4},
      {"mirror", Frame(0, 0, 0, 100, 100, -100, 100, 0, 50, 0), Frame(200, 100, 0, 200, 200, 200, 200, 0), 2},
  };
  for (const Case &c : cases) {
    ObjFrame composed;
    ComposeFrames(&composed, &c.outer, &c.inner);
    int hw = c.inner.baseWidth / 2, hh = c.inner.baseHeight / 2;
    // Steps over the inner box in quarters, five points each way including edges and centre. The
    // base sizes must be at least 4, or the step becomes 0 and the loop does not end.
    for (int32_t dy = -hh; dy <= hh; dy += hh / 2)
      for (int32_t dx = -hw; dx <= hw; dx += hw / 2) {
        int32_t x = c.inner.centerX + dx, y = c.inner.centerY + dy;
        // The inner frame is applied first and the outer to its result; swapping them would test a
        // different composition.
        auto twice = Map(c.outer, Map(c.inner, x, y).first, Map(c.inner, x, y).second);
        auto once = Map(composed, x, y);
        EXPECT_NEAR(once.first, twice.first, c.tolerance) << c.name << " " << dx << "," << dy;
        EXPECT_NEAR(once.second, twice.second, c.tolerance) << c.name << " " << dx << "," << dy;
      }
  }
}

TEST(ObjFrames, ComposedRotations) {
  struct Case {
    const char *name;
    ObjFrame outer, inner;
    int32_t rotation;
    int widthSign, heightSign;
  };
  // When the outer frame merely turns, the rotations are added as they are: 1800 + 2700 = 4500.
  // With scaling the angle is found anew and a full turn drops out. In the last case the top edge
  // at 1700 points left, so the result is -100 with both sizes negative; mirroring both ways is
  // half a turn, and 1700 - 1800 = -100.
  const Case cases[] = {
      {"pure rotation is not reduced", Frame(0, 0, 0, 100, 100, 100, 100, 1800), Frame(10, 10, 0, 40, 20, 40, 20, 2700),
       4500, 1, 1},
      {"a whole turn of pure rotation is kept", Frame(0, 0, 0, 100, 100, 100, 100, 3600),
       Frame(10, 10, 0, 40, 40, 40, 40, 3600), 7200, 1, 1},
      // a whole turn is exact, so the top edge stays level
      {"a scale with the edge level reduces", Frame(0, 0, 0, 100, 100, 200, 200, 3600),
       Frame(10, 10, 0, 40, 40, 40, 40, 3600), 0, 1, 1},
      {"a left-pointing edge mirrors both ways", Frame(0, 0, 0, 100, 100, 200, 200, 1700),
       Frame(10, 10, 0, 40, 40, 40, 40, 0), -100, -1, -1},
  };
  for (const Case &c : cases) {
    ObjFrame out;
    ComposeFrames(&out, &c.outer, &c.inner);
    EXPECT_EQ(out.rotation, c.rotation) << c.name;
    EXPECT_EQ(out.width > 0 ? 1 : -1, c.widthSign) << c.name;
    EXPECT_EQ(out.height > 0 ? 1 : -1, c.heightSign) << c.name;
  }
  // The result may be one of the arguments.
  ObjFrame outer = Frame(0, 0, 0, 100, 100, 200, 100, 300), inner = Frame(5, 5, 0, 40, 40, 40, 40, 100), expect;
  // The expected result is taken before the call that writes over inner. ComposeFrames must have
  // read all it needs from an argument before it overwrites it.
  ComposeFrames(&expect, &outer, &inner);
  ComposeFrames(&inner, &outer, &inner);
  EXPECT_EQ(memcmp(&inner, &expect, sizeof expect), 0);
}

TEST(ObjFrames, ZeroSizesMapToTheCentreAndComposeWithoutShear) {
  // Mapping back through a frame flattened on one axis: that axis's point
  // is the centre (a division by the zero size before).
  struct Case {
    ObjFrame f;
    int32_t x, y, backX, backY;
  };
  // A zero width loses x, so 130 comes back as the centre's 100 while y keeps 210. A zero height
  // does the same to y, and with both zero the skew and rotation no longer matter.
  const Case cases[] = {{Frame(100, 200, 0, 50, 50, 0, 50, 0), 130, 210, 100, 210},
                        {Frame(100, 200, 0, 50, 50, 50, 0, 0), 130, 210, 130, 200},
                        {Frame(100, 200, 25, 50, 50, 0, 0, 900), 130, 210, 100, 200}};
  for (const Case &c : cases)
    EXPECT_EQ(Unmap(c.f, c.x, c.y), std::make_pair(c.backX, c.backY)) << c.f.width << "x" << c.f.height;
  // Composing through an outer frame of no width: the member has no width,
  // and its shear (a division by that width before) is none.
  struct Compose {
    ObjFrame outer, inner;
  };
  const Compose composes[] = {{Frame(0, 0, 0, 100, 100, 0, 100, 0), Frame(10, 10, 0, 40, 40, 40, 40, 0)},
                              {Frame(0, 0, 0, 100, 100, 0, 0, 450), Frame(10, 10, 30, 40, 40, 40, 40, 0)},
                              {Frame(0, 0, 0, 100, 100, 0, 100, 0), Frame(10, 10, 0, 40, 40, 40, 40, 450)},
                              {Frame(0, 0, 0, 100, 100, 100, 100, 0, 3, 3), Frame(10, 10, 0, 0, 0, 0, 0, 0)},
                              // a member of no width under a sheared frame: its left side leans
                              {Frame(0, 0, 50, 100, 100, 100, 100, 0), Frame(10, 10, 0, 40, 40, 0, 40, 0)}};
  for (const Compose &c : composes) {
    ObjFrame out;
    ComposeFrames(&out, &c.outer, &c.inner);
    // A skew without width would have nothing to act on, so it has to be 0 and not the result of a
    // division by zero.
    if (out.width == 0) EXPECT_EQ(out.skew, 0) << c.outer.skew;
    EXPECT_LE(std::abs(out.rotation), 3600);
    // The composed frame still maps the member's centre where the two frames do.
    int32_t cx = c.inner.centerX, cy = c.inner.centerY;
    // The member's centre is the one point its own shear and scale leave in place, so it can be
    // compared even when a size is 0.
    auto twice = Map(c.outer, Map(c.inner, cx, cy).first, Map(c.inner, cx, cy).second);
    auto once = Map(out, cx, cy);
    EXPECT_NEAR(once.first, twice.first, 1);
    EXPECT_NEAR(once.second, twice.second, 1);
  }
}

// The undo snapshot of a set and its exchange: objects, path and (draw set)
// user layers go back in one step and come again with a second; a snapshot
// failing at any allocation keeps the one before whole.
TEST_F(ObjModel, AnUndoSnapshotExchangesObjectsPathAndLayersAndAFailedOneKeepsTheLast) {
  // Replaces the hooks from SetUp with a set that includes FreeLayerList, because in this test the
  // layer record holds a saved layer list that has to be freed too. It stays in force until
  // TearDown.
  static const ObjModelHooks hooks = {TestReport, TestAllocate, FreeLayerList};
  SetObjModelHooks(&hooks);
  ObjSelectionState state = {};
  ObjLayerRecord *layer = ObjNewLayer(0, &state);
  ASSERT_TRUE(layer);
  LayerList *layers = NewLayerList();
  ASSERT_TRUE(layers);
  ObjectNode *first = NewPath(Points(1, 3));
  first->selected = 1;
  ObjListAppend(&layer->active.objects, first);
  strcpy(layer->path, "C:\\one.zao");
  const PixelRect rect = {1, 2, 3, 4};
  ASSERT_EQ(ObjSnapshotSet(layer, &rect, layers), 1);
  EXPECT_EQ(layer->active.undoAvailable, 1);
  // The rectangle is kept with the snapshot; its right side of 3 later serves to recognise this
  // snapshot.
  EXPECT_EQ(layer->active.undoRect.right, 3);
  ASSERT_TRUE(layer->active.undo.head);
  // The snapshot holds copies, unselected, so later changes to the live objects do not reach it.
  EXPECT_NE(layer->active.undo.head, first);
  EXPECT_EQ(layer->active.undo.head->selected, 0);

  // The change: a second object, a new layer on top, another file name.
  ObjListAppend(&layer->active.objects, NewPath(Points(2, 4)));
  ASSERT_EQ(AddLayer(layers, nullptr, LAYER_DEFAULTFLAGS), 0);
  strcpy(layer->path, "C:\\two.zao");
  // Sums up object count, path and layer count in one string. It captures by reference, so it
  // follows the layers pointer when an exchange replaces the list.
  const auto state_of = [&] {
    int n = 0;
    for (ObjectNode *o = layer->active.objects.head; o; o = o->next) n++;
    return std::to_string(n) + " " + layer->path + " " + std::to_string(layers->count);
  };
  EXPECT_EQ(state_of(), "2 C:\\two.zao 2");
  // The live state and the snapshot change places, so the first call undoes and the next one
  // redoes. The pointer to the list is passed because the list itself is swapped.
  ObjExchangeSnapshot(layer, &layers);
  EXPECT_EQ(state_of(), "1 C:\\one.zao 1");
  ObjExchangeSnapshot(layer, &layers);
  EXPECT_EQ(state_of(), "2 C:\\two.zao 2");

  // Failing at each allocation: the last snapshot (one object, one layer) stays.
  ObjExchangeSnapshot(layer, &layers);
  // After the third exchange the live side has one object and one layer, and the snapshot two of
  // each. The loop refuses one allocation after another until a snapshot succeeds.
  for (int fail = 0;; fail++) {
    // Added before the next failure is armed; the previous one has already been used up, so this
    // allocation goes through.
    ObjListAppend(&layer->active.objects, NewPath(Points(5, 2)));
    FailAt(fail);
    const PixelRect other = {9, 9, 9, 9};
    const int done = ObjSnapshotSet(layer, &other, layers);
    if (done) break;
    // The new snapshot would bring the rectangle 9 and a list of one layer, so 3 here and 2 below
    // show that the old one is still there.
    EXPECT_EQ(layer->active.undoRect.right, 3) << fail;
    EXPECT_EQ(layer->savedLayers->count, 2) << fail;
    int n = 0;
    for (ObjectNode *o = layer->active.undo.head; o; o = o->next) n++;
    EXPECT_EQ(n, 2) << fail;
    // Takes the added object out again, so each round starts from one live object. After the
    // successful round it stays in the list and is freed with the layer.
    ObjectNode *extra = layer->active.objects.tail;
    ObjListUnlink(&layer->active.objects, extra);
    ObjFree(extra);
    ASSERT_LT(fail, 100);
  }
  FailAt(-1);
  // The live list belongs to the test, while the saved one goes with the layer record.
  FreeLayerList(layers);
  ObjFreeLayer(layer, &state);
}

// A deleted layer takes its objects with it; a merged one gives them, and
// their children, to another layer.
TEST_F(ObjModel, LayerDeletionFreesOrMovesTheLayersObjects) {
  ObjList list = {};
  ObjectNode *group = NewCompound(OBJ_GROUP, {NewPath(Points(1, 3))});
  ObjSetLayerId(group, 3);
  ObjectNode *a = NewPath(Points(2, 3)), *b = NewPath(Points(3, 3));
  ObjSetLayerId(a, 2), ObjSetLayerId(b, 3);
  ObjListAppend(&list, a), ObjListAppend(&list, group), ObjListAppend(&list, b);
  // Counts top-level objects: the group and b. The group's child changes layer along with it but
  // is not counted.
  EXPECT_EQ(ObjMoveLayerObjects(&list, 3, 5), 2);
  EXPECT_EQ(group->layerId, 5);
  EXPECT_EQ(Children(group)[0]->layerId, 5);
  // Removes both objects moved above, the middle and the tail of the list, so head and tail must
  // end up on a.
  EXPECT_EQ(ObjDeleteLayerObjects(&list, 5), 2);
  EXPECT_EQ(list.head, a);
  EXPECT_EQ(list.tail, a);
  // A layer without objects is no error: nothing is freed and the count is 0.
  EXPECT_EQ(ObjDeleteLayerObjects(&list, 7), 0);
  ObjListFree(&list);
}
