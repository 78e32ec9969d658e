// A small settings table with a key of every type, limits of both kinds and
// the awkward names (a key that begins a longer key, a long key, a "~" key),
// used by the settings-line tests and the fuzz target.
#pragma once
#include "core/settings/settingsfile.h"
#include <algorithm>
#include <cstring>
#include <vector>

// Supplies a struct of plain variables with known defaults and a table of records that point into
// it. MakeTestTable ties each key to a member by its address, adds type, limits, length and
// comment, and sorts the result. Reads store through these addresses and writes fetch through
// them, so the struct must outlive its table and must not move, and two structs need two tables.
struct TestSettings {
  int32_t brushLine = 0, brushLineSpacing = 5, count = 10, choice = 30003, flags = 214, longValue = -7, longKey = 1;
  float ratio = 1.5f;
  double scale = 2.25;
  char path[260] = "C:\\Default\\";
  char shortText[9] = "abc";
  char pointedText[16] = "pointed";
  // Points into this same struct, so a copy of the struct would still point at the text of its
  // source.
  char *textPointer = pointedText;
  // The default 0 of aspect lies outside the limits 50 to 200 of its key, so a read can never
  // bring it back once it has changed.
  int16_t small = -3, aspect = 0;
  int32_t unused = 77;
  int32_t pair[2] = {-30, 30};
  int32_t rect[4] = {1, 2, 3, 4};
  int32_t quad[4] = {10, 20, 30, 40};
  double margins[2] = {0.75, 0.5};
  uint8_t color[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  uint8_t big[2048] = {};
  char keys[2402] = "";
  int32_t key30 = 30, key31 = 31;
};

// Sorted as the settings table must be.
inline std::vector<SettingsRecord> MakeTestTable(TestSettings &s) {
  const int32_t NOMIN = SETTING_NO_MIN, NOMAX = SETTING_NO_MAX;
  // The length of a text leaves out the terminator, 259 for char[260], while that of a byte array
  // is its full size. A number outside its limits moves to the nearest one with SR_CLAMP and is
  // dropped with SR_KEEP.
  std::vector<SettingsRecord> t = {
      {"BrushLine", 0, &s.brushLine, ST_SWITCH, 0, 1, 1, 0, "Clicks draw straight lines", SR_CLAMP},
      {"BrushLineSpacing", 0, &s.brushLineSpacing, ST_COUNT, 0, 9999, 1, 0, "Pixels between dabs", SR_CLAMP},
      {"Count", 3001, &s.count, ST_COUNT, 1, 100, 1, 1, "A count", SR_CLAMP},
      {"Choice", 0, &s.choice, ST_INT, 30001, 30005, 1, 0, "One of five ids", SR_KEEP},
      {"Flags", 0, &s.flags, ST_INT, NOMIN, NOMAX, 1, 0, "Bits", SR_CLAMP},
      {"Long", 0, &s.longValue, ST_LONG, NOMIN, NOMAX, 1, 0, "A long", SR_CLAMP},
      {"Ratio", 0, &s.ratio, ST_FLOAT, NOMIN, NOMAX, 1, 0, "A float", SR_CLAMP},
      {"Scale", 0, &s.scale, ST_DOUBLE, 0, 100, 1, 0, "A double", SR_CLAMP},
      {"Path", 0, s.path, ST_TEXT, NOMIN, NOMAX, 259, 0, "A folder", SR_CLAMP},
      {"ShortText", 0, s.shortText, ST_TEXT, NOMIN, NOMAX, 8, 0, "Eight characters", SR_CLAMP},
      {"TextPointer", 0, &s.textPointer, ST_TEXTPTR, NOMIN, NOMAX, 15, 0, "Text through a pointer", SR_CLAMP},
      {"Small", 0, &s.small, ST_SHORT, -100, 100, 1, 0, "16 bits", SR_CLAMP},
      {"Aspect", 0, &s.aspect, ST_SHORTCOUNT, 50, 200, 1, 0, "16 bits, 0 = detect", SR_KEEP},
      {"Unused", 0, &s.unused, ST_UNUSED, NOMIN, NOMAX, 1, 0, "Never read", SR_CLAMP},
      {"Pair", 0, s.pair, ST_PAIR, -359, 359, 1, 0, "Two values", SR_CLAMP},
      {"Rect", 0, s.rect, ST_RECT, NOMIN, NOMAX, 1, 0, "A rectangle", SR_CLAMP},
      {"Quad", 0, s.quad, ST_QUAD, 0, 255, 1, 0, "Four bytes", SR_KEEP},
      {"Margins", 0, s.margins, ST_DOUBLEPAIR, NOMIN, NOMAX, 1, 0, "Two doubles", SR_CLAMP},
      {"Color", 0, s.color, ST_BYTES, NOMIN, NOMAX, 16, 0, "A swatch", SR_CLAMP},
      {"Big", 0, s.big, ST_BYTES, NOMIN, NOMAX, 2048, 0, "Too big to write", SR_CLAMP},
      {"~Keys", 0, s.keys, ST_TEXT, NOMIN, NOMAX, 2401, 0, "Shortcuts", SR_CLAMP},
      {"ThirtyCharacterKeyNameForTests", 0, &s.key30, ST_INT, NOMIN, NOMAX, 1, 0, "Key of 30 characters", SR_CLAMP},
      {"ThirtyOneCharacterKeyNameForTst", 0, &s.key31, ST_INT, NOMIN, NOMAX, 1, 0, "Key of 31 characters", SR_CLAMP},
      {"AVeryLongSettingsKeyNameOfThirtyFive", 0, &s.longKey, ST_INT, NOMIN, NOMAX, 1, 0, "A long key", SR_CLAMP},
  };
  // The list above is not in key order, "Count" standing before "Choice", so it is sorted with the
  // comparison that defines the order of keys.
  std::sort(t.begin(), t.end(),
            [](const SettingsRecord &a, const SettingsRecord &b) { return CompareSettingKeys(a.key, b.key) < 0; });
  return t;
}
