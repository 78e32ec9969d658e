// The program's own file dialogs. Until they are built,
// formats/noprintdialog.cpp stands in for the print dialog of an image.
#pragma once
#include "core/runtime/runtime.h"

// Print setup (setup 1) or print (0) for an image window: 1 (or printing's
// result) on OK, 0 on cancel or failure (reported).
int ImagePrintDialog(HWND window, int setup);
