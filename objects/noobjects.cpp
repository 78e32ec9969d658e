// Stand-ins of the vector objects' parts not built yet: the preview render
// over the view. The subsystem replaces them with its own modules.
#include "objects/objects.h"

int TextTypingActive;

void ObjPreviewRender(ImageRecord *) {}
