// The text tool: a click starts typing at its point, characters become
// glyph objects from the font's outlines, Esc (or a command) ends the text
// as a text object in draw mode or as lasso paths. While typing, the glyphs
// and the caret are XOR-drawn by the overlay paint, so each key repaints the
// area that changed. The glyph cache and the editor are the program's one.
#include "objects/text/texttool.h"
#include "core/app/app.h"
#include "core/commands/cmdstate.h"
#include "core/runtime/options.h"
#include "core/runtime/runtime.h"
#include "core/util/docunits.h"
#include "core/windows/imagewin.h"
#include "objects/model/layers.h"
#include "objects/tools/arrange.h"
#include "objects/render/display.h"
#include "objects/objects.h"
#include "objects/render/outline.h"
#include "objects/tools/drawtools.h"
#include "objects/text/layout.h"
#include "panels/panels.h"
#include "resources/resource.h"
#include <windowsx.h>
#include <algorithm>
#include <cstring>
#include <vector>

// Turns clicks and keys into lines of glyph objects in one editor, and those into a text object or
// lasso paths. TextStart opens a session for new text and ObjEditText for an existing object; each
// key then changes the editor between two calls of InvalidateShown. TextCreateObject closes the
// session, passing to TextCommit when an object is being edited. During an edit s_block holds that
// object's settings and s_backup the ones to put back. ObjTextRelayout uses the same path,
// retyping a text and committing it at once.
int TextTypingActive;

