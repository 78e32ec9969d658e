// Stand-ins of the vector objects' parts not built yet: the text tool's
// typing state and the node tool's selection. The subsystem replaces them with its own modules.
#include "objects/objects.h"

int TextTypingActive;

// No node is selected until node editing exists: what the node predicates
// answer for an empty selection.
int NodesCanBreak() { return 0; }
int NodesCanJoin() { return 0; }
int NodesSegmentsAre(int) { return 1; }
int NodesControlsFree() { return 1; }
int NodesFlagState(int32_t, int) { return 1; }
