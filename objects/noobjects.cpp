// Stand-ins of the vector objects' parts not built yet: the draw-mode hook
// handles nothing. The subsystem
// replaces them with its own modules.
#include "objects/objects.h"
#include "core/commands/notavailable.h"

int TextTypingActive;

LRESULT ObjChildMessage(HWND, UINT, WPARAM, LPARAM) { return 1; }

int StartObjectsRender(ImageRecord *, int command) {
  return command == 6703 ? FeatureNotAvailable("Rendering objects") : 0;
}

void ObjPreviewRender(ImageRecord *) {}
