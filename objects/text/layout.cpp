// The text editor's glyphs and lines. Positions are object units in the
// text's own space (its frame places them): a glyph's body is its outline
// about its own origin and its frame's offsets put that origin on the pen
// position, so moving a glyph moves only its offsets.
#include "objects/text/layout.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Lays out and edits the text editor's lines of glyph objects, and converts its settings to and
// from their stored form. A font goes through TextFontFinish before layout, since line steps and
// the caret read its bounds. TextEditorStart or TextLoadBody fills the editor; an edit then links
// or unlinks nodes, shifts the glyphs behind them and ends with Align. The lines own their nodes:
// TextTakeBody moves them into a text body, while TextLoadBody works on duplicates. y runs
// upwards, so a line step down is negative.
const char kDefaultFace[] = "Times New Roman";
const char kBlank = ' ';

int32_t ScaleX(const GlyphScale &s, int32_t x) {
  int32_t y = 0;
  GlyphToObjectUnits(s, &x, &y);
  return x;
}
int32_t ScaleY(const GlyphScale &s, int32_t y) {
  int32_t x = 0;
  GlyphToObjectUnits(s, &x, &y);
  return y;
}

// The advance of 'M' in object units: the unit of tracking.
int32_t EmAdvance(const TextEditor *e, const TextFont *font) {
  const GlyphRecord *m = TextFontGlyph(font, 'M');
  return m ? ScaleX(e->scale, m->advance) : 0;
}

int32_t Tracking(const TextEditor *e, const TextFont *font) {
  // tracking counts 1/200 of the 'M' advance: an advance of 400 and tracking 50 add 100 after a
  // glyph. A font without 'M' gets no tracking.
  return (int32_t)((int64_t)EmAdvance(e, font) * e->tracking / 200);
}

// The line step: the font's scaled height and the spacing, downwards.
int32_t LineStep(const TextEditor *e, const TextFont *font) {
  // A height of 1000 with spacing 20 steps by -1200. Spacing of -100 gives no step at all, and
  // less than that puts the next line higher.
  const int32_t h = ScaleY(e->scale, font->bounds.bottom - font->bounds.top);
  return -(h + (int32_t)((int64_t)h * e->spacing / 100));
}

ObjectNode *GlyphAt(const ObjTextLine &line, int32_t index) {
  ObjectNode *node = line.glyphs.head;
  for (int32_t i = 0; node && i < index; i++) node = node->next;
  return node;
}

void Shift(ObjectNode *from, int32_t dx, int32_t dy) {
  for (ObjectNode *node = from; node; node = node->next) {
    node->frame->offsetX += dx;
    node->frame->offsetY += dy;
  }
}

// The next glyph's origin goes at this one's right outline edge plus tracking: an offset of 500, a
// right edge of 300 and tracking of 20 give 820.
int32_t PenAfter(const TextEditor *e, const TextFont *font, const ObjectNode *glyph) {
  return glyph->frame->offsetX + glyph->secondRect.right + Tracking(e, font);
}

// Centre and right alignment: the line moves as a whole about the origin.
void Align(TextEditor *e, int32_t line) {
  // The outline edges of the first and last glyph count, not their origins. Centred on 1000, a
  // line from 1000 to 1600 has its middle at 1300 and moves by -300, to 700..1300. Left-aligned
  // lines stay where the edits put them.
  const ObjTextLine &l = e->lines[line];
  if (e->alignment == TEXT_ALIGNLEFT || !l.glyphs.head) return;
  const int32_t left = l.glyphs.head->frame->offsetX + l.glyphs.head->secondRect.left;
  const int32_t right = l.glyphs.tail->frame->offsetX + l.glyphs.tail->secondRect.right;
  const int32_t dx =
      e->alignment == TEXT_ALIGNCENTER ? e->originX - (int32_t)(((int64_t)left + right) / 2) : e->originX - right;
  Shift(l.glyphs.head, dx, 0);
}

