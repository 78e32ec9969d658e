// Image files and acquisition: the operations the application core calls at
// start-up and shutdown.
#pragma once
#include "core/runtime/options.h"

void ScanPlugins(const char *folder);
void CloseImportLibMutex();
void ClosePhotoCDMutex();
