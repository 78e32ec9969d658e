// Stand-ins of printing and browsing until they are built: nothing prints,
// no page setup is kept and help has no queue keyword.
// The subsystem replaces this file with its own modules.
#include "queue/queue.h"
#include "core/memory/imagerec.h"
#include "core/commands/notavailable.h"
#include "resources/resource.h"

char g_queueHelpKeyword[256];

int IsImagePrinting(ImageRecord *) { return 0; }
int PrintImage(ImageRecord *) { return CommandNotAvailable(CMD_FilePrint); }
void DefaultCaptionFont(LOGFONTA *, int) {}
int AllocPageSetup(ImageRecord *record, int create) {
  if (!create && record) record->PageSetup = nullptr;
  return 0;
}
