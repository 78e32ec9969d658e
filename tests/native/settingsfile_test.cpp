// The settings file's line format against a small table of every type: key
// lookup, reading each type with its limits, broken lines, the written layout
// and round trips.
#include "tests/native/settingstable_fixture.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace {

// Checks settings lines and whole settings texts against a table whose records point at the
// variables of one struct. A test reads text through the fixture and looks at the struct, or
// changes the struct and looks at the line written. The table takes addresses inside s, so s has
// to be declared before it, and a copied fixture would still read into the variables of its
// source. Values stay from one read to the next, so cases that expect a default start from a new
// fixture.
struct Fixture {
  TestSettings s;
  std::vector<SettingsRecord> table = MakeTestTable(s);
  // Passes the length along with the bytes, so the reader does not depend on a terminating zero.
  // The result is 1 when a value was stored and 0 when the line left the variable alone.
  int read(const std::string &line) { return ReadSettingsLine(table.data(), table.size(), line.data(), line.size()); }
  int readText(const std::string &text) {
    return ReadSettingsText(table.data(), table.size(), text.data(), text.size());
  }
  // The key has to be in the table: an unknown one makes FindSetting return null, which is
  // dereferenced here.
  const SettingsRecord &record(const char *key) { return *FindSetting(table.data(), table.size(), key); }
  std::string line(const char *key) { return FormatSettingsLine(record(key)); }
  // The value as written: from column 33 (or after the comma of a long key) to the padding.
  std::string value(const char *key) {
    std::string l = line(key);
    // For "Count" the key and comma take 6 characters, so the value starts at index 32, which is
    // column 33. A key of 36 characters passes that column, and its value starts at index 37,
    // right after the comma.
    size_t start = std::strlen(key) + 1 < kSettingsValueColumn - 1 ? kSettingsValueColumn - 1 : std::strlen(key) + 1;
    // Searching from the end keeps a semicolon inside a quoted value from cutting it short. This
    // holds as long as no comment in the table contains a semicolon itself.
    size_t semi = l.rfind(';');
    std::string v = l.substr(start, semi - start);
    while (!v.empty() && v.back() == ' ') v.pop_back();
    return v;
  }
};

}  // namespace

// The table is sorted with this same comparison, so a change of order here also changes what a
// lookup sees. "~a" against "~B" needs the case folding: as raw bytes 'a' (0x61) would come after
// 'B' (0x42).
TEST(SettingsKeys, OrderIsCaseBlindWithTildeKeysLast) {
  struct Case {
    const char *a, *b;
    int sign;
  } cases[] = {
      {"BrushLine", "brushline", 0},
      {"BrushLine", "BrushLineSpacing", -1},
      {"brushlinespacing", "BRUSHLINE", 1},
      {"Zoom", "~Accelerator", -1},
      {"~a", "zzzz", 1},
      {"~a", "~B", -1},
      {"FileMenuName9", "FileMenuNameA", -1},
      {"", "A", -1},
      {"ABC", "abd", -1},
  };
  for (const Case &c : cases) {
    int r = CompareSettingKeys(c.a, c.b);
    // Only the sign of the result counts, so it is reduced to -1, 0 or 1 before comparing.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
  }
}

// A key that is too short or too long by one letter must miss, as must "Count " with its blank.
// The reader accepts "COUNT ,", so the blanks are taken off before the lookup and not by it.
TEST(SettingsKeys, FindMatchesWholeKeysWithoutCase) {
  Fixture f;
  struct Case {
    const char *token, *key;
  } cases[] = {
      {"brushline", "BrushLine"},
      {"BRUSHLINESPACING", "BrushLineSpacing"},
      {"BrushLin", nullptr},
      {"BrushLineS", nullptr},
      {"~keys", "~Keys"},
      {"Keys", nullptr},
      {"", nullptr},
      {"count", "Count"},
      {"Count ", nullptr},
  };
  for (const Case &c : cases) {
    const SettingsRecord *r = FindSetting(f.table.data(), f.table.size(), c.token);
    if (c.key) {
      ASSERT_NE(r, nullptr) << c.token;
      EXPECT_STREQ(r->key, c.key);
    } else {
      EXPECT_EQ(r, nullptr) << c.token;
    }
  }
  // A null table is refused even with a count of 3, and a null key finds nothing.
  EXPECT_EQ(FindSetting(nullptr, 3, "Count"), nullptr);
  EXPECT_EQ(FindSetting(f.table.data(), f.table.size(), nullptr), nullptr);
}

