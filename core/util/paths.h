// The parts of a file path as the program names them: the folder ends at the
// last "\", "/" or ":" (a drive letter), the extension follows the last "."
// of the file-name part. Portable: no windows.h.
#pragma once
#include <string>
#include <cstddef>
#include <string_view>

// The folder with its closing separator ("C:\a\" of "C:\a\b.tga", "C:" of
// "C:b.tga"); empty for a bare name. A caller that hands the folder to the
// system says itself what a bare name means there (".", or none).
std::string PathFolder(std::string_view path);
// What follows the folder: "b.tga" of "C:\a\b.tga".
std::string PathFileName(std::string_view path);
// The text after the last "." of the file name, without the dot; empty when
// there is none or the name ends in "." (dots in folder names never count).
std::string PathExtension(std::string_view path);
// The path without its extension and that dot ("C:\a.b\c" of "C:\a.b\c.tga",
// "d" of "d."); a path without one comes back whole.
std::string PathWithoutExtension(std::string_view path);
// Whether two texts are equal when ASCII letters are compared without regard
// to case, as the file system compares names.
bool SameNoCase(std::string_view a, std::string_view b);
// Whether a name fits a pattern part whose "*" stands for any run of
// characters and "?" for one, the other characters compared without regard
// to case: "p*" fits "P1" and "pp1", "*c" fits "c" but not "cd".
bool WildcardMatch(std::string_view pattern, std::string_view name);
// Completes a name without extension in path (room bytes, NUL included) with
// the first extension of a dialog filter's pattern ("*.TGA;*.BPX" gives
// ".tga"), in lower case. 1 when appended, 0 when nothing was to be done (the
// name has an extension, or the pattern offers none but wildcards), -1 when
// the completed name would not fit (path unchanged).
int CompleteFileName(char *path, size_t room, std::string_view pattern);
