// The settings' variables saved and put back whole: every key of the table,
// a pointer text by the text it names. Free of GoogleTest so that zconv can
// start each conversion of a batch from the built-in defaults.
#pragma once
#include "core/settings/settings.h"
#include <cstdint>
#include <cstring>
#include <vector>

namespace settingsnapshot {

// Bytes of a record's variable, or of the text a pointer-text record names.
inline uint8_t *Bytes(const SettingsRecord &r) {
  return r.type == ST_TEXTPTR ? *(uint8_t **)r.variable : (uint8_t *)r.variable;
}
inline size_t Size(const SettingsRecord &r) {
  return r.type == ST_TEXTPTR ? (size_t)r.length + 1 : SettingVariableSize(r);
}

using Snapshot = std::vector<std::vector<uint8_t>>;
inline Snapshot Take() {
  Snapshot s;
  for (size_t i = 0; i < g_settingsCount; i++) {
    const SettingsRecord &r = g_settingsTable[i];
    s.emplace_back(Bytes(r), Bytes(r) + Size(r));
  }
  return s;
}
inline void Restore(const Snapshot &s) {
  for (size_t i = 0; i < g_settingsCount; i++) std::memcpy(Bytes(g_settingsTable[i]), s[i].data(), s[i].size());
}

}  // namespace settingsnapshot
