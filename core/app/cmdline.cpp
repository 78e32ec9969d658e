// Splitting the command line into names (portable).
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