// The glyphs from index on leave the line as a list of their own.
ObjList Split(ObjTextLine &line, int32_t index) {
  ObjList rest = {};
  ObjectNode *node = GlyphAt(line, index);
  while (node) {
    ObjectNode *next = node->next;
    ObjListUnlink(&line.glyphs, node);
    ObjListAppend(&rest, node);
    line.glyphCount--;
    node = next;
  }
  return rest;
}

// y and the glyph offsets must move together, since the caret takes its height from y alone.
void MoveLine(ObjTextLine &line, int32_t dy) {
  line.y += dy;
  Shift(line.glyphs.head, 0, dy);
}

// Scales one contour into a closed path object. The box takes in the control points too, so it can
// be larger than the glyph's own bounds, which cover nodes only. Null when memory runs out.
ObjectNode *GlyphContourToObject(const GlyphScale &s, const GlyphContour &c) {
  ObjectNode *node = ObjNew();
  PathBody *body = node ? (PathBody *)ObjAllocate(sizeof(PathBody), "objtext.c", 310) : nullptr;
  PathPoint *points = body ? (PathPoint *)ObjAllocate((size_t)c.count * sizeof(PathPoint), "objtext.c", 312) : nullptr;
  if (!points) {
    free(body);
    ObjFree(node);
    return nullptr;
  }
  PixelRect bounds = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int32_t i = 0; i < c.count; i++) {
    PathPoint p = c.points[i];
    GlyphToObjectUnits(s, &p.x, &p.y);
    GlyphToObjectUnits(s, &p.inX, &p.inY);
    GlyphToObjectUnits(s, &p.outX, &p.outY);
    points[i] = p;
    for (const ObjPoint q : {ObjPoint{p.x, p.y}, ObjPoint{p.inX, p.inY}, ObjPoint{p.outX, p.outY}}) {
      bounds.left = std::min(bounds.left, q.x), bounds.right = std::max(bounds.right, q.x);
      bounds.top = std::min(bounds.top, q.y), bounds.bottom = std::max(bounds.bottom, q.y);
    }
  }
  body->points = points, body->count = c.count;
  node->body = body;
  node->type = OBJ_CLOSEDPATH;
  if (c.count == 0) bounds = {};
  node->bodyBounds = bounds;
  FrameFromRect(node->frame, &bounds);
  return node;
}

void Union(PixelRect *into, const PixelRect &r, bool *any) {
  if (!*any) {
    *into = r;
    *any = true;
    return;
  }
  into->left = std::min(into->left, r.left), into->top = std::min(into->top, r.top);
  into->right = std::max(into->right, r.right), into->bottom = std::max(into->bottom, r.bottom);
}

PixelRect Placed(const ObjectNode *glyph) {
  const PixelRect &b = glyph->secondRect;
  const int32_t x = glyph->frame->offsetX, y = glyph->frame->offsetY;
  return {b.left + x, b.top + y, b.right + x, b.bottom + y};
}

bool FaceNamed(const char *face) { return face[0] && !(strlen(face) == 6 && strncmp(face, "(none)", 6) == 0); }

}  // namespace

void TextFontFree(TextFont *font) {
  for (GlyphRecord &g : font->slots) GlyphFree(&g);
  font->first = font->count = 0;
  font->bounds = {};
  font->ready = 0;
}

const GlyphRecord *TextFontGlyph(const TextFont *font, int32_t code) {
  const int32_t slot = code - font->first;
  if (code < 0 || code > 255 || slot < 0 || slot >= font->count || slot > 255) return nullptr;
  return &font->slots[slot];
}

int TextFontFinish(TextFont *font) {
  bool any = false;
  PixelRect bounds = {};
  for (int32_t i = 0; i < font->count && i < 256; i++)
    if (font->slots[i].contourCount > 0) Union(&bounds, font->slots[i].bounds, &any);
  if (!any || bounds.bottom <= bounds.top) return 0;
  font->bounds = bounds;
  const GlyphRecord *a = TextFontGlyph(font, 'a');
  const int32_t blank = kBlank - font->first;
  if (a && blank >= 0 && blank < font->count) {
    // The space borrows the outline of 'a' so that it takes up room like a letter. The copy brings
    // the code of 'a' along, so the code is set back; TextGlyphVisible needs it to tell the space
    // from a real 'a'.
    GlyphRecord *space = &font->slots[blank];
    if (!GlyphCopy(space, a)) return 0;
    space->code = kBlank;
  }
  font->ready = 1;
  return 1;
}

