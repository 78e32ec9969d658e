// The effects' parameter blocks of the option block and their settings keys:
// a new block starts from the settings, and what the block holds at the end
// goes back to them. Both follow from the parameter list (effectparamlist.h).
#include "effects/engine/params.h"
#include "effects/filters/procs.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include <type_traits>
#include <utility>

// Each field holds its setting's type, so that the exchange copies the value whole.
template <class Field, class Setting>
constexpr bool kSameType = std::is_same_v<std::remove_reference_t<Field>, std::type_identity_t<Setting>>;
#define EFFECT_FIELD(field) decltype(std::declval<OptionBlock &>().field)
#define EFFECT_SETTING(name, field, ctype, ...) \
  static_assert(kSameType<EFFECT_FIELD(field), ctype>, "the field does not hold its setting's type: " #name);
#define EFFECT_SETTING_PAIR(name, first, second, ...)                                                \
  static_assert(kSameType<EFFECT_FIELD(first), int32_t> && kSameType<EFFECT_FIELD(second), int32_t>, \
                "a pair's fields are 32-bit words: " #name);
#include "effects/effectparamlist.h"
#undef EFFECT_SETTING_PAIR
#undef EFFECT_SETTING
#undef EFFECT_FIELD

void ExchangeEffectSettings(OptionBlock *b, int direction) {
  if (!b) return;
#define EFFECT_SETTING(name, field, ...) ExchangeValue(direction, b->field, g_##name);
#define EFFECT_SETTING_PAIR(name, first, second, ...) \
  ExchangeValue(direction, b->first, g_##name[0]);    \
  ExchangeValue(direction, b->second, g_##name[1]);
#include "effects/effectparamlist.h"
#undef EFFECT_SETTING_PAIR
#undef EFFECT_SETTING
  // What the list cannot say: the filters' commands, radii held to the
  // largest effect size, and the Custom filter's kernel record.
  ExchangeFilterSettings(b, direction);
}
