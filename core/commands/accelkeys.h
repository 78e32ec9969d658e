// Keyboard shortcut entries as the settings file keeps them: the key-name
// table, the shortcut text of an entry, and the hex text of a user's table
// (12 hex digits per 6-byte entry). Portable: no windows.h.
#pragma once
#include "core/runtime/results.h"
#include <cstddef>
#include <cstdint>

// Entry flags, the platform's accelerator bits.
enum : uint8_t { AK_VIRTKEY = 1, AK_SHIFT = 4, AK_CTRL = 8, AK_ALT = 16, AK_MODS = 28, AK_LAST = 0x80 };
enum { AK_MAXENTRIES = 200, AK_TEXTPERENTRY = 12 };

// One entry: flags, key code (a virtual key with AK_VIRTKEY), command number.
struct AccelKey {
  uint8_t flags;
  uint16_t key;
  uint16_t command;
};

// One row of the key-name table: the modifiers the key may take, its code and name.
struct AccelKeyName {
  uint8_t mods;
  uint16_t key;
  const char *name;
};
// The 76 rows of named keys (count in *count).
const AccelKeyName *AcceleratorKeyNames(int *count);
// The name of a key code, "???" for a key outside the table.
const char *AcceleratorKeyName(uint16_t key);
// "Ctrl+", "Shift+", "Alt+" (in this order, each when set) and the key's name.
void FormatShortcut(const AccelKey &entry, char *out, size_t size);

// The index of the entry bound to the same key with the same Ctrl, Shift and
// Alt bits, or -1.
int FindBoundKey(const AccelKey *entries, int count, const AccelKey &probe);

// Decodes a user's table: whole entries only (a trailing part of an entry is
// dropped), at most AK_MAXENTRIES (later entries are ignored). Returns the
// count, or ZE_UNSUPPORTED when the text is broken: a character that is not a
// hex digit, a non-zero padding byte, unknown flag bits, command 0, or a key
// bound twice.
// A broken text must change nothing, so nothing is written to out then.
int DecodeAcceleratorText(const char *text, AccelKey *out, int capacity);
// Encodes at most AK_MAXENTRIES entries as upper-case hex pairs into out
// (size bytes with the terminator); returns the entries written.
int EncodeAcceleratorText(const AccelKey *entries, int count, char *out, size_t size);
