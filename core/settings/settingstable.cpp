// The settings' variables with their built-in defaults, and the settings
// table: both made from the list in settingslist.h. The table is the list
// sorted by key without regard to case ("~" keys last) for the binary search,
// sorted when it is compiled, so that it is ready before any code runs.
#include "core/settings/settings.h"
#include "core/runtime/options.h"
#include <array>

// A default or a pair of limits without its parentheses.
#define SETTING_UNPARENTHESIZE(...) __VA_ARGS__
#define NO_LIMITS (SETTING_NO_MIN, SETTING_NO_MAX)

// The variables. A variable whose C type cannot hold its type code's values
// would be read and written with the wrong size: that stops the build.
#define SETTING(key, control, ctype, variable, value, type, limits, restart, description, outOfRange) \
  std::type_identity_t<ctype> variable = {SETTING_UNPARENTHESIZE value};                              \
  static_assert(SettingVariableFits<ctype>(type), "the variable's C type does not fit its type code: " key);
#include "core/settings/settingslist.h"
#undef SETTING

namespace {

constexpr SettingsRecord kListed[] = {
#define SETTING(key, control, ctype, variable, value, type, limits, restart, description, outOfRange) \
  {key,     control,     &variable, type, SETTING_UNPARENTHESIZE limits, SettingLength<ctype>(type),  \
   restart, description, outOfRange},
#include "core/settings/settingslist.h"
#undef SETTING
};
constexpr size_t kCount = sizeof kListed / sizeof kListed[0];

constexpr std::array<SettingsRecord, kCount> SortedByKey() {
  std::array<SettingsRecord, kCount> t{};
  for (size_t i = 0; i < kCount; i++) {
    size_t j = i;
    for (; j > 0 && CompareSettingKeys(kListed[i].key, t[j - 1].key) < 0; j--) t[j] = t[j - 1];
    t[j] = kListed[i];
  }
  return t;
}
constexpr std::array<SettingsRecord, kCount> kTable = SortedByKey();

constexpr bool EveryKeyOnce() {
  for (size_t i = 1; i < kCount; i++)
    if (CompareSettingKeys(kTable[i - 1].key, kTable[i].key) == 0) return false;
  return true;
}
static_assert(EveryKeyOnce(), "two settings have the same key");

}  // namespace

const SettingsRecord *const g_settingsTable = kTable.data();
const size_t g_settingsCount = kCount;
