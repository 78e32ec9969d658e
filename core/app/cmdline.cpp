// Command-line names and extensions (portable).
#include "core/app/cmdline.h"

std::vector<std::string> SplitCommandLine(const char *text) {
  std::vector<std::string> names;
  if (!text) return names;
  std::string cur;
  bool quoted = false, any = false;
  for (const char *p = text;; p++) {
    char c = *p;
    if (c == 0 || (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n'))) {
      if (any) names.push_back(cur);
      cur.clear();
      any = false;
      if (c == 0) break;
      continue;
    }
    if (c == '"') {
      quoted = !quoted;
      any = true;  // "" is an empty name, kept so that it can be refused
      continue;
    }
    cur += c;
    any = true;
  }
  return names;
}

std::string NameExtension(const std::string &name) {
  size_t base = name.find_last_of("\\/:");
  base = base == std::string::npos ? 0 : base + 1;
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot < base) return std::string();
  return name.substr(dot + 1);
}

bool SameTextNoCase(const std::string &a, const char *b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; i++) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return i == a.size() && b[i] == 0;
}
