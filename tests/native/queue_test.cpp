// The queue language: a table of lines and what parsing them gives, the
// number rule, the loop counter, the keywords, and formatting back.
#include "queue/language/qlang.h"
#include <gtest/gtest.h>
#include <climits>
#include <cstring>
#include <string>

namespace {

// A small command table of the shapes the program's rows use.
struct Vars {
  // One byte more than the 259 given as the upper limit in vName, which leaves room for the
  // terminating zero.
  char name[260];
  int32_t type;
  int32_t number;
  int32_t hex;
  double real;
  int16_t shorty;
  // All the RGB values point at the start of this array. Red lands in byte 2, green in byte 1 and
  // blue in byte 0, so RGB=10,20,30 is stored as 30, 20, 10.
  uint8_t colour[16];
} g;

// The last number of a row is what gets stored: TYPE=BMP stores 3, and formatting 3 gives BMP
// again. A word with no row, such as PCX, is a syntax error. The empty row ends the list.
const QueueChoice kTypes[] = {{"*.*", 0, -4}, {"ALL", 0, -3}, {"TGA", 0, 0}, {"TIF", 0, 1}, {"BMP", 0, 3}, {}};
QueueValue vName[] = {{QV_TEXT, 0, g.name, 0, {0, 0, 259}, {}, nullptr}};
QueueValue vType[] = {{QV_CHOICE, 0, &g.type, 0, {0, 0, 4}, {}, kTypes}};
// The three numbers are the default, the lowest and the highest value. With 7, -100 and 100, the
// text 101 gives QR_RANGE and -101 leaves 7 in g.number.
QueueValue vNumber[] = {{QV_INT, 0, &g.number, 0, {7, -100, 100}, {}, nullptr}};
QueueValue vHex[] = {{QV_HEX, 0, &g.hex, 0, {0, INT_MIN, INT_MAX}, {}, nullptr}};
QueueValue vReal[] = {{QV_DOUBLE, 0, &g.real, 0, {1.5, -10, 10}, {}, nullptr}};
QueueValue vShort[] = {{QV_SHORT, 0, &g.shorty, 0, {0, -30000, 30000}, {}, nullptr}};
// One parameter with three values separated by commas, so the count of 3 in its pNum row must
// match the rows here.
QueueValue vRgb[] = {{QV_RED, 0, g.colour, 0, {0, 0, 255}, {}, nullptr},
                     {QV_GREEN, 0, g.colour, 0, {0, 0, 255}, {}, nullptr},
                     {QV_BLUE, 0, g.colour, 0, {0, 0, 255}, {}, nullptr}};
QueueParam pOpen[] = {{"FILENAME=", 0, 1, vName, QP_READFILE}, {"TYPE=", 0, 1, vType, 0}, {}};
// Formatting writes the parameters in this order, and the expected line in
// FormattedLinesParseBackToTheSameValues depends on it.
QueueParam pNum[] = {{"NUMBER=", 0, 1, vNumber, 0}, {"HEX=", 0, 1, vHex, 0}, {"REAL=", 0, 1, vReal, 0},
                     {"SHORT=", 0, 1, vShort, 0},   {"RGB=", 0, 3, vRgb, 0}, {}};
// Tests take rows by index, so a new row belongs after the first two and before the empty one that
// ends the table. FILE:PATH has no id to look a name up by: QC_SECONDNAME marks that its other
// name, FilePath, stands in the row itself.
const QueueCommand kRows[] = {
    {"FILE:OPEN", 6001, nullptr, pOpen, 0, 0, nullptr},
    {"TEST:NUMBERS", 6300, nullptr, pNum, 0, 0, nullptr},
    {"FILE:PATH", 0, nullptr, nullptr, QC_SECONDNAME, 0, "FilePath"},
    {},
};

// Gives the parser and the formatter the second name of a command by its id. An id it does not
// know gives an empty name.
int Names(int id, char *out, size_t size) {
  const char *n = id == 6001 ? "FileOpen" : id == 6300 ? "TestNumbers" : "";
  snprintf(out, size, "%s", n);
  return 1;
}

// Parser state for one test, together with the globals the parser reads.
struct Queue {
  QueueContext q;
  // The command rows, the host and g are globals that outlive a test, so each Queue sets them
  // afresh; otherwise useOldNames set by one test would change the names formatted in the next. A
  // test that needs other rows or host settings must set them after this has run.
  Queue() {
    InitQueueContext(&q);
    g_queueCommandRows = kRows;
    g_queueHost = {};
    g_queueHost.commandName = Names;
    memset(&g, 0, sizeof g);
  }
  ~Queue() { FreeQueueLines(&q); }
  int Parse(const std::string &line) {
    // ParseQueueLine takes its text from lineBuffer, not from an argument. A longer line is cut to
    // fit the buffer.
    snprintf(q.lineBuffer, sizeof q.lineBuffer, "%s", line.c_str());
    return ParseQueueLine(nullptr, &q);
  }
};

TEST(QueueLines, ParseTable) {
  struct Case {
    const char *line;
    // NUMBER=99999999999 does not fit in 32 bits and has to come back as QR_RANGE, not as a
    // wrapped number that might pass the limits.
    int result;
    // For a list of values, those already accepted appear as dots and the one at fault in full:
    // RGB=1,2,300 gives RGB=...,...,300, and RGB=1,2 stops after the second comma, where the third
    // value is missing.
    const char *errorText;  // null: not checked
    const char *name;       // g.name afterwards, null: not checked
  } cases[] = {
      {"FILE:OPEN FILENAME=C:\\a.tif", 0, nullptr, "C:\\a.tif"},
      {"file:open filename=C:\\a.tif", 0, nullptr, "C:\\a.tif"},
      {"FileOpen FILENAME=b.tif", 0, nullptr, "b.tif"},
      {"fileopen FILE=x.tif", 0, nullptr, "x.tif"},
      {"FILE:OPEN FILENAME=\"C:\\My Pictures\\a b.tif\" TYPE=TIF", 0, nullptr, "C:\\My Pictures\\a b.tif"},
      {"FILE:OPEN FILENAME=\"C:\\x,y=z.tif\"", 0, nullptr, "C:\\x,y=z.tif"},
      {"FILE:OPEN  FILENAME=two  TYPE=BMP", 0, nullptr, "two"},
      {"FILE:OPEN TYPE=PCX", QR_SYNTAX, "TYPE=PCX", nullptr},
      {"FILE:OPEN BOGUS=1", QR_SYNTAX, "BOGUS=1", nullptr},
      {"FILE:OPEN FILENAME=", QR_MISSING, "FILENAME=", nullptr},
      {"FILE:OPNE FILENAME=a", QR_UNKNOWN, "FILE:OPNE", nullptr},
      {"", QR_SYNTAX, "(command missing)", nullptr},
      {"     ", QR_SYNTAX, "(command missing)", nullptr},
      {"FilePath", 0, nullptr, nullptr},
      {"FILE:PATH", 0, nullptr, nullptr},
      {"TEST:NUMBERS NUMBER=12abc", QR_SYNTAX, "NUMBER=12abc", nullptr},
      {"TEST:NUMBERS NUMBER=101", QR_RANGE, "NUMBER=101", nullptr},
      {"TEST:NUMBERS NUMBER=99999999999", QR_RANGE, nullptr, nullptr},
      {"TEST:NUMBERS NUMBER=#", QR_SYNTAX, "NUMBER=#", nullptr},  // outside a loop
      {"TEST:NUMBERS RGB=1,2", QR_MISSING, "RGB=...,...,", nullptr},
      {"TEST:NUMBERS RGB=1,2,300", QR_RANGE, "RGB=...,...,300", nullptr},
      {"TEST:NUMBERS REAL=2.5x", QR_SYNTAX, nullptr, nullptr},
      {"[ERROR] SYNTAX=MAYBE", QR_SYNTAX, "SYNTAX=MAYBE", nullptr},
      {"[DIALOG]", QR_DIALOG, nullptr, nullptr},
      {"[QUIT]", QR_STOP, nullptr, nullptr},
      {"[REM] anything = at, all", QR_DONE, nullptr, nullptr},
      {"[LOOPEND]", QR_LOOPEND, nullptr, nullptr},
      {"[LOOP] TIMES=3", QR_LOOP, nullptr, nullptr},
      {"[LOOP] TIMES=-1", QR_RANGE, nullptr, nullptr},
      {"[ONERROR] ARGS=x", QR_SYNTAX, "Program Name Missing", nullptr},
      {"[SUSPEND] POSN=1,2,3", QR_MISSING, nullptr, nullptr},
      {"[SUSPEND] POSN=1,2,3,10000", QR_RANGE, "POSN=...,...,...,10000", nullptr},
  };
  for (const Case &c : cases) {
    // A new Queue for each line, so that an error text or a name left by the line before cannot
    // satisfy the checks.
    Queue t;
    EXPECT_EQ(t.Parse(c.line), c.result) << c.line;
    if (c.errorText) EXPECT_STREQ(t.q.errorText, c.errorText) << c.line;
    if (c.name) EXPECT_STREQ(g.name, c.name) << c.line;
  }
}

// Integers are decimal: a leading zero is no octal prefix, and nothing may follow.
TEST(QueueLines, NumbersAreDecimalAndWhole) {
  struct Case {
    const char *text;
    int result;
    int32_t value;
  } cases[] = {
      {"08", 0, 8},           {"010", 0, 10},          {"-42", 0, -42},       {"+5", 0, 5},
      {"0x10", QR_SYNTAX, 0}, {"12abc", QR_SYNTAX, 0}, {"1.5", QR_SYNTAX, 0}, {"", QR_MISSING, 0},
  };
  for (const Case &c : cases) {
    Queue t;
    // 55 is neither the default 7 nor a value expected below, so a parse that reports success
    // without storing anything is caught.
    g.number = 55;
    EXPECT_EQ(t.Parse(std::string("TEST:NUMBERS NUMBER=") + c.text), c.result) << c.text;
    if (!c.result) EXPECT_EQ(g.number, c.value) << c.text;
  }
  Queue t;
  // HEX is read with or without the 0x prefix; the parse further down leaves it out.
  EXPECT_EQ(t.Parse("TEST:NUMBERS HEX=0xff00 SHORT=-300 REAL=-2.25 RGB=10,20,30"), 0);
  EXPECT_EQ(g.hex, 0xff00);
  EXPECT_EQ(g.shorty, -300);
  EXPECT_EQ(g.real, -2.25);
  EXPECT_EQ(g.colour[2], 10);
  EXPECT_EQ(g.colour[1], 20);
  EXPECT_EQ(g.colour[0], 30);
  EXPECT_EQ(t.Parse("TEST:NUMBERS HEX=ffffffff"), 0);
  // Eight f digits set all 32 bits, which reads as -1 in a signed field.
  EXPECT_EQ(g.hex, -1);
  // Out of range stores the default.
  EXPECT_EQ(t.Parse("TEST:NUMBERS NUMBER=-101"), QR_RANGE);
  EXPECT_EQ(g.number, 7);
}

TEST(QueueLines, TheLoopCounterComesFromTheNumberCharacter) {
  Queue t;
  // loopDepth is the index of the innermost running loop, so 1 means two loops are nested, and -1
  // means none. A bare # reads loops[1], #1 goes one level out to loops[0], and #5 stops at
  // loops[0].
  t.q.loopDepth = 1;
  t.q.loops[0].counter = 40;
  t.q.loops[1].counter = 3;
  EXPECT_EQ(t.Parse("TEST:NUMBERS NUMBER=#"), 0);
  EXPECT_EQ(g.number, 3);
  EXPECT_EQ(t.Parse("TEST:NUMBERS NUMBER=#1"), 0);
  EXPECT_EQ(g.number, 40);
  EXPECT_EQ(t.Parse("TEST:NUMBERS NUMBER=#5"), 0);  // fewer levels: the outermost
  EXPECT_EQ(g.number, 40);
  EXPECT_EQ(t.Parse("TEST:NUMBERS NUMBER=#x"), QR_SYNTAX);
}

TEST(QueueLines, KeywordsSetTheQueueRecord) {
  Queue t;
  uint32_t all = QF_STOPPROCESS | QF_STOPCOMMAND | QF_STOPSYNTAX | QF_STOPRANGE;
  // The stop flags are all set first, so that the N and no answers have something to clear and the
  // two flags not named can be seen to stay.
  t.q.flags |= all;
  EXPECT_EQ(t.Parse("[ERROR] SYNTAX=N RANGE=no"), QR_DONE);
  EXPECT_EQ(t.q.flags & all, QF_STOPPROCESS | QF_STOPCOMMAND);
  // Keywords ignore case and may be shortened: syn stands for SYNTAX and turns back on the flag
  // cleared above.
  EXPECT_EQ(t.Parse("[error] syn=Y"), QR_DONE);
  EXPECT_TRUE(t.q.flags & QF_STOPSYNTAX);
  EXPECT_EQ(t.Parse("[LOOP] START=5 INCR=-2"), QR_LOOP);
  EXPECT_EQ(t.q.loopStart, 5);
  EXPECT_EQ(t.q.loopIncrement, -2);
  // Without TIMES the loop has no practical limit.
  EXPECT_EQ(t.q.loopTimes, INT_MAX);
  EXPECT_EQ(t.Parse("[SUSPEND] POSN=1,2,3,10000"), QR_RANGE);
  // The value out of range is not kept: 54 is stored in place of 10000, although the line is
  // refused.
  EXPECT_EQ(t.q.suspendPlace[3], 54);
  EXPECT_EQ(t.Parse("[SUSPEND] TIME=500 TITLE=\"Wait a bit\""), QR_SUSPEND);
  EXPECT_EQ(t.q.suspendTime, 500);
  EXPECT_STREQ(t.q.suspendTitle, "Wait a bit");
  EXPECT_EQ(t.Parse("[FILECHAR] NUMBERCHAR=$ LISTCHAR=%"), 0);
  EXPECT_STREQ(t.q.numberChar, "$");
  EXPECT_STREQ(t.q.listChar, "%");
  EXPECT_EQ(t.Parse("[OPTIONS] SORTORDER=DOWN WILDSORT=NO"), QR_DONE);
  EXPECT_TRUE(t.q.flags & QF_SORTDOWN);
  EXPECT_FALSE(t.q.flags & QF_WILDSORT);
}

TEST(QueueLines, TokenizerKeepsQuotedPairsWhole) {
  struct Case {
    const char *text;
    // A quote that opens a token is dropped, while one after a keyword stays, as in FILENAME="a
    // b.tif, and tells later steps that the value was quoted. The closing quote goes in both
    // cases.
    std::vector<std::string> tokens;
  } cases[] = {
      {"A B  C", {"A", "B", "C"}},
      {"FILENAME=\"a b.tif\" X", {"FILENAME=\"a b.tif", "X"}},
      {"\"a b\" c", {"a b", "c"}},
      {"x \"y z\"", {"x", "y z"}},
      {"   ", {}},
  };
  for (const Case &c : cases) {
    std::string copy = c.text;
    std::vector<char> buf(copy.begin(), copy.end());
    // The tokenizer takes a writable, zero-terminated buffer, and a vector built from the string's
    // characters has no terminator of its own.
    buf.push_back(0);
    std::vector<std::string> got;
    char *cursor = nullptr;
    // The first call passes the text and later ones pass null, going on from cursor, in the manner
    // of strtok_r.
    for (char *t = QueueLineTok(buf.data(), " ", &cursor); t; t = QueueLineTok(nullptr, " ", &cursor)) got.push_back(t);
    EXPECT_EQ(got, c.tokens) << c.text;
  }
}

TEST(QueueLines, UnescapeResolvesBackslashes) {
  // The text covers each outcome: \n and \T become a line feed and a tab, a doubled backslash
  // becomes one, \q loses its backslash, and a backslash at the very end stays.
  char *s = UnescapeQueueText("a\\nb\\Tc\\\\d\\qe\\");
  EXPECT_STREQ(s, "a\nb\tc\\dqe\\");
  // The result is allocated for the caller, who has to free it.
  free(s);
}

TEST(QueueLines, FormattedLinesParseBackToTheSameValues) {
  Queue t;
  // The blank and the comma would both split the value on playback, so the formatted name has to
  // come out in quotes.
  strcpy(g.name, "C:\\My Pictures\\a,b.tif");
  g.type = 3;
  t.q.command = &kRows[0];
  ASSERT_EQ(FormatQueueLine(nullptr, &t.q), 0);
  EXPECT_STREQ(t.q.lineBuffer, "FileOpen FILENAME=\"C:\\My Pictures\\a,b.tif\" TYPE=BMP");
  // Switches the formatter from the name given by Names to the one in the row, here from
  // TestNumbers to TEST:NUMBERS.
  g_queueHost.useOldNames = 1;
  t.q.command = &kRows[1];
  g.number = -5, g.hex = 0xabc, g.real = 0.5, g.shorty = 12, g.colour[2] = 1, g.colour[1] = 2, g.colour[0] = 3;
  ASSERT_EQ(FormatQueueLine(nullptr, &t.q), 0);
  EXPECT_STREQ(t.q.lineBuffer, "TEST:NUMBERS NUMBER=-5 HEX=0xabc REAL=0.50 SHORT=12 RGB=1,2,3");
  std::string line = t.q.lineBuffer;
  // Cleared so that the values checked next can only have come from the parsed line.
  memset(&g, 0, sizeof g);
  ASSERT_EQ(t.Parse(line), 0);
  EXPECT_EQ(g.number, -5);
  EXPECT_EQ(g.hex, 0xabc);
  // An exact comparison works because REAL is written with two decimals and 0.5 survives that
  // unchanged.
  EXPECT_EQ(g.real, 0.5);
  EXPECT_EQ(g.colour[0], 3);
  // A text with a double quote would be cut on playback: refused.
  strcpy(g.name, "say \"cheese\".tif");
  t.q.command = &kRows[0];
  EXPECT_EQ(FormatQueueLine(nullptr, &t.q), QR_SYNTAX);
  EXPECT_NE(std::string(t.q.errorText).find("double quote"), std::string::npos);
}

TEST(QueueLines, FileTextKeepsLinesOfAnyLength) {
  Queue t;
  // The text ends its lines in different ways: a return with a line feed, a line feed alone, and
  // no break after the last.
  std::string text = "[REM] a\r\n" + std::string(3000, 'x') + "\nlast";
  ASSERT_EQ(QueueTextToLines(&t.q, text.data(), text.size()), 0);
  ASSERT_EQ(t.q.lineCount, 3);
  EXPECT_STREQ(t.q.lines[0], "[REM] a");
  EXPECT_EQ(strlen(t.q.lines[1]), 3000u);
  EXPECT_STREQ(t.q.lines[2], "last");
}

}  // namespace