void TextEditorFree(TextEditor *e) {
  for (ObjTextLine &line : e->lines) {
    ObjListFree(&line.glyphs);
    line.glyphCount = 0;
  }
}

// The editor must be zeroed or in use already, because its glyph lists are freed before the new
// text begins.
void TextEditorStart(TextEditor *e, int32_t x, int32_t y, const TextSettings &settings, const GlyphScale &scale) {
  TextEditorFree(e);
  const PixelRect square = {0, 0, 100, 100};
  FrameFromRect(&e->frame, &square);
  e->originX = x, e->originY = y;
  for (ObjTextLine &line : e->lines) line = ObjTextLine{0, y, 0, {}};
  e->lastLine = e->caretLine = e->caretIndex = 0;
  e->scale = scale;
  e->alignment = settings.alignment, e->tracking = settings.tracking, e->spacing = settings.spacing;
}

// The pen position in front of glyph index. Index 0 gives originX under every alignment; a centred
// or right-aligned line is brought back into place by the Align that follows an edit.
void TextCaretPosition(const TextEditor *e, const TextFont *font, int32_t line, int32_t index, int32_t *x, int32_t *y) {
  const ObjTextLine &l = e->lines[line];
  *y = l.y;
  const ObjectNode *before = index > 0 ? GlyphAt(l, index - 1) : nullptr;
  *x = before ? PenAfter(e, font, before) : e->originX;
}

// y runs up, so the bounds' top, the smallest y, gives the lower end of the caret.
void TextCaretSpan(const TextEditor *e, const TextFont *font, int32_t *bottom, int32_t *top) {
  const int32_t y = e->lines[e->caretLine].y;
  *bottom = y + ScaleY(e->scale, font->bounds.top);
  *top = y + ScaleY(e->scale, font->bounds.bottom);
}

// A glyph of one contour becomes that closed path itself; otherwise its contours are members of a
// joined object. No contours gives a joined object without members, which still takes its place in
// the line but counts as invisible.
ObjectNode *TextGlyphObject(const TextEditor *e, const GlyphRecord *glyph) {
  ObjectNode *node = nullptr;
  if (glyph->contourCount == 1) {
    node = GlyphContourToObject(e->scale, glyph->contours[0]);
    if (!node) return nullptr;
  } else {
    node = ObjNew();
    ObjList *members = node ? (ObjList *)ObjAllocate(sizeof(ObjList), "objtext.c", 402) : nullptr;
    if (!members) {
      ObjFree(node);
      return nullptr;
    }
    node->type = OBJ_JOINED;
    node->body = members;
    PixelRect bounds = {};
    bool any = false;
    for (int32_t i = 0; i < glyph->contourCount; i++) {
      ObjectNode *member = GlyphContourToObject(e->scale, glyph->contours[i]);
      if (!member) {
        ObjFree(node);
        return nullptr;
      }
      ObjListAppend(members, member);
      Union(&bounds, member->bodyBounds, &any);
    }
    node->bodyBounds = bounds;
    FrameFromRect(node->frame, &bounds);
  }
  node->flags = (uint8_t)glyph->code;
  // secondRect is the box used for spacing and alignment, scaled from the glyph's bounds;
  // bodyBounds also covers control points.
  PixelRect b = glyph->bounds;
  GlyphToObjectUnits(e->scale, &b.left, &b.top);
  GlyphToObjectUnits(e->scale, &b.right, &b.bottom);
  node->secondRect = b;
  node->dirty = 1;
  return node;
}

