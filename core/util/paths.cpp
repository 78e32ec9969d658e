// The parts of file paths: folder, file name, extension, the path without
// its extension, and names compared without regard to case.
#include "core/util/paths.h"

namespace {

// Where the file name starts: after the last separator, 0 for a bare name.
size_t NameStart(std::string_view path) {
  size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? 0 : cut + 1;
}

// The position of the extension's dot in the file name; npos when none.
size_t ExtensionDot(std::string_view path) {
  size_t dot = path.rfind('.');
  return dot == std::string_view::npos || dot < NameStart(path) ? std::string_view::npos : dot;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c + ('a' - 'A')) : c; }

}  // namespace

std::string PathFolder(std::string_view path) { return std::string(path.substr(0, NameStart(path))); }

std::string PathFileName(std::string_view path) { return std::string(path.substr(NameStart(path))); }

std::string PathExtension(std::string_view path) {
  size_t dot = ExtensionDot(path);
  return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
}

std::string PathWithoutExtension(std::string_view path) { return std::string(path.substr(0, ExtensionDot(path))); }

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // Greedy with one step back to the last "*": linear in both lengths.
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++, resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      p++, n++;
    } else if (star != std::string_view::npos) {
      p = star + 1, n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') p++;
  return p == pattern.size();
}

int CompleteFileName(char *path, size_t room, std::string_view pattern) {
  std::string_view name(path);
  if (name.empty() || ExtensionDot(name) != std::string_view::npos || NameStart(name) == name.size()) return 0;
  std::string_view first = pattern.substr(0, pattern.find(';'));
  if (first.substr(0, 2) == "*.") first.remove_prefix(2);
  if (first.empty() || first.find_first_of("*?") != std::string_view::npos) return 0;
  const size_t length = name.size();
  if (room == 0 || length + 1 + first.size() + 1 > room) return -1;
  path[length] = '.';
  for (size_t i = 0; i < first.size(); i++) path[length + 1 + i] = Lower(first[i]);
  path[length + 1 + first.size()] = 0;
  return 1;
}