// The last argument picks the direction: 1 writes bytes as text, 0 reads text into bytes. The
// array in[] is carried through the reads, so a byte that keeps its earlier value shows where a
// read stopped.
TEST(HexBytes, WritesAndReadsPairs) {
  uint8_t bytes[4] = {0x00, 0x7F, 0xA5, 0xFF};
  char text[9];
  // Four bytes need 8 digits and a terminator. Filling the buffer with 'x' first proves that the
  // terminator comes from the call.
  std::memset(text, 'x', sizeof text);
  HexBytes(bytes, text, 4, 1);
  EXPECT_STREQ(text, "007FA5FF");

  uint8_t in[4] = {9, 9, 9, 9};
  char lower[] = "0a1B";
  HexBytes(in, lower, 4, 0);  // stops at the end of the text
  EXPECT_EQ(in[0], 0x0A);
  EXPECT_EQ(in[1], 0x1B);
  EXPECT_EQ(in[2], 9);
  char bad[] = "01zz03";
  HexBytes(in, bad, 4, 0);  // stops at a pair that is not hex
  EXPECT_EQ(in[0], 0x01);
  EXPECT_EQ(in[1], 0x1B);
  // The single digit left after "11" is no pair, so in[1] still holds 0x1B from the first read.
  char odd[] = "112";
  HexBytes(in, odd, 4, 0);
  EXPECT_EQ(in[0], 0x11);
  EXPECT_EQ(in[1], 0x1B);
  char many[] = "AABBCCDDEEFF";
  HexBytes(in, many, 2, 0);  // at most count pairs
  EXPECT_EQ(in[1], 0xBB);
  EXPECT_EQ(in[2], 9);

  // A null on either side or a negative count does nothing, so text still holds the digits of the
  // first write.
  HexBytes(nullptr, text, 4, 1);
  HexBytes(bytes, nullptr, 4, 0);
  HexBytes(bytes, text, -1, 1);
  EXPECT_STREQ(text, "007FA5FF");
}

// A number outside the limits 1 to 100 still counts as stored, with the nearest limit as its
// value. "abc" reads as 0 and so becomes 1, while a value that is absent returns 0 and leaves the
// default of 10.
TEST(SettingsRead, IntegersAreBoundedByTheirLimits) {
  struct Case {
    const char *line;
    int32_t count;
    int stored;
  } cases[] = {
      {"Count, 42", 42, 1},
      {"count,42", 42, 1},
      {"COUNT ,   42    ;a comment", 42, 1},
      {"   Count,\t42", 42, 1},
      {"Count, 42, 43", 42, 1},
      {"Count, 0", 1, 1},  // below the minimum: the minimum
      {"Count, -5", 1, 1},
      {"Count, 5000", 100, 1},  // above the maximum: the maximum
      {"Count, 99999999999999999999999", 100, 1},
      {"Count, abc", 1, 1},          // not a number reads as 0
      {"Count, ;a comment", 10, 0},  // a value of only a comment is absent
      {"Count, ;", 10, 0},
      {"Count,", 10, 0},
      {"Count", 10, 0},
      {"Count; 42", 10, 0},
      {"; Count, 42", 10, 0},  // a comment line
      {",Count, 42", 10, 0},
      {"Counter, 42", 10, 0},
  };
  for (const Case &c : cases) {
    Fixture f;
    EXPECT_EQ(f.read(c.line), c.stored) << c.line;
    EXPECT_EQ(f.s.count, c.count) << c.line;
  }
}