// A character the font lacks is skipped with 1; 0 means memory ran out, with the line unchanged.
int TextInsertGlyph(TextEditor *e, const TextFont *font, int32_t code) {
  const GlyphRecord *glyph = TextFontGlyph(font, code);
  if (!glyph) return 1;
  ObjectNode *node = TextGlyphObject(e, glyph);
  if (!node) return 0;
  ObjTextLine &line = e->lines[e->caretLine];
  int32_t x, y;
  TextCaretPosition(e, font, e->caretLine, e->caretIndex, &x, &y);
  node->frame->offsetX = x, node->frame->offsetY = y;
  ObjectNode *before = e->caretIndex > 0 ? GlyphAt(line, e->caretIndex - 1) : nullptr;
  ObjectNode *after = before ? before->next : line.glyphs.head;
  if (before) {
    ObjListInsertAfter(&line.glyphs, before, node);
  } else {
    // At the start of the line: linked in front of the first glyph.
    node->next = line.glyphs.head;
    if (line.glyphs.head) line.glyphs.head->prev = node;
    line.glyphs.head = node;
    if (!line.glyphs.tail) line.glyphs.tail = node;
  }
  // The rest of the line moves as one block, so gaps and kerns within it survive. With the new
  // glyph at 500 and its pen end at 800, a follower at 500 moves by 300.
  if (after) Shift(after, PenAfter(e, font, node) - after->frame->offsetX, 0);
  e->caretIndex++;
  line.glyphCount++;
  Align(e, e->caretLine);
  return 1;
}

int TextNewLine(TextEditor *e, const TextFont *font) {
  if (e->lastLine >= TEXT_LASTNEWLINE) return 1;
  const int32_t step = LineStep(e, font);
  const int32_t at = e->caretLine;
  for (int32_t i = e->lastLine; i > at; i--) {
    e->lines[i + 1] = e->lines[i];
    MoveLine(e->lines[i + 1], step);
  }
  ObjTextLine &line = e->lines[at];
  ObjTextLine &next = e->lines[at + 1];
  next = ObjTextLine{0, line.y + step, 0, {}};
  // Counted before Split, which lowers glyphCount as it takes nodes away.
  const int32_t moved = line.glyphCount - e->caretIndex;
  next.glyphs = Split(line, e->caretIndex);
  next.glyphCount = moved > 0 ? moved : 0;
  if (next.glyphs.head) Shift(next.glyphs.head, e->originX - next.glyphs.head->frame->offsetX, step);
  e->lastLine++;
  e->caretLine = at + 1, e->caretIndex = 0;
  Align(e, at);
  Align(e, at + 1);
  return 1;
}

void TextDeleteBack(TextEditor *e, const TextFont *font) {
  ObjTextLine &line = e->lines[e->caretLine];
  if (e->caretIndex > 0) {
    ObjectNode *gone = GlyphAt(line, e->caretIndex - 1);
    if (!gone) return;
    ObjectNode *next = gone->next;
    ObjListUnlink(&line.glyphs, gone);
    ObjFree(gone);
    line.glyphCount--;
    e->caretIndex--;
    if (next) {
      int32_t x, y;
      // The follower is placed afresh from the glyph now before the caret, so a kern that stood
      // there is lost.
      TextCaretPosition(e, font, e->caretLine, e->caretIndex, &x, &y);
      Shift(next, x - next->frame->offsetX, 0);
    }
    Align(e, e->caretLine);
    return;
  }
  if (e->caretLine == 0) return;
  // At the start of a line: the line joins the end of the one above.
  const int32_t at = e->caretLine;
  ObjTextLine &above = e->lines[at - 1];
  // The caret ends at the seam, which is the length of the line above before anything is added to
  // it.
  const int32_t index = above.glyphCount;
  int32_t x, y;
  TextCaretPosition(e, font, at - 1, index, &x, &y);
  if (ObjectNode *first = line.glyphs.head) Shift(first, x - first->frame->offsetX, above.y - line.y);
  while (ObjectNode *node = line.glyphs.head) {
    ObjListUnlink(&line.glyphs, node);
    ObjListAppend(&above.glyphs, node);
  }
  above.glyphCount += line.glyphCount;
  const int32_t step = LineStep(e, font);
  // The lines below close up by one step. The joined line has been emptied, so overwriting it
  // loses no nodes.
  for (int32_t i = at; i < e->lastLine; i++) {
    e->lines[i] = e->lines[i + 1];
    MoveLine(e->lines[i], -step);
  }
  // This slot's list now lives one line up, or was emptied by the join; it is reset and not freed,
  // or nodes still in use would go with it.
  e->lines[e->lastLine] = ObjTextLine{0, e->originY, 0, {}};
  e->lastLine--;
  e->caretLine = at - 1, e->caretIndex = index;
  Align(e, at - 1);
}

