/*
 * Supplies a program entry that returns 0 at once, and each thread's own context, built on first
 * use.
 */
#include "core/startup.h"
int ZadiriMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
#include "core/options.h"
ThreadContext &TC() { static thread_local ThreadContext tc; return tc; }
