// The Object Shadow Options dialog of draw mode (ApplyShadow, 2533).
#pragma once
#include "objects/objectrecs.h"
#include "platform/win.h"

// Runs the dialog on a copy of block under the dialog lock: 1 after OK with
// block holding the dialog's values, else 2 with block as it was.
int ShadowOptionsDialog(HWND owner, ShadowSettings *block);
// The preview box of the dialog: a sample shape casting the shadow s
// describes, over white, with a grid behind it while the shadow is not opaque.
void ShadowPreviewDraw(HWND dialog, const ShadowSettings &s);
