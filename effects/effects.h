// Masks and effects: the operations the application core calls (window
// links, which the image memory clears when an image goes).
#pragma once
#include "core/memory/imagerec.h"

// Window links: on 1 makes or updates the link the record describes; on 0
// removes it (frees the record and retitles the target window).
int SetWindowLink(WindowLinkRecord *link, int on);
// The pane of the link's source image, or null.
HWND WindowLinkSource(const WindowLinkRecord *link);
