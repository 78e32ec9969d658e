// The Queue Edit dialog's text: lines to text and back, line spans, search
// and replace (see qedittext.h).
#include "queue/editor/qedittext.h"
#include <cstring>

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }

bool Break(char c) { return c == '\r' || c == '\n'; }

// Calls take(start, end) for every non-empty line of the text, in order,
// until it answers false.
template <class F>
void EachLine(const char *text, size_t size, F take) {
  size_t i = 0;
  while (i < size) {
    size_t start = i;
    while (i < size && !Break(text[i])) i++;
    if (i > start && !take(start, i)) return;
    // A carriage return and the line feed after it end one line.
    if (i < size && text[i] == '\r') i++;
    if (i < size && text[i] == '\n') i++;
  }
}

}  // namespace

std::string QueueLinesToEditText(const QueueContext *q) {
  std::string text;
  for (int i = 0; q && i < q->lineCount; i++) {
    const char *line = q->lines[i];
    text.append(line, strnlen(line, QUEUE_LINE_MAX));
    text += "\r\n";
  }
  return text;
}

int QueueEditTextToLines(QueueContext *q, const char *text, size_t size) {
  FreeQueueLines(q);
  int result = 0;
  EachLine(text, size, [&](size_t start, size_t end) {
    if (AddQueueLine(q, text + start, q->lineCount, end - start)) result = -3;
    return result == 0;
  });
  if (result) FreeQueueLines(q);
  return result;
}

bool QueueEditLineSpan(const char *text, size_t size, int index, size_t *start, size_t *end) {
  bool found = false;
  int n = 0;
  EachLine(text, size, [&](size_t s, size_t e) {
    if (n++ != index) return true;
    *start = s, *end = e, found = true;
    return false;
  });
  return found;
}

size_t QueueEditLineStart(const char *text, size_t size, size_t at) {
  if (at > size) at = size;
  while (at > 0 && !Break(text[at - 1])) at--;
  return at;
}

size_t FindQueueEditText(const char *text, size_t size, size_t from, const char *what, bool matchCase) {
  const size_t n = what ? strlen(what) : 0;
  if (!n || from > size || size - from < n) return QEDIT_NOTFOUND;
  for (size_t at = from; at + n <= size; at++) {
    size_t k = 0;
    if (matchCase)
      while (k < n && text[at + k] == what[k]) k++;
    else
      while (k < n && Upper(text[at + k]) == Upper(what[k])) k++;
    if (k == n) return at;
  }
  return QEDIT_NOTFOUND;
}

size_t ReplaceAllQueueEditText(std::string &text, size_t from, const char *what, const char *with, bool matchCase,
                               size_t *lastEnd) {
  const size_t n = what ? strlen(what) : 0, m = with ? strlen(with) : 0;
  size_t count = 0;
  for (size_t at; (at = FindQueueEditText(text.data(), text.size(), from, what, matchCase)) != QEDIT_NOTFOUND;) {
    text.replace(at, n, with ? with : "", m);
    // On after the replacement: a replacement holding the text is not found again.
    from = at + m;
    count++;
    if (lastEnd) *lastEnd = from;
  }
  return count;
}
