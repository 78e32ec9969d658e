// The text tool's portable half: native glyph outlines (hand-built buffers
// in the layout GetGlyphOutline gives) into path nodes, with the buffer
// checks; glyph units into object units; and the editor's keys on a small
// hand-made font (advances, tracking, Ctrl moves, lines, alignment).
#include "objects/text/glyphpath.h"
#include "objects/text/layout.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A native outline written record by record; coordinates in glyph units
// (64ths), stored as 16.16 the way the font gives them.
struct Outline {
  std::vector<uint8_t> bytes;
  size_t polygon = 0;
  void U32(uint32_t v) {
    for (int i = 0; i < 4; i++) bytes.push_back((uint8_t)(v >> (8 * i)));
  }
  void U16(uint16_t v) { bytes.push_back((uint8_t)v), bytes.push_back((uint8_t)(v >> 8)); }
  void Point(int32_t x, int32_t y) { U32((uint32_t)(x * 1024)), U32((uint32_t)(y * 1024)); }
  void Start(int32_t x, int32_t y) {
    polygon = bytes.size();
    U32(0), U32(24);
    Point(x, y);
  }
  void Curve(uint16_t type, std::vector<std::pair<int32_t, int32_t>> points) {
    U16(type), U16((uint16_t)points.size());
    for (auto &p : points) Point(p.first, p.second);
  }
  void End() {
    const uint32_t size = (uint32_t)(bytes.size() - polygon);
    memcpy(&bytes[polygon], &size, 4);
  }
};

std::string Nodes(const GlyphContour &c) {
  std::string s;
  for (int32_t i = 0; i < c.count; i++) {
    const PathPoint &p = c.points[i];
    s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + " in " + std::to_string(p.inX) + "," +
         std::to_string(p.inY) + " out " + std::to_string(p.outX) + "," + std::to_string(p.outY) + " f" +
         std::to_string(p.flags) + ")";
  }
  return s;
}

TEST(GlyphOutline, LinesAndQuadraticsBecomeCubicNodes) {
  // A triangle of lines, closed back to its start by a node of its own.
  Outline lines;
  lines.Start(0, 0);
  lines.Curve(1, {{300, 0}, {0, 300}});
  lines.End();
  GlyphRecord g = {};
  ASSERT_EQ(GlyphToPath(lines.bytes.data(), lines.bytes.size(), 'v', &g), 1);
  ASSERT_EQ(g.contourCount, 1);
  EXPECT_EQ(Nodes(g.contours[0]),
            "(300,0 in 300,0 out 300,0 f48)(0,300 in 0,300 out 0,300 f48)(0,0 in 0,0 out 0,0 f48)");
  EXPECT_EQ(g.bounds.left, 0);
  EXPECT_EQ(g.bounds.right, 300);
  EXPECT_EQ(g.advance, 300);

  // One control between two on-curve points: one cubic, controls two thirds
  // of the way toward it (truncated toward zero); two controls meet at their
  // midpoint, which becomes a node.
  Outline curves;
  curves.Start(0, 0);
  curves.Curve(2, {{100, 200}, {301, 0}});
  curves.Curve(2, {{400, 100}, {500, -101}, {600, 0}});
  curves.End();
  ASSERT_EQ(GlyphToPath(curves.bytes.data(), curves.bytes.size(), 'o', &g), 1);
  ASSERT_EQ(g.contourCount, 1);
  EXPECT_EQ(Nodes(g.contours[0]),
            "(0,0 in 0,0 out 66,133 f16)"        // the start, its outgoing control (0 + 2*100)/3, (0 + 2*200)/3
            "(301,0 in 167,133 out 367,66 f0)"   // (301 + 200)/3 = 167; out toward (400, 100)
            "(450,-1 in 416,66 out 483,-67 f0)"  // the midpoint (-0.5, truncated, then shifted down)
            "(600,0 in 533,-67 out 600,0 f32)"   // the record's end
            "(0,0 in 0,0 out 0,0 f48)");         // back to the start
  EXPECT_EQ(g.bounds.bottom, 0);                 // controls do not count, only the nodes
  GlyphFree(&g);
}