// This key keeps its old value where others clamp. "garbage" reads as 0, which is below 30001, so
// the default 30003 stays; clamping would have chosen 30001.
TEST(SettingsRead, ValuesOutsideAChoiceKeepTheDefault) {
  struct Case {
    const char *line;
    int32_t choice;
  } cases[] = {{"Choice, 30001", 30001}, {"Choice, 30005", 30005},  {"Choice, 0", 30003},
               {"Choice, 30006", 30003}, {"Choice, -30001", 30003}, {"Choice, garbage", 30003}};
  for (const Case &c : cases) {
    Fixture f;
    f.read(c.line);
    EXPECT_EQ(f.s.choice, c.choice) << c.line;
  }
  Fixture f;  // keys without limits take any value
  f.read("Flags, -2147483648");
  EXPECT_EQ(f.s.flags, INT32_MIN);
  // Too large for 32 signed bits: the value stops at the largest one and does not wrap round to
  // -1.
  f.read("Flags, 4294967295");
  EXPECT_EQ(f.s.flags, INT32_MAX);
  f.read("Long, -123456");
  EXPECT_EQ(f.s.longValue, -123456);
}

// Each case checks both variables, which are declared side by side. Storing -100 as 32 bits into
// small would put 0xFFFF into aspect and show there as -1.
TEST(SettingsRead, SixteenBitValues) {
  struct Case {
    const char *line;
    int16_t small, aspect;
  } cases[] = {
      {"Small, -100", -100, 0}, {"Small, -101", -100, 0}, {"Small, 70000", 100, 0}, {"Aspect, 150", -3, 150},
      {"Aspect, 0", -3, 0},     {"Aspect, 201", -3, 0},   {"Aspect, 70000", -3, 0},
  };
  for (const Case &c : cases) {
    Fixture f;
    f.read(c.line);
    EXPECT_EQ(f.s.small, c.small) << c.line;
    EXPECT_EQ(f.s.aspect, c.aspect) << c.line;
  }
}

// Results that are not finite are dropped and the old value stays, even for Scale, which otherwise
// clamps to 0 to 100. 1e39 is a valid double but beyond the range of a float, so Ratio refuses it;
// 1e400 is beyond a double too.
TEST(SettingsRead, FloatingPointValues) {
  struct Case {
    const char *line;
    float ratio;
    double scale;
  } cases[] = {
      {"Ratio, 0.125", 0.125f, 2.25}, {"Ratio, -3.5", -3.5f, 2.25}, {"Ratio, abc", 0.0f, 2.25},
      {"Ratio, nan", 1.5f, 2.25},     {"Ratio, inf", 1.5f, 2.25},   {"Ratio, 1e39", 1.5f, 2.25},
      {"Scale, 42.5", 1.5f, 42.5},    {"Scale, 150", 1.5f, 100.0},  {"Scale, -1", 1.5f, 0.0},
      {"Scale, 1e400", 1.5f, 2.25},   {"Scale, -nan", 1.5f, 2.25},
  };
  for (const Case &c : cases) {
    Fixture f;
    f.read(c.line);
    EXPECT_EQ(f.s.ratio, c.ratio) << c.line;
    EXPECT_EQ(f.s.scale, c.scale) << c.line;
  }
}

