// Stand-ins of the panels, palettes and preferences until they are built, and
// the palettes other subsystems read: no tool window, grid, guide or ruler
// exists yet (queue lines set the options they will use); the about box and the preferences say they
// are not available yet. The subsystem replaces this file with its own modules.
#include "panels/panels.h"
#include "core/commands/commandprocs.h"
#include "core/commands/notavailable.h"
#include "resources/resource.h"
#include "core/memory/imagerec.h"
#include "core/settings/settings.h"
#include "queue/queue.h"

char g_guidesFileName[260];

void RefreshColorBar() {}
void ShowHideColorBar() {}
int LayoutColorBar(HWND, int, int) { return 0; }
void LoadSaveDefaultGuides(int) {}
void InitGridAndGuideDefaults() {}
void CommitPrefsEdits(int) {}
void ClearPrefsEdits() {}
void PlayWarningSound() {}
int AddRulerThickness(ImageRecord *, int *, int *) { return 0; }  // no rulers yet
void DrawGridAndGuides(ImageRecord *, const RECT *) {}
int PixelToRulerUnits(ImageRecord *, int *, int) { return 0; }  // pixels until the rulers have units
void OpenPreferences(HWND, int command) { CommandNotAvailable(command); }
int IsAutoApplyOn() { return 0; }
int IsGridShown(ImageRecord *) { return 0; }
// No grid or guides yet: nothing snaps.
int SnapToGrid(ImageRecord *, int32_t *, int32_t *) { return 0; }
int GridSnapAxes(ImageRecord *) { return 3; }
int AreRulersShown(ImageRecord *) { return 0; }

// Until the subsystem is built its commands say so.
int PanelsCommand(CommandCall &call) { return CmdOwnerStandIn(call); }