TEST(GlyphOutline, LongContoursAndManyContours) {
  // A contour far beyond 1024 points keeps every point (its last is not
  // written over).
  Outline lines;
  lines.Start(0, 0);
  std::vector<std::pair<int32_t, int32_t>> points;
  for (int i = 1; i <= 2000; i++) points.push_back({i, i % 7});
  lines.Curve(1, points);
  lines.End();
  GlyphRecord g = {};
  ASSERT_EQ(GlyphToPath(lines.bytes.data(), lines.bytes.size(), 'x', &g), 1);
  ASSERT_EQ(g.contours[0].count, 2001);
  EXPECT_EQ(g.contours[0].points[1999].x, 2000);
  // 255 contours are a glyph; 256 fail.
  for (int n : {255, 256}) {
    Outline many;
    for (int i = 0; i < n; i++) {
      many.Start(i, 0);
      many.Curve(1, {{i, 5}});
      many.End();
    }
    EXPECT_EQ(GlyphToPath(many.bytes.data(), many.bytes.size(), 'x', &g), n == 255 ? 1 : 0) << n;
    EXPECT_EQ(g.contourCount, n == 255 ? 255 : 0);
  }
  GlyphFree(&g);
}

TEST(GlyphOutline, BrokenBuffersAreRefused) {
  Outline good;
  good.Start(0, 0);
  good.Curve(2, {{100, 200}, {300, 0}});
  good.End();
  GlyphRecord g = {};
  // Every cut of the buffer is refused or read within it, never past it.
  for (size_t cut = 1; cut < good.bytes.size(); cut++) {
    std::vector<uint8_t> part(good.bytes.begin(), good.bytes.begin() + cut);
    GlyphToPath(part.data(), part.size(), 'o', &g);
  }
  // A polygon size beyond the buffer, or below a header, is refused.
  for (uint32_t size : {0u, 15u, 0xFFFFFFFFu, (uint32_t)good.bytes.size() + 1}) {
    std::vector<uint8_t> bad = good.bytes;
    memcpy(bad.data(), &size, 4);
    EXPECT_EQ(GlyphToPath(bad.data(), bad.size(), 'o', &g), 0) << size;
    EXPECT_EQ(g.contourCount, 0);
  }
  // A point count beyond the polygon.
  std::vector<uint8_t> bad = good.bytes;
  bad[18] = 200;
  EXPECT_EQ(GlyphToPath(bad.data(), bad.size(), 'o', &g), 0);
  // No outline: an empty record, which is success.
  EXPECT_EQ(GlyphToPath(nullptr, 0, ' ', &g), 1);
  EXPECT_EQ(g.contourCount, 0);
  GlyphFree(&g);
}

TEST(GlyphOutline, AFontWithoutOutlinesIsRefused) {
  // No glyph with an outline leaves the height 0, which nothing can be
  // scaled by: the font is refused rather than dividing by it.
  TextFont font = {};
  font.first = 32, font.count = 96;
  EXPECT_EQ(TextFontFinish(&font), 0);
  EXPECT_EQ(font.ready, 0);
  TextFontFree(&font);
}

