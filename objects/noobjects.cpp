// Stand-ins of the vector objects' parts not built yet: the renders. The subsystem
// replaces them with its own modules.
#include "objects/objects.h"
#include "core/commands/notavailable.h"

int TextTypingActive;

int StartObjectsRender(ImageRecord *, int command) {
  return command == 6703 ? FeatureNotAvailable("Rendering objects") : 0;
}

void ObjPreviewRender(ImageRecord *) {}
