// The ramp apply's procedures for the effect engine (command 2111): the
// current ramp over the apply's coverage, composed over the image by its
// alpha. All their state is the calling thread's.
#pragma once
#include "effects/effects.h"

// params: the RampSettings to draw (the thread's options' when null).
int RampsInit(HWND window, void *params, int width, int pixelBytes);
int RampsRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags);
void RampsFree();
