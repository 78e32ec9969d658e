// Stand-ins of the vector objects' parts not built yet: the text tool's
// typing state. The subsystem replaces them with its own modules.
#include "objects/objects.h"

int TextTypingActive;