// Inside quotes commas, semicolons and blanks belong to the text. A backslash is an ordinary
// character, so a folder may end in one right before the closing quote.
TEST(SettingsRead, Texts) {
  struct Case {
    const char *line;
    const char *path;
  } cases[] = {
      {"Path, \"C:\\My Files\\a, b; c\\\"      ;A folder", "C:\\My Files\\a, b; c\\"},
      {"Path, \"\"          ;A folder", "C:\\Default\\"},        // "" keeps the default
      {"Path, \"no closing quote  ;x", "no closing quote  ;x"},  // the rest of the line
      {"Path, C:\\Plain\\Path ;x", "C:\\Plain\\Path"},           // unquoted: up to a blank
      {"Path, C:\\Plain;x", "C:\\Plain"},
      {"Path,    ;\"quoted\"", "C:\\Default\\"},
      {"Path, \"", "C:\\Default\\"},
  };
  for (const Case &c : cases) {
    Fixture f;
    f.read(c.line);
    EXPECT_STREQ(f.s.path, c.path) << c.line;
  }
  Fixture f;
  // The array has 9 bytes and the record a length of 8, which leaves room for the terminator.
  f.read("ShortText, \"0123456789\"");  // cut at the variable's length
  EXPECT_STREQ(f.s.shortText, "01234567");
  // The record allows 15 characters, the size of the 16-byte target less its terminator: "through
  // a point" is exactly 15.
  f.read("TextPointer, \"through a pointer, long\"");
  EXPECT_STREQ(f.s.pointedText, "through a point");
  f.s.textPointer = nullptr;  // no target: nothing is written anywhere
  EXPECT_EQ(f.read("TextPointer, \"x\""), 0);
}

// One fixture serves the whole test, so each expected value that a line does not give comes from
// the read before it.
TEST(SettingsRead, SeveralValuesAreTakenUpToTheFirstMissingOne) {
  Fixture f;
  f.read("Pair, 5 6");
  EXPECT_EQ(f.s.pair[0], 5);
  EXPECT_EQ(f.s.pair[1], 6);
  f.read("Pair, 7,8");
  EXPECT_EQ(f.s.pair[1], 8);
  // The empty place between the commas is passed over, so 10 becomes the second value.
  f.read("Pair, 9 , , 10");
  EXPECT_EQ(f.s.pair[0], 9);
  EXPECT_EQ(f.s.pair[1], 10);
  // The comment ends the values: 12 is not read, and the second value is still the 10 of the
  // previous line.
  f.read("Pair, 11 ;12");
  EXPECT_EQ(f.s.pair[0], 11);
  EXPECT_EQ(f.s.pair[1], 10);
  f.read("Pair, -400, 400");  // each value is clamped to the key's limits
  EXPECT_EQ(f.s.pair[0], -359);
  EXPECT_EQ(f.s.pair[1], 359);

  f.read("Rect, 100,200,300");
  EXPECT_EQ(f.s.rect[0], 100);
  EXPECT_EQ(f.s.rect[2], 300);
  EXPECT_EQ(f.s.rect[3], 4);
  // Each value is judged alone: 300 and -1 lie outside 0 to 255 and leave 20 and 40, while the 3
  // between them is stored.
  f.read("Quad, 1, 300, 3, -1");  // out of range keeps each old value
  EXPECT_EQ(f.s.quad[0], 1);
  EXPECT_EQ(f.s.quad[1], 20);
  EXPECT_EQ(f.s.quad[2], 3);
  EXPECT_EQ(f.s.quad[3], 40);

  f.read("Margins, 1.5, 2.25");
  EXPECT_EQ(f.s.margins[0], 1.5);
  EXPECT_EQ(f.s.margins[1], 2.25);
  // A refused first value does not stop the second: 1.5 stays from the line above and 3 is stored.
  f.read("Margins, nan, 3");
  EXPECT_EQ(f.s.margins[0], 1.5);
  EXPECT_EQ(f.s.margins[1], 3.0);
}

TEST(SettingsRead, HexBytesAndUnusedKeys) {
  Fixture f;
  f.read("Color, FF00");
  EXPECT_EQ(f.s.color[0], 0xFF);
  EXPECT_EQ(f.s.color[1], 0x00);
  EXPECT_EQ(f.s.color[2], 3);  // bytes the text lacks keep their value
  f.read("Color, zz");
  EXPECT_EQ(f.s.color[0], 0xFF);
  // 64 digits make 32 pairs, twice what the 16-byte variable holds; the last byte it can take is
  // color[15].
  std::string longHex = "Color, " + std::string(64, 'a');
  f.read(longHex);  // at most the variable's bytes
  EXPECT_EQ(f.s.color[15], 0xAA);
  // A byte array that the writer leaves blank because of its size can still be read.
  f.read("Big, 0102");
  EXPECT_EQ(f.s.big[1], 2);
  EXPECT_EQ(f.read("Unused, 5"), 0);
  EXPECT_EQ(f.s.unused, 77);
}