namespace {
// A choice value that no choice names leaves its parameter out of the line.
TEST(QueueLines, AValueNoChoiceNamesIsLeftOut) {
  Queue t;
  strcpy(g.name, "x.tif");
  // No row of kTypes holds 77. The shortened line still parses because TYPE may be left out.
  g.type = 77;
  t.q.command = &kRows[0];
  g_queueHost.useOldNames = 1;
  ASSERT_EQ(FormatQueueLine(nullptr, &t.q), 0);
  EXPECT_STREQ(t.q.lineBuffer, "FILE:OPEN FILENAME=\"x.tif\"");
  std::string line = t.q.lineBuffer;
  EXPECT_EQ(t.Parse(line), 0);
}
}  // namespace

// A keyword that begins a later keyword of the same line still reaches it
// when named whole, and abbreviations still take the first keyword.
TEST(QueueLines, AKeywordNamedWholeWinsOverAnEarlierOneThatBeginsIt) {
  static int32_t angle, angleOnly;
  static QueueValue vAngle[] = {{QV_INT, 0, &angle, 0, {0, 0, 359}, {}, nullptr}};
  static QueueValue vAngleOnly[] = {{QV_INT, 0, &angleOnly, 0, {0, 0, 1}, {}, nullptr}};
  // The order matters: ANGLE= comes first and begins ANGLEONLY=, so a search that took the first
  // match by prefix would never reach the second row. ANG begins both and goes to the first.
  static QueueParam pShadow[] = {{"ANGLE=", 0, 1, vAngle, 0}, {"ANGLEONLY=", 0, 1, vAngleOnly, 0}, {}};
  // Static because g_queueCommandRows still points here after the test has returned, until the
  // next Queue resets it.
  static const QueueCommand rows[] = {{"APPLY:SHADOW", 2533, nullptr, pShadow, 0, 0, nullptr}, {}};
  struct Case {
    const char *line;
    int32_t angle, angleOnly;
  } cases[] = {
      {"APPLY:SHADOW ANGLEONLY=1", 0, 1},
      {"APPLY:SHADOW angleonly=1 ANGLE=45", 45, 1},
      {"APPLY:SHADOW ANGLE=45", 45, 0},
      {"APPLY:SHADOW ANG=45", 45, 0},  // an abbreviation takes the first keyword it begins
  };
  for (const Case &c : cases) {
    Queue t;
    // Has to follow the construction of t, which installs kRows.
    g_queueCommandRows = rows;
    // These are static and not part of g, so the Queue constructor does not clear them between
    // cases.
    angle = angleOnly = 0;
    EXPECT_EQ(t.Parse(c.line), 0) << c.line << ": " << t.q.errorText;
    EXPECT_EQ(angle, c.angle) << c.line;
    EXPECT_EQ(angleOnly, c.angleOnly) << c.line;
  }
}
