// The live accelerator table.
#include "core/accel.h"

static bool s_created;  // built from entries (then ours to destroy)

void LoadAccelerators() {
  g_accelerators = LoadAcceleratorsA(GetModuleHandleA(nullptr), "ZADIRI_ACCELERATORS");
  s_created = false;
}

void FreeAccelerators() {
  if (s_created && g_accelerators) DestroyAcceleratorTable(g_accelerators);
  g_accelerators = nullptr;
  s_created = false;
}