TEST(SettingsRead, AKeyThatBeginsALongerKeyReadsIntoItsOwn) {
  Fixture f;
  f.readText("BrushLine, 1\nBrushLineSpacing, 9\n");
  EXPECT_EQ(f.s.brushLine, 1);
  EXPECT_EQ(f.s.brushLineSpacing, 9);
  Fixture g;
  // The value 1 is within the limits of both keys, so a match on the shorter name would turn
  // brushLine from 0 to 1.
  g.read("BrushLineSpacing, 1");
  EXPECT_EQ(g.s.brushLine, 0);
  EXPECT_EQ(g.s.brushLineSpacing, 1);
}

TEST(SettingsText, BrokenLinesNeverStopTheRest) {
  Fixture f;
  // The literal is split after the byte order mark because 'C' is a hex digit: joined to "\xBF" it
  // would become part of the escape.
  std::string text =
      "\xEF\xBB\xBF"
      "Count, 42\r\n";
  text += "Path, \"no closing quote\r\n";
  text += "Flags, ;\n";
  // The tail of the long line holds a valid looking setting. Had the reader cut the line into
  // pieces, Choice could have been read from one of them.
  text += "Flags, 1" + std::string(5000, ' ') + "Choice, 30001\n";  // too long: skipped whole
  // The length is given because the string would otherwise end at the zero: 8 characters, the
  // zero, 9 more and the line end make 19.
  text += std::string("Long, 12\0Small, 99\n", 19);                 // text after a zero byte is ignored
  text += "\x01\x80\xFF\xFE junk ,, ;; \"\"\n";
  text += ",\n;\n\n\r\n   \n";
  text += "Ratio, 0.5\rScale, 3.5\r";  // CR alone ends lines too
  text += "Rect, 5, 6, 7, 8";          // no line end at all
  // The six are Count, Path, Long, Ratio, Scale and Rect.
  EXPECT_EQ(f.readText(text), 6);
  EXPECT_EQ(f.s.count, 42);
  EXPECT_STREQ(f.s.path, "no closing quote");
  EXPECT_EQ(f.s.flags, 214);
  EXPECT_EQ(f.s.choice, 30003);
  EXPECT_EQ(f.s.longValue, 12);
  EXPECT_EQ(f.s.small, -3);
  EXPECT_EQ(f.s.ratio, 0.5f);
  EXPECT_EQ(f.s.scale, 3.5);
  EXPECT_EQ(f.s.rect[3], 8);

  // A line of exactly the longest length is still read.
  Fixture g;
  std::string longest = "Count, 7";
  // The limit counts the characters before the line end. Filled with blanks to kSettingsLineMax
  // the line is read; one blank more and it is skipped.
  longest.resize(kSettingsLineMax, ' ');
  EXPECT_EQ(g.readText(longest + "\n"), 1);
  EXPECT_EQ(g.s.count, 7);
  EXPECT_EQ(g.readText(longest + " \n"), 0);
  EXPECT_EQ(g.readText(""), 0);
  EXPECT_EQ(ReadSettingsText(g.table.data(), g.table.size(), nullptr, 5), 0);
}

