// Inside the effects subsystem: what the row loops, the lasso apply tasks and
// the window links share.
#pragma once
#include "core/memory/imagerec.h"
#include "core/util/pixels.h"
#include "effects/effects.h"

enum : int32_t { COLORMODEL_HLS = 31002 };

// The next coverage row of the calling thread's lasso rendering (the soft
// edge's box average when the lasso has softness): 1, or 0 when the lasso
// renderer failed.
int NextLassoCoverageRow(uint8_t *coverage, int width, ImageRecord *lassoRecord);
// Reads rows of the step before the current one when `previous`, else of the current one.
int UndoReadPreviousRows(HWND window, uint8_t *dest, int x0, int x1, int y, unsigned flags, bool previous);
// A cancelled apply puts rows rect->top..yEnd back as the open undo step
// holds them, so that Esc leaves the image as it was (without undo the rows
// stay as written). 0 or an error code.
int RollBackRows(HWND window, const PixelRect *rect, int yEnd);
// Takes every key message waiting for the calling thread (keys for a busy
// image window come to its task); true when one was the release of Esc.
bool EscapeWaiting();
