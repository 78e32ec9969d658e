// The one message of a feature whose module is not built yet. The stand-in
// files of the subsystems (paint/nopaint.cpp, panels/nopanels.cpp, ...) and the
// dispatcher's stand-in handler all answer through it, so the user reads the
// same sentence everywhere.
#pragma once

// Tells the user that a command's feature is not available yet, naming the
// command as its menu item shows it (else by its string); returns 0.
int CommandNotAvailable(int command);
// The same sentence for a feature named by the caller ("Help"); returns 0.
int FeatureNotAvailable(const char *what);