// "Count," is 6 characters, so 26 blanks bring the value to column 33, and "10" takes 14 more to
// fill 16. A key of 31 characters with its comma just fills the 32 columns, so no blank is left;
// one of 36 pushes its value to column 38.
TEST(SettingsWrite, TheValueStartsAtColumn33AndIsPaddedTo16) {
  Fixture f;
  EXPECT_EQ(f.line("Count"), "Count," + std::string(26, ' ') + "10" + std::string(14, ' ') + ";A count");
  EXPECT_EQ(f.line("Path"), "Path," + std::string(27, ' ') + "\"C:\\Default\\\"" + std::string(3, ' ') + ";A folder");
  std::strcpy(f.s.path, "C:\\A Longer Folder\\");
  EXPECT_EQ(f.line("Path"),
            "Path," + std::string(27, ' ') + "\"C:\\A Longer Folder\\\"" + std::string(8, ' ') + ";A folder");
  EXPECT_EQ(f.line("ThirtyCharacterKeyNameForTests"),
            "ThirtyCharacterKeyNameForTests, 30" + std::string(14, ' ') + ";Key of 30 characters");
  EXPECT_EQ(f.line("ThirtyOneCharacterKeyNameForTst"),
            "ThirtyOneCharacterKeyNameForTst,31" + std::string(14, ' ') + ";Key of 31 characters");
  EXPECT_EQ(f.line("AVeryLongSettingsKeyNameOfThirtyFive"),
            "AVeryLongSettingsKeyNameOfThirtyFive,1" + std::string(15, ' ') + ";A long key");
  // With no value to write, the line still keeps its 16 blank columns and its comment.
  EXPECT_EQ(f.line("Big"), "Big," + std::string(28, ' ') + std::string(16, ' ') + ";Too big to write");
}

TEST(SettingsWrite, ValuesOfEveryType) {
  Fixture f;
  struct Case {
    const char *key, *value;
  } cases[] = {
      {"Count", "10"},
      {"Choice", "30003"},
      {"Flags", "214"},
      {"Long", "-7"},
      {"Ratio", "1.50"},
      {"Scale", "2.25"},
      {"Path", "\"C:\\Default\\\""},
      {"ShortText", "\"abc\""},
      {"TextPointer", "\"pointed\""},
      {"Small", "-3"},
      {"Aspect", "0"},
      {"Unused", ""},
      {"Pair", "-30,30"},
      {"Rect", "1,2,3,4"},
      {"Quad", "10,20,30,40"},
      {"Margins", "0.75,0.50"},
      {"Color", "0102030405060708090A0B0C0D0E0F10"},
      {"Big", ""},
      {"~Keys", "\"\""},
  };
  for (const Case &c : cases) EXPECT_EQ(f.value(c.key), c.value) << c.key;
  f.s.scale = 1.236;
  EXPECT_EQ(f.value("Scale"), "1.24");
  // Rounding to two decimals leaves zero but keeps the minus sign.
  f.s.ratio = -0.004f;
  EXPECT_EQ(f.value("Ratio"), "-0.00");
  f.s.textPointer = nullptr;
  EXPECT_EQ(f.value("TextPointer"), "\"\"");
}

TEST(SettingsWrite, TextsStayOnOneLine) {
  Fixture f;
  // Written as it is, this path would put "Count, 99" on a line of its own, and reading the file
  // would change another setting. CR, LF and tab each become a blank, and double quotes become
  // single ones, since a double quote would end the text.
  std::strcpy(f.s.path, "a\r\nCount, 99\t\"quoted\"");
  std::string text = WriteSettingsText(f.table.data(), f.table.size());
  EXPECT_EQ(f.value("Path"), "\"a  Count, 99 'quoted'\"");
  Fixture g;
  g.readText(text);
  EXPECT_EQ(g.s.count, 10);  // the text did not become a line of its own
  EXPECT_STREQ(g.s.path, "a  Count, 99 'quoted'");

  std::memset(f.s.keys, 'k', 2401);  // full to its length
  f.s.keys[2401] = 0;
  EXPECT_EQ(f.value("~Keys"), "\"" + std::string(2401, 'k') + "\"");
}

