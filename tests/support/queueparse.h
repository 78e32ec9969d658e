// A queue record over the calling thread's option block, for reading and
// writing queue lines in the test's own process without playing them.
#pragma once
#include "core/runtime/options.h"
#include "queue/queue.h"
#include <cstdlib>
#include <string>

struct QueueParser {
  QueueContext *q;
  QueueParser() {
    if (!g_optionBlock) InitThreadOptions(1);
    InitQueueLanguage();
    q = (QueueContext *)calloc(1, sizeof(QueueContext));
    InitQueueContext(q);
    q->options = Options();
  }
  ~QueueParser() {
    FreeQueueLines(q);
    free(q);
  }
  QueueParser(const QueueParser &) = delete;
  QueueParser &operator=(const QueueParser &) = delete;
  // The line's result: 0 when it parsed, else the error code (its text in q->errorText).
  int Parse(const std::string &line, HWND window = nullptr) {
    CopyText(q->lineBuffer, sizeof q->lineBuffer, line.c_str());
    return ParseQueueLine(window, q);
  }
  int operator()(const std::string &line, HWND window = nullptr) { return Parse(line, window); }
};
