// The panels' commands that have no handler of their own say so.
#include "panels/panels.h"
#include "core/commands/commandprocs.h"

// Until the subsystem is built its commands say so.
int PanelsCommand(CommandCall &call) { return CmdOwnerStandIn(call); }
