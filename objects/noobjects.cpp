// Stand-ins of the vector objects' parts not built yet: the draw-mode hook
// handles nothing, the Layers palette does not show, no lasso renders into
// rows. The subsystem replaces them with its own modules.
#include "objects/objects.h"
#include "core/commands/commandprocs.h"

int TextTypingActive;

LRESULT ObjChildMessage(HWND, UINT, WPARAM, LPARAM) { return 1; }

// Until the subsystem is built its commands say so.
int ObjectsCommand(CommandCall &call) { return CmdOwnerStandIn(call); }
// Lassos do not render into rows yet: nothing to render.
int ObjMaskBegin(PixelRect *, ImageRecord *) { return 0; }
int ObjMaskRow(uint8_t *, ImageRecord *) { return 0; }
void ObjMaskEnd(ImageRecord *) {}
