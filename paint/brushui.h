// What the brush modules share among themselves (the tracker, the toolbox,
// the custom brush dialog and capture, the cursor): not for other subsystems.
#pragma once
#include "paint/paint.h"
#include "paint/brushfile.h"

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
// and placed on the active picture becomes its bitmap.
void StartBrushCapture(int slot);
// The capture's messages on an image pane while it runs: 0 taken, 1 not.
int BrushCaptureTrack(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);
int BrushCaptureActive();

// XOR feedback in a pane's client coordinates; drawn twice it is gone.
void DrawXorRect(HWND pane, const RECT *rect);
void DrawXorLine(HWND pane, POINT from, POINT to);
