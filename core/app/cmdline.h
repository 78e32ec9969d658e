// Splitting a command line into names, and a name's extension. Portable.
#pragma once
#include <string>
#include <vector>

// Names are separated by blanks (space, tab) outside double quotes; quotes
// group and are dropped, so "C:\My Files\a b.tga" is one name.
std::vector<std::string> SplitCommandLine(const char *text);

// The extension of a name: the text after the last "." of its file-name part
// (folders with dots do not count); empty when there is none.
std::string NameExtension(const std::string &name);

// Case-insensitive comparison of ASCII texts.
bool SameTextNoCase(const std::string &a, const char *b);
