// Stand-ins of the macro queue, printing and browsing until they are built:
// nothing records, plays or prints; a queue log line goes to the debug trace
// and a queue to play is answered with "not available yet".
// The subsystem replaces this file with its own modules.
#include "queue/queue.h"
#include "core/commands/commandprocs.h"
#include "core/memory/imagerec.h"
#include "core/commands/notavailable.h"
#include "resources/resource.h"

char g_queueHelpKeyword[256];

int QueueLog(QueueContext *, int, const char *text, const char *caption) {
  DebugPrintf("Queue log: %s: %s", caption ? caption : "", text ? text : "");
  return 0;
}
int QueueRecord(HWND, QueueContext *, int, int, int) { return 0; }
int IsImagePrinting(ImageRecord *) { return 0; }
int PrintImage(ImageRecord *) { return CommandNotAvailable(CMD_FilePrint); }
void QueueCloseAll() {}
void FreeQueueLines(QueueContext *) {}
int QueueOpenAndPlay(HWND, const char *path) {
  DebugPrintf("Queue '%s'", path ? path : "");
  ErrorBox(nullptr, nullptr, MB_OK | MB_ICONINFORMATION, "Playing queue '%s' is not available yet.", path ? path : "");
  return 0;
}
int QueueStop(ImageRecord *) { return 0; }
int IsQueueRunning() { return 0; }
int IsQueueSuspended() { return 0; }
HWND SetQueueWindow(HWND) { return nullptr; }
void DefaultCaptionFont(LOGFONTA *, int) {}
int AllocPageSetup(ImageRecord *record, int create) {
  if (!create && record) record->PageSetup = nullptr;
  return 0;
}

// Until the subsystem is built its commands say so.
int PrintQueueCommand(CommandCall &call) { return CmdOwnerStandIn(call); }