// Most values sit at a limit or fill their variable, where a wrong size or bound shows first.
TEST(SettingsFile, EveryTypeSurvivesAWriteAndARead) {
  Fixture f;
  TestSettings &s = f.s;
  s.brushLine = 1;
  s.brushLineSpacing = 9999;
  s.count = 100;
  s.choice = 30001;
  s.flags = INT32_MIN;
  s.longValue = INT32_MAX;
  s.key30 = -30;
  s.key31 = -31;
  s.longKey = 0;
  // The fractions used here are quarters, which two decimals write exactly, so the bytes can be
  // compared after the read.
  s.ratio = -12.25f;
  s.scale = 99.75;
  std::strcpy(s.path, "C:\\Program Files\\Pictures, old; new\\");
  std::strcpy(s.shortText, "12345678");
  std::strcpy(s.pointedText, "fifteen chars!!");
  s.small = -100;
  s.aspect = 200;
  s.pair[0] = -359;
  s.pair[1] = 0;
  s.rect[0] = -1;
  s.rect[3] = 123456789;
  s.quad[3] = 255;
  s.margins[0] = 0.25;
  s.margins[1] = 1234.5;
  for (int i = 0; i < 16; i++) s.color[i] = (uint8_t)(255 - i * 7);
  std::memset(s.keys, 'A', 2401);
  s.keys[2401] = 0;
  s.big[7] = 0x42;  // too big to be written: the read keeps the default
  s.unused = 5;
  std::string text = WriteSettingsText(f.table.data(), f.table.size());

  Fixture g;
  // Two lines store nothing: Big is written without a value and Unused is never read.
  EXPECT_EQ(g.readText(text), (int)g.table.size() - 2);
  for (size_t i = 0; i < f.table.size(); i++) {
    const SettingsRecord &a = f.table[i], &b = g.table[i];
    if (a.type == ST_BYTES && a.length >= 2048) continue;
    if (a.type == ST_UNUSED) continue;
    // A text pointer's own bytes differ between the two fixtures, so the comparison follows it to
    // the text. The size is then the length plus the terminator, because SettingVariableSize gives
    // the size of the pointer.
    const void *va = a.type == ST_TEXTPTR ? *(char **)a.variable : a.variable;
    const void *vb = b.type == ST_TEXTPTR ? *(char **)b.variable : b.variable;
    size_t n = a.type == ST_TEXTPTR ? (size_t)a.length + 1 : SettingVariableSize(a);
    // This compares whole arrays, also behind the terminator. It works because the new texts are
    // longer than the defaults; a shorter one would leave old characters behind its end in f.
    EXPECT_EQ(std::memcmp(va, vb, n), 0) << a.key;
  }
  EXPECT_EQ(g.s.big[7], 0);
  EXPECT_EQ(g.s.unused, 77);
  EXPECT_EQ(WriteSettingsText(g.table.data(), g.table.size()), text);

  f.s.ratio = 1.237f;  // floats keep two decimals
  Fixture h;
  h.readText(WriteSettingsText(f.table.data(), f.table.size()));
  EXPECT_EQ(h.s.ratio, 1.24f);
}

// A text's size is its length plus one, 259 giving 260, while a byte array's size is its length.
TEST(SettingsFile, VariableSizes) {
  Fixture f;
  struct Case {
    const char *key;
    size_t size;
  } cases[] = {
      {"Count", 4}, {"Ratio", 4}, {"Scale", 8}, {"Path", 260},   {"ShortText", 9}, {"TextPointer", sizeof(char *)},
      {"Small", 2}, {"Pair", 8},  {"Rect", 16}, {"Margins", 16}, {"Color", 16},    {"Big", 2048},
      {"Unused", 0}};
  for (const Case &c : cases) EXPECT_EQ(SettingVariableSize(f.record(c.key)), c.size) << c.key;
}

