// The message a started program's status bar shows, read from the bar's
// record in the program's memory. Header only.
#pragma once
#include "core/status/status.h"
#include "tests/support/program.h"
#include "tests/uidriver/uidriver.h"
#include <cstring>
#include <string>

namespace program {

inline std::string StatusMessage(const Running &r) {
  HWND bar = ui::FindChild(r.frame, {.cls = STATUSBARCLASS});
  const LONG_PTR at = bar ? GetWindowLongPtrA(bar, 0) : 0;
  StatusBarRecord record = {};
  SIZE_T got = 0;
  if (!at || !ReadProcessMemory(r.app.handle, (const void *)at, &record, sizeof record, &got) || got != sizeof record)
    return {};
  return std::string(record.message, strnlen(record.message, sizeof record.message));
}

}  // namespace program
