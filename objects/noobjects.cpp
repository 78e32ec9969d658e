// Stand-ins of the vector objects' parts not built yet: the draw-mode hook
// handles nothing. The subsystem
// replaces them with its own modules.
#include "objects/objects.h"
#include "core/commands/notavailable.h"

int TextTypingActive;

LRESULT ObjChildMessage(HWND, UINT, WPARAM, LPARAM) { return 1; }

void ObjPreviewRender(ImageRecord *) {}
