// The text tool on an image pane (objects/text/texttool.cpp): the font's glyph
// cache built through GDI, typing into the editor of objects/text/layout.h
// with its caret and outline feedback, and the text object or lasso paths
// made from it; editing a text object again. User-interface thread.
#pragma once
#include "core/memory/imagerec.h"
#include "objects/objectrecs.h"
#include "objects/model/model.h"
#include "platform/handles.h"

// Builds the glyph cache for the program's current text state block: the
// font 120 units high on the frame's device context, every character of
// 0..255 it has. 1, or 0 (told to the user) when there is no device
// context, a glyph cannot be read or the font has no outlines.
int TextCreateFont();
// The program's current text state block (the defaults of new text).
TextStateBlock &TextCurrentBlock();
// The thread's text settings become the current block, the defaults of new
// text (kept aside while a text object is edited, for after the edit); the
// font follows at its next use.
void TextApplyDefaults();
// The text tool's pane messages (mouse, WM_CHAR, WM_KEYDOWN). 1 always.
LRESULT ObjTextToolMouse(HWND pane, ImageRecord *r, UINT message, WPARAM wParam, LPARAM lParam);
// A command reaching the objects hook while text is pending: EditClear
// deletes forward and EditCancel (the Esc key) ends the text as Esc does
// (answer true: handled);
// any other command ends the text first, a tool change as lasso paths
// (answer false: the command goes on).
bool ObjTextCommand(ImageRecord *r, int command);
// Ends the typing and makes the text object, or lasso paths (asLasso). An
// existing text being edited is written back instead.
void TextCreateObject(ImageRecord *r, int asLasso);
// Draws the glyphs being typed and the caret over a painted rectangle (XOR).
void ObjTextPaint(ImageRecord *r, HDC dc);
// The image's layer goes: typing there ends with nothing made (its glyphs
// freed, an edited text's settings given back).
void TextForgetImage(ImageRecord *r);
// EditText (6115): the primary selected text object opened for typing.
void ObjEditText(ImageRecord *r);
// Internal command 2144: the selected text object's block becomes the
// current one and the thread's options'.
void ObjTextSettingsFromSelected(ImageRecord *r);
// After Text Options with one text object selected in draw mode: the object
// typed again with the new settings.
void ObjTextRelayout(ImageRecord *r);
