// Stand-ins of the rulers and guides until they are built: no guide or ruler
// exists yet (queue lines set the options they will use), and View > Rulers
// says it is not available yet.
#include "panels/panels.h"
#include "core/commands/commandprocs.h"
#include "core/memory/imagerec.h"

char g_guidesFileName[260];

void LoadSaveDefaultGuides(int) {}
int AddRulerThickness(ImageRecord *, int *, int *) { return 0; }  // no rulers yet
int PixelToRulerUnits(ImageRecord *, int *, int) { return 0; }    // pixels until the rulers have units
int AreRulersShown(ImageRecord *) { return 0; }
// No guides yet: none drawn, none snapped to.
void DrawGuidesXor(ImageRecord *, const RECT *) {}
void PaintGuidesBelowObjects(const PixelBuffer *, ImageRecord *) {}
int SnapToGuides(ImageRecord *, int32_t *, int32_t *) { return 0; }

// Until the subsystem is built its commands say so.
int PanelsCommand(CommandCall &call) { return CmdOwnerStandIn(call); }
