// Splitting a command line into names. Portable.
#pragma once
#include <string>
#include <vector>

// Names are separated by blanks (space, tab) outside double quotes; quotes
// group and are dropped, so "C:\My Files\a b.tga" is one name.
std::vector<std::string> SplitCommandLine(const char *text);
