// The queue hook of the clipboard's file line: a line starts from no file
// and no format, so a name or type an earlier line left is not read again.
#include "paint/paint.h"
#include "queue/queue.h"

int ClipboardFileQueueHook(HWND, QueueContext *queue, int mode) {
  OptionBlock *o = queue ? queue->options : nullptr;
  if (o && mode == QH_TOKEN) {
    o->fileName[0] = 0;
    o->openFormat = -1;
  }
  return QR_DISPATCH;
}
