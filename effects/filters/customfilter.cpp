// Custom filter kernel files (".FLT"): a header line "width height divisor
// flags" and then width x height integers. Portable: text in, kernel out;
// a malformed file changes nothing.
#include "effects/filters/kernels.h"
#include <cstdio>
#include <cstring>

namespace {

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// One decimal integer at *pos (after blanks) within [pos, end); false when
// there is none or it does not fit 32 bits.
bool ReadInt(const char *&pos, const char *end, int32_t *value) {
  const char *p = pos;
  while (p < end && IsBlank(*p)) p++;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  if (p >= end || *p < '0' || *p > '9') return false;
  int64_t v = 0;
  while (p < end && *p >= '0' && *p <= '9') {
    v = v * 10 + (*p++ - '0');
    if (v > (int64_t)INT32_MAX + 1) return false;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  *value = (int32_t)v;
  pos = p;
  return true;
}

}  // namespace

int ParseCustomFilter(const char *text, size_t size, CustomFilterRecord *record, std::vector<int32_t> *kernel) {
  if (!text || !record) return 0;
  const char *end = text + size;
  // The header is the first line as an 80-character line buffer holds it.
  const char *lineEnd = text;
  while (lineEnd < end && lineEnd - text < 79 && *lineEnd != '\n') lineEnd++;
  const char *data = lineEnd < end && *lineEnd == '\n' ? lineEnd + 1 : lineEnd;
  int32_t header[5] = {};
  int values = 0;
  const char *p = text;
  while (values < 5 && ReadInt(p, lineEnd, &header[values])) values++;
  if (values < 3) return 0;
  const int32_t width = header[0], height = header[1];
  const int64_t area = (int64_t)width * height;
  // Every value takes at least one character.
  if (width < 1 || height < 1 || area > (int64_t)(end - data)) return 0;
  std::vector<int32_t> values_;
  try {
    values_.resize((size_t)area);
  } catch (...) {
    return 0;
  }
  p = data;
  for (int64_t i = 0; i < area; i++)
    if (!ReadInt(p, end, &values_[(size_t)i])) return 0;
  record->width = width, record->height = height;
  record->divisor = header[2] == 0 ? 1 : header[2];
  record->flags = values >= 4 && header[3] != 0 ? CUSTOM_ABSOLUTE : 0;
  memset(record->grid, 0, sizeof record->grid);
  if (width <= 7 && height <= 7) {
    for (int r = 0; r < height; r++)
      for (int c = 0; c < width; c++) record->grid[r * 7 + c] = values_[(size_t)r * width + c];
  } else {
    record->flags |= CUSTOM_FILEONLY;
  }
  if (kernel) kernel->swap(values_);
  return 1;
}

std::string FormatCustomFilter(int width, int height, int divisor, int absolute, const int32_t *kernel) {
  std::string out;
  char cell[32];
  snprintf(cell, sizeof cell, "%4d %4d %4d %4d\n", width, height, divisor, absolute ? 1 : 0);
  out += cell;
  for (int r = 0; r < height; r++) {
    // A blank between cells: "%4d" alone runs values of four digits or
    // more together ("1000" "1000" would read back as 10001000).
    for (int c = 0; c < width; c++) {
      snprintf(cell, sizeof cell, c ? " %4d" : "%4d", kernel[(size_t)r * width + c]);
      out += cell;
    }
    out += '\n';
  }
  return out;
}
