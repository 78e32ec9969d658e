// The settings file's line format: one "key, value ;description" line per
// record. Reading never trusts the file: keys match whole, every value is
// bounded by its variable and limited to its key's range.
#include "core/settings/settingsfile.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int CompareSettingsKey(const char *token, const SettingsRecord *record) {
  return CompareSettingKeys(token, record->key);
}

const SettingsRecord *FindSetting(const SettingsRecord *table, size_t count, const char *key) {
  if (!table || !key) return nullptr;
  size_t lo = 0, hi = count;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    int c = CompareSettingsKey(key, &table[mid]);
    if (c == 0) return &table[mid];
    if (c < 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  return nullptr;
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void HexBytes(void *bytes, char *text, int count, int direction) {
  if (!bytes || !text || count < 0) return;
  uint8_t *b = (uint8_t *)bytes;
  if (direction) {
    static const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < count; i++) {
      text[2 * i] = digits[b[i] >> 4];
      text[2 * i + 1] = digits[b[i] & 15];
    }
    text[2 * count] = 0;
    return;
  }
  for (int i = 0; i < count && text[0] && text[1]; i++, text += 2) {
    int hi = HexDigit(text[0]), lo = HexDigit(text[1]);
    if (hi < 0 || lo < 0) break;
    b[i] = (uint8_t)(hi * 16 + lo);
  }
}

size_t SettingVariableSize(const SettingsRecord &r) {
  switch (r.type) {
    case ST_INT:
    case ST_LONG:
    case ST_SWITCH:
    case ST_CHOICE:
    case ST_COUNT: return 4;
    case ST_FLOAT: return sizeof(float);
    case ST_DOUBLE: return sizeof(double);
    case ST_TEXT: return r.length > 0 ? (size_t)r.length + 1 : 0;
    case ST_TEXTPTR: return sizeof(char *);
    case ST_SHORT:
    case ST_SHORTCOUNT: return 2;
    case ST_PAIR: return 8;
    case ST_RECT:
    case ST_QUAD: return 16;
    case ST_DOUBLEPAIR: return 2 * sizeof(double);
    case ST_BYTES: return r.length > 0 ? (size_t)r.length : 0;
    default: return 0;
  }
}

// ---- Reading ----

namespace {

// The part of a line still to be read: [p, end).
struct Cursor {
  const char *p, *end;
  bool done() const { return p >= end; }
  void skipBlanks() {
    while (p < end && IsBlank(*p)) p++;
  }
};

// A decimal integer as the runtime's conversion reads it: optional blanks and
// sign, then digits; anything else reads as 0. Saturates instead of overflowing.
int64_t ParseInteger(const char *p, const char *end) {
  while (p < end && IsBlank(*p)) p++;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  int64_t v = 0;
  for (; p < end && *p >= '0' && *p <= '9'; p++) {
    v = v * 10 + (*p - '0');
    if (v > (int64_t)1 << 40) v = (int64_t)1 << 40;  // far outside any 32-bit value
  }
  return negative ? -v : v;
}

// A decimal number; false when the text names no finite number a variable
// could hold (infinity and NaN would reach the code as nonsense).
bool ParseNumber(const char *p, const char *end, double *out) {
  char buf[400];  // as long as the longest number the writer makes
  size_t n = (size_t)(end - p) < sizeof buf - 1 ? (size_t)(end - p) : sizeof buf - 1;
  memcpy(buf, p, n);
  buf[n] = 0;
  double v = strtod(buf, nullptr);
  if (!std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool HasLimits(const SettingsRecord &r) { return r.minimum <= r.maximum; }

// The value to store for an integer read, or false to leave the variable.
bool LimitInteger(const SettingsRecord &r, int64_t v, int64_t lowest, int64_t highest, int32_t *out) {
  if (HasLimits(r) && (v < r.minimum || v > r.maximum)) {
    if (r.outOfRange == SR_KEEP) return false;
    v = v < r.minimum ? r.minimum : r.maximum;
  }
  if (v < lowest) v = lowest;
  if (v > highest) v = highest;
  *out = (int32_t)v;
  return true;
}

bool LimitNumber(const SettingsRecord &r, double v, double lowest, double highest, double *out) {
  if (HasLimits(r) && (v < r.minimum || v > r.maximum)) {
    if (r.outOfRange == SR_KEEP) return false;
    v = v < r.minimum ? r.minimum : r.maximum;
  }
  if (v < lowest || v > highest) return false;  // a float variable cannot hold it
  *out = v;
  return true;
}

// The next token of a value: up to a blank, a ";" and (with commas) a ",".
bool NextToken(Cursor &c, bool commas, const char **start, const char **stop) {
  c.skipBlanks();
  if (commas) {
    while (c.p < c.end && (IsBlank(*c.p) || *c.p == ',')) c.p++;
  }
  if (c.done() || *c.p == ';') return false;
  *start = c.p;
  while (c.p < c.end && !IsBlank(*c.p) && *c.p != ';' && !(commas && *c.p == ',')) c.p++;
  *stop = c.p;
  return *stop > *start;
}

int ReadIntegers(const SettingsRecord &r, Cursor &c, int32_t *values, int n, bool commas) {
  int stored = 0;
  for (int i = 0; i < n; i++) {
    const char *s, *e;
    if (!NextToken(c, commas, &s, &e)) break;
    int32_t v;
    if (LimitInteger(r, ParseInteger(s, e), INT32_MIN, INT32_MAX, &v)) {
      values[i] = v;
      stored = 1;
    }
  }
  return stored;
}

int ReadDoubles(const SettingsRecord &r, Cursor &c, double *values, int n, bool commas) {
  int stored = 0;
  for (int i = 0; i < n; i++) {
    const char *s, *e;
    if (!NextToken(c, commas, &s, &e)) break;
    double v;
    if (ParseNumber(s, e, &v) && LimitNumber(r, v, -1.7976931348623157e308, 1.7976931348623157e308, &v)) {
      values[i] = v;
      stored = 1;
    }
  }
  return stored;
}

// A text value: between double quotes (to the end of the line when the
// closing quote is missing), or without quotes up to a blank or ";".
int ReadText(const SettingsRecord &r, Cursor &c, char *target) {
  if (!target || r.length <= 0) return 0;
  const char *s, *e;
  if (*c.p == '"') {
    s = c.p + 1;
    e = (const char *)memchr(s, '"', (size_t)(c.end - s));
    if (!e) e = c.end;
  } else if (!NextToken(c, false, &s, &e)) {
    return 0;
  }
  if (e == s) return 0;  // "" keeps what the variable holds
  size_t n = (size_t)(e - s);
  if (n > (size_t)r.length) n = (size_t)r.length;
  memcpy(target, s, n);
  target[n] = 0;
  return 1;
}

int ReadValue(const SettingsRecord &r, Cursor &c) {
  switch (r.type) {
    case ST_INT:
    case ST_LONG:
    case ST_SWITCH:
    case ST_CHOICE:
    case ST_COUNT: {
      int32_t v = *(int32_t *)r.variable;
      if (!ReadIntegers(r, c, &v, 1, false)) return 0;
      *(int32_t *)r.variable = v;
      return 1;
    }
    case ST_SHORT:
    case ST_SHORTCOUNT: {
      const char *s, *e;
      if (!NextToken(c, false, &s, &e)) return 0;
      int32_t v;
      if (!LimitInteger(r, ParseInteger(s, e), INT16_MIN, INT16_MAX, &v)) return 0;
      *(int16_t *)r.variable = (int16_t)v;
      return 1;
    }
    case ST_FLOAT: {
      const char *s, *e;
      double v;
      if (!NextToken(c, false, &s, &e) || !ParseNumber(s, e, &v)) return 0;
      if (!LimitNumber(r, v, -3.4028234663852886e38, 3.4028234663852886e38, &v)) return 0;
      *(float *)r.variable = (float)v;
      return 1;
    }
    case ST_DOUBLE: return ReadDoubles(r, c, (double *)r.variable, 1, false);
    case ST_TEXT: return ReadText(r, c, (char *)r.variable);
    case ST_TEXTPTR: return ReadText(r, c, *(char **)r.variable);
    case ST_PAIR: return ReadIntegers(r, c, (int32_t *)r.variable, 2, true);
    case ST_RECT:
    case ST_QUAD: return ReadIntegers(r, c, (int32_t *)r.variable, 4, true);
    case ST_DOUBLEPAIR: return ReadDoubles(r, c, (double *)r.variable, 2, true);
    case ST_BYTES: {
      const char *s, *e;
      if (!NextToken(c, false, &s, &e)) return 0;
      std::string hex(s, e);  // HexBytes reads a zero-terminated text
      HexBytes(r.variable, hex.data(), r.length, 0);
      return 1;
    }
    default: return 0;
  }
}

}  // namespace

int ReadSettingsLine(const SettingsRecord *table, size_t count, const char *line, size_t length) {
  if (!line) return 0;
  const char *nul = (const char *)memchr(line, 0, length);
  if (nul) length = (size_t)(nul - line);
  while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) length--;
  if (length > kSettingsLineMax) return 0;
  Cursor c{line, line + length};
  c.skipBlanks();
  // A line that starts with ";" is a comment, whatever follows it.
  if (c.done() || *c.p == ';' || *c.p == ',') return 0;
  const char *keyStart = c.p;
  while (c.p < c.end && *c.p != ',' && *c.p != ';') c.p++;
  if (c.done() || *c.p != ',') return 0;  // no value
  const char *keyEnd = c.p++;
  while (keyEnd > keyStart && IsBlank(keyEnd[-1])) keyEnd--;
  char key[256];
  size_t keyLength = (size_t)(keyEnd - keyStart);
  if (keyLength == 0 || keyLength >= sizeof key) return 0;
  memcpy(key, keyStart, keyLength);
  key[keyLength] = 0;
  const SettingsRecord *r = FindSetting(table, count, key);
  if (!r || !r->variable) return 0;
  c.skipBlanks();
  if (c.done() || *c.p == ';') return 0;  // a missing value keeps the variable
  return ReadValue(*r, c);
}

int ReadSettingsText(const SettingsRecord *table, size_t count, const char *text, size_t size) {
  if (!text) return 0;
  size_t i = 0;
  if (size >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) i = 3;  // a byte-order mark some editors add
  int stored = 0;
  while (i < size) {
    size_t start = i;
    while (i < size && text[i] != '\n' && text[i] != '\r') i++;
    stored += ReadSettingsLine(table, count, text + start, i - start);
    if (i < size && text[i] == '\r') {
      i++;
      if (i < size && text[i] == '\n') i++;
    } else if (i < size) {
      i++;  // '\n'
    }
  }
  return stored;
}

// ---- Writing ----

static std::string FormatNumber(const char *format, double v) {
  char buf[400];  // "%.2f" of the largest double is 312 characters
  snprintf(buf, sizeof buf, format, v);
  // A value whose two-decimal text reads back as another value (large ones
  // with fractions) is written in full, so that a file written, read and
  // written again stays the same.
  char again[400];
  snprintf(again, sizeof again, format, strtod(buf, nullptr));
  if (strcmp(buf, again) != 0) snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

static std::string FormatIntegers(const int32_t *v, int n) {
  std::string s;
  for (int i = 0; i < n; i++) {
    if (i) s += ',';
    s += std::to_string(v[i]);
  }
  return s;
}

// A text as the file holds it: in double quotes, on one line. Control
// characters would end the line early (and let the rest pose as another key),
// and a double quote would end the value early, so they are replaced.
static std::string FormatText(const char *text, int32_t length) {
  if (!text || length <= 0) return "\"\"";
  size_t n = strnlen(text, (size_t)length);
  if (n == 0 || n >= 4094) return "\"\"";
  std::string s = "\"";
  for (size_t i = 0; i < n; i++) {
    unsigned char ch = (unsigned char)text[i];
    s += ch < 0x20 || ch == 0x7F ? ' ' : ch == '"' ? '\'' : (char)ch;
  }
  s += '"';
  return s;
}

static std::string FormatValue(const SettingsRecord &r) {
  const void *v = r.variable;
  if (!v) return std::string();
  switch (r.type) {
    case ST_INT:
    case ST_LONG:
    case ST_SWITCH:
    case ST_CHOICE:
    case ST_COUNT: return std::to_string(*(const int32_t *)v);
    case ST_SHORT:
    case ST_SHORTCOUNT: return std::to_string(*(const int16_t *)v);
    case ST_FLOAT: return FormatNumber("%01.2f", *(const float *)v);
    case ST_DOUBLE: return FormatNumber("%01.2f", *(const double *)v);
    case ST_TEXT: return FormatText((const char *)v, r.length);
    case ST_TEXTPTR: return FormatText(*(char *const *)v, r.length);
    case ST_PAIR: return FormatIntegers((const int32_t *)v, 2);
    case ST_RECT:
    case ST_QUAD: return FormatIntegers((const int32_t *)v, 4);
    case ST_DOUBLEPAIR: {
      const double *d = (const double *)v;
      return FormatNumber("%01.2f", d[0]) + "," + FormatNumber("%01.2f", d[1]);
    }
    case ST_BYTES: {
      if (r.length <= 0 || r.length >= 2048) return std::string();
      std::string hex((size_t)r.length * 2 + 1, '\0');
      HexBytes(const_cast<void *>(v), hex.data(), r.length, 1);
      hex.pop_back();
      return hex;
    }
    default: return std::string();
  }
}

std::string FormatSettingsLine(const SettingsRecord &r) {
  std::string line = r.key;
  line += ',';
  if (line.size() < kSettingsValueColumn - 1) line.resize(kSettingsValueColumn - 1, ' ');
  std::string value = FormatValue(r);
  line += value;
  line.append(value.size() < 16 ? 16 - value.size() : 8, ' ');
  line += ';';
  line += r.description ? r.description : "";
  return line;
}

std::string WriteSettingsText(const SettingsRecord *table, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; i++) {
    text += FormatSettingsLine(table[i]);
    text += "\r\n";
  }
  return text;
}
