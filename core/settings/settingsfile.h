// The settings file's line format and the settings table's record: reading a
// line into its key's variable, writing a variable as a line, finding a key,
// and the hex form of raw structures. Portable (no windows.h); the table and
// the file itself belong to the settings module.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

// How a key's value is read, held and written.
enum SettingType : int32_t {
  ST_INT = 0,          // 32-bit integer
  ST_LONG = 1,         // 32-bit integer ("long")
  ST_FLOAT = 2,        // 32-bit float, written with two decimals
  ST_DOUBLE = 3,       // 64-bit float, written with two decimals
  ST_TEXT = 4,         // char[length + 1], written in double quotes
  ST_TEXTPTR = 5,      // char * pointing at char[length + 1]
  ST_SHORT = 6,        // 16-bit integer
  ST_SWITCH = 7,       // 32-bit 0/1 switch
  ST_CHOICE = 8,       // 32-bit small choice
  ST_COUNT = 9,        // 32-bit size or count
  ST_SHORTCOUNT = 10,  // 16-bit size or count
  ST_UNUSED = 11,      // neither read nor written
  ST_PAIR = 12,        // two 32-bit integers
  ST_RECT = 13,        // four 32-bit integers (a rectangle or a position and size)
  ST_QUAD = 14,        // four 32-bit integers
  ST_DOUBLEPAIR = 15,  // two 64-bit floats
  ST_BYTES = 16,       // length raw bytes as hex; not written at 2048 bytes or more
};

// What a value outside its key's limits becomes when it is read.
enum : int32_t {
  SR_CLAMP = 0,  // the nearest limit
  SR_KEEP = 1,   // nothing: the variable keeps its value (the built-in default at start-up)
};

// Limits that mean "none": the minimum lies above the maximum. As unsigned
// numbers (how the preferences window compares) 0..0xFFFFFFFF accepts anything.
enum : int32_t { SETTING_NO_MIN = 0, SETTING_NO_MAX = -1 };

// One key of the settings table. The table is sorted by key without regard to
// case, a key beginning with "~" last (CompareSettingKeys).
struct SettingsRecord {
  const char *key;
  int32_t control;           // preferences control id, 0 = none
  void *variable;            // the global variable
  int32_t type;              // SettingType
  int32_t minimum, maximum;  // applied per value when reading, unless minimum > maximum
  int32_t length;            // texts: characters (the variable holds length + 1); bytes: count; else 1
  int32_t restart;           // 1 = a change applies from the next start
  const char *description;   // written after the value as a comment
  int32_t outOfRange;        // SR_CLAMP or SR_KEEP
};

// A line may be this long (without its line end); longer lines are skipped whole.
constexpr size_t kSettingsLineMax = 4096;
// The value starts at this column (1-based) unless the key is too long.
constexpr size_t kSettingsValueColumn = 33;

// Order of the table: negative, 0 or positive as a sorts before, with or after b.
// constexpr, so that the settings table can be sorted when it is compiled.
constexpr int CompareSettingKeys(const char *a, const char *b) {
  bool ta = a[0] == '~', tb = b[0] == '~';
  if (ta != tb) return ta ? 1 : -1;
  for (;; a++, b++) {
    unsigned char x = (unsigned char)*a, y = (unsigned char)*b;
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

// The binary search's comparison of a key text with a record's key.
int CompareSettingsKey(const char *token, const SettingsRecord *record);
// The record whose key equals key without regard to case, or null.
const SettingsRecord *FindSetting(const SettingsRecord *table, size_t count, const char *key);

// direction 1: writes count bytes as "%02X" pairs and a terminating zero into
// text (room for 2 * count + 1). direction 0: reads at most count pairs from
// text into bytes, stopping at the end of the text or at a pair that is not
// hex. Null arguments or a negative count do nothing.
void HexBytes(void *bytes, char *text, int count, int direction);

// Bytes of the record's variable (for a pointer text, of the pointer itself).
size_t SettingVariableSize(const SettingsRecord &record);

// Whether a variable of C type T can hold a key of type code `type`, for
// variables whose type tells their length: texts are char arrays of length + 1,
// raw bytes any trivially copyable type but a pointer. A pointer text (its
// length is not in its type) and an unused key fit no type.
template <class T>
constexpr bool SettingVariableFits(int32_t type) {
  switch (type) {
    case ST_INT:
    case ST_LONG:
    case ST_SWITCH:
    case ST_CHOICE:
    case ST_COUNT: return std::is_same_v<T, int32_t>;
    case ST_FLOAT: return std::is_same_v<T, float>;
    case ST_DOUBLE: return std::is_same_v<T, double>;
    case ST_TEXT: return std::is_same_v<std::remove_extent_t<T>, char> && std::rank_v<T> == 1 && sizeof(T) >= 2;
    case ST_SHORT:
    case ST_SHORTCOUNT: return std::is_same_v<T, int16_t>;
    case ST_PAIR: return std::is_same_v<T, int32_t[2]>;
    case ST_RECT:
    case ST_QUAD: return std::is_same_v<T, int32_t[4]>;
    case ST_DOUBLEPAIR: return std::is_same_v<T, double[2]>;
    case ST_BYTES: return std::is_trivially_copyable_v<T> && !std::is_pointer_v<std::remove_all_extents_t<T>>;
    default: return false;
  }
}

// The record's length for a variable of C type T that fits the type code.
template <class T>
constexpr int32_t SettingLength(int32_t type) {
  return type == ST_TEXT ? (int32_t)sizeof(T) - 1 : type == ST_BYTES ? (int32_t)sizeof(T) : 1;
}

// Reads one line (without or with its line end) into its key's variable.
// Returns 1 when a value was stored, 0 when the line was skipped or left the
// variable as it was. Never reads past length; text after a zero byte is ignored.
int ReadSettingsLine(const SettingsRecord *table, size_t count, const char *line, size_t length);
// Reads a whole file's text, lines ended by LF, CR LF or CR. Returns the
// number of lines that stored a value.
int ReadSettingsText(const SettingsRecord *table, size_t count, const char *text, size_t size);

// The line of one record, without a line end.
std::string FormatSettingsLine(const SettingsRecord &record);
// Every record's line in table order, each ended by CR LF.
std::string WriteSettingsText(const SettingsRecord *table, size_t count);