namespace {

// Shows that the byte type also accepts a struct and not only an array.
struct Swatch {
  uint8_t bytes[16];
};

// A type code with a C type: whether a listed variable of that type may hold
// the code's values, and the record length the list gives it.
struct TypeCase {
  int32_t type;
  // The label of a failed case, with code and type, such as "ST_TEXT char[9]".
  const char *ctype;
  // Plain function pointers let the template instances for different C types stand in one array.
  bool (*fits)(int32_t);
  int32_t (*length)(int32_t);
  size_t size;
};
// T may be an array type, but a type with a comma in it would split into two macro arguments.
#define TYPE_CASE(code, T) \
  { code, #code " " #T, SettingVariableFits<T>, SettingLength<T>, sizeof(T) }

}  // namespace

TEST(SettingsTypes, EachCodeFitsTheCTypeTheReaderAndWriterTouch) {
  const TypeCase cases[] = {
      TYPE_CASE(ST_INT, int32_t),     TYPE_CASE(ST_LONG, int32_t),       TYPE_CASE(ST_SWITCH, int32_t),
      TYPE_CASE(ST_CHOICE, int32_t),  TYPE_CASE(ST_COUNT, int32_t),      TYPE_CASE(ST_FLOAT, float),
      TYPE_CASE(ST_DOUBLE, double),   TYPE_CASE(ST_TEXT, char[9]),       TYPE_CASE(ST_TEXT, char[2402]),
      TYPE_CASE(ST_SHORT, int16_t),   TYPE_CASE(ST_SHORTCOUNT, int16_t), TYPE_CASE(ST_PAIR, int32_t[2]),
      TYPE_CASE(ST_RECT, int32_t[4]), TYPE_CASE(ST_QUAD, int32_t[4]),    TYPE_CASE(ST_DOUBLEPAIR, double[2]),
      TYPE_CASE(ST_BYTES, Swatch),    TYPE_CASE(ST_BYTES, int32_t[7]),
  };
  for (const TypeCase &c : cases) {
    EXPECT_TRUE(c.fits(c.type)) << c.ctype;
    // Feeds the length worked out from the C type back into the size calculation, which must
    // return the C type's own size: char[9] gives length 8 and then size 9. The record needs no
    // variable, as only its type and length matter here.
    SettingsRecord r{"Key", 0, nullptr, c.type, SETTING_NO_MIN, SETTING_NO_MAX, c.length(c.type), 0, "", SR_CLAMP};
    EXPECT_EQ(SettingVariableSize(r), c.size) << c.ctype;
  }
}

// Width, signedness and element count all have to match. char[1] has room for a terminator only,
// and a char * is no text array, since its size is that of the pointer. The code 99 belongs to no
// type and fits nothing.
TEST(SettingsTypes, AVariableOfAnotherTypeDoesNotFit) {
  const TypeCase cases[] = {
      TYPE_CASE(ST_SWITCH, int16_t),    TYPE_CASE(ST_COUNT, uint32_t),
      TYPE_CASE(ST_INT, int64_t),       TYPE_CASE(ST_SHORTCOUNT, int32_t),
      TYPE_CASE(ST_SHORT, uint16_t),    TYPE_CASE(ST_FLOAT, double),
      TYPE_CASE(ST_DOUBLE, float),      TYPE_CASE(ST_TEXT, char *),
      TYPE_CASE(ST_TEXT, char[1]),      TYPE_CASE(ST_TEXT, signed char[16]),
      TYPE_CASE(ST_TEXT, char[2][8]),   TYPE_CASE(ST_PAIR, int32_t[4]),
      TYPE_CASE(ST_RECT, int32_t[2]),   TYPE_CASE(ST_QUAD, int16_t[4]),
      TYPE_CASE(ST_DOUBLEPAIR, double), TYPE_CASE(ST_BYTES, char *),
      TYPE_CASE(ST_TEXTPTR, char *),    TYPE_CASE(ST_UNUSED, int32_t),
      TYPE_CASE(99, int32_t),
  };
  for (const TypeCase &c : cases) EXPECT_FALSE(c.fits(c.type)) << c.ctype;
}
