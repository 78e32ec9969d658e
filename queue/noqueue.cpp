// Stand-ins of browsing until it is built: help has no queue keyword.
// The subsystem replaces this file with its own modules.
#include "queue/queue.h"

char g_queueHelpKeyword[256];
