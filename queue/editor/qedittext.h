// The text side of the Queue Edit dialog: the edit control's text made into
// queue lines and back, the line a playing queue is on found in that text,
// and the search and replace of the Find and Replace boxes. Portable (no
// windows.h); the dialog itself is queue/editor/queueedit.cpp.
#pragma once
#include "queue/language/qlang.h"
#include <cstddef>
#include <string>

enum : size_t { QEDIT_NOTFOUND = (size_t)-1 };

// The queue's lines as the editor shows them: each cut at QUEUE_LINE_MAX
// characters and followed by a carriage return and line feed.
std::string QueueLinesToEditText(const QueueContext *queue);
// The editor's text as the queue's lines (those it had are freed first): a
// line ends at a carriage return, a line feed or both, and empty lines are
// dropped. 0, or -3 when memory fails (the queue then has no lines).
int QueueEditTextToLines(QueueContext *queue, const char *text, size_t size);
// Where the queue line of that index stands in the text: the index counts
// the lines QueueEditTextToLines keeps. False when the text has fewer.
bool QueueEditLineSpan(const char *text, size_t size, int index, size_t *start, size_t *end);
// The start of the text line that holds offset at.
size_t QueueEditLineStart(const char *text, size_t size, size_t at);
// The first match of what at or after from: exact with matchCase, else
// letters compared in upper case. QEDIT_NOTFOUND when none or what is empty.
size_t FindQueueEditText(const char *text, size_t size, size_t from, const char *what, bool matchCase);
// Every match from from on replaced by with, the search going on after each
// replacement: the count; *lastEnd (when given) receives the end of the last
// replacement.
size_t ReplaceAllQueueEditText(std::string &text, size_t from, const char *what, const char *with, bool matchCase,
                               size_t *lastEnd);
