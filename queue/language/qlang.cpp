// The queue language: line grammar, value conversion into option variables,
// the bracket-keyword rows and the queue record's lines. Portable.
#include "queue/language/qlang.h"
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Turns one line of queue text into option variables and turns the variables back into text,
// driven in both directions by the same command table. ParseQueueLine looks up the row for the
// first word, matches the other words to its parameters and stores their values at the addresses
// QueueValueAddress resolves; FormatQueueLine walks the row's parameters and writes them out. The
// QueueContext carries the state between the steps: lineBuffer, which parsing cuts up in place,
// the current command and param, parseCursor and errorText. Hooks are called with the options lock
// released, while table-driven values are read and written with it held.
QueueHost g_queueHost;
const QueueCommand *g_queueCommandRows;

namespace {

// Copies at most size - 1 characters and terminates the result, so overlong text is cut silently.
// A size of 0 writes nothing, not even the terminator.
void CopyCut(char *to, size_t size, const char *from) {
  if (!size) return;
  size_t n = strlen(from);
  if (n >= size) n = size - 1;
  memcpy(to, from, n);
  to[n] = 0;
}

void SetError(QueueContext *q, const char *text) { CopyCut(q->errorText, sizeof q->errorText, text ? text : ""); }

// The room left is counted from the present end of errorText, so a long message loses its tail and
// stays terminated.
void AppendError(QueueContext *q, const char *text) {
  size_t have = strlen(q->errorText);
  CopyCut(q->errorText + have, sizeof q->errorText - have, text);
}

void Lock(int enter) {
  if (g_queueHost.lockOptions) g_queueHost.lockOptions(enter);
}

// strtok_r over the value text (the runtime's tokenizer: leading delimiters skipped).
char *ValueTok(char *text, const char *delimiters, char **cursor) {
  // A null text continues at the cursor. Runs of delimiters collapse, so with a comma as delimiter
  // ",,6" gives "6" as its first token, not an empty one.
  char *p = text ? text : *cursor;
  if (!p) return nullptr;
  p += strspn(p, delimiters);
  if (!*p) {
    *cursor = p;
    return nullptr;
  }
  char *end = p + strcspn(p, delimiters);
  // At the end of the text the cursor stays on the terminator, which makes the next call return
  // null.
  if (*end) *end++ = 0;
  *cursor = end;
  return p;
}

// Reads a whole number: decimal (hexadecimal for QV_HEX, with or without
// "0x"); nothing may follow it. 0, QR_SYNTAX, or QR_RANGE beyond 32 bits.
int ReadWhole(const char *text, int base, double *out) {
  // strtoll would skip a leading space, so it is refused beforehand.
  if (!*text || *text == ' ') return QR_SYNTAX;
  errno = 0;
  char *end;
  long long v = strtoll(text, &end, base);
  if (end == text || *end) return QR_SYNTAX;
  // Hexadecimal words above INT32_MAX wrap to their signed form: 0xFFFFFFFF is 4294967295, less
  // 4294967296 gives -1. This has to come before the range test, which would refuse them.
  if (base == 16 && v > INT32_MAX && v <= (long long)UINT32_MAX) v -= 0x100000000LL;  // a word's top bit
  if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return QR_RANGE;
  *out = (double)v;
  return 0;
}

// Needs the whole text to be one number. The finite test also turns away "inf", "nan" and
// overflowing input such as 1e999, so callers can compare the result with limits.
bool ReadReal(const char *text, double *out) {
  if (!*text) return false;
  char *end;
  double v = strtod(text, &end);
  if (end == text || *end || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// k is 0 for the default, 1 for the minimum and 2 for the maximum; shifting QVF_DEFPTR by k gives
// the flags 2, 4 and 8. A pointed-to limit is read at each call, so it follows changes in that
// variable. For QV_FLOAT the pointer must lead to a double, not a float, and a null pointer counts
// as 0.
double Limit(const QueueValue *d, int k) {
  if (d->flags & (QVF_DEFPTR << k)) {
    if (!d->numberPtr[k]) return 0;
    if (d->type == QV_FLOAT || d->type == QV_DOUBLE) return *(const double *)d->numberPtr[k];
    return *(const int32_t *)d->numberPtr[k];
  }
  return d->number[k];
}

// The maximum slot of a text value counts characters without the terminator; ConvertValue adds the
// extra byte.
int TextCapacity(const QueueValue *d) {
  int n = (int)Limit(d, 2);
  return n > 0 ? n : 0;
}

const QueueChoice *Choices(const QueueValue *d) { return (const QueueChoice *)d->choices; }

// Stores a converted number by type.
void StoreNumber(void *at, int type, double v) {
  uint8_t *b = (uint8_t *)at;
  if (type == QV_FLOAT) {
    float f = (float)v;
    memcpy(at, &f, sizeof f);
    return;
  }
  if (type == QV_DOUBLE) {
    memcpy(at, &v, sizeof v);
    return;
  }
  // Clamps first, because converting an out-of-range double to int32_t is undefined. The narrower
  // types below then keep just the low bits, so 300 stored as a byte would become 44; ConvertValue
  // checks the descriptor's limits before storing a parsed value.
  int32_t i = v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : (int32_t)v;
  switch (type) {
    case QV_SHORT: *(int16_t *)at = (int16_t)i; break;
    case QV_BYTE: *b = (uint8_t)i; break;
    case QV_WORDRED: b[2] = (uint8_t)i; break;
    case QV_WORDGREEN: b[1] = (uint8_t)i; break;
    case QV_WORDBLUE: b[0] = (uint8_t)i; break;
    case QV_WORDALPHA: b[3] = (uint8_t)i; break;
    case QV_RED: b[2] = (uint8_t)i; break;
    case QV_GREEN: b[1] = (uint8_t)i; break;
    case QV_BLUE: b[0] = (uint8_t)i; break;
    // Alpha goes to three places at once, so the variable must span at least 13 bytes. ReadNumber
    // takes it back from byte 3 alone.
    case QV_ALPHA: b[3] = b[7] = b[12] = (uint8_t)i; break;
    case QV_CYAN: b[10] = (uint8_t)i; break;
    case QV_MAGENTA: b[9] = (uint8_t)i; break;
    case QV_YELLOW: b[8] = (uint8_t)i; break;
    case QV_BLACK: b[11] = (uint8_t)i; break;
    default: memcpy(at, &i, sizeof i); break;
  }
}

// Counterpart of StoreNumber: the byte positions here must stay in step with those there, or a
// recorded value would differ from the one played.
double ReadNumber(const void *at, int type) {
  const uint8_t *b = (const uint8_t *)at;
  int32_t i;
  switch (type) {
    case QV_FLOAT: {
      float f;
      memcpy(&f, at, sizeof f);
      return f;
    }
    case QV_DOUBLE: {
      double d;
      memcpy(&d, at, sizeof d);
      return d;
    }
    case QV_SHORT: return *(const int16_t *)at;
    case QV_BYTE: return b[0];
    case QV_WORDRED:
    case QV_RED: return b[2];
    case QV_WORDGREEN:
    case QV_GREEN: return b[1];
    case QV_WORDBLUE:
    case QV_BLUE: return b[0];
    case QV_WORDALPHA:
    case QV_ALPHA: return b[3];
    case QV_CYAN: return b[10];
    case QV_MAGENTA: return b[9];
    case QV_YELLOW: return b[8];
    case QV_BLACK: return b[11];
    default: memcpy(&i, at, sizeof i); return i;
  }
}

// Choice rule: the value text against choices min..max over the text's length.
int MatchChoice(const QueueValue *d, const char *text, int first, int last) {
  // The text may abbreviate a choice, ignoring case, and the first row that fits wins. With the
  // rows "LEFT" and "LOW", "L" gives LEFT and "LO" gives LOW, so row order matters.
  size_t n = strlen(text);
  if (!n || !d->choices) return -1;
  for (int k = first; k <= last; k++) {
    const char *c = Choices(d)[k].text;
    // A null text ends the table even when the last index lies further on.
    if (!c) break;
    if (strlen(c) >= n && strncasecmp(c, text, n) == 0) return k;
  }
  return -1;
}

// Stores one value by its descriptor and returns QR_DISPATCH, or the code that ends the line. A
// syntax error leaves the variable as it was, whereas a number out of range resets it to the
// default.
int ConvertValue(QueueContext *q, const QueueParam *p, const QueueValue *d, char *text) {
  void *at = QueueValueAddress(q, d);
  if (!at) return QR_DISPATCH;  // a descriptor without a variable takes nothing
  switch (d->type) {
    case QV_TEXT:
    case QV_TEXTPTR: {
      char *to = d->type == QV_TEXT ? (char *)at : *(char **)at;
      if (!to) return QR_DISPATCH;
      size_t size = (size_t)TextCapacity(d) + 1;
      while (*text == '"') text++;
      // File names go through the host's expansion when there is one. A nonzero result ends the
      // line before the variable is touched.
      if ((p->flags & (QP_READFILE | QP_WRITEFILE | QP_PATH)) && g_queueHost.expandName) {
        char name[QUEUE_NAME];
        int r = g_queueHost.expandName(q, p, text, name, sizeof name);
        if (r) return r;
        CopyCut(to, size, name);
      } else {
        CopyCut(to, size, text);
      }
      return QR_DISPATCH;
    }
    case QV_CHOICE:
    case QV_CHOICE64:
    case QV_CHOICEBYTE: {
      // For choices, the minimum and maximum are row indexes in the choice table, not limits on
      // the stored value.
      int k = MatchChoice(d, text, (int)Limit(d, 1), (int)Limit(d, 2));
      if (k < 0) return QR_SYNTAX;
      int64_t v = Choices(d)[k].value;
      if (d->type == QV_CHOICE64)
        memcpy(at, &v, sizeof v);
      else if (d->type == QV_CHOICEBYTE)
        *(uint8_t *)at = (uint8_t)v;
      else {
        int32_t w = (int32_t)v;
        memcpy(at, &w, sizeof w);
      }
      return QR_DISPATCH;
    }
    case QV_FLAGBIT: {
      int k = MatchChoice(d, text, 0, 1);
      if (k < 0) return QR_SYNTAX;
      uint32_t w;
      memcpy(&w, at, sizeof w);
      uint32_t bits = (uint32_t)Choices(d)[k].value;
      // Row 0 holds an AND mask and row 1 the bits to set. For bit 4 the mask is 0xFFFFFFFB: a
      // word of 7 becomes 3 with the first row, and 3 becomes 7 again with the second. Other bits
      // of the word survive.
      w = k == 0 ? (w & bits) : (w | bits);
      memcpy(at, &w, sizeof w);
      return QR_DISPATCH;
    }
    case QV_INDEX: {
      double v;
      if (int r = ReadWhole(text, 10, &v)) return r;
      // The limits must match the size of the table, since this check is what keeps the lookup
      // below within it.
      if (GetQueueValueRange(v, d)) return QR_RANGE;
      // The table entry is stored, not the number typed: with the table 0, 90, 180 the text "1"
      // stores 90.
      int32_t w = ((const int32_t *)d->choices)[(int)v];
      memcpy(at, &w, sizeof w);
      return QR_DISPATCH;
    }
    default: {
      double v;
      int r = ParseQueueNumber(q, d->type, text, &v);
      // A number too large for 32 bits is treated like one outside the limits: the default is
      // stored and QR_RANGE is still returned.
      if (r == QR_RANGE) StoreNumber(at, d->type, Limit(d, 0));
      if (r) return r;
      if (GetQueueValueRange(v, d)) {
        StoreNumber(at, d->type, Limit(d, 0));
        return QR_RANGE;
      }
      StoreNumber(at, d->type, v);
      return QR_DISPATCH;
    }
  }
}

const QueueParam *FindParam(const QueueCommand *c, const char *token) {
  if (!c->params) return nullptr;
  // Only the part before "=" names the parameter; a word that starts with "=" has no name and
  // matches nothing.
  size_t given = strcspn(token, "=");
  if (!given) return nullptr;
  // A keyword named whole wins over an earlier one that begins it (ANGLE= and
  // ANGLEONLY= of one line); else the first keyword the name abbreviates.
  for (int whole = 1; whole >= 0; whole--) {
    for (const QueueParam *p = c->params; p->keyword; p++) {
      size_t own = strlen(p->keyword);
      if (own && p->keyword[own - 1] == '=') own--;
      if (whole && own != given) continue;
      // The second pass compares over the shorter of the two names, so "ANG" finds ANGLE=, and a
      // word longer than the keyword matches too if it begins with it. Table order decides between
      // several candidates.
      size_t n = given < own ? given : own;
      if (strncasecmp(token, p->keyword, n) == 0) return p;
    }
  }
  return nullptr;
}

// Appends to the line buffer; false when it would not fit.
bool Append(QueueContext *q, const char *text) {
  // The buffer has one byte beyond QUEUE_LINE_MAX for the terminator. A text that does not fit is
  // refused whole, leaving the line unchanged.
  size_t have = strlen(q->lineBuffer), n = strlen(text);
  if (have + n > QUEUE_LINE_MAX) return false;
  memcpy(q->lineBuffer + have, text, n + 1);
  return true;
}

}  // namespace

void InitQueueContext(QueueContext *q) {
  // Clears pointers without freeing what they hold, so a used record needs FreeQueueLines first or
  // its lines leak.
  memset(q, 0, sizeof *q);
  strcpy(q->logName, "QUEUE.LOG");
  strcpy(q->numberChar, "#");
  strcpy(q->fillChar, "0");
  strcpy(q->listChar, "@");
  q->flags = QF_WILDSORT;
  q->suspendPlace[0] = 6;
  q->suspendPlace[1] = 6;
  q->suspendPlace[2] = 160;
  q->suspendPlace[3] = 54;
  // -1 means no loop is active; 0 already stands for the outermost loop, so the cleared value
  // would not do.
  q->loopDepth = -1;
}

// Offsets let one static table serve several records and option blocks. Without an option block
// the result is null, which ConvertValue takes as nothing to store.
void *QueueValueAddress(QueueContext *q, const QueueValue *d) {
  if (d->flags & QVF_INOPTIONS) return q && q->options ? (char *)q->options + d->offset : nullptr;
  if (d->flags & QVF_INQUEUE) return q ? (char *)q + d->offset : nullptr;
  return d->variable;
}

char *QueueLineTok(char *text, const char *delimiters, char **cursor) {
  char *p = text ? text : *cursor;
  if (!p) return nullptr;
  // The first quote pair is located before any cutting, since the zero bytes written later would
  // hide it.
  char *open = strchr(p, '"');
  char *close = open ? strchr(open + 1, '"') : nullptr;
  p += strspn(p, delimiters);
  if (!*p) {
    *cursor = p;
    return nullptr;
  }
  while (*p == '"') p++;
  char *token = p;
  char *delim = p + strcspn(p, delimiters);
  if (!*delim) delim = nullptr;
  // Cuts at the closing quote when the delimiter lies inside the pair or after it. In TEXT="a b"
  // X=1 the first space is inside, so the token is TEXT="a b with its opening quote, which
  // ValueTok later strips. A delimiter before the opening quote means the pair belongs to a later
  // word, and that delimiter ends the token.
  if (close && close >= p && (!delim || delim > close || (delim > open && delim < close))) {
    *close = 0;
    *cursor = close + 1;
    return token;
  }
  if (delim) {
    *delim = 0;
    *cursor = delim + 1;
  } else {
    *cursor = p + strlen(p);
  }
  return token;
}

// An escape shrinks two characters to one, so the copy never outgrows the source. A lone backslash
// at the end is kept, and null is returned when memory runs out.
char *UnescapeQueueText(const char *text) {
  size_t n = strlen(text);
  char *out = (char *)malloc(n + 1);
  if (!out) return nullptr;
  char *o = out;
  for (const char *s = text; *s; s++) {
    if (*s == '\\' && s[1]) {
      s++;
      *o++ = (*s == 'n' || *s == 'N') ? '\n' : (*s == 't' || *s == 'T') ? '\t' : *s;
    } else {
      *o++ = *s;
    }
  }
  *o = 0;
  return out;
}

const char *QueueCommandName(const QueueCommand *row, int useOld, char *out, size_t size) {
  if (!size) return out;
  out[0] = 0;
  if (!row) return out;
  if (!useOld) {
    // An empty name from the host counts as none, so the search goes on to the second name and
    // then the token.
    if (row->id && g_queueHost.commandName && g_queueHost.commandName(row->id, out, size) && out[0]) return out;
    if ((row->flags & QC_SECONDNAME) && row->secondName) {
      CopyCut(out, size, row->secondName);
      return out;
    }
  }
  CopyCut(out, size, row->token);
  return out;
}

namespace {
template <class F>
const QueueCommand *EachRow(F want) {
  // The program's rows come first and hide a keyword row of the same name or id. They end at a
  // null token, while the keyword rows are bounded by their count.
  for (const QueueCommand *c = g_queueCommandRows; c && c->token; c++)
    if (want(c)) return c;
  for (int k = 0; k < QUEUE_KEYWORD_ROWS; k++)
    if (want(&g_queueKeywordRows[k])) return &g_queueKeywordRows[k];
  return nullptr;
}
}  // namespace

// Accepts the token as well as the current command name, so lines written under either naming can
// be read back. Unlike parameters and choices, command names cannot be abbreviated.
const QueueCommand *LookupQueueCommand(const char *name) {
  if (!name || !*name) return nullptr;
  return EachRow([name](const QueueCommand *c) {
    if (strcasecmp(c->token, name) == 0) return true;
    char own[128];
    QueueCommandName(c, 0, own, sizeof own);
    return strcasecmp(own, name) == 0;
  });
}

const QueueCommand *LookupQueueCommandId(int id) {
  // 0 marks a row without an id, and searching for it would return the first such row.
  if (!id) return nullptr;
  return EachRow([id](const QueueCommand *c) { return c->id == id; });
}

int GetQueueValueRange(double v, const QueueValue *d) {
  double lo = Limit(d, 1), hi = Limit(d, 2);
  if (d->type == QV_FLOAT || d->type == QV_DOUBLE) return v < lo || v > hi;
  // Both limits are inclusive. Integer types compare after truncation, so a fractional limit of
  // 1.9 acts as 1.
  return (int32_t)v < (int32_t)lo || (int32_t)v > (int32_t)hi;
}

// Has no effect on a slot whose pointer flag is set, because Limit then reads the pointer instead.
void SetQueueValueRange(QueueValue *d, double def, double min, double max) {
  d->number[0] = def;
  d->number[1] = min;
  d->number[2] = max;
}

int ParseQueueNumber(QueueContext *q, int type, const char *text, double *out) {
  const char *mark = q->numberChar[0] ? strchr(text, q->numberChar[0]) : nullptr;
  // Outside a loop the mark has no special meaning and the text goes through the ordinary number
  // rules.
  if (mark && q->loopDepth >= 0) {
    // The loop counter: "#" the innermost loop's, "#n" the one n levels out.
    const char *p = mark;
    while (*p == q->numberChar[0]) p++;
    double n = 0;
    if (*p && ReadWhole(p, 10, &n)) return QR_SYNTAX;
    int out_ = (int)std::fabs(n);
    // With loopDepth 2, "#" reads level 2 and "#1" level 1; "#5" would give -3 and is held at the
    // outermost loop, level 0.
    int level = q->loopDepth - out_;
    if (level < 0) level = 0;
    *out = q->loops[level].counter;
    return QR_DISPATCH;
  }
  if (type == QV_FLOAT || type == QV_DOUBLE) return ReadReal(text, out) ? QR_DISPATCH : QR_SYNTAX;
  return ReadWhole(text, type == QV_HEX ? 16 : 10, out);
}

// Expects q->param to be set to a parameter with values. Values are stored as they are read, so
// those before a failing one keep their new contents.
int ParseQueueParams(QueueContext *q, char *valueText) {
  const QueueParam *p = q->param;
  SetError(q, p->keyword);
  // The error text is rebuilt for each value from this length on: the keyword, "...," for each
  // earlier value, then the value itself. A bad third value abc of SIZE= reads SIZE=...,...,abc.
  size_t keywordLength = strlen(q->errorText);
  char *cursor = valueText;
  for (int k = 0; k < p->count; k++) {
    const QueueValue *d = &p->values[k];
    bool text = d->type == QV_TEXT || d->type == QV_TEXTPTR;
    // Text ends at a quote alone, so it may contain commas and equals signs; other values also
    // split at those.
    char *value = ValueTok(nullptr, text ? "\"" : ",=\"", &cursor);
    q->errorText[keywordLength] = 0;
    for (int i = 0; i < k; i++) AppendError(q, "...,");
    if (!value) {
      // An absent optional value leaves its variable unchanged. QVF_EMPTIES clears a text instead,
      // and with neither flag the line fails with QR_MISSING.
      if (d->flags & QVF_OPTIONAL) continue;
      if (d->flags & QVF_EMPTIES) {
        void *at = QueueValueAddress(q, d);
        char *to = !at ? nullptr : d->type == QV_TEXT ? (char *)at : d->type == QV_TEXTPTR ? *(char **)at : nullptr;
        if (to) to[0] = 0;
        continue;
      }
      return QR_MISSING;
    }
    AppendError(q, value);
    int r = ConvertValue(q, p, d, value);
    if (r) return r;
  }
  return QR_DISPATCH;
}

int ParseQueueLine(HWND__ *window, QueueContext *q) {
  // Must be taken before the tokenizer writes its zero bytes; afterwards strlen would stop at the
  // first word and the parameter loop would end early.
  q->paramEnd = q->lineBuffer + strlen(q->lineBuffer);
  char *cursor = nullptr;
  char *token = QueueLineTok(q->lineBuffer, " ", &cursor);
  // Gives the token hook the rest of the line, still uncut, for commands that read it themselves.
  q->parseCursor = cursor;
  q->param = nullptr;
  if (!token) {
    SetError(q, "(command missing)");
    return QR_SYNTAX;
  }
  const QueueCommand *c = LookupQueueCommand(token);
  if (!c) {
    SetError(q, token);
    return QR_UNKNOWN;
  }
  q->command = c;
  if (c->hook) {
    int r = c->hook(window, q, QH_TOKEN);
    // Any nonzero result, QR_DONE included, ends the line here without its parameters being
    // parsed.
    if (r) return r;
  }
  int result = QR_DISPATCH;
  Lock(1);
  while (!result && cursor && cursor < q->paramEnd) {
    char *param = QueueLineTok(nullptr, " ", &cursor);
    if (!param) break;
    const QueueParam *p = FindParam(c, param);
    if (!p) {
      SetError(q, param);
      result = QR_SYNTAX;
      break;
    }
    q->param = p;
    if (p->count && p->values && !(p->flags & QP_HOOKPARSES)) {
      // Without an "=" the value text is empty, so the rules for absent values decide whether the
      // word is accepted.
      char *eq = strchr(param, '=');
      result = ParseQueueParams(q, eq ? eq + 1 : param + strlen(param));
    } else if (c->hook) {
      // The hook finds the whole word, keyword included, at parseCursor and its table entry in
      // q->param.
      q->parseCursor = param;
      Lock(0);
      result = c->hook(window, q, QH_PARAM);
      Lock(1);
    }
  }
  Lock(0);
  // After a failure the final hook is not called, though parameters converted earlier in the line
  // have already changed their variables.
  if (result) return result;
  if (c->hook) return c->hook(window, q, (q->flags & QF_TESTMODE) ? QH_PARSEDINLINE : QH_PARSED);
  return QR_DISPATCH;
}

int FormatQueueValue(QueueContext *q) {
  const QueueParam *p = q->param;
  if (!p || !p->count || !p->values) return 0;
  // Remembers where this parameter begins so that it can be taken back out as a whole.
  const size_t start = strlen(q->lineBuffer);
  if (!Append(q, " ") || !Append(q, p->keyword)) goto tooLong;
  for (int k = 0; k < p->count; k++) {
    const QueueValue *d = &p->values[k];
    void *at = QueueValueAddress(q, d);
    if (!at) break;
    if (k && !Append(q, ",")) goto tooLong;
    char text[64] = "";
    switch (d->type) {
      case QV_TEXT:
      case QV_TEXTPTR: {
        const char *s = d->type == QV_TEXT ? (const char *)at : *(char **)at;
        if (!s) s = "";
        if (strchr(s, '"')) {
          // A quote would end the value early when played back.
          SetError(q, p->keyword);
          AppendError(q, " holds a double quote and cannot be recorded");
          return QR_SYNTAX;
        }
        if (!Append(q, "\"") || !Append(q, s) || !Append(q, "\"")) goto tooLong;
        continue;
      }
      case QV_FLOAT:
      // Two decimals are kept, so 1.234 is recorded and played back as 1.23.
      case QV_DOUBLE: snprintf(text, sizeof text, "%01.2f", ReadNumber(at, d->type)); break;
      case QV_HEX: {
        uint32_t w;
        memcpy(&w, at, sizeof w);
        // Printed unsigned: -1 becomes 0xffffffff, which ReadWhole folds back to -1.
        snprintf(text, sizeof text, "0x%x", w);
        break;
      }
      case QV_INDEX: {
        int32_t w;
        memcpy(&w, at, sizeof w);
        // Looks for the first index whose entry equals the stored word, the reverse of the lookup
        // in ConvertValue.
        for (int i = (int)Limit(d, 1); d->choices && i <= (int)Limit(d, 2); i++)
          if (((const int32_t *)d->choices)[i] == w) {
            snprintf(text, sizeof text, "%d", i);
            break;
          }
        break;
      }
      case QV_CHOICE:
      case QV_CHOICE64:
      case QV_CHOICEBYTE: {
        int64_t v;
        if (d->type == QV_CHOICE64)
          memcpy(&v, at, sizeof v);
        else if (d->type == QV_CHOICEBYTE)
          v = *(const uint8_t *)at;
        else {
          int32_t w;
          memcpy(&w, at, sizeof w);
          v = w;
        }
        for (int i = (int)Limit(d, 1); d->choices && i <= (int)Limit(d, 2) && Choices(d)[i].text; i++) {
          int64_t c = Choices(d)[i].value;
          // Narrows the table value as storing did. A choice of -1 kept in a byte reads back as
          // 255 and would otherwise never match.
          if (d->type == QV_CHOICEBYTE)
            c &= 0xFF;
          else if (d->type == QV_CHOICE)
            c = (int32_t)c;
          if (c == v) {
            snprintf(text, sizeof text, "%s", Choices(d)[i].text);
            break;
          }
        }
        break;
      }
      case QV_FLAGBIT: {
        uint32_t w;
        memcpy(&w, at, sizeof w);
        snprintf(text, sizeof text, "%s",
                 (w & (uint32_t)Choices(d)[1].value) ? Choices(d)[1].text : Choices(d)[0].text);
        break;
      }
      default: snprintf(text, sizeof text, "%d", (int)ReadNumber(at, d->type)); break;
    }
    if (!text[0] && d->type != QV_TEXT && d->type != QV_TEXTPTR) {
      // A value no choice names: the parameter is left out, since a keyword
      // without its value would not play back.
      q->lineBuffer[start] = 0;
      return 0;
    }
    if (!Append(q, text)) goto tooLong;
  }
  return 0;
tooLong:
  SetError(q, p->keyword);
  AppendError(q, " makes the line longer than 1024 characters");
  return QR_SYNTAX;
}

// Needs q->command; the previous contents of lineBuffer are overwritten by the command name.
int FormatQueueLine(HWND__ *window, QueueContext *q) {
  const QueueCommand *c = q->command;
  if (!c) return QR_UNKNOWN;
  QueueCommandName(c, g_queueHost.useOldNames, q->lineBuffer, sizeof q->lineBuffer);
  int result = 0;
  Lock(1);
  for (const QueueParam *p = c->params; p && p->keyword; p++) {
    // Both FormatQueueValue and the hook learn from here which parameter is being written.
    q->param = p;
    if (p->count && p->values && !(p->flags & QP_HOOKFORMATS)) {
      int r = FormatQueueValue(q);
      if (r) {
        result = r;
        break;
      }
    } else if (c->hook) {
      Lock(0);
      result = c->hook(window, q, QH_FORMAT);
      Lock(1);
    }
  }
  Lock(0);
  // Leaves parseCursor on the terminator of the line built so far, after an error as well.
  q->parseCursor = q->lineBuffer + strlen(q->lineBuffer);
  return result;
}

int AddQueueLine(QueueContext *q, const char *text, int index, size_t length) {
  // An index equal to lineCount appends; anything beyond would leave a gap.
  if (index < 0 || index > q->lineCount) return -3;
  if (q->lineCount >= q->lineCapacity) {
    int capacity = q->lineCapacity + 256;
    // The result goes to a separate pointer, so a failed realloc leaves the old array in place and
    // owned by the record.
    char **grown = (char **)realloc(q->lines, (size_t)capacity * sizeof *grown);
    if (!grown) return -3;
    q->lines = grown;
    q->lineCapacity = capacity;
  }
  // Copied before the array is shifted, so running out of memory leaves the list of lines intact.
  // The length is explicit and the source needs no terminator.
  char *copy = (char *)malloc(length + 1);
  if (!copy) return -3;
  memcpy(copy, text, length);
  copy[length] = 0;
  // Opens one slot: with 5 lines and index 2, three pointers move up. The growth step above
  // guarantees the room.
  memmove(q->lines + index + 1, q->lines + index, (size_t)(q->lineCount - index) * sizeof *q->lines);
  q->lines[index] = copy;
  q->lineCount++;
  return 0;
}

// Leaves an empty list that can be freed again or refilled, since realloc of a null pointer
// allocates.
void FreeQueueLines(QueueContext *q) {
  if (!q) return;
  for (int i = 0; i < q->lineCount; i++) free(q->lines[i]);
  free(q->lines);
  q->lines = nullptr;
  q->lineCount = q->lineCapacity = 0;
}

int QueueTextToLines(QueueContext *q, const char *bytes, size_t size) {
  size_t start = 0;
  // Runs one step past the last byte so that a final line without a line feed is stored too.
  for (size_t i = 0; i <= size; i++) {
    if (i < size && bytes[i] != '\n') continue;
    // A closing line feed adds no empty line, but an empty line in between counts: "a\r\n\nb"
    // gives "a", "" and "b".
    if (i == size && i == start) break;
    size_t end = i;
    if (end > start && bytes[end - 1] == '\r') end--;
    // A text line ends at a zero byte, as a C string would.
    const void *zero = memchr(bytes + start, 0, end - start);
    if (zero) end = (size_t)((const char *)zero - bytes);
    if (AddQueueLine(q, bytes + start, q->lineCount, end - start)) {
      // Drops the record's whole list, including lines it held before this call.
      FreeQueueLines(q);
      return -3;
    }
    start = i + 1;
  }
  return 0;
}
