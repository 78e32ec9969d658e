// The Windows clipboard as another program uses it: data put on it under the
// test's own owner window, and a format's bytes read back as they lie there.
// For the test's main thread.
#pragma once
#include "platform/win.h"
#include <cstring>
#include <string>

namespace winclip {

// The test's own clipboard owner: a clipboard opened without a window
// takes no data.
inline HWND Owner() {
  static HWND owner = CreateWindowA("STATIC", "clipboard owner", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  return owner;
}

// The clipboard emptied and given data in format; it owns data afterwards.
inline bool Put(UINT format, HANDLE data) {
  if (!OpenClipboard(Owner())) return false;
  EmptyClipboard();
  const bool ok = SetClipboardData(format, data) != nullptr;
  CloseClipboard();
  return ok;
}

// The clipboard emptied: no format on it.
inline bool Empty() {
  if (!OpenClipboard(Owner())) return false;
  const bool ok = EmptyClipboard() != 0;
  CloseClipboard();
  return ok;
}

// A movable global block holding bytes.
inline HGLOBAL GlobalOf(const std::string &bytes) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (g) {
    memcpy(GlobalLock(g), bytes.data(), bytes.size());
    GlobalUnlock(g);
  }
  return g;
}

// Text as a program puts it on the clipboard: its bytes and a zero.
inline bool PutText(const std::string &text) {
  return Put(CF_TEXT, GlobalOf(std::string(text.c_str(), text.size() + 1)));
}

// The bytes of the block in format (empty when there is none).
inline std::string Read(UINT format) {
  std::string bytes;
  if (!OpenClipboard(Owner())) return bytes;
  HGLOBAL g = (HGLOBAL)GetClipboardData(format);
  const char *p = g ? (const char *)GlobalLock(g) : nullptr;
  if (p) bytes.assign(p, GlobalSize(g)), GlobalUnlock(g);
  CloseClipboard();
  return bytes;
}

}  // namespace winclip