// Deletes within the line only: at its end nothing happens and the next line is not pulled up. The
// follower takes over the removed glyph's offset, so a kern in front of it stays, unlike in
// TextDeleteBack.
void TextDeleteForward(TextEditor *e, const TextFont *) {
  ObjTextLine &line = e->lines[e->caretLine];
  ObjectNode *gone = GlyphAt(line, e->caretIndex);
  if (!gone) return;
  ObjectNode *next = gone->next;
  const int32_t start = gone->frame->offsetX;
  ObjListUnlink(&line.glyphs, gone);
  ObjFree(gone);
  line.glyphCount--;
  if (next) Shift(next, start - next->frame->offsetX, 0);
  Align(e, e->caretLine);
}

void TextMoveKey(TextEditor *e, const TextFont *font, int key, int ctrl) {
  ObjTextLine &line = e->lines[e->caretLine];
  // One kern step is 2 percent of the 'M' advance: 8 units for an advance of 400. With ctrl it
  // moves the glyphs behind the caret, and it is recorded only in their offsets.
  const int32_t kern = (int32_t)((int64_t)EmAdvance(e, font) * 2 / 100);
  switch (key) {
    case 35: e->caretIndex = line.glyphCount; break;
    case 36: e->caretIndex = 0; break;
    case 37:
    case 39:
      if (ctrl) {
        if (ObjectNode *after = GlyphAt(line, e->caretIndex)) {
          Shift(after, key == 37 ? -kern : kern, 0);
          Align(e, e->caretLine);
        }
      } else if (key == 37) {
        if (e->caretIndex > 0) e->caretIndex--;
      } else if (e->caretIndex < line.glyphCount) {
        e->caretIndex++;
      }
      break;
    case 38:
    case 40: {
      const int32_t to = e->caretLine + (key == 38 ? -1 : 1);
      if (to < 0 || to > e->lastLine) break;
      e->caretLine = to;
      // On a shorter line the caret stops at the end: index 9 on a line of 4 glyphs becomes 4.
      e->caretIndex = std::min(e->caretIndex, e->lines[to].glyphCount);
      break;
    }
  }
}

bool TextGlyphVisible(const ObjectNode *glyph) {
  if (glyph->flags == (uint8_t)kBlank) return false;
  return glyph->type != OBJ_JOINED || (glyph->body && ObjChildren(glyph)->head);
}

// bounds is written only when a visible glyph exists; false leaves it as it was.
bool TextVisibleBounds(const TextEditor *e, PixelRect *bounds) {
  bool any = false;
  for (int32_t i = 0; i <= e->lastLine; i++)
    for (const ObjectNode *g = e->lines[i].glyphs.head; g; g = g->next)
      if (TextGlyphVisible(g)) Union(bounds, Placed(g), &any);
  return any;
}

// Unlike in TextVisibleBounds, spaces count, so a trailing one can widen the box.
bool TextAllBounds(const TextEditor *e, PixelRect *bounds) {
  bool any = false;
  for (int32_t i = 0; i <= e->lastLine; i++)
    for (const ObjectNode *g = e->lines[i].glyphs.head; g; g = g->next) Union(bounds, Placed(g), &any);
  return any;
}

