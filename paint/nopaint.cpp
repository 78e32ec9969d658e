// Stand-ins of painting and compositing until they are built, and the state
// other subsystems read: no brush, tablet or paste frame exists yet (the fill
// tools and the clipboard have their modules), so each routine does nothing or answers "none".
// The subsystem replaces this file with its own modules.
#include "paint/paint.h"
#include "resources/resource.h"
#include "core/commands/commandprocs.h"

uint32_t g_toolControllerState;
int32_t g_customBrushSlot;
char g_brushFileName[260];

// The clipboard never mirrors the Windows clipboard until that exchange
// keeps track of it.
int ClipboardMirrorsSystem() { return 0; }
