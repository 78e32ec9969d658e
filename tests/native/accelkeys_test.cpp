// Shortcut entries as the settings keep them: key names, shortcut texts, and
// the user's hex table with its limits and its broken forms.
#include "core/commands/accelkeys.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The buffer has room for AK_TEXTPERENTRY characters per entry and the closing zero, so an empty
// list still gives a valid empty string. The encoder's count is ignored here: entries past its
// limit of 200 would be missing from the text without any sign.
std::string Hex(const std::vector<AccelKey> &keys) {
  std::vector<char> out(keys.size() * AK_TEXTPERENTRY + 1);
  EncodeAcceleratorText(keys.data(), (int)keys.size(), out.data(), out.size());
  return out.data();
}

std::vector<AccelKey> Decode(const std::string &text) {
  // Five places more than the limit, so a result of 200 comes from the decoder's own limit and not
  // from a full buffer. The 0xEE filling shows up in a comparison if an entry is counted but not
  // written.
  std::vector<AccelKey> out(AK_MAXENTRIES + 5, AccelKey{0xEE, 0xEEEE, 0xEEEE});
  int n = DecodeAcceleratorText(text.c_str(), out.data(), (int)out.size());
  // A refusal becomes one entry with flags 0xFF, which keeps it apart from the empty list of a
  // text without entries.
  if (n < 0) return {AccelKey{0xFF, 0, 0}};
  out.resize((size_t)n);
  return out;
}

bool Same(const AccelKey &a, const AccelKey &b) {
  return a.flags == b.flags && a.key == b.key && a.command == b.command;
}

// Many distinct keys: letters and digits with every modifier set.
std::vector<AccelKey> ManyKeys(int count) {
  std::vector<AccelKey> keys;
  const uint8_t mods[] = {AK_CTRL, AK_SHIFT, AK_ALT, AK_CTRL | AK_SHIFT, AK_CTRL | AK_ALT, AK_SHIFT | AK_ALT, AK_MODS};
  // i % 36 picks the letter or digit and i / 36 the modifier set: i = 200 gives 'U' with Shift+Alt
  // and command 6200. The pairs repeat from i = 252, and the decoder refuses repeats, so ask for
  // no more than 252.
  for (int i = 0; (int)keys.size() < count; i++)
    keys.push_back({(uint8_t)(AK_VIRTKEY | mods[i / 36 % 7]),
                    (uint16_t)(i % 36 < 26 ? 'A' + i % 36 : '0' + i % 36 - 26), (uint16_t)(6000 + i)});
  return keys;
}

}  // namespace

TEST(AccelKeys, KeyNamesAndTheirModifiers) {
  int count = 0;
  const AccelKeyName *names = AcceleratorKeyNames(&count);
  ASSERT_EQ(count, 76);
  struct Case {
    uint16_t key;
    const char *name;
    uint8_t mods;
  } cases[] = {{'A', "A", AK_MODS},
               {'9', "9", AK_MODS},
               {0x70, "F1", AK_MODS},
               {0x73, "F4", AK_SHIFT},
               {0x75, "F6", AK_SHIFT | AK_ALT},
               {0x1B, "Esc", 0},
               {0x2E, "Del", AK_MODS},
               {0x60, "Keypad 0", AK_CTRL | AK_ALT},
               {0x6F, "Divide", AK_MODS},
               {0x22, "Pg Down", AK_MODS},
               {0x25, "Lft Arrow", AK_MODS}};
  for (const Case &c : cases) {
    EXPECT_STREQ(AcceleratorKeyName(c.key), c.name);
    // Without this flag a key absent from the table would pass, since the comparison inside the
    // loop would never run.
    bool found = false;
    for (int i = 0; i < count; i++)
      if (names[i].key == c.key) {
        found = true;
        EXPECT_EQ(names[i].mods, c.mods) << c.name;
      }
    EXPECT_TRUE(found) << c.name;
  }
  EXPECT_STREQ(AcceleratorKeyName(0x91), "???");  // Scroll Lock has no name
}

