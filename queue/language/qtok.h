// The quote-aware tokenizer used by the command line, the queue language and
// the settings reader. Portable: no windows.h.
#pragma once

// Skips leading delimiters; a token starting with a double quote runs to the
// closing quote (or the end) and is returned without its quotes; any other
// token runs to the next delimiter. The text is cut in place (like strtok).
// *cursor keeps the position between calls; text null continues from it.
char *QuotedStrTokR(char *text, const char *delimiters, char **cursor);

// The per-thread form (the cursor lives in the calling thread's context).
char *QuotedStrTok(char *text, const char *delimiters);
