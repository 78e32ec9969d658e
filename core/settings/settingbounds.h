// Each setting's built-in default and limits as constants of the build, made
// from the settings list: a table whose values set settings (the queue's
// command rows) names the setting and takes them from here instead of
// keeping copies. SettingBounds::g_Name::initial is the default (an array for
// an array setting), min and max the limits (0 and -1 for none).
#pragma once
#include "core/settings/settings.h"
#include "panels/colour/swatch.h"

namespace SettingBounds {

#define SETTING_BOUNDS_LIST(...) __VA_ARGS__
#define SETTING_BOUNDS_MIN(min, max) min
#define SETTING_BOUNDS_MAX(min, max) max
#define NO_LIMITS (SETTING_NO_MIN, SETTING_NO_MAX)
#define SETTING(key, control, ctype, variable, value, type, limits, ...)                       \
  struct variable {                                                                            \
    static constexpr std::type_identity_t<ctype> initial = {SETTING_BOUNDS_LIST value};        \
    static constexpr int32_t min = SETTING_BOUNDS_MIN limits, max = SETTING_BOUNDS_MAX limits; \
  };
#include "core/settings/settingslist.h"
#undef SETTING
#undef NO_LIMITS
#undef SETTING_BOUNDS_MAX
#undef SETTING_BOUNDS_MIN
#undef SETTING_BOUNDS_LIST

}  // namespace SettingBounds