// Moves the glyphs out of the editor into a new body. Both allocations come first, so on failure
// the editor still has its text.
ObjTextBody *TextTakeBody(TextEditor *e, const TextStateBlock &block) {
  const int32_t count = e->lastLine + 1;
  ObjTextBody *body = (ObjTextBody *)ObjAllocate(sizeof(ObjTextBody), "objtext.c", 1012);
  ObjTextLine *lines =
      body ? (ObjTextLine *)ObjAllocate((size_t)count * sizeof(ObjTextLine), "objtext.c", 1014) : nullptr;
  if (!lines) {
    free(body);
    return nullptr;
  }
  for (int32_t i = 0; i < count; i++) {
    lines[i] = e->lines[i];
    // The body owns the nodes now; a list left here would be freed by TextEditorFree while the
    // body still uses it.
    e->lines[i].glyphs = {};
    e->lines[i].glyphCount = 0;
  }
  body->lineCount = count;
  body->lines = lines;
  TextBlockToStored(block, &body->settings);
  return body;
}

// Loads duplicates, so the body keeps its own glyphs whatever the edit does. Lines beyond
// TEXT_MAXLINES are left out. The scale, origin and alignment are not touched.
int TextLoadBody(TextEditor *e, const ObjTextBody *body) {
  TextEditorFree(e);
  const int32_t count = std::min(body->lineCount, (int32_t)TEXT_MAXLINES);
  for (int32_t i = 0; i < count && body->lines; i++) {
    const ObjTextLine &from = body->lines[i];
    ObjTextLine &to = e->lines[i];
    to = ObjTextLine{from.reserved, from.y, 0, {}};
    for (ObjectNode *g = from.glyphs.head; g; g = g->next) {
      ObjectNode *copy = ObjDuplicate(g);
      if (!copy) {
        TextEditorFree(e);
        return 0;
      }
      ObjListAppend(&to.glyphs, copy);
      to.glyphCount++;
    }
  }
  e->lastLine = std::max(count - 1, 0);
  e->caretLine = e->caretIndex = 0;
  return 1;
}

// The reverse of Align, read from the first line: one whose outline runs from 700 to 1300 has its
// origin at 1000 when centred and at 1300 when right-aligned. The alignment must be set before. An
// empty first line gives only originY.
void TextOriginFromLines(TextEditor *e) {
  const ObjTextLine &l = e->lines[0];
  e->originY = l.y;
  if (!l.glyphs.head) return;
  const int32_t left = l.glyphs.head->frame->offsetX,
                right = l.glyphs.tail->frame->offsetX + l.glyphs.tail->secondRect.right;
  const int32_t inkLeft = left + l.glyphs.head->secondRect.left;
  e->originX = e->alignment == TEXT_ALIGNCENTER  ? (int32_t)(((int64_t)inkLeft + right) / 2)
               : e->alignment == TEXT_ALIGNRIGHT ? right
                                                 : left;
}

namespace {

// Multiplied first, in 64 bits: the quotient alone would lose the scale.
int32_t ScaledSize(int32_t size, int32_t base, int32_t now) {
  // A size of 300 on a base of 200 becomes 300 * 250 / 200 = 375 for a new base of 250. A size
  // equal to its base, or a base of 0, simply takes the new extent.
  if (size == base || base == 0) return now;
  const int64_t v = (int64_t)size * now / base;
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v;
}

}  // namespace

