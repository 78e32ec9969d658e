// Stand-ins of the panels, palettes and preferences until they are built:
// the preferences say they are not available yet. The subsystem replaces
// this file with its own modules.
#include "panels/panels.h"
#include "core/commands/commandprocs.h"
#include "core/commands/notavailable.h"
#include "resources/resource.h"
#include "core/memory/imagerec.h"
#include "core/settings/settings.h"
#include "queue/queue.h"

char g_guidesFileName[260];

void LoadSaveDefaultGuides(int) {}
int AddRulerThickness(ImageRecord *, int *, int *) { return 0; }  // no rulers yet
int PixelToRulerUnits(ImageRecord *, int *, int) { return 0; }    // pixels until the rulers have units
int AreRulersShown(ImageRecord *) { return 0; }
// No guides yet: none drawn, none snapped to.
void DrawGuidesXor(ImageRecord *, const RECT *) {}
void PaintGuidesBelowObjects(const PixelBuffer *, ImageRecord *) {}
int SnapToGuides(ImageRecord *, int32_t *, int32_t *) { return 0; }
void CommitPrefsEdits(int) {}
void ClearPrefsEdits() {}
void PlayWarningSound() {}
void OpenPreferences(HWND, int command) { CommandNotAvailable(command); }
int IsAutoApplyOn() { return 0; }

// Until the subsystem is built its commands say so.
int PanelsCommand(CommandCall &call) { return CmdOwnerStandIn(call); }
