// What the brush modules share among themselves (the tracker, the toolbox,
// the custom brush dialog and capture, the cursor): not for other subsystems.
#pragma once
#include "paint/paint.h"
#include "paint/brushes/brushfile.h"

// The picture of a custom brush over white as its painting mode shows it,
// fitted into w x h 32-bit pixels (row 0 the top): mode 0 the brush's own.
void RenderBrushStamp(const CustomBrush &brush, int mode, uint32_t *pixels, int w, int h);

// A picture of w x h 32-bit pixels (row 0 the bottom) handed to a picture box.
void ShowBrushPicture(HWND box, const uint32_t *pixels, int w, int h);

// "Custom Brush Options" on a copy of the record (a record without a mode
// gets image only): 1 on OK with the copy taken back, else 2.
int RunCustomBrushDialog(HWND owner, CustomBrush *brush);
// Bit 0 of a record's last word: the user asked to get its picture.
enum { BW_GETNEW = 15 };

// Getting a custom brush from the picture into slot: the next box dragged
// and placed on the active picture becomes its bitmap; a click without a
// drag takes a box of side `side` pixels (of the pane) round the point.
void StartBrushCapture(int slot, int side);
// The capture's messages on an image pane while it runs: 0 taken, 1 not.
int BrushCaptureTrack(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);
int BrushCaptureActive();

// XOR feedback in a pane's client coordinates; drawn twice it is gone.
void DrawXorRect(HWND pane, const RECT *rect);
void DrawXorLine(HWND pane, POINT from, POINT to);

// The brush's outline as a 1-bit bitmap behind its header and two-entry
// palette (black, grey), rows from the top: *out (malloc'd), 0 or ZE_NOMEM.
enum { kOutlineHeaderBytes = 40 + 2 * 4 };
int BuildBrushOutlineBitmap(const uint8_t *mask, int width, int height, uint8_t **out);
// The brush at pane point `at`, by cursor kind: 1 its outline (a circle
// without one), 2 a crosshair, 3 its rectangle; 0 nothing. One feedback is
// shown at a time; showing another takes the last one off first.
enum { BFB_NONE = 0, BFB_OUTLINE = 1, BFB_CROSS = 2, BFB_RECT = 3 };
void ShowBrushFeedback(HWND pane, const BrushStroke *stroke, POINT at, int kind);
// Beside it, where the clone reads from: a crosshair at pane point `at` of
// the source's pane. Hidden with the brush's feedback.
void ShowBrushSourceFeedback(HWND pane, POINT at);
void HideBrushFeedback();
// After a paint of the pane's rectangle painted (the feedback there is
// gone), drawn through the paint's context dc when there is one.
void RepaintBrushFeedback(HWND pane, HDC dc, const RECT *painted);
int BrushFeedbackShown(HWND pane);