namespace {

TextFont s_font;
TextLogFont s_fontMade;  // the description the cache was built from
TextEditor s_editor;
TextStateBlock s_block;
// False until s_block is first filled from the thread's options, which TextCurrentBlock does on
// demand.
bool s_blockSet;
TextStateBlock s_backup;  // the current block while a text object is edited
HWND s_pane;              // the pane typing belongs to
ObjectNode *s_editing;    // the text object being edited, or null
// The tool ObjEditText replaced with the text tool; 0 means there is none to put back.
int s_previousTool;

// A FIXED holds its fraction first and then its whole part, so {0, 1} is 1.0 and the outlines come
// untransformed.
const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

bool Pending() { return g_objState.textPending != 0; }
// The two flags say the same thing to different readers, so they are changed only together.
void SetPending(int on) {
  g_objState.textPending = on;
  TextTypingActive = on;
}

// Compares raw bytes, including what follows the face name's end; a difference there merely costs
// a rebuild.
bool SameFont(const TextLogFont &a, const TextLogFont &b) { return memcmp(&a, &b, sizeof a) == 0; }

// The glyph scale of an image: the type's pixel size at its resolution and
// the layer's object units per pixel.
GlyphScale ScaleFor(const ImageRecord *r) {
  const TextSettings &s = s_block.settings;
  // An image without a resolution is treated as 300.
  const int32_t resolution = r->Resolution[0] > 0 ? r->Resolution[0] : 300;
  GlyphScale scale;
  scale.pixelSize = GlyphPixelSize(resolution, s.size);
  scale.layerScale = DocScaleOf(r->Width, r->Height) / 4096;
  scale.width = s.width;
  // Read from the glyph cache, so the font must be ready before ScaleFor is called.
  scale.height = s_font.bounds.bottom - s_font.bounds.top;
  return scale;
}

bool EnsureFont() {
  if (s_font.ready && SameFont(s_fontMade, s_block.font)) return true;
  return TextCreateFont() != 0;
}

// Offsets are left out on purpose: a frame that only shifts still counts, and InvalidateShown adds
// the shift itself.
bool Identity(const ObjFrame &f) {
  return !f.rotation && !f.skew && f.width == f.baseWidth && f.height == f.baseHeight;
}

// What the editor shows (glyphs and caret), in text units.
bool ShownArea(PixelRect *area) {
  PixelRect caret;
  int32_t x, y;
  TextCaretPosition(&s_editor, &s_font, s_editor.caretLine, s_editor.caretIndex, &x, &y);
  // With y up, the caret's lower end is the smaller number, so it goes into the rectangle's top.
  TextCaretSpan(&s_editor, &s_font, &caret.top, &caret.bottom);
  caret.left = caret.right = x;
  PixelRect glyphs;
  if (!TextAllBounds(&s_editor, &glyphs)) {
    *area = caret;
    return true;
  }
  *area = {std::min(glyphs.left, caret.left), std::min(glyphs.top, caret.top), std::max(glyphs.right, caret.right),
           std::max(glyphs.bottom, caret.bottom)};
  return true;
}

// Called before and after a change, so that both the old and the new glyphs and caret are
// repainted.
void InvalidateShown(ImageRecord *r) {
  PixelRect area;
  if (!ShownArea(&area)) return;
  const ObjFrame &f = s_editor.frame;
  // A turned, skewed or resized frame moves the corners elsewhere, so no rectangle is worked out
  // and null is passed.
  if (!Identity(f)) {
    ObjInvalidate(r, nullptr);
    return;
  }
  const int32_t dx = f.offsetX, dy = f.offsetY;
  const PixelRect doc = {area.left + dx, area.top + dy, area.right + dx, area.bottom + dy};
  ObjInvalidate(r, &doc);
}

// Leaves s_editing alone: after an edit, RestoreAfterEdit must follow to bring back the settings
// and the tool.
void EndTyping() {
  TextEditorFree(&s_editor);
  SetPending(0);
  s_pane = nullptr;
}

// The block of the text being edited goes back after the edit.
void RestoreAfterEdit() {
  if (!s_editing) return;
  s_editing = nullptr;
  s_block = s_backup;
  TextCreateFont();
  if (s_previousTool) ThreadOptions().words[OB_TOOL] = s_previousTool;
  s_previousTool = 0;
}

// The current user layer shown and editable, for what was just made in it.
void ShowLayer(ImageRecord *r, int32_t id) {
  const int index = ActiveLayerIndex(r->Layers);
  // Acts only when the id is the active layer's and that layer is not usable already.
  if (LayerIsUsable(r->Layers, (uint32_t)id) || LayerIdAt(r->Layers, index) != id) return;
  SetLayerEditable(r->Layers, index, 1);
  RefreshLayersPalette(r);
  if (r->Pane) InvalidateRect(r->Pane, nullptr, FALSE);
}

// Writes the edited text back into its object (one undo step).
void TextCommit(ImageRecord *r) {
  ObjLayerRecord *layer = r->ObjLayer;
  ObjectNode *node = s_editing;
  // An extent whose left is OBJ_NOEXTENT has not been worked out, so the body's bounds stand in
  // for it.
  const PixelRect old = node->extent.left == OBJ_NOEXTENT ? node->bodyBounds : node->extent;
  const int32_t margin = ObjAttributeMargin(node);
  const PixelRect changed = {old.left - margin, old.top - margin, old.right + margin, old.bottom + margin};
  // Saved before the object is touched. On failure the object stays as it was and the typed
  // changes are dropped.
  if (!ObjSaveUndo(&changed, r)) {
    ReportError(ZE_NOMEM, nullptr);
    EndTyping();
    RestoreAfterEdit();
    return;
  }
  PixelRect bounds;
  // An edit that leaves nothing visible, such as only spaces, deletes the object.
  if (!TextVisibleBounds(&s_editor, &bounds)) {
    ObjListUnlink(&layer->active.objects, node);
    ObjFree(node);
    ObjClearSelectedMarks(&layer->active.objects);
    g_objState.selectedCount = 0, g_objState.primary = nullptr;
    EndTyping();
    RestoreAfterEdit();
    ObjInvalidate(r, nullptr);
    UpdateLassoBox(r);
    return;
  }
  // The new body is made before the old one is freed, so running out of memory leaves the object's
  // old text whole.
  ObjTextBody *body = TextTakeBody(&s_editor, s_block);
  if (!body) {
    EndTyping();
    RestoreAfterEdit();
    return;
  }
  // The old body goes with its lines and their glyphs.
  if (ObjTextBody *old = ObjTextOf(node)) {
    for (int32_t i = 0; old->lines && i < old->lineCount; i++) ObjListFree(&old->lines[i].glyphs);
    free(old->lines);
    old->lines = nullptr;
  }
  ObjFreeBody(node);
  node->body = body;
  // The frame keeps its rotation and skew; it follows the new bounds.
  TextFrameAfterEdit(s_editor.frame, bounds, node->frame);
  node->bodyBounds = bounds;
  // The old extent belongs to the old text; the mark makes it invalid, and bodyBounds serves until
  // it is worked out again.
  node->extent.left = OBJ_NOEXTENT;
  node->dirty = 1;
  EndTyping();
  RestoreAfterEdit();
  ObjInvalidate(r, nullptr);
  UpdateLassoBox(r);
}

}  // namespace

