// The Queue Edit dialog's text: the editor's text made into queue lines and
// back, the span of a queue line in a text with blank lines, and the search
// and Replace All of its Find and Replace boxes, against texts written out
// by hand.
#include "queue/editor/qedittext.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const QueueContext &q) {
  std::vector<std::string> out;
  for (int i = 0; i < q.lineCount; i++) out.push_back(q.lines[i]);
  return out;
}

struct Queue {
  QueueContext q{};
  ~Queue() { FreeQueueLines(&q); }
};

TEST(QueueEditText, TextBecomesLinesWithoutBlankOnes) {
  const struct {
    const char *text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"\r\n\r\n", {}},
      {"FILE:NEW\r\n", {"FILE:NEW"}},
      {"FILE:NEW", {"FILE:NEW"}},  // the last line needs no break
      {"A\r\n\r\n\r\nB\r\n", {"A", "B"}},
      {"A\rB\nC\r\nD", {"A", "B", "C", "D"}},  // pasted text may break lines either way
      {"A\n\rB", {"A", "B"}},                  // a line feed then a return: a blank line between
      {" \r\n", {" "}},                        // a blank is text: the parser says what it makes of it
  };
  for (const auto &c : cases) {
    Queue w;
    AddQueueLine(&w.q, "old", 0, 3);  // what the queue had goes
    ASSERT_EQ(QueueEditTextToLines(&w.q, c.text, strlen(c.text)), 0) << c.text;
    EXPECT_EQ(Lines(w.q), c.lines) << c.text;
  }
}

TEST(QueueEditText, LinesBecomeTextWithLineBreaksAndAreCutAtTheLineLimit) {
  Queue w;
  const std::string longLine(QUEUE_LINE_MAX + 30, 'x');
  for (const std::string &s : {std::string("[LOOP] TIMES=3"), std::string(""), longLine})
    AddQueueLine(&w.q, s.c_str(), w.q.lineCount, s.size());
  EXPECT_EQ(QueueLinesToEditText(&w.q), "[LOOP] TIMES=3\r\n\r\n" + std::string(QUEUE_LINE_MAX, 'x') + "\r\n");
  EXPECT_EQ(QueueLinesToEditText(nullptr), "");
  // And back: the blank line is gone, the rest as shown.
  const std::string text = QueueLinesToEditText(&w.q);
  ASSERT_EQ(QueueEditTextToLines(&w.q, text.data(), text.size()), 0);
  EXPECT_EQ(Lines(w.q), (std::vector<std::string>{"[LOOP] TIMES=3", std::string(QUEUE_LINE_MAX, 'x')}));
}

// The line a playing queue is on is counted without the blank lines, which
// the queue never had.
TEST(QueueEditText, QueueLineSpansSkipBlankLines) {
  const std::string text = "\r\nFIRST\r\n\r\n\r\nSECOND LINE\r\nTHIRD";
  const struct {
    int index;
    bool found;
    size_t start, end;
  } cases[] = {{0, true, 2, 7}, {1, true, 13, 24}, {2, true, 26, 31}, {3, false, 0, 0}, {-1, false, 0, 0}};
  for (const auto &c : cases) {
    size_t s = 99, e = 99;
    EXPECT_EQ(QueueEditLineSpan(text.data(), text.size(), c.index, &s, &e), c.found) << c.index;
    if (c.found) EXPECT_EQ(text.substr(s, e - s), text.substr(c.start, c.end - c.start)) << c.index;
    if (c.found) EXPECT_EQ(s, c.start) << c.index;
  }
  const struct { size_t at, start; } starts[] = {{0, 0}, {4, 2}, {7, 2}, {9, 9}, {20, 13}, {31, 26}, {500, 26}};
  for (const auto &c : starts) EXPECT_EQ(QueueEditLineStart(text.data(), text.size(), c.at), c.start) << c.at;
}

TEST(QueueEditText, FindSearchesFromTheCaretToTheEnd) {
  const std::string text = "Edit:Undo\r\nEDIT:UNDO\r\nedit:undo";
  const struct {
    size_t from;
    const char *what;
    bool matchCase;
    size_t at;
  } cases[] = {
      {0, "EDIT", true, 11},
      {0, "edit", false, 0},
      {1, "edit", false, 11},
      {12, "edit", false, 22},
      {23, "edit", false, QEDIT_NOTFOUND},  // no wrap to the start
      {0, "edit", true, 22},
      {0, "Undo", true, 5},
      {0, "t:u", false, 3},
      {0, "", false, QEDIT_NOTFOUND},
      {0, "undo\r\ne", false, 5},
      {27, "undo", false, 27},
      {28, "undo", false, QEDIT_NOTFOUND},
      {99, "e", false, QEDIT_NOTFOUND},  // a caret past the end finds nothing
  };
  for (const auto &c : cases)
    EXPECT_EQ(FindQueueEditText(text.data(), text.size(), c.from, c.what, c.matchCase), c.at)
        << c.what << " from " << c.from;
}

TEST(QueueEditText, ReplaceAllGoesOnAfterEachReplacement) {
  const struct {
    const char *text;
    size_t from;
    const char *what, *with;
    bool matchCase;
    const char *result;
    size_t count, lastEnd;
  } cases[] = {
      {"aXa xa", 0, "x", "yy", false, "ayya yya", 2, 7}, {"aXa xa", 0, "x", "yy", true, "aXa yya", 1, 6},
      {"aXa xa", 3, "x", "", false, "aXa a", 1, 4},  // from the caret on only
      {"ab", 0, "b", "bb", false, "abb", 1, 3},      // a replacement holding the text is not searched again
      {"aaaa", 0, "aa", "a", false, "aa", 2, 2},     // matches do not overlap
      {"abc", 0, "z", "y", false, "abc", 0, 0},      // nothing found: untouched
      {"abc", 0, "", "y", false, "abc", 0, 0},       // nothing to find
  };
  for (const auto &c : cases) {
    std::string text = c.text;
    size_t lastEnd = 0;
    EXPECT_EQ(ReplaceAllQueueEditText(text, c.from, c.what, c.with, c.matchCase, &lastEnd), c.count) << c.text;
    EXPECT_EQ(text, c.result) << c.text;
    EXPECT_EQ(lastEnd, c.lastEnd) << c.text;
  }
}

}  // namespace
