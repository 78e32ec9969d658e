// Start-up, the frame window and the ordered shutdown.
#pragma once
#include "core/app.h"

int ZadiriMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