TextStateBlock &TextCurrentBlock() {
  if (!s_blockSet) {
    s_block = ThreadOptions().text;
    s_blockSet = true;
  }
  return s_block;
}

void TextApplyDefaults() {
  // During an edit the defaults go to the backup: the edited text keeps its own settings, and the
  // defaults take over when the edit ends.
  TextStateBlock &defaults = s_editing ? s_backup : s_block;
  defaults = ThreadOptions().text;
  TextClampSettings(&defaults.settings);
  s_blockSet = true;
}

int TextCreateFont() {
  TextStateBlock &block = TextCurrentBlock();
  // The cache is emptied first, so after a failure it is not ready and EnsureFont tries again.
  TextFontFree(&s_font);
  LOGFONTA lf;
  static_assert(sizeof lf == sizeof block.font, "the block's font is a LOGFONTA");
  memcpy(&lf, &block.font, sizeof lf);
  lf.lfFaceName[sizeof lf.lfFaceName - 1] = 0;
  CopyText(block.faceInUse, sizeof block.faceInUse, lf.lfFaceName);
  // The cache has one fixed height whatever the point size; ScaleFor brings in the size, so a new
  // size alone needs no new outlines.
  lf.lfHeight = -120;
  lf.lfWidth = 0, lf.lfEscapement = 0, lf.lfOrientation = 0;
  GdiObject<HFONT> font(CreateFontIndirectA(&lf));
  WindowDC dc(g_frame);
  if (!font || !dc) {
    ErrorBox(g_frame, nullptr, MB_OK | MB_ICONEXCLAMATION, "Unable to Make the Font '%s'", lf.lfFaceName);
    return 0;
  }
  SelectGuard selected(dc, font.get());
  TEXTMETRICA tm;
  if (!GetTextMetricsA(dc, &tm)) return 0;
  const int32_t first = tm.tmFirstChar, last = std::min((int32_t)tm.tmLastChar, (int32_t)255);
  s_font.first = first;
  // With characters 32 to 255 there are 224 slots, and 'A' (65) is in slot 33.
  s_font.count = first <= last ? last - first + 1 : 0;
  std::vector<uint8_t> buffer;
  for (int32_t code = first; code <= last; code++) {
    GlyphRecord &slot = s_font.slots[code - first];
    slot.code = code;
    GLYPHMETRICS gm;
    if (GetGlyphOutlineA(dc, (UINT)code, GGO_METRICS, &gm, 0, nullptr, &kIdentity) == GDI_ERROR) continue;
    const DWORD size = GetGlyphOutlineA(dc, (UINT)code, GGO_NATIVE, &gm, 0, nullptr, &kIdentity);
    // A blank has no outline data and keeps an empty slot; TextFontFinish then gives the space its
    // advance.
    if (size == GDI_ERROR || size == 0) continue;
    try {
      buffer.assign(size, 0);
    } catch (const std::bad_alloc &) {
      ReportAssertAt("objtext.c", 240);
      TextFontFree(&s_font);
      return 0;
    }
    if (GetGlyphOutlineA(dc, (UINT)code, GGO_NATIVE, &gm, size, buffer.data(), &kIdentity) == GDI_ERROR) continue;
    // One unreadable outline fails the whole font, so a partly filled cache is never left behind.
    if (!GlyphToPath(buffer.data(), size, code, &slot)) {
      ErrorBox(g_frame, nullptr, MB_OK | MB_ICONEXCLAMATION, "The Outline of Character %d of '%s' Cannot Be Read",
               (int)code, lf.lfFaceName);
      TextFontFree(&s_font);
      return 0;
    }
  }
  if (!TextFontFinish(&s_font)) {
    ErrorBox(g_frame, nullptr, MB_OK | MB_ICONEXCLAMATION, "The Font '%s' Has No Outlines to Make Text From",
             lf.lfFaceName);
    TextFontFree(&s_font);
    return 0;
  }
  // Takes the block's description and not lf, whose height was replaced; EnsureFont compares
  // against the block.
  s_fontMade = block.font;
  return 1;
}