TEST(GlyphOutline, ObjectUnits) {
  // 300 dpi, 24 points: 100 pixels; 64 units a pixel; a font 7680 units
  // high (120 device units) spans the type's size.
  EXPECT_EQ(GlyphPixelSize(300, 24), 100);
  EXPECT_EQ(GlyphPixelSize(72, 10), 10);
  const GlyphScale s = {100, 64, 50, 7680};
  int32_t x = 7680, y = -7680;
  GlyphToObjectUnits(s, &x, &y);
  EXPECT_EQ(x, 3200);  // half width
  EXPECT_EQ(y, -6400);
  // Products beyond 32 bits are taken in 64; results beyond, clamped.
  const GlyphScale big = {4162, 32768, 999, 7680};
  x = 7680, y = -7680;
  GlyphToObjectUnits(big, &x, &y);
  EXPECT_EQ(x, 1362440355);  // 4162 x 32768 x 999 / 100
  EXPECT_EQ(y, -136380416);
  x = y = 100000;
  GlyphToObjectUnits(big, &x, &y);
  EXPECT_EQ(x, INT32_MAX);
  // No height: nothing to scale by.
  const GlyphScale none = {100, 64, 100, 0};
  x = 5, y = 5;
  GlyphToObjectUnits(none, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

// ---- The editor, on a font of square glyphs: 'a' 0..100 wide, 'M' 0..200,
// 'b' of two contours (joined), no space outline; height 0..300. Scale 1:1.
struct Font {
  TextFont font = {};
  Font() {
    font.first = 32, font.count = 96;
    auto square = [&](int code, int width, int contours) {
      Outline o;
      for (int i = 0; i < contours; i++) {
        o.Start(0, 0);
        o.Curve(1, {{width, 0}, {width, 300}, {0, 300}});
        o.End();
      }
      GlyphToPath(o.bytes.data(), o.bytes.size(), code, &font.slots[code - 32]);
    };
    square('a', 100, 1);
    square('M', 200, 1);
    square('b', 100, 2);
    EXPECT_EQ(TextFontFinish(&font), 1);
  }
  ~Font() { TextFontFree(&font); }
};

struct Editor {
  Font f;
  TextEditor e = {};
  explicit Editor(int32_t alignment = TEXT_ALIGNLEFT, int32_t tracking = 0, int32_t spacing = 0) {
    TextSettings s = {};
    s.alignment = alignment, s.tracking = tracking, s.spacing = spacing, s.width = 100;
    // pixelSize x layerScale = height: one glyph unit per object unit.
    TextEditorStart(&e, 1000, 5000, s, GlyphScale{300, 1, 100, 300});
  }
  ~Editor() { TextEditorFree(&e); }
  void Type(const char *text) {
    for (const char *c = text; *c; c++) {
      if (*c == '\n')
        TextNewLine(&e, &f.font);
      else if (*c == '\b')
        TextDeleteBack(&e, &f.font);
      else
        ASSERT_EQ(TextInsertGlyph(&e, &f.font, (uint8_t)*c), 1);
    }
  }
  // Each line's glyph starts "x" and y.
  std::string Layout() const {
    std::string s;
    for (int32_t i = 0; i <= e.lastLine; i++) {
      s += std::to_string(e.lines[i].y) + ":";
      for (const ObjectNode *g = e.lines[i].glyphs.head; g; g = g->next)
        s += " " + std::string(1, (char)g->flags) + std::to_string(g->frame->offsetX);
      s += ";";
    }
    return s;
  }
};

TEST(TextEditor, TypingPlacesGlyphsByAdvanceAndTracking) {
  Editor plain;
  plain.Type("a a");
  // A space advances as an 'a' does and is no visible glyph.
  EXPECT_EQ(plain.Layout(), "5000: a1000  1100 a1200;");
  PixelRect b;
  ASSERT_TRUE(TextVisibleBounds(&plain.e, &b));
  EXPECT_EQ(b.left, 1000);
  EXPECT_EQ(b.right, 1300);
  // Two contours make one joined compound with a member each.
  plain.Type("b");
  const ObjectNode *joined = plain.e.lines[0].glyphs.tail;
  EXPECT_EQ(joined->type, OBJ_JOINED);
  EXPECT_EQ(joined->flags, 'b');

  // Tracking 100: half an 'M' (200 / 2) between glyphs.
  Editor tracked(TEXT_ALIGNLEFT, 100);
  tracked.Type("aa");
  EXPECT_EQ(tracked.Layout(), "5000: a1000 a1200;");
  // Ctrl+Right moves the glyphs after the caret by 2 percent of 'M': 4.
  TextMoveKey(&tracked.e, &tracked.f.font, 36, 0);  // Home
  TextMoveKey(&tracked.e, &tracked.f.font, 39, 0);  // Right
  TextMoveKey(&tracked.e, &tracked.f.font, 39, 1);  // Ctrl+Right
  EXPECT_EQ(tracked.Layout(), "5000: a1000 a1204;");
  TextMoveKey(&tracked.e, &tracked.f.font, 37, 1);  // Ctrl+Left
  EXPECT_EQ(tracked.Layout(), "5000: a1000 a1200;");
  // Inserting in the middle moves the rest by the new glyph's advance.
  tracked.Type("M");
  EXPECT_EQ(tracked.Layout(), "5000: a1000 M1200 a1500;");
  // Delete forward: the next glyph starts where the deleted one did.
  TextDeleteForward(&tracked.e, &tracked.f.font);
  EXPECT_EQ(tracked.Layout(), "5000: a1000 M1200;");
}

TEST(TextEditor, LinesJoinSplitAndStopAtTheLast) {
  // Spacing 50: a line step of 300 + 150, downwards.
  Editor ed(TEXT_ALIGNLEFT, 0, 50);
  ed.Type("aa\nM");
  EXPECT_EQ(ed.Layout(), "5000: a1000 a1100;4550: M1000;");
  // Enter in the middle of the first line moves the rest to a new line and
  // the lines after it down.
  ed.e.caretLine = 0, ed.e.caretIndex = 1;
  ed.Type("\n");
  EXPECT_EQ(ed.Layout(), "5000: a1000;4550: a1000;4100: M1000;");
  // Backspace at a line's start joins it to the end of the line above.
  ed.Type("\b");
  EXPECT_EQ(ed.Layout(), "5000: a1000 a1100;4550: M1000;");
  EXPECT_EQ(ed.e.caretLine, 0);
  EXPECT_EQ(ed.e.caretIndex, 1);
  // Up and Down keep the caret within the line.
  TextMoveKey(&ed.e, &ed.f.font, 35, 0);  // End: 2
  TextMoveKey(&ed.e, &ed.f.font, 40, 0);  // Down: line 1 has one glyph
  EXPECT_EQ(ed.e.caretLine, 1);
  EXPECT_EQ(ed.e.caretIndex, 1);
  // The 255th line cannot be started.
  for (int i = 0; i < 300; i++) TextNewLine(&ed.e, &ed.f.font);
  EXPECT_EQ(ed.e.lastLine, TEXT_LASTNEWLINE);
}

TEST(TextEditor, CentreAndRightAlignment) {
  Editor centre(TEXT_ALIGNCENTER);
  centre.Type("aM");
  // Ink from 0 to 300 about the origin 1000.
  EXPECT_EQ(centre.Layout(), "5000: a850 M950;");
  Editor right(TEXT_ALIGNRIGHT);
  right.Type("aM");
  EXPECT_EQ(right.Layout(), "5000: a700 M800;");
  right.Type("\b");
  EXPECT_EQ(right.Layout(), "5000: a900;");
}

TEST(TextEditor, AnEditedTextKeepsItsScaleAndPlace) {
  // A text shown 2.5 times as high as its base, edited to half again its
  // base height: 2500 x 1500 / 1000 = 3750 (a quotient first would give
  // 3000 or 2500). Its width, shown at its base, becomes the new width; the new
  // centre stays where the old frame put it.
  const ObjFrame shown = {500, 500, 0, 1000, 1000, 1000, 2500, 0, 100, 200};
  ObjFrame f;
  TextFrameAfterEdit(shown, PixelRect{0, 0, 1200, 1500}, &f);
  EXPECT_EQ(f.height, 3750);
  EXPECT_EQ(f.baseHeight, 1500);
  EXPECT_EQ(f.width, 1200);
  EXPECT_EQ(f.baseWidth, 1200);
  EXPECT_EQ(f.centerX, 600);
  EXPECT_EQ(f.centerY, 750);
  // (600, 750) through the old frame: x 100 + 100 + 500, y 250 x 2.5 + 200 + 500.
  EXPECT_EQ(f.centerX + f.offsetX, 700);
  EXPECT_EQ(f.centerY + f.offsetY, 1325);
  // Unchanged bounds keep the frame.
  const ObjFrame same = {600, 750, 0, 1200, 1500, 1200, 3750, 0, 100, 575};
  TextFrameAfterEdit(same, PixelRect{0, 0, 1200, 1500}, &f);
  EXPECT_EQ(memcmp(&f, &same, sizeof f), 0);
}

TEST(TextEditor, BlanksOnlyAreNothingAndBodiesRoundTrip) {
  Editor ed;
  ed.Type("  ");
  PixelRect b;
  EXPECT_FALSE(TextVisibleBounds(&ed.e, &b));
  ed.Type("a\na");
  TextStateBlock block;
  TextDefaultBlock(&block);
  block.settings.size = 48, block.settings.tracking = -20, block.settings.style = TEXT_ITALIC;
  ObjTextBody *body = TextTakeBody(&ed.e, block);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->lineCount, 2);
  EXPECT_EQ(body->lines[0].glyphCount, 3);
  TextStateBlock back;
  TextBlockFromStored(body->settings, &back);
  EXPECT_EQ(memcmp(&back.settings, &block.settings, sizeof block.settings), 0);
  EXPECT_STREQ(back.font.faceName, "Times New Roman");
  Editor loaded;
  ASSERT_EQ(TextLoadBody(&loaded.e, body), 1);
  EXPECT_EQ(loaded.Layout(), "5000:  1000  1100 a1200;4700: a1000;");
  ObjectNode *holder = ObjNew();
  holder->type = OBJ_TEXT;
  holder->body = body;
  ObjFree(holder);
  // Stored values out of range come back in range.
  ObjTextSettings stored = {};
  stored.first = 5000, stored.values1[1] = 7, stored.values1[2] = -900;
  TextBlockFromStored(stored, &back);
  EXPECT_EQ(back.settings.size, 999);
  EXPECT_EQ(back.settings.alignment, TEXT_ALIGNLEFT);
  EXPECT_EQ(back.settings.tracking, -250);
}

}  // namespace
