// Inside painting: the exchange with the Windows clipboard that the
// clipboard's commands and cut and copy share (paint/clipboard/system.cpp). The
// Windows clipboard is opened with the frame as owner and closed by the
// same thread.
#pragma once
#include "paint/paint.h"

// Holds the Windows clipboard's picture (CF_DIB, else CF_BITMAP through its
// palette), keeping the clipboard open until ReleaseSystemClipboard; its size
// into *width, *height. 0, or ZE_REPORTED after the message.
int ReadSystemClipboardImage(ClipboardRecord *clip, int *width, int *height);
// Columns first..last of the held picture's row `row` (row 0 the bottom) as
// 4-byte pixels with alpha 255.
int ReadSystemClipboardRow(uint8_t *dest, int first, int last, int row);
// A row bound for the Windows clipboard, count pixels of pixelBytes (1 grey,
// 2 5-5-5, 3 blue-green-red, 4 with alpha), made blue, green, red and alpha
// in place (the row holds count 4-byte pixels); a layout without alpha
// comes out opaque, wholly selected.
void WidenRowForSystem(uint8_t *row, int count, int pixelBytes);
// Opens and empties the Windows clipboard and makes a DIB of width x height
// at pixelBytes (3 or 4): the first pixel row (the bottom one) to fill, its
// handle and row stride; null after the message (the clipboard closed).
uint8_t *CreateSystemClipboardDIB(int width, int height, int pixelBytes, HGLOBAL *handle, size_t *stride);
// Gives the DIB (or nothing, for null) to the clipboard as CF_DIB and closes it.
void FinishSystemClipboardDIB(HGLOBAL handle);
// Edit Paste System with text on the Windows clipboard: its bytes typed, one
// character message each, into the text being edited in pane (Esc stops
// them). 0, or ZE_REPORTED after the message (no text being edited, no
// text, the clipboard in use).
int PasteTextFromClipboard(HWND pane);
// FILE:CLIPBOARD-COPYSYS and FILE:CLIPBOARD-SYSCOPY.
int CmdClipboardExchange(CommandCall &call);
// FileNew's clipboard presets (1985 the internal clipboard, 1987 the Windows
// clipboard when it holds a picture): starts the task that fills the new
// image in pane from its top-left corner. 1 started, 2 refused.
int FillNewImageFromClipboard(HWND pane, int preset);