TEST(AccelKeys, ShortcutTextPutsModifiersInOneOrder) {
  struct Case {
    AccelKey key;
    const char *text;
  } cases[] = {
      {{AK_VIRTKEY | AK_CTRL, 'O', 6001}, "Ctrl+O"},
      {{AK_VIRTKEY | AK_ALT | AK_SHIFT | AK_CTRL, 'A', 1}, "Ctrl+Shift+Alt+A"},
      {{AK_VIRTKEY | AK_ALT | AK_CTRL, 0x70, 1}, "Ctrl+Alt+F1"},
      {{AK_VIRTKEY, 0x1B, 6125}, "Esc"},
      {{AK_VIRTKEY | AK_SHIFT, 0x91, 1}, "Shift+???"},
  };
  // The flags are bits and carry no order, so the formatter alone decides it: Ctrl, Shift, Alt,
  // then the key name.
  for (const Case &c : cases) {
    char text[64];
    FormatShortcut(c.key, text, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
}

TEST(AccelKeys, HexTextRoundTripsWithItsByteLayout) {
  std::vector<AccelKey> keys = {{AK_VIRTKEY | AK_CTRL, 'O', 6001}, {AK_VIRTKEY | AK_SHIFT, 0x73, 6502}};
  // Flags, a zero byte, the key and the command little-endian, "%02X" each.
  EXPECT_EQ(Hex(keys),
            "09004F007117"
            "05007300661"
            "9");
  // Command 6001 is 0x1771 and so reads "7117", low byte first; 6502 is 0x1966 and reads "6619".
  std::vector<AccelKey> back = Decode(Hex(keys));
  ASSERT_EQ(back.size(), keys.size());
  for (size_t i = 0; i < keys.size(); i++) EXPECT_TRUE(Same(back[i], keys[i])) << i;
  // Lower-case digits read the same; the last-entry mark of a resource is dropped.
  back = Decode("89004f007117");
  // 0x89 is 0x80 with the flags 0x09 of the first entry, so equality below proves that the high
  // bit was removed.
  ASSERT_EQ(back.size(), 1u);
  EXPECT_TRUE(Same(back[0], keys[0]));
}

TEST(AccelKeys, OnlyWholeEntriesAndAtMostTwoHundred) {
  std::string one = Hex({{AK_VIRTKEY | AK_CTRL, 'G', 6512}});
  EXPECT_EQ(Decode("").size(), 0u);
  EXPECT_EQ(Decode(one + "0900").size(), 1u) << "a trailing part of an entry is dropped";
  std::vector<AccelKey> many = ManyKeys(201);
  std::string text;
  // Each entry is encoded by itself, because one call for all 201 would stop at 200 and the
  // decoder would never meet the extra one.
  for (const AccelKey &k : many) text += Hex({k});
  std::vector<AccelKey> back = Decode(text);
  ASSERT_EQ(back.size(), 200u) << "entries past 200 are ignored, the first 200 kept";
  EXPECT_TRUE(Same(back[199], many[199]));
  // Writing back keeps 200 as well, and never more than the buffer holds.
  std::vector<char> out(AK_MAXENTRIES * AK_TEXTPERENTRY + 1);
  EXPECT_EQ(EncodeAcceleratorText(many.data(), 201, out.data(), out.size()), 200);
  EXPECT_EQ(strlen(out.data()), 2400u);
  // Two entries take 24 characters and the zero; a third would need 37 bytes.
  char small[30];
  EXPECT_EQ(EncodeAcceleratorText(many.data(), 5, small, sizeof small), 2);
  EXPECT_EQ(strlen(small), 24u);
}

TEST(AccelKeys, BrokenTextsChangeNothing) {
  std::string good = Hex({{AK_VIRTKEY | AK_CTRL, 'G', 6512}});
  struct Case {
    std::string text;
    const char *why;
  } cases[] = {
      {good + "0900ZZ007117", "a character that is not a hex digit"},
      {good + "09 04F007117", "a blank inside an entry"},
      {good + "09014F007117", "padding byte not zero"},
      {good + "21004F007117", "an unknown flag bit"},
      {good + "09004F000000", "command 0"},
      {good + "090047007117", "the same key with the same modifiers twice"},
  };
  for (const Case &c : cases) {
    // Every text starts with a good entry, so a decoder that stored entries before checking the
    // whole text would overwrite out[0]. Four places hold both entries, so lack of room can't be
    // the cause of the refusal.
    AccelKey out[4] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    EXPECT_EQ(DecodeAcceleratorText(c.text.c_str(), out, 4), ZE_UNSUPPORTED) << c.why;
    EXPECT_TRUE(Same(out[0], AccelKey{1, 2, 3})) << c.why << ": nothing written";
  }
  // The same key with other modifiers is another shortcut.
  EXPECT_EQ(Decode(good + Hex({{AK_VIRTKEY | AK_CTRL | AK_SHIFT, 'G', 6001}})).size(), 2u);
}

TEST(AccelKeys, FindsAKeyByItsModifiersOnly) {
  std::vector<AccelKey> keys = {{AK_VIRTKEY | AK_CTRL, 'A', 6109}, {AK_VIRTKEY | AK_CTRL | AK_SHIFT, 'A', 6118}};
  EXPECT_EQ(FindBoundKey(keys.data(), 2, {AK_CTRL, 'A', 0}), 0) << "the virtual-key bit does not count";
  // The match is exact: if extra modifiers in the query were ignored, the plain Ctrl entry at
  // index 0 would be found first. The query's command of 0 plays no part.
  EXPECT_EQ(FindBoundKey(keys.data(), 2, {AK_CTRL | AK_SHIFT, 'A', 0}), 1);
  EXPECT_EQ(FindBoundKey(keys.data(), 2, {AK_ALT, 'A', 0}), -1);
}
