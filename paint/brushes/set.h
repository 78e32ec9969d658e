// The program's set of custom brushes and the commands on brush files.
#pragma once
#include "paint/brushes/brushfile.h"

struct CommandCall;

// Reads path into the set, replacing it or appending: ZE_OK, or ZE_REPORTED
// after the failure was shown. quietWhenMissing: a file that cannot be
// opened changes nothing and says nothing (the default file at start-up).
int LoadCustomBrushes(const char *path, bool append, bool quietWhenMissing);
// Writes the set to path through a new file that replaces the old one only
// when whole: ZE_OK or ZE_REPORTED.
int SaveCustomBrushes(const char *path);
void FreeCustomBrushes();
// The set (never null after start-up unless memory ran out).
CustomBrushSet *CustomBrushes();
// The current custom brush (g_customBrushSlot) when its slot holds a
// bitmap with a width and a height, else null.
CustomBrush *CurrentCustomBrush();
// New (2707), Load (2708), Save (2709) and Append (2712) brushes.
int CmdBrushFiles(CommandCall &call);