void ObjTextPaint(ImageRecord *r, HDC dc) {
  if (!Pending() || !r || s_pane != r->Pane || !dc) return;
  ContourList closed = {};
  for (int32_t i = 0; i <= s_editor.lastLine; i++)
    for (const ObjectNode *g = s_editor.lines[i].glyphs.head; g; g = g->next)
      if (TextGlyphVisible(g)) ObjCollectContours(g, &s_editor.frame, &closed, nullptr);
  XorContours(r, dc, closed, true);
  ContourListFree(&closed);
  // The caret: a line at the pen position as high as the font.
  int32_t x, y, bottom, top;
  TextCaretPosition(&s_editor, &s_font, s_editor.caretLine, s_editor.caretIndex, &x, &y);
  TextCaretSpan(&s_editor, &s_font, &bottom, &top);
  int32_t x0 = x, y0 = bottom, x1 = x, y1 = top;
  double sine = 0, cosine = 1;
  // Both ends of the caret go through the frame, so it leans with rotated text.
  AngleSinCos(s_editor.frame.rotation, &sine, &cosine);
  FrameTransformPoint(&s_editor.frame, &x0, &y0, sine, cosine);
  FrameTransformPoint(&s_editor.frame, &x1, &y1, sine, cosine);
  XorLine(dc, ObjDocToWindow(r, x0, y0), ObjDocToWindow(r, x1, y1));
}

void TextCreateObject(ImageRecord *r, int asLasso) {
  ObjLayerRecord *layer = r ? r->ObjLayer : nullptr;
  if (!layer || !Pending()) return;
  // Must come before the text is ended, while the editor still holds the glyphs whose area is to
  // be repainted.
  InvalidateShown(r);
  if (s_editing) {
    TextCommit(r);
    return;
  }
  PixelRect bounds;
  // Text with nothing visible ends without making an object or an undo step.
  if (!TextVisibleBounds(&s_editor, &bounds)) {
    EndTyping();
    return;
  }
  if (asLasso) ObjFreeSavedLists(layer);
  ObjectNode *node = ObjNew();
  if (!node) {
    EndTyping();
    return;
  }
  const int64_t current = LayerIdAt(r->Layers, ActiveLayerIndex(r->Layers));
  // Set before the margin is taken below, since ObjAttributeMargin reads the node.
  if (!asLasso) ObjSetToolAttributes(node, r);
  ObjTextBody *body = TextTakeBody(&s_editor, s_block);
  if (!body) {
    ObjFree(node);
    EndTyping();
    return;
  }
  node->type = OBJ_TEXT;
  node->body = body;
  node->bodyBounds = bounds;
  node->extent = bounds;
  FrameFromRect(node->frame, &bounds);
  // A negative id means no layer was found, and the object goes to layer 0.
  ObjSetLayerId(node, current >= 0 ? (int32_t)current : 0);
  EndTyping();
  const int32_t margin = ObjAttributeMargin(node);
  // Widened by the margin so that undo and repaint cover what the attributes draw outside the
  // glyphs: left 100 with margin 10 becomes 90.
  const PixelRect changed = {bounds.left - margin, bounds.top - margin, bounds.right + margin, bounds.bottom + margin};
  if (!ObjSaveUndo(&changed, r)) {
    ObjFree(node);
    return;
  }
  ObjClearSelectedMarks(&layer->active.objects);
  // The count and the primary pointer must agree with the marks in the list, so all three change
  // together here and below.
  g_objState.selectedCount = 0, g_objState.primary = nullptr;
  ObjListAppend(&layer->active.objects, node);
  ObjSortByLayer(&layer->active.objects, r->Layers);
  ShowLayer(r, node->layerId);
  node->selected = 1;
  g_objState.selectedCount = 1, g_objState.primary = node;
  if (asLasso) {
    // Lassos are paths: the text breaks into its characters.
    ObjBreakText(&layer->active.objects, &g_objState);
    ObjClearSelectedMarks(&layer->active.objects);
    g_objState.selectedCount = 0, g_objState.primary = nullptr;
  }
  ObjInvalidate(r, &changed);
  UpdateLassoBox(r);
}

