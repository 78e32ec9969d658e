// The program's entry: everything else lives in the core library, so that the
// test programs link the same code.
#include "core/app/frame.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  return ZadiriMain(instance, previous, commandLine, show);
}