void TextFrameAfterEdit(const ObjFrame &editFrame, const PixelRect &bounds, ObjFrame *out) {
  ObjFrame f = editFrame;
  const int32_t cx = (int32_t)(((int64_t)bounds.left + bounds.right) / 2);
  const int32_t cy = (int32_t)(((int64_t)bounds.top + bounds.bottom) / 2);
  int32_t mx = cx, my = cy;
  double sine = 0, cosine = 1;
  AngleSinCos(f.rotation, &sine, &cosine);
  // The bounds' centre goes through the old frame before anything in f changes; the new offset is
  // the way from the centre to that place. A centre at 200 that lands on 950 gets the offset 750.
  FrameTransformPoint(&f, &mx, &my, sine, cosine);
  const int32_t newWidth = bounds.right - bounds.left, newHeight = bounds.bottom - bounds.top;
  if (newHeight != f.baseHeight) {
    f.height = ScaledSize(f.height, f.baseHeight, newHeight);
    f.baseHeight = newHeight;
  }
  if (newWidth != f.baseWidth) {
    f.width = ScaledSize(f.width, f.baseWidth, newWidth);
    f.baseWidth = newWidth;
  }
  f.centerX = cx, f.centerY = cy;
  f.offsetX = mx - cx, f.offsetY = my - cy;
  *out = f;
}

// Brings settings into range: an unknown alignment becomes left, and style keeps only the bold and
// italic bits.
void TextClampSettings(TextSettings *s) {
  s->face[sizeof s->face - 1] = 0;
  s->size = std::clamp(s->size, 1, 999);
  s->width = std::clamp(s->width, 1, 999);
  if (s->alignment != TEXT_ALIGNCENTER && s->alignment != TEXT_ALIGNRIGHT) s->alignment = TEXT_ALIGNLEFT;
  s->tracking = std::clamp(s->tracking, -250, 250);
  s->spacing = std::clamp(s->spacing, -250, 250);
  s->style &= TEXT_BOLD | TEXT_ITALIC;
}

void TextDefaultBlock(TextStateBlock *block) {
  *block = TextStateBlock{};
  TextSettings &s = block->settings;
  memcpy(s.face, kDefaultFace, sizeof kDefaultFace);
  s.size = 24, s.width = 100, s.alignment = TEXT_ALIGNLEFT;
  block->font.weight = 400;
  memcpy(block->font.faceName, kDefaultFace, sizeof kDefaultFace);
  memcpy(block->faceInUse, kDefaultFace, sizeof kDefaultFace);
}

// Stored: the size first; width, alignment, tracking, spacing and style;
// the font block holds the face asked for, then the font description.
void TextBlockToStored(const TextStateBlock &block, ObjTextSettings *stored) {
  *stored = ObjTextSettings{};
  const TextSettings &s = block.settings;
  stored->first = s.size;
  // TextBlockFromStored reads these by index, so their order is part of the stored form.
  const int32_t values[5] = {s.width, s.alignment, s.tracking, s.spacing, s.style};
  memcpy(stored->values1, values, sizeof values);
  static_assert(sizeof s.face + sizeof block.font <= sizeof stored->font, "the font block holds both");
  memcpy(stored->font, s.face, sizeof s.face);
  stored->font[sizeof s.face - 1] = 0;
  memcpy(stored->font + sizeof s.face, &block.font, sizeof block.font);
}

void TextBlockFromStored(const ObjTextSettings &stored, TextStateBlock *block) {
  // Defaults first: with neither a stored font description nor a named face, the default font
  // stays.
  TextDefaultBlock(block);
  TextSettings &s = block->settings;
  s.size = stored.first;
  s.width = stored.values1[0], s.alignment = stored.values1[1];
  s.tracking = stored.values1[2], s.spacing = stored.values1[3], s.style = stored.values1[4];
  memcpy(s.face, stored.font, sizeof s.face);
  // Also ends the face name with a zero, which FaceNamed and strlen below rely on.
  TextClampSettings(&s);
  TextLogFont font;
  memcpy(&font, stored.font + sizeof s.face, sizeof font);
  font.faceName[sizeof font.faceName - 1] = 0;
  // A text from a file that kept no description asks for its face by name.
  if (!font.faceName[0] && FaceNamed(s.face)) {
    font = block->font;
    const size_t n = std::min(strlen(s.face), sizeof font.faceName - 1);
    memcpy(font.faceName, s.face, n);
    font.faceName[n] = 0;
  }
  if (font.faceName[0]) block->font = font;
  memcpy(block->faceInUse, block->font.faceName, sizeof block->font.faceName);
}
