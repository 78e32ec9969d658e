// Quote-aware tokenizer (portable part).
#include "queue/language/qtok.h"
#include <cstring>

// Cuts tokens in place: a zero overwrites the delimiter or closing quote, and the cursor moves
// just past it, or stays on the final terminator.
char *QuotedStrTokR(char *text, const char *delimiters, char **cursor) {
  char *p = text ? text : *cursor;
  if (!p) return nullptr;
  while (*p && strchr(delimiters, *p)) p++;
  if (!*p) {
    *cursor = p;
    return nullptr;
  }
  char *token;
  if (*p == '"') {
    token = ++p;
    while (*p && *p != '"') p++;
  } else {
    token = p;
    while (*p && !strchr(delimiters, *p)) p++;
  }
  if (*p) *p++ = 0;
  *cursor = p;
  return token;
}
