// Keyboard shortcut entries: key names, shortcut texts and the hex text of
// the user's table in the settings file. Portable: no windows.h.
#include "core/commands/accelkeys.h"
#include <cstdio>
#include <cstring>

namespace {

// Translates shortcut entries into two text forms: a readable one for menus, built from a fixed
// table of key names, and a hex one of 12 digits per entry for the settings. The decoder checks
// every entry it takes before it hands over any, and the encoder writes the same byte layout back.
// FindBoundKey defines when two entries mean the same key; the decoder uses it to refuse
// duplicates. Nothing here keeps state between calls, and the caller owns the buffers.
constexpr uint8_t kAll = AK_MODS;
// Virtual-key codes of the named keys beside letters, digits and F-keys.
enum : uint16_t {
  VKBACK = 0x08,
  VKESCAPE = 0x1B,
  VKSPACE = 0x20,
  VKPRIOR = 0x21,
  VKNEXT = 0x22,
  VKEND = 0x23,
  VKHOME = 0x24,
  VKLEFT = 0x25,
  VKUP = 0x26,
  VKRIGHT = 0x27,
  VKDOWN = 0x28,
  VKINSERT = 0x2D,
  VKDELETE = 0x2E,
  VKNUMPAD0 = 0x60,
  VKMULTIPLY = 0x6A,
  VKADD = 0x6B,
  VKSUBTRACT = 0x6D,
  VKDECIMAL = 0x6E,
  VKDIVIDE = 0x6F,
  // The function keys follow one another, so F12 is VKF1 + 11 = 0x7B. The keypad digits do the
  // same from VKNUMPAD0, with 9 at 0x69 just below VKMULTIPLY.
  VKF1 = 0x70,
};

// The first column limits the modifiers a key may take, and leaves out combinations Windows uses
// itself, such as Alt+F4, Ctrl+F4, Ctrl+F6 and Ctrl+Esc. The functions below read only the code
// and the name, so the limit is not applied when an entry is decoded or formatted.
const AccelKeyName kNames[] = {
    {kAll, 'A', "A"},
    {kAll, 'B', "B"},
    {kAll, 'C', "C"},
    {kAll, 'D', "D"},
    {kAll, 'E', "E"},
    {kAll, 'F', "F"},
    {kAll, 'G', "G"},
    {kAll, 'H', "H"},
    {kAll, 'I', "I"},
    {kAll, 'J', "J"},
    {kAll, 'K', "K"},
    {kAll, 'L', "L"},
    {kAll, 'M', "M"},
    {kAll, 'N', "N"},
    {kAll, 'O', "O"},
    {kAll, 'P', "P"},
    {kAll, 'Q', "Q"},
    {kAll, 'R', "R"},
    {kAll, 'S', "S"},
    {kAll, 'T', "T"},
    {kAll, 'U', "U"},
    {kAll, 'V', "V"},
    {kAll, 'W', "W"},
    {kAll, 'X', "X"},
    {kAll, 'Y', "Y"},
    {kAll, 'Z', "Z"},
    {kAll, '0', "0"},
    {kAll, '1', "1"},
    {kAll, '2', "2"},
    {kAll, '3', "3"},
    {kAll, '4', "4"},
    {kAll, '5', "5"},
    {kAll, '6', "6"},
    {kAll, '7', "7"},
    {kAll, '8', "8"},
    {kAll, '9', "9"},
    {kAll, VKF1 + 0, "F1"},
    {kAll, VKF1 + 1, "F2"},
    {kAll, VKF1 + 2, "F3"},
    {AK_SHIFT, VKF1 + 3, "F4"},
    {kAll, VKF1 + 4, "F5"},
    {AK_SHIFT | AK_ALT, VKF1 + 5, "F6"},
    {kAll, VKF1 + 6, "F7"},
    {kAll, VKF1 + 7, "F8"},
    {kAll, VKF1 + 8, "F9"},
    {kAll, VKF1 + 9, "F10"},
    {kAll, VKF1 + 10, "F11"},
    {kAll, VKF1 + 11, "F12"},
    {kAll, VKBACK, "Backsp"},
    {0, VKESCAPE, "Esc"},
    {kAll, VKSPACE, "Spacebar"},
    {kAll, VKPRIOR, "Pg Up"},
    {kAll, VKNEXT, "Pg Down"},
    {kAll, VKEND, "End"},
    {kAll, VKHOME, "Home"},
    {kAll, VKLEFT, "Lft Arrow"},
    {kAll, VKRIGHT, "Rgt Arrow"},
    {kAll, VKUP, "Up Arrow"},
    {kAll, VKDOWN, "Dn Arrow"},
    {kAll, VKINSERT, "Ins"},
    {kAll, VKDELETE, "Del"},
    {AK_CTRL | AK_ALT, VKNUMPAD0 + 0, "Keypad 0"},
    {AK_CTRL | AK_ALT, VKNUMPAD0 + 1, "Keypad 1"},
    {AK_CTRL | AK_ALT, VKNUMPAD0 + 2, "Keypad 2"},
    {AK_CTRL | AK_ALT, VKNUMPAD0 + 3, "Keypad 3"},
    {AK_CTRL | AK_ALT, VKNUMPAD0 + 4, "Keypad 4"},
    {AK_CTRL | AK_ALT, VKNUMPAD0 + 5, "Keypad 5"},
    {AK_CTRL | AK_ALT, VKNUMPAD0 + 6, "Keypad 6"},
    {AK_CTRL | AK_ALT, VKNUMPAD0 + 7, "Keypad 7"},
    {AK_CTRL | AK_ALT, VKNUMPAD0 + 8, "Keypad 8"},
    {AK_CTRL | AK_ALT, VKNUMPAD0 + 9, "Keypad 9"},
    {kAll, VKMULTIPLY, "Multiply"},
    {kAll, VKADD, "Add"},
    {kAll, VKSUBTRACT, "Subtract"},
    {kAll, VKDECIMAL, "Decimal"},
    {kAll, VKDIVIDE, "Divide"},
};
// 26 letters, 10 digits, 12 function keys, 13 editing and movement keys, 10 keypad digits and 5
// keypad operators make 76.
static_assert(sizeof kNames / sizeof kNames[0] == 76, "76 named keys");

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

const AccelKeyName *AcceleratorKeyNames(int *count) {
  if (count) *count = (int)(sizeof kNames / sizeof kNames[0]);
  return kNames;
}

const char *AcceleratorKeyName(uint16_t key) {
  for (const AccelKeyName &n : kNames)
    if (n.key == key) return n.name;
  return "???";
}

void FormatShortcut(const AccelKey &entry, char *out, size_t size) {
  if (!out || !size) return;
  // The flags are tested one by one, so AK_VIRTKEY adds nothing to the text: flags 0x0D with key
  // 'A' give "Ctrl+Shift+A". A text too long for out is cut but still terminated.
  snprintf(out, size, "%s%s%s%s", (entry.flags & AK_CTRL) ? "Ctrl+" : "", (entry.flags & AK_SHIFT) ? "Shift+" : "",
           (entry.flags & AK_ALT) ? "Alt+" : "", AcceleratorKeyName(entry.key));
}

int FindBoundKey(const AccelKey *entries, int count, const AccelKey &probe) {
  for (int i = 0; i < count; i++)
    if (entries[i].key == probe.key && (entries[i].flags & AK_MODS) == (probe.flags & AK_MODS)) return i;
  return -1;
}

int DecodeAcceleratorText(const char *text, AccelKey *out, int capacity) {
  if (!text || !out || capacity < 0) return ZE_UNSUPPORTED;
  size_t length = strlen(text);
  // Integer division drops a trailing part: 30 characters make 2 entries and the last 6 are
  // ignored. Text beyond the final count is not checked either, so a bad digit there does not make
  // the table broken.
  int count = (int)(length / AK_TEXTPERENTRY);
  if (count > AK_MAXENTRIES) count = AK_MAXENTRIES;
  if (count > capacity) count = capacity;
  // Decode into a scratch table first: a broken text leaves out untouched.
  AccelKey scratch[AK_MAXENTRIES];
  for (int i = 0; i < count; i++) {
    uint8_t b[6];
    for (int j = 0; j < 6; j++) {
      int hi = HexDigit(text[i * AK_TEXTPERENTRY + 2 * j]), lo = HexDigit(text[i * AK_TEXTPERENTRY + 2 * j + 1]);
      if (hi < 0 || lo < 0) return ZE_UNSUPPORTED;
      b[j] = (uint8_t)(hi * 16 + lo);
    }
    AccelKey k;
    // The end mark is removed before the flag check below, so an entry carrying it is accepted.
    k.flags = (uint8_t)(b[0] & ~AK_LAST);
    // Key and command are stored low byte first: "0D0041006500" gives flags 0x0D, key 0x0041 and
    // command 0x0065.
    k.key = (uint16_t)(b[2] | b[3] << 8);
    k.command = (uint16_t)(b[4] | b[5] << 8);
    if (b[1] != 0 || (k.flags & ~(AK_VIRTKEY | AK_MODS)) || k.command == 0 || k.key == 0) return ZE_UNSUPPORTED;
    // Only the i entries decoded so far are searched; the rest of scratch is not yet filled.
    if (FindBoundKey(scratch, i, k) >= 0) return ZE_UNSUPPORTED;
    scratch[i] = k;
  }
  for (int i = 0; i < count; i++) out[i] = scratch[i];
  return count;
}

int EncodeAcceleratorText(const AccelKey *entries, int count, char *out, size_t size) {
  if (!out || !size) return 0;
  out[0] = 0;
  if (!entries || count < 0) return 0;
  if (count > AK_MAXENTRIES) count = AK_MAXENTRIES;
  int written = 0;
  // The strict comparison reserves room for the terminator: a size of 25 takes two entries, a size
  // of 24 only one. A return value below count tells the caller that the list was cut.
  for (; written < count && (size_t)(written + 1) * AK_TEXTPERENTRY < size; written++) {
    const AccelKey &k = entries[written];
    // The extra character is snprintf's terminator, which the next entry's first digit overwrites.
    snprintf(out + written * AK_TEXTPERENTRY, AK_TEXTPERENTRY + 1, "%02X%02X%02X%02X%02X%02X",
             (unsigned)(k.flags & ~AK_LAST), 0u, (unsigned)(k.key & 0xFF), (unsigned)(k.key >> 8),
             (unsigned)(k.command & 0xFF), (unsigned)(k.command >> 8));
  }
  out[written * AK_TEXTPERENTRY] = 0;
  return written;
}
