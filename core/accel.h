// Keyboard shortcuts: the live accelerator table the message loop applies.
#pragma once
#include "core/app.h"
#undef LoadAccelerators  // ours loads the program's table; windows.h's is LoadAcceleratorsA

void LoadAccelerators();
void FreeAccelerators();