// True means the command was used up by the typing; false lets the caller go on and carry it out.
bool ObjTextCommand(ImageRecord *r, int command) {
  if (!Pending() || !r || s_pane != r->Pane) return false;
  if (command == CMD_EditClear) {
    InvalidateShown(r);
    TextDeleteForward(&s_editor, &s_font);
    InvalidateShown(r);
    return true;
  }
  // Esc comes as Cancel through the keyboard table: it ends the text.
  if (command == CMD_EditCancel) {
    TextCreateObject(r, r->ObjLayer && r->ObjLayer->lassoSetActive ? 1 : 0);
    return true;
  }
  // Another tool ends the text as lasso paths; any other command as Esc would.
  const bool tool = command >= CMD_ToolsMover && command <= CMD_ToolsDraw;
  TextCreateObject(r, tool || (r->ObjLayer && r->ObjLayer->lassoSetActive) ? 1 : 0);
  return false;
}

namespace {

// A text tool click: pending text is ended, then typing starts at the
// (snapped) click point with the thread's text settings.
void TextStart(HWND pane, ImageRecord *r, POINT w) {
  if (Pending()) {
    // The pending text may belong to another pane than the one clicked, so it is ended in its own
    // image.
    ImageRecord *owner = s_pane ? WindowRecord(s_pane) : nullptr;
    if (owner) TextCreateObject(owner, owner->ObjLayer && owner->ObjLayer->lassoSetActive ? 1 : 0);
    // Needed when the owner is gone or has no object layer, where TextCreateObject did not end the
    // session; otherwise these two change nothing.
    EndTyping();
    RestoreAfterEdit();
  }
  TextCurrentBlock() = ThreadOptions().text;
  TextClampSettings(&s_block.settings);
  // Comes before ScaleFor, which needs the font's bounds. On failure no typing starts.
  if (!EnsureFont()) return;
  ObjPoint p = ObjWindowToDoc(r, w);
  ObjSnapPoint(r, &p.x, &p.y);
  TextEditorStart(&s_editor, p.x, p.y, s_block.settings, ScaleFor(r));
  s_pane = pane;
  SetPending(1);
  if (GetFocus() != pane) SetFocus(pane);
  InvalidateShown(r);
}

// A character typed (not Esc): Enter, Backspace or a glyph of the font.
void TextKey(ImageRecord *r, int code) {
  InvalidateShown(r);
  if (code == 13) {
    TextNewLine(&s_editor, &s_font);
  } else if (code == 8) {
    TextDeleteBack(&s_editor, &s_font);
  } else if (TextFontGlyph(&s_font, code) && !TextInsertGlyph(&s_editor, &s_font, code)) {
    ReportAssertAt("objtext.c", 650);
  }
  InvalidateShown(r);
}

}  // namespace

LRESULT ObjTextToolMouse(HWND pane, ImageRecord *r, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: TextStart(pane, r, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 1;
    case WM_CHAR: {
      if (!Pending() || s_pane != pane) return 1;
      const int code = (int)(uint8_t)wParam;
      if (code == 27)
        TextCreateObject(r, r->ObjLayer->lassoSetActive ? 1 : 0);
      else
        TextKey(r, code);
      return 1;
    }
    case WM_KEYDOWN:
      if (!Pending() || s_pane != pane || wParam < VK_END || wParam > VK_DOWN) return 1;
      InvalidateShown(r);
      // GetKeyState is negative when the key is down, as its high bit is then set.
      TextMoveKey(&s_editor, &s_font, (int)wParam, GetKeyState(VK_CONTROL) < 0);
      InvalidateShown(r);
      return 1;
  }
  return 1;
}

void TextForgetImage(ImageRecord *r) {
  if (!Pending() || !r || !r->Pane || s_pane != r->Pane) return;
  EndTyping();
  if (s_editing) {
    // The edited object goes with the layer; only the settings come back.
    s_editing = nullptr;
    // The font is not rebuilt here: s_fontMade still describes the cache, so EnsureFont sees any
    // difference at the next use.
    s_block = s_backup;
    if (s_previousTool) ThreadOptions().words[OB_TOOL] = s_previousTool;
    s_previousTool = 0;
  }
}

