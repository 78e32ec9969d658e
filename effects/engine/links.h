// Window links inside the effects subsystem: laying a source row over a
// target row by the link's kind, the Link Options dialog and the commands.
#pragma once
#include "effects/effects.h"

// Lays count source pixels over row by kind, as the kinds table says: 15
// every byte, 5 and 13 the colour bytes, 10 and 14 the alpha, 6 the alpha
// from the largest colour byte (the smallest for an inverted alpha), 9 every
// colour byte from the alpha (its complement for an inverted alpha); any
// other kind lays nothing.
void OverlayLinkedRow(uint8_t *row, const uint8_t *src, int count, int pixelBytes, int kind, bool invertedAlpha);
// Link Options under the dialog lock: 1 on OK with *link updated.
int WindowLinkDialog(HWND window, WindowLinkRecord *link);
// Window > Link and Window > Unlink.
int WindowLinkCmd(CommandCall &call);
