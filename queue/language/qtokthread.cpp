// The per-thread quote-aware tokenizer: its cursor lives in the ThreadContext.
#include "core/runtime/options.h"
#include "queue/language/qtok.h"

char *QuotedStrTok(char *text, const char *delimiters) { return QuotedStrTokR(text, delimiters, &TC().tokenCursor); }