void ObjEditText(ImageRecord *r) {
  ObjLayerRecord *layer = r ? r->ObjLayer : nullptr;
  ObjectNode *node = g_objState.primary;
  if (!layer || !node || !node->selected || node->type != OBJ_TEXT || !node->body || Pending()) return;
  // Must be saved before the object's stored settings overwrite s_block.
  s_backup = TextCurrentBlock();
  TextBlockFromStored(ObjTextOf(node)->settings, &s_block);
  if (!TextCreateFont()) {
    s_block = s_backup;
    TextCreateFont();
    return;
  }
  TextEditorStart(&s_editor, node->frame->offsetX, node->frame->offsetY, s_block.settings, ScaleFor(r));
  if (!TextLoadBody(&s_editor, ObjTextOf(node))) {
    ReportAssertAt("objtext.c", 720);
    // Undone by hand, because s_editing is not set yet and RestoreAfterEdit would do nothing.
    s_block = s_backup;
    TextCreateFont();
    return;
  }
  TextOriginFromLines(&s_editor);
  // Put in after TextEditorStart, so that the glyphs show where the object's frame places them.
  s_editor.frame = *node->frame;
  ObjClearSelectedMarks(&layer->active.objects);
  g_objState.selectedCount = 0, g_objState.primary = nullptr;
  node->selected = 1;
  g_objState.selectedCount = 1, g_objState.primary = node;
  s_editing = node;
  s_previousTool = ThreadOptions().words[OB_TOOL];
  ThreadOptions().words[OB_TOOL] = CMD_ToolsText;
  s_pane = r->Pane;
  SetPending(1);
  ObjInvalidate(r, nullptr);
}

void ObjTextSettingsFromSelected(ImageRecord *r) {
  const ObjectNode *node = r && r->ObjLayer ? g_objState.primary : nullptr;
  if (!node || !node->selected || node->type != OBJ_TEXT || !node->body) return;
  TextBlockFromStored(ObjTextOf(node)->settings, &TextCurrentBlock());
  // TextCurrentBlock returned s_block itself, so this passes on the settings just read.
  ThreadOptions().text = s_block;
}

// Types the old characters again with the current font and settings, then commits them as an edit,
// which makes one undo step.
void ObjTextRelayout(ImageRecord *r) {
  ObjLayerRecord *layer = r ? r->ObjLayer : nullptr;
  ObjectNode *node = g_objState.primary;
  if (!layer || !node || !node->selected || node->type != OBJ_TEXT || !node->body || Pending()) return;
  if (!EnsureFont()) return;
  const ObjTextBody *text = ObjTextOf(node);
  // The old text's first line gives the origin the new one is typed from.
  TextEditor old = {};
  // The alignment the text was made with, not the current one: it decides which edge of the first
  // line is the origin.
  old.alignment = ObjTextOf(node)->settings.values1[1];
  if (!TextLoadBody(&old, text)) {
    ReportAssertAt("objtext.c", 790);
    return;
  }
  TextOriginFromLines(&old);
  TextEditorFree(&old);
  TextEditorStart(&s_editor, old.originX, old.originY, s_block.settings, ScaleFor(r));
  s_editor.frame = *node->frame;
  for (int32_t i = 0; text->lines && i < text->lineCount && i < TEXT_MAXLINES; i++) {
    // Each glyph's flags hold its character; those the new font lacks drop out of the text.
    for (const ObjectNode *g = text->lines[i].glyphs.head; g; g = g->next)
      if (TextFontGlyph(&s_font, g->flags) && !TextInsertGlyph(&s_editor, &s_font, g->flags)) {
        TextEditorFree(&s_editor);
        ReportAssertAt("objtext.c", 800);
        return;
      }
    // Only between lines: three lines take two new lines, leaving no empty one at the end.
    if (i + 1 < text->lineCount) TextNewLine(&s_editor, &s_font);
  }
  // The backup equals the current block, so RestoreAfterEdit after the commit brings back the same
  // settings; the 0 below leaves the tool alone.
  s_backup = s_block;
  s_editing = node;
  s_previousTool = 0;
  s_pane = r->Pane;
  SetPending(1);
  TextCommit(r);
}
