// The text tool's editor: the font's glyph cache, the lines of glyph
// objects being typed with their caret, and what typing does to them
// (insert, delete, new line, join, alignment, tracking, caret moves), and
// the text object body made from them. Glyph objects are closed paths or
// joined compounds whose flags byte holds the character, whose second
// rectangle holds their bounds in object units and whose frame offsets
// place them at the pen position on their line. Portable: no windows.h.
// One editor for the program, on the user-interface thread.
#pragma once
#include "objects/text/glyphpath.h"
#include "objects/objectrecs.h"
#include "objects/model/model.h"
#include <cstdint>

enum : int32_t { TEXT_MAXLINES = 256, TEXT_LASTNEWLINE = 254 };

// The glyph cache of one font: slot = character - first.
struct TextFont {
  GlyphRecord slots[256];
  int32_t first, count;  // the font's characters, limited to 0..255
  PixelRect bounds;      // the union of every glyph's bounds, glyph units
  int32_t ready;
};
// Frees every slot's contours; the cache is empty and not ready.
void TextFontFree(TextFont *font);
// The record of a character in the font's range, or null.
const GlyphRecord *TextFontGlyph(const TextFont *font, int32_t code);
// After the slots are filled: the font's bounds from theirs, and the space
// taking a copy of 'a' (a space advances as an 'a' does). 0 when no glyph
// has an outline (a font the text cannot be scaled by) or memory ran out.
int TextFontFinish(TextFont *font);

struct TextEditor {
  ObjFrame frame;            // places the text being typed
  int32_t originX, originY;  // where typing started
  ObjTextLine lines[TEXT_MAXLINES];
  int32_t lastLine;  // index of the last line in use
  int32_t caretLine, caretIndex;
  GlyphScale scale;
  int32_t alignment, tracking, spacing;
};

// Frees the glyphs of every line and starts again at (x, y) with the
// settings' alignment, tracking and spacing and the scale given.
void TextEditorStart(TextEditor *e, int32_t x, int32_t y, const TextSettings &settings, const GlyphScale &scale);
void TextEditorFree(TextEditor *e);
// The pen position for a glyph at index on line: the origin at index 0,
// else after the previous glyph and the tracking.
void TextCaretPosition(const TextEditor *e, const TextFont *font, int32_t line, int32_t index, int32_t *x, int32_t *y);
// The caret's top and bottom (object units, y up) on its line.
void TextCaretSpan(const TextEditor *e, const TextFont *font, int32_t *bottom, int32_t *top);
// A glyph object for a character of the font (null when memory ran out).
ObjectNode *TextGlyphObject(const TextEditor *e, const GlyphRecord *glyph);
// The keys. Each answers 1, or 0 when memory ran out (nothing changed).
int TextInsertGlyph(TextEditor *e, const TextFont *font, int32_t code);
int TextNewLine(TextEditor *e, const TextFont *font);  // nothing at line TEXT_LASTNEWLINE
void TextDeleteBack(TextEditor *e, const TextFont *font);
void TextDeleteForward(TextEditor *e, const TextFont *font);
// End, Home, Left, Up, Right, Down (the virtual key codes 35-40); Ctrl with
// Left or Right moves the glyphs after the caret by 2 percent of an 'M'.
void TextMoveKey(TextEditor *e, const TextFont *font, int key, int ctrl);
// A glyph is visible when it is not a blank and, joined, has members.
bool TextGlyphVisible(const ObjectNode *glyph);
// The union of the visible glyphs' bounds in text units; false when none.
bool TextVisibleBounds(const TextEditor *e, PixelRect *bounds);
// The union of every glyph's bounds, blanks too; false when there are none.
bool TextAllBounds(const TextEditor *e, PixelRect *bounds);
// A body for a text object: the lines in use, their glyphs moved out of the
// editor (its lines become empty), and the block. Null when memory ran out
// (the editor keeps its glyphs).
ObjTextBody *TextTakeBody(TextEditor *e, const TextStateBlock &block);
// The editor's lines from a text object's body: its glyphs duplicated. 0
// when memory ran out (the editor is then empty).
int TextLoadBody(TextEditor *e, const ObjTextBody *body);

// The origin a loaded text was typed from, by the editor's alignment: its
// first line's left edge, centre or right edge, at that line's y.
void TextOriginFromLines(TextEditor *e);

// The frame of an edited text from the frame it was edited in and its new
// bounds: the new centre placed where the old frame puts it, the sizes
// scaled by new over old base size (multiplied first, in 64 bits) unless
// they were the base sizes, rotation and skew kept.
void TextFrameAfterEdit(const ObjFrame &editFrame, const PixelRect &bounds, ObjFrame *out);

// The text state block as a text object's stored settings and back; values
// read back are brought into their ranges.
void TextBlockToStored(const TextStateBlock &block, ObjTextSettings *stored);
void TextBlockFromStored(const ObjTextSettings &stored, TextStateBlock *block);
// Every setting of the block into its range (alignment to left when it is
// none of the three).
void TextClampSettings(TextSettings *s);
// The defaults of a new block: face "Times New Roman", 24 points, width 100,
// left, no tracking or spacing, plain.
void TextDefaultBlock(TextStateBlock *block);
