// Fuzzes the queue language: any text is split into lines, each line parsed
// against the keyword rows; no input may fault, and every result is a line result.
#include "queue/language/qlang.h"
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static QueueContext q;
  InitQueueContext(&q);
  q.loopDepth = size & 1 ? 0 : -1;
  if (QueueTextToLines(&q, (const char *)data, size)) return 0;
  for (int i = 0; i < q.lineCount && i < 64; i++) {
    size_t n = strlen(q.lines[i]);
    if (n > QUEUE_LINE_MAX) continue;
    memcpy(q.lineBuffer, q.lines[i], n + 1);
    int r = ParseQueueLine(nullptr, &q);
    if (r < 0 || r > QR_SUSPEND) abort();
    if (r == QR_DISPATCH && q.command) {
      if (FormatQueueLine(nullptr, &q) > QR_SUSPEND) abort();
    }
  }
  if (q.listFile) fclose(q.listFile);
  FreeQueueLines(&q);
  return 0;
}
